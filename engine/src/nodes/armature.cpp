/*
 * Loads armature descriptions from JSON and plays their movements, each a timed list of sprite
 * frame names. ArmatureDataManager parses files into shared ArmatureData; an Armature holds one of
 * these, an ArmatureAnimation and, if there are frames to show, a display sprite. A timer set in
 * onEnter calls advance, which moves the clock, shows the key that is due and then reports events
 * to the callback. A file has to be loaded before Armature::create can find its armatures by name.
 */
#include "engine/nodes/armature.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/nodes/sprite_frame_cache.h"
#include "engine/scene/scheduler.h"

namespace engine {

using json = nlohmann::json;

namespace {

const char* const kTickKey = "engine.armature.tick";

// A finite number beyond the float range saturates, as in layouts.
float toFloat(const json& v) { return saturatedFloat(v.get<double>()); }

// Times from the data reach the int64 microsecond range; their sums saturate.
int64_t addMicros(int64_t a, int64_t b) {
    // Compares before adding, as signed overflow is undefined. b must not be negative, or the
    // subtraction itself would overflow.
    return a > std::numeric_limits<int64_t>::max() - b ? std::numeric_limits<int64_t>::max() : a + b;
}

// Seconds from the data: a finite number >= 0; anything else gives 0 and a log line.
bool readSeconds(const json& obj, const char* key, int64_t& out, const std::string& where) {
    auto it = obj.find(key);
    // A missing key counts as success and leaves the caller's default in out.
    if (it == obj.end()) return true;
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < 0.0) {
        log("ArmatureDataManager: %s: \"%s\" is not a time in seconds; 0 used", where.c_str(), key);
        out = 0;
        return false;
    }
    out = secondsToMicros(it->get<double>());
    return true;
}

// Only a movement that is no object or has no name is refused. Bad times, loop flags and frames
// are logged and replaced or dropped, so the rest of the movement can still play.
bool readMovement(const json& m, MovementData& out, const std::string& where) {
    if (!m.is_object()) {
        log("ArmatureDataManager: %s: a movement is not an object; skipped", where.c_str());
        return false;
    }
    auto name = m.find("name");
    if (name == m.end() || !name->is_string() || name->get<std::string>().empty()) {
        log("ArmatureDataManager: %s: a movement has no name; skipped", where.c_str());
        return false;
    }
    out.name = name->get<std::string>();
    const std::string here = where + " movement \"" + out.name + "\"";
    readSeconds(m, "duration", out.durationMicros, here);
    readSeconds(m, "durationTo", out.durationToMicros, here);
    auto loop = m.find("loop");
    if (loop != m.end()) {
        if (loop->is_boolean()) {
            out.loop = loop->get<bool>();
        } else {
            log("ArmatureDataManager: %s: \"loop\" is not a bool; false used", here.c_str());
        }
    }
    auto frames = m.find("frames");
    if (frames != m.end()) {
        if (!frames->is_array()) {
            log("ArmatureDataManager: %s: \"frames\" is not a list; ignored", here.c_str());
        } else {
            for (const json& f : *frames) {
                MovementData::DisplayKey key;
                if (!f.is_object() || !f.contains("display") || !f["display"].is_string()) {
                    log("ArmatureDataManager: %s: a frame has no display name; skipped", here.c_str());
                    continue;
                }
                key.display = f["display"].get<std::string>();
                readSeconds(f, "time", key.timeMicros, here);
                out.frames.push_back(key);
            }
            // showFrameAt takes the last key whose time has come, so the keys must be in time
            // order. The stable sort keeps the file order for equal times: of two keys at 0.5 s,
            // the later one in the file is shown.
            std::stable_sort(out.frames.begin(), out.frames.end(),
                             [](const MovementData::DisplayKey& a, const MovementData::DisplayKey& b) {
                                 return a.timeMicros < b.timeMicros;
                             });
        }
    }
    return true;
}

bool readArmature(const std::string& name, const json& a, ArmatureData& out, const std::string& source) {
    const std::string where = source + " armature \"" + name + "\"";
    if (!a.is_object()) {
        log("ArmatureDataManager: %s is not an object; skipped", where.c_str());
        return false;
    }
    out.name = name;
    auto size = a.find("size");
    if (size != a.end()) {
        if (size->is_array() && size->size() == 2 && (*size)[0].is_number() && (*size)[1].is_number() &&
            std::isfinite((*size)[0].get<double>()) && std::isfinite((*size)[1].get<double>())) {
            // Negative sides become 0, so [-5, 20] gives 0 by 20.
            out.size = Size(std::max(0.f, toFloat((*size)[0])), std::max(0.f, toFloat((*size)[1])));
        } else {
            log("ArmatureDataManager: %s: \"size\" is not [w, h]; ignored", where.c_str());
        }
    }
    auto movements = a.find("movements");
    if (movements == a.end() || !movements->is_array()) {
        log("ArmatureDataManager: %s has no \"movements\" list", where.c_str());
        // An armature without movements is still kept, with its name and size.
        return true;
    }
    for (const json& m : *movements) {
        MovementData md;
        if (!readMovement(m, md, where)) continue;
        // The first movement of a name wins, since a lookup by name would find just that one.
        if (out.movementIndex(md.name) >= 0) {
            log("ArmatureDataManager: %s: movement \"%s\" repeats; skipped", where.c_str(), md.name.c_str());
            continue;
        }
        out.movements.push_back(std::move(md));
    }
    return true;
}

}  // namespace

