// Widgets in a running scene: which touches a button claims, the phases it
// reports, its looks, scroll views and the find/tap helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/ui/widgets.h"

using namespace engine;
using namespace engine::ui;
using TE = Widget::TouchEventType;

namespace {

// Drives buttons, layouts and scroll views in a running scene by sending touches through the
// director's event dispatcher. Each button made by the fixture's helper appends its phases and
// clicks to one shared list as text, and a test compares that list with the sequence it expects.
// Reading the list also empties it, so an expectation covers just what happened since the previous
// read. The scene and the sprite frames must exist before a button is built, and the scroll view
// tests add their view and button on top of that same setup. Time passes only when a test steps
// the director, in fixed sixtieths of a second.
const char* name(TE t) {
    switch (t) {
        case TE::BEGAN:
            return "began";
        case TE::MOVED:
            return "moved";
        case TE::ENDED:
            return "ended";
        case TE::CANCELED:
            return "cancelled";
    }
    return "?";
}

class WidgetTest : public ::testing::Test {
protected:
    Director* director = Director::getInstance();
    Ref<Scene> scene;
    std::vector<std::string> events;

    void SetUp() override {
        director->reset();
        scene = Scene::create();
        director->runWithScene(scene);
        auto* cache = SpriteFrameCache::getInstance();
        for (const char* f : {"w_normal.png", "w_pressed.png", "w_disabled.png"}) {
            // All three names share one 100 x 40 rectangle of the same page, so a button keeps its
            // size in every look and tests tell the looks apart by texture name alone.
            cache->addSpriteFrame(SpriteFrame::create("w_page.png", Rect(0, 0, 100, 40)).get(), f);
        }
    }
    void TearDown() override {
        // The fixture's own reference to the scene goes before the director is reset, and the
        // frames are removed last so that none carry over into the next test.
        scene = nullptr;
        director->reset();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
    }

    // A 100 x 40 button centred at `at`, recording its phases as "tag:phase".
    Ref<Button> addButton(Node* parent, Vec2 at, int tag = 1) {
        // PLIST makes the button take its pictures by frame name, so the names must already have
        // been put in the cache by SetUp.
        Ref<Button> b =
            Button::create("w_normal.png", "w_pressed.png", "w_disabled.png", TextureResType::PLIST);
        b->setTag(tag);
        b->setPosition(at);
        // The listeners capture the fixture and read the tag at call time. Touch and click are
        // separate listeners, so replacing one leaves the other in place.
        b->addTouchEventListener([this](RefCounted* s, TE t) {
            events.push_back(std::to_string(static_cast<Widget*>(s)->getTag()) + ":" + name(t));
        });
        b->addClickEventListener([this](RefCounted* s) {
            events.push_back(std::to_string(static_cast<Widget*>(s)->getTag()) + ":click");
        });
        parent->addChild(b);
        return b;
    }
    // The result tells whether something claimed the touch; the claiming test compares it for
    // Began.
    bool touch(TouchPhase phase, float x, float y) {
        return director->getEventDispatcher()->dispatchTouch(phase, Vec2(x, y));
    }
    void tap(float x, float y) {
        touch(TouchPhase::Began, x, y);
        touch(TouchPhase::Ended, x, y);
    }
    // Swapping with an empty vector hands over the recorded events and clears the list in one go.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) director->step(1.f / 60.f);
    }
};

using Strings = std::vector<std::string>;

// ---- claiming ----

TEST_F(WidgetTest, ButtonClaimsABeganOnlyWhenItCanTakeIt) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the set-up lambdas capture nothing; all they
        // need comes in as arguments.
        void (*setup)(Button* b, Node* parent);
        Vec2 at;
        bool claims;
    };
    // The button is centred at (200, 300), so it covers x 150 to 250 and y 280 to 320. That makes
    // (150, 280) its corner, which still counts as inside, and x 251 one unit too far. Opacity and
    // brightness do not affect claiming; visibility, enabling and touch enabling do.
    const Case cases[] = {
        {"inside", [](Button*, Node*) {}, {200, 300}, true},
        {"on the bounds' corner", [](Button*, Node*) {}, {150, 280}, true},
        {"just outside", [](Button*, Node*) {}, {251, 300}, false},
        {"opacity 0", [](Button* b, Node*) { b->setOpacity(0); }, {200, 300}, true},
        {"parent opacity 0", [](Button*, Node* p) { p->setOpacity(0); }, {200, 300}, true},
        {"not bright", [](Button* b, Node*) { b->setBright(false); }, {200, 300}, true},
        {"hidden", [](Button* b, Node*) { b->setVisible(false); }, {200, 300}, false},
        {"parent hidden", [](Button*, Node* p) { p->setVisible(false); }, {200, 300}, false},
        {"disabled", [](Button* b, Node*) { b->setEnabled(false); }, {200, 300}, false},
        {"touch disabled", [](Button* b, Node*) { b->setTouchEnabled(false); }, {200, 300}, false},
        {"touch disabled then enabled",
         [](Button* b, Node*) {
             b->setTouchEnabled(false);
             b->setTouchEnabled(true);
         },
         {200, 300},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new parent, so hiding or fading it cannot affect the next case.
        Ref<Layout> parent = Layout::create();
        scene->addChild(parent);
        Ref<Button> b = addButton(parent, Vec2(200, 300));
        c.setup(b, parent);
        EXPECT_EQ(touch(TouchPhase::Began, c.at.x, c.at.y), c.claims);
        // The release is sent even when Began was not claimed; it must then record nothing.
        touch(TouchPhase::Ended, c.at.x, c.at.y);
        Strings want = c.claims ? Strings{"1:began", "1:ended", "1:click"} : Strings{};
        EXPECT_EQ(take(), want);
        // Without this the old button would stay at the same spot and could claim the next case's
        // touch.
        parent->removeFromParent();
    }
}

