#include "core/LineOfSight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace drav {

namespace {

// Corners of a target are moved this far into its cell, so a ray to them
// never runs exactly along a grid line.
constexpr float kInset = 0.015625f;
constexpr float kFarInset = 0.984375f;
// An extent wider than this wraps around angle 0.
constexpr float kWrapWidth = 3.14f;
// Sight survives while the window is open by at least this much.
constexpr float kWindowSlack = 0.001f;

// floor for the coordinates of a grid (std::floor is a library call here).
float floorOf(float v) {
    const float t = float(std::int32_t(v));
    return t > v ? t - 1.0f : t;
}

int signOf(std::int64_t v) { return (v > 0) - (v < 0); }

bool inside(const Rect& r, std::int64_t x, std::int64_t y) {
    return r.x <= x && x < std::int64_t(r.x) + r.w && r.y <= y && y < std::int64_t(r.y) + r.h;
}


}  // namespace

GridRay::GridRay(vec2 p, vec2 q) {
    const float fx = floorOf(p.x);
    const float fy = floorOf(p.y);
    x = std::int32_t(fx);
    y = std::int32_t(fy);
    n = 1 + std::abs(std::int32_t(floorOf(q.x)) - x) + std::abs(std::int32_t(floorOf(q.y)) - y);
    dx = std::fabs(q.x - p.x);
    dy = std::fabs(q.y - p.y);
    // error > 0 means the next horizontal grid line is crossed before the next
    // vertical one.
    if (dx == 0.0f) {
        stepX = 0;
        error = std::numeric_limits<float>::infinity();
    } else if (q.x > p.x) {
        stepX = 1;
        error = (fx + 1.0f - p.x) * dy;
    } else {
        stepX = -1;
        error = (p.x - fx) * dy;
    }
    if (dy == 0.0f) {
        stepY = 0;
        error = -std::numeric_limits<float>::infinity();
    } else if (q.y > p.y) {
        stepY = 1;
        error -= (fy + 1.0f - p.y) * dx;
    } else {
        stepY = -1;
        error -= (p.y - fy) * dx;
    }
}

IntVector2 GridRay::advance() {
    const IntVector2 cell(x, y);
    if (error > 0.0f) {
        y += stepY;
        error -= dx;
    } else {
        x += stepX;
        error += dy;
    }
    --n;
    return cell;
}

LineOfSight::LineOfSight(const Rect& grid, BlockedTest blocked) : grid_(grid), blocked_(std::move(blocked)) {
    grid_.w = std::max(grid_.w, 0);
    grid_.h = std::max(grid_.h, 0);
    // Zeroed from the start: a first isVisible without clearCache must not
    // read leftover bytes as cached answers.
    const std::size_t cells = std::size_t(grid_.w) * std::size_t(grid_.h);
    result_.assign(cells, kNotSeen);
    cache_.assign(cells, 0);
}

void LineOfSight::clearMaps() {
    std::fill(result_.begin(), result_.end(), kNotSeen);
    std::fill(cache_.begin(), cache_.end(), 0);
}

bool LineOfSight::isBlocked(const IntVector2& cell) { return !grid_.contains(cell) || blockedInside(cell); }

std::uint8_t LineOfSight::askBlocked(const IntVector2& cell) {
    const std::uint8_t entry = (blocked_ && blocked_(cell)) ? 2 : 1;
    cache_[indexOf(cell)] = entry;
    return entry;
}

std::uint8_t LineOfSight::result(const IntVector2& cell) const {
    return grid_.contains(cell) ? result_[indexOf(cell)] : kNotSeen;
}

bool LineOfSight::isVisible(const IntVector2& viewer, const IntVector2& target, bool clearCache) {
    // Outside the grid nothing is seen, not even a cell from itself.
    if (!grid_.contains(target) || !grid_.contains(viewer)) return false;
    if (viewer == target) return true;
    const std::int64_t dx = std::int64_t(target.x) - viewer.x;
    const std::int64_t dy = std::int64_t(target.y) - viewer.y;
    if (dx * dx + dy * dy < 3) return true;  // the eight neighbours
    if (clearCache) clearMaps();
    if (dx == 0 || dy == 0) return straightLineClear(viewer, target);
    return raysReach(viewer, target);
}

