/*
 * Moves from one scene to another over a fixed time, driven from outside by begin and then
 * repeated calls to advance. Each advance turns elapsed microseconds into progress from 0 to 1 for
 * onProgress, which the fade turns into the opacity of a colour layer. At the end the director is
 * told, and the take methods hand over the two scenes.
 */
#include "engine/scene/transition.h"

#include <algorithm>
#include <climits>

#include "engine/base/log.h"
#include "engine/scene/director.h"

namespace engine {

TransitionScene::TransitionScene(float seconds, Scene* incoming)
    : in_(incoming), duration_(secondsToMicros(seconds)) {}

void TransitionScene::begin(Scene* outgoing) {
    out_ = outgoing;
    elapsed_ = 0;
    finished_ = false;
    // The outgoing scene stays on screen, frozen: its timers and actions stop now.
    if (out_ && out_->isRunning()) out_->onExit();
    onProgress(0.f);
    if (in_ && !in_->isRunning()) in_->onEnter();
}

void TransitionScene::advance(int64_t dt) {
    if (finished_) return;
    elapsed_ += std::max<int64_t>(dt, 0);
    // A duration of zero or less completes on the first advance and avoids the division.
    float p = duration_ <= 0
                  ? 1.f
                  : static_cast<float>(std::min<double>(1.0, static_cast<double>(elapsed_) / duration_));
    onProgress(p);
    if (elapsed_ >= duration_) {
        // Set before the director is told, so a nested advance returns at once.
        finished_ = true;
        Director::getInstance()->transitionFinished(this);
    }
}

Ref<Scene> TransitionScene::takeInScene() { return std::move(in_); }
Ref<Scene> TransitionScene::takeOutScene() { return std::move(out_); }

Ref<TransitionFade> TransitionFade::create(float seconds, Scene* scene, const Color3B& color) {
    if (!scene) {
        log("TransitionFade: null scene");
        return nullptr;
    }
    return createNode<TransitionFade>(seconds, scene, color);
}

TransitionFade::TransitionFade(float seconds, Scene* scene, const Color3B& color)
    : TransitionScene(seconds, scene) {
    Size s = getContentSize();
    cover_ = LayerColor::create(Color4B(color, 0), s.width, s.height);
    addChild(cover_, INT_MAX);
}

uint8_t TransitionFade::getCoverOpacity() const { return cover_->getOpacity(); }

void TransitionFade::onProgress(float p) {
    // Up to full cover over the first half, back to clear over the second.
    float cover = p < 0.5f ? p * 2.f : (1.f - p) * 2.f;
    // At p = 0.25 the cover is 0.5, stored as 127 because the cast drops the fraction.
    cover_->setOpacity(static_cast<uint8_t>(std::clamp(cover, 0.f, 1.f) * 255.f));
}

}  // namespace engine
