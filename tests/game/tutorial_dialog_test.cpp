// The tutorial's dialogs, what each OK does, the gift at its end and the
// pointer arrows.
#include <string>

#include "Core/Amount.h"
#include "engine/nodes/armature.h"
#include "engine/nodes/sprite.h"
#include "engine/ui/layout.h"
#include "home_fixture.h"
#include "scenario_fixture.h"

namespace {

class TutorialTest : public ScenarioFixture {
protected:
    void SetUp() override {
        ScenarioFixture::SetUp();
        layer_ = runScene(Common::scene_id::home);
        // The tests of steps 5 and 8 need the footer and its tabs, which this builds.
        layer_->createTabBar(Common::scene_id::home);
        // The home page's square, as the home screen would set it.
        engine::Ref<engine::ui::Layout> square = engine::ui::Layout::create();
        square->setContentSize(engine::Size(640, 600));
        square->setPosition(engine::Vec2(0, 300));
        square->setName("imgSquare");
        layer_->addChild(square, 5);
        // Step 2's OK hangs its arrow on this member.
        layer_->imgSquare = square;
    }

    // Reads the expected text from the same settings as the dialogs, so the tests check which step
    // shows which text and not its wording.
    std::string text(int step) const {
        return engine::lookup(layer_->settings, {"tutorial", "dialog_text" + std::to_string(step)})
            .asString();
    }
    // Null when no dialog panel is set or when the panel belongs to another kind of dialog.
    engine::Label* dialogText() const {
        engine::ui::Widget* panel = layer_->imgDialog.get();
        return panel ? dynamic_cast<engine::Label*>(panel->getChildByName("tutorialText")) : nullptr;
    }
    // Counts the layer's children by tag instead of looking at layer_->dialog, which holds a
    // single dialog and could not show that two are open. A dialog that is still fading out counts
    // too.
    int dialogCount() const {
        int n = 0;
        for (const auto& child : layer_->getChildren())
            if (child->getTag() == Common::node_tag::dialog) ++n;
        return n;
    }
    // Opens the step, lets it fade in and taps its OK.
    void openAndConfirm(int step) {
        layer_->createTutorialDialog(step);
        // 0.1 s, the time in which a dialog goes from opacity 0 to 255.
        stepMicros(100000);
        tap(layer_->btnOk.get());
    }

    // Not owned; it points at the layer of the scene that runScene started last.
    ScenarioLayerUnderTest* layer_ = nullptr;
};

class TutorialStepTest : public TutorialTest, public ::testing::WithParamInterface<int> {};

TEST_P(TutorialStepTest, EachStepShowsItsTextAndItsExtras) {
    const int step = GetParam();
    layer_->createTutorialDialog(step);
    engine::ui::Widget* root = layer_->dialog.get();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), layer_);
    EXPECT_EQ(root->getTag(), Common::node_tag::dialog);
    EXPECT_EQ(root->getLocalZOrder(), Common::z_order::dialog);
    // The dialog starts transparent; the last lines of this test step 0.1 s and expect it to be
    // opaque.
    EXPECT_EQ(root->getOpacity(), 0);
    ASSERT_NE(layer_->btnOk.get(), nullptr);

    engine::ui::Widget* panel = layer_->imgDialog.get();
    ASSERT_NE(panel, nullptr);
    engine::Label* label = dialogText();
    ASSERT_NE(label, nullptr);
    const engine::Size size = panel->getContentSize();
    EXPECT_EQ(label->getString(), text(step));
    // Both sides of the comparison above come from the settings, so a missing entry would match
    // itself. This rules that out.
    EXPECT_FALSE(label->getString().empty());
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 1.f));
    EXPECT_FLOAT_EQ(label->getPositionX(), size.width / 2);
    // With the anchor at the top centre, this is where the text's upper edge lies. Steps 4 and 6
    // start 52 higher than the others.
    EXPECT_FLOAT_EQ(label->getPositionY(), size.height / 2 + ((step == 4 || step == 6) ? 172 : 120));
    EXPECT_FLOAT_EQ(label->getWidth(), size.width - 50);
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(label->getColor(), engine::Color3B::BLACK);
    EXPECT_FLOAT_EQ(label->getLineHeight(), 56);
    // Step 10 shows a picture instead, but its hidden label still carries the text.
    EXPECT_EQ(label->isVisible(), step != 10);

    auto* arrow = dynamic_cast<engine::Armature*>(root->getChildByTag(Common::node_tag::arrow));
    // Only step 1 has an arrow inside its own dialog. Steps 2 and 5 put theirs on the screen
    // beneath once OK is tapped.
    EXPECT_EQ(arrow != nullptr, step == 1);
    if (arrow) {
        EXPECT_EQ(arrow->getLocalZOrder(), Common::z_order::overlay);
        EXPECT_FLOAT_EQ(arrow->getRotation(), 0);
        EXPECT_EQ(arrow->getPosition(),
                  engine::Vec2(root->getContentSize().width / 2, root->getContentSize().height - 150));
    }
    auto* picture = dynamic_cast<engine::Sprite*>(panel->getChildByTag(Common::node_tag::dialog_picture));
    EXPECT_EQ(picture != nullptr, step == 10);
    if (picture) {
        EXPECT_EQ(picture->getLocalZOrder(), 2);
        EXPECT_EQ(picture->getAnchorPoint(), engine::Vec2(0.5f, 0.f));
        EXPECT_EQ(picture->getPosition(), engine::Vec2(size.width / 2, size.height / 2));
    }
    stepMicros(100000);
    EXPECT_EQ(root->getOpacity(), 255);
}

