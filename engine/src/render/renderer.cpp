/*
 * Draws a scene with SDL, either into a memory picture that can be saved and read back or into a
 * window. drawScene clears the target, clips to the design area and walks the nodes, whose drawing
 * ends in the quad, fill and triangles primitives here; for a window, present then shows the
 * result. The primitives take content-space rectangles with a transform to frame pixels and prefer
 * plain rectangle copies and fills, with triangles for turned or mirrored shapes. Pictures,
 * glyphs, fonts and translucent fills are cached in Impl, which owns every SDL object and must
 * release them before the SDL renderer they belong to.
 */
#include "engine/render/renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/file_utils.h"
#include "engine/base/log.h"
#include "engine/render/view_mapping.h"
#include "engine/scene/director.h"
#include "engine/scene/gl_view.h"
#include "renderer_impl.h"

namespace engine {
namespace render {

namespace {

void initImageLibrary() {
    static bool done = false;
    if (done) return;
    // Set before the attempt, so a failed start is logged once and not retried by later renderers.
    done = true;
    const int want = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(want) & want) != want) log("Renderer: SDL_image lacks PNG or JPEG: %s", IMG_GetError());
}

// The system Japanese font (fonts-ipafont-gothic) for TrueType labels.
std::string findSystemFont() {
    static const char* const candidates[] = {
        "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
        "/usr/share/fonts/truetype/fonts-japanese-gothic.ttf",
        "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf",
    };
    for (const char* c : candidates) {
        if (SDL_RWops* f = SDL_RWFromFile(c, "rb")) {
            SDL_RWclose(f);
            return c;
        }
    }
    return std::string();
}

// Whether the renderer is OpenGL rasterised on the CPU (llvmpipe, softpipe).
bool emulatedGL(SDL_Renderer* r) {
    SDL_RendererInfo info;
    // SDL's OpenGL and OpenGL ES renderers all have names starting with "opengl", so six
    // characters cover them. When the name is unavailable the renderer is kept as it is.
    if (SDL_GetRendererInfo(r, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0)
        return false;
    using GetString = const unsigned char* (*)(unsigned);
    // The query needs a current GL context, which SDL has made by creating the renderer; so this
    // runs only after SDL_CreateRenderer.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!getString) return false;
    const auto* name = reinterpret_cast<const char*>(getString(0x1F01));  // GL_RENDERER
    return name &&
           (std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "Software"));
}

// Absorbs float noise from multiplied transforms; a thousandth of a pixel cannot be seen.
bool near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// Rectangles that do not overlap give a zero-sized one at a's corner, which as a clip lets nothing
// through.
SDL_Rect intersect(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&a, &b, &r)) r = SDL_Rect{a.x, a.y, 0, 0};
    return r;
}

}  // namespace

// ---- the renderer ----

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type, as its unique_ptr needs to delete it.
Renderer::~Renderer() = default;

std::unique_ptr<Renderer> Renderer::createOffscreen(int width, int height) {
    // The upper bound also keeps coordinates within the 16-bit fields of the cache keys below.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        log("Renderer: offscreen size %dx%d refused", width, height);
        return nullptr;
    }
    initImageLibrary();
    auto impl = std::make_unique<Impl>();
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->surface) {
        log("Renderer: cannot make a %dx%d picture: %s", width, height, SDL_GetError());
        return nullptr;
    }
    // The software renderer draws straight into the surface, so writePNG and pixelAt can read it
    // without a copy. The surface has to outlive the renderer; on a failure here, Impl's
    // destructor frees it.
    impl->sdl = SDL_CreateSoftwareRenderer(impl->surface);
    if (!impl->sdl) {
        log("Renderer: no software renderer: %s", SDL_GetError());
        return nullptr;
    }
    impl->width = width;
    impl->height = height;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

