// Level files and level states: what is written comes back, the two forms differ
// only where they should, and damaged files give errors naming the file.
#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <sstream>

#include "core/BinIO.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "rpg/ItemTestSupport.h"
#include "support/NotAFile.h"
#include "world/LevelChange.h"
#include "world/LevelFile.h"
#include "world/LevelFileLimits.h"
#include "world/LevelTestSupport.h"

namespace {

using namespace drav;
using namespace drav::test;

class LevelFileTest : public itemtest::ItemTablesTest {
protected:
    // The base fixture's SetUp runs before installSample, so the item tables are in place before
    // any test builds an Item by name.
    void SetUp() override {
        ItemTablesTest::SetUp();
        installSample();
    }

    // A level with something in every part of the format.
    static std::unique_ptr<Level> fullLevel() {
        // Touches every part the format stores: a palette with a torch and block 900, outdoor
        // flags, explored cells, one fully set creature group, ground items with a freed slot,
        // custom data, two kinds of tag and an item spawn. Each test then checks the parts it
        // needs.
        auto level = walledLevel(12, 9);
        level->name = "Test Cellar";
        level->setBlock({3, 4}, kTorch);
        level->setBlock({5, 2}, 900);
        level->cells[level->indexOf({2, 2})].flags |= LevelCell::kOutdoor;
        // (11,8) is the last cell of the 12 x 9 grid, so the final bit of each bitmap is
        // exercised. 108 cells need 14 bytes, which round up to 16.
        level->cells[level->indexOf({11, 8})].flags |= LevelCell::kOutdoor;
        level->data.explored[level->indexOf({1, 1})] = 1;
        level->data.explored[level->indexOf({10, 7})] = 1;
        CreatureGroup& g = level->data.groups[3];
        g.representativeType = 12;
        g.addMember(12);
        g.addMember(13);
        g.hostility = kGroupHunter;
        g.x = 4;
        g.y = 5;
        g.tag = 77;
        g.aware = 1;
        g.state = {1, 2, 3, 4};
        g.moveTo = true;
        g.moveTarget = {7, 6};
        g.sleeping = true;
        // The top bit of this id is set, so it only comes back equal if all 32 bits of the
        // unsigned field survive the round trip.
        g.id = 0xA1B2C3D4u;
        g.setName("Cellar rats");
        g.items.push_back(Item("Short sword"));
        level->addItem(Item("Long sword"), {6, 6});
        level->addItem(Item("Short sword"), {1, 1});
        level->data.groundItems[1].item.clear();  // a free slot is written and skipped on reading
        level->data.customData[17] = 2.5;
        // A negative key checks that custom data keys keep their sign.
        level->data.customData[-3] = -1.0;
        level->tags.push_back({{2, 3}, "A rusty sign.+"});
        // Written as a tag; test StateFileComesBackAsWritten shows that reading turns it back into
        // a barrier for creature type 37 at (4,4).
        level->tags.push_back({{4, 4}, "#blockfriendly37"});
        // Only the level file form keeps spawns, so this one is read back in
        // FormIsChosenByTheCallerNotByThePath but dropped from states.
        level->spawns.push_back({"randomItem({minGoodness = 1, maxGoodness = 2})", 3, 3, 9});
        return level;
    }

    // Writes to memory rather than to disk. "test.lvl" is the name that errors carry, and
    // EveryTruncationGivesAnErrorNamingTheFile looks for it.
    static std::string bytesOf(const Level& level, LevelFileForm form) {
        std::ostringstream out(std::ios::binary);
        writeLevel(out, level, form, "test.lvl");
        return out.str();
    }
    // Returns null for an old version, as MissingFileAndOldVersionGiveNoLevel shows, and throws
    // LevelFileError for damaged bytes.
    static std::unique_ptr<Level> readBytes(const std::string& bytes, LevelFileForm form) {
        std::istringstream in(bytes, std::ios::binary);
        return readLevel(in, form, "test.lvl");
    }

