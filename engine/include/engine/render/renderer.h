// The renderer draws the running scene with SDL2's 2D renderer, into a
// window or into an offscreen picture (SDL's software renderer, no display
// needed). The game never sees it: the host makes one for its window and one
// for screenshots; headless runs make none, so nothing is drawn.
//
// What a frame shows (drawFrame):
// - the Director's running scene through its view's resolution policy: the
//   design area lands on the view's viewport rectangle (show-all letterboxes
//   in black, fixed-width fills the frame); nothing is drawn outside it;
// - nodes in the order touch dispatch asks them (event_dispatcher.h):
//   children with z < 0, the node itself, then the other children; a hidden
//   node hides its subtree; each node is placed by its own transform chain
//   (position, anchor, scale, rotation; flip mirrors a picture inside its
//   rectangle);
// - each picture modulated by the node's displayed colour and opacity
//   (node.h's cascading; a widget's pictures and texts take the widget's);
// - sprites (a frame's rectangle of its page, trimmed frames at their
//   offset, pages stored turned a quarter turn), nine-slice sprites (their
//   nine slices), colour layers, layout background colours and pictures,
//   bitmap-font labels (each glyph's rectangle of its page; letters that
//   game code took with getLetter draw as the sprites they are), TrueType
//   labels (each letter drawn in its square with a system Japanese font),
//   buttons with their titles, loading bars and bar/radial progress timers
//   (the shown part only), particle systems (one dot per live particle),
//   clipping layouts and scroll views (children cut to their rectangle), and
//   fade transitions (the outgoing scene, then the incoming one, under the
//   cover colour).
// Errors: a page or picture that cannot be read draws nothing and logs one
// line per file; nothing aborts.
#pragma once

#include <memory>
#include <string>

#include "engine/scene/geometry.h"

struct SDL_Window;

namespace engine {

class GLView;
class Node;

namespace render {

class Renderer {
public:
    // An offscreen software renderer of width x height pixels; null (one log
    // line) when SDL cannot make one.
    static std::unique_ptr<Renderer> createOffscreen(int width, int height);
    // Draws into a window; the frame (width x height pixels, the view's frame
    // size) is scaled to the window. Null (one log line) on failure.
    static std::unique_ptr<Renderer> createForWindow(SDL_Window* window, int frameWidth, int frameHeight);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears to black and draws the Director's running scene through its view.
    void drawFrame();
    // The same for any scene root and view.
    void drawScene(Node* scene, const GLView& view);
    // Shows the frame in the window (nothing offscreen).
    void present();

    // Offscreen: the last frame as a PNG of the output size. False with one
    // log line when it cannot be written (or when drawing into a window).
    bool writePNG(const std::string& path) const;
    // Offscreen: one pixel of the last frame, top-left origin; transparent
    // black outside the picture or when drawing into a window.
    Color4B pixelAt(int x, int y) const;

    int width() const;
    int height() const;
    // Pictures and fills issued by the last frame.
    int getDrawCount() const;

    struct Impl;

private:
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace render
}  // namespace engine
