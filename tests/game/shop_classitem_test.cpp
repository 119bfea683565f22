// Class items: the grid's looks by class state, the item dialog's three
// states, buying with love and with points, and the production they add.
#include <string>

#include "shop_fixture.h"

namespace {

using engine::ui::Button;
using Tag = Common::node_tag;

// Checks how the shop offers, sells and shows the item that belongs to each class. What the scene
// shows follows from three stored values per class: the number of girls, the level and the item
// flag. The tests set these before building the scene, open a dialog through the grid, and then
// pay with love directly or with points through a confirmation. A purchase sets the flag, takes
// the price, recomputes the stored production and plays an animation during which dialogBusy stays
// set. Love is set only after the dialog is open, right before the tap that spends it.
class ShopClassItem : public ShopFixture {
protected:
    // Keys carry the class number padded to two digits, so class 1 is stored under class01_count
    // and class01_level. The item flag is left alone.
    static void own(int classId, int count, int level) {
        store()->setIntegerForKey(engine::format("class%02d_count", classId), count);
        store()->setIntegerForKey(engine::format("class%02d_level", classId), level);
    }
    static bool hasItem(int classId) {
        return store()->getBoolForKey(engine::format("class%02d_item", classId));
    }
    // Class 1 (row 0, button 1) at level 2 with one girl; its dialog open.
    ShopScene* openForSale() {
        // A girl at level 2 without the item flag is the state in which the item is for sale.
        own(1, 1, 2);
        ShopScene* scene = build();
        if (!scene) return nullptr;
        tapInList(scene, classButton(scene, 0, 1));
        run(0.2);
        return scene;
    }
    static Button* loveButton(ShopScene* s) { return dialogButton(s, "btnBuy"); }
    static Button* pointsButton(ShopScene* s) { return dialogButton(s, "btnHeart"); }
};

TEST(ItemIconOffset, HalvesTheLineWidthEstimate) {
    // The steps are uneven: the 10th and 11th letters add 10 each, the 12th only 4. The table
    // covers both sides of that change.
    const struct { int letters, offset; } cases[] = {{9, 77}, {10, 87}, {11, 97}, {12, 101}};
    for (const auto& c : cases) EXPECT_EQ(ShopScene::itemIconOffset(c.letters), c.offset) << c.letters;
}

TEST_F(ShopClassItem, TheGridShowsEachClassByItsState) {
    store()->setIntegerForKey("reincarnation_cnt", 6);
    own(1, 0, 1);  // no girl yet
    own(2, 1, 1);  // level 1
    own(3, 1, 2);  // for sale
    own(4, 1, 3);
    store()->setBoolForKey("class04_item", true);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);

    Button* none = classButton(scene, 0, 1);
    // Without a girl the button has no child nodes at all, so looking up an icon in it would give
    // null.
    EXPECT_TRUE(none->getChildren().empty());
    EXPECT_EQ(none->getNormalTextureName(), "box_off.png");
    // At level 1 the question mark is the icon itself. For an item on sale it is a cover on top of
    // the real icon.
    EXPECT_EQ(frameOf(classButton(scene, 0, 2), ShopScene::kIconTag), "hatena2.png");
    EXPECT_EQ(classButton(scene, 0, 2)->getNormalTextureName(), "box_off.png");

    Button* sale = classButton(scene, 0, 3);
    EXPECT_EQ(frameOf(sale, ShopScene::kIconTag), "03item.png");
    // The item's icon already exists but is hidden, so that a purchase can reveal it in place of
    // the cover.
    EXPECT_FALSE(sale->getChildByTag(ShopScene::kIconTag)->isVisible());
    EXPECT_EQ(frameOf(sale, ShopScene::kCoverTag), "hatena2.png");
    EXPECT_EQ(sale->getChildByTag(ShopScene::kCoverTag)->getColor(), engine::Color3B(49, 29, 16));
    EXPECT_EQ(sale->getNormalTextureName(), "box_on.png");