    // Supplies the temporary folder, world.dir, where the tests write state files.
    LevelWorld world;
};

TEST_F(LevelFileTest, StateFileComesBackAsWritten) {
    const auto level = fullLevel();
    const std::string path = world.dir.file("lvl3.g1");
    // The round trip goes through a real file, with writeState writing it and loadLevelFile in the
    // State form reading it back.
    level->writeState(path);
    const auto back = loadLevelFile(path, false, LevelFileForm::State);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, "Test Cellar");
    ASSERT_EQ(back->width, 12);
    ASSERT_EQ(back->height, 9);
    // Every cell is compared. The index is streamed into each failure so a mismatch names its
    // cell.
    for (std::size_t i = 0; i < level->cells.size(); ++i) {
        EXPECT_EQ(back->cells[i].block, level->cells[i].block) << i;
        EXPECT_EQ(back->cells[i].flags, level->cells[i].flags) << i;
        EXPECT_EQ(back->data.explored[i], level->data.explored[i]) << i;
    }
    const CreatureGroup& g = back->data.groups[3];
    EXPECT_EQ(g.representativeType, 12);
    EXPECT_EQ(g.memberCount, 2);
    EXPECT_EQ(g.members[1], 13);
    EXPECT_EQ(g.hostility, kGroupHunter);
    EXPECT_EQ(g.cell(), IntVector2(4, 5));
    EXPECT_EQ(g.tag, 77);
    EXPECT_EQ(g.aware, 1);
    EXPECT_EQ(g.state, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(g.moveTo);
    EXPECT_EQ(g.moveTarget, IntVector2(7, 6));
    EXPECT_TRUE(g.sleeping);
    EXPECT_EQ(g.id, 0xA1B2C3D4u);
    EXPECT_EQ(g.name(), "Cellar rats");
    ASSERT_EQ(g.items.size(), 1u);
    EXPECT_EQ(g.items[0].name(), Item("Short sword").name());
    // Only slot 3 was filled, so every other slot must read back as unused.
    for (std::size_t s = 0; s < LevelData::kGroupSlots; ++s)
        if (s != 3) {
            EXPECT_FALSE(back->data.groups[s].used()) << s;
        }
    // The slot freed at build time is skipped on reading, so only the long sword at (6,6) remains
    // and it sits at index 0.
    ASSERT_EQ(back->data.groundItems.size(), 1u);
    EXPECT_EQ(back->data.groundItems[0].cell, IntVector2(6, 6));
    EXPECT_EQ(back->data.groundItems[0].item.name(), Item("Long sword").name());
    EXPECT_EQ(back->data.customData, level->data.customData);
    ASSERT_EQ(back->tags.size(), 2u);
    EXPECT_EQ(back->tags[0].text, "A rusty sign.+");
    EXPECT_EQ(back->tags[0].position, IntVector2(2, 3));
    // The "#blockfriendly" tag became a barrier again.
    ASSERT_TRUE(back->barriersAt({4, 4}));
    EXPECT_EQ(back->barriersAt({4, 4})->at(0).creatureType, 37);
    EXPECT_TRUE(back->spawns.empty());  // only level files carry spawns
    EXPECT_EQ(back->data.version, kLevelFormatVersion);
}

TEST_F(LevelFileTest, FormIsChosenByTheCallerNotByThePath) {
    const auto level = fullLevel();
    const std::string state = bytesOf(*level, LevelFileForm::State);
    const std::string file = bytesOf(*level, LevelFileForm::LevelFile);

    // The level file form opens with kLevelFileMagic. The state form opens with its version, as
    // BitmapSizeIsRoundedUpToEightBytes reads it.
    std::int32_t magic = 0;
    std::memcpy(&magic, file.data(), 4);
    EXPECT_EQ(magic, kLevelFileMagic);

    const auto fromFile = readBytes(file, LevelFileForm::LevelFile);
    ASSERT_TRUE(fromFile);
    ASSERT_EQ(fromFile->spawns.size(), 1u);
    EXPECT_EQ(fromFile->spawns[0].expression, level->spawns[0].expression);
    EXPECT_EQ(fromFile->spawns[0].value, 9);
    // No explored cells in a level file.
    for (std::uint8_t e : fromFile->data.explored) EXPECT_EQ(e, 0);

    const auto fromState = readBytes(state, LevelFileForm::State);
    ASSERT_TRUE(fromState);
    // The same level read as a state has no spawns but keeps the cell explored in fullLevel.
    EXPECT_TRUE(fromState->spawns.empty());
    EXPECT_EQ(fromState->data.explored[fromState->indexOf({10, 7})], 1);

    // A save folder whose name holds "al3" still gets state files with explored cells.
    std::filesystem::create_directories(world.dir.path() / "val3x");
    // The folder name contains "al3", and the file is still written and read as a state because
    // the form comes from the argument.
    const std::string path = world.dir.file("val3x/lvl1.g0");
    level->writeState(path);
    const auto back = loadLevelFile(path, false, LevelFileForm::State);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->data.explored[back->indexOf({1, 1})], 1);
}

