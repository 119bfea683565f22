// The home screen's set-up and entry, and the footer's home tab.
#include <string>

#include "engine/gl_view.h"
#include "engine/sprite.h"
#include "engine/ui/scroll_view.h"
#include "home_fixture.h"

namespace {

class HomeScreenTest : public HomeFixture {};

TEST_F(HomeScreenTest, HomeTabFromAnotherTabBuildsTheHomeScene) {
    runScene(Common::scene_id::shop)->createTabBar(Common::scene_id::shop);
    ASSERT_TRUE(engine::ui::tapNodeByPath("btnHome"));
    EXPECT_EQ(game()->sceneId, 1);
    director()->step(0);
    MainScene* home = homeLayer();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->getChildByTag(1001), home->homePage.get());
}

TEST_F(HomeScreenTest, PageVariantByPrestigeCount) {
    const int cases[][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {7, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        store()->setIntegerForKey("reincarnation", c[0]);
        store()->flush();
        MainScene* home = runHome();
        ASSERT_NE(home->homePage.get(), nullptr);
        EXPECT_EQ(home->homePage.get()->getName(), engine::format("Main%d", c[1]));
        EXPECT_NE(home->scrollMain.get(), nullptr);
        EXPECT_NE(home->imgSquare.get(), nullptr);
    }
}

TEST_F(HomeScreenTest, VerticalFitOfAShorterWindow) {
    MainScene* tall = runHome();
    const float innerTall = tall->scrollMain.get()->getInnerContainerSize().height;
    const float squareTall = tall->imgSquare.get()->getPositionY();
    const float rowTall = find("imgClass01")->getPositionY();

    engine::Ref<engine::GLView> view = engine::GLView::create("test");
    view->setFrameSize(640, 960);
    view->setDesignResolutionSize(640, 960, engine::ResolutionPolicy::EXACT_FIT);
    director()->setOpenGLView(view);
    ASSERT_EQ(director()->getWinSize().height, 960);
    MainScene* short_ = runHome();
    EXPECT_EQ(short_->scrollMain.get()->getInnerContainerSize().height, innerTall + 176);
    EXPECT_EQ(short_->imgSquare.get()->getPositionY(), squareTall + 176);
    EXPECT_EQ(find("imgClass01")->getPositionY(), rowTall + 176);
}

TEST_F(HomeScreenTest, DeviceStickerAndDefenceBar) {
    store()->setIntegerForKey("defense_count", 3);
    store()->flush();
    MainScene* home = runHome();
    engine::Node* door = home->imgSquare.get()->getChildByName("btnDoor");
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->isVisible());
    engine::ui::Button* button = home->tapButton.get();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPosition(), door->getPosition());
    EXPECT_EQ(button->getAnchorPoint(), engine::Vec2(-0.05f, 0.85f));
    EXPECT_EQ(button->getParent()->getLocalZOrder(), 1500);
    EXPECT_EQ(home->deviceImage.get()->getPosition(), door->getPosition() + engine::Vec2(450, -230));
    EXPECT_EQ(home->deviceImage.get()->getTag(), door->getTag());

    engine::ui::Button* sticker = home->btnRanking.get();
    ASSERT_NE(sticker, nullptr);
    EXPECT_TRUE(sticker->isVisible());
    EXPECT_EQ(sticker->getPositionX(), 90);
    EXPECT_EQ(sticker->getLocalZOrder(), 1501);

    // Three icons overlapping by 12 points, the highest first.
    engine::Sprite* bar = home->defenseBar.get();
    ASSERT_EQ(bar->getChildrenCount(), 3u);
    const float w = bar->getChildren()[0]->getContentSize().width;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bar->getChildren()[k]->getPositionX(), (3 - k) * (w - 12)) << k;

    store()->setIntegerForKey("defense_count", 0);
    store()->flush();
    EXPECT_EQ(runHome()->defenseBar.get()->getChildrenCount(), 0u);
}

TEST_F(HomeScreenTest, NewGameStartsWith150LoveAndTheStickerHidden) {
    store()->setBoolForKey("tutorial_end", false);
    store()->setIntegerForKey("tutorial_progress", 0);
    store()->flush();
    MainScene* home = runHome();
    EXPECT_EQ(store()->getStringForKey("current_count", ""), "150");
    EXPECT_EQ(store()->getStringForKey("total_count", ""), "150");
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 1);
    EXPECT_FALSE(home->btnRanking.get()->isVisible());

    const int stickerHidden[][2] = {{6, 0}, {8, 0}, {3, 1}, {5, 1}};
    for (const auto& c : stickerHidden) {
        store()->setIntegerForKey("tutorial_progress", c[0]);
        store()->flush();
        EXPECT_EQ(runHome()->btnRanking.get()->isVisible(), c[1] == 1) << "step " << c[0];
    }
}

}  // namespace
