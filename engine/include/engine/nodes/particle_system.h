// A particle emitter, simulated by count only (nothing is drawn headless).
//
// While active, the system emits particles at its emission rate: the k-th
// particle since the (re)start is born exactly k / rate seconds after it,
// lives `life` seconds (alive from its birth, gone at birth + life) and then
// dies. At most `totalParticles` live at once: a particle due while the
// system is full is not emitted (there is no burst when room comes back).
// With a duration d >= 0 only the particles due at or before d are emitted
// and the system turns inactive once d has passed; a duration of -1
// (kDurationInfinity) emits for ever.
//
// Rules:
// - Game time passes only while the system is in the running scene and not
//   paused (a timer of its own). Births and deaths are processed in time
//   order inside each step (a death before a birth at the same instant), so
//   the count at a given time does not depend on how time was stepped.
// - stopSystem(): no more births; particles already emitted run out.
// - resetSystem(): every particle goes at once, the clock restarts at 0 and
//   the system is active again.
// - A new system is active. With auto-remove on, the system removes itself
//   from its parent (with clean-up) once it is inactive and empty.
// - Setters clamp: a negative or non-finite rate, life or total counts as 0;
//   a negative duration other than -1 counts as -1.
#pragma once

#include <cstdint>
#include <deque>

#include "engine/scene/node.h"

namespace engine {

class ParticleSystem : public Node {
public:
    static constexpr float kDurationInfinity = -1.f;

    // 100 particles, life 1 s, rate total / life, endless.
    static Ref<ParticleSystem> create();
    static Ref<ParticleSystem> createWithTotalParticles(int totalParticles);

    ParticleSystem();
    const char* getClassName() const override { return "ParticleSystem"; }
    void onEnter() override;

    void setDuration(float seconds);
    float getDuration() const { return duration_; }
    // Particles per second.
    void setEmissionRate(float rate);
    float getEmissionRate() const { return rate_; }
    void setTotalParticles(int total);
    int getTotalParticles() const { return total_; }
    // Seconds each particle lives.
    void setLife(float seconds);
    float getLife() const { return life_; }
    void setAutoRemoveOnFinish(bool on) { autoRemove_ = on; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }

    void resetSystem();
    void stopSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return static_cast<int>(births_.size()); }
    // Game time since the last (re)start.
    int64_t getElapsedMicros() const { return elapsed_; }

    // Advances the simulation by dt; called by the system's timer.
    void advance(int64_t dtMicros);

private:
    int64_t birthTime(uint64_t k) const;  // of the k-th particle (k >= 1)
    int64_t lifeMicros() const;
    int64_t durationMicros() const;  // -1 for endless
    bool mayEmit(uint64_t k) const;

    float duration_ = kDurationInfinity;
    float rate_ = 100.f;
    int total_ = 100;
    float life_ = 1.f;
    bool autoRemove_ = false;
    bool active_ = true;
    int64_t elapsed_ = 0;
    uint64_t due_ = 0;            // particles due so far (emitted or not)
    std::deque<int64_t> births_;  // birth times of the live particles, oldest first
};

}  // namespace engine
