/*
 * Works out the numbers of one melee blow or shot: where the attacker stands, the to-hit value and
 * its exact chance, the damage scaling, the knockback and the combat experience. computeHitTerms
 * collects everything that does not depend on the two draws; toHitValue adds the draws, and
 * hitChance sums toHitValue over every roll. computeDamageTerms reuses the HitTerms fields
 * positionClass, backstabbing, ranged and rangeFactor, and scaleDamage applies the factors in a
 * fixed order. knockbackCells and awardCombatExperience both read the defender's
 * last-physical-damage property, so that property must already hold this hit's damage. The global
 * currentBattle may be null; each reader checks it before looking at the field.
 */
#include "battle/HitResolution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/AttackIds.h"
#include "battle/Battle.h"
#include "battle/BattleGridIds.h"
#include "battle/FieldEffects.h"
#include "battle/Fighter.h"
#include "core/IntClamp.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "world/PartyBump.h"

namespace drav {

namespace {

using namespace attackid;

// Both helpers treat a null character as having no effect and no power, so callers need not check
// for null first.
bool has(const Character* c, std::uint32_t effect) { return c && c->hasEffect(effect); }
bool power(const Character* c, std::int32_t n) { return c && c->hasSpecialPower(n); }

// The item of the hand, or null when the slot is empty.
const Item* handItem(const Character& c, std::int32_t hand) {
    // Hand 1 picks the left-hand slot; 0 and every other value pick the right hand.
    const Item& item = c.inventory.equipment[hand == 1 ? kSlotLeftHand : kSlotRightHand];
    return item.empty() ? nullptr : &item;
}

// The keypad-free ring order of the eight neighbours, starting east and turning
// clockwise (y grows downwards).
constexpr std::array<IntVector2, 8> kRing = {{{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};

// Returns -1 for the zero step and for any offset longer than one cell, so non-adjacent fighters
// get no ring index.
int ringIndex(IntVector2 step) {
    for (int i = 0; i < 8; ++i)
        if (kRing[std::size_t(i)] == step) return i;
    return -1;
}

// Divides the weight by 0.453 and truncates; for example, 90 gives 198.
std::int64_t pounds(const Character& c) { return static_cast<std::int64_t>(std::trunc(double(c.weight) / 0.453)); }

}  // namespace

std::int32_t attackPositionClass(const Fighter& attacker, const Fighter& defender) {
    const int facing = ringIndex(facingStep(defender.facing));
    // A defender whose facing step is not in the ring has no rear, so every attacker counts as in
    // front.
    if (facing < 0) return 0;
    const int at = ringIndex(attacker.cell() - defender.cell());
    if (at < 0) return 0;
    // Example: a defender facing east (index 0) with the attacker one cell west (offset (-1,0),
    // index 4) gives turn 4, which is class 1.
    const int turn = (at - facing + 8) % 8;  // 0 in front .. 4 behind
    switch (turn) {
        case 4: return 1;
        case 3: case 5: return 2;
        case 2: case 6: return 3;
        default: return 0;
    }
}

HitTerms computeHitTerms(const Fighter& defender, const Fighter& attacker, std::int32_t hand, bool dualWield) {
    HitTerms h;
    const Character* ac = attacker.character;
    const Character* dc = defender.character;
    // Without both characters, every term keeps its default, so the to-hit value is then just the
    // percentile plus 15.
    if (!ac || !dc) return h;
    const Item* w = handItem(*ac, hand);
    h.ranged = ac->wieldsRangedWeapon();
    h.dualWield = dualWield;
    if (dualWield) {
        h.twoWeaponSkill = ac->skillValue(kSkillTwoWeaponCombat);
    } else if (w && isWeaponItem(*w) && !w->requiresTwoHands()) {
        const std::int32_t handedness = truncToInt32(ac->skills[kSkillPreferredHand]);
        // Example: preferred hand 0 while striking with hand 1 gives +25. Dual wielding and
        // two-handed weapons never get this bonus.
        if (handedness != 2 && handedness != hand) h.handBonus = 25;
    }
    // A negative weapon skill counts as 0, so skillQuarter is never negative; for example, 57
    // gives 14.
    h.skillQuarter = std::max(ac->handWeaponSkill(hand), 0) / 4;

    std::int32_t t = 0;
    static constexpr std::int32_t kAimed[5] = {0, 160, 120, 80, 40};
    // Only aimed locations 1 to 4 count; entry 0 of the table is never read.
    if (attacker.aimedLocation >= 1 && attacker.aimedLocation <= 4) t -= kAimed[attacker.aimedLocation];
    t -= 2 * dc->defensiveBonus();
    // Rage adds 45 only at strength exactly 1, and it adds once for each side that has it.
    if (dc->effectStrength(kRageEffect) == 1) t += 45;
    if (ac->effectStrength(kRageEffect) == 1) t += 45;
    if (has(dc, kStunEffect) || has(dc, gridid::kParalysisEffect) || has(dc, gridid::kSleepEffect) ||
        has(dc, gridid::kStunMonsterEffect))
        t += 80;
    if (has(dc, gridid::kConfuseMonsterEffect) || has(dc, kConfusionEffect)) t += 20;
    if (has(dc, gridid::kInvisibilityEffect) && !has(ac, gridid::kAuralPerceptionEffect)) t -= 50;
    if (has(dc, kPanicEffect)) t += 10;
    // The ice check is for the attacker's own cell, and only while a battle is current.
    if (const Battle* battle = currentBattle; battle && battle->field.blockAt(attacker.cell()) == kIceBlock) t -= 30;
    if (has(ac, gridid::kBlindnessEffect) && !power(ac, kPowerSensesTargets)) t -= 70;
    if (has(ac, kBlurVisionEffect) && !power(ac, kPowerHasNoEyes)) t -= 30;
    h.modifier = t;

    if (!h.ranged) {
        h.positionClass = attackPositionClass(attacker, defender);
        h.backstabbing = ac->skillValue(kSkillBackstabbing);
    } else {
        const IntVector2 d = attacker.cell() - defender.cell();
        const float distance = std::sqrt(float(d.x * d.x + d.y * d.y));
        // The range always comes from the right-hand slot, while the bow test below uses the
        // chosen hand's item.
        const Item& right = ac->inventory.equipment[kSlotRightHand];
        const float range = float(right.rangedAttackRange());
        // A range of 3 cells or less has no falling-off part: beyond 3 cells is full range.
        float f = range > 3.0f ? (distance - 3.0f) / (range - 3.0f) : (distance > 3.0f ? 1.0f : 0.0f);
        f = std::clamp(f, 0.0f, 1.0f);
        const float g = std::sqrt(f);
        const bool bow = w && isWeaponItem(*w) && w->weaponKind() == kWeaponBow;
        const float base = bow ? 30.0f : 40.0f, nearF = bow ? 1.275f : 1.4f, farF = bow ? 0.7f : 0.8f;
        h.rangeAdd = std::int32_t(std::roundf(base - (base + 10.0f) * g));
        h.rangeFactor = (farF - nearF) * g + nearF;
    }
    h.sureHit = w && w->descriptor.baseId == kSureHitBase;
    return h;
}

std::int32_t toHitValue(const HitTerms& h, std::int32_t percentile, std::int32_t skillDraw) {
    std::int64_t t = std::int64_t(percentile) + 15;
    if (h.dualWield)
        t = std::int64_t(std::trunc((h.twoWeaponSkill - 100) * 0.25 + double(t - 40)));
    else
        t += h.handBonus;
    // Averages skillQuarter and the draw with truncating division; for example, 14 and 30 give 22.
    t += (std::int64_t(h.skillQuarter) + skillDraw) / 2;
    t += h.modifier;
    // Backstabbing above 100 adds only from behind (a third of the excess) or from the rear
    // diagonals (a fifth).
    const std::int32_t extra = h.backstabbing > 100 ? h.backstabbing - 100 : 0;
    switch (h.positionClass) {
        case 1:
            t += 40;
            if (extra > 0) t = std::int64_t(std::trunc(double(t) + extra / 3.0));
            break;
        case 2:
            t += 25;
            if (extra > 0) t = std::int64_t(std::trunc(double(t) + extra / 5.0));
            break;
        case 3: t += 15; break;
        default: break;
    }
    if (h.ranged) t += h.rangeAdd;
    if (h.sureHit) t += 32000;
    // The sum is kept in 64 bits and saturated, so the 32000 bonus cannot wrap around.
    return saturateToInt32(t);
}

double hitChance(const HitTerms& h) {
    // The percentile roll's distribution: 0..95 end the roll, 96..100 add another one.
    // Five rolls deep the rest weighs less than 1e-6 of a percent.
    constexpr int kDepth = 5;
    // Sums of up to five rolls of 0..100 fit in 506 slots: dist holds finished sums and open holds
    // sums that still roll again.
    std::vector<double> dist(101 * kDepth + 1, 0.0);
    std::vector<double> open(101 * kDepth + 1, 0.0);
    open[0] = 1.0;
    for (int depth = 0; depth < kDepth; ++depth) {
        std::vector<double> next(open.size(), 0.0);
        for (std::size_t sum = 0; sum < open.size(); ++sum) {
            if (open[sum] == 0.0) continue;
            for (int r = 0; r <= 100; ++r) {
                const std::size_t v = sum + std::size_t(r);
                if (v >= open.size()) break;
                const double p = open[sum] / 101.0;
                // On the last level, rolls of 96 and above are counted as finished, so the
                // distribution still adds up to 1.
                if (r < 96 || depth == kDepth - 1) dist[v] += p; else next[v] += p;
            }
        }
        open.swap(next);
    }
    // The skill draw is uniform over 0..3·skillQuarter−1, so each value weighs 1/n. With a zero
    // quarter, the single draw 0 is used; for example, a quarter of 14 gives 42 draws.
    const std::int32_t draws = 3 * h.skillQuarter;
    double chance = 0.0;
    const std::int32_t n = draws > 0 ? draws : 1;
    for (std::int32_t v = 0; v < n; ++v)
        for (std::size_t roll = 0; roll < dist.size(); ++roll)
            if (dist[roll] > 0.0 && toHitValue(h, std::int32_t(roll), draws > 0 ? v : 0) >= kHitThreshold)
                chance += dist[roll] / n;
    return chance;
}

DamageTerms computeDamageTerms(const Fighter& defender, const Fighter& attacker, std::int32_t hand, bool stumbled,
                               const HitTerms& hit) {
    DamageTerms d;
    const Character* ac = attacker.character;
    const Character* dc = defender.character;
    // Defaults are all factors 1, no slayings and nothing zeroed.
    if (!ac || !dc) return d;
    const Item* w = handItem(*ac, hand);
    if (w) {
        const ItemDescriptor& desc = w->descriptor;
        const bool demonOrUndead = dc->race == kRaceDemon || dc->race == kRaceUndead;
        if ((desc.preAttribute == kSlayingPreAttributes[0] || desc.preAttribute == kSlayingPreAttributes[1]) &&
            demonOrUndead)
            ++d.slayings;
        if (desc.material == kUndeadBaneMaterial && dc->race == kRaceUndead) ++d.slayings;
        if (desc.material == kGhostBaneMaterial && power(dc, kPowerImmaterial)) ++d.slayings;
        // The three slaying checks add at most one each, so pre is 1, 2, 4 or 8; an enchanted
        // weapon doubles it again, up to 16.
        d.pre = std::pow(2.0, d.slayings);
        if (w->hasStatus(kStatusEnchantWeapon)) d.pre *= 2.0;
        d.luckyStrikeItem = desc.baseId == kLuckyStrikeBase;
    }
    const bool neglectsAimed = power(dc, kPowerNeglectAimedHits);
    // Defenders that neglect aimed hits drop both the position or backstab terms and the aimed
    // multiplier below.
    if (!hit.ranged && !neglectsAimed) {
        const std::int32_t extra = hit.backstabbing > 100 ? hit.backstabbing - 100 : 0;
        switch (hit.positionClass) {
            case 1:
                d.position = 1.6;
                // Example: Backstabbing 140 from behind gives excess 40, which adds 10 after the
                // ×1.6.
                if (extra > 0) d.backstabAdd = extra * 0.25;
                break;
            case 2:
                d.position = 1.4;
                if (extra > 0) d.backstabAdd = extra / 6.0;
                break;
            case 3: d.position = 1.2; break;
            default: break;
        }
        d.backstabBonus = d.backstabAdd != 0.0;
    }
    double post = 1.0;
    static constexpr double kAimed[5] = {1.0, 1.66, 1.5, 1.3, 1.2};
    if (!neglectsAimed && attacker.aimedLocation >= 1 && attacker.aimedLocation <= 4)
        post *= kAimed[attacker.aimedLocation];
    for (std::uint32_t e : {kStunEffect, gridid::kParalysisEffect, gridid::kSleepEffect, gridid::kStunMonsterEffect})
        if (has(dc, e)) post *= 1.5;
    if (const Battle* battle = currentBattle;
        battle && dc->size == 0 && battle->field.fieldEffectOfKind(defender.cell(), kWebKind))
        post *= 1.15;
    if (stumbled) post *= 0.3;
    if (hit.ranged) {
        post *= hit.rangeFactor;
        if (power(dc, kPowerLowProjectileDamage)) post *= 0.25;
    }
    if (!power(ac, kPowerHpDoesNotAffectStamina)) {
        const double hp = ac->hitPoints(), maxHp = ac->maxHitPoints();
        // Example: 20 of 100 hit points gives ×0.65, and 40 of 100 gives ×0.8.
        if (hp < maxHp / 4.0)
            post *= 0.65;
        else if (hp < maxHp / 2.0)
            post *= 0.8;
    }
    if (w && w->descriptor.baseId == kOrcBaneBase && dc->race == kRaceOrc) post *= 3.0;
    d.post = post;
    if (power(dc, kPowerOnlyEnchantedHarms)) {
        // An unarmed attacker harms such a defender only through its own enchanted-weaponless
        // power.
        const bool harms = w ? (w->descriptor.bonus > 0 || w->hasTag(kEnchantedTag) ||
                                w->descriptor.material == kGhostBaneMaterial)
                             : power(ac, kPowerEnchantedWeaponless);
        d.zeroed = !harms;
    }
    return d;
}

// Example: x = 10, pre 2, position 1.6, backstabAdd 10 and post 0.8 give (20·1.6 + 10)·0.8 = 33.6,
// rounded to 34. zeroed overrides even the doubling, and a negative result becomes 0.
double scaleDamage(double x, const DamageTerms& d, bool quadruple, bool doubled) {
    x *= d.pre;
    if (quadruple && d.luckyStrikeItem) x *= 4.0;
    x = x * d.position + d.backstabAdd;
    x *= d.post;
    if (doubled) x *= 2.0;
    if (d.zeroed) x = 0.0;
    return std::max(0.0, std::round(x));
}

std::int32_t knockbackCells(const Fighter& attacker, const Fighter& defender, const Item* weapon, bool thrown,
                            bool dualWield) {
    const Character* ac = attacker.character;
    const Character* dc = defender.character;
    if (!ac || !dc) return 0;
    const double physical = dc->propertyValue(kLastPhysicalDamageProperty);
    // A NaN or infinite damage property counts as 0.
    const std::int64_t b = std::isfinite(physical) ? std::int64_t(std::trunc(physical)) : 0;
    const std::int64_t m = dc->maxHitPoints();

    std::int64_t k = -1;
    // Example: with 90 max hit points, 40 damage gives k = 0 (over 30, not over 45).
    if (b > m / 3) k = 0;
    if (b > m / 2) k = 1;
    if (ac->size != 0 && b > 10) k += 1;
    if (power(ac, kPowerHiForce)) k += 1;
    if (power(ac, kPowerVeryHiForce)) k += 2;
    const std::int64_t diff = pounds(*ac) - pounds(*dc);
    if (diff > 1000) k += 1;
    // Below −500 the weight difference resets k to −3, dropping the bonuses gained so far.
    if (diff < -500)
        k = -3;
    else if (diff < -300)
        k -= 2;
    else if (diff < -100)
        k -= 1;
    if (has(dc, gridid::kLevitationEffect) || power(dc, kPowerFlying)) k += 2;
    // Integer division truncates toward zero, so 2 and −2 both become 0 in water.
    if (defender.isInWater()) k /= 3;
    k = std::max<std::int64_t>(k, 0);
    // With no weapon, 1 is taken off after the clamp, so the final clamp can end at 0.
    k += weapon ? weapon->knockback() : -1;

    const Battle* battle = currentBattle;
    const bool imprisoned = battle && battle->field.fieldEffectOfKind(defender.cell(), gridid::kImprisonKind);
    const std::int64_t swing = ac->getProperty(kSwingIndexProperty);
    const std::int64_t swings = ac->getProperty(kSwingCountProperty);
    // Any single condition cancels knockback. On a multi-swing attack, only the last swing knocks
    // back unless the defender is already at 0 hit points or below.
    if (pounds(*dc) > 2000 || b < m / 5 || thrown || dualWield || &attacker == &defender ||
        power(dc, kPowerImmaterial) || power(dc, kPowerImmovable) || has(dc, kRootsEffect) || imprisoned ||
        dc->size == 2 || dc->size == 3 || ac->wieldsRangedWeapon() ||
        (swing < swings - 1 && defender.currentHitPoints() > 0))
        return 0;
    return std::int32_t(std::clamp<std::int64_t>(k, 0, 1000));
}

std::int64_t combatExperienceBase(double physicalDamage) {
    // Example: 57.9 damage gives 57, then 5 + 20 = 25.
    const std::int64_t phys = std::isfinite(physicalDamage) ? std::int64_t(std::trunc(physicalDamage)) : 0;
    return phys / 10 + 20;
}

std::int64_t awardCombatExperience(Fighter& attacker, const Fighter& defender) {
    Character* ac = attacker.character;
    // Once the EarnedExperience flag is set, further calls add nothing and return 0.
    if (!ac || !defender.character || (attacker.flags & FighterFlag::EarnedExperience) != 0) return 0;
    const std::int64_t base = combatExperienceBase(defender.character->propertyValue(kLastPhysicalDamageProperty));
    // Adds a draw of 0..14; for example, base 25 gives 25 to 39.
    std::int64_t gained = base + std::rand() % 15;
    // The boots bonus is base/4 plus 0..2, which is 6 to 8 for base 25.
    if (ac->inventory.equipment[kSlotBoots].descriptor.baseId == kLuckyBootsBase && !ac->inventory.equipment[kSlotBoots].empty())
        gained += base / 4 + std::rand() % 3;
    // The least experienced member gets the base a second time.
    if (ac == leastExperiencedMember()) gained += base;
    ac->experience += gained;
    attacker.flags |= FighterFlag::EarnedExperience;
    return gained;
}

}  // namespace drav
