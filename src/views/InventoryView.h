#pragma once
// The inventory screen, through which items change hands: one page at a time, either
// a party member's backpack with its ten equipment slots, or the items lying on the
// ground at a cell (a chest's or a coffin's contents too). From it the player wields
// and takes off, gives to other members, picks up, drops, eats, drinks, reads, uses,
// zaps, splits stacks and empties containers; and when another screen asked for an
// item (a spell, a service, a member's repair, a script) Enter on an item answers it.
//
// In a shop (mode 2) a page lists the shop's stock: Enter or a drop on a member buys,
// and 's' on a member's page sells (TradingCommands.cpp). In battle the screen shows
// the acting fighter's page and the ground under it: what acts at once costs moves
// and initiative, and eating, drinking, reading, using, zapping and throwing are
// queued as the fighter's battle actions.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/Geometry.h"
#include "render/Sprite.h"
#include "ui/UIView.h"

namespace drav {

class Character;
class CreatureGroup;
class Fighter;
class Item;
class PartyData;
class UIContainer;
class UIInventorySlots;
class UILabel;
class UIList;
class UIMenuHeader;
class UIPanel;
namespace lua {
struct LuaItemWrapper;
}

// Texts of the screen (string table). The ids the game knows only as numbers carry
// forged readable names in the sample world.
namespace invtext {
// "BackpackLabel" by what choosing an item does.
inline constexpr std::uint32_t kEnchantWeaponPrompt = 0xA9C2CCFEu;
inline constexpr std::uint32_t kShockWeaponPrompt = 0xF9611260u;
inline constexpr std::uint32_t kIceWeaponPrompt = 0x495766A6u;
inline constexpr std::uint32_t kFireWeaponPrompt = 0xC3DA56C1u;
inline constexpr std::uint32_t kDuplicatePrompt = 0xC46562CBu;
inline constexpr std::uint32_t kRechargePrompt = 0x3BDDCF25u;
inline constexpr std::uint32_t kIdentifyPrompt = 0xE621A197u;
inline constexpr std::uint32_t kEnchantItemPrompt = 0x2792834Au;
inline constexpr std::uint32_t kRepairPrompt = 0x670E8688u;
inline constexpr std::uint32_t kUncursePrompt = 0x6983C101u;
inline constexpr std::uint32_t kBackpackLabel = 0x2697CDA5u;
inline constexpr std::uint32_t kGroundLabel = 0xB4E80B91u;
inline constexpr std::uint32_t kShopLabel = 0x2E5CA480u;
// Titles: "%s" name, "%d" weight, "%d" capacity; the battle form with "%name",
// "%cur", "%max", "%moves"; the ground page; the merchant line ("%s").
inline constexpr std::uint32_t kMemberTitle = 0x93EB92FEu;
inline constexpr std::uint32_t kBattleMemberTitle = 0x10848DD5u;
inline constexpr std::uint32_t kGroundTitle = 0xBFD5E0FEu;
inline constexpr std::uint32_t kMerchantLine = 0x1E4DD6D5u;
// Commands.
inline constexpr std::uint32_t kOverloaded = 0x57ACEE11u;  // "%s"
inline constexpr std::uint32_t kMemberDead = 0xAE71CD6Bu;
inline constexpr std::uint32_t kNoMovesLeft = 0x02AFCCCDu;
inline constexpr std::uint32_t kNotInArena = 0xD767016Du;
inline constexpr std::uint32_t kReceiverDead = 0xB8BB7FCFu;  // "%s"
inline constexpr std::uint32_t kCannotUse = 0x604AB974u;
inline constexpr std::uint32_t kCannotZap = 0x020254C7u;
inline constexpr std::uint32_t kWandEmpty = 0xF19B6B30u;
inline constexpr std::uint32_t kNotUsableInBattle = 0x27F2C39Au;
inline constexpr std::uint32_t kBattleOnly = 0x4B3C02DCu;
inline constexpr std::uint32_t kTooDullToRead = 0x6F954380u;  // "%s"
inline constexpr std::uint32_t kBlind = 0x510D5509u;
inline constexpr std::uint32_t kCannotRead = 0x64DBF683u;
inline constexpr std::uint32_t kCannotEat = 0x5B1677C6u;
inline constexpr std::uint32_t kMemberCannotEat = 0x30760735u;
inline constexpr std::uint32_t kCursedCannotRemove = 0xA8BA2490u;
inline constexpr std::uint32_t kSlotHoldsCursed = 0x42442AE2u;
inline constexpr std::uint32_t kNothingToCombine = 0x392EE999u;
inline constexpr std::uint32_t kNothingToSplit = 0xD0F3F626u;
inline constexpr std::uint32_t kWhichHand = 0x0CCC00D6u;
inline constexpr std::uint32_t kRightHandOption = 0x4D25D65Au;
inline constexpr std::uint32_t kLeftHandOption = 0x2C1BC6D4u;
// Choices.
inline constexpr std::uint32_t kCannotEnchant = 0x48258F48u;
inline constexpr std::uint32_t kNotCursed = 0xD172C5D7u;
inline constexpr std::uint32_t kCurseStays = 0xE603EE09u;
inline constexpr std::uint32_t kNotBroken = 0xF89D5EF6u;
inline constexpr std::uint32_t kCannotRecharge = 0x4DC13A22u;
inline constexpr std::uint32_t kEnchantTooDear = 0x66DDE61Au;      // "%d"
inline constexpr std::uint32_t kEnchantQuestion = 0x94BEF192u;     // "%d"
inline constexpr std::uint32_t kIdentifyTooDear = 0xE029D350u;     // "%d"
inline constexpr std::uint32_t kIdentifyQuestion = 0x03B8BB55u;    // "%d"
inline constexpr std::uint32_t kRepairTooDear = 0x2D3DC145u;       // "%d"
inline constexpr std::uint32_t kRepairQuestion = 0x2C2A0716u;      // "%d"
inline constexpr std::uint32_t kRechargeTooDear = 0xE80FFF0Du;     // "%d"
inline constexpr std::uint32_t kRechargeQuestion = 0x0B9E9708u;    // "%d"
}  // namespace invtext

// What choosing an item does (InventoryViewParams::listKind).
enum InventoryListKind : std::int32_t {
    kListNormal = 0,
    kListIdentifySpell = 1,
    kListIdentifyService = 2,
    kListRechargeService = 3,
    kListRechargeSpell = 4,
    kListEnchantWeaponSpell = 5,
    kListDuplicateSpell = 6,
    kListEnchantItemSpell = 7,
    kListRepairService = 8,
    kListUncurseSpell = 9,
    kListRepairByMember = 10,
    kListEnchantService = 11,
    kListFireWeaponSpell = 12,
    kListIceWeaponSpell = 13,
    kListShockWeaponSpell = 14,
    kListScripted = 15,
};

// The party value that holds the slot of the member repairing ('B').
inline constexpr std::int32_t kRepairerSlotFlag = 57;
// A quiver holds at most this many arrows, bolts or darts.
inline constexpr std::int32_t kQuiverLimit = 20;

// How a caller opens the screen; start from the default and change a few fields.
struct InventoryViewParams {
    InventoryViewParams();
    ~InventoryViewParams();
    InventoryViewParams(const InventoryViewParams&);
    InventoryViewParams& operator=(const InventoryViewParams&);

