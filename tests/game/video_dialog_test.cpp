// The rewarded-video offer on the bundled timeline file: what it shows, the
// video asked for once, the reward posted once after a watched video, the
// music, and touches that never reach the screen below.
#include <string>
#include <vector>

#include "Common/ModalLayer.h"
#include "Common/VideoDialog.h"
#include "Common/VideoDialogCreator.h"
#include "Core/Sounds.h"
#include "engine/base/log.h"
#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "popup_fixture.h"

namespace {

// The tests post this name themselves, in the place of the ad code. kReward is the name the dialog
// must answer with.
const char* const kVideoClosed = "sim_main_menu_prepare_Ad";
const char* const kReward = "sim_exp_item_present";

// Counts reward posts through an observer of its own and starts every test with music on and an
// empty sound record, so a test can tell what the dialog did to either.
class VideoDialogTest : public PopupFixture {
protected:
    void SetUp() override {
        PopupFixture::SetUp();
        // The fixture itself is the observer's target, so TearDown can take the observer off by
        // the same pointer before the captured this goes away.
        center()->addObserver(
            this,
            [this](engine::RefCounted*) {
                ++rewards;
                // Sampled inside the callback, because only there can a test see that the music
                // was back before the reward went out. A look after the post would also pass with
                // the order reversed.
                musicAtReward = Sounds::isPlayBgm();
            },
            kReward);
        Sounds::playBgm(1, true);
        // Drops the record of the playBgm call just made, so that an empty musicPlayed() later
        // means the dialog started nothing.
        clearSounds();
    }
    void TearDown() override {
        center()->removeAllObservers(this);
        PopupFixture::TearDown();
    }

    // A new dialog from the bundled file, shown on the running scene.
    engine::Weak<VideoDialog> open() {
        // This strong reference ends with the function. From then on the scene keeps the dialog
        // alive, and the returned weak pointer turns null once the dialog has left it, which is
        // how the tests see that it is gone.
        engine::Ref<VideoDialog> dialog = VideoDialogCreator::createLayer();
        EXPECT_TRUE(dialog);
        // EXPECT_TRUE lets the function go on, and a fatal ASSERT cannot be used where a value is
        // returned, so null has to be turned back here before show().
        if (!dialog) return nullptr;
        dialog->show();
        return dialog.get();
    }
    // Gives null for a null dialog and also for a node that is not a Button, so callers check the
    // result before they read it.
    static engine::ui::Button* control(VideoDialog* dialog, const std::string& name) {
        return dialog ? dynamic_cast<engine::ui::Button*>(dialog->findByName(name)) : nullptr;
    }
    // Must run before open(), as the dialog's text is checked straight after it. The movie text
    // goes into the XML unescaped, so it must not hold & or <.
    void writeSettings(int seconds, const std::string& movie) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a dialog is created.
        std::ofstream(dir_ / "overlay" / "settings.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
               "version=\"1.0\"><dict><key>dialog</key><dict>"
               "<key>movie_gift</key><integer>"
            << seconds << "</integer><key>movie</key><string>" << movie
            << "</string></dict></dict></plist>\n";
    }
    static int videoRequests(const engine::LogCapture& log) {
        return countLines(log, "AdManager::showVideoAd");
    }

    int rewards = 0;
    bool musicAtReward = false;
};

TEST_F(VideoDialogTest, BundledFileBindsTheDialogAndItFadesIn) {
    store()->setStringForKey("fecundity", "2.500000");
    engine::Weak<VideoDialog> dialog = open();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->getParent(), scene.get());
    EXPECT_EQ(dialog->getLocalZOrder(), 0);
    ASSERT_TRUE(dialog->dialogBase);
    ASSERT_TRUE(dialog->movieText);
    ASSERT_TRUE(dialog->animationManager);
    // The cast goes to the delegate base inside the dialog, whose address can differ from the
    // dialog's own when there are several bases.
    EXPECT_EQ(dialog->animationManager->getDelegate(),
              static_cast<engine::AnimationManagerDelegate*>(dialog.get()));
    ASSERT_NE(control(dialog.get(), "btnShowVideo"), nullptr);
    ASSERT_NE(control(dialog.get(), "btnClose"), nullptr);