const char* movementEventName(MovementEventType type) {
    switch (type) {
        case MovementEventType::START:
            return "START";
        case MovementEventType::COMPLETE:
            return "COMPLETE";
        case MovementEventType::LOOP_COMPLETE:
            return "LOOP_COMPLETE";
    }
    return "?";
}

int ArmatureData::movementIndex(const std::string& movement) const {
    for (size_t i = 0; i < movements.size(); ++i) {
        if (movements[i].name == movement) return static_cast<int>(i);
    }
    return -1;
}

// ---- ArmatureDataManager ----

ArmatureDataManager* ArmatureDataManager::getInstance() {
    static ArmatureDataManager instance;
    return &instance;
}

std::string ArmatureDataManager::fileKey(const std::string& path) const {
    // An unresolved path serves as its own key, so isLoaded also works for text added under a
    // source name that is no file.
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

bool ArmatureDataManager::isLoaded(const std::string& path) const { return files_.count(fileKey(path)) > 0; }

bool ArmatureDataManager::addArmatureFileInfo(const std::string& path) {
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(path);
    if (full.empty()) {
        log("ArmatureDataManager: cannot find %s", path.c_str());
        return false;
    }
    if (files_.count(full)) return true;
    // The resolved path becomes the source, the same key that was checked above and that fileKey
    // gives.
    return addArmatureFileContent(fu->getStringFromFile(full), full);
}

bool ArmatureDataManager::addArmatureFileContent(const std::string& text, const std::string& source) {
    if (files_.count(source)) return true;
    // With exceptions off, a syntax error comes back as a discarded value, which the next test
    // catches.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        log("ArmatureDataManager: %s is not a JSON object", source.c_str());
        return false;
    }
    auto list = doc.find("armatures");
    if (list == doc.end() || !list->is_object()) {
        log("ArmatureDataManager: %s has no \"armatures\" object", source.c_str());
        return false;
    }
    for (auto it = list->begin(); it != list->end(); ++it) {
        auto data = std::make_shared<ArmatureData>();
        // A later source replaces an armature of the same name. Armatures already created keep the
        // old data through their shared_ptr.
        if (readArmature(it.key(), it.value(), *data, source)) armatures_[it.key()] = std::move(data);
    }
    // Recorded only now, so a source that failed above can be tried again.
    files_.insert(source);
    return true;
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : it->second;
}

