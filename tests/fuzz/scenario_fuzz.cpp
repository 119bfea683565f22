// The in-scene scenario player's scripts: the input is a property list of
// numbered lines, played as scenario 7.2 on a fresh scene layer, tapped
// through line by line (and skipped once) with frames in between.
#include "Core/Common.h"
#include "Core/GameManager.h"
#include "engine/base/plist.h"
#include "engine/ui/ui_helper.h"
#include "engine/ui/widget.h"
#include "fuzz_support.h"

namespace {

class ScenarioLayer : public Common {
public:
    const char* getClassName() const override { return "ScenarioLayer"; }
};

void tapAt(const engine::Vec2& p) {
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchTouch(engine::TouchPhase::Began, p);
    dispatcher->dispatchTouch(engine::TouchPhase::Ended, p);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    const engine::Value script = engine::readPlistValueFromString(fuzz::text(data, size));
    auto* director = engine::Director::getInstance();
    GameManager::getInstance()->sceneId = Common::scene_id::chara;
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<ScenarioLayer> layer = engine::createNode<ScenarioLayer>();
    scene->addChild(layer);
    director->replaceScene(scene);
    director->step(0);

    engine::ValueMap scenario;
    scenario["7"] = engine::ValueMap{{"2", script}};
    layer->settings["scenario"] = scenario;
    layer->scenarioStart(7, 2);
    for (int i = 0; i < 40 && layer->isScenarioPlaying; ++i) {
        director->step(0.25f);
        engine::Node* skip =
            layer->imgTextBox ? layer->imgTextBox->getChildByTag(Common::node_tag::skip_button) : nullptr;
        tapAt(i == 20 && skip ? engine::ui::worldCenterOf(skip) : engine::Vec2(320, 700));
    }
    for (int i = 0; i < 10; ++i) director->step(0.25f);
    director->replaceScene(engine::Scene::create());
    director->step(0);
    return 0;
}
