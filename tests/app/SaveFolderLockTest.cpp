// One game per save folder: the advisory lock on the folder's lock file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

#include "app/SaveFolderLock.h"
#include "support/Unprivileged.h"

namespace drav {
namespace {

class SaveFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("drav_lock_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        folder = dir.string() + "/";
    }
    void TearDown() override {
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::string folder;
};

const char* nameOf(SaveFolderLock::Result r) {
    switch (r) {
        case SaveFolderLock::Result::Locked: return "Locked";
        case SaveFolderLock::Result::InUse: return "InUse";
        case SaveFolderLock::Result::Obstructed: return "Obstructed";
        case SaveFolderLock::Result::Unlockable: return "Unlockable";
    }
    return "?";
}

// What taking the lock of `folder` gives and whether the game starts after it, then
// (on the next line) the words that go with it.
std::string attempt(const std::string& folder) {
    SaveFolderLock lock;
    std::string why;
    const SaveFolderLock::Result r = lock.acquire(folder, &why);
    const bool heldAsItSays = lock.held() == (r == SaveFolderLock::Result::Locked);
    return std::string(nameOf(r)) + (SaveFolderLock::refusesStart(r) ? " refused" : " starts") +
           (heldAsItSays ? "" : " (held wrongly)") + "\n" + why;
}

TEST_F(SaveFolderLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    SaveFolderLock first, second;
    ASSERT_EQ(first.acquire(folder), SaveFolderLock::Result::Locked);
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(std::filesystem::exists(dir / kSaveLockFileName));

    // flock locks belong to the open file, so a second open in this process stands
    // in for a second copy of the game.
    std::string why;
    EXPECT_EQ(second.acquire(folder, &why), SaveFolderLock::Result::InUse);
    EXPECT_FALSE(second.held());
    EXPECT_NE(why.find("already running on the save folder " + folder), std::string::npos) << why;

    first.release();
    EXPECT_EQ(second.acquire(folder), SaveFolderLock::Result::Locked);
    {
        SaveFolderLock third;
        EXPECT_EQ(third.acquire(folder), SaveFolderLock::Result::InUse);
    }
    // The lock file left behind by an ended holder locks nothing.
    second.release();
    EXPECT_EQ(first.acquire(folder), SaveFolderLock::Result::Locked);
}

// The start is refused only when another copy holds the folder, or when something
// that is no file stands in the lock file's place (running there would leave a
// folder the game can write unlocked). A folder where no lock file can be made is
// warned of and the game starts: where nothing can be written, no copy overwrites
// another's saves. The cases marked unprivileged run as a user that is not root:
// root writes and reads anything.
TEST_F(SaveFolderLockTest, OnlyAnotherHolderOrSomethingElseInTheLockFilesPlaceRefusesTheStart) {
    const std::string lockPath = folder + kSaveLockFileName;
    const std::string elsewhere = folder + "elsewhere";
    const std::string nowhere = folder + "nowhere";  // never made
    SaveFolderLock other;
    const struct {
        const char* what;
        std::function<void()> make;
        bool unprivileged;
        const char* subfolder;  // appended to the folder
        const char* gives;      // the result and whether the game starts
        std::string says;
    } cases[] = {
        {"held by another copy", [&] { ASSERT_EQ(other.acquire(folder), SaveFolderLock::Result::Locked); }, false, "",
         "InUse refused", "Another copy of Dravimoor is already running on the save folder " + folder},
        {"a link to a file in the folder",
         [&] {
             std::ofstream(elsewhere).put('x');
             std::filesystem::create_symlink(elsewhere, lockPath);
         },
         false, "", "Locked starts", ""},
        {"a folder in its place", [&] { std::filesystem::create_directory(lockPath); }, false, "", "Obstructed refused",
         lockPath + " cannot be used: it is a folder, not a file.\nWithout the lock two copies could overwrite each "
                    "other's saves, so the game does not start."},
        {"a named pipe in its place", [&] { ASSERT_EQ(::mkfifo(lockPath.c_str(), 0600), 0); }, false, "",
         "Obstructed refused", lockPath + " cannot be used: it is a named pipe, not a file."},
        {"a link to a folder",
         [&] {
             std::filesystem::create_directory(elsewhere);
             std::filesystem::create_symlink(elsewhere, lockPath);
         },
         false, "", "Obstructed refused", lockPath + " cannot be used: it is a folder, not a file."},
        {"a link to a named pipe",
         [&] {
             ASSERT_EQ(::mkfifo(elsewhere.c_str(), 0600), 0);
             std::filesystem::create_symlink(elsewhere, lockPath);
         },
         false, "", "Obstructed refused", lockPath + " cannot be used: it is a named pipe, not a file."},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/null", lockPath); }, false, "",
         "Obstructed refused", lockPath + " cannot be used: it is a device, not a file."},
        {"a link round in a loop", [&] { std::filesystem::create_symlink(lockPath, lockPath); }, false, "",
         "Obstructed refused", lockPath + " cannot be used: it is a link that leads round in a loop."},
        {"a link to nothing", [&] { std::filesystem::create_symlink(nowhere, lockPath); }, false, "",
         "Obstructed refused",
         lockPath + " cannot be used: it is a link that leads nowhere.\nWithout the lock two copies could overwrite "
                    "each other's saves, so the game does not start."},
        {"a save folder that is a link round in a loop", [&] { std::filesystem::create_symlink(elsewhere, elsewhere); },
         false, "elsewhere/", "Unlockable starts",
         "WARNING: the save folder " + elsewhere + "/ cannot be locked against a second copy of Dravimoor: its lock file " +
             elsewhere + "/" + kSaveLockFileName +
             " cannot be made: the way to the folder leads round in a loop of links. The game starts without the lock"},
        {"a read-only folder without a lock file",
         [&] { std::filesystem::permissions(dir, std::filesystem::perms(0555)); }, true, "", "Unlockable starts",
         "WARNING: the save folder " + folder + " cannot be locked against a second copy of Dravimoor: its lock file " +
             lockPath + " cannot be made: the game may not write into the folder. The game starts without the lock"},
        {"a lock file the game may not open",
         [&] {
             { SaveFolderLock maker; ASSERT_EQ(maker.acquire(folder), SaveFolderLock::Result::Locked); }
             std::filesystem::permissions(lockPath, std::filesystem::perms::none);
         },
         true, "", "Unlockable starts", lockPath + " cannot be used: the game is not allowed to read it."},
        {"a folder that does not exist and cannot be made", [] {}, false, "missing/", "Unlockable starts",
         "WARNING: the save folder " + folder + "missing/ cannot be locked against a second copy of Dravimoor: its lock "
         "file " + folder + "missing/" + kSaveLockFileName + " cannot be made: the folder does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        other.release();
        std::filesystem::permissions(dir, std::filesystem::perms(0755));
        std::filesystem::remove_all(lockPath);
        std::filesystem::remove_all(elsewhere);
        c.make();
        const std::string at = folder + c.subfolder;
        std::string seen;
        if (c.unprivileged) {
            const test::UnprivilegedRun run = test::runUnprivileged(folder, [&] { return attempt(at); });
            if (run.outcome == test::UnprivilegedRun::Outcome::Unavailable) GTEST_SKIP() << run.why;
            ASSERT_EQ(run.outcome, test::UnprivilegedRun::Outcome::Answered) << run.why;
            seen = run.answer;
        } else {
            seen = attempt(at);
        }
        // Nothing is ever made where a link at the lock's path leads.
        EXPECT_FALSE(std::filesystem::exists(nowhere));
        EXPECT_EQ(seen.substr(0, seen.find('\n')), c.gives) << seen;
        EXPECT_NE(seen.find(c.says), std::string::npos) << seen;
        // The refusal's two lines go into the box; the warning is one line.
        const bool starts = std::string_view(c.gives).ends_with(" starts");
        EXPECT_EQ(std::count(seen.begin(), seen.end(), '\n'), starts ? 1 : 2) << seen;
    }
}

// In a read-only folder, a lock file already there is locked all the same (opened
// for reading): a read-only install with its lock file keeps a second copy off.
TEST_F(SaveFolderLockTest, AReadOnlyFolderIsLockedThroughALockFileThatIsThere) {
    { SaveFolderLock maker; ASSERT_EQ(maker.acquire(folder), SaveFolderLock::Result::Locked); }
    std::filesystem::permissions(dir / kSaveLockFileName, std::filesystem::perms(0444));
    std::filesystem::permissions(dir, std::filesystem::perms(0555));
    const test::UnprivilegedRun run = test::runUnprivileged(folder, [&] {
        SaveFolderLock first, second;
        const std::string a = nameOf(first.acquire(folder));
        const std::string b = nameOf(second.acquire(folder));
        return a + " " + b;
    });
    if (run.outcome == test::UnprivilegedRun::Outcome::Unavailable) GTEST_SKIP() << run.why;
    ASSERT_EQ(run.outcome, test::UnprivilegedRun::Outcome::Answered) << run.why;
    EXPECT_EQ(run.answer, "Locked InUse");
}

}  // namespace
}  // namespace drav
