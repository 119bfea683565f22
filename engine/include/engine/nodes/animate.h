// Animate plays an Animation (animation_cache.h) on a Sprite: it shows each
// frame for its share of the time and, when the animation asks to restore
// the original frame, puts back the frame the sprite showed before once the
// action ends or is stopped.
//
// Rules:
// - Duration = one round's duration x loops (loops 0 plays nothing and ends
//   at once). Frame k of a round starts at (units before k) / total units of
//   the round; the first frame shows as soon as the action starts.
// - At the end (without restore) the sprite shows the last frame.
// - On a node that is not a Sprite, or with an animation without frames,
//   Animate just lasts its duration (one log line for a non-sprite).
// - The Animation is shared, not copied: clone() plays the same one.
// - The original frame is put back only on a whole sprite: a sprite that is
//   destroyed with the action running is not touched (see abandon()).
#pragma once

#include <vector>

#include "engine/nodes/animation_cache.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/action.h"

namespace engine {

class Animate : public ActionInterval {
public:
    // Null gives an Animate of no duration that does nothing (log line).
    static Ref<Animate> create(Animation* animation);

    explicit Animate(Animation* animation);
    const char* getClassName() const override { return "Animate"; }

    Animation* getAnimation() const { return animation_.get(); }
    // Index of the frame shown last by this action, -1 before the first.
    int getCurrentFrameIndex() const { return currentFrame_; }

    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    // Forgets the sprite without putting its frame back.
    void abandon() override;
    Ref<Action> clone() const override;

private:
    static float durationOf(const Animation* animation);

    Ref<Animation> animation_;
    std::vector<float> splitTimes_;  // start of each frame within a round, 0..1
    Ref<SpriteFrame> originalFrame_;
    Sprite* sprite_ = nullptr;
    int currentFrame_ = -1;
};

}  // namespace engine
