#pragma once
// Spell-like effects a character produces in battle without casting (instruments,
// special weapons): targets picked among the fighters the user sees, by side, by
// chance and by a test, and a spell applied to them through the battle's spell
// resolution.
//
// The battle's spell resolution and the spell visual effects reach these rules
// through BattleSpellServices, which the spell rules install. While a service is
// unset, what needs it does nothing and reports that it did nothing.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class Battle;
class Character;
class Fighter;

struct BattleSpellServices {
    // A hostile spell on a fighter for a caster side; true when it landed.
    std::function<bool(Fighter& target, std::int32_t casterSide, std::uint32_t spellId, bool silent, std::int32_t level,
                       bool resistMessage)>
        applySpellToFighter;
    // A spell cast by a character on a fighter, with its presentation.
    std::function<void(Character* caster, std::uint32_t spellId, Fighter& target, std::int32_t level)> castBattleSpell;
    // A beneficial spell on a cell.
    std::function<void(IntVector2 cell, std::uint32_t spellId, std::int32_t level)> applySpellAtCell;
    // Mass Wound or Bloodbath from a fighter.
    std::function<void(Battle& battle, Fighter& caster, std::uint32_t spellId, std::int32_t level)> bloodbath;
    // The Mass Heal effect for a character (unset: the party is healed as outside battle).
    std::function<void(Character* caster, std::int32_t level)> massHeal;
    // The Prismatic Spray rays from a fighter at a cell.
    std::function<void(Fighter& caster, IntVector2 cell, std::int32_t level)> prismaticSpray;
    // A burst of light particles ("Ice Weapon", "Fire Weapon") at a map pixel.
    std::function<void(const char* effect, vec2 point)> lightBurst;
    // The fan of coloured rays of a magical gaze, between two map pixels.
    std::function<void(vec2 from, vec2 to)> gazeRay;
};
BattleSpellServices& battleSpellServices();

// Which fighters a routine takes.
struct AbilityTargetFilter {
    bool friendly = false;  // fighters not hostile to the user
    bool hostile = false;   // fighters hostile to the user
    float chance = 1.0f;    // each fighter only when this exceeds a uniform draw
    std::function<bool(const Fighter&)> accept;  // must be set
};

// The fighters in battle the user's fighter sees (itself too when it sees itself), in
// the battle's order, that pass the filter. One uniform draw per seen fighter, made
// before the other tests. Empty outside a battle or for a user without a fighter.
std::vector<Fighter*> collectAbilityTargets(const AbilityTargetFilter& filter, const Fighter* user);

// Each returns true when it did something, false when it found no target (or the
// spell service it needs is not installed).
bool hexRandomEnemy(std::uint32_t spellId, Character* user, std::int32_t level);
bool hasteVisibleFriends(Character* user, float chance);
bool healRandomWoundedFriend(std::uint32_t spellId, Character* user, std::int32_t level);
bool castOnRandomEnemy(std::uint32_t spellId, Character* user, std::int32_t level);
bool castMassWound(Character* user, std::int32_t level);
bool hexFirstSusceptibleEnemy(std::uint32_t spellId, Character* user, std::int32_t level, float chance);
bool castMassHeal(Character* user, std::int32_t level);

}  // namespace drav
