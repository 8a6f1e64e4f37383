// The list of saved games: reading what a slot holds, the free slot, the slot
// continued last, and the writers (new game, save, last continued, removal).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <string>

#include "core/IniFile.h"
#include "support/NotAFile.h"
#include "support/TempDir.h"
#include "world/SavedGames.h"

namespace drav {
namespace {

using test::TempDir;

TEST(SavedGames, AMissingListHasOnlyFreeSlots) {
    TempDir dir;
    const SavedGames list(dir.file("sgames.cfg"));
    const auto entries = list.entries(kListedSaveSlotCount);
    ASSERT_EQ(entries.size(), 16u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].slot, std::int32_t(i));
        EXPECT_FALSE(entries[i].used());
        EXPECT_EQ(entries[i].levels, 1);
        EXPECT_EQ(entries[i].year, 1);
        EXPECT_EQ(entries[i].day, 1);
    }
    EXPECT_EQ(list.findFreeSlot(), 0);
    EXPECT_EQ(list.lastLoaded(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.file("sgames.cfg")));  // reading writes nothing
}

TEST(SavedGames, ReadsEachSlotsEntries) {
    TempDir dir;
    const std::string path = dir.write("sgames.cfg",
                                       "[Games]\n0=Wolves\n3=Ravens\n4=\n[Levels]\n3=7\n[Year]\n3=2\n[Day]\n3=164\n"
                                       "[Other]\nLastLoad=3\n");
    const SavedGames list(path);
    const auto entries = list.entries(kListedSaveSlotCount);
    EXPECT_EQ(entries[0].name, "Wolves");
    EXPECT_EQ(entries[0].levels, 1);  // a game never saved: the figures' defaults
    EXPECT_EQ(entries[3].name, "Ravens");
    EXPECT_EQ(entries[3].levels, 7);
    EXPECT_EQ(entries[3].year, 2);
    EXPECT_EQ(entries[3].day, 164);
    EXPECT_FALSE(entries[4].used());  // an empty name is a free slot
    EXPECT_EQ(list.findFreeSlot(), 1);
    EXPECT_EQ(list.lastLoaded(), 3);
    EXPECT_EQ(list.entry(3).name, "Ravens");
}

