// The shop page: sections and class rows by the classes in play, the boost
// state on the buttons, the points display, the static labels, and the
// footer's registry.
#include <string>

#include "Core/TabScenes.h"
#include "engine/ui/layout_reader.h"
#include "shop_fixture.h"

namespace {

using engine::ui::Button;

// The page is laid out from stored values, so the tests write the store first and call build()
// afterwards; the loops build a new shop for each case.
class ShopPage : public ShopFixture {};

// Four classes fill a row and a started row counts in full: 8 classes give 2 rows, 9 give 3. The
// largest int also guards the rounding, since adding to it before dividing would overflow.
TEST_F(ShopPage, RowsAndHeightFollowTheClassesInPlay) {
    // A damaged count beyond the twelve classes shows the rows there are.
    const struct { int classes, rows; } cases[] = {{8, 2}, {9, 3}, {12, 3}, {2147483647, 3}};
    for (const auto& c : cases) {
        store()->setIntegerForKey("reincarnation_cnt", c.classes);
        ShopScene* scene = build();
        ASSERT_NE(scene, nullptr);
        engine::ui::ScrollView* scroll = scene->scrollMain.get();
        ASSERT_NE(scroll, nullptr);
        // Looks one row past the largest expected count, so a surplus row fails as well as a
        // missing one.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(scroll->getChildByTag(ShopScene::kRowTagBase + i) != nullptr, i < c.rows) << c.classes;
        // The design window is 1136 high: no shift.
        EXPECT_FLOAT_EQ(scroll->getInnerContainerSize().height, 1390.0f + 193 * c.rows) << c.classes;
        // Positions count upwards from the bottom of the page, so each further row lifts the
        // sections by 193. With 2 rows (386) the page is 1776 high, the head is at 1431, the
        // boosts at 846, the defence section at 566 and row 0 at 386.
        EXPECT_FLOAT_EQ(scene->shopHead->getPositionY(), 193.0f * c.rows + 1045) << c.classes;
        EXPECT_FLOAT_EQ(scene->shopBoost->getPositionY(), 193.0f * c.rows + 460) << c.classes;
        EXPECT_FLOAT_EQ(scene->shopDefense->getPositionY(), 193.0f * c.rows + 180) << c.classes;
        // Row 0 is the highest.
        EXPECT_FLOAT_EQ(scroll->getChildByTag(ShopScene::kRowTagBase)->getPositionY(), 193.0f * c.rows);
    }
    // Zero and negative counts give no rows, not a negative number of them.
    EXPECT_EQ(ShopScene::shopRows(0), 0);
    EXPECT_EQ(ShopScene::shopRows(1), 1);
    EXPECT_EQ(ShopScene::shopRows(-8), 0);
}

TEST_F(ShopPage, TheHeadIsPlacedWhenTheEnterStepHasRun) {
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    const float w = scene->shopHead->getContentSize().width;
    EXPECT_FLOAT_EQ(scene->btnReview->getPositionX(), w * 0.5f + 110);
    EXPECT_FLOAT_EQ(scene->btnPlumet->getPositionX(), w * 0.5f + 235);
    EXPECT_FLOAT_EQ(scene->btnShare->getPositionX(), w * 0.5f - 15);
    engine::Ref<engine::ui::Widget> fresh =
        engine::ui::LayoutReader::getInstance()->widgetFromJsonFile("cocostudio/ShopHead.json");
    // A newly loaded layout gives the button's x as stored in the file. The difference must be 50,
    // so a shift left out or applied twice would show.
    EXPECT_FLOAT_EQ(scene->btnHeartBig->getPositionX(),
                    fresh->getChildByName("btnHeartBig")->getPositionX() + 50);
    // The three headings.
    const char* headings[] = {"ショップ", "ブースト・増殖アイテム", "カビ防止剤"};
    engine::ui::Widget* sections[] = {scene->shopHead.get(), scene->shopBoost.get(),
                                      scene->shopDefense.get()};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(textOf(sections[i]->getChildByName("heading"), Common::node_tag::dialog_heading),
                  headings[i]);
}

// 0 is no boost, 2 a boost item and 99 the share boost. With 0 the stored time of 100 must not
// count as a running boost, so is_boost alone decides.
TEST_F(ShopPage, ARunningBoostGreysTheBoostAndShareButtonsOnly) {
    for (int boost : {0, 2, 99}) {
        store()->setIntegerForKey("is_boost", boost);
        store()->setIntegerForKey("boost_time", 100);
        ShopScene* scene = build();
        ASSERT_NE(scene, nullptr);
        const bool running = boost != 0;
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(boostButton(scene, i)->isEnabled(), !running) << boost;
            EXPECT_EQ(boostButton(scene, i)->getColor(),
                      running ? engine::Color3B(100, 100, 100) : engine::Color3B::WHITE)
                << boost;
        }
        EXPECT_EQ(scene->btnShare->isEnabled(), !running) << boost;
        EXPECT_EQ(scene->imgBoost->isVisible(), running) << boost;
        // The proliferation items can be used during a boost, so their buttons stay enabled in all
        // three cases.
        for (int i = 1; i <= 4; ++i) EXPECT_TRUE(itemButton(scene, i)->isEnabled()) << boost;
    }
}