    Button* owned = classButton(scene, 0, 4);
    EXPECT_EQ(frameOf(owned, ShopScene::kIconTag), "04item.png");
    EXPECT_TRUE(owned->getChildByTag(ShopScene::kIconTag)->isVisible());
    EXPECT_EQ(owned->getNormalTextureName(), "box_on.png");

    // Classes 7 and 8 are not in play yet.
    EXPECT_TRUE(classButton(scene, 1, 2)->isVisible());
    EXPECT_FALSE(classButton(scene, 1, 3)->isVisible());
    EXPECT_FALSE(classButton(scene, 1, 4)->isVisible());

    // A class without a girl opens nothing.
    tapInList(scene, none);
    run(0.2);
    EXPECT_EQ(scene->getChildByTag(Tag::dialog), nullptr);
}

TEST_F(ShopClassItem, ALevelOneClassShowsTheLockedItem) {
    own(2, 1, 1);
    ShopScene* scene = build();
    ASSERT_NE(scene, nullptr);
    tapInList(scene, classButton(scene, 0, 2));
    run(0.2);
    ASSERT_TRUE(scene->imgDialog);
    EXPECT_EQ(textOf(scene->imgLabel.get(), Tag::dialog_text), "？？？");
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "たまごっ娘がLv2に進化すると\n買えるようになるよ！");
    // A locked item has no price label, so the lookup gives null.
    EXPECT_EQ(scene->imgDialog->getChildByTag(Tag::dialog_price), nullptr);
    EXPECT_FALSE(loveButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(loveButton(scene)));
    // The points button is hidden in this state, and the love button takes the middle of the
    // dialog.
    EXPECT_FLOAT_EQ(loveButton(scene)->getPositionX(), scene->imgDialog->getContentSize().width * 0.5f);
    EXPECT_FALSE(pointsButton(scene)->isVisible());
    EXPECT_TRUE(scene->imgDialog->getChildByTag(Tag::no_chara)->isVisible());
    EXPECT_FALSE(scene->imgDialog->getChildByTag(Tag::dialog_picture)->isVisible());
}

TEST_F(ShopClassItem, AnItemForSaleOffersBothPurchases) {
    // One point short: the points button is shown but locked, while love remains a way to pay.
    setPoints(19);  // the item costs 20
    ShopScene* scene = openForSale();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dialogText(scene, Tag::dialog_price), "価格：5,000ラブ");
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "おにぎりっ娘の生み出すラブが\nずっと1.5倍になる！");
    EXPECT_EQ(textOf(pointsButton(scene), Tag::dialog_text), "20");
    engine::Node* icon = scene->imgDialog->getChildByTag(Tag::love_icon);
    ASSERT_NE(icon, nullptr);
    // The price line has 10 characters, for which itemIconOffset gives 87 to the left of the
    // middle.
    EXPECT_FLOAT_EQ(icon->getPositionX(), scene->imgDialog->getContentSize().width * 0.5f - 87);
    EXPECT_TRUE(loveButton(scene)->isEnabled());
    EXPECT_TRUE(pointsButton(scene)->isVisible());
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(pointsButton(scene)));

    // Without a group text the class is named by its first level.
    eraseSetting(scene->settings, {"classes", "1", "group"});
    scene->createItemDialog(1, 0);
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "おにぎりの生み出すラブが\nずっと1.5倍になる！");
}

