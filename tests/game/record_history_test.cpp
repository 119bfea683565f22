// The records screen's raid panel (the last four raids) and completion panel.
#include <climits>

#include "record_fixture.h"

namespace {

// Every test starts from the empty store of SetUp, writes its records with storeRaid() or own(),
// then calls build(), which makes a fresh screen from the store. The store lasts for the whole
// test, so a loop over cases must overwrite whatever the previous case left behind.
class RecordHistory : public RecordFixture {
protected:
    // The number is padded to at least two digits, so raid 3 goes under raid_datetime_03 and raid
    // 100 under raid_datetime_100. The loss is written as text because the cases need fractions
    // and unreadable values.
    static void storeRaid(int n, const std::string& date, const std::string& lost, int pattern) {
        store()->setStringForKey(engine::format("raid_datetime_%02d", n), date);
        store()->setStringForKey(engine::format("raid_lost_count_%02d", n), lost);
        store()->setIntegerForKey(engine::format("beat_off_pattern_%02d", n), pattern);
    }
    // Level and item are written even when count is 0, which lets a case describe a class that has
    // an item but no girl.
    static void own(int klass, int count, int level, bool item = false) {
        store()->setIntegerForKey(engine::format("class%02d_count", klass), count);
        store()->setIntegerForKey(engine::format("class%02d_level", klass), level);
        store()->setBoolForKey(engine::format("class%02d_item", klass), item);
    }
    // Whether a row shows a raid: its mould picture and labels.
    static bool rowShown(engine::ui::Widget* row) {
        // childVisible() is false for a null row, and the short circuit then keeps the two lookups
        // after it from using that pointer. A row with just some of the three parts counts as not
        // shown.
        return childVisible(row, "imgEnemy") && row->getChildByName("resultLabel") &&
               row->getChildByName("dateLabel");
    }
};

}  // namespace

// With no raid_count stored the four rows still exist, but their pictures stay hidden and the two
// labels are not created at all, which is different from labels with empty text.
TEST_F(RecordHistory, NoRaidLeavesEveryRowAsLaidOut) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    for (int row = 1; row <= 4; ++row) {
        engine::ui::Widget* line = raidRow(scene, row);
        ASSERT_NE(line, nullptr) << row;
        EXPECT_FALSE(childVisible(line, "imgEnemy")) << row;
        EXPECT_FALSE(childVisible(line, "imgBatch")) << row;
        EXPECT_EQ(line->getChildByName("resultLabel"), nullptr) << row;
        EXPECT_EQ(line->getChildByName("dateLabel"), nullptr) << row;
    }
}

// Newest first; rows below the first raid keep the layout's look.
TEST_F(RecordHistory, RowsShowTheNewestRaidsFirst) {
    struct Case {
        int count;
        std::vector<int> shown;  // raid shown in rows 1 to 4, 0 none
    };
    // Row r shows raid count - r + 1, and a result below 1 means no raid. With a count of 9, row 1
    // gives 9 and row 4 gives 6; with a count of 2, row 3 gives 0 and stays as laid out.
    const Case cases[] = {{1, {1, 0, 0, 0}}, {2, {2, 1, 0, 0}}, {4, {4, 3, 2, 1}}, {9, {9, 8, 7, 6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        store()->setIntegerForKey("raid_count", c.count);
        // The raid number is used as the day, so the date text alone tells which raid a row took.
        // Raids left by a smaller case are rewritten with the same values.
        for (int n = 1; n <= c.count; ++n) storeRaid(n, engine::format("01/%02d 12:00", n), "0", 1);
        RecordScene* scene = build();
        ASSERT_NE(scene, nullptr);
        for (int row = 1; row <= 4; ++row) {
            engine::ui::Widget* line = raidRow(scene, row);
            ASSERT_NE(line, nullptr);
            const int raid = c.shown[row - 1];
            // Checked for empty rows too, so a raid drawn in a row that should have none fails
            // here.
            EXPECT_EQ(rowShown(line), raid != 0) << "row " << row;
            if (raid) {
                EXPECT_EQ(childText(line, "dateLabel"), engine::format("01/%02d 12:00", raid)) << row;
            }
        }
    }
}

// The pattern is looked at first: 2 gives the item text and the badge. Other patterns drop the
// fraction of the loss, and what is left decides between the no-damage text and a minus sign with
// the shortened amount.
TEST_F(RecordHistory, ResultTextsFollowPatternAndLoss) {
    struct Case {
        const char* lost;
        int pattern;
        const char* text;
        int size;  // font size: scale = size / 40
        bool badge;
    };
    // The shortened form keeps just the largest unit and cuts the rest: 12345 / 10000 gives 1万,
    // and 123456789 / 100000000 gives 1億. Patterns 0, 1 and 3 all follow the loss, and a negative
    // loss reads as no damage.
    const Case cases[] = {
        {"500.000000", 2, "防止剤使用", 24, true},  // a defence item, whatever the loss
        {"0", 2, "防止剤使用", 24, true},           {"0", 1, "被害なし", 24, false},
        {"0.900000", 1, "被害なし", 24, false},      // below one whole love
        {"12345.000000", 1, "-1万ラブ", 18, false},  // myriad form
        {"100.000001", 3, "-100ラブ", 18, false},   {"123456789", 0, "-1億ラブ", 18, false},
        {"-50", 1, "被害なし", 24, false},
    };
    // The count stays 1 for all cases, so each one overwrites record 1 and finds it again in row
    // 1.
    store()->setIntegerForKey("raid_count", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lost) + " / " + std::to_string(c.pattern));
        storeRaid(1, "12/31 23:59", c.lost, c.pattern);
        RecordScene* scene = build();
        ASSERT_NE(scene, nullptr);
        engine::ui::Widget* line = raidRow(scene, 1);
        ASSERT_NE(line, nullptr);
        auto* result = line->getChildByName<engine::Label>("resultLabel");
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getString(), c.text);
        EXPECT_FLOAT_EQ(result->getScale(), c.size / 40.f);
        EXPECT_EQ(childVisible(line, "imgBatch"), c.badge);
        // The horizontal centre is taken from the row itself, so a wider row in the layout moves
        // the expectation with it. The heights 23 and 53 are fixed.
        const float width = line->getContentSize().width;
        EXPECT_EQ(result->getPosition(), engine::Vec2(width * 0.5f, 23));
        auto* date = line->getChildByName<engine::Label>("dateLabel");
        ASSERT_NE(date, nullptr);
        EXPECT_EQ(date->getString(), "12/31 23:59");
        EXPECT_EQ(date->getPosition(), engine::Vec2(width * 0.5f, 53));
        EXPECT_FLOAT_EQ(date->getScale(), 18 / 40.f);
    }
}

