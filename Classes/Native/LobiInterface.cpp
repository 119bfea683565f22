/*
 * Hands ranking numbers from the save data to the host activity. sendRanking() turns two saved
 * texts into 64-bit integers and calls Java only once the method has been found; the other two
 * senders make a single direct call.
 */
#include "Native/LobiInterface.h"

#include <cmath>
#include <limits>

#include "Core/Amount.h"
#include "Native/JavaClasses.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/jni/jni.h"

void LobiInterface::presentRanking() {
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "presentRanking", "()V");
}

int64_t LobiInterface::rankingRate(const std::string& fecundityText) {
    // A damaged negative rate ranks as none.
    double rate = amount::readRate(fecundityText);
    // NaN would pass both limit tests below and reach a cast that is undefined for it.
    if (!std::isfinite(rate)) return 0;
    // The factor keeps one decimal place in an integer: 12.34 becomes 123.4 and is sent as 123.
    double product = rate * 10.0;  // may overflow to infinity: saturates below
    // 2^63 is exact as a double; anything at or past it does not fit.
    const double limit = 9223372036854775808.0;
    if (product >= limit) return std::numeric_limits<int64_t>::max();
    if (product <= -limit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(product);
}

int64_t LobiInterface::rankingTaps(const std::string& tapCountText) {
    return amount::readInteger(tapCountText);
}

void LobiInterface::sendRanking() {
    auto* store = engine::UserDefault::getInstance();
    int64_t rate = rankingRate(store->getStringForKey("fecundity", "0.0"));
    int64_t taps = rankingTaps(store->getStringForKey("tap_count", "0"));
    engine::log("LobiSDK:LobiInterface::sendRanking");
    engine::jni::MethodInfo info;
    if (!engine::jni::getStaticMethodInfo(info, javaclasses::hostActivity(), "sendRanking",
                                          "(Ljava/lang/String;Ljava/lang/String;JJ)V"))
        return;
    engine::log("LobiSDK:getJNIStaticMethodInfo");
    engine::log("LobiSDK:CallStaticVoidMethod");
    // The order follows the signature, two keys and then their two numbers; J needs 64-bit values.
    engine::jni::callVoid(info, {"fecundity", "door_tap", rate, taps});
}

void LobiInterface::sendReincarnationRanking() {
    // This count is stored as an integer, not as text like the other two, and is widened to fit
    // the J.
    int64_t count = engine::UserDefault::getInstance()->getIntegerForKey("reincarnation", 0);
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "sendReincarnationRanking",
                                "(Ljava/lang/String;J)V", {"reincarnation", count});
}