TEST(SavedGames, HostileAndMalformedContentIsHarmless) {
    struct Case {
        const char* text;
        std::int32_t lastLoaded;
        std::int32_t free;
    };
    const Case cases[] = {
        // Keys that are not slot numbers, or slots the game does not have, are ignored.
        {"[Games]\n-1=Neg\n00=Zeros\n20=Far\n99999999999999999999=Huge\nabc=Word\n", 0, 0},
        // LastLoad outside the slots, or not a number, starts on slot 0.
        {"[Other]\nLastLoad=-5\n", 0, 0},
        {"[Other]\nLastLoad=20\n", 0, 0},
        {"[Other]\nLastLoad=4294967297\n", 0, 0},
        {"[Other]\nLastLoad=seven\n", 0, 0},
        {"[Other]\nLastLoad=19\n", 19, 0},
        // Garbage text: lines without '=', an unclosed section, bytes above 127.
        {"[Games\n0=A\nno equals sign\n\xff\xfe=\x80\n", 0, 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const SavedGames list(dir.write("sgames.cfg", std::string(c.text)));
        EXPECT_EQ(list.lastLoaded(), c.lastLoaded) << c.text;
        EXPECT_EQ(list.findFreeSlot(), c.free) << c.text;
        EXPECT_EQ(list.entries(kListedSaveSlotCount).size(), 16u);
    }
    // Figures that are not numbers read as their defaults.
    TempDir dir;
    const SavedGames list(dir.write("sgames.cfg", "[Games]\n2=X\n[Levels]\n2=lots\n[Year]\n2=\n"));
    EXPECT_EQ(list.entry(2).levels, 1);
    EXPECT_EQ(list.entry(2).year, 1);
    // Asking for more slots than the game has, or fewer than none.
    EXPECT_EQ(list.entries(1000).size(), std::size_t(kSaveSlotCount));
    EXPECT_TRUE(list.entries(-3).empty());
    EXPECT_FALSE(list.entry(-1).used());
    EXPECT_FALSE(list.entry(1 << 30).used());
}

TEST(SavedGames, AllSlotsTakenLeavesNoFreeSlot) {
    TempDir dir;
    std::string text = "[Games]\n";
    for (int i = 0; i < kSaveSlotCount; ++i) text += std::to_string(i) + "=P" + std::to_string(i) + "\n";
    const SavedGames list(dir.write("sgames.cfg", text));
    EXPECT_EQ(list.findFreeSlot(), -1);
}

TEST(SavedGames, WritersChangeOnlyTheirEntriesAndKeepTheRest) {
    TempDir dir;
    const std::string path = dir.write("sgames.cfg", "[Games]\n1=Old\n[Levels]\n1=4\n[Custom]\nkept=yes\n");
    SavedGames list(path);
    std::string error;
    ASSERT_TRUE(list.registerGame(2, "Ravens", &error)) << error;
    ASSERT_TRUE(list.recordSave(2, 5, 0, 17, &error)) << error;
    ASSERT_TRUE(list.setLastLoaded(2, &error)) << error;
    const SavedGameEntry e = list.entry(2);
    EXPECT_EQ(e.name, "Ravens");
    EXPECT_EQ(e.levels, 5);
    EXPECT_EQ(e.year, 0);
    EXPECT_EQ(e.day, 17);
    EXPECT_EQ(list.lastLoaded(), 2);

    // Removing a game frees its slot; its figures and every other entry stay.
    ASSERT_TRUE(list.removeGame(1, &error)) << error;
    EXPECT_FALSE(list.entry(1).used());
    EXPECT_EQ(list.entry(1).levels, 4);
    EXPECT_EQ(list.findFreeSlot(), 0);
    EXPECT_EQ(list.entry(2).name, "Ravens");
    const IniFile file(path);
    EXPECT_EQ(file.get("Custom", "kept", ""), "yes");
    // Removing a free slot changes nothing and succeeds.
    const std::string before = TempDir::read(path);
    EXPECT_TRUE(list.removeGame(7, &error));
    EXPECT_EQ(TempDir::read(path), before);
}

TEST(SavedGames, AWriteThatChangesNothingLeavesTheFileAlone) {
    TempDir dir;
    const std::string path = dir.write("sgames.cfg", "; hand-written\n[Games]\n0=Wolves\n[Other]\nLastLoad=0\n");
    SavedGames list(path);
    EXPECT_TRUE(list.setLastLoaded(0));
    EXPECT_TRUE(list.registerGame(0, "Wolves"));
    EXPECT_EQ(TempDir::read(path), "; hand-written\n[Games]\n0=Wolves\n[Other]\nLastLoad=0\n");
}

TEST(SavedGames, RefusesSlotsTheGameDoesNotHave) {
    TempDir dir;
    const std::string path = dir.file("sgames.cfg");
    SavedGames list(path);
    for (const std::int32_t slot : {-1, kSaveSlotCount, 1 << 30, -2147483647 - 1}) {
        std::string error;
        EXPECT_FALSE(list.registerGame(slot, "X", &error)) << slot;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_FALSE(list.recordSave(slot, 1, 1, 1)) << slot;
        EXPECT_FALSE(list.setLastLoaded(slot)) << slot;
        EXPECT_FALSE(list.removeGame(slot)) << slot;
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SavedGames, AFailedWriteSaysWhichFileAndKeepsTheOldOne) {
    TempDir dir;
    // The list's folder does not exist: nothing can be written there.
    SavedGames list(dir.file("missing/sgames.cfg"));
    std::string error;
    EXPECT_FALSE(list.registerGame(0, "Wolves", &error));
    EXPECT_NE(error.find("sgames.cfg"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// A list far larger than any the game writes is not read (reading it whole kept the
// chooser from opening for minutes): it shows no game and no free slot, says why,
// and no writer replaces it. A list of exactly the largest size is read.
TEST(SavedGames, AListBeyondTheSaneSizeIsRefusedWithItsReasonAndKept) {
    TempDir dir;
    const std::string head = "[Games]\n3=Wolves\n[Other]\nLastLoad=3\n";
    const std::string atLimit = head + std::string(kMaxSavedGamesListBytes - head.size() - 1, ';') + "\n";
    ASSERT_EQ(atLimit.size(), kMaxSavedGamesListBytes);
    {
        const SavedGames list(dir.write("sgames.cfg", atLimit));
        const SavedGames::Listing shown = list.listing(kListedSaveSlotCount);
        EXPECT_EQ(shown.error, "");
        EXPECT_EQ(shown.entries[3].name, "Wolves");
        EXPECT_EQ(shown.lastLoaded, 3);
        EXPECT_EQ(list.findFreeSlot(), 0);
    }
    const std::string tooLarge = atLimit + ";";
    const std::string path = dir.write("sgames.cfg", tooLarge);
    SavedGames list(path);
    const SavedGames::Listing shown = list.listing(kListedSaveSlotCount);
    EXPECT_NE(shown.error.find(path + " is " + std::to_string(kMaxSavedGamesListBytes + 1) + " bytes long"),
              std::string::npos)
        << shown.error;
    ASSERT_EQ(shown.entries.size(), std::size_t(kListedSaveSlotCount));
    for (const SavedGameEntry& e : shown.entries) EXPECT_FALSE(e.used());
    const std::string problem = shown.error.substr(0, shown.error.find(": it is not read.") + 17);
    EXPECT_NE(shown.error.find(" none can be listed until the list is moved away."), std::string::npos) << shown.error;
    std::string error;
    EXPECT_EQ(list.findFreeSlot(&error), -1);
    EXPECT_EQ(error.find(problem + " No new game is begun"), 0u) << error;
    error.clear();
    EXPECT_FALSE(list.registerGame(0, "Crows", &error));
    EXPECT_EQ(error, problem + " It is left as it is.");
    EXPECT_FALSE(list.recordSave(3, 4, 1, 2));
    EXPECT_FALSE(list.setLastLoaded(1));
    EXPECT_FALSE(list.removeGame(3));
    EXPECT_EQ(std::filesystem::file_size(path), tooLarge.size());
}

// A list that cannot be read as one (no regular file, or damaged into bytes that are
// not text) lists no game and gives no slot to a new game: read as empty, it gave
// slot 0 to a new game, whose first save overwrote the game there. It says what is
// wrong with which file, answers at once (a named pipe used to hang the game), and
// no writer replaces it.
TEST(SavedGames, AListThatCannotBeReadGivesNoSlotSaysWhyAndIsKept) {
    std::string randomBytes;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 700; ++i) {
        seed = seed * 1103515245u + 12345u;
        randomBytes += static_cast<char>(seed >> 24);
    }
    struct Case {
        std::string what;
        std::function<void(const std::string&)> make;
        std::string says;
    };
    std::vector<Case> cases = {
        {"random bytes", [&](const std::string& p) { std::ofstream(p, std::ios::binary) << randomBytes; },
         " is damaged: it holds bytes that are not text"},
    };
    for (const drav::test::NotAFile& n : drav::test::notAFiles())
        cases.push_back({n.what, n.make, std::string(" cannot be read: it is ") + n.kind + "."});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string path = dir.file("sgames.cfg");
        c.make(path);
        dir.write("Savegame.g3", "a game");
        SavedGames list(path);
        const SavedGames::Listing shown = list.listing(kListedSaveSlotCount);
        EXPECT_EQ(shown.error.find("The list of saved games " + path + c.says), 0u) << shown.error;
        for (const SavedGameEntry& e : shown.entries) EXPECT_FALSE(e.used());
        EXPECT_NE(shown.error.find(" none can be listed until the list is moved away."), std::string::npos);
        std::string error;
        EXPECT_EQ(list.findFreeSlot(&error), -1);
        EXPECT_EQ(error.find("The list of saved games " + path + c.says), 0u) << error;
        EXPECT_NE(error.find(" No new game is begun until the list is moved away"), std::string::npos) << error;
        EXPECT_FALSE(list.registerGame(0, "Crows"));
        EXPECT_FALSE(list.recordSave(0, "Crows", 1, 0, 0));
        EXPECT_FALSE(list.setLastLoaded(1));
        EXPECT_FALSE(list.removeGame(3));
        const auto kind = std::filesystem::symlink_status(path).type();
        if (std::string(c.what) == "random bytes") EXPECT_EQ(TempDir::read(path), randomBytes);
        else EXPECT_NE(kind, std::filesystem::file_type::regular);
    }
}

// Whatever the list says, a new game never takes a slot that holds a game file (or
// the unfinished commit of one) the list does not know of: the list may have been
// lost or replaced. Figures without a name do not free a slot (a list cut inside
// "Games" looks just so); a game the player took off the list does.
TEST(SavedGames, ANewGameNeverTakesTheSlotOfAGameOnDisk) {
    TempDir dir;
    const std::string path = dir.file("sgames.cfg");
    dir.write("Savegame.g0", "a game");
    dir.write("Savegame.g1.commit", "an unfinished save");
    std::filesystem::create_directory(dir.file("Savegame.g2"));
    dir.write("Saved1.g3", "a level state without its game");
    EXPECT_EQ(SavedGames(path).findFreeSlot(), 3);  // no list at all
    dir.write("sgames.cfg", "[Games]\n3=Wolves\n");
    EXPECT_EQ(SavedGames(path).findFreeSlot(), 4);
    dir.write("sgames.cfg", "[Games]\n3=Wolves\n[Levels]\n0=4\n[Year]\n1=0\n");
    EXPECT_EQ(SavedGames(path).findFreeSlot(), 4);
    EXPECT_EQ(SavedGames(path).unlistedGames(kListedSaveSlotCount), (std::vector<std::int32_t>{0, 1, 2}));
    SavedGames list(path);
    ASSERT_TRUE(list.registerGame(0, "Ravens"));
    ASSERT_TRUE(list.removeGame(0));
    EXPECT_EQ(list.findFreeSlot(), 0);  // slot 0 was taken off the list
    EXPECT_EQ(list.unlistedGames(kListedSaveSlotCount), (std::vector<std::int32_t>{1, 2}));
    ASSERT_TRUE(list.registerGame(0, "Ravens"));
    EXPECT_EQ(list.findFreeSlot(), 4);
}

// The list as the game writes it for a game in slot 0 (sections in byte order), cut
// after every byte or damaged (a renamed section, a blank name, random text): none of them frees slot 0
// while its game file is there, and each shows slot 0 as a game the list has lost.
TEST(SavedGames, ADamagedOrCutListNeverFreesTheSlotOfAGameOnDisk) {
    TempDir dir;
    const std::string path = dir.file("sgames.cfg");
    dir.write("Savegame.g0", "a game");
    const std::string whole = "[Day]\n0=0\n\n[Games]\n0=Moorwalkers\n\n[Levels]\n0=1\n\n[Year]\n0=0\n\n";
    std::vector<std::string> lists;
    for (std::size_t n = 0; n < whole.find("0=Moorwalkers") + 3; ++n) lists.push_back(whole.substr(0, n));
    for (const char* damaged : {"[Day]\n0=0\n\n[Gamez]\n0=Moorwalkers\n\n[Levels]\n0=1\n\n[Year]\n0=0\n\n",
                                "[Day]\n0=0\n\n[Games]\n0=   \n\n[Levels]\n0=1\n\n[Year]\n0=0\n\n",
                                "Qz7 !kd]]=[w 9=(0=1 Games=Moor\t\n[Removed\n0=6 00000000\n"})
        lists.push_back(damaged);
    for (const std::string& text : lists) {
        SCOPED_TRACE("list: \"" + text + "\"");
        dir.write("sgames.cfg", text);
        EXPECT_EQ(SavedGames(path).findFreeSlot(), 1);
        // (A cut "0" without its "=" names the game "0": listed, if by an odd name.)
        if (!SavedGames(path).entry(0).used())
            EXPECT_EQ(SavedGames(path).unlistedGames(kListedSaveSlotCount), std::vector<std::int32_t>{0});
    }
}

// Taking a game off the list records which game file the player let go. A cut list
// can lose that record but never make it up, and another game saved in the slot
// since (its listing stopped by a kill) is never taken for it.
TEST(SavedGames, OnlyTheGameFileThePlayerTookOffTheListIsFreed) {
    TempDir dir;
    const std::string path = dir.file("sgames.cfg");
    dir.write("Savegame.g0", "the game taken off the list");
    SavedGames list(path);
    ASSERT_TRUE(list.recordSave(0, "Moorwalkers", 1, 0, 0));
    ASSERT_TRUE(list.setLastLoaded(0));
    ASSERT_TRUE(list.removeGame(0));
    EXPECT_EQ(list.findFreeSlot(), 0);
    EXPECT_TRUE(list.unlistedGames(kListedSaveSlotCount).empty());
    const std::string whole = TempDir::read(path);
    const std::string record = "[Removed]\n0=" + SavedGames::gameFileFingerprint(dir.path().string() + "/", 0);
    ASSERT_NE(whole.find(record), std::string::npos) << whole;
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const std::string cut = whole.substr(0, n);
        dir.write("sgames.cfg", cut);
        const bool recordWhole = cut.find(record) != std::string::npos;
        EXPECT_EQ(SavedGames(path).findFreeSlot(), recordWhole ? 0 : 1) << "cut after " << n << ": " << cut;
    }
    dir.write("sgames.cfg", whole);
    dir.write("Savegame.g0", "a new game, saved but not yet listed");
    EXPECT_EQ(SavedGames(path).findFreeSlot(), 1);
    EXPECT_EQ(SavedGames(path).unlistedGames(kListedSaveSlotCount), std::vector<std::int32_t>{0});
}

// A new game takes only a slot the chooser shows: with those sixteen in use the list
// is full, even though slots 16 to 19 are free (a game begun there could never be
// continued).
TEST(SavedGames, ANewGameTakesOnlyASlotTheChooserShows) {
    TempDir dir;
    std::string text = "[Games]\n";
    for (int i = 0; i < kListedSaveSlotCount; ++i) text += std::to_string(i) + "=P" + std::to_string(i) + "\n";
    const SavedGames list(dir.write("sgames.cfg", text));
    EXPECT_EQ(list.findFreeSlot(), -1);
}

// A write of the list removes the temporary files that killed writes left beside it,
// and nothing else: not another file's, not one of another name, not a folder nor a
// link (nor the link's target).
TEST(SavedGames, AWriteRemovesTheListsStaleTemporaryFilesOnly) {
    TempDir dir;
    const std::string path = dir.file("sgames.cfg");
    dir.write("sgames.cfg.tmp.Ab12Cd", "[Games]\n0=half");
    dir.write("sgames.cfg.tmp.zzzzzz", "");
    const std::vector<std::string> kept = {"sgames.cfg.tmp.Ab12C", "sgames.cfg.tmp.Ab12Cde", "sgames.cfg.tmp.Ab-2Cd",
                                           "config.json.tmp.Ab12Cd", "sgames.cfg.saving", "target"};
    for (const std::string& name : kept) dir.write(name, "kept");
    std::filesystem::create_directory(dir.file("sgames.cfg.tmp.Folder"));
    std::filesystem::create_symlink(dir.file("target"), dir.file("sgames.cfg.tmp.Link00"));
    ASSERT_TRUE(SavedGames(path).registerGame(0, "Ravens"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("sgames.cfg.tmp.Ab12Cd")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("sgames.cfg.tmp.zzzzzz")));
    for (const std::string& name : kept) EXPECT_EQ(TempDir::read(dir.file(name)), "kept") << name;
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("sgames.cfg.tmp.Folder")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("sgames.cfg.tmp.Link00")));
    EXPECT_EQ(SavedGames(path).entry(0).name, "Ravens");
}

TEST(SavedGames, NamesWithLineBreaksStayOneEntry) {
    TempDir dir;
    SavedGames list(dir.file("sgames.cfg"));
    ASSERT_TRUE(list.registerGame(0, "A\n[Other]\nLastLoad=9"));
    EXPECT_EQ(list.lastLoaded(), 0);
    EXPECT_EQ(list.findFreeSlot(), 1);
}

TEST(SavedGames, FilesOfASlotAreBuiltFromItsNumber) {
    EXPECT_EQ(saveGameFilePath("/s/", 3), "/s/Savegame.g3");
    EXPECT_EQ(saveScreenshotPath("/s/", 12), "/s/Savegame12.png");
}

TEST(SavedGames, GameTimeInYearsAndDays) {
    EXPECT_EQ(gameTimeYear(31535999u), 0);
    EXPECT_EQ(gameTimeYear(31536000u), 1);
    EXPECT_EQ(gameTimeDay(86399u), 0);
    EXPECT_EQ(gameTimeDay(86400u), 1);
    EXPECT_EQ(gameTimeDay(365u * 86400u + 2u * 86400u), 2);
    EXPECT_EQ(gameTimeYear(0xFFFFFFFFu), 136);
}

}  // namespace
}  // namespace drav
