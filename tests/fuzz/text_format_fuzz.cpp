// The checked formatter: any data text as the pattern, with values of every
// kind in a few orders.
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "Core/TextFormat.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    const std::string pattern = fuzz::text(data, size);
    (void)formatText(pattern, {});
    (void)formatText(pattern, {FormatArg(12), FormatArg("text"), FormatArg(1.5)});
    (void)formatText(pattern, {FormatArg(-1e308), FormatArg(LLONG_MIN), FormatArg(std::string(3, '\0')),
                               FormatArg(std::numeric_limits<double>::infinity()), FormatArg(std::nan(""))});
    std::vector<FormatArg> many;
    for (int i = 0; i < 40; ++i)
        many.emplace_back(i % 3 == 0 ? FormatArg(i) : i % 3 == 1 ? FormatArg(i * 1e20) : FormatArg(pattern));
    (void)formatText(pattern, many);
    return 0;
}
