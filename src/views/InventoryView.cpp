// The inventory screen: pages, the item list, focus, keys, drag and drop (here), the
// item commands and the item choices (InventoryCommands.cpp).
#include "views/InventoryView.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/Battle.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemType.h"
#include "rpg/ItemUse.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "ui/ScreenLog.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/CharacterSkillsView.h"
#include "views/CharacterStatsView.h"
#include "views/GameMainView.h"
#include "views/HelpView.h"
#include "views/MessageBox.h"
#include "views/Trading.h"
#include "views/widgets/UIInventorySlots.h"
#include "views/widgets/UIMenuHeader.h"
#include "views/widgets/UIPartyWidgets.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/PartyBump.h"
#include "world/World.h"
#include "world/WorldActions.h"

namespace drav {

namespace {

// A long description is cut after the last whole line that fits its box, with "..."
// as the last line, so that it never runs into the key help under it.
void setTextWithinHeight(UILabel& label, const std::string& text) {
    label.setText(text);
    // A label that does not wrap, or empty text, keeps the text just set, since there are no
    // wrapped lines to count.
    if (!label.wraps() || text.empty()) return;
    label.wrapText();
    // The height of one line comes from the wrapped text's height over its line count; both are
    // held to at least 1, so neither division can be by zero.
    const std::int32_t lines = std::max<std::int32_t>(1, label.lineCount());
    const std::int32_t lineHeight = std::max<std::int32_t>(1, label.textHeight() / lines);
    const std::int32_t fit = label.height / lineHeight;
    // With fewer than two lines of room there is no space for a line plus the ellipsis, so the
    // whole text stays and is clipped by the box.
    if (lines <= fit || fit < 2) return;
    const std::string& wrapped = label.wrappedText();
    std::size_t end = std::string::npos;
    std::size_t from = 0;
    // After fit - 1 rounds, end is the newline that closes the last line to keep; if the wrapped
    // text runs out of newlines first, the full text stays as set.
    for (std::int32_t i = 0; i < fit - 1; ++i) {
        end = wrapped.find('\n', from);
        if (end == std::string::npos) return;
        from = end + 1;
    }
    label.setText(wrapped.substr(0, end) + "\n...");
}

// Looks up the text for an id in the global string table.
const char* text(std::uint32_t id) { return getStringTable().get(id); }

// Height in pixels of each item row. A 34-pixel outline set one pixel up and left of a 32-pixel
// portrait frames it with one pixel on each side.
constexpr std::int32_t kRowHeight = 19;
constexpr std::int32_t kTargetSize = 32;
constexpr std::int32_t kTargetStep = 34;
// The help topic that Ctrl+H opens.
constexpr std::int32_t kHelpTopicInventory = 7;

// Components shown only on a member's page; updateEquipmentLabels turns their visibility on and
// off together.
const char* const kEquipmentLabels[] = {"ArrowsLabel",     "BoltsLabel",     "DartsLabel", "ArrowCountLabel",
                                        "BoltCountLabel",  "DartCountLabel", "ACLabel",    "DBLabel",
                                        "ACValueLabel",    "DBValueLabel"};

// The name a row shows for an item: a container's own name, else what the player
// may know of it; a wand the player knows shows its charges.
std::string entryName(const Item& item) {
    std::string name;
    if (item.isContainer()) {
        // A container's name is looked up in the world by the item's tag; with no world or no such
        // container, the row name is empty.
        const Container* c = hasWorld() ? getWorld().findContainer(item.tag) : nullptr;
        name = c ? c->name : std::string();
    } else {
        name = item.identified ? item.identifiedName : item.unidentifiedName;
    }
    // For an identified zappable item the tag is shown as a count, e.g. " (3)". It is left off
    // only when the base item is known and has endless charges.
    if (item.canBeZapped() && item.identified) {
        const BaseItem* base = ItemDatabase::instance().baseOf(item);
        if (!base || !base->endlessCharges()) name += " (" + std::to_string(item.tag) + ")";
    }
    return name;
}

std::int32_t categoryOf(const Item& item) {
    // Empty items and the generic placeholder base sort with the generic type; this category is
    // the first sort key.
    if (item.empty() || item.descriptor.baseId == kGenericPlaceholderBase) return kItemTypeGeneric;
    return item.type();
}

// Items that always get a row of their own.
bool keptApart(std::int32_t type) {
    return type == kItemTypeArrows || type == kItemTypeBolts || type == kItemTypeWand || type == kItemTypeMoney ||
           type == kItemTypeDarts;
}

// Two items share a row only when all these fields match. Because the tag is compared too, wands
// with different charges, or containers with different tags, stay on separate rows.
bool sameForList(const Item& a, const Item& b) {
    const ItemDescriptor& x = a.descriptor;
    const ItemDescriptor& y = b.descriptor;
    return a.status == b.status && x.baseId == y.baseId && x.cursed == y.cursed && x.bonus == y.bonus &&
           x.race == y.race && x.material == y.material && x.postAttribute == y.postAttribute &&
           x.preAttribute == y.preAttribute && x.content == y.content && a.tag == b.tag &&
           a.identified == b.identified;
}

// Entries hold pointers into the backpack, ground or stock they were built from, so they must be
// rebuilt whenever those lists change.
void addItemToEntries(std::vector<InventoryView::Entry>& entries, Item& item, std::int32_t position) {
    if (item.empty()) return;
    const std::int32_t category = categoryOf(item);
    // Kept-apart types skip the search and always open a new entry; any other item joins the first
    // entry whose front item matches it.
    if (!keptApart(item.type())) {
        for (InventoryView::Entry& e : entries) {
            if (!sameForList(*e.items.front(), item)) continue;
            e.items.push_back(&item);
            // A stack takes the smallest position among its items. Potions at positions 2 and 5
            // become one entry at position 2, labelled "(2) …", so sorting by position puts the
            // stack where its first copy lies.
            e.position = std::min(e.position, position);
            return;
        }
    }
    InventoryView::Entry e;
    e.items.push_back(&item);
    e.name = entryName(item);
    e.position = position;
    e.colour = item.nameColor();
    const ItemSpriteDef s = item.spriteDef();
    // A negative texture means the item has no sprite; the icon is left at its defaults, and
    // buildItemList then sets no icon for a zero-sized one.
    if (s.texture >= 0) {
        e.icon.textureIndex = static_cast<decltype(e.icon.textureIndex)>(s.texture);
        e.icon.x = s.x;
        e.icon.y = s.y;
        e.icon.w = s.w;
        e.icon.h = s.h;
    }
    e.category = category;
    entries.push_back(std::move(e));
}

// Category first, then the names byte by byte.
bool compareInventoryEntries(const InventoryView::Entry& a, const InventoryView::Entry& b) {
    if (a.category != b.category) return a.category < b.category;
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

// The heading above the list. Purpose lists show what the player is choosing an item for, and a
// scripted list uses the caller's own prompt. Every other list names the page: backpack for a
// member, the shop, or the ground.
std::uint32_t backpackLabelId(std::int32_t kind, std::uint32_t prompt, bool member, bool shop) {
    switch (kind) {
        case kListScripted: return prompt;
        case kListEnchantWeaponSpell: return invtext::kEnchantWeaponPrompt;
        case kListShockWeaponSpell: return invtext::kShockWeaponPrompt;
        case kListIceWeaponSpell: return invtext::kIceWeaponPrompt;
        case kListFireWeaponSpell: return invtext::kFireWeaponPrompt;
        case kListDuplicateSpell: return invtext::kDuplicatePrompt;
        case kListRechargeService:
        case kListRechargeSpell: return invtext::kRechargePrompt;
        case kListIdentifySpell:
        case kListIdentifyService: return invtext::kIdentifyPrompt;
        case kListEnchantItemSpell:
        case kListEnchantService: return invtext::kEnchantItemPrompt;
        case kListRepairService:
        case kListRepairByMember: return invtext::kRepairPrompt;
        case kListUncurseSpell: return invtext::kUncursePrompt;
        default: return member ? invtext::kBackpackLabel : shop ? invtext::kShopLabel : invtext::kGroundLabel;
    }
}

}  // namespace

// A single item shows its bare name, while a stack shows its size first, e.g. "(3) Torch".
std::string InventoryView::Entry::label() const {
    if (items.size() == 1) return name;
    return formatText("(%d) %s", {static_cast<std::int32_t>(items.size()), name});
}

// --- the record ---------------------------------------------------------------------------------

InventoryViewParams::InventoryViewParams() = default;
InventoryViewParams::~InventoryViewParams() = default;
InventoryViewParams::InventoryViewParams(const InventoryViewParams&) = default;
InventoryViewParams& InventoryViewParams::operator=(const InventoryViewParams&) = default;

// --- construction -------------------------------------------------------------------------------

InventoryView::InventoryView(UIEngine& engine, const InventoryViewParams& p) : UIView(engine), params(p) {
    // The layout has to be loaded before any component can be looked up below.
    loadFromJson(kLayout);
    name = "Inventory";
    menuHeader = findComponentAs<UIMenuHeader>("MenuHeader");
    slots = findComponentAs<UIInventorySlots>("Slots");
    itemList = findComponentAs<UIList>("ItemList");
    // A layout without them cannot show the screen: say which file lacks what.
    for (const char* needed : {"MenuHeader", "Slots", "ItemList", "BackpackLabel", "MerchantLabel",
                               "ExamineItemLabel", "TransferToLabel", "TransferToTargets"}) {
        if (!findComponent(needed))
            throw std::runtime_error(std::string(kLayout) + ": the component \"" + needed + "\" is missing");
    }
    // findComponent found each of these names, so a null here means the component is not of the
    // asked-for type.
    if (!menuHeader || !slots || !itemList)
        throw std::runtime_error(std::string(kLayout) + ": \"MenuHeader\", \"Slots\" or \"ItemList\" has the wrong type");

    // Mode 1 opens on the ground page as an ordinary mode-0 view, with the given character as the
    // transfer target. Mode 2 opens the shop page with the trading member as the target. slotOf
    // gives -1 for anyone outside the party, and that is raised to 0.
    if (params.mode == 1) {
        character = nullptr;
        mode = 0;
        targetMember = std::max(0, slotOf(params.character));
    } else {
        character = params.character;
        mode = params.mode;
        if (mode == 2) {
            character = nullptr;
            targetMember = std::max(0, slotOf(params.tradingMember));
        }
    }
    // Ground items are read from this cell: the acting fighter's cell in battle, otherwise the
    // party's cell.
    const Battle* battle = runningBattle();
    if (battle && battle->activeFighter)
        cell = battle->activeFighter->cell();
    else
        cell = partyCell;
    // An explicit cell wins; an x of -1 marks that none was given, as for the plain pick-up
    // service below.
    if (params.cell.x != -1) cell = params.cell;
}

InventoryView::~InventoryView() = default;

// Pushes the screen on top of the current view. The member-screen links below replace the current
// view instead.
void openInventoryView(UIEngine& engine, const InventoryViewParams& params) {
    engine.pushView(std::make_unique<InventoryView>(engine, params));
}

// --- helpers ---------------------------------------------------------------------------------

UILabel* InventoryView::label(const char* labelName) const { return findComponentAs<UILabel>(labelName); }

bool InventoryView::inBattle() const { return runningBattle() != nullptr; }

// Members are matched by address, not by name; null, or a character who is not in any party slot,
// gives -1.
std::int32_t InventoryView::slotOf(const Character* c) const {
    if (!c) return -1;
    PartyData& party = getParty();
    for (std::int32_t s = 0; s < kPartySlotCount; ++s)
        if (&party.member(s) == c) return s;
    return -1;
}

// Never below 0, even for a party with no members.
std::int32_t InventoryView::lastMemberSlot() const { return std::max(0, getParty().membersEnd() - 1); }

void InventoryView::message(const std::string& t) { engine().pushView(std::make_unique<MessageBox>(engine(), t)); }

// Asks the engine to pop one view by counting, rather than removing the view here.
void InventoryView::close() { ++engine().pendingPops; }

// An empty list or a negative row leaves the selection as it is; a row past the end is clamped, so
// row 7 of a 5-row list selects row 4.
void InventoryView::selectRowClamped(std::int32_t row) {
    const std::int32_t n = itemList->itemCount();
    if (n == 0 || row < 0) return;
    itemList->select(std::min(row, n - 1));
}

// --- refreshing -------------------------------------------------------------------------------

void InventoryView::refresh() {
    // The header, slots, list, equipment labels and transfer targets are rebuilt in turn, so each
    // one reads the current page.
    updateHeader();
    if (character) {
        slots->visible = true;
        slots->setItems(character->inventory);
    } else {
        slots->visible = false;
        // When the slots are hidden, focus that was on them moves to the list, so keys do not go
        // to an invisible widget.
        if (focus == 1) setFocus(itemList);
    }
    buildItemList();
    updateEquipmentLabels();
    rebuild();
    if (screenLogStream()) {
        // The page and its rows, so that what changes hands shows in the log.
        std::string line = character ? character->name : mode == 2 ? std::string("shop") : std::string("ground");
        for (const Entry& e : entries) line += " | " + e.label();
        screenLog("inventory", line);
    }
}

void InventoryView::buildItemList() {
    // The selection is kept by row number, not by item: after an item leaves, the same row
    // (clamped) is selected again.
    const std::int32_t remembered = itemList->selectedIndex;
    entries.clear();
    if (character) {
        // Only non-empty items count, so backpack positions run 0, 1, 2, … with no gaps.
        std::int32_t position = 0;
        for (Item& item : character->inventory.backpack)
            if (!item.empty()) addItemToEntries(entries, item, position++);
    } else if (mode == 0) {
        // In battle the battle's own ground list is used; outside it, the current level's.
        // Positions are indices into that whole list, so position order follows the list.
        std::vector<GroundItem>* ground = nullptr;
        if (Battle* battle = runningBattle())
            ground = &battle->groundItems;
        else if (hasWorld() && getWorld().level)
            ground = &getWorld().level->data.groundItems;
        if (ground)
            for (std::size_t i = 0; i < ground->size(); ++i) {
                GroundItem& g = (*ground)[i];
                if (g.cell == cell) addItemToEntries(entries, g.item, static_cast<std::int32_t>(i));
            }
    } else if (std::vector<Item>* stock = shopItems()) {
        // Bought items stay in the stock as empty entries: they get no row.
        std::int32_t position = 0;
        for (Item& item : *stock)
            if (!item.empty()) addItemToEntries(entries, item, position++);
    }
    // A sortType of 0 orders by position and 1 by category and name; any other value keeps the
    // order in which entries were built.
    const std::int32_t sortType = config().sortType;
    if (sortType == 0)
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.position < b.position; });
    else if (sortType == 1)
        std::sort(entries.begin(), entries.end(), compareInventoryEntries);

