/*
 * Routes ad calls to the network bridges by the id that AdPivot holds at the moment of the call.
 * Interstitials go through all slots of their type, while the video calls look at slot 0 only. The
 * Nend settings are likewise read at each use, so an override takes effect from the next load.
 */
#include "Native/AdManager.h"

#include <cstdlib>

#include "Native/AdPivot.h"
#include "Native/Adfurikun.h"
#include "Native/NendInterstitialModule.h"
#include "Native/Unity.h"
#include "engine/base/log.h"

namespace Ads {

const char* const AdManager::kDefaultNendApiKey = "0123456789abcdef0123456789abcdef01234567";
const char* const AdManager::kDefaultNendSpotId = "000000";

namespace {

const char* const kInterstitial = "3";
const char* const kVideo = "5";

// Once overridden is true both texts are used as they are, even when empty.
struct NendAccount {
    bool overridden = false;
    std::string apiKey;
    std::string spotId;
};

NendAccount& account() {
    static NendAccount* a = new NendAccount();
    return *a;
}

// A variable that is set but empty yields ""; the fallback serves only an unset one.
std::string envOr(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string(fallback);
}

}  // namespace

void AdManager::loadInterstitialAd() {
    AdPivot::getInstance();
    // A plan must be stored before this runs: without one the count is 0 and nothing is loaded.
    for (int slot = 0; slot < AdPivot::getAdTypeCount(kInterstitial); ++slot) {
        const int network = AdPivot::getAdNetwork(kInterstitial, slot);
        switch (network) {
            case 0:
            case 7:
            case 8:
                break;
            case 5: {
                // The module takes modifiable texts.
                std::string apiKey = nendApiKey();
                std::string spotId = nendSpotId();
                NendInterstitialModule::createNADInterstitial(apiKey, spotId);
                break;
            }
            // Runs once per slot, so two slots that end up here call the loader twice.
            default:
                Adfurikun::loadInterstitial();
                break;
        }
    }
}

bool AdManager::canShowVideoAd() {
    engine::log("AdManager::canShowVideoAd");
    const int network = AdPivot::getInstance()->getAdNetwork(kVideo, 0);
    if (network == 0) return false;
    if (network == 1) return Adfurikun::canShowVideo();
    return Unity::canShowVideo();
}

void AdManager::showVideoAd() {
    engine::log("AdManager::showVideoAd");
    // The choice has to stay the same as in canShowVideoAd, or the check would answer for one
    // network and the video be asked of another.
    const int network = AdPivot::getInstance()->getAdNetwork(kVideo, 0);
    if (network == 0) return;
    if (network == 1) {
        Adfurikun::showRewardedVideo();
        return;
    }
    Unity::showRewardedVideo();
}

void AdManager::loadVideoAd() { engine::log("AdManager::loadVideoAd"); }

void AdManager::setNendAccount(const std::string& apiKey, const std::string& spotId) {
    account().overridden = true;
    account().apiKey = apiKey;
    account().spotId = spotId;
}

std::string AdManager::nendApiKey() {
    return account().overridden ? account().apiKey : envOr("NEND_API_KEY", kDefaultNendApiKey);
}

std::string AdManager::nendSpotId() {
    return account().overridden ? account().spotId : envOr("NEND_SPOT_ID", kDefaultNendSpotId);
}

}  // namespace Ads
