// Timeline files: loaders by class name, members and callbacks bound by
// name, sequences over time, autoplay, and files that are not right.
#include "engine/timeline/timeline_reader.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/nodes/label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/layer.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"

using namespace engine;

namespace {

// About a sixtieth of a second in microseconds (1,000,000 / 60, rounded up), so sixty default
// steps cover just over a second.
constexpr int64_t kFrame = 16667;

// The file's root: answers for its own members and callbacks, as the game's dialogs do.
class TestDialog : public Layer,
                   public TimelineSelectorResolver,
                   public TimelineMemberAssigner,
                   public AnimationManagerDelegate {
public:
    static Ref<TestDialog> create() { return createNode<TestDialog>(); }
    // The same name is registered in SetUp as the file's class name for this type.
    const char* getClassName() const override { return "TestDialog"; }

    // An empty handler means "not mine". The returned ones keep a plain `this`, so they do not
    // hold the dialog alive.
    CallFuncHandler onResolveCallFuncSelector(RefCounted* target, const std::string& name) override {
        // Answers only for itself, so a name meant for another target, such as the owner, is not
        // caught here.
        if (target != this) return {};
        // Records "?" if the handler is given any node but the dialog, so comparing the list also
        // checks the argument.
        if (name == "videoStart") return [this](Node* n) { calls.push_back(n == this ? "videoStart" : "?"); };
        if (name == "tick")
            return [this](Node*) {
                // Recorded before the hook runs, because a hook may switch the sequence or take
                // the dialog out of its scene.
                calls.push_back("tick");
                if (onTick) onTick();
            };
        return {};
    }
    // "onPress" gets an empty answer here, which sends the reader on to its own resolver.
    ControlHandler onResolveControlSelector(RefCounted* target, const std::string& name) override {
        if (target == this && name == "onClose") {
            return [this](RefCounted* sender, ControlEvent) {
                // Relies on the sender being a node; its name goes into the record, as in
                // "onClose:closeButton".
                calls.push_back("onClose:" + static_cast<Node*>(sender)->getName());
            };
        }
        return {};
    }
    // True means the name was taken. After a false the member stays unbound, and the reader logs
    // it.
    bool onAssignMember(RefCounted* target, const std::string& name, Node* node) override {
        if (target != this) return false;
        if (name == "dialogBase") {
            // A node of another class gives null here and still counts as assigned, so the tests
            // look at the pointer itself.
            dialogBase = dynamic_cast<Sprite*>(node);
            return true;
        }
        if (name == "movieText") {
            movieText = dynamic_cast<Label*>(node);
            return true;
        }
        return false;
    }
    // Reaches the dialog only if it was made the manager's delegate, which readDialog does when a
    // manager is asked for.
    void completedAnimationSequenceNamed(const std::string& name) override {
        calls.push_back("done:" + name);
    }

    // Weak because the tree owns these nodes; the pointers go empty when the nodes do.
    Weak<Sprite> dialogBase;
    Weak<Label> movieText;
    // One list for callbacks, controls and finished sequences, so their order among each other can
    // be checked too.
    std::vector<std::string> calls;
    // Empty unless a test sets it, to act from inside a callback while the sequence is running.
    std::function<void()> onTick;
};

// An owner that is not a node.
class TestOwner : public RefCounted, public TimelineSelectorResolver, public TimelineMemberAssigner {
public:
    // Serves the menu item in the file that names the owner as its target; other names and targets
    // get no handler.
    MenuCallback onResolveMenuItemSelector(RefCounted* target, const std::string& name) override {
        if (target == this && name == "onMenu") return [this](RefCounted*) { ++menuTaps; };
        return {};
    }
    bool onAssignMember(RefCounted* target, const std::string& name, Node* node) override {
        if (target != this || name != "thing") return false;
        thing = node;
        return true;
    }
    Weak<Node> thing;
    int menuTaps = 0;
};

// The reader's own resolver: asked when the target gives nothing.
class FallbackResolver : public TimelineSelectorResolver {
public:
    // Ignores the target: the reader comes here only after the target itself gave no handler.
    ControlHandler onResolveControlSelector(RefCounted*, const std::string& name) override {
        if (name != "onPress") return {};
        return [this](RefCounted*, ControlEvent e) { events.push_back(e); };
    }
    std::vector<ControlEvent> events;
};

// Sets up what reading a file needs: the search path, the sprite frames, a loader library that
// knows TestDialog, and an owner. A reader turns the file into a tree and an AnimationManager, and
// director steps then drive the manager's sequences. The director and the frame cache are shared
// by all tests, so SetUp clears both before use.
class TimelineTest : public ::testing::Test {
protected:
    Director* director = Director::getInstance();
    Ref<Scene> scene;
    Ref<NodeLoaderLibrary> library;
    Ref<TestOwner> owner;
    // Handed to the readers by address, and its handlers point back to it, so it lives in the
    // fixture and outlasts the reader made in readDialog.
    FallbackResolver fallback;

