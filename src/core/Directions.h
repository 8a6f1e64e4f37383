#pragma once
// Grid helpers over cells: the eight-way direction codes of the numeric keypad,
// the steps of the movement keys, lines of cells between two points and the ring
// of cells around a rectangle. x grows to the right, y downwards.
//
// Direction codes read the keypad digits as screen directions:
//   7 8 9
//   4 . 6      (5 and 0 stand for no direction)
//   1 2 3
#include <SDL_keycode.h>

#include <cstdint>
#include <functional>
#include <map>

#include "core/Geometry.h"

namespace drav {

// Direction code from the signs of a delta. A zero delta gives 2 (down), not 5.
std::int32_t directionFromDelta(IntVector2 delta);
// Direction code of to - from (equal cells give 2).
std::int32_t directionTowards(IntVector2 from, IntVector2 to);
// (sign of to.x - from.x, sign of to.y - from.y), each -1, 0 or 1.
IntVector2 stepSigns(IntVector2 from, IntVector2 to);
// One-cell step of a direction code; (0, 0) for 5, 0 and codes outside 1..9.
IntVector2 stepOfDirection(std::int32_t code);

// 45-degree turns of a direction code on the screen. 5 and 0 give 0; a code
// outside 0..9 also gives 0.
std::int32_t rotateDirectionCounterClockwise(std::int32_t code);
std::int32_t rotateDirectionClockwise(std::int32_t code);

// The twelve movement keys (arrows and keypad 1-4, 6-9) and their one-cell steps.
// Keypad 5 and every other key have no entry.
const std::map<SDL_Keycode, IntVector2>& movementKeys();
// The step of a movement key, as in movementKeys(); (0, 0) for any other key.
IntVector2 stepForKey(SDL_Keycode key);

// Visitor of a line walk: shown a cell's x and y, answers whether the line may go on.
using CellVisitor = std::function<bool(std::int32_t, std::int32_t)>;

// Walks the cells on the straight line between two points (cells are the floors of
// the coordinates). Returns true when the visitor accepted every cell it was shown.
// Within each pair of neighbouring cells the farther cell is shown first, and a cell
// may be shown more than once. When a cell is refused and outPoint is given, the
// midpoint of the refused pair's points is written to it (a walk that stays within
// one cell writes nothing). Points that are not finite or lie beyond a billion cells
// are refused without showing anything.
bool walkLineBetweenPoints(vec2 a, vec2 b, vec2* outPoint, const CellVisitor& visitor);
// The same walk from the centre of one cell to the centre of another.
bool walkLineBetweenCells(IntVector2 from, IntVector2 to, vec2* outPoint, const CellVisitor& visitor);

// A clockwise walk around the ring of cells just outside a rectangle: the top row
// from (x - 1, y - 1) to (x + w, y - 1), down the right column to (x + w, y + h),
// back along the bottom row to (x - 1, y + h) and up the left column to (x - 1, y);
// 2(w + 2) + 2h cells, each once.
//   for (RingWalker r(rect); !r.done(); r.next()) visit(r.cell());
struct RingWalker {
    std::int32_t x = 0, y = 0;                    // current cell
    std::int32_t rx = 0, ry = 0, rw = 0, rh = 0;  // the rectangle
    std::int32_t dx = 1, dy = 0;                  // current step

    RingWalker() = default;
    // Starts at (x - 1, y - 1) going right. A negative width or height counts as 0,
    // so a walk fed with a bad size still ends.
    explicit RingWalker(const Rect& rect);

    IntVector2 cell() const { return {x, y}; }
    // The walk has passed its last cell: the current cell is the end mark (x - 1, y - 2).
    bool done() const { return x == rx - 1 && y == ry - 2; }
    void next();
};

}  // namespace drav
