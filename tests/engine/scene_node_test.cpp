// Scene graph: z-order, cascading opacity and colour, look-ups, lifecycle
// on add and remove, transforms for hit tests, and the tree description.
#include <gtest/gtest.h>

#include "engine/scene/action.h"
#include "engine/scene/layer.h"
#include "scene_fixture.h"

using namespace engine;

using NodeTest = SceneTest;

namespace {
// Reads names in child order, which the z-order tests rely on being sorted already. They call it
// right after a z change, with no frame step in between.
std::vector<std::string> names(const Node* parent) {
    std::vector<std::string> out;
    for (const auto& c : parent->getChildren()) out.push_back(c->getName());
    return out;
}

Ref<Node> named(const std::string& name) {
    auto n = Node::create();
    n->setName(name);
    return n;
}
}  // namespace

// Lower z comes first and equal z keeps insertion order. Here -1 holds e, 0 holds b then d, and 1
// holds a then c, which gives e, b, d, a, c.
TEST_F(NodeTest, ZOrderIsStableAmongEquals) {
    auto parent = Node::create();
    parent->addChild(named("a"), 1);
    parent->addChild(named("b"), 0);
    parent->addChild(named("c"), 1);
    parent->addChild(named("d"), 0);
    parent->addChild(named("e"), -1);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"e", "b", "d", "a", "c"}));

    parent->getChildByName("b")->setLocalZOrder(0);  // same z: nothing moves
    EXPECT_EQ(names(parent), (std::vector<std::string>{"e", "b", "d", "a", "c"}));
    parent->getChildByName("b")->setLocalZOrder(1);  // goes after the ones already at 1
    EXPECT_EQ(names(parent), (std::vector<std::string>{"e", "d", "a", "c", "b"}));
    // Taking c from 1 to -5 puts it below e at -1, so it becomes the first child, and the others
    // keep their relative order.
    parent->reorderChild(parent->getChildByName("c"), -5);
    EXPECT_EQ(names(parent), (std::vector<std::string>{"c", "e", "d", "a", "b"}));
}

// Each addChild form changes only what it is given. The plain form keeps the child's own tag 42
// and z 3, the form with a number sets the tag but leaves the name, and the form with a string
// sets the name but leaves the tag.
TEST_F(NodeTest, AddChildFormsKeepOrSetTagNameAndZ) {
    auto parent = Node::create();
    auto child = named("kept");
    child->setTag(42);
    child->setLocalZOrder(3);
    parent->addChild(child);
    EXPECT_EQ(child->getTag(), 42);
    EXPECT_EQ(child->getLocalZOrder(), 3);
    auto tagged = named("x");
    parent->addChild(tagged, 2, 2001);
    EXPECT_EQ(tagged->getTag(), 2001);
    EXPECT_EQ(tagged->getName(), "x");
    auto byName = Node::create();
    byName->setTag(5);
    parent->addChild(byName, 1, "header");
    EXPECT_EQ(byName->getName(), "header");
    EXPECT_EQ(byName->getTag(), 5);
}

// A refused add leaves both sides as they were. The child stays with its first parent a, b stays
// empty, and a does not go under its own child, which would close a cycle in the tree. The null
// add leaves a with its one child. Each of the three refusals must log, hence at least three
// captured lines.
TEST_F(NodeTest, AddingAChildTwiceOrAnAncestorIsRefused) {
    LogCapture capture;
    auto a = Node::create();
    auto b = Node::create();
    auto child = Node::create();
    a->addChild(child);
    b->addChild(child);
    EXPECT_EQ(child->getParent(), a.get());
    EXPECT_EQ(b->getChildrenCount(), 0u);
    child->addChild(a);
    EXPECT_EQ(a->getParent(), nullptr);
    a->addChild(nullptr);
    EXPECT_EQ(a->getChildrenCount(), 1u);
    EXPECT_GE(capture.lines().size(), 3u);
}

