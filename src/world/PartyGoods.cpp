/*
 * Reports what a script changed in the party's goods by comparing two counts of the party. The
 * constructor counts every member's items and the party's gold; changes() counts again and turns
 * the differences into message lines, and report() shows them. A watch that was made without a
 * party, or is checked after the party is gone, reports nothing.
 */
#include "world/PartyGoods.h"

#include <algorithm>

#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "world/World.h"

namespace drav {

namespace {

// Counts per member slot, keyed by coloured name, with backpack and equipment together, so an item
// moved between them gives no line.
std::vector<std::map<std::string, std::int32_t>> countItems(const PartyData& party) {
    std::vector<std::map<std::string, std::int32_t>> counts(static_cast<std::size_t>(party.membersEnd()));
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        const Inventory& inventory = party.member(slot).inventory;
        auto& c = counts[static_cast<std::size_t>(slot)];
        for (const Item& item : inventory.backpack)
            if (!item.empty()) ++c[item.nameWithColorCoding()];
        for (const Item& item : inventory.equipment)
            if (!item.empty()) ++c[item.nameWithColorCoding()];
    }
    return counts;
}

// Many of one thing make one line, not a screenful. Each line is a sentence of its
// own: the message line runs them on after one another.
std::string several(std::int32_t n) { return n == 1 ? std::string() : " (" + std::to_string(n) + ")"; }

std::string goldPieces(std::int64_t n) { return std::to_string(n) + (n == 1 ? " gold piece" : " gold pieces"); }

}  // namespace

PartyGoodsWatch::PartyGoodsWatch() {
    if (!hasParty()) return;
    const PartyData& party = getParty();
    hadParty_ = true;
    money_ = party.money;
    items_ = countItems(party);
}

std::vector<std::string> PartyGoodsWatch::changes() const {
    std::vector<std::string> lines;
    // A script that started or ended the game has nothing to tell about goods.
    if (!hadParty_ || !hasParty()) return lines;
    const PartyData& party = getParty();
    const auto now = countItems(party);
    // Only slots present in both counts are compared, so a member who joined or left in between is
    // skipped.
    const std::size_t slots = std::min(now.size(), items_.size());
    for (std::size_t slot = 0; slot < slots; ++slot) {
        const std::string& name = party.member(static_cast<int>(slot)).name;
        const auto& before = items_[slot];
        const auto& after = now[slot];
        for (const auto& [item, count] : after) {
            const auto old = before.find(item);
            // Example: 2 of an item before and 5 after gives added 3, so the line reads "<name>
            // receives: <item> (3).".
            const std::int32_t added = count - (old == before.end() ? 0 : old->second);
            if (added > 0) lines.push_back(formatStringTwoArgs("%s receives: %s.", name, item + several(added)));
        }
        for (const auto& [item, count] : before) {
            const auto left = after.find(item);
            const std::int32_t given = count - (left == after.end() ? 0 : left->second);
            if (given > 0) lines.push_back(formatStringTwoArgs("%s hands over: %s.", name, item + several(given)));
        }
    }
    // The difference is taken in 64 bits. Example: 100 gold before and 40 after gives -60, so the
    // line reads "The party pays 60 gold pieces.".
    const std::int64_t gold = std::int64_t(party.money) - money_;
    if (gold > 0) lines.push_back("The party receives " + goldPieces(gold) + ".");
    if (gold < 0) lines.push_back("The party pays " + goldPieces(-gold) + ".");
    return lines;
}

void PartyGoodsWatch::report() const {
    for (const std::string& line : changes()) showMessage(line);
}

}  // namespace drav
