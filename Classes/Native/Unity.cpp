/*
 * Asks the host activity whether a rewarded video is ready, and starts one. No answer counts as
 * not ready; starting does not check readiness itself, so that is left to the caller.
 */
#include "Native/Unity.h"

#include "Native/JavaClasses.h"
#include "engine/base/log.h"
#include "engine/jni/jni.h"

namespace Ads {

bool Unity::canShowVideo() { return showCanShowVideoJni(); }
void Unity::showRewardedVideo() { showShowRewardedVideoJni(); }

}  // namespace Ads

bool showCanShowVideoJni() {
    bool ready = engine::jni::callStaticBoolean(javaclasses::hostActivity(), "showCanShowVideo", "()Z")
                     .value_or(false);
    engine::log("********showCanShowVideoJni [%d] ********", ready ? 1 : 0);
    return ready;
}

void showShowRewardedVideoJni() {
    engine::jni::callStaticVoid(javaclasses::hostActivity(), "showRewardedVideo", "()V");
}
