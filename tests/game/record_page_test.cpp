// The records screen's page: panels, headings, the ten statistics rows and
// the four rows that follow the game while the screen is current.
#include "engine/scene/gl_view.h"
#include "record_fixture.h"

namespace {

class RecordPage : public RecordFixture {};

// One store content and the ten texts the screen must show for it. A key that texts and ints leave
// out stays absent from the store, so a case also checks what a row shows by default. rows must
// hold ten entries, because the test indexes it from 0 to 9 without a bounds check.
struct StatusCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> texts;  // text keys
    std::vector<std::pair<const char*, int>> ints;           // int keys
    std::vector<std::string> rows;                           // rows 1 to 10
};

}  // namespace

TEST_F(RecordPage, PanelsSitFromTheTopOnADesignHighWindow) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // The y values below belong to this height; at 960 each of them is 176 higher, as the next
    // test shows.
    ASSERT_FLOAT_EQ(director()->getWinSize().height, 1136);
    engine::Node* page = scene->getChildByTag(Common::node_tag::record_page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page, scene->recordPage.get());
    EXPECT_EQ(page->getLocalZOrder(), Common::z_order::page);
    ASSERT_TRUE(scene->scrollMain);
    EXPECT_FLOAT_EQ(scene->scrollMain->getInnerContainerSize().height, 1760);
    EXPECT_FLOAT_EQ(scene->scrollMain->getInnerContainerSize().width, 640);

    // Positions are measured from the bottom of the content, so the share panel at 1440 is the
    // topmost and the statistics panel at 180 the lowest.
    const std::pair<engine::ui::Widget*, float> panels[] = {{scene->sharePanel.get(), 1440},
                                                            {scene->soundPanel.get(), 1160},
                                                            {scene->enemyPanel.get(), 910},
                                                            {scene->completePanel.get(), 640},
                                                            {scene->statusPanel.get(), 180}};
    for (const auto& [panel, y] : panels) {
        ASSERT_NE(panel, nullptr) << y;
        EXPECT_EQ(panel->getParent(), scene->scrollMain->getInnerContainer()) << y;
        EXPECT_FLOAT_EQ(panel->getPositionX(), 0) << y;
        EXPECT_FLOAT_EQ(panel->getPositionY(), y);
    }
    EXPECT_EQ(scene->layoutComplete->getParent(), scene->completePanel.get());
    EXPECT_EQ(scene->layoutStatus->getParent(), scene->statusPanel.get());

    // The prestige button 20 points right of where its layout puts it; the
    // sound heading 80 points up.
    ASSERT_TRUE(scene->btnNewGame);
    EXPECT_FLOAT_EQ(scene->btnNewGame->getPositionX(), 300 + 20);
    EXPECT_FLOAT_EQ(scene->soundPanel->getChildByName("heading")->getPositionY(), 235 + 80);
}

TEST_F(RecordPage, AShorterWindowLiftsEveryPanelAndShortensTheContent) {
    // The view has to be in place before build(), because the screen takes its positions from the
    // window size while it is being built.
    engine::Ref<engine::GLView> view = engine::GLView::create("test");
    view->setFrameSize(640, 960);
    // With the width fixed, 640 / 640 gives a scale of 1, so the window height becomes the frame's
    // 960 and not the 1136 passed here. The missing 1136 - 960 = 176 points are what the panels
    // move up by and what the content height gains: 1760 + 176 = 1936.
    view->setDesignResolutionSize(640, 1136, engine::ResolutionPolicy::FIXED_WIDTH);
    director()->setOpenGLView(view);
    ASSERT_FLOAT_EQ(director()->getWinSize().height, 960);
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->scrollMain->getInnerContainerSize().height, 1760 + 176);
    EXPECT_FLOAT_EQ(scene->sharePanel->getPositionY(), 1440 + 176);
    EXPECT_FLOAT_EQ(scene->soundPanel->getPositionY(), 1160 + 176);
    EXPECT_FLOAT_EQ(scene->enemyPanel->getPositionY(), 910 + 176);
    EXPECT_FLOAT_EQ(scene->completePanel->getPositionY(), 640 + 176);
    EXPECT_FLOAT_EQ(scene->statusPanel->getPositionY(), 180 + 176);
}

