#pragma once
// Content ids that the rules of characters and items recognise by role. Each is the
// CRC-32 of a name that only the data files hold; where the rules fix the number, the
// sample world carries a forged readable name that hashes to it.
#include <cstdint>

#include "core/Crc32.h"

namespace drav {

// The generic placeholder base item: counts as no item, is named "" and stands for
// world containers dropped as one item.
inline constexpr const char* kGenericPlaceholderName = "Heap of belongings lIOILJlb";
inline constexpr std::uint32_t kGenericPlaceholderBase = 0x78146A41u;
static_assert(crc32(kGenericPlaceholderName) == kGenericPlaceholderBase);

// What a text that names no item becomes.
inline constexpr const char* kFallbackItemName = "Odd trinket";
inline constexpr std::uint32_t kFallbackItemBase = crc32("Odd trinket");

// The three base items whose names are shown in green (the quest items of the moor).
inline constexpr const char* kGreenItemNames[3] = {"Warden's seal", "Moonstone key", "Heart of the moor"};
inline constexpr std::uint32_t kGreenItemBases[3] = {crc32("Warden's seal"), crc32("Moonstone key"),
                                                     crc32("Heart of the moor")};

// The appearance word of an unidentified item that was given none of its own.
inline constexpr const char* kDefaultAppearanceText = "Unfamiliar";
inline constexpr std::uint32_t kDefaultAppearance = crc32("Unfamiliar");

// Base items the item rules make by name.
inline constexpr std::uint32_t kPotionBase = crc32("Potion");
inline constexpr std::uint32_t kScrollBase = crc32("Scroll");

}  // namespace drav