// A node's displayed value is its own value scaled by its parent's displayed value over 255, but
// only if the parent has cascading on. The switch sits on the parent and covers one level, so a
// value reaches the leaf only when root and mid both cascade.
TEST_F(NodeTest, CascadingOpacityAndColour) {
    auto root = Node::create();
    auto mid = Node::create();
    auto leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setOpacity(128);
    mid->setOpacity(128);
    leaf->setOpacity(255);
    root->setColor(Color3B(255, 128, 0));
    leaf->setColor(Color3B(128, 255, 255));

    // Off by default: each shows its own.
    EXPECT_EQ(mid->getDisplayedOpacity(), 128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(128, 255, 255));

    root->setCascadeOpacityEnabled(true);
    root->setCascadeColorEnabled(true);
    EXPECT_EQ(mid->getDisplayedOpacity(), 64);    // 128 * 128 / 255
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255);  // mid does not cascade
    // With both levels on, the leaf shows mid's displayed 64 times its own 255 over 255, which is
    // 64. Its colour is scaled by root's per channel: 128 * 255 / 255 = 128, 255 * 128 / 255 = 128
    // and 255 * 0 / 255 = 0. Mid's colour was never set and takes nothing away.
    mid->setCascadeOpacityEnabled(true);
    mid->setCascadeColorEnabled(true);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B(128, 128, 0));
    EXPECT_EQ(leaf->getOpacity(), 255);  // own value unchanged

    // Fading the parent shows through at once.
    root->runAction(FadeOut::create(0.1f));
    // The action was started while root was outside the scene. It plays once root is added, and
    // the single step of 100000 us covers its whole 0.1 s, so root ends at opacity 0 and the leaf
    // follows through both cascading levels.
    scene->addChild(root);
    director->stepMicros(100000);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 0);
}

// Two nodes share the name "target" at different depths, so the direct look-up and the recursive
// search must give different answers: getChildByName sees only second, while findByName meets deep
// first.
TEST_F(NodeTest, LookupsByTagNameAndDepthFirstSearch) {
    auto root = Node::create();
    auto first = named("first");
    auto second = named("target");
    second->setTag(7);
    auto deep = named("target");
    deep->setTag(8);
    auto deeper = named("deeper");
    root->addChild(first, 0);
    root->addChild(second, 1);
    first->addChild(deep);
    deep->addChild(deeper);

    EXPECT_EQ(root->getChildByName("deeper"), nullptr);  // direct children only
    EXPECT_EQ(root->getChildByTag(7), second.get());
    EXPECT_EQ(root->getChildByTag(8), nullptr);
    EXPECT_EQ(root->getChildByName("target"), second.get());
    // Depth-first: the first child's subtree comes before the second child.
    EXPECT_EQ(root->findByName("target"), deep.get());
    EXPECT_EQ(root->findByName("deeper"), deeper.get());
    EXPECT_EQ(root->findByName("none"), nullptr);
    // A node's scene depends on its topmost ancestor, so it is null until root is attached. Adding
    // root then changes the answer for deeper, two levels further down from first.
    EXPECT_EQ(deeper->getScene(), nullptr);
    scene->addChild(root);
    EXPECT_EQ(deeper->getScene(), scene.get());
}

// Lifecycle calls wait until the top of a detached subtree reaches a running parent. The subtree
// then enters parent first, and only when all of it has entered does the didFinish pass start,
// again parent first.
TEST_F(NodeTest, AddingToARunningParentEntersAtOnce) {
    auto offline = Node::create();
    auto a = makeRef<RecordingNode>(&lifecycle, "a");
    auto b = makeRef<RecordingNode>(&lifecycle, "b");
    a->addChild(b);
    offline->addChild(a);
    EXPECT_TRUE(lifecycle.empty());
    EXPECT_FALSE(a->isRunning());

    scene->addChild(offline);
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"a:enter", "b:enter", "a:didFinish", "b:didFinish"}));
    EXPECT_TRUE(b->isRunning());

    lifecycle.clear();
    auto c = makeRef<RecordingNode>(&lifecycle, "c");
    // b is already running, so only the new child gets the two calls. Nothing is repeated for a or
    // b.
    b->addChild(c);
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"c:enter", "c:didFinish"}));
}

