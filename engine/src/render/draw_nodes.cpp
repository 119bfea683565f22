// How each kind of node draws. Types are told apart with dynamic_cast: the
// scene graph has no draw hook of its own and the engine's nodes stay as
// their owners made them.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/base/log.h"
#include "engine/nodes/bmfont.h"
#include "engine/nodes/label.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_timer.h"
#include "engine/nodes/scale9_sprite.h"
#include "engine/nodes/sprite.h"
#include "engine/scene/layer.h"
#include "engine/scene/transition.h"
#include "engine/ui/button.h"
#include "engine/ui/layout.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/widget.h"
#include "renderer_impl.h"

namespace engine {
namespace render {

namespace {

// Uniform size of the transform (pixels per content unit), for text sizes.
float scaleOf(const AffineTransform& t) { return std::sqrt(std::fabs(t.a * t.d - t.b * t.c)); }

// The axis-aligned bounds of `r` (in a parent's space) in a child's space.
Rect intoChild(const Node* child, const Rect& r) {
    // For a child merely moved to x = 10, a clip from 0 to 50 becomes -10 to 40. For a rotated
    // child the result is a bounding box, so it can be larger than the true clip.
    return child->getNodeToParentTransform().inverted().applyToRect(r);
}

// A page point of a picture pixel (top-left origin) of the rectangle `r`,
// which may be stored turned a quarter turn clockwise.
Renderer::Impl::UV pagePoint(const Rect& r, bool rotated, float px, float py) {
    if (!rotated) return {r.origin.x + px, r.origin.y + py};
    // The rectangle's size stays that of the upright picture, while its area on the page is height
    // wide and width tall. For origin (100,50) and size 30 x 20, pixel (0,0) maps to (120,50) and
    // pixel (30,20) to (100,80).
    return {r.origin.x + (r.size.height - py), r.origin.y + px};
}

}  // namespace

void Renderer::Impl::drawRoot(Node* scene, const AffineTransform& toFrame) {
    // The root inherits nothing: with both cascade flags off, the white and 255 passed here are
    // not used for its own colour.
    visit(scene, toFrame, Color3B::WHITE, 255, false, false);
}

// Draws a subtree depth first. The two flags are the parent's cascade settings and decide whether
// its colour and opacity are mixed into this node's; the node's own settings are passed on to its
// children. A hidden node hides its whole subtree.
void Renderer::Impl::visit(Node* node, const AffineTransform& parent, Color3B parentColor,
                           uint8_t parentOpacity, bool cascadeColor, bool cascadeOpacity) {
    if (!node || !node->isVisible()) return;
    // The node's own transform applies first and the parent's after it, so t leads from node space
    // to frame pixels.
    const AffineTransform t = parent.after(node->getNodeToParentTransform());
    const uint8_t opacity = cascadeOpacity ? scaled(node->getOpacity(), parentOpacity) : node->getOpacity();
    const Color3B color = cascadeColor ? scaled(node->getColor(), parentColor) : node->getColor();

    bool clipped = false;
    if (auto* layout = dynamic_cast<ui::Layout*>(node); layout && layout->isClippingEnabled()) {
        const Size s = node->getContentSize();
        // The clip is an upright rectangle, so a rotated layout clips to its bounding box. It is
        // pushed before anything is drawn and therefore also bounds the layout's background and
        // its children of negative order.
        const Rect b = t.applyToRect(Rect(0.f, 0.f, s.width, s.height));
        // Edges are rounded one by one instead of rounding the width, so neighbours that share an
        // edge meet without a gap: 10.4 to 20.6 becomes 10 to 21.
        const int x0 = static_cast<int>(std::lround(b.getMinX())),
                  x1 = static_cast<int>(std::lround(b.getMaxX()));
        const int y0 = static_cast<int>(std::lround(b.getMinY())),
                  y1 = static_cast<int>(std::lround(b.getMaxY()));
        pushClip(SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
        clipped = true;
    }
    // Node::getChildren, not a scroll view's: its inner container is a real child.
    const auto& children = node->Node::getChildren();
    const bool cc = node->isCascadeColorEnabled(), co = node->isCascadeOpacityEnabled();
    // One index runs through both loops, so each child is visited once. With orders -2, -1, 0 and
    // 3, the first two are drawn behind the node and the rest in front. The split counts on the
    // children being sorted by local order, since the first loop stops at the first one that is
    // not negative.
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        visit(children[i].get(), t, color, opacity, cc, co);
    drawSelf(node, t, color, opacity);
    for (; i < children.size(); ++i) visit(children[i].get(), t, color, opacity, cc, co);
    // Balances the push above; a return added in between would leave the clip in force for later
    // nodes.
    if (clipped) popClip();
}

// The first matching cast wins, so a type must be tested before any base class of it that is also
// listed. A node that matches none draws nothing itself, though visit still draws its children.
void Renderer::Impl::drawSelf(Node* node, const AffineTransform& t, Color3B color, uint8_t opacity) {
    const Color4B c(color, opacity);
    if (auto* transition = dynamic_cast<TransitionScene*>(node)) {
        // The outgoing scene over the first half, the incoming one after.
        Scene* shown =
            transition->getProgress() < 0.5f ? transition->getOutScene() : transition->getInScene();
        // A transition without an outgoing scene shows the incoming one from the start.
        if (!shown) shown = transition->getInScene();
        // The scene begins with fresh colour and opacity like a root, but keeps the transition's
        // transform.
        if (shown) visit(shown, t, Color3B::WHITE, 255, false, false);
        return;
    }
    if (auto* widget = dynamic_cast<ui::Widget*>(node)) return drawWidget(widget, t, color, opacity);
    if (auto* layer = dynamic_cast<LayerColor*>(node)) {
        const Size s = layer->getContentSize();
        return fill(t, Rect(0.f, 0.f, s.width, s.height), c);
    }
    if (auto* sprite = dynamic_cast<Sprite*>(node)) return drawSprite(sprite, t, c);
    if (auto* label = dynamic_cast<Label*>(node)) return drawLabel(label, t, color, opacity);
    if (auto* nine = dynamic_cast<Scale9Sprite*>(node)) return drawScale9(nine, t, c);
    if (auto* timer = dynamic_cast<ProgressTimer*>(node)) return drawProgress(timer, t, c);
    if (auto* particles = dynamic_cast<ParticleSystem*>(node)) return drawParticles(particles, t, c);
}

// Draws a node that a widget holds for its looks. The owner's colour and opacity are always mixed
// in, whatever the owner's cascade flags say. The optional clip is given in the owner's space, and
// a null node is simply skipped.
void Renderer::Impl::drawHeld(Node* held, const AffineTransform& owner, Color3B color, uint8_t opacity,
                              const Rect* clipInOwner) {
    if (!held || !held->isVisible()) return;
    if (!clipInOwner) return visit(held, owner, color, opacity, true, true);
    const AffineTransform t = owner.after(held->getNodeToParentTransform());
    const Color4B c(scaled(held->getColor(), color), scaled(held->getOpacity(), opacity));
    // The quad is built in the held node's space, so the clip has to be moved there too.
    const Rect clip = intoChild(held, *clipInOwner);
    // With a clip, only the sprite or nine-slice itself is drawn, without its children. Any other
    // type falls through to an ordinary visit and is not clipped.
    if (auto* sprite = dynamic_cast<Sprite*>(held)) return drawSprite(sprite, t, c, &clip);
    if (auto* nine = dynamic_cast<Scale9Sprite*>(held)) return drawScale9(nine, t, c, &clip);
    visit(held, owner, color, opacity, true, true);
}

// ---- sprites ----

bool Renderer::Impl::spriteQuad(const Sprite* sprite, Rect* r, UV uv[4]) const {
    // On false the outputs are left untouched and must not be used. On success the rectangle is in
    // the sprite's space with y upwards, while the corners are page pixels with y downwards, which
    // is why the bottom corners take the full height.
    if (!sprite->hasPicture()) return false;
    const Rect& tr = sprite->getTextureRect();
    const float w = tr.size.width, h = tr.size.height;
    if (w <= 0.f || h <= 0.f) return false;
    const Size cs = sprite->getContentSize();
    // A trimmed frame sits at its offset from the centre of the untrimmed picture.
    Vec2 offset;
    // The offset applies only while the sprite still shows the frame's own rectangle; after
    // setTextureRect changes it, the frame's trimming no longer describes the picture.
    if (const SpriteFrame* f = sprite->getSpriteFrame(); f && f->getRect() == tr) offset = f->getOffset();
    // A 60 wide rectangle in a 100 wide picture with offset 5 starts at 20 + 5 = 25.
    float x0 = (cs.width - w) * 0.5f + offset.x;
    float y0 = (cs.height - h) * 0.5f + offset.y;
    const bool rot = sprite->isTextureRectRotated();
    // Corners bottom-left, bottom-right, top-right, top-left of the picture.
    uv[0] = pagePoint(tr, rot, 0.f, h);
    uv[1] = pagePoint(tr, rot, w, h);
    uv[2] = pagePoint(tr, rot, w, 0.f);
    uv[3] = pagePoint(tr, rot, 0.f, 0.f);
    // Flipping mirrors the picture inside the sprite's own rectangle.
    if (sprite->isFlippedX()) {
        // The trimmed margins swap sides as well: a start of 25 with width 60 in 100 becomes 15.
        // Moving only the texture corners would leave the picture off its mirrored place.
        x0 = cs.width - x0 - w;
        std::swap(uv[0], uv[1]);
        std::swap(uv[3], uv[2]);
    }
    if (sprite->isFlippedY()) {
        y0 = cs.height - y0 - h;
        std::swap(uv[0], uv[3]);
        std::swap(uv[1], uv[2]);
    }
    *r = Rect(x0, y0, w, h);
    return true;
}

void Renderer::Impl::drawSprite(Sprite* sprite, const AffineTransform& t, Color4B color, const Rect* clip) {
    Rect r;
    UV uv[4];
    if (!spriteQuad(sprite, &r, uv)) return;
    Texture* tex = texture(sprite->getTextureFilename());
    // A texture that cannot be had leaves the sprite undrawn without stopping the rest of the
    // scene.
    if (tex) quad(tex, t, r, uv, color, clip);
}

void Renderer::Impl::drawScale9(Scale9Sprite* nine, const AffineTransform& t, Color4B color,
                                const Rect* clip) {
    const Sprite* picture = nine->getSprite();
    if (!picture || !picture->hasPicture()) return;
    Texture* tex = texture(picture->getTextureFilename());
    if (!tex) return;
    const Rect& tr = picture->getTextureRect();
    const bool rot = picture->isTextureRectRotated();
    std::array<Rect, 9> source, dest;
    // Source slices are in picture pixels from the top left, destination slices in the node's own
    // space; equal indices belong together.
    nine->getSlices(source, dest);
    for (size_t k = 0; k < 9; ++k) {
        const Rect& s = source[k];
        if (s.size.width <= 0.f || s.size.height <= 0.f) continue;
        // Each corner goes through pagePoint on its own, so turned pictures need no special case.
        // The order matches spriteQuad: bottom-left, bottom-right, top-right, top-left.
        const UV uv[4] = {
            pagePoint(tr, rot, s.getMinX(), s.getMaxY()), pagePoint(tr, rot, s.getMaxX(), s.getMaxY()),
            pagePoint(tr, rot, s.getMaxX(), s.getMinY()), pagePoint(tr, rot, s.getMinX(), s.getMinY())};
        quad(tex, t, dest[k], uv, color, clip);
    }
}

// ---- labels ----

void Renderer::Impl::drawTTFGlyph(char32_t cp, const AffineTransform& t, const Vec2& center, float fontSize,
                                  Color4B color) {
    if (fontSize <= 0.f || color.a == 0) return;
    // The glyph is made at its size on screen, so enlarged text stays sharp. Size 20 at scale 2
    // asks for 40 pixels; k is then 0.5, and a glyph 30 pixels wide covers 15 units. Beyond the
    // limits of 4 and 256 the quad is stretched or shrunk instead. The lower limit also keeps the
    // division below away from zero.
    const int px = std::clamp(static_cast<int>(std::lround(fontSize * scaleOf(t))), 4, 256);
    Texture* g = glyph(cp, px);
    if (!g) return;
    // The glyph's pixels at `px` per font size, centred in the letter's square.
    const float k = fontSize / static_cast<float>(px);
    const float w = static_cast<float>(g->w) * k, h = static_cast<float>(g->h) * k;
    const Rect r(center.x - w * 0.5f, center.y - h * 0.5f, w, h);
    const float gw = static_cast<float>(g->w), gh = static_cast<float>(g->h);
    const UV uv[4] = {{0.f, gh}, {gw, gh}, {gw, 0.f}, {0.f, 0.f}};
    quad(g, t, r, uv, color);
}

void Renderer::Impl::drawLabel(Label* label, const AffineTransform& t, Color3B color, uint8_t opacity) {
    const int n = label->getStringLength();
    if (n == 0 || opacity == 0) return;
    const Color4B c(color, opacity);
    Label::GlyphQuad g;
    if (label->getLabelType() == Label::LabelType::BMFONT) {
        const BMFontConfiguration* font = label->getFontConfiguration();
        if (!font) return;
        // Looks a texture up only when the page changes from one letter to the next. A page that
        // is missing leaves tex null, and its letters are skipped until another page comes up.
        int lastPage = -1;
        Texture* tex = nullptr;
        for (int i = 0; i < n; ++i) {
            // A letter that game code took draws as its own sprite child.
            if (!label->getGlyphQuad(i, &g) || label->getMadeLetter(i)) continue;
            if (g.page != lastPage) {
                lastPage = g.page;
                auto it = font->getPages().find(g.page);
                tex = it == font->getPages().end() ? nullptr : texture(it->second);
            }
            if (!tex) continue;
            const Rect r(g.center.x - g.size.width * 0.5f, g.center.y - g.size.height * 0.5f, g.size.width,
                         g.size.height);
            const Rect& pr = g.pageRect;
            const UV uv[4] = {{pr.getMinX(), pr.getMaxY()},
                              {pr.getMaxX(), pr.getMaxY()},
                              {pr.getMaxX(), pr.getMinY()},
                              {pr.getMinX(), pr.getMinY()}};
            quad(tex, t, r, uv, c);
        }
        return;
    }
    if (label->getLabelType() != Label::LabelType::TTF) return;
    // TrueType letters: one glyph of the system font in each letter's square.
    const std::u32string cps = utf8ToCodePoints(label->getString());
    const float size = label->getFontSize();
    int index = 0;
    for (char32_t cp : cps) {
        // Label indices count UTF-16 units while the loop runs over code points, so a character
        // outside the basic plane advances by two: "a", an emoji and "b" sit at 0, 1 and 3. The
        // index must move on before any continue, or every later letter would be looked up
        // wrongly.
        const int i = index;
        index += utf16Units(cp);
        if (!label->getGlyphQuad(i, &g)) continue;
        if (Sprite* letter = label->getMadeLetter(i)) {
            // The letter sprite has no picture of its own: draw the glyph where it stands.
            if (!letter->isVisible()) continue;
            const AffineTransform lt = t.after(letter->getNodeToParentTransform());
            const Size ls = letter->getContentSize();
            // Follows the same cascade rules as visit, so a letter taken by game code is tinted
            // like any other child.
            const Color3B lc =
                label->isCascadeColorEnabled() ? scaled(letter->getColor(), color) : letter->getColor();
            const uint8_t lo = label->isCascadeOpacityEnabled() ? scaled(letter->getOpacity(), opacity)
                                                                : letter->getOpacity();
            drawTTFGlyph(cp, lt, Vec2(ls.width * 0.5f, ls.height * 0.5f), size, Color4B(lc, lo));
            continue;
        }
        drawTTFGlyph(cp, t, g.center, size, c);
    }
}

// ---- widgets ----

void Renderer::Impl::drawWidget(ui::Widget* widget, const AffineTransform& t, Color3B color,
                                uint8_t opacity) {
    if (auto* layout = dynamic_cast<ui::Layout*>(widget)) {
        // The solid fill goes first so that the layout's picture, if there is one, lies over it.
        if (layout->getBackGroundColorType() == ui::Layout::BackGroundColorType::SOLID) {
            const Size s = layout->getContentSize();
            fill(t, Rect(0.f, 0.f, s.width, s.height),
                 Color4B(scaled(layout->getBackGroundColor(), color),
                         scaled(layout->getBackGroundColorOpacity(), opacity)));
        }
        drawHeld(layout->getVirtualRenderer(), t, color, opacity);
        return;
    }
    if (auto* bar = dynamic_cast<ui::LoadingBar*>(widget)) {
        // The filled part serves as a clip, so the bar's picture is cut off instead of squeezed.
        // An empty part draws nothing.
        const Rect shown = bar->getShownRect();
        if (shown.size.width > 0.f && shown.size.height > 0.f)
            drawHeld(bar->getVirtualRenderer(), t, color, opacity, &shown);
        return;
    }
    // The title is drawn after the face, so it lies on top.
    drawHeld(widget->getVirtualRenderer(), t, color, opacity);
    if (auto* button = dynamic_cast<ui::Button*>(widget))
        drawHeld(button->getTitleRenderer(), t, color, opacity);
}

// ---- progress timers ----

void Renderer::Impl::drawProgress(ProgressTimer* timer, const AffineTransform& t, Color4B color) {
    // Only the sprite's picture is used here: it is placed with the timer's transform and tinted
    // with the timer's colour, not its own.
    Sprite* sprite = timer->getSprite();
    if (!sprite || timer->getPercentage() <= 0.f) return;
    if (timer->getType() == ProgressTimer::Type::BAR) {
        // Passed on without conversion because the sprite is drawn directly in the timer's space.
        const Rect shown = timer->getVisibleRect();
        if (shown.size.width > 0.f && shown.size.height > 0.f) drawSprite(sprite, t, color, &shown);
        return;
    }
    const float sweep = timer->getSweepDegrees();
    // A full turn needs no fan, and below this point every sweep is under 360, the range in which
    // the corner angles are measured.
    if (sweep >= 360.f) return drawSprite(sprite, t, color);
    Rect r;
    UV uv[4];
    if (!spriteQuad(sprite, &r, uv)) return;
    Texture* tex = texture(sprite->getTextureFilename());
    if (!tex || color.a == 0) return;
    // A fan from the midpoint: clockwise from twelve o'clock (mirrored when reversed),
    // through every corner the sweep passes.
    const Size cs = timer->getContentSize();
    const Vec2 m(timer->getMidpoint().x * cs.width, timer->getMidpoint().y * cs.height);
    const float sign = timer->isReverseDirection() ? -1.f : 1.f;
    const float kPi = 3.14159265358979f;
    // Finds where a ray from the midpoint leaves the rectangle, by taking the nearest of the sides
    // it faces. In a 100 x 60 rectangle with midpoint (50,30), 0 degrees gives (50,60), 90 gives
    // (100,30) and 45 gives (80,60).
    auto boundary = [&](float degrees) {
        const float a = degrees * kPi / 180.f;
        const Vec2 d(sign * std::sin(a), std::cos(a));
        float k = 1e9f;
        // The small thresholds skip sides the ray runs parallel to, which would divide by almost
        // zero. The direction has unit length, so at least one side always replaces the large
        // starting value.
        if (d.x > 1e-6f) k = std::min(k, (r.getMaxX() - m.x) / d.x);
        if (d.x < -1e-6f) k = std::min(k, (r.getMinX() - m.x) / d.x);
        if (d.y > 1e-6f) k = std::min(k, (r.getMaxY() - m.y) / d.y);
        if (d.y < -1e-6f) k = std::min(k, (r.getMinY() - m.y) / d.y);
        // A midpoint outside a trimmed rectangle can give a negative distance; the point then
        // falls back to the midpoint.
        return m + d * std::max(k, 0.f);
    };
    std::vector<float> angles{0.f, sweep};
    const Vec2 corners[4] = {Vec2(r.getMinX(), r.getMinY()), Vec2(r.getMaxX(), r.getMinY()),
                             Vec2(r.getMaxX(), r.getMaxY()), Vec2(r.getMinX(), r.getMaxY())};
    // Without the corners a triangle would cut straight across them. In a square with a central
    // midpoint, a 90 degree sweep gains the corner at 45 and becomes two triangles, 0 to 45 and 45
    // to 90.
    for (const Vec2& k : corners) {
        // Passing x before y measures from twelve o'clock, clockwise, and the sign mirrors it just
        // as in boundary. The lower left corner of a square comes out as -135 and is raised to
        // 225.
        float a = std::atan2(sign * (k.x - m.x), k.y - m.y) * 180.f / kPi;
        if (a < 0.f) a += 360.f;
        if (a > 0.f && a < sweep) angles.push_back(a);
    }
    std::sort(angles.begin(), angles.end());
    // Interpolates from the bottom-left corner along the bottom and left edges, so flipped and
    // turned pictures work unchanged. Dividing by the texture's size gives the 0 to 1 coordinates
    // that SDL vertices use.
    auto uvAt = [&](const Vec2& p) {
        const float fx = r.size.width > 0.f ? (p.x - r.getMinX()) / r.size.width : 0.f;
        const float fy = r.size.height > 0.f ? (p.y - r.getMinY()) / r.size.height : 0.f;
        const float iw = 1.f / static_cast<float>(tex->w), ih = 1.f / static_cast<float>(tex->h);
        return SDL_FPoint{(uv[0].u + fx * (uv[1].u - uv[0].u) + fy * (uv[3].u - uv[0].u)) * iw,
                          (uv[0].v + fx * (uv[1].v - uv[0].v) + fy * (uv[3].v - uv[0].v)) * ih};
    };
    const SDL_Color c{color.r, color.g, color.b, color.a};
    auto vertex = [&](const Vec2& p) {
        const Vec2 q = t.apply(p);
        return SDL_Vertex{SDL_FPoint{q.x, q.y}, c, uvAt(p)};
    };
    std::vector<SDL_Vertex> v;
    for (size_t k = 0; k + 1 < angles.size(); ++k) {
        // Corners that share an angle, or lie almost at either end of the sweep, would only add
        // slivers without area.
        if (angles[k + 1] - angles[k] <= 1e-4f) continue;
        v.push_back(vertex(m));
        v.push_back(vertex(boundary(angles[k])));
        v.push_back(vertex(boundary(angles[k + 1])));
    }
    triangles(tex, v);
}

// ---- particles ----

void Renderer::Impl::drawParticles(ParticleSystem* system, const AffineTransform& t, Color4B color) {
    const int count = system->getParticleCount();
    if (count <= 0 || color.a == 0) return;
    // The simulation keeps counts only: each live particle is a dot drifting out
    // from the emitter, fading as it ages.
    const double life = std::max(1e-3, static_cast<double>(system->getLife()));
    // Age is counted in lifetimes, so 3 seconds with a life of 2 gives 1.5. The floor on life
    // prevents a division by zero.
    const double age = static_cast<double>(system->getElapsedMicros()) / 1e6 / life;
    const Vec2 origin = system->getAnchorPointInPoints();
    for (int k = 0; k < count; ++k) {
        // Scrambles the index into a fixed value, so a dot keeps its direction from frame to frame
        // without any stored state. When the count drops, the highest indices vanish first. The
        // multiplication relies on unsigned wraparound.
        uint32_t h = static_cast<uint32_t>(k) * 2654435761u;
        h ^= h >> 15;
        const double angle = (h & 0xFFFF) / 65536.0 * 6.283185307179586;
        // The upper bits stagger the dots, where the lower ones chose the direction. Age 1.5 with
        // a stagger of 0.7 gives 2.2, which wraps to 0.2, so a dot starts again at the emitter
        // after each lifetime.
        const double phase = std::fmod(age + ((h >> 16) & 0xFFFF) / 65536.0, 1.0);
        const float radius = static_cast<float>(6.0 + phase * 48.0);
        const Vec2 p =
            origin + Vec2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) * radius;
        // Halfway through its life a dot of alpha 200 is drawn at 100, at a radius of 30.
        const uint8_t a = static_cast<uint8_t>(color.a * (1.0 - phase));
        fill(t, Rect(p.x - 2.f, p.y - 2.f, 4.f, 4.f), Color4B(color.r, color.g, color.b, a));
    }
}

}  // namespace render
}  // namespace engine
