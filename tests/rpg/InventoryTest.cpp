// The inventory: backpack holes, equipment slots, ammunition counters, weight, ageing
// and the copy and move rules characters rely on.
#include <gtest/gtest.h>

#include "ItemTestSupport.h"
#include "rpg/Inventory.h"

namespace {

using drav::Inventory;
using drav::Item;

// SetUp runs the base fixture's SetUp before installSample, because every Item built by name
// below, such as Item("Dagger"), is resolved against the installed sample tables.
class InventoryTest : public itemtest::ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        installSample();
    }
    // Maps items to their names in order; a cleared or default Item yields "", which is how holes
    // show up in the expected vectors below.
    static std::vector<std::string> names(const std::vector<Item>& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i.name());
        return out;
    }
};

// Slot indices 0 to kEquipmentSlotCount-1 map both ways to the data-key names in this order.
// Lookup by name is case-sensitive, so "righthand" is not found, and index 10, one past Boots,
// yields "".
TEST_F(InventoryTest, SlotNamesAreTheDataKeys) {
    const char* expected[] = {"Head", "Amulet", "Cloak", "Body", "RightHand",
                              "LeftHand", "RightRing", "LeftRing", "Gauntlets", "Boots"};
    for (int slot = 0; slot < drav::kEquipmentSlotCount; ++slot) {
        EXPECT_EQ(drav::equipmentSlotName(slot), expected[slot]);
        EXPECT_EQ(drav::equipmentSlotByName(expected[slot]), slot);
    }
    EXPECT_FALSE(drav::equipmentSlotByName("righthand").has_value());
    // A default-constructed Inventory starts with every slot empty and all three ammunition
    // counters at zero.
    EXPECT_EQ(drav::equipmentSlotName(10), "");
    const Inventory fresh;
    for (const auto& slot : fresh.equipment) EXPECT_TRUE(slot.empty());
    EXPECT_EQ(fresh.arrows + fresh.bolts + fresh.darts, 0);
}

TEST_F(InventoryTest, ClearKeepsTheBackpackEntriesAsHoles) {
    Inventory inv;
    for (const char* n : {"Dagger", "Apple", "Rope", "Torch", "Bread"}) inv.addToBackpack(Item(n));
    inv.equipment[drav::kSlotHead] = Item("Helm");
    inv.arrows = 20;
    inv.bolts = 3;
    inv.darts = 1;
    // clear empties each backpack entry in place instead of erasing it, so the size stays 5. It
    // also empties the slots and zeroes the counters.
    inv.clear();
    ASSERT_EQ(inv.backpack.size(), 5u);
    for (const auto& i : inv.backpack) EXPECT_TRUE(i.empty());
    EXPECT_TRUE(inv.equipment[drav::kSlotHead].empty());
    EXPECT_EQ(inv.arrows + inv.bolts + inv.darts, 0);
}

// addToBackpack reuses the lowest hole first. After entries 2 and 3 are cleared, Bread lands at 2
// and Cheese at 3. Only then is Ale appended, making five entries.
TEST_F(InventoryTest, TheBackpackFillsHolesFirst) {
    Inventory inv;
    for (const char* n : {"Dagger", "Apple", "Rope", "Torch"}) EXPECT_TRUE(inv.addToBackpack(Item(n)));
    inv.backpack[2].clear();
    inv.backpack[3].clear();
    inv.addToBackpack(Item("Bread"));
    EXPECT_EQ(names(inv.backpack), (std::vector<std::string>{"Dagger", "Apple", "Bread", ""}));
    inv.addToBackpack(Item("Cheese"));
    inv.addToBackpack(Item("Ale"));  // no hole left: appended
    EXPECT_EQ(names(inv.backpack), (std::vector<std::string>{"Dagger", "Apple", "Bread", "Cheese", "Ale"}));
}

// removeEmptyItems compacts the vector and keeps the relative order of the remaining items. A
// second call changes nothing, and a vector of only holes ends up empty.
TEST_F(InventoryTest, RemoveEmptyItemsKeepsTheOrder) {
    std::vector<Item> items = {Item("Dagger"), Item(), Item("Apple"), Item(), Item(), Item("Rope")};
    Inventory::removeEmptyItems(items);
    EXPECT_EQ(names(items), (std::vector<std::string>{"Dagger", "Apple", "Rope"}));
    Inventory::removeEmptyItems(items);
    EXPECT_EQ(names(items), (std::vector<std::string>{"Dagger", "Apple", "Rope"}));
    std::vector<Item> holes(4);
    Inventory::removeEmptyItems(holes);
    EXPECT_TRUE(holes.empty());
}

