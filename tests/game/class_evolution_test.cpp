// The class level dialog: its three kinds, evolution with love and with
// points (through the confirmation), the celebration, the reveal of the
// next level, the tutorial's first evolution and the boss becoming due.
#include <string>

#include "class_fixture.h"

namespace {

using engine::ui::Button;
using Tag = Common::node_tag;

class ClassEvolution : public ClassFixture {
protected:
    // Class `classId` (the last in play) with `count` girls at `level`, the
    // dialog of level `target` open.
    ClassScene* openDialog(int count, int level, int target, int classId = 1) {
        store()->setIntegerForKey("reincarnation_cnt", classId);
        own(classId, count, level);
        ClassScene* scene = build();
        if (!scene) return nullptr;
        // The last row sits low on the page, under the footer until scrolled to.
        if (classId > 1) scene->scrollMain->jumpToBottom();
        tap(rowButton(scene, classId, target));
        run(0.2);  // the dialog's fade-in
        return scene;
    }
    static Button* loveButton(ClassScene* s) { return dialogButton(s, "btnPowerUp"); }
    static Button* pointsButton(ClassScene* s) { return dialogButton(s, "btnHeart"); }
    // Buys the open dialog's level with points: the button, then Yes.
    static void buyWithPoints(ClassScene* s) {
        tap(pointsButton(s));
        run(0.2);
        tap(confirmButton(s, "btnYes"));
        run(0.2);
    }
    static engine::Node* scenarioLayer(ClassScene* s) {
        return s->getChildByTag(Common::node_tag::scenario_layer);
    }
};

TEST(HeartIconOffset, EstimatesTheLineWidthInSinglePrecision) {
    // Worked out apart from the code: q = (k - 4) / 4 and r = (k - 4) % 4
    // truncating, (q*0.3 + (q*2.4 + r*0.8) + 4) rounded to float, times 25
    // in float. In double, 6 and 13 letters would give 139 and 254.
    const struct { int letters, offset; } cases[] = {{1, 40}, {4, 100}, {6, 140}, {8, 167}, {13, 255}};
    for (const auto& c : cases) EXPECT_EQ(ClassScene::heartIconOffset(c.letters), c.offset) << c.letters;
}

TEST_F(ClassEvolution, ANextLevelOffersItsPriceWithBothButtons) {
    ClassScene* scene = openDialog(1, 1, 2);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(scene->imgDialog);
    EXPECT_EQ(scene->imgLabel->getChildByTag(Tag::dialog_text)->getDescriptionText(), "？？？");
    EXPECT_EQ(dialogText(scene, Tag::dialog_price), "価格：60ラブ");
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "おにぎりの愛が2倍！ラブアップ");
    // 7 letters: E = 160, so the icon's right edge is 80 left of the centre.
    engine::Node* icon = dialogChild(scene, Tag::love_icon);
    ASSERT_NE(icon, nullptr);
    EXPECT_FLOAT_EQ(icon->getPositionX(), scene->imgDialog->getContentSize().width * 0.5f - 80);
    EXPECT_FLOAT_EQ(icon->getPositionY(), scene->imgDialog->getContentSize().height * 0.5f - 65);
    EXPECT_TRUE(loveButton(scene)->isVisible());
    EXPECT_TRUE(pointsButton(scene)->isVisible());
    EXPECT_EQ(pointsButton(scene)->getChildByTag(Tag::dialog_text)->getDescriptionText(), "5");
    // The picture waits behind the placeholder.
    EXPECT_FALSE(dialogChild(scene, Tag::dialog_picture)->isVisible());
    EXPECT_TRUE(dialogChild(scene, Tag::no_chara)->isVisible());
}