std::unique_ptr<Renderer> Renderer::createForWindow(SDL_Window* window, int frameWidth, int frameHeight) {
    if (!window || frameWidth <= 0 || frameHeight <= 0) {
        log("Renderer: no window or an empty frame (%dx%d)", frameWidth, frameHeight);
        return nullptr;
    }
    initImageLibrary();
    auto impl = std::make_unique<Impl>();
    impl->sdl = SDL_CreateRenderer(window, -1, 0);
    // What lies behind a GL renderer can only be asked once it exists, so one is made, tested and
    // perhaps replaced.
    if (impl->sdl && emulatedGL(impl->sdl)) {
        // OpenGL drawn by the CPU (Xvfb, no GPU) costs several times SDL's own
        // software renderer: use that, presenting without GL too.
        SDL_DestroyRenderer(impl->sdl);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        impl->sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!impl->sdl) {
        log("Renderer: cannot draw into the window: %s", SDL_GetError());
        return nullptr;
    }
    // The frame keeps its pixels; SDL scales it to the window (and the mouse back).
    SDL_RenderSetLogicalSize(impl->sdl, frameWidth, frameHeight);
    // Drawn at 1:1 into a frame-sized texture, then scaled once: a software
    // renderer would otherwise scale every picture.
    impl->frame = SDL_CreateTexture(impl->sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, frameWidth,
                                    frameHeight);
    impl->width = frameWidth;
    impl->height = frameHeight;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::drawFrame() {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    if (!view) {
        // A temporary view supplies the mapping when the director has none; it lives until
        // drawScene returns.
        GLView fallback("offscreen");
        drawScene(director->getRunningScene(), fallback);
        return;
    }
    drawScene(director->getRunningScene(), *view);
}

void Renderer::drawScene(Node* scene, const GLView& view) {
    Impl& m = *impl_;
    // present switches the target back to the window, so the frame texture is selected again for
    // each scene.
    if (m.frame) SDL_SetRenderTarget(m.sdl, m.frame);
    m.drawCount = 0;
    // Starts from an empty stack, whatever an earlier frame left on it.
    m.clips.clear();
    SDL_RenderSetClipRect(m.sdl, nullptr);
    SDL_SetRenderDrawBlendMode(m.sdl, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.sdl, 0, 0, 0, 255);
    SDL_RenderClear(m.sdl);
    // Nothing outside the design area: the letterbox bands stay black.
    const Rect area = designAreaInFramePixels(view);
    SDL_Rect out{0, 0, m.width, m.height};
    const int x0 = static_cast<int>(std::lround(area.origin.x));
    const int y0 = static_cast<int>(std::lround(area.origin.y));
    // The edges are rounded, not the size: an origin of 10.4 and a width of 20.4 give edges 10 and
    // 31, so 21 pixels. Rounding the width alone would give 20 and leave a gap at the right.
    const int x1 = static_cast<int>(std::lround(area.origin.x + area.size.width));
    const int y1 = static_cast<int>(std::lround(area.origin.y + area.size.height));
    m.pushClip(intersect(out, SDL_Rect{x0, y0, x1 - x0, y1 - y0}));
    // Without a scene the frame is simply black.
    if (scene) m.drawRoot(scene, designToFrameTransform(view));
    m.popClip();
    // SDL may queue drawing commands; flushing puts the pixels into the surface before pixelAt or
    // writePNG reads it.
    SDL_RenderFlush(m.sdl);
}

void Renderer::present() {
    Impl& m = *impl_;
    // An offscreen picture is complete after drawScene and has nowhere to be shown.
    if (m.surface) return;
    if (m.frame) {
        SDL_SetRenderTarget(m.sdl, nullptr);
        SDL_RenderSetClipRect(m.sdl, nullptr);
        SDL_SetRenderDrawColor(m.sdl, 0, 0, 0, 255);
        // The window can have another shape than the frame, so the bars around the scaled copy
        // need clearing too.
        SDL_RenderClear(m.sdl);
        // Blending would let the frame's alpha mix it with the black just cleared; a plain copy
        // shows it as drawn.
        SDL_SetTextureBlendMode(m.frame, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(m.sdl, m.frame, nullptr, nullptr);
    }
    SDL_RenderPresent(m.sdl);
}

bool Renderer::writePNG(const std::string& path) const {
    if (!impl_->surface) {
        log("Renderer: only an offscreen renderer writes pictures (%s)", path.c_str());
        return false;
    }
    if (IMG_SavePNG(impl_->surface, path.c_str()) != 0) {
        log("Renderer: cannot write %s: %s", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

Color4B Renderer::pixelAt(int x, int y) const {
    SDL_Surface* s = impl_->surface;
    // A window renderer or a point outside the picture gives transparent black, while a cleared
    // pixel is opaque black.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Color4B(0, 0, 0, 0);
    // The pitch is in bytes and may include padding, so the row is found in bytes before x counts
    // whole pixels.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    uint8_t r, g, b, a;
    SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
    return Color4B(r, g, b, a);
}

int Renderer::width() const { return impl_->width; }
int Renderer::height() const { return impl_->height; }
// Counts the primitives issued since the last drawScene began, as that resets it.
int Renderer::getDrawCount() const { return impl_->drawCount; }

// ---- pictures ----

Renderer::Impl::~Impl() {
    for (auto& kv : textures) {
        if (kv.second.tex) SDL_DestroyTexture(kv.second.tex);
        if (kv.second.pixels) SDL_FreeSurface(kv.second.pixels);
    }
    for (auto& kv : glyphs) {
        if (kv.second.tex) SDL_DestroyTexture(kv.second.tex);
        if (kv.second.pixels) SDL_FreeSurface(kv.second.pixels);
    }
    for (auto& kv : fonts)
        if (kv.second) TTF_CloseFont(kv.second);
    for (auto& kv : fills)
        if (kv.second) SDL_DestroyTexture(kv.second);
    if (frame) SDL_DestroyTexture(frame);
    if (sdl) SDL_DestroyRenderer(sdl);
    if (surface) SDL_FreeSurface(surface);
}

namespace {

// Makes a texture from any surface and notes whether it is fully opaque.
Renderer::Impl::Texture makeTexture(SDL_Renderer* sdl, SDL_Surface* loaded) {
    Renderer::Impl::Texture t;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) return t;
    bool opaque = true;
    // ARGB8888 has alpha in the top byte, so 0x80FFFFFF shifted by 24 is 0x80 and ends the search
    // at the first translucent pixel.
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    t.tex = SDL_CreateTextureFromSurface(sdl, s);
    t.w = s->w;
    t.h = s->h;
    t.opaque = opaque;
    // The copy serves only opaqueIn, which answers without it when the whole picture is opaque.
    if (opaque || !t.tex)
        SDL_FreeSurface(s);
    else
        t.pixels = s;
    if (t.tex) SDL_SetTextureBlendMode(t.tex, SDL_BLENDMODE_BLEND);
    return t;
}

}  // namespace

// Lets a solid region of a page with transparent parts use the cheap copy. The pixels are scanned
// once for each distinct part, and the answer holds because the copy is not changed afterwards.
bool Renderer::Impl::Texture::opaqueIn(const SDL_Rect& part) {
    if (opaque) return true;
    if (!pixels) return false;
    SDL_Rect r;
    const SDL_Rect all{0, 0, pixels->w, pixels->h};
    // The part is cut to the picture so that the scan stays within the pixels; a part wholly
    // outside counts as not opaque.
    if (!SDL_IntersectRect(&part, &all, &r)) return false;
    // Four 16-bit fields: x 1, y 2, width 3, height 4 give 0x0001000200030004. Sides must stay
    // below 65536 or different parts would share a key.
    const uint64_t key = (uint64_t(uint16_t(r.x)) << 48) | (uint64_t(uint16_t(r.y)) << 32) |
                         (uint64_t(uint16_t(r.w)) << 16) | uint64_t(uint16_t(r.h));
    auto it = opaqueParts.find(key);
    if (it != opaqueParts.end()) return it->second;
    bool all255 = true;
    for (int y = r.y; y < r.y + r.h && all255; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels->pixels) +
                                                            y * pixels->pitch);
        for (int x = r.x; x < r.x + r.w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                all255 = false;
                break;
            }
    }
    opaqueParts.emplace(key, all255);
    return all255;
}

Renderer::Impl::Texture* Renderer::Impl::texture(const std::string& file) {
    auto it = textures.find(file);
    if (it != textures.end()) return it->second.tex ? &it->second : nullptr;
    // The empty entry goes in before loading, so each early return leaves a remembered failure and
    // the file is neither searched nor logged again. The reference survives later insertions, as
    // an unordered_map does not move its elements.
    Texture& t = textures[file];
    if (file.empty()) return nullptr;
    std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        log("Renderer: picture not found: %s", file.c_str());
        return nullptr;
    }
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        log("Renderer: cannot read the picture %s: %s", path.c_str(), IMG_GetError());
        return nullptr;
    }
    t = makeTexture(sdl, loaded);
    // makeTexture worked from a converted copy, so the loaded surface is no longer needed.
    SDL_FreeSurface(loaded);
    if (!t.tex) log("Renderer: cannot make a texture of %s: %s", path.c_str(), SDL_GetError());
    return t.tex ? &t : nullptr;
}

