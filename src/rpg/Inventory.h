#pragma once
// What one character carries: a backpack of items (empty entries allowed), ten
// equipment slots and three ammunition counters.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "rpg/Item.h"

namespace drav {

// The equipment slots; data files name them as written here, in this order.
enum EquipmentSlot : int {
    kSlotHead = 0,
    kSlotAmulet = 1,
    kSlotCloak = 2,
    kSlotBody = 3,
    kSlotRightHand = 4,
    kSlotLeftHand = 5,
    kSlotRightRing = 6,
    kSlotLeftRing = 7,
    kSlotGauntlets = 8,
    kSlotBoots = 9,
};
inline constexpr int kEquipmentSlotCount = 10;

// "Head", "Amulet", ... "Boots"; the empty text outside 0..9.
std::string_view equipmentSlotName(int slot);
// The slot of a name, compared exactly; none for another text.
std::optional<int> equipmentSlotByName(std::string_view name);

// The keys data files use for the counters and the backpack.
inline constexpr const char* kArrowsKey = "Arrows";
inline constexpr const char* kBoltsKey = "Bolts";
inline constexpr const char* kDartsKey = "Darts";
inline constexpr const char* kBackpackKey = "Backpack";

class Inventory {
public:
    std::vector<Item> backpack;
    std::array<Item, kEquipmentSlotCount> equipment;
    // Ammunition is counted here, not held as items.
    std::int32_t arrows = 0;
    std::int32_t bolts = 0;
    std::int32_t darts = 0;

    Inventory() = default;
    Inventory(const Inventory&) = default;
    Inventory& operator=(const Inventory& other);
    // Takes the backpack's storage (the source keeps an empty backpack); slots and
    // counters are copied.
    Inventory(Inventory&& other) noexcept;
    Inventory& operator=(Inventory&& other) noexcept;

    // Empties every backpack entry in place (the entries stay), every slot and the
    // counters.
    void clear();
    // Copies the item into the first empty backpack entry, or appends it. There is no
    // limit, so it always succeeds.
    bool addToBackpack(const Item& item);
    // Puts an item into a slot; what the slot held goes to the backpack.
    void equip(int slot, const Item& item);
    // Moves a slot's item to the backpack and leaves the slot empty.
    void unequip(int slot);
    // Temporary weapon enchantments wear off: slots 0 to 9, then the backpack.
    void ageItems(float elapsedSeconds);
    // The weight of the non-empty backpack items, then of the slot items; the counters
    // weigh nothing.
    float totalWeight() const;

    // Removes the empty items of a list, keeping the others in order.
    static void removeEmptyItems(std::vector<Item>& items);

    // The save record (SaveRecords.cpp): only non-empty backpack items are written. The
    // reader throws std::runtime_error on a bad record and then leaves the inventory as
    // it was.
    void write(std::ostream& out) const;
    std::istream& read(std::istream& in);
};

}  // namespace drav