TEST_F(ClassEvolution, ReachedAndLockedLevelsShowTheirTexts) {
    ClassScene* scene = openDialog(1, 1, 1);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->imgLabel->getChildByTag(Tag::dialog_text)->getDescriptionText(), "おにぎり");
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "炊きたての、ほかほかおにぎり。\n装置に入れたら…？");
    EXPECT_EQ(dialogChild(scene, Tag::dialog_price), nullptr);
    EXPECT_FALSE(pointsButton(scene)->isVisible());
    EXPECT_TRUE(dialogChild(scene, Tag::dialog_picture)->isVisible());

    // Level 4 two above the current one: locked whatever the count.
    scene = openDialog(30, 2, 4);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(dialogText(scene, Tag::dialog_text), "おにぎりを25人お迎えすると\n進化できるよ！");
    EXPECT_EQ(dialogChild(scene, Tag::love_icon), nullptr);
    EXPECT_TRUE(loveButton(scene)->isVisible());
    EXPECT_FALSE(loveButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(loveButton(scene)));
    EXPECT_FLOAT_EQ(loveButton(scene)->getPositionX(), scene->imgDialog->getContentSize().width * 0.5f);
    EXPECT_FALSE(pointsButton(scene)->isVisible());
}

TEST_F(ClassEvolution, LoveBuysTheLevelWithExactlyEnoughAndNotWithOneLess) {
    const struct {
        const char* love;
        bool bought;
    } cases[] = {{"60.000000", true}, {"59.000000", false}};
    for (const auto& c : cases) {
        setLove(c.love);
        store()->setStringForKey("fecundity", "0.000000");
        ClassScene* scene = openDialog(1, 1, 2);
        ASSERT_NE(scene, nullptr);
        tap(loveButton(scene));
        EXPECT_TRUE(scene->dialogBusy) << c.love;
        if (c.bought) {
            EXPECT_EQ(level(1), 2);
            EXPECT_EQ(love(), "0.000000");
            EXPECT_EQ(store()->getStringForKey("fecundity"), "2.000000");  // 1 girl x 1 x level factor 2
            EXPECT_TRUE(store()->getBoolForKey("tab_batch_shop"));
            EXPECT_FALSE(loveButton(scene)->isVisible());
            EXPECT_FALSE(pointsButton(scene)->isVisible());
            // A second tap during the celebration pays nothing more.
            tap(loveButton(scene));
            EXPECT_EQ(love(), "0.000000");
            run(1.05);
            EXPECT_FALSE(scene->dialogBusy);
            EXPECT_EQ(dialogChild(scene, Tag::dialog_picture)->getOpacity(), 255);
            engine::Node* plate = scene->imgLabel.get();
            ASSERT_NE(plate->getChildByTag(Tag::dialog_heading), nullptr);
            EXPECT_EQ(plate->getChildByTag(Tag::dialog_heading)->getDescriptionText(), "むすび");
            engine::Node* revealed = rowButton(scene, 1, 2)->getChildByTag(ClassScene::kPictureTag);
            EXPECT_TRUE(revealed->isVisible());
            EXPECT_EQ(revealed->getOpacity(), 255);
            EXPECT_EQ(rowButton(scene, 1, 2)->getChildByTag(ClassScene::kCoverTag)->getOpacity(), 0);
            // One girl is too few for level 3: it stays locked.
            EXPECT_EQ(frameOf(rowButton(scene, 1, 3), ClassScene::kPictureTag), "hatena2.png");
            EXPECT_EQ(rowButton(scene, 1, 3)->getChildByTag(ClassScene::kCoverTag), nullptr);
        } else {
            EXPECT_EQ(level(1), 1);
            EXPECT_EQ(love(), "59.000000");
            EXPECT_EQ(dialogChild(scene, Tag::dialog_price)->getColor(), engine::Color3B(255, 0, 0));
            run(0.4);
            EXPECT_FALSE(scene->dialogBusy);
            EXPECT_EQ(dialogChild(scene, Tag::dialog_price)->getColor(), engine::Color3B::BLACK);
            EXPECT_TRUE(loveButton(scene)->isVisible());
            EXPECT_EQ(love(), "59.000000");
        }
    }
}

