// The production items: button states by taps and prestiges, the item
// dialog's kinds, raising the production level with love (skipping items)
// or with points, and the love per tap that follows.
#include <climits>
#include <string>

#include "Scenes/MainScene.h"
#include "class_fixture.h"

namespace {

using engine::ui::Button;
using Tag = Common::node_tag;

// Items are numbered 1 to 8 across two rows of four. Tests write the store first and then call
// openItem(), because build() makes the scene from what is stored at that moment.
class ClassProduction : public ClassFixture {
protected:
    // The count is stored as text, which lets a test use 99999999999, a number beyond a 32-bit
    // int.
    static void setTaps(const char* taps) { store()->setStringForKey("tap_count", taps); }
    // The default of 1 means that a level never written also reads as 1, the state in which just
    // the first item is reached.
    static int productionLevel() { return store()->getIntegerForKey("fecundity_level", 1); }
    ClassScene* openItem(int item) {
        ClassScene* scene = build();
        if (!scene) return nullptr;
        // Items 5 to 8 become buttons 1 to 4 of the second row: item 7 is row 2, button 3.
        tap(productionButton(scene, item <= 4 ? 1 : 2, item <= 4 ? item : item - 4));
        run(0.2);
        return scene;
    }
    static Button* loveButton(ClassScene* s) { return dialogButton(s, "btnPowerUp"); }
    static Button* pointsButton(ClassScene* s) { return dialogButton(s, "btnHeart"); }
    // "reached", "unlocked", "locked" or "plain" for a button of the first row.
    static std::string lookOf(Button* b, int item) {
        if (!b) return "missing";
        engine::Node* picture = b->getChildByTag(ClassScene::kPictureTag);
        engine::Node* cover = b->getChildByTag(ClassScene::kCoverTag);
        // Item 3 gives "03upitem.png". The pattern fits the first row; the second row's pictures
        // are named differently, so its test compares the frame directly.
        const std::string icon = engine::format("%02dupitem.png", item);
        const std::string frame = frameOf(b, ClassScene::kPictureTag);
        // Leaving here without a picture is what lets the lines below use the pointer unchecked.
        if (!picture) return b->getNormalTextureName() != "box_on.png" ? "plain" : "?";
        if (!cover && frame == icon && picture->isVisible() && b->getNormalTextureName() == "box_on.png")
            return "reached";
        // Unlocked means enough taps but not yet bought: the real picture waits hidden under the
        // tinted cover, ready for the purchase to reveal it.
        if (cover && frame == icon && !picture->isVisible() &&
            frameOf(b, ClassScene::kCoverTag) == "hatena2.png" &&
            cover->getColor() == engine::Color3B(49, 29, 16) && b->getNormalTextureName() == "box_on.png")
            return "unlocked";
        if (!cover && frame == "hatena2.png" && b->getNormalTextureName() != "box_on.png") return "locked";
        return "?";
    }
};

TEST_F(ClassProduction, ButtonsFollowTheLevelAndTheTapCount) {
    // Our data: item 2 needs 100 taps, item 3 500, item 4 2000.
    const struct {
        const char* taps;
        int level;
        const char* looks[4];
    } cases[] = {
        {"0", 1, {"reached", "locked", "locked", "locked"}},
        {"99", 1, {"reached", "locked", "locked", "locked"}},
        {"100", 1, {"reached", "unlocked", "locked", "locked"}},
        {"600", 1, {"reached", "unlocked", "unlocked", "locked"}},
        {"600", 2, {"reached", "reached", "unlocked", "locked"}},
        {"99999999999", 4, {"reached", "reached", "reached", "reached"}},
    };
    // Taps alone unlock an item, even when the one before it isn't bought: 600 taps at level 1
    // unlock both item 2 (100) and item 3 (500). In the last case level 4 makes all four reached,
    // so the huge count just has to do no harm.
    for (const auto& c : cases) {
        setTaps(c.taps);
        store()->setIntegerForKey("fecundity_level", c.level);
        ClassScene* scene = build();
        ASSERT_NE(scene, nullptr);
        for (int j = 1; j <= 4; ++j)
            EXPECT_EQ(lookOf(productionButton(scene, 1, j), j), c.looks[j - 1])
                << "taps " << c.taps << " level " << c.level << " item " << j;
        // No prestige: the second row is left as laid out and does nothing.
        for (int j = 1; j <= 4; ++j) EXPECT_EQ(productionButton(scene, 2, j)->getChildrenCount(), 0u);
        tap(productionButton(scene, 2, 1));
        EXPECT_EQ(scene->getChildByTag(Tag::dialog), nullptr);
    }
}

// This is stricter than on the class rows, where the next level stays enabled during the tutorial.
// Here item 2 has its 100 taps and is still disabled.
TEST_F(ClassProduction, DuringTheTutorialOnlyReachedItemsTakeTaps) {
    store()->setBoolForKey("tutorial_end", false);
    setTaps("100");
    ClassScene* scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(productionButton(scene, 1, 1)->isEnabled());
    EXPECT_FALSE(productionButton(scene, 1, 2)->isEnabled());  // unlocked
    EXPECT_FALSE(productionButton(scene, 1, 3)->isEnabled());  // locked
}

TEST_F(ClassProduction, AfterThePrestigeTheSecondRowShowsItsItems) {
    // The key "reincarnation" opens the second row; the class rows depend on "reincarnation_cnt"
    // instead. No taps are stored, so items 1 to 4 are reached by level 5 alone.
    store()->setIntegerForKey("reincarnation", 1);
    store()->setIntegerForKey("fecundity_level", 5);
    ClassScene* scene = build();
    ASSERT_NE(scene, nullptr);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(lookOf(productionButton(scene, 1, j), j), "reached") << j;
    Button* fifth = productionButton(scene, 2, 1);
    // File numbers start again at 01 in the second row, with "_a" added.
    EXPECT_EQ(frameOf(fifth, ClassScene::kPictureTag), "01upitem_a.png");
    EXPECT_EQ(fifth->getNormalTextureName(), "box_on.png");
    EXPECT_EQ(productionButton(scene, 2, 2)->getChildrenCount(), 0u);

    tap(fifth);
    run(0.2);
    ASSERT_TRUE(scene->imgDialog);
    EXPECT_EQ(scene->imgLabel->getChildByTag(Tag::dialog_text)->getDescriptionText(),
              "ネオ・プルマベッチ装置");
    EXPECT_EQ(frameOf(scene->imgDialog.get(), Tag::dialog_picture), "upitem01_a_on.png");
    EXPECT_TRUE(dialogChild(scene, Tag::dialog_picture)->isVisible());
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "転生の力で生まれ変わった装置。\nタップで20ラブ！");
    // The item is already reached, so there is nothing to buy with points.
    EXPECT_FALSE(pointsButton(scene)->isVisible());
}

