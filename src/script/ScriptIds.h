#pragma once
// Layer: engine (core, script, render, fx, ui). Includes only engine folders.
//
// Name ids the script host needs: the on-demand interfaces a script can request with
// loadInterface. Only the ids are fixed; a script names an interface by any name whose
// CRC-32 is the id.
#include <cstdint>

namespace drav::lua {

inline constexpr std::uint32_t kPartyCharacterInterface = 0x485461E4u;
inline constexpr std::uint32_t kPoisonResistanceInterface = 0x10309E50u;
inline constexpr std::uint32_t kItemNameColoringInterface = 0xD3C99171u;
inline constexpr std::uint32_t kNpcAlignmentInterface = 0x94F787B3u;

}  // namespace drav::lua
