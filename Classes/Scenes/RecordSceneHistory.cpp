// The raid panel (the last four raids) and the completion panel.
#include <algorithm>

#include "Core/Amount.h"
#include "Core/FindNode.h"
#include "Scenes/RecordScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"

using engine::ui::Widget;

namespace {

// The fallback given to the store for a missing date. RaidRecord in the header starts with the
// same text, so a change to one has to be made in the other.
const char* const kDefaultDate = "00/00 00:00";
// No more classes than these exist; a larger stored count reads no keys
// beyond them.
constexpr int kMaxClasses = 12;

using find_node::childWidget;

}  // namespace

// The keys carry the raid number padded to two digits: raid 7 reads "raid_datetime_07",
// "raid_lost_count_07" and "beat_off_pattern_07". Each field falls back on its own, so a record
// with only its date missing still shows its loss.
RecordScene::RaidRecord RecordScene::raidRecord(int raid) const {
    RaidRecord record;
    // Shown as stored, in whatever shape: a label never formats it.
    record.date = store->getStringForKey(engine::format("raid_datetime_%02d", raid), kDefaultDate);
    // The loss is kept as text, unlike the pattern below, and is parsed into 64 bits; a missing
    // key is read as "0".
    record.lost =
        amount::readInteger(store->getStringForKey(engine::format("raid_lost_count_%02d", raid), "0"));
    record.pattern = store->getIntegerForKey(engine::format("beat_off_pattern_%02d", raid), 0);
    return record;
}

// The order of the tests matters: a raid stopped by the item shows the item text even when a loss
// is stored with it. A loss of zero or less counts as no damage.
std::string RecordScene::raidResultText(const RaidRecord& record) const {
    if (record.pattern == beatoff_pattern::stopped_by_item) return "防止剤使用";
    if (record.lost > 0) return "-" + numberFormatMeisu(record.lost, settingText({"common", "unit"}));
    return "被害なし";
}

// Fills the rows from the newest raid downwards. Labels are added without taking earlier ones off,
// so this is for a freshly loaded panel; a second call would stack texts.
void RecordScene::setEnemyLabel() {
    const int count = store->getIntegerForKey("raid_count", 0);
    engine::log("raidCount:%d", count);
    if (count < 1) return;
    Widget* list = childWidget(enemyPanel.get(), "layoutEnemy");
    for (int row = 1; row <= 4; ++row) {
        // Newest first; int arithmetic stays in range because count >= 1.
        const int raid = count - (row - 1);
        // With two raids stored, rows 1 and 2 show raids 2 and 1; row 3 works out to raid 0 and
        // ends the loop, leaving the lower rows as the layout has them.
        if (raid < 1) break;
        Widget* line = childWidget(list, engine::format("layoutRaid%02d", row));
        if (!line) {
            engine::log("RecordScene: cocostudio/RecordEnemy.json has no layoutEnemy/layoutRaid%02d", row);
            // Only this row is lost: the raid number is derived from the row, so the rows below
            // still show the right raids.
            continue;
        }
        // The picture is switched on only for rows that have a raid to show.
        if (engine::Node* enemy = line->getChildByName("imgEnemy")) enemy->setVisible(true);

        const RaidRecord record = raidRecord(raid);
        const float width = line->getContentSize().width;
        const bool stopped = record.pattern == beatoff_pattern::stopped_by_item;
        if (stopped)
            if (engine::Node* badge = line->getChildByName("imgBatch")) badge->setVisible(true);
        // The two fixed texts get size 24; a loss, whose number and unit can run longer, gets 18.
        // The test has to match the cases of raidResultText, or a text would be set in the other
        // one's size.
        const int resultSize = stopped || record.lost <= 0 ? 24 : 18;
        engine::Ref<engine::Label> result =
            makeLabel(raidResultText(record), resultSize, {0.5f, 0.5f}, {width * 0.5f, 23},
                      engine::TextHAlignment::CENTER, engine::Color3B::WHITE, width);
        if (result) {
            result->setName("resultLabel");
            line->addChild(result);
        }
        engine::Ref<engine::Label> date =
            makeLabel(record.date, 18, {0.5f, 0.5f}, {width * 0.5f, 53}, engine::TextHAlignment::CENTER,
                      engine::Color3B::WHITE, width);
        if (date) {
            date->setName("dateLabel");
            line->addChild(date);
        }
    }
}