    void SetUp() override {
        // Comes before the first read, since the file names used below are relative to this
        // folder.
        FileUtils::getInstance()->setSearchPaths({TEST_FIXTURES});
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        // Empties the shared cache first, so the frames found later come from this file and not
        // from an earlier test.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("anim/frames.plist"));
        library = NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
        // Without this loader "TestDialog" would be an unknown class and become a plain Node, and
        // the cast in readDialog would give null.
        library->registerNodeLoader("TestDialog", makeRef<NodeLoaderFor<TestDialog>>());
        owner = makeRef<TestOwner>();
    }
    void TearDown() override {
        // The fixture lets go first, so the reset can release the last reference to the scene.
        scene = nullptr;
        director->reset();
    }
    // Reads the dialog fixture; the root is not yet in the scene.
    Ref<TestDialog> readDialog(Ref<AnimationManager>* manager = nullptr) {
        // Takes in the lines the fixture is expected to log, such as the one for its unknown
        // class.
        LogCapture quiet;
        Ref<TimelineReader> reader = makeRef<TimelineReader>(library, nullptr, &fallback);
        Ref<Node> root = reader->readNodeGraphFromFile("anim/dialog.ccbi", owner);
        // The reader ends with this function, so the manager is handed out to callers that want to
        // drive sequences themselves.
        if (manager) *manager = reader->getAnimationManager();
        Ref<TestDialog> dialog(dynamic_cast<TestDialog*>(root.get()));
        EXPECT_TRUE(dialog);
        // The expectation above does not stop the function, so a failed cast has to be checked
        // again here.
        if (dialog && manager && *manager) (*manager)->setDelegate(dialog.get());
        return dialog;
    }
    void steps(int n, int64_t micros = kFrame) {
        for (int i = 0; i < n; ++i) director->stepMicros(micros);
    }
    void touch(TouchPhase phase, float x, float y) {
        director->getEventDispatcher()->dispatchTouch(phase, Vec2(x, y));
    }
};

TEST_F(TimelineTest, LoadersMakeNodesByClassNameWithTheirProperties) {
    LogCapture logs;
    Ref<TimelineReader> reader = makeRef<TimelineReader>(library);
    Ref<Node> root = reader->readNodeGraphFromFile("anim/dialog.ccbi", owner);
    ASSERT_TRUE(root);
    EXPECT_STREQ(root->getClassName(), "TestDialog");
    EXPECT_EQ(root->getName(), "dialog");

    // The unknown class, the unbound member and the unresolved callbacks say so.
    EXPECT_TRUE(logs.contains("Mystery"));
    EXPECT_TRUE(logs.contains("unknownMember"));
    EXPECT_TRUE(logs.contains("nobodyKnows"));
    EXPECT_TRUE(logs.contains("onPress"));  // this reader has no fallback resolver
    // One line for each of the four problems above and none for the rest of the file.
    EXPECT_EQ(logs.lines().size(), 4u);

    std::vector<std::string> classes;
    // Follows the order of the children, which goes by z and then by the order in the file.
    for (const auto& c : root->getChildren()) classes.push_back(c->getClassName());
    // "shade" has z -1 and comes first.
    EXPECT_EQ(classes, (std::vector<std::string>{"LayerColor", "Sprite", "Button", "Button", "Menu", "Node",
                                                 "Node", "Node", "Scale9Sprite"}));

    auto* base = root->getChildByName<Sprite>("base");
    ASSERT_TRUE(base);
    EXPECT_EQ(base->getSpriteFrameName(), "base.png");
    EXPECT_EQ(base->getPosition(), Vec2(320, 568));
    auto* text = base->getChildByName<Label>("text");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getString(), "Watch a video");
    EXPECT_EQ(text->getLabelType(), Label::LabelType::TTF);
    EXPECT_EQ(text->getFontSize(), 20.f);