TEST_F(RecordPage, HeadingsCarryTheFourRecordTexts) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // Heading n sits on panels[n - 1]; the statistics panel has no text among these four and is
    // left out.
    const engine::ui::Widget* panels[] = {scene->sharePanel.get(), scene->soundPanel.get(),
                                          scene->enemyPanel.get(), scene->completePanel.get()};
    for (int n = 1; n <= 4; ++n) {
        engine::Node* heading = panels[n - 1]->getChildByName("heading");
        ASSERT_NE(heading, nullptr) << n;
        engine::Label* label = labelOf(heading, Common::node_tag::dialog_heading);
        ASSERT_NE(label, nullptr) << n;
        EXPECT_EQ(label->getString(), setting(scene, {"record", engine::format("heading%02d", n)}));
        // Two empty texts would pass the comparison above, so emptiness is checked on its own.
        EXPECT_FALSE(label->getString().empty()) << n;
        EXPECT_EQ(label->getLocalZOrder(), 2);
        EXPECT_FLOAT_EQ(label->getPositionY(), heading->getContentSize().height * 0.5f + 20);
        EXPECT_FLOAT_EQ(label->getWidth(), heading->getContentSize().width);
    }
}

// Rows 1, 2, 3 and 8 are amounts in ラブ, rows 4 to 7 and 9 are counts in 回, and row 10 is the
// bonus, 1 + 0.1 for each reset, in 倍. Amounts are cut and not rounded: 1234567.999999 shows as
// 1,234,567 and 999.500000 as 999. Three resets give 1.3.
TEST_F(RecordPage, StatisticsRowsShowTheStoreWithTheirUnits) {
    const StatusCase cases[] = {
        {"a new game",
         {},
         {},
         {"0ラブ", "0ラブ", "0ラブ", "0回", "0回", "0回", "0回", "0ラブ", "0回", "1.0倍"}},
        {"a played game",
         {{"total_count", "1234567.999999"},
          {"highest_count", "999.500000"},
          {"tap_fecundity_count", "1000"},
          {"tap_count", "12"},
          {"raid_lost_total_count", "409.600005"}},
         {{"raid_count", 3}, {"beat_off_count", 1234}, {"beat_off_item_count", 2}, {"reincarnation", 3}},
         {"1,234,567ラブ", "999ラブ", "1,000ラブ", "12回", "3回", "1,234回", "2回", "409ラブ", "3回",
          "1.3倍"}},
        // Twelve resets: 1 + 12 x 0.1f = 2.2000000178813934.
        {"texts that are not numbers",
         {{"total_count", "abc"}, {"highest_count", ""}, {"raid_lost_total_count", "nan"}},
         {{"reincarnation", 12}},
         {"0ラブ", "0ラブ", "0ラブ", "0回", "0回", "0回", "0回", "0ラブ", "12回", "2.2倍"}},
        // A damaged negative count: the bonus the production rate gives, none.
        {"a negative prestige count",
         {},
         {{"reincarnation", -100}},
         {"0ラブ", "0ラブ", "0ラブ", "0回", "0回", "0回", "0回", "0ラブ", "-100回", "1.0倍"}},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [key, value] : c.texts) store()->setStringForKey(key, value);
        for (const auto& [key, value] : c.ints) store()->setIntegerForKey(key, value);
        RecordScene* scene = build();
        ASSERT_NE(scene, nullptr);
        for (int row = 1; row <= 10; ++row)
            EXPECT_EQ(statusValue(scene, row), c.rows[row - 1]) << "row " << row;
        // The cases share one store, so each removes its keys again; a left-over total_count would
        // show up in the next case, which expects 0ラブ.
        for (const auto& [key, value] : c.texts) store()->deleteValueForKey(key);
        for (const auto& [key, value] : c.ints) store()->deleteValueForKey(key);
    }
}