// Range leaves out its upper bound, so this runs steps 1 to 10.
INSTANTIATE_TEST_SUITE_P(Steps, TutorialStepTest, ::testing::Range(1, 11),
                         [](const auto& info) { return "Step" + std::to_string(info.param); });

// What OK does for the steps that only lead on or only close.
struct OkCase {
    int step;
    int opens;  // step opened 0.5 s later, 0 none
};

// GoogleTest finds this by argument lookup and prints a failing case in words instead of raw
// bytes.
void PrintTo(const OkCase& c, std::ostream* os) { *os << "step " << c.step << ", opens " << c.opens; }

class TutorialOkTest : public TutorialTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(TutorialOkTest, OkClosesTheDialogAndOpensTheNextStepHalfASecondLater) {
    const OkCase c = GetParam();
    // A value to be left alone: the last line of this test expects it back.
    store()->setIntegerForKey("tutorial_progress", 4);
    // Drops the sounds made so far, so that the count of effect 22 covers this one tap.
    clearSounds();
    openAndConfirm(c.step);
    EXPECT_EQ(effectCount(22), 1);
    // Disabled within the tap itself, before the fade begins, so that a second tap finds nothing
    // to press.
    EXPECT_FALSE(layer_->btnOk->isEnabled());
    stepMicros(100000);
    EXPECT_EQ(dialogCount(), 0) << "the old dialog faded out";
    // Together with the 0.1 s before, this makes 499999 microseconds since the tap, the last
    // moment at which nothing may be open. One more microsecond completes the half second.
    stepMicros(399999);
    EXPECT_EQ(dialogCount(), 0);
    stepMicros(1);
    if (c.opens) {
        ASSERT_EQ(dialogCount(), 1);
        ASSERT_NE(dialogText(), nullptr);
        EXPECT_EQ(dialogText()->getString(), text(c.opens));
    } else {
        // A further second, to catch a dialog that would open late.
        run(1);
        EXPECT_EQ(dialogCount(), 0);
    }
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 4) << "these steps store nothing";
}

// Steps 2, 5, 8 and 10 do more than lead on or close, so they have tests of their own.
INSTANTIATE_TEST_SUITE_P(Steps, TutorialOkTest,
                         ::testing::Values(OkCase{1, 2}, OkCase{3, 0}, OkCase{4, 5}, OkCase{6, 7},
                                           OkCase{7, 8}, OkCase{9, 0}),
                         [](const auto& info) {
                             const OkCase& c = info.param;
                             return "Step" + std::to_string(c.step) +
                                    (c.opens ? "Opens" + std::to_string(c.opens) : std::string("OpensNone"));
                         });

TEST_F(TutorialTest, ADoubleTapOnOkAdvancesOnlyOnce) {
    // The second tap in the same frame, the next one, or during the fade.
    for (int64_t apart : {0, 16667, 50000}) {
        SCOPED_TRACE(apart);
        // Each round starts on a new layer, which has neither the tab bar nor the square added in
        // SetUp.
        layer_ = runScene(Common::scene_id::home);
        layer_->createTutorialDialog(1);
        stepMicros(100000);
        // Kept because both taps must hit step 1's button, whatever layer_->btnOk refers to by
        // then.
        engine::ui::Button* ok = layer_->btnOk.get();
        tap(ok);
        if (apart) stepMicros(apart);
        tap(ok);
        // Long enough for the fade and the half second before step 2 opens.
        run(1);
        ASSERT_EQ(dialogCount(), 1);
        tap(layer_->btnOk.get());
        run(1);
        EXPECT_EQ(dialogCount(), 0) << "step 2's OK leaves nothing open";
    }
}

