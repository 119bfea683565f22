// One message of the cut-scenes' phone chat: a text in a nine-slice speech
// bubble ("talk_bg.png" of "ccbResources/op_ed/prologue.plist", caps 34 x 28),
// white on the left (the other person), green on the right (the player).
//
// The node's origin is the bubble's top-left corner on the left side and
// its top-right corner on the right side (the bubble is mirrored there); the
// text sits 24 points in from that corner and 14 down, in the chat font
// "ccbResources/fonts/plumetTalk.fnt" at its own size, line height 29,
// wrapped at 400 points. The bubble size, measured once when the node is
// built, is what the chat list stacks by:
//   width  63 at least; 434 for a wrapped text (400 + 34); else text + 44
//   height 56 at least; else text + 28
// The node's own content size stays zero.
//
// Wrapping breaks between characters, never inside one: a 4-byte character
// (two UTF-16 units) stays whole.
#pragma once

#include <string>

#include "engine/base/ref.h"
#include "engine/nodes/label.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/scene/geometry.h"
#include "engine/scene/node.h"

namespace Line {

class LineStyleText : public engine::Node {
public:
    static constexpr const char* kSheet = "ccbResources/op_ed/prologue.plist";
    static constexpr const char* kFrame = "talk_bg.png";
    static constexpr const char* kFont = "ccbResources/fonts/plumetTalk.fnt";
    static constexpr float kWrapWidth = 400.f;

    static engine::Ref<LineStyleText> create(const std::string& text);
    static engine::Ref<LineStyleText> create(const std::string& text, bool left);
    static engine::Ref<LineStyleText> create(const std::string& text, bool left,
                                             const engine::Color3B& textColor);
    static engine::Ref<LineStyleText> create(const std::string& text, bool left,
                                             const engine::Color3B& textColor,
                                             const engine::Color3B& bubbleColor);

    LineStyleText() = default;
    const char* getClassName() const override { return "LineStyleText"; }
    void onEnter() override;
    void onExit() override;
    bool init() override;

    // The build step behind every create; false only when the node cannot
    // be initialised.
    bool initAsLineStyle(const std::string& text, bool left, const engine::Color3B& textColor,
                         const engine::Color3B& bubbleColor);

    float getLineContentSizeHeight() const;
    float getLineContentSizeWidth() const;
    const engine::Size& getLineContentSize() const { return bubbleSize_; }

    // The parts, for the chat list and tests (null before the build).
    engine::Scale9Sprite* getBubble() const { return bubble_.get(); }
    engine::Label* getTextLabel() const { return label_.get(); }

protected:
    ~LineStyleText() override;

private:
    engine::Size bubbleSize_;
    engine::Weak<engine::Scale9Sprite> bubble_;
    engine::Weak<engine::Label> label_;
};

}  // namespace Line
