// The party record, with the eight member records a game file writes before it: a
// full party written and read back equal, older versions, and damaged or hostile
// records refused without changing the party.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "SaveRecordsTestSupport.h"
#include "core/BinIO.h"
#include "rpg/Party.h"
#include "rpg/SaveRecords.h"

namespace {

using namespace drav;
using namespace saverectest;

// Builds a party that fills every saved field, writes it with the member and party write methods,
// and reads it back into a fresh PartyData to compare it through expectSameParty. Older record
// versions are made by cutting the trailing quest-name and cell-map blocks off current bytes and
// rewriting the version byte. Damaged records are made by overwriting bytes at offsets worked out
// from the field layout. Every read that should fail must throw SaveRecordError and leave the
// target writing exactly the bytes it wrote before.
class PartyRecordTest : public SaveRecordsFixture {
protected:
    // Each slot gets its own name, race, class and backpack size, so a swapped or shifted slot
    // fails the comparison; slot 5 is marked dead or absent so that both values of the flag are
    // read back.
    static std::unique_ptr<PartyData> fullParty() {
        auto p = std::make_unique<PartyData>();
        p->setupNewParty(3, "Moorwalkers", false);
        for (int i = 0; i < kPartySlotCount; ++i) {
            Character c = fullCharacter();
            c.name = "Member " + std::to_string(i);
            c.race = i;
            c.characterClass = i;
            c.deadOrAbsent = i == 5 ? 1 : 0;
            c.inventory.backpack.resize(static_cast<std::size_t>(4 + i));  // different loads
            p->member(i) = c;
        }
        // Exactly one hired character, so the hired-list offsets in the damaged-record cases land
        // on a real record.
        auto hired = std::make_unique<Character>(fullCharacter());
        hired->name = hired->text2 = hired->text1 = "Brakk the mercenary";
        hired->setProperty(0x9D6D19F2u, 55);  // daily wage
        p->members->hired.push_back(std::move(hired));
        p->members->questNames = {"The warden's seal", "Lights on the moor"};
        p->knownItemKinds = {crc32("Potion of fire dart"), 17};
        p->generatedUniques.add(crc32("Faded keepsake"));
        // One visited and one unvisited level with zero alarm and time, so both values of the
        // visited flag are written.
        p->levelVisits[1] = {true, 2, 36500};
        p->levelVisits[39] = {false, 0, 0};
        // The third key is a crc32 cast to int32, which may be negative, paired with -1, so signed
        // keys and values must both come back unchanged.
        p->questData = {{56, 39}, {57, 2}, {static_cast<std::int32_t>(crc32("WardenMet")), -1}};
        p->partyCells = {{1, {36, 27}}, {39, {4, 5}}};
        p->time = 3000000000u;  // above the int32 range
        p->seed = 0xDEADBEEFu;
        p->money = 12345;
        return p;
    }

    // A game file's party part: the eight members, then the party record.
    static std::string partyBytes(const PartyData& p) {
        std::ostringstream out;
        // Members are written in slot order before the party record, the same order the round-trip
        // test reads them in.
        for (int i = 0; i < kPartySlotCount; ++i) p.member(i).write(out);
        p.write(out);
        return out.str();
    }

    // Only the party record, without member records; the offsets in the damaged-record and name
    // tests count from its first byte.
    static std::string recordBytes(const PartyData& p) {
        std::ostringstream out;
        p.write(out);
        return out.str();
    }

