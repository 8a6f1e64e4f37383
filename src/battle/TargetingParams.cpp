/*
 * Lists the cells each target shape covers, with the given cell always first.
 */
#include "battle/TargetingParams.h"

#include "core/Directions.h"

namespace drav {

std::vector<IntVector2> targetShapeCells(TargetShape shape, IntVector2 c, std::int32_t facing) {
    switch (shape) {
        case TargetShape::SingleCell: return {c};
        case TargetShape::Area3x3:
            return {c,
                    {c.x, c.y - 1}, {c.x + 1, c.y - 1}, {c.x + 1, c.y}, {c.x + 1, c.y + 1},
                    {c.x, c.y + 1}, {c.x - 1, c.y + 1}, {c.x - 1, c.y}, {c.x - 1, c.y - 1}};
        // Six columns and six rows, from three before to two after the cell, so the cell sits
        // off-centre; skipping it keeps it from being listed twice.
        case TargetShape::Area6x6: {
            std::vector<IntVector2> cells{c};
            for (std::int32_t y = c.y - 3; y <= c.y + 2; ++y)
                for (std::int32_t x = c.x - 3; x <= c.x + 2; ++x)
                    if (x != c.x || y != c.y) cells.push_back({x, y});
            return cells;
        }
        case TargetShape::Direction: {
            const IntVector2 s = stepOfDirection(facing);
            // The cell and its two neighbours across the facing step: step (1, 0) adds (x, y + 1)
            // and (x, y - 1).
            return {c, {c.x - s.y, c.y + s.x}, {c.x + s.y, c.y - s.x}};
        }
        case TargetShape::Adjacent: break;
    }
    return {c};
}

}  // namespace drav