// The countdown is called once a second: the first call takes the time from 2 to 1, the second
// ends the boost.
TEST_F(ShopPage, ABoostEndingOnTheShopFreesTheButtonsAndClearsTheBadge) {
    store()->setIntegerForKey("is_boost", 99);
    store()->setIntegerForKey("boost_time", 2);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    run(1.0);
    // The countdown's first call shows the share boost's time in the badge.
    EXPECT_EQ(textOf(scene->imgBoost.get(), ShopScene::kTimeTagBase), "0分1秒");
    EXPECT_FALSE(scene->btnShare->isEnabled());
    run(1.0);
    EXPECT_EQ(integer("is_boost"), 0);
    EXPECT_TRUE(scene->btnShare->isEnabled());
    EXPECT_FALSE(scene->imgBoost->isVisible());
    // Hiding the badge is not enough: a time label left inside would still be there when the next
    // boost shows the badge.
    EXPECT_TRUE(scene->imgBoost->getChildren().empty());
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(boostButton(scene, i)->isEnabled());
    // The countdown has to stop itself once the boost is over.
    EXPECT_FALSE(scene->isScheduled(&Common::boostItemTimeCount));
}

// Shorter numbers are padded with a zero to two digits; longer ones such as 150 are not cut.
TEST_F(ShopPage, ThePointsDisplayKeepsTwoDigits) {
    const struct {
        int points;
        const char* text;
    } cases[] = {{5, "残り\n05"}, {0, "残り\n00"}, {150, "残り\n150"}};
    for (const auto& c : cases) {
        setPoints(c.points);
        ShopScene* scene = build();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(pointsText(scene), c.text);
        EXPECT_EQ(scene->imgCount->getChildren().size(), 1u);
    }
}

