#include "screenshot.h"

#if defined(GAME_WITH_WINDOW)

#include <cmath>
#include <memory>

#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/gl_view.h"

namespace host {

std::string cmdScreenshot(Session&, const Args& a) {
    // Kept between screenshots so that pages are read once.
    static std::unique_ptr<engine::render::Renderer> offscreen;
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const engine::Size frame = view ? view->getFrameSize() : engine::Size(640.f, 1136.f);
    const int w = static_cast<int>(std::lround(frame.width));
    const int h = static_cast<int>(std::lround(frame.height));
    // Made anew only when the frame size has changed. After a failed creation the pointer is null,
    // so the next screenshot tries again.
    if (!offscreen || offscreen->width() != w || offscreen->height() != h) {
        offscreen = engine::render::Renderer::createOffscreen(w, h);
        if (!offscreen)
            return "screenshot: cannot make an offscreen picture of " + std::to_string(w) + "x" +
                   std::to_string(h);
    }
    offscreen->drawFrame();
    // a[0] is read unchecked: the command's minArgs must be at least 1.
    if (!offscreen->writePNG(a[0])) return "screenshot: cannot write \"" + a[0] + "\"";
    return "";
}

}  // namespace host

#else

namespace host {

// Keeps the command linkable in such a build; its message is not empty, so a script that uses it
// stops there.
std::string cmdScreenshot(Session&, const Args&) {
    return "screenshot needs a build with the window (SDL2 was not found)";
}

}  // namespace host

#endif