TEST_F(ShopClassItem, LoveBuysTheItemWhenEnoughAndShakesWhenShort) {
    ShopScene* scene = openForSale();
    ASSERT_NE(scene, nullptr);
    // One short of the price of 5,000. The love button stays enabled regardless of the balance, so
    // the check happens at the tap.
    setLove("4999");
    tap(loveButton(scene));
    EXPECT_FALSE(hasItem(1));
    // Still the exact text set above: a refused purchase does not rewrite the amount, which would
    // add six decimals.
    EXPECT_EQ(love(), "4999");
    // Long enough for the shake to end and release the dialog.
    run(0.4);
    EXPECT_FALSE(scene->dialogBusy);

    setLove("5000");
    tap(loveButton(scene));
    EXPECT_TRUE(hasItem(1));
    EXPECT_EQ(love(), "0.000000");
    // 1 girl x level 2 factor 2 x the item's 1.5.
    EXPECT_EQ(store()->getStringForKey("fecundity"), "3.000000");
    // The buttons disappear at once, before the animation has run, so the item cannot be paid for
    // twice.
    EXPECT_FALSE(loveButton(scene)->isVisible());
    EXPECT_FALSE(pointsButton(scene)->isVisible());
    EXPECT_TRUE(scene->dialogBusy);
    // The purchase animation must finish before the name, the grid and dialogBusy are checked.
    run(1.05);
    EXPECT_FALSE(scene->dialogBusy);
    EXPECT_EQ(textOf(scene->imgLabel.get(), Tag::dialog_heading), "特選のり");
    Button* grid = classButton(scene, 0, 1);
    EXPECT_TRUE(grid->getChildByTag(ShopScene::kIconTag)->isVisible());
    EXPECT_EQ(grid->getChildByTag(ShopScene::kIconTag)->getOpacity(), 255);
    // The cover remains a child of the grid button and is only faded out, while the icon below it
    // is fully opaque.
    EXPECT_EQ(grid->getChildByTag(ShopScene::kCoverTag)->getOpacity(), 0);

    // Reopened, it shows the owned item.
    tap(dialogButton(scene, "btnClose"));
    run(0.2);
    scene->createItemDialog(1, 0);
    // Right after the purchase the name sits under the heading tag; a newly created dialog has it
    // under the text tag.
    EXPECT_EQ(textOf(scene->imgLabel.get(), Tag::dialog_text), "特選のり");
    EXPECT_EQ(scene->imgDialog->getChildByTag(Tag::dialog_price), nullptr);
    EXPECT_TRUE(scene->imgDialog->getChildByTag(Tag::dialog_picture)->isVisible());
}

TEST_F(ShopClassItem, PointsBuyTheItemAfterYesOnly) {
    setPoints(20);
    ShopScene* scene = openForSale();
    ASSERT_NE(scene, nullptr);
    confirm(scene, false);
    EXPECT_FALSE(hasItem(1));
    EXPECT_EQ(points(), 20);
    // After No the same dialog stays usable, and the second confirmation below is made from it.
    EXPECT_TRUE(pointsButton(scene)->isEnabled());

    confirm(scene);
    EXPECT_TRUE(hasItem(1));
    EXPECT_EQ(points(), 0);
    EXPECT_EQ(pointsText(scene), "残り\n00");
    // Same production as when paid with love: 1 girl x 2 x 1.5.
    EXPECT_EQ(store()->getStringForKey("fecundity"), "3.000000");
    EXPECT_FALSE(loveButton(scene)->isVisible());
    EXPECT_FALSE(pointsButton(scene)->isVisible());
    run(1.05);
    EXPECT_FALSE(scene->dialogBusy);
    EXPECT_EQ(classButton(scene, 0, 1)->getChildByTag(ShopScene::kIconTag)->getOpacity(), 255);
}

TEST_F(ShopClassItem, PointsAreNotTakenWhenTheBalanceLapsesBeforeYes) {
    setPoints(20);
    ShopScene* scene = openForSale();
    ASSERT_NE(scene, nullptr);
    // Tapped step by step, not through confirm, so that the balance can drop while the
    // confirmation is open.
    tap(pointsButton(scene));
    run(0.2);
    setPoints(19);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_FALSE(hasItem(1));
    EXPECT_EQ(points(), 19);
    // The refusal locks the points button again, because 19 no longer covers the price of 20.
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(pointsButton(scene)));
    // Love can still buy it.
    ASSERT_TRUE(loveButton(scene)->isEnabled());
    setLove("5000");
    tap(loveButton(scene));
    EXPECT_TRUE(hasItem(1));
}

}  // namespace
