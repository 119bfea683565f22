// The desktop window of the host (with a build that has SDL2): the engine's
// renderer draws the running scene into it after every step, the mouse
// becomes touches (press, drag and release are began, moved and ended, in
// design points through the resolution policy), B and F run the background
// and foreground handlers, and closing it stops the session (the caller then
// runs the background handler and flushes the save). While it is open the
// game's sound plays through SDL2_mixer.
#pragma once

#include <memory>
#include <string>

#include "options.h"

namespace host {

class Session;

class Window {
public:
    // Opens the window when a display is there (DISPLAY or WAYLAND_DISPLAY set
    // and SDL's video starts); null with *why set otherwise, and always in a
    // build without SDL2.
    static std::unique_ptr<Window> open(const Options& options, std::string* why);
    virtual ~Window() = default;

    // Draws and reads events after each step of the session.
    virtual void attach(Session& session) = 0;
    // The window was closed.
    virtual bool closed() const = 0;
};

}  // namespace host