TEST_F(ClassProduction, AnItemShortOfTapsShowsTheTapsItNeeds) {
    ClassScene* scene = openItem(4);
    ASSERT_NE(scene, nullptr);
    // The price label is used for the missing taps, so it must not carry the love icon that goes
    // with a price.
    EXPECT_EQ(dialogText(scene, Tag::dialog_price), "装置を2000回タップすると\n開放できるよ！");
    EXPECT_EQ(dialogChild(scene, Tag::dialog_price)->getColor(), engine::Color3B::BLACK);
    EXPECT_EQ(dialogChild(scene, Tag::love_icon), nullptr);
    EXPECT_TRUE(loveButton(scene)->isVisible());
    EXPECT_FALSE(loveButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(loveButton(scene)));
    EXPECT_FALSE(pointsButton(scene)->isVisible());
    EXPECT_TRUE(dialogChild(scene, Tag::no_chara)->isVisible());
    EXPECT_FALSE(dialogChild(scene, Tag::dialog_picture)->isVisible());
}

TEST_F(ClassProduction, LoveBuysAnItemAndRevealsTheItemsItSkips) {
    setTaps("600");
    setLove("50000");
    // Starting from zero proves that the purchase works the production out anew, rather than
    // leaving a value that was already right.
    store()->setStringForKey("fecundity", "0.000000");
    own(1, 1, 1);  // one girl producing 1 per second
    ClassScene* scene = openItem(3);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dialogText(scene, Tag::dialog_price), "開放価格：50,000ラブ");
    // 13 letters: E = 255 (254 in double precision).
    engine::Node* icon = dialogChild(scene, Tag::love_icon);
    ASSERT_NE(icon, nullptr);
    // Halved and cut to a whole number, 255 and 254 both give 127, so the icon's place is the same
    // in either precision.
    EXPECT_FLOAT_EQ(icon->getPositionX(), scene->imgDialog->getContentSize().width * 0.5f - 127);
    EXPECT_FLOAT_EQ(icon->getPositionY(), scene->imgDialog->getContentSize().height * 0.5f - 95);
    EXPECT_EQ(pointsButton(scene)->getChildByTag(Tag::dialog_text)->getDescriptionText(), "30");

    // The balance equals the price, which is enough. Level, love and production are checked before
    // any time runs, so the purchase must be booked at once and not when the celebration ends.
    tap(loveButton(scene));
    EXPECT_EQ(productionLevel(), 3);
    EXPECT_EQ(love(), "0.000000");
    EXPECT_EQ(store()->getStringForKey("fecundity"), "1.400000");  // 1 x 1.4f
    EXPECT_FALSE(loveButton(scene)->isVisible());
    run(1.05);
    EXPECT_FALSE(scene->dialogBusy);
    // The cover stays on the button at opacity 0 after the reveal, a state lookOf() would call
    // "?", so the nodes are checked one by one. Item 2 was skipped and must be revealed along with
    // item 3.
    for (int j : {2, 3}) {
        Button* b = productionButton(scene, 1, j);
        EXPECT_TRUE(b->getChildByTag(ClassScene::kPictureTag)->isVisible()) << j;
        EXPECT_EQ(b->getChildByTag(ClassScene::kPictureTag)->getOpacity(), 255) << j;
        EXPECT_EQ(b->getChildByTag(ClassScene::kCoverTag)->getOpacity(), 0) << j;
    }
    EXPECT_EQ(lookOf(productionButton(scene, 1, 4), 4), "locked");

    // The device now gives the value of production level 3 per tap.
    store()->setStringForKey("current_count", "0");
    GameManager::getInstance()->sceneId = 1;
    engine::Ref<engine::Scene> homeScene = MainScene::createScene();
    director()->replaceScene(homeScene);
    // A step of zero makes the scene change without time passing, so the girl's production per
    // second has no part in the 5 love expected from the tap.
    director()->step(0);
    MainScene* home = nullptr;
    for (const auto& child : homeScene->getChildren())
        if (auto* m = dynamic_cast<MainScene*>(child.get())) home = m;
    ASSERT_NE(home, nullptr);
    home->__areaTap();
    EXPECT_EQ(engine::lookup(home->settings, {"production", "3", "value"}).asString(), "5");
    EXPECT_EQ(amount::readInteger(love()), 5);
}