TEST_F(LevelFileTest, BitmapSizeIsRoundedUpToEightBytes) {
    // The size is width x height bits, rounded up to whole bytes and then to a multiple of 8. For
    // example, 10 x 10 is 100 bits, which is 13 bytes and rounds up to 16. 64 x 48 is 3072 bits,
    // exactly 384 bytes.
    EXPECT_EQ(levelBitmapSize(10, 10), 16);
    EXPECT_EQ(levelBitmapSize(8, 8), 8);
    EXPECT_EQ(levelBitmapSize(64, 48), 384);
    Level level(10, 10);
    const std::string bytes = bytesOf(level, LevelFileForm::State);
    // version, width, height, empty name, then n
    std::int32_t n = 0;
    // The offset is 16: version, width, height and the empty name's length each take 4 bytes, and
    // the name adds none.
    std::memcpy(&n, bytes.data() + 16, 4);
    EXPECT_EQ(n, 16);
}

// Overwrites the int32 at an offset.
std::string patched(std::string bytes, std::size_t at, std::int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

TEST_F(LevelFileTest, InvalidBlockIdsLoadAsBlockZeroWithAWarning) {
    auto level = walledLevel(6, 6);
    // Both ids are out of range, one too large and one negative. They are written as they stand
    // and only replaced with 0 on reading.
    level->setBlock({3, 4}, 5000);
    level->setBlock({1, 2}, -7);
    testing::internal::CaptureStdout();
    const auto back = readBytes(bytesOf(*level, LevelFileForm::State), LevelFileForm::State);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->blockAt({3, 4}), 0);
    EXPECT_EQ(back->blockAt({1, 2}), 0);
    EXPECT_EQ(back->blockAt({2, 2}), kFloor);
    // One line for the file, with the count and the first one met.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // (1,2) lies before (3,4) in reading order, so -7 is the first invalid id met and the one the
    // line names.
    EXPECT_NE(out.find("has 2 cells with an invalid block ID (the first: -7 at (1,2))"), std::string::npos) << out;
}

TEST_F(LevelFileTest, AHugeGridIsOneWarningOrRefusedUpFront) {
    // 300 x 300 gives 90000 cells, all invalid. The warning must still be one line carrying that
    // count.
    Level big(300, 300);
    for (std::int32_t y = 0; y < 300; ++y)
        for (std::int32_t x = 0; x < 300; ++x) big.setBlock({x, y}, 5000);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(readBytes(bytesOf(big, LevelFileForm::State), LevelFileForm::State));
    const std::string out = testing::internal::GetCapturedStdout();
    // The output is cut to 300 characters so a flood of lines cannot swamp the failure message.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out.substr(0, 300);
    EXPECT_NE(out.find("has 90000 cells"), std::string::npos) << out.substr(0, 300);

    // A small state that claims the largest size the format allows.
    const std::string small = bytesOf(*walledLevel(6, 6), LevelFileForm::State);
    // Offsets 4 and 8 hold width and height. Claiming kMaxLevelSide on both must be refused before
    // the grid is made, with a message that gives the size.
    std::string huge = patched(patched(small, 4, kMaxLevelSide), 8, kMaxLevelSide);
    try {
        readBytes(huge, LevelFileForm::State);
        ADD_FAILURE() << "the huge grid was read";
    } catch (const LevelFileError& e) {
        EXPECT_NE(std::string(e.what()).find("the level size 4096 x 4096 needs more than"), std::string::npos)
            << e.what();
    }
}

