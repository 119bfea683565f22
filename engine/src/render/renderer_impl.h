// Inside the renderer: the SDL state, the picture caches and the drawing of
// each kind of node. Not part of the engine's public headers.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/scene/geometry.h"

namespace engine {

class Label;
class Node;
class ParticleSystem;
class ProgressTimer;
class Scale9Sprite;
class Sprite;

namespace ui {
class Widget;
}

namespace render {

struct Renderer::Impl {
    struct Texture {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
        bool opaque = false;            // every pixel fully opaque: copied without blending
        SDL_Surface* pixels = nullptr;  // ARGB8888 copy, to tell whether a part is opaque
        std::unordered_map<uint64_t, bool> opaqueParts;
        // Whether every pixel of the part is fully opaque (cached per part).
        bool opaqueIn(const SDL_Rect& part);
    };
    // A texture coordinate in page pixels (top-left origin).
    struct UV {
        float u = 0.f, v = 0.f;
    };

    ~Impl();

    SDL_Renderer* sdl = nullptr;
    SDL_Surface* surface = nullptr;  // the offscreen picture, or null for a window
    SDL_Texture* frame = nullptr;    // a window's frame-sized target (null: draw straight in)
    int width = 0, height = 0;
    int drawCount = 0;

    // ---- pictures ----
    // Null (one log line per file) when the file cannot be read.
    Texture* texture(const std::string& file);
    // A white glyph of the TrueType font at a pixel size; null when there is no font.
    Texture* glyph(char32_t cp, int pixelSize);
    std::unordered_map<std::string, Texture> textures;
    std::unordered_map<uint64_t, Texture> glyphs;
    std::unordered_map<int, TTF_Font*> fonts;
    // Translucent fills as textures of their own size and colour: SDL's
    // software blitter blends a per-pixel-alpha copy several times faster
    // than a blended rectangle fill. Keyed by size and colour; a few at most.
    std::unordered_map<uint64_t, SDL_Texture*> fills;
    SDL_Texture* fillTexture(int w, int h, Color4B color);
    std::string fontPath;
    bool fontSearched = false;

    // ---- clipping (frame pixels) ----
    std::vector<SDL_Rect> clips;
    void pushClip(const SDL_Rect& r);
    void popClip();

    // ---- primitives ----
    // A textured rectangle `r` of content space under `t` (content to frame
    // pixels); uv: its corners bottom-left, bottom-right, top-right, top-left.
    // `clip`, in content space, cuts the rectangle first.
    void quad(Texture* tex, const AffineTransform& t, const Rect& r, const UV uv[4], Color4B color,
              const Rect* clip = nullptr);
    void fill(const AffineTransform& t, const Rect& r, Color4B color);
    void triangles(const Texture* tex, const std::vector<SDL_Vertex>& vertices);

    // ---- nodes ----
    void drawRoot(Node* scene, const AffineTransform& toFrame);
    void visit(Node* node, const AffineTransform& parent, Color3B parentColor, uint8_t parentOpacity,
               bool cascadeColor, bool cascadeOpacity);
    void drawSelf(Node* node, const AffineTransform& t, Color3B color, uint8_t opacity);
    // A picture or text that a widget or a timer holds outside its children.
    void drawHeld(Node* held, const AffineTransform& owner, Color3B color, uint8_t opacity,
                  const Rect* clipInOwner = nullptr);
    // The sprite's rectangle in its content space and its page corners; false when it shows nothing.
    bool spriteQuad(const Sprite* sprite, Rect* r, UV uv[4]) const;
    void drawSprite(Sprite* sprite, const AffineTransform& t, Color4B color, const Rect* clip = nullptr);
    void drawScale9(Scale9Sprite* sprite, const AffineTransform& t, Color4B color,
                    const Rect* clip = nullptr);
    void drawLabel(Label* label, const AffineTransform& t, Color3B color, uint8_t opacity);
    void drawTTFGlyph(char32_t cp, const AffineTransform& t, const Vec2& center, float fontSize,
                      Color4B color);
    void drawWidget(ui::Widget* widget, const AffineTransform& t, Color3B color, uint8_t opacity);
    void drawProgress(ProgressTimer* timer, const AffineTransform& t, Color4B color);
    void drawParticles(ParticleSystem* system, const AffineTransform& t, Color4B color);
};

// a * b / 255, truncated, as node.h's cascading computes it.
inline uint8_t scaled(uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>(own * static_cast<double>(parent) / 255.0);
}
inline Color3B scaled(const Color3B& own, const Color3B& parent) {
    return Color3B(scaled(own.r, parent.r), scaled(own.g, parent.g), scaled(own.b, parent.b));
}

}  // namespace render
}  // namespace engine
