// Saving the running game and loading it back: the round trip through a save
// folder, saves of older versions, and what a damaged, incomplete or interrupted
// save does to the running game (nothing).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "core/BinIO.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/ItemTestSupport.h"
#include "rpg/Party.h"
#include "rpg/SaveRecords.h"
#include "script/ScriptEnvironment.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelFile.h"
#include "world/LevelFileLimits.h"
#include "world/LevelInfos.h"
#include "world/SaveGame.h"
#include "world/SavedGames.h"
#include "world/World.h"

namespace {

using namespace drav;

constexpr std::int32_t kSlot = 3;
constexpr std::int32_t kLevelId = 5;
const IntVector2 kCell{4, 7};

// The level script every level of these tests gets; it counts its "onLoaded" calls.
constexpr const char* kLevelScript = "loaded = 0\nfunction onLoaded() loaded = loaded + 1 end\n"
                                     "function loadedCount() return loaded end\n";

class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::srand(11);
        PackWriter writer;
        writer.add("Configs/blocks.json", R"({"SortingLayers": {}, "Blocks": []})");
        writer.add("Configs/Levels.json", R"({"BattleArenaNoiseData": {}, "Levels": []})");
        writer.add("Scripts/Levels/LevelBase.lua", kLevelScript);
        const std::string pack = packs.file("save.dat");
        writer.writeTo(pack);
        setGamePack(std::make_shared<Datapack>(std::vector<std::string>{pack}));
        // The game's tables as they are, put back afterwards; these tests use an empty
        // block table of the default size and no level definitions.
        savedBlocks = std::make_unique<BlockDefinitions>(getBlockDefinitions());
        savedLevels = getLevelInfos();
        getBlockDefinitions() = BlockDefinitions();
        getLevelInfos() = LevelInfos();

        itemServices() = ItemServices{};
        ItemDatabase::install(
            std::make_unique<ItemDatabase>(itemtest::sampleItemsJson(), itemtest::sampleItemGenJson()));
        folder = saves.path().string() + "/";
        setLevelStateFolder(folder);
        levelStateFileWritten.clear();
        startRunningGame();
    }
    void TearDown() override {
        detail::setSaveWriteFault(nullptr);
        detail::setSaveStepHook(nullptr);
        levelStateFileWritten.clear();
        setLevelStateFolder("");
        deleteWorld();
        setParty(nullptr);
        ItemDatabase::discard();
        itemServices() = ItemServices{};
        getBlockDefinitions() = std::move(*savedBlocks);
        getLevelInfos() = std::move(savedLevels);
        setGamePack(nullptr);
    }

    // A running game on level 5 with something in every part of the save.
    void startRunningGame() {
        auto party = std::make_unique<PartyData>();
        party->setupNewParty(kSlot, "Moorwalkers", false);
        for (int slot = 0; slot < kPartySlotCount; ++slot) {
            Character& c = party->member(slot);
            c.name = c.text1 = c.text2 = "Member " + std::to_string(slot);
            c.level = slot < 4 ? 3 : 4;
            c.flags = kCharacterIsPartyMember;
        }
        party->member(2).inventory.backpack.push_back(Item("Long sword"));
        party->money = 1234;
        party->time = 3 * 31536000u + 40 * 86400u + 500;
        party->levelVisits[kLevelId].visited = true;
        party->levelVisits[kLevelId].lastEntered = 77;
        party->setFlag(99, 5);
        setParty(std::move(party));

        deleteWorld();
        World& world = getWorld();
        world.level = std::make_unique<Level>(12, 10);
        world.level->setBlock({2, 3}, 9);
        world.level->setBlock({11, 9}, 4);
        world.level->addItem(Item("Short sword"), {1, 1});
        world.stock[2].items.push_back(Item("Long sword"));
        Container& box = world.createContainer();
        box.name = "Old chest";
        box.items.push_back(Item("Short sword"));
        partyCell = kCell;
        currentLevelId = kLevelId;
    }

    std::string gameFile() const { return saveGameFilePath(folder, kSlot); }
    std::string savedLevel(std::int32_t id) const { return savedLevelFilePath(folder, id, kSlot); }

    // Saves, failing the test with the reason when the save fails.
    void save() {
        std::string error;
        ASSERT_TRUE(saveGame(&error)) << error;
    }

    // What a load must leave alone when it fails.
    struct Snapshot {
        const PartyData* party;
        std::string firstName;
        const World* world;
        const Level* level;
        IntVector2 cell;
        std::int32_t levelId;
    };
    Snapshot snapshot() const {
        return {&getParty(), getParty().member(0).name, &getWorld(), getWorld().level.get(), partyCell, currentLevelId};
    }
    static void expectUnchanged(const Snapshot& s) {
        EXPECT_EQ(&getParty(), s.party);
        EXPECT_EQ(getParty().member(0).name, s.firstName);
        EXPECT_EQ(&getWorld(), s.world);
        EXPECT_EQ(getWorld().level.get(), s.level);
        EXPECT_EQ(partyCell, s.cell);
        EXPECT_EQ(currentLevelId, s.levelId);
    }

    // Loads and says why when it does not.
    static std::string loadError() {
        try {
            return loadGame(kSlot) ? "" : "no game";
        } catch (const SaveGameError& e) {
            return e.what();
        }
    }

    // Writes a file into the save folder.
    void putFile(const std::string& name, const std::string& bytes) { saves.write(name, bytes); }

    test::TempDir saves;
    test::TempDir packs;
    std::string folder;
    std::unique_ptr<BlockDefinitions> savedBlocks;
    LevelInfos savedLevels;
};