TEST_F(LevelFileTest, WriterRefusesMoreBlocksThanTheFormatHolds) {
    Level level(20, 20);
    // Ids 0 to 256 make 257 distinct blocks, one more than the writer takes.
    for (std::int32_t i = 0; i < 257; ++i) level.cells[static_cast<std::size_t>(i)].block = i;
    // Creates a file holding "old", so the test can show a refused write leaves it untouched.
    const std::string path = world.dir.write("lvl1.g0", "old");
    try {
        level.writeState(path);
        FAIL() << "no error";
    } catch (const LevelFileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("257"), std::string::npos) << e.what();
    }
    std::ifstream in(path);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "old");  // the old file is left alone
    // Cell 256 goes back to 0, leaving ids 0 to 255. That is 256 distinct blocks, which is the
    // most the writer accepts.
    level.cells[256].block = 0;  // 256 distinct now
    EXPECT_NO_THROW(level.writeState(path));
}

// Every list, text and position the reader holds a file to: a level exactly at the
// limit is written and read back, and one past it is refused before a byte is
// written, with the old file left as it was and a reason that names the limit. (The
// writer used to store any count, so a saved level with 1200001 custom data entries
// could never be read again.) The lists other than the custom data share its limit
// and the reader's count check; at the limit they are only shown to be taken by the
// writer, since a million records each take long to write and read under the
// sanitizers.
TEST_F(LevelFileTest, EachLimitOfTheReaderIsHeldByTheWriter) {
    // The expected messages put these at 1048576 records, 65536 text bytes and 10000 items per
    // group.
    const std::size_t records = static_cast<std::size_t>(kMaxLevelRecordCount);
    const std::size_t text = kMaxLevelTextLength;
    const std::size_t groupItems = static_cast<std::size_t>(kMaxLevelGroupItems);
    struct Case {
        const char* what;
        LevelFileForm form;
        // Brings the level to the limit, or one past it.
        std::function<void(Level&, bool past)> fill;
        // What the level read back must hold at the limit; none: the writer's check
        // alone is asked.
        std::function<bool(const Level&)> cameBack;
        std::string says;  // in the refusal
    };
    // For the 6 x 4 level, the limit case is the last cell (5,3). Past the limit, x becomes the
    // width, giving (6,3), one column outside.
    const auto cell = [](const Level& l, bool past) { return IntVector2(past ? l.width : l.width - 1, l.height - 1); };
    const Case cases[] = {
        {"custom data entries", LevelFileForm::State,
         [&](Level& l, bool past) {
             // Keys arrive in ascending order, so the hint at end keeps a million inserts fast.
             // The bool past adds 0 or 1 to the count.
             for (std::size_t i = 0; i < records + past; ++i) l.data.customData.emplace_hint(l.data.customData.end(), i, 0.5);
         },
         [&](const Level& l) { return l.data.customData.size() == records && l.data.customData.at(7) == 0.5; },
         "1048577 custom data entries, more than the 1048576"},
        // Free places count: they are written too.
        {"places for ground items", LevelFileForm::State,
         [&](Level& l, bool past) {
             l.data.groundItems.resize(records + past);
             // The resize leaves empty places. Only the last one gets an item, and the empty
             // places still count toward the limit.
             l.data.groundItems.back() = GroundItem(Item("Long sword"), {2, 3});
         },
         nullptr, "1048577 places for items on the ground"},
        {"position tags", LevelFileForm::State,
         [&](Level& l, bool past) { l.tags.assign(records + past, PositionTag{{1, 1}, "sign"}); },
         nullptr, "1048577 position tags"},
        {"item spawns", LevelFileForm::LevelFile,
         [&](Level& l, bool past) { l.spawns.assign(records + past, ItemSpawn{"", 1, 1, 0}); },
         nullptr, "1048577 item spawns"},
        {"a group's items", LevelFileForm::State,
         [&](Level& l, bool past) {
             // The group is named so the refusal can name it, as "Hoarders".
             CreatureGroup& g = l.data.groups[4];
             g.representativeType = 5;
             g.addMember(5);
             g.setName("Hoarders");
             g.items.resize(groupItems + past);
         },
         [&](const Level& l) { return l.data.groups[4].items.size() == groupItems; },
         "\"Hoarders\", carrying 10001 items, more than the 10000"},
        {"the level's name", LevelFileForm::State, [&](Level& l, bool past) { l.name.assign(text + past, 'n'); },
         [&](const Level& l) { return l.name.size() == text; }, "a name of 65537 bytes"},
        {"a tag's text", LevelFileForm::State,
         [&](Level& l, bool past) { l.tags.push_back({{1, 1}, std::string(text + past, 't')}); },
         [&](const Level& l) { return l.tags.size() == 1 && l.tags[0].text.size() == text; },
         "a position tag whose text is 65537 bytes long"},
        {"a spawn's expression", LevelFileForm::LevelFile,
         [&](Level& l, bool past) { l.spawns.push_back({std::string(text + past, 'e'), 1, 1, 0}); },
         [&](const Level& l) { return l.spawns.size() == 1 && l.spawns[0].expression.size() == text; },
         "an item spawn whose expression is 65537 bytes long"},
        {"a group's cell", LevelFileForm::State,
         [&](Level& l, bool past) {
             CreatureGroup& g = l.data.groups[0];
             g.representativeType = 5;
             g.addMember(5);
             g.x = cell(l, past).x;
             g.y = cell(l, past).y;
         },
         [](const Level& l) { return l.data.groups[0].cell() == IntVector2(5, 3); }, "a creature group at (6,3), outside"},
        {"a ground item's cell", LevelFileForm::State,
         [&](Level& l, bool past) { l.data.groundItems.emplace_back(Item("Long sword"), cell(l, past)); },
         [](const Level& l) { return l.data.groundItems.size() == 1 && l.data.groundItems[0].cell == IntVector2(5, 3); },
         "an item on the ground at (6,3), outside its 6 x 4 cells"},
        {"a tag's cell", LevelFileForm::State,
         [&](Level& l, bool past) { l.tags.push_back({cell(l, past), "edge"}); },
         [](const Level& l) { return l.tags.size() == 1 && l.tags[0].position == IntVector2(5, 3); },
         "a position tag, \"edge\", at (6,3)"},
        {"a spawn's cell", LevelFileForm::LevelFile,
         [&](Level& l, bool past) { l.spawns.push_back({"", cell(l, past).x, cell(l, past).y, 0}); },
         [](const Level& l) { return l.spawns.size() == 1 && l.spawns[0].x == 5; }, "an item spawn at (6,3)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = world.dir.file("lvl1.g0");
        {
            Level level(6, 4);
            c.fill(level, false);
            // Cases with a check are written at the limit and read back. The others only ask
            // levelLimitPassed, where an empty string means no limit is passed. They then write a
            // plain level so an old file exists to compare against.
            if (c.cameBack) {
                ASSERT_NO_THROW(level.writeState(path, c.form));
                const auto back = loadLevelFile(path, false, c.form);
                ASSERT_TRUE(back);
                EXPECT_TRUE(c.cameBack(*back));
            } else {
                EXPECT_EQ(levelLimitPassed(level, c.form), "");
                Level(6, 4).writeState(path, c.form);
            }
        }
        // Holds the file as it was before the write past the limit, whichever branch produced it.
        const std::string old = test::TempDir::read(path);
        Level level(6, 4);
        c.fill(level, true);
        // LevelLimitError must name the path in what() and the broken limit in reason().
        try {
            level.writeState(path, c.form);
            ADD_FAILURE() << "written past the limit";
        } catch (const LevelLimitError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_NE(e.reason().find(c.says), std::string::npos) << e.reason();
        }
        EXPECT_TRUE(test::TempDir::read(path) == old) << "the old file was changed";
        // Writing to a stream must also be refused before any byte goes out, so the limit check
        // runs ahead of all output.
        std::ostringstream out(std::ios::binary);
        EXPECT_THROW(writeLevel(out, level, c.form, "x"), LevelLimitError);
        EXPECT_TRUE(out.str().empty()) << "bytes were written before the refusal";
    }
}

TEST_F(LevelFileTest, UnwritablePathGivesAnErrorNamingIt) {
    const Level level(4, 4);
    const std::string path = world.dir.file("no/such/folder/lvl1.g0");
    try {
        // The folders in the path do not exist, so opening the file fails and the error must name
        // the file.
        level.writeState(path);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("lvl1.g0"), std::string::npos) << e.what();
    }
}

