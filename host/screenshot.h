// The `screenshot FILE` command: draws the current frame offscreen with
// SDL's software renderer (no display needed, headless too) at the view's
// frame size and writes it as a PNG. Returns "" or the message for the
// script runner (a build without SDL2, a file that cannot be written).
#pragma once

#include <string>

#include "commands.h"

namespace host {

std::string cmdScreenshot(Session& session, const Args& args);

}  // namespace host
