#pragma once
// The first screen of a new game: the party's name. Enter with a name sets up the
// party in the first free saved-game slot and goes on to the first member's race;
// Escape abandons the new game at once.
#include <cstdint>
#include <string>

#include "ui/UIView.h"
#include "world/SavedGames.h"

namespace drav {

class PartyData;

// The first of the slots a new game may take whose key in section "Games" of the
// list is missing or empty and which holds no game on disk (SavedGames::findFreeSlot),
// or -1 when all are taken or the list cannot be read (the reason then in *error
// when given). The file is only read.
std::int32_t findFreeSaveSlot(const std::string& listPath, std::string* error = nullptr);
std::int32_t findFreeSaveSlot();

class ChoosePartyNameView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ChoosePartyName.json";

    ChoosePartyNameView(UIEngine& engine, PartyData* party);

    // Lists again the games on disk the list has lost, and tells the player of them;
    // tells the player when no saved-game slot is free (closing that abandons).
    void activate() override;
    void onKeyDown(const KeyboardResult& key) override;
    // Sets up the party with the typed name (a party of one when single) and opens
    // the first member's race screen.
    void accept(bool single);

    PartyData* party;
    // The list of saved games searched for a free slot.
    std::string savedGamesList;

private:
    // The box that abandons the new game, saying why (after `before`, when given).
    void refuseForWantOfSlot(const std::string& why, const std::string& before = {});
    bool lostGamesTold_ = false;
};

}  // namespace drav
