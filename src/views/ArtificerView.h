#pragma once
// The artificer makes an item to order. On the first page the player picks an item
// type and a base item; on the second the bonus, the material and the two
// attributes, while the description of the item being designed follows each choice.
// Enter then orders it for a price that grows with the item's value and bonus, and
// the finished item goes to the party's active member at once.
#include <array>
#include <cstdint>
#include <string>

#include "rpg/Item.h"
#include "ui/UIView.h"

namespace drav {

class Character;
class CreatureGroup;
class UIList;

namespace artificertext {
inline constexpr std::uint32_t kNoAttribute = 0x96144666u;
inline constexpr std::uint32_t kCannotPay = 0x30407B7Cu;  // %d
inline constexpr std::uint32_t kConfirm = 0x0E5E85C2u;    // %d
inline constexpr std::uint32_t kMade = 0xB55E24B3u;       // "%itemname", "%artificername"
}  // namespace artificertext

// Tags of the item tables: what artificers offer, and base items they never make.
inline constexpr std::uint32_t kArtificerOfferTag = 0x4A05FF42u;
inline constexpr std::uint32_t kArtificerExcludeTag = 0x63593714u;
// The turns an order keeps the party waiting.
inline constexpr std::int32_t kArtificerOrderTurns = 25;

// What an item of that value and bonus costs to order for this member.
std::int32_t artificerPrice(std::int32_t value, std::int32_t bonus, const Character& member);

// A post-attribute's name as the list shows it: without its first three characters
// ("of "), the next one in upper case.
std::string postAttributeRowText(const std::string& name);

class ArtificerView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/Artificer.json";
    // The item types offered, in list order: weapon, armour, shield, helmet.
    static constexpr std::array<std::int32_t, 4> kItemTypes{4, 3, 5, 9};

    ArtificerView(UIEngine& engine, CreatureGroup* artificer);
    ~ArtificerView() override;

    bool lateUpdate(float dt) override;
    void onSelectionChanged(UIComponent* component) override;
    void onKeyDown(const KeyboardResult& key) override;

    // Fills the lists of the current page.
    void rebuild();
    // Writes the chosen options into the designed item.
    void composeItem();
    // Asks to buy the designed item; the answer completes the order.
    void orderItem();
    void completeOrder(bool yes, std::int32_t price, const Item& item);

    CreatureGroup* artificer = nullptr;
    std::int32_t page = 0;
    bool rebuilding = false;
    bool dirty = false;
    Item item;
    UIList* itemTypeList = nullptr;
    UIList* itemList = nullptr;
    UIList* itemBonusList = nullptr;
    UIList* itemMaterialList = nullptr;
    UIList* itemPreAttribList = nullptr;
    UIList* itemPostAttribList = nullptr;

private:
    void startDesign();
    UIList* requireList(const char* listName);
};

}  // namespace drav