// The labels are looked up by tag within their own panel, so boosts and items can share numbers.
// Here 2100 + i is the count of item i and 2100 + 10 * i its caption: 2102 and 2120 for boost 2,
// 2104 and 2140 for item 4.
TEST_F(ShopPage, StaticLabelsAreDrawnOnceAndTheDefenceTextsKeptOnRedraw) {
    store()->setIntegerForKey("boost02_count", 3);
    store()->setIntegerForKey("charges04_count", 7);
    store()->setIntegerForKey("defense_count", 2);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    engine::ui::Widget* boosts = panel(scene, "layoutBoost");
    engine::ui::Widget* items = panel(scene, "layoutItem");
    engine::ui::Widget* defense = panel(scene, "layoutDefense");
    const size_t boostChildren = boosts->getChildren().size();
    const size_t itemChildren = items->getChildren().size();
    // Two more calls after the enter step's drawing: the child counts stay equal only if existing
    // labels are not added again.
    scene->setOtherLabel();
    scene->setOtherLabel();
    EXPECT_EQ(boosts->getChildren().size(), boostChildren);
    EXPECT_EQ(items->getChildren().size(), itemChildren);
    EXPECT_EQ(textOf(boosts, 2120), "3倍・30分");
    EXPECT_EQ(textOf(boosts, 2102), "所持数：3");
    EXPECT_EQ(textOf(items, 2104), "所持数：7");
    EXPECT_EQ(textOf(items, 2140), "6時間ぶん");
    EXPECT_FLOAT_EQ(items->getChildByTag(2104)->getPositionY(), items->getContentSize().height * 0.5f - 75);
    EXPECT_FLOAT_EQ(boosts->getChildByTag(2102)->getPositionY(), boosts->getContentSize().height * 0.5f - 85);
    // The cap's placeholder is filled, never shown raw.
    EXPECT_EQ(textOf(defense, ShopScene::kDefenseCountTag), "所持数：2個");
    EXPECT_EQ(textOf(defense, ShopScene::kDefenseLimitTag), "（最大10個まで持てるよ）");
    store()->setIntegerForKey("defense_count", 5);
    scene->setOtherLabel();
    // A redraw leaves an existing defence label alone, so the old 2 stays although 5 is stored.
    // Code that changes the count has to update this label itself, as a purchase does.
    EXPECT_EQ(textOf(defense, ShopScene::kDefenseCountTag), "所持数：2個");
}

TEST_F(ShopPage, TheFooterBuildsTheShopThroughTheRegistry) {
    // The factory has to be registered before createTabScene() can find it.
    registerTabScenes();
    ASSERT_TRUE(Common::hasSceneFactory(Common::scene_id::shop));
    GameManager::getInstance()->sceneId = 3;
    engine::Ref<engine::Scene> scene = Common::createTabScene(Common::scene_id::shop);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->getChildren().size(), 1u);
    // Compares the characters of the two names; EXPECT_EQ would compare pointers.
    EXPECT_STREQ(scene->getChildren()[0]->getClassName(), "ShopScene");
}

TEST_F(ShopPage, EveryLayoutWidgetAndPictureTheShopUsesIsThere) {
    store()->setIntegerForKey("class01_count", 1);
    store()->setIntegerForKey("class01_level", 2);
    // Must exist before build(), so that the messages of loading the page are caught too.
    engine::LogCapture logs;
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    scene->createBoostDialog(1);
    scene->createChargesDialog(1);
    scene->createShareDialog();
    scene->createReviewDialog();
    scene->createDefenseDialog(1);
    scene->createDefenseItemNoneDialog();
    scene->createItemDialog(1, 0);
    // Shows that the capture works, as the loop below would pass on an empty log. 1776 is 1390 +
    // 193 * 2, the page height for the fixture's 8 classes.
    EXPECT_TRUE(logs.contains("shopLine:1776"));
    for (const std::string& line : logs.lines()) {
        EXPECT_EQ(line.find("not found"), std::string::npos) << line;
        EXPECT_EQ(line.find("LayoutReader"), std::string::npos) << line;
        EXPECT_EQ(line.find("ShopScene:"), std::string::npos) << line;
    }
}

TEST_F(ShopPage, StrayNotificationsChangeNothing) {
    // Enough points for a purchase, so an unchanged balance cannot be explained by a shortage.
    setPoints(50);
    // This shop is replaced at once by the next build(). An observer it left behind would still be
    // called by the posts below.
    build();
    // The old shop is gone with its observers; the new one has nothing pending.
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    for (const char* name : {"getBoost", "getItem", "defenseHeart", "useCharges", "updateChargesDialog"})
        engine::NotificationCenter::getInstance()->post(name);
    EXPECT_EQ(points(), 50);
    EXPECT_EQ(integer("defense_count"), 0);
    for (const char* key : {"boost01_count", "charges01_count", "class01_item"})
        EXPECT_FALSE(store()->getIntegerForKey(key, 0)) << key;
}

}  // namespace