TEST_F(ClassEvolution, TheRevealOpensTheNextLevelWhenItsCountIsMet) {
    setLove("10000");
    ClassScene* scene = openDialog(10, 2, 3);
    ASSERT_NE(scene, nullptr);
    // Level 3 bought with 10 girls; level 4 needs 25.
    tap(loveButton(scene));
    EXPECT_EQ(level(1), 3);
    EXPECT_EQ(frameOf(rowButton(scene, 1, 4), ClassScene::kPictureTag), "hatena2.png");
    EXPECT_EQ(rowButton(scene, 1, 4)->getChildByTag(ClassScene::kCoverTag), nullptr);

    setLove("10000");
    scene = openDialog(25, 2, 3);
    tap(loveButton(scene));
    Button* next = rowButton(scene, 1, 4);
    EXPECT_EQ(frameOf(next, ClassScene::kPictureTag), "01_lv4_on_icon.png");
    EXPECT_FALSE(next->getChildByTag(ClassScene::kPictureTag)->isVisible());
    EXPECT_EQ(frameOf(next, ClassScene::kCoverTag), "hatena2.png");
    EXPECT_EQ(next->getNormalTextureName(), "box_on.png");
}

TEST_F(ClassEvolution, PointsButtonLocksWhenTheBalanceIsBelowThePrice) {
    for (int balance : {5, 4}) {
        common::PointManager::setPoint(balance);
        ClassScene* scene = openDialog(1, 1, 2);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(pointsButton(scene)->isEnabled(), balance >= 5) << balance;
        EXPECT_EQ(lockShown(pointsButton(scene)), balance < 5) << balance;
    }
}

TEST_F(ClassEvolution, PointsBuyTheLevelAfterYes) {
    common::PointManager::setPoint(5);
    setLove("60");
    ClassScene* scene = openDialog(1, 1, 2);
    ASSERT_NE(scene, nullptr);
    tap(pointsButton(scene));
    run(0.2);
    ASSERT_NE(confirmButton(scene, "btnYes"), nullptr);
    // The love button under the open confirmation pays nothing.
    tap(loveButton(scene));
    EXPECT_EQ(love(), "60.000000");
    EXPECT_EQ(level(1), 1);

    tap(confirmButton(scene, "btnYes"));
    EXPECT_EQ(level(1), 1);  // posted only after the 0.1 s fade
    run(0.2);
    EXPECT_EQ(level(1), 2);
    EXPECT_EQ(common::PointManager::getPoint(), 0);
    EXPECT_GE(amount::readNumber(love()), 60.0);  // no love paid; production goes on
    EXPECT_TRUE(scene->dialogBusy);
    EXPECT_FALSE(loveButton(scene)->isVisible());
    EXPECT_FALSE(pointsButton(scene)->isVisible());
    EXPECT_EQ(store()->getStringForKey("fecundity"), "2.000000");
    run(1.0);
    EXPECT_FALSE(scene->dialogBusy);
}

TEST_F(ClassEvolution, PointsAreNotTakenWhenTheOfferNoLongerStandsAtYes) {
    // The balance falls short between the dialog and Yes.
    common::PointManager::setPoint(5);
    setLove("60");
    ClassScene* scene = openDialog(1, 1, 2);
    ASSERT_NE(scene, nullptr);
    tap(pointsButton(scene));
    run(0.2);
    common::PointManager::setPoint(4);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_EQ(level(1), 1);
    EXPECT_EQ(common::PointManager::getPoint(), 4);
    EXPECT_FALSE(pointsButton(scene)->isEnabled());
    EXPECT_TRUE(lockShown(pointsButton(scene)));
    EXPECT_FALSE(scene->dialogBusy);
    // Love can still buy it.
    ASSERT_TRUE(loveButton(scene)->isEnabled());
    tap(loveButton(scene));
    EXPECT_EQ(level(1), 2);
    EXPECT_EQ(love(), "0.000000");

    // The level was reached another way before Yes: nothing is paid twice.
    common::PointManager::setPoint(5);
    scene = openDialog(1, 1, 2);
    tap(pointsButton(scene));
    run(0.2);
    own(1, 1, 2);
    tap(confirmButton(scene, "btnYes"));
    run(0.2);
    EXPECT_EQ(common::PointManager::getPoint(), 5);
    EXPECT_EQ(level(1), 2);
}

