// Boosts: the dialog's buttons, buying with points through the
// confirmation, starting a boost and its countdown, the time labels.
#include <climits>
#include <string>

#include "shop_fixture.h"

namespace {

using engine::ui::Button;
using Tag = Common::node_tag;

class ShopBoost : public ShopFixture {
protected:
    // Goes through the shop's own button, so it works only while that button is enabled. Tests
    // with a boost already running call createBoostDialog() instead. The result is null when the
    // scene cannot be built.
    ShopScene* openBoost(int id) {
        ShopScene* scene = build();
        if (!scene) return nullptr;
        tap(boostButton(scene, id));
        run(0.2);
        return scene;
    }
    static Button* useButton(ShopScene* s) { return dialogButton(s, "btnUse"); }
    static Button* pointsButton(ShopScene* s) { return dialogButton(s, "btnHeart"); }
};

TEST(BoostSeconds, TruncatesAndStaysInRange) {
    const struct {
        // Minutes are turned into whole seconds: 0.01 gives 0.6 and is cut to 0, a negative time
        // becomes 0, and 1e12 minutes exceeds an int and is held at INT_MAX.
        double minutes;
        int seconds;
    } cases[] = {{30, 1800}, {0.5, 30}, {0.01, 0}, {0, 0}, {-5, 0}, {1e12, INT_MAX}};
    for (const auto& c : cases) EXPECT_EQ(ShopScene::boostSeconds(c.minutes), c.seconds) << c.minutes;
}

TEST_F(ShopBoost, TheDialogShowsTheBoostAndLocksWhatCannotBeDone) {
    setPoints(4);  // boost 1 costs 5
    ShopScene* scene = openBoost(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(textOf(scene->imgLabel.get(), Tag::dialog_text), "ときめきブースト");
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "ラブの生産が30分間\n2.0倍になるよ！\n所持数：0個");
    EXPECT_EQ(textOf(pointsButton(scene), Tag::dialog_text), "5");
    EXPECT_EQ(frameOf(scene->imgDialog.get(), Tag::dialog_picture), "boost01.png");
    // With none owned, the use button stays in view but is disabled and shows its lock; it is not
    // hidden.
    EXPECT_TRUE(useButton(scene)->isVisible());
    EXPECT_FALSE(useButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(useButton(scene)));
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(pointsButton(scene)));
    // A locked points button opens no confirmation.
    tap(pointsButton(scene));
    run(0.2);
    // A null button here means that no confirmation was built at all.
    EXPECT_EQ(confirmButton(scene, "btnYes"), nullptr);
}

TEST_F(ShopBoost, PointsBuyABoostWithExactlyThePrice) {
    // The price equals the balance, which tests the edge: 5 points must be enough and leave 0.
    setPoints(5);
    ShopScene* scene = openBoost(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(useButton(scene)->isEnabled());
    confirm(scene);
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(integer("boost01_count"), 1);
    // With nothing left, the points button must lock in the dialog that is still open, without it
    // being built again.
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(pointsButton(scene)));
    // Owned now and no boost running: the use button works.
    EXPECT_TRUE(useButton(scene)->isEnabled());
    EXPECT_FALSE(lockShown(useButton(scene)));
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "ラブの生産が30分間\n2.0倍になるよ！\n所持数：1個");
    // The count on the shop panel behind the dialog has to follow the purchase as well.
    EXPECT_EQ(textOf(panel(scene, "layoutBoost"), 2101), "所持数：1");
    EXPECT_EQ(pointsText(scene), "残り\n00");
}

TEST_F(ShopBoost, NoAndAShortBalanceAtYesBuyNothing) {
    setPoints(12);
    ShopScene* scene = openBoost(2);  // 10 points
    ASSERT_NE(scene, nullptr);
    // The second argument answers No, so the whole path runs up to the confirmation and must
    // change nothing.
    confirm(scene, false);
    EXPECT_EQ(points(), 12);
    EXPECT_EQ(integer("boost02_count"), 0);

    // The balance falls short between the dialog and Yes.
    tap(pointsButton(scene));
    run(0.2);
    // The confirmation is already open when the balance drops to 9, one short of the price, so the
    // balance has to be tested again at Yes.
    setPoints(9);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_EQ(points(), 9);
    EXPECT_EQ(integer("boost02_count"), 0);
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
}