// A record that is not stored shows its defaults; a date stored in a shape no
// writer makes is shown as it is stored (never formatted); an unreadable loss
// counts as none.
TEST_F(RecordHistory, MissingOrMalformedRecordsShowTheirDefaults) {
    // With a count of 4, rows 1 to 4 show raids 4 to 1, so the records below are written in the
    // order of the rows.
    store()->setIntegerForKey("raid_count", 4);
    // Raid 4: nothing stored.
    store()->setStringForKey("raid_datetime_03", "");
    store()->setStringForKey("raid_lost_count_03", "lots");
    // Text under a key that is read as an integer. It must not come out as 2, or the row would
    // show the item text and the badge.
    store()->setStringForKey("beat_off_pattern_03", "two");
    // The percent signs would be consumed if this text were ever used as a format string, so an
    // unchanged date proves it is passed as plain data.
    store()->setStringForKey("raid_datetime_02", "%s%n 99/99");
    // Number parsers commonly accept this word as infinity, yet the row must show no damage
    // instead of a huge loss.
    store()->setStringForKey("raid_lost_count_02", "inf");
    store()->setStringForKey("raid_datetime_01", "1/1 1:1");
    store()->setStringForKey("raid_lost_count_01", "99999999999999999999999");  // saturates
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    // Newest first: raids 4, 3 and 2.
    const char* dates[] = {"00/00 00:00", "", "%s%n 99/99"};
    // Row 4 is left out of the loop because its loss is a real, very large number with a text of
    // its own.
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        engine::ui::Widget* line = raidRow(scene, row);
        ASSERT_TRUE(rowShown(line));
        // The stored empty date of raid 3 stays empty. The 00/00 default belongs to raid 4, whose
        // key does not exist.
        EXPECT_EQ(childText(line, "dateLabel"), dates[row - 1]);
        EXPECT_EQ(childText(line, "resultLabel"), "被害なし");
        EXPECT_FALSE(childVisible(line, "imgBatch"));
    }
    // About 1e23 is far above INT64_MAX, about 9.2e18, so the expected text is made by formatting
    // INT64_MAX with the unit from the settings.
    EXPECT_EQ(childText(raidRow(scene, 4), "dateLabel"), "1/1 1:1");
    EXPECT_EQ(childText(raidRow(scene, 4), "resultLabel"),
              "-" + Common::numberFormatMeisu(INT64_MAX, setting(scene, {"common", "unit"})));
}

// Two digits are a minimum width, not a limit: raid 100 must be read from keys ending in 100 while
// raid 99 keeps two digits. Both sides of the step are checked in one screen, where 100 - 1 puts
// raid 99 in row 2.
TEST_F(RecordHistory, RaidNumbersAboveNinetyNineUseThreeDigits) {
    store()->setIntegerForKey("raid_count", 100);
    storeRaid(100, "03/04 05:06", "0", 2);
    storeRaid(99, "03/04 05:00", "20000", 1);
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(childText(raidRow(scene, 1), "dateLabel"), "03/04 05:06");
    EXPECT_EQ(childText(raidRow(scene, 1), "resultLabel"), "防止剤使用");
    EXPECT_EQ(childText(raidRow(scene, 2), "dateLabel"), "03/04 05:00");
    EXPECT_EQ(childText(raidRow(scene, 2), "resultLabel"), "-2万ラブ");
}