    auto* shade = root->getChildByName<LayerColor>("shade");
    ASSERT_TRUE(shade);
    EXPECT_EQ(shade->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(shade->getOpacity(), 128);
    EXPECT_EQ(shade->getContentSize(), Size(640, 200));
    EXPECT_FALSE(shade->isVisible());

    Node* mystery = root->getChildByName("mystery");
    ASSERT_TRUE(mystery);
    // An unknown class costs only the type: the node still gets its tag and its children from the
    // file.
    EXPECT_EQ(mystery->getTag(), 7);
    auto* inner = mystery->getChildByName<Sprite>("inner");
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->hasPicture());

    auto* panel = root->getChildByName<Scale9Sprite>("panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->getPreferredSize(), Size(300, 150));
    EXPECT_EQ(panel->getCapInsets(), Rect(10, 10, 180, 80));
    EXPECT_EQ(panel->getAnchorPoint(), Vec2(0, 1));

    auto* close = root->getChildByName<ui::Button>("closeButton");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->getContentSize(), Size(100, 50));
}

TEST_F(TimelineTest, MembersAndCallbacksAreBoundByName) {
    Ref<TestDialog> dialog = readDialog();
    ASSERT_TRUE(dialog);
    // The member has to be the very node in the tree, not another one like it.
    EXPECT_EQ(dialog->dialogBase.get(), dialog->getChildByName("base"));
    ASSERT_TRUE(dialog->movieText.get());
    EXPECT_EQ(dialog->movieText->getString(), "Watch a video");
    EXPECT_EQ(owner->thing.get(), dialog->getChildByName("ownerThing"));
    // Needed before the touches: listeners on nodes outside the running scene are not asked.
    scene->addChild(dialog);

    // The close control fires when released on it, not when released outside.
    touch(TouchPhase::Began, 320, 300);
    touch(TouchPhase::Ended, 320, 300);
    touch(TouchPhase::Began, 320, 300);
    touch(TouchPhase::Moved, 600, 900);
    touch(TouchPhase::Ended, 600, 900);
    // Two presses, one entry: the second was dragged from (320, 300) to (600, 900) before its
    // release.
    EXPECT_EQ(dialog->calls, (std::vector<std::string>{"onClose:closeButton"}));

    // The reader's own resolver answers what the root does not; only the events asked for arrive.
    touch(TouchPhase::Began, 100, 300);
    touch(TouchPhase::Ended, 100, 300);
    touch(TouchPhase::Began, 100, 300);
    touch(TouchPhase::Ended, 600, 900);
    // The first press and release inside gives only the down, since a release inside was not asked
    // for; the second press gives a down and then the release outside.
    EXPECT_EQ(fallback.events, (std::vector<ControlEvent>{ControlEvent::TOUCH_DOWN, ControlEvent::TOUCH_DOWN,
                                                          ControlEvent::TOUCH_UP_OUTSIDE}));

    // The menu item's handler belongs to the owner.
    touch(TouchPhase::Began, 500, 100);
    touch(TouchPhase::Ended, 500, 100);
    EXPECT_EQ(owner->menuTaps, 1);
}

