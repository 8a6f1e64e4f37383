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

// ---------------------------------------------------------------------------------
// Entries the item queries and the item generator recognise by role.

namespace drav {

// A blow never harms an item of this material, nor equipment whose base carries the tag.
inline constexpr std::uint32_t kUndamageableMaterial = crc32("Adamant");
inline constexpr std::uint32_t kUndamageableTag = crc32("Unbreakable");
// Weapons with this tag stun.
inline constexpr std::uint32_t kStunningAttackTag = crc32("Stunning Attack");

// Base items that always need both hands, whatever their weapon kind.
inline constexpr std::uint32_t kMaulBase = 0x17635E2Bu;
static_assert(crc32("Maul") == kMaulBase);
inline constexpr const char* kTwoHandedBaseNames[2] = {"Bardiche", "Halberd"};
inline constexpr std::uint32_t kTwoHandedBases[2] = {0x95409967u, 0xFD072AA5u};
static_assert(crc32(kTwoHandedBaseNames[0]) == kTwoHandedBases[0]);
static_assert(crc32(kTwoHandedBaseNames[1]) == kTwoHandedBases[1]);

// Post-attributes that strengthen the wearer's spells of one element.
inline constexpr std::uint32_t kFireSpellPostAttribute = crc32("of flames");
inline constexpr std::uint32_t kIceSpellPostAttribute = crc32("of frost");
inline constexpr std::uint32_t kShockSpellPostAttribute = crc32("of sparks");
// Post-attributes that add 3 to armour class and to defensive bonus.
inline constexpr std::uint32_t kArmourClassPostAttribute = crc32("of warding");
inline constexpr std::uint32_t kDefensiveBonusPostAttribute = crc32("of evasion");
// Pre-attributes that multiply armour class by 5/2 and by 3/2, and the one that keeps
// the defensive bonus from going below 0.
inline constexpr std::uint32_t kArmourFiveHalvesPreAttribute = crc32("Reinforced");
inline constexpr std::uint32_t kArmourThreeHalvesPreAttribute = crc32("Padded");
inline constexpr std::uint32_t kNonNegativeDefencePreAttribute = crc32("Blessed");

// What a forced unique gives once every unique it could give has been found.
inline constexpr const char* kUniqueFallbackName = "Faded keepsake";
inline constexpr std::uint32_t kUniqueFallbackBase = crc32("Faded keepsake");

}  // namespace drav
