// The ad dispatcher: for each placement the game uses it picks the ad
// network from the ad-configuration plan (AdPivot) and calls that network's
// bridge. Network ids: 0 none, 1 Adfurikun, 5 Nend (interstitial) or Unity
// Ads (video), 7 and 8 no interstitial and Unity Ads; any other id, -99 (no
// plan) included, Adfurikun for interstitials and Unity Ads for the video.
// The interstitials are loaded once per launch and never shown.
//
// The Nend account's API key (40 hex digits) and spot id (6 digits) are
// settings: environment variables NEND_API_KEY and NEND_SPOT_ID, defaults
// kDefaultNendApiKey and kDefaultNendSpotId; setNendAccount() overrides them.
// Game thread only.
#pragma once

#include <string>

namespace Ads {

class AdManager {
public:
    static const char* const kDefaultNendApiKey;
    static const char* const kDefaultNendSpotId;

    // Every slot of ad type "3".
    static void loadInterstitialAd();
    // Ad type "5", slot 0.
    static bool canShowVideoAd();
    static void showVideoAd();
    // Only logs: the networks reload their videos themselves.
    static void loadVideoAd();

    static void setNendAccount(const std::string& apiKey, const std::string& spotId);
    static std::string nendApiKey();
    static std::string nendSpotId();

    AdManager() = delete;
};

}  // namespace Ads
