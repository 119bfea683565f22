/*
 * Shows a background picture with a looping wait for animation events, then swaps in the next
 * scene. The work starts in onEnterTransitionDidFinish, which builds the picture and the armature
 * and routes the armature's events to onMovementEvent. That handler counts events and calls
 * handOver, which loads the list from sheetPaths into the shared frame cache and replaces the
 * running scene. A missing armature leads straight to handOver, so both paths end in the same
 * place, and handedOver_ lets its body run once.
 */
#include "Core/LoadingScene.h"

#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Scenario/Prologue.h"
#include "Scenes/MainScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"

engine::Ref<engine::Scene> LoadingScene::createScene() {
    // If the layer can't be created, the caller still gets a scene, but an empty one that never
    // moves on.
    engine::Ref<engine::Scene> scene = engine::Scene::create();
    engine::Ref<LoadingScene> layer = create();
    if (layer) scene->addChild(layer);
    return scene;
}

engine::Ref<LoadingScene> LoadingScene::create() { return engine::createNode<LoadingScene>(); }

const std::vector<std::string>& LoadingScene::sheetPaths() {
    // Built on the first call and kept for the process, so the returned reference stays valid. The
    // two-digit format turns 3 into class_dialog03.plist.
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> p;
        for (int i = 1; i <= 12; ++i)
            p.push_back(engine::format("cocostudio/classes/class_dialog%02d.plist", i));
        p.push_back("cocostudio/classes/class_icon.plist");
        p.push_back("cocostudio/classes/classes.plist");
        p.push_back("cocostudio/item/item_dialog.plist");
        p.push_back("cocostudio/item/item_icon.plist");
        p.push_back("cocostudio/common/common.plist");
        p.push_back("cocostudio/common/dialog.plist");
        p.push_back("cocostudio/common/head_foot.plist");
        p.push_back("cocostudio/common/scenarioCommon.plist");
        for (int i = 1; i <= 12; ++i) p.push_back(engine::format("cocostudio/common/scenario%02d.plist", i));
        p.push_back("cocostudio/stage/stage.plist");
        p.push_back("cocostudio/stage/shop.plist");
        p.push_back("cocostudio/stage/record.plist");
        return p;
    }();
    return paths;
}

void LoadingScene::onEnterTransitionDidFinish() {
    Common::onEnterTransitionDidFinish();
    engine::Director* director = engine::Director::getInstance();
    if (engine::Scene* running = director->getRunningScene()) running->setName("loading");
    engine::log("ローディング画面読み込み");

    engine::Ref<engine::Sprite> background = engine::Sprite::create("cocostudio/jpg/back_img.jpg");
    background->setName("background");
    background->setAnchorPoint(engine::Vec2(0, 0));
    background->setPosition(engine::Vec2(0, 0));
    addChild(background);

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("cocostudio/animation/loading.plist");
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "cocostudio/animation/MossVeilLoading.ExportJson");
    engine::Ref<engine::Armature> armature = engine::Armature::create("MossVeilLoading");
    if (!armature) {
        // Without the animation no event would ever come: go on at once.
        engine::log("loading animation missing: handing over at once");
        handOver();
        return;
    }
    armature->setName("loadingAnimation");
    armature->getAnimation()->playWithIndex(0);
    // The handler is set after playback starts, so an event raised inside playWithIndex is not
    // counted. It captures a bare this, and the armature sits under this layer through the
    // background.
    armature->getAnimation()->setMovementEventCallFunc(
        [this](engine::Armature* a, engine::MovementEventType type, const std::string& id) {
            onMovementEvent(a, type, id);
        });
    armature->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    armature->setPosition(engine::Vec2(290, director->getWinSize().height * 0.5f));
    background->addChild(armature);
    armature_ = armature;
}

void LoadingScene::onMovementEvent(engine::Armature*, engine::MovementEventType, const std::string&) {
    if (handedOver_) return;
    // The test comes before the increment: the first event finds 0 and only counts, the second
    // finds 1 and hands over, leaving eventCount at 2.
    if (eventCount >= 1) handOver();
    ++eventCount;
}

void LoadingScene::handOver() {
    if (handedOver_) return;
    // Set before any work, so an event raised while the sheets load or the animation stops can't
    // start a second hand-over.
    handedOver_ = true;

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& sheet : sheetPaths()) frames->addSpriteFramesWithFile(sheet);
    // The weak handle is empty when the armature was never made.
    if (engine::Armature* armature = armature_.get()) armature->getAnimation()->stop();

    GameManager* game = GameManager::getInstance();
    // The id must be set before createScene, because the base layer reads it while a scene is
    // built. The home branch below overwrites it for the same reason.
    game->sceneId = scene_id::cutscene;
    engine::Director* director = engine::Director::getInstance();
    if (store->getBoolForKey("show_prologue", false)) {
        game->sceneId = scene_id::home;
        engine::Ref<engine::Scene> next = MainScene::createScene();
        nextScene = next;
        director->replaceScene(next);
        Sounds::playBgm(1, true);
        return;
    }
    engine::Ref<engine::Scene> next = Scenario::Prologue::createScene();
    nextScene = next;
    director->replaceScene(next);
}