TEST_F(TimelineTest, SequencesRunKeyframesAndCallbacksOverTime) {
    Ref<AnimationManager> manager;
    Ref<TestDialog> dialog = readDialog(&manager);
    ASSERT_TRUE(manager);
    // The manager can also be found from the root, so code that holds only the node can start
    // sequences.
    EXPECT_EQ(AnimationManager::getForRoot(dialog), manager.get());
    EXPECT_EQ(manager->getSequenceDuration("blink"), 1.f);
    int completed = 0;
    manager->setAnimationCompletedCallback([&] { ++completed; });
    scene->addChild(dialog);
    Sprite* base = dialog->dialogBase.get();

    // Ten steps of 50,000 microseconds are exactly the half second that "appear" takes.
    steps(10, 50000);  // "appear" (autoplay) is over at 0.5 s
    // Drops what "appear" recorded, so the counts below belong to "blink" alone.
    dialog->calls.clear();
    completed = 0;
    base->setOpacity(10);  // properties that "blink" does not animate go back to the file's values
    manager->runAnimationsForSequenceNamed("blink");
    EXPECT_EQ(manager->getRunningSequenceName(), "blink");
    // Holds before any step has run: starting a sequence puts the file's values back at once.
    EXPECT_EQ(base->getOpacity(), 255);
    EXPECT_EQ(base->getScale(), 1.f);

    // `at` is counted from the start of the sequence, and `ticks` is the total so far, so a
    // callback that fires twice shows in every later row.
    struct Point {
        int64_t at;
        Vec2 position;
        bool visible;
        const char* frame;
        size_t ticks;
    };
    // The move is linear, by (100, -200) in one second from (320, 568): at 0.25 s that is (345,
    // 518). Visibility and frame switch at their keys without passing through values in between.
    // The two ticks are due by 0.25 s and by 0.75 s.
    const Point points[] = {
        {100000, Vec2(330, 548), true, "base.png", 0},    {250000, Vec2(345, 518), false, "base.png", 1},
        {500000, Vec2(370, 468), true, "pose_a.png", 1},  {750000, Vec2(395, 418), true, "pose_a.png", 2},
        {1000000, Vec2(420, 368), true, "pose_a.png", 2},
    };
    int64_t now = 0;
    for (const Point& p : points) {
        SCOPED_TRACE(p.at);
        // Steps by the difference from the row before, so the steps vary from 0.1 to 0.25 s and
        // may pass over keys and callbacks on the way.
        director->stepMicros(p.at - now);
        now = p.at;
        // Compared with a tolerance because the position is interpolated in floats.
        EXPECT_TRUE(base->getPosition().fuzzyEquals(p.position, 1e-3f));
        EXPECT_EQ(base->isVisible(), p.visible);
        EXPECT_EQ(base->getSpriteFrameName(), p.frame);
        EXPECT_EQ(std::count(dialog->calls.begin(), dialog->calls.end(), "tick"), static_cast<long>(p.ticks));
    }
    // A step that lands exactly on the end completes the sequence; its name then moves from
    // running to last completed.
    EXPECT_EQ(manager->getRunningSequenceName(), "");
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "blink");
    EXPECT_EQ(dialog->calls.back(), "done:blink");
    EXPECT_EQ(completed, 1);
    steps(30);
    // Half a second of further frames does not report the completion again.
    EXPECT_EQ(completed, 1);

    // A chained sequence starts when the first completes, carrying the overshoot.
    dialog->calls.clear();
    manager->runAnimationsForSequenceNamed("chain");
    // "chain" lasts 0.2 s, so this step runs 0.05 s past its end. That rest goes to "blink", and
    // the 0.2 s added below bring it to 0.25 s, where its first tick is due; without the rest it
    // would stand at 0.2 s and have no tick.
    director->stepMicros(250000);
    EXPECT_EQ(manager->getRunningSequenceName(), "blink");
    EXPECT_EQ(dialog->calls, (std::vector<std::string>{"done:chain"}));
    director->stepMicros(200000);  // 0.25 s into "blink"
    EXPECT_EQ(dialog->calls.back(), "tick");
}

