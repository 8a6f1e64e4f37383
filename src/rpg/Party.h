#pragma once
// The party of the running game: its eight member slots and hired characters, its
// money and clock, what it knows (item kinds learnt, unique items already found),
// the quest data scripts keep, where it has been, and its save slot and name. One
// instance per process, made on first use and replaced by a new or loaded game.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Geometry.h"
#include "rpg/Character.h"
#include "rpg/ItemGenerator.h"

namespace drav {

class Item;

// What the world keeps of a level for the party.
struct LevelVisit {
    bool visited = false;
    std::int32_t alarm = 0;
    std::int32_t lastEntered = 0;
};

inline constexpr int kPartySlotCount = 8;

struct PartyMembers {
    std::int32_t activeMember = 0;  // slot whose turn or screen is active; -1 none
    std::set<std::string> questNames;
    std::array<Character, kPartySlotCount> characters;
    // Hired characters; a dismissed one leaves a null entry until the next access.
    std::vector<std::unique_ptr<Character>> hired;
    // The message log adds its one-time hint to the next message asking for it.
    bool hintPending = false;
};

class PartyData {
public:
    // Room for the party name with its terminating NUL.
    static constexpr std::size_t kPartyNameSize = 15;

    std::set<std::uint32_t> knownItemKinds;  // CRC-32 of identified item names
    // Unique items already made in this game. The running game's party lends this
    // set to the item generator, which makes each unique at most once.
    GeneratedUniqueItems generatedUniques;
    std::map<std::int32_t, LevelVisit> levelVisits;
    std::map<std::int32_t, std::int32_t> questData;
    std::map<std::int32_t, IntVector2> partyCells;  // remembered cell by level id
    std::uint32_t time = 0;  // game seconds
    std::uint32_t seed = 0;
    std::unique_ptr<PartyMembers> members;
    std::int32_t money = 0;
    std::uint16_t saveSlot = 0;
    // NUL-terminated; every byte after the name is NUL, so a save never carries
    // stale memory. "#NOTHING" means no party.
    std::array<char, kPartyNameSize> partyName{};

    // A new party: start time between 10:00 and 10:59:59 of day 0 and 350 to 449
    // gold (both from the C library's rand()), a fresh random seed, eight default
    // members, nobody hired.
    PartyData();
    ~PartyData();
    PartyData(const PartyData&) = delete;
    PartyData& operator=(const PartyData&) = delete;

    // Prepares a new game. A party of one keeps only slot 0 (with 125 extra maximum
    // hit points and 15000 gold); the other slots become empty ("#NOTHING", absent).
    void setupNewParty(std::uint16_t slot, std::string_view name, bool single);

    // Stores the name, cut to the longest prefix of at most 14 bytes that ends on a
    // UTF-8 character boundary.
    void setPartyName(std::string_view name);
    std::string partyNameText() const;

    bool isSingleCharacterParty() const;
    // The end of the active slots: 1 for a party of one, else 8 (they start at 0).
    int membersEnd() const;
    // The slot holding this very record (not a copy of it), or -1.
    int slotIndexOf(const Character& character) const;
    void setActiveMember(const Character& character);
    // The hired characters, after dropping the dismissed (null) entries.
    std::vector<std::unique_ptr<Character>>& hiredCharacters();
    // True while the leave-game flag is set, or when every character of the active
    // slots is dead or absent.
    bool allIncapacitated() const;
    // The first living member of the active slots below full hit points, else the
    // first such hired character, else null.
    Character* firstWoundedMember();

    // The party learns an item's kind; known items on the level and in the members'
    // backpacks become identified.
    void learnItemKind(const Item& item);
    bool isItemKindKnown(const Item& item) const;

    std::int32_t flag(std::int32_t id) const;
    void setFlag(std::int32_t id, std::int32_t value) { questData[id] = value; }

    // The cell remembered for a level; (-1, -1), adding nothing, when none is.
    IntVector2 savedPosition(std::int32_t levelId) const;
    // The party stands on a cell of the current level: the world's party cell and the
    // level's remembered cell follow it.
    void setPartyPosition(IntVector2 cell);

    // The first item of the base in the backpack and then the equipment of slot 0,
    // then slot 1 and so on through all eight slots, active or not; null when none.
    Item* findItem(std::uint32_t baseId);
    // Whether the backpack of an active member holds an item of the base (equipment
    // is not searched).
    bool anyMemberHasItem(std::uint32_t baseId) const;

    // The save record (SaveRecords.cpp): everything but the eight members, which the
    // game file writes as character records of their own. The reader throws
    // std::runtime_error on a bad record and then leaves the party as it was.
    void write(std::ostream& out) const;
    std::istream& read(std::istream& in);

    Character& member(int slot) { return members->characters[static_cast<std::size_t>(slot)]; }
    const Character& member(int slot) const { return members->characters[static_cast<std::size_t>(slot)]; }
};

// The party of the running game, made on first use.
PartyData& getParty();
// Makes a party the running game's, deleting the previous one; its set of
// generated uniques becomes the item generator's.
void setParty(std::unique_ptr<PartyData> party);
// Whether a party exists (does not make one).
bool hasParty();

}  // namespace drav
