/*
 * Turns item type, status bit and action names into their numbers with a linear search over fixed
 * name tables, where each table's index is the value it names. Every comparison is exact and
 * case-sensitive. A miss gives a fallback that differs per vocabulary: 0 for types, Broken for
 * status bits and -1 for actions.
 */
#include "rpg/ItemType.h"

#include <array>

namespace drav {

namespace {

// Index i holds the name of type i, so entries must stay in enum order with exactly kItemTypeCount
// of them. The empty entry at 0 means the empty text and an unknown text both map to type 0.
constexpr std::array<std::string_view, kItemTypeCount> kTypeNames = {
    "",      "Amulet", "Cloak",  "Armour", "Weapon", "Shield",    "Ring",      "Gauntlets", "Boots",    "Helmet",
    "Arrows", "Bolts", "Potion", "Scroll", "Book",   "Generic",   "Wand",      "Herb",      "18",       "Gem",
    "Key",    "Instrument", "Lockpicks", "Elixir", "Idol", "Mushroom", "Money", "Darts", "Food", "Jewelry",
};

// Only bits 0..6 are named here, so no text ever maps to the container bit 7.
constexpr std::array<std::string_view, 7> kStatusNames = {
    "Broken", "FireWeapon", "IceWeapon", "ShockWeapon", "Poison", "EnchantWeapon", "FromLevelEnemy",
};

constexpr std::array<std::string_view, 5> kActionNames = {"Eat", "Zap", "Drink", "Read", "Use"};

}  // namespace

// A miss returns 0, the same value as the empty name, so a caller that must tell "none" from
// "unknown" checks isItemTypeName first.
std::int32_t itemTypeByName(std::string_view name) {
    for (std::size_t i = 0; i < kTypeNames.size(); ++i)
        if (kTypeNames[i] == name) return static_cast<std::int32_t>(i);
    return 0;
}

bool isItemTypeName(std::string_view name) {
    for (auto n : kTypeNames)
        if (n == name) return true;
    return false;
}

std::string itemTypeName(std::int32_t type) {
    if (type < 0 || type >= kItemTypeCount) return {};
    return std::string(kTypeNames[static_cast<std::size_t>(type)]);
}

int itemStatusByName(std::string_view name) {
    for (std::size_t i = 0; i < kStatusNames.size(); ++i)
        if (kStatusNames[i] == name) return static_cast<int>(i);
    return kStatusBroken;
}

bool isItemStatusName(std::string_view name) {
    for (auto n : kStatusNames)
        if (n == name) return true;
    return false;
}

// Unlike the other two lookups, a miss here is -1 and not a valid value.
int itemActionByName(std::string_view name) {
    for (std::size_t i = 0; i < kActionNames.size(); ++i)
        if (kActionNames[i] == name) return static_cast<int>(i);
    return -1;
}

}  // namespace drav
