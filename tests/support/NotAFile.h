#pragma once
// Things that can stand where the game expects a file without being one, each with
// the words a reader of a file uses for it ("... cannot be read: it is <kind>.").
// Reading any of them must answer at once: a named pipe used to hang the game.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace drav::test {

struct NotAFile {
    const char* what;
    void (*make)(const std::string& path);
    const char* kind;
};

inline std::vector<NotAFile> notAFiles() {
    return {
        {"a folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "a folder, not a file"},
        {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "a named pipe, not a file"},
        {"a link loop", [](const std::string& p) { std::filesystem::create_symlink(p, p); },
         "a link that leads round in a loop"},
    };
}

}  // namespace drav::test
