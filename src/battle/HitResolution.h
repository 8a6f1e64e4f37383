#pragma once
// The numbers of one blow or shot: where the attacker stands, the to-hit value and
// the chance it gives, the scaling of the damage, the knockback and the experience
// of a landed attack. Battle::attack queues the events; these say what they compute,
// so that the numbers can be checked on their own.
#include <cstdint>

namespace drav {

class Battle;
class Fighter;
class Item;

// Where the attacker stands relative to the defender's facing: 1 directly behind,
// 2 on the rear diagonals, 3 on the two sides, 0 in front, not adjacent, or when the
// defender faces nowhere.
std::int32_t attackPositionClass(const Fighter& attacker, const Fighter& defender);

// Everything of the to-hit value that does not depend on the two draws (the
// percentile roll and the weapon-skill draw).
struct HitTerms {
    bool dualWield = false;
    std::int32_t twoWeaponSkill = 0;  // read only when dual wielding
    std::int32_t handBonus = 0;       // 25 for a one-handed weapon in the other hand
    std::int32_t skillQuarter = 0;    // trunc(weapon skill / 4)
    std::int32_t modifier = 0;        // aimed hits, defence, effects and the ground
    bool ranged = false;
    std::int32_t positionClass = 0;   // melee only; 0 for a ranged attack
    std::int32_t backstabbing = 0;    // the attacker's Backstabbing skill
    std::int32_t rangeAdd = 0;        // ranged only: the distance term
    float rangeFactor = 1.0f;         // damage factor of the shot's distance
    bool sureHit = false;             // the item that never misses
};

// The terms of a blow of the attacker on the defender with the hand (0 right, 1 left).
HitTerms computeHitTerms(const Fighter& defender, const Fighter& attacker, std::int32_t hand, bool dualWield);
// The to-hit value for a percentile roll and a skill draw (0 .. 3 x skillQuarter - 1).
std::int32_t toHitValue(const HitTerms& terms, std::int32_t percentile, std::int32_t skillDraw);
// The to-hit threshold: a value below this misses.
inline constexpr std::int32_t kHitThreshold = 80;
// The exact chance that the blow hits (not counting a stumble), over the open-ended
// percentile roll and the uniform skill draw.
double hitChance(const HitTerms& terms);

// What scales the damage of a landed blow, besides the two lucky draws. The amount
// goes x pre, then x position + backstab term, then x post, then rounded.
struct DamageTerms {
    double pre = 1.0;            // slaying items and the enchanted-weapon doubling
    double position = 1.0;       // from behind, the rear diagonals or the side
    double backstabAdd = 0.0;    // the Backstabbing term added after the position factor
    double post = 1.0;           // aimed hits, helpless and webbed targets, range, wounds, bane items
    std::int32_t slayings = 0;   // doublings by slaying items (each with a message)
    bool backstabBonus = false;
    bool zeroed = false;           // only enchanted weapons harm the defender
    bool luckyStrikeItem = false;  // the item that may deal four times
};

DamageTerms computeDamageTerms(const Fighter& defender, const Fighter& attacker, std::int32_t hand, bool stumbled,
                               const HitTerms& hit);
// The final amount for a base amount x (trunc(a / 2) + a draw below a), with the two
// lucky draws (four times for the item, twice for a roll above 95).
double scaleDamage(double x, const DamageTerms& terms, bool quadruple, bool doubled);

// The knockback of this hit in cells (0: none), read from the defender's physical
// damage and the swing properties at the time the blow's events run.
std::int32_t knockbackCells(const Fighter& attacker, const Fighter& defender, const Item* weapon, bool thrown,
                            bool dualWield);

// The experience base of a landed attack: trunc(trunc(physical) / 10) + 20.
std::int64_t combatExperienceBase(double physicalDamage);
// The attacker's experience for its first landed attack of the turn (nothing after
// that): the base plus a draw, the lucky boots and the least experienced member's
// bonus. Returns what was added.
std::int64_t awardCombatExperience(Fighter& attacker, const Fighter& defender);

}  // namespace drav
