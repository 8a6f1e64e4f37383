#pragma once
// The ten equipment slots of one character: a column of slot names and beside it a
// list of what each slot holds. Filled rows can be dragged to and from the inventory
// screen's other lists; the list reports selections, activations and drags to the
// view like any list.
//
// Children: the ten slot-name labels (tag and property "slotIndex" = the slot), then
// the list.
#include <cstdint>
#include <memory>

#include "ui/UIContainer.h"

namespace drav {

class Inventory;
class UIList;

// The display texts of the widget: a slot's name is "EQUIPMENT_SLOT_" followed by
// the slot's name in the data files ("EQUIPMENT_SLOT_Head"); an empty slot; the left
// hand beside a two-handed weapon.
inline constexpr const char* kEquipmentSlotTextPrefix = "EQUIPMENT_SLOT_";
inline constexpr const char* kEquipmentEmptySlotTextName = "EQUIPMENT_SLOT_EMPTY";
inline constexpr const char* kEquipmentTwoHandedTextName = "EQUIPMENT_SLOT_TWO_HANDED";

class UIInventorySlots : public UIContainer {
public:
    static constexpr std::int32_t kNameColumnWidth = 90;
    static constexpr std::int32_t kRowHeight = 19;
    static constexpr Color32 kEmptyColor = 0xFF555555u;

    explicit UIInventorySlots(UIView& view);
    ~UIInventorySlots() override;

    // Shows what each slot of the inventory holds.
    void setItems(const Inventory& inventory);
    // Follows a change of size: the list keeps the slot-name column beside it.
    void update(float dt) override;
    // The focus goes on to the list.
    void onFocusGained() override;

    UIList* list() const { return list_.get(); }

    IntVector2 lastSize;

private:
    std::shared_ptr<UIList> list_;
};

}  // namespace drav
