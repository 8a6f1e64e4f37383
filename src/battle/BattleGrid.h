#pragma once
// The battle map's camera and the grid helpers that need the battle as well as
// its field: the battle owning a field, the step costs of a fighter's path search
// and the random creature of a level.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/Geometry.h"
#include "core/PathFinder.h"

namespace drav {

class Battle;
class BattleField;
class Fighter;
namespace fx {
class ParticleSystem;
}

// The camera of the battle map: which cells are on screen, and the particle system
// battle effects are emitted into (its drawing origin follows the top-left cell).
class BattleMapView {
public:
    // The default window when none is known (the game's default resolution).
    static constexpr std::int32_t kDefaultWidth = 960;
    static constexpr std::int32_t kDefaultHeight = 600;
    static constexpr std::int32_t kPanelHeight = 56;  // the battle screen's panel below the map

    // Columns = width / 32; rows = the largest n with height - 32 n >= 56 (0 when
    // the window is too low). Negative sizes count as 0.
    explicit BattleMapView(std::int32_t windowWidth = kDefaultWidth, std::int32_t windowHeight = kDefaultHeight);
    ~BattleMapView();

    // The top-left cell that puts the cell in the middle, kept inside the field.
    void centerOn(IntVector2 cell);
    // Hands the view the particle system the screen made for it.
    void setParticleSystem(std::unique_ptr<fx::ParticleSystem> system);

    struct Camera {
        IntVector2 topLeft{0, 0};
        std::unique_ptr<fx::ParticleSystem> particles;  // none until the screen gives one
    };
    Camera camera;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

// The running battle whose field this is, or null (a field on its own, in a tool
// or a test without a battle).
Battle* battleOwning(const BattleField& field);

// The creature types a random creature of a level is drawn from, and the draw:
// each weighs 1 / (|3 L - the level of the type's template| + 1). `typeLevel`
// gives a type's template level. Returns the type drawn; the first when only one
// candidate is left.
inline constexpr std::int32_t kSummonByLevelTypes[18] = {25,  26,  17,  88,  115, 128, 129, 130, 149,
                                                         150, 193, 200, 215, 229, 239, 241, 244, 419};
std::int32_t chooseCreatureByLevel(std::int32_t level, const std::function<std::int32_t(std::int32_t)>& typeLevel);

// Places summoned creatures in the battle: (side, list of (creature type, cell)).
// The spell effects install it at start-up; without it a summon by level summons nothing.
using SummonCreaturesService = std::function<void(std::int32_t side, const std::vector<std::pair<std::int32_t, IntVector2>>&)>;
void setSummonCreaturesService(SummonCreaturesService service);
// Places the creatures through the installed service (nothing without one).
void summonCreatures(std::int32_t side, const std::vector<std::pair<std::int32_t, IntVector2>>& creatures);

}  // namespace drav