    itemList->clearChildren();
    itemList->elementHeight = kRowHeight;
    // Each row's value is its index in entries, and selectedItem relies on that to turn the list's
    // selected index into an entry.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const auto row = static_cast<std::int32_t>(i);
        itemList->addItem(e.label(), row);
        if (e.icon.w > 0 && e.icon.h > 0) itemList->setItemIcon(row, e.icon);
        itemList->items[i]->normalColor = e.colour;
        if (UILabel* l = itemList->rowLabel(row)) l->setTextColor(e.colour);
        // Rows are draggable so that an item can be dropped on a member, a target portrait or an
        // equipment slot.
        if (UIContainer* r = itemList->row(row)) r->draggable = true;
    }
    if (UILabel* l = label("BackpackLabel"))
        l->setText(text(backpackLabelId(params.listKind, params.promptTextId, character != nullptr, mode == 2)));
    // No selection before, or no rows now, leaves nothing selected.
    if (remembered < 0 || entries.empty())
        itemList->select(-1);
    else
        selectRowClamped(remembered);
}

void InventoryView::updateHeader() {
    menuHeader->createInfoLabel();
    menuHeader->selectMember(!inBattle(), slotOf(character));
    if (character) {
        menuHeader->setPortrait(character->mapSprite);
        // The carried weight is rounded to a whole number for the title.
        const auto weight = static_cast<std::int32_t>(std::lround(character->inventory.totalWeight()));
        const std::int32_t capacity = character->carryingCapacity();
        const Fighter* fighter = fighterOf(*character);
        // A member who has a fighter, while experimental combat mechanics are off, also sees their
        // moves left in the title.
        if (fighter && !config().experimentalCombatMechanics)
            menuHeader->setTitle(replacePlaceholders(text(invtext::kBattleMemberTitle),
                                                     {{"%name", character->name},
                                                      {"%cur", std::to_string(weight)},
                                                      {"%max", std::to_string(capacity)},
                                                      {"%moves", std::to_string(fighter->turn.movesLeft)}}));
        else
            menuHeader->setTitle(formatText(text(invtext::kMemberTitle), {character->name, weight, capacity}));
    } else if (mode == 2) {
        // The shop page is headed by the shopkeeper.
        if (params.shopkeeper) {
            menuHeader->setPortrait(shopkeeperPortrait(*params.shopkeeper));
            menuHeader->setTitle(params.shopkeeper->name());
        } else {
            if (menuHeader->portrait) menuHeader->portrait->visible = false;
            menuHeader->setTitle(std::string());
        }
    } else {
        if (menuHeader->portrait) menuHeader->portrait->visible = false;
        menuHeader->setTitle(text(invtext::kGroundTitle));
    }
}