Renderer::Impl::Texture* Renderer::Impl::glyph(char32_t cp, int pixelSize) {
    // Size in the high half, character in the low: 'A' at 24 pixels is 0x0000001800000041. The
    // same character at another size is a separate glyph.
    const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | static_cast<uint32_t>(cp);
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second.tex ? &it->second : nullptr;
    Texture& t = glyphs[key];
    if (!fontSearched) {
        // The search runs once per renderer; without a font, later glyphs return null and log
        // nothing more.
        fontSearched = true;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            log("Renderer: SDL_ttf does not start: %s", TTF_GetError());
        } else {
            fontPath = findSystemFont();
            if (fontPath.empty())
                log("Renderer: no Japanese system font (fonts-ipafont-gothic); TrueType text stays blank");
        }
    }
    if (fontPath.empty()) return nullptr;
    // A reference into the map, so the font opened below is stored for every later glyph of this
    // size.
    TTF_Font*& font = fonts[pixelSize];
    if (!font) {
        font = TTF_OpenFont(fontPath.c_str(), pixelSize);
        if (!font) {
            log("Renderer: cannot open %s: %s", fontPath.c_str(), TTF_GetError());
            // An empty path turns off new glyphs at all sizes, which keeps a bad font from being
            // reopened and logged for each character. Glyphs already cached still draw.
            fontPath.clear();
            return nullptr;
        }
    }
    // Rendered white so that the colour given to quad tints it directly.
    SDL_Surface* s = TTF_RenderGlyph32_Blended(font, static_cast<Uint32>(cp), SDL_Color{255, 255, 255, 255});
    if (!s) return nullptr;  // a character the font lacks stays blank
    t = makeTexture(sdl, s);
    SDL_FreeSurface(s);
    return t.tex ? &t : nullptr;
}

