#pragma once
// Ids the start and the end of a battle know by number: character properties read
// when the sides are placed, the effects a battle leaves behind on the party, and
// the special powers that decide where a creature stands and what it carries.
#include <cstdint>

#include "core/Crc32.h"

namespace drav::startid {

// Character properties.
inline constexpr std::uint32_t kArenaMemberProperty = 0xC7A79D59u;    // fights in the arena
inline constexpr std::uint32_t kWantedDistanceProperty = 0x3BBD7834u; // a creature's favourite distance from the party
inline constexpr std::uint32_t kAlphaProperty = 0xF4FCC0B1u;          // a spawned creature's opacity

// Special powers.
inline constexpr std::int32_t kPowerWaterBreathing = 4;
inline constexpr std::int32_t kPowerRichLoot = 10;  // carries three to five generated items
inline constexpr std::int32_t kPowerNeverLeaveItems = 13;
inline constexpr std::int32_t kPowerSwimming = 15;
inline constexpr std::int32_t kPowerImmaterial = 16;
inline constexpr std::int32_t kSwimmingSkill = 3;

// Effects that last only as long as a battle; the end of one removes them.
inline constexpr std::uint32_t kConfusionEffect = 0x4A28E9D1u;
inline constexpr std::uint32_t kStunEffect = 0xE5355085u;
inline constexpr std::uint32_t kPanicEffect = 0x5F66AE96u;
inline constexpr std::uint32_t kBattleOnlyEffects[] = {
    crc32("Confuse Monster"), kConfusionEffect,      kStunEffect,        crc32("Stun Monster"),
    crc32("Slow Monster"),    crc32("Weakness"),     kPanicEffect,       crc32("Roots"),
    crc32("Frozen Legs"),     crc32("Blindness"),    crc32("Charm"),     crc32("Paralysis"),
    crc32("Sleep"),           crc32("Blind Rage"),   crc32("Reality Ripple"), crc32("Slime Breath"),
    crc32("Blur Vision"),     crc32("Repel Undead"), crc32("Invisibility"),
};

// The level script's hook after a battle.
inline constexpr const char* kBattleFinishedHook = "onBattleFinished";
// The script of hired characters in battle.
inline constexpr const char* kMercenaryScript = "Scripts/Creatures/Mercenary.lua";

}  // namespace drav::startid
