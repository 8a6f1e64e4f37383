/*
 * Manages one character's inventory: looking up equipment slot names, copying and moving
 * inventories, and moving items between the ten slots and the backpack. Backpack entries that are
 * emptied stay in place as empty items. addToBackpack fills those gaps before it appends, so the
 * other items keep their positions. Ageing and weighing walk both the slots and the backpack and
 * skip the empty entries.
 */
#include "rpg/Inventory.h"

#include <algorithm>
#include <array>
#include <utility>

namespace drav {

namespace {
constexpr std::array<std::string_view, kEquipmentSlotCount> kSlotNames = {
    "Head", "Amulet", "Cloak", "Body", "RightHand", "LeftHand", "RightRing", "LeftRing", "Gauntlets", "Boots",
};
}  // namespace

// Gives the empty view for any index outside 0 to 9, so a bad slot number never reads past the
// table.
std::string_view equipmentSlotName(int slot) {
    if (slot < 0 || slot >= kEquipmentSlotCount) return {};
    return kSlotNames[static_cast<std::size_t>(slot)];
}

// A linear, case-sensitive search over the ten names; "head", for example, finds nothing.
std::optional<int> equipmentSlotByName(std::string_view name) {
    for (std::size_t i = 0; i < kSlotNames.size(); ++i)
        if (kSlotNames[i] == name) return static_cast<int>(i);
    return std::nullopt;
}

// The self-check guards only the backpack; assigning the other members to themselves changes
// nothing.
Inventory& Inventory::operator=(const Inventory& other) {
    if (this != &other) backpack = other.backpack;
    equipment = other.equipment;
    arrows = other.arrows;
    bolts = other.bolts;
    darts = other.darts;
    return *this;
}

Inventory::Inventory(Inventory&& other) noexcept
    : backpack(std::move(other.backpack)),
      equipment(other.equipment),
      arrows(other.arrows),
      bolts(other.bolts),
      darts(other.darts) {
    // Clearing after the move makes sure the source's backpack is empty whatever state the move
    // left it in.
    other.backpack.clear();
}

Inventory& Inventory::operator=(Inventory&& other) noexcept {
    // Without this early return, a self-move would move the backpack onto itself and then clear
    // it, losing every item.
    if (this == &other) return *this;
    backpack = std::move(other.backpack);
    other.backpack.clear();
    equipment = other.equipment;
    arrows = other.arrows;
    bolts = other.bolts;
    darts = other.darts;
    return *this;
}

// The backpack keeps its length, and addToBackpack will refill the emptied entries.
void Inventory::clear() {
    for (auto& item : backpack) item.clear();
    for (auto& item : equipment) item.clear();
    arrows = bolts = darts = 0;
}

// Reusing the first empty entry keeps every other item at its index; only a backpack with no gaps
// grows.
bool Inventory::addToBackpack(const Item& item) {
    for (auto& entry : backpack) {
        if (entry.empty()) {
            entry = item;
            return true;
        }
    }
    backpack.push_back(item);
    return true;
}

void Inventory::equip(int slot, const Item& item) {
    if (slot < 0 || slot >= kEquipmentSlotCount) return;
    Item& target = equipment[static_cast<std::size_t>(slot)];
    // The old item is copied out before the slot is overwritten; an empty slot adds nothing to the
    // backpack.
    if (!target.empty()) addToBackpack(target);
    target = item;
}

void Inventory::unequip(int slot) {
    if (slot < 0 || slot >= kEquipmentSlotCount) return;
    Item& target = equipment[static_cast<std::size_t>(slot)];
    // Unequipping an empty slot does nothing, so no empty item is pushed into the backpack.
    if (target.empty()) return;
    addToBackpack(target);
    target.clear();
}

void Inventory::ageItems(float elapsedSeconds) {
    for (auto& item : equipment)
        if (!item.empty()) item.wearOffStatus(elapsedSeconds);
    for (auto& item : backpack)
        if (!item.empty()) item.wearOffStatus(elapsedSeconds);
}

float Inventory::totalWeight() const {
    float sum = 0.0f;
    for (const auto& item : backpack)
        if (!item.empty()) sum += item.weight();
    for (const auto& item : equipment)
        if (!item.empty()) sum += item.weight();
    return sum;
}

void Inventory::removeEmptyItems(std::vector<Item>& items) {
    // The erase-remove idiom compacts the survivors to the front and cuts off the tail in a single
    // pass.
    items.erase(std::remove_if(items.begin(), items.end(), [](const Item& i) { return i.empty(); }), items.end());
}

}  // namespace drav
