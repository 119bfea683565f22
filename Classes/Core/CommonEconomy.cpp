// The economy's formulas: the production rate, the price of the next girl,
// the counts over the classes in play, and payments in love and points.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "Core/Amount.h"
#include "Core/Common.h"
#include "Core/CounterStore.h"
#include "Core/PointManager.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"

namespace {

// Builds a stored key with the class number padded to two digits: "class%02d_count" and 3 give
// "class03_count". The padding is part of the key, so other code must use the same pattern to
// reach the same value.
std::string classKey(const char* pattern, int classId) { return engine::format(pattern, classId); }

// A factor of the game data; one that is missing (or not a number) counts
// as 1, so a gap in the data never wipes the production out.
double factorOrOne(const engine::ValueMap& settings, std::initializer_list<std::string> path) {
    // A stored 0 is a real factor and stays 0; the fallback applies by the type of the value, not
    // by its size.
    const engine::Value& v = engine::lookup(settings, path);
    switch (v.getType()) {
        case engine::Value::Type::INTEGER:
        case engine::Value::Type::DOUBLE:
        case engine::Value::Type::STRING:
            return v.asDouble();
        default:
            return 1.0;
    }
}

}  // namespace

// Gives the factor for the production level: a table for 1 to 7, and 2.0 for any other number.
// 1.3f widened to double is slightly below 1.3, so plain double literals would shift the resulting
// rate a little.
double Common::productionLevelFactor(int level) {
    // Single-precision constants in double arithmetic, as the data was tuned.
    switch (level) {
        case 1:
            return 1.0;
        case 2:
            return static_cast<double>(1.3f);
        case 3:
            return static_cast<double>(1.4f);
        case 4:
            return 1.5;
        case 5:
            return static_cast<double>(1.7f);
        case 6:
            return static_cast<double>(1.8f);
        case 7:
            return static_cast<double>(1.9f);
        default:
            return 2.0;
    }
}

double Common::prestigeFactor(int reincarnation) {
    return std::max(reincarnation, 0) * static_cast<double>(0.1f) + 1.0;
}

void Common::updateFecundity() {
    double sum = 0.0;
    for (int n = 1; n <= 12; ++n) {
        // A damaged negative count owns no girls; it must not cancel the others'.
        const int count = std::max(store->getIntegerForKey(classKey("class%02d_count", n), 0), 0);
        const int level = store->getIntegerForKey(classKey("class%02d_level", n), 1);
        const bool item = store->getBoolForKey(classKey("class%02d_item", n), false);
        const std::string id = std::to_string(n);
        const double base = engine::lookup(settings, {"classes", id, "fecundity"}).asDouble();
        const double levelMag =
            level >= 2 ? factorOrOne(settings, {"classes", "mag", std::to_string(level)}) : 1.0;
        const double itemMag = item ? factorOrOne(settings, {"item", "class", "mag"}) : 1.0;
        sum += itemMag * (levelMag * (static_cast<double>(count) * base));
    }
    const double levelFactor = productionLevelFactor(store->getIntegerForKey("fecundity_level", 1));
    const double prestige = prestigeFactor(store->getIntegerForKey("reincarnation", 0));
    const int boost = store->getIntegerForKey("is_boost", 0);
    const double boostMag =
        boost != 0 ? factorOrOne(settings, {"item", "boost", std::to_string(boost), "effect_mag"}) : 1.0;
    double rate = ((sum * levelFactor) * prestige) * boostMag;
    // Whatever the inputs, the rate is a number of love made, never taken.
    if (!(rate > 0)) rate = 0.0;
    if (std::isinf(rate)) rate = DBL_MAX;
    amount::setNumber("fecundity", rate);
    store->flush();
}

// The price grows by 15 % for each one owned and is cut to a whole number: base 100 with 2 owned
// gives 100 * 1.3225, so 132.
int64_t Common::getRelease(int classId) {
    const int owned = store->getIntegerForKey(classKey("class%02d_count", classId), 0);
    const int64_t base = engine::parseIntegerPrefix(
        engine::lookup(settings, {"classes", std::to_string(classId), "1", "release"}).asString());
    double m = 1.0;
    // Once m is infinite, further steps change nothing, so a huge count does not keep the loop
    // running.
    for (int i = 0; i < owned && !std::isinf(m); ++i) m *= 1.15;
    const double price = static_cast<double>(base) * m;
    // 2^63 is the first double beyond the range; nan (0 x inf) is free.
    if (std::isnan(price)) return 0;
    // Converting a double outside the range of int64_t is undefined in C++, so such prices are
    // clamped before the cast.
    if (price >= 9223372036854775808.0) return INT64_MAX;
    if (price <= -9223372036854775808.0) return INT64_MIN;
    return static_cast<int64_t>(price);
}

// Counts the classes with at least one owned, so the result lies between 0 and 12.
int Common::getReleaseClass() {
    int classes = 0;
    for (int n = 1; n <= 12; ++n)
        if (store->getIntegerForKey(classKey("class%02d_count", n), 0) > 0) ++classes;
    return classes;
}

// Adds up the levels of owned classes; a level stored for a class with count 0 is ignored. Owning
// class 1 at level 3 and class 2 at level 1 gives 4. The sum saturates instead of overflowing.
int Common::getReleaseCount() {
    int levels = 0;
    for (int n = 1; n <= 12; ++n)
        if (store->getIntegerForKey(classKey("class%02d_count", n), 0) > 0)
            levels =
                common::saturatingAdd(levels, store->getIntegerForKey(classKey("class%02d_level", n), 1));
    return levels;
}

// Pays in love if there is enough, and returns false with the balance unchanged if not.
bool Common::subtractCurrentCount(long long amountToPay) {
    // A negative payment would add love.
    if (amountToPay < 0) {
        engine::log("subtractCurrentCount: refused a negative amount %lld", amountToPay);
        return false;
    }
    const double current = amount::getNumber("current_count");
    const double left = current - static_cast<double>(amountToPay);
    // Paying down to exactly 0 is allowed.
    if (left < 0) return false;
    amount::setNumber("current_count", left);
    store->flush();
    return true;
}

// Pays in points. The balance is checked first, so writes runs only when the price is covered;
// after false, nothing has been stored.
bool Common::payPoints(int price, const std::function<void()>& writes) {
    if (price < 0) {
        engine::log("payPoints: refused a negative price %d", price);
        return false;
    }
    const int balance = common::PointManager::getPoint();
    if (balance < price) {
        engine::log("payPoints: %d points are too little for %d", balance, price);
        return false;
    }
    store->setIntegerForKey(common::CounterStore::keyFor("point"), balance - price);
    // The purchase is written between the deduction and the flush, so one flush covers both the
    // price and what it bought.
    if (writes) writes();
    store->flush();
    return true;
}
