#pragma once
// The player's settings and their file "config.json" in the save folder.
#include <cstdint>
#include <string>

namespace drav {

struct WindowSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
    constexpr bool operator==(const WindowSize& o) const { return width == o.width && height == o.height; }
};

// The four window sizes the settings choose from: 0 -> 960x600, 1 -> 1024x768,
// 2 -> 1280x720, 3 -> 1280x800; any other index gives 960x600.
WindowSize windowSizeForPreset(std::int32_t preset);
inline constexpr std::int32_t kWindowPresetCount = 4;

class Config {
public:
    // "Audio"
    float volume = 1.0f;  // a sample plays at volume x 128 mixer units
    bool audioEnabled = true;
    // "Battle"
    std::int32_t messageDelay = 1200;  // milliseconds
    bool transparentItemRendering = true;
    // "Graphics"
    std::int32_t desiredFps = 60;
    std::int32_t mode = 0;              // 1 = full screen
    std::int32_t resolutionPreset = 0;  // index for windowSizeForPreset
    // "Inventory"
    std::int32_t sortType = 0;
    // "Misc"
    bool enableSingleCharacterMode = false;
    bool experimentalCombatMechanics = false;
    // The memory each script host may take, in MB; a script that asks for more fails
    // with "not enough memory" and the game goes on. Written only when changed.
    std::int32_t scriptMemoryLimitMb = kDefaultScriptMemoryLimitMb;
    static constexpr std::int32_t kDefaultScriptMemoryLimitMb = 256;

    // Save folder + "config.json".
    static std::string path();

    // Reads the settings file. A missing file keeps every setting; a file that is not
    // JSON throws std::runtime_error "Syntax error in config.json." and changes
    // nothing. A file that is there but cannot be read (a folder, a named pipe or a
    // device, no permission, more than kMaxFileBytes) keeps every setting too, and the result is one warning line naming the file and
    // why, for the caller to show; otherwise the result is empty. A missing section
    // or key, or one of another type than expected, keeps the current value
    // (DesiredFPS and SortType fall back to 60 and 0).
    std::string load(const std::string& file = path());
    // Far more than any settings file the game writes (a few hundred bytes).
    static constexpr std::uintmax_t kMaxFileBytes = 1u << 20;
    // The same rules applied to the text of a settings file.
    void loadText(const std::string& text);

    // Writes every setting through a temporary file. Returns false, with a message
    // naming the file in *error when given, when it could not be written; the old
    // file then stays as it was.
    bool save(const std::string& file = path(), std::string* error = nullptr) const;
    // The text save writes: JSON with sorted keys and four spaces of indentation.
    std::string saveText() const;
};

// The process-wide settings, read at start-up and changed by the options screen.
Config& config();

}  // namespace drav
