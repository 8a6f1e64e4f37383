// The party record: a new party, the party of one, the active range, the party name
// and the queries other subsystems make of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "PartyTestSupport.h"
#include "core/Crc32.h"
#include "rpg/RpgIds.h"

namespace {

using namespace drav;
using partytest::GameTest;

// Runs on the shared game from GameTest, which installs a fresh party, world and level before each
// test and removes them after, so the globals these tests change are reset between tests. The
// tests check construction defaults, setupNewParty in the normal and the party-of-one modes, the
// 15-byte name buffer cut at a character boundary, slot lookup by address, hired-list purging,
// remembered cells per level, item searches, the message log's one-time hint, time upkeep and
// container ids. Several of these queries look only at the active slots, below membersEnd(), which
// is 1 for a party of one.
class PartyTest : public GameTest {};

TEST_F(PartyTest, NewPartyStartsMidMorningWithSomeGold) {
    // Each seed goes to std::srand before the constructor, so the random gold (350 to 449) and the
    // start time (36000 to 39599 seconds, from 10:00 up to 10:59:59) are checked under several
    // draws.
    for (unsigned s : {1u, 2u, 99u, 12345u}) {
        std::srand(s);
        PartyData party;
        EXPECT_GE(party.money, 350);
        EXPECT_LE(party.money, 449);
        EXPECT_GE(party.time, 36000u);
        EXPECT_LE(party.time, 39599u);
        EXPECT_EQ(party.members->activeMember, 0);
        EXPECT_TRUE(party.members->hired.empty());
        EXPECT_FALSE(party.members->hintPending);
        // Nothing of the name is left unset: a save writes all fifteen bytes.
        for (char c : party.partyName) EXPECT_EQ(c, '\0');
    }
}

TEST_F(PartyTest, PartyOfOneKeepsOnlyTheFirstSlot) {
    PartyData& party = getParty();
    party.money = 3;
    // The maximum is read before setup, because the party of one adds 125 to slot 0's maximum.
    const int before = maxHitPoints(party.member(0));
    party.setupNewParty(4, "Wanderer", true);
    EXPECT_EQ(party.saveSlot, 4);
    EXPECT_EQ(party.partyNameText(), "Wanderer");
    // A party of one gets 15000 gold, replacing the 3 set above; the normal setup below keeps the
    // money it had.
    EXPECT_EQ(party.money, 15000);
    EXPECT_TRUE(party.isSingleCharacterParty());
    EXPECT_EQ(party.membersEnd(), 1);
    EXPECT_EQ(maxHitPoints(party.member(0)), before + 125);
    EXPECT_EQ(party.member(0).deadOrAbsent, 0);
    for (int i = 1; i < kPartySlotCount; ++i) {
        EXPECT_EQ(party.member(i).deadOrAbsent, 1);
        EXPECT_EQ(party.member(i).name, kEmptySlotName);
        EXPECT_EQ(party.member(i).text1, kEmptySlotName);
        EXPECT_EQ(party.member(i).text2, kEmptySlotName);
    }

    // Every slot starts dead here, so the normal setup is shown to revive all eight slots while
    // leaving the money at 400.
    auto full = std::make_unique<PartyData>();
    full->money = 400;
    for (Character& c : full->members->characters) c.deadOrAbsent = 1;
    full->setupNewParty(1, "Eight", false);
    EXPECT_EQ(full->money, 400);
    EXPECT_FALSE(full->isSingleCharacterParty());
    EXPECT_EQ(full->membersEnd(), kPartySlotCount);
    for (const Character& c : full->members->characters) EXPECT_EQ(c.deadOrAbsent, 0);
}

TEST_F(PartyTest, AllIncapacitatedLooksOnlyAtTheActiveSlotsAndTheLeaveFlag) {
    struct Case {
        const char* what;
        bool single;
        std::vector<int> living;  // slots left alive
        bool leave;
        bool expected;
    };
    // With slots 1 to 3 alive, a party of one still counts as all incapacitated because only slot
    // 0 is checked; a set leave flag makes the answer true even with everyone alive.
    const Case cases[] = {
        {"everyone alive", false, {0, 1, 2, 3, 4, 5, 6, 7}, false, false},
        {"only the last slot alive", false, {7}, false, false},
        {"everyone dead", false, {}, false, true},
        {"party of one alive", true, {0}, false, false},
        {"party of one dead, empty slots alive", true, {1, 2, 3}, false, true},
        {"leaving the game with everyone alive", false, {0, 1, 2, 3, 4, 5, 6, 7}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PartyData party;
        party.setupNewParty(0, "P", c.single);
        for (Character& m : party.members->characters) m.deadOrAbsent = 1;
        for (int slot : c.living) party.member(slot).deadOrAbsent = 0;
        // leaveGameRequested is a global, so it is cleared right after each check before the next
        // case.
        leaveGameRequested = c.leave;
        EXPECT_EQ(party.allIncapacitated(), c.expected);
        leaveGameRequested = false;
    }
}

TEST_F(PartyTest, PartyNameIsCutAtACharacterBoundary) {
    struct Case {
        std::string name;
        std::string stored;
    };
    const Case cases[] = {
        {"Moor", "Moor"},
        {"FourteenLetter", "FourteenLetter"},
        {"Much too long a party name", "Much too long "},
        // 13 ASCII bytes and then a two-byte letter: the letter does not fit.
        {"Thirteen char\xC3\xA9s", "Thirteen char"},
        // A four-byte sign starting at byte 12 would end at byte 16.
        {"Twelve bytes\xF0\x9F\x90\xBA!", "Twelve bytes"},
        // Seven two-byte letters fill the fourteen bytes exactly.
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
        {"", ""},
    };
    PartyData& party = getParty();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A longer name is set first, so the byte check below proves the new name clears the bytes
        // the old one left.
        party.setPartyName("A name that leaves bytes behind");
        party.setPartyName(c.name);
        EXPECT_EQ(party.partyNameText(), c.stored);
        // Every byte after the name is NUL, the last one included.
        for (std::size_t i = c.stored.size(); i < PartyData::kPartyNameSize; ++i) EXPECT_EQ(party.partyName[i], '\0');
    }
    // setupNewParty cuts the name the same way: 14 bytes of the given name give "An overlong na".
    party.setupNewParty(2, "An overlong name for a party", false);
    EXPECT_EQ(party.partyNameText(), "An overlong na");
}

TEST_F(PartyTest, SlotsAreFoundByIdentityNotByValue) {
    PartyData& party = getParty();
    party.setupNewParty(0, "P", false);
    Character& third = party.member(2);
    const Character copy = third;
    // slotIndexOf compares addresses, so a copy equal in value is not found and gives -1, and
    // setActiveMember stores that -1.
    EXPECT_EQ(party.slotIndexOf(third), 2);
    EXPECT_EQ(party.slotIndexOf(copy), -1);
    party.setActiveMember(third);
    EXPECT_EQ(party.members->activeMember, 2);
    party.setActiveMember(copy);
    EXPECT_EQ(party.members->activeMember, -1);
}

TEST_F(PartyTest, HiredListDropsDismissedEntriesAndWoundedSearchReachesIt) {
    PartyData& party = getParty();
    party.setupNewParty(0, "P", false);
    for (const char* name : {"Ann", "Bo", "Cid"}) {
        party.members->hired.push_back(std::make_unique<Character>());
        party.members->hired.back()->name = name;
    }
    party.members->hired[1].reset();
    // hiredCharacters() removes the null entry from the list itself, so Bo's entry is gone and the
    // size drops from 3 to 2.
    auto& hired = party.hiredCharacters();
    ASSERT_EQ(hired.size(), 2u);
    EXPECT_EQ(hired[0]->name, "Ann");
    EXPECT_EQ(hired[1]->name, "Cid");

    // Everyone at full health: nobody.
    EXPECT_EQ(party.firstWoundedMember(), nullptr);
    // A dead member below full does not count; a wounded hired character does.
    party.member(3).hitPointFraction = 100;
    // Slot 3 is below full health but dead, so it is passed over.
    party.member(3).deadOrAbsent = 1;
    Character* cid = hired[1].get();
    cid->hitPointFraction = 30000;
    // A null entry is put back at the front; firstWoundedMember skips it, and the size check shows
    // it also purges it while searching.
    party.members->hired.insert(party.members->hired.begin(), nullptr);
    EXPECT_EQ(party.firstWoundedMember(), cid);
    EXPECT_EQ(party.members->hired.size(), 2u);
    // A living wounded member comes before any hired character.
    party.member(5).hitPointFraction = 65534;
    EXPECT_EQ(party.firstWoundedMember(), &party.member(5));
}

TEST_F(PartyTest, RememberedCellsPerLevel) {
    PartyData& party = getParty();
    EXPECT_EQ(party.savedPosition(8), (IntVector2{-1, -1}));
    EXPECT_TRUE(party.partyCells.empty());

    // setPartyPosition sets the global partyCell and stores the cell under currentLevelId, which
    // the fixture sets to 1.
    party.setPartyPosition({5, 6});
    EXPECT_EQ(partyCell, (IntVector2{5, 6}));
    EXPECT_EQ(party.savedPosition(1), (IntVector2{5, 6}));
    // A level entered on the same coordinates still remembers where the party stands.
    currentLevelId = 39;
    // The same coordinates on level 39 still record an entry for 39, and level 1 keeps its own.
    party.setPartyPosition({5, 6});
    EXPECT_EQ(party.savedPosition(39), (IntVector2{5, 6}));
    EXPECT_EQ(party.savedPosition(1), (IntVector2{5, 6}));
}

TEST_F(PartyTest, FindItemSearchesEverySlotButMemberItemOnlyActiveBackpacks) {
    PartyData& party = getParty();
    party.setupNewParty(0, "P", true);
    const Item dagger("Dagger");
    const Item cloak("Cloak");
    party.member(5).inventory.backpack.push_back(dagger);
    party.member(0).inventory.equipment[kSlotCloak] = cloak;

    // findItem returns a pointer into the item storage, so the address is compared, which shows
    // which slot and container it came from.
    Item* found = party.findItem(dagger.descriptor.baseId);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &party.member(5).inventory.backpack[0]);
    EXPECT_EQ(party.findItem(cloak.descriptor.baseId), &party.member(0).inventory.equipment[kSlotCloak]);
    EXPECT_EQ(party.findItem(crc32("Maul")), nullptr);