void InventoryView::updateEquipmentLabels() {
    for (const char* n : kEquipmentLabels)
        if (UIComponent* c = findComponent(n)) c->visible = character != nullptr;
    // Ground and shop pages only hide the labels; the values below are filled in for a member
    // only.
    if (!character) return;
    const Inventory& inv = character->inventory;
    // Each quiver count is shown against the limit, e.g. "12/" followed by kQuiverLimit.
    auto quiver = [](std::int32_t n) { return formatText("%d/%d", {n, kQuiverLimit}); };
    if (UILabel* l = label("ArrowCountLabel")) l->setText(quiver(inv.arrows));
    if (UILabel* l = label("BoltCountLabel")) l->setText(quiver(inv.bolts));
    if (UILabel* l = label("DartCountLabel")) l->setText(quiver(inv.darts));
    if (UILabel* l = label("ACValueLabel")) l->setText(std::to_string(character->armourClass()));
    if (UILabel* l = label("DBValueLabel")) l->setText(std::to_string(character->defensiveBonus()));
}

void InventoryView::rebuild() {
    const bool battle = inBattle();
    if (UILabel* l = label("MerchantLabel")) {
        l->visible = mode == 2;
        // On the shop page the merchant line names the member doing the trading, when there is
        // one.
        if (mode == 2 && params.tradingMember) l->setText(formatString(text(invtext::kMerchantLine), params.tradingMember->name));
    }
    if (UILabel* l = label("TransferToLabel")) l->visible = !(battle && character);
    auto* targets = findComponentAs<UIContainer>("TransferToTargets");
    if (!targets) return;
    targets->clearChildren();
    selectionPanel.reset();
    // On a page of their own in battle there are no transfer targets; the label was hidden just
    // above.
    if (battle && character) return;
    PartyData& party = getParty();
    std::vector<std::int32_t> shown;
    // In battle only the acting fighter is a target, while outside battle every member up to
    // membersEnd is.
    if (battle) {
        const Battle* b = runningBattle();
        const std::int32_t s = b && b->activeFighter ? slotOf(b->activeFighter->character) : -1;
        if (s >= 0) shown.push_back(s);
    } else {
        for (std::int32_t k = 0; k < party.membersEnd(); ++k) shown.push_back(k);
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        auto image = std::make_shared<UICharacterEntityImage>(*this, &party.member(shown[i]));
        image->setSize(kTargetSize, kTargetSize);
        image->setPosition({static_cast<std::int32_t>(i) * kTargetStep, 0});
        // onDragEvent reads this property to learn which member a portrait stands for.
        image->setProperty("playerCharacterIndex", std::to_string(shown[i]));
        targets->addChild(image);
    }
    // The outline is made afresh after the clear, and placeSelectionPanel moves it onto the
    // current target.
    selectionPanel = std::make_shared<UIPanel>(*this);
    selectionPanel->name = "SelectionPanel";
    selectionPanel->setSize(kTargetStep, kTargetStep);
    // An outline in the selection colour, so the portrait stays visible inside it.
    selectionPanel->backgroundColor = 0;
    selectionPanel->borderColor = theme().selectionBarColor;
    targets->addChild(selectionPanel);
    placeSelectionPanel();
}

