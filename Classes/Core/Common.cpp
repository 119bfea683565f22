/*
 * Holds the text, label and number helpers shared by the game, and the Common node that sets up
 * what a scene shares. The number helpers build strings from digits alone, while the label helpers
 * and line heights also depend on the platform value in GameManager. Constructing a Common loads
 * the sheets, starts the timers and music, registers the reward observer and adds a collapsed
 * banner. The destructor takes the observer out again.
 */
#include "Core/Common.h"

#include <climits>
#include <cmath>

#include "Core/GameManager.h"
#include "Core/Sounds.h"
#include "Native/JavaCallbacks.h"
#include "Native/LobiInterface.h"
#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/animation_cache.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/director.h"
#include "engine/scene/notification_center.h"

namespace {

// Inserts a comma before every group of three digits counted from the right.
std::string groupThousands(const std::string& digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes in where the digits still to come are a multiple of three: in "1234567"
        // that is before 2 and before 5, giving "1,234,567". The input must be bare digits, since
        // a sign would be counted as one.
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Truncation toward zero that stays defined for every float: a size of 0
// gives inf or nan, whose conversion to int would be undefined.
int truncateToInt(float v) {
    // NaN goes first because it fails both comparisons below and would reach the cast.
    if (std::isnan(v)) return 0;
    // The bound is 2^31, as a float cannot hold INT_MAX exactly.
    if (v >= 2147483648.0f) return INT_MAX;
    if (v <= -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

// The index is the number of divisions by 10000, so each entry stands for 10000 times the one
// before; index 0 has no name.
const char* const kMeisuUnits[] = {
    "",   "万", "億", "兆", "京",     "垓",     "𥝱",     "穣",       "溝",
    "澗", "正", "載", "極", "恒河沙", "阿僧祇", "那由他", "不可思議", "無量大数",
};

}  // namespace

engine::Ref<engine::Label> Common::createWithFont(const std::string& text, const std::string& font,
                                                  int size) {
    if (GameManager::getInstance()->platform == 1) {
        engine::Ref<engine::Label> label =
            engine::Label::createWithBMFont(font, text, engine::TextHAlignment::LEFT, 0);
        // The bitmap font gets its size by scaling, with 40 as scale 1: size 22 gives 0.55. The
        // other branch passes the size to the font directly.
        if (label) label->setScale(static_cast<float>(size) / 40.0f);
        return label;
    }
    return engine::Label::createWithTTF(text, font, static_cast<float>(size), engine::Size::ZERO,
                                        engine::TextHAlignment::LEFT);
}

engine::Ref<engine::Label> Common::makeLabel(const std::string& text, int size, const engine::Vec2& anchor,
                                             const engine::Vec2& position, engine::TextHAlignment align,
                                             const engine::Color3B& color, float width) {
    engine::Ref<engine::Label> label = createWithFont(text, kGameFont, size);
    // Null goes back to the caller, which has to check before using the label.
    if (!label) return label;
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    label->setAlignment(align);
    label->setColor(color);
    label->setWidth(width);
    return label;
}

void Common::positionFillDefference(engine::Node* node) {
    if (!node) {
        engine::log("positionFillDefference: no node");
        return;
    }
    // The anchor and the position go together: the node's (0, 1) corner is placed at x 0 and the
    // full window height.
    node->setAnchorPoint(engine::Vec2(0, 1));
    node->setPosition(engine::Vec2(0, engine::Director::getInstance()->getWinSize().height));
}

std::string Common::numberFormat(int64_t n, const std::string& unit) {
    // Negative numbers leave here too, ungrouped, so the minus sign never reaches groupThousands.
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
    // Positive infinity passes the test above and prints without a point; its three letters get no
    // comma.
    if (point == std::string::npos) return groupThousands(text) + unit;
    // Only the part before the point is grouped: "1235.0" becomes "1,235" plus ".0".
    return groupThousands(text.substr(0, point)) + text.substr(point) + unit;
}

std::string Common::numberFormatMeisu(int64_t n, const std::string& unit) {
    if (n < 10000) return std::to_string(n) + unit;
    int k = 0;
    while (n >= 10000) {
        // The remainder is dropped, not rounded: 123456789 becomes 12345, then 1 with k = 2, and
        // prints as "1億".
        n /= 10000;
        ++k;
    }
    return std::to_string(n) + meisuUnitName(k) + unit;
}

std::string Common::meisuUnitName(int k) {
    const int count = static_cast<int>(sizeof(kMeisuUnits) / sizeof(kMeisuUnits[0]));
    // A 64-bit amount reaches at most index 4; the check covers other callers, who get an empty
    // name.
    if (k < 0 || k >= count) return std::string();
    return kMeisuUnits[k];
}

int Common::getLineHeight(float size) {
    // Each step rounded to float, in the order of the bitmap metrics.
    if (GameManager::getInstance()->platform == 1) {
        // The size cancels out apart from rounding: 20 gives 2, then 2.6, then 52. The other
        // branch gives 26 for the same size. A size of 0 ends in NaN and returns 0.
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

// ---- construction ----

namespace {

// Loads a sheet into the shared frame cache; the cache when it is there.
engine::SpriteFrameCache* loadSheet(const std::string& plist) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    // A sheet that fails to load yields null, so the sheet fields also tell whether their frames
    // are there.
    if (!cache->addSpriteFramesWithFile(plist)) return nullptr;
    return cache;
}

}  // namespace

Common::Common() {
    animations = engine::AnimationCache::getInstance();
    settings = engine::FileUtils::getInstance()->getValueMapFromFile("settings.plist");
    // Set before the rest, because the steps below read their flags through store.
    store = engine::UserDefault::getInstance();

    const int sceneId = GameManager::getInstance()->sceneId;
    // The launch and cutscene scenes go without the sheets, navigation bar, boost timer and
    // animations; everything after this block runs in every scene.
    if (sceneId != scene_id::launch && sceneId != scene_id::cutscene) {
        commonSheet = loadSheet("cocostudio/common/common.plist");
        headFootSheet = loadSheet("cocostudio/common/head_foot.plist");
        createNaviBar(sceneId);
        // Calls boostItemTimeCount at one-second intervals, and only if a boost is marked active
        // when this node is built.
        if (store->getIntegerForKey("is_boost", 0) != 0) schedule(&Common::boostItemTimeCount, 1.0f);
        itemIconSheet = loadSheet("cocostudio/item/item_icon.plist");
        itemDialogSheet = loadSheet("cocostudio/item/item_dialog.plist");
        classesSheet = loadSheet("cocostudio/classes/classes.plist");
        classIconSheet = loadSheet("cocostudio/classes/class_icon.plist");
        // The index is shifted by one for the file names: 0 loads class_dialog01 and 11 loads
        // class_dialog12.
        for (int i = 0; i < 12; ++i)
            classDialogSheets[i] =
                loadSheet(engine::format("cocostudio/classes/class_dialog%02d.plist", i + 1));
        animationInit();
    }
    armRaidTimer(sceneId);

    // A one-time step per launch flag: clearing and flushing it keeps the next Common from sending
    // the ranking again. The ranking is sent only with at least one reincarnation.
    if (store->getBoolForKey("did_finish_launching", false)) {
        if (store->getIntegerForKey("reincarnation", 0) > 0) LobiInterface::sendReincarnationRanking();
        store->setBoolForKey("did_finish_launching", false);
        store->flush();
    }

    // Music starts only if track 1 is not already the recorded one and no raid is under way.
    if (store->getIntegerForKey("play_bgm_id", 0) != 1 && !store->getBoolForKey("raid_now", false))
        Sounds::playBgm(1, true);
    Sounds::stopAllSe();
    // VideoDialog posts this name when it leaves after a watched video. The lambda holds a bare
    // this, which is why the destructor must unregister it.
    engine::NotificationCenter::getInstance()->addObserver(
        this, [this](engine::RefCounted* sender) { expItemPresentEvent(sender); }, "sim_exp_item_present");

    const float winHeight = engine::Director::getInstance()->getWinSize().height;
    engine::Ref<engine::LayerColor> banner =
        engine::LayerColor::create(engine::Color4B(0, 0, 0, 180), 640, 50);
    // A vertical scale of 0 keeps the banner invisible, though present in the tree, until its
    // scale is raised.
    banner->setScaleY(0);
    banner->setPosition(engine::Vec2(0, winHeight - 200));
    banner->setName("defenseBanner");
    addChild(banner, z_order::overlay, node_tag::defense_banner);
    defenseBanner = banner;
    engine::Ref<engine::Label> bannerLabel = makeLabel("カビ防止剤を使用しました！", 22, {0, 0}, {0, 0},
                                                       engine::TextHAlignment::LEFT, engine::Color3B::WHITE);
    // Without a label the banner stays in place, just without text.
    if (bannerLabel) {
        bannerLabel->setName("defenseBannerLabel");
        banner->addChild(bannerLabel);
        defenseBannerLabel = bannerLabel;
    }
}

Common::~Common() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

std::string Common::settingText(std::initializer_list<std::string> path) const {
    return engine::lookup(settings, path).asString();
}

// ---- relays ----

void Common::postShareCallBack() { ::postShareCallBack(); }

// The leading :: picks the global function; without it the method would call itself endlessly.
void Common::postVideoNotification() { ::postVideoNotification(); }
