#pragma once
// Which cells of a grid a viewer can see, given the owner's test of whether a
// cell blocks sight. Answers single questions (can A see B) and fills a whole
// visible area around a centre. The blocked-cell test may be expensive (blocks,
// doors, creatures), so its answers are cached per cell until the maps are
// cleared; a caller that changes the grid clears them (isVisible's clearCache,
// or clearMaps).
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/Geometry.h"

namespace drav {

// A walk over the unit cells a segment from P to Q passes through, in order.
struct GridRay {
    float dx = 0, dy = 0;  // |Q.x - P.x|, |Q.y - P.y|
    std::int32_t x = 0, y = 0;  // the current cell
    std::int32_t n = 0;  // cells left, the current one included
    std::int32_t stepX = 0, stepY = 0;
    float error = 0;

    GridRay(vec2 p, vec2 q);
    bool done() const { return n <= 0; }
    // Returns the current cell and moves to the next one. At an exact corner
    // the step along x comes first.
    IntVector2 advance();
};

class LineOfSight {
public:
    using BlockedTest = std::function<bool(const IntVector2&)>;
    using Visitor = std::function<void(const IntVector2&)>;

    // Values of the result map.
    static constexpr std::uint8_t kNotSeen = 0;
    static constexpr std::uint8_t kVisible = 1;
    static constexpr std::uint8_t kHiddenOnAxis = 2;

    LineOfSight(const Rect& grid, BlockedTest blocked);

    const Rect& grid() const { return grid_; }

    // Forgets every cached answer of the blocked-cell test and every result.
    void clearMaps();

    // The cached blocked-cell test. Cells outside the grid block sight
    // without asking the test.
    bool isBlocked(const IntVector2& cell);

    // Can viewer see target? Neighbouring cells always see each other; cells
    // outside the grid are never seen. With clearCache the cache is emptied
    // first, which a caller must do when the grid changed since the last call.
    bool isVisible(const IntVector2& viewer, const IntVector2& target, bool clearCache);

    // Every cell of the area visible from centre within radius goes to the
    // visitor once. Clears the maps first; the result map is kept afterwards.
    void computeVisibleArea(const IntVector2& centre, const Rect& area, std::int32_t radius, const Visitor& visitor);
    void computeVisibleAround(const IntVector2& centre, std::int32_t radius, const Visitor& visitor);

    // The last area computation's verdict for a cell: kNotSeen, kVisible or
    // kHiddenOnAxis (behind a blocker on one of the centre's four axes).
    // Cells outside the grid give kNotSeen.
    std::uint8_t result(const IntVector2& cell) const;

    // The angles (start, end) in [0, 6.28318) of the silhouette of cell as
    // seen from the centre of viewer. Start < end, except for a cell straight
    // to the right of the viewer, whose silhouette wraps around angle 0.
    static std::pair<float, float> angularExtent(const IntVector2& viewer, const IntVector2& cell);

    // The two silhouette corners of target's cell as seen from viewer, moved
    // 1/64 of a cell into the cell.
    static std::pair<vec2, vec2> targetCorners(const IntVector2& viewer, const IntVector2& target);

private:
    std::size_t indexOf(const IntVector2& cell) const {
        return std::size_t(cell.y - grid_.y) * std::size_t(grid_.w) + std::size_t(cell.x - grid_.x);
    }
    // The cached test for a cell known to lie in the grid.
    bool blockedInside(const IntVector2& cell) {
        const std::uint8_t entry = cache_[indexOf(cell)];
        return (entry == 0 ? askBlocked(cell) : entry) != 1;
    }
    std::uint8_t askBlocked(const IntVector2& cell);
    bool straightLineClear(const IntVector2& viewer, const IntVector2& target);
    bool raysReach(const IntVector2& viewer, const IntVector2& target);
    std::pair<float, float> extentSeenBy(const IntVector2& viewer, const IntVector2& cell);
    float cachedCornerAngle(std::int64_t i, std::int64_t j);

    Rect grid_;
    std::vector<std::uint8_t> result_;
    std::vector<std::uint8_t> cache_;
    BlockedTest blocked_;

    // The angles of grid points by their offset from a viewer's cell (the
    // point (viewer.x + i, viewer.y + j) at entry (i, j) of the box), worked
    // out on first use (NaN until then). Area sweeps size the box; answers
    // are the same with or without it.
    std::vector<float> angles_;
    Rect angleBox_;
};

}  // namespace drav
