/*
 * Shows the frames of an Animation on a sprite while an interval action runs. The constructor
 * turns the frame delays into start fractions of one round. startWithTarget finds the sprite and
 * notes its picture, update picks a frame from the progress, and stop puts the noted picture back,
 * while abandon leaves the sprite as it is.
 */
#include "engine/nodes/animate.h"

#include <cmath>

#include "engine/base/log.h"

namespace engine {

float Animate::durationOf(const Animation* animation) {
    return animation ? animation->getDuration() * static_cast<float>(animation->getLoops()) : 0.f;
}

Animate::Animate(Animation* animation) : ActionInterval(durationOf(animation)), animation_(animation) {
    if (!animation_) return;
    float total = animation_->getTotalDelayUnits();
    float before = 0.f;
    for (const auto& f : animation_->getFrames()) {
        // Start of this frame as a share of one round: delays 1, 2, 1 give 0, 0.25, 0.75. The list
        // is built once, so the animation needs its frames before the action is created.
        splitTimes_.push_back(total > 0.f ? before / total : 0.f);
        before += f.delayUnits;
    }
}

Ref<Animate> Animate::create(Animation* animation) {
    if (!animation) log("Animate::create: null animation; the action does nothing");
    return makeRef<Animate>(animation);
}

Ref<Action> Animate::clone() const {
    Ref<Animate> copy = makeRef<Animate>(animation_.get());
    copy->setTag(getTag());
    return copy;
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    sprite_ = dynamic_cast<Sprite*>(target);
    if (!sprite_ && target) log("Animate: %s is not a sprite; no frames are shown", target->getClassName());
    // No index equals -1, so the update below sets a frame even if it is the first one.
    currentFrame_ = -1;
    originalFrame_.reset();
    if (sprite_ && animation_ && animation_->getRestoreOriginalFrame()) {
        if (sprite_->getSpriteFrame())
            originalFrame_ = sprite_->getSpriteFrame();
        else if (sprite_->hasPicture())
            originalFrame_ =
                SpriteFrame::create(sprite_->getTextureFilename(), sprite_->getTextureRect(),
                                    sprite_->isTextureRectRotated(), Vec2::ZERO, sprite_->getContentSize());
    }
    update(0.f);
}

void Animate::update(float t) {
    if (!sprite_ || !animation_ || splitTimes_.empty() || animation_->getLoops() == 0) return;
    const unsigned loops = animation_->getLoops();
    float local;
    if (t >= 1.f) {
        local = 1.f;  // the end shows the last frame of the last round
    } else {
        float scaled = (t < 0.f ? 0.f : t) * static_cast<float>(loops);
        float round = std::floor(scaled);
        // For t just below 1 the product can round up to loops. The cap then gives local 1, the
        // last frame, instead of starting again at the first.
        if (round > static_cast<float>(loops - 1)) round = static_cast<float>(loops - 1);
        local = scaled - round;
    }
    int index = 0;
    // The last start not after local wins, so a frame with no delay gives way to the next one.
    for (size_t k = 0; k < splitTimes_.size(); ++k)
        if (splitTimes_[k] <= local) index = static_cast<int>(k);
    if (index == currentFrame_) return;
    currentFrame_ = index;
    sprite_->setSpriteFrame(animation_->getFrames()[static_cast<size_t>(index)].frame.get());
}

void Animate::stop() {
    if (sprite_ && originalFrame_) sprite_->setSpriteFrame(originalFrame_.get());
    originalFrame_.reset();
    sprite_ = nullptr;
    ActionInterval::stop();
}

void Animate::abandon() {
    originalFrame_.reset();
    sprite_ = nullptr;
    ActionInterval::abandon();
}

}  // namespace engine
