// Buying from and selling to a shop on the inventory screen, and the services through
// which the rules open the shop screens.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "views/InventoryView.h"
#include "views/MercenaryView.h"
#include "views/MessageBox.h"
#include "views/Trading.h"
#include "world/Level.h"
#include "world/Shops.h"
#include "world/World.h"

namespace drav {

namespace {

// The string table's text for an id, shared by the refusal messages and the option labels.
const char* text(std::uint32_t id) { return getStringTable().get(id); }

// A price times a count, held at the largest purse when it would not fit.
std::int32_t timesCount(std::int32_t price, std::int32_t n) {
    // Multiplied in 64 bits so the product cannot wrap: price 1,000,000,000 times 3 is
    // 3,000,000,000, which returns 2,147,483,647.
    const std::int64_t total = static_cast<std::int64_t>(price) * n;
    return total > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                             : static_cast<std::int32_t>(total);
}

// A multiplier of the shop applied to a price, cut toward zero.
// A shop's multiplier below 1 could bring a cheap item's price to 0: a thing the
// shop takes or hands over is always worth at least one coin.
std::int32_t applyMultiplier(double multiplier, std::int32_t price) {
    const double x = multiplier * price;
    // Written as a negation so a NaN product also gives 1; e.g. multiplier 0.5 on price 1 gives
    // 0.5, which becomes 1.
    if (!(x >= 1.0)) return 1;
    // Above this the cast would overflow, so the price is capped; below it the cast cuts the
    // fraction, e.g. 0.9 times 15 is 13.5, giving 13.
    if (!(x < 2147483647.0)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(x);
}

// A purse never wraps round: it stops at the largest sum it can hold.
// A trade is answered on the map's message line once the shop closes, so the player
// can read back what changed hands.
void logTrade(std::string text) { MessageLog::instance().add(std::move(text), false, false); }

// The sum is taken in 64 bits and capped above: money 2,147,483,000 plus 1,000 gives
// 2,147,483,647.
void addToPurse(std::int32_t& money, std::int64_t amount) {
    money = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(money) + amount, std::numeric_limits<std::int32_t>::max()));
}

// Null when no world is loaded or the id is not among its shops; callers then price with a
// multiplier of 1.0.
const ShopDefinition* shopDefinition(std::int32_t shopId) {
    if (!hasWorld()) return nullptr;
    const auto it = getWorld().shops.find(shopId);
    return it == getWorld().shops.end() ? nullptr : &it->second;
}

// The labels run Yes, No, All, in the order of the keys 'y', 'n', 'a', so a choice of 0 buys or
// sells one and 2 all.
std::vector<std::string> optionLabels(bool withAll) {
    std::vector<std::string> labels{text(tradetext::kYesOption), text(tradetext::kNoOption)};
    if (withAll) labels.emplace_back(text(tradetext::kAllOption));
    return labels;
}

}  // namespace

// An empty group or a creature type outside the type table yields the empty sprite.
SpriteDef shopkeeperPortrait(const CreatureGroup& group) {
    if (group.memberCount <= 0) return {};
    const std::int32_t type = group.members[0];
    if (type < 0 || type >= kCreatureTypeCount) return {};
    CreatureDatabase::instance();
    const std::uint32_t entity = creatureTypes[static_cast<std::size_t>(type)].entityId;
    // A shopkeeper whose entity cannot be read is shown without a portrait.
    if (const Character* def = getNpcDatabase().findDefinition(entity)) return def->mapSprite;
    return {};
}

// Only the shop page (mode 2) with a world has a stock list; a shop id with no stock entry also
// gives null.
std::vector<Item>* InventoryView::shopItems() const {
    if (mode != 2 || !hasWorld()) return nullptr;
    auto& stock = getWorld().stock;
    const auto it = stock.find(params.shopId);
    return it == stock.end() ? nullptr : &it->second.items;
}

// Prices are set by the member the rules named for the trade, else the shown character, else the
// party member at targetMember clamped into range: targetMember 7 with four members gives member
// 3.
Character& InventoryView::priceSetter() {
    if (params.tradingMember) return *params.tradingMember;
    if (character) return *character;
    PartyData& party = getParty();
    return party.member(std::clamp(targetMember, 0, std::max(0, party.membersEnd() - 1)));
}

