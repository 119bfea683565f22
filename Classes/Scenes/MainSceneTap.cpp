// Tapping the device: love at once, the tap count, the class-tab badge, the
// rising "+" label and the pressed device.
#include <cstdint>
#include <limits>
#include <string>

#include "Core/Amount.h"
#include "Core/Sounds.h"
#include "Scenes/MainScene.h"
#include "engine/base/log.h"
#include "engine/base/user_default.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/action.h"

namespace {

// Adds without wrapping round. Overflow needs two operands of the same sign, so the sign of b
// alone tells which limit applies: the largest value plus 1 stays the largest value.
int64_t saturatingSum(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Shows a frame of the shared cache on the sprite and makes it visible.
void showFrame(engine::Node* node, const std::string& name) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (!sprite) return;
    // If the cache lacks the frame, the sprite keeps its present picture but is still made
    // visible.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name))
        sprite->setSpriteFrame(frame);
    sprite->setVisible(true);
}

}  // namespace

// Books the tap in the store first and shows it afterwards, so without a device picture the love
// and the tap still count; just the label, the pressed picture and the new walker are left out.
void MainScene::__areaTap() {
    Sounds::playSE(26);

    const int level = store->getIntegerForKey("fecundity_level", 1);
    const int64_t value = engine::lookup(settings, {"production", std::to_string(level), "value"}).asInt64();

    // Whole numbers: a fraction the production tick wrote is dropped.
    const int64_t tapLove = amount::readInteger(store->getStringForKey("tap_fecundity_count", "0"));
    const int64_t current = amount::readInteger(store->getStringForKey("current_count", "0"));
    const int64_t total = amount::readInteger(store->getStringForKey("total_count", "0"));
    // The same value goes to the current stock, the love earned by tapping and the overall total,
    // each capped on its own.
    store->setStringForKey("current_count", amount::fromInt64(saturatingSum(current, value)));
    store->setStringForKey("tap_fecundity_count", amount::fromInt64(saturatingSum(tapLove, value)));
    store->setStringForKey("total_count", amount::fromInt64(saturatingSum(total, value)));
    const int64_t taps = saturatingSum(amount::readInteger(store->getStringForKey("tap_count", "0")), 1);
    store->setStringForKey("tap_count", amount::fromInt64(taps));
    store->flush();

    const bool tutorialEnd = store->getBoolForKey("tutorial_end", false);
    // Compares for equality because taps rises by one per tap, so the step belongs to the
    // fifteenth tap alone. A player who has finished the tutorial passes by.
    if (taps == 15 && !tutorialEnd) {
        store->setIntegerForKey("tutorial_progress", 4);
        store->flush();
        createTutorialDialog(4);
        if (engine::ui::Widget* square = imgSquare.get()) removeTagged(square, node_tag::arrow);
    }

    for (const char* next : {"2", "3", "4"}) {
        // Also an exact match: the badge is added on the very tap that reaches an unlock count.
        // The break keeps it to one badge when two entries share a count.
        if (taps == engine::lookup(settings, {"production", next, "unlock"}).asInt64()) {
            addBatch(2);
            break;
        }
    }

    engine::Sprite* device = deviceImage.get();
    if (!device) return;

    engine::Ref<engine::Label> label = makeLabel("+" + numberFormat(value, ""), 30, {0.5f, 0.5f},
                                                 {device->getContentSize().width * 0.5f + 10, 150},
                                                 engine::TextHAlignment::CENTER, engine::Color3B::WHITE);
    if (label) {
        label->setName("tapLabel");
        device->addChild(label, 1, kTapLabelTag);
        // The label removes itself when it has risen; no look-up by a tag
        // computed from its (float) height, which could miss and leave it.
        label->runAction(engine::Spawn::create({
            engine::FadeOut::create(0.55f),
            engine::Sequence::create(
                {engine::MoveBy::create(0.5f, engine::Vec2(0, 80)), engine::RemoveSelf::create()}),
        }));
    }

    // Both names are worked out now and copied into the callbacks, which run after this function
    // has returned.
    const std::string pressed = pressedDeviceFrameName(level);
    const std::string normal = deviceFrameName(level);
    device->runAction(engine::Sequence::create({
        engine::CallFuncN::create([this, pressed](engine::Node* node) {
            showFrame(node, pressed);
            // The walker comes out as the device shows its pressed frame; 0.2 seconds later the
            // normal frame returns.
            addSquareAnimation();
        }),
        engine::DelayTime::create(0.2f),
        engine::CallFuncN::create([normal](engine::Node* node) { showFrame(node, normal); }),
    }));
}
