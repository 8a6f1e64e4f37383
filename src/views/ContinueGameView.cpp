#include "views/ContinueGameView.h"

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "core/Paths.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "render/Texture.h"
#include "ui/UIEngine.h"
#include "ui/UIGameList.h"
#include "views/widgets/UIMenuHeader.h"
#include "views/MessageBox.h"
#include "views/SavedScreenshots.h"
#include "views/ViewIds.h"
#include "world/SaveGame.h"
#include "world/SavedGames.h"

namespace drav {

ContinueGameView::ContinueGameView(UIEngine& engine, LoadCallback onLoad)
    : UIView(engine), loadCallback(std::move(onLoad)), savedGamesList(savedGamesListPath()), saveFolder(savePath()) {
    loadFromJson(kLayout);
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader"))
        header->setTitle(getStringTable().get(kContinueGameTitle));
    if (UIGameList* list = gameList()) setFocus(list);
}

ContinueGameView::~ContinueGameView() { loadCallback = nullptr; }

UIGameList* ContinueGameView::gameList() const { return findComponentAs<UIGameList>("GameList"); }

std::int32_t ContinueGameView::selectedGame() const {
    const UIGameList* list = gameList();
    if (!list || list->selected < 0 || list->selected >= list->entryCount()) return -1;
    return list->entries[static_cast<std::size_t>(list->selected)].name.empty() ? -1 : list->selected;
}

void ContinueGameView::activate() {
    UIView::activate();
    // Games on disk that the list has lost are listed again before the list is
    // shown, and the player hears of them (once per opening: the chooser is activated
    // again when the box closes).
    if (!lostGamesTold_) {
        lostGamesTold_ = true;
        const std::string lost = relistLostGames(savedGamesList, kListedSaveSlotCount);
        if (!lost.empty()) pushMessageBox(engine(), lost);
    }
    const std::int32_t last = readSavedGameList();
    // A slot the chooser does not list selects the first one.
    if (UIGameList* list = gameList()) list->setSelected(last < kListedSaveSlotCount ? last : 0);
}

std::int32_t ContinueGameView::readSavedGameList() {
    UIGameList* list = gameList();
    if (!list) return 0;
    const SavedGames::Listing listing = SavedGames(savedGamesList).listing(kListedSaveSlotCount);
    if (!listing.error.empty() && !listErrorShown_) {
        listErrorShown_ = true;
        std::fprintf(stderr, "%s\n", listing.error.c_str());
        pushMessageBox(engine(), listing.error);
    }
    // The screenshots come from the game's store, which decoded them while the menu
    // was up and keeps them between openings; without one they are decoded here.
    std::vector<std::string> paths;
    for (const SavedGameEntry& game : listing.entries)
        if (game.used()) paths.push_back(saveScreenshotPath(saveFolder, game.slot));
    SavedScreenshots local;
    SavedScreenshots& store = savedScreenshots() ? *savedScreenshots() : local;
    const std::vector<std::shared_ptr<Texture>> pictures = store.pictures(paths);
    std::vector<UIGameList::Entry> entries;
    std::size_t shown = 0;
    for (const SavedGameEntry& game : listing.entries) {
        UIGameList::Entry entry;
        entry.name = game.name;
        entry.figure1 = game.levels;
        entry.figure2 = game.year;
        entry.figure3 = game.day;
        if (game.used()) entry.screenshot = pictures[shown++];
        entries.push_back(std::move(entry));
    }
    list->setEntries(std::move(entries));
    return listing.lastLoaded;
}

void ContinueGameView::onSelectionChanged(UIComponent* component) {
    UIGameList* list = gameList();
    if (!list || component != list) return;
    const bool used = selectedGame() >= 0;
    for (const char* name : {"ContinueButton", "DeleteButton"})
        if (UIComponent* button = findComponent(name)) button->enabled = used;
}

void ContinueGameView::onItemActivated(const UIItemActivation& activation) {
    if (activation.component && activation.component == gameList()) continueSelected();
}

void ContinueGameView::onClick(const UIClickEvent& click) {
    if (!click.component) return;
    const std::string& name = click.component->name;
    if (name == "ContinueButton")
        continueSelected();
    else if (name == "DeleteButton")
        deleteSelected();
    else if (name == "BackButton")
        close();
}

void ContinueGameView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    // The key that opened the chooser may still be repeating: it must not continue
    // or delete a game, nor close the screen, by itself.
    if (key.repeat || closed_) return;
    switch (key.keyCode) {
        case SDLK_ESCAPE:
            close();
            break;
        case SDLK_BACKSPACE:
        case SDLK_DELETE:
            deleteSelected();
            break;
        case SDLK_RETURN:
        case SDLK_SPACE:
        case SDLK_KP_ENTER:
            continueSelected();
            break;
        default:
            break;
    }
}

void ContinueGameView::close() {
    if (closed_) return;
    closed_ = true;
    engine().pendingPops += 1;
}

void ContinueGameView::continueSelected() {
    const std::int32_t slot = selectedGame();
    if (slot < 0 || closed_) return;
    // Noted before the load is tried: the chooser opens on this game next time even
    // when loading it fails.
    std::string error;
    if (!SavedGames(savedGamesList).setLastLoaded(slot, &error)) std::fprintf(stderr, "%s\n", error.c_str());
    playSound(kMenuClickSound);
    if (!loadCallback) return;
    bool loaded = false;
    try {
        loaded = loadCallback(slot);
    } catch (const std::exception& e) {
        // Whatever went wrong, the player stays here and is told why.
        pushMessageBox(engine(), std::string(getStringTable().get(kLoadGameFailedText)) + "\n" + e.what());
        return;
    }
    if (loaded) close();
}

void ContinueGameView::deleteSelected() {
    const std::int32_t slot = selectedGame();
    if (slot < 0 || closed_) return;
    engine().pushView(std::make_unique<ConfirmationBox>(
        engine(), getStringTable().get(kDeleteSavedGameQuestion), [this, slot](bool yes) {
            if (!yes) return;
            std::string error;
            if (!SavedGames(savedGamesList).removeGame(slot, &error)) pushMessageBox(engine(), error);
            readSavedGameList();
            if (UIGameList* list = gameList()) list->setSelected(slot);
        }));
}

}  // namespace drav
