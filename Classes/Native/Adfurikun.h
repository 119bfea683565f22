// The Adfurikun ad network on the Java side: interstitials and rewarded video.
// Static calls only; with no Java side present they do nothing and
// canShowVideo() is false.
#pragma once

class Adfurikun {
public:
    static void loadInterstitial();
    static bool canShowVideo();
    static void showRewardedVideo();
};