TEST_F(SaveGameTest, SavedGameComesBackWhole) {
    save();
    EXPECT_TRUE(std::filesystem::exists(gameFile()));
    EXPECT_TRUE(std::filesystem::exists(savedLevel(kLevelId)));

    // Another game runs in between.
    setParty(std::make_unique<PartyData>());
    deleteWorld();
    getWorld().level = std::make_unique<Level>(3, 3);
    partyCell = {0, 0};
    currentLevelId = 1;

    ASSERT_TRUE(loadGame(kSlot));
    PartyData& party = getParty();
    EXPECT_EQ(partyCell, kCell);
    EXPECT_EQ(currentLevelId, kLevelId);
    EXPECT_EQ(party.partyNameText(), "Moorwalkers");
    EXPECT_EQ(party.saveSlot, kSlot);
    EXPECT_EQ(party.money, 1234);
    EXPECT_EQ(party.time, 3 * 31536000u + 40 * 86400u + 500);
    EXPECT_EQ(party.flag(99), 5);
    EXPECT_EQ(party.levelVisits[kLevelId].lastEntered, 77);
    for (int slot = 0; slot < kPartySlotCount; ++slot) {
        EXPECT_EQ(party.member(slot).name, "Member " + std::to_string(slot));
        EXPECT_EQ(party.member(slot).level, slot < 4 ? 3 : 4);
    }
    ASSERT_EQ(party.member(2).inventory.backpack.size(), 1u);
    EXPECT_EQ(party.member(2).inventory.backpack[0].descriptor.baseId, crc32("Long sword"));

    World& world = getWorld();
    ASSERT_TRUE(world.level);
    EXPECT_EQ(world.level->width, 12);
    EXPECT_EQ(world.level->height, 10);
    EXPECT_EQ(world.level->blockAt({2, 3}), 9);
    EXPECT_EQ(world.level->blockAt({11, 9}), 4);
    ASSERT_FALSE(world.level->data.groundItems.empty());
    EXPECT_EQ(world.level->data.groundItems[0].item.descriptor.baseId, crc32("Short sword"));
    ASSERT_EQ(world.stock.count(2), 1u);
    ASSERT_EQ(world.stock[2].items.size(), 1u);
    EXPECT_EQ(world.stock[2].items[0].descriptor.baseId, crc32("Long sword"));
    const Container* box = world.findContainer(1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name, "Old chest");
    ASSERT_EQ(box->items.size(), 1u);
    EXPECT_EQ(box->items[0].descriptor.baseId, crc32("Short sword"));
}

TEST_F(SaveGameTest, GameFileStartsWithItsVersionAndWorldSection) {
    save();
    std::istringstream in(test::TempDir::read(gameFile()));
    std::int32_t version = 0, magic = 0, section = 0;
    binio::readInt32(in, version);
    binio::readInt32(in, magic);
    binio::readInt32(in, section);
    EXPECT_EQ(version, 7);
    EXPECT_EQ(static_cast<std::uint32_t>(magic), 0x00E212DAu);
    EXPECT_EQ(section, 3);
}

TEST_F(SaveGameTest, ListShowsTheMeanLevelRoundedHalfUpAndTheGameDate) {
    save();  // levels 3, 3, 3, 3, 4, 4, 4, 4: 3.5 gives 4
    SavedGameEntry entry = SavedGames(folder + "sgames.cfg").entry(kSlot);
    EXPECT_EQ(entry.levels, 4);
    EXPECT_EQ(entry.year, 3);
    EXPECT_EQ(entry.day, 40);

    // A party of one counts only its first slot.
    PartyData& party = getParty();
    party.setupNewParty(kSlot, "Loner", true);
    party.member(0).level = 3;
    save();
    EXPECT_EQ(SavedGames(folder + "sgames.cfg").entry(kSlot).levels, 3);
}

TEST_F(SaveGameTest, LevelsLeftSinceTheLastSaveArePromotedOnce) {
    PartyData& party = getParty();
    party.levelVisits[9].visited = true;     // left since the last save
    party.levelVisits[12].visited = true;    // left before it: keeps its saved state
    party.levelVisits[300].visited = true;   // ids beyond the old limit are saved too
    putFile("lvl9.g3", "state of nine");
    putFile("lvl300.g3", "state of three hundred");
    putFile("lvl12.g3", "stale");
    putFile("Saved12.g3", "saved twelve");
    levelStateFileWritten[9] = true;
    levelStateFileWritten[300] = true;
    levelStateFileWritten[12] = false;

    save();
    EXPECT_EQ(test::TempDir::read(savedLevel(9)), "state of nine");
    EXPECT_EQ(test::TempDir::read(savedLevel(300)), "state of three hundred");
    EXPECT_EQ(test::TempDir::read(savedLevel(12)), "saved twelve");
    EXPECT_TRUE(levelStateFileWritten.empty());

    // Saving again without moving copies nothing.
    putFile("lvl9.g3", "changed");
    save();
    EXPECT_EQ(test::TempDir::read(savedLevel(9)), "state of nine");
}

// The final paths of the files a save writes, in order.
std::vector<std::string> writtenPaths;
bool recordWrite(const std::string& path) {
    writtenPaths.push_back(path);
    return false;
}