// The local references keep a and child alive after removal, so their state can still be checked.
// Clean-up reaches the whole subtree: a loses its timer and its child loses its action.
TEST_F(NodeTest, RemovingWithCleanupExitsAtOnceAndEndsTimersAndActions) {
    auto a = makeRef<RecordingNode>(&lifecycle, "a");
    auto child = Node::create();
    a->addChild(child);
    scene->addChild(a);
    a->schedule([](float) {}, 1.f, "t");
    child->runAction(MoveBy::create(1.f, Vec2(1, 0)));
    // Drops the enter and didFinish entries from the add, so that the log holds only what the
    // removal causes.
    lifecycle.clear();

    a->removeFromParent();
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"a:exit"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(a->isScheduled("t"));
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
}

// No time passes before the removal, so the move still has its full second to run. After the node
// is added again, ten steps of 0.1 s finish it, and x must land on exactly 10.
TEST_F(NodeTest, RemovingWithoutCleanupKeepsTimersAndActions) {
    auto a = addNode();
    a->schedule([](float) {}, 1.f, "t");
    a->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    a->removeFromParentAndCleanup(false);
    EXPECT_TRUE(a->isScheduled("t"));
    EXPECT_EQ(a->getNumberOfRunningActions(), 1u);
    scene->addChild(a);
    steps(10, 100000);
    EXPECT_EQ(a->getPositionX(), 10.f);
}

// Removal by tag takes out the child tagged 1500 and leaves the other two. The reference held in
// one lets the test see that removeAllChildren also clears the parent link and stops the child.
TEST_F(NodeTest, RemoveAllChildrenAndByTag) {
    auto parent = addNode();
    auto one = Node::create();
    parent->addChild(one, 0, 1);
    parent->addChild(Node::create(), 0, 2);
    parent->addChild(Node::create(), 0, 1500);
    parent->removeChildByTag(1500);
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(one->getParent(), nullptr);
    EXPECT_FALSE(one->isRunning());
}

// The parent holds the owning reference to its child. When the block ends, the local references
// go, the parent is destroyed and the child with it, so the weak reference must read as empty.
TEST_F(NodeTest, DestroyingAParentReleasesTheSubtree) {
    Weak<Node> child;
    {
        auto parent = Node::create();
        auto c = Node::create();
        child = c;
        parent->addChild(c);
    }
    EXPECT_FALSE(child);
}

