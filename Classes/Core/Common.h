// The base layer of every scene.
//
// The scene layer's members, its construction and the shared enumerations
// come with the scene work; so far the class holds the text and number
// helpers that every screen uses to make labels and to write amounts.
#pragma once

#include <cstdint>
#include <string>

#include "engine/label.h"
#include "engine/layer.h"
#include "engine/ref.h"

class Common : public engine::Layer {
public:
    // A left-aligned label without a wrap width. On platform 1 (see
    // GameManager::platform) a bitmap-font label scaled by size / 40, since
    // the game's bitmap fonts are drawn at 40 points; otherwise a TrueType
    // label from the same path at that size.
    static engine::Ref<engine::Label> createWithFont(const std::string& text, const std::string& font,
                                                     int size);

    // Pins the node's top-left corner to the window's top-left.
    static void positionFillDefference(engine::Node* node);

    // Thousands separators, then unit: 1234567 -> "1,234,567". Below 1000
    // (negatives included) the plain digits: -1234 -> "-1234".
    static std::string numberFormat(int64_t n, const std::string& unit);

    // One decimal, rounded; from 1000 on with thousands separators:
    // 1234.96 -> "1,235.0", 999.96 -> "1000.0".
    static std::string numberFormatDouble(double x, const std::string& unit);

    // The leading group of at most four digits and its myriad unit, nothing
    // below it and no rounding: 12345678 -> "1234万". Below 10000 (negatives
    // included) the plain digits.
    static std::string numberFormatMeisu(int64_t n, const std::string& unit);
    // The unit name for k divisions by 10000: 1 "万" ... 17 "無量大数";
    // "" for 0 and for k outside the table.
    static std::string meisuUnitName(int k);

    // Line height of wrapped text of that font size, in single precision:
    // 52 or 51 on platform 1 (bitmap metrics), else 1.3 x size, truncated.
    static int getLineHeight(float size);
    // a x b in single precision, truncated.
    static int getLineHeight(float a, float b);
};
