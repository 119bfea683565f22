/*
 * Tracks the births and deaths of particles on a clock of whole microseconds. births_ holds the
 * birth times of the living, oldest first, and due_ counts the births dealt with so far, kept or
 * lost. The tick scheduled in onEnter() calls advance(), which works through the events in time
 * order however long the step is.
 */
#include "engine/nodes/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/scheduler.h"

namespace engine {

namespace {

const char* const kTickKey = "engine.particles.tick";
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// Bounds the memory a bad value in a data file can ask for.
constexpr int kMaxParticles = 1 << 20;

float finiteOrZero(float v) { return std::isfinite(v) && v > 0.f ? v : 0.f; }

}  // namespace

Ref<ParticleSystem> ParticleSystem::create() { return createNode<ParticleSystem>(); }

Ref<ParticleSystem> ParticleSystem::createWithTotalParticles(int totalParticles) {
    Ref<ParticleSystem> p = createNode<ParticleSystem>();
    p->setTotalParticles(totalParticles);
    // This rate replaces particles as fast as they die: 100 particles living 2 seconds need 50 per
    // second.
    p->setEmissionRate(static_cast<float>(p->getTotalParticles()) / p->getLife());
    return p;
}

ParticleSystem::ParticleSystem() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Re-armed on every entry: a clean-up ends the node's timers.
    schedule([this](float dt) { advance(secondsToMicros(dt)); }, 0.f, kRepeatForever, 0.f, kTickKey);
}

void ParticleSystem::setDuration(float seconds) {
    duration_ = (std::isfinite(seconds) && seconds >= 0.f) ? seconds : kDurationInfinity;
}

// At most one particle per microsecond (the clock's step), which also keeps
// the particle counts of a step within range.
void ParticleSystem::setEmissionRate(float rate) { rate_ = std::min(finiteOrZero(rate), 1e6f); }

void ParticleSystem::setTotalParticles(int total) { total_ = std::min(std::max(total, 0), kMaxParticles); }

void ParticleSystem::setLife(float seconds) { life_ = finiteOrZero(seconds); }

int64_t ParticleSystem::lifeMicros() const { return secondsToMicros(life_); }

int64_t ParticleSystem::durationMicros() const { return duration_ < 0.f ? -1 : secondsToMicros(duration_); }

int64_t ParticleSystem::birthTime(uint64_t k) const {
    if (rate_ <= 0.f) return kNever;
    // k counts from 1. Rounding up keeps a birth from coming early: at 3 per second the first is
    // at 333334 and the second at 666667. The bound below keeps the cast within int64_t.
    double t = std::ceil(static_cast<double>(k) * 1e6 / static_cast<double>(rate_));
    return t >= 9.0e18 ? kNever : static_cast<int64_t>(t);
}

bool ParticleSystem::mayEmit(uint64_t k) const {
    if (!active_ || rate_ <= 0.f) return false;
    int64_t d = durationMicros();
    // A birth exactly at the end of the duration still counts.
    return d < 0 || birthTime(k) <= d;
}

void ParticleSystem::resetSystem() {
    births_.clear();
    due_ = 0;
    elapsed_ = 0;
    active_ = true;
}

// Living particles stay until their time is up; just new births stop.
void ParticleSystem::stopSystem() { active_ = false; }

void ParticleSystem::advance(int64_t dt) {
    if (dt < 0) dt = 0;
    const int64_t now = elapsed_ + dt;
    const int64_t life = lifeMicros();
    for (;;) {
        // All particles share one life and births_ is ascending, so the front dies first.
        int64_t nextDeath = births_.empty() ? kNever : births_.front() + life;
        int64_t nextBirth = mayEmit(due_ + 1) ? birthTime(due_ + 1) : kNever;
        if (std::min(nextDeath, nextBirth) > now) break;
        // On a tie the death goes first, so its place is free for the birth in the same
        // microsecond.
        if (nextDeath <= nextBirth) {
            births_.pop_front();
            continue;
        }
        if (static_cast<int>(births_.size()) < total_) {
            births_.push_back(nextBirth);
            ++due_;
            continue;
        }
        // Full: every particle due before the next death (and by now) is lost.
        int64_t limit = std::min(now, nextDeath == kNever ? now : nextDeath - 1);
        int64_t d = durationMicros();
        if (d >= 0) limit = std::min(limit, d);
        // Jumps over the lost births instead of looping through each. At 1000 per second a limit
        // of 500000 gives k = 500. The loops below correct rounding in this estimate, and due_ + 1
        // makes sure the outer loop moves on.
        uint64_t k = static_cast<uint64_t>(std::floor(static_cast<double>(limit) * rate_ / 1e6));
        while (birthTime(k + 1) <= limit) ++k;
        while (k > 0 && birthTime(k) > limit) --k;
        due_ = std::max(k, due_ + 1);
    }
    elapsed_ = now;
    int64_t d = durationMicros();
    if (active_ && d >= 0 && elapsed_ >= d) active_ = false;
    if (autoRemove_ && !active_ && births_.empty() && getParent()) {
        // Removal may drop the last other reference while this method is still running.
        Ref<ParticleSystem> keep(this);
        removeFromParentAndCleanup(true);
    }
}

}  // namespace engine
