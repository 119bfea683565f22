// Timeline autoplay in the cases the game relies on that the timeline tests
// leave open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/director.h"
#include "engine/scene/scene.h"
#include "engine/timeline/timeline_reader.h"
#include "scene_fixture.h"

using namespace engine;

namespace {

using TimelineContractTest = SceneTest;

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
TEST_F(TimelineContractTest, AnAutoplaySequenceStartsWhenTheRootEntersThroughItsAncestors) {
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
