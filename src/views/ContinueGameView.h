#pragma once
// The saved-game chooser: the sixteen listed slots of the list of saved games, each
// with its name, level, year and day and its screenshot. The player continues the
// selected game (Enter, Space, the Continue button, or pressing the selected entry
// again) or takes it off the list (Delete or Backspace, after a question). Escape and
// the Back button close the chooser.
//
// The chooser neither loads nor deletes files: continuing hands the slot to the load
// callback, and deleting only takes the game off the list. Games on disk that the
// list has lost are entered in it again when the chooser opens (relistLostGames).
#include <cstdint>
#include <functional>
#include <string>

#include "ui/UIView.h"

namespace drav {

class UIGameList;

class ContinueGameView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ContinueGame.json";

    // Called with the chosen slot; true closes the chooser. On false the callback has
    // told the player why, and the chooser stays.
    using LoadCallback = std::function<bool(std::int32_t slot)>;

    ContinueGameView(UIEngine& engine, LoadCallback onLoad);
    ~ContinueGameView() override;

    // Lists again the games on disk the list has lost (telling the player once per
    // opening), then reads the list afresh and selects the game continued last.
    void activate() override;
    void onItemActivated(const UIItemActivation& activation) override;
    void onSelectionChanged(UIComponent* component) override;
    void onClick(const UIClickEvent& click) override;
    void onKeyDown(const KeyboardResult& key) override;

    // Rebuilds the list's entries from one reading of the list of saved games and
    // returns the slot continued last. A list that cannot be read shows no game, and
    // the player is told why (once per opening of the chooser).
    std::int32_t readSavedGameList();
    // Continues the selected game (nothing for a free slot).
    void continueSelected();
    // Asks, then takes the selected game off the list (nothing for a free slot).
    void deleteSelected();
    // Closes the chooser once.
    void close();

    UIGameList* gameList() const;
    // The selected slot when it holds a game, else -1.
    std::int32_t selectedGame() const;

    LoadCallback loadCallback;
    // Where the list of saved games and the screenshots are read from.
    std::string savedGamesList;
    std::string saveFolder;

private:
    bool closed_ = false;
    bool listErrorShown_ = false;
    bool lostGamesTold_ = false;
};

}  // namespace drav
