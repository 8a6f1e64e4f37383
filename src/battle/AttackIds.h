#pragma once
// Ids the attack rules know by number: texts, sounds, special items and their
// attributes, character properties and special powers. The sample world gives each
// numeric-only id a readable name (content/ForgedNames.txt). Ids the item, damage
// and event rules already name (materials, tags, the unharmed text) are theirs.
#include <cstdint>

#include "core/Crc32.h"

namespace drav::attackid {

// --- texts -------------------------------------------------------------------------
inline constexpr std::uint32_t kStumbleText = 0xD12C0090u;         // plain
inline constexpr std::uint32_t kShotHitsNothingText = 0x07C4D7E6u; // %s: the shooter
inline constexpr std::uint32_t kMissText = 0x0E3E70AAu;            // %s attacker, %s defender
inline constexpr std::uint32_t kSlayingText = 0x5B56554Du;         // %s: the attacker
inline constexpr std::uint32_t kCriticalVitalText = 0xAE1C4FA2u;   // %s: the defender
inline constexpr std::uint32_t kCriticalBleedText = 0x1DA5538Au;   // %s
inline constexpr std::uint32_t kCriticalStunText = 0x11571797u;    // %s
inline constexpr std::uint32_t kCriticalConfuseText = 0x0B62456Fu; // %s
inline constexpr std::uint32_t kItemDestroyedText = 0x7333BD23u;   // %s owner, %s item
inline constexpr std::uint32_t kItemBrokenText = 0xBBD1A2F9u;      // %s owner, %s item
inline constexpr std::uint32_t kDiseasedText = 0xB189DFEFu;        // %s
inline constexpr std::uint32_t kRootedText = 0x5744392Eu;          // plain
inline constexpr std::uint32_t kKilledBackstabText = 0x688D658Bu;  // "%attacker", "%attacked"
inline constexpr std::uint32_t kKilledText = 0x11E88857u;
inline constexpr std::uint32_t kHeavyHitBackstabText = 0x9CD2407Fu;
inline constexpr std::uint32_t kHeavyHitText = 0xD6A73C37u;
inline constexpr std::uint32_t kHitBackstabText = 0xEE642A8Cu;
inline constexpr std::uint32_t kHitText = 0x8595BCAAu;
inline constexpr std::uint32_t kSelfText = 0xD32D18C3u;            // "himself"
inline constexpr std::uint32_t kPoisonedText = 0x6709DC35u;        // %s
inline constexpr std::uint32_t kInstrumentFailedText = 0x410E16C4u;

// --- sounds ------------------------------------------------------------------------
inline constexpr std::uint32_t kMissSound = 0xC222A5E0u;
inline constexpr std::uint32_t kRangedHitSound = 0xB1F6E289u;
inline constexpr std::uint32_t kMeleeHitSound = 0x79CE7508u;
inline constexpr std::uint32_t kShockSound = 0x31712F9Cu;
inline constexpr std::uint32_t kColdSound = 0xD6214918u;
inline constexpr std::uint32_t kFireSound = 0x8778CC82u;
inline constexpr std::uint32_t kShotSound = 0xA869890Cu;
inline constexpr std::uint32_t kLightningAnimation = crc32("Lightning");
static_assert(kLightningAnimation == 0x03B82433u);

// --- special base items --------------------------------------------------------------
inline constexpr std::uint32_t kSureHitBase = 0xB3CF4AE0u;        // never misses
inline constexpr std::uint32_t kLuckyStrikeBase = 0x9D1F8558u;    // one blow in ten deals four times
inline constexpr std::uint32_t kOrcBaneBase = 0xA88D935Bu;        // three times against orcs
inline constexpr std::uint32_t kElementalBase = 0xD193E701u;      // shock, cold and fire
inline constexpr std::uint32_t kFireBladeBase = 0x8399EC60u;
inline constexpr std::uint32_t kWebWeaponBase = 0x1788F985u;
inline constexpr std::uint32_t kVenomFangBase = 0x396AFCA9u;      // poison 3 and paralysis
inline constexpr std::uint32_t kDreadBladeBase = 0x5289BD31u;     // poison, panic, weakness, drain
inline constexpr std::uint32_t kWitherBase = 0xAB47059Au;         // weakness and drain
inline constexpr std::uint32_t kDrainBases[2] = {0xDE373A3Cu, 0xE0752BEAu};
inline constexpr std::uint32_t kDeathBladeBase = 0xBAE72A52u;
inline constexpr std::uint32_t kRootWeaponBase = 0x96CB1A61u;
inline constexpr std::uint32_t kPrismaticBase = 0x0565138Du;
inline constexpr std::uint32_t kSummoningBase = 0x711AFD4Fu;
inline constexpr std::int32_t kSummonedCreatureType = 80;
inline constexpr std::uint32_t kLuckyBootsBase = 0x93AA3641u;     // more experience

// --- attributes, materials and tags ---------------------------------------------------
inline constexpr std::uint32_t kSlayingPreAttributes[2] = {0xE0FB1ADEu, 0xDCFECEE0u};  // demons and undead
inline constexpr std::uint32_t kShockPreAttribute = 0xA26BABA3u;
inline constexpr std::uint32_t kColdPreAttribute = 0xE7039EA1u;
inline constexpr std::uint32_t kFirePreAttribute = 0xC7316342u;
inline constexpr std::uint32_t kInfernoPreAttribute = 0xBC9BDCC5u;  // a FireHit2 blade
inline constexpr std::uint32_t kPoisonPreAttribute = 0x165CD012u;   // poison 3
inline constexpr std::uint32_t kVenomPreAttribute = 0x2D1BDCE7u;    // poison 7
inline constexpr std::uint32_t kCharmPostAttribute = 0xC43C6460u;
inline constexpr std::uint32_t kPanicPostAttribute = 0x6D42CBD3u;
inline constexpr std::uint32_t kWeaknessPostAttribute = 0xFC09C7A6u;
inline constexpr std::uint32_t kParalysisPostAttribute = 0x8431CE85u;
inline constexpr std::uint32_t kDrainPostAttribute = 0xA8844950u;
inline constexpr std::uint32_t kEnchantedTag = 0x812CFCCDu;  // counts as enchanted

// --- character properties --------------------------------------------------------------
inline constexpr std::uint32_t kSpecialAttackProperty = 0xD5142125u;  // attacks go to "specialAttack"
inline constexpr std::uint32_t kMissMarkProperty = 0x045A60EFu;       // 1 after a miss, 0 after a hit
inline constexpr std::uint32_t kLastHitDealtProperty = 0xA56D08CAu;
inline constexpr std::uint32_t kHeavyHitProperty = 0x1948F4FAu;
inline constexpr std::uint32_t kSwingIndexProperty = 0xFC392232u;
inline constexpr std::uint32_t kSwingCountProperty = 0x0671979Bu;
inline constexpr std::uint32_t kUnarmedPoisonProperty = 0xE639EB64u;

// --- effects ------------------------------------------------------------------------
inline constexpr std::uint32_t kStunEffect = 0xE5355085u;
inline constexpr std::uint32_t kConfusionEffect = 0x4A28E9D1u;
inline constexpr std::uint32_t kDiseaseEffect = 0x8DC7E1D6u;
inline constexpr std::uint32_t kPanicEffect = 0x5F66AE96u;
inline constexpr std::uint32_t kWebKind = 0x58CBE736u;

// --- special powers ------------------------------------------------------------------
inline constexpr std::int32_t kPowerAttackTwice = 0;
inline constexpr std::int32_t kPowerCanNotStun = 1;
inline constexpr std::int32_t kPowerFireHit2 = 3;
inline constexpr std::int32_t kPowerCanStumble = 5;
inline constexpr std::int32_t kPowerFlying = 9;
inline constexpr std::int32_t kPowerNeglectAimedHits = 11;
inline constexpr std::int32_t kPowerImmaterial = 16;
inline constexpr std::int32_t kPowerOnlyEnchantedHarms = 17;
inline constexpr std::int32_t kPowerEnchantedWeaponless = 18;
inline constexpr std::int32_t kPowerWeaponlessDisease = 20;
inline constexpr std::int32_t kPowerScary = 21;
inline constexpr std::int32_t kPowerCharmWhenAttacks = 23;
inline constexpr std::int32_t kPowerNoVitalOrgans = 24;
inline constexpr std::int32_t kPowerLowProjectileDamage = 26;
inline constexpr std::int32_t kPowerStunningAttack = 27;
inline constexpr std::int32_t kPowerImmovable = 31;
inline constexpr std::int32_t kPowerFireHit1 = 32;
inline constexpr std::int32_t kPowerHiForce = 37;
inline constexpr std::int32_t kPowerVeryHiForce = 38;
inline constexpr std::int32_t kPowerSpider = 40;
inline constexpr std::int32_t kPowerSensesTargets = 48;
inline constexpr std::int32_t kPowerHasNoEyes = 49;
inline constexpr std::int32_t kPowerIceHit1 = 51;
inline constexpr std::int32_t kPowerIceHit2 = 52;
inline constexpr std::int32_t kPowerShockHit1 = 53;
inline constexpr std::int32_t kPowerShockHit2 = 54;

// Races the slaying items look at.
inline constexpr std::int32_t kRaceDemon = 11;
inline constexpr std::int32_t kRaceUndead = 12;

// The block a fighter stands badly on (ice).
inline constexpr std::int32_t kIceBlock = 191;

}  // namespace drav::attackid