// Column 1: the levels of owned classes over four per class; column 2: the
// production level over record.limit.door; column 3: class items, owned
// girls or not, over the classes in play.
TEST_F(RecordHistory, CompletionCountsTheClassesInPlay) {
    struct Case {
        const char* name;
        int classes;
        std::vector<std::tuple<int, int, int, bool>> owned;  // class, count, level, item
        int productionLevel;
        std::vector<std::string> values, denominators;
    };
    // In the second case the levels of owned classes give 4 + 2 + 1 = 7; class 7 has no girl, so
    // its level 3 is left out, but its item still counts with that of class 1. In the last case 4
    // x 2147483647 = 8589934588 does not fit in 32 bits.
    const Case cases[] = {
        {"a new game", 8, {}, 1, {"0", "1", "0"}, {"/32", "/8", "/8"}},
        {"three girls, two items",
         8,
         {{1, 3, 4, true}, {2, 1, 2, false}, {5, 10, 1, false}, {7, 0, 3, true}},
         5,
         {"7", "5", "2"},
         {"/32", "/8", "/8"}},
        // Classes past the count in play are not counted.
        {"after resets", 10, {{10, 1, 4, true}, {11, 5, 4, true}}, 8, {"4", "8", "1"}, {"/40", "/8", "/10"}},
        {"no classes", 0, {{1, 1, 4, true}}, 1, {"0", "1", "0"}, {"/0", "/8", "/0"}},
        // A count beyond any real one: no key past class 12 is read, no overflow.
        {"a broken count",
         INT_MAX,
         {{12, 1, 3, true}},
         1,
         {"3", "1", "1"},
         {"/8589934588", "/8", "/2147483647"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All twelve classes go back to unowned first, so girls and items of the previous case
        // cannot add to this one.
        for (int j = 1; j <= 12; ++j) own(j, 0, 1, false);
        for (const auto& [klass, count, level, item] : c.owned) own(klass, count, level, item);
        store()->setIntegerForKey("reincarnation_cnt", c.classes);
        store()->setIntegerForKey("fecundity_level", c.productionLevel);
        RecordScene* scene = build();
        ASSERT_NE(scene, nullptr);
        // The texts come back in the order the labels were added, so the position in the list
        // stands for the column.
        EXPECT_EQ(completeTexts(scene, "valueLabel"), c.values);
        EXPECT_EQ(completeTexts(scene, "denominatorLabel"), c.denominators);
        // The cases spell the production limit as /8; this ties that literal to the settings, so a
        // changed limit is reported here by name.
        EXPECT_EQ(c.denominators[1], "/" + setting(scene, {"record", "limit", "door"}));
        const std::vector<std::string> titles = {setting(scene, {"record", "complete", "list"}),
                                                 setting(scene, {"record", "complete", "door"}),
                                                 setting(scene, {"record", "complete", "item"})};
        EXPECT_EQ(completeTexts(scene, "titleLabel"), titles);
    }
}

TEST_F(RecordHistory, CompletionLabelsSitInTheirColumns) {
    RecordScene* scene = build();
    ASSERT_NE(scene, nullptr);
    engine::ui::Widget* layout = scene->layoutComplete.get();
    ASSERT_NE(layout, nullptr);
    const float w = layout->getContentSize().width, h = layout->getContentSize().height;
    // Three labels per column in the order title, value, denominator. The value is anchored at its
    // right edge and the denominator at its left, so they grow away from each other: in column 1
    // they meet at w/3 - 90 and w/3 - 85, 5 points apart.
    const engine::Vec2 want[] = {
        {w / 6 - 10, h * 0.5f + 60},
        {w / 3 - 90, h * 0.5f - 10},
        {w / 3 - 85, h * 0.5f - 40},
        {w * 0.5f, h * 0.5f + 60},
        {w * 0.5f, h * 0.5f - 10},
        {w * 0.5f + 10, h * 0.5f - 40},
        {w * 0.5f + w / 3 + 20, h * 0.5f + 60},
        {w - 105, h * 0.5f - 10},
        {w - 90, h * 0.5f - 40},
    };
    const float scales[] = {30 / 40.f, 60 / 40.f, 30 / 40.f};
    const engine::Vec2 anchors[] = {{0.5f, 0.5f}, {1, 0.5f}, {0, 0.5f}};
    size_t i = 0;
    for (const auto& child : layout->getChildren()) {
        auto* label = dynamic_cast<engine::Label*>(child.get());
        // Other children of the layout are passed over without raising i, so i counts labels alone
        // and i % 3 picks the kind of label.
        if (!label) continue;
        // Stops before a tenth label would index past the end of want.
        ASSERT_LT(i, 9u);
        EXPECT_EQ(label->getTag(), RecordScene::kCaptionTag);
        EXPECT_EQ(label->getLocalZOrder(), 2);
        EXPECT_EQ(label->getPosition(), want[i]) << i;
        EXPECT_FLOAT_EQ(label->getScale(), scales[i % 3]) << i;
        EXPECT_EQ(label->getAnchorPoint(), anchors[i % 3]) << i;
        ++i;
    }
    // The loop cannot notice labels that were not created, so the total is checked as well.
    EXPECT_EQ(i, 9u);
}
