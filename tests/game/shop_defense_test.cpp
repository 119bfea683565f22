// Defence items: the love price table, the cap, buying with love and with
// points, the section's labels, and the dialog when none can be had.
#include <string>

#include "shop_fixture.h"

namespace {

using engine::ui::Button;
using Tag = Common::node_tag;

// The fixture starts each test with an empty store apart from a few set-up values, among them a
// defence cap of 10, so a test that sets no count owns no items.
class ShopDefense : public ShopFixture {
protected:
    // Each call builds a new shop, so the store must hold a test's counts, points and cap before
    // the call if the dialog is to open with them. The button sits in the scrolling list and has
    // to be brought to the list's centre before a tap can hit it; the 0.2 s then outlasts the
    // dialog's fade.
    ShopScene* openDefense() {
        ShopScene* scene = build();
        if (!scene) return nullptr;
        tapInList(scene, defenseButton(scene));
        run(0.2);
        return scene;
    }
    static Button* loveButton(ShopScene* s) { return dialogButton(s, "btnBuy"); }
    static Button* pointsButton(ShopScene* s) { return dialogButton(s, "btnHeart"); }
};

// The argument is the number already owned, so 0 gives the price of the first item and 9 that of
// the tenth. A count of 10 keeps the last price, because the dialog still shows one at the cap.
// Counts outside 0 to 10, such as 11 and -1, get the first price, 100.
TEST(DefensePrice, ClimbsWithTheItemsOwned) {
    const struct {
        int owned;
        int64_t price;
    } cases[] = {{0, 100},         {1, 500},      {2, 5000},      {3, 10000},     {4, 100000},
                 {5, 5000000},     {6, 10000000}, {7, 100000000}, {8, 500000000}, {9, 1000000000},
                 {10, 1000000000}, {11, 100},     {-1, 100}};
    for (const auto& c : cases) EXPECT_EQ(ShopScene::buyItemPay(c.owned), c.price) << c.owned;
}

// No love is set, yet the love button is enabled: too little love is answered on the tap, while
// too few points disable the points button. 3 points are exactly the price.
TEST_F(ShopDefense, TheDialogShowsThePricesAndCount) {
    setPoints(3);
    ShopScene* scene = openDefense();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(textOf(scene->imgLabel.get(), Tag::dialog_text), "カビ防止剤");
    EXPECT_EQ(dialogText(scene, Tag::dialog_price), "価格：100ラブ");
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "カビを1回ふせぐよ！ 所持数：0個");
    EXPECT_EQ(textOf(pointsButton(scene), Tag::dialog_text), "3");
    EXPECT_TRUE(loveButton(scene)->isVisible());
    EXPECT_TRUE(loveButton(scene)->isEnabled());
    EXPECT_TRUE(pointsButton(scene)->isEnabled());
    // 8 letters: q 2, r 0, trunc(float(5.4) x 28) = 151, halved 75.
    engine::Node* icon = scene->imgDialog->getChildByTag(Tag::love_icon);
    ASSERT_NE(icon, nullptr);
    // The letters are 価格： (3), 100 (3) and ラブ (2), so the icon stands 75 left of the dialog's
    // middle.
    EXPECT_FLOAT_EQ(icon->getPositionX(), scene->imgDialog->getContentSize().width * 0.5f - 75);
}

TEST_F(ShopDefense, AtTheCapBothButtonsAreLocked) {
    store()->setIntegerForKey("defense_count", 10);
    // More than enough points, so that only the cap can lock the points button.
    setPoints(100);
    ShopScene* scene = openDefense();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dialogText(scene, Tag::dialog_price), "価格：1,000,000,000ラブ");
    for (Button* b : {loveButton(scene), pointsButton(scene)}) {
        EXPECT_FALSE(b->isEnabled());
        EXPECT_TRUE(lockShown(b));
    }
}

// With 9 owned the price is 1,000,000,000, and a balance equal to the price is enough.
TEST_F(ShopDefense, LoveBuysTheTenthItemAndThenNoMore) {
    store()->setIntegerForKey("defense_count", 9);
    ShopScene* scene = openDefense();
    ASSERT_NE(scene, nullptr);
    const float iconX = scene->imgDialog->getChildByTag(Tag::love_icon)->getPositionX();
    setLove("1000000000");
    tap(loveButton(scene));
    EXPECT_EQ(integer("defense_count"), 10);
    EXPECT_EQ(love(), "0.000000");
    EXPECT_FALSE(loveButton(scene)->isEnabled());
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "カビを1回ふせぐよ！ 所持数：10個");
    // The icon keeps its place however long the price text gets.
    EXPECT_FLOAT_EQ(scene->imgDialog->getChildByTag(Tag::love_icon)->getPositionX(), iconX);
    // No time has run since the tap, so the buy itself must refresh the section behind the dialog.
    engine::ui::Widget* section = panel(scene, "layoutDefense");
    EXPECT_EQ(textOf(section, ShopScene::kDefenseCountTag), "所持数：10個");
    EXPECT_EQ(textOf(section, ShopScene::kDefenseLimitTag), "（最大10個まで持てるよ）");
}

