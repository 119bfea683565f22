// Property lists (XML and binary) into Values, and every conversion a reader
// may ask of what came out.
#include "engine/base/plist.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    const std::string input = fuzz::text(data, size);
    fuzz::convertAll(engine::readPlistValueFromString(input));
    const engine::ValueMap map = engine::readPlistFromString(input);
    (void)engine::lookup(map, {"frames", "a", "frame"});
    return 0;
}