// Adds up the classes in play and writes three columns, each with a title, a value and the limit
// below it. With a stored count of zero the loop does not run and the first and last columns read
// 0.
void RecordScene::setCompleteLabel() {
    Widget* layout = layoutComplete.get();
    if (!layout) {
        engine::log("RecordScene: cocostudio/RecordComplete.json has no layoutComplete");
        return;
    }
    const int classes = store->getIntegerForKey("reincarnation_cnt", 0);
    int64_t levels = 0;
    int64_t items = 0;
    for (int j = 1; j <= std::min(classes, kMaxClasses); ++j) {
        // A class adds its level only when at least one of it is owned; a missing level then
        // counts as 1. Two owned classes at levels 5 and 3 give 8.
        if (store->getIntegerForKey(engine::format("class%02d_count", j), 0) > 0)
            levels += store->getIntegerForKey(engine::format("class%02d_level", j), 1);
        // The item flag is counted whatever the class count is.
        if (store->getBoolForKey(engine::format("class%02d_item", j), false)) ++items;
    }

    const engine::Size size = layout->getContentSize();
    const float w = size.width;
    const float h = size.height;
    struct Column {
        std::string title;
        engine::Vec2 titleAt;
        int64_t value;
        engine::Vec2 valueAt;
        std::string denominator;
        engine::Vec2 denominatorAt;
    };
    // Two limits follow the number of classes: with 3 in play, levels are out of 12 and items out
    // of 3. The count is widened to 64 bits before it is multiplied by 4, so a huge stored number
    // cannot overflow. The middle limit is a text from the settings.
    const Column columns[] = {
        {settingText({"record", "complete", "list"}), engine::Vec2(w / 6 - 10, h * 0.5f + 60), levels,
         engine::Vec2(w / 3 - 90, h * 0.5f - 10), std::to_string(static_cast<int64_t>(classes) * 4),
         engine::Vec2(w / 3 - 85, h * 0.5f - 40)},
        {settingText({"record", "complete", "door"}), engine::Vec2(w * 0.5f, h * 0.5f + 60),
         static_cast<int64_t>(store->getIntegerForKey("fecundity_level", 1)),
         engine::Vec2(w * 0.5f, h * 0.5f - 10), settingText({"record", "limit", "door"}),
         engine::Vec2(w * 0.5f + 10, h * 0.5f - 40)},
        {settingText({"record", "complete", "item"}), engine::Vec2(w * 0.5f + w / 3 + 20, h * 0.5f + 60),
         items, engine::Vec2(w - 105, h * 0.5f - 10), std::to_string(classes),
         engine::Vec2(w - 90, h * 0.5f - 40)},
    };
    for (const Column& column : columns) {
        engine::Ref<engine::Label> title =
            makeLabel(column.title, 30, {0.5f, 0.5f}, column.titleAt, engine::TextHAlignment::CENTER,
                      engine::Color3B::WHITE, w);
        // Anchored at its right edge, so more digits grow to the left, while the limit below is
        // anchored at its left edge and grows to the right.
        engine::Ref<engine::Label> value =
            makeLabel(std::to_string(column.value), 60, {1, 0.5f}, column.valueAt,
                      engine::TextHAlignment::RIGHT, engine::Color3B::WHITE, w / 3);
        engine::Ref<engine::Label> denominator =
            makeLabel("/" + column.denominator, 30, {0, 0.5f}, column.denominatorAt,
                      engine::TextHAlignment::LEFT, engine::Color3B::WHITE, w / 3);
        const std::pair<engine::Label*, const char*> labels[] = {{title.get(), "titleLabel"},
                                                                 {value.get(), "valueLabel"},
                                                                 {denominator.get(), "denominatorLabel"}};
        for (const auto& [label, name] : labels) {
            if (!label) continue;
            label->setName(name);
            // The nine labels share one tag, and each name occurs once per column, so neither of
            // them alone picks out a single label.
            layout->addChild(label, 2, kCaptionTag);
        }
    }
}
