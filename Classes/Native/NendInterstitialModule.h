// Stand-in for the Nend SDK's native interstitial module: the game only asks
// it to create an interstitial with the account's API key and spot id and
// relies on nothing it returns. It logs the spot id (never the key) and
// counts the interstitials created.
#pragma once

#include <string>

class NendInterstitialModule {
public:
    static void createNADInterstitial(const std::string& apiKey, const std::string& spotId);

    // Interstitials created in this process, and the spot id of the last.
    static int createdCount();
    static const std::string& lastSpotId();
    static void resetForTesting();
};
