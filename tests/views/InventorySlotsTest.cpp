// The equipment-slots widget: slot names, what each slot holds, the left hand beside
// a two-handed weapon, drag flags, resizing and the focus.
#include <gtest/gtest.h>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "ui/UIContainer.h"
#include "views/widgets/UIInventorySlots.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/ViewsTestSupport.h"

namespace drav {
namespace {

// Loads the sample tables, then makes a bare view whose root container holds a 300 x 200 slots
// widget. The widget's labels and list are built in its constructor, so the tables must be loaded
// first.
struct SlotsFixture {
    SlotsFixture() : view(f.ui()) {
        test::loadSampleTables(true);
        view.root = std::make_shared<UIContainer>(view);
        slots = std::make_shared<UIInventorySlots>(view);
        slots->setSize(300, 200);
        view.root->addChild(slots);
    }
    test::ViewsFixture f;
    UIView view;
    std::shared_ptr<UIInventorySlots> slots;
};

TEST(InventorySlots, SlotNamesAndTheListBesideThem) {
    SlotsFixture s;
    const auto& children = s.slots->children;
    // Eleven children: slot labels 0 to 9 in slot order, then the item list last.
    ASSERT_EQ(children.size(), 11u);
    auto* head = dynamic_cast<UILabel*>(children[0].get());
    auto* boots = dynamic_cast<UILabel*>(children[9].get());
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getText(), "Head");
    EXPECT_EQ(boots->getText(), "Boots");
    // The labels stack down the left side, 19 pixels apart from y 2. Slot 9 therefore sits at x 4,
    // y 2 + 171 = 173, and its tag and "slotIndex" property both carry the slot number.
    EXPECT_EQ(boots->position(), IntVector2(4, 2 + 19 * 9));
    EXPECT_EQ(boots->tag, 9);
    EXPECT_EQ(boots->getProperty("slotIndex"), "9");
    UIList& list = *s.slots->list();
    EXPECT_EQ(children[10].get(), &list);
    EXPECT_EQ(list.itemCount(), 10);
    EXPECT_EQ(list.selectedIndex, 0);
    // The list starts at x 90, to the right of the name column, and has one row per slot with slot
    // 0 selected.
    EXPECT_EQ(list.position(), IntVector2(90, 2));
    // Resized in the next update, keeping the 90-pixel name column.
    s.slots->update(0.0f);
    // The list is sized only during update: it gets the widget's width minus 90 and its height
    // minus 2. So 300 x 200 gives 210 x 198, and after setSize(400, 250) the next update gives 310
    // x 248.
    EXPECT_EQ(list.size(), IntVector2(210, 198));
    s.slots->setSize(400, 250);
    s.slots->update(0.0f);
    EXPECT_EQ(list.size(), IntVector2(310, 248));
    // Each slot name must have an EQUIPMENT_SLOT_ string in the table, since the labels are built
    // from those keys.
    for (std::int32_t i = 0; i < 10; ++i)
        EXPECT_TRUE(getStringTable().has(crc32OfString("EQUIPMENT_SLOT_" + std::string(equipmentSlotName(i))))) << i;
}

// A Bardiche in the right hand counts as two-handed here. The left-hand row then shows the
// two-handed text in the empty colour and cannot be dragged, while the body slot simply shows what
// it holds.
TEST(InventorySlots, WhatEachSlotHoldsAndWhichRowsCanBeDragged) {
    SlotsFixture s;
    Inventory inventory;
    inventory.equipment[kSlotRightHand] = makeItemByBase(crc32("Bardiche"), 1);
    inventory.equipment[kSlotBody] = makeItemByBase(crc32("Dagger"), 1);
    s.slots->setItems(inventory);
    UIList& list = *s.slots->list();
    const std::string empty = getStringTable().get(crc32("EQUIPMENT_SLOT_EMPTY"));
    const std::string twoHanded = getStringTable().get(crc32("EQUIPMENT_SLOT_TWO_HANDED"));
    EXPECT_EQ(list.items[kSlotRightHand]->text, inventory.equipment[kSlotRightHand].identifiedName);
    EXPECT_TRUE(list.row(kSlotRightHand)->draggable);
    EXPECT_EQ(list.rowLabel(kSlotRightHand)->textColor(), inventory.equipment[kSlotRightHand].nameColor());
    EXPECT_EQ(list.items[kSlotLeftHand]->text, twoHanded);
    EXPECT_FALSE(list.row(kSlotLeftHand)->draggable);
    EXPECT_EQ(list.rowLabel(kSlotLeftHand)->textColor(), UIInventorySlots::kEmptyColor);
    EXPECT_EQ(list.items[kSlotHead]->text, empty);
    // Each list row also carries its slot in "slotIndex", so a drop on a row or on a label finds
    // the same slot.
    EXPECT_EQ(list.row(kSlotHead)->getProperty("slotIndex"), "0");
    // A one-handed weapon leaves the left hand simply empty.
    inventory.equipment[kSlotRightHand] = makeItemByBase(crc32("Dagger"), 1);
    // With a one-handed dagger in the right hand, the left-hand row goes back to the plain empty
    // text. It stays undraggable because nothing is in it.
    s.slots->setItems(inventory);
    EXPECT_EQ(list.items[kSlotLeftHand]->text, empty);
    EXPECT_TRUE(list.row(kSlotRightHand)->draggable);
    EXPECT_FALSE(list.row(kSlotLeftHand)->draggable);
}

TEST(InventorySlots, TheFocusGoesOnToTheList) {
    SlotsFixture s;
    s.view.setFocus(s.slots.get());
    // Focusing the slots widget hands the focus on to its list, so arrow keys move through the
    // slot rows.
    EXPECT_EQ(s.view.focused(), s.slots->list());
}

}  // namespace
}  // namespace drav