// The arrow moves from the row's level-2 button to the dialog's love button,
// then to the footer's home tab.
TEST_F(ClassEvolution, TheTutorialsFirstEvolutionMovesTheArrowAndAdvancesByLoveAndByPoints) {
    for (bool withPoints : {false, true}) {
        SCOPED_TRACE(withPoints ? "points" : "love");
        store()->setBoolForKey("tutorial_end", false);
        store()->setIntegerForKey("tutorial_progress", 5);
        store()->setIntegerForKey("reincarnation_cnt", 1);
        common::PointManager::setPoint(5);
        setLove("60");
        own(1, 1, 1);
        ClassScene* scene = build();
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(arrowOf(rowButton(scene, 1, 2)), nullptr);
        tap(rowButton(scene, 1, 2));
        run(0.2);
        EXPECT_EQ(arrowOf(rowButton(scene, 1, 2)), nullptr);
        Button* love = loveButton(scene);
        ASSERT_NE(love, nullptr);
        const engine::Size ls = love->getContentSize();
        expectArrow(love, 0, engine::Vec2(ls.width * 0.5f, 40 - ls.height));
        ASSERT_FALSE(scene->btnHome->isEnabled());
        EXPECT_EQ(arrowOf(scene->footer.get()), nullptr);

        if (withPoints)
            buyWithPoints(scene);
        else
            tap(love);
        EXPECT_EQ(level(1), 2);
        EXPECT_EQ(store()->getIntegerForKey("tutorial_progress"), 6);
        EXPECT_TRUE(scene->btnHome->isEnabled());
        expectArrow(scene->footer.get(), 180, engine::Vec2(65, 170));
        EXPECT_EQ(arrowOf(rowButton(scene, 1, 2)), nullptr);
    }
}

// The dialog of class 1 level 2 carries the arrow only during the tutorial.
TEST_F(ClassEvolution, NoArrowOnTheLoveButtonOnceTheTutorialHasEnded) {
    store()->setIntegerForKey("tutorial_progress", 5);
    ClassScene* scene = openDialog(1, 1, 2);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(arrowOf(loveButton(scene)), nullptr);
    tap(loveButton(scene));
    EXPECT_EQ(arrowOf(scene->footer.get()), nullptr);
}

TEST_F(ClassEvolution, EvolvingToLevelTwoOrFourPlaysThatLevelsStory) {
    const struct {
        int classId, count, from, to;
        bool points, tutorialEnd, story;
    } cases[] = {
        {1, 1, 1, 2, false, true, true},   {2, 25, 3, 4, false, true, true},
        {1, 10, 2, 3, false, true, false},  // level 3 has no story
        {1, 1, 1, 2, false, false, false},  // the tutorial's own evolution
        {2, 1, 1, 2, true, true, true},    {1, 25, 3, 4, true, true, true},
        {1, 1, 1, 2, true, false, true},  // by points whether or not the tutorial has ended
        {2, 10, 2, 3, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "class " << c.classId << " to " << c.to << (c.points ? " points" : " love")
                     << (c.tutorialEnd ? "" : " tutorial"));
        store()->setBoolForKey("tutorial_end", c.tutorialEnd);
        store()->setIntegerForKey("tutorial_progress", c.tutorialEnd ? 0 : 5);
        common::PointManager::setPoint(100);
        setLove("100000000");
        ClassScene* scene = openDialog(c.count, c.from, c.to, c.classId);
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scenarioLayer(scene), nullptr);
        engine::LogCapture log;
        if (c.points)
            buyWithPoints(scene);
        else
            tap(loveButton(scene));
        ASSERT_EQ(level(c.classId), c.to);
        EXPECT_EQ(scenarioLayer(scene) != nullptr, c.story);
        EXPECT_EQ(scene->isScenarioPlaying, c.story);
        if (!c.story) continue;
        EXPECT_TRUE(log.contains(c.points ? "周回プレイ毎に変わる??" : "Lv2&4に進化後シナリオ始まる"));
        EXPECT_EQ(scene->scenarioClass, c.classId);
        const engine::ValueMap& script =
            engine::lookup(scene->settings, {"scenario", std::to_string(c.classId), std::to_string(c.to)})
                .asValueMap();
        ASSERT_FALSE(script.empty());
        EXPECT_EQ(scene->scenarioScript, script);
        EXPECT_EQ(scenarioLayer(scene)->getLocalZOrder(), Common::z_order::scenario_layer);
    }
}