void InventoryView::placeSelectionPanel() {
    if (!selectionPanel) return;
    // Outside battle the outline sits over portrait targetMember, e.g. member 2 gives x = 2 * 34 -
    // 1 = 67. In battle the single portrait is at x 0, so the outline stays at -1.
    selectionPanel->setPosition({inBattle() ? -1 : targetMember * kTargetStep - 1, -1});
}

// --- pages --------------------------------------------------------------------------------------

Item* InventoryView::selectedItem() {
    // With list focus the item is the front of the selected stack; with slot focus it is the
    // equipment slot under the slot list's selection.
    if (focus == 0) {
        const std::int32_t row = itemList->selectedIndex;
        if (row < 0 || row >= static_cast<std::int32_t>(entries.size())) return nullptr;
        return entries[static_cast<std::size_t>(row)].items.front();
    }
    if (character && slots->list()) {
        const std::int32_t s = slots->list()->selectedIndex;
        // Indices outside the equipment range give no item.
        if (s >= 0 && s < kEquipmentSlotCount) return &character->inventory.equipment[static_cast<std::size_t>(s)];
    }
    return nullptr;
}

bool InventoryView::groundPageAvailable() const {
    // Only a normal list can page to the ground; purpose lists stay on their own pages.
    if (params.listKind != kListNormal) return false;
    const std::vector<GroundItem>* ground = nullptr;
    if (const Battle* battle = runningBattle()) {
        ground = &battle->groundItems;
    } else {
        if (!hasWorld() || !getWorld().level) return false;
        const Level& level = *getWorld().level;
        // The block is checked to be inside the level and inside the definitions before it is
        // indexed; a block flagged ItemsInaccessible hides the ground page.
        if (level.contains(cell) && getBlockDefinitions().contains(level.blockAt(cell)) &&
            getBlockDefinitions()[static_cast<std::size_t>(level.blockAt(cell))].hasFlag(BlockFlag::ItemsInaccessible))
            return false;
        ground = &level.data.groundItems;
    }
    // The page exists only if at least one non-empty item lies on this cell.
    for (const GroundItem& g : *ground)
        if (g.cell == cell && !g.item.empty()) return true;
    return false;
}

