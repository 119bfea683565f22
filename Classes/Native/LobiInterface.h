// The ranking service on the Java side. sendRanking() reads the production
// rate ("fecundity") and the tap count ("tap_count") from the save data;
// sendReincarnationRanking() reads "reincarnation".
#pragma once

#include <cstdint>
#include <string>

class LobiInterface {
public:
    static void presentRanking();
    static void sendRanking();
    static void sendReincarnationRanking();

    // The two ranking numbers as sent: the rate times 10 truncated toward
    // zero and saturated to 64 bits (a non-finite rate gives 0), and the tap
    // count read with saturation.
    static int64_t rankingRate(const std::string& fecundityText);
    static int64_t rankingTaps(const std::string& tapCountText);
};