TEST_F(TimelineTest, AnUnknownSequenceLogsAndChangesNothing) {
    Ref<AnimationManager> manager;
    Ref<TestDialog> dialog = readDialog(&manager);
    scene->addChild(dialog);
    // Started before the first step after the dialog entered, so it takes the place of the
    // autoplay sequence: the list at the end has no "videoStart".
    manager->runAnimationsForSequenceNamed("blink");
    director->stepMicros(100000);
    LogCapture logs;
    manager->runAnimationsForSequenceNamed("nope");
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_EQ(manager->getRunningSequenceName(), "blink");
    // The running sequence is neither stopped nor restarted by the failed call.
    EXPECT_EQ(manager->getElapsedMicros(), 100000);
    // 100,000 and 150,000 make 0.25 s, the time of the first tick, so "blink" went on from where
    // it was.
    director->stepMicros(150000);
    EXPECT_EQ(dialog->calls, (std::vector<std::string>{"tick"}));
}

TEST_F(TimelineTest, TheAutoplaySequenceStartsOnceTheRootHasEntered) {
    Ref<AnimationManager> manager;
    Ref<TestDialog> dialog = readDialog(&manager);
    EXPECT_EQ(manager->getAutoPlaySequenceName(), "appear");
    Sprite* base = dialog->dialogBase.get();
    EXPECT_EQ(base->getOpacity(), 0);  // its first frame, at once
    // Just over a second, twice the length of "appear", and nothing moves because the root has not
    // entered yet.
    steps(60);
    EXPECT_TRUE(dialog->calls.empty());
    EXPECT_EQ(base->getOpacity(), 0);

    scene->addChild(dialog);
    director->stepMicros(250000);
    // Half of the 0.5 s gives 127.5, which is rounded up. The whole first step after the entry
    // counts.
    EXPECT_EQ(base->getOpacity(), 128);
    EXPECT_FLOAT_EQ(base->getScale(), 0.75f);
    director->stepMicros(250000);
    EXPECT_EQ(base->getOpacity(), 255);
    EXPECT_EQ(dialog->calls, (std::vector<std::string>{"videoStart", "done:appear"}));

    // Leaving and entering again does not play it again.
    dialog->removeFromParentAndCleanup(false);
    scene->addChild(dialog);
    dialog->removeFromParent();
    scene->addChild(dialog);
    steps(60);
    // Still the two entries from the first run.
    EXPECT_EQ(dialog->calls.size(), 2u);
}

TEST_F(TimelineTest, ReadingAFileTwiceGivesTwoTrees) {
    Ref<AnimationManager> first, second;
    Ref<TestDialog> a = readDialog(&first);
    // The library and the owner are shared by both reads; the trees, managers and bound members
    // must not be.
    Ref<TestDialog> b = readDialog(&second);
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_NE(first, second);
    EXPECT_NE(a->dialogBase.get(), b->dialogBase.get());
    // Each dialog's member points into its own tree, so the second read has not rebound the first
    // dialog.
    EXPECT_EQ(a->dialogBase.get(), a->getChildByName("base"));
    EXPECT_EQ(b->dialogBase.get(), b->getChildByName("base"));
    EXPECT_EQ(AnimationManager::getForRoot(a), first.get());
    EXPECT_EQ(AnimationManager::getForRoot(b), second.get());

    scene->addChild(a);
    scene->addChild(b);
    // Forty frames are about 0.67 s, enough to finish the 0.5 s "appear" in both trees before only
    // one of them is given "blink".
    steps(40);
    first->runAnimationsForSequenceNamed("blink");
    director->stepMicros(500000);
    EXPECT_EQ(a->dialogBase->getPosition(), Vec2(370, 468));
    // The second tree stays at the file's position while the first is halfway through its move.
    EXPECT_EQ(b->dialogBase->getPosition(), Vec2(320, 568));
    EXPECT_EQ(second->getRunningSequenceName(), "");
}