void ArmatureDataManager::removeAll() {
    armatures_.clear();
    files_.clear();
}

// ---- ArmatureAnimation ----

ArmatureAnimation::ArmatureAnimation(Armature* armature) : armature_(armature) {}

int ArmatureAnimation::getMovementCount() const {
    Armature* a = armature_.get();
    return a ? static_cast<int>(a->getArmatureData().movements.size()) : 0;
}

// Here and in playWithIndex, a negative durationTo or loop takes the value from the data; loop 0
// plays once and a positive one repeats. An unknown name leaves the current movement running.
void ArmatureAnimation::play(const std::string& name, int durationTo, int loop) {
    Armature* a = armature_.get();
    if (!a) return;
    int index = a->getArmatureData().movementIndex(name);
    if (index < 0) {
        log("ArmatureAnimation: armature \"%s\" has no movement \"%s\"", a->getArmatureData().name.c_str(),
            name.c_str());
        return;
    }
    start(index, durationTo, loop);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    Armature* a = armature_.get();
    if (!a) return;
    if (index < 0 || index >= getMovementCount()) {
        log("ArmatureAnimation: armature \"%s\" has no movement %d", a->getArmatureData().name.c_str(),
            index);
        return;
    }
    start(index, durationTo, loop);
}

// Callers make sure that the armature is alive and index is in range; neither is checked here.
void ArmatureAnimation::start(int index, int durationTo, int loop) {
    const MovementData& m = armature_.get()->getArmatureData().movements[static_cast<size_t>(index)];
    // Tells an advance that is still sending events that its movement is over.
    ++generation_;
    movementIndex_ = index;
    movementId_ = m.name;
    duration_ = m.durationMicros;
    // Frames of 1/60 s, rounded to whole microseconds.
    durationTo_ = durationTo < 0
                      ? m.durationToMicros
                      : static_cast<int64_t>(std::llround(static_cast<double>(durationTo) * 1e6 / 60.0));
    loop_ = loop < 0 ? m.loop : loop > 0;
    elapsed_ = 0;
    // End of the first round, lead-in included: a durationTo of 6 frames gives 100000 and a 0.5 s
    // movement 500000, so the round ends at 600000.
    roundEnd_ = addMicros(durationTo_, duration_);
    playing_ = true;
    paused_ = false;
    // START is sent by the next advance, not from inside play, but the first picture is shown at
    // once.
    startPending_ = true;
    showFrameAt(0);
}

// Leaves the current picture on show and sends no event, not even COMPLETE.
void ArmatureAnimation::stop() {
    ++generation_;
    playing_ = false;
    startPending_ = false;
}

// Time that passes while paused is not counted, so resume goes on from the same point.
void ArmatureAnimation::pause() { paused_ = true; }
void ArmatureAnimation::resume() { paused_ = false; }

void ArmatureAnimation::showFrameAt(int64_t elapsed) {
    Armature* a = armature_.get();
    if (!a || movementIndex_ < 0) return;
    const MovementData& m = a->getArmatureData().movements[static_cast<size_t>(movementIndex_)];
    if (m.frames.empty()) return;
    // The current round began at roundEnd_ - duration_. With a duration of 500000 and roundEnd_ at
    // 1100000, elapsed 700000 gives local 100000. During the lead-in the difference is negative,
    // so the first key holds.
    int64_t local = std::max<int64_t>(0, elapsed - (roundEnd_ - duration_));
    if (elapsed < durationTo_) local = 0;
    local = std::min(local, duration_);
    const MovementData::DisplayKey* shown = &m.frames.front();
    for (const auto& key : m.frames) {
        if (key.timeMicros <= local) shown = &key;
    }
    a->showDisplayFrame(shown->display);
}