void InventoryView::buyItem(std::int32_t slot) {
    // Buying works only on the shop's own list (no character shown) with the list focused.
    if (mode != 2 || character || focus != 0) return;
    const std::int32_t rowIndex = itemList->selectedIndex;
    if (rowIndex < 0 || rowIndex >= static_cast<std::int32_t>(entries.size())) return;
    // A slot of -1 means the member currently targeted.
    if (slot == -1) slot = targetMember;
    PartyData& party = getParty();
    if (slot < 0 || slot >= party.membersEnd()) return;
    Character& buyer = party.member(slot);
    // Someone carrying nothing to speak of is never turned away, whatever the capacity.
    const float weight = buyer.inventory.totalWeight();
    // The buyer is refused above twice the carrying capacity: with capacity 50, weight 101 is
    // refused and 100 is not.
    if (weight >= 1.0f && weight > 2.0f * static_cast<float>(buyer.carryingCapacity())) {
        message(formatString(text(invtext::kOverloaded), buyer.name));
        return;
    }
    if (buyer.deadOrAbsent != 0) {
        message(text(invtext::kMemberDead));
        return;
    }
    // A copy of the row, so the answer callback keeps the item pointers after the list is rebuilt.
    const Entry row = entries[static_cast<std::size_t>(rowIndex)];
    const ShopDefinition* shop = shopDefinition(params.shopId);
    const double multiplier = shop ? shop->buyPriceMultiplier : 1.0;
    // The first item's value goes through tradePrice for buying, then the shop's buy multiplier: a
    // trade price of 10 with multiplier 1.5 gives 15.
    const std::int32_t price = applyMultiplier(multiplier, tradePrice(row.items.front()->value(), priceSetter(), true));
    const auto n = static_cast<std::int32_t>(row.items.size());
    const std::int32_t money = party.money;
    const std::int64_t all = static_cast<std::int64_t>(n) * price;

    std::string question;
    std::vector<char> keys;
    // All is offered only for two or more items the party can afford together; with price 15,
    // three items and 40 gold the plain question is asked, and with 10 gold the purchase is
    // refused.
    if (n >= 2 && money >= all) {
        question = formatText("That costs %d gold pieces. All %d of them cost %d gold pieces. Do you want to buy? (y/N/a)",
                              {price, n, timesCount(price, n)});
        keys = {'y', 'n', 'a'};
    } else if (money < price) {
        message(formatText("It costs %d gold pieces. You don't have that much.", {price}));
        return;
    } else {
        question = formatText("That costs %d gold pieces. Do you want to buy it? (y/N)", {price});
        keys = {'y', 'n'};
    }
    const bool withAll = keys.size() == 3;
    // The purchase happens in completePurchase once the box answers, so everything it needs is
    // captured here.
    engine().pushView(std::make_unique<MultiChoiceQuestionBox>(
        engine(), keys, optionLabels(withAll), question,
        [this, price, n, slot, row](int choice) { completePurchase(choice, price, n, slot, row); }));
}

void InventoryView::completePurchase(std::int32_t choice, std::int32_t price, std::int32_t n, std::int32_t slot,
                                     const Entry& row) {
    PartyData& party = getParty();
    // The answer comes later, so the slot and row are checked again before anything changes.
    if (slot < 0 || slot >= party.membersEnd() || row.items.empty()) return;
    Character& buyer = party.member(slot);
    // The selection is kept so it can be restored, clamped, after bought rows drop out of the
    // list.
    const std::int32_t selected = itemList->selectedIndex;
    if (choice == 0) {
        // The gold was checked when the question was asked.
        party.money -= price;
        // The item is copied before its stock slot is cleared, since the buyer receives the copy.
        const Item bought = *row.items.front();
        row.items.front()->clear();
        refresh();
        buyer.addItem(bought);
        logTrade(formatText("%s buys %s for %d gold.", {buyer.name, bought.displayName(), price}));
    } else if (choice == 2) {
        party.money -= timesCount(price, n);
        const Item bought = *row.items.front();
        std::int32_t count = 0;
        // Bounded by both n and the row, so count is how many were really moved.
        for (std::int32_t i = 0; i < n && i < static_cast<std::int32_t>(row.items.size()); ++i) {
            row.items[static_cast<std::size_t>(i)]->clear();
            buyer.inventory.addToBackpack(bought);
            buyer.updateEncumbrance();
            ++count;
        }
        refresh();
        logTrade(formatText("%s buys %d of %s for %d gold.", {buyer.name, count, bought.displayName(),
                                                               timesCount(price, n)}));
    } else {
        // No, or any other answer, leaves stock, purse and selection as they were.
        return;
    }
    selectRowClamped(selected);
}