TEST_F(RecordPage, StatisticsRowsAreCaptionedAndPlacedInTheirLines) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    engine::ui::Widget* layout = scene->layoutStatus.get();
    ASSERT_NE(layout, nullptr);
    const float width = layout->getContentSize().width;
    std::vector<engine::Label*> captions;
    for (const auto& child : layout->getChildren())
        if (child->getTag() == RecordScene::kCaptionTag)
            captions.push_back(dynamic_cast<engine::Label*>(child.get()));
    // Stops the test before captions[row - 1] could read past the end. The captions are collected
    // in child order, so the loop below also relies on their being added from row 1 to row 10.
    ASSERT_EQ(captions.size(), 10u);
    for (int row = 1; row <= 10; ++row) {
        // Rows go down by 34 points: row 1 is at 326, row 2 at 292 and row 10 at 326 - 306 = 20.
        const float y = 326.f - 34.f * (row - 1);
        engine::Label* caption = captions[row - 1];
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->getString(), setting(scene, {"record", "status", std::to_string(row)}));
        EXPECT_EQ(caption->getPosition(), engine::Vec2(17, y)) << row;
        EXPECT_EQ(caption->getAnchorPoint(), engine::Vec2(0, 0));
        EXPECT_EQ(caption->getLocalZOrder(), 2);
        // The tag is written out as a number here, 9998 for row 1 down to 9989 for row 10, so a
        // change of the numbering shows up in this test.
        engine::Label* value = labelOf(layout, 9999 - row);
        ASSERT_NE(value, nullptr) << row;
        // Anchored at its right edge, a longer value grows to the left and keeps its 15 point
        // margin.
        EXPECT_EQ(value->getPosition(), engine::Vec2(width - 15, y)) << row;
        EXPECT_EQ(value->getAnchorPoint(), engine::Vec2(1, 0));
        EXPECT_EQ(value->getHorizontalAlignment(), engine::TextHAlignment::RIGHT);
        EXPECT_FLOAT_EQ(value->getLineHeight(), Common::getLineHeight(20));
    }
}

// Rows 1 and 2 follow the production tick, rows 5 and 8 a raid on this tab.
TEST_F(RecordPage, LiveRowsFollowTheTickAndTheRaid) {
    store()->setStringForKey("total_count", "1234567");
    store()->setStringForKey("current_count", "1000");
    // The amount starts level with the highest one, so the very first tick has to raise row 2 as
    // well.
    store()->setStringForKey("highest_count", "1000");
    // 20 a second over a tick of 0.05 s makes exactly 1, which is the step expected in rows 1 and
    // 2.
    store()->setStringForKey("fecundity", "20");
    // The next raid 1 s from now.
    store()->setIntegerForKey("raid_schedule", static_cast<int>(kRecordEpoch));
    store()->setIntegerForKey("raid_schedule_time", 1);
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(statusValue(scene, 1), "1,234,567ラブ");
    EXPECT_EQ(statusValue(scene, 2), "1,000ラブ");

    run(0.05);  // one tick: +1 to the amount and the total, a new highest
    EXPECT_EQ(statusValue(scene, 1), "1,234,568ラブ");
    EXPECT_EQ(statusValue(scene, 2), "1,001ラブ");

    EXPECT_EQ(statusValue(scene, 5), "0回");
    // Together with the first tick 1.05 s have passed, just beyond the raid's start at 1 s.
    run(1.0);
    ASSERT_TRUE(store()->getBoolForKey("raid_now", false));
    EXPECT_EQ(statusValue(scene, 5), "1回");
    EXPECT_EQ(statusValue(scene, 8), "0ラブ");
    run(15.0);  // the first attack comes 10.0 to 14.9 s after the start
    // The wait of 15 s covers even the latest first attack at 14.9 s. One attack takes the count
    // from its default of 5 to 4.
    ASSERT_EQ(store()->getIntegerForKey("raid_attack", 5), 4);
    // The expected text is formed from the stored loss, since the amount lost is not fixed in the
    // test. The check after it rules out that both sides are simply zero.
    EXPECT_EQ(statusValue(scene, 8), Common::numberFormat(amount::getInteger("raid_lost_total_count"),
                                                          setting(scene, {"common", "unit"})));
    EXPECT_NE(statusValue(scene, 8), "0ラブ");
}

