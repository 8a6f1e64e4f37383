// One game per save folder: the advisory lock on the folder's lock file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/SaveFolderLock.h"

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

// Whatever keeps the lock from being taken is said, naming the lock file: the game
// then refuses to start rather than run with no lock at all.
TEST_F(SaveFolderLockTest, ALockThatCannotBeTakenSaysWhy) {
    const std::string lockPath = folder + kSaveLockFileName;
    const struct {
        const char* what;
        std::function<void()> make;
        const char* says;
    } cases[] = {
        {"a folder in its place", [&] { std::filesystem::create_directory(lockPath); }, "it is a folder, not a file"},
        {"a named pipe in its place", [&] { ASSERT_EQ(::mkfifo(lockPath.c_str(), 0600), 0); }, "it is a named pipe, not a file"},
        {"a link to a device", [&] { std::filesystem::create_symlink("/dev/null", lockPath); }, "it is a device, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(lockPath);
        c.make();
        SaveFolderLock lock;
        std::string why;
        EXPECT_EQ(lock.acquire(folder, &why), SaveFolderLock::Result::Unlockable);
        EXPECT_FALSE(lock.held());
        EXPECT_NE(why.find("cannot be locked"), std::string::npos) << why;
        EXPECT_NE(why.find(lockPath + " cannot be used: " + c.says), std::string::npos) << why;
    }

    SaveFolderLock lock;
    std::string why;
    EXPECT_EQ(lock.acquire(folder + "missing/", &why), SaveFolderLock::Result::Unlockable);
    EXPECT_NE(why.find(folder + "missing/" + kSaveLockFileName + " cannot be made: the folder does not exist"), std::string::npos)
        << why;
    EXPECT_FALSE(lock.held());
}

TEST_F(SaveFolderLockTest, AReadOnlyFolderIsLockedThroughALockFileThatIsThere) {
    if (::geteuid() == 0) return;  // root writes into a read-only folder all the same
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    SaveFolderLock first, second;
    std::string why;
    EXPECT_EQ(first.acquire(folder, &why), SaveFolderLock::Result::Unlockable);
    EXPECT_NE(why.find("cannot be made: the game may not write into the folder"), std::string::npos) << why;

    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    { SaveFolderLock maker; ASSERT_EQ(maker.acquire(folder), SaveFolderLock::Result::Locked); }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    std::filesystem::permissions(dir / kSaveLockFileName, std::filesystem::perms::owner_read);
    EXPECT_EQ(first.acquire(folder), SaveFolderLock::Result::Locked);
    EXPECT_EQ(second.acquire(folder), SaveFolderLock::Result::InUse);
}

}  // namespace
}  // namespace drav
