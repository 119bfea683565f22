// The boost countdown and the rewarded video's gift.
#include <map>
#include <string>

#include "Core/TextFormat.h"
#include "common_fixture.h"
#include "engine/base/user_default.h"
#include "engine/nodes/label.h"

namespace {

// Each name serves both as the notification to observe and as the key under which posts_ counts
// it.
const char* const kShopPosts[] = {"updateBoostLabel", "updateBoostButton", "updateChargesDialog"};

// The tests set up a boost through the stored keys, let stepped time run the countdown and read
// the outcome from the store, the dialog or posts_. Order matters: a scene decides at its start
// whether to count down, so the keys have to be written before it runs.
class BoostTest : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        // The callback copies the pointer to the name, because the loop variable is gone when a
        // notification arrives; the literal behind it lives on.
        for (const char* name : kShopPosts)
            center()->addObserver(
                this, [this, name](engine::RefCounted*) { ++posts_[name]; }, name);
    }
    void TearDown() override {
        // The callbacks hold this, so they have to leave the center before the fixture is
        // destroyed.
        center()->removeAllObservers(this);
        CommonFixture::TearDown();
    }
    TestLayer* boostScene(int sceneId, int boost, int seconds) {
        store()->setIntegerForKey("is_boost", boost);
        store()->setIntegerForKey("boost_time", seconds);
        return runScene(sceneId);
    }
    // Takes n steps of one second instead of one long step, so that the case tables can count
    // calls of the countdown.
    static void seconds(int n) {
        for (int i = 0; i < n; ++i) stepMicros(1000000);
    }
    static engine::Label* messageOf(engine::Node* dialog) {
        // A null dialog, a missing label and a node of another type all give null, so one check on
        // the result covers the three.
        engine::Node* found = dialog ? dialog->findByName("messageLabel") : nullptr;
        return dynamic_cast<engine::Label*>(found);
    }
    std::map<std::string, int> posts_;
};

