// Scroll views in the cases the game relies on that the per-widget tests
// leave open.
#include <gtest/gtest.h>

#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/ui/widgets.h"
#include "scene_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

// A clean Director with one running scene.
class UiContractTest : public SceneTest {
protected:
    void touch(TouchPhase phase, float x, float y) {
        director->getEventDispatcher()->dispatchTouch(phase, Vec2(x, y));
    }
};

// ---- scroll views ----

// Sizes whose difference is not exact in decimal; whatever happened to the
// view before, jumpToTop lands on the float height - innerHeight.
TEST_F(UiContractTest, JumpToTopIsExactAfterEveryOtherMove) {
    struct Sizes {
        float height, inner;
    };
    const Sizes sizes[] = {
        {731.3f, 2000.7f}, {0.1f, 0.3f}, {568.45f, 1136.9f}, {100.f, 100.f}, {333.3f, 99999.9f}};
    for (const Sizes& s : sizes) {
        SCOPED_TRACE(s.inner);
        Ref<ScrollView> view = ScrollView::create();
        view->setContentSize(Size(640, s.height));
        view->setInnerContainerSize(Size(640, s.inner));
        scene->addChild(view);
        const float top = s.height - s.inner;
        auto expectTop = [&](const char* after) {
            view->jumpToTop();
            EXPECT_EQ(view->getInnerContainerPosition().y, top) << after;
        };
        expectTop("the inner size was set");
        view->jumpToBottom();
        expectTop("jumpToBottom");
        view->jumpToPercentVertical(33.3f);
        expectTop("a jump to a percentage");
        view->scrollToPercentVertical(100.f, 1.f, true);
        director->step(0.5f);
        expectTop("half of a scroll");
        touch(TouchPhase::Began, 320, s.height / 2);
        touch(TouchPhase::Moved, 320, s.height / 2 + 40.3f);
        touch(TouchPhase::Ended, 320, s.height / 2 + 40.3f);
        expectTop("a drag");
        view->setInnerContainerPosition(Vec2(0, -1e9f));
        expectTop("a position past the end");
        view->removeFromParent();
    }
}

TEST_F(UiContractTest, JumpToTopFollowsANewViewHeight) {
    Ref<ScrollView> view = ScrollView::create();
    view->setContentSize(Size(640, 731.3f));
    view->setInnerContainerSize(Size(640, 2000.7f));
    view->jumpToBottom();
    view->setContentSize(Size(640, 500.7f));
    view->jumpToTop();
    EXPECT_EQ(view->getInnerContainerPosition().y, 500.7f - 2000.7f);
    // Taller than the content: the inner container grows with it and sits at 0.
    view->setContentSize(Size(640, 2500.1f));
    view->jumpToTop();
    EXPECT_EQ(view->getInnerContainerSize().height, 2500.1f);
    EXPECT_EQ(view->getInnerContainerPosition().y, 0.f);
}

}  // namespace
