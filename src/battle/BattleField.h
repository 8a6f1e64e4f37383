#pragma once
// What lies on the battle grid besides the fighters: field effects (fire, webs,
// the bodies of the shattered) and the blood of the fallen.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "render/Sprite.h"

namespace drav {

// Kinds of field effect the character rules leave behind.
inline constexpr std::uint32_t kFieldEffectFrozenBody = 0x0949E6AFu;  // a frozen character shattered
inline constexpr std::uint32_t kFieldEffectPetrifiedBody = 5;        // a petrified character crumbled

struct FieldEffect {
    std::uint32_t kind = 0;
    std::int32_t turnsLeft = 0;  // scheduler turns until it goes
    std::int32_t drawOrder = 0;
    IntVector2 cell{-1, -1};
    SpriteDef sprite;        // the picture it shows
    Color32 tint = 0xFFFFFFFFu;  // multiplied into the picture
};

// Blood left on a cell by a death.
struct BloodStain {
    IntVector2 cell;
    Color32 color = 0;
};

class BattleField {
public:
    // Places an effect on a cell; the field owns it from now on. (Its countdown in
    // the initiative scheduler comes with the battle's turn cycle.)
    void addFieldEffect(std::unique_ptr<FieldEffect> effect, IntVector2 cell);

    std::vector<std::unique_ptr<FieldEffect>> effects;
    std::vector<BloodStain> blood;
};

}  // namespace drav
