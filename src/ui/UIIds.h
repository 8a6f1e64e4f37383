#pragma once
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

}  // namespace drav