TEST_F(TimelineTest, CallbacksMayRemoveTheRootOrSwitchTheSequence) {
    {
        Ref<AnimationManager> manager;
        Ref<TestDialog> dialog = readDialog(&manager);
        scene->addChild(dialog);
        dialog->onTick = [&] { manager->runAnimationsForSequenceNamed("chain"); };
        manager->runAnimationsForSequenceNamed("blink");
        // Both ticks lie within this one step, so the manager has to stop delivering those of
        // "blink" once the first has switched to another sequence.
        director->stepMicros(800000);  // both ticks are due; the first switches to "chain"
        EXPECT_EQ(std::count(dialog->calls.begin(), dialog->calls.end(), "tick"), 1);
        EXPECT_EQ(manager->getRunningSequenceName(), "chain");
        // A sequence started from a callback begins at zero and gets nothing of the rest of the
        // step, unlike a chained one, which takes over the overshoot.
        EXPECT_EQ(manager->getElapsedMicros(), 0);
        // Takes this dialog out of the scene, so the second half steps only its own.
        dialog->removeFromParent();
    }
    Weak<TestDialog> weak;
    {
        Ref<AnimationManager> manager;
        Ref<TestDialog> dialog = readDialog(&manager);
        weak = dialog;
        scene->addChild(dialog);
        TestDialog* raw = dialog.get();
        // Captures a raw pointer: a Ref to the dialog kept inside the dialog would hold it alive
        // for good.
        raw->onTick = [raw] { raw->removeFromParent(); };  // its last owner
        manager->runAnimationsForSequenceNamed("blink");
    }
    // After the block only the scene owns the dialog, so the first tick removes its last owner in
    // the middle of a sequence.
    director->stepMicros(800000);
    EXPECT_FALSE(weak.get());
    // More frames with the dialog gone: nothing of the sequence may still be called.
    steps(10);
}

TEST_F(TimelineTest, FilesThatAreNotRightGiveNullAndOneLine) {
    struct Case {
        const char* name;
        const char* text;
    };
    // In order: no text, text that ends early, a valid document of the wrong kind, a missing root,
    // and a root of the wrong kind.
    const Case cases[] = {
        {"empty", ""},
        {"cut short", "{\"root\": {"},
        {"a list", "[]"},
        {"no root", "{\"sequences\": []}"},
        {"root not an object", "{\"root\": 3}"},
    };
    // One reader serves all cases, so a failed read must not disturb the next.
    Ref<TimelineReader> reader = makeRef<TimelineReader>(library);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so the count is for that case alone.
        LogCapture logs;
        EXPECT_FALSE(reader->readNodeGraphFromString(c.text, c.name));
        EXPECT_EQ(logs.lines().size(), 1u);
    }
    LogCapture logs;
    EXPECT_FALSE(reader->readNodeGraphFromFile("anim/missing.ccbi"));
    EXPECT_EQ(logs.lines().size(), 1u);

    // A root whose loader makes nothing fails the read.
    logs.clear();
    // This class is known but its loader returns no node. That is an error at the root, whereas a
    // class without a loader becomes a plain Node.
    library->registerNodeLoader("Nothing", NodeLoader::fromFunction([] { return Ref<Node>(); }));
    EXPECT_FALSE(reader->readNodeGraphFromString("{\"root\": {\"class\": \"Nothing\"}}"));
    EXPECT_FALSE(logs.lines().empty());
}

TEST_F(TimelineTest, KeysOfTheWrongKindAreIgnoredOneLineEach) {
    LogCapture logs;
    Ref<TimelineReader> reader = makeRef<TimelineReader>(library);
    // Only "tag" has a value of the right kind. The others keep their defaults, even "visible",
    // where the number 1 is not taken for true.
    Ref<Node> root = reader->readNodeGraphFromString(R"({"root": {
        "class": "Sprite", "position": "here", "opacity": "x", "visible": 1, "tag": 4,
        "children": [ {"class": "Unheard"}, 5, {"name": "kept"} ]}})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getTag(), 4);
    EXPECT_EQ(root->getPosition(), Vec2::ZERO);
    EXPECT_EQ(root->getOpacity(), 255);
    EXPECT_TRUE(root->isVisible());
    ASSERT_EQ(root->getChildrenCount(), 2u);  // the unknown class becomes a plain Node
    // The 5 is left out and takes no place among the children, so "kept" follows directly after
    // the node for the unknown class.
    EXPECT_EQ(root->getChildren()[1]->getName(), "kept");
    EXPECT_EQ(logs.lines().size(),
              5u);  // three keys, the class without a loader, the child that is no object

    // Nesting deeper than the limit is cut with one line.
    std::string deep;
    // Ten levels more than the limit, each an object with one child in a list; the second loop
    // closes them in matching number.
    for (int i = 0; i < TimelineReader::kMaxDepth + 10; ++i) deep += "{\"children\": [";
    deep += "{}";
    for (int i = 0; i < TimelineReader::kMaxDepth + 10; ++i) deep += "]}";
    logs.clear();
    root = reader->readNodeGraphFromString("{\"root\": " + deep + "}");
    ASSERT_TRUE(root);
    // The whole cut is reported once, not once for each level lost.
    EXPECT_EQ(logs.lines().size(), 1u);
    int depth = 0;
    for (Node* n = root; !n->getChildren().empty(); n = n->getChildren()[0]) ++depth;
    // Counts the steps from parent to child, one fewer than the nodes: a chain of kMaxDepth nodes,
    // root included, has kMaxDepth - 1.
    EXPECT_EQ(depth, TimelineReader::kMaxDepth - 1);
}