TEST_F(TutorialTest, StepTwoPointsAtTheSquare) {
    openAndConfirm(2);
    // Read right after the tap with no time passing, so the progress is stored and the arrow
    // placed within the tap.
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 2);
    auto* arrow = dynamic_cast<engine::Armature*>(layer_->imgSquare->getChildByTag(Common::node_tag::arrow));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getLocalZOrder(), 1500);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 180);
    // In the square's own coordinates: close to the right end of its 640 width and 15 below its
    // bottom edge.
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(588, -15));
}

TEST_F(TutorialTest, StepFivePointsAtTheClassTabAndOpensIt) {
    // Set to a class so that the reset to 0 by step 5's OK can be seen.
    layer_->releasingClass = 1;
    ASSERT_NE(layer_->btnChara.get(), nullptr);
    EXPECT_FALSE(layer_->btnChara->isEnabled()) << "tabs start disabled during the tutorial";
    openAndConfirm(5);
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 5);
    EXPECT_EQ(layer_->releasingClass, 0);
    EXPECT_TRUE(layer_->btnChara->isEnabled());
    // Only the class tab opens at this point, so the player has one way on.
    EXPECT_FALSE(layer_->btnShop->isEnabled());
    auto* arrow = dynamic_cast<engine::Armature*>(layer_->footer->getChildByTag(Common::node_tag::arrow));
    ASSERT_NE(arrow, nullptr);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 180);
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(195, 170));
}

TEST_F(TutorialTest, StepEightGivesFifteenHundredAndEndsTheTutorialWithTheFirstScene) {
    store()->setIntegerForKey("tutorial_progress", 6);
    // The fraction is dropped when the gift is added: 150.75 + 1500 is stored as 1650.
    store()->setStringForKey("current_count", "150.750000");
    store()->setStringForKey("total_count", "150");
    openAndConfirm(8);
    EXPECT_EQ(store()->getStringForKey("current_count", ""), "1650");
    EXPECT_EQ(store()->getStringForKey("total_count", ""), "1650");
    for (engine::ui::Button* tab :
         {layer_->btnHome.get(), layer_->btnChara.get(), layer_->btnShop.get(), layer_->btnRecord.get()})
        EXPECT_TRUE(tab->isEnabled());
    EXPECT_FALSE(layer_->btnRecommend->isEnabled()) << "the story tab waits for the next footer";
    // The tabs are open at once, so the tutorial has ended at once: a tab
    // tapped before the first scene starts must not leave it at step 8.
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", -1), 0);
    EXPECT_TRUE(store()->getBoolForKey("tutorial_end", false));
    EXPECT_EQ(scenarioRoot(layer_), nullptr) << "the first scene waits 0.5 s";

    stepMicros(500000);
    ASSERT_NE(scenarioRoot(layer_), nullptr);
    EXPECT_EQ(layer_->scenarioClass, 1);
    EXPECT_TRUE(layer_->isScenarioPlaying);

    // Skipping the first scene re-arms the raid for 100 s.
    stepMicros(300000);
    tap(skipButton(layer_));
    stepMicros(300000);
    EXPECT_EQ(scenarioRoot(layer_), nullptr);
    EXPECT_FALSE(layer_->isScenarioPlaying);
    EXPECT_TRUE(layer_->isScheduled(&Common::addEnemy));
    EXPECT_EQ(store()->getIntegerForKey("raid_schedule_time", 0), 100);
    EXPECT_EQ(layer_->getChildByTag(Common::node_tag::dialog), nullptr) << "no tutorial dialog follows";
}

TEST_F(TutorialTest, StepTenLeadsToThePrestigeDialog) {
    openAndConfirm(10);
    // The same half-second delay as between tutorial steps, checked one microsecond before and
    // exactly at its end.
    stepMicros(499999);
    EXPECT_EQ(dialogCount(), 0);
    stepMicros(1);
    ASSERT_NE(layer_->dialog.get(), nullptr);
    EXPECT_EQ(layer_->dialog->getName(), "reincarnationDialog");
}