TEST_F(RecordPage, NotificationsChangeRowsOnlyWhileTheScreenIsCurrent) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    const char* const posts[] = {"updateStatus", "updateHighestStatus", "updateAttackStatus",
                                 "updateLostStatus"};
    const int rows[] = {1, 2, 5, 8};
    // These writes go straight to the store, and the labels keep their old texts until a post is
    // handled.
    store()->setStringForKey("total_count", "5000");
    store()->setStringForKey("highest_count", "6000");
    store()->setIntegerForKey("raid_count", 7);
    store()->setStringForKey("raid_lost_total_count", "8000");

    // Another scene id is current (this one on its way out): nothing moves.
    game()->sceneId = Common::scene_id::home;
    // The observers are still registered at this point, so it is the scene id that must hold the
    // rows back.
    for (const char* post : posts) center()->post(post);
    for (int row : rows)
        EXPECT_TRUE(statusValue(scene, row) == "0ラブ" || statusValue(scene, row) == "0回") << row;

    game()->sceneId = Common::scene_id::record;
    const char* const want[] = {"5,000ラブ", "6,000ラブ", "7回", "8,000ラブ"};
    for (int i = 0; i < 4; ++i) {
        center()->post(posts[i]);
        EXPECT_EQ(statusValue(scene, rows[i]), want[i]) << posts[i];
    }
    // Each post rebuilds its own row only.
    EXPECT_EQ(statusValue(scene, 3), "0ラブ");

    // Once the scene is gone its observers are too.
    engine::Ref<engine::Scene> other = engine::Scene::create();
    director()->replaceScene(other);
    // A step of no time carries out the scene change. The old screen may be destroyed by it, so
    // scene must not be used from here on.
    director()->step(0);
    // The current id is still the one of this screen, so an observer left behind would not be held
    // back by the id and would run on a dead scene. There is nothing to compare; the posts just
    // have to return.
    for (const char* post : posts) center()->post(post);
}

// Missing panels or rows in the layouts leave those parts out.
TEST_F(RecordPage, LayoutsWithoutTheirWidgetsBuildAPageWithoutThem) {
    // The overlays must be written before build() loads the layouts. These two have a root but
    // none of its children.
    overlay("RecordStatus.json", R"({"class":"Layout","name":"RecordStatus"})");
    overlay("RecordComplete.json", R"({"class":"Layout","name":"RecordComplete"})");
    overlay("RecordEnemy.json", R"({"class":"Layout","name":"RecordEnemy","children":[
        {"class":"Layout","name":"layoutEnemy","children":[{"class":"Layout","name":"layoutRaid02"}]}]})");
    overlay("RecordShare.json", "not json");
    // Three raids would fill several rows, but the layout has only layoutRaid02; that row must
    // still get its text although the first one is missing.
    store()->setIntegerForKey("raid_count", 3);
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->layoutStatus);
    EXPECT_FALSE(scene->layoutComplete);
    EXPECT_FALSE(scene->btnNewGame);
    EXPECT_EQ(childText(raidRow(scene, 2), "resultLabel"), "被害なし");
    EXPECT_FLOAT_EQ(scene->scrollMain->getInnerContainerSize().height, 1760);
    game()->sceneId = Common::scene_id::record;
    // The label of row 1 does not exist here, so the handler has to cope with a null one; the tick
    // that follows takes the same path.
    center()->post("updateStatus");
    run(0.1);
}
