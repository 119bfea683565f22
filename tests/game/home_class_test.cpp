// The class rows of the home screen and the class dialog.
#include <string>

#include "engine/nodes/armature.h"
#include "engine/nodes/label.h"
#include "engine/nodes/sprite.h"
#include "engine/ui/scroll_view.h"
#include "home_fixture.h"

namespace {

// Works on a real home screen built from the store. Its helpers look nodes up anew by name or tag
// on each call, since dialogs come and go during a test.
class HomeClassTest : public HomeFixture {
protected:
    // Null until start(), which sets it again on each call. Tests that start in a loop have to
    // fetch their nodes again in each pass.
    MainScene* home = nullptr;

    // To be called after the store is filled: the rows are built from the counts, levels and
    // tutorial state found there.
    void start() {
        home = runHome();
        ASSERT_NE(home, nullptr);
    }
    // Scrolls the row into view and taps its button.
    void openDialog(int classNo) {
        engine::ui::ScrollView* scroll = home->scrollMain.get();
        engine::Node* row = find(engine::format("imgClass%02d", classNo));
        ASSERT_TRUE(scroll && row);
        const float middle = scroll->getContentSize().height * 0.5f;
        // Moves the container so that the row's origin ends up 100 points below the middle of the
        // visible area, where a tap can reach its button.
        scroll->setInnerContainerPosition(engine::Vec2(0, middle - row->getPositionY() - 100));
        const std::string path = engine::format("imgClass%02d/btnLvUp", classNo);
        // Proves that the button was there to tap, not that a dialog opened; the tests for refused
        // taps rely on that difference.
        ASSERT_TRUE(engine::ui::tapNodeByPath(path)) << path;
    }
    engine::ui::Widget* panel() const { return home->imgDialog.get(); }
    // Null for a missing parent, a missing child and a child that isn't a label alike.
    engine::Label* labelOf(engine::Node* parent, int tag) const {
        return parent ? dynamic_cast<engine::Label*>(parent->getChildByTag(tag)) : nullptr;
    }
    // A missing label gives a text that no test expects, so the comparison fails readably instead
    // of following a null pointer.
    std::string labelText(engine::Node* parent, int tag) const {
        engine::Label* label = labelOf(parent, tag);
        return label ? label->getString() : "(none)";
    }
    engine::Node* plate(int classNo) const { return find(engine::format("imgClass%02d/imgStatus", classNo)); }
};

TEST_F(HomeClassTest, LockedClassShowsDoorsAndAReleaseDialog) {
    start();
    EXPECT_NE(find("imgClass01/imgLockLeft"), nullptr);
    EXPECT_NE(find("imgClass01/imgLockRight"), nullptr);
    // The line with the number of girls is added on release, so a locked row doesn't have it.
    EXPECT_EQ(plate(1)->getChildByTag(2012), nullptr);

    openDialog(1);
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(home->getChildByTag(2005), home->dialog.get());
    EXPECT_EQ(effectCount(21), 1);
    // A locked class shows the child tagged 2009 and hides 2010; once the class is released, 2010
    // is the visible one.
    EXPECT_TRUE(panel()->getChildByTag(2009)->isVisible());
    EXPECT_FALSE(panel()->getChildByTag(2010)->isVisible());
    EXPECT_EQ(labelText(home->imgLabel.get(), 2006), "？？？");
    EXPECT_EQ(labelText(panel(), 2011), "価格：100ラブ");
    EXPECT_EQ(panel()->getChildByTag(2006), nullptr);  // no count line
    // One handle serves both kinds of dialog, and the button's name tells them apart: btnRelease
    // for a locked class, btnProduction for an open one.
    EXPECT_EQ(home->btnAction.get()->getName(), "btnRelease");
    EXPECT_TRUE(home->btnAction.get()->isVisible());
    EXPECT_FALSE(home->btnHeart.get()->isVisible());
    // Eight letters: the icon sits 67 points left of the centre.
    engine::Node* icon = panel()->getChildByTag(12345);
    ASSERT_NE(icon, nullptr);
    const engine::Size size = panel()->getContentSize();
    EXPECT_EQ(icon->getPosition(), engine::Vec2(size.width * 0.5f - 67, size.height * 0.5f - 95));
}

TEST_F(HomeClassTest, LoveIconOffsetsByPriceLength) {
    // k = trunc(float(q x 0.3 + q x 2.4 + r x 0.8) x 25), halved; q, r = L / 4, L % 4.
    const int cases[][2] = {{0, 0}, {1, 10}, {3, 30}, {4, 33}, {5, 43}, {8, 67}, {12, 101}, {13, 111}};
    // For 13 letters q is 3 and r is 1: 0.9 + 7.2 + 0.8 = 8.9, times 25 is 222.5, cut to 222 and
    // halved to 111. For 5 letters 87.5 becomes 87 and then 43, so the fraction is dropped twice.
    for (const auto& c : cases) EXPECT_EQ(MainScene::priceIconOffset(c[0]), c[1]) << c[0] << " letters";
}

TEST_F(HomeClassTest, ReleaseWithExactlyEnoughLove) {
    // Exactly the price, so a comparison that asked for more than the price would refuse here.
    store()->setStringForKey("current_count", "100");
    store()->flush();
    start();
    openDialog(1);
    engine::Node* left = find("imgClass01/imgLockLeft");
    engine::Node* right = find("imgClass01/imgLockRight");
    // Taken before the release, as the doors are checked by how far they moved and not by fixed
    // places.
    const engine::Vec2 leftAt = left->getPosition(), rightAt = right->getPosition();
    // Opening the dialog played effect 21 already; cleared, the count further down belongs to the
    // release tap.
    clearSounds();
    ASSERT_TRUE(engine::ui::tapNodeByPath("btnRelease"));

    EXPECT_EQ(text("current_count"), "0.000000");
    EXPECT_EQ(store()->getIntegerForKey("class01_count", 0), 1);
    EXPECT_TRUE(store()->getBoolForKey("tab_batch_class", false));
    EXPECT_EQ(home->btnChara.get()->getChildrenCount(), 1u);
    EXPECT_EQ(text("fecundity"), "1.000000");
    // Names the class whose doors are moving. It is set while dialogBusy is already false again,
    // so it is what keeps the rows shut from here on.
    EXPECT_EQ(home->releasingClass, 1);
    EXPECT_FALSE(home->dialogBusy);
    // Hidden and not removed: the handle stays valid after a release.
    EXPECT_FALSE(home->dialog.get()->isVisible());
    EXPECT_EQ(effectCount(21), 1);
    EXPECT_EQ(effectCount(25), 1);
    EXPECT_EQ(labelText(plate(1), 2012), "おにぎりっ娘：1人 ");
    EXPECT_EQ(labelText(plate(1), 2013), "1.0ラブ/秒");

    // While the doors slide, the rows open nothing.
    run(1.4);
    EXPECT_EQ(home->releasingClass, 1);
    openDialog(2);
    // The dialog in the slot is still the hidden one of class 1; a tap that got through would have
    // put a visible one there.
    EXPECT_FALSE(home->dialog.get()->isVisible());
    run(0.1);
    // The slide takes 1.5 s: the lock still held after 1.4 s and is open after another 0.1.
    EXPECT_EQ(home->releasingClass, 0);
    EXPECT_EQ(left->getPosition(), leftAt + engine::Vec2(-380, 0));
    EXPECT_EQ(right->getPosition(), rightAt + engine::Vec2(380, 0));
}

TEST_F(HomeClassTest, TheReleaseButtonHidesItsOwnDialogNotTheSlots) {
    // A step opened over the class dialog took the slot and has been
    // answered; the release below then hides the class dialog it belongs to.
    store()->setStringForKey("current_count", "100");
    store()->flush();
    start();
    openDialog(1);
    // Follows the class dialog itself. home->dialog names whatever was opened last, and reads null
    // or another dialog later on.
    engine::Weak<engine::ui::Widget> classDialog(home->dialog.get());
    // Fetched while the class dialog is the current one, before the step below can change the
    // handles.
    engine::Node* release = home->btnAction.get();
    ASSERT_TRUE(classDialog && release);
    home->createTutorialDialog(3);
    run(0.2);
    // The slot has passed on to the tutorial step, which is the state this test is about.
    ASSERT_NE(home->dialog.get(), classDialog.get());
    tap(home->btnOk.get());
    run(0.2);
    tap(release);
    EXPECT_EQ(store()->getIntegerForKey("class01_count", 0), 1);
    // Either outcome will do, removed or hidden, as long as the player no longer sees it.
    EXPECT_TRUE(!classDialog || !classDialog->isVisible()) << "the class dialog goes";
}

TEST_F(HomeClassTest, RefusalShakesRedThenBlackAndClearsBusy) {
    // One short of the price of 100.
    store()->setStringForKey("current_count", "99");
    store()->flush();
    start();
    openDialog(1);
    const engine::Vec2 at = panel()->getPosition();
    ASSERT_TRUE(engine::ui::tapNodeByPath("btnRelease"));
    engine::Label* price = labelOf(panel(), 2011);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getColor(), engine::Color3B(255, 0, 0));
    // Busy for as long as the shake lasts; this is what turns the second tap away.
    EXPECT_TRUE(home->dialogBusy);
    // A second tap during the shake does nothing.
    ASSERT_TRUE(engine::ui::tapNodeByPath("btnRelease"));
    // One for opening the dialog and one for the first tap; a third would mean that the second tap
    // got through.
    EXPECT_EQ(effectCount(21), 2);