TEST_F(SaveGameTest, OnlyLevelStatesThatChangedAreWrittenAgain) {
    getParty().levelVisits[9].visited = true;
    putFile("lvl9.g3", "state of nine");
    levelStateFileWritten[9] = true;
    save();
    auto wrote = [&](const std::string& path) {
        return std::find(writtenPaths.begin(), writtenPaths.end(), path) != writtenPaths.end();
    };
    detail::setSaveWriteFault(&recordWrite);

    // Walked through level 9 again and stood still on level 5: neither changed.
    putFile("lvl9.g3", "state of nine");
    levelStateFileWritten[9] = true;
    writtenPaths.clear();
    save();
    EXPECT_TRUE(wrote(gameFile()));
    EXPECT_FALSE(wrote(savedLevel(9)));
    EXPECT_FALSE(wrote(savedLevel(kLevelId)));

    // Both changed: both are written, and the game loads as it was saved.
    putFile("lvl9.g3", "nine, changed");
    levelStateFileWritten[9] = true;
    getWorld().level->setBlock({5, 5}, 3);
    writtenPaths.clear();
    save();
    EXPECT_TRUE(wrote(savedLevel(9)));
    EXPECT_TRUE(wrote(savedLevel(kLevelId)));
    EXPECT_EQ(test::TempDir::read(savedLevel(9)), "nine, changed");
    getWorld().level->setBlock({5, 5}, 4);
    ASSERT_TRUE(loadGame(kSlot));
    EXPECT_EQ(getWorld().level->blockAt({5, 5}), 3);
}

TEST_F(SaveGameTest, LevelsThePartyWalkedThroughComeBackFromTheSave) {
    // Level 6 was saved earlier in this slot.
    Level six(6, 6);
    six.setBlock({1, 1}, 2);
    std::ostringstream out;
    writeLevel(out, six, LevelFileForm::State, "six");
    putFile("Saved6.g3", out.str());
    getParty().levelVisits[6].visited = true;

    changeLevel(6, true);  // level 5 goes to its "lvl" file
    getWorld().level->setBlock({1, 1}, 7);
    partyCell = {2, 2};
    save();
    changeLevel(5, true);  // play goes on after the save
    getWorld().level->setBlock({2, 3}, 11);

    ASSERT_TRUE(loadGame(kSlot));
    EXPECT_EQ(currentLevelId, 6);
    EXPECT_EQ(partyCell, (IntVector2{2, 2}));
    EXPECT_EQ(getWorld().level->blockAt({1, 1}), 7);
    EXPECT_EQ(getWorld().level->script->call<int>("loadedCount"), 1);
    // Level 5 as it was when the party left it before the save, not as play left it.
    changeLevel(5, true);
    EXPECT_EQ(getWorld().level->width, 12);
    EXPECT_EQ(getWorld().level->blockAt({2, 3}), 9);
}

TEST_F(SaveGameTest, PartyOutsideItsLevelIsRefused) {
    // Saving refuses a party outside its level, so the save is made with the party on
    // the last column and its level is then saved one column narrower.
    partyCell = {11, 3};
    save();
    Level(11, 10).writeState(savedLevel(kLevelId));
    getParty().member(0).name = "Still running";
    const Snapshot before = snapshot();
    EXPECT_NE(loadError().find("outside its level"), std::string::npos);
    expectUnchanged(before);
}

TEST_F(SaveGameTest, CurrentLevelBeyondTheOldIdLimitIsSavedAndLoads) {
    currentLevelId = 170;
    getParty().levelVisits[170].visited = true;
    save();
    ASSERT_TRUE(std::filesystem::exists(savedLevel(170)));
    currentLevelId = 1;
    ASSERT_TRUE(loadGame(kSlot));
    EXPECT_EQ(currentLevelId, 170);
}

TEST_F(SaveGameTest, NoSaveOrTooOldASaveLoadsNothingAndChangesNothing) {
    const Snapshot before = snapshot();
    EXPECT_FALSE(loadGame(kSlot));
    expectUnchanged(before);

    for (std::int32_t version : {0, 5}) {
        std::ostringstream out;
        binio::writeInt32(out, version);
        putFile("Savegame.g3", out.str() + std::string(64, '\0'));
        EXPECT_FALSE(loadGame(kSlot)) << version;
        expectUnchanged(before);
    }
}

TEST_F(SaveGameTest, AGameFileThatLoadsNothingSaysWhy) {
    auto versioned = [](std::int32_t version) {
        std::ostringstream out;
        binio::writeInt32(out, version);
        return out.str() + std::string(64, '\x5A');
    };
    const struct {
        const char* what;
        std::optional<std::string> bytes;  // none: no file at all
        std::string says;
    } cases[] = {
        {"no file", std::nullopt, " is missing."},
        {"garbage with a negative first number", versioned(-1986360165), " is not a saved game."},
        {"zero version", versioned(0), " is not a saved game."},
        {"an old version", versioned(5), "written by an old version of the game (file version 5)"},
    };
    const Snapshot before = snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(gameFile());
        if (c.bytes) putFile("Savegame.g3", *c.bytes);
        std::string why;
        EXPECT_FALSE(loadGame(kSlot, &why));
        EXPECT_NE(why.find(gameFile()), std::string::npos) << why;
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        expectUnchanged(before);
    }
}

TEST_F(SaveGameTest, ADamagedRecordSaysCorruptOnceAndNamesTheFile) {
    save();
    const std::string whole = test::TempDir::read(gameFile());
    // Runs of 0xFF over every part of the file: whichever record reader refuses it,
    // the message names the file once and says "Corrupt save game file" once.
    for (std::size_t at = 4; at + 8 < whole.size(); at += 61) {
        std::string bad = whole;
        for (std::size_t i = at; i < at + 8; ++i) bad[i] = '\xFF';
        putFile("Savegame.g3", bad);
        const std::string error = loadError();
        if (error.empty() || error.find("Corrupt") == std::string::npos) continue;
        const std::string phrase = "Corrupt save game file";
        EXPECT_EQ(error.find(phrase), error.rfind(phrase)) << at << ": " << error;
        EXPECT_NE(error.find(gameFile()), std::string::npos) << at << ": " << error;
    }
}

TEST_F(SaveGameTest, MissingLevelStateFailsBeforeTheRunningGameChanges) {
    save();
    std::filesystem::remove(savedLevel(kLevelId));
    getParty().member(0).name = "Still running";
    const Snapshot before = snapshot();
    const std::string error = loadError();
    EXPECT_NE(error.find(savedLevel(kLevelId)), std::string::npos) << error;
    expectUnchanged(before);
}