TEST_F(ShopBoost, UsingABoostStartsItAndItsCountdown) {
    store()->setIntegerForKey("boost01_count", 1);
    store()->setIntegerForKey("class01_count", 1);
    ShopScene* scene = openBoost(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(useButton(scene)->isEnabled());
    tap(useButton(scene));
    EXPECT_EQ(integer("boost01_count"), 0);
    EXPECT_EQ(integer("is_boost"), 1);
    // 30 minutes times 60; the countdown is saved in seconds.
    EXPECT_EQ(integer("boost_time"), 1800);
    EXPECT_FALSE(scene->dialog->isVisible());
    // 1 girl of class 1 at 1 a second, twice as much while boost 1 runs.
    EXPECT_EQ(store()->getStringForKey("fecundity"), "2.000000");
    // While one boost runs, all three boost buttons are locked, and the share button with them.
    for (int i = 1; i <= 3; ++i) EXPECT_FALSE(boostButton(scene, i)->isEnabled());
    EXPECT_FALSE(scene->btnShare->isEnabled());
    engine::ui::Widget* boosts = panel(scene, "layoutBoost");
    EXPECT_EQ(textOf(boosts, 2201), "30分0秒");
    EXPECT_EQ(boosts->getChildByTag(2201)->getColor(), engine::Color3B(255, 248, 0));
    EXPECT_TRUE(scene->isScheduled(&Common::boostItemTimeCount));
    // The first countdown call comes after a full second, so the time falls from 1800 to 1799 and
    // the label changes with it.
    run(1.0);
    EXPECT_EQ(integer("boost_time"), 1799);
    EXPECT_EQ(textOf(boosts, 2201), "29分59秒");
}

TEST_F(ShopBoost, ASecondBoostCannotStartWhileOneRuns) {
    store()->setIntegerForKey("boost01_count", 2);
    // The value is the number of the running boost, and 0 means that none runs.
    store()->setIntegerForKey("is_boost", 2);
    store()->setIntegerForKey("boost_time", 500);
    setPoints(5);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // Opened directly, because the shop's own boost buttons are disabled while a boost runs.
    scene->createBoostDialog(1);
    run(0.2);
    EXPECT_FALSE(useButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(useButton(scene)));
    // Buying stays possible, and keeps the use button locked.
    confirm(scene);
    EXPECT_EQ(integer("boost01_count"), 3);
    EXPECT_FALSE(useButton(scene)->isEnabled());

    // A dialog opened before another boost started: the tap finds it running.
    store()->setIntegerForKey("is_boost", 0);
    scene = build();
    scene->createBoostDialog(1);
    run(0.2);
    ASSERT_TRUE(useButton(scene)->isEnabled());
    // The save changes behind the open dialog, whose use button was enabled when it was built. The
    // tap handler must therefore read the state again.
    store()->setIntegerForKey("is_boost", 2);
    tap(useButton(scene));
    EXPECT_EQ(integer("is_boost"), 2);
    EXPECT_EQ(integer("boost01_count"), 3);
    // The old countdown may have moved on a little, so only an upper bound is checked; starting
    // boost 1 would have written 1800.
    EXPECT_LE(integer("boost_time"), 500);
    EXPECT_FALSE(useButton(scene)->isEnabled());
}

TEST_F(ShopBoost, TheTimeLabelSplitsMinutesAndSeconds) {
    // 61 splits into 1 minute and 1 second, 59 stays below a minute, and a negative rest is shown
    // as zero. Boost 99 is the one started by sharing.
    const struct {
        int boost, seconds;
        const char* text;
    } cases[] = {{3, 61, "1分1秒"}, {3, 59, "0分59秒"}, {99, 600, "10分0秒"}, {1, -7, "0分0秒"}};
    for (const auto& c : cases) {
        store()->setIntegerForKey("is_boost", c.boost);
        store()->setIntegerForKey("boost_time", c.seconds);
        ShopScene* scene = build();
        ASSERT_NE(scene, nullptr);
        scene->updateBoostLabel(nullptr);
        engine::ui::Widget* boosts = panel(scene, "layoutBoost");
        if (c.boost == 99) {
            // The share boost's time sits in the share badge, not in the panel.
            EXPECT_EQ(textOf(scene->imgBoost.get(), ShopScene::kTimeTagBase), c.text);
            for (int i = 1; i <= 3; ++i)
                EXPECT_EQ(boosts->getChildByTag(ShopScene::kTimeTagBase + i), nullptr);
        } else {
            EXPECT_EQ(textOf(boosts, ShopScene::kTimeTagBase + c.boost), c.text) << c.seconds;
            // The labels stand 156 apart: x is 90 for boost 1 and 402 for boost 3.
            EXPECT_FLOAT_EQ(boosts->getChildByTag(ShopScene::kTimeTagBase + c.boost)->getPositionX(),
                            156.0f * c.boost - 66);
        }
    }
}

TEST_F(ShopBoost, AVeryShortBoostEndsAtItsFirstCall) {
    // Effect times in the data that round to 0 seconds end at once.
    store()->setIntegerForKey("boost03_count", 1);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // 0.01 minutes is 0.6 s, cut to 0. The setting must change before the dialog is created for
    // the boost.
    setSetting(scene->settings, {"item", "boost", "3", "effect_time"}, engine::Value(0.01));
    scene->createBoostDialog(3);
    run(0.2);
    tap(useButton(scene));
    // A boost of no length still starts and is marked as running; it is the first countdown call,
    // a second later, that ends it.
    EXPECT_EQ(integer("is_boost"), 3);
    EXPECT_EQ(integer("boost_time"), 0);
    run(1.0);
    EXPECT_EQ(integer("is_boost"), 0);
    EXPECT_TRUE(boostButton(scene, 1)->isEnabled());
    // Ending must also remove the time label from the panel, not merely set it to zero.
    EXPECT_EQ(panel(scene, "layoutBoost")->getChildByTag(2203), nullptr);
}

}  // namespace
