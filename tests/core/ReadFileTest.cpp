// Reading a file of the save folder whole: only a regular file within its size is
// read; a folder, a named pipe, a device, a link loop or an oversized file is refused
// at once with its reason, and never blocks or reads without end.
#include "core/ReadFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace drav {
namespace {

using Status = FileRead::Status;

TEST(ReadFile, OnlyARegularFileWithinItsSizeIsRead) {
    test::TempDir dir;
    const std::string file = dir.write("file", "twelve bytes");
    std::filesystem::create_directory(dir.file("folder"));
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink("loop2", dir.file("loop1"));
    std::filesystem::create_symlink("loop1", dir.file("loop2"));
    std::filesystem::create_symlink("/dev/zero", dir.file("zero"));
    std::filesystem::create_symlink("nowhere", dir.file("dangling"));
    std::filesystem::create_symlink(file, dir.file("link"));

    const struct {
        const char* name;
        std::uintmax_t limit;
        Status status;
        const char* reason;  // a part of it
    } cases[] = {
        {"file", 12, Status::Read, ""},
        {"link", 100, Status::Read, ""},
        {"file", 11, Status::TooLarge, "12 bytes long, more than the 11"},
        {"absent", 100, Status::Missing, "no such file"},
        {"dangling", 100, Status::Missing, "no such file"},
        {"folder", 100, Status::Unreadable, "a folder, not a file"},
        {"pipe", 100, Status::Unreadable, "a named pipe, not a file"},
        {"zero", 100, Status::Unreadable, "a device, not a file"},
        {"loop1", 100, Status::Unreadable, "a link that leads round in a loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = "untouched";
        const FileRead read = readRegularFile(dir.file(c.name), c.limit, bytes);
        EXPECT_EQ(read.status, c.status);
        EXPECT_NE(read.reason.find(c.reason), std::string::npos) << read.reason;
        EXPECT_EQ(bytes, c.status == Status::Read ? "twelve bytes" : "untouched");
        if (c.status != Status::TooLarge) EXPECT_EQ(inspectFile(dir.file(c.name)).status, c.status);
    }
}

TEST(ReadFile, AnEmptyFileIsReadAsNothing) {
    test::TempDir dir;
    std::string bytes = "old";
    const FileRead read = readRegularFile(dir.write("empty", ""), 0, bytes);
    EXPECT_TRUE(read.ok());
    EXPECT_EQ(bytes, "");
}

TEST(ReadFile, AFileTheGameMayNotReadSaysSo) {
    // Read as a user other than root: the super-user reads any file (as CI runs).
    test::TempDir dir;
    const std::string file = dir.write("private", "x");
    ::chmod(file.c_str(), 0);
    const test::UnprivilegedRun run = test::runUnprivileged(dir.path().string(), [&] {
        std::string bytes = "untouched";
        const FileRead read = readRegularFile(file, 10, bytes);
        return std::to_string(static_cast<int>(read.status)) + " " + bytes + " " + read.reason;
    });
    if (run.outcome == test::UnprivilegedRun::Outcome::Unavailable) GTEST_SKIP() << run.why;
    ASSERT_EQ(run.outcome, test::UnprivilegedRun::Outcome::Answered) << run.why;
    EXPECT_EQ(run.answer, std::to_string(static_cast<int>(Status::Unreadable)) +
                              " untouched the game is not allowed to read it");
}

}  // namespace
}  // namespace drav
