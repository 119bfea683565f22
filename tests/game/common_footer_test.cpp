// The tab footer: gates, scene switches, badges and the hidden bonus.
#include <string>
#include <vector>

#include "Core/PointManager.h"
#include "common_fixture.h"
#include "engine/base/log.h"
#include "engine/nodes/sprite.h"
#include "engine/ui/scroll_view.h"

namespace {

// Each test builds a screen through tabScene, taps footer buttons and reads what followed: scenes
// recorded by the fixture's factories, keys in the store, badge children on the buttons and the
// page's scroll position. runScene bypasses the factories, so built_ holds only scenes that a tap
// asked for.
class FooterTest : public CommonFixture {
protected:
    // A tab scene with its footer and a scrolling page (inner 2000 high).
    TestLayer* tabScene(int sceneId, bool tutorialEnd = true) {
        // Written before the scene and its footer are built, so that both are set up under the
        // wanted tutorial state.
        store()->setBoolForKey("tutorial_end", tutorialEnd);
        TestLayer* layer = runScene(sceneId);
        engine::Ref<engine::ui::ScrollView> scroll = engine::ui::ScrollView::create();
        scroll->setContentSize(engine::Size(640, 700));
        scroll->setInnerContainerSize(engine::Size(640, 2000));
        scroll->setPosition(engine::Vec2(0, 200));
        scroll->setName("scrollMain");
        layer->addChild(scroll, Common::z_order::page);
        // The layer learns of the page before createTabBar and before any tap, since tapping the
        // current tab scrolls this view.
        layer->scrollMain = scroll;
        layer->createTabBar(sceneId);
        return layer;
    }
    static float innerY(TestLayer* layer) { return layer->scrollMain->getInnerContainerPosition().y; }
    // The inner container's y when the page shows its top: 700 - 2000 = -1300. The page is taller
    // than the view, so the value is negative, and scrolling down raises y.
    static float topY(TestLayer* layer) {
        return layer->scrollMain->getContentSize().height - layer->scrollMain->getInnerContainerSize().height;
    }
};

TEST_F(FooterTest, FooterSitsAtTheBottom) {
    TestLayer* layer = tabScene(Common::scene_id::shop);
    engine::Node* root = layer->getChildByTag(Common::node_tag::footer);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root, layer->footer.get());
    EXPECT_EQ(root->getLocalZOrder(), 10);
    EXPECT_EQ(root->getAnchorPoint(), engine::Vec2(0, 0));
    EXPECT_EQ(root->getPositionY(), 0.f);
    for (int tab = 1; tab <= 5; ++tab) EXPECT_NE(layer->tabButton(tab), nullptr) << tab;
    // 0 and 6 lie just outside the tab range 1 to 5 and give null, so callers must check numbers
    // they have not bounded.
    EXPECT_EQ(layer->tabButton(0), nullptr);
    EXPECT_EQ(layer->tabButton(6), nullptr);
}

// Dimming is only a look. The current tab stays enabled because tapping it still has a use: it
// scrolls the page to the top.
TEST_F(FooterTest, TheCurrentTabIsDimmedTheOthersBright) {
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        TestLayer* layer = tabScene(id);
        for (int tab = 1; tab <= 5; ++tab) {
            EXPECT_EQ(layer->tabButton(tab)->isBright(), tab != id) << tab;
            EXPECT_TRUE(layer->tabButton(tab)->isEnabled()) << tab;
        }
    }
}

TEST_F(FooterTest, TheTutorialDisablesEveryTab) {
    registerTabScenes();
    // Set for a tab other than home, because building the home footer clears home's own badge.
    store()->setBoolForKey("tab_batch_class", true);
    TestLayer* layer = tabScene(Common::scene_id::home, false);
    for (int tab = 1; tab <= 5; ++tab) {
        EXPECT_FALSE(layer->tabButton(tab)->isEnabled()) << tab;
        tap(layer->tabButton(tab));
    }
    // Lets some time pass, so that a scene change put off to a later frame would also be caught.
    run(0.1);
    EXPECT_TRUE(built_.empty());
    EXPECT_EQ(runningLayer(), layer);
    // The badges still show.
    EXPECT_EQ(layer->btnChara->getChildrenCount(), 1u);
}

