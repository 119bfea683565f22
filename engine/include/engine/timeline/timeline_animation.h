// The animation manager of a timeline file: it plays the file's named
// sequences on the tree that the reader built (timeline_reader.h).
//
// A sequence has a duration, keyframe tracks (a property of a node over
// time) and callback keyframes (a resolved handler at a time). Playing one:
// - every node property that any sequence animates is set at once: to the
//   new sequence's value at time 0 when it animates that property, else
//   back to the value the file gave the node (its base value);
// - then, at every step while the root is in the running scene and not
//   paused (a timer on the root), the tracks are set to their values at the
//   time reached, and the callback keyframes whose time has been reached are
//   called in time order (equal times in file order), each with the root;
// - at the end (time >= duration, after the callbacks due) the sequence is
//   complete: the chained "next" sequence starts (the overshoot carries
//   into it), then the delegate and then the completed callback are told.
// A track's value before its first keyframe is the first keyframe's; after
// its last, the last one's; between two keyframes it follows the earlier
// keyframe's easing ("instant" holds the earlier value until the later
// time). "visible" and "frame" always change in steps.
//
// Rules:
// - runAnimationsForSequenceNamed of an unknown name logs one line and
//   changes nothing (a running sequence keeps running).
// - Running a sequence replaces the one running, at once; from inside a
//   callback keyframe the rest of the old sequence's callbacks are dropped.
// - Callbacks may remove or destroy the root: the callbacks still due wait
//   until the root runs again (or end with it); nothing is touched after.
// - Nodes that are gone are skipped. The manager belongs to its root: it
//   lives while the root does (callbacks must not own the root).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/scene/node.h"

namespace engine {

enum class TimelineProperty { POSITION, SCALE, ROTATION, OPACITY, COLOR, VISIBLE, FRAME };
enum class TimelineEasing { LINEAR, INSTANT, EASE_IN, EASE_OUT, EASE_IN_OUT };

// "position", "scale", "rotation", "opacity", "color", "visible", "frame".
const char* timelinePropertyName(TimelineProperty property);
// False for an unknown name.
bool timelinePropertyFromName(const std::string& name, TimelineProperty& out);

// A property value: numbers in x, y, z (position x y; scale x y; rotation
// and opacity x; colour x y z), a flag or a frame name.
struct TimelineValue {
    float x = 0.f, y = 0.f, z = 0.f;
    bool flag = false;
    std::string text;
};

struct TimelineKeyframe {
    int64_t timeMicros = 0;
    TimelineValue value;
    TimelineEasing easing = TimelineEasing::LINEAR;
};

struct TimelineTrack {
    TimelineProperty property = TimelineProperty::POSITION;
    std::vector<TimelineKeyframe> keys;  // sorted by time
    // The value at `micros` after the sequence start.
    TimelineValue valueAt(int64_t micros) const;
};

struct TimelineCallbackKey {
    int64_t timeMicros = 0;
    std::string selector;
    std::function<void(Node*)> handler;  // empty when it resolved to nothing
};

struct TimelineSequence {
    std::string name;
    int64_t durationMicros = 0;
    std::string next;                            // chained sequence, "" for none
    std::vector<TimelineCallbackKey> callbacks;  // sorted by time
};

// Told when a sequence has completed.
class AnimationManagerDelegate {
public:
    virtual ~AnimationManagerDelegate() = default;
    virtual void completedAnimationSequenceNamed(const std::string& name) = 0;
};

class AnimationManager : public RefCounted {
public:
    // A manager that belongs to `root`.
    static Ref<AnimationManager> create(Node* root);
    // The manager that belongs to `root`, or null.
    static AnimationManager* getForRoot(const Node* root);

    // ---- building (the reader) ----
    // A repeated name replaces the earlier sequence's contents.
    void addSequence(TimelineSequence sequence);
    // The track's base value is the node's current value of the property.
    // False (one log line) when no sequence has that name.
    bool addTrack(Node* node, const std::string& sequence, TimelineTrack track);
    void setAutoPlaySequenceName(const std::string& name) { autoPlay_ = name; }

    // ---- playing ----
    void runAnimationsForSequenceNamed(const std::string& name);
    // Ends the running sequence where it is; nothing is told.
    void stopAnimations();
    // "" while none runs (also between a completion and a chained start).
    std::string getRunningSequenceName() const;
    const std::string& getLastCompletedSequenceName() const { return lastCompleted_; }
    const std::string& getAutoPlaySequenceName() const { return autoPlay_; }
    // Time into the running sequence.
    int64_t getElapsedMicros() const { return elapsed_; }
    std::vector<std::string> getSequenceNames() const;
    // Seconds; -1 for an unknown name.
    float getSequenceDuration(const std::string& name) const;

    void setAnimationCompletedCallback(std::function<void()> callback) { completed_ = std::move(callback); }
    // Not owned. A delegate that is a RefCounted object is skipped once it is gone.
    void setDelegate(AnimationManagerDelegate* delegate);
    AnimationManagerDelegate* getDelegate() const { return delegate_; }

    Node* getRootNode() const { return root_.get(); }

    // One step of the running sequence; called by the root's timer.
    void advance(int64_t dtMicros);

private:
    struct NodeTracks;

    explicit AnimationManager(Node* root);
    ~AnimationManager() override;
    int indexOf(const std::string& name) const;
    void start(int index, int64_t elapsed);
    void applyAt(int index, int64_t micros);
    void complete(int64_t overshoot);
    void ensureTimer();

    Weak<Node> root_;
    std::vector<TimelineSequence> sequences_;
    std::vector<std::unique_ptr<NodeTracks>> nodes_;
    std::string autoPlay_;
    std::string lastCompleted_;
    int running_ = -1;
    int64_t elapsed_ = 0;
    size_t nextCallback_ = 0;
    uint64_t generation_ = 0;  // changes with every start and stop
    std::function<void()> completed_;
    AnimationManagerDelegate* delegate_ = nullptr;
    Weak<RefCounted> delegateObject_;
    bool delegateCounted_ = false;
};

}  // namespace engine