    run(0.35);
    EXPECT_EQ(price->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_FALSE(home->dialogBusy);
    EXPECT_EQ(effectCount(24), 1);
    // The shake has to end where it began, or repeated refusals would push the panel away.
    EXPECT_EQ(panel()->getPosition(), at);
    EXPECT_EQ(text("current_count"), "99.000000");  // rewritten by the production tick
    EXPECT_EQ(store()->getIntegerForKey("class01_count", 0), 0);
    EXPECT_EQ(home->releasingClass, 0);
}

TEST_F(HomeClassTest, OneMoreGirlUpdatesDialogAndRow) {
    store()->setIntegerForKey("class01_count", 1);
    store()->setStringForKey("current_count", "200");
    store()->flush();
    start();
    // A class with at least one girl is open, so its row is built without doors.
    EXPECT_FALSE(find("imgClass01/imgLockLeft"));
    EXPECT_EQ(labelText(plate(1), 2012), "おにぎりっ娘：1人 ");

    openDialog(1);
    EXPECT_EQ(home->btnAction.get()->getName(), "btnProduction");
    EXPECT_EQ(labelText(home->imgLabel.get(), 2006), "おにぎり");
    EXPECT_TRUE(panel()->getChildByTag(2010)->isVisible());
    EXPECT_EQ(labelText(panel(), 2011), "価格：114ラブ");
    EXPECT_EQ(labelText(panel(), 2006), "いっしょに暮らしている数：1人");

    ASSERT_TRUE(engine::ui::tapNodeByPath("btnProduction"));
    // The price shown was 114 and 200 - 114 leaves 86. The dialog then shows the next price, 132,
    // which is more than what is left.
    EXPECT_EQ(text("current_count"), "86.000000");
    EXPECT_EQ(store()->getIntegerForKey("class01_count", 0), 2);
    EXPECT_EQ(text("fecundity"), "2.000000");
    EXPECT_EQ(labelText(panel(), 2011), "価格：132ラブ");
    EXPECT_EQ(labelText(panel(), 2006), "いっしょに暮らしている数：2人");
    EXPECT_EQ(labelText(plate(1), 2012), "おにぎりっ娘：2人 ");
    EXPECT_EQ(labelText(plate(1), 2013), "2.0ラブ/秒");
    EXPECT_FALSE(home->dialogBusy);
    // The second girl reaches no threshold for the next level, so the badge flag stays off.
    EXPECT_FALSE(store()->getBoolForKey("tab_batch_class", false));
}

TEST_F(HomeClassTest, BadgeWhenTheNextLevelBecomesBuyable) {
    // classes.1.3.unlock is 10 and classes.1.4.unlock 25.
    struct Case {
        int level, before;
        bool badge;
    } cases[] = {{1, 9, false}, {2, 9, true}, {2, 10, false}, {3, 24, true}, {4, 24, false}};
    // The badge comes when the new count equals the unlock value of the level after the current
    // one. At level 2, going from 9 to 10 hits the 10 of level 3, while 10 to 11 has passed it. At
    // level 1 the same 10 isn't the next level's value, and at level 4 the 25 has been used.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.before << " girls");
        store()->setIntegerForKey("class01_level", c.level);
        store()->setIntegerForKey("class01_count", c.before);
        // The store carries over between passes, so a badge from the case before would otherwise
        // still be set.
        store()->setBoolForKey("tab_batch_class", false);
        // Far more than any price here, so a refusal can't hide the result.
        store()->setStringForKey("current_count", "100000000");
        store()->flush();
        start();
        openDialog(1);
        ASSERT_TRUE(engine::ui::tapNodeByPath("btnProduction"));
        EXPECT_EQ(store()->getIntegerForKey("class01_count", 0), c.before + 1);
        EXPECT_EQ(store()->getBoolForKey("tab_batch_class", false), c.badge);
    }
}

