/*
 * Plays named sequences of keyframed node properties and fires timed callbacks along the way.
 * Sequences are added first, then tracks refer to them by name. Running one writes its starting
 * values and sets a repeating timer on the root; each tick goes through advance, which samples
 * tracks, calls handlers and at the end calls complete, which may chain to another sequence.
 * Handlers can restart or stop playback from inside a tick, so a generation counter, raised by
 * each start and stop, tells the tick whether its run is still current.
 */
#include "engine/timeline/timeline_animation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/base/log.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/scheduler.h"

namespace engine {

namespace {

const char* const kTimerKey = "engine.timeline.sequence";

struct PropertyName {
    TimelineProperty property;
    const char* name;
};
const PropertyName kPropertyNames[] = {
    {TimelineProperty::POSITION, "position"}, {TimelineProperty::SCALE, "scale"},
    {TimelineProperty::ROTATION, "rotation"}, {TimelineProperty::OPACITY, "opacity"},
    {TimelineProperty::COLOR, "color"},       {TimelineProperty::VISIBLE, "visible"},
    {TimelineProperty::FRAME, "frame"},
};

// Clamps to 0..255 and rounds, so 127.5 gives 128 and 300 gives 255. Non-finite input gives 0,
// even positive infinity, which the clamp alone would turn into 255.
uint8_t toByte(float v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<uint8_t>(std::lround(std::min(std::max(v, 0.f), 255.f)));
}

// Maps linear progress between two keys to eased progress. At t = 0.25, EASE_IN gives 0.0625,
// EASE_OUT 0.4375 and EASE_IN_OUT 0.125.
float ease(TimelineEasing easing, float t) {
    switch (easing) {
        case TimelineEasing::LINEAR:
            return t;
        case TimelineEasing::INSTANT:
            return 0.f;
        case TimelineEasing::EASE_IN:
            return t * t;
        case TimelineEasing::EASE_OUT:
            return 1.f - (1.f - t) * (1.f - t);
        case TimelineEasing::EASE_IN_OUT:
            return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    }
    return t;
}

// These two have nothing in between to blend, so the earlier key holds until the next one is
// reached.
bool isStepped(TimelineProperty p) { return p == TimelineProperty::VISIBLE || p == TimelineProperty::FRAME; }

TimelineValue readValue(Node* node, TimelineProperty property) {
    TimelineValue v;
    switch (property) {
        case TimelineProperty::POSITION:
            v.x = node->getPositionX();
            v.y = node->getPositionY();
            break;
        case TimelineProperty::SCALE:
            v.x = node->getScaleX();
            v.y = node->getScaleY();
            break;
        case TimelineProperty::ROTATION:
            v.x = node->getRotation();
            break;
        case TimelineProperty::OPACITY:
            v.x = node->getOpacity();
            break;
        case TimelineProperty::COLOR:
            v.x = node->getColor().r;
            v.y = node->getColor().g;
            v.z = node->getColor().b;
            break;
        case TimelineProperty::VISIBLE:
            v.flag = node->isVisible();
            break;
        case TimelineProperty::FRAME:
            // A node that isn't a Sprite leaves the text empty, which writeValue takes as nothing
            // to do.
            if (auto* sprite = dynamic_cast<Sprite*>(node)) v.text = sprite->getSpriteFrameName();
            break;
    }
    return v;
}

void writeValue(Node* node, TimelineProperty property, const TimelineValue& v) {
    switch (property) {
        case TimelineProperty::POSITION:
            node->setPosition(v.x, v.y);
            break;
        case TimelineProperty::SCALE:
            node->setScaleX(v.x);
            node->setScaleY(v.y);
            break;
        case TimelineProperty::ROTATION:
            node->setRotation(v.x);
            break;
        case TimelineProperty::OPACITY:
            node->setOpacity(toByte(v.x));
            break;
        case TimelineProperty::COLOR:
            node->setColor(Color3B(toByte(v.x), toByte(v.y), toByte(v.z)));
            break;
        case TimelineProperty::VISIBLE:
            node->setVisible(v.flag);
            break;
        case TimelineProperty::FRAME:
            if (auto* sprite = dynamic_cast<Sprite*>(node)) {
                // Tracks are written on every tick, so a frame that is already showing isn't set
                // again.
                if (!v.text.empty() && sprite->getSpriteFrameName() != v.text) sprite->setSpriteFrame(v.text);
            }
            break;
    }
}

// Keeps the managers alive as long as their roots.
std::vector<std::pair<Weak<Node>, Ref<AnimationManager>>>& registry() {
    // The node side is weak, so an entry doesn't keep its root alive; after the root dies, the
    // next create or getForRoot drops the entry.
    static std::vector<std::pair<Weak<Node>, Ref<AnimationManager>>> entries;
    return entries;
}

void purgeRegistry() {
    auto& r = registry();
    // Moved out first: releasing a manager may run destructors that look here.
    std::vector<std::pair<Weak<Node>, Ref<AnimationManager>>> dead;
    auto mid =
        std::stable_partition(r.begin(), r.end(), [](const auto& e) { return e.first.get() != nullptr; });
    dead.assign(std::make_move_iterator(mid), std::make_move_iterator(r.end()));
    r.erase(mid, r.end());
}

}  // namespace

const char* timelinePropertyName(TimelineProperty property) {
    for (const auto& p : kPropertyNames) {
        if (p.property == property) return p.name;
    }
    return "?";
}

bool timelinePropertyFromName(const std::string& name, TimelineProperty& out) {
    for (const auto& p : kPropertyNames) {
        if (name == p.name) {
            out = p.property;
            return true;
        }
    }
    return false;
}

// Needs the keys sorted by time, which addTrack ensures. Times outside the keys take the first or
// last value, and an empty track gives a default value.
TimelineValue TimelineTrack::valueAt(int64_t micros) const {
    if (keys.empty()) return TimelineValue();
    if (micros <= keys.front().timeMicros) return keys.front().value;
    if (micros >= keys.back().timeMicros) return keys.back().value;
    // Finds the last key at or before the time. The returns above leave micros strictly between
    // the first and last key, so keys[i + 1] exists and is later than keys[i], and the division
    // below can't be by zero.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].timeMicros <= micros) ++i;
    const TimelineKeyframe& a = keys[i];
    const TimelineKeyframe& b = keys[i + 1];
    if (isStepped(property) || a.easing == TimelineEasing::INSTANT) return a.value;
    // With keys at 1000000 and 3000000, a time of 1500000 gives t = 0.25.
    float t = static_cast<float>(static_cast<double>(micros - a.timeMicros) /
                                 static_cast<double>(b.timeMicros - a.timeMicros));
    t = ease(a.easing, t);
    TimelineValue v = a.value;
    v.x = a.value.x + (b.value.x - a.value.x) * t;
    v.y = a.value.y + (b.value.y - a.value.y) * t;
    v.z = a.value.z + (b.value.z - a.value.z) * t;
    return v;
}

// Ties one node to its tracks. The base map holds the values to fall back on when a sequence
// doesn't animate a property. The other map is keyed by position in sequences_, which works
// because addSequence replaces in place or appends, so positions don't shift.
struct AnimationManager::NodeTracks {
    Weak<Node> node;
    std::map<TimelineProperty, TimelineValue> base;
    std::map<int, std::vector<TimelineTrack>> bySequence;
};

Ref<AnimationManager> AnimationManager::create(Node* root) {
    purgeRegistry();
    Ref<AnimationManager> m(new AnimationManager(root));
    // A manager without a root isn't registered, so it lives by its callers' references alone.
    if (root) registry().emplace_back(Weak<Node>(root), m);
    return m;
}

AnimationManager* AnimationManager::getForRoot(const Node* root) {
    if (!root) return nullptr;
    purgeRegistry();
    // The latest wins, should a root have been given two.
    auto& r = registry();
    for (auto it = r.rbegin(); it != r.rend(); ++it) {
        if (it->first.get() == root) return it->second.get();
    }
    return nullptr;
}

AnimationManager::AnimationManager(Node* root) : root_(root) {}
AnimationManager::~AnimationManager() = default;

int AnimationManager::indexOf(const std::string& name) const {
    for (size_t i = 0; i < sequences_.size(); ++i) {
        if (sequences_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// Sorts the callbacks because advance walks them in time order; equal times keep the order given.
// A sequence with a known name takes over the old position, and with it the tracks already added
// there.
void AnimationManager::addSequence(TimelineSequence sequence) {
    std::stable_sort(sequence.callbacks.begin(), sequence.callbacks.end(),
                     [](const TimelineCallbackKey& a, const TimelineCallbackKey& b) {
                         return a.timeMicros < b.timeMicros;
                     });
    int index = indexOf(sequence.name);
    if (index >= 0) {
        sequences_[static_cast<size_t>(index)] = std::move(sequence);
    } else {
        sequences_.push_back(std::move(sequence));
    }
}

bool AnimationManager::addTrack(Node* node, const std::string& sequence, TimelineTrack track) {
    int index = indexOf(sequence);
    if (index < 0) {
        log("AnimationManager: keyframes for an unknown sequence \"%s\"; ignored", sequence.c_str());
        return false;
    }
    if (!node || track.keys.empty()) return false;
    std::stable_sort(
        track.keys.begin(), track.keys.end(),
        [](const TimelineKeyframe& a, const TimelineKeyframe& b) { return a.timeMicros < b.timeMicros; });
    NodeTracks* entry = nullptr;
    for (auto& n : nodes_) {
        if (n->node.get() == node) entry = n.get();
    }
    if (!entry) {
        nodes_.push_back(std::make_unique<NodeTracks>());
        entry = nodes_.back().get();
        entry->node = node;
    }
    // Read once per node and property, from what the node shows now. Later tracks for the same
    // property, in this or another sequence, leave it alone.
    if (!entry->base.count(track.property)) entry->base[track.property] = readValue(node, track.property);
    auto& list = entry->bySequence[index];
    // A sequence holds one track per node and property, so a second one replaces the first.
    for (auto& existing : list) {
        if (existing.property == track.property) {
            existing = std::move(track);
            return true;
        }
    }
    list.push_back(std::move(track));
    return true;
}

std::vector<std::string> AnimationManager::getSequenceNames() const {
    std::vector<std::string> names;
    for (const auto& s : sequences_) names.push_back(s.name);
    return names;
}

float AnimationManager::getSequenceDuration(const std::string& name) const {
    int index = indexOf(name);
    // An unknown name gives -1, which can be told apart from a sequence of zero length.
    return index < 0 ? -1.f : static_cast<float>(sequences_[static_cast<size_t>(index)].durationMicros / 1e6);
}

std::string AnimationManager::getRunningSequenceName() const {
    return running_ < 0 ? std::string() : sequences_[static_cast<size_t>(running_)].name;
}

void AnimationManager::setDelegate(AnimationManagerDelegate* delegate) {
    delegate_ = delegate;
    // A delegate that is also reference counted is tracked through delegateObject_, so complete
    // can tell when it has died. Any other delegate is called through the raw pointer and has to
    // be cleared here before it is destroyed.
    RefCounted* counted = dynamic_cast<RefCounted*>(delegate);
    delegateCounted_ = counted != nullptr;
    delegateObject_ = counted;
}

void AnimationManager::runAnimationsForSequenceNamed(const std::string& name) {
    int index = indexOf(name);
    if (index < 0) {
        log("AnimationManager: no sequence named \"%s\"", name.c_str());
        return;
    }
    if (!root_.get()) {
        log("AnimationManager: the root of sequence \"%s\" is gone", name.c_str());
        return;
    }
    // The starting values are written at once, without waiting for a tick. A timer left from an
    // earlier run is reused.
    start(index, 0);
    ensureTimer();
}

// Nodes keep the values they have, and no completion is reported. Raising the generation also ends
// a tick that is in the middle of its callbacks.
void AnimationManager::stopAnimations() {
    ++generation_;
    running_ = -1;
    if (Node* root = root_.get()) root->unschedule(kTimerKey);
}

// Gives every property with a base value a known state: the track's value at time 0 if this
// sequence has one, otherwise the base, so nothing lingers from the previous sequence. A nonzero
// elapsed, passed when chaining, isn't sampled here; the next advance adds to it.
void AnimationManager::start(int index, int64_t elapsed) {
    ++generation_;
    running_ = index;
    elapsed_ = elapsed;
    nextCallback_ = 0;
    for (auto& entry : nodes_) {
        Ref<Node> node = entry->node.lock();
        if (!node) continue;
        auto tracks = entry->bySequence.find(index);
        for (const auto& base : entry->base) {
            const TimelineTrack* track = nullptr;
            if (tracks != entry->bySequence.end()) {
                for (const auto& t : tracks->second) {
                    if (t.property == base.first) track = &t;
                }
            }
            writeValue(node, base.first, track ? track->valueAt(0) : base.second);
        }
    }
}

// Touches just the properties this sequence animates, since start has already put the others at
// their base values.
void AnimationManager::applyAt(int index, int64_t micros) {
    for (auto& entry : nodes_) {
        auto tracks = entry->bySequence.find(index);
        if (tracks == entry->bySequence.end()) continue;
        Ref<Node> node = entry->node.lock();
        if (!node) continue;
        for (const auto& track : tracks->second) writeValue(node, track.property, track.valueAt(micros));
    }
}

void AnimationManager::ensureTimer() {
    Node* root = root_.get();
    if (!root || root->isScheduled(kTimerKey)) return;
    // Captured weakly, so the timer on the root doesn't keep the manager alive.
    Weak<AnimationManager> self(this);
    root->schedule(
        [self](float dt) {
            if (Ref<AnimationManager> m = self.lock()) m->advance(secondsToMicros(dt));
        },
        0.f, kRepeatForever, 0.f, kTimerKey);
}

void AnimationManager::advance(int64_t dt) {
    // Handlers, the delegate or the completion function may drop the other references, so the
    // manager and its root are held until the tick ends.
    Ref<AnimationManager> keep(this);
    Ref<Node> root = root_.lock();
    if (!root) return;
    if (running_ < 0) {
        root->unschedule(kTimerKey);
        return;
    }
    if (dt < 0) dt = 0;
    elapsed_ += dt;
    const uint64_t generation = generation_;
    const size_t index = static_cast<size_t>(running_);
    const int64_t duration = sequences_[index].durationMicros;
    // The sampled time stops at the duration, so the last tick lands on the end values, while
    // elapsed_ runs on to give the overshoot.
    applyAt(running_, std::min(elapsed_, duration));
    // Several callbacks can fire in one tick: with keys at 100000 and 200000 and elapsed_ at
    // 250000, both run in order. The sequence is looked up by index each time because a handler
    // may add sequences and move the vector's storage.
    while (nextCallback_ < sequences_[index].callbacks.size() &&
           sequences_[index].callbacks[nextCallback_].timeMicros <= elapsed_) {
        // A copy: the handler may run another sequence or drop this manager's root.
        std::function<void(Node*)> handler = sequences_[index].callbacks[nextCallback_].handler;
        // Moved on before the call, so leaving early below doesn't repeat this callback on the
        // next tick.
        ++nextCallback_;
        if (handler) handler(root.get());
        // Another sequence, or the root left the scene: the rest waits (or is dropped).
        if (generation_ != generation || !root->isRunning()) return;
    }
    // A sequence of 1000000 that is at 1016000 hands over 16000, so a chained sequence doesn't
    // lose that time.
    if (elapsed_ >= duration) complete(elapsed_ - duration);
}

// Settles the playback state first and tells the delegate and the completion function afterwards,
// so either can run another sequence without having it undone here. When chaining, they hear of
// the finished sequence with the next one already started.
void AnimationManager::complete(int64_t overshoot) {
    const TimelineSequence& done = sequences_[static_cast<size_t>(running_)];
    // A copy, since the delegate may add sequences and so move or replace what done refers to.
    const std::string name = done.name;
    int next = done.next.empty() ? -1 : indexOf(done.next);
    if (!done.next.empty() && next < 0) {
        log("AnimationManager: sequence \"%s\" chains to unknown \"%s\"", name.c_str(), done.next.c_str());
    }
    lastCompleted_ = name;
    if (next >= 0) {
        // The repeating timer stays scheduled, so the next tick carries on with the new sequence.
        start(next, overshoot);
    } else {
        ++generation_;
        running_ = -1;
        if (Node* root = root_.get()) root->unschedule(kTimerKey);
    }
    if (delegate_ && (!delegateCounted_ || delegateObject_.get()))
        delegate_->completedAnimationSequenceNamed(name);
    // Called through a copy, so the function stays alive even if completed_ is replaced while it
    // runs.
    std::function<void()> completed = completed_;
    if (completed) completed();
}

}  // namespace engine
