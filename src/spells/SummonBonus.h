#pragma once
// The extra chance a caster has with a summoning spell: shamans call on spirits
// easily, and a summoner's totem carried in the backpack helps anyone.
#include <cstdint>

#include "core/Crc32.h"

namespace drav {

class Character;

// The summoner's totem: helps summoning while it lies in the caster's backpack.
inline constexpr const char* kSummonersTotemName = "Summoner's totem lhnKImNn";
inline constexpr std::uint32_t kSummonersTotemBase = 0x969C558Bu;
static_assert(crc32(kSummonersTotemName) == kSummonersTotemBase);

// Points added to the success numerator of a spell: 0 unless the spell summons; then
// 50 for a Shaman (80 with the totem), 0 for anyone else (30 with the totem). No
// caster gets 0.
std::int32_t summonChanceBonus(const Character* caster, std::uint32_t spellId);

}  // namespace drav
