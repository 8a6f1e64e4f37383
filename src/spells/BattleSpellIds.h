#pragma once
// Layer: rules. Ids of the battle spell rules known only as numbers (texts, sounds,
// sprites, properties); the sample world supplies a readable name hashing to each.
#include <cstdint>

#include "core/Crc32.h"
#include "rpg/RpgIds.h"  // the skill numbers

namespace drav::bspellid {

// Texts: "%s" is a fighter's name unless noted.
inline constexpr std::uint32_t kConfusedMishapText = 0x0b62456fu;
inline constexpr std::uint32_t kStunnedMishapText = 0x372e5372u;
inline constexpr std::uint32_t kGateLeavesText = 0x132fb903u;
inline constexpr std::uint32_t kConfusedText = 0x1341e0e3u;
inline constexpr std::uint32_t kResistsText = 0x28f6a12du;       // first "%s" replaced
inline constexpr std::uint32_t kCharmedText = 0x01bb3282u;       // first "%s" replaced
inline constexpr std::uint32_t kDrainLifeText = 0x6dfcd10cu;     // "%attacker", "%target"
inline constexpr std::uint32_t kDeathText = 0x69d63478u;         // "%target"
inline constexpr std::uint32_t kFrozenLegsText = 0xb804c96fu;
inline constexpr std::uint32_t kTurnUndeadImmuneText = 0x4c7d0dd3u;
inline constexpr std::uint32_t kWoundText = 0xe0da45b4u;
inline constexpr std::uint32_t kBloodBoilText = 0xbc1d146fu;
inline constexpr std::uint32_t kRootsText = 0x5744392eu;         // plain
inline constexpr std::uint32_t kImprisonText = 0xa40e731cu;
inline constexpr std::uint32_t kMassBlinkText = 0xceb034f3u;     // plain
inline constexpr std::uint32_t kSelfTeleportText = 0x1f237f1du;  // plain
inline constexpr std::uint32_t kTransferPrompt = 0x8131d9c9u;
inline constexpr std::uint32_t kTransferText = 0x90582d9eu;      // "%n1", "%n2"
inline constexpr std::uint32_t kRealityRippleText = 0xe5b1ec4du; // first "%s" replaced
inline constexpr std::uint32_t kApocalypseText = 0xbbfb490fu;    // plain
inline constexpr std::uint32_t kDivideText = 0xa665eda9u;
// A spell whose visual effect carries its rules, cast before that effect exists.
inline constexpr std::uint32_t kEffectMissingText = crc32("SPELL_BATTLE_EFFECT_MISSING");

// Sounds.
inline constexpr std::uint32_t kMissileSound = 0xaaa54332u;
inline constexpr std::uint32_t kClopSound = crc32("Clop");
inline constexpr std::uint32_t kApocalypseSound = crc32("ApocWave");
inline constexpr std::uint32_t kDivideSound = crc32("Divide");

// Imprison's cage sprite; Ball Lightning's creature type, its level property and
// the mark of a ball conjured by the player's side.
inline constexpr std::uint32_t kCageSprite = 0x13419ce5u;
inline constexpr std::int32_t kBallLightningType = 435;
inline constexpr std::uint32_t kBallLevelProperty = 0xe08781cdu;
inline constexpr std::uint32_t kPlayerBallVariable = 0x4a990937u;
inline constexpr std::uint32_t kProxyKillerVariable = crc32("ProxyKillerId");

// Blocks a spell lays: mud (Land To Mud), ice (Create Ice), water (Create Water).
inline constexpr std::int32_t kMudBlock = 431;
inline constexpr std::int32_t kIceBlock = 191;
inline constexpr std::int32_t kWaterBlock = 14;

// Races and special powers the spells test; the Mind Penetration skill.
inline constexpr std::int32_t kDemonRace = 11;
inline constexpr std::int32_t kUndeadRace = 12;
inline constexpr std::int32_t kPowerCanNotStun = 1;
inline constexpr std::int32_t kPowerCanNotGetConfused = 2;
inline constexpr std::int32_t kPowerDoesNotBleed = 8;
inline constexpr std::int32_t kPowerImmaterial = 16;
inline constexpr std::int32_t kPowerImmuneToTurnUndead = 41;
inline constexpr std::int32_t kMagicResistance = 2;

// Casting practice: the boots that add a quarter more.
inline constexpr std::uint32_t kPracticeBoots = 0x93aa3641u;

}  // namespace drav::bspellid
