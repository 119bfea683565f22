// Sprite-sheet plists: loaded into the frame cache, every frame made into a
// sprite, then the sheet removed again.
#include "engine/nodes/sprite.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    auto* cache = engine::SpriteFrameCache::getInstance();
    const char* const sheet = "fuzz/sheet.plist";
    if (cache->addSpriteFramesWithFileContent(fuzz::text(data, size), sheet, "fuzz/sheet.png")) {
        int n = 0;
        for (const std::string& name : cache->getFrameNamesOfSheet(sheet)) {
            if (++n > 64) break;
            engine::Ref<engine::Sprite> sprite = engine::Sprite::createWithSpriteFrameName(name);
            if (sprite) (void)sprite->describeTree();
        }
    }
    cache->removeSpriteFrames();
    return 0;
}
