#pragma once
// Layer: engine (core, script, render, fx, ui). Includes only engine folders.
//
// Ids of the texts and other content the application core names only by number.
// The sample world's Configs/Strings.json carries a readable key name for each that
// hashes to the id.
#include <cstdint>

namespace drav {

// The one-time hint the message log appends after the first message that asks for it.
inline constexpr std::uint32_t kOneTimeHintText = 0xF6493B41u;
// A battle message with one %s for a fighter's name: the fighter, choking on a poison
// cloud, loses all its moves.
inline constexpr std::uint32_t kPoisonCloudChokeText = 0x55CE10A1u;

}  // namespace drav