bool LineOfSight::straightLineClear(const IntVector2& viewer, const IntVector2& target) {
    // The viewer's own cell counts: a viewer inside a wall sees only its
    // neighbours along the row or column. The target itself may block.
    const IntVector2 step(signOf(std::int64_t(target.x) - viewer.x), signOf(std::int64_t(target.y) - viewer.y));
    for (IntVector2 c = viewer; c != target; c = c + step)
        if (blockedInside(c)) return false;
    return true;
}

bool LineOfSight::raysReach(const IntVector2& viewer, const IntVector2& target) {
    // The target's silhouette is an angular window; two rays to its inset
    // corners meet the blockers that could cut it. A blocker narrows the
    // window from the edge it covers; sight is lost once the window is shut.
    // Plain variables, not a structured binding: the lambda below captures them,
    // which clang before 16 (the fuzzing build) does not allow for bindings.
    float lo = 0, hi = 0;
    std::tie(lo, hi) = extentSeenBy(viewer, target);
    const auto [first, second] = targetCorners(viewer, target);
    const vec2 eye(float(viewer.x) + 0.5f, float(viewer.y) + 0.5f);
    GridRay rays[2] = {GridRay(eye, first), GridRay(eye, second)};
    const bool targetAbove = target.y < viewer.y;
    const bool targetBelow = target.y > viewer.y;

    auto shutsWindow = [&](const IntVector2& cell) {
        if (cell == target || cell == viewer || !grid_.contains(cell) || !blockedInside(cell)) return false;
        const auto [s, e] = extentSeenBy(viewer, cell);
        if (std::fabs(s - e) > kWrapWidth) {
            // A blocker straight to the right: its extent wraps around 0.
            if (e < hi && targetAbove) hi = e;
            if (s > lo && targetBelow) lo = s;
        } else {
            if (e > lo && s < lo) lo = e;
            if (s < hi && e > hi) hi = s;
        }
        return hi < lo - kWindowSlack;
    };

    while (!rays[0].done() || !rays[1].done()) {
        for (GridRay& ray : rays)
            if (!ray.done() && shutsWindow(ray.advance())) return false;
    }
    return true;
}

