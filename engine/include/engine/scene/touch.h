// A single touch in design coordinates (origin bottom left, y up). The host
// converts window coordinates itself and hands design points to
// EventDispatcher::dispatchTouch. A touch keeps its start and previous
// locations so that handlers can tell a drag from a tap.
#pragma once

#include "engine/base/ref.h"
#include "engine/scene/geometry.h"

namespace engine {

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// Name of a phase ("began", "moved", "ended", "cancelled").
const char* touchPhaseName(TouchPhase phase);

class Touch : public RefCounted {
public:
    Touch(int id, const Vec2& location)
        : id_(id), location_(location), previous_(location), start_(location) {}

    int getId() const { return id_; }
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }
    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 location_, previous_, start_;
};

class Event {
public:
    enum class Type { Touch, Custom };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // Listeners after the current one do not get this event.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

class EventTouch : public Event {
public:
    explicit EventTouch(TouchPhase phase) : Event(Type::Touch), phase_(phase) {}
    TouchPhase getPhase() const { return phase_; }

private:
    TouchPhase phase_;
};

}  // namespace engine