// -5 is priced like an empty stock, at 100. The count ends at 1 and not at -4, because a negative
// count is taken as 0 before the item is added.
TEST_F(ShopDefense, ABuyOnADamagedNegativeCountGivesTheItemPaidFor) {
    store()->setIntegerForKey("defense_count", -5);
    ShopScene* scene = openDefense();
    ASSERT_NE(scene, nullptr);
    setLove("100");
    tap(loveButton(scene));
    EXPECT_EQ(integer("defense_count"), 1);
    EXPECT_EQ(love(), "0.000000");
}

TEST_F(ShopDefense, ShortLoveShakesTheDialogAndBuysNothing) {
    ShopScene* scene = openDefense();
    ASSERT_NE(scene, nullptr);
    // One less than the first item's price.
    setLove("99");
    tap(loveButton(scene));
    EXPECT_EQ(integer("defense_count"), 0);
    // The text is still "99" and not "99.000000", so the refused buy wrote no amount back.
    EXPECT_EQ(love(), "99");
    EXPECT_EQ(scene->imgDialog->getChildByTag(Tag::dialog_price)->getColor(), engine::Color3B(255, 0, 0));
    // The red lasts only as long as the shake. The count is read again afterwards to show that the
    // end of the shake buys nothing either.
    run(0.4);
    EXPECT_EQ(scene->imgDialog->getChildByTag(Tag::dialog_price)->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(integer("defense_count"), 0);
    EXPECT_TRUE(loveButton(scene)->isEnabled());
}

TEST_F(ShopDefense, PointsBuyAnItemAfterYes) {
    setPoints(3);
    ShopScene* scene = openDefense();
    ASSERT_NE(scene, nullptr);
    confirm(scene);
    EXPECT_EQ(integer("defense_count"), 1);
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(pointsText(scene), "残り\n00");
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_TRUE(loveButton(scene)->isEnabled());
    // The price moves on with the count: the second item costs 500. The love button stays enabled
    // although there is no love.
    EXPECT_EQ(dialogText(scene, Tag::dialog_price), "価格：500ラブ");
    EXPECT_EQ(textOf(panel(scene, "layoutDefense"), ShopScene::kDefenseCountTag), "所持数：1個");
}

// Balance and cap are checked when the dialog opens and must be checked again on Yes, since both
// can change in between.
TEST_F(ShopDefense, AConfirmedPurchaseThatNoLongerStandsIsNotApplied) {
    // The balance falls short before Yes: nothing is paid or given.
    setPoints(3);
    ShopScene* scene = openDefense();
    ASSERT_NE(scene, nullptr);
    tap(pointsButton(scene));
    run(0.2);
    // The love button under the open confirmation buys nothing.
    setLove("100");
    // 100 love would pay for the first item, so the count stays 0 because of the open confirmation
    // and not for lack of love.
    tap(loveButton(scene));
    EXPECT_EQ(integer("defense_count"), 0);
    setPoints(2);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_EQ(integer("defense_count"), 0);
    EXPECT_EQ(points(), 2);
    EXPECT_FALSE(pointsButton(scene)->isEnabled());

    // The cap is reached before Yes (a raid's count is written elsewhere).
    store()->setIntegerForKey("defense_count", 9);
    setPoints(3);
    scene = openDefense();
    tap(pointsButton(scene));
    run(0.2);
    // At 9 the purchase could still be offered; at 10 it no longer can. Without the second check,
    // Yes would make the count 11 and take the 3 points.
    store()->setIntegerForKey("defense_count", 10);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_EQ(integer("defense_count"), 10);
    EXPECT_EQ(points(), 3);
}

TEST_F(ShopDefense, WithoutACapTheSectionSaysNoneCanBeHad) {
    // Replaces the fixture's cap of 10 and has to be written before the shop is built.
    store()->setIntegerForKey("defense_max", 0);
    ShopScene* scene = openDefense();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->imgDialog);
    EXPECT_EQ(dialogText(scene, Tag::dialog_price), "今はカビ防止剤を買えないみたい…");
    EXPECT_FALSE(scene->imgLabel->isVisible());
    // The buttons still exist in the dialog and are hidden, so visibility is tested and not a null
    // pointer. The price label carries the message.
    EXPECT_FALSE(pointsButton(scene)->isVisible());
    EXPECT_FALSE(loveButton(scene)->isVisible());
}

}  // namespace