void LineOfSight::computeVisibleArea(const IntVector2& centre, const Rect& area, std::int32_t radius,
                                     const Visitor& visitor) {
    clearMaps();
    auto reveal = [&](const IntVector2& cell) {
        std::uint8_t& r = result_[indexOf(cell)];
        // The diagonal neighbours are sides of two axes; report them once.
        if (r == kVisible) return;
        r = kVisible;
        if (visitor) visitor(cell);
    };

    // The four straight lines from the centre are settled by stepping: each
    // is seen up to its first blocker, with the cells beside it, and hidden
    // beyond.
    static constexpr int kDirX[4] = {-1, 1, 0, 0};
    static constexpr int kDirY[4] = {0, 0, -1, 1};
    static constexpr int kSideX[4] = {0, 0, 1, -1};
    static constexpr int kSideY[4] = {1, -1, 0, 0};
    bool axisBlocked[4] = {false, false, false, false};
    const std::int32_t reach = area.w / 2;
    for (std::int32_t k = 1; k <= reach; ++k) {
        for (int d = 0; d < 4; ++d) {
            const std::int64_t px = std::int64_t(centre.x) + std::int64_t(k) * kDirX[d];
            const std::int64_t py = std::int64_t(centre.y) + std::int64_t(k) * kDirY[d];
            const bool pInside = inside(grid_, px, py);
            const IntVector2 p = pInside ? IntVector2(std::int32_t(px), std::int32_t(py)) : IntVector2();
            if (axisBlocked[d]) {
                if (pInside) result_[indexOf(p)] = kHiddenOnAxis;
                continue;
            }
            if (pInside && blockedInside(p)) {
                axisBlocked[d] = true;
                continue;
            }
            if (pInside) reveal(p);
            for (int sign : {1, -1}) {
                const std::int64_t sx = px + sign * kSideX[d];
                const std::int64_t sy = py + sign * kSideY[d];
                if (inside(grid_, sx, sy)) reveal(IntVector2(std::int32_t(sx), std::int32_t(sy)));
            }
        }
    }

    // Everything else within the radius is asked one cell at a time; the
    // cache keeps the blocked-cell test to one call per cell.
    if (radius < 0) return;
    const std::int64_t radiusSquared = std::int64_t(radius) * radius;
    const Rect clip = area.intersect(grid_);
    if (clip.w == 0 || clip.h == 0) return;
    // Every ray of this sweep starts at the centre, and the angle of a grid
    // point depends only on its offset from the ray's start: make sure the
    // angle table covers the offsets of the area (filled in on first use and
    // kept for later sweeps).
    {
        const std::int64_t i0 = std::min<std::int64_t>(0, std::int64_t(clip.x) - centre.x);
        const std::int64_t j0 = std::min<std::int64_t>(0, std::int64_t(clip.y) - centre.y);
        const std::int64_t i1 = std::max<std::int64_t>(1, std::int64_t(clip.x) + clip.w - centre.x);
        const std::int64_t j1 = std::max<std::int64_t>(1, std::int64_t(clip.y) + clip.h - centre.y);
        const Rect& box = angleBox_;
        const bool have = !angles_.empty();
        const bool covered = have && box.x <= i0 && box.y <= j0 && i1 < std::int64_t(box.x) + box.w &&
                             j1 < std::int64_t(box.y) + box.h;
        if (!covered) {
            const std::int64_t x0 = have ? std::min<std::int64_t>(i0, box.x) : i0;
            const std::int64_t y0 = have ? std::min<std::int64_t>(j0, box.y) : j0;
            const std::int64_t x1 = have ? std::max<std::int64_t>(i1, std::int64_t(box.x) + box.w - 1) : i1;
            const std::int64_t y1 = have ? std::max<std::int64_t>(j1, std::int64_t(box.y) + box.h - 1) : j1;
            // Centres in the grid need offsets within twice its size; a far
            // off centre goes without the table rather than growing it.
            if (x1 - x0 <= 2 * std::int64_t(grid_.w) + 2 && y1 - y0 <= 2 * std::int64_t(grid_.h) + 2) {
                angleBox_ = Rect(std::int32_t(x0), std::int32_t(y0), std::int32_t(x1 - x0 + 1), std::int32_t(y1 - y0 + 1));
                angles_.assign(std::size_t(angleBox_.w) * std::size_t(angleBox_.h),
                               std::numeric_limits<float>::quiet_NaN());
            }
        }
    }
    for (std::int32_t y = clip.y; y < clip.y + clip.h; ++y) {
        for (std::int32_t x = clip.x; x < clip.x + clip.w; ++x) {
            const IntVector2 cell(x, y);
            if (result_[indexOf(cell)] != kNotSeen) continue;
            const std::int64_t dx = std::int64_t(x) - centre.x;
            const std::int64_t dy = std::int64_t(y) - centre.y;
            if (dx * dx + dy * dy > radiusSquared) continue;
            if (isVisible(centre, cell, false)) {
                result_[indexOf(cell)] = kVisible;
                if (visitor) visitor(cell);
            }
        }
    }
}

