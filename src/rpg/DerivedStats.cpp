#include "rpg/DerivedStats.h"

#include <algorithm>
#include <cmath>

#include "core/Crc32.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/RpgIds.h"

namespace drav {

namespace {

constexpr std::uint32_t kHeroism = crc32("Heroism");
constexpr std::uint32_t kEnfeebled = crc32("Enfeebled");
constexpr std::uint32_t kAntiMagic = crc32("Anti-magic");
constexpr std::uint32_t kFireShield = crc32("Fire Shield");
constexpr std::uint32_t kColdShield = crc32("Cold Shield");
constexpr std::uint32_t kShockShield = crc32("Shock Shield");
constexpr std::uint32_t kAnesthesia = crc32("Anesthesia");
constexpr std::uint32_t kGreatAnesthesia = crc32("Great Anesthesia");
static_assert(kHeroism == 0x22F1E90Cu && kEnfeebled == 0xD457C80Bu && kAntiMagic == 0x4471C059u);
static_assert(kFireShield == 0x59964797u && kColdShield == 0x8D7702EFu && kShockShield == 0x75E4287Eu);
static_assert(kAnesthesia == 0xAEEC19F4u && kGreatAnesthesia == 0xA64B88A6u);
constexpr std::uint32_t kSicknessEffect = 0x8DC7E1D6u;
constexpr std::uint32_t kStrengthBoost = 0xBDD1FA02u;
constexpr std::uint32_t kAgilityBoost = 0x77124C28u;
constexpr std::uint32_t kMagicBoosts[3] = {0xA58F6086u, 0x4FF56190u, 0xC11DC70Cu};  // +75, +35, +15
constexpr std::uint32_t kPrayerBoosts[3] = {0x211DFB98u, 0xA4ED8B6Bu, 0x34DD3738u};
constexpr std::uint32_t kFearlessness = 0x9132A995u;
constexpr std::uint32_t kFrenzy = 0xB72F8767u;
constexpr std::uint32_t kArmourClassBonusProperty = 0xD7EAAD6Bu;
constexpr std::uint32_t kCarryingCapacityBonusProperty = 0x2DBB9E10u;
constexpr std::uint32_t kLawfulHandItemBase = 0xB21CD611u;
constexpr std::uint32_t kSpellDurationPostAttribute = 0x15DE7A2Fu;

constexpr std::int32_t kLawful = 2;
constexpr std::int32_t kGolemRace = 3;
constexpr std::int32_t kLizardmanRace = 6;
constexpr int kMagicSkill = 29;
constexpr int kPrayerSkill = 30;
constexpr int kExtraManaSkill = 4;

// A double cut toward zero into the int range (NaN reads 0).
std::int32_t truncInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(v);
}

std::int32_t roundInt(double v) { return truncInt(std::round(v)); }

// A(i): an attribute scaled to the skill range.
std::int32_t scaledAttribute(const Character& c, int i) { return roundInt(attribute(c, i) * 3.5); }

std::int32_t enfeeble(const Character& c, std::int32_t b) { return c.hasEffect(kEnfeebled) ? (b / 10) * 6 : b; }

std::int32_t toughnessSkill(const Character& c) {
    std::int32_t b = truncInt(c.skills[kToughnessSkill]) + scaledAttribute(c, kConstitution);
    if (c.hasEffect(kHeroism)) b += 50;
    return enfeeble(c, b);
}

std::int32_t magicSkill(const Character& c) {
    std::int32_t b = truncInt(c.skills[kMagicSkill]) + scaledAttribute(c, kIntelligence);
    if (c.hasEffect(kMagicBoosts[0]))
        b += 75;
    else if (c.hasEffect(kMagicBoosts[1]))
        b += 35;
    else if (c.hasEffect(kMagicBoosts[2]))
        b += 15;
    if (c.hasEffect(kAntiMagic) && b > 100) b = 100 + ((b - 100) * 10) / 8;
    return enfeeble(c, b);
}

std::int32_t prayerSkill(const Character& c) {
    std::int32_t b = truncInt(c.skills[kPrayerSkill]) + scaledAttribute(c, kWisdom);
    if (c.effectStrength(kPrayerBoosts[0]) == 1)
        b += 75;
    else if (c.hasEffect(kPrayerBoosts[1]))
        b += 35;
    else if (c.hasEffect(kPrayerBoosts[2]))
        b += 15;
    return enfeeble(c, b);
}

// The item a Lawful character holds for its bonus, counted per hand.
int lawfulHandItems(const Character& c) {
    if (c.alignment != kLawful) return 0;
    int n = 0;
    for (int slot : {kSlotRightHand, kSlotLeftHand})
        if (c.inventory.equipment[static_cast<std::size_t>(slot)].descriptor.baseId == kLawfulHandItemBase) ++n;
    return n;
}

}  // namespace

