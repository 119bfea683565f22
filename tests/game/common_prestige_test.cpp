// The prestige reset and the prestige confirmation.
#include <string>

#include "common_fixture.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/label.h"
#include "engine/scene/transition.h"

namespace {

// Checks what a prestige reset writes to the key-value store, what it leaves alone, how it changes
// the scene and how the confirmation dialogs lead to it. A test puts its values in the store or on
// the layer, builds a scene with runScene, then calls reincarnation() directly or taps a dialog
// button and reads the result back. The store outlives a scene, so a later pass or a second scene
// in the same test starts from what the earlier one wrote, and some expected counts build on that.
class PrestigeTest : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        registerTabScenes();
    }
    static std::string text(const char* key) { return store()->getStringForKey(key); }
    // The default of -1 is a value no check here expects, so a key that was never written cannot
    // pass for a 0.
    static int integer(const std::string& key, int def = -1) { return store()->getIntegerForKey(key, def); }

    // The labels of the open dialog's panel, bottom to top.
    static std::vector<engine::Label*> labelsOf(TestLayer* layer) {
        std::vector<engine::Label*> labels;
        // With no panel the list stays empty, so a caller has to check the size before it indexes.
        if (engine::ui::Widget* panel = layer->imgDialog.get())
            for (const auto& child : panel->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(child.get())) labels.push_back(label);
        return labels;
    }
};

TEST_F(PrestigeTest, ResetWritesTheNewCycleAndKeepsTheRest) {
    // The clock is held still so that game_start_time can be compared to the second; the extra
    // 1234 tells the moment of the reset from the bare epoch.
    engine::Clock::setFixed(kCommonEpoch + 1234);
    store()->setStringForKey("current_count", "98765.5");
    store()->setStringForKey("fecundity", "321.25");
    store()->setStringForKey("total_count", "5000000");
    store()->setStringForKey("highest_count", "700000");
    // The seeds differ from the values a reset leaves: the counts run from 4 to 15 against 0, the
    // level is 4 against 1 and the item is true against false. A key the reset skipped would
    // therefore show.
    for (int n = 1; n <= 12; ++n) {
        store()->setIntegerForKey(engine::format("class%02d_count", n), 3 + n);
        store()->setIntegerForKey(engine::format("class%02d_level", n), 4);
        store()->setBoolForKey(engine::format("class%02d_item", n), true);
    }
    store()->setBoolForKey("raid_now", true);
    store()->setIntegerForKey("raid_attack", 2);
    store()->setIntegerForKey("raid_schedule", 123);
    store()->setIntegerForKey("raid_schedule_time", 45);
    store()->setIntegerForKey("raid_count", 17);
    store()->setIntegerForKey("defense_count", 2);
    store()->setIntegerForKey("is_boost", 2);
    store()->setIntegerForKey("boost_time", 300);
    store()->setBoolForKey("reincarnation_possible", true);
    TestLayer* layer = runScene(Common::scene_id::record);
    // Read after the scene is built, so a flush made during the build cannot satisfy the check.
    const int flushes = store()->flushCount();
    layer->reincarnation();
    EXPECT_GT(store()->flushCount(), flushes);

    // The two zeros are compared as text because their stored forms differ: a bare 0 here, six
    // decimals for fecundity.
    EXPECT_EQ(text("current_count"), "0");
    EXPECT_EQ(text("fecundity"), "0.000000");
    for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(integer(engine::format("class%02d_count", n)), 0);
        EXPECT_EQ(integer(engine::format("class%02d_level", n)), 1);
        // The default is the opposite of the expected value, so a missing key fails too; the reset
        // has to write false, not just drop the key.
        EXPECT_FALSE(store()->getBoolForKey(engine::format("class%02d_item", n), true));
    }
    EXPECT_FALSE(store()->getBoolForKey("raid_now", true));
    EXPECT_EQ(integer("raid_attack"), 5);
    EXPECT_EQ(integer("raid_schedule"), 0);
    EXPECT_EQ(integer("raid_schedule_time"), 0);
    EXPECT_EQ(integer("game_start_time"), static_cast<int>(kCommonEpoch + 1234));
    EXPECT_EQ(integer("reincarnation"), 1);
    EXPECT_FALSE(store()->getBoolForKey("reincarnation_possible", true));
    // The first reset leaves 9, the same as the row {0, 9} in the table test below.
    EXPECT_EQ(integer("reincarnation_cnt"), 9);
    // Untouched.
    EXPECT_EQ(text("total_count"), "5000000");
    EXPECT_EQ(text("highest_count"), "700000");
    EXPECT_EQ(integer("raid_count"), 17);
    EXPECT_EQ(integer("defense_count"), 2);
    EXPECT_EQ(integer("is_boost"), 2);
    EXPECT_EQ(integer("boost_time"), 300);
}