    // Bundled settings: 600 seconds of a rate of 2.5.
    EXPECT_EQ(dialog->movieText->getString(), "動画を見ると\n600秒分の愛情\n1,500ラブをプレゼント！");

    engine::Sprite* base = dialog->dialogBase.get();
    EXPECT_TRUE(base->isCascadeOpacityEnabled());
    // Opacity passes down through nodes that have this flag set, so one level without it would
    // leave what lies below at full strength while the base is still at 0.
    for (const auto& child : base->getChildren()) {
        EXPECT_TRUE(child->isCascadeOpacityEnabled()) << child->getName();
        for (const auto& grandchild : child->getChildren())
            EXPECT_TRUE(grandchild->isCascadeOpacityEnabled()) << grandchild->getName();
    }
    // Read before a single frame has run, so these are the values the fade starts from. It must be
    // finished by the end of run(0.25).
    EXPECT_FLOAT_EQ(base->getScale(), 0.9f);
    EXPECT_EQ(base->getOpacity(), 0);
    run(0.25);
    EXPECT_FLOAT_EQ(base->getScale(), 1.0f);
    EXPECT_EQ(base->getOpacity(), 255);
    // Registered although no video was asked for yet, so a stray report does reach the dialog and
    // has to be refused by its own state.
    EXPECT_TRUE(center()->hasObserver(dialog.get(), kVideoClosed));
}

TEST_F(VideoDialogTest, AmountIsSecondsTimesRateTruncated) {
    struct Case {
        int seconds;
        const char* rate;
        const char* shown;
    };
    // 3 * 12.5 = 37.5 shows 37 and 10 * 999.99 = 9999.9 shows 9,999, so the fraction is dropped
    // and not rounded. 2 * 1e300 is past the range of int64_t and is held at its largest value.
    for (const Case& c :
         {Case{3, "12.500000", "3|37"}, Case{1, "1234567", "1|1,234,567"}, Case{600, "0", "600|0"},
          Case{10, "999.99", "10|9,999"}, Case{2, "1e300", "2|9,223,372,036,854,775,807"},
          // A damaged negative rate offers nothing, as the gift pays nothing.
          Case{30, "-20", "30|0"}, Case{2, "-1e300", "2|0"}}) {
        SCOPED_TRACE(c.rate);
        // The bar keeps the two filled-in values apart, so seconds and amount can be checked in
        // one string.
        writeSettings(c.seconds, "%d|%s");
        store()->setStringForKey("fecundity", c.rate);
        engine::Weak<VideoDialog> dialog = open();
        ASSERT_TRUE(dialog && dialog->movieText);
        EXPECT_EQ(dialog->movieText->getString(), c.shown);
        // Takes this case's dialog off the scene before the next case opens its own.
        dialog->hide();
    }
    // A data text with other directives is written as it stands.
    writeSettings(5, "%d秒 %n %x %s");
    store()->setStringForKey("fecundity", "2");
    engine::Weak<VideoDialog> dialog = open();
    ASSERT_TRUE(dialog && dialog->movieText);
    // Only %d and %s are filled, with 5 and 5 * 2 = 10. Leaving %n alone matters because printf
    // would write through a pointer for it.
    EXPECT_EQ(dialog->movieText->getString(), "5秒 %n %x 10");
}