// Without the story the raid due at 30 s comes; with it the raid waits
// until the story is closed and comes exactly 100 s after that.
TEST_F(ClassEvolution, TheStoryHoldsTheTabRaidAndItsCloseArmsTheNextIn100Seconds) {
    for (bool story : {false, true}) {
        SCOPED_TRACE(story ? "story" : "no story");
        store()->setBoolForKey("raid_now", false);
        store()->setIntegerForKey("raid_schedule", static_cast<int>(engine::Clock::now()));
        store()->setIntegerForKey("raid_schedule_time", 30);
        setLove("60");
        ClassScene* scene = openDialog(1, 1, 2);
        ASSERT_NE(scene, nullptr);
        if (story) tap(loveButton(scene));
        run(40);
        EXPECT_EQ(store()->getBoolForKey("raid_now", false), !story);
        if (!story) continue;

        ASSERT_TRUE(scene->isScenarioPlaying);
        engine::Clock::advance(40);  // the wall clock of those 40 s
        engine::Node* layer = scenarioLayer(scene);
        ASSERT_NE(layer, nullptr);
        tap(layer->findByName("skipButton"));
        run(0.35);  // the closing fade
        EXPECT_EQ(scenarioLayer(scene), nullptr);
        EXPECT_FALSE(scene->isScenarioPlaying);
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule"), engine::Clock::now());
        EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time"), 100);
        run(99);
        EXPECT_FALSE(store()->getBoolForKey("raid_now", false));
        run(1.5);
        EXPECT_TRUE(store()->getBoolForKey("raid_now", false));
    }
}

TEST_F(ClassEvolution, TheBossIsDueWhenEveryClassInPlayReachesLevelFour) {
    const struct {
        int classes;   // classes in play; class 2 owned at level 1 when 2
        int from, to;  // class 1's evolution
        bool boss;
    } cases[] = {
        {1, 3, 4, true},
        {1, 2, 3, false},  // level 3 runs no test
        {2, 3, 4, false},  // class 2 still at level 1
    };
    for (const auto& c : cases) {
        store()->setBoolForKey("boss_battle", false);
        store()->setBoolForKey("tab_batch_home", false);
        own(2, c.classes == 2 ? 1 : 0, 1);
        setLove("1000000");
        ClassScene* scene = openDialog(25, c.from, c.to);
        ASSERT_NE(scene, nullptr);
        store()->setIntegerForKey("reincarnation_cnt", c.classes);
        tap(loveButton(scene));
        EXPECT_EQ(level(1), c.to);
        EXPECT_EQ(store()->getBoolForKey("boss_battle"), c.boss) << c.classes << " " << c.to;
        EXPECT_EQ(store()->getBoolForKey("tab_batch_home"), c.boss) << c.classes << " " << c.to;
    }
}

}  // namespace