TEST_F(WidgetTest, HitTestIsInWorldSpace) {
    Ref<Node> holder = Node::create();
    holder->setPosition(100, 100);
    holder->setScale(2.f);
    scene->addChild(holder);
    Ref<Button> b = addButton(holder, Vec2(50, 50));  // world: 100 + 2 * (0..100) x 100 + 2 * (30..70)
    EXPECT_TRUE(b->hitTest(Vec2(299, 239)));
    EXPECT_FALSE(b->hitTest(Vec2(150, 100)));
    // Without the holder's scale the button would end at x 200, so a tap at x 290 reaches it only
    // if the scale is applied.
    tap(290, 230);
    EXPECT_EQ(take(), (Strings{"1:began", "1:ended", "1:click"}));
}

// ---- phases ----

TEST_F(WidgetTest, ReleasedInsideEndsOutsideCancels) {
    Ref<Button> b = addButton(scene, Vec2(200, 300));

    touch(TouchPhase::Began, 200, 300);
    EXPECT_EQ(b->getShownTextureName(), "w_pressed.png");
    // The touch stays with the button that claimed it, so a move outside is still reported as
    // moved.
    touch(TouchPhase::Moved, 400, 300);  // off the button: no longer pressed
    EXPECT_FALSE(b->isHighlighted());
    EXPECT_EQ(b->getShownTextureName(), "w_normal.png");
    touch(TouchPhase::Moved, 210, 300);  // back on it
    EXPECT_TRUE(b->isHighlighted());
    touch(TouchPhase::Ended, 210, 300);
    EXPECT_EQ(take(), (Strings{"1:began", "1:moved", "1:moved", "1:ended", "1:click"}));
    EXPECT_EQ(b->getShownTextureName(), "w_normal.png");

    touch(TouchPhase::Began, 200, 300);
    // No move comes before this release, so its own position has to decide between ended and
    // cancelled.
    touch(TouchPhase::Ended, 400, 300);
    EXPECT_EQ(take(), (Strings{"1:began", "1:cancelled"}));

    // Disabled while held: the release cannot end on it.
    touch(TouchPhase::Began, 200, 300);
    b->setEnabled(false);
    touch(TouchPhase::Ended, 200, 300);
    EXPECT_EQ(take(), (Strings{"1:began", "1:cancelled"}));
}

TEST_F(WidgetTest, LooksFollowEnabledAndBright) {
    Ref<Button> b = addButton(scene, Vec2(200, 300));
    EXPECT_EQ(b->getShownLook(), Button::Look::NORMAL);
    b->setBright(false);
    EXPECT_EQ(b->getShownTextureName(), "w_disabled.png");
    // Brightness is restored first, so the disabled picture checked next comes from setEnabled
    // alone.
    b->setBright(true);
    b->setEnabled(false);
    EXPECT_EQ(b->getShownTextureName(), "w_disabled.png");
    b->setEnabled(true);
    EXPECT_EQ(b->getShownTextureName(), "w_normal.png");

    // Without a disabled picture the normal one is shown.
    Ref<Button> plain = Button::create("w_normal.png", "", "", TextureResType::PLIST);
    plain->setEnabled(false);
    EXPECT_EQ(plain->getShownTextureName(), "w_normal.png");
    EXPECT_EQ(plain->getContentSize(), Size(100, 40));
}

