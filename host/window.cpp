/*
 * Opens an SDL window and ties it to a running session. Window::open checks for a display, starts
 * SDL's video and lets create size the window, make the renderer and try the mixer. attach then
 * installs a hook on the session, and each run of that hook drains the event queue, draws and
 * presents. Without GAME_WITH_WINDOW, open just gives the reason and null.
 */
#include "window.h"

#include <cstdlib>

#include "session.h"

#if defined(GAME_WITH_WINDOW)

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_engine.h"
#include "engine/render/mixer_audio_backend.h"
#include "engine/render/renderer.h"
#include "engine/render/view_mapping.h"
#include "engine/scene/director.h"
#include "engine/scene/gl_view.h"

namespace host {

namespace {

class SdlWindow : public Window {
public:
    // Also runs after a create that failed halfway, so a missing part must be tolerated here. The
    // renderer goes before the window it draws into, and the video subsystem started in
    // Window::open goes last.
    ~SdlWindow() override {
        // Back to silence before the mixer goes.
        if (soundOn_) engine::AudioEngine::getInstance()->setBackend(nullptr);
        renderer_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // On failure the parts made so far stay in the members, and the destructor releases them.
    bool create(const Options& o, std::string* why) {
        frameW_ = o.frameWidth > 0 ? o.frameWidth : 640;
        frameH_ = o.frameHeight > 0 ? o.frameHeight : 1136;
        // A tall frame is shown smaller when the screen is smaller; the frame keeps its pixels.
        float zoom = 1.f;
        SDL_Rect usable;
        // The smallest ratio wins and 1 caps it, so the window is never larger than the frame.
        // With 1920x1080 usable and a 640x1136 frame, the height gives 972 / 1136, about 0.856,
        // and the window becomes 548x972. If the bounds cannot be read, zoom stays 1.
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
            zoom = std::min({1.f, usable.w * 0.95f / frameW_, usable.h * 0.9f / frameH_});
        const int w = std::max(1, static_cast<int>(std::lround(frameW_ * zoom)));
        const int h = std::max(1, static_cast<int>(std::lround(frameH_ * zoom)));
        window_ = SDL_CreateWindow("プルマベッチ", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                   SDL_WINDOW_RESIZABLE);
        if (!window_) {
            *why = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        renderer_ = engine::render::Renderer::createForWindow(window_, frameW_, frameH_);
        if (!renderer_) {
            *why = "cannot draw into the window";
            return false;
        }
        std::fprintf(stderr, "game: window open: frame %dx%d shown at %dx%d\n", frameW_, frameH_, w, h);
        // Sound is optional: when the mixer does not open, the window still works and soundOn_
        // stays false, so the destructor leaves the audio backend alone.
        if (auto sound = engine::render::MixerAudioBackend::open()) {
            engine::AudioEngine::getInstance()->setBackend(std::move(sound));
            soundOn_ = true;
        }
        return true;
    }

    void attach(Session& session) override {
        // The hook keeps this window and the session by reference, so both must be alive whenever
        // it runs.
        session.setFrameHook([this, &session] { frame(session); });
    }

    bool closed() const override { return closed_; }

private:
    void frame(Session& session) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(session, e);
        renderer_->drawFrame();
        renderer_->present();
    }

    engine::Vec2 design(int x, int y) const {
        engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
        // Without a view there is no resolution policy to apply, so only the y axis is flipped: in
        // a frame 1136 high, mouse y 100 becomes 1036.
        if (!view) return engine::Vec2(static_cast<float>(x), static_cast<float>(frameH_ - y));
        return engine::render::framePixelToDesign(*view,
                                                  engine::Vec2(static_cast<float>(x), static_cast<float>(y)));
    }

    void handle(Session& session, const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                closed_ = true;
                session.requestStop();
                break;
            case SDL_WINDOWEVENT:
                // SDL also sends SDL_QUIT when the last window closes, so one close can pass
                // through both cases; setting closed_ twice is harmless.
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    closed_ = true;
                    session.requestStop();
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                // pressed_ keeps touches well formed: one Began, then any Moved, then one Ended.
                // Motion or a release without a press is dropped.
                if (e.button.button == SDL_BUTTON_LEFT && !pressed_) {
                    pressed_ = true;
                    session.touch(engine::TouchPhase::Began, design(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (pressed_) session.touch(engine::TouchPhase::Moved, design(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && pressed_) {
                    pressed_ = false;
                    session.touch(engine::TouchPhase::Ended, design(e.button.x, e.button.y));
                }
                break;
            case SDL_KEYDOWN:
                // A held key repeats its down event; skipping repeats runs the handler once per
                // press.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_b) session.background();
                if (e.key.keysym.sym == SDLK_f) session.foreground();
                break;
            default:
                break;
        }
    }

    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::render::Renderer> renderer_;
    int frameW_ = 640, frameH_ = 1136;
    bool pressed_ = false;
    bool closed_ = false;
    bool soundOn_ = false;
};

}  // namespace

std::unique_ptr<Window> Window::open(const Options& options, std::string* why) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display.
    if ((!x11 || !*x11) && (!wayland || !*wayland)) {
        *why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *why = std::string("no display (SDL video: ") + SDL_GetError() + ")";
        return nullptr;
    }
    auto w = std::make_unique<SdlWindow>();
    // Returning here destroys w, which closes what create opened and balances the
    // SDL_InitSubSystem above.
    if (!w->create(options, why)) return nullptr;
    return w;
}

}  // namespace host

#else

namespace host {

std::unique_ptr<Window> Window::open(const Options&, std::string* why) {
    *why = "this build has no window (SDL2 was not found)";
    return nullptr;
}

}  // namespace host

#endif
