// One game per save folder: the advisory lock on the folder's lock file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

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

TEST_F(SaveFolderLockTest, AFolderThatCannotHoldTheLockFileIsReportedNotRefused) {
    SaveFolderLock lock;
    std::string why;
    EXPECT_EQ(lock.acquire(folder + "missing/", &why), SaveFolderLock::Result::Unlockable);
    EXPECT_NE(why.find(kSaveLockFileName), std::string::npos) << why;
    EXPECT_FALSE(lock.held());
    if (::geteuid() != 0) {  // root writes into a read-only folder all the same
        std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(lock.acquire(folder, &why), SaveFolderLock::Result::Unlockable);
    }
}

}  // namespace
}  // namespace drav