    // Slot 5 is outside a party of one, and equipment is not searched.
    EXPECT_FALSE(party.anyMemberHasItem(dagger.descriptor.baseId));
    EXPECT_FALSE(party.anyMemberHasItem(cloak.descriptor.baseId));
    // Once the dagger is in slot 0's backpack, the active-backpack search finds it.
    party.member(0).inventory.backpack.push_back(dagger);
    EXPECT_TRUE(party.anyMemberHasItem(dagger.descriptor.baseId));
}

TEST_F(PartyTest, LearningAKindIdentifiesKnownItemsOfTheLevelAndActiveBackpacks) {
    PartyData& party = getParty();
    party.setupNewParty(0, "P", true);
    Item potion = Item::makePotion(crc32("Heal Minor Wounds"));
    potion.identified = false;
    Item other("Dagger");
    other.identified = false;
    party.member(0).inventory.backpack = {potion, other};
    party.member(3).inventory.backpack = {potion};  // outside the party of one
    getWorld().level->addItem(potion, {1, 1});

    EXPECT_FALSE(party.isItemKindKnown(potion));
    // Learning the kind identifies the matching items in active backpacks and on the current
    // level's ground; the dagger is another kind and slot 3 is outside the party of one, so both
    // stay unidentified.
    party.learnItemKind(potion);
    EXPECT_TRUE(party.isItemKindKnown(potion));
    EXPECT_TRUE(party.member(0).inventory.backpack[0].identified);
    EXPECT_FALSE(party.member(0).inventory.backpack[1].identified);
    EXPECT_FALSE(party.member(3).inventory.backpack[0].identified);
    EXPECT_TRUE(getWorld().level->data.groundItems[0].item.identified);
}