TEST_F(WidgetTest, TopmostClaimerSwallows) {
    Ref<Button> below = addButton(scene, Vec2(200, 300), 1);
    Ref<Button> above = addButton(scene, Vec2(220, 300), 2);
    // The buttons cover x 150 to 250 and 170 to 270, so x 210 lies on both. The one added later is
    // on top and takes the touch alone.
    tap(210, 300);
    EXPECT_EQ(take(), (Strings{"2:began", "2:ended", "2:click"}));

    // A touch-enabled backdrop (a dialog's root) keeps touches from what lies under it.
    Ref<Layout> backdrop = Layout::create();
    backdrop->setContentSize(Size(640, 1136));
    backdrop->setTouchEnabled(true);
    scene->addChild(backdrop);
    tap(210, 300);
    // The backdrop has no listener, so an empty list means that neither button was reached.
    EXPECT_TRUE(take().empty());
}

TEST_F(WidgetTest, HandlerMayDestroyItsButton) {
    Ref<Button> b = addButton(scene, Vec2(200, 300));
    Weak<Button> watch(b);
    // This replaces the listener set by addButton, which is why the phases appear without a tag
    // while the click still has one.
    b->addTouchEventListener([this](RefCounted* s, TE t) {
        events.push_back(name(t));
        if (t == TE::ENDED) {
            auto* w = static_cast<Widget*>(s);
            w->addTouchEventListener(nullptr);  // replaces the running handler
            w->removeFromParent();
        }
    });
    // With the test's reference gone, removing the button from its parent inside the handler can
    // release it. The click must still arrive after that, and the weak reference must then be
    // empty.
    b = nullptr;
    tap(200, 300);
    EXPECT_EQ(take(), (Strings{"began", "ended", "1:click"}));
    EXPECT_FALSE(watch);
    tap(200, 300);
    EXPECT_TRUE(take().empty());
}

// ---- scroll views ----

class ScrollTest : public WidgetTest {
protected:
    Ref<ScrollView> view;
    Ref<Button> button;

    void SetUp() override {
        WidgetTest::SetUp();
        view = ScrollView::create();
        view->setContentSize(Size(640, 731.3f));
        view->setPosition(0, 120);
        view->setInnerContainerSize(Size(640, 2000.7f));
        scene->addChild(view);
        // Near the top of the content: shown at world y 120 + 731.3 - 100.
        button = addButton(view, Vec2(320, 2000.7f - 100));
    }
    // Runs from 731.3 - 2000.7, about -1269.4, at the top of the content to 0 at the bottom.
    float innerY() const { return view->getInnerContainerPosition().y; }
};

TEST_F(ScrollTest, JumpToTopIsExact) {
    const float top = 731.3f - 2000.7f;
    EXPECT_EQ(innerY(), top);  // a new inner size starts at the top
    view->jumpToBottom();
    EXPECT_EQ(innerY(), 0.f);
    // Moves away from both ends first, so that the jump to the top has to set the position anew.
    view->jumpToPercentVertical(37.f);
    view->jumpToTop();
    EXPECT_EQ(innerY(), view->getContentSize().height - view->getInnerContainerSize().height);
    EXPECT_EQ(innerY(), top);

    // Smaller than the view: the inner container takes the view's size.
    view->setInnerContainerSize(Size(100, 100));
    EXPECT_EQ(view->getInnerContainerSize(), Size(640, 731.3f));
    EXPECT_EQ(innerY(), 0.f);
}

TEST_F(ScrollTest, ChildrenGoToTheInnerContainer) {
    EXPECT_EQ(button->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByTag(1), button.get());
    EXPECT_EQ(view->getChildrenCount(), 1u);
    // Empties the inner container but must leave the container itself attached to the view.
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0u);
    EXPECT_NE(view->getInnerContainer()->getParent(), nullptr);
}

TEST_F(ScrollTest, ScrollToPercentOverATimeEndsExactlyOnTarget) {
    for (bool attenuated : {false, true}) {
        SCOPED_TRACE(attenuated ? "attenuated" : "linear");
        // The previous pass ended at the bottom, so each pass has to go back to the top.
        view->jumpToTop();
        const float top = innerY();
        view->scrollToPercentVertical(100.f, 0.5f, attenuated);  // to the bottom, y 0
        steps(15);                                               // 0.25 s
        EXPECT_TRUE(view->isAutoScrolling());
        EXPECT_GT(innerY(), top);
        EXPECT_LT(innerY(), 0.f);
        if (!attenuated) {
            // Half the time gives half the way, about -634.7. One step moves about 42.3, so a
            // tolerance of 2 would expose a single step too many or too few.
            EXPECT_NEAR(innerY(), top * 0.5f, 2.f);
        }
        // This makes 29 steps in all, one short of the end, so scrolling must still be running.
        steps(14);
        EXPECT_TRUE(view->isAutoScrolling());
        steps(1);  // the 30th step completes 0.5 s
        EXPECT_FALSE(view->isAutoScrolling());
        EXPECT_EQ(innerY(), 0.f);
        steps(5);
        EXPECT_EQ(innerY(), 0.f);
    }
    view->scrollToPercentVertical(0.f, 0.f, false);  // no time: a jump
    EXPECT_EQ(innerY(), 731.3f - 2000.7f);
}