TEST_F(PrestigeTest, ClassesInPlayAndProductionLevelByTheTables) {
    // `before` is the number of resets already made and `classes` the reincarnation_cnt after one
    // more. It is 9 + before, capped at 12: before 2 gives 11, before 3 gives 12 and before 11
    // still gives 12.
    struct Case {
        int before, classes;
    };
    // The fifth and every later reset leave 12.
    for (const Case& c : {Case{0, 9}, Case{1, 10}, Case{2, 11}, Case{3, 12}, Case{4, 12}, Case{11, 12}}) {
        SCOPED_TRACE(c.before);
        store()->setIntegerForKey("reincarnation", c.before);
        TestLayer* layer = runScene(Common::scene_id::record);
        layer->reincarnation();
        EXPECT_EQ(integer("reincarnation"), c.before + 1);
        EXPECT_EQ(integer("reincarnation_cnt"), c.classes);
    }
    struct Level {
        int before, after;
    };
    // Levels 0 to 4 land on 5, levels 5 to 7 rise by one, and 8 and 9 stay, so no row loses a
    // level. The reset count is not set back here and goes on rising from 12, which shows that the
    // new level does not depend on it.
    for (const Level& c : {Level{-1, 5}, Level{0, 5}, Level{2, 5}, Level{4, 5}, Level{5, 6}, Level{6, 7},
                           Level{7, 8}, Level{8, 8}, Level{9, 9}}) {
        SCOPED_TRACE(c.before);
        if (c.before < 0)
            store()->setIntegerForKey("fecundity_level", 0);  // read with default 0 when absent
        else
            store()->setIntegerForKey("fecundity_level", c.before);
        TestLayer* layer = runScene(Common::scene_id::record);
        layer->reincarnation();
        EXPECT_EQ(integer("fecundity_level"), c.after);
    }
}

TEST_F(PrestigeTest, ResetGoesHomeThroughATwoSecondFade) {
    TestLayer* layer = runScene(Common::scene_id::record);
    // Emptied after runScene, so the single entry checked below comes from the reset and not from
    // the records scene.
    built_.clear();
    engine::LogCapture log;
    layer->reincarnation();
    // The id and the built scene are checked before any time is stepped: the home scene is made
    // inside reincarnation() itself, and just the fade takes time.
    EXPECT_EQ(game()->sceneId, Common::scene_id::home);
    ASSERT_EQ(built_.size(), 1u);
    EXPECT_EQ(built_[0], Common::scene_id::home);
    EXPECT_TRUE(log.contains("trackEvent"));
    // The director needs a frame to bring the transition in, so the fade is looked for after a
    // short step.
    stepMicros(50000);
    EXPECT_NE(dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()), nullptr);
    // Two seconds finish the fade, and one more frame lets the home scene take its place as the
    // running scene.
    stepMicros(2000000);
    stepMicros(50000);
    EXPECT_EQ(dynamic_cast<engine::TransitionFade*>(director()->getRunningScene()), nullptr);
    EXPECT_NE(runningLayer(), nullptr);
    // The old layer is merely compared by address, not used, because its scene has been replaced.
    EXPECT_NE(runningLayer(), layer);

    // Without a home scene the reset still lands and the scene stays.
    Common::setSceneFactory(Common::scene_id::home, nullptr);
    // The first half left the id at home; it is put back so that an unchanged id can be told from
    // a move.
    game()->sceneId = Common::scene_id::record;
    TestLayer* records = runScene(Common::scene_id::record);
    records->reincarnation();
    // 2, because the reset in the first half already counted once.
    EXPECT_EQ(integer("reincarnation"), 2);
    EXPECT_EQ(game()->sceneId, Common::scene_id::record);
    // Longer than the two-second fade, so a transition started by mistake would have replaced the
    // layer by now.
    stepMicros(2100000);
    EXPECT_EQ(runningLayer(), records);
}

// ---- the prestige dialog ----