    // Hired counts are asserted equal before indexing, so a size mismatch stops before going out
    // of range; level visits are found with at(), which throws if b lacks a level that a has.
    static void expectSameParty(const PartyData& a, const PartyData& b) {
        for (int i = 0; i < kPartySlotCount; ++i) {
            SCOPED_TRACE("member " + std::to_string(i));
            expectSameRecord(a.member(i), b.member(i));
        }
        ASSERT_EQ(a.members->hired.size(), b.members->hired.size());
        for (std::size_t i = 0; i < a.members->hired.size(); ++i) expectSameRecord(*a.members->hired[i], *b.members->hired[i]);
        EXPECT_EQ(a.members->questNames, b.members->questNames);
        EXPECT_EQ(a.knownItemKinds, b.knownItemKinds);
        EXPECT_EQ(a.generatedUniques.ids(), b.generatedUniques.ids());
        ASSERT_EQ(a.levelVisits.size(), b.levelVisits.size());
        for (const auto& [level, visit] : a.levelVisits) {
            const LevelVisit& other = b.levelVisits.at(level);
            EXPECT_EQ(visit.visited, other.visited) << level;
            EXPECT_EQ(visit.alarm, other.alarm) << level;
            EXPECT_EQ(visit.lastEntered, other.lastEntered) << level;
        }
        EXPECT_EQ(a.questData, b.questData);
        EXPECT_EQ(a.partyCells, b.partyCells);
        EXPECT_EQ(a.time, b.time);
        EXPECT_EQ(a.seed, b.seed);
        EXPECT_EQ(a.money, b.money);
        EXPECT_EQ(a.saveSlot, b.saveSlot);
        EXPECT_EQ(a.partyName, b.partyName);
    }
};

TEST_F(PartyRecordTest, FullPartyComesBackEqualFieldByField) {
    const auto party = fullParty();
    std::istringstream in(partyBytes(*party));
    PartyData back;
    for (int i = 0; i < kPartySlotCount; ++i) back.member(i).read(in);
    back.read(in);
    // The stream must be fully used, so the reader takes exactly the bytes the writer produced, no
    // fewer.
    EXPECT_EQ(in.peek(), EOF);
    expectSameParty(back, *party);
    EXPECT_EQ(back.partyNameText(), "Moorwalkers");

    // What the record does not hold: a hired character's body size, blood colour,
    // entity and battle script come back as a new character's.
    const Character& hired = *back.members->hired.front();
    // The source character really had an entity, so the zero read back shows the field is not
    // saved rather than zero on both sides.
    EXPECT_EQ(party->members->hired.front()->entityId, 77u);
    EXPECT_EQ(hired.size, Character().size);
    EXPECT_EQ(hired.bloodColor, Character().bloodColor);
    EXPECT_EQ(hired.entityId, 0u);
    EXPECT_EQ(hired.aiScript, "");
}

TEST_F(PartyRecordTest, HiredCharactersAreAddedAndEmptyEntriesNotSaved) {
    auto party = fullParty();
    party->members->hired.push_back(nullptr);  // dismissed, not yet purged
    party->members->hired.push_back(std::make_unique<Character>());
    std::istringstream in(recordBytes(*party));
    PartyData back;
    // The target already holds a hired character, and read adds to the list instead of replacing
    // it.
    back.members->hired.push_back(std::make_unique<Character>());
    back.members->hired.front()->name = "Already here";
    back.read(in);
    // Three entries: the one already present, Brakk, and the default character; the null entry
    // pushed above is not written, so it does not come back.
    ASSERT_EQ(back.members->hired.size(), 3u);
    EXPECT_EQ(back.members->hired[0]->name, "Already here");
    EXPECT_EQ(back.members->hired[1]->name, "Brakk the mercenary");
}

TEST_F(PartyRecordTest, OlderVersionsKeepTheCellsAndQuestNamesTheyLack) {
    const auto party = fullParty();
    const std::string current = recordBytes(*party);
    std::ostringstream cellsOut, namesOut;
    writeCellMap(cellsOut, party->partyCells);
    writeStringSet(namesOut, party->members->questNames);
    // Sizes of the two trailing blocks, written with the same helpers, so they can be cut off the
    // end of the current record.
    const std::size_t namesSize = namesOut.str().size();
    const std::size_t cellsSize = cellsOut.str().size();

    for (std::int32_t version : {2, 3, 4}) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::string bytes = current;
        // The current record is version 4; version 3 lacks the names block at the very end and
        // version 2 also lacks the cell block before it, so cutting from the end in this order
        // gives each layout.
        if (version < 4) bytes.resize(bytes.size() - namesSize);
        if (version < 3) bytes.resize(bytes.size() - cellsSize);
        bytes[0] = static_cast<char>(version);
        PartyData back;
        // Sentinels for the fields an older version lacks; they must survive the read untouched.
        back.partyCells = {{7, {1, 1}}};
        back.members->questNames = {"Kept"};
        std::istringstream in(bytes);
        back.read(in);
        EXPECT_EQ(in.peek(), EOF);
        EXPECT_EQ(back.questData, party->questData);
        EXPECT_EQ(back.members->hired.size(), 1u);
        EXPECT_EQ(back.partyCells, version >= 3 ? party->partyCells : (std::map<std::int32_t, IntVector2>{{7, {1, 1}}}));
        EXPECT_EQ(back.members->questNames, version >= 4 ? party->members->questNames : std::set<std::string>{"Kept"});
    }
}