// A call that finds 2 or more takes one off; a call that finds 1 or 0 clears both keys and
// unschedules itself. From 5, four calls leave 1 and the fifth stores 0 for the boost and the
// time.
TEST_F(BoostTest, CountsDownAndEndsOnTheCallThatFindsOne) {
    struct Case {
        int stored, calls;
        int isBoostAfter, timeAfter;
        bool stillScheduled;
    };
    // 1 ends at the first call; a stored 0 with a boost set ends at once.
    for (const Case& c : {Case{5, 1, 2, 4, true}, Case{5, 4, 2, 1, true}, Case{5, 5, 0, 0, false},
                          Case{1, 1, 0, 0, false}, Case{0, 1, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.stored << " after " << c.calls);
        TestLayer* layer = boostScene(Common::scene_id::chara, 2, c.stored);
        // Holds for the stored 0 as well: the boost id decides whether the countdown starts, not
        // the time left.
        EXPECT_TRUE(layer->isScheduled(&Common::boostItemTimeCount));
        seconds(c.calls);
        // The default -1 differs from the expected values, so a key that is missing cannot pass
        // for a stored 0.
        EXPECT_EQ(store()->getIntegerForKey("is_boost", -1), c.isBoostAfter);
        EXPECT_EQ(store()->getIntegerForKey("boost_time", -1), c.timeAfter);
        EXPECT_EQ(layer->isScheduled(&Common::boostItemTimeCount), c.stillScheduled);
    }
}

TEST_F(BoostTest, NoCountdownWithoutABoostNorOutsideTheTabs) {
    // The shop does count down when a boost is set, so the stored 0 is what keeps it off here.
    EXPECT_FALSE(boostScene(Common::scene_id::shop, 0, 30)->isScheduled(&Common::boostItemTimeCount));
    for (int id : {0, 6}) {
        TestLayer* layer = boostScene(id, 1, 30);
        EXPECT_FALSE(layer->isScheduled(&Common::boostItemTimeCount));
        seconds(3);
        // With boost 1 set, three calls would have left 27.
        EXPECT_EQ(store()->getIntegerForKey("boost_time", 0), 30);
    }
}

TEST_F(BoostTest, TheEndDropsTheBoostFactorFromTheRate) {
    // Ten girls of class 1 at 1 a second; boosts 1, 2, 3 and the share boost
    // multiply by 2, 3, 5 and 2.
    for (const auto& [boost, boosted] : std::map<int, const char*>{
             {1, "20.000000"}, {2, "30.000000"}, {3, "50.000000"}, {99, "20.000000"}}) {
        SCOPED_TRACE(boost);
        store()->setIntegerForKey("class01_count", 10);
        TestLayer* layer = boostScene(Common::scene_id::chara, boost, 1);
        // The boosted rate is stored first, so that the drop can be seen: boost 3 gives 10 x 1 x 5
        // = 50.
        layer->updateFecundity();
        EXPECT_EQ(store()->getStringForKey("fecundity"), boosted);
        seconds(1);
        // The test does not call updateFecundity again. The countdown has to recompute the rate as
        // it ends, or the boosted value would stay in the store.
        EXPECT_EQ(store()->getStringForKey("fecundity"), "10.000000");
    }
}

TEST_F(BoostTest, PostsOnlyOnTheShopEverySecondAndTheDialogUpdateOnce) {
    // Not on the class tab, even with a proliferation dialog open.
    TestLayer* chara = boostScene(Common::scene_id::chara, 1, 2);
    chara->chargesDialogItem = 1;
    // Three seconds take in an ordinary call and the ending one, so neither posts on this tab.
    seconds(3);
    EXPECT_TRUE(posts_.empty());

    // Two calls on the shop, the second ends the boost and still posts.
    TestLayer* shop = boostScene(Common::scene_id::shop, 1, 2);
    // The nonzero item alone stands for the open dialog; no node has to exist for the post.
    shop->chargesDialogItem = 1;
    seconds(1);
    EXPECT_EQ(posts_["updateBoostLabel"], 1);
    EXPECT_EQ(posts_["updateChargesDialog"], 0);
    // Just one of these three seconds still finds the countdown scheduled, so the counts go from 1
    // to 2 and not to 4.
    seconds(3);
    EXPECT_EQ(posts_["updateBoostLabel"], 2);
    EXPECT_EQ(posts_["updateBoostButton"], 2);
    EXPECT_EQ(posts_["updateChargesDialog"], 1);

    // Without a proliferation dialog the end posts no dialog update.
    posts_.clear();
    boostScene(Common::scene_id::shop, 1, 1);
    seconds(1);
    EXPECT_EQ(posts_["updateBoostLabel"], 1);
    EXPECT_EQ(posts_["updateChargesDialog"], 0);
}

TEST_F(BoostTest, TheCountdownEndsWithItsScene) {
    boostScene(Common::scene_id::shop, 1, 10);
    seconds(2);
    EXPECT_EQ(store()->getIntegerForKey("boost_time", 0), 8);
    store()->setIntegerForKey("is_boost", 0);  // the next tab has no countdown of its own
    runScene(Common::scene_id::chara);
    // The boost returns only after the new scene has started. Were the shop's countdown still
    // running, these five seconds would take the 8 down to 3.
    store()->setIntegerForKey("is_boost", 1);
    seconds(5);
    EXPECT_EQ(store()->getIntegerForKey("boost_time", 0), 8);
}

// ---- the video reward ----

TEST_F(BoostTest, RewardAddsTheGiftToWholeAmountsAndShowsIt) {
    // The gift is 600 times the rate, added to both amounts after their fractions are cut. At 2.5
    // a second it is 1500, so 1234.999999 becomes 1234 + 1500 = 2734. At 0.0015 it is 0.9, which
    // is credited in full though the text shows 0.
    struct Case {
        const char* fecundity;
        const char* current;
        const char* total;
        const char* currentAfter;
        const char* totalAfter;
        const char* shown;
    };
    // dialog.movie_gift is 600 s; the stored fractions are dropped, the gift's kept.
    for (const Case& c : {Case{"0", "1234.999999", "50.5", "1234.000000", "50.000000", "0ラブ"},
                          Case{"2.5", "1234.999999", "5000.5", "2734.000000", "6500.000000", "1,500ラブ"},
                          Case{"0.0015", "0", "0", "0.900000", "0.900000", "0ラブ"}}) {
        SCOPED_TRACE(c.fecundity);
        TestLayer* layer = runScene(Common::scene_id::record);
        // Set after the scene has started, so that nothing stored during its start replaces the
        // case's values.
        store()->setStringForKey("fecundity", c.fecundity);
        store()->setStringForKey("current_count", c.current);
        store()->setStringForKey("total_count", c.total);
        center()->post("sim_exp_item_present");
        EXPECT_EQ(store()->getStringForKey("current_count"), c.currentAfter);
        EXPECT_EQ(store()->getStringForKey("total_count"), c.totalAfter);
        store()->setStringForKey("fecundity", c.fecundity);  // the tick keeps the rate as it is
        EXPECT_EQ(layer->getChildByTag(Common::node_tag::dialog), nullptr);
        // The amounts are credited within the post, while the dialog follows after a delay; by
        // 0.55 s it has to be there.
        stepMicros(500000);
        stepMicros(50000);
        engine::Node* dialog = layer->getChildByTag(Common::node_tag::dialog);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getLocalZOrder(), Common::z_order::dialog);
        ASSERT_NE(messageOf(dialog), nullptr);
        const std::string expected =
            formatText(engine::lookup(layer->settings, {"dialog", "movie_res"}).asString(), {c.shown});
        EXPECT_EQ(messageOf(dialog)->getString(), expected);
        EXPECT_FALSE(layer->btnYes->isVisible());
        EXPECT_FALSE(layer->btnNo->isVisible());
    }
}