TEST_F(PartyTest, FlagsReadZeroUntilSet) {
    PartyData& party = getParty();
    // An unset flag reads 0, and reading it adds no entry to questData.
    EXPECT_EQ(party.flag(61), 0);
    EXPECT_TRUE(party.questData.empty());
    party.setFlag(61, -4);
    EXPECT_EQ(party.flag(61), -4);
}

TEST_F(PartyTest, MessageLogTakesItsOneTimeHintFromTheCurrentParty) {
    getParty().members->hintPending = true;
    // With a hint pending, one added message gives two log entries and clears the flag.
    MessageLog::instance().add("You hear a splash.", true, false);
    EXPECT_EQ(MessageLog::instance().size(), 2u);
    EXPECT_FALSE(getParty().members->hintPending);

    // A replaced party brings its own flag; without a party there is no hint.
    auto next = std::make_unique<PartyData>();
    next->members->hintPending = true;
    // setParty replaces the global party, and the log reads the flag of whichever party is
    // current, so the new party's pending hint adds a second entry again.
    setParty(std::move(next));
    MessageLog::instance().add("Again.", false, true);
    EXPECT_EQ(MessageLog::instance().size(), 4u);
    // Without any party the log adds only the message itself, so the count rises by one.
    setParty(nullptr);
    MessageLog::instance().add("Alone.", true, true);
    EXPECT_EQ(MessageLog::instance().size(), 5u);
}