TEST_F(SaveGameTest, TruncatedOrDamagedGameFileFailsCleanly) {
    save();
    const std::string whole = test::TempDir::read(gameFile());
    getParty().member(0).name = "Still running";
    const Snapshot before = snapshot();

    // Cut at every length: each fails with a message naming the file, never a crash.
    for (std::size_t cut = 0; cut < whole.size(); cut += cut < 64 ? 1 : 97) {
        putFile("Savegame.g3", whole.substr(0, cut));
        const std::string error = loadError();
        ASSERT_FALSE(error.empty()) << cut;
        ASSERT_NE(error, "no game") << cut;
        expectUnchanged(before);
    }

    // A count that asks for a huge amount, and extra bytes after the end.
    std::string huge = whole;
    const std::int32_t big = 0x7FFFFFF0;
    std::memcpy(huge.data() + 12, &big, 4);  // the stock count
    putFile("Savegame.g3", huge);
    EXPECT_NE(loadError().find(gameFile()), std::string::npos);
    putFile("Savegame.g3", whole + "x");
    EXPECT_NE(loadError().find(gameFile()), std::string::npos);
    putFile("Savegame.g3", "not a saved game");
    EXPECT_NE(loadError().find("is not a saved game"), std::string::npos);
    expectUnchanged(before);
}

TEST_F(SaveGameTest, TamperedMemberNameIsRefused) {
    save();
    std::string bytes = test::TempDir::read(gameFile());
    const auto at = bytes.find("Member 0");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'N';
    putFile("Savegame.g3", bytes);
    const Snapshot before = snapshot();
    EXPECT_NE(loadError().find(kTamperedSaveMessage), std::string::npos);
    expectUnchanged(before);
}

