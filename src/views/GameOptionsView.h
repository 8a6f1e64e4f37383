#pragma once
// The options screen: the player's settings as a list of rows. Accepting writes them
// to the settings file at once; Back and Escape leave everything as it was. A new
// window size or frame rate takes effect at the next start (the player is told), a
// new window mode when the screen closes.
#include <cstdint>
#include <functional>
#include <string>

#include "ui/UIView.h"

namespace drav {

class UIOptionsList;

class GameOptionsView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/GameOptions.json";

    // The rows of "OptionsList", in order.
    enum Row : std::int32_t {
        kSoundRow = 0,
        kVolumeRow,
        kMessageDelayRow,
        kTransparentItemsRow,
        kSortRow,
        kWindowModeRow,
        kResolutionRow,
        kFpsRow,
        kRowCount
    };
    // The window-size presets the resolution row offers, in the order shown.
    static constexpr std::int32_t kResolutionPresets[] = {0, 1, 2, 3};

    // What accepting did.
    struct ApplyResult {
        bool saved = false;
        // The window size or the frame rate changed: both are read at start-up.
        bool restartNeeded = false;
        // Why the file could not be written (when not saved).
        std::string error;
    };

    // The rows show the current settings; the list has the keyboard.
    explicit GameOptionsView(UIEngine& engine);

    // Remembers the window mode, so closing knows whether to change the window.
    void activate() override;
    void onClick(const UIClickEvent& click) override;
    // The list's own keys first; then Enter accepts and Escape leaves without saving.
    void onKeyDown(const KeyboardResult& key) override;
    // Switches the window to the new mode when it changed.
    void onClose() override;

    // Applies and saves the rows, then closes: after a message when one is due (a
    // restart needed, or the file could not be written).
    void accept();
    // Copies the rows into the settings, writes the settings file and updates the
    // sound player.
    ApplyResult applyOptions();
    // Closes without applying anything.
    void discard();

    UIOptionsList* optionsList() const;

    std::int32_t windowModeAtActivation = 0;
    // The settings file written on accept; empty means the one in the save folder.
    std::string configFile;
    // Puts the window into a mode (1 full screen, anything else windowed). The game
    // window by default; tests replace it.
    std::function<void(std::int32_t mode)> setWindowMode;

private:
    // Set once the screen has accepted or discarded: later keys and clicks of the
    // same frame do nothing.
    bool closing_ = false;
};

}  // namespace drav