TEST_F(PartyRecordTest, PartyNameBytesAreCutAtTheirEnd) {
    const auto party = fullParty();
    const std::string good = recordBytes(*party);
    // The 15 name bytes follow three 4-byte fields and one 2-byte field, so they start at byte 14.
    const std::size_t nameAt = 4 + 4 + 4 + 2;
    // The writer sends NULs after the name, never stale bytes.
    EXPECT_EQ(good.substr(nameAt, 15), std::string("Moorwalkers\0\0\0\0", 15));

    struct Case {
        std::string bytes;
        std::string name;
    };
    const Case cases[] = {
        {std::string(15, 'A'), std::string(14, 'A')},               // no terminator
        {std::string("Bo\0stale-bytes", 15), "Bo"},                  // stale bytes after it
        {std::string(13, 'A') + "\xC3\xA9", std::string(13, 'A')},  // a character that does not fit
    };
    // The read keeps at most 14 bytes, stops at the first NUL and drops a character that would
    // cross byte 14; for 13 'A' bytes followed by a two-byte letter, the letter would need bytes
    // 14 and 15, so 13 bytes are kept. Writing back pads the kept name with NULs to 15 bytes.
    for (const Case& k : cases) {
        std::string bytes = good;
        bytes.replace(nameAt, 15, k.bytes);
        PartyData back;
        std::istringstream in(bytes);
        back.read(in);
        EXPECT_EQ(back.partyNameText(), k.name);
        EXPECT_EQ(back.partyName[14], '\0');
        EXPECT_EQ(recordBytes(back).substr(nameAt, 15), k.name + std::string(15 - k.name.size(), '\0'));
    }
}

TEST_F(PartyRecordTest, BadRecordsLeaveThePartyAsItWas) {
    const auto party = fullParty();
    const std::string good = recordBytes(*party);
    auto int32Bytes = [](std::int32_t v) {
        std::ostringstream out;
        binio::writeInt32(out, v);
        return out.str();
    };
    // 4 + 4 + 4 + 2 + 15 = 29: the header fields and the name come before the generated-uniques
    // count.
    const std::size_t uniquesAt = 4 + 4 + 4 + 2 + 15;
    // Each set is a 4-byte count and 4 bytes per id, uniques first and known item kinds after;
    // with 1 unique and 2 kinds, 29 + 4 + 4 + 4 + 8 = 49 is where the level visit count starts.
    const std::size_t visitsAt = uniquesAt + 4 + 4 * party->generatedUniques.ids().size() + 4 + 4 * party->knownItemKinds.size();
    // 13 bytes per level visit, 8 per quest pair and one more 4-byte field; with 2 visits and 3
    // pairs, 49 + 4 + 26 + 4 + 24 + 4 = 111 is where the hired count starts.
    const std::size_t hiredAt = visitsAt + 4 + 13 * party->levelVisits.size() + 4 + 8 * party->questData.size() + 4;

    struct Case {
        const char* what;
        std::size_t offset;
        std::string bytes;
        const char* message;
    };
    // The hired-name offset skips the hired count, the 8 bytes starting at the record's magic, the
    // inventory record and 4 more bytes, so one name byte is replaced.
    const Case cases[] = {
        {"newer version", 0, int32Bytes(5), "the party record has the version 5"},
        {"negative version", 0, int32Bytes(-1), "the party record has the version -1"},
        {"uniques count", uniquesAt, int32Bytes(-1), "set count -1 is out of range"},
        {"level visit count", visitsAt, int32Bytes(0x7FFFFFFF), "level visit count 2147483647 is out of range"},
        {"hired count", hiredAt, int32Bytes(0x7FFFFFFF), "hired character count 2147483647 is out of range"},
        {"negative hired count", hiredAt, int32Bytes(-3), "hired character count -3 is out of range"},
        {"hired magic", hiredAt + 4, int32Bytes(0), "a character record was expected"},
        {"hired name", hiredAt + 4 + 8 + recordOf(party->members->hired[0]->inventory).size() + 4, "X",
         "Tampered save game file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::string bytes = good;
        // replace overwrites exactly as many bytes as it inserts, so the record keeps its length
        // and only the patched field differs.
        bytes.replace(k.offset, k.bytes.size(), k.bytes);
        const auto target = fullParty();
        // The good bytes lack this extra level, so any change applied before the error would show
        // up in the bytes written afterwards.
        target->levelVisits[1000] = {true, 1, 1};
        const std::string before = recordBytes(*target);
        std::istringstream in(bytes);
        try {
            target->read(in);
            ADD_FAILURE() << "no error";
        } catch (const SaveRecordError& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
        // The party must be unchanged even when the failure comes late, as with the hired name,
        // after most fields were already parsed.
        EXPECT_EQ(recordBytes(*target), before);
    }

    // Every cut of the record fails the same clean way.
    const auto target = fullParty();
    const std::string before = recordBytes(*target);
    // Every proper prefix, from empty to one byte short, must fail with the end-of-file message
    // and not with another error such as an out-of-range count.
    for (std::size_t n = 0; n < good.size(); ++n) {
        std::istringstream in(good.substr(0, n));
        try {
            target->read(in);
            ADD_FAILURE() << "a record cut at " << n << " bytes was read";
        } catch (const SaveRecordError& e) {
            if (std::string(e.what()).find("the file ends inside") == std::string::npos) ADD_FAILURE() << n << ": " << e.what();
        }
    }
    // Checked once after all the cuts, so none of the failed reads left a partial change behind.
    EXPECT_EQ(recordBytes(*target), before);
}

}  // namespace