TEST_F(SaveGameTest, InterruptedSaveLeavesThePreviousSaveLoadable) {
    save();
    partyCell = {9, 9};
    getParty().money = 1;
    getWorld().level->setBlock({1, 2}, 12);  // so that the level's state is written too

    // Each file of the save failing in turn.
    static std::string failing;
    detail::setSaveWriteFault([](const std::string& path) { return path == failing; });
    for (const std::string& path : {savedLevel(kLevelId), gameFile()}) {
        failing = path;
        std::string error;
        EXPECT_FALSE(saveGame(&error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
    detail::setSaveWriteFault(nullptr);

    // A real write failure: a folder stands where the game file is staged.
    std::filesystem::create_directory(gameFile() + ".saving");
    std::string error;
    EXPECT_FALSE(saveGame(&error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(gameFile() + ".saving");

    ASSERT_TRUE(loadGame(kSlot));
    EXPECT_EQ(partyCell, kCell);
    EXPECT_EQ(getParty().money, 1234);
    for (const auto& entry : std::filesystem::directory_iterator(saves.path()))
        EXPECT_EQ(entry.path().string().find(".saving"), std::string::npos) << entry.path();
}

// Every file in the save folder, by name.
std::map<std::string, std::string> folderFiles(const std::filesystem::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        files[entry.path().filename().string()] = test::TempDir::read(entry.path().string());
    return files;
}

void restoreFolder(const std::filesystem::path& dir, const std::map<std::string, std::string>& files) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(entry.path());
    for (const auto& [name, bytes] : files) std::ofstream((dir / name).string(), std::ios::binary) << bytes;
}

int stopAtStep = -1;
bool stopSaveAt(int step) { return step == stopAtStep; }

// How many short swords the party carries in member 0's pack, or that lie on the
// level.
int shortSwords(const std::vector<Item>& items) {
    int n = 0;
    for (const Item& item : items) n += item.descriptor.baseId == crc32("Short sword");
    return n;
}
int shortSwordsOnTheGround(const Level& level) {
    int n = 0;
    for (const GroundItem& g : level.data.groundItems) n += g.item.descriptor.baseId == crc32("Short sword");
    return n;
}

TEST_F(SaveGameTest, SaveStoppedAtAnyStepLoadsAsTheWholeOldOrTheWholeNewGame) {
    // The old save: the party on level 5 beside a short sword, level 6 saved before.
    Level six(12, 10);
    std::ostringstream sixBytes;
    writeLevel(sixBytes, six, LevelFileForm::State, "six");
    putFile("Saved6.g3", sixBytes.str());
    getParty().levelVisits[6].visited = true;
    std::ofstream(screenshotFileForSave(kSlot), std::ios::binary) << "old picture";
    std::string error;
    ASSERT_TRUE(saveGame(&error, screenshotFileForSave(kSlot))) << error;
    const auto oldFiles = folderFiles(saves.path());

    detail::setSaveStepHook(&stopSaveAt);
    bool sawOld = false, sawNew = false;
    int stops = 0;
    for (stopAtStep = 0;; ++stopAtStep) {
        SCOPED_TRACE("stopped at step " + std::to_string(stopAtStep));
        restoreFolder(saves.path(), oldFiles);
        ASSERT_TRUE(loadGame(kSlot));
        // The new game: the sword picked up, then a walk to level 6 to change a block.
        getWorld().level->data.groundItems.clear();
        getParty().member(0).inventory.backpack.push_back(Item("Short sword"));
        changeLevel(6, true);
        getWorld().level->setBlock({1, 1}, 7);
        std::ofstream(screenshotFileForSave(kSlot), std::ios::binary) << "new picture";

        bool stopped = false;
        try {
            ASSERT_TRUE(saveGame(&error, screenshotFileForSave(kSlot))) << error;
        } catch (const detail::SaveStopped&) {
            stopped = true;
            ++stops;
        }

        // The game starts again and loads the slot.
        ASSERT_EQ(loadError(), "");
        const bool isNew = currentLevelId == 6;
        (isNew ? sawNew : sawOld) = true;
        const int carried = shortSwords(getParty().member(0).inventory.backpack);
        EXPECT_EQ(carried, isNew ? 1 : 0);
        changeLevel(5, true);
        EXPECT_EQ(carried + shortSwordsOnTheGround(*getWorld().level), 1) << "the sword is lost or doubled";
        changeLevel(6, true);
        EXPECT_EQ(getWorld().level->blockAt({1, 1}), isNew ? 7 : 0);
        EXPECT_EQ(test::TempDir::read(saveScreenshotPath(folder, kSlot)), isNew ? "new picture" : "old picture");
        if (!stopped) break;
    }
    detail::setSaveStepHook(nullptr);
    EXPECT_GE(stops, 8);  // every file staged, the commit, every move
    EXPECT_TRUE(sawOld);
    EXPECT_TRUE(sawNew);
}

TEST_F(SaveGameTest, NextSaveFinishesOrClearsWhatAStoppedSaveLeft) {
    save();
    detail::setSaveStepHook(&stopSaveAt);
    for (int step : {1, 5}) {  // before the commit, and between two moves after it
        SCOPED_TRACE(step);
        stopAtStep = step;
        getParty().money = 100 + step;
        // The level changed too, so that its state is among the files moved.
        getWorld().level->setBlock({1, 2}, 10 + step);
        EXPECT_THROW(saveGame(), detail::SaveStopped);
        putFile("Savegame.g3.tmp.Ab12Cd", "half a file");
        putFile("Saved5.g3.saving.tmp.Xy34Zw", "half a file");
        putFile("Savegame.g4.saving", "another slot's");
        stopAtStep = -1;
        getParty().money = 7;
        save();
        for (const auto& [name, bytes] : folderFiles(saves.path())) {
            if (name != "Savegame.g4.saving") { EXPECT_EQ(name.find(".saving"), std::string::npos) << name; }
            EXPECT_EQ(name.find(".tmp."), std::string::npos) << name;
            EXPECT_EQ(name.find(".commit"), std::string::npos) << name;
        }
        ASSERT_TRUE(loadGame(kSlot));
        EXPECT_EQ(getParty().money, 7);
    }
    detail::setSaveStepHook(nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder + "Savegame.g4.saving"));
}

TEST_F(SaveGameTest, DamagedCommitRecordIsReportedByName) {
    save();
    putFile("Savegame.g3.commit", "dravimoor save commit 1\nlevel ../../etc\nend\n");
    const std::string error = loadError();
    EXPECT_NE(error.find(folder + "Savegame.g3.commit"), std::string::npos) << error;
    std::string saveError;
    EXPECT_FALSE(saveGame(&saveError));
    EXPECT_NE(saveError.find("Savegame.g3.commit"), std::string::npos) << saveError;
}

TEST_F(SaveGameTest, EverySaveListsTheGame) {
    // The first listing failed (say the folder was read-only at the start).
    std::filesystem::remove(folder + "sgames.cfg");
    save();
    EXPECT_EQ(SavedGames(folder + "sgames.cfg").entry(kSlot).name, "Moorwalkers");
}

// Something other than a file in the place of a save's file is reported for what it
// is, at once: a folder used to read as a file "9223372036854775807 bytes long", a
// link loop as missing, and a named pipe froze the game.
TEST_F(SaveGameTest, ASaveFileThatIsNoFileSaysWhatItIs) {
    save();
    getParty().member(0).name = "Still running";
    const Snapshot before = snapshot();
    const struct {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* says;
    } cases[] = {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "it is a folder, not a file"},
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is a named pipe, not a file"},
        {"a link loop", [](const std::string& p) { std::filesystem::create_symlink(p, p); },
         "it is a link that leads round in a loop"},
    };
    const std::string level = savedLevel(kLevelId);
    const std::string gameBytes = test::TempDir::read(gameFile());
    const std::string levelBytes = test::TempDir::read(level);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(gameFile());
        c.make(gameFile());
        std::string why;
        EXPECT_FALSE(loadGame(kSlot, &why));
        EXPECT_EQ(why, "The save game file " + gameFile() + " cannot be read: " + c.says + ".");
        expectUnchanged(before);
        std::filesystem::remove(gameFile());
        putFile("Savegame.g3", gameBytes);

        std::filesystem::remove(level);
        c.make(level);
        const std::string error = loadError();
        EXPECT_NE(error.find(level + " cannot be read: " + c.says), std::string::npos) << error;
        expectUnchanged(before);
        std::filesystem::remove(level);
        putFile("Saved5.g3", levelBytes);
    }
    // An empty level state is damaged, not missing nor too old.
    putFile("Saved5.g3", "");
    const std::string error = loadError();
    EXPECT_NE(error.find("\"" + level + "\" is damaged: it is empty"), std::string::npos) << error;
}

// A save whose files are all in place is saved, even when the list of saved games
// cannot take it (here a folder stands in its place): the save says so once, in words
// that do not contradict it, and the next save with the same trouble is quiet.
TEST_F(SaveGameTest, ASaveTheListCannotTakeIsStillSavedAndSaysSoOnce) {
    std::filesystem::create_directory(folder + "sgames.cfg");
    flushMessageBuffer();
    std::string error;
    EXPECT_TRUE(saveGame(&error)) << error;
    const std::string told = flushMessageBuffer();
    EXPECT_EQ(told.find("The game was saved, but it could not be entered in the list of saved games"), 0u) << told;
    EXPECT_NE(told.find(folder + "sgames.cfg cannot be read: it is a folder, not a file."), std::string::npos) << told;
    EXPECT_EQ(told.find("could not be saved"), std::string::npos) << told;
    getParty().money = 99;
    EXPECT_TRUE(saveGame(&error)) << error;
    EXPECT_EQ(flushMessageBuffer(), "");
    ASSERT_EQ(loadError(), "");
    EXPECT_EQ(getParty().money, 99);
}

// Once the list can be written again the game is listed, and a later trouble is told
// anew, to the caller that asks for it (the new game's first save shows it in a box).
TEST_F(SaveGameTest, AListingTroubleIsToldAgainAfterTheListWasMended) {
    std::filesystem::create_directory(folder + "sgames.cfg");
    std::string error;
    EXPECT_TRUE(saveGame(&error)) << error;
    flushMessageBuffer();
    std::filesystem::remove(folder + "sgames.cfg");
    std::string problem;
    EXPECT_TRUE(saveGame(&error, {}, &problem)) << error;
    EXPECT_EQ(problem, "");
    EXPECT_EQ(SavedGames(folder + "sgames.cfg").entry(kSlot).name, "Moorwalkers");
    std::filesystem::remove(folder + "sgames.cfg");
    std::filesystem::create_directory(folder + "sgames.cfg");
    EXPECT_TRUE(saveGame(&error, {}, &problem)) << error;
    EXPECT_NE(problem, "");
    EXPECT_EQ(flushMessageBuffer(), "");  // told to the caller that asked for it
}

// A first save stopped at any step (a kill) never leaves the game listed without its
// game file: the list names it only once the save is in place, so the chooser never
// offers a game that cannot load.
TEST_F(SaveGameTest, AFirstSaveStoppedAtAnyStepIsListedOnlyWithItsFile) {
    detail::setSaveStepHook(&stopSaveAt);
    const std::string list = folder + "sgames.cfg";
    for (stopAtStep = 0;; ++stopAtStep) {
        SCOPED_TRACE("stopped at step " + std::to_string(stopAtStep));
        for (const auto& entry : std::filesystem::directory_iterator(saves.path())) std::filesystem::remove(entry.path());
        bool stopped = false;
        try {
            std::string error;
            ASSERT_TRUE(saveGame(&error)) << error;
        } catch (const detail::SaveStopped&) {
            stopped = true;
        }
        if (SavedGames(list).entry(kSlot).used()) EXPECT_EQ(loadError(), "");
        if (!stopped) {
            EXPECT_TRUE(SavedGames(list).entry(kSlot).used());
            break;
        }
    }
    detail::setSaveStepHook(nullptr);
}

// A picture that cannot be put in place (a folder stands where it goes) is no part of
// what makes the save whole: the save is made, loads, and says that only its picture
// is missing. Before, the save said "could not be saved" after its files were
// committed, and the slot could not be continued.
TEST_F(SaveGameTest, APictureThatCannotBePutInPlaceLeavesTheSaveWholeAndSaysSo) {
    save();
    const std::string picture = saveScreenshotPath(folder, kSlot);
    std::filesystem::create_directory(picture);
    getParty().money = 4321;
    std::ofstream(screenshotFileForSave(kSlot), std::ios::binary) << "new picture";
    std::string error, notice;
    EXPECT_TRUE(saveGame(&error, screenshotFileForSave(kSlot), &notice)) << error;
    EXPECT_EQ(notice.find("The game was saved, but its picture could not be put in place: cannot write " + picture),
              0u)
        << notice;
    EXPECT_FALSE(std::filesystem::exists(folder + "Savegame.g3.commit"));
    EXPECT_FALSE(std::filesystem::exists(screenshotFileForSave(kSlot)));
    ASSERT_EQ(loadError(), "");
    EXPECT_EQ(getParty().money, 4321);

    // A save left committed with such a picture (stopped, or by an earlier version)
    // is finished without it.
    putFile("Savegame.g3.commit", "dravimoor save commit 1\nscreenshot\nend\n");
    putFile("Savegame3.png.saving", "new picture");
    ASSERT_EQ(loadError(), "");
    EXPECT_FALSE(std::filesystem::exists(folder + "Savegame.g3.commit"));
}

// A level past a limit its reader holds files to (a script that filled its custom
// data) is not saved: the save says which level and which limit, every file of the
// slot stays byte for byte as it was (the picture given to the save is removed
// again), and the previous save loads. It used to be written, and then refused by
// every load: the game was lost.
TEST_F(SaveGameTest, ALevelPastALimitOfItsReaderIsNotSavedAndThePreviousSaveStaysWhole) {
    const std::size_t records = static_cast<std::size_t>(kMaxLevelRecordCount);
    struct Case {
        const char* what;
        std::function<void(Level&)> overfill;
        std::string says;
    };
    const Case cases[] = {
        {"custom data",
         [&](Level& l) {
             for (std::size_t i = 0; i <= records; ++i) l.data.customData.emplace_hint(l.data.customData.end(), i, 1.0);
         },
         "Level 5 cannot be saved: it has 1048577 custom data entries, more than the 1048576 a level can hold. "
         "The previous save is kept."},
        {"ground items", [&](Level& l) { l.data.groundItems.resize(records + 1); },
         "Level 5 cannot be saved: it has 1048577 places for items on the ground, more than the 1048576"},
    };
    save();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        getParty().money = 99;
        partyCell = {1, 1};
        const auto before = folderFiles(saves.path());
        c.overfill(*getWorld().level);
        std::ofstream(screenshotFileForSave(kSlot), std::ios::binary) << "new picture";
        std::string error;
        EXPECT_FALSE(saveGame(&error, screenshotFileForSave(kSlot)));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_TRUE(folderFiles(saves.path()) == before) << "a file of the slot changed";

        ASSERT_EQ(loadError(), "");
        EXPECT_EQ(getParty().money, 1234);
        EXPECT_EQ(partyCell, kCell);
        EXPECT_TRUE(getWorld().level->data.customData.empty());
        EXPECT_EQ(getWorld().level->data.groundItems.size(), 1u);
    }
}

