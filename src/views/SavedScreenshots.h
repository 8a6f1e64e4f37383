#pragma once
// The saved games' screenshots, kept between openings of the saved-game chooser.
//
// Decoding sixteen screenshots and handing them to the driver in the chooser's first
// frame made it open slower with every save. Instead, while the main menu is up, the
// listed screenshots are decoded on worker threads (prefetch) and handed to the
// driver a few per menu frame (uploadSome); the chooser then takes them as they are
// (pictures). A picture is kept with the size and time of its file, so a save that
// rewrote it, or a game put in a freed slot, is read again, and nothing else is.
//
// The store is main-thread owned; only the decoding runs elsewhere, on pictures that
// have no GL texture yet.
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace drav {

class Texture;

// A screenshot file's identity for the store: its size and last write time; a
// missing file has none.
struct ScreenshotStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool exists = false;
    bool operator==(const ScreenshotStamp&) const = default;
};
struct KeptScreenshot {
    ScreenshotStamp stamp;
    std::shared_ptr<Texture> picture;  // null: missing or undecodable
    std::string error;                 // why it could not be decoded
};

class SavedScreenshots {
public:
    SavedScreenshots() = default;
    SavedScreenshots(const SavedScreenshots&) = delete;
    SavedScreenshots& operator=(const SavedScreenshots&) = delete;
    // Waits for a decoding still running.
    ~SavedScreenshots();

    // Starts decoding, off this thread, those of the files that are not kept as they
    // are on disk now. A decoding already running is waited for first.
    void prefetch(const std::vector<std::string>& paths);
    // Hands at most `count` decoded pictures that the driver does not have yet to it
    // (main thread, current GL context), without waiting for a running decoding.
    // Returns how many were handed over.
    std::size_t uploadSome(std::size_t count);
    // The pictures of the files, in order: kept ones as they are, the others decoded
    // now (side by side). Null for a file that does not exist or cannot be decoded
    // (the reason is printed to standard error). Pictures of other files are dropped.
    std::vector<std::shared_ptr<Texture>> pictures(const std::vector<std::string>& paths);

    // How many files were decoded since construction (a picture read again counts
    // again): what the chooser reuses shows here.
    std::size_t decodedCount() const { return decoded_; }

    using Stamp = ScreenshotStamp;
    using Kept = KeptScreenshot;

private:
    // Moves a finished (or, with wait, a running) decoding's results into the store.
    void collect(bool wait);
    bool isCurrent(const std::string& path, const Stamp& now) const;

    std::map<std::string, Kept> kept_;
    std::future<std::vector<std::pair<std::string, Kept>>> pending_;
    std::size_t decoded_ = 0;
};

// The store the game keeps for its lifetime, or null (then the chooser decodes on
// every opening). Installed by the shell, which owns it.
SavedScreenshots* savedScreenshots();
void installSavedScreenshots(SavedScreenshots* store);

// The screenshot files of the games the chooser lists, as the list of saved games
// says now (no file for a free slot).
std::vector<std::string> listedScreenshotPaths();

}  // namespace drav
