#pragma once
// The small value types every subsystem passes around: cells, rectangles, float
// vectors and colours. x grows to the right, y grows downwards.
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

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

    // The overlap of two rectangles. Rectangles that only touch give a rectangle of
    // width or height 0 on the shared edge; disjoint ones give (x, y, 0, 0) of this one.
    constexpr Rect intersect(const Rect& o) const {
        // Edges in 64 bits: a rectangle near the ends of the int range must not overflow.
        const std::int64_t left = x > o.x ? x : o.x;
        const std::int64_t top = y > o.y ? y : o.y;
        const std::int64_t right = std::int64_t(x) + w < std::int64_t(o.x) + o.w ? std::int64_t(x) + w : std::int64_t(o.x) + o.w;
        const std::int64_t bottom = std::int64_t(y) + h < std::int64_t(o.y) + o.h ? std::int64_t(y) + h : std::int64_t(o.y) + o.h;
        if (right >= left && bottom >= top) {
            return {std::int32_t(left), std::int32_t(top), std::int32_t(right - left), std::int32_t(bottom - top)};
        }
        return {x, y, 0, 0};
    }

    // Walk over the covered cells, row by row from the top, each row left to right:
    //   for (IntVector2 cell : rect) ...
    // A rectangle with a width or height of 0 or less yields no cell.
    class CellIterator {
    public:
        using value_type = IntVector2;
        using difference_type = std::int64_t;
        constexpr CellIterator() = default;
        constexpr CellIterator(IntVector2 cell, std::int32_t left, std::int32_t width, std::int64_t remaining)
            : cell_(cell), left_(left), width_(width), remaining_(remaining) {}
        constexpr IntVector2 operator*() const { return cell_; }
        constexpr CellIterator& operator++() {
            if (remaining_ <= 0) return *this;
            --remaining_;
            if (++cell_.x >= left_ + width_) {
                cell_.x = left_;
                ++cell_.y;
            }
            return *this;
        }
        constexpr CellIterator operator++(int) {
            CellIterator before = *this;
            ++*this;
            return before;
        }
        // Walks end when their remaining counts agree.
        constexpr bool operator==(const CellIterator& o) const { return remaining_ == o.remaining_; }
        constexpr bool operator!=(const CellIterator& o) const { return !(*this == o); }
        constexpr IntVector2 cell() const { return cell_; }
        constexpr std::int64_t remaining() const { return remaining_; }

    private:
        IntVector2 cell_;
        std::int32_t left_ = 0;
        std::int32_t width_ = 0;
        std::int64_t remaining_ = 0;
    };
    constexpr bool empty() const { return w <= 0 || h <= 0; }
    // Number of covered cells; 0 for an empty (or negative-sized) rectangle.
    constexpr std::int64_t cellCount() const { return empty() ? 0 : std::int64_t(w) * std::int64_t(h); }
    constexpr CellIterator begin() const { return {{x, y}, x, w, cellCount()}; }
    // (x, y + h) for a non-empty rectangle, (x, y) for an empty one; remaining count 0.
    constexpr CellIterator end() const { return {empty() ? IntVector2{x, y} : IntVector2{x, y + h}, x, w, 0}; }
};

// A 32-bit colour read as the number 0xAARRGGBB.
using Color32 = std::uint32_t;

// Channel-wise product of two colours: a x b / 255 per channel, truncated.
// Opaque white leaves a colour unchanged.
constexpr Color32 modulateColor32(Color32 a, Color32 b) {
    Color32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Color32 ca = (a >> shift) & 0xFFu;
        const Color32 cb = (b >> shift) & 0xFFu;
        out |= ((ca * cb) / 255u) << shift;
    }
    return out;
}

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

// The integer members "X" and "Y" of a JSON object (0 for a missing or non-numeric one).
IntVector2 readJsonIntVector2(const nlohmann::json& object);

float ceilFloat(float v);
float absFloat(float v);
// atan2(y, x) moved into [0, 6.28318): negative angles get the constant added.
float angleOf(float y, float x);

// A colour 0xRRGGBB with each channel moved by 14 x a standard normal draw of the
// effects' generator (effectsRandom(): a drawn colour moves no rule's roll; red, green,
// blue in that order), clamped to 0..255; alpha 255.
Color32 jitterColor(std::int32_t rgb);

}  // namespace drav
