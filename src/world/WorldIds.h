#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// Content ids that the exploration rules recognise by role: display texts of the
// string table, sound banks, fixed block ids and creature types. Where the game fixes
// a number, the sample world carries a readable name forged to hash to it; the other
// texts are keyed by the CRC-32 of their own names.
#include <cstdint>

#include "core/Crc32.h"

namespace drav {

// ---------------------------------------------------------------------------
// Fixed block ids and creature types.

inline constexpr std::int32_t kWaterBlock = 14;
inline constexpr std::int32_t kVoidBlock = 17;  // a cell holding it counts as outside the level
// Doors drawn as coffins (their open forms are the next ids).
inline constexpr std::int32_t kCoffinDoorBlocks[2] = {461, 463};
inline constexpr std::int32_t kOpenCoffinDoorBlocks[2] = {462, 464};
// Signs and inscriptions; 373 is an inscription ("The text reads: ").
inline constexpr std::int32_t kSignBlocks[6] = {86, 99, 105, 373, 742, 743};
inline constexpr std::int32_t kInscriptionBlock = 373;
inline constexpr std::int32_t kMimicCreatureType = 90;

// Block "Tag" values.
inline constexpr std::int16_t kTagClosedDoor = 1;
inline constexpr std::int16_t kTagOpenDoor = 2;
inline constexpr std::int16_t kTagLockedDoor = 3;
inline constexpr std::int16_t kTagSecretDoor = 4;
inline constexpr std::int16_t kTagLockedChest = 7;
inline constexpr std::int16_t kTagClosedChest = 8;
inline constexpr std::int16_t kTagOpenChest = 9;
inline constexpr std::int16_t kTagClosedCoffin = 11;
inline constexpr std::int16_t kTagOpenCoffin = 12;

// Party flags (entries of the party's quest data) kept by the exploration rules.
// 1 after a step to the left, 0 after a step to the right; the map mirrors the
// party's picture by it.
// (The map view reads the same flag by the same name.)
inline constexpr std::int32_t kPartyFacingFlag = static_cast<std::int32_t>(crc32("PartyFacesLeft"));
// How many hunts the party made (each seeds its own hunt).
inline constexpr std::int32_t kHuntCounterFlag = static_cast<std::int32_t>(crc32("PartyHuntCounter") & 0x7FFFFFFFu);

// ---------------------------------------------------------------------------
// Sound banks.

// The door sample played when a door, chest or coffin opens.
inline constexpr const char* kDoorOpenSoundName = "DoorSample_LnKoljIk";
inline constexpr std::uint32_t kDoorOpenSound = 0xB5189868u;
static_assert(crc32(kDoorOpenSoundName) == kDoorOpenSound);
// The sound of a door, chest or coffin being closed.
inline constexpr std::uint32_t kDoorCloseSound = crc32("DoorClose");

// Kicking: a door, chest or coffin bursts open; a door, mimic or chest resists;
// nothing comes of it; a soft heap goes splatch; something fragile breaks.
inline constexpr std::uint32_t kKickSound = crc32("Kick");
inline constexpr std::uint32_t kKickResistSound = crc32("KickResist");
inline constexpr std::uint32_t kChestResistSound = crc32("ChestResist");
inline constexpr std::uint32_t kKickNoResultSound = crc32("KickNoResult");
inline constexpr std::uint32_t kSplatchSound = crc32("Splatch");
inline constexpr std::uint32_t kGlassSound = crc32("GlassBreak");

// ---------------------------------------------------------------------------
// Display texts of the string table.

// A ground-item announcement when the party steps on a cell: one to four item
// names (printf-style "%s" each), or five and more without names.
inline constexpr std::uint32_t kItemsHereTexts[5] = {
    crc32("STEP_ITEMS_HERE_1"), crc32("STEP_ITEMS_HERE_2"), crc32("STEP_ITEMS_HERE_3"),
    crc32("STEP_ITEMS_HERE_4"), crc32("STEP_ITEMS_HERE_MANY")};
// The look command: nothing on the ground, and the start of the list of items.
inline constexpr std::uint32_t kNothingOnTheGroundText = crc32("LOOK_NOTHING_HERE");
inline constexpr std::uint32_t kItemsHereIntroText = crc32("LOOK_ITEMS_HERE");
// A friendly group of several members, or a single person ("%s"), stands in the way.
inline constexpr std::uint32_t kGroupInTheWayText = crc32("BUMP_GROUP_IN_THE_WAY");
inline constexpr std::uint32_t kPersonInTheWayText = crc32("BUMP_PERSON_IN_THE_WAY");
// The close command finds nothing to close.
inline constexpr std::uint32_t kNothingToCloseText = crc32("CLOSE_NOTHING_THERE");
// Eating: nobody carries food.
inline constexpr std::uint32_t kNoFoodText = crc32("EAT_NO_FOOD");
// Opening finds the door, or the chest, locked.
inline constexpr const char* kDoorIsLockedTextName = "OPEN_DOOR_LOCKED_hnNHjhNg";
inline constexpr std::uint32_t kDoorIsLockedText = 0x0AFA882Bu;
static_assert(crc32(kDoorIsLockedTextName) == kDoorIsLockedText);
inline constexpr const char* kChestIsLockedTextName = "OPEN_CHEST_LOCKED_mmNIlJIj";
inline constexpr std::uint32_t kChestIsLockedText = 0xCCF62044u;
static_assert(crc32(kChestIsLockedTextName) == kChestIsLockedText);

// Hunting: too burdened ("%s"), not in the wilderness, a dead hunter ("%s"), an
// empty-handed hunt ("%s"), a catch ("%s" the hunter, "%s" the meat).
inline constexpr std::uint32_t kHuntTooBurdenedText = crc32("HUNT_TOO_BURDENED");
inline constexpr std::uint32_t kHuntNeedsWildernessText = crc32("HUNT_NEEDS_WILDERNESS");
inline constexpr std::uint32_t kHuntDeadHunterText = crc32("HUNT_DEAD_HUNTER");
inline constexpr std::uint32_t kHuntEmptyHandedText = crc32("HUNT_EMPTY_HANDED");
inline constexpr std::uint32_t kHuntSuccessText = crc32("HUNT_SUCCESS");
// Town rules: nobody on the cell to rob or to attack; a caught thief ("%name" the
// group, "%text" what it says).
inline constexpr std::uint32_t kNobodyToRobText = crc32("PICKPOCKET_NOBODY_THERE");
inline constexpr std::uint32_t kNobodyToAttackText = crc32("ATTACK_NOBODY_THERE");
inline constexpr std::uint32_t kThiefDetectedText = crc32("PICKPOCKET_DETECTED");

// Character properties of an entity template that mark townspeople (value 1). The
// citizen mark is the one the entity files and the guards' script functions use.
inline constexpr std::uint32_t kCitizenMark = 0x8EDF56B5u;
inline constexpr std::uint32_t kWatchMark = crc32("IsTownWatch");

// The special powers of characters that can talk, and of those that never eat.
inline constexpr std::int32_t kPowerCanTalk = 47;
inline constexpr std::int32_t kPowerCanNotEat = 28;

}  // namespace drav
