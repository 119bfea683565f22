// Texts read as numbers by Values and the store (integer prefix, decimal,
// back to text), with the properties the readers promise.
#include <cmath>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    const std::string input = fuzz::text(data, size);
    fuzz::convertAll(engine::Value(input));
    (void)engine::parseIntegerPrefix(input);
    const double d = engine::parseDecimal(input);
    fuzz::check(std::isfinite(d), "parseDecimal gave a number that is not finite");
    fuzz::check(std::isfinite(engine::Value(input).asFloat()), "Value::asFloat of a text is not finite");
    fuzz::check(engine::doubleToText(d).find_first_of("eEn") == std::string::npos,
                "doubleToText wrote an exponent, nan or inf");
    fuzz::convertAll(engine::Value(d));
    return 0;
}
