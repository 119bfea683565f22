/*
 * Builds a chat bubble as a node with two children, a stretched nine-patch and a text label. The
 * public create overloads fill in defaults and end in initAsLineStyle, which measures the label
 * first and sizes the bubble from it. The result is kept in bubbleSize_, which the two getters
 * return for laying out messages. The node's origin is the bubble's upper outer corner: a left
 * bubble grows right and down from it, a right one left and down.
 */
#include "Scenario/LineStyleText.h"

#include "engine/base/log.h"
#include "engine/nodes/sprite_frame_cache.h"

namespace Line {

namespace {

const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kWhite(255, 255, 255);
// The 2 by 2 patch that stretches; the corners around it keep their shape at any bubble size.
const engine::Rect kCapInsets(34, 28, 2, 2);
const float kLineHeight = 29.f;
const float kMinWidth = 63.f;
const float kMinHeight = 56.f;
const float kTextInsetX = 24.f;
const float kTextInsetY = 14.f;

}  // namespace

engine::Ref<LineStyleText> LineStyleText::create(const std::string& text) {
    return create(text, true, kBlack, kWhite);
}

engine::Ref<LineStyleText> LineStyleText::create(const std::string& text, bool left) {
    return create(text, left, kBlack, kWhite);
}

engine::Ref<LineStyleText> LineStyleText::create(const std::string& text, bool left,
                                                 const engine::Color3B& textColor) {
    return create(text, left, textColor, kWhite);
}

engine::Ref<LineStyleText> LineStyleText::create(const std::string& text, bool left,
                                                 const engine::Color3B& textColor,
                                                 const engine::Color3B& bubbleColor) {
    engine::Ref<LineStyleText> node = engine::makeRef<LineStyleText>();
    // A failed init gives null, so callers must check the result.
    if (!node->initAsLineStyle(text, left, textColor, bubbleColor)) return nullptr;
    return node;
}

LineStyleText::~LineStyleText() = default;

void LineStyleText::onEnter() { engine::Node::onEnter(); }

void LineStyleText::onExit() { engine::Node::onExit(); }

bool LineStyleText::init() { return engine::Node::init(); }

bool LineStyleText::initAsLineStyle(const std::string& text, bool left, const engine::Color3B& textColor,
                                    const engine::Color3B& bubbleColor) {
    if (!init()) return false;
    engine::log("LineStyleText::init");
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);

    engine::Ref<engine::Label> label =
        engine::Label::createWithBMFont(kFont, text, engine::TextHAlignment::LEFT);
    label->setName("text");
    // Set before measuring, since the height read below depends on it.
    label->setLineHeight(kLineHeight);
    // Only text wider than kWrapWidth is wrapped; height 0 lets the label grow with its lines.
    if (label->getContentSize().width > kWrapWidth) label->setDimensions(kWrapWidth, 0);

    const float w = label->getContentSize().width;
    const float h = label->getContentSize().height;
    float width = w + 44.f;
    if (w <= kMinWidth)
        width = kMinWidth;
    else if (w == kWrapWidth)
        width = kWrapWidth + 34.f;
    const float height = h <= kMinHeight ? kMinHeight : h + 28.f;
    engine::log("cWidth[%f] cHeight[%f]", width, height);
    bubbleSize_ = engine::Size(width, height);

    engine::Ref<engine::Scale9Sprite> bubble =
        engine::Scale9Sprite::createWithSpriteFrameName(kFrame, kCapInsets);
    bubble->setName("bubble");
    bubble->setContentSize(bubbleSize_);
    bubble->setPosition(engine::Vec2(0, 0));
    bubble->setAnchorPoint(engine::Vec2(0, 1));
    bubble->setColor(bubbleColor);
    // Mirrors the frame around its left edge, so a right bubble extends to negative x. The label
    // is a sibling, not a child, so its text isn't mirrored.
    bubble->setScaleX(left ? 1.f : -1.f);
    addChild(bubble);
    bubble_ = bubble;

    // The right label hangs from its right edge, 24 points inside the mirrored bubble's outer
    // side.
    label->setAnchorPoint(left ? engine::Vec2(0, 1) : engine::Vec2(1, 1));
    label->setColor(textColor);
    label->setPosition(left ? engine::Vec2(kTextInsetX, -kTextInsetY)
                            : engine::Vec2(-kTextInsetX, -kTextInsetY));
    // Added after the bubble so that the text is drawn over it.
    addChild(label);
    label_ = label;
    return true;
}

float LineStyleText::getLineContentSizeHeight() const {
    engine::log("getLineContentSizeHeight _contentSize.height[%f]", bubbleSize_.height);
    return bubbleSize_.height;
}

float LineStyleText::getLineContentSizeWidth() const {
    engine::log("getLineContentSizeWidth _contentSize.width[%f]", bubbleSize_.width);
    return bubbleSize_.width;
}

}  // namespace Line
