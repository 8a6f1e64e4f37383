#include "core/Directions.h"

#include <cmath>

namespace drav {

namespace {

constexpr std::int32_t sign(std::int32_t v) { return (v > 0) - (v < 0); }

// Indexed by direction code 0..9.
constexpr std::int32_t kCounterClockwise[10] = {0, 2, 3, 6, 1, 0, 9, 4, 7, 8};
constexpr std::int32_t kClockwise[10] = {0, 4, 1, 2, 7, 0, 3, 8, 9, 6};

}  // namespace

std::int32_t directionFromDelta(IntVector2 delta) {
    // Rows by the sign of dx, columns by the sign of dy (negative, zero, positive).
    static constexpr std::int32_t table[3][3] = {{7, 4, 1}, {8, 2, 2}, {9, 6, 3}};
    return table[sign(delta.x) + 1][sign(delta.y) + 1];
}

std::int32_t directionTowards(IntVector2 from, IntVector2 to) {
    return directionFromDelta(stepSigns(from, to));
}

IntVector2 stepSigns(IntVector2 from, IntVector2 to) {
    // Compared rather than subtracted: cells far apart must not overflow.
    return {(to.x > from.x) - (to.x < from.x), (to.y > from.y) - (to.y < from.y)};
}

IntVector2 stepOfDirection(std::int32_t code) {
    switch (code) {
        case 1: return {-1, 1};
        case 2: return {0, 1};
        case 3: return {1, 1};
        case 4: return {-1, 0};
        case 6: return {1, 0};
        case 7: return {-1, -1};
        case 8: return {0, -1};
        case 9: return {1, -1};
        default: return {0, 0};
    }
}

std::int32_t rotateDirectionCounterClockwise(std::int32_t code) {
    return code >= 0 && code <= 9 ? kCounterClockwise[code] : 0;
}

std::int32_t rotateDirectionClockwise(std::int32_t code) {
    return code >= 0 && code <= 9 ? kClockwise[code] : 0;
}

const std::map<SDL_Keycode, IntVector2>& movementKeys() {
    static const std::map<SDL_Keycode, IntVector2> keys = {
        {SDLK_LEFT, {-1, 0}},  {SDLK_RIGHT, {1, 0}},  {SDLK_UP, {0, -1}},    {SDLK_DOWN, {0, 1}},
        {SDLK_KP_7, {-1, -1}}, {SDLK_KP_1, {-1, 1}},  {SDLK_KP_4, {-1, 0}},  {SDLK_KP_6, {1, 0}},
        {SDLK_KP_8, {0, -1}},  {SDLK_KP_2, {0, 1}},   {SDLK_KP_9, {1, -1}},  {SDLK_KP_3, {1, 1}},
    };
    return keys;
}

IntVector2 stepForKey(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
        case SDLK_KP_4: return {-1, 0};
        case SDLK_RIGHT:
        case SDLK_KP_6: return {1, 0};
        case SDLK_UP:
        case SDLK_KP_8: return {0, -1};
        case SDLK_DOWN:
        case SDLK_KP_2: return {0, 1};
        case SDLK_KP_7: return {-1, -1};
        case SDLK_KP_9: return {1, -1};
        case SDLK_KP_1: return {-1, 1};
        case SDLK_KP_3: return {1, 1};
        default: return {0, 0};
    }
}

namespace {

// Cells are the floors of the coordinates, so points left of or above the origin
// fall into the negative cells they lie in.
IntVector2 cellOf(vec2 p) { return {std::int32_t(std::floor(p.x)), std::int32_t(std::floor(p.y))}; }

bool usablePoint(vec2 p) {
    constexpr float kLimit = 1.0e9f;
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < kLimit && std::fabs(p.y) < kLimit;
}

bool walkLine(vec2 a, vec2 b, vec2* outPoint, const CellVisitor& visitor) {
    const IntVector2 ca = cellOf(a);
    const IntVector2 cb = cellOf(b);
    if (ca == cb) return visitor(ca.x, ca.y);
    const std::int64_t ddx = std::int64_t(cb.x) - ca.x;
    const std::int64_t ddy = std::int64_t(cb.y) - ca.y;
    const std::int64_t d = ddx * ddx + ddy * ddy;
    const bool neighbours =
        d == 1 || (d == 2 && std::fabs(std::fabs(b.x - a.x) - std::fabs(b.y - a.y)) < 0.01f);
    const vec2 mid = (a + b) * 0.5f;
    if (!neighbours) {
        return walkLine(a, mid, outPoint, visitor) && walkLine(mid, b, outPoint, visitor);
    }
    if (visitor(cb.x, cb.y) && visitor(ca.x, ca.y)) return true;
    if (outPoint) *outPoint = mid;
    return false;
}

}  // namespace

bool walkLineBetweenPoints(vec2 a, vec2 b, vec2* outPoint, const CellVisitor& visitor) {
    if (!usablePoint(a) || !usablePoint(b)) return false;
    return walkLine(a, b, outPoint, visitor);
}

bool walkLineBetweenCells(IntVector2 from, IntVector2 to, vec2* outPoint, const CellVisitor& visitor) {
    return walkLineBetweenPoints({float(from.x) + 0.5f, float(from.y) + 0.5f}, {float(to.x) + 0.5f, float(to.y) + 0.5f},
                                 outPoint, visitor);
}

RingWalker::RingWalker(const Rect& rect)
    : x(rect.x - 1), y(rect.y - 1), rx(rect.x), ry(rect.y), rw(rect.w < 0 ? 0 : rect.w), rh(rect.h < 0 ? 0 : rect.h) {}

void RingWalker::next() {
    if (done()) return;
    x += dx;
    y += dy;
    if (x > rx + rw) {  // past the top right corner: turn down the right side
        x -= 1;
        dx = 0;
        dy = 1;
        y += dy;
    } else if (y > ry + rh) {  // past the bottom right corner: turn left along the bottom
        y -= 1;
        dx = -1;
        dy = 0;
        x += dx;
    } else if (x < rx - 1) {  // past the bottom left corner: turn up the left side
        x += 1;
        dx = 0;
        dy = -1;
        y += dy;
    }
    // Back at the first cell: the walk is over. Checked after a turn too, so a ring
    // of height 0 does not show its first cell twice.
    if (x == rx - 1 && y == ry - 1) y = ry - 2;
}

}  // namespace drav
