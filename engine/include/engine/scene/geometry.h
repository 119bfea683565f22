// Plain value types for positions, sizes, rectangles, affine transforms and
// colours. Coordinates are design points with the origin at the bottom left
// and y growing upwards. Rect::containsPoint includes all four edges, so a
// touch exactly on a widget's border hits it.
#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// A 2D point or offset that starts at (0, 0). It is a plain value, so copies share nothing, and
// the compound operators change the left operand in place and return it for chaining.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    // Dividing by exactly zero gives (0, 0) instead of infinities or NaN. Only zero is caught: a
    // tiny divisor can still overflow to infinity.
    Vec2 operator/(float s) const { return s == 0.f ? Vec2() : Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison with no tolerance, and a NaN component makes a vector unequal even to
    // itself. Computed positions are better compared with fuzzyEquals.
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // The tolerance applies to each axis separately, so it describes a square and not a circle:
    // with eps 1, (0, 0) and (1, 1) match although their distance is about 1.41.
    bool fuzzyEquals(const Vec2& o, float eps) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }

    // These can only be declared here, because Vec2 is still incomplete inside its own body; each
    // needs a definition outside the class.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
};

// The member operator covers only v * s; this one allows the scalar on the left.
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    Size operator*(float s) const { return {width * s, height * s}; }
    // Has the same zero guard as Vec2: a zero divisor gives an empty size.
    Size operator/(float s) const { return s == 0.f ? Size() : Size(width / s, height / s); }
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }

    static const Size ZERO;
};

// The origin is the minimum corner and the size extends right and up from it. Negative sizes are
// not normalised: x 5 with width -10 puts getMaxX() at -5, below getMinX(), and then no point is
// contained.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    // Edges included.
    bool containsPoint(const Vec2& p) const {
        // Neighbours share their common edge: x = 10 lies in both Rect(0, 0, 10, 10) and Rect(10,
        // 0, 10, 10), so a caller that needs one hit must choose. A zero-sized rectangle still
        // contains its origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    bool intersectsRect(const Rect& r) const {
        // Negates the four ways of being apart. The comparisons are strict, so rectangles that
        // merely touch count as intersecting, in agreement with containsPoint.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }

    static const Rect ZERO;
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct AffineTransform {
    // The defaults form the identity. Aggregate initialisation follows this order: {2, 0, 0, 3,
    // 10, 20} maps (1, 1) to (12, 23).
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f;
    float tx = 0.f, ty = 0.f;

    // Includes the translation, so it suits points; for a direction, subtract the mapped origin.
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `first`: result(p) = this(first(p)).
    AffineTransform after(const AffineTransform& first) const;
    // A singular transform (a zero scale) inverts to identity with a log line.
    AffineTransform inverted() const;
    // Under rotation the bounds grow, so mapping the result back through the inverse need not give
    // the original rectangle.
    Rect applyToRect(const Rect& r) const;  // axis-aligned bounds of the mapped corners

    static const AffineTransform IDENTITY;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B RED;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B YELLOW;
    static const Color3B GRAY;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Joins a colour with an alpha; rgb() gives the same colour back.
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
    Color3B rgb() const { return {r, g, b}; }

    static const Color4B WHITE;
    static const Color4B BLACK;
};

struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;

    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // The float divisor avoids integer division, which would turn every value below 255 into 0.
    // 255 becomes 1 and 128 about 0.502.
    explicit Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

}  // namespace engine