// A party or world record its writer refuses (a number its reader refuses, a text
// past what a record holds), or a party outside its level, is not saved either: the
// save is refused saying why, every file of the slot stays as it was (the picture
// given to the save is removed again), and the previous save loads.
TEST_F(SaveGameTest, ARecordItsWriterRefusesIsNotSavedAndThePreviousSaveStaysWhole) {
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::string says;
    } cases[] = {
        {"a member's food", [] { getParty().member(1).food = std::nan(""); },
         "The party's and the world's records cannot be saved: a character's food is not a finite number. "
         "The previous save is kept."},
        {"a member's name", [] { getParty().member(3).name.assign(kMaxSavedStringLength + 1, 'n'); },
         "The party's and the world's records cannot be saved: a character's name is longer than a record holds. "
         "The previous save is kept."},
        {"a container's name", [] { getWorld().findContainer(1)->name.assign(kMaxSavedStringLength + 1, 'c'); },
         "The game cannot be saved: A container's name is too long to save"},
        {"the party outside its level", [] { partyCell = {12, 3}; },
         "The game cannot be saved: the party stands at (12, 3), outside its level (12 x 10), and such a save would "
         "not load. The previous save is kept."},
    };
    save();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        getParty().money = 99;
        const auto before = folderFiles(saves.path());
        c.spoil();
        std::ofstream(screenshotFileForSave(kSlot), std::ios::binary) << "new picture";
        std::string error;
        EXPECT_FALSE(saveGame(&error, screenshotFileForSave(kSlot)));
        EXPECT_EQ(error, c.says);
        EXPECT_TRUE(folderFiles(saves.path()) == before) << "a file of the slot changed";

        ASSERT_EQ(loadError(), "");
        EXPECT_EQ(getParty().money, 1234);
        EXPECT_EQ(getParty().member(3).name, "Member 3");
        EXPECT_EQ(getWorld().findContainer(1)->name, "Old chest");
    }
}

