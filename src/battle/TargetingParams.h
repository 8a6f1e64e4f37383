#pragma once
// How a target is chosen in battle. Every spell record carries one, and every
// targeting request handed to the battle screen's targeting mode is made of one.
#include <cstdint>
#include <limits>
#include <vector>

#include "core/Geometry.h"

namespace drav {

// The cells a choice covers, around the cell under the cursor.
enum class TargetShape : std::int32_t {
    SingleCell = 0,
    Area3x3 = 1,
    Area6x6 = 2,
    Adjacent = 3,   // a cell next to the source fighter
    Direction = 4,  // one of the eight directions from the source fighter
};

struct TargetingParams {
    bool picksCell = false;  // the player chooses a cell before the action happens
    TargetShape shape = TargetShape::SingleCell;
    std::int32_t range = std::numeric_limits<std::int32_t>::max();  // largest distance from the source fighter
    bool lineOfFire = false;    // the chosen cell must be reachable by a missile
    bool cancelAllowed = true;  // Escape gives up the choice
    std::uint32_t promptTextId = 0;  // string-table id of the prompt shown while choosing; 0 = the default prompts
    char confirmKey = 0;  // a key that confirms besides Enter, keypad Enter and Space; 0 = none

    bool operator==(const TargetingParams&) const = default;
};

// The cells a shape covers around a cell, that cell first, in the order chosen cells
// are handed over (facing, a keypad direction, turns the Direction shape). The
// targeting cursor shows them, and a spell aimed without it (by a computer caster)
// lands on them.
std::vector<IntVector2> targetShapeCells(TargetShape shape, IntVector2 cursor, std::int32_t facing);

}  // namespace drav