TEST_F(LevelFileTest, MissingFileAndOldVersionGiveNoLevel) {
    EXPECT_FALSE(loadLevelFile(world.dir.file("absent"), false, LevelFileForm::State));
    // A level file missing from the pack also gives null rather than an error.
    EXPECT_FALSE(loadLevelFile("Levels/absent.al3", true, LevelFileForm::LevelFile));
    std::ostringstream old(std::ios::binary);
    // The stream holds nothing but version 10, below the oldest readable version, 11. That gives
    // null before any further field is read.
    binio::writeInt32(old, 10);
    EXPECT_FALSE(readBytes(old.str(), LevelFileForm::State));
}

// A level state that cannot be read says what is wrong with which file: an empty
// file or a folder used to read as "missing or of a version too old to read", and a
// named pipe froze the game.
TEST_F(LevelFileTest, AStateThatCannotBeReadSaysWhatIsWrongWithIt) {
    std::ostringstream old(std::ios::binary);
    binio::writeInt32(old, 10);
    struct Case {
        std::string what;
        std::function<void(const std::string&)> make;
        std::string says;
    };
    // Each case builds whatever sits at the path, and says is the text the error must contain.
    std::vector<Case> cases = {
        {"no file", [](const std::string&) {}, ": it is missing"},
        {"an empty file", [](const std::string& p) { std::ofstream{p}; }, " is damaged: it is empty."},
        {"a cut version", [](const std::string& p) { std::ofstream{p} << "ab"; }, " is damaged: it ends before its version."},
        {"an old version", [&](const std::string& p) { std::ofstream{p, std::ios::binary} << old.str(); },
         ": its format version 10 is older than the oldest this game reads (11)"},
    };
    // Each entry of notAFiles adds a path that is not a regular file, and its error must name that
    // entry's kind.
    for (const drav::test::NotAFile& n : drav::test::notAFiles())
        cases.push_back({n.what, n.make, std::string(" cannot be read: it is ") + n.kind + "."});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case name is added to the path so the cases never share a file. The "no file" case
        // leaves its path absent.
        const std::string path = world.dir.file("lvl1.g0." + c.what);
        c.make(path);
        std::string error;
        // The call must fail and fill error. The last check makes sure the old catch-all text is
        // no longer used.
        EXPECT_FALSE(readLevelState(path, 1, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(error.find("missing or of a version"), std::string::npos) << error;
    }
}

TEST_F(LevelFileTest, EveryTruncationGivesAnErrorNamingTheFile) {
    const std::string bytes = bytesOf(*fullLevel(), LevelFileForm::State);
    // Every prefix from the whole version up to one byte short must throw LevelFileError, wherever
    // the cut lands.
    for (std::size_t length = 4; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        try {
            const auto level = readBytes(bytes.substr(0, length), LevelFileForm::State);
            ADD_FAILURE() << "read a level from a cut file";
        } catch (const LevelFileError& e) {
            EXPECT_NE(std::string(e.what()).find("test.lvl"), std::string::npos) << e.what();
        }
    }
}

TEST_F(LevelFileTest, OutOfRangeValuesAreRefusedBeforeUse) {
    Level level(4, 4);
    level.name = "x";
    level.data.groups[0].representativeType = 5;
    level.data.groups[0].addMember(5);
    level.data.groups[0].setName("g");
    const std::string bytes = bytesOf(level, LevelFileForm::State);
    // Offsets of the state form: version 0, width 4, height 8, name 12 (length 4 + 1
    // byte), n 17, explored 21, outdoor 29, palette count 37, one entry 41, cells 46,
    // first group 62.
    const std::size_t group = 62;
    // The member count sits 22 bytes into the group record, at 84. The first 22 bytes follow the
    // same field layout as the record built by hand in
    // GroupsWithTooManyMembersOrLongNamesAreClamped.
    const std::size_t memberCount = group + 4 + 1 + 8 + 1 + 4 + 4;
    struct Case {
        const char* what;
        std::size_t at;
        std::int32_t value;
    };
    const Case cases[] = {
        {"huge width", 4, 1 << 30},
        {"negative height", 8, -5},
        {"huge name", 12, 0x7FFFFFF0},
        {"negative name", 12, -1},
        {"bitmap too small", 17, 1},
        {"bitmap huge", 17, 1 << 30},
        {"palette count", 37, 300},
        {"negative palette count", 37, -2},
        {"group record version", group, 42},
        {"member count", memberCount, 1 << 20},
        {"negative member count", memberCount, -1},
        {"group outside the map", memberCount + 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(readBytes(patched(bytes, c.at, c.value), LevelFileForm::State), LevelFileError);
    }
    // The unpatched bytes still read, so each refusal above comes from its patch alone.
    EXPECT_TRUE(readBytes(bytes, LevelFileForm::State));
}

TEST_F(LevelFileTest, GroupsWithTooManyMembersOrLongNamesAreClamped) {
    Level level(4, 4);
    CreatureGroup& g = level.data.groups[0];
    g.representativeType = 5;
    g.setName(std::string(60, 'n'));
    // setName truncates to kMaxNameLength, which the file case below shows is 39.
    EXPECT_EQ(g.name().size(), CreatureGroup::kMaxNameLength);
    // Members cycle through types 5, 6 and 7 until the cap, kMaxMembers, is reached. The file case
    // below shows the cap is 50.
    for (int i = 0; i < 60; ++i) g.addMember(5 + i % 3);
    EXPECT_EQ(g.memberCount, CreatureGroup::kMaxMembers);
    // addMember returns false for a member it does not take.
    EXPECT_FALSE(g.addMember(70000));

    // A file that stores 60 members and a 60-byte name: the group keeps 50 and 39,
    // and the records after it are still read in step.
    std::ostringstream rec(std::ios::binary);
    // The record is built field by field. It has version 9; the stored member count of 60 comes
    // eight fields later.
    binio::writeInt32(rec, 9);
    binio::writeInt8(rec, 0);
    binio::writeInt32(rec, 0);
    binio::writeInt32(rec, 0);
    binio::writeInt8(rec, 0);
    binio::writeInt32(rec, 1234);
    binio::writeInt32(rec, 0);
    binio::writeInt32(rec, 60);
    binio::writeInt32(rec, 1);
    binio::writeInt32(rec, 0);
    binio::writeInt32(rec, 5);
    binio::writeInt32(rec, 0);
    // These two fields are the group's x and y, (1,2), inside the 4 x 4 bounds passed to read.
    binio::writeInt32(rec, 1);
    binio::writeInt32(rec, 2);
    binio::writeString(rec, std::string(60, 'q'));
    // Members 100 to 159 are stored as 16-bit values. The reader keeps the first 50, so
    // members[49] is 100 + 49 = 149.
    for (int i = 0; i < 60; ++i) binio::writeInt16(rec, static_cast<std::int16_t>(100 + i));
    // This final count of 0 ends the record. The EOF peek shows the reader consumed all 60 members
    // and all 60 name bytes, even though it kept fewer.
    binio::writeInt32(rec, 0);
    std::istringstream in(rec.str(), std::ios::binary);
    CreatureGroup back;
    back.read(in, 4, 4);
    EXPECT_EQ(back.memberCount, 50);
    EXPECT_EQ(back.members[49], 149);
    EXPECT_EQ(back.name(), std::string(39, 'q'));
    EXPECT_EQ(back.cell(), IntVector2(1, 2));
    EXPECT_EQ(in.peek(), EOF);
}

TEST_F(LevelFileTest, OldTagsAreReadWithOneByteCoordinates) {
    Level level(8, 8);
    std::string bytes = bytesOf(level, LevelFileForm::State);
    // The tag count of an empty level is its last field, and new tag data is appended in its
    // place.
    bytes.resize(bytes.size() - 4);  // drop the tag count
    std::ostringstream tail(std::ios::binary);
    binio::writeInt32(tail, 2);
    // The first tag is in the old form: a one-byte length, "Hello", then one-byte coordinates
    // (3,6).
    tail.put(5);
    tail.write("Hello", 5);
    tail.put(3);
    tail.put(6);
    // The second tag starts with kPositionTagMagic, and its coordinates (7,1) are written as two
    // 32-bit values.
    binio::writeInt32(tail, static_cast<std::int32_t>(kPositionTagMagic));
    binio::writeInt32(tail, 1);
    binio::writeString(tail, "new");
    binio::writeInt32(tail, 7);
    binio::writeInt32(tail, 1);
    const auto back = readBytes(bytes + tail.str(), LevelFileForm::State);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->tags.size(), 2u);
    EXPECT_EQ(back->tags[0].text, "Hello");
    EXPECT_EQ(back->tags[0].position, IntVector2(3, 6));
    EXPECT_EQ(back->tags[1].text, "new");
    EXPECT_EQ(back->tags[1].position, IntVector2(7, 1));
}

class GroundItemTest : public itemtest::ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        installSample();
    }
    // The probe script appends the two arguments of every onItemAdded call to a string, which
    // report returns.
    LevelWorld world{{{"Scripts/Levels/Probe.lua",
                       "added = ''\n"
                       "function onItemAdded(a, b) added = added .. a .. ',' .. b .. ';' end\n"
                       "function report() return added end\n"}}};
};

