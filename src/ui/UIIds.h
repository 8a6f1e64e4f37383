#pragma once
// Layer: engine (core, script, render, fx, ui). Includes only engine folders.
//
// Name ids of the display texts and images the interface widgets use.
#include <cstdint>

#include "core/Crc32.h"

namespace drav {

// The value texts of an on/off option in the options list.
inline constexpr std::uint32_t kOptionOnText = crc32("OPTIONS_ON");
inline constexpr std::uint32_t kOptionOffText = crc32("OPTIONS_OFF");

// The menu header's money label: one integer.
inline constexpr std::uint32_t kHeaderMoneyText = crc32("MENU_HEADER_MONEY");

// The sprite a sprite image shows after setWhiteSprite.
inline constexpr const char* kWhiteSpriteName = "Misc1/White32x32";

// The map view. The party's picture faces right unless this quest-data entry of the
// party is non-zero (a step to the left sets it, a step to the right clears it).
inline constexpr std::int32_t kPartyFacesLeftFlag = std::int32_t(crc32("PartyFacesLeft"));
// An entity template's property that makes its group's map picture see-through (an
// alpha from 1 to 255).
inline constexpr std::uint32_t kMapAlphaProperty = crc32("MapAlpha");
// The rings drawn round a wading party's legs, and the fog over unseen cells.
inline constexpr const char* kWadingSpriteName = "Misc1/Wading";
inline constexpr const char* kFogSpriteName = "Fog/Fog1";
// The special power of flying, and the effect of levitation: both keep a party out
// of the water.
inline constexpr std::int32_t kFlyingPower = 9;
inline constexpr std::uint32_t kLevitationEffect = crc32("Levitation");

}  // namespace drav
