/*
 * Builds Animation objects, which hold sprite frames with delays in units, and keeps them by name
 * in a process-wide cache. Frames come in directly or by name from SpriteFrameCache, and null
 * frames are left out. The cache holds a reference to what it stores but hands out plain pointers.
 */
#include "engine/nodes/animation_cache.h"

#include "engine/base/log.h"

namespace engine {

Ref<Animation> Animation::create() { return makeRef<Animation>(); }

Ref<Animation> Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                                 unsigned loops) {
    Ref<Animation> a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->setDelayPerUnit(delayPerUnit);
    a->setLoops(loops);
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) {
        log("Animation: null frame skipped");
        return;
    }
    // The negated test also catches NaN, which fails every comparison, so it cannot spread into
    // the total of the units.
    if (!(delayUnits >= 0.f)) delayUnits = 0.f;
    frames_.push_back(AnimationFrame{Ref<SpriteFrame>(frame), delayUnits});
}

bool Animation::addSpriteFrameWithName(const std::string& frameName, float delayUnits) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) return false;
    addSpriteFrame(f, delayUnits);
    return true;
}

float Animation::getTotalDelayUnits() const {
    float total = 0.f;
    for (const auto& f : frames_) total += f.delayUnits;
    return total;
}

Ref<Animation> Animation::clone() const {
    Ref<Animation> a = create();
    // Copies the list, not the pictures: both animations refer to the same SpriteFrame objects,
    // but frames added to one later do not appear in the other.
    a->frames_ = frames_;
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* instance = new AnimationCache();  // lives for the process
    return instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) {
        log("AnimationCache: null animation for %s ignored", name.c_str());
        return;
    }
    // A name already in use now refers to the new animation.
    animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    // The pointer is borrowed; a caller that may outlive the entry needs its own Ref.
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) { animations_.erase(name); }

void AnimationCache::removeAllAnimations() { animations_.clear(); }

}  // namespace engine