std::int32_t attribute(const Character& c, int index) {
    std::int32_t a = 0;
    if (index >= 0 && index < kAttributeCount) {
        std::int32_t base = c.attributes[static_cast<std::size_t>(index)];
        if (index == kCharisma) base = std::max(base, 1);
        a += base;
        if (index == kStrength && c.hasEffect(kStrengthBoost)) a += 1;
        if (index == kDexterity && c.hasEffect(kAgilityBoost)) a += 2;
    }
    if (c.hasEffect(kSicknessEffect)) a /= 2;
    const std::int32_t s = truncInt(c.propertyValue(kStarvationProperty));
    if (s >= 1) {
        const double weakness = std::min(s / kStarvationDeathSeconds, 1.0);
        if (weakness > 0) a = roundInt((1.0 - weakness) * a);
    }
    return std::max(a, 1);
}

std::int32_t resistance(const Character& c, int kind) {
    if (kind < 0 || kind >= kResistKindCount) return 0;
    std::int32_t b = RaceDatabase::instance().race(c.race).resists[static_cast<std::size_t>(kind)] +
                     c.resistBonus[static_cast<std::size_t>(kind)];
    switch (kind) {
    case kResistFire:
        if (c.hasEffect(kFireShield)) b += 40;
        break;
    case kResistCold:
        if (c.hasEffect(kColdShield)) b += 40;
        break;
    case kResistShock:
        if (c.hasEffect(kShockShield)) b += 40;
        break;
    case kResistMagic:
        b += std::max(attribute(c, kWillPower) - 10, 0);
        b += 66 * lawfulHandItems(c);
        break;
    case kResistPoison: {
        const std::int32_t con = std::max(attribute(c, kConstitution), 0);
        b += con;
        if (con > 20) b += 2 * con - 40;
        b = truncInt(b + std::round(c.propertyValue(kPoisonHardinessProperty) * 50.0));
        break;
    }
    case kResistFear:
        b += std::max(4 * attribute(c, kWillPower) - 5, 0);
        if (c.hasEffect(kHolyShieldEffect)) b = truncInt(static_cast<float>(b) + 20.0f);
        if (c.hasEffect(kFearlessness)) b += 100;
        b += 2 * std::min(c.level, 30);
        break;
    default:
        break;
    }
    return std::min(b, 100);
}

std::int32_t armourClass(const Character& c) {
    const float innate = c.race == kLizardmanRace ? 2.0f : 0.0f;
    std::int32_t ac = truncInt(innate + static_cast<float>(c.propertyValue(kArmourClassBonusProperty)));
    if (c.hasEffect(kHolyShieldEffect)) ac += 8;
    if (c.hasEffect(kMagicArmourEffect)) ac += 7;
    return ac;
}

std::int32_t carryingCapacity(const Character& c) {
    const float pounds = static_cast<float>(truncInt(static_cast<float>(c.weight) / 0.453f));
    std::int32_t cap = 6 * attribute(c, kStrength) + 6 * attribute(c, kConstitution) - 20 + truncInt(pounds / 10.0f);
    if (c.race == kGolemRace) cap += 200;
    cap += truncInt(c.propertyValue(kCarryingCapacityBonusProperty));
    return std::max(cap, 1);
}

