#include "views/GameOptionsView.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "core/Config.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "render/Window.h"
#include "ui/UIEngine.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIOptions.h"
#include "views/MessageBox.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

void setGameWindowMode(std::int32_t mode) {
    Window* window = mainWindow();
    if (!window || !window->handle) return;
    SDL_SetWindowFullscreen(window->handle, mode == 1 ? SDL_WINDOW_FULLSCREEN | SDL_WINDOW_OPENGL : 0);
}

std::string resolutionText(std::int32_t preset) {
    const WindowSize size = windowSizeForPreset(preset);
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The row position of a preset; a preset the list does not offer shows the first.
std::int32_t resolutionPosition(std::int32_t preset) {
    const auto* begin = std::begin(GameOptionsView::kResolutionPresets);
    const auto* end = std::end(GameOptionsView::kResolutionPresets);
    const auto* at = std::find(begin, end, preset);
    return at == end ? 0 : static_cast<std::int32_t>(at - begin);
}

// A choice row cannot show a value it has no text for: anything else shows the first.
std::int32_t choicePosition(std::int32_t value, std::int32_t count) { return value >= 0 && value < count ? value : 0; }

}  // namespace

GameOptionsView::GameOptionsView(UIEngine& engine) : UIView(engine), setWindowMode(&setGameWindowMode) {
    loadFromJson(kLayout);
    const StringTable& strings = getStringTable();
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) header->setTitle(strings.get(kOptionsTitle));

    UIOptionsList* list = optionsList();
    if (!list) return;
    const Config& c = config();
    list->addToggle(strings.get(kOptionsSoundLabel), c.audioEnabled);
    list->addGauge(strings.get(kOptionsVolumeLabel), c.volume);
    list->addNumber(strings.get(kOptionsMessageDelayLabel), c.messageDelay, 50, 300, 2000);
    list->addToggle(strings.get(kOptionsTransparentItemsLabel), c.transparentItemRendering);
    list->addChoice(strings.get(kOptionsSortLabel), {strings.get(kOptionsSortChoice0), strings.get(kOptionsSortChoice1)},
                    choicePosition(c.sortType, 2));
    // Any mode but 1 is a window.
    list->addChoice(strings.get(kOptionsWindowModeLabel),
                    {strings.get(kOptionsWindowedChoice), strings.get(kOptionsFullScreenChoice)}, c.mode == 1 ? 1 : 0);
    std::vector<std::string> sizes;
    for (std::int32_t preset : kResolutionPresets) sizes.push_back(resolutionText(preset));
    list->addChoice(strings.get(kOptionsResolutionLabel), sizes, resolutionPosition(c.resolutionPreset));
    list->addNumber(strings.get(kOptionsFpsLabel), c.desiredFps, 30, 30, 60);
    // The arrows change settings from the start, without a click on the list first.
    setFocus(list);
}

UIOptionsList* GameOptionsView::optionsList() const { return findComponentAs<UIOptionsList>("OptionsList"); }

void GameOptionsView::activate() {
    UIView::activate();
    if (!closing_) windowModeAtActivation = config().mode;
}

void GameOptionsView::onClick(const UIClickEvent& click) {
    if (!click.component) return;
    if (click.component->name == "BackButton")
        discard();
    else if (click.component->name == "AcceptChangesButton")
        accept();
}

void GameOptionsView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    // The key that opened the screen may still be repeating: it must not accept or
    // close it straight away.
    if (key.repeat) return;
    if (key.keyCode == SDLK_RETURN)
        accept();
    else if (key.keyCode == SDLK_ESCAPE)
        discard();
}

void GameOptionsView::onClose() {
    UIView::onClose();
    const std::int32_t mode = config().mode;
    if (mode != windowModeAtActivation && setWindowMode) setWindowMode(mode);
}

void GameOptionsView::discard() {
    if (closing_) return;
    closing_ = true;
    ++engine().pendingPops;
}

GameOptionsView::ApplyResult GameOptionsView::applyOptions() {
    ApplyResult result;
    UIOptionsList* list = optionsList();
    if (!list || list->optionCount() < kRowCount) {
        result.error = std::string(kLayout) + ": the options list is missing its rows";
        return result;
    }
    const auto& rows = list->options;
    Config& c = config();
    const Config before = c;
    c.audioEnabled = rows[kSoundRow].on;
    c.volume = rows[kVolumeRow].level;
    c.messageDelay = rows[kMessageDelayRow].number;
    c.transparentItemRendering = rows[kTransparentItemsRow].on;
    c.sortType = rows[kSortRow].number;
    c.mode = rows[kWindowModeRow].number;
    const std::int32_t position =
        std::clamp(rows[kResolutionRow].number, 0, static_cast<std::int32_t>(std::size(kResolutionPresets)) - 1);
    c.resolutionPreset = kResolutionPresets[position];
    c.desiredFps = rows[kFpsRow].number;

    result.saved = configFile.empty() ? c.save(Config::path(), &result.error) : c.save(configFile, &result.error);
    // Sound follows the settings at once, saved or not: the change holds for this run.
    if (SoundPlayer* player = soundPlayer()) {
        player->muted = !c.audioEnabled;
        player->volume = c.volume;
    }
    result.restartNeeded = c.resolutionPreset != before.resolutionPreset || c.desiredFps != before.desiredFps;
    return result;
}

void GameOptionsView::accept() {
    if (closing_) return;
    closing_ = true;
    const ApplyResult result = applyOptions();
    UIEngine& ui = engine();
    auto closeOptions = [&ui] { ++ui.pendingPops; };
    const StringTable& strings = getStringTable();
    if (!result.saved) {
        // A failure is never passed off as done; a restart would not bring the
        // unsaved changes either, so the failure is all the player hears.
        ui.pushView(std::make_unique<MessageBox>(ui, std::string(strings.get(kOptionsSaveFailedText)) + "\n" + result.error,
                                                 closeOptions));
    } else if (result.restartNeeded) {
        ui.pushView(std::make_unique<MessageBox>(ui, strings.get(kOptionsRestartText), closeOptions));
    } else {
        closeOptions();
    }
}

}  // namespace drav
