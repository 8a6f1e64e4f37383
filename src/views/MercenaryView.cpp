/*
 * Runs the mercenary dealer's hiring screen: the constructor loads the layout, checks its five
 * components, fills the header from the dealer and builds the list. List rows are numbered in
 * stock order, so `shownRow` is both the shown list row and the index into `stock->mercenaries`.
 * `lateUpdate` compares the list's selection with `shownRow` and calls `fillList` when they
 * differ, which refreshes the portrait, name and description. Pressing 'h' calls `hireSelected`,
 * which hands the row to `hireMercenary` and refills the list after a hire.
 */
#include "views/MercenaryView.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/UIEngine.h"
#include "ui/UIImages.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/MessageBox.h"
#include "views/Trading.h"
#include "views/widgets/UIMenuHeader.h"
#include "world/Level.h"
#include "world/Shops.h"

namespace drav {

namespace {

const char* text(std::uint32_t id) { return getStringTable().get(id); }

// An empty equipment slot gives an empty name, so the weapon or armour line shows nothing after
// its label.
std::string itemName(const Item& item) { return item.empty() ? std::string() : std::string(item.identifiedName); }

}  // namespace

// Five lines, each ending in a line break: level, race and lower-cased class filled into named
// placeholders, then wage, hiring fee, right-hand item and body item.
std::string mercenaryDescription(const Character& m) {
    std::string out;
    const std::string race = RaceDatabase::instance().race(m.race).name;
    out += replacePlaceholders(text(mercenarytext::kLevelRaceClass), {{"%level", std::to_string(m.level)},
                                                                      {"%race", race},
                                                                      {"%class", toLowerCopy(classNameByValue(m.characterClass))}});
    out += "\n";
    out += formatText(text(mercenarytext::kWage), {mercenaryWage(m)}) + "\n";
    out += formatText(text(mercenarytext::kFee), {mercenaryHiringFee(m)}) + "\n";
    out += formatText(text(mercenarytext::kWeapon), {itemName(m.inventory.equipment[kSlotRightHand])}) + "\n";
    out += formatText(text(mercenarytext::kArmour), {itemName(m.inventory.equipment[kSlotBody])}) + "\n";
    return out;
}

HireMercenaryView::HireMercenaryView(UIEngine& engine, CreatureGroup* dealerGroup, ShopStock& shopStock)
    : UIView(engine), stock(&shopStock), dealer(dealerGroup) {
    loadFromJson(kLayout);
    name = "HireMercenary";
    // A layout missing any of the five components throws, naming the layout and the missing
    // component.
    for (const char* needed : {"MenuHeader", "MercenaryList", "MercenaryImage", "MercenaryName", "MercenaryDescription"})
        if (!findComponent(needed))
            throw std::runtime_error(std::string(kLayout) + ": the component \"" + needed + "\" is missing");
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) {
        if (dealer) {
            header->setPortrait(dealer->getPortrait());
            header->setTitle(dealer->name());
        }
        header->createInfoLabel();
        header->infoLabel->visible = true;
    }
    mercenaryList = findComponentAs<UIList>("MercenaryList");
    // A component named "MercenaryList" that is not a UIList also throws, so later code can use
    // `mercenaryList` without a null check.
    if (!mercenaryList) throw std::runtime_error(std::string(kLayout) + ": \"MercenaryList\" must be a list");
    setFocus(mercenaryList);
    fillList();
    // The first mercenary is shown at once.
    if (mercenaryList->itemCount() > 0) {
        mercenaryList->select(0);
        // `select` alone leaves `shownRow` and the detail fields unchanged; the second fill copies
        // the new selection into them.
        fillList();
    }
}

HireMercenaryView::~HireMercenaryView() = default;

Character* HireMercenaryView::selectedMercenary() const {
    // Answers null for an out-of-range row and for a null stock entry, and `fillList` then hides
    // the detail fields.
    if (!stock || shownRow < 0 || shownRow >= static_cast<std::int32_t>(stock->mercenaries.size())) return nullptr;
    return stock->mercenaries[static_cast<std::size_t>(shownRow)].get();
}

void HireMercenaryView::fillList() {
    const std::int32_t remembered = mercenaryList->selectedIndex;
    mercenaryList->clearChildren();
    std::int32_t row = 0;
    // A null stock entry still gets a row, with an empty name, so row numbers stay equal to stock
    // indices.
    for (const auto& m : stock->mercenaries) mercenaryList->addItem(m ? m->name : std::string(), row++);
    const std::int32_t count = mercenaryList->itemCount();
    // A remembered row past the new end is clamped; for example, row 4 after a hire leaves four
    // rows becomes row 3.
    if (remembered >= 0 && count > 0)
        mercenaryList->select(std::min(remembered, count - 1));
    else
        mercenaryList->selectedIndex = -1;
    shownRow = mercenaryList->selectedIndex;
    const Character* m = selectedMercenary();
    for (const char* field : {"MercenaryImage", "MercenaryName", "MercenaryDescription"})
        if (UIComponent* c = findComponent(field)) c->visible = m != nullptr;
    if (!m) return;
    if (auto* image = findComponentAs<UILegacyImage>("MercenaryImage")) image->setSprite(m->mapSprite);
    if (auto* label = findComponentAs<UILabel>("MercenaryName")) label->setText(m->name);
    if (auto* label = findComponentAs<UILabel>("MercenaryDescription")) label->setText(mercenaryDescription(*m));
}

bool HireMercenaryView::lateUpdate(float dt) {
    // Selection changes made through the list are noticed here, once per frame, rather than by a
    // callback.
    if (mercenaryList->selectedIndex != shownRow) fillList();
    if (root) root->lateUpdate(dt);
    return false;
}

void HireMercenaryView::onKeyDown(const KeyboardResult& key) {
    if (key.keyCode == SDLK_ESCAPE) {
        // Escape closes this screen through the engine's pending pops and is not passed on to the
        // list.
        ++engine().pendingPops;
        return;
    }
    if (key.character == 'h' && !key.ctrl) {
        hireSelected();
        return;
    }
    UIView::onKeyDown(key);
}

void HireMercenaryView::hireSelected() {
    const Character* chosen = selectedMercenary();
    if (!chosen) return;
    PartyData& party = getParty();
    // What the log says is taken before the hire, which moves the mercenary out of
    // the stock.
    const std::string name = chosen->name;
    const std::int32_t fee = mercenaryHiringFee(*chosen);
    const std::int32_t wage = mercenaryWage(*chosen);
    // `CannotPay` and `PartyFull` show a box, and `NoMercenary` does nothing; none of the three
    // refills the list.
    switch (hireMercenary(*stock, static_cast<std::size_t>(shownRow), party)) {
        case HireResult::CannotPay:
            pushMessageBox(engine(), text(mercenarytext::kCannotPay));
            return;
        case HireResult::PartyFull:
            pushMessageBox(engine(), "The party cannot take on any more hired help.");
            return;
        case HireResult::NoMercenary:
            return;
        case HireResult::Hired:
            MessageLog::instance().add(
                formatText("%s joins the party for %d gold pieces and will be paid %d gold pieces a day.", {name, fee, wage}),
                false, false);
            break;
    }
    // The refill runs only after a hire, so the list drops the hired mercenary and clamps the
    // selection.
    fillList();
}

}  // namespace drav