TEST_F(BoostTest, TheGiftShownIsTheGiftCreditedWhenTheBoostEndsInBetween) {
    // 20 a second under boost 1, 10 once it has ended: 600 s of it credited
    // 0.3 s before the countdown ends the boost, shown 0.25 s after.
    store()->setIntegerForKey("class01_count", 10);
    store()->setStringForKey("current_count", "0");
    TestLayer* layer = boostScene(Common::scene_id::chara, 1, 1);
    layer->updateFecundity();
    stepMicros(700000);
    // Starts from 0 again, so that whatever the first 0.7 s stored does not enter the credited
    // sum.
    store()->setStringForKey("current_count", "0");
    center()->post("sim_exp_item_present");
    EXPECT_EQ(store()->getStringForKey("current_count"), "12000.000000");
    stepMicros(300000);
    // Without an ended boost the text check below would prove nothing, as the old rate and the new
    // one would be the same.
    ASSERT_EQ(store()->getIntegerForKey("is_boost", -1), 0);
    EXPECT_EQ(store()->getStringForKey("fecundity"), "10.000000");
    stepMicros(250000);
    engine::Node* dialog = layer->getChildByTag(Common::node_tag::dialog);
    ASSERT_NE(messageOf(dialog), nullptr);
    // The amount has to be kept from the moment of the credit: worked out again at the present
    // rate it would read 6,000.
    EXPECT_EQ(
        messageOf(dialog)->getString(),
        formatText(engine::lookup(layer->settings, {"dialog", "movie_res"}).asString(), {"12,000ラブ"}));
}

TEST_F(BoostTest, RewardReachesEverySceneAndNeverTakesLove) {
    // The cut-scenes observe it too; a negative rate gives nothing.
    TestLayer* layer = runScene(Common::scene_id::cutscene);
    store()->setStringForKey("fecundity", "-3");
    store()->setStringForKey("current_count", "100");
    center()->post("sim_exp_item_present");
    // 600 x -3 would take 1800 away; the gift stops at 0 and the balance is merely rewritten with
    // six decimals.
    EXPECT_EQ(store()->getStringForKey("current_count"), "100.000000");

    // A missing gift length counts as one second of production.
    engine::ValueMap dialogTexts = layer->settings["dialog"].asValueMap();
    dialogTexts.erase("movie_gift");
    // dialogTexts is a copy, so the erased entry has no effect on the layer until the map is
    // written back.
    layer->settings["dialog"] = engine::Value(dialogTexts);
    store()->setStringForKey("fecundity", "7.5");
    center()->post("sim_exp_item_present");
    EXPECT_EQ(store()->getStringForKey("current_count"), "107.500000");
}

TEST_F(BoostTest, ASecondRewardReplacesTheGiftDialog) {
    TestLayer* layer = runScene(Common::scene_id::shop);
    store()->setStringForKey("fecundity", "1");
    center()->post("sim_exp_item_present");
    stepMicros(600000);
    // A weak handle does not keep the dialog alive, so its turning empty below proves that the
    // first dialog was released and not just covered.
    engine::Weak<engine::Node> first(layer->getChildByTag(Common::node_tag::dialog));
    ASSERT_TRUE(first);
    center()->post("sim_exp_item_present");
    stepMicros(600000);
    EXPECT_FALSE(first);
    int dialogs = 0;
    // Counts the tags by hand, since getChildByTag returns a single node and would not reveal a
    // second dialog.
    for (const auto& child : layer->getChildren()) dialogs += child->getTag() == Common::node_tag::dialog;
    EXPECT_EQ(dialogs, 1);

    // Its close button closes it with effect 22.
    clearSounds();
    tap(layer->btnClose.get());
    EXPECT_EQ(effectCount(22), 1);
    stepMicros(200000);
    EXPECT_EQ(layer->getChildByTag(Common::node_tag::dialog), nullptr);
}

TEST_F(BoostTest, ObserverGoesWithTheScene) {
    runScene(Common::scene_id::shop);
    runScene(Common::scene_id::launch);
    store()->setStringForKey("fecundity", "1");
    store()->setStringForKey("current_count", "0");
    center()->post("sim_exp_item_present");
    // 600 x 1 from the launch scene; an observer left over from the shop would make it 1200.
    EXPECT_EQ(store()->getStringForKey("current_count"), "600.000000");  // one observer, not two
}

}  // namespace
