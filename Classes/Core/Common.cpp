#include "Core/Common.h"

#include <cmath>
#include <climits>

#include "Core/GameManager.h"
#include "engine/director.h"
#include "engine/log.h"

namespace {

// Inserts a comma before every group of three digits counted from the right.
std::string groupThousands(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Truncation toward zero that stays defined for every float: a size of 0
// gives inf or nan, whose conversion to int would be undefined.
int truncateToInt(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

const char* const kMeisuUnits[] = {
    "",   "万", "億", "兆", "京", "垓", "𥝱", "穣", "溝", "澗", "正", "載", "極", "恒河沙", "阿僧祇", "那由他",
    "不可思議", "無量大数",
};

}  // namespace

engine::Ref<engine::Label> Common::createWithFont(const std::string& text, const std::string& font, int size) {
    if (GameManager::getInstance()->platform == 1) {
        engine::Ref<engine::Label> label =
            engine::Label::createWithBMFont(font, text, engine::TextHAlignment::LEFT, 0);
        if (label) label->setScale(static_cast<float>(size) / 40.0f);
        return label;
    }
    return engine::Label::createWithTTF(text, font, static_cast<float>(size), engine::Size::ZERO,
                                        engine::TextHAlignment::LEFT);
}

void Common::positionFillDefference(engine::Node* node) {
    if (!node) {
        engine::log("positionFillDefference: no node");
        return;
    }
    node->setAnchorPoint(engine::Vec2(0, 1));
    node->setPosition(engine::Vec2(0, engine::Director::getInstance()->getWinSize().height));
}

std::string Common::numberFormat(int64_t n, const std::string& unit) {
    if (n < 1000) return std::to_string(n) + unit;
    return groupThousands(std::to_string(n)) + unit;
}

std::string Common::numberFormatDouble(double x, const std::string& unit) {
    // x < 1000 is the same test as "x truncated below 1000" and, unlike a
    // conversion to a 64-bit int, is defined for every double. Non-finite
    // values take this branch and print as printf does.
    if (!(x >= 1000.0)) return engine::format("%.1Lf", static_cast<long double>(x)) + unit;
    // Rounding the whole value first carries into the integer part
    // (1234.96 -> 1235.0) and keeps values beyond the 64-bit range exact.
    std::string text = engine::format("%.1f", x);
    size_t point = text.find('.');
    if (point == std::string::npos) return groupThousands(text) + unit;
    return groupThousands(text.substr(0, point)) + text.substr(point) + unit;
}

std::string Common::numberFormatMeisu(int64_t n, const std::string& unit) {
    if (n < 10000) return std::to_string(n) + unit;
    int k = 0;
    while (n >= 10000) {
        n /= 10000;
        ++k;
    }
    return std::to_string(n) + meisuUnitName(k) + unit;
}

std::string Common::meisuUnitName(int k) {
    const int count = static_cast<int>(sizeof(kMeisuUnits) / sizeof(kMeisuUnits[0]));
    if (k < 0 || k >= count) return std::string();
    return kMeisuUnits[k];
}

int Common::getLineHeight(float size) {
    // Each step rounded to float, in the order of the bitmap metrics.
    if (GameManager::getInstance()->platform == 1) {
        float ratio = 40.0f / size;
        float scaled = ratio * 1.3f;
        float height = scaled * size;
        return truncateToInt(height);
    }
    float height = 1.3f * size;
    return truncateToInt(height);
}

int Common::getLineHeight(float a, float b) {
    float height = a * b;
    return truncateToInt(height);
}