// The button and the VideoStart sequence can both ask for the video. They have to share one
// request whichever comes first, so each order has its own block.
TEST_F(VideoDialogTest, TheVideoIsAskedForOnce) {
    {
        SCOPED_TRACE("two taps, then the keyframe");
        engine::Weak<VideoDialog> dialog = open();
        engine::ui::Button* video = control(dialog.get(), "btnShowVideo");
        ASSERT_NE(video, nullptr);
        engine::LogCapture log;
        tap(video);
        EXPECT_FALSE(video->isEnabled());
        EXPECT_EQ(video->getColor(), engine::Color3B(140, 140, 140));
        // Lands on the control the first tap disabled. It must not ask again, and belowTaps shows
        // that it does not fall through to the screen either.
        tap(video);
        dialog->animationManager->runAnimationsForSequenceNamed("VideoStart");
        // Gives the sequence time to reach its keyframe, which has to find the video already asked
        // for.
        run(0.2);
        EXPECT_TRUE(dialog->videoStarted);
        EXPECT_EQ(videoRequests(log), 1);
        EXPECT_EQ(effectCount(22), 1);
        EXPECT_FALSE(Sounds::isPlayBgm());
        EXPECT_EQ(belowTaps, 0);
        dialog->hide();
    }
    {
        SCOPED_TRACE("the keyframe, then a tap");
        // The record still holds effect 22 from the block above, which would make the count at the
        // end of this one 2.
        clearSounds();
        engine::Weak<VideoDialog> dialog = open();
        engine::LogCapture log;
        dialog->animationManager->runAnimationsForSequenceNamed("VideoStart");
        run(0.2);
        EXPECT_EQ(videoRequests(log), 1);
        engine::ui::Button* video = control(dialog.get(), "btnShowVideo");
        ASSERT_NE(video, nullptr);
        EXPECT_TRUE(video->isEnabled());  // the keyframe leaves the control alone
        // The tap is still taken, with its sound and the disabled look, but the request made by
        // the keyframe stands for it.
        tap(video);
        EXPECT_FALSE(video->isEnabled());
        EXPECT_EQ(videoRequests(log), 1);
        EXPECT_EQ(effectCount(22), 1);
    }
}

TEST_F(VideoDialogTest, AWatchedVideoGivesOneRewardAfterTheMusicIsBack) {
    // The second round shows that a finished offer leaves nothing behind: a new dialog pays again,
    // and the total is 2 and not more.
    for (int offer = 1; offer <= 2; ++offer) {
        SCOPED_TRACE(offer);
        engine::Weak<VideoDialog> dialog = open();
        tap(control(dialog.get(), "btnShowVideo"));
        ASSERT_FALSE(Sounds::isPlayBgm());
        engine::LogCapture log;
        // No frame runs between this post and the checks, so music, reward and the dialog's
        // leaving all have to happen before post() returns.
        center()->post(kVideoClosed);
        EXPECT_FALSE(dialog);  // left and gone
        EXPECT_EQ(rewards, offer);
        EXPECT_TRUE(musicAtReward);
        // 1 is the track SetUp started, so the same music is back and not just some music.
        EXPECT_EQ(store()->getIntegerForKey("play_bgm_id", 0), 1);
        EXPECT_EQ(countLines(log, "動画広告再生完了"), 1);
        EXPECT_EQ(countLines(log, "AdManager::loadVideoAd"), 1);
        EXPECT_EQ(countLines(log, "見たから付与"), 1);
        // A later report reaches nobody.
        center()->post(kVideoClosed);
        EXPECT_EQ(rewards, offer);
    }
}

