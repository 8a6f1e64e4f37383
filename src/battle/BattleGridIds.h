#pragma once
// Ids the battle grid, its field effects, the fighters and battle vision know by
// number: effect kinds, character effects and properties, sprites and texts. The
// sample world gives each numeric-only id a readable name (content/ForgedNames.txt).
#include <cstdint>

#include "core/Crc32.h"

namespace drav::gridid {

// Block ids with a fixed meaning on the battle grid.
inline constexpr std::int32_t kWaterBlock = 14;
inline constexpr std::int32_t kClosingRockBlock = 17;  // closes the field: never free, never passable
inline constexpr std::int32_t kNoPlacementBlock = 36;  // never a placement or loot cell
inline constexpr std::int32_t kIceBlock = 191;
inline constexpr std::int32_t kLavaBlock = 221;

// Levels with a rule of their own.
inline constexpr std::int32_t kFireOnWaterLevel = 115;  // webs and fire may lie on water there
inline constexpr std::int32_t kSwimmersAshoreLevel = 116;  // swimmers may leave the water there

// Field-effect kinds.
inline constexpr std::uint32_t kWallKind = 4;
inline constexpr std::uint32_t kPetrifiedBodyKind = 5;
inline constexpr std::uint32_t kWebKind = 0x58CBE736u;
inline constexpr std::uint32_t kFireKind = crc32("Fire");
inline constexpr std::uint32_t kPoisonCloudKind = crc32("Poison Cloud");
inline constexpr std::uint32_t kFlareKind = crc32("Flare");
inline constexpr std::uint32_t kGreaterFlareKind = crc32("Greater Flare");
inline constexpr std::uint32_t kImprisonKind = crc32("Imprison");
inline constexpr std::uint32_t kFrozenBodyKind = 0x0949E6AFu;
static_assert(kFireKind == 0xF8ECA6F1u && kPoisonCloudKind == 0x800F6063u);
static_assert(kFlareKind == 0x09A53DFBu && kGreaterFlareKind == 0x9EC5A9FAu && kImprisonKind == 0x6957C053u);

// Sprites of the field effects (numbered sprites of the battle sheet).
inline constexpr std::uint32_t kWebSprite = 0xE34575D1u;
inline constexpr std::uint32_t kWallSprite = 0x0ED67287u;
inline constexpr std::uint32_t kWallSpriteOdd = 0x97DF233Du;  // walls with an odd id
inline constexpr std::uint32_t kFireSprite = 0xB59006A2u;

// Character effects read by the grid, the fighters and vision.
inline constexpr std::uint32_t kLightEffect = crc32("Light");
inline constexpr std::uint32_t kDivineLightEffect = crc32("Divine Light");
inline constexpr std::uint32_t kBlindnessEffect = crc32("Blindness");
inline constexpr std::uint32_t kRealityRippleEffect = crc32("Reality Ripple");
inline constexpr std::uint32_t kInvisibilityEffect = crc32("Invisibility");
inline constexpr std::uint32_t kDetectInvisibleEffect = crc32("Detect Invisible");
inline constexpr std::uint32_t kAuralPerceptionEffect = crc32("Aural Perception");
inline constexpr std::uint32_t kLevitationEffect = crc32("Levitation");
inline constexpr std::uint32_t kHasteEffect = crc32("Haste");
inline constexpr std::uint32_t kBlindRageEffect = crc32("Blind Rage");
inline constexpr std::uint32_t kHallucinationEffect = crc32("Hallucination");
inline constexpr std::uint32_t kStunMonsterEffect = crc32("Stun Monster");
inline constexpr std::uint32_t kSleepEffect = crc32("Sleep");
inline constexpr std::uint32_t kParalysisEffect = crc32("Paralysis");
inline constexpr std::uint32_t kConfuseMonsterEffect = crc32("Confuse Monster");
inline constexpr std::uint32_t kManaShieldEffect = crc32("Mana Shield");
inline constexpr std::uint32_t kPetrifyEffect = crc32("Petrify");
inline constexpr std::uint32_t kPoisonEffect = crc32("Poison");
inline constexpr std::uint32_t kDiabolicAfterlifeEffect = crc32("Diabolic Afterlife");
inline constexpr std::uint32_t kStunEffect = 0xE5355085u;       // a critical hit's stun
inline constexpr std::uint32_t kConfusionEffect = 0x4A28E9D1u;  // a critical hit's confusion

// Character properties.
inline constexpr std::uint32_t kLightLevelProperty = 0xB45D1823u;    // strength of a Light effect
inline constexpr std::uint32_t kCorpseImageProperty = 0xF1A8BE56u;   // corpse image of a dead fighter
inline constexpr std::uint32_t kVisibleHeightProperty = 0x9085C0A2u; // height of the visible figure
inline constexpr std::uint32_t kFrozenProperty = 0x48BD6D04u;        // a death leaves a frozen body
inline constexpr std::uint32_t kBloodScaleProperty = crc32("BloodScale");   // size of a death's splash
inline constexpr std::uint32_t kBloodAmountProperty = crc32("BloodAmount"); // drops of a death's splash
inline constexpr std::uint32_t kAfterlifeSideProperty = 0x8CA1CFDCu;  // side of the creature a death summons
inline constexpr std::uint32_t kAfterlifeLevelProperty = 0xE60F196Eu; // its level

// Special powers.
inline constexpr std::int32_t kPowerAttackTwice = 0;
inline constexpr std::int32_t kPowerDoesNotBleed = 8;
inline constexpr std::int32_t kPowerFlying = 9;
inline constexpr std::int32_t kPowerNoNecromancy = 12;
inline constexpr std::int32_t kPowerSwimming = 15;
inline constexpr std::int32_t kPowerImmaterial = 16;
inline constexpr std::int32_t kPowerGolemPieces = 34;
inline constexpr std::int32_t kPowerSpider = 40;
inline constexpr std::int32_t kPowerSmallBlood = 42;  // splashes less blood
inline constexpr std::int32_t kPowerNoGore = 43;      // leaves no pieces of itself at death
inline constexpr std::int32_t kPowerSensesTargets = 48;

inline constexpr std::int32_t kGolemRace = 3;
inline constexpr std::int32_t kDexterity = 2;     // attribute index
inline constexpr std::int32_t kStealthSkill = 16;
inline constexpr std::int32_t kToughnessSkill = 31;

// Texts: a web torn, a fighter stuck in a web, a slip on ice, a fighter guarding.
inline constexpr std::uint32_t kWebTornText = 0x08DFB21Cu;
inline constexpr std::uint32_t kStuckInWebText = 0x3540391Du;
inline constexpr std::uint32_t kSlipsOnIceText = 0x4A671368u;
inline constexpr std::uint32_t kGuardsText = 0x2CB52F99u;
// The word for a fighter the viewer cannot see (plain, capitalised).
inline constexpr std::uint32_t kUnseenNameText = 0x4D182F14u;
inline constexpr std::uint32_t kUnseenNameCapitalText = 0xF593CF6Bu;
// What a hallucinating viewer calls others, by name form (plain, capitalised).
inline constexpr std::uint32_t kHallucinationNameTexts[3][2] = {
    {0x0D00D30Au, 0x880A6460u}, {0x1146B8D7u, 0xE0B28C40u}, {0x6A07A15Cu, 0x56A3C4C6u}};

}  // namespace drav::gridid
