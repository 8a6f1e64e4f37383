/*
 * Runs the artificer's order screen over two pages of lists. Page 0 offers item types and the base
 * items of the selected type. Page 1 offers bonus, material and two attributes for the chosen base
 * item, with a description of the item as designed. A selection change only sets dirty; lateUpdate
 * then calls rebuild, which refills the current page's lists while keeping their selections and
 * recomposes the item. Enter on page 1 checks the price and opens a confirmation box. Its answer,
 * handled by completeOrder, takes the money, hands over the item, passes turns and pops the view.
 */
#include "views/ArtificerView.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/MessageBox.h"
#include "views/Trading.h"
#include "views/widgets/UIMenuHeader.h"
#include "world/Level.h"
#include "world/Shops.h"
#include "world/World.h"

namespace drav {

namespace {

// A string table lookup by id.
const char* text(std::uint32_t id) { return getStringTable().get(id); }

// Fills a list anew and selects again the row that was selected (clamped).
template <typename Fill>
void refill(UIList& list, Fill fill) {
    // The old selection is restored by row number and clamped to the new list. Example: row 5
    // selected and only 3 rows after filling selects row 2; an empty list or no earlier selection
    // leaves none selected.
    const std::int32_t remembered = list.selectedIndex;
    list.clearChildren();
    fill();
    const std::int32_t n = list.itemCount();
    if (remembered >= 0 && n > 0)
        list.select(std::min(remembered, n - 1));
    else
        list.selectedIndex = -1;
}

// The option lists start on their first row (no bonus, no material, no attribute).
void selectFirstWhenNone(UIList& list) {
    if (list.selectedIndex < 0 && list.itemCount() > 0) list.select(0);
}

// The value of the selected row; a list without a selection counts as its first row
// (no bonus, no material, no attribute).
std::uint32_t selectedValue(const UIList& list) {
    // An out-of-range row falls back to row 0, and an empty list yields 0. Each list's row 0
    // carries 0, so both cases mean "none".
    std::int32_t row = list.selectedIndex;
    if (row < 0 || row >= list.itemCount()) row = 0;
    if (row >= list.itemCount()) return 0;
    // Casting back to unsigned undoes asRowValue, restoring the full 32-bit id.
    return static_cast<std::uint32_t>(list.items[static_cast<std::size_t>(row)]->value);
}

bool offered(const IdSet& tags) { return tags.count(kArtificerOfferTag) != 0; }

// An empty set of possible types allows every type.
bool fitsType(const std::set<std::int32_t>& possible, std::int32_t type) {
    return possible.empty() || possible.count(type) != 0;
}

// Row values are signed 32-bit, so the unsigned name hashes are stored reinterpreted and cast back
// when read.
std::int32_t asRowValue(std::uint32_t id) { return static_cast<std::int32_t>(id); }

}  // namespace

// Worked example: value 1000 and bonus 2 give 1000 × 1.35 + 5000 = 6350, plus 2 × 3000, so 12350
// goes to tradePrice. In single precision, sums above 16777216 are already rounded to a multiple
// of 2 or more before the truncation.
std::int32_t artificerPrice(std::int32_t value, std::int32_t bonus, const Character& member) {
    // The artificer's own sum is worked in single precision, as the fee always was.
    const float made = static_cast<float>(value) * 1.35f + 5000.0f;
    const double base = std::trunc(static_cast<double>(made)) + static_cast<double>(bonus) * 3000.0;
    // Clamping to the int32 range keeps the conversion that follows defined for any value and
    // bonus.
    const double clamped = std::clamp(base, 0.0, 2147483647.0);
    return tradePrice(static_cast<std::int32_t>(clamped), member, true);
}

std::string postAttributeRowText(const std::string& name) {
    // A name of three characters or fewer gives an empty row text.
    if (name.size() <= 3) return std::string();
    std::string out = name.substr(3);
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

// Construction throws std::runtime_error when the layout lacks any list or component that rebuild
// and composeItem rely on, so a finished view always has all six lists. Focus starts on the type
// list, and rebuild fills page 0.
ArtificerView::ArtificerView(UIEngine& engine, CreatureGroup* group) : UIView(engine), artificer(group) {
    loadFromJson(kLayout);
    name = "Artificer";
    item.clear();
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) {
        if (artificer) {
            header->setPortrait(artificer->getPortrait());
            header->setTitle(artificer->name());
        }
        header->createInfoLabel();
        header->infoLabel->visible = true;
    }
    itemTypeList = requireList("ItemTypeList");
    itemList = requireList("ItemList");
    itemBonusList = requireList("ItemBonusList");
    itemMaterialList = requireList("ItemMaterialList");
    itemPreAttribList = requireList("ItemPreAttribList");
    itemPostAttribList = requireList("ItemPostAttribList");
    for (const char* needed : {"ContentArea_0", "ContentArea_1", "ExamineItemLabel"})
        if (!findComponent(needed))
            throw std::runtime_error(std::string(kLayout) + ": the component \"" + needed + "\" is missing");
    setFocus(itemTypeList);
    rebuild();
}

ArtificerView::~ArtificerView() = default;

UIList* ArtificerView::requireList(const char* listName) {
    auto* list = findComponentAs<UIList>(listName);
    if (!list) throw std::runtime_error(std::string(kLayout) + ": the list \"" + listName + "\" is missing");
    return list;
}

void ArtificerView::rebuild() {
    // Refilling calls select, which reaches onSelectionChanged; while this flag is set that call
    // does not set dirty again, so rebuilding cannot trigger itself.
    rebuilding = true;
    // Only the content area of the current page is visible.
    for (std::int32_t p = 0; p < 2; ++p)
        if (UIComponent* area = findComponent("ContentArea_" + std::to_string(p))) area->visible = p == page;
    const ItemDatabase& db = ItemDatabase::instance();
    if (page == 0) {
        // Each type's label is the string table entry keyed by the hash of "ITEM_TYPE_" followed
        // by the type number; the row value is the type itself.
        refill(*itemTypeList, [&] {
            for (std::int32_t type : kItemTypes)
                itemTypeList->addItem(text(crc32OfString("ITEM_TYPE_" + std::to_string(type))), type);
        });
        // Read after refilling, so the base item list follows the restored type selection.
        const std::int32_t typeRow = itemTypeList->selectedIndex;
        refill(*itemList, [&] {
            if (typeRow < 0 || typeRow >= itemTypeList->itemCount()) return;
            const std::int32_t type = itemTypeList->items[static_cast<std::size_t>(typeRow)]->value;
            for (const BaseItem& base : db.baseItems()) {
                // A base item is listed only when it is of the selected type, not unique, carries
                // the offer tag and lacks the exclude tag.
                if (base.ItemType != type || base.Unique || !offered(base.Tags) ||
                    base.Tags.count(kArtificerExcludeTag) != 0)
                    continue;
                // The row value is the hash of the item's name; startDesign passes it to baseById
                // as the base id.
                itemList->addItem(base.Name, asRowValue(crc32OfString(base.Name)));
            }
        });
    } else {
        const std::int32_t type = item.descriptor.type;
        const BaseItem* base = db.baseById(item.descriptor.baseId);
        refill(*itemBonusList, [&] {
            // Bonus rows +0 to +9. The row number equals the bonus, which composeItem relies on
            // when it uses the row index.
            for (std::int32_t b = 0; b <= 9; ++b) itemBonusList->addItem(formatText("%+d", {b}), b);
        });
        refill(*itemMaterialList, [&] {
            // Row 0, value 0, is the plain item without material.
            itemMaterialList->addItem(getStringTable().translate(std::string("ARTIFICER_VIEW_ITEM_NORMAL")), 0);
            for (const ItemMaterial& m : db.materials())
                if (offered(m.ProvidesTags) && fitsType(m.PossibleItemTypes, type))
                    itemMaterialList->addItem(m.Name, asRowValue(crc32OfString(m.Name)));
        });
        refill(*itemPreAttribList, [&] {
            itemPreAttribList->addItem(text(artificertext::kNoAttribute), 0);
            for (const ItemPreAttribute& a : db.preAttributes())
                if (offered(a.ProvidesTags) && fitsType(a.PossibleItemTypes, type))
                    itemPreAttribList->addItem(a.Name, asRowValue(crc32OfString(a.Name)));
        });
        refill(*itemPostAttribList, [&] {
            itemPostAttribList->addItem(text(artificertext::kNoAttribute), 0);
            for (const ItemPostAttribute& a : db.postAttributes()) {
                if (!offered(a.ProvidesTags) || !fitsType(a.PossibleItemTypes, type)) continue;
                bool tagsMet = true;
                // Every required tag must be on the base item. A missing base item fails any
                // requirement but passes an attribute that requires none.
                for (std::uint32_t tag : a.RequiredBaseItemTags) tagsMet = tagsMet && base && base->Tags.count(tag) != 0;
                if (!tagsMet) continue;
                itemPostAttribList->addItem(postAttributeRowText(a.Name), asRowValue(crc32OfString(a.Name)));
            }
        });
        // Done after all refills and before composeItem, so a new design starts from row 0 of each
        // option list.
        for (UIList* list : {itemBonusList, itemMaterialList, itemPreAttribList, itemPostAttribList})
            selectFirstWhenNone(*list);
        composeItem();
        if (auto* label = findComponentAs<UILabel>("ExamineItemLabel")) {
            if (item.empty()) {
                label->setText(std::string());
            } else {
                // The item is marked identified before describe() is called.
                item.identified = true;
                label->setText(item.describe());
            }
        }
    }
    rebuilding = false;
}

// Copies the descriptor, overwrites bonus, material and both attributes from the lists, and
// applies it through setDescriptor. Nothing happens before a base item is chosen.
void ArtificerView::composeItem() {
    if (item.empty()) return;
    ItemDescriptor d = item.descriptor;
    // An out-of-range bonus row counts as +0.
    std::int32_t bonusRow = itemBonusList->selectedIndex;
    if (bonusRow < 0 || bonusRow >= itemBonusList->itemCount()) bonusRow = 0;
    d.bonus = static_cast<std::int16_t>(bonusRow);
    d.material = selectedValue(*itemMaterialList);
    d.preAttribute = selectedValue(*itemPreAttribList);
    d.postAttribute = selectedValue(*itemPostAttribList);
    item.setDescriptor(d);
}

void ArtificerView::onSelectionChanged(UIComponent*) {
    if (!rebuilding) dirty = true;
}

// The rebuild waits for the late update, so many selection changes within one frame cost a single
// rebuild; dirty is cleared only after it.
bool ArtificerView::lateUpdate(float dt) {
    if (dirty) {
        rebuild();
        dirty = false;
    }
    if (root) root->lateUpdate(dt);
    return false;
}

// Switches to page 1 with a fresh one-piece item of the chosen base, and sets dirty so the next
// late update fills page 1's lists. A missing base item leaves the page unchanged.
void ArtificerView::startDesign() {
    const std::int32_t row = itemList->selectedIndex;
    // Without a chosen base item there is nothing to design yet.
    if (row < 0 || row >= itemList->itemCount()) return;
    const auto baseId = static_cast<std::uint32_t>(itemList->items[static_cast<std::size_t>(row)]->value);
    const BaseItem* base = ItemDatabase::instance().baseById(baseId);
    if (!base) return;
    page = 1;
    dirty = true;
    item.clear();
    ItemDescriptor d;
    d.baseId = baseId;
    d.count = 1;
    d.type = base->ItemType;
    item.setDescriptor(d);
    setFocus(itemBonusList);
    // The bonus list may still be empty here, before page 1 has been filled for the first time;
    // rebuild then selects its first row.
    if (itemBonusList->selectedIndex < 0 && itemBonusList->itemCount() > 0) itemBonusList->select(0);
}

void ArtificerView::onKeyDown(const KeyboardResult& key) {
    const std::int32_t code = key.keyCode;
    // Escape pops the view from either page without ordering.
    if (code == SDLK_ESCAPE) {
        ++engine().pendingPops;
        return;
    }
    // Enter with Ctrl held falls through to the default handling below.
    if ((code == SDLK_RETURN || code == SDLK_KP_ENTER) && !key.ctrl) {
        const bool baseChosen = itemList->selectedIndex >= 0 && itemList->selectedIndex < itemList->itemCount();
        if (page != 0) {
            orderItem();
        } else if (baseChosen) {
            startDesign();
        } else if (itemList->itemCount() > 0) {
            // No base item chosen yet: Enter goes on to the list of the chosen kind, as
            // the footer says, instead of doing nothing.
            setFocus(itemList);
            itemList->select(0);
        }
        return;
    }
    // Left and right move focus along the page's chain of lists: type and base item on page 0;
    // bonus, material, pre- and post-attribute on page 1.
    UIComponent* f = focused();
    if (code == SDLK_RIGHT || code == SDLK_KP_6) {
        if (f == itemTypeList)
            setFocus(itemList);
        else if (f == itemBonusList)
            setFocus(itemMaterialList);
        else if (f == itemMaterialList)
            setFocus(itemPreAttribList);
        else if (f == itemPreAttribList)
            setFocus(itemPostAttribList);
    } else if (code == SDLK_LEFT || code == SDLK_KP_4) {
        if (f == itemList)
            setFocus(itemTypeList);
        else if (f == itemMaterialList)
            setFocus(itemBonusList);
        else if (f == itemPreAttribList)
            setFocus(itemMaterialList);
        else if (f == itemPostAttribList)
            setFocus(itemPreAttribList);
    }
    // The key, arrows included, then reaches the base handler; by then the focus has already
    // moved.
    UIView::onKeyDown(key);
}

void ArtificerView::orderItem() {
    if (item.empty()) return;
    PartyData& party = getParty();
    const std::int32_t active = party.members->activeMember;
    // An active member index out of range falls back to member 0.
    Character& member = party.member(active >= 0 && active < party.membersEnd() ? active : 0);
    const std::int32_t price = artificerPrice(item.value(), item.descriptor.bonus, member);
    if (party.money < price) {
        // Too little money only shows a message box; the design stays as it is.
        pushMessageBox(engine(), formatText(text(artificertext::kCannotPay), {price}));
        return;
    }
    // The lambda takes this copy and the price, so the order stays the one confirmed even if the
    // design changes while the box is open.
    const Item ordered = item;
    engine().pushView(std::make_unique<ConfirmationBox>(
        engine(), formatText(text(artificertext::kConfirm), {price}),
        [this, price, ordered](bool yes) { completeOrder(yes, price, ordered); }));
}

// A "no" answer keeps the view open. The member is picked again from the active index at the time
// of the answer.
void ArtificerView::completeOrder(bool yes, std::int32_t price, const Item& ordered) {
    if (!yes) return;
    PartyData& party = getParty();
    const std::int32_t active = party.members->activeMember;
    Character& member = party.member(active >= 0 && active < party.membersEnd() ? active : 0);
    party.money -= price;
    member.addItem(ordered);
    MessageLog::instance().add(
        replacePlaceholders(text(artificertext::kMade), {{"%itemname", ordered.nameWithColorCoding()},
                                                         {"%artificername", artificer ? artificer->name() : std::string()}}),
        false, false);
    // Turns pass only when a world exists.
    if (hasWorld()) getWorld().turnsToPass += kArtificerOrderTurns;
    ++engine().pendingPops;
}

}  // namespace drav