TEST_F(ClassProduction, ABuyOverADamagedNegativeLevelRevealsOnlyTheItemsThereAre) {
    // Revealing from the old level up to 3 would take over two billion steps from here. The
    // purchase must still store level 3 and release the dialog in the usual time.
    store()->setIntegerForKey("fecundity_level", INT_MIN);
    setTaps("600");
    setLove("50000");
    ClassScene* scene = openItem(3);
    ASSERT_NE(scene, nullptr);
    tap(loveButton(scene));
    EXPECT_EQ(productionLevel(), 3);
    run(1.05);
    EXPECT_FALSE(scene->dialogBusy);
}

TEST_F(ClassProduction, OneLoveTooFewBuysNothing) {
    setTaps("100");
    // The price is 1000 and the balance is a millionth short of it, so rounding before the
    // comparison would wrongly allow the purchase. The amount must also come back unchanged to its
    // last digit.
    setLove("999.999999");
    ClassScene* scene = openItem(2);
    ASSERT_NE(scene, nullptr);
    tap(loveButton(scene));
    EXPECT_EQ(productionLevel(), 1);
    EXPECT_EQ(love(), "999.999999");
    run(0.4);
    EXPECT_FALSE(scene->dialogBusy);
    EXPECT_TRUE(loveButton(scene)->isVisible());
}

TEST_F(ClassProduction, PointsBuyAnItemOnlyWhileTheBalanceCoversIt) {
    setTaps("100");
    // The item costs 10 points, so 10 and 9 are the two sides of the limit. The lock must show
    // exactly when the button is disabled.
    for (int balance : {10, 9}) {
        common::PointManager::setPoint(balance);
        ClassScene* scene = openItem(2);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(pointsButton(scene)->isEnabled(), balance >= 10);
        EXPECT_EQ(lockShown(pointsButton(scene)), balance < 10);
    }

    // Yes with the balance still there.
    common::PointManager::setPoint(10);
    ClassScene* scene = openItem(2);
    // Points aren't spent by this tap. It opens a confirmation, and the purchase happens on Yes.
    tap(pointsButton(scene));
    run(0.2);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_EQ(productionLevel(), 2);
    EXPECT_EQ(common::PointManager::getPoint(), 0);
    EXPECT_FALSE(pointsButton(scene)->isVisible());
    EXPECT_TRUE(productionButton(scene, 1, 2)->getChildByTag(ClassScene::kPictureTag)->isVisible());
}

TEST_F(ClassProduction, PointsAreNotTakenWhenTheBalanceFallsShortBeforeYes) {
    setTaps("100");
    common::PointManager::setPoint(10);
    ClassScene* scene = openItem(2);
    ASSERT_NE(scene, nullptr);
    tap(pointsButton(scene));
    run(0.2);
    // The balance drops after the button was judged affordable, so it has to be compared again on
    // Yes. The failed purchase then also brings the button to its disabled, locked look.
    common::PointManager::setPoint(9);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_EQ(productionLevel(), 1);
    EXPECT_EQ(common::PointManager::getPoint(), 9);
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(pointsButton(scene)));
    // No love is stored in this test, yet the button is enabled: it depends on the taps, and a
    // lack of love shows only when it is tapped.
    EXPECT_TRUE(loveButton(scene)->isEnabled());
    EXPECT_FALSE(scene->dialogBusy);
}

TEST_F(ClassProduction, ClosingDuringTheCelebrationClearsTheBusyFlag) {
    setTaps("100");
    setLove("1000");
    ClassScene* scene = openItem(2);
    ASSERT_NE(scene, nullptr);
    tap(loveButton(scene));
    ASSERT_TRUE(scene->dialogBusy);
    // Close has to work while the dialog is busy. The flag is cleared straight away, whereas the
    // dialog itself is checked for removal after a further 0.2.
    tap(dialogButton(scene, "btnClose"));
    EXPECT_FALSE(scene->dialogBusy);
    run(0.2);
    EXPECT_EQ(scene->getChildByTag(Tag::dialog), nullptr);
}

}  // namespace
