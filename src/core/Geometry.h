#pragma once
// The small value types every subsystem passes around: cells, rectangles, float
// vectors and colours. x grows to the right, y grows downwards.
#include <cstdint>

namespace drav {

struct IntVector2 {
    std::int32_t x = 0;
    std::int32_t y = 0;
    constexpr IntVector2() = default;
    constexpr IntVector2(std::int32_t x_, std::int32_t y_) : x(x_), y(y_) {}
    constexpr bool operator==(const IntVector2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const IntVector2& o) const { return !(*this == o); }
    constexpr IntVector2 operator+(const IntVector2& o) const { return {x + o.x, y + o.y}; }
    constexpr IntVector2 operator-(const IntVector2& o) const { return {x - o.x, y - o.y}; }
    // Ordering for use as a map key: by y, then by x.
    constexpr bool operator<(const IntVector2& o) const { return y != o.y ? y < o.y : x < o.x; }
};

template <class T>
struct Vector2 {
    T x{};
    T y{};
    constexpr Vector2() = default;
    constexpr Vector2(T x_, T y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(const Vector2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(const Vector2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(T s) const { return {x * s, y * s}; }
    friend constexpr Vector2 operator*(T s, const Vector2& v) { return {v.x * s, v.y * s}; }
    constexpr bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
};
using vec2 = Vector2<float>;

struct Rect {
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    constexpr Rect() = default;
    constexpr Rect(std::int32_t x_, std::int32_t y_, std::int32_t w_, std::int32_t h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr bool contains(const IntVector2& p) const { return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h; }
    constexpr bool operator==(const Rect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// A 32-bit colour read as the number 0xAARRGGBB.
using Color32 = std::uint32_t;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    static constexpr Color fromArgb(Color32 c) {
        return {float((c >> 16) & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f, float(c & 0xFFu) / 255.0f,
                float((c >> 24) & 0xFFu) / 255.0f};
    }
    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    // Packs to 0xAARRGGBB: each channel x 255 + 0.5, truncated, limited to 0..255.
    static constexpr Color32 toArgb(const Color& c) {
        auto channel = [](float v) -> Color32 {
            const float f = v * 255.0f + 0.5f;
            if (!(f > 0.0f)) return 0;  // negative or NaN
            return f >= 255.0f ? 255u : static_cast<Color32>(f);
        };
        return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
    }
};

}  // namespace drav