// Plain conversions measure from the node's lower left corner, the AR forms from its anchor. The
// anchor is at local (25,10) and sits at (10,10) in the parent, which the parent's scale and
// position turn into 100 + 2 * 10 = 120 and 200 + 2 * 10 = 220.
TEST_F(NodeTest, ConversionsFollowPositionAnchorScaleAndRotation) {
    auto parent = Node::create();
    parent->setPosition(100, 200);
    parent->setScale(2.f);
    auto node = Node::create();
    node->setContentSize(Size(50, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(10, 10);
    parent->addChild(node);
    scene->addChild(parent);

    // The node's centre sits at parent (10,10) = world (120, 220).
    EXPECT_TRUE(node->convertToWorldSpace(Vec2(25, 10)).fuzzyEquals(Vec2(120, 220), 1e-4f));
    EXPECT_TRUE(node->convertToNodeSpace(Vec2(120, 220)).fuzzyEquals(Vec2(25, 10), 1e-4f));
    EXPECT_TRUE(node->convertToNodeSpaceAR(Vec2(120, 220)).fuzzyEquals(Vec2(0, 0), 1e-4f));
    // The box is in the parent's space, so the parent's scale of 2 does not show. It starts at 10
    // - 25 = -15 and 10 - 10 = 0, which puts the right edge at 35 and the top at 20.
    Rect box = node->getBoundingBox();
    EXPECT_EQ(box, Rect(-15, 0, 50, 20));
    EXPECT_TRUE(box.containsPoint(Vec2(35, 20)));  // edges count
    EXPECT_FALSE(box.containsPoint(Vec2(35.01f, 20)));

    // The offset (10,0) from the anchor turns into (0,-10) in the parent, and the parent's scale
    // makes that 20 units down in the world: 220 - 20 = 200.
    node->setRotation(90.f);  // clockwise: the node's +x points down
    Vec2 right = node->convertToWorldSpaceAR(Vec2(10, 0));
    EXPECT_TRUE(right.fuzzyEquals(Vec2(120, 200), 1e-3f));
    Vec2 back = node->convertToNodeSpaceAR(right);
    EXPECT_TRUE(back.fuzzyEquals(Vec2(10, 0), 1e-3f));
}

// A layer's local origin lands on its position with no anchor offset. For a LayerColor the alpha
// of the given colour becomes the opacity, here 180, and the other three channels become the
// colour.
TEST_F(NodeTest, LayersAreWindowSizedWithThePositionAtTheCorner) {
    auto layer = Layer::create();
    EXPECT_EQ(layer->getContentSize(), director->getWinSize());
    layer->setPosition(10, 20);
    EXPECT_TRUE(layer->convertToWorldSpace(Vec2(0, 0)).fuzzyEquals(Vec2(10, 20), 1e-4f));
    auto color = LayerColor::create(Color4B(0, 0, 0, 180), 640, 50);
    EXPECT_EQ(color->getContentSize(), Size(640, 50));
    EXPECT_EQ(color->getOpacity(), 180);
    EXPECT_EQ(color->getColor(), Color3B::BLACK);
    color->setScaleY(0.f);
    LogCapture capture;
    // A zero scale cannot be inverted: no crash, a log line.
    color->convertToNodeSpace(Vec2(1, 1));
    EXPECT_TRUE(capture.contains("singular"));
}

// Its text has a non-ASCII character, quotes and a line break, to show which of them describe()
// escapes.
class TextNode : public Node {
public:
    const char* getClassName() const override { return "Text"; }
    std::string getDescriptionText() const override { return "愛 \"1\"\n2"; }
};

TEST_F(NodeTest, DescribeGivesClassNameTagPositionVisibilityAndText) {
    auto node = Node::create();
    node->setName("tapButton");
    node->setTag(12);
    node->setPosition(320, 568.5f);
    EXPECT_EQ(node->describe(), "Node name=\"tapButton\" tag=12 pos=(320,568.5) visible");
    auto text = createNode<TextNode>();
    text->setVisible(false);
    // The x value would round to minus zero, and describe() must print it as plain 0.
    text->setPosition(-0.001f, 1.25f);
    // Quotes and the line break are escaped so that a description stays on one line, while the
    // non-ASCII character passes through as it is. The tag of a node that was never given one
    // prints as -1.
    EXPECT_EQ(text->describe(), "Text name=\"\" tag=-1 pos=(0,1.25) hidden text=\"愛 \\\"1\\\"\\n2\"");
    // A caller's fields go after the visibility; the text stays last.
    EXPECT_EQ(text->describe(" box=(" + Node::describeNumber(0.5f) + ",2,3,4)"),
              "Text name=\"\" tag=-1 pos=(0,1.25) hidden box=(0.5,2,3,4) text=\"愛 \\\"1\\\"\\n2\"");
    node->addChild(text);
    // The tree has one line per node, each ended by a line break, with a child indented two spaces
    // under its parent.
    EXPECT_EQ(node->describeTree(), node->describe() + "\n  " + text->describe() + "\n");
}

// Hiding a parent leaves the child's own flag alone. Only the check that walks up the ancestors
// turns false.
TEST_F(NodeTest, VisibleWithAncestors) {
    auto a = addNode();
    auto b = addNode(a);
    EXPECT_TRUE(b->isVisibleWithAncestors());
    a->setVisible(false);
    EXPECT_FALSE(b->isVisibleWithAncestors());
    EXPECT_TRUE(b->isVisible());
}