int stepsSeen = 0;
bool countStep(int step) {
    stepsSeen = step + 1;
    return false;
}

// A new game killed after its first save was committed but before it was listed, or
// a list cut short or damaged afterwards: the game is whole on disk, and it is listed
// again under the name and figures its own save holds. A file that cannot be read as
// a game is told of and kept.
TEST_F(SaveGameTest, AGameTheListHasLostIsListedAgainUnderItsOwnName) {
    const std::string list = folder + "sgames.cfg";
    detail::setSaveStepHook(&countStep);
    save();
    for (const auto& entry : std::filesystem::directory_iterator(saves.path())) std::filesystem::remove(entry.path());
    detail::setSaveStepHook(&stopSaveAt);
    stopAtStep = stepsSeen - 1;  // the last step: the listing
    EXPECT_THROW(saveGame(), detail::SaveStopped);
    detail::setSaveStepHook(nullptr);
    ASSERT_FALSE(SavedGames(list).entry(kSlot).used());

    const char* lists[] = {
        nullptr,  // as the kill left it
        "[Day]\n3=40\n",
        "[Day]\n3=40\n\n[Games]\n3=",
        "[Day]\n3=40\n\n[Gamez]\n3=Moorwalkers\n\n[Levels]\n3=4\n\n[Year]\n3=3\n\n",
        "[Day]\n3=40\n\n[Games]\n3=   \n\n[Levels]\n3=4\n\n[Year]\n3=3\n\n",
        "",
        "[Da",
        "k3=;q]x [Games 3=9 !zQ",
    };
    for (const char* text : lists) {
        SCOPED_TRACE(text ? text : "(as the kill left it)");
        if (text) putFile("sgames.cfg", text);
        EXPECT_EQ(SavedGames(list).findFreeSlot(), 0);
        const std::string told = relistLostGames(list, kListedSaveSlotCount);
        EXPECT_NE(told.find("\"Moorwalkers\" in slot 3 was missing from the list of saved games"), std::string::npos)
            << told;
        const SavedGameEntry entry = SavedGames(list).entry(kSlot);
        EXPECT_EQ(entry.name, "Moorwalkers");
        EXPECT_EQ(entry.levels, 4);
        EXPECT_EQ(entry.year, 3);
        EXPECT_EQ(entry.day, 40);
        EXPECT_EQ(relistLostGames(list, kListedSaveSlotCount), "");
    }

    putFile("Savegame.g5", "not a game");
    const std::string told = relistLostGames(list, kListedSaveSlotCount);
    EXPECT_NE(told.find("The saved game in slot 5 is missing from the list of saved games, and its files cannot be "
                        "read as a game: The file " + folder + "Savegame.g5 is not a saved game."),
              std::string::npos)
        << told;
    EXPECT_FALSE(SavedGames(list).entry(5).used());
    EXPECT_EQ(SavedGames(list).findFreeSlot(), 0);
    EXPECT_EQ(test::TempDir::read(folder + "Savegame.g5"), "not a game");
    // A game taken off the list stays off it.
    ASSERT_TRUE(SavedGames(list).removeGame(kSlot));
    std::filesystem::remove(folder + "Savegame.g5");
    EXPECT_EQ(relistLostGames(list, kListedSaveSlotCount), "");
    EXPECT_FALSE(SavedGames(list).entry(kSlot).used());
}

TEST_F(SaveGameTest, RecordErrorNamesTheFileOnceAsCorrupt) {
    save();
    std::string bytes = test::TempDir::read(gameFile());
    const auto at = bytes.find("Old chest");
    ASSERT_NE(at, std::string::npos);
    const std::int32_t huge = 0x7FFFFFF0;
    std::memcpy(bytes.data() + at + 9, &huge, 4);  // the chest's item count
    putFile("Savegame.g3", bytes);
    const std::string error = loadError();
    EXPECT_EQ(error.find("Corrupt save game file " + gameFile()), 0u) << error;
    EXPECT_EQ(error.find("Corrupt", 1), std::string::npos) << error;
}