TEST_F(TutorialTest, TheArrowIsANewLoopingAnimationEachTime) {
    engine::Ref<engine::Armature> a = Common::getArrowAnimation(180);
    engine::Ref<engine::Armature> b = Common::getArrowAnimation(0);
    ASSERT_TRUE(a && b);
    // Each call has to build a new node, because a node can have only one parent and a shared
    // arrow could not hang in two places.
    EXPECT_NE(a.get(), b.get());
    // The caller attaches it; the animation already plays before that.
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_FLOAT_EQ(a->getRotation(), 180);
    EXPECT_EQ(a->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(a->getAnimation()->isPlaying());
    EXPECT_EQ(a->getAnimation()->getCurrentMovementIndex(), 0);
    EXPECT_TRUE(a->getAnimation()->isLooping());
}

// ---- the gaps between two dialogs, on the home screen ----

class TutorialGapTest : public HomeFixture {
protected:
    void SetUp() override {
        HomeFixture::SetUp();
        // Written after the base SetUp so that these values hold when start() runs the home
        // screen.
        store()->setBoolForKey("tutorial_end", false);
        store()->setStringForKey("current_count", "150");
        store()->flush();
    }
    // A new game's home screen at that progress (0 opens step 1, 6 step 6).
    void start(int progress) {
        store()->setIntegerForKey("tutorial_progress", progress);
        store()->flush();
        home = runHome();
        ASSERT_NE(home, nullptr);
        // Lets the step's dialog open and finish fading in before the test taps it.
        run(0.2);
    }
    int dialogs() const {
        int n = 0;
        for (const auto& child : home->getChildren()) n += child->getTag() == Common::node_tag::dialog;
        return n;
    }
    // The step of the open tutorial dialog, 0 when the open dialog is none.
    int openStep() const {
        engine::ui::Widget* panel = home->imgDialog.get();
        auto* text = panel ? dynamic_cast<engine::Label*>(panel->getChildByName("tutorialText")) : nullptr;
        // The members can still refer to a dialog that has closed, so one that is no longer a
        // child of the home screen counts as not open.
        if (!text || !home->dialog || home->dialog->getParent() != home) return 0;
        // The step is found by comparing the shown text with the ten texts in turn, which works as
        // long as they differ.
        for (int step = 1; step <= 10; ++step)
            if (text->getString() ==
                engine::lookup(home->settings, {"tutorial", "dialog_text" + std::to_string(step)}).asString())
                return step;
        return 0;
    }
    MainScene* home = nullptr;
};

TEST_F(TutorialGapTest, NothingOpensBetweenAnOkAndTheDialogItLeadsTo) {
    struct Case {
        int progress;  // at the home screen's entry
        int step;      // whose OK opens the gap
    };
    for (const Case& c : {Case{0, 1}, Case{6, 6}, Case{6, 7}}) {
        SCOPED_TRACE(testing::Message() << "after step " << c.step);
        start(c.progress);
        // The home screen opens step 6 at progress 6, so step 7 is reached by confirming step 6
        // first. 0.7 s covers the half-second gap and the fade.
        if (c.step == 7) {
            tap(home->btnOk.get());
            run(0.7);
        }
        ASSERT_EQ(openStep(), c.step);
        tap(home->btnOk.get());
        // Timeline from the tap: the old dialog is gone after 0.1 s, the state is read at 0.2 s,
        // the forbidden taps are checked at 0.3 s, and the next step is up at 0.5 s.
        run(0.2);
        ASSERT_EQ(dialogs(), 0);
        EXPECT_TRUE(home->tutorialStepPending());
        // The first row and the header's promotion open nothing in the gap.
        EXPECT_TRUE(engine::ui::tapNodeByPath("imgClass01/btnLvUp"));
        EXPECT_TRUE(engine::ui::tapNodeByPath("btnFl"));
        run(0.1);
        EXPECT_EQ(dialogs(), 0);
        run(0.2);
        EXPECT_FALSE(home->tutorialStepPending());
        EXPECT_EQ(dialogs(), 1);
        EXPECT_EQ(openStep(), c.step + 1);
    }
}

TEST_F(TutorialGapTest, ADialogDisplacedFromTheSlotStillClosesItself) {
    // Step 3 over an open class dialog: each close button closes its own.
    store()->setIntegerForKey("tutorial_progress", 2);
    store()->flush();
    home = runHome();
    ASSERT_TRUE(engine::ui::tapNodeByPath("imgClass01/btnLvUp"));
    run(0.2);
    // Weak references turn false once the node is destroyed and do not keep it alive. They are
    // taken now because opening step 3 replaces what home->dialog refers to.
    engine::Weak<engine::ui::Widget> classDialog(home->dialog.get());
    engine::Weak<engine::ui::Button> classClose(home->btnClose.get());
    ASSERT_TRUE(classDialog && classClose);
    home->createTutorialDialog(3);
    run(0.2);
    tap(home->btnOk.get());
    run(0.2);
    ASSERT_EQ(dialogs(), 1);
    EXPECT_TRUE(classDialog);
    // Taps the button saved earlier, which belongs to the class dialog.
    tap(classClose.get());
    run(0.2);
    EXPECT_FALSE(classDialog);
    EXPECT_EQ(dialogs(), 0);
    // The screen beneath takes taps again.
    EXPECT_TRUE(engine::ui::tapNodeByPath("imgClass01/btnLvUp"));
    run(0.2);
    EXPECT_EQ(dialogs(), 1);
}

TEST_F(TutorialGapTest, AYesNoDialogUnderATutorialDialogAnswersForItself) {
    // A step that a game event opens does not close what is up; once its OK
    // is tapped, Yes and No of the dialog beneath close their own dialog.
    struct Case {
        const char* dialog;
        const char* button;
    };
    for (const Case& c : {Case{"fernLoopDialog", "btnNo"}, Case{"fernLoopDialog", "btnYes"},
                          Case{"plumetDialog", "btnNo"}, Case{"plumetDialog", "btnYes"},
                          Case{"reincarnationDialog", "btnNo"}, Case{"reincarnationDialog", "btnYes"}}) {
        SCOPED_TRACE(testing::Message() << c.dialog << " " << c.button);
        // Resets what the round before may have changed: the device tap count, and the
        // reincarnation count after a Yes.
        store()->setIntegerForKey("tutorial_progress", 3);
        store()->setStringForKey("tap_count", "0");
        store()->setIntegerForKey("reincarnation", 0);
        store()->flush();
        home = runHome();
        // A std::string, because comparing const char pointers would compare addresses and not the
        // names.
        const std::string name = c.dialog;
        if (name == "fernLoopDialog") home->createFernLoopDialog("maker");
        if (name == "plumetDialog") home->createPlumetDialog("earlier");
        if (name == "reincarnationDialog") home->createReincarnationDialog("heading", "body", "warning");
        run(0.2);
        engine::Weak<engine::ui::Widget> beneath(home->dialog.get());
        ASSERT_TRUE(beneath);
        ASSERT_EQ(beneath->getName(), name);
        // Looked up inside the dialog itself, so it stays the right button after the tutorial
        // dialog has opened on top.
        auto* answer = dynamic_cast<engine::ui::Button*>(beneath->findByName(c.button));
        ASSERT_NE(answer, nullptr);

        home->createTutorialDialog(3);
        run(0.2);
        tap(home->btnOk.get());
        run(0.2);
        ASSERT_TRUE(beneath) << "the step leaves the dialog beneath it";
        tap(answer);
        run(0.2);
        // This answer leaves the home screen, so the checks below, which need that screen, do not
        // apply.
        if (name == "reincarnationDialog" && std::string(c.button) == "btnYes") {
            // The reset runs at once; the scene fades away with the dialog.
            EXPECT_EQ(store()->getIntegerForKey("reincarnation", 0), 1);
            continue;
        }
        EXPECT_FALSE(beneath) << "its own answer closes it";
        EXPECT_EQ(dialogs(), 0);
        tap(home->tapButton.get());
        // The count began at 0, so 1 means that this tap reached the device and no earlier one
        // did.
        EXPECT_EQ(store()->getStringForKey("tap_count", ""), "1") << "the device takes taps again";
    }
}

TEST_F(TutorialGapTest, TheRowAndThePromotionOpenOutsideTheGaps) {
    start(6);
    tap(home->btnOk.get());
    run(0.7);
    ASSERT_EQ(openStep(), 7);
    tap(home->btnOk.get());
    run(0.7);
    ASSERT_EQ(openStep(), 8);
    tap(home->btnOk.get());
    // Still 0.3 s before the first story starts, so the row is tapped while the story is waiting.
    run(0.2);
    // The gift's OK leads to the first story, no dialog: the row works.
    EXPECT_FALSE(home->tutorialStepPending());
    EXPECT_TRUE(engine::ui::tapNodeByPath("imgClass01/btnLvUp"));
    run(0.2);
    ASSERT_NE(home->dialog.get(), nullptr);
    // The name of the dialog that a class row opens, which tells it from a tutorial dialog.
    EXPECT_EQ(home->dialog->getName(), "Dialog");
}

}  // namespace
