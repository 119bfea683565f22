// The production rate, prices of girls, counts over classes and payments.
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "Core/PointManager.h"
#include "common_fixture.h"

namespace {

using engine::Value;
using engine::ValueMap;

// Class 1 makes 100 a second and costs 100 first; levels 2 to 4 multiply
// by 2, 3, 5; the class item by 1.5; boosts 1 to 3 by 2, 3, 5.
ValueMap economySettings(bool withFactors = true) {
    // The layout is the one the layer reads: classes by number as text, with the first price as a
    // string under "1" and "release".
    ValueMap classes;
    classes["1"] = ValueMap{{"fecundity", Value(100)}, {"1", ValueMap{{"release", Value("100")}}}};
    classes["2"] = ValueMap{{"fecundity", Value(1000000)}, {"1", ValueMap{{"release", Value("5000")}}}};
    ValueMap item;
    if (withFactors) {
        // Level 1 has no entry and counts as 1. Without factors this table and the whole item map
        // stay empty, which is how the missing-factor case is built.
        classes["mag"] = ValueMap{{"2", Value(2)}, {"3", Value(3)}, {"4", Value(5)}};
        item["class"] = ValueMap{{"mag", Value(1.5)}};
        item["boost"] = ValueMap{{"1", ValueMap{{"effect_mag", Value(2.0)}}},
                                 {"2", ValueMap{{"effect_mag", Value(3.0)}}},
                                 {"3", ValueMap{{"effect_mag", Value(5.0)}}}};
    }
    return ValueMap{{"classes", Value(classes)}, {"item", Value(item)}};
}

// The scene is started once, then its settings are swapped for small round numbers, so that the
// results can be worked out by hand. Each test writes counts and levels to the store, calls one
// method on the layer, and compares its return value or the text it stored.
class EconomyTest : public CommonFixture {
protected:
    void SetUp() override {
        CommonFixture::SetUp();
        layer_ = runScene(Common::scene_id::launch);
        // The methods read the settings when they are called, so the swap works without restarting
        // the scene.
        layer_->settings = economySettings();
    }
    std::string rate() { return store()->getStringForKey("fecundity"); }
    TestLayer* layer_ = nullptr;
};

// setup writes into an empty save, and expected is the exact stored text with its six decimals.
struct RateCase {
    const char* name;
    std::function<void(engine::UserDefault*)> setup;
    bool withFactors;
    const char* expected;
};

TEST_F(EconomyTest, ProductionRateTable) {
    const std::vector<RateCase> cases = {
        {"no girls", [](engine::UserDefault* s) { s->setIntegerForKey("fecundity_level", 7); }, true,
         "0.000000"},
        // 1.3 enters as the single-precision 1.2999999523162842.
        {"production level 2",
         [](engine::UserDefault* s) {
             // 100 x 1.2999999523 = 129.99999523, which rounds to 129.999995; with a double 1.3 it
             // would be 130.000000.
             s->setIntegerForKey("class01_count", 1);
             s->setIntegerForKey("fecundity_level", 2);
         },
         true, "129.999995"},
        // 3 x 0.1f + 1 = 1.3000000044703484.
        {"prestige 3",
         [](engine::UserDefault* s) {
             // The million of class 2 lifts the tiny single-precision excess into the six
             // decimals, where the text can show it.
             s->setIntegerForKey("class02_count", 1);
             s->setIntegerForKey("reincarnation", 3);
         },
         true, "1300000.004470"},
        {"production level 8",
         [](engine::UserDefault* s) {
             // Level 8 lies past the last step and gives the factor 2, as does level 0 in the next
             // case.
             s->setIntegerForKey("class01_count", 1);
             s->setIntegerForKey("fecundity_level", 8);
         },
         true, "200.000000"},
        {"production level 0",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("class01_count", 1);
             s->setIntegerForKey("fecundity_level", 0);
         },
         true, "200.000000"},
        {"every factor",
         [](engine::UserDefault* s) {
             // 2 girls x 100 = 200, times 3 for level 3 = 600, times 1.5 for the item = 900, times
             // 1.5 for production level 4 = 1350, times 5 for boost 3 = 6750.
             s->setIntegerForKey("class01_count", 2);
             s->setIntegerForKey("class01_level", 3);
             s->setBoolForKey("class01_item", true);
             s->setIntegerForKey("fecundity_level", 4);
             s->setIntegerForKey("is_boost", 3);
         },
         true, "6750.000000"},
        // A factor the data lacks counts as 1, never 0.
        {"missing factors",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("class01_count", 1);
             s->setIntegerForKey("class01_level", 3);
             s->setBoolForKey("class01_item", true);
             s->setIntegerForKey("is_boost", 99);
         },
         false, "100.000000"},
        {"unknown boost id",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("class01_count", 1);
             s->setIntegerForKey("is_boost", 42);
         },
         true, "100.000000"},
        // Damaged saves: a negative count owns nothing, a negative prestige
        // count gives no bonus; the rate never turns negative.
        {"negative prestige count",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("class01_count", 4);
             s->setIntegerForKey("reincarnation", -100);
         },
         true, "400.000000"},
        {"prestige count INT_MIN",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("class01_count", 1);
             s->setIntegerForKey("reincarnation", INT_MIN);
         },
         true, "100.000000"},
        {"negative class count beside a positive one",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("class01_count", 1);
             // Taken as it stands, -1 x 1000000 would outweigh the 100 of class 1 and give
             // -999900.
             s->setIntegerForKey("class02_count", -1);
         },
         true, "100.000000"},
        {"only a negative class count",
         [](engine::UserDefault* s) {
             s->setIntegerForKey("class02_count", INT_MIN);
             s->setIntegerForKey("class02_level", 4);
         },
         true, "0.000000"},
    };
    for (const RateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The instance goes before its files, so that the next store() begins with an empty save.
        // Otherwise counts from one case would enter the rate of the next.
        engine::UserDefault::destroyInstance();
        std::filesystem::remove_all(dir_ / "save");
        std::filesystem::create_directories(dir_ / "save");
        // The layer still points to the destroyed instance and would write through a dead pointer.
        layer_->store = store();
        layer_->settings = economySettings(c.withFactors);
        c.setup(store());
        layer_->updateFecundity();
        EXPECT_EQ(rate(), c.expected);
        // Written durably.
        engine::UserDefault::destroyInstance();
        // The instance was rebuilt, so this value can only have come from the file.
        EXPECT_EQ(store()->getStringForKey("fecundity"), c.expected);
    }
    // The last pass destroyed the instance once more; the layer gets the current one before the
    // fixture is torn down.
    layer_->store = store();
}

