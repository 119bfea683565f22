// The tab footer, its badges, the tab-scene registry and the hidden bonus.
#include <map>
#include <string>

#include "Core/Common.h"
#include "Core/FindNode.h"
#include "Core/GameManager.h"
#include "Core/PointManager.h"
#include "Core/Sounds.h"
#include "Native/GoogleAnalytics.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/action.h"
#include "engine/scene/director.h"
#include "engine/ui/layout_reader.h"

namespace {

// Runs the five-tab footer: its buttons, its stored badges and the change of scene behind each
// tab. Scene factories are registered by id in this map, a local static built on first use, so
// registration also works during static initialisation. A tap on a bright tab stores the scene id
// in GameManager, creates the scene through its factory and replaces the running one. The current
// tab is the one that isn't bright; tapping it scrolls to the top or, on the shop tab, counts
// towards a hidden bonus.
std::map<int, Common::SceneFactory>& sceneFactories() {
    static std::map<int, Common::SceneFactory> factories;
    return factories;
}

using find_node::findChild;

using TouchType = engine::ui::Widget::TouchEventType;

}  // namespace

// ---- the registry ----

void Common::setSceneFactory(int sceneId, SceneFactory factory) {
    // An empty factory unregisters the id, so stored factories are callable and createTabScene
    // needs no check before the call.
    if (factory)
        sceneFactories()[sceneId] = std::move(factory);
    else
        sceneFactories().erase(sceneId);
}

bool Common::hasSceneFactory(int sceneId) { return sceneFactories().count(sceneId) != 0; }

// An unknown id is logged and gives null, so callers test the result before replacing the scene.
engine::Ref<engine::Scene> Common::createTabScene(int sceneId) {
    auto it = sceneFactories().find(sceneId);
    if (it == sceneFactories().end()) {
        engine::log("no scene is registered for scene id %d", sceneId);
        return nullptr;
    }
    return it->second();
}

// ---- the footer ----

std::string Common::tabBatchKey(int tab) {
    // These names are keys in the saved store; renaming one loses the badge state saved under it.
    // Callers keep the tab within 1 to 5.
    switch (tab) {
        case 1:
            return "tab_batch_home";
        case 2:
            return "tab_batch_class";
        case 3:
            return "tab_batch_shop";
        case 4:
            return "tab_batch_record";
        case 5:
            return "tab_batch_story";
        default:
            return std::string();
    }
}

// Uses the same numbering as tabBatchKey. Null also stands for a button the layout lacks, so
// callers test for it.
engine::ui::Button* Common::tabButton(int tab) const {
    switch (tab) {
        case 1:
            return btnHome.get();
        case 2:
            return btnChara.get();
        case 3:
            return btnShop.get();
        case 4:
            return btnRecord.get();
        case 5:
            return btnRecommend.get();
        default:
            return nullptr;
    }
}