// ---------------------------------------------------------------------------
// Saves of older versions, written by hand.

class OldSaveTest : public SaveGameTest {
protected:
    // The rest of a game file after the world section, from a real save.
    std::string tail() {
        save();
        std::string bytes = test::TempDir::read(gameFile());
        std::istringstream in(bytes);
        std::int32_t v = 0;
        binio::readInt32(in, v);
        World scratch{ShopDefinitions{}};
        scratch.readSave(in);
        return bytes.substr(static_cast<std::size_t>(in.tellg()));
    }
    static std::string i32(std::int32_t v) {
        std::ostringstream out;
        binio::writeInt32(out, v);
        return out.str();
    }
    static std::string itemBytes(const Item& item) {
        std::ostringstream out;
        item.write(out);
        return out.str();
    }
    static std::string containerSection() {
        std::string s = i32(1) + i32(4) + i32(1) + i32(4);
        std::ostringstream name;
        binio::writeString(name, "Sack");
        return s + name.str() + i32(1) + itemBytes(Item("Short sword"));
    }
};

TEST_F(OldSaveTest, WorldSectionVariants) {
    const std::string rest = tail();
    const std::string stockV2 = i32(1) + i32(6) + i32(2) + i32(1) + itemBytes(Item("Long sword")) + i32(0);
    const std::string stockV1 = i32(1) + i32(6) + i32(1) + i32(1) + itemBytes(Item("Long sword"));
    const std::int32_t magic = 0x00E212DA;
    struct Case {
        const char* what;
        std::string bytes;
        bool stock;
        bool containers;
    };
    const Case cases[] = {
        {"version 6 without a world section", i32(6) + rest, false, false},
        {"section version 1", i32(7) + i32(magic) + i32(1) + rest, false, false},
        {"section version 2", i32(7) + i32(magic) + i32(2) + stockV2 + rest, true, false},
        {"stock record version 1", i32(7) + i32(magic) + i32(2) + stockV1 + rest, true, false},
        {"section version 3", i32(7) + i32(magic) + i32(3) + stockV2 + containerSection() + rest, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putFile("Savegame.g3", c.bytes);
        ASSERT_EQ(loadError(), "");
        World& world = getWorld();
        EXPECT_EQ(partyCell, kCell);
        EXPECT_EQ(getParty().partyNameText(), "Moorwalkers");
        EXPECT_EQ(world.stock.count(6), c.stock ? 1u : 0u);
        if (c.stock) {
            ASSERT_EQ(world.stock[6].items.size(), 1u);
            EXPECT_TRUE(world.stock[6].mercenaries.empty());
        }
        EXPECT_EQ(world.findContainer(4) != nullptr, c.containers);
        EXPECT_EQ(world.findContainer(1), nullptr);  // the running game's containers are gone
    }
}

TEST_F(OldSaveTest, OldSpriteSheetPositionsGetTheirOwnSprites) {
    const auto frame = [](int x, int y) {
        return "{\"frame\": {\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) +
               ", \"width\": 32, \"height\": 32}}";
    };
    PackWriter w;
    w.add("GeneratedSpriteSheets/Orcs.json",
          "{\"Orc2_Default\": " + frame(0, 0) + ", \"Orc2_Active\": " + frame(32, 0) + "}");
    w.add("GeneratedSpriteSheets/Elves.json", "{\"Elf1_Default\": " + frame(64, 0) + "}");
    const std::string packPath = packs.file("sprites.dat");
    w.writeTo(packPath);
    auto pack = std::make_shared<Datapack>(std::vector<std::string>{packPath});
    SpriteIndex sprites(nullptr, pack);
    const std::uint32_t orcs = sprites.addTexture(crc32("GeneratedSpriteSheets/Orcs.png"));
    const std::uint32_t elves = sprites.addTexture(crc32("GeneratedSpriteSheets/Elves.png"));

    PartyData party;
    party.member(0).defaultSprite = {0, 32, 1184, 32, 32};   // an orc
    party.member(1).defaultSprite = {0, 0, 1184, 32, 32};    // an elf: no active sprite
    party.member(2).defaultSprite = {orcs, 32, 1184, 32, 32};  // already on its own sheet
    party.member(3).defaultSprite = {0, 33, 1184, 32, 32};   // no row of the table
    party.member(4).defaultSprite = {0, 416, 1184, 32, 32};  // a sheet the pack lacks: kept
    const SpriteDef kept3 = party.member(3).defaultSprite;
    const SpriteDef kept4 = party.member(4).defaultSprite;

    migrateOldSave(7, party, sprites);
    EXPECT_EQ(party.member(0).defaultSprite.textureIndex, 0u);

    migrateOldSave(6, party, sprites);
    EXPECT_EQ(party.member(0).defaultSprite, (SpriteDef{orcs, 0, 0, 32, 32}));
    EXPECT_EQ(party.member(0).mapSprite, (SpriteDef{orcs, 0, 0, 32, 32}));
    EXPECT_EQ(party.member(0).activeSprite, (SpriteDef{orcs, 32, 0, 32, 32}));
    EXPECT_EQ(party.member(1).defaultSprite, (SpriteDef{elves, 64, 0, 32, 32}));
    EXPECT_EQ(party.member(1).activeSprite, (SpriteDef{elves, 64, 0, 32, 32}));
    EXPECT_EQ(party.member(2).defaultSprite.textureIndex, orcs);
    EXPECT_EQ(party.member(3).defaultSprite, kept3);
    EXPECT_EQ(party.member(4).defaultSprite, kept4);
}

}  // namespace