TEST_F(EconomyTest, ANegativeFactorInTheDataNeverMakesANegativeRate) {
    // The maps are taken out as copies, so the change has to be written back level by level, first
    // into classes and then into the settings.
    ValueMap classes = layer_->settings["classes"].asValueMap();
    ValueMap first = classes["1"].asValueMap();
    first["fecundity"] = Value(-100);
    classes["1"] = Value(first);
    layer_->settings["classes"] = Value(classes);
    store()->setIntegerForKey("class01_count", 1);
    layer_->updateFecundity();
    EXPECT_EQ(rate(), "0.000000");
}

TEST_F(EconomyTest, ProductionLevelFactors) {
    EXPECT_EQ(Common::productionLevelFactor(1), 1.0);
    // Compared exactly: this is the single-precision 1.3 widened to double, so computing it in
    // double would change stored rates.
    EXPECT_EQ(Common::productionLevelFactor(2), 1.2999999523162842);
    EXPECT_EQ(Common::productionLevelFactor(7), static_cast<double>(1.9f));
    EXPECT_EQ(Common::productionLevelFactor(8), 2.0);
    EXPECT_EQ(Common::productionLevelFactor(-1), 2.0);
    EXPECT_EQ(Common::prestigeFactor(0), 1.0);
    EXPECT_EQ(Common::prestigeFactor(3), 1.3000000044703484);
    EXPECT_EQ(Common::prestigeFactor(-100), 1.0);
}

// The price is 100 x 1.15^owned with the fraction cut. One girl gives 114, because the product
// falls just short of 115; two give 132.25, so 132; four give 174.9, so 174.
TEST_F(EconomyTest, PricesGrowBy115PerGirl) {
    const int64_t expected[] = {100, 114, 132, 152, 174, 201};
    for (int owned = 0; owned <= 5; ++owned) {
        store()->setIntegerForKey("class01_count", owned);
        EXPECT_EQ(layer_->getRelease(1), expected[owned]) << owned << " girls";
    }
}