TEST_F(PrestigeTest, DialogReplacesTheOpenOneAtOnceAndPlacesItsThreeLines) {
    // The platform number changes nothing but the expected line heights; positions, colours and
    // anchor are the same for both.
    for (int platform : {1, 2}) {
        SCOPED_TRACE(platform);
        game()->platform = platform;
        TestLayer* layer = runScene(Common::scene_id::shop);
        layer->createNormalDialog("a shop dialog");
        // A weak reference empties when its node is destroyed. With no time stepped before the
        // check, it proves that the old dialog is gone at once instead of fading out.
        engine::Weak<engine::Node> old(layer->getChildByTag(Common::node_tag::dialog));
        // Set to a non-zero value so that the 0 below proves the new dialog clears it.
        layer->chargesDialogItem = 3;
        layer->createReincarnationDialog("heading", "body", "warning");
        EXPECT_FALSE(old);
        EXPECT_EQ(layer->chargesDialogItem, 0);
        engine::Node* dialog = layer->getChildByTag(Common::node_tag::dialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog, layer->dialog.get());
        EXPECT_EQ(dialog->getLocalZOrder(), Common::z_order::dialog);
        EXPECT_FALSE(layer->btnClose->isVisible());
        EXPECT_TRUE(layer->btnYes->isVisible());
        EXPECT_TRUE(layer->btnNo->isVisible());

        // The places follow the panel's own size: 80 and 220 below its top and 150 above its
        // bottom. A panel 600 high would give 520, 380 and 150.
        const engine::Size panel = layer->imgDialog->getContentSize();
        struct Line {
            const char* text;
            engine::Vec2 position;
            engine::Color3B colour;
            float lineHeight;
        };
        const Line lines[] = {
            {"heading",
             {panel.width / 2, panel.height - 80},
             engine::Color3B::BLACK,
             platform == 1 ? 52.f : 39.f},
            {"body",
             {panel.width / 2, panel.height - 220},
             engine::Color3B::BLACK,
             platform == 1 ? 51.f : 31.f},
            {"warning", {panel.width / 2, 150}, engine::Color3B(255, 0, 0), platform == 1 ? 51.f : 28.f},
        };
        std::vector<engine::Label*> labels = labelsOf(layer);
        // Stops the test on a wrong count, as the loop below would otherwise index past the end.
        ASSERT_EQ(labels.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(lines[i].text);
            EXPECT_EQ(labels[i]->getString(), lines[i].text);
            EXPECT_EQ(labels[i]->getPosition(), lines[i].position);
            EXPECT_EQ(labels[i]->getColor(), lines[i].colour);
            EXPECT_EQ(labels[i]->getLineHeight(), lines[i].lineHeight);
            // The anchor is the middle of the bottom edge, so the heights above are those of the
            // foot of the text, not of its centre.
            EXPECT_EQ(labels[i]->getAnchorPoint(), engine::Vec2(0.5f, 0.f));
        }
    }
}

TEST_F(PrestigeTest, YesResetsNoDoesNothingAndEachAnswersOnce) {
    // Yes: effect 21, busy cleared, the reset at once while the dialog fades.
    TestLayer* layer = runScene(Common::scene_id::record);
    layer->createReincarnationDialog("h", "b", "w");
    // Set by hand, since a flag that was already false could not show that Yes clears it.
    layer->dialogBusy = true;
    clearSounds();
    // Taken before Yes is tapped, so the late tap goes to this same button whatever the layer's
    // member holds by then.
    engine::ui::Button* no = layer->btnNo.get();
    tap(layer->btnYes.get());
    EXPECT_EQ(effectCount(21), 1);
    EXPECT_FALSE(layer->dialogBusy);
    EXPECT_EQ(integer("reincarnation"), 1);
    tap(no);  // a late No during the fade neither closes twice nor plays
    EXPECT_EQ(effectCount(22), 0);

    // No: effect 22, busy cleared even when unset, nothing written; a late Yes does nothing.
    TestLayer* again = runScene(Common::scene_id::record);
    again->createReincarnationDialog("h", "b", "w");
    engine::ui::Button* yes = again->btnYes.get();
    clearSounds();
    tap(again->btnNo.get());
    EXPECT_EQ(effectCount(22), 1);
    EXPECT_FALSE(again->dialogBusy);
    tap(yes);
    // The 1 is left from the Yes half; neither the No nor the late Yes adds to it.
    EXPECT_EQ(integer("reincarnation"), 1);
    stepMicros(150000);
    EXPECT_EQ(again->getChildByTag(Common::node_tag::dialog), nullptr);
}

TEST_F(PrestigeTest, UnusedDialogResetsOnlyForKind7) {
    for (int kind : {3, 7}) {
        SCOPED_TRACE(kind);
        // Zeroed in each pass, so the value read below counts the resets of this pass alone.
        store()->setIntegerForKey("reincarnation", 0);
        TestLayer* layer = runScene(Common::scene_id::record);
        layer->createDialog(kind, "sure?");
        tap(layer->btnYes.get());
        EXPECT_EQ(integer("reincarnation"), kind == 7 ? 1 : 0);
    }
}

}  // namespace