TEST_F(PartyTest, GameTimeRunsTheUpkeepOfActiveMembersAndHiredCharacters) {
    PartyData& party = getParty();
    party.setupNewParty(0, "P", true);
    const std::uint32_t start = party.time;
    const std::uint32_t kMark = crc32("Bless");
    // Effects of 100 seconds on an active member, on a slot outside the party of one and on a
    // hired character; 30 seconds of upkeep leave 70 on the first and last and 100 on the inactive
    // slot.
    party.member(0).addEffect(kMark, 1, 100);
    party.member(2).addEffect(kMark, 1, 100);  // an empty slot of the party of one
    party.members->hired.push_back(std::make_unique<Character>());
    party.members->hired.back()->addEffect(kMark, 1, 100);

    advanceTime(30, true);
    EXPECT_EQ(party.time, start + 30);
    EXPECT_EQ(party.member(0).effects[kMark].seconds, 70);
    EXPECT_EQ(party.member(2).effects[kMark].seconds, 100);
    EXPECT_EQ(party.members->hired.back()->effects[kMark].seconds, 70);

    // Without the party only the clock moves (the battle has run the fighters' upkeep).
    advanceTime(30, false);
    // Only the clock moves: 60 seconds after the start, while the effect stays at 70.
    EXPECT_EQ(party.time, start + 60);
    EXPECT_EQ(party.member(0).effects[kMark].seconds, 70);
}

TEST_F(PartyTest, ContainersTakeTheFirstFreeIdAndTheGroundReusesFreeSlots) {
    World& world = getWorld();
    EXPECT_EQ(world.createContainer().id, 1);
    EXPECT_EQ(world.createContainer().id, 2);
    // Adding id 4 by hand and removing id 1 leave gaps; createContainer takes the lowest free id,
    // giving 1, then 3, then skipping 4 for 5.
    world.containers[4].id = 4;
    world.containers.erase(1);
    EXPECT_EQ(world.createContainer().id, 1);
    EXPECT_EQ(world.createContainer().id, 3);
    EXPECT_EQ(world.createContainer().id, 5);
    EXPECT_EQ(world.findContainer(6), nullptr);

    Level& level = *world.level;
    // An empty item is not put on the ground at all.
    level.addItem(Item(), {1, 1});
    EXPECT_TRUE(level.data.groundItems.empty());
    level.addItem(Item("Dagger"), {1, 1});
    level.addItem(Item("Bread"), {2, 1});
    // Clearing the dagger frees its entry; the cloak reuses it instead of growing the list, so it
    // sits at index 0 and the size stays 2.
    level.data.groundItems[0].item.clear();
    level.addItem(Item("Cloak"), {3, 1});
    ASSERT_EQ(level.data.groundItems.size(), 2u);
    EXPECT_STREQ(level.data.groundItems[0].item.name(), "Cloak");
    EXPECT_EQ(level.data.groundItems[0].cell, (IntVector2{3, 1}));
}

}  // namespace
