// The tutorial's dialogs, what each OK does, the gift at its end and the
// pointer arrows.
#include <string>

#include "Core/Amount.h"
#include "engine/armature.h"
#include "engine/sprite.h"
#include "engine/ui/layout.h"
#include "scenario_fixture.h"

namespace {

class TutorialTest : public ScenarioFixture {
protected:
    void SetUp() override {
        ScenarioFixture::SetUp();
        layer_ = runScene(Common::scene_id::home);
        layer_->createTabBar(Common::scene_id::home);
        // The home page's square, as the home screen would set it.
        engine::Ref<engine::ui::Layout> square = engine::ui::Layout::create();
        square->setContentSize(engine::Size(640, 600));
        square->setPosition(engine::Vec2(0, 300));
        square->setName("imgSquare");
        layer_->addChild(square, 5);
        layer_->imgSquare = square;
    }

    std::string text(int step) const {
        return engine::lookup(layer_->settings, {"tutorial", "dialog_text" + std::to_string(step)})
            .asString();
    }
    engine::Label* dialogText() const {
        engine::ui::Widget* panel = layer_->imgDialog.get();
        return panel ? dynamic_cast<engine::Label*>(panel->getChildByName("tutorialText")) : nullptr;
    }
    int dialogCount() const {
        int n = 0;
        for (const auto& child : layer_->getChildren())
            if (child->getTag() == Common::node_tag::dialog) ++n;
        return n;
    }
    // Opens the step, lets it fade in and taps its OK.
    void openAndConfirm(int step) {
        layer_->createTutorialDialog(step);
        stepMicros(100000);
        tap(layer_->btnOk.get());
    }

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
    EXPECT_EQ(root->getOpacity(), 0);
    ASSERT_NE(layer_->btnOk.get(), nullptr);

    engine::ui::Widget* panel = layer_->imgDialog.get();
    ASSERT_NE(panel, nullptr);
    engine::Label* label = dialogText();
    ASSERT_NE(label, nullptr);
    const engine::Size size = panel->getContentSize();
    EXPECT_EQ(label->getString(), text(step));
    EXPECT_FALSE(label->getString().empty());
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 1.f));
    EXPECT_FLOAT_EQ(label->getPositionX(), size.width / 2);
    EXPECT_FLOAT_EQ(label->getPositionY(), size.height / 2 + ((step == 4 || step == 6) ? 172 : 120));
    EXPECT_FLOAT_EQ(label->getWidth(), size.width - 50);
    EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::CENTER);
    EXPECT_EQ(label->getColor(), engine::Color3B::BLACK);
    EXPECT_FLOAT_EQ(label->getLineHeight(), 56);
    EXPECT_EQ(label->isVisible(), step != 10);

    auto* arrow = dynamic_cast<engine::Armature*>(root->getChildByTag(Common::node_tag::arrow));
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

INSTANTIATE_TEST_SUITE_P(Steps, TutorialStepTest, ::testing::Range(1, 11));

// What OK does for the steps that only lead on or only close.
struct OkCase {
    int step;
    int opens;  // step opened 0.5 s later, 0 none
};

class TutorialOkTest : public TutorialTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(TutorialOkTest, OkClosesTheDialogAndOpensTheNextStepHalfASecondLater) {
    const OkCase c = GetParam();
    store()->setIntegerForKey("tutorial_progress", 4);
    clearSounds();
    openAndConfirm(c.step);
    EXPECT_EQ(effectCount(22), 1);
    EXPECT_FALSE(layer_->btnOk->isEnabled());
    stepMicros(100000);
    EXPECT_EQ(dialogCount(), 0) << "the old dialog faded out";
    stepMicros(399999);
    EXPECT_EQ(dialogCount(), 0);
    stepMicros(1);
    if (c.opens) {
        ASSERT_EQ(dialogCount(), 1);
        ASSERT_NE(dialogText(), nullptr);
        EXPECT_EQ(dialogText()->getString(), text(c.opens));
    } else {
        run(1);
        EXPECT_EQ(dialogCount(), 0);
    }
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 4) << "these steps store nothing";
}

INSTANTIATE_TEST_SUITE_P(Steps, TutorialOkTest,
                         ::testing::Values(OkCase{1, 2}, OkCase{3, 0}, OkCase{4, 5}, OkCase{6, 7},
                                           OkCase{7, 8}, OkCase{9, 0}));

TEST_F(TutorialTest, ADoubleTapOnOkAdvancesOnlyOnce) {
    layer_->createTutorialDialog(1);
    stepMicros(100000);
    engine::ui::Button* ok = layer_->btnOk.get();
    tap(ok);
    tap(ok);
    run(1);
    EXPECT_EQ(dialogCount(), 1);
}

TEST_F(TutorialTest, StepTwoPointsAtTheSquare) {
    openAndConfirm(2);
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 2);
    auto* arrow = dynamic_cast<engine::Armature*>(layer_->imgSquare->getChildByTag(Common::node_tag::arrow));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->getLocalZOrder(), 1500);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 180);
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(588, -15));
}

TEST_F(TutorialTest, StepFivePointsAtTheClassTabAndOpensIt) {
    layer_->releasingClass = 1;
    ASSERT_NE(layer_->btnChara.get(), nullptr);
    EXPECT_FALSE(layer_->btnChara->isEnabled()) << "tabs start disabled during the tutorial";
    openAndConfirm(5);
    EXPECT_EQ(store()->getIntegerForKey("tutorial_progress", 0), 5);
    EXPECT_EQ(layer_->releasingClass, 0);
    EXPECT_TRUE(layer_->btnChara->isEnabled());
    EXPECT_FALSE(layer_->btnShop->isEnabled());
    auto* arrow = dynamic_cast<engine::Armature*>(layer_->footer->getChildByTag(Common::node_tag::arrow));
    ASSERT_NE(arrow, nullptr);
    EXPECT_FLOAT_EQ(arrow->getRotation(), 180);
    EXPECT_EQ(arrow->getPosition(), engine::Vec2(195, 170));
}

TEST_F(TutorialTest, StepEightGivesFifteenHundredAndEndsTheTutorialWithTheFirstScene) {
    store()->setIntegerForKey("tutorial_progress", 6);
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
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_FLOAT_EQ(a->getRotation(), 180);
    EXPECT_EQ(a->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    EXPECT_TRUE(a->getAnimation()->isPlaying());
    EXPECT_EQ(a->getAnimation()->getCurrentMovementIndex(), 0);
    EXPECT_TRUE(a->getAnimation()->isLooping());
}

}  // namespace
