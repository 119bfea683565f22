// Armatures: a stand-in for skeletal animation. An armature is a node that
// plays named movements (each with a duration and a loop flag) and reports
// their progress as movement events; it may show the movement's current
// display frame (a frame of the shared sprite-frame cache) as a Sprite child
// named "display", centred in its content size.
//
// Data files (the game's ".ExportJson" paths) are JSON in our own format:
//   {
//     "armatures": {
//       "<armature name>": {
//         "size": [w, h],                      content size (default 0 x 0)
//         "movements": [                       in index order
//           { "name": "loading",               required, unique per armature
//             "duration": 1.0,                 seconds of one round (>= 0)
//             "loop": true,                    default false
//             "durationTo": 0.0,               seconds of blending in before
//                                              the first round (default 0)
//             "frames": [                      optional display keys, by time
//               { "time": 0.0, "display": "loading_01.png" }, ... ] }
//         ]
//       }
//     }
//   }
// All times are seconds (whole microseconds on the game clock). A display
// key shows from its time until the next key's; before the first key the
// first one shows.
//
// Rules:
// - ArmatureDataManager::addArmatureFileInfo reads a file once; adding it
//   again is a no-op. An armature of a later file replaces one of the same
//   name. A missing or malformed file adds nothing and logs one line; a bad
//   armature or movement entry is skipped with one line.
// - Armature::create(name) is null, with one log line, for an unknown name.
// - Time passes only while the armature is in the running scene and neither
//   it nor its animation is paused (a timer of the armature's own).
// - Events, in this fixed order: START at the first step after play()
//   (never inside play(), so a handler registered right after play() sees
//   it); then, for a looping movement, LOOP_COMPLETE at the end of each
//   round, for a non-looping one COMPLETE at its end, after which it stops
//   playing and keeps showing its last frame. A step delivers START first
//   and at most one end event; a step longer than a round carries the
//   overshoot into the next round (caught up over the following steps). A
//   movement of zero duration ends at the step that delivers its START.
// - The handler may stop(), play another movement, replace the handler or
//   remove (and so destroy) the armature: events still queued for the
//   stopped or replaced movement are dropped, and nothing touches the
//   armature after its last owner let go.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/nodes/sprite.h"
#include "engine/scene/node.h"

namespace engine {

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

// "START", "COMPLETE", "LOOP_COMPLETE".
const char* movementEventName(MovementEventType type);

struct MovementData {
    struct DisplayKey {
        int64_t timeMicros = 0;
        std::string display;
    };
    std::string name;
    int64_t durationMicros = 0;
    int64_t durationToMicros = 0;
    bool loop = false;
    std::vector<DisplayKey> frames;  // sorted by time
};

struct ArmatureData {
    std::string name;
    Size size;
    std::vector<MovementData> movements;
    // Index of the movement with that name, -1 when there is none.
    int movementIndex(const std::string& movement) const;
};

class ArmatureDataManager {
public:
    static ArmatureDataManager* getInstance();

    // True when the file is loaded (now or before); false with one log line
    // when it cannot be read.
    bool addArmatureFileInfo(const std::string& path);
    // The same from JSON text; `source` is the key for a second add and names it in log lines.
    bool addArmatureFileContent(const std::string& json, const std::string& source);
    bool isLoaded(const std::string& path) const;
    // Null when unknown (no log: Armature::create logs).
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    // Forgets every armature and file (tests).
    void removeAll();

private:
    ArmatureDataManager() = default;
    std::string fileKey(const std::string& path) const;

    std::map<std::string, std::shared_ptr<const ArmatureData>> armatures_;
    std::set<std::string> files_;
};

class Armature;

class ArmatureAnimation : public RefCounted {
public:
    using MovementEventCallback =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementId)>;

    explicit ArmatureAnimation(Armature* armature);

    // durationTo: frames of 1/60 s of blending in before the first round, as
    // the export tool counts them; loop: 0 once, > 0 looping; -1 in either
    // takes the data's own value. An unknown name or index logs one line and
    // changes nothing.
    void play(const std::string& name, int durationTo = -1, int loop = -1);
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    // Ends the movement where it is; no event follows.
    void stop();
    void pause();
    void resume();
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }

    void setMovementEventCallFunc(MovementEventCallback callback) { callback_ = std::move(callback); }

    int getMovementCount() const;
    // The movement played last ("" before the first play).
    const std::string& getCurrentMovementID() const { return movementId_; }
    int getCurrentMovementIndex() const { return movementIndex_; }
    // Time into the movement played last, blending included.
    int64_t getElapsedMicros() const { return elapsed_; }
    bool isLooping() const { return loop_; }

    // Advances by dt; called by the armature's timer.
    void advance(int64_t dtMicros);

private:
    void start(int index, int durationTo, int loop);
    void showFrameAt(int64_t elapsed);

    Weak<Armature> armature_;
    MovementEventCallback callback_;
    std::string movementId_;
    int movementIndex_ = -1;
    int64_t duration_ = 0;
    int64_t durationTo_ = 0;
    int64_t elapsed_ = 0;
    int64_t roundEnd_ = 0;  // elapsed time at which the current round ends
    bool loop_ = false;
    bool playing_ = false;
    bool paused_ = false;
    bool startPending_ = false;
    uint64_t generation_ = 0;  // changes with every play and stop
};

class Armature : public Node {
public:
    // Null (one log line) when no loaded file defines the name.
    static Ref<Armature> create(const std::string& name);

    explicit Armature(std::shared_ptr<const ArmatureData> data);
    const char* getClassName() const override { return "Armature"; }
    bool init() override;
    void onEnter() override;

    ArmatureAnimation* getAnimation() const { return animation_.get(); }
    const ArmatureData& getArmatureData() const { return *data_; }
    // The display child, or null when no movement has display keys.
    Sprite* getDisplay() const { return display_.get(); }
    // Shows a display frame (the frame cache's); an unknown name logs once per name.
    void showDisplayFrame(const std::string& frameName);

private:
    std::shared_ptr<const ArmatureData> data_;
    Ref<ArmatureAnimation> animation_;
    Ref<Sprite> display_;
    std::set<std::string> missingFrames_;
};

}  // namespace engine