// ---- clipping ----

namespace {
// In pixels, 16384: a translucent 200x80 fill has 16000 and stays a plain rectangle, while 640x360
// goes through a texture.
constexpr int kTexturedFillArea = 128 * 128;
constexpr size_t kMaxFillTextures = 8;
}  // namespace

// A nested clip can only shrink the one around it: 80,80 with size 50x50 inside 0,0 with size
// 100x100 becomes 80,80 with size 20x20. Each push needs its popClip.
void Renderer::Impl::pushClip(const SDL_Rect& r) {
    SDL_Rect c = clips.empty() ? r : intersect(clips.back(), r);
    clips.push_back(c);
    SDL_RenderSetClipRect(sdl, &c);
}

void Renderer::Impl::popClip() {
    // Tolerates an empty stack, and emptying it lifts clipping altogether.
    if (!clips.empty()) clips.pop_back();
    if (clips.empty())
        SDL_RenderSetClipRect(sdl, nullptr);
    else
        SDL_RenderSetClipRect(sdl, &clips.back());
}

// ---- primitives ----

void Renderer::Impl::triangles(const Texture* tex, const std::vector<SDL_Vertex>& vertices) {
    if (vertices.size() < 3) return;
    if (tex) {
        // The vertex colours carry the tint.
        SDL_SetTextureColorMod(tex->tex, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->tex, 255);
        SDL_SetTextureBlendMode(tex->tex, SDL_BLENDMODE_BLEND);
    } else {
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    }
    // Without an index list SDL takes the vertices three at a time, each three a separate
    // triangle.
    SDL_RenderGeometry(sdl, tex ? tex->tex : nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       nullptr, 0);
    ++drawCount;
}