TEST_F(ScrollTest, DraggingScrollsAndCancelsTheButtonTouch) {
    // World height of the button's centre while the view is at the top: 120 + 1900.7 - 1269.4 =
    // 751.3.
    const float y = 120 + 731.3f - 100;
    const float top = innerY();

    // A small wobble is still a tap.
    touch(TouchPhase::Began, 320, y);
    touch(TouchPhase::Moved, 320, y + 5);
    touch(TouchPhase::Ended, 320, y + 5);
    EXPECT_EQ(take(), (Strings{"1:began", "1:moved", "1:ended", "1:click"}));
    EXPECT_EQ(innerY(), top);

    // A drag moves the content; even released back on the button it is cancelled.
    touch(TouchPhase::Began, 320, y);
    touch(TouchPhase::Moved, 320, y + 30);
    touch(TouchPhase::Moved, 320, y + 60);
    // The finger ends 20 above its start after having been 60 above, so the content must follow it
    // back down as well.
    touch(TouchPhase::Moved, 320, y + 20);
    EXPECT_EQ(innerY(), top + 20);  // the content followed the finger: the button is under it again
    EXPECT_TRUE(button->hitTest(Vec2(320, y + 20)));
    touch(TouchPhase::Ended, 320, y + 20);
    EXPECT_EQ(take(), (Strings{"1:began", "1:moved", "1:moved", "1:moved", "1:cancelled"}));

    // Dragging on the view itself, past the end: clamped.
    view->jumpToTop();
    touch(TouchPhase::Began, 320, 300);
    // Dragging down at the top would push the content past its end, so the position must not
    // change.
    touch(TouchPhase::Moved, 320, 280);
    EXPECT_EQ(innerY(), top);
    touch(TouchPhase::Moved, 320, 5000);
    touch(TouchPhase::Ended, 320, 5000);
    EXPECT_EQ(innerY(), 0.f);
}

TEST_F(ScrollTest, ClippedChildTakesNoTouch) {
    view->jumpToBottom();  // the button now lies far above the view
    // With the inner container at 0 the centre is at y 120 + 1900.7 = 2020.7, while the view ends
    // at 851.3. The tap hits the button's own bounds but lies outside the clipping view.
    Vec2 at = worldCenterOf(button);
    EXPECT_GT(at.y, 120 + 731.3f);
    tap(at.x, at.y);
    EXPECT_TRUE(take().empty());
}

// ---- find and tap ----

TEST_F(WidgetTest, FindVisibleNodeByPath) {
    Ref<Layout> page = Layout::create();
    page->setName("page");
    scene->addChild(page);
    Ref<Layout> hidden = Layout::create();
    hidden->setName("row");
    hidden->setVisible(false);
    page->addChild(hidden);
    // This match comes first in the tree under the same names, so a search that ignored the hidden
    // parent would return it.
    Ref<Button> hiddenButton = addButton(hidden, Vec2(0, 0), 1);
    hiddenButton->setName("btn");
    Ref<Layout> row = Layout::create();
    row->setName("row");
    row->setPosition(100, 500);
    page->addChild(row);
    Ref<Button> b = addButton(row, Vec2(50, 20), 2);
    b->setName("btn");
    Ref<Button> other = addButton(scene, Vec2(500, 100), 3);
    other->setName("btn");

    EXPECT_EQ(findVisibleNodeByPath(scene, "btn"), b.get());
    EXPECT_EQ(findVisibleNodeByPath(scene, "page/row/btn"), b.get());
    // A path may begin below the root's children, but its names must then follow one another; an
    // empty part or an empty path finds nothing.
    EXPECT_EQ(findVisibleNodeByPath(scene, "row/btn"), b.get());
    EXPECT_EQ(findVisibleNodeByPath(scene, "page/nothing"), nullptr);
    EXPECT_EQ(findVisibleNodeByPath(scene, "page//btn"), nullptr);
    EXPECT_EQ(findVisibleNodeByPath(scene, ""), nullptr);
    // The row's position plus the button's: 100 + 50 and 500 + 20.
    EXPECT_EQ(worldCenterOf(b), Vec2(150, 520));

    EXPECT_TRUE(tapNodeByPath("row/btn"));
    EXPECT_EQ(take(), (Strings{"2:began", "2:ended", "2:click"}));
    // A path that finds nothing returns false and must leave no event behind.
    EXPECT_FALSE(tapNodeByPath("missing"));
    EXPECT_TRUE(take().empty());
}

}  // namespace