TEST_F(HomeClassTest, DialogHandlesReadNullOnceTheDialogIsGone) {
    store()->setIntegerForKey("class01_count", 1);
    store()->setStringForKey("current_count", "1000");
    store()->flush();
    start();
    openDialog(1);
    engine::Weak<engine::ui::Widget> first = home->dialog.get();
    // A second dialog replaces the first (the open one covers the rows).
    home->createClassesDialog(2);
    // The first dialog is destroyed at once when the second takes its place, so pointers into it
    // are dead from here on.
    EXPECT_EQ(first.get(), nullptr);
    ASSERT_NE(home->dialog.get(), nullptr);

    ASSERT_TRUE(engine::ui::tapNodeByPath("btnClose"));
    // Disabled with the tap itself, so a second tap while the dialog closes can't start the
    // closing again.
    EXPECT_FALSE(home->btnClose.get()->isEnabled());
    run(0.2);
    EXPECT_EQ(home->dialog.get(), nullptr);
    EXPECT_EQ(home->imgDialog.get(), nullptr);
    EXPECT_EQ(home->btnAction.get(), nullptr);
    EXPECT_EQ(home->getChildByTag(2005), nullptr);
    // Refreshing with no dialog left still updates the row.
    store()->setIntegerForKey("class01_count", 3);
    // These three calls reach for labels of a dialog that no longer exists. They have to cope with
    // null handles and still bring the row up to date.
    home->updateClassesLabel(1);
    home->setLabelClassesDialog(1, 0, 3);
    home->canNotReleased();
    EXPECT_EQ(labelText(plate(1), 2012), "おにぎりっ娘：3人 ");
}

