// Unity Ads rewarded video on the Java side. The class forwards to the free
// functions below, which make the Java calls.
#pragma once

namespace Ads {

class Unity {
public:
    static bool canShowVideo();
    static void showRewardedVideo();
};

}  // namespace Ads

bool showCanShowVideoJni();
void showShowRewardedVideoJni();