void Common::createTabBar(int sceneId) {
    engine::Ref<engine::ui::Widget> root =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/Footer.json");
    footer = root;
    addChild(root, z_order::bar, node_tag::footer);
    root->setAnchorPoint(engine::Vec2(0, 0));
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    engine::log("Android!!scale:%f", static_cast<double>(view ? view->getScaleY() : 1.0f));
    root->setPositionY(0);
    engine::log("1tabbarPosY:%f", static_cast<double>(root->getPositionY()));

    engine::Node* layout = findChild(root, "layoutFooter");
    if (!layout) engine::log("createTabBar: the footer has no layoutFooter");
    // Names, members and handlers are parallel arrays in tab order, with index i for tab i + 1:
    // index 2 is btnShop, shopTabEvent and tabButton(3). A change of order has to be made in all
    // of them and in tabBatchKey.
    const char* const names[] = {"btnHome", "btnChara", "btnShop", "btnRecord", "btnRecommend"};
    engine::Weak<engine::ui::Button>* const members[] = {&btnHome, &btnChara, &btnShop, &btnRecord,
                                                         &btnRecommend};
    using Handler = void (Common::*)(engine::RefCounted*, TouchType);
    const Handler handlers[] = {&Common::homeTabEvent, &Common::charaTabEvent, &Common::shopTabEvent,
                                &Common::recordTabEvent, &Common::storyTabEvent};
    for (int i = 0; i < 5; ++i) {
        engine::ui::Button* button = dynamic_cast<engine::ui::Button*>(findChild(layout, names[i]));
        *members[i] = button;
        if (!button) {
            engine::log("createTabBar: the footer has no %s", names[i]);
            continue;
        }
        // Copied out so that the listener captures the pointer itself and not the local array,
        // which ends with this method.
        const Handler handler = handlers[i];
        button->addTouchEventListener(
            [this, handler](engine::RefCounted* sender, TouchType type) { (this->*handler)(sender, type); });
    }

    updateTabBar(sceneId);

    // Must follow updateTabBar, which enables every tab but the current one and would undo this
    // lock.
    if (!store->getBoolForKey("tutorial_end", false))
        for (int tab = 1; tab <= 5; ++tab)
            if (engine::ui::Button* button = tabButton(tab)) button->setEnabled(false);
}

// The scene id doubles as the tab number: 3 clears the shop badge, dims the shop tab and enables
// the others. An id outside 1 to 5 leaves flags and buttons alone but still draws the badges.
void Common::updateTabBar(int sceneId) {
    if (sceneId >= 1 && sceneId <= 5) {
        store->setBoolForKey(tabBatchKey(sceneId), false);
        for (int tab = 1; tab <= 5; ++tab) {
            engine::ui::Button* button = tabButton(tab);
            if (!button) continue;
            if (tab == sceneId) {
                // Dimmed but not disabled, because the current tab must still receive taps for
                // scrolling to the top and for the hidden bonus.
                button->setBright(false);
            } else {
                button->setEnabled(true);
                button->setBright(true);
            }
        }
    }
    store->flush();
    // Runs after the current tab's flag was cleared, so that tab gets no badge.
    updateBatch(0);
}

void Common::updateBatch(int) {
    for (int tab = 1; tab <= 5; ++tab) {
        engine::ui::Button* button = tabButton(tab);
        // The stored flag decides whether a badge is drawn; a key that was never written counts as
        // none.
        if (button && store->getBoolForKey(tabBatchKey(tab), false)) {
            engine::Ref<engine::Sprite> badge = engine::Sprite::createWithSpriteFrameName("batch.png");
            badge->setPosition(engine::Vec2(100, 80));
            badge->setName("batch");
            button->addChild(badge);
        }
    }
}

// The flag is stored even if the button is missing, so the next footer that is built shows the
// badge.
void Common::addBatch(int tab) {
    if (tab < 1 || tab > 5) return;
    store->setBoolForKey(tabBatchKey(tab), true);
    if (engine::ui::Button* button = tabButton(tab)) {
        engine::Ref<engine::Sprite> badge = engine::Sprite::createWithSpriteFrameName("batch.png");
        badge->setPosition(engine::Vec2(100, 80));
        badge->setName("batch");
        button->addChild(badge);
    }
    store->flush();
}

void Common::hideBatch(int tab) {
    if (tab < 1 || tab > 5) return;
    store->setBoolForKey(tabBatchKey(tab), false);
    // Takes every child of the button, not just the badge, so nothing else should be attached to a
    // tab button.
    if (engine::ui::Button* button = tabButton(tab)) button->removeAllChildren();
    store->flush();
}

// ---- the tab handlers ----