// Slots outside the party are ignored; a valid slot also becomes the party's active member.
void InventoryView::switchMember(std::int32_t slot) {
    PartyData& party = getParty();
    if (slot < 0 || slot >= party.membersEnd()) return;
    party.members->activeMember = slot;
    character = &party.member(slot);
    refresh();
    setFocus(itemList);
    // The first row is selected and scrolled into view, so a new page never starts on a row left
    // over from the last one.
    if (itemList->itemCount() > 0) {
        itemList->select(0);
        itemList->scrollToSelection();
    }
}

void InventoryView::showGroundPage() {
    character = nullptr;
    refresh();
    setFocus(itemList);
    if (itemList->itemCount() > 0) itemList->select(0);
}

// In battle there are two pages: the acting fighter's own and the ground under it.
void InventoryView::toggleBattlePage() {
    if (character) {
        // From a member's own page the only way on is the ground, and only when it has items.
        if (groundPageAvailable()) showGroundPage();
        return;
    }
    const Battle* battle = runningBattle();
    Character* own = battle && battle->activeFighter ? battle->activeFighter->character : nullptr;
    // Without an acting fighter's character the view stays on the ground page.
    if (!own) return;
    character = own;
    refresh();
    setFocus(itemList);
    if (itemList->itemCount() > 0) {
        itemList->select(0);
        itemList->scrollToSelection();
    }
}

