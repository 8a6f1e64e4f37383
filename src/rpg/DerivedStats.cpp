// Every number the rules use about a character, worked out on demand from its record,
// its ten equipment slots, its effects and properties, and the race, class and item
// tables. Nothing is cached, so a change of equipment or effect shows at once.
//
// Integer divisions cut toward zero; "round" rounds halves away from zero. The few
// steps the rules fix in single precision are done in float so that the results
// match to the unit. Sums run in 64 bits and saturate when they come back to int.
#include "rpg/DerivedStats.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/ItemDatabase.h"

namespace drav {

namespace {

// attribute() divides the starvation property by this and caps the result at 1, so from this many
// seconds on every attribute sinks to its floor of 1.
constexpr double kSecondsToStarve = 151200.0;  // 42 game hours without food

// A double cut toward zero into 64 bits; NaN reads 0 and the ends saturate.
std::int64_t toInt64(double v) {
    if (std::isnan(v)) return 0;
    // Both bounds lie inside the 64-bit range (about 9.22e18), so the final cast never meets a
    // value it cannot hold; infinities land on these bounds too.
    if (v >= 9.0e18) return static_cast<std::int64_t>(9.0e18);
    if (v <= -9.0e18) return static_cast<std::int64_t>(-9.0e18);
    return static_cast<std::int64_t>(v);
}

// std::round takes halves away from zero before the cut: 45.5 becomes 46 and -2.5 becomes -3.
std::int64_t roundToInt64(double v) { return toInt64(std::round(v)); }

template <class F>
void forEachSlotItem(const Character& c, F&& f) {
    // Walks the equipment slots in order and skips empty ones, so callers see only items actually
    // worn.
    for (const Item& item : c.inventory.equipment)
        if (!item.empty()) f(item);
}

// Fixed slot lookups; the item returned may be empty, so callers test it before reading it.
const Item& rightHand(const Character& c) { return c.inventory.equipment[kSlotRightHand]; }
const Item& leftHand(const Character& c) { return c.inventory.equipment[kSlotLeftHand]; }

// A(i): an attribute on the scale of skills.
std::int64_t skillScaled(const Character& c, std::int32_t attributeIndex) {
    // Example: attribute 13 gives 13 × 3.5 = 45.5, rounded to 46. The attribute already includes
    // equipment, boosts, sickness and starvation.
    return roundToInt64(static_cast<double>(c.attribute(attributeIndex)) * 3.5);
}

// The skills that Bless, the mastery adjective and the runed sword raise in skillAt; Throwing is
// absent, so none of these touch it.
bool isWeaponSkill(std::int32_t n) {
    switch (n) {
        case kSkillDagger:
        case kSkillStaff:
        case kSkillSword:
        case kSkillAxe:
        case kSkill2hSword:
        case kSkill2hAxe:
        case kSkillMace:
        case kSkillBow:
        case kSkillCrossbow:
        case kSkillPolearm:
        case kSkillBlowpipe:
        case kSkillMartialArts:
            return true;
        default:
            return false;
    }
}

// The skill before equipment and conditions, with a given combat tactic.
std::int64_t skillBase(const Character& c, std::int32_t n, std::int64_t tactic) {
    // An index outside the skill table reads 0 here and also reaches the default case below, which
    // yields 0.
    const std::int64_t S = n >= 0 && n < kSkillSlotCount ? toInt64(c.skills[static_cast<std::size_t>(n)]) : 0;
    // Heroism's 50 reaches only the cases that add hero below; Dagger, Stealth and the
    // Dexterity-only, craft, mind, Magic and Prayer skills go without it.
    const std::int64_t hero = c.hasEffect(kHeroismEffect) ? 50 : 0;
    // The tactic costs three points a step only in the melee and martial cases below; ranged and
    // other skills ignore it, and a negative tactic raises those cases instead.
    const std::int64_t t3 = 3 * tactic;
    auto A = [&](std::int32_t i) { return skillScaled(c, i); };
    auto evasion = [&] { return roundToInt64(c.propertyValue(kEvasionProperty) * 80.0); };

    switch (n) {
        case kSkillStaff:
        case kSkillSword:
        case kSkillAxe:
        case kSkill2hSword:
        case kSkill2hAxe:
        case kSkillMace:
        case kSkillPolearm:
            // Example: S 20, Strength 10 (A 35), Dexterity 12 (A 42): (70 + 42) / 3 = 37, so 57 at
            // tactic 0 and 51 at tactic 2.
            return S + (2 * A(kStrength) + A(kDexterity)) / 3 - t3 + hero;
        case kSkillDagger:
            return S + (A(kDexterity) + A(kStrength)) / 2 - t3;
        case kSkillMartialArts:
            return S + (A(kDexterity) + A(kStrength)) / 2 - t3 + hero;
        case kSkillThrowing:
            return S + (A(kDexterity) + A(kStrength)) / 2 + hero;
        case kSkillBow:
        case kSkillCrossbow:
            return S + (A(kStrength) + 2 * A(kDexterity)) / 3 + hero;
        case kSkillBlowpipe:
        case kSkillShield:
            return S + A(kDexterity) + hero;
        case kSkillToughness:
            return S + A(kConstitution) + hero;
        case kSkillKicking:
            return S + A(kStrength) + hero;
        case kSkillSwimming: {
            std::int64_t b = S + A(kDexterity) + hero;
            // Either confusion effect costs 50, and having both still costs 50 once.
            if (c.hasEitherEffect(kConfusedCondition, kConfuseMonsterEffect)) b -= 50;
            return b;
        }
        case kSkillDodge:
            return S + A(kDexterity) + hero + evasion();
        case kSkillStealth:
            return S + A(kDexterity) + evasion();
        case kSkillLockpicks:
        case kSkillBackstabbing:
        case kSkillStealing:
        case kSkillTwoWeaponCombat:
        case kSkillDoubleStrike:
            return S + A(kDexterity);
        case kSkillAlchemy:
        case kSkillScribing:
        case kSkillSearching:
            return S + A(kIntelligence);
        case kSkillBlacksmith:
            return S + (A(kDexterity) + A(kStrength)) / 2;
        case kSkillMusic:
            return S + (A(kWisdom) + A(kWillPower)) / 2;
        case kSkillTrading:
            return S + (A(kIntelligence) + A(kCharisma)) / 2;
        case kSkillHunting:
            return S + (A(kIntelligence) + A(kDexterity)) / 2;
        case kSkillMindPenetration:
            return S + A(kWillPower) + (c.hasEffect(kMindSightEffect) ? 100 : 0);
        case kSkillMagic: {
            std::int64_t b = S + A(kIntelligence);
            // The chain takes the first boost found, so only the strongest present one adds.
            if (c.hasEffect(kMagicBoostEffects[0]))
                b += 75;
            else if (c.hasEffect(kMagicBoostEffects[1]))
                b += 35;
            else if (c.hasEffect(kMagicBoostEffects[2]))
                b += 15;
            // Anti-magic stretches only the part above 100: b 140 gives 100 + 400 / 8 = 150.
            if (c.hasEffect(kAntiMagicEffect) && b > 100) b = 100 + ((b - 100) * 10) / 8;
            return b;
        }
        case kSkillPrayer: {
            std::int64_t b = S + A(kWisdom);
            // The strongest boost counts only at strength exactly 1; any other
            // strength falls through to the lesser boosts.
            if (c.effectStrength(kPrayerBoostEffects[0]) == 1)
                b += 75;
            else if (c.hasEffect(kPrayerBoostEffects[1]))
                b += 35;
            else if (c.hasEffect(kPrayerBoostEffects[2]))
                b += 15;
            return b;
        }
        default:
            return 0;
    }
}

std::int32_t skillAt(const Character& c, std::int32_t n, std::int64_t tactic) {
    std::int64_t b = skillBase(c, n, tactic);
    // The item database is fetched the first time a worn item needs it and reused for the rest of
    // the call.
    const ItemDatabase* db = nullptr;
    auto items = [&]() -> const ItemDatabase& {
        if (!db) db = &ItemDatabase::instance();
        return *db;
    };

    if (isWeaponSkill(n)) {
        // Bless scales only the part above 100, in single precision: b 150 gives 100 + trunc(50 ×
        // 1.1f) = 155.
        if (c.hasEffect(kBlessEffect) && b > 100)
            b = 100 + toInt64(static_cast<double>(static_cast<float>(b - 100) * 1.1f));
        forEachSlotItem(c, [&](const Item& item) {
            // A mastery item of goodness 2 adds 5 × 2 + 5 = 15; each such item and each runed
            // sword counts separately.
            if (item.descriptor.postAttribute == kMasteryPostAttribute) b += 5 * std::int64_t{item.goodness()} + 5;
            if (item.descriptor.baseId == kRunedSwordBase) b += 25;
        });
    }
    // Table bonuses from each worn item's base and adjective apply to every skill, weapon or not,
    // and come after Bless, so Bless never scales them.
    forEachSlotItem(c, [&](const Item& item) {
        if (const BaseItem* base = items().baseOf(item)) {
            const auto it = base->SkillBonus.find(n);
            if (it != base->SkillBonus.end()) b += it->second;
        }
        if (const ItemPostAttribute* post = items().postAttributeOf(item)) {
            const auto it = post->SkillBonus.find(n);
            if (it != post->SkillBonus.end()) {
                const std::int64_t v = it->second;
                // The adjective's bonus grows by half its value, cut, per goodness step: v 5 and
                // goodness 3 give 5 + 3 × 2 = 11.
                b += v + std::int64_t{item.goodness()} * (v / 2);
            }
        }
    });
    // Enfeeblement comes last so it scales every bonus above; the division cuts first: 87 becomes
    // 8 × 6 = 48.
    if (c.hasEffect(kEnfeebledEffect)) b = (b / 10) * 6;
    return saturateToInt32(b);
}

std::int32_t weaponSkillAt(const Character& c, std::int32_t kind, std::int64_t tactic) {
    // Kinds with no skill give 0 without reaching skillAt.
    const std::int32_t skill = skillForWeaponKind(kind);
    return skill < 0 ? 0 : skillAt(c, skill, tactic);
}

std::int32_t handWeaponSkillAt(const Character& c, std::int32_t hand, std::int64_t tactic) {
    // Neither hand holding a weapon means Martial Arts, whichever hand was asked for.
    if (!isWeaponItem(rightHand(c)) && !isWeaponItem(leftHand(c))) return skillAt(c, kSkillMartialArts, tactic);
    // The hand's item answers even when it is no weapon (its kind then reads as 0).
    const Item& item = hand == 1 ? leftHand(c) : rightHand(c);
    // Hand 1 reads the left hand; any other value reads the right.
    return weaponSkillAt(c, item.weaponKind(), tactic);
}

std::int32_t meanWeaponSkillAt(const Character& c, std::int64_t tactic) {
    // Only a hand holding a weapon contributes, so a shield or an empty hand adds nothing to the
    // mean.
    std::int64_t r = isWeaponItem(rightHand(c)) ? handWeaponSkillAt(c, 0, tactic) : 0;
    const std::int64_t l = isWeaponItem(leftHand(c)) ? handWeaponSkillAt(c, 1, tactic) : 0;
    // Bare hands fight with Martial Arts; a non-weapon item such as a shield in either hand blocks
    // this, and with no weapon the result is then 0.
    if (rightHand(c).empty() && leftHand(c).empty()) r = skillAt(c, kSkillMartialArts, tactic);
    // Only positive skills count: two give their cut mean, 57 and 44 giving 50; a skill of 0 or
    // less is dropped as if the hand were empty.
    if (r > 0 && l > 0) return saturateToInt32((r + l) / 2);
    if (r > 0) return saturateToInt32(r);
    if (l > 0) return saturateToInt32(l);
    return 0;
}

// The Dodge and Shield terms of the defensive bonus.
std::int64_t skillDefence(std::int64_t s) {
    // Example: 150 gives 50 / 10 = 5; 260 gives 100 / 10 = 10 plus 60 / 15 = 4, so 14. Values up
    // to 100 give nothing.
    std::int64_t d = 0;
    if (s > 100) d += std::min<std::int64_t>(s - 100, 100) / 10;
    if (s > 200) d += (s - 200) / 15;
    return d;
}

std::int32_t lawgiverHands(const Character& c) {
    // Counts 0, 1 or 2 Lawgiver hands, and only for a Lawful character.
    if (c.alignment != kAlignmentLawful) return 0;
    return (rightHand(c).descriptor.baseId == kLawgiverBase ? 1 : 0) +
           (leftHand(c).descriptor.baseId == kLawgiverBase ? 1 : 0);
}

}  // namespace

// Only these eleven kinds map to a skill; Martial Arts and Throwing are never returned here.
std::int32_t skillForWeaponKind(std::int32_t kind) {
    switch (kind) {
        case kWeaponSword: return kSkillSword;
        case kWeaponAxe: return kSkillAxe;
        case kWeapon2hSword: return kSkill2hSword;
        case kWeapon2hAxe: return kSkill2hAxe;
        case kWeaponMace: return kSkillMace;
        case kWeaponBow: return kSkillBow;
        case kWeaponCrossbow: return kSkillCrossbow;
        case kWeaponStaff: return kSkillStaff;
        case kWeaponPolearm: return kSkillPolearm;
        case kWeaponDagger: return kSkillDagger;
        case kWeaponBlowpipe: return kSkillBlowpipe;
        default: return -1;
    }
}

// ---------------------------------------------------------------------------------
// Attributes and skills

std::int32_t Character::attribute(std::int32_t index) const {
    // An index outside the attribute table adds nothing from the record, items or boosts but still
    // passes sickness and starvation, and so comes back as 1.
    const bool named = index >= 0 && index < kAttributeCount;
    const auto i = static_cast<std::size_t>(named ? index : 0);
    std::int64_t a = 0;
    if (named) {
        forEachSlotItem(*this, [&](const Item& item) {
            const auto& db = ItemDatabase::instance();
            std::int64_t t = 0;
            // A base bonus counts on its own; the adjective's bonus, plus goodness when the
            // adjective asks for it, counts only when non-zero.
            if (const BaseItem* base = db.baseOf(item)) t = base->AttribBonus[i];
            const ItemPostAttribute* post = db.postAttributeOf(item);
            if (post && post->AttribBonus[i] != 0) {
                t += post->AttribBonus[i];
                if (post->AddBonusToAttribBonus) t += item.goodness();
            }
            a += t;
        });
        // Charisma's recorded value counts as at least 1 before the bonuses join it; other
        // attributes may start at zero or below.
        a += index == kCharisma ? std::max(attributes[i], 1) : attributes[i];
        if (index == kStrength && hasEffect(kStrengthBoostEffect)) a += 1;
        if (index == kDexterity && hasEffect(kAgilityBoostEffect)) a += 2;
    }
    // Sickness halves the total, cutting toward zero: 15 becomes 7.
    if (hasEffect(kSickCondition)) a /= 2;
    // Starving wears every attribute down over the 42 game hours it takes to starve.
    // The fraction is a real division: cut to an integer it would stay 0 until the
    // character had starved, and half-way would not mean half strength.
    const std::int64_t s = toInt64(propertyValue(kStarvationProperty));
    // Example: 75600 seconds gives 0.5, so an attribute of 20 rounds to 10; at 151200 seconds or
    // more it reaches 0 and the floor below lifts it to 1.
    if (s >= 1) {
        const double starved = std::min(static_cast<double>(s) / kSecondsToStarve, 1.0);
        if (starved > 0.0) a = roundToInt64((1.0 - starved) * static_cast<double>(a));
    }
    return saturateToInt32(std::max<std::int64_t>(a, 1));
}

// Uses the record's own tactic, so melee skills carry its penalty or bonus.
std::int32_t Character::skillValue(std::int32_t skill) const { return skillAt(*this, skill, combatTactic); }

// ---------------------------------------------------------------------------------
// Resistances, sight, armour

std::int32_t Character::resistance(std::int32_t kind) const { return resistance(kind, RaceDatabase::instance()); }

// Unknown kinds read 0 before any race table lookup; otherwise the race's value plus the record's
// own bonus is the start.
std::int32_t Character::resistance(std::int32_t kind, const RaceDatabase& races) const {
    if (kind < 0 || kind >= kResistKindCount) return 0;
    const auto k = static_cast<std::size_t>(kind);
    std::int64_t b = std::int64_t{races.race(race).resists[k]} + resistBonus[k];
    switch (kind) {
        case kResistFire:
            if (hasEffect(kFireShieldEffect)) b += 40;
            break;
        case kResistCold:
            if (hasEffect(kColdShieldEffect)) b += 40;
            break;
        case kResistShock:
            if (hasEffect(kShockShieldEffect)) b += 40;
            break;
        case kResistMagic:
            // Will Power above 10 adds point for point and below 10 adds nothing; each Lawgiver
            // hand adds 66.
            b += std::max(attribute(kWillPower) - 10, 0);
            b += 66 * lawgiverHands(*this);
            break;
        case kResistPoison: {
            const std::int64_t con = std::max(attribute(kConstitution), 0);
            b += con;
            // Constitution above 20 counts three times: 25 gives 25 + 10 = 35 before the hardiness
            // term.
            if (con > 20) b += 2 * con - 40;
            // Hardiness adds round(value × 50), summed in double before the cut.
            b = toInt64(static_cast<double>(b) + std::round(propertyValue(kPoisonHardinessProperty) * 50.0));
            break;
        }
        case kResistFear: {
            // Will Power 10 gives 35; Will Power 1 gives 0, as the term floors at 0.
            b += std::max<std::int64_t>(4 * std::int64_t{attribute(kWillPower)} - 5, 0);
            // Holy Shield's 20 is added in single precision.
            if (hasEffect(kHolyShieldEffect)) b = toInt64(static_cast<double>(static_cast<float>(b) + 20.0f));
            if (hasEffect(kFearlessnessEffect)) b += 100;
            // Level adds 2 per level up to level 30, so at most 60.
            b += 2 * std::min(level, 30);
            break;
        }
        default:
            break;
    }
    // Item bonuses come after the kind-specific terms, for every kind.
    forEachSlotItem(*this, [&](const Item& item) { b += item.resistBonus(kind); });
    // Only the top is capped at 100; a negative resistance stays as it is.
    return saturateToInt32(std::min<std::int64_t>(b, 100));
}

std::int32_t Character::visibilityRadius() const { return visibilityRadius(RaceDatabase::instance()); }

std::int32_t Character::visibilityRadius(const RaceDatabase& races) const {
    std::int64_t r = races.race(race).visibilityRadius;
    // The property passes through float and is cut: 2.9 adds 2.
    r += toInt64(static_cast<double>(static_cast<float>(propertyValue(kVisibilityRadiusBonusProperty))));
    forEachSlotItem(*this, [&](const Item& item) {
        const auto& db = ItemDatabase::instance();
        if (const BaseItem* base = db.baseOf(item)) r += base->RandomBonuses.VisibilityRadius;
        const ItemPostAttribute* post = db.postAttributeOf(item);
        // An adjective's radius counts only when non-zero, and then brings the item's goodness
        // too.
        if (post && post->VisibilityRadius != 0) r += std::int64_t{post->VisibilityRadius} + item.goodness();
    });
    return saturateToInt32(r);
}

std::int32_t Character::armourClass() const {
    // Lizardmen get 2 innate; the property may add a fraction in float before the sum is cut: 2 +
    // 1.7 gives 3.
    const float innate = (race == kRaceLizardman ? 2.0f : 0.0f) + static_cast<float>(propertyValue(kArmourClassBonusProperty));
    std::int64_t ac = toInt64(static_cast<double>(innate));
    const auto& eq = inventory.equipment;
    auto add = [&](const Item& item) {
        if (!item.empty()) ac += item.armourClass();
    };
    add(eq[kSlotCloak]);
    add(eq[kSlotBody]);
    add(eq[kSlotBoots]);
    add(eq[kSlotHead]);
    add(eq[kSlotGauntlets]);
    // A hand slot counts only when it holds a shield, so a weapon's own armour class never adds.
    if (isShieldItem(eq[kSlotLeftHand])) add(eq[kSlotLeftHand]);
    if (isShieldItem(eq[kSlotRightHand])) add(eq[kSlotRightHand]);
    add(eq[kSlotAmulet]);
    add(eq[kSlotLeftRing]);
    add(eq[kSlotRightRing]);
    if (hasEffect(kHolyShieldEffect)) ac += 8;
    if (hasEffect(kMagicArmourEffect)) ac += 7;
    return saturateToInt32(ac);
}

std::int32_t Character::defensiveBonus() const {
    // Dexterity counts a third, cut: 14 gives 4.
    std::int64_t d = toInt64(propertyValue(kDefensiveBonusProperty)) + attribute(kDexterity) / 3;
    forEachSlotItem(*this, [&](const Item& item) { d += item.defensiveBonus(); });

    // A defensive tactic trades weapon skill for defence, three points a step, as long
    // as the mean weapon skill stays at 103 or more; archers shoot and cannot.
    const Item& right = rightHand(*this);
    // Only the right hand decides whether the character is an archer.
    if (!(isWeaponItem(right) && isRangedWeaponKind(right.weaponKind()))) {
        if (combatTactic < 0) {
            // A negative tactic lowers defence point for point and needs no skill check.
            d += combatTactic;
        } else if (combatTactic > 0) {
            // The record's tactic lies in -10..10; a damaged value above that trades
            // no more than the largest legal one, so the steps always end.
            const std::int32_t steps = std::min(combatTactic, 10);
            std::int32_t raised = 0;
            while (raised < steps && meanWeaponSkillAt(*this, raised + 1) - 100 >= 3) ++raised;
            d += raised;
        }
    }

    if (hasEffect(kAnesthesiaEffect)) d -= 5;
    if (hasEffect(kGreatAnesthesiaEffect)) d -= 10;
    if (hasEffect(kRootsEffect)) d -= 20;
    if (race == kRaceGolem) d -= 30;
    if (hasEffect(kRageEffect)) d -= 25;
    if (hasEffect(kTirednessEffect)) d -= 5;

    d += skillDefence(skillValue(kSkillDodge));
    for (const Item* hand : {&right, &leftHand(*this)}) {
        // Each hand with a shield of positive defensive bonus adds the Shield term, so two such
        // shields add it twice.
        if (isShieldItem(*hand) && hand->defensiveBonus() > 0) d += skillDefence(skillValue(kSkillShield));
    }
    return saturateToInt32(d);
}

// ---------------------------------------------------------------------------------
// Carrying

std::int32_t Character::carryingCapacity() const {
    // Example: Strength 10 and Constitution 10 give 100; a weight of 70 reads 154 pounds, adding
    // 15, for 115.
    std::int64_t c = 6 * std::int64_t{attribute(kStrength)} + 6 * std::int64_t{attribute(kConstitution)} - 20;
    // A tenth of the body weight, kilograms to pounds.
    const std::int64_t pounds = toInt64(static_cast<double>(static_cast<float>(weight) / 0.453f));
    c += toInt64(static_cast<double>(static_cast<float>(pounds) / 10.0f));
    if (race == kRaceGolem) c += 200;
    c += toInt64(propertyValue(kCarryingCapacityBonusProperty));
    forEachSlotItem(*this, [&](const Item& item) {
        // Each carrying item adds 50 × (goodness + 2): goodness 1 gives 150.
        if (item.descriptor.postAttribute == kCarryingPostAttribute) c += 50 * (std::int64_t{item.goodness()} + 2);
    });
    return saturateToInt32(std::max<std::int64_t>(c, 1));
}

bool Character::addItem(const Item& item) {
    // A failed add leaves the flags untouched; on success they are recomputed from the new total
    // weight.
    if (!inventory.addToBackpack(item)) return false;
    updateEncumbrance();
    return true;
}

void Character::updateEncumbrance() {
    // Both flags are cleared first, so a lighter load drops a stale state.
    flags &= ~(kCharacterBurdened | kCharacterOverloaded);
    const float w = inventory.totalWeight();
    const float c = static_cast<float>(carryingCapacity());
    // Above 1.5 times capacity is overloaded, above capacity burdened: capacity 115 makes 180
    // overloaded and 120 burdened; exactly 115 is neither.
    if (w > c * 3.0f * 0.5f)
        flags |= kCharacterOverloaded;
    else if (w > c)
        flags |= kCharacterBurdened;
}

// ---------------------------------------------------------------------------------
// Hit points and mana

std::int32_t Character::maxHitPoints() const { return maxHitPoints(CharacterClasses::instance()); }

std::int32_t Character::maxHitPoints(const CharacterClasses& classes) const {
    // The Constitution term is an integer division and the Toughness term a real one, and their
    // sum is cut once: Constitution 12 and Toughness 45 give 16 + 15 = 31.
    std::int64_t h = toInt64(static_cast<double>((4 * std::int64_t{attribute(kConstitution)}) / 3) +
                             static_cast<double>(skillValue(kSkillToughness)) / 3.0);
    // The property is rounded in single precision.
    h += toInt64(static_cast<double>(std::round(static_cast<float>(propertyValue(kMaxHitPointBonusProperty)))));
    float m = 1.0f;
    // Health adjectives add 5 × (goodness + 2) each; base multipliers are multiplied together and
    // applied once at the end, after the level, Lawgiver and effect terms.
    forEachSlotItem(*this, [&](const Item& item) {
        if (item.descriptor.postAttribute == kHealthPostAttribute) h += 5 * (std::int64_t{item.goodness()} + 2);
        if (const BaseItem* base = ItemDatabase::instance().baseOf(item)) {
            m *= base->RandomBonuses.HealthMul;
            h += base->RandomBonuses.Health;
        }
    });
    // Creatures of a class the table lacks gain nothing per level rather than
    // failing every time their hit points are asked for.
    if (classes.contains(characterClass)) h += std::int64_t{classes.at(characterClass).hitPointsPerLevel} * level;
    h += 66 * lawgiverHands(*this);
    // The effect scalings apply in turn, each cutting: with both anesthesias 100 becomes 125, then
    // 187, and Frenzy would then double that.
    if (hasEffect(kAnesthesiaEffect)) h = (5 * h) / 4;
    if (hasEffect(kGreatAnesthesiaEffect)) h = (3 * h) / 2;
    if (hasEffect(kFrenzyEffect)) h *= 2;
    // The multiplier is applied in single precision and cut; the result is at least 1, which
    // changeHitPoints relies on.
    return saturateToInt32(std::max<std::int64_t>(toInt64(static_cast<double>(static_cast<float>(h) * m)), 1));
}

std::int32_t Character::maxMana() const {
    const std::int64_t magic = skillValue(kSkillMagic);
    const std::int64_t prayer = skillValue(kSkillPrayer);
    // The higher of Magic and Prayer picks its attribute, a tie going to Prayer and Wisdom: Magic
    // 80 with Intelligence 14 gives 20 + 8 - 25 = 3.
    std::int64_t base = magic > prayer ? magic / 4 + (4 * std::int64_t{attribute(kIntelligence)}) / 7 - 25
                                       : prayer / 4 + (4 * std::int64_t{attribute(kWisdom)}) / 7 - 25;
    const std::int64_t will = attribute(kWillPower);
    // Each point of Will Power above 15 adds one.
    if (will > 15) base += will - 15;
    base += toInt64(skills[kSkillExtraMana]);
    forEachSlotItem(*this, [&](const Item& item) {
        if (const BaseItem* b = ItemDatabase::instance().baseOf(item)) base += b->RandomBonuses.Mana;
        if (item.descriptor.postAttribute == kManaPostAttribute) base += 5 * (std::int64_t{item.goodness()} + 2);
    });
    // Classes not listed gain no mana per level.
    switch (characterClass) {
        case kClassMage:
        case kClassPriest: base += 4 * std::int64_t{level}; break;
        case kClassShaman: base += 3 * std::int64_t{level}; break;
        case kClassRanger:
        case kClassBard:
        case kClassMonk: base += 2 * std::int64_t{level}; break;
        default: break;
    }
    const float growth = static_cast<float>(propertyValue(kManaGrowthProperty));
    // Growth 4 multiplies by 1.5^2 = 2.25 in float; zero or negative growth leaves the value
    // alone.
    if (growth > 0.0f)
        base = toInt64(static_cast<double>(static_cast<float>(base) * std::pow(1.5f, std::sqrt(growth))));
    // Mana never falls below 0 and may be exactly 0, which changeMana handles.
    return saturateToInt32(std::max<std::int64_t>(base, 0));
}

namespace {

// The stored fraction runs 0..65535 for 0..maximum: 32768 of a maximum of 100 gives 50.0008,
// rounded to 50.
std::int32_t fractionOf(std::uint16_t fraction, std::int32_t maximum) {
    if (fraction == 0) return 0;
    return truncToInt32(std::round(static_cast<double>(fraction) / 65535.0 * maximum));
}

// The new value as a fraction of a positive maximum.
std::uint16_t storedFraction(std::int32_t current, std::int32_t delta, std::int32_t maximum) {
    const std::int64_t v = std::clamp<std::int64_t>(std::int64_t{current} + delta, 0, maximum);
    // Needs maximum > 0. Current 50, delta -20, maximum 100 store 30 × 65535 / 100 = 19660, which
    // reads back as 29.9992, rounded to 30; the clamp keeps the result within 0..65535.
    return static_cast<std::uint16_t>((v * 65535) / maximum);
}

}  // namespace

std::int32_t Character::hitPoints() const { return hitPoints(CharacterClasses::instance()); }

std::int32_t Character::hitPoints(const CharacterClasses& classes) const {
    // A zero fraction reads 0 without working out the maximum.
    if (hitPointFraction == 0) return 0;
    // The maximum is recomputed on every read, so a change of equipment rescales current hit
    // points in proportion.
    return fractionOf(hitPointFraction, maxHitPoints(classes));
}

std::int32_t Character::mana() const {
    if (manaFraction == 0) return 0;
    return fractionOf(manaFraction, maxMana());
}

void Character::changeHitPoints(std::int32_t delta) { changeHitPoints(delta, CharacterClasses::instance()); }

void Character::changeHitPoints(std::int32_t delta, const CharacterClasses& classes) {
    // Current hit points and the new fraction both use this one table, so they share the same
    // maximum.
    const std::int32_t maximum = maxHitPoints(classes);  // at least 1
    hitPointFraction = storedFraction(hitPoints(classes), delta, maximum);
}

void Character::changeMana(std::int32_t delta) {
    const std::int32_t maximum = maxMana();
    // With no mana pool the stored fraction is reset, since storedFraction needs a positive
    // maximum.
    if (maximum <= 0) {
        manaFraction = 0;
        return;
    }
    manaFraction = storedFraction(mana(), delta, maximum);
}

// ---------------------------------------------------------------------------------
// Weapons

std::int32_t Character::handWeaponSkill(std::int32_t hand) const { return handWeaponSkillAt(*this, hand, combatTactic); }

std::int32_t Character::wieldedWeaponSkill(std::int32_t hand) const {
    return handWeaponSkillAt(*this, hand, combatTactic);
}

std::int32_t Character::meanWeaponSkill() const { return meanWeaponSkillAt(*this, combatTactic); }

std::int32_t Character::weaponSkillValue(std::int32_t weaponKind) const {
    return weaponSkillAt(*this, weaponKind, combatTactic);
}

const Item* Character::wieldedWeapon() const {
    // The right hand is preferred when both hands hold weapons.
    if (isWeaponItem(rightHand(*this))) return &rightHand(*this);
    if (isWeaponItem(leftHand(*this))) return &leftHand(*this);
    return nullptr;
}

std::int32_t Character::wieldedWeaponKind() const {
    const Item* weapon = wieldedWeapon();
    return weapon ? weapon->weaponKind() : kWeaponNone;
}

bool Character::wieldsTwoWeapons() const { return isWeaponItem(rightHand(*this)) && isWeaponItem(leftHand(*this)); }

bool Character::wieldsRangedWeapon() const {
    // Only the right hand is checked for a ranged weapon.
    return isWeaponItem(rightHand(*this)) && isRangedWeaponKind(rightHand(*this).weaponKind());
}

std::int32_t Character::ammunitionForWieldedWeapon() const {
    // Only the right hand is consulted; a melee weapon or no weapon gives 0.
    if (!isWeaponItem(rightHand(*this))) return 0;
    switch (rightHand(*this).weaponKind()) {
        case kWeaponBow: return inventory.arrows;
        case kWeaponCrossbow: return inventory.bolts;
        case kWeaponBlowpipe: return inventory.darts;
        default: return 0;
    }
}

// ---------------------------------------------------------------------------------
// Other

std::int32_t Character::experienceToNextLevel() const {
    // Example: level 2 needs trunc(2 × 1400 × 1.1205²) = 3515.
    const std::int64_t needed = toInt64(static_cast<double>(level) * 1400.0 * std::pow(1.1205, level));
    std::int64_t left = 0;
    // If the subtraction overflows, a negative experience reads as the largest value and a
    // positive one as 0; the clamp below also maps any surplus experience to 0.
    if (__builtin_sub_overflow(needed, experience, &left)) left = experience < 0 ? std::numeric_limits<std::int64_t>::max() : 0;
    return saturateToInt32(std::max<std::int64_t>(left, 0));
}

double Character::foodFraction() const {
    // Without a positive maximum there is no hunger to measure: such a character
    // counts as fed rather than dividing by zero.
    if (!(maxFood > 0.0)) return 1.0;
    // A NaN maximum also takes the early return, because the test is negated. A NaN ratio reads 0;
    // any other ratio is clamped to 0..1.
    const double f = food / maxFood;
    if (std::isnan(f)) return 0.0;
    return std::clamp(f, 0.0, 1.0);
}

// ---------------------------------------------------------------------------------
// Free forms

std::int32_t attribute(const Character& c, int index) { return c.attribute(index); }
// The single-argument forms reach the member overloads that use the default race and class tables.
std::int32_t resistance(const Character& c, int kind) { return c.resistance(kind); }
std::int32_t armourClass(const Character& c) { return c.armourClass(); }
std::int32_t carryingCapacity(const Character& c) { return c.carryingCapacity(); }
std::int32_t maxHitPoints(const Character& c) { return c.maxHitPoints(); }
std::int32_t maxMana(const Character& c) { return c.maxMana(); }
std::int32_t hitPoints(const Character& c) { return c.hitPoints(); }
std::int32_t mana(const Character& c) { return c.mana(); }
void changeHitPoints(Character& c, std::int32_t delta) { c.changeHitPoints(delta); }
void changeMana(Character& c, std::int32_t delta) { c.changeMana(delta); }
double foodFraction(const Character& c) { return c.foodFraction(); }
float equipmentSpellDurationMultiplier(const Character& c) { return c.equipmentSpellDurationMultiplier(); }

}  // namespace drav
