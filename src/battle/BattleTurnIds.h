#pragma once
// Ids the turn cycle, the battle actions and movement know by number: texts,
// effects, properties, items and sounds.
#include <cstdint>

#include "core/Crc32.h"

namespace drav::turnid {

// Texts (string table, one %s for a name unless said otherwise).
inline constexpr std::uint32_t kVictoryText = 0x15571B80u;       // no name
// The end of a fight won because the last enemies ran: "beaten" would be untrue.
inline constexpr std::uint32_t kEnemiesFledText = crc32("BATTLE_ENEMIES_FLED");  // no name
// The end of a fight lost because the party's last fighters ran: said so, or the
// screen would close on the fallen without a word.
inline constexpr std::uint32_t kPartyFledText = crc32("BATTLE_PARTY_FLED");  // no name
// Move points that go without the player asking: each says why (one %s, the name).
inline constexpr std::uint32_t kStepBlockedText = crc32("BATTLE_STEP_BLOCKED");
inline constexpr std::uint32_t kNoMovesLeftText = crc32("BATTLE_NO_MOVES_LEFT");
inline constexpr std::uint32_t kWadingCostText = crc32("BATTLE_WADING_COSTS_TWO");
inline constexpr std::uint32_t kCannotActText = crc32("BATTLE_CANNOT_ACT");
inline constexpr std::uint32_t kWokeUpText = 0xBE4EB8CDu;
inline constexpr std::uint32_t kBledToDeathText = 0x612704BDu;
inline constexpr std::uint32_t kAcidText = 0x25E4B942u;
inline constexpr std::uint32_t kAcidLosesMovesText = 0x5370E4D5u;
inline constexpr std::uint32_t kPanicLosesMovesText = 0x0562543Cu;
inline constexpr std::uint32_t kBreaksRootsText = 0xCB5DA764u;   // no name
inline constexpr std::uint32_t kHeldByRootsText = 0x10CF232Du;
inline constexpr std::uint32_t kTooHeavyToThrowText = 0xABB66A05u;
inline constexpr std::uint32_t kMissesEveryoneText = 0x4D764653u;
inline constexpr std::uint32_t kLeavesFieldText = 0xF7BFE837u;
inline constexpr std::uint32_t kDrownsText = 0x517A2B3Fu;
inline constexpr std::uint32_t kWakePrompt = 0x1F01557Du;
inline constexpr std::uint32_t kSleepsOnText = 0x119746BDu;
inline constexpr std::uint32_t kNotAsleepText = 0x020FDF0Bu;
inline constexpr std::uint32_t kCannotMeleeWithRangedText = 0xBCA6C5CEu;
inline constexpr std::uint32_t kAttackPrompt = 0x539B8DB2u;
inline constexpr std::uint32_t kNobodyThereText = 0xC4B8A794u;  // no name

// Character effects.
inline constexpr std::uint32_t kFrozenLegsEffect = crc32("Frozen Legs");
inline constexpr std::uint32_t kSlimeBreathEffect = crc32("Slime Breath");
inline constexpr std::uint32_t kRootsEffect = crc32("Roots");
inline constexpr std::uint32_t kCharmEffect = crc32("Charm");
inline constexpr std::uint32_t kPanicEffect = crc32("Panic");
static_assert(kPanicEffect == 0x5F66AE96u);

// Character properties and variables.
inline constexpr std::uint32_t kInitiativePoolProperty = 0x84B9E801u;
inline constexpr std::uint32_t kPlayerControlsAllyProperty = 0x4A990937u;
inline constexpr std::uint32_t kTurnVariable = 0xB48DED59u;  // cleared at every turn start

// Items, post-attributes and sounds.
inline constexpr std::uint32_t kBlindRageWeaponBase = 0x61858345u;
inline constexpr std::uint32_t kReturningPostAttribute = 0xE4FC3699u;
inline constexpr std::uint32_t kReturningWeaponBase = 0xB3CF4AE0u;
inline constexpr std::uint32_t kExplodingWeaponBase = 0xA041182Eu;
inline constexpr std::uint32_t kStormWeaponBase = 0x89EAA322u;
inline constexpr std::uint32_t kThrowSound = 0x40DCEF5Cu;

// Special powers.
inline constexpr std::int32_t kPowerWaterBreathing = 4;
inline constexpr std::int32_t kPowerImmuneToAcidicSlime = 22;

inline constexpr std::int32_t kSwimmingSkill = 3;
inline constexpr std::int32_t kStrength = 0;  // attribute index

}  // namespace drav::turnid