TEST_F(InventoryTest, EquipAndUnequipGoThroughTheBackpack) {
    Inventory inv;
    inv.addToBackpack(Item("Apple"));
    inv.addToBackpack(Item("Rope"));
    inv.backpack[0].clear();

    // Equipping a new item does not take it from the backpack, so the hole at 0 and Rope stay as
    // they were.
    inv.equip(drav::kSlotRightHand, Item("Long sword"));
    EXPECT_STREQ(inv.equipment[drav::kSlotRightHand].name(), "Long sword");
    EXPECT_EQ(names(inv.backpack), (std::vector<std::string>{"", "Rope"}));

    // Whatever the slot held goes into the first hole of the backpack.
    inv.equip(drav::kSlotRightHand, Item("Mace"));
    EXPECT_STREQ(inv.equipment[drav::kSlotRightHand].name(), "Mace");
    EXPECT_EQ(names(inv.backpack), (std::vector<std::string>{"Long sword", "Rope"}));

    // Unequip appends Mace because the backpack has no hole left. An empty or out-of-range slot
    // leaves the size at 3.
    inv.unequip(drav::kSlotRightHand);
    EXPECT_TRUE(inv.equipment[drav::kSlotRightHand].empty());
    EXPECT_EQ(names(inv.backpack), (std::vector<std::string>{"Long sword", "Rope", "Mace"}));

    inv.unequip(drav::kSlotRightHand);  // an empty slot moves nothing
    inv.unequip(42);                    // nor does a slot that does not exist
    EXPECT_EQ(inv.backpack.size(), 3u);
}

// Ammunition counters add no weight. totalWeight sums the backpack and equipment items: 20 arrows
// at 0.05 is 1.0, plus 8.0 for the leather armour, giving 9.0. The empty item adds nothing.
TEST_F(InventoryTest, AmmunitionIsCountedNotCarried) {
    Inventory inv;
    inv.arrows = 60;
    inv.bolts = 20;
    inv.darts = 12;
    EXPECT_EQ(inv.totalWeight(), 0.0f);
    inv.addToBackpack(drav::makeItemByBase(drav::crc32("Arrows"), 20));  // a bundle as an item weighs
    inv.equip(drav::kSlotBody, Item("Leather armour"));
    inv.addToBackpack(Item());
    EXPECT_FLOAT_EQ(inv.totalWeight(), 20 * 0.05f + 8.0f);
    // Matching treats bundles of any size as the same item, but not a cursed one.
    const Item five = drav::makeItemByBase(drav::crc32("Arrows"), 5);
    // containsMatching ignores the bundle count, so a bundle of 5 matches the bundle of 20 at
    // backpack[0]. The cursed flag makes the descriptors differ, so findMatching returns nullptr
    // for it and a pointer to the first match otherwise.
    EXPECT_TRUE(Item::containsMatching(inv.backpack, five));
    Item cursed = five;
    cursed.descriptor.cursed = 1;
    EXPECT_EQ(Item::findMatching(inv.backpack, cursed), nullptr);
    EXPECT_EQ(Item::findMatching(inv.backpack, five), &inv.backpack[0]);
}

TEST_F(InventoryTest, AgeingWearsOffEnchantmentsOfEveryItem) {
    // Pinning unitRandom at 0.99 makes every random roll during ageing give the same result on
    // each run.
    drav::itemServices().unitRandom = [] { return 0.99; };
    Inventory inv;
    Item sword("Long sword");
    sword.setStatus(drav::kStatusFireWeapon, true);
    sword.setStatus(drav::kStatusPoison, true);
    inv.equip(drav::kSlotRightHand, sword);
    inv.addToBackpack(sword);
    // One hour of ageing must reach the equipped copy and the backpack copy alike. The fire
    // enchantment wears off while the poison status stays on both.
    inv.ageItems(3600.0f);
    for (const Item* i : {&inv.equipment[drav::kSlotRightHand], &inv.backpack[0]}) {
        EXPECT_FALSE(i->hasStatus(drav::kStatusFireWeapon));
        EXPECT_TRUE(i->hasStatus(drav::kStatusPoison));
    }
}

TEST_F(InventoryTest, CopyAndMove) {
    Inventory a;
    a.addToBackpack(Item("Dagger"));
    a.addToBackpack(Item("Apple"));
    a.equip(drav::kSlotHead, Item("Helm"));
    a.arrows = 7;
    a.darts = 2;

    // Copying duplicates the backpack, and self-assignment must leave its two entries intact.
    Inventory copy = a;
    EXPECT_EQ(names(copy.backpack), names(a.backpack));
    copy = copy;  // self-assignment keeps everything
    EXPECT_EQ(copy.backpack.size(), 2u);

    // The move constructor takes the backpack. The source keeps its equipment and counters, so
    // both a and moved report the Helm and their counters.
    Inventory moved(std::move(a));
    EXPECT_EQ(names(moved.backpack), (std::vector<std::string>{"Dagger", "Apple"}));
    EXPECT_STREQ(moved.equipment[drav::kSlotHead].name(), "Helm");
    EXPECT_EQ(moved.arrows, 7);
    // The source gives up its backpack but keeps its slots and counters.
    EXPECT_TRUE(a.backpack.empty());
    EXPECT_STREQ(a.equipment[drav::kSlotHead].name(), "Helm");
    EXPECT_EQ(a.darts, 2);

    Inventory target;
    target.addToBackpack(Item("Rope"));
    // Move assignment replaces the target's own Rope entirely and leaves copy's arrows at 7.
    target = std::move(copy);
    EXPECT_EQ(names(target.backpack), (std::vector<std::string>{"Dagger", "Apple"}));
    EXPECT_TRUE(copy.backpack.empty());
    EXPECT_EQ(copy.arrows, 7);
}

}  // namespace