TEST_F(EconomyTest, PriceSaturatesAtTheLargest64BitValue) {
    store()->setIntegerForKey("class01_count", 400);  // 100 x 1.15^400 is about 2e26
    // Converting a floating-point value beyond the 64-bit range to an integer is undefined in C++,
    // so the limit has to apply before the conversion.
    EXPECT_EQ(layer_->getRelease(1), INT64_MAX);
    store()->setIntegerForKey("class01_count", INT_MAX);  // the factor reaches infinity
    EXPECT_EQ(layer_->getRelease(1), INT64_MAX);
    // A class without a price in the data is free, even then.
    EXPECT_EQ(layer_->getRelease(5), 0);
}

TEST_F(EconomyTest, CountsOverTheClassesInPlay) {
    EXPECT_EQ(layer_->getReleaseClass(), 0);
    EXPECT_EQ(layer_->getReleaseCount(), 0);
    store()->setIntegerForKey("class01_count", 3);
    store()->setIntegerForKey("class04_count", 1);
    store()->setIntegerForKey("class04_level", 3);
    store()->setIntegerForKey("class07_level", 4);  // no girls: not counted
    EXPECT_EQ(layer_->getReleaseClass(), 2);
    // Class 1 has no stored level and counts as 1, class 4 adds its 3; the number of girls matters
    // only in being above 0.
    EXPECT_EQ(layer_->getReleaseCount(), 1 + 3);
    // Damaged levels: the sum stops at the int limits.
    store()->setIntegerForKey("class01_level", INT_MAX);
    // INT_MAX + 3 would overflow a signed int, which C++ leaves undefined; the sum is held at the
    // limit instead.
    EXPECT_EQ(layer_->getReleaseCount(), INT_MAX);
    store()->setIntegerForKey("class01_level", INT_MIN);
    store()->setIntegerForKey("class04_level", -3);
    EXPECT_EQ(layer_->getReleaseCount(), INT_MIN);
}

TEST_F(EconomyTest, PayingLove) {
    store()->setStringForKey("current_count", "500");
    EXPECT_FALSE(layer_->subtractCurrentCount(501));
    // Still "500" and not "500.000000", so a refused payment does not even rewrite the amount.
    EXPECT_EQ(store()->getStringForKey("current_count"), "500");
    // A negative amount would add love.
    EXPECT_FALSE(layer_->subtractCurrentCount(-10));
    EXPECT_EQ(store()->getStringForKey("current_count"), "500");
    EXPECT_TRUE(layer_->subtractCurrentCount(500));
    EXPECT_EQ(store()->getStringForKey("current_count"), "0.000000");
    // A price of 0 can be paid from an empty balance.
    EXPECT_TRUE(layer_->subtractCurrentCount(0));
}

TEST_F(EconomyTest, PayingPointsFlushesPointsAndPurchaseTogether) {
    common::PointManager::setPoint(30);
    bool wrote = false;
    // The purchase's own writes are passed in, so that payPoints can place them before its single
    // flush and leave them out when it refuses.
    auto writes = [&] {
        wrote = true;
        store()->setIntegerForKey("boost01_count", 1);
    };
    EXPECT_FALSE(layer_->payPoints(31, writes));
    EXPECT_FALSE(layer_->payPoints(-1, writes));
    EXPECT_FALSE(wrote);
    EXPECT_EQ(common::PointManager::getPoint(), 30);

    const int64_t flushes = store()->flushCount();
    EXPECT_TRUE(layer_->payPoints(30, writes));
    EXPECT_TRUE(wrote);
    // Two flushes would leave a moment in which the points are gone and the purchase is not yet on
    // disk.
    EXPECT_EQ(store()->flushCount(), flushes + 1);
    // Both survive a crash right after: they were in the one flush.
    engine::UserDefault::destroyInstance();
    // Read from the file by a new instance, so values held only in memory would be missing here.
    EXPECT_EQ(common::PointManager::getPoint(), 0);
    EXPECT_EQ(store()->getIntegerForKey("boost01_count"), 1);
}

}  // namespace
