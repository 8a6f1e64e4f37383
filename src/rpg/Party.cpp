/*
 * Keeps the running game's party in one process-wide slot, created lazily by getParty() or
 * replaced by setParty(). Each time a party is installed, the message log is told how to find the
 * current party's hint flag. PartyData's methods work on the eight member slots, the hired list
 * and the maps the party keeps. Which slots count as active depends on slot 1's name, which is set
 * by setupNewParty().
 */
#include "rpg/Party.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Crc32.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "core/Random.h"
#include "rpg/Item.h"
#include "rpg/RpgIds.h"
#include "world/World.h"

namespace drav {

namespace {

// The hit point fraction of a character at full health; firstWoundedMember() treats anyone below
// it as wounded.
constexpr std::uint16_t kFullFraction = 65535;

// The one owner of the running party; getParty(), setParty() and hasParty() all go through this
// slot.
std::unique_ptr<PartyData>& partySlot() {
    static std::unique_ptr<PartyData> party;
    return party;
}

// The message log finds the hint flag of whichever party is current.
void installHintFlagSource() {
    // The lambda looks the slot up on every call instead of capturing a party, so it follows later
    // replacements; it gives null while there is no party or no members record.
    MessageLog::setHintFlagSource([]() -> bool* {
        auto& slot = partySlot();
        return slot && slot->members ? &slot->members->hintPending : nullptr;
    });
}

}  // namespace

PartyData::PartyData() {
    time = static_cast<std::uint32_t>(std::rand() % 3600 + 36000);
    seed = makeRandomSeed();
    money = std::rand() % 100 + 350;
    members = std::make_unique<PartyMembers>();
}

PartyData::~PartyData() = default;

void PartyData::setupNewParty(std::uint16_t slot, std::string_view name, bool single) {
    saveSlot = slot;
    setPartyName(name);
    if (single) {
        Character& first = member(0);
        first.setVariableDouble(kMaxHitPointBonusProperty, 125.0);
        first.deadOrAbsent = 0;
        // Naming the other slots with the empty-slot name matters because isSingleCharacterParty()
        // tests slot 1's name, and that makes membersEnd() return 1.
        for (int i = 1; i < kPartySlotCount; ++i) {
            Character& c = member(i);
            c.deadOrAbsent = 1;
            c.name = kEmptySlotName;
            c.text2 = kEmptySlotName;
            c.text1 = kEmptySlotName;
        }
        money = 15000;
    } else {
        for (Character& c : members->characters) c.deadOrAbsent = 0;
    }
}

void PartyData::setPartyName(std::string_view name) {
    // Example: a 16-byte name whose bytes 13 and 14 form one two-byte character gives n = 14;
    // name[14] is a continuation byte, so n steps back to 13 and the character is dropped whole.
    std::size_t n = std::min(name.size(), kPartyNameSize - 1);
    // Never end inside a character: step back over continuation bytes when the cut
    // falls before one.
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0u) == 0x80u) --n;
    // Clearing first keeps every byte after the copied name NUL.
    partyName.fill('\0');
    std::memcpy(partyName.data(), name.data(), n);
}

std::string PartyData::partyNameText() const {
    const auto end = std::find(partyName.begin(), partyName.end(), '\0');
    return std::string(partyName.begin(), end);
}

bool PartyData::isSingleCharacterParty() const { return member(1).name == kEmptySlotName; }

int PartyData::membersEnd() const { return isSingleCharacterParty() ? 1 : kPartySlotCount; }

int PartyData::slotIndexOf(const Character& character) const {
    for (int i = 0; i < kPartySlotCount; ++i)
        if (&member(i) == &character) return i;
    return -1;
}

// A character that is not in any of the eight slots sets -1, meaning no active member.
void PartyData::setActiveMember(const Character& character) { members->activeMember = slotIndexOf(character); }

std::vector<std::unique_ptr<Character>>& PartyData::hiredCharacters() {
    auto& hired = members->hired;
    hired.erase(std::remove(hired.begin(), hired.end(), nullptr), hired.end());
    return hired;
}

bool PartyData::allIncapacitated() const {
    // A leave request counts as incapacitated even while members are alive.
    if (leaveGameRequested) return true;
    for (int i = 0; i < membersEnd(); ++i)
        if (member(i).deadOrAbsent == 0) return false;
    return true;
}

Character* PartyData::firstWoundedMember() {
    const auto wounded = [](const Character& c) { return c.deadOrAbsent == 0 && c.hitPointFraction < kFullFraction; };
    for (int i = 0; i < membersEnd(); ++i)
        if (wounded(member(i))) return &member(i);
    // hiredCharacters() has already dropped the null entries, so each one dereferenced here is
    // non-null.
    for (const auto& hired : hiredCharacters())
        if (wounded(*hired)) return hired.get();
    return nullptr;
}

void PartyData::learnItemKind(const Item& item) {
    // Learning a kind that is already known leaves the set unchanged, but the identification pass
    // still runs.
    knownItemKinds.insert(crc32(item.identifiedName));
    identifyKnownItems();
}

bool PartyData::isItemKindKnown(const Item& item) const {
    return knownItemKinds.count(crc32(item.identifiedName)) != 0;
}

std::int32_t PartyData::flag(std::int32_t id) const {
    const auto it = questData.find(id);
    // A missing id reads as 0 without adding an entry.
    return it == questData.end() ? 0 : it->second;
}

IntVector2 PartyData::savedPosition(std::int32_t levelId) const {
    const auto it = partyCells.find(levelId);
    return it == partyCells.end() ? IntVector2{-1, -1} : it->second;
}

void PartyData::setPartyPosition(IntVector2 cell) {
    // The level's cell is recorded even when the world's cell does not change: a
    // level entered on the same coordinates as the last one must still remember
    // where the party stands on it.
    if (cell != partyCell) partyCell = cell;
    partyCells[currentLevelId] = cell;
}

Item* PartyData::findItem(std::uint32_t baseId) {
    // Searches all eight characters, not only the active ones.
    for (Character& c : members->characters) {
        for (Item& item : c.inventory.backpack)
            if (item.descriptor.baseId == baseId) return &item;
        for (Item& item : c.inventory.equipment)
            if (item.descriptor.baseId == baseId) return &item;
    }
    return nullptr;
}

bool PartyData::anyMemberHasItem(std::uint32_t baseId) const {
    for (int i = 0; i < membersEnd(); ++i)
        for (const Item& item : member(i).inventory.backpack)
            if (item.descriptor.baseId == baseId) return true;
    return false;
}

PartyData& getParty() {
    auto& slot = partySlot();
    if (!slot) {
        slot = std::make_unique<PartyData>();
        installHintFlagSource();
    }
    return *slot;
}

void setParty(std::unique_ptr<PartyData> party) {
    auto& slot = partySlot();
    slot = std::move(party);
    // Reinstalled after every replacement, including a null one.
    installHintFlagSource();
}

bool hasParty() { return static_cast<bool>(partySlot()); }

}  // namespace drav