void Common::switchToTab(int sceneId, engine::ui::Button* tab) {
    // Bright means that the tab leads to another scene; on the current tab a tap only scrolls the
    // list to its top.
    if (!tab) return;
    if (tab->isBright()) {
        // The new scene's constructor reads the scene id.
        if (!hasSceneFactory(sceneId)) {
            createTabScene(sceneId);  // logs the missing scene
            return;
        }
        // Disabled before the new scene is made, so a second tap can't start another replacement.
        tab->setEnabled(false);
        GameManager::getInstance()->sceneId = sceneId;
        engine::Ref<engine::Scene> next = createTabScene(sceneId);
        if (next) engine::Director::getInstance()->replaceScene(next);
        return;
    }
    if (engine::ui::ScrollView* scroll = scrollMain.get()) scroll->jumpToTop();
}

// Home is the one tab that still works while releasingClass is set; the other four ignore taps
// until it is 0.
void Common::homeTabEvent(engine::RefCounted*, TouchType type) {
    if (type != TouchType::ENDED) return;
    switchToTab(scene_id::home, btnHome.get());
}

void Common::charaTabEvent(engine::RefCounted*, TouchType type) {
    if (type != TouchType::ENDED || releasingClass != 0) return;
    switchToTab(scene_id::chara, btnChara.get());
}

void Common::recordTabEvent(engine::RefCounted*, TouchType type) {
    if (type != TouchType::ENDED || releasingClass != 0) return;
    switchToTab(scene_id::record, btnRecord.get());
}

void Common::storyTabEvent(engine::RefCounted*, TouchType type) {
    if (type != TouchType::ENDED || releasingClass != 0) return;
    switchToTab(scene_id::story, btnRecommend.get());
}

// A dim shop tab doesn't go through switchToTab, because countHiddenBonusTap does its own
// scrolling to the top.
void Common::shopTabEvent(engine::RefCounted*, TouchType type) {
    if (type != TouchType::ENDED || releasingClass != 0) return;
    engine::ui::Button* tab = btnShop.get();
    if (!tab) return;
    if (tab->isBright()) {
        switchToTab(scene_id::shop, tab);
        return;
    }
    countHiddenBonusTap();
}

// Ten taps in a row on the current shop tab, with the list at its top,
// give 15 points once per save.
void Common::countHiddenBonusTap() {
    engine::ui::ScrollView* scroll = scrollMain.get();
    if (!scroll) {
        engine::log("shop tab: no scroll view to count the taps on");
        return;
    }
    // The container's y when the list is at its top: a view 800 high with 2000 of content gives
    // -1200.
    const float top = scroll->getContentSize().height - scroll->getInnerContainerSize().height;
    // Any tap away from the top starts the count again, and once the bonus has been given taps
    // only scroll.
    if (scroll->getInnerContainerPosition().y != top || store->getBoolForKey("get_reward_item", false)) {
        shopTabTaps = 0;
        scroll->jumpToTop();
        return;
    }
    // Holds the count before this tap, so the tenth tap in a row sees 9 and passes.
    const int before = shopTabTaps++;
    if (before < 9) return;
    Sounds::playSE(30);
    common::PointManager::setAddPoint(15);
    // Set at once, so further taps during the delay below take the scrolling branch and can't earn
    // the points again.
    store->setBoolForKey("get_reward_item", true);
    store->flush();
    ext::GoogleAnalytics::trackEvent("RESULT", "ITEM", "特典コード使用", 0);
    runAction(engine::Sequence::create({engine::DelayTime::create(0.25f), engine::CallFunc::create([] {
                                            // Same order as in switchToTab: the factory is checked
                                            // before the scene id changes. Replacing the shop with
                                            // a new shop scene builds its contents again after the
                                            // points were added.
                                            if (!hasSceneFactory(scene_id::shop)) {
                                                createTabScene(scene_id::shop);
                                                return;
                                            }
                                            GameManager::getInstance()->sceneId = scene_id::shop;
                                            engine::Ref<engine::Scene> next = createTabScene(scene_id::shop);
                                            if (next) engine::Director::getInstance()->replaceScene(next);
                                        })}));
}
