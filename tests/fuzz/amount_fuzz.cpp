// Amount texts of the save data: both readers on any text, and a round trip
// through the writers that must give a finite number back.
#include <cmath>

#include "Core/Amount.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    const std::string input = fuzz::text(data, size);
    const int64_t i = amount::readInteger(input);
    const double d = amount::readNumber(input);
    fuzz::check(std::isfinite(d), "amount::readNumber gave a number that is not finite");
    fuzz::check(amount::readInteger(amount::fromInt64(i)) == i, "amount::fromInt64 does not read back");
    fuzz::check(std::isfinite(amount::readNumber(amount::fromDouble(d))),
                "amount::fromDouble does not read back");
    fuzz::check(std::isfinite(amount::readNumber(amount::fromDouble(d * 1e300))),
                "amount::fromDouble of a huge number does not read back");
    return 0;
}