TEST_F(GroundItemTest, ItemsFillTheFirstFreeSlotAndTellTheScript) {
    Level level(8, 8);
    level.loadScript("Probe.lua", lua::newHost());
    level.addItem(Item("Long sword"), {1, 1});
    level.addItem(Item("Short sword"), {2, 2});
    level.addItem(Item("Long sword"), {3, 3});
    level.addItem(Item(), {4, 4});  // an empty item is ignored, and the script not told
    ASSERT_EQ(level.data.groundItems.size(), 3u);
    // Clearing slot 1 frees it, so the next item reuses that slot instead of growing the list.
    level.data.groundItems[1].item.clear();
    level.addItem(Item("Short sword"), {7, 5});
    ASSERT_EQ(level.data.groundItems.size(), 3u);
    EXPECT_EQ(level.data.groundItems[1].cell, IntVector2(7, 5));
    // No slot is free now, so this item is appended at index 3.
    level.addItem(Item("Short sword"), {6, 6});
    ASSERT_EQ(level.data.groundItems.size(), 4u);
    EXPECT_EQ(level.data.groundItems[3].cell, IntVector2(6, 6));
    // Five items were added; the empty one was not reported. Each call passed 0 and 0.
    EXPECT_EQ(level.script->call<std::string>("report"), "0,0;0,0;0,0;0,0;0,0;");
}

}  // namespace
