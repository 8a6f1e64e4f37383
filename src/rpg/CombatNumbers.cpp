// The numbers battles and spells ask of a character, on top of its derived
// statistics: quickness and move points per turn, the damage of a blow, a throw or a
// shot, the cost and chance of a spell, the equipment's factors on spell damage and
// duration, the poison roll and the hallucination test. Computed on every call, in
// double precision unless a step is fixed in single precision.
#include "rpg/CombatNumbers.h"

#include <algorithm>
#include <cmath>

#include "core/Random.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "spells/SpellDatabase.h"
#include "spells/SummonBonus.h"

namespace drav {

namespace {

// Calls f on each non-empty equipment slot in the order of the equipment array; the pace, damage
// and spell-factor methods below all sum or multiply their item bonuses through it.
template <class F>
void forEachSlotItem(const Character& c, F&& f) {
    for (const Item& item : c.inventory.equipment)
        if (!item.empty()) f(item);
}

// Maps the 16-bit hit point fraction to 0..1, with 65535 as full health; 16383, for example, gives
// just under 0.25.
double hitPointShare(const Character& c) { return static_cast<double>(c.hitPointFraction) / 65535.0; }

// The speed property in whole points: rounded in single precision, then cut.
double roundedSpeed(const Character& c, float scale) {
    // Example: a speed of 1.3 at scale 25 gives 32.5f, which rounds away from zero to 33; at scale
    // 1 it gives 1.
    return std::trunc(static_cast<double>(std::round(static_cast<float>(c.propertyValue(kSpeedProperty)) * scale)));
}

// The halvings and doublings that quickness and move points share.
double applyPaceEffects(const Character& c, double v, double agilityBonus, double hasteBonus, bool hasteDoubles) {
    // The order matters: the agility bonus is added before the halvings, so it is halved along
    // with the rest. Example for quickness: 120 with the boost becomes 145, and overloaded that
    // becomes 72.5.
    if (c.hasEffect(kAgilityBoostEffect)) v += agilityBonus;
    if (c.flags & kCharacterOverloaded) v *= 0.5;
    if (c.flags & kCharacterBurdened) v *= 0.5;
    if (c.hasEffect(kSlowMonsterEffect)) v *= 0.5;
    // Quickness adds 100 after the halvings, so this bonus is never halved; move points double
    // instead.
    if (c.hasEffect(kHasteEffect)) v = hasteDoubles ? v * 2.0 : v + hasteBonus;
    // Frenzy and rage stack, so with both the value is multiplied by four.
    if (c.hasEffect(kFrenzyEffect)) v *= 2.0;
    if (c.hasEffect(kRageEffect)) v *= 2.0;
    if (c.hasEffect(kTirednessEffect)) v *= 0.5;
    return v;
}

}  // namespace

float twoWeaponFactor(std::int32_t twoWeaponSkill) {
    const float f = static_cast<float>(twoWeaponSkill);
    // Piecewise linear and continuous at 160, where both branches give 0.4. At 350 the upper
    // branch gives 6.0.
    float x = f >= 160.0f ? (f - 160.0f) / 190.0f * 5.6f + 0.4f : f * 0.4f / 160.0f;
    // A skill below 0 (curses, bad data) would reach a division by 0 at -400 and
    // turn the factor round beyond it; it fights as badly as a skill of 0 instead.
    x = std::max(x, 0.0f);
    // Maps x to 0.3 + 0.7(1 - 1/(x+1)); at skill 350, x = 6 gives 0.9.
    return (1.0f - 1.0f / (x + 1.0f)) * 0.7f + 0.3f;
}

// ---------------------------------------------------------------------------------
// Pace

std::int32_t Character::quickness() const { return quickness(RaceDatabase::instance()); }

std::int32_t Character::quickness(const RaceDatabase& races) const {
    // Dexterity counts twice, less 30, and a golem starts 34 lower. Example: a non-golem with
    // dexterity 20 and no speed gets 100 + 40 - 30 = 110.
    double q = (race == kRaceGolem ? 66.0 : 100.0) + 2.0 * attribute(kDexterity) - 30.0 + roundedSpeed(*this, 25.0f);
    forEachSlotItem(*this, [&](const Item& item) {
        if (item.descriptor.postAttribute == kSwiftnessPostAttribute) q += 25.0 + 10.0 * item.goodness();
        // An item without a base record adds nothing here.
        if (const BaseItem* base = ItemDatabase::instance().baseOf(item)) q += base->RandomBonuses.Quickness;
    });
    q = applyPaceEffects(*this, q, 25.0, 100.0, false);
    if (!hasSpecialPower(kPowerHpDoesNotAffectStamina, races)) {
        const double f = hitPointShare(*this);
        // Both penalties apply below a quarter of health, for a loss of 40 in all.
        if (f < 0.25) q -= 15.0;
        if (f < 0.5) q -= 25.0;
    }
    // The floor of 1 comes before truncation, so a value of 0.7 yields 1.
    return truncToInt32(std::max(q, 1.0));
}

std::int32_t Character::battleMovePoints() const { return battleMovePoints(RaceDatabase::instance()); }

std::int32_t Character::battleMovePoints(const RaceDatabase& races) const {
    const std::int32_t dex = attribute(kDexterity);
    double m = 0.0;
    if (race == kRaceGolem) {
        m = 2.0;
    } else {
        // 4*dex < 25 holds up to dexterity 6, which gives 3. Halflings stay at 4 above that;
        // others reach 5 from dexterity 25 and 6 from 31. Golems always start at 2.
        m = 4.0 * dex < 25.0 ? 3.0 : 4.0;
        if (race != kRaceHalfling) {
            if (dex > 24) m = 5.0;
            if (dex > 30) m = 6.0;
        }
    }
    m += roundedSpeed(*this, 1.0f);
    forEachSlotItem(*this, [&](const Item& item) {
        if (item.descriptor.postAttribute == kSwiftnessPostAttribute) m += 1.0 + item.goodness();
        // Only a twenty-fifth of the item's quickness bonus counts toward move points.
        if (const BaseItem* base = ItemDatabase::instance().baseOf(item)) m += base->RandomBonuses.Quickness / 25;
    });
    // Agility adds one point, and haste doubles the value instead of adding to it.
    m = applyPaceEffects(*this, m, 1.0, 0.0, true);
    if (!hasSpecialPower(kPowerHpDoesNotAffectStamina, races)) {
        const double f = hitPointShare(*this);
        // Below a quarter of health both penalties apply, for a loss of 2.
        if (f < 0.25) m -= 1.0;
        if (f < 0.5) m -= 1.0;
    }
    return truncToInt32(std::max(m, 1.0));
}

// ---------------------------------------------------------------------------------
// Attack damage

std::int32_t Character::attackDamage(std::int32_t hand, bool thrown) const {
    // Only 1 selects the left hand; every other value is treated as the right hand (index 0).
    const std::int32_t handIndex = hand == 1 ? 1 : 0;
    const auto& eq = inventory.equipment;
    const Item& item = eq[handIndex == 1 ? kSlotLeftHand : kSlotRightHand];
    if (isShieldItem(item)) return 0;

    const double str = attribute(kStrength);
    const double dex = attribute(kDexterity);
    double d = 0.0;
    bool ranged = false;
    if (isWeaponItem(item)) {
        const std::int64_t w = thrown ? item.throwDamage() : item.weaponDamage();
        const std::int64_t skill = wieldedWeaponSkill(handIndex);
        // The formulas use 64-bit integers, so each division truncates toward zero.
        const std::int64_t S = static_cast<std::int64_t>(str), D = static_cast<std::int64_t>(dex);
        if (isRangedWeaponKind(item.weaponKind())) {
            // Example: D 20, S 15 gives 2*(-8)/3 = -5; with skill 140, o = 5; with w = 10, d =
            // max(10, 5 - 5 + 30) = 30.
            const std::int64_t t = (2 * (2 * D + S - 63)) / 3;
            const std::int64_t o = (skill - 100) / 8;
            // Whatever the attributes are, a weapon never does less than its bare damage.
            d = static_cast<double>(std::max(w, o + t + 3 * w));
            ranged = true;
        } else if (thrown) {
            // The throwing skill is averaged with the weapon skill before the offset is taken.
            const std::int64_t o = ((skill + skillValue(kSkillThrowing)) / 2 - 100) / 6;
            d = static_cast<double>(std::max(w, S + D - 42 + 3 * w + o));
        } else {
            const std::int64_t o = (skill - 100) / 6;
            // In melee, strength counts twice. Example: S 20, w 10, skill 100 gives 40 - 42 + 30 +
            // 0 = 28.
            d = static_cast<double>(std::max(w, 2 * S - 42 + 3 * w + o));
        }
    } else {
        // Fists, or something that is no weapon.
        d = static_cast<double>(attribute(kStrength) / 3 + attribute(kDexterity) / 3);
        const std::int32_t martialArts = skillValue(kSkillMartialArts);
        // Each 5 points of martial arts above 100 adds one; skill 150 adds 10.
        if (martialArts > 100) d += (martialArts - 100) / 5.0;
        d = std::max(d, 1.0);
        if (characterClass == kClassMonk) d += 3.0 * level;
        const bool rightShield = isShieldItem(eq[kSlotRightHand]);
        const bool leftShield = isShieldItem(eq[kSlotLeftHand]);
        // This branch is reached only when the chosen hand holds no weapon and no shield.
        if (rightShield && leftShield) return 0;
        if (rightShield || leftShield) d *= 0.5;
    }

    // Thrown attacks skip the two-weapon factor.
    if (!thrown && wieldsTwoWeapons()) d *= twoWeaponFactor(skillValue(kSkillTwoWeaponCombat));

    d += static_cast<double>(static_cast<float>(propertyValue(kAttackDamageBonusProperty)));
    forEachSlotItem(*this, [&](const Item& slotItem) {
        if (slotItem.descriptor.postAttribute == kMightPostAttribute) d += 5.0 + 2.0 * slotItem.goodness();
        if (slotItem.descriptor.baseId == kRunedSwordBase) d += 20.0;
        if (slotItem.descriptor.baseId == kGiantsClubBase) d += 35.0;
    });

    // The weaker hand strikes at three quarters, unless a weapon in the right hand
    // takes both hands or the character uses both hands alike.
    if (!eq[kSlotRightHand].requiresTwoHands()) {
        // A preferred-hand value of 2 means both hands; otherwise it is compared with handIndex (0
        // right, 1 left).
        const std::int64_t preferred = static_cast<std::int64_t>(truncToInt32(skills[kSkillPreferredHand]));
        if (preferred != 2 && preferred != handIndex) d *= 0.75;
    }

    // Strength effects apply only to melee and thrown attacks; precision applies only to shots.
    if (!ranged) {
        if (hasEffect(kGiantStrengthEffect)) d *= 1.12;
        if (hasEffect(kRageEffect)) d *= 2.0;
        if (hasEffect(kTirednessEffect)) d *= 0.5;
    } else if (hasEffect(kPrecisionEffect)) {
        d *= 1.25;
    }
    // These factors multiply, so sickness together with confusion leaves 0.6 * 0.35 = 0.21 of the
    // damage.
    if (hasEffect(kSickCondition)) d *= 0.6;
    if (!ranged && hasEffect(kWeaknessEffect)) d *= 0.7;
    if (hasEffect(kBlurVisionEffect)) d *= 0.9;
    if (hasEitherEffect(kConfusedCondition, kConfuseMonsterEffect)) d *= 0.35;
    return truncToInt32(std::max(d, 1.0));
}

// ---------------------------------------------------------------------------------
// Spells

std::int32_t Character::spellManaCost(std::uint32_t spellId, std::int32_t level) const {
    const Spell& spell = SpellDatabase::instance().find(spellId);
    // The product is formed in 64 bits and saturated. Example: 7 per level at level 3 costs 21,
    // and a shaman's summon costs 10 after the truncating halving.
    std::int64_t cost = std::int64_t{spell.manaPerLevel} * level;
    if (characterClass == kClassShaman && spell.kind == SpellKind::Summon) cost /= 2;
    return saturateToInt32(cost);
}

float Character::spellSuccessChance(std::uint32_t spellId, std::int32_t level, bool brewing, bool scribing) const {
    const Spell& spell = SpellDatabase::instance().find(spellId);
    std::int64_t c = skillValue(spell.school == kSchoolPrayer ? kSkillPrayer : kSkillMagic);
    if (brewing) c = (skillValue(kSkillAlchemy) + c) / 2;
    // When brewing and scribing are both set, the skill is averaged twice, first with alchemy and
    // then with scribing.
    if (scribing) c = (skillValue(kSkillScribing) + c) / 2;
    if (hasEitherEffect(kConfusedCondition, kConfuseMonsterEffect))
        c = static_cast<std::int64_t>(static_cast<float>(c) * 0.6f);
    const std::int64_t e = summonChanceBonus(this, spellId);
    // Example: skill 200, level 2, hardness 10 and no summon bonus give 200 - 52 - 10 - 74 = 64, a
    // chance of 0.64.
    const std::int64_t numerator = e + c - 26 * std::int64_t{level} - spell.hardness - 74;
    return std::clamp(static_cast<float>(numerator) / 100.0f, 0.0f, 1.0f);
}

float Character::spellDamageMultiplier(std::uint32_t spellId) const {
    const Spell& spell = SpellDatabase::instance().find(spellId);
    int kind = 0;
    // Only the first element found, in the order fire, cold, shock, is used.
    if (spell.has(SpellFlag::Fire))
        kind = static_cast<int>(SpellFlag::Fire);
    else if (spell.has(SpellFlag::Cold))
        kind = static_cast<int>(SpellFlag::Cold);
    else if (spell.has(SpellFlag::Shock))
        kind = static_cast<int>(SpellFlag::Shock);
    if (kind == 0) return 1.0f;
    // Each item's factor: its base's multiplier for the element, raised further by
    // the post-attribute of that element.
    float m = 1.0f;
    forEachSlotItem(*this, [&](const Item& item) { m *= item.spellDamageMultiplier(kind); });
    return m;
}

float Character::equipmentSpellDurationMultiplier() const {
    float m = 1.0f;
    forEachSlotItem(*this, [&](const Item& item) {
        // Each lasting item doubles the factor, so two of them give 4.
        if (item.descriptor.postAttribute == kLastingPostAttribute) m *= 2.0f;
    });
    return m;
}

bool Character::resistsPoison(float chance) const { return resistsPoison(chance, RaceDatabase::instance()); }

bool Character::resistsPoison(float chance, const RaceDatabase& races) const {
    // Resistance is a percentage that scales the chance down: resistance 40 against a chance of
    // 0.5 gives 0.3. At 100 or more the chance clamps to 0.
    float e = (1.0f - static_cast<float>(resistance(kResistPoison, races)) * 0.01f) * chance;
    e = std::isnan(e) ? 0.0f : std::clamp(e, 0.0f, 1.0f);
    const double u = sharedRandom().drawUnit();
    // True means resisted. Example: e 0.3 and a draw of 0.5 give 0.49995 >= 0.3, so the poison is
    // resisted.
    return u * 0.9999 >= e;
}

bool Character::isHallucinating() const {
    return hasEffect(kHallucinationEffect) || hasEffect(kFrenzyEffect) || hasEffect(kFearlessnessEffect);
}

}  // namespace drav