    Character* character = nullptr;   // whose page; in mode 1 who receives picked-up items
    std::int32_t mode = 0;            // 0 normal, 1 ground pick-up, 2 shop
    std::int32_t shopId = 0;
    CreatureGroup* shopkeeper = nullptr;
    Character* tradingMember = nullptr;
    IntVector2 cell{-1, -1};          // x = -1: the party's cell
    std::int32_t listKind = kListNormal;
    std::uint32_t promptTextId = 0;   // the label of list kind 15
    // The script's answer to the item chosen for list kind 15 (it sees a copy); true
    // when the item is used up.
    std::function<bool(const lua::LuaItemWrapper& item)> callback;
};

class InventoryView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/Inventory.json";

    // One row of the item list: one item, or several identical ones.
    struct Entry {
        std::vector<Item*> items;  // into the backpack or the ground list
        std::string name;
        std::int32_t position = 0;
        std::uint32_t colour = 0;
        SpriteDef icon;
        std::int32_t category = 0;
        std::string label() const;
    };

    InventoryView(UIEngine& engine, const InventoryViewParams& params);
    ~InventoryView() override;

    bool lateUpdate(float dt) override;
    void onFocusChanged(UIComponent* component) override;
    void onSelectionChanged(UIComponent* component) override;
    void onDragEvent(const UIDragEvent& event) override;
    void onKeyDown(const KeyboardResult& key) override;
    void activate() override;

    // Rebuilds everything shown from the current state.
    void refresh();
    void buildItemList();
    void updateHeader();
    void updateEquipmentLabels();
    void rebuild();  // the transfer row
    void placeSelectionPanel();