TEST_F(HomeClassTest, TutorialRowRules) {
    struct Case {
        bool tutorialEnd;
        int progress;
        int releasing;
        int row;
        bool opens;
    } cases[] = {
        {false, 2, 0, 1, true}, {false, 2, 0, 2, false}, {false, 4, 0, 1, false}, {false, 5, 0, 1, false},
        {true, 0, 0, 2, true},  {true, 0, 3, 2, false},  {false, 3, 1, 1, false},
    };
    // Before the tutorial ends, row 1 opens at progress 2 and the other combinations here stay
    // shut. Afterwards row 2 opens, unless a release is running, even one of another class such as
    // 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << ", row " << c.row);
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setIntegerForKey("tutorial_progress", c.progress);
        store()->flush();
        start();
        // Set by hand after the start, in place of a release whose doors are still moving.
        home->releasingClass = c.releasing;
        openDialog(c.row);
        // The home screen is new in each pass, so a child with this tag can only come from the tap
        // above.
        EXPECT_EQ(home->getChildByTag(2005) != nullptr, c.opens);
    }
}

TEST_F(HomeClassTest, TutorialArrowOnTheReleaseButtonAtStepTwoOnly) {
    struct Case {
        bool tutorialEnd;
        int progress;
        bool arrow;
    } cases[] = {{false, 2, true}, {false, 3, false}, {false, 1, false}, {true, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "progress " << c.progress << (c.tutorialEnd ? ", ended" : ""));
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setIntegerForKey("tutorial_progress", c.progress);
        store()->flush();
        start();
        // Opened directly, so that the tutorial's rules for the rows play no part in whether the
        // dialog appears.
        home->createClassesDialog(1);
        engine::ui::Button* release = home->btnAction.get();
        ASSERT_NE(release, nullptr);
        ASSERT_EQ(release->getName(), "btnRelease");
        auto* arrow = dynamic_cast<engine::Armature*>(release->getChildByTag(1500));
        EXPECT_EQ(arrow != nullptr, c.arrow);
        // The checks of its place apply to the one case that has an arrow.
        if (!arrow) continue;
        const engine::Size size = release->getContentSize();
        // Centred across the button, and lower the taller the button is: 40 minus its height.
        EXPECT_EQ(arrow->getPosition(), engine::Vec2(size.width * 0.5f, 40 - size.height));
        EXPECT_EQ(arrow->getLocalZOrder(), 1500);
        EXPECT_EQ(arrow->getRotation(), 0);
    }
}

