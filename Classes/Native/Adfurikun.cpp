/*
 * Each member makes one static call without arguments on the host activity class, so nothing is
 * remembered between calls and readiness is asked anew each time.
 */
#include "Native/Adfurikun.h"

#include "Native/JavaClasses.h"
#include "engine/base/log.h"
#include "engine/jni/jni.h"

void Adfurikun::loadInterstitial() {
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "loadIntersAd", "()V");
}

bool Adfurikun::canShowVideo() {
    // No answer from Java counts as no video ready.
    bool ready =
        engine::jni::callStaticBoolean(javaclasses::hostActivity(), "showCanShowVideoAdfurikun", "()Z")
            .value_or(false);
    engine::log("********showCanShowVideoJni [%d] ********", ready ? 1 : 0);
    return ready;
}

void Adfurikun::showRewardedVideo() {
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "showRewardedVideoAdfurikun", "()V");
}
