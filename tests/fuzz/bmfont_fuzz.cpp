// BMFont text files (".fnt"): parsed, every glyph and kerning looked up, and
// a label laid out with the font (wrapped, aligned, letter by letter).
#include <cstdio>

#include "engine/nodes/bmfont.h"
#include "engine/nodes/label.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUpPlatform();
    fuzz::QuietLog quiet;
    const std::string input = fuzz::text(data, size);
    auto font = engine::BMFontConfiguration::parse(input, "ccbResources/fonts/fuzz.fnt");
    const char32_t probes[] = {U'a', U' ', U'\n', U'あ', U'0', U'\U0001F600', 0, 0xFFFF};
    for (char32_t a : probes) {
        (void)font->glyph(a);
        for (char32_t b : probes) (void)font->kerning(a, b);
    }
    (void)font->getPages();

    // The label reads its font from a file.
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "fuzz.fnt";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(input.data(), 1, input.size(), f);
        std::fclose(f);
    }
    engine::BMFontConfiguration::purgeCache();
    engine::Ref<engine::Label> label = engine::Label::createWithBMFont(path, "ab c\nあい 0\U0001F600");
    if (!label) return 0;
    label->setWidth(40.f);
    label->setAlignment(engine::TextHAlignment::CENTER);
    for (int i = 0; i < label->getStringLength(); ++i) (void)label->getLetter(i);
    fuzz::runAWhile(label.get(), 2);
    return 0;
}