void LineOfSight::computeVisibleAround(const IntVector2& centre, std::int32_t radius, const Visitor& visitor) {
    // No grid is near this wide; the bound keeps the square's arithmetic in range.
    radius = std::min(radius, std::int32_t(1) << 24);
    auto clamp = [](std::int64_t v) {
        return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    const Rect area(clamp(std::int64_t(centre.x) - radius), clamp(std::int64_t(centre.y) - radius), 2 * radius + 1,
                    2 * radius + 1);
    computeVisibleArea(centre, area, radius, visitor);
}

namespace {

// The two corners of a cell's silhouette seen from the viewer's centre, taken
// so that the start angle is below the end angle. A corner is given as the
// grid point (viewer.x + i, viewer.y + j), that is (i - 0.5, j - 0.5) from the
// viewer's centre.
struct Silhouette {
    std::int64_t si, sj, ei, ej;
};

Silhouette silhouetteOf(std::int64_t dx, std::int64_t dy) {
    if (dy == 0) {
        const std::int64_t i = dx < 0 ? dx + 1 : dx;
        return {i, 1, i, 0};
    }
    if (dx == 0) return dy < 0 ? Silhouette{0, dy + 1, 1, dy + 1} : Silhouette{1, dy, 0, dy};
    if (dy < 0) return dx < 0 ? Silhouette{dx, dy + 1, dx + 1, dy} : Silhouette{dx, dy, dx + 1, dy + 1};
    return dx < 0 ? Silhouette{dx + 1, dy + 1, dx, dy} : Silhouette{dx + 1, dy, dx, dy + 1};
}

float cornerAngle(std::int64_t i, std::int64_t j) { return angleOf(float(j) - 0.5f, float(i) - 0.5f); }

}  // namespace

std::pair<float, float> LineOfSight::angularExtent(const IntVector2& viewer, const IntVector2& cell) {
    const std::int64_t dx = std::int64_t(cell.x) - viewer.x;
    const std::int64_t dy = std::int64_t(cell.y) - viewer.y;
    if (dx == 0 && dy == 0) return {0.0f, 0.0f};
    const Silhouette c = silhouetteOf(dx, dy);
    return {cornerAngle(c.si, c.sj), cornerAngle(c.ei, c.ej)};
}

float LineOfSight::cachedCornerAngle(std::int64_t i, std::int64_t j) {
    const std::int64_t ci = i - angleBox_.x, cj = j - angleBox_.y;
    if (ci < 0 || cj < 0 || ci >= angleBox_.w || cj >= angleBox_.h) return cornerAngle(i, j);
    float& a = angles_[std::size_t(cj) * std::size_t(angleBox_.w) + std::size_t(ci)];
    if (std::isnan(a)) a = cornerAngle(i, j);
    return a;
}

std::pair<float, float> LineOfSight::extentSeenBy(const IntVector2& viewer, const IntVector2& cell) {
    const std::int64_t dx = std::int64_t(cell.x) - viewer.x;
    const std::int64_t dy = std::int64_t(cell.y) - viewer.y;
    if (dx == 0 && dy == 0) return {0.0f, 0.0f};
    const Silhouette c = silhouetteOf(dx, dy);
    return {cachedCornerAngle(c.si, c.sj), cachedCornerAngle(c.ei, c.ej)};
}

std::pair<vec2, vec2> LineOfSight::targetCorners(const IntVector2& viewer, const IntVector2& target) {
    const float l = float(target.x) + kInset;
    const float r = float(target.x) + kFarInset;
    const float t = float(target.y) + kInset;
    const float b = float(target.y) + kFarInset;
    const int sx = signOf(std::int64_t(target.x) - viewer.x);
    const int sy = signOf(std::int64_t(target.y) - viewer.y);
    if (sy == 0) {
        if (sx < 0) return {{r, b}, {r, t}};
        if (sx > 0) return {{l, b}, {l, t}};
        return {{r, t}, {l, b}};  // the same cell
    }
    if (sx == 0) {
        if (sy < 0) return {{l, b}, {r, b}};
        return {{r, t}, {l, t}};
    }
    if (sy < 0) {
        if (sx < 0) return {{l, b}, {r, t}};
        return {{l, t}, {r, b}};
    }
    if (sx > 0) return {{r, t}, {l, b}};
    return {{r, b}, {l, t}};
}

}  // namespace drav
