#pragma once
// The numbers the rules compute from a character on demand (the Character members
// defined in DerivedStats.cpp and CombatNumbers.cpp): the content ids they recognise,
// and the small tests on equipment both files share.
#include <cstdint>

#include "core/Crc32.h"
#include "core/IntClamp.h"
#include "rpg/Item.h"
#include "rpg/RpgIds.h"
#include "spells/SpellIds.h"

namespace drav {

// Attribute numbers (Character::attributes).
enum AttributeIndex : int {
    kStrength = 0,
    kConstitution = 1,
    kDexterity = 2,
    kIntelligence = 3,
    kCharisma = 4,
    kWisdom = 5,
    kWillPower = 6,
    kLearning = 7,
};

inline constexpr int kToughnessSkill = kSkillToughness;

// Resistance kinds (Character::resistance).
enum ResistKind : int {
    kResistFire = 0,
    kResistCold = 1,
    kResistMagic = 2,
    kResistShock = 3,
    kResistPoison = 4,
    kResistFear = 5,
};


// ---------------------------------------------------------------------------------
// Effects (keys of a character's effect map). Spells leave effects under their own
// name's id; the others carry a readable name of the sample world that hashes to the
// number the rules know.

inline constexpr std::uint32_t kHeroismEffect = crc32("Heroism");
inline constexpr std::uint32_t kBlessEffect = crc32("Bless");
inline constexpr std::uint32_t kEnfeebledEffect = crc32("Enfeebled");
inline constexpr std::uint32_t kAntiMagicEffect = crc32("Anti-magic");
inline constexpr std::uint32_t kFireShieldEffect = crc32("Fire Shield");
inline constexpr std::uint32_t kColdShieldEffect = crc32("Cold Shield");
inline constexpr std::uint32_t kShockShieldEffect = crc32("Shock Shield");
inline constexpr std::uint32_t kAnesthesiaEffect = crc32("Anesthesia");
inline constexpr std::uint32_t kGreatAnesthesiaEffect = crc32("Great Anesthesia");
inline constexpr std::uint32_t kRootsEffect = crc32("Roots");
inline constexpr std::uint32_t kRageEffect = crc32("Rage");
inline constexpr std::uint32_t kTirednessEffect = crc32("Tiredness");
inline constexpr std::uint32_t kHasteEffect = crc32("Haste");
inline constexpr std::uint32_t kSlowMonsterEffect = crc32("Slow Monster");
inline constexpr std::uint32_t kGiantStrengthEffect = crc32("Giant Strength");
inline constexpr std::uint32_t kWeaknessEffect = crc32("Weakness");
inline constexpr std::uint32_t kBlurVisionEffect = crc32("Blur Vision");
inline constexpr std::uint32_t kPrecisionEffect = crc32("Precision");
inline constexpr std::uint32_t kHallucinationEffect = crc32("Hallucination");
static_assert(kHeroismEffect == 0x22F1E90Cu && kBlessEffect == 0x16E3B7F7u && kEnfeebledEffect == 0xD457C80Bu);
static_assert(kConfuseMonsterEffect == 0xEE6070BBu && kAntiMagicEffect == 0x4471C059u);
static_assert(kFireShieldEffect == 0x59964797u && kColdShieldEffect == 0x8D7702EFu &&
              kShockShieldEffect == 0x75E4287Eu);
static_assert(kHolyShieldEffect == 0x49E8A151u && kMagicArmourEffect == 0x37F3DBBDu);
static_assert(kAnesthesiaEffect == 0xAEEC19F4u && kGreatAnesthesiaEffect == 0xA64B88A6u);
static_assert(kRootsEffect == 0x26609C8Au && kRageEffect == 0x1E31D195u && kTirednessEffect == 0x1194B26Au);
static_assert(kHasteEffect == 0x0D078BDFu && kSlowMonsterEffect == 0x5129F9CDu &&
              kGiantStrengthEffect == 0xFA4292BFu);
static_assert(kWeaknessEffect == 0x96FE5F1Fu && kBlurVisionEffect == 0x8D92E6EBu &&
              kPrecisionEffect == 0xCF010C55u && kHallucinationEffect == 0x4DFE2052u);

// The confused and the sick condition (status letters C and D).
inline constexpr std::uint32_t kConfusedCondition = spellid::kConfusionEffect;
inline constexpr std::uint32_t kSickCondition = spellid::kDiseasedEffect;

// +1 Strength.
inline constexpr std::uint32_t kStrengthBoostEffect = 0xBDD1FA02u;
static_assert(crc32("Strength boost iMHKkikK") == kStrengthBoostEffect);
// +2 Dexterity, +25 quickness, +1 move point.
inline constexpr std::uint32_t kAgilityBoostEffect = 0x77124C28u;
static_assert(crc32("Agility boost kiMnOHio") == kAgilityBoostEffect);
// Magic skill +75, +35 and +15 (only the largest present counts).
inline constexpr std::uint32_t kMagicBoostEffects[3] = {0xA58F6086u, 0x4FF56190u, 0xC11DC70Cu};
static_assert(crc32("Arcane focus lOJiKJMk") == kMagicBoostEffects[0]);
static_assert(crc32("Arcane insight HOKKKMmF") == kMagicBoostEffects[1]);
static_assert(crc32("Arcane spark jMnkhHmj") == kMagicBoostEffects[2]);
// Prayer skill +75 (only at strength exactly 1), +35 and +15.
inline constexpr std::uint32_t kPrayerBoostEffects[3] = {0x211DFB98u, 0xA4ED8B6Bu, 0x34DD3738u};
static_assert(crc32("Divine favour lMlIMhoo") == kPrayerBoostEffects[0]);
static_assert(crc32("Divine grace NLmomLIn") == kPrayerBoostEffects[1]);
static_assert(crc32("Divine spark NimLohIk") == kPrayerBoostEffects[2]);
// Mind Penetration +100.
inline constexpr std::uint32_t kMindSightEffect = 0x85F3E9F4u;
static_assert(crc32("Mind sight MLJNkmlf") == kMindSightEffect);
// +100 Fear resistance; counts as hallucinating.
inline constexpr std::uint32_t kFearlessnessEffect = 0x9132A995u;
static_assert(crc32("Fearlessness jKHnNMLb") == kFearlessnessEffect);
// Doubles maximum hit points, quickness and move points; counts as hallucinating.
inline constexpr std::uint32_t kFrenzyEffect = 0xB72F8767u;
static_assert(crc32("Frenzy koJNlLoJ") == kFrenzyEffect);

// ---------------------------------------------------------------------------------
// Properties (keys of a character's property map).

static_assert(crc32("StarvationSeconds_hIoJIlNN") == kStarvationProperty);
// x 80 to Dodge and Stealth.
static_assert(crc32("EvasionFactor_hJiMMOic") == kEvasionProperty);
// x 50 to Poison resistance.
static_assert(crc32("PoisonHardiness_OjhkKMHO") == kPoisonHardinessProperty);
inline constexpr std::uint32_t kVisibilityRadiusBonusProperty = 0xC5984701u;
static_assert(crc32("VisibilityRadiusBonus_hkHliOnc") == kVisibilityRadiusBonusProperty);
inline constexpr std::uint32_t kDefensiveBonusProperty = 0xB35480EFu;
static_assert(crc32("DefensiveBonus_KMnIKInO") == kDefensiveBonusProperty);
inline constexpr std::uint32_t kArmourClassBonusProperty = 0xD7EAAD6Bu;
static_assert(crc32("ArmourClassBonus_OOLnJhkb") == kArmourClassBonusProperty);
inline constexpr std::uint32_t kCarryingCapacityBonusProperty = 0x2DBB9E10u;
static_assert(crc32("CarryingCapacityBonus_lhMOhiNB") == kCarryingCapacityBonusProperty);
// Maximum mana x 1.5^sqrt(value).
static_assert(crc32("ManaGrowth_JMMookoC") == kManaGrowthProperty);
static_assert(crc32("MaxHitPointBonus_lmNHHLIb") == kMaxHitPointBonusProperty);
// x 25 to quickness, added to move points.
inline constexpr std::uint32_t kSpeedProperty = 0x682C048Au;
static_assert(crc32("Speed_lhLNIiLK") == kSpeedProperty);
inline constexpr std::uint32_t kAttackDamageBonusProperty = 0x0C0D39F8u;
static_assert(crc32("AttackDamageBonus_mNOlHlhJ") == kAttackDamageBonusProperty);

// ---------------------------------------------------------------------------------
// Item adjectives and base items (names in the sample world's item tables).

// +5 g + 5 to weapon skills.
inline constexpr const char* kMasteryPostAttributeName = "of accuracy";
inline constexpr std::uint32_t kMasteryPostAttribute = 0x00C4F96Cu;
static_assert(crc32(kMasteryPostAttributeName) == kMasteryPostAttribute);
// +50 (g + 2) carrying capacity.
inline constexpr const char* kCarryingPostAttributeName = "of carrying";
inline constexpr std::uint32_t kCarryingPostAttribute = 0x39677781u;
static_assert(crc32(kCarryingPostAttributeName) == kCarryingPostAttribute);
// +5 (g + 2) maximum mana.
inline constexpr const char* kManaPostAttributeName = "of mana jlMHjmIC";
inline constexpr std::uint32_t kManaPostAttribute = 0xBE6CB91Fu;
static_assert(crc32(kManaPostAttributeName) == kManaPostAttribute);
// +5 (g + 2) maximum hit points.
inline constexpr const char* kHealthPostAttributeName = "of health";
inline constexpr std::uint32_t kHealthPostAttribute = 0xC3F248CBu;
static_assert(crc32(kHealthPostAttributeName) == kHealthPostAttribute);
// +25 + 10 g quickness, +1 + g move points.
inline constexpr const char* kSwiftnessPostAttributeName = "of quickness";
inline constexpr std::uint32_t kSwiftnessPostAttribute = 0xF3109309u;
static_assert(crc32(kSwiftnessPostAttributeName) == kSwiftnessPostAttribute);
// +5 + 2 g attack damage.
inline constexpr const char* kMightPostAttributeName = "of damage";
inline constexpr std::uint32_t kMightPostAttribute = 0x1CE03FB4u;
static_assert(crc32(kMightPostAttributeName) == kMightPostAttribute);
// Doubles the durations of the effects the wearer casts.
inline constexpr const char* kLastingPostAttributeName = "of duration";
inline constexpr std::uint32_t kLastingPostAttribute = spellid::kDurationPostAttribute;
static_assert(crc32(kLastingPostAttributeName) == kLastingPostAttribute);

// +25 to weapon skills and +20 attack damage while equipped.
inline constexpr const char* kRunedSwordName = "Runed sword MNJkJjOc";
inline constexpr std::uint32_t kRunedSwordBase = 0x49BBA512u;
static_assert(crc32(kRunedSwordName) == kRunedSwordBase);
// In either hand of a Lawful character: +66 Magic resistance and +66 maximum hit
// points per hand.
inline constexpr const char* kLawgiverName = "Lawgiver NIoOLHkf";
inline constexpr std::uint32_t kLawgiverBase = 0xB21CD611u;
static_assert(crc32(kLawgiverName) == kLawgiverBase);
// +35 attack damage while equipped.
inline constexpr const char* kGiantsClubName = "Giant's club iMmKjLij";
inline constexpr std::uint32_t kGiantsClubBase = 0x6D88AF17u;
static_assert(crc32(kGiantsClubName) == kGiantsClubBase);

// ---------------------------------------------------------------------------------
// Equipment tests shared by the statistics.

// A weapon: not empty, not the generic placeholder, of descriptor type Weapon.
inline bool isWeaponItem(const Item& item) {
    return !item.empty() && item.descriptor.baseId != kGenericPlaceholderBase &&
           item.descriptor.type == kItemTypeWeapon;
}
// A shield: the same with type Shield.
inline bool isShieldItem(const Item& item) {
    return !item.empty() && item.descriptor.baseId != kGenericPlaceholderBase &&
           item.descriptor.type == kItemTypeShield;
}
inline bool isRangedWeaponKind(std::int32_t kind) {
    return kind == kWeaponBow || kind == kWeaponCrossbow || kind == kWeaponBlowpipe;
}

// The skill that fights with a weapon kind; -1 for kind 8 (none) and unknown kinds.
std::int32_t skillForWeaponKind(std::int32_t kind);

// The statistics as free functions of a character, for the rules that read them that
// way; each is the Character member of the same name.
class Character;
std::int32_t attribute(const Character& c, int index);
std::int32_t resistance(const Character& c, int kind);
std::int32_t armourClass(const Character& c);
std::int32_t carryingCapacity(const Character& c);
std::int32_t maxHitPoints(const Character& c);
std::int32_t maxMana(const Character& c);
std::int32_t hitPoints(const Character& c);
std::int32_t mana(const Character& c);
void changeHitPoints(Character& c, std::int32_t delta);
void changeMana(Character& c, std::int32_t delta);
double foodFraction(const Character& c);
float equipmentSpellDurationMultiplier(const Character& c);

}  // namespace drav