TEST_F(FooterTest, ATabBuildsItsSceneWithItsId) {
    registerTabScenes();
    for (int target = 1; target <= 5; ++target) {
        SCOPED_TRACE(target);
        // Home needs another starting screen: tapped on its own screen it would only scroll and
        // build nothing.
        TestLayer* layer = tabScene(target == 1 ? Common::scene_id::story : Common::scene_id::home);
        built_.clear();
        builtWithSceneId_.clear();
        engine::ui::Button* tab = layer->tabButton(target);
        tap(tab);
        // The tapped button goes dead at once, which keeps a second tap from building the scene
        // again while the old one is still up.
        EXPECT_FALSE(tab->isEnabled());
        EXPECT_EQ(game()->sceneId, target);
        ASSERT_EQ(built_, std::vector<int>{target});
        // The new scene's constructor saw its own id.
        EXPECT_EQ(builtWithSceneId_, std::vector<int>{target});
        // A step of zero time lets the director finish the switch without advancing any timers.
        director()->step(0);
        EXPECT_NE(runningLayer(), nullptr);
        EXPECT_NE(director()->getRunningScene(), nullptr);
    }
}

TEST_F(FooterTest, TheCurrentTabScrollsToTheTopAndBuildsNothing) {
    registerTabScenes();
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        TestLayer* layer = tabScene(id);
        layer->scrollMain->jumpToBottom();
        // Proves the page really left the top; otherwise the check after the tap would pass
        // without any scrolling.
        ASSERT_NE(innerY(layer), topY(layer));
        tap(layer->tabButton(id));
        EXPECT_EQ(innerY(layer), topY(layer));
        EXPECT_TRUE(built_.empty());
        EXPECT_TRUE(layer->tabButton(id)->isEnabled());
    }
}

TEST_F(FooterTest, WhileAClassIsReleasedOnlyHomeReacts) {
    registerTabScenes();
    TestLayer* layer = tabScene(Common::scene_id::shop);
    layer->releasingClass = 4;
    layer->scrollMain->jumpToBottom();
    // Includes tab 3, the screen's own, so both the scroll and the shop's tap count are shown to
    // be blocked.
    for (int tab : {2, 3, 4, 5}) tap(layer->tabButton(tab));
    EXPECT_TRUE(built_.empty());
    EXPECT_NE(innerY(layer), topY(layer));  // not even the current tab's scroll
    EXPECT_EQ(layer->shopTabTaps, 0);
    // Tapped last on the same layer, with releasingClass still set, to show that the block spares
    // this one tab.
    tap(layer->btnHome.get());
    EXPECT_EQ(built_, std::vector<int>{1});
}

// SetUp cleared the factories and this test registers none. The failed switch must leave the scene
// id and the button as they were, so the screen on show stays usable.
TEST_F(FooterTest, ATabWithoutAnyRegisteredSceneOnlyLogs) {
    TestLayer* layer = tabScene(Common::scene_id::home);
    engine::LogCapture log;
    tap(layer->btnChara.get());
    EXPECT_TRUE(log.contains("no scene is registered for scene id 2"));
    EXPECT_EQ(game()->sceneId, Common::scene_id::home);
    EXPECT_TRUE(layer->btnChara->isEnabled());
    run(0.1);
    EXPECT_EQ(runningLayer(), layer);
}