void InventoryView::sellItem() {
    // Selling works only on a shown character's list, focused, on the shop page.
    if (!character || focus != 0 || mode != 2) return;
    const std::int32_t rowIndex = itemList->selectedIndex;
    if (rowIndex < 0 || rowIndex >= static_cast<std::int32_t>(entries.size())) return;
    const Entry row = entries[static_cast<std::size_t>(rowIndex)];
    const Item& item = *row.items.front();
    // A cursed item is refused before the shop is asked; an empty slot skips this check.
    if (!item.empty() && item.descriptor.cursed) {
        message(text(tradetext::kCursedItem));
        return;
    }
    if (!shopAccepts(params.shopId, item)) {
        message(text(tradetext::kNotBought));
        return;
    }
    const ShopDefinition* shop = shopDefinition(params.shopId);
    // Same route as buying but with tradePrice for selling and the shop's sell multiplier; at
    // least 1 coin.
    const std::int32_t price =
        applyMultiplier(shop ? shop->sellPriceMultiplier : 1.0, tradePrice(item.value(), priceSetter(), false));
    const auto n = static_cast<std::int32_t>(row.items.size());
    std::string question;
    std::vector<char> keys;
    // A single item gets y/N; a row of several also offers the price for all of them.
    if (n < 2) {
        question = formatText("I'd pay %d gold pieces for that... Okay? (y/N)", {price});
        keys = {'y', 'n'};
    } else {
        question = formatText("I'd pay %d gold pieces for that... or %d gold pieces for all %d of them. Okay? (y/N/a)",
                              {price, timesCount(price, n), n});
        keys = {'y', 'n', 'a'};
    }
    const bool withAll = keys.size() == 3;
    engine().pushView(std::make_unique<MultiChoiceQuestionBox>(
        engine(), keys, optionLabels(withAll), question,
        [this, price, row](int choice) { completeSale(choice, price, row); }));
}

void InventoryView::completeSale(std::int32_t choice, std::int32_t price, const Entry& row) {
    // An empty row has nothing to sell.
    if (row.items.empty()) return;
    PartyData& party = getParty();
    const std::int32_t selected = itemList->selectedIndex;
    // What the shop pays leaves the game: its stock does not grow.
    const std::string soldName = row.items.front()->displayName();
    if (choice == 0) {
        addToPurse(party.money, price);
        row.items.front()->clear();
        logTrade(formatText("Sold %s for %d gold.", {soldName, price}));
    } else if (choice == 2) {
        // In 64 bits: price 1,000,000,000 for three items is 3,000,000,000, capped in the purse
        // and logged as 2,147,483,647.
        const std::int64_t total = static_cast<std::int64_t>(price) * static_cast<std::int64_t>(row.items.size());
        addToPurse(party.money, total);
        for (Item* item : row.items) item->clear();
        logTrade(formatText("Sold %d of %s for %d gold.",
                            {static_cast<std::int32_t>(row.items.size()), soldName,
                             static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX))}));
    } else {
        return;
    }
    // The seller's load is recomputed once the sold items are gone.
    if (character) character->updateEncumbrance();
    refresh();
    selectRowClamped(selected);
}

// Registers two service callbacks, each doing nothing when there is no main interface engine:
// trading opens the inventory view on the shop page with the keeper and trading member, hiring
// pushes the mercenary screen over the dealer's stock.
void installShopScreenServices() {
    ShopScreenServices& services = shopScreenServices();
    services.openTrading = [](CreatureGroup& keeper, std::int32_t shopId, Character& tradingMember) {
        UIEngine* engine = mainUIEngine();
        if (!engine) return;
        InventoryViewParams p;
        p.mode = 2;
        p.shopId = shopId;
        p.shopkeeper = &keeper;
        p.tradingMember = &tradingMember;
        openInventoryView(*engine, p);
    };
    services.openHiring = [](CreatureGroup& dealer, ShopStock& stock) {
        UIEngine* engine = mainUIEngine();
        if (!engine) return;
        engine->pushView(std::make_unique<HireMercenaryView>(*engine, &dealer, stock));
    };
}

}  // namespace drav