// A finite number beyond the float range saturates, as in layouts.
TEST_F(TimelineTest, NumbersBeyondTheFloatRangeSaturate) {
    LogCapture logs;
    Ref<TimelineReader> reader = makeRef<TimelineReader>(library);
    // 1e39 and -1e300 fit a double but lie beyond the largest float, about 3.4e38, so the limit
    // comes in when they are narrowed. The sign is kept.
    Ref<Node> root = reader->readNodeGraphFromString(R"({"root": {
        "class": "Sprite", "position": [1e39, -1e300], "scale": 1e39,
        "children": [ {"class": "Sprite", "scale": [-1e39, 2]} ]}})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getPosition(), Vec2(FLT_MAX, -FLT_MAX));
    EXPECT_EQ(root->getScaleX(), FLT_MAX);
    ASSERT_EQ(root->getChildrenCount(), 1u);
    EXPECT_EQ(root->getChildren()[0]->getScaleX(), -FLT_MAX);
    // In a list each axis is handled by itself: the 2 next to a saturated value is kept.
    EXPECT_EQ(root->getChildren()[0]->getScaleY(), 2.f);
    // Saturating is not treated as an error in the file, so nothing is logged.
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(TimelineTest, ParticleSystemsComeFromTheFile) {
    Ref<NodeLoaderLibrary> lib = NodeLoaderLibrary::newDefaultNodeLoaderLibrary();
    // Gives the file's own class name a plain node, so the read has no unknown class to log.
    lib->registerNodeLoader("particleNode", NodeLoader::fromFunction([] { return Node::create(); }));
    LogCapture logs;
    Ref<Node> root = makeRef<TimelineReader>(lib)->readNodeGraphFromFile("anim/particles.ccbi");
    ASSERT_TRUE(root);
    EXPECT_TRUE(logs.lines().empty());
    auto* cloud = root->getChildByName<ParticleSystem>("cloud");
    auto* sparks = root->getChildByName<ParticleSystem>("sparks");
    ASSERT_TRUE(cloud && sparks);
    EXPECT_EQ(cloud->getTotalParticles(), 20);
    EXPECT_EQ(cloud->getEmissionRate(), 40.f);
    EXPECT_EQ(cloud->getDuration(), ParticleSystem::kDurationInfinity);
    EXPECT_EQ(cloud->getPosition(), Vec2(0, 10));
    EXPECT_EQ(sparks->getEmissionRate(), 20.f);  // total / life when not given
    EXPECT_EQ(sparks->getDuration(), 0.5f);

    // Stopped right after reading, as the effect factories do: nothing shows until restarted.
    cloud->stopSystem();
    sparks->stopSystem();
    scene->addChild(root);
    director->stepMicros(250000);
    // A quarter of a second in the running scene would have brought particles if the systems had
    // not been stopped.
    EXPECT_EQ(cloud->getParticleCount() + sparks->getParticleCount(), 0);
    cloud->resetSystem();
    sparks->resetSystem();
    director->stepMicros(250000);
    // 40 a second for 0.25 s gives 10, and 20 a second gives 5 for the other, whose 0.5 s duration
    // is not over yet.
    EXPECT_EQ(cloud->getParticleCount(), 10);
    EXPECT_EQ(sparks->getParticleCount(), 5);
}

}  // namespace