void InventoryView::nextPage() {
    if (inBattle()) {
        toggleBattlePage();
        return;
    }
    const std::int32_t current = slotOf(character);
    // The pages form a cycle. Example: three members in mode 0 with items on the ground go 0 → 1 →
    // 2 → ground → 0.
    if (!character) {
        switchMember(0);
    } else if (current < 0) {
        // A character who is not one of the eight has no neighbours to page to.
        return;
    } else if (current >= lastMemberSlot()) {
        // In mode 2 the last member's next page is always the shop; in mode 0 the ground is
        // included only when it has items.
        if ((mode == 0 && groundPageAvailable()) || mode == 2)
            showGroundPage();
        else
            switchMember(0);
    } else {
        switchMember(current + 1);
    }
}

void InventoryView::previousPage() {
    if (inBattle()) {
        toggleBattlePage();
        return;
    }
    const std::int32_t current = slotOf(character);
    // From the ground or shop page, going back lands on the last member.
    if (!character) {
        switchMember(lastMemberSlot());
    } else if (current < 0) {
        return;
    } else if (current == 0) {
        if ((mode == 0 && groundPageAvailable()) || mode == 2)
            showGroundPage();
        else
            switchMember(lastMemberSlot());
    } else {
        switchMember(current - 1);
    }
}

void InventoryView::toggleFocus() {
    // The equipment slots are only shown on a member's page, so focus can only move to them there.
    if (!character) return;
    if (focus == 0)
        setFocus(slots->list());
    else
        setFocus(itemList);
}

void InventoryView::activate() {
    refresh();
    setFocus(itemList);
    // The first row is selected only when nothing is selected, so a selection kept across the
    // refresh survives.
    if (itemList->itemCount() > 0 && itemList->selectedIndex < 0) itemList->select(0);
}

void InventoryView::onFocusChanged(UIComponent* component) {
    if (!component) return;
    // focus is 1 for the slot widget or its inner list and 0 for the item list; any other
    // component leaves focus as it was.
    if (component == slots || (slots && component == slots->list()))
        focus = 1;
    else if (component == itemList)
        focus = 0;
}

void InventoryView::onSelectionChanged(UIComponent* component) {
    // A click on a member in the header switches pages only outside battle; picking the page
    // already shown does nothing.
    if (component != menuHeader || inBattle()) return;
    const std::int32_t s = menuHeader->selectedMember;
    if (s >= 0 && s < getParty().membersEnd() && &getParty().member(s) != character) switchMember(s);
}