    // The first item of the selected row (list focused), the selected slot's item
    // (slots focused on a member's page, possibly an empty item), else null.
    Item* selectedItem();
    void switchMember(std::int32_t slot);
    void showGroundPage();
    void previousPage();
    void nextPage();
    void toggleBattlePage();
    void toggleFocus();
    bool groundPageAvailable() const;

    // Commands.
    void equipSelected(bool refreshAfter, std::int32_t slot = -1, std::int32_t droppedSlot = -1);
    void unequipSelected(bool refreshAfter);
    void giveToMember(std::int32_t slot, bool refreshAfter);
    void takeSelected();
    // Whether the member can be given one more item: not overloaded, not dead or
    // absent; says why not.
    bool receiverCanTake(const Character& receiver);
    void dropSelected();
    void throwSelected();
    void useSelected();
    void zapSelected();
    void readSelected();
    void drinkSelected();
    void eatSelected();
    void combineAmmunition();
    void unloadQuivers();
    void splitOrEmptySelected();
    void emptyContainer(bool toMember, Item& item);
    bool checkMovesLeft();

    // Trading (TradingCommands.cpp): buying the selected row of the shop page for a
    // member's slot (-1: the target member), and selling the selected row of a
    // member's page; each asks first, and the answer completes it.
    void buyItem(std::int32_t slot);
    void sellItem();
    void completePurchase(std::int32_t choice, std::int32_t price, std::int32_t count, std::int32_t slot,
                          const Entry& row);
    void completeSale(std::int32_t choice, std::int32_t price, const Entry& row);
    // The stock the shop page lists; null outside mode 2 or for a shop without stock.
    std::vector<Item>* shopItems() const;
    // The member whose Trading sets the prices.
    Character& priceSetter();

    // Choices: true when the list kind took the Enter.
    bool applyPurpose();
    void completeEnchantService(bool yes, std::int32_t price, Item* item);
    void completeIdentifyService(bool yes, Item* item);
    void completeRepairService(bool yes, std::int32_t price, Item* item);
    void completeRechargeService(bool yes, std::int32_t price, Item* item, std::int32_t spellLevel);

    // Shows a message box over the screen.
    void message(const std::string& text);
    void close();

    // State (public for the screen's tests).
    Character* character = nullptr;  // the member shown; null on the ground page
    std::vector<Entry> entries;
    std::int32_t focus = 0;  // 0 the item list, 1 the equipment slots
    std::uint32_t describedHash = 0;
    std::int32_t targetMember = 0;
    std::int32_t mode = 0;
    IntVector2 cell;
    InventoryViewParams params;
    std::int32_t lastDropSerial = -1;
    bool dirty = false;
    UIMenuHeader* menuHeader = nullptr;
    UIInventorySlots* slots = nullptr;
    UIList* itemList = nullptr;
    std::shared_ptr<UIPanel> selectionPanel;

private:
    UILabel* label(const char* name) const;
    bool inBattle() const;
    bool onMemberPage() const { return character != nullptr; }
    bool listWithItem() const;
    bool deadCheck();
    std::int32_t lastMemberSlot() const;
    std::int32_t slotOf(const Character* c) const;
    void selectRowClamped(std::int32_t row);
    void afterItemAction();
    // In battle, the fighter of the member shown; else null.
    Fighter* shownFighter() const;
    // In an arena fight, says that items are not allowed there.
    bool arenaRefuses();
    bool itemSpellRefused(const Item& item);
    void backToNormal();
};

void openInventoryView(UIEngine& engine, const InventoryViewParams& params);

// The party learns what the item is: it is identified, and so is every item of its
// kind on the level and in the members' backpacks.
void identifyItem(PartyData& party, Item& item);

// Where an item dropped on the equipment slots goes: the slot for helmets, amulets,
// cloaks, armour, gauntlets and boots; the right hand for a two-handed weapon; a
// one-handed weapon, a shield or a ring goes to the slot it was dropped on (-1:
// ask which hand); -2 for an item that cannot be worn.
std::int32_t equipmentSlotFor(const Item& item, std::int32_t droppedSlot);

// What choosing an item does for an item spell (Identify, Uncurse, Recharge Wand,
// Enchant Weapon, Enchant Item, Duplicate Item, Fire, Ice and Shock Weapon), by the
// spell's id; kListNormal for any other spell.
std::int32_t listKindForItemSpell(std::uint32_t spellId);
// The caster's inventory, asking for the item the spell works on.
void openInventoryForItemSpell(UIEngine& engine, Character& caster, std::uint32_t spellId);

// The exploration rules and the other screens open this one through these; the game
// installs them at start-up.
void installInventoryScreenServices();

}  // namespace drav
