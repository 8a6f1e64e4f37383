// The chooser's screenshot store: a picture is decoded once and kept while its file is
// unchanged; a rewritten, removed or broken file is seen as it is now.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "render/Texture.h"
#include "support/TempDir.h"
#include "views/SavedScreenshots.h"

namespace drav {
namespace {

using test::TempDir;

// A w x h picture of one colour (0xAARRGGBB), written as a PNG.
void writePicture(const std::string& path, int w, int h, Color32 colour) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, colour);
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

TEST(SavedScreenshots, KeepsAPictureUntilItsFileChanges) {
    TempDir dir;
    const std::string a = dir.file("Savegame0.png"), b = dir.file("Savegame1.png");
    writePicture(a, 3, 2, 0xFF102030u);
    writePicture(b, 5, 5, 0xFF405060u);
    SavedScreenshots store;
    const auto first = store.pictures({a, b});
    ASSERT_EQ(first.size(), 2u);
    ASSERT_NE(first[0], nullptr);
    ASSERT_NE(first[1], nullptr);
    EXPECT_EQ(first[0]->width(), 3);
    EXPECT_EQ(first[0]->pixel(2, 1), 0xFF102030u);
    EXPECT_EQ(first[1]->pixel(0, 4), 0xFF405060u);
    EXPECT_EQ(first[0]->filter(), 1);  // drawn scaled down
    EXPECT_EQ(store.decodedCount(), 2u);

    // Opened again: the same pictures, nothing read.
    const auto again = store.pictures({a, b});
    EXPECT_EQ(again[0], first[0]);
    EXPECT_EQ(again[1], first[1]);
    EXPECT_EQ(store.decodedCount(), 2u);

    // A save rewrote slot 0's screenshot (another size, a later time): read again,
    // slot 1's is kept.
    writePicture(a, 4, 4, 0xFF0000FFu);
    std::filesystem::last_write_time(a, std::filesystem::last_write_time(a) + std::chrono::seconds(2));
    const auto after = store.pictures({a, b});
    ASSERT_NE(after[0], nullptr);
    EXPECT_NE(after[0], first[0]);
    EXPECT_EQ(after[0]->width(), 4);
    EXPECT_EQ(after[0]->pixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(after[1], first[1]);
    EXPECT_EQ(store.decodedCount(), 3u);

    // The file is gone: no picture, and the old one is not shown.
    std::filesystem::remove(a);
    EXPECT_EQ(store.pictures({a, b})[0], nullptr);
}

// A screenshot saved again may well be as long as the old one: its time tells.
TEST(SavedScreenshots, ARewriteOfTheSameLengthIsSeenByItsTime) {
    TempDir dir;
    const std::string a = dir.file("Savegame0.png");
    writePicture(a, 3, 2, 0xFF102030u);
    SavedScreenshots store;
    ASSERT_NE(store.pictures({a})[0], nullptr);
    const auto length = std::filesystem::file_size(a);
    const auto time = std::filesystem::last_write_time(a);
    writePicture(a, 3, 2, 0xFF302010u);
    ASSERT_EQ(std::filesystem::file_size(a), length);
    std::filesystem::last_write_time(a, time + std::chrono::seconds(2));
    const auto after = store.pictures({a});
    ASSERT_NE(after[0], nullptr);
    EXPECT_EQ(after[0]->pixel(0, 0), 0xFF302010u);
}

TEST(SavedScreenshots, APrefetchIsWhatTheChooserTakes) {
    TempDir dir;
    std::vector<std::string> paths;
    for (int slot = 0; slot < 16; ++slot) {
        paths.push_back(dir.file("Savegame" + std::to_string(slot) + ".png"));
        writePicture(paths.back(), 8, 6, 0xFF000000u | Color32(slot));
    }
    SavedScreenshots store;
    store.prefetch(paths);
    store.prefetch(paths);  // the menu shown again: nothing new to read
    const auto pictures = store.pictures(paths);
    EXPECT_EQ(store.decodedCount(), 16u);
    for (int slot = 0; slot < 16; ++slot) {
        ASSERT_NE(pictures[std::size_t(slot)], nullptr) << slot;
        EXPECT_EQ(pictures[std::size_t(slot)]->pixel(7, 5), 0xFF000000u | Color32(slot)) << slot;
    }
}

TEST(SavedScreenshots, ABrokenOrMissingFileGivesNoPicture) {
    TempDir dir;
    const std::string broken = dir.write("Savegame2.png", "not a picture");
    const std::string empty = dir.write("Savegame3.png", "");
    const std::string missing = dir.file("Savegame4.png");
    const std::string good = dir.file("Savegame5.png");
    writePicture(good, 2, 2, 0xFFFFFFFFu);
    SavedScreenshots store;
    store.prefetch({broken, empty, missing, good});
    const auto pictures = store.pictures({broken, empty, missing, good});
    EXPECT_EQ(pictures[0], nullptr);
    EXPECT_EQ(pictures[1], nullptr);
    EXPECT_EQ(pictures[2], nullptr);
    ASSERT_NE(pictures[3], nullptr);
    EXPECT_EQ(pictures[3]->width(), 2);
}

}  // namespace
}  // namespace drav
