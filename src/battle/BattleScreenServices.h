#pragma once
// Layer: rules. What the battle rules need of the battle screen, installed by the
// screen when it opens; the rules never include a screen header.
#include <functional>
#include <vector>

#include "battle/TargetingParams.h"
#include "core/Geometry.h"

namespace drav {

class Fighter;

// The cells a targeting choice ended with. A single cell (-1, -1) means cancelled.
struct TargetingResult {
    std::vector<IntVector2> cells;
    bool isEmpty() const { return cells.empty() || cells.front().x == -1; }
};

using TargetingCallback = std::function<void(const TargetingResult&)>;

struct BattleScreenServices {
    // Pushes the targeting mode on the open battle screen ("BattleUI"). Returns false
    // when no battle screen is open; the caller then cancels the request itself.
    std::function<bool(Fighter& actor, const TargetingParams& params, IntVector2 startCell,
                       TargetingCallback callback)>
        openTargeting;
};

// The services of the battle screen; empty functions until the screen installs them.
BattleScreenServices& battleScreenServices();

}  // namespace drav
