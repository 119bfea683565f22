// Scroll views, bitmap-font letters and timeline autoplay in the cases the
// game relies on that the per-widget tests leave open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/timeline_reader.h"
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

// ---- bitmap-font letters ----

// A font whose space characters have pictures of their own, as a hand-made
// font might: getLetter still gives null for them.
TEST_F(UiContractTest, GetLetterIsNullForSpacesNewlinesAndMissingGlyphsWhateverTheFont) {
    const std::string dir = std::string(TEST_BINARY_DIR) + format("/letters-%d/", static_cast<int>(getpid()));
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(dir));
    {
        std::ofstream out(dir + "spaces.fnt");
        out << "info face=\"Spaces\" size=20\n"
               "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1\n"
               "page id=0 file=\"spaces.png\"\n"
               "char id=32 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n"
               "char id=9 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n"
               "char id=12288 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=20 page=0\n"
               "char id=10 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=10 page=0\n"
               "char id=65 x=10 y=0 width=10 height=16 xoffset=0 yoffset=2 xadvance=12 page=0\n";
    }
    LogCapture quiet;
    // A=0, space=1, tab=2, ideographic space=3, newline=4, A=5, Z (missing)=6, A=7
    Ref<Label> label = Label::createWithBMFont(dir + "spaces.fnt", "A \t\xE3\x80\x80\nAZA");
    ASSERT_TRUE(label);
    struct {
        int index;
        bool letter;
    } const cases[] = {{0, true},  {1, false}, {2, false}, {3, false},
                       {4, false}, {5, true},  {6, false}, {7, true}};
    for (const auto& c : cases)
        EXPECT_EQ(label->getLetter(c.index) != nullptr, c.letter) << "index " << c.index;
    EXPECT_EQ(label->getStringNumLines(), 2);
    std::system(("rm -rf '" + dir + "'").c_str());
}

// ---- timelines ----

class CallbackCounter : public TimelineSelectorResolver {
public:
    CallFuncHandler onResolveCallFuncSelector(RefCounted*, const std::string& name) override {
        if (name != "cb") return {};
        return [this](Node*) { ++calls; };
    }
    int calls = 0;
};

// The game builds a scene with its timeline nodes inside, then runs it: the
// autoplay sequence starts once the root has entered, whatever held it before.
TEST_F(UiContractTest, AnAutoplaySequenceStartsWhenTheRootEntersThroughItsAncestors) {
    const char* json = R"({
      "root": {"name": "root", "children": [
        {"class": "Sprite", "name": "s",
         "animations": {"intro": {"opacity": [{"time": 0, "value": 0}, {"time": 0.2, "value": 255}]}}}]},
      "sequences": [{"name": "intro", "duration": 0.2, "autoplay": true,
                     "callbacks": [{"time": 0.1, "selector": "cb"}]}]
    })";
    CallbackCounter counter;
    Ref<TimelineReader> reader = makeRef<TimelineReader>(nullptr, nullptr, &counter);
    Ref<Node> root = reader->readNodeGraphFromString(json, "autoplay");
    ASSERT_TRUE(root);
    Node* sprite = root->getChildByName("s");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getOpacity(), 0);

    Ref<Node> holder = Node::create();
    holder->addChild(root);
    Ref<Scene> next = Scene::create();
    next->addChild(holder);
    for (int i = 0; i < 30; ++i) director->step(0.1f);  // built, but not in the running scene
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(sprite->getOpacity(), 0);

    director->replaceScene(next);
    director->step(0.1f);  // the scene enters at the start of this step, which counts
    EXPECT_EQ(counter.calls, 1);
    EXPECT_NEAR(sprite->getOpacity(), 127.5, 1.0);
    director->step(0.1f);
    EXPECT_EQ(sprite->getOpacity(), 255);
    EXPECT_EQ(reader->getAnimationManager()->getLastCompletedSequenceName(), "intro");
}

}  // namespace
