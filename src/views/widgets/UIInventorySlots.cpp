/*
 * Builds a fixed slot column: one label per equipment slot on the left and, beside it, a UIList
 * with one row per slot, so list row i always stands for slot i. setItems rewrites each row's
 * text, colours and draggability from an Inventory. update keeps the list sized to the widget, and
 * gaining focus passes it on to the list. Slot names and empty-slot texts are looked up in the
 * string table by the CRC-32 of their key.
 */
#include "views/widgets/UIInventorySlots.h"

#include <algorithm>
#include <string>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "ui/UIView.h"
#include "world/World.h"

namespace drav {

namespace {

constexpr const char* kFont = "MainFont";

// Looks the key up by its CRC-32 in the string table, so the same key always yields the same
// display text.
std::string displayText(const std::string& name) { return getStringTable().get(crc32OfString(name)); }

}  // namespace

UIInventorySlots::UIInventorySlots(UIView& view) : UIContainer(view) {
    for (std::int32_t i = 0; i < kEquipmentSlotCount; ++i) {
        auto label = std::make_shared<UILabel>(view);
        // Labels are kRowHeight apart, starting at y = 2. Slot 3 sits at y = 2 + 19 * 3 = 59,
        // level with list row 3, because the list also starts at y = 2.
        label->setPosition({4, 2 + kRowHeight * i});
        label->setSize(100, kRowHeight);
        label->setFont(kFont);
        label->setText(displayText(kEquipmentSlotTextPrefix + std::string(equipmentSlotName(i))));
        label->tag = i;
        label->setProperty("slotIndex", std::to_string(i));
        addChild(label);
    }
    list_ = std::make_shared<UIList>(view);
    list_->setPosition({kNameColumnWidth, 2});
    // The list fills the rest of the widget beside the name column. Both sizes are clamped at 0,
    // so a widget narrower than 90 pixels gets an empty list rather than a negative size.
    list_->setSize(std::max(width - kNameColumnWidth, 0), std::max(height - 2, 0));
    list_->settings->fontName = kFont;
    list_->elementHeight = kRowHeight;
    list_->settings->showSelectionWhenUnfocused = false;
    // One placeholder row per slot lets setItems address rows and items directly by slot index.
    for (std::int32_t i = 0; i < kEquipmentSlotCount; ++i) list_->addItem("", 0);
    addChild(list_);
    list_->select(0);
}

UIInventorySlots::~UIInventorySlots() = default;

void UIInventorySlots::setItems(const Inventory& inventory) {
    UIList& l = *list_;
    const Color32 barColour = view().theme().selectionBarColor;
    for (std::int32_t i = 0; i < kEquipmentSlotCount; ++i) {
        const Item& item = inventory.equipment[static_cast<std::size_t>(i)];
        UIContainer* row = l.row(i);
        UILabel* label = l.rowLabel(i);
        UIList::Item& entry = *l.items[static_cast<std::size_t>(i)];
        if (row) {
            // Only a filled slot's row can be dragged.
            row->draggable = !item.empty();
            row->setProperty("slotIndex", std::to_string(i));
        }
        if (item.empty()) {
            const bool besideTwoHanded =
                i == kSlotLeftHand && inventory.equipment[kSlotRightHand].requiresTwoHands();
            l.setItemText(i, displayText(besideTwoHanded ? kEquipmentTwoHandedTextName : kEquipmentEmptySlotTextName));
            if (label) label->setTextColor(kEmptyColor);
            entry.normalColor = kEmptyColor;
            entry.barColor = barColour;
            continue;
        }
        std::string text;
        if (item.isContainer()) {
            // A container item takes its name from the world's container with the item's tag. With
            // no such container the row stays blank.
            const Container* container = getWorld().findContainer(item.tag);
            text = container ? container->name : std::string();
        } else {
            text = item.identified ? item.identifiedName : item.unidentifiedName;
        }
        l.setItemText(i, text);
        const Color32 colour = item.nameColor();
        if (label) label->setTextColor(colour);
        entry.normalColor = colour;
        entry.barColor = colour;
        l.settings->showSelectionWhenUnfocused = false;
    }
}

void UIInventorySlots::update(float dt) {
    if (width != lastSize.x || height != lastSize.y) {
        lastSize = {width, height};
        list_->setSize(std::max(width - kNameColumnWidth, 0), std::max(height - 2, 0));
    }
    UIContainer::update(dt);
}

void UIInventorySlots::onFocusGained() {
    if (view().focused() != list_.get()) view().setFocus(list_.get());
}

}  // namespace drav
