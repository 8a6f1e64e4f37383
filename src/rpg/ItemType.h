#pragma once
// Item categories, item status bits, item actions and weapon kinds: the small
// numbered vocabularies of items, with the names data files use for them.
#include <cstdint>
#include <string>
#include <string_view>

namespace drav {

// The category of an item. The names are what data files write; value 18 is named
// by its own digits and 0 by the empty text.
enum ItemType : std::int32_t {
    kItemTypeNone = 0,
    kItemTypeAmulet = 1,
    kItemTypeCloak = 2,
    kItemTypeArmour = 3,
    kItemTypeWeapon = 4,
    kItemTypeShield = 5,
    kItemTypeRing = 6,
    kItemTypeGauntlets = 7,
    kItemTypeBoots = 8,
    kItemTypeHelmet = 9,
    kItemTypeArrows = 10,
    kItemTypeBolts = 11,
    kItemTypePotion = 12,
    kItemTypeScroll = 13,
    kItemTypeBook = 14,
    kItemTypeGeneric = 15,
    kItemTypeWand = 16,
    kItemTypeHerb = 17,
    kItemType18 = 18,
    kItemTypeGem = 19,
    kItemTypeKey = 20,
    kItemTypeInstrument = 21,
    kItemTypeLockpicks = 22,
    kItemTypeElixir = 23,
    kItemTypeIdol = 24,
    kItemTypeMushroom = 25,
    kItemTypeMoney = 26,
    kItemTypeDarts = 27,
    kItemTypeFood = 28,
    kItemTypeJewelry = 29,
};
inline constexpr int kItemTypeCount = 30;

// The value whose name equals the text exactly; 0 for any other text.
std::int32_t itemTypeByName(std::string_view name);
// True when the text is one of the thirty names (the empty text names type 0).
bool isItemTypeName(std::string_view name);
// The name of a type value; the empty text for a value outside 0..29.
std::string itemTypeName(std::int32_t type);

// Bit numbers in an item's status set. Bit 7 has no name: it marks a container item.
enum ItemStatus : int {
    kStatusBroken = 0,
    kStatusFireWeapon = 1,
    kStatusIceWeapon = 2,
    kStatusShockWeapon = 3,
    kStatusPoison = 4,
    kStatusEnchantWeapon = 5,
    kStatusFromLevelEnemy = 6,
    kStatusContainer = 7,
};
// The bit of one of the seven status names; 0 (Broken) for any other text.
int itemStatusByName(std::string_view name);
bool isItemStatusName(std::string_view name);

// What can be done with an item ("PossibleActions" in the item table).
enum ItemAction : int { kActionEat = 0, kActionZap = 1, kActionDrink = 2, kActionRead = 3, kActionUse = 4 };
// The action of a name; -1 for a text that names none.
int itemActionByName(std::string_view name);

// Kinds of weapons ("WeaponData.Type"); 8 has no name and means no weapon.
enum WeaponKind : std::int32_t {
    kWeaponSword = 0,
    kWeaponAxe = 1,
    kWeapon2hSword = 2,
    kWeapon2hAxe = 3,
    kWeaponMace = 4,
    kWeaponBow = 5,
    kWeaponCrossbow = 6,
    kWeaponStaff = 7,
    kWeaponNone = 8,
    kWeaponPolearm = 9,
    kWeaponDagger = 10,
    kWeaponBlowpipe = 11,
};

}  // namespace drav