TEST_F(FooterTest, BadgesStackAndGoTogether) {
    TestLayer* layer = tabScene(Common::scene_id::home);
    engine::ui::Button* chara = layer->btnChara.get();
    layer->addBatch(2);
    layer->addBatch(2);
    // A second addBatch adds a second sprite instead of reusing the first, so hideBatch has to
    // remove them all and not just one.
    EXPECT_EQ(chara->getChildrenCount(), 2u);
    EXPECT_TRUE(store()->getBoolForKey("tab_batch_class"));
    auto* badge = dynamic_cast<engine::Sprite*>(chara->getChildren()[0].get());
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getSpriteFrameName(), "batch.png");
    EXPECT_EQ(badge->getPosition(), engine::Vec2(100, 80));
    layer->hideBatch(2);
    EXPECT_EQ(chara->getChildrenCount(), 0u);
    // The default of true matters: a missing key would read as true, so false here means that
    // false was really stored.
    EXPECT_FALSE(store()->getBoolForKey("tab_batch_class", true));
    // Other numbers are ignored.
    layer->addBatch(0);
    layer->addBatch(6);
    for (int tab = 1; tab <= 5; ++tab) EXPECT_EQ(layer->tabButton(tab)->getChildrenCount(), 0u);
    // Persisted: a crash after addBatch keeps the key.
    layer->addBatch(4);
    // Drops the copy in memory, so the next store() call has to read back what was saved.
    engine::UserDefault::destroyInstance();
    EXPECT_TRUE(store()->getBoolForKey("tab_batch_record"));
    // The layer holds its own handle to the store, taken before the instance was destroyed. It is
    // pointed at the new one before the layer is used again.
    layer->store = store();
}

TEST_F(FooterTest, BuildingATabClearsItsBadgeAndRestoresTheOthers) {
    for (int tab = 1; tab <= 5; ++tab) store()->setBoolForKey(Common::tabBatchKey(tab), true);
    TestLayer* layer = tabScene(Common::scene_id::shop);
    EXPECT_FALSE(store()->getBoolForKey("tab_batch_shop", true));
    EXPECT_EQ(layer->btnShop->getChildrenCount(), 0u);
    for (int tab : {1, 2, 4, 5}) {
        EXPECT_TRUE(store()->getBoolForKey(Common::tabBatchKey(tab))) << tab;
        EXPECT_EQ(layer->tabButton(tab)->getChildrenCount(), 1u) << tab;
    }
}

// The count only grows while the page is at the top. Nine taps, one from the bottom and nine more
// make 19 without a bonus; the next tap is the tenth of an unbroken run and pays 15 points.
TEST_F(FooterTest, HiddenBonusOnTheTenthTapInARowAtTheTop) {
    registerTabScenes();
    common::PointManager::setPoint(0);
    TestLayer* layer = tabScene(Common::scene_id::shop);
    engine::ui::Button* shop = layer->btnShop.get();
    for (int i = 0; i < 9; ++i) tap(shop);
    EXPECT_EQ(layer->shopTabTaps, 9);
    // A tap after scrolling away restarts the count and scrolls back.
    layer->scrollMain->jumpToBottom();
    tap(shop);
    // The tap that scrolls back is not counted itself: the count is 0 after it, not 1, so ten
    // further taps are needed.
    EXPECT_EQ(layer->shopTabTaps, 0);
    EXPECT_EQ(innerY(layer), topY(layer));
    for (int i = 0; i < 9; ++i) tap(shop);
    EXPECT_EQ(common::PointManager::getPoint(), 0);
    EXPECT_EQ(effectCount(30), 0);

    tap(shop);  // the tenth in a row
    EXPECT_EQ(common::PointManager::getPoint(), 15);
    EXPECT_EQ(effectCount(30), 1);
    EXPECT_TRUE(store()->getBoolForKey("get_reward_item"));
    // Once per save.
    tap(shop);
    // The bonus has put the count back to 0, and with the reward key saved this tap does not start
    // a new one.
    EXPECT_EQ(layer->shopTabTaps, 0);
    EXPECT_EQ(common::PointManager::getPoint(), 15);

    // The shop reloads 0.25 s after the tenth tap.
    stepMicros(240000);
    EXPECT_TRUE(built_.empty());
    // Brings the time since the bonus to 0.26 s, just past the delay; 0.24 s was just short of it.
    stepMicros(20000);
    EXPECT_EQ(built_, std::vector<int>{3});
    EXPECT_EQ(builtWithSceneId_, std::vector<int>{3});
    director()->step(0);
    EXPECT_NE(runningLayer(), layer);

    engine::UserDefault::destroyInstance();
    EXPECT_EQ(common::PointManager::getPoint(), 15);
    EXPECT_TRUE(store()->getBoolForKey("get_reward_item"));
}

}  // namespace