bool InventoryView::lateUpdate(float dt) {
    // A drop changed the lists: rebuild them before anything reads a row again.
    if (dirty) {
        dirty = false;
        refresh();
    }
    Item* item = selectedItem();
    // The description is rebuilt only when the selected item's identity hash changes, so the text
    // is not wrapped again each frame.
    const std::uint32_t h = item ? item->identityHash() : 0;
    if (h != describedHash) {
        describedHash = h;
        // A hash of 0 clears the description.
        if (UILabel* l = label("ExamineItemLabel")) setTextWithinHeight(*l, h != 0 ? item->describe() : std::string());
    }
    if (root) root->lateUpdate(dt);
    return false;
}

// --- keys ---------------------------------------------------------------------------------------

void InventoryView::onKeyDown(const KeyboardResult& key) {
    // Keys are ignored while something is being dragged.
    if (draggedComponent()) return;
    const std::int32_t k = key.keyCode;
    const char c = key.character;
    const bool battle = inBattle();
    // With Ctrl held, only Ctrl+H does anything; every other Ctrl key is swallowed here.
    if (key.ctrl) {
        if (k == SDLK_h) engine().pushView(std::make_unique<HelpView>(engine(), kHelpTopicInventory));
        return;
    }
    // Commands are matched on the typed character, so case matters: 'e' eats but 'E' splits, 'd'
    // drops but 'D' drinks.
    switch (c) {
        case 'd': dropSelected(); return;
        case 'e': eatSelected(); return;
        case 'r': readSelected(); return;
        case 'E':
            // The shop's stock is not the party's to split or empty.
            if (mode != 2 || character) splitOrEmptySelected();
            return;
        case 's': sellItem(); return;
        case 'D': drinkSelected(); return;
        case 'T': throwSelected(); return;
        // Gives the selected item to the member whose portrait the outline marks.
        case 't': giveToMember(targetMember, true); return;
        case 'Z': zapSelected(); return;
        case 'u': useSelected(); return;
        case 'Q': unloadQuivers(); return;
        case 'C': combineAmmunition(); return;
        case 'x':
            // The stats and skills screens replace this view rather than open on top of it.
            if (character) engine().state->replacementView = std::make_unique<CharacterStatsView>(engine(), character, 0);
            return;
        case 'z':
            if (character) engine().state->replacementView = std::make_unique<CharacterSkillsView>(engine(), character, 0);
            return;
        case ',': previousPage(); return;
        case '.': nextPage(); return;
        default: break;
    }
    // Outside battle, digits 1 to 8 jump to that member's page. A digit beyond the party, or for
    // the page already shown, is still consumed.
    if (c >= '1' && c <= '8' && !battle) {
        const std::int32_t s = c - '1';
        if (s < getParty().membersEnd() && (!character || slotOf(character) != s)) switchMember(s);
        return;
    }
    if (k == SDLK_TAB) {
        toggleFocus();
        return;
    }
    // On the shop page Enter buys. Otherwise a purpose list takes the item first; failing that, a
    // member's page equips or unequips by focus and the ground page takes the item.
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE) {
        if (mode == 2 && !character) {
            buyItem(-1);
            return;
        }
        if (applyPurpose()) return;
        if (character) {
            if (focus == 1)
                unequipSelected(true);
            else
                equipSelected(true);
        } else {
            takeSelected();
        }
        return;
    }
    if (k == SDLK_ESCAPE) {
        close();
        return;
    }
    if (!battle && (k == SDLK_RIGHT || k == SDLK_KP_6 || k == SDLK_LEFT || k == SDLK_KP_4)) {
        const std::int32_t n = getParty().membersEnd();
        // Adding n keeps the sum non-negative before the modulo: with 4 members, Left from 0 gives
        // (0 - 1 + 4) % 4 = 3.
        targetMember = (targetMember + ((k == SDLK_RIGHT || k == SDLK_KP_6) ? 1 : -1) + n) % n;
        placeSelectionPanel();
        return;
    }
    // Slot 9 and the top of the item list are the handoff between the two lists: Down from slot 9
    // moves to the first row.
    if ((k == SDLK_DOWN || k == SDLK_KP_2) && focus == 1 && slots->list() && slots->list()->selectedIndex == 9) {
        setFocus(itemList);
        if (itemList->itemCount() > 0) itemList->select(0);
        return;
    }
    // Up from the first row, or from an empty list, moves to slot 9, but only on a member's page
    // where the slots are shown.
    if ((k == SDLK_UP || k == SDLK_KP_8) && focus == 0 && character &&
        (itemList->itemCount() == 0 || itemList->selectedIndex <= 0)) {
        setFocus(slots->list());
        slots->list()->select(9);
        return;
    }
    // Every other key goes to the default view handling.
    UIView::onKeyDown(key);
}