std::int32_t maxHitPoints(const Character& c) {
    std::int32_t h = truncInt((4 * attribute(c, kConstitution)) / 3 + toughnessSkill(c) / 3.0) +
                     truncInt(std::round(static_cast<float>(c.propertyValue(kMaxHitPointBonusProperty))));
    const float m = 1.0f;
    // A class the table lacks adds nothing per level rather than ending the game.
    const CharacterClasses& classes = CharacterClasses::instance();
    if (classes.contains(c.characterClass)) h += classes.at(c.characterClass).hitPointsPerLevel * c.level;
    h += 66 * lawfulHandItems(c);
    if (c.hasEffect(kAnesthesia)) h = (5 * h) / 4;
    if (c.hasEffect(kGreatAnesthesia)) h = (3 * h) / 2;
    if (c.hasEffect(kFrenzy)) h *= 2;
    return std::max(truncInt(static_cast<float>(h) * m), 1);
}

std::int32_t maxMana(const Character& c) {
    const std::int32_t magic = magicSkill(c);
    const std::int32_t prayer = prayerSkill(c);
    std::int32_t base = magic > prayer ? magic / 4 + (4 * attribute(c, kIntelligence)) / 7 - 25
                                       : prayer / 4 + (4 * attribute(c, kWisdom)) / 7 - 25;
    const std::int32_t w = attribute(c, kWillPower);
    if (w > 15) base += w - 15;
    base += truncInt(c.skills[kExtraManaSkill]);
    switch (c.characterClass) {
    case 1:  // Mage
    case 2:  // Priest
        base += 4 * c.level;
        break;
    case 9:  // Shaman
        base += 3 * c.level;
        break;
    case 4:  // Bard
    case 5:  // Ranger
    case 7:  // Monk
        base += 2 * c.level;
        break;
    default:
        break;
    }
    const float growth = static_cast<float>(c.propertyValue(kManaGrowthProperty));
    if (growth > 0) base = truncInt(static_cast<float>(base) * std::pow(1.5f, std::sqrt(growth)));
    return std::max(base, 0);
}

std::int32_t hitPoints(const Character& c) {
    if (c.hitPointFraction == 0) return 0;
    return roundInt(c.hitPointFraction / 65535.0 * maxHitPoints(c));
}

std::int32_t mana(const Character& c) {
    if (c.manaFraction == 0) return 0;
    return roundInt(c.manaFraction / 65535.0 * maxMana(c));
}

void changeHitPoints(Character& c, std::int32_t delta) {
    const std::int64_t max = maxHitPoints(c);
    const std::int64_t v = std::clamp<std::int64_t>(std::int64_t{hitPoints(c)} + delta, 0, max);
    c.hitPointFraction = static_cast<std::uint16_t>((v * 65535) / max);
}

void changeMana(Character& c, std::int32_t delta) {
    const std::int64_t max = maxMana(c);
    if (max == 0) {
        c.manaFraction = 0;
        return;
    }
    const std::int64_t v = std::clamp<std::int64_t>(std::int64_t{mana(c)} + delta, 0, max);
    c.manaFraction = static_cast<std::uint16_t>((v * 65535) / max);
}

double foodFraction(const Character& c) {
    if (!(c.maxFood > 0)) return 1.0;
    const double f = c.food / c.maxFood;
    if (std::isnan(f)) return 0.0;
    return std::clamp(f, 0.0, 1.0);
}

float equipmentSpellDurationMultiplier(const Character& c) {
    float m = 1.0f;
    for (const Item& item : c.inventory.equipment)
        if (!item.empty() && item.descriptor.postAttribute == kSpellDurationPostAttribute) m *= 2.0f;
    return m;
}

}  // namespace drav