// Cuts the rectangle, moves its corners to frame pixels, then copies it if it is upright or draws
// triangles if not. Corners run bottom-left, bottom-right, top-right, top-left in both p and uv.
void Renderer::Impl::quad(Texture* tex, const AffineTransform& t, const Rect& rect, const UV uvIn[4],
                          Color4B color, const Rect* clip) {
    if (!tex || color.a == 0) return;
    Rect r = rect;
    UV uv[4] = {uvIn[0], uvIn[1], uvIn[2], uvIn[3]};
    if (clip) {
        const float x0 = std::max(r.getMinX(), clip->getMinX()), x1 = std::min(r.getMaxX(), clip->getMaxX());
        const float y0 = std::max(r.getMinY(), clip->getMinY()), y1 = std::min(r.getMaxY(), clip->getMaxY());
        if (x1 <= x0 || y1 <= y0) return;
        // The page corners follow the cut linearly.
        auto at = [&](float x, float y) {
            const float fx = r.size.width > 0.f ? (x - r.getMinX()) / r.size.width : 0.f;
            const float fy = r.size.height > 0.f ? (y - r.getMinY()) / r.size.height : 0.f;
            // Starts at the bottom-left page corner and adds a share of the bottom and left edges,
            // so it also holds for pictures stored turned on the page. With x from 0 to 100 and u
            // from 0 to 50, a cut at x 25 gives u 12.5.
            return UV{uvIn[0].u + fx * (uvIn[1].u - uvIn[0].u) + fy * (uvIn[3].u - uvIn[0].u),
                      uvIn[0].v + fx * (uvIn[1].v - uvIn[0].v) + fy * (uvIn[3].v - uvIn[0].v)};
        };
        uv[0] = at(x0, y0);
        uv[1] = at(x1, y0);
        uv[2] = at(x1, y1);
        uv[3] = at(x0, y1);
        r = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    if (r.size.width <= 0.f || r.size.height <= 0.f) return;
    const Vec2 p[4] = {t.apply(Vec2(r.getMinX(), r.getMinY())), t.apply(Vec2(r.getMaxX(), r.getMinY())),
                       t.apply(Vec2(r.getMaxX(), r.getMaxY())), t.apply(Vec2(r.getMinX(), r.getMaxY()))};
    // Content y points up and frame y down, so an unflipped picture has its bottom corner at the
    // larger y. Mirrored or turned ones fail this and go to the triangles.
    const bool upright = near(p[0].y, p[1].y) && near(p[3].y, p[2].y) && near(p[0].x, p[3].x) &&
                         near(p[1].x, p[2].x) && p[1].x > p[0].x && p[0].y > p[3].y;
    // The same test on the page, whose v also grows downwards: the bottom-left corner has the
    // larger v.
    const bool plainUV = near(uv[0].u, uv[3].u) && near(uv[1].u, uv[2].u) && near(uv[0].v, uv[1].v) &&
                         near(uv[3].v, uv[2].v) && uv[1].u > uv[0].u && uv[0].v > uv[3].v;
    if (upright && plainUV) {
        // The common case: a straight copy of a page rectangle (SDL's fast blitters).
        const int dx0 = static_cast<int>(std::lround(p[0].x)), dx1 = static_cast<int>(std::lround(p[1].x));
        const int dy0 = static_cast<int>(std::lround(p[3].y)), dy1 = static_cast<int>(std::lround(p[0].y));
        const int sx0 = static_cast<int>(std::lround(uv[0].u)), sx1 = static_cast<int>(std::lround(uv[1].u));
        const int sy0 = static_cast<int>(std::lround(uv[3].v)), sy1 = static_cast<int>(std::lround(uv[0].v));
        // Thin slices can round away: edges at 10.1 and 10.4 both become 10, and nothing is drawn.
        if (dx1 <= dx0 || dy1 <= dy0 || sx1 <= sx0 || sy1 <= sy0) return;
        const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
        const SDL_Rect dst{dx0, dy0, dx1 - dx0, dy1 - dy0};
        SDL_SetTextureColorMod(tex->tex, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(tex->tex, color.a);
        // An opaque part is copied, not blended: much cheaper in software.
        SDL_SetTextureBlendMode(
            tex->tex, color.a == 255 && tex->opaqueIn(src) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_RenderCopy(sdl, tex->tex, &src, &dst);
        ++drawCount;
        return;
    }
    const SDL_Color c{color.r, color.g, color.b, color.a};
    // SDL_RenderGeometry wants page positions as fractions: u 64 on a page 256 wide becomes 0.25.
    const float iw = tex->w > 0 ? 1.f / static_cast<float>(tex->w) : 0.f;
    const float ih = tex->h > 0 ? 1.f / static_cast<float>(tex->h) : 0.f;
    // Four triangles around the centre: SDL's software renderer turns two
    // triangles that form a rectangle into a rotated copy, which mis-turns
    // quarter turns in this SDL version.
    const SDL_Vertex corner[4] = {{SDL_FPoint{p[0].x, p[0].y}, c, SDL_FPoint{uv[0].u * iw, uv[0].v * ih}},
                                  {SDL_FPoint{p[1].x, p[1].y}, c, SDL_FPoint{uv[1].u * iw, uv[1].v * ih}},
                                  {SDL_FPoint{p[2].x, p[2].y}, c, SDL_FPoint{uv[2].u * iw, uv[2].v * ih}},
                                  {SDL_FPoint{p[3].x, p[3].y}, c, SDL_FPoint{uv[3].u * iw, uv[3].v * ih}}};
    // An affine transform keeps a rectangle a parallelogram, so the midpoint of one diagonal is
    // its centre, on the page as well.
    const SDL_Vertex centre{SDL_FPoint{(p[0].x + p[2].x) * 0.5f, (p[0].y + p[2].y) * 0.5f}, c,
                            SDL_FPoint{(uv[0].u + uv[2].u) * 0.5f * iw, (uv[0].v + uv[2].v) * 0.5f * ih}};
    std::vector<SDL_Vertex> v;
    v.reserve(12);
    for (int i = 0; i < 4; ++i) {
        v.push_back(centre);
        v.push_back(corner[i]);
        // The remainder closes the ring: the last triangle joins corners 3 and 0.
        v.push_back(corner[(i + 1) % 4]);
    }
    triangles(tex, v);
}

// The cache keeps ownership, and a later call may empty it, so the result is for immediate use.
SDL_Texture* Renderer::Impl::fillTexture(int w, int h, Color4B color) {
    // Width and height take the top two 16-bit fields and the four colour bytes the low half, so
    // sizes below 65536 cannot collide.
    const uint64_t key = (static_cast<uint64_t>(w) << 48) ^ (static_cast<uint64_t>(h) << 32) ^
                         (static_cast<uint64_t>(color.r) << 24) ^ (static_cast<uint64_t>(color.g) << 16) ^
                         (static_cast<uint64_t>(color.b) << 8) ^ color.a;
    auto it = fills.find(key);
    if (it != fills.end()) return it->second;
    // A ninth distinct fill drops all eight at once; a fill whose size or colour changes every
    // frame cannot grow the cache without bound.
    if (fills.size() >= kMaxFillTextures) {
        for (auto& kv : fills)
            if (kv.second) SDL_DestroyTexture(kv.second);
        fills.clear();
    }
    // No alpha channel: one alpha for the whole copy takes the blitter's
    // fastest blending path (and its averaging path at half alpha).
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Texture* tex = nullptr;
    if (s) {
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, color.r, color.g, color.b));
        tex = SDL_CreateTextureFromSurface(sdl, s);
        SDL_FreeSurface(s);
    }
    if (tex) {
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureAlphaMod(tex, color.a);
    }
    fills[key] = tex;  // a failure is remembered too: the plain fill is used
    return tex;
}

void Renderer::Impl::fill(const AffineTransform& t, const Rect& r, Color4B color) {
    if (color.a == 0 || r.size.width <= 0.f || r.size.height <= 0.f) return;
    const Vec2 p[4] = {t.apply(Vec2(r.getMinX(), r.getMinY())), t.apply(Vec2(r.getMaxX(), r.getMinY())),
                       t.apply(Vec2(r.getMaxX(), r.getMaxY())), t.apply(Vec2(r.getMinX(), r.getMaxY()))};
    // Mirroring does not matter for a single colour, so unlike quad this checks only that the
    // sides are straight and sorts the edges with min and max.
    const bool straight =
        near(p[0].y, p[1].y) && near(p[3].y, p[2].y) && near(p[0].x, p[3].x) && near(p[1].x, p[2].x);
    if (straight) {
        const int x0 = static_cast<int>(std::lround(std::min(p[0].x, p[1].x)));
        const int x1 = static_cast<int>(std::lround(std::max(p[0].x, p[1].x)));
        const int y0 = static_cast<int>(std::lround(std::min(p[0].y, p[3].y)));
        const int y1 = static_cast<int>(std::lround(std::max(p[0].y, p[3].y)));
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_Rect d{x0, y0, x1 - x0, y1 - y0};
        // Large translucent fills (a dialog's backdrop) go through a texture.
        if (color.a != 255 && d.w * d.h >= kTexturedFillArea) {
            // On null the plain blended rectangle below does the work, slower but with the same
            // colour and alpha.
            if (SDL_Texture* t = fillTexture(d.w, d.h, color)) {
                SDL_RenderCopy(sdl, t, nullptr, &d);
                ++drawCount;
                return;
            }
        }
        // An opaque fill overwrites the pixels, which spares reading and mixing what lies beneath.
        SDL_SetRenderDrawBlendMode(sdl, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, color.r, color.g, color.b, color.a);
        SDL_RenderFillRect(sdl, &d);
        ++drawCount;
        return;
    }
    const SDL_Color c{color.r, color.g, color.b, color.a};
    std::vector<SDL_Vertex> v;
    // Two triangles share the diagonal from corner 0 to corner 2; the texture coordinates are zero
    // because there is no texture.
    static const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i : order) v.push_back(SDL_Vertex{SDL_FPoint{p[i].x, p[i].y}, c, SDL_FPoint{0.f, 0.f}});
    triangles(nullptr, v);
}

}  // namespace render
}  // namespace engine