// --- drag and drop ------------------------------------------------------------------------------

void InventoryView::onDragEvent(const UIDragEvent& event) {
    // Header members and target portraits accept drops only when the drag starts in the item list;
    // the end of a drag turns the header's drop mode off again.
    if (event.began) {
        const bool fromList = focus == 0;
        menuHeader->dropTargetMode = fromList;
        if (auto* targets = findComponentAs<UIContainer>("TransferToTargets"))
            for (const auto& child : targets->children)
                if (auto* image = dynamic_cast<UICharacterEntityImage*>(child.get())) image->acceptsDrop = fromList;
        return;
    }
    menuHeader->dropTargetMode = false;
    UIComponent* target = event.target;
    if (!target) return;
    // One drag does one thing: the components under the mouse all hear of the drop.
    if (event.serial == lastDropSerial) return;
    if (focus == 0) {
        for (UILegacyImage* image : menuHeader->memberImages) {
            // A header image's tag is used as the member slot; tags past the last member are
            // skipped.
            if (image != target || image->tag >= getParty().membersEnd()) continue;
            lastDropSerial = event.serial;
            giveToMember(image->tag, false);
            refresh();
            return;
        }
        const std::string index = target->getProperty("playerCharacterIndex");
        if (!index.empty()) {
            lastDropSerial = event.serial;
            // On the shop page a drop on a portrait buys the item for that member; elsewhere it
            // gives the item to them.
            if (character || mode != 2) {
                giveToMember(std::atoi(index.c_str()), false);
                refresh();
            } else {
                buyItem(std::atoi(index.c_str()));
            }
            return;
        }
    }
    // Dropping an equipped item from the slots onto the list unequips it.
    if (target == itemList && focus == 1) {
        lastDropSerial = event.serial;
        unequipSelected(false);
        refresh();
        return;
    }
    bool insideSlots = false;
    // Walks up the target's parents to find out whether the drop landed inside the slot widget.
    for (UIComponent* c = target; c; c = c->parent) insideSlots = insideSlots || c == slots;
    if (insideSlots && focus == 0 && character) {
        const std::string slotIndex = target->getProperty("slotIndex");
        // A part of the slot widget with no slotIndex is not a slot, so the drop is ignored and
        // the serial is not used up.
        if (slotIndex.empty()) return;
        lastDropSerial = event.serial;
        equipSelected(false, -1, std::atoi(slotIndex.c_str()));
        refresh();
    }
}

// --- the screen's services ---------------------------------------------------------------------

void installInventoryScreenServices() {
    // The stats and skills screens open this view for their member by replacing themselves, just
    // as 'x' and 'z' here replace this view.
    auto openFor = [](UIEngine& engine, Character& member) {
        InventoryViewParams p;
        p.character = &member;
        engine.state->replacementView = std::make_unique<InventoryView>(engine, p);
    };
    CharacterStatsView::links().openInventory = openFor;
    CharacterSkillsView::links().openInventory = openFor;
    // Several items on a cell, or a chest's contents: the ground page of that cell,
    // with the picker as the receiver.
    setCellPickList([](Character& picker, IntVector2 at) {
        // With no main UI engine the request is dropped.
        UIEngine* engine = mainUIEngine();
        if (!engine) return;
        InventoryViewParams p;
        p.character = &picker;
        p.mode = 1;
        p.cell = at;
        openInventoryView(*engine, p);
    });
    itemUseServices().openPickUpInventory = [](Character& picker) {
        UIEngine* engine = mainUIEngine();
        if (!engine) return;
        InventoryViewParams p;
        // Mode 1 opens on the ground page with the picker as the target; with no cell given, the
        // view uses the fighter's or party's cell.
        p.character = &picker;
        p.mode = 1;
        openInventoryView(*engine, p);
    };
    // A key asks the exploration screen for the door to try it on.
    setDirectionActionPrompt([](const std::string& prompt, std::function<std::unique_ptr<WorldAction>(IntVector2)> make) {
        UIEngine* engine = mainUIEngine();
        if (!engine) return;
        // The prompt is shown only if the main exploration view is open; otherwise nothing
        // happens.
        if (auto* main = dynamic_cast<GameMainView*>(engine->findView(GameMainView::kName)))
            main->askDirection(prompt.c_str(), [make](const IntVector2& at) { return make(at); });
    });
}

}  // namespace drav