void ArmatureAnimation::advance(int64_t dt) {
    if (!playing_ || paused_) return;
    // A handler may drop the last other reference to the armature; this one keeps it alive to the
    // end of the call.
    Ref<Armature> keep = armature_.lock();
    if (!keep) return;
    if (dt < 0) dt = 0;
    elapsed_ += dt;

    std::vector<MovementEventType> events;
    if (startPending_) {
        startPending_ = false;
        events.push_back(MovementEventType::START);
    }
    int64_t shownAt = elapsed_;
    if (elapsed_ >= roundEnd_) {
        if (loop_) {
            events.push_back(MovementEventType::LOOP_COMPLETE);
            // Moved before showFrameAt, so the picture belongs to the new round. At most one round
            // ends per call: a movement of duration 0 sends one event per tick instead of looping
            // here for ever, and after a long dt the further rounds are reported by the next
            // calls.
            roundEnd_ = addMicros(roundEnd_, duration_);
        } else {
            events.push_back(MovementEventType::COMPLETE);
            // Cleared before the handlers run, so a play from the COMPLETE handler stays in force.
            playing_ = false;
            shownAt = roundEnd_;
        }
    }
    showFrameAt(shownAt);

    const uint64_t generation = generation_;
    // Copied, since a play inside the handler overwrites movementId_.
    const std::string movement = movementId_;
    for (MovementEventType type : events) {
        // A stop or play inside the handler drops what was left of this movement.
        if (generation_ != generation) break;
        MovementEventCallback callback = callback_;  // the handler may replace itself
        if (callback) callback(keep.get(), type, movement);
    }
}

// ---- Armature ----

Ref<Armature> Armature::create(const std::string& name) {
    std::shared_ptr<const ArmatureData> data = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!data) {
        log("Armature: no armature data named \"%s\"", name.c_str());
        return nullptr;
    }
    return createNode<Armature>(std::move(data));
}

Armature::Armature(std::shared_ptr<const ArmatureData> data) : data_(std::move(data)) {}

bool Armature::init() {
    if (!data_) return false;
    setContentSize(data_->size);
    animation_ = makeRef<ArmatureAnimation>(this);
    // The sprite is made only if some movement has frames. It must exist before the first key is
    // shown below, because showDisplayFrame does nothing without it.
    bool hasDisplay = std::any_of(data_->movements.begin(), data_->movements.end(),
                                  [](const MovementData& m) { return !m.frames.empty(); });
    if (hasDisplay) {
        display_ = Sprite::create();
        display_->setPosition(data_->size.width * 0.5f, data_->size.height * 0.5f);
        addChild(display_, 0, "display");
        // Until a movement plays: the first key of the first movement that has one.
        for (const MovementData& m : data_->movements) {
            if (!m.frames.empty()) {
                showDisplayFrame(m.frames.front().display);
                break;
            }
        }
    }
    return true;
}

void Armature::onEnter() {
    Node::onEnter();
    // Re-armed on every entry: a clean-up ends the node's timers.
    schedule(
        [this](float dt) {
            // Both references last until advance returns, even if a handler releases the armature.
            Ref<Armature> keep(this);
            Ref<ArmatureAnimation> animation = animation_;
            animation->advance(secondsToMicros(dt));
        },
        0.f, kRepeatForever, 0.f, kTickKey);
}

void Armature::showDisplayFrame(const std::string& frameName) {
    if (!display_) return;
    if (display_->getSpriteFrameName() == frameName) return;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->hasSpriteFrame(frameName)) {
        // The set limits the log to one line per name and armature, since the same key may be
        // asked for on every tick. The old picture stays, and a frame that reaches the cache later
        // is picked up.
        if (missingFrames_.insert(frameName).second) {
            log("Armature \"%s\": no sprite frame \"%s\"", data_->name.c_str(), frameName.c_str());
        }
        return;
    }
    display_->setSpriteFrame(cache->getSpriteFrameByName(frameName));
}

}  // namespace engine