TEST_F(HomeClassTest, TutorialReleasePointsAtTheDevice) {
    store()->setBoolForKey("tutorial_end", false);
    store()->setIntegerForKey("tutorial_progress", 2);
    store()->setStringForKey("current_count", "150");
    store()->flush();
    start();
    openDialog(1);
    ASSERT_TRUE(engine::ui::tapNodeByPath("btnRelease"));
    // Still inside the 1.5 s of the door slide, so the tutorial hasn't moved on yet.
    run(1.4);
    EXPECT_EQ(home->getChildByTag(2005), home->dialog.get());  // the hidden class dialog
    run(0.1);
    // The step advances when the doors are open, not when the button is tapped.
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 3);
    EXPECT_EQ(home->releasingClass, 1);  // the tutorial clears it later
    // Tutorial step 3 opens over the hidden class dialog.
    ASSERT_NE(home->dialog.get(), nullptr);
    EXPECT_TRUE(home->dialog.get()->isVisible());
    // The tutorial dialog takes over both the handle and the tag 2005 from the class dialog.
    EXPECT_EQ(home->dialog.get()->getTag(), 2005);
    auto* words = dynamic_cast<engine::Label*>(home->imgDialog.get()->getChildByName("tutorialText"));
    ASSERT_NE(words, nullptr);
    // Compared with the settings the screen itself loaded, so a change of wording doesn't break
    // the test.
    EXPECT_EQ(words->getString(), engine::lookup(home->settings, {"tutorial", "dialog_text3"}).asString());
    engine::Node* pointer = home->imgSquare.get()->getChildByTag(1500);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->getPosition(), home->tapButton.get()->getPosition() + engine::Vec2(13, 50));
    run(1.0);
    // The pointer still hangs in its parent after the second; it has become fully transparent.
    EXPECT_EQ(pointer->getOpacity(), 0);
}

TEST_F(HomeClassTest, StagePictureFollowsTheClassLevel) {
    // Five levels share four pictures, so level 5 keeps the one of level 4. Level n is found at
    // index n - 1.
    const char* frames[] = {"stage_lv01a.jpg", "stage_lv01b.jpg", "stage_lv01c.jpg", "stage_lv01d.jpg",
                            "stage_lv01d.jpg"};
    for (int level = 1; level <= 5; ++level) {
        store()->setIntegerForKey("class01_level", level);
        store()->flush();
        // The screen is built again for each level, so that the picture is chosen from the level
        // just stored.
        start();
        auto* stage = dynamic_cast<engine::Sprite*>(find("imgClass01/stage"));
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->getSpriteFrameName(), frames[level - 1]);
    }
}

}  // namespace
