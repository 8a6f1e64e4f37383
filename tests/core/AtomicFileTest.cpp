// Writing a file whole through a temporary file: the mode the new file gets.
#include "core/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

namespace drav {
namespace {

mode_t modeOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return 07777;
    return st.st_mode & 07777;
}

// Sets the umask for the life of the object.
struct Umask {
    explicit Umask(mode_t mask) : old(::umask(mask)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

// A file written anew gets the game's own mode less the umask; one written over a
// regular file keeps that file's mode; one written where a link stands replaces the
// link and takes nothing from its target (a world-writable target once made the
// shader cache world-writable).
TEST(AtomicFile, TheNewFileHasTheGamesModeNeverALinkTargets) {
    test::TempDir dir;
    const Umask mask(027);
    const std::string fresh = dir.file("fresh");
    ASSERT_TRUE(writeFileAtomically(fresh, "new"));
    EXPECT_EQ(modeOf(fresh), mode_t(0640));

    const std::string own = dir.write("own", "old");
    ASSERT_EQ(::chmod(own.c_str(), 0600), 0);
    ASSERT_TRUE(writeFileAtomically(own, "new"));
    EXPECT_EQ(modeOf(own), mode_t(0600));

    const std::string target = dir.write("open to all", "theirs");
    ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
    const std::string link = dir.file("cache");
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(writeFileAtomically(link, "ours"));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(modeOf(link), mode_t(0640));
    EXPECT_EQ(test::TempDir::read(link), "ours");
    EXPECT_EQ(modeOf(target), mode_t(0666));
    EXPECT_EQ(test::TempDir::read(target), "theirs");

    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

}  // namespace
}  // namespace drav
