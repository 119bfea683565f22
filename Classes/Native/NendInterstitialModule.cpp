/*
 * Records each creation in one process-wide State and logs it; no Java call is made.
 */
#include "Native/NendInterstitialModule.h"

#include "engine/base/log.h"

namespace {

struct State {
    int created = 0;
    std::string spotId;
};

State& state() {
    // Never freed, so the reference from lastSpotId() stays valid, though its text changes with
    // the next creation or reset.
    static State* s = new State();
    return *s;
}

}  // namespace

void NendInterstitialModule::createNADInterstitial(const std::string& apiKey, const std::string& spotId) {
    ++state().created;
    state().spotId = spotId;
    engine::log("NendInterstitialModule::createNADInterstitial spot %s (key of %zu letters)", spotId.c_str(),
                apiKey.size());
}

int NendInterstitialModule::createdCount() { return state().created; }
const std::string& NendInterstitialModule::lastSpotId() { return state().spotId; }
void NendInterstitialModule::resetForTesting() { state() = State(); }