TEST_F(VideoDialogTest, ClosingGivesNoReward) {
    {
        SCOPED_TRACE("without asking");
        engine::Weak<VideoDialog> dialog = open();
        tap(control(dialog.get(), "btnClose"));
        EXPECT_FALSE(dialog);
        EXPECT_EQ(effectCount(22), 1);
        EXPECT_TRUE(Sounds::isPlayBgm());
        EXPECT_TRUE(musicPlayed().empty());  // the music was never touched
    }
    {
        SCOPED_TRACE("asked, and the video never reported back");
        engine::Weak<VideoDialog> dialog = open();
        tap(control(dialog.get(), "btnShowVideo"));
        EXPECT_FALSE(Sounds::isPlayBgm());
        tap(control(dialog.get(), "btnClose"));
        EXPECT_FALSE(dialog);
        EXPECT_TRUE(Sounds::isPlayBgm());  // the stopped music comes back
        EXPECT_EQ(store()->getIntegerForKey("play_bgm_id", 0), 1);
    }
    {
        SCOPED_TRACE("a report for a video this dialog never asked for");
        engine::Weak<VideoDialog> dialog = open();
        // The dialog hears this report but has asked for nothing, so it must stay on the scene and
        // count nothing as watched.
        center()->post(kVideoClosed);
        EXPECT_TRUE(dialog);
        EXPECT_FALSE(dialog->rewardWatched);
        dialog->hide();
    }
    // Read once at the end, so it covers all three ways of closing.
    EXPECT_EQ(rewards, 0);
}

TEST_F(VideoDialogTest, TouchesNeverReachTheScreenBelow) {
    engine::Weak<VideoDialog> dialog = open();
    run(0.25);
    for (const engine::Vec2& p : {engine::Vec2(20, 20), engine::Vec2(320, 568), engine::Vec2(620, 1100)})
        tapAt(p);
    EXPECT_EQ(belowTaps, 0);
    // Touches beside the controls are swallowed and must not close the dialog either.
    EXPECT_TRUE(dialog);
    // The dialog's own controls still act.
    tap(control(dialog.get(), "btnClose"));
    EXPECT_FALSE(dialog);
    // The same point counts once the dialog is gone, so the zero above came from the dialog and
    // not from a point that hits nothing.
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(belowTaps, 1);

    // Shown again after a hide, a dialog blocks again: its listener comes back.
    engine::Ref<VideoDialog> again = VideoDialogCreator::createLayer();
    ASSERT_TRUE(again);
    again->show();
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(belowTaps, 1);
    // The Ref held here keeps the dialog alive through hide(), so the same object can be shown
    // again. The weak pointer from open() would be null by now.
    again->hide();
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(belowTaps, 2);
    again->show();
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(belowTaps, 2);
    again->hide();
}

TEST_F(VideoDialogTest, TheBareModalLayerClaimsNoTouch) {
    engine::Ref<ModalLayer> layer = engine::createNode<ModalLayer>();
    ASSERT_TRUE(layer);
    // With null for both arguments, the base method has to answer without reading them.
    EXPECT_FALSE(layer->onTouchBegan(nullptr, nullptr));
    layer->show();
    EXPECT_EQ(layer->getParent(), scene.get());
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(belowTaps, 1);
    layer->hide();
    EXPECT_EQ(layer->getParent(), nullptr);
    // Even at order 10000 the tap goes through: standing on top claims no touch, so the blocking
    // is VideoDialog's own work.
    layer->showPriority();
    EXPECT_EQ(layer->getLocalZOrder(), 10000);
    tapAt(engine::Vec2(20, 20));
    EXPECT_EQ(belowTaps, 2);
    int posted = 0;
    center()->addObserver(
        &posted, [&posted](engine::RefCounted*) { ++posted; }, "modal_closed");
    layer->hide("modal_closed");
    // The callback writes to a local, so it has to be off the centre before posted goes out of
    // scope.
    center()->removeAllObservers(&posted);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(VideoDialogTest, NumberFormatMatchesTheBaseLayer) {
    for (int64_t n : {int64_t(0), int64_t(999), int64_t(1000), int64_t(1234567), int64_t(-1234), INT64_MAX})
        EXPECT_EQ(VideoDialog::numberFormat(n, "ラブ"), Common::numberFormat(n, "ラブ")) << n;
    // Two equally wrong results would pass the comparison above, so one value is also held to a
    // literal.
    EXPECT_EQ(VideoDialog::numberFormat(1234567, ""), "1,234,567");
}

}  // namespace
