// Frame animations and the shared, named cache of them.
//
// An Animation is a list of sprite frames, each shown for a number of delay
// units; one unit lasts getDelayPerUnit() seconds. One round lasts
// getDuration() = total units x delay per unit; it plays getLoops() rounds.
// When restoreOriginalFrame is set, the sprite shows again the frame it had
// before the animation once the animation ends or is stopped. The Animate
// action (animate.h) plays it on a sprite.
//
// The AnimationCache keeps animations by name: adding under a name that is
// taken replaces the earlier one; getAnimation of an unknown name is null
// (no log line: asking whether a name is registered is an ordinary check).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/nodes/sprite_frame_cache.h"

namespace engine {

struct AnimationFrame {
    Ref<SpriteFrame> frame;
    float delayUnits = 1.f;
};

class Animation : public RefCounted {
public:
    static Ref<Animation> create();
    // Every frame one unit long; null entries are skipped with a log line.
    static Ref<Animation> createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                                 float delayPerUnit = 0.f, unsigned loops = 1);

    // Null is skipped with a log line.
    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.f);
    // Looks the name up in the shared frame cache; a missing frame is
    // skipped (the cache logs it). Returns whether a frame was added.
    bool addSpriteFrameWithName(const std::string& frameName, float delayUnits = 1.f);

    const std::vector<AnimationFrame>& getFrames() const { return frames_; }
    float getTotalDelayUnits() const;

    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds < 0.f ? 0.f : seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    // One round, in seconds.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }

    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

    Ref<Animation> clone() const;

    Animation() = default;

private:
    std::vector<AnimationFrame> frames_;
    float delayPerUnit_ = 0.f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();

    // Null is ignored with a log line.
    void addAnimation(Animation* animation, const std::string& name);
    Animation* getAnimation(const std::string& name) const;
    bool hasAnimation(const std::string& name) const { return animations_.count(name) != 0; }
    void removeAnimation(const std::string& name);
    void removeAllAnimations();
    size_t getAnimationCount() const { return animations_.size(); }

private:
    AnimationCache() = default;
    std::map<std::string, Ref<Animation>> animations_;
};

}  // namespace engine
