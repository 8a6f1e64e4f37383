#include "views/ChoosePartyNameView.h"

#include <SDL.h>

#include <memory>

#include "core/Config.h"
#include "core/StringTable.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/MessageBox.h"
#include "views/PartyCreation.h"
#include "views/ViewIds.h"
#include "world/SaveGame.h"

namespace drav {

std::int32_t findFreeSaveSlot(const std::string& listPath, std::string* error) {
    return SavedGames(listPath).findFreeSlot(error);
}

std::int32_t findFreeSaveSlot() { return findFreeSaveSlot(savedGamesListPath()); }

ChoosePartyNameView::ChoosePartyNameView(UIEngine& engine, PartyData* party)
    : UIView(engine), party(party), savedGamesList(savedGamesListPath()) {
    loadFromJson(kLayout);
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader"))
        header->setTitle(getStringTable().get(kPartyNameTitle));
    // Typing goes straight into the name.
    if (auto* field = findComponentAs<UITextField>("PartyName")) setFocus(field);
}

void ChoosePartyNameView::refuseForWantOfSlot(const std::string& why, const std::string& before) {
    UIEngine* e = &engine();
    // A list that could not be read says so; else every slot is taken.
    std::string text = why.empty() ? std::string(getStringTable().get(kNoFreeSaveSlotText)) : why;
    if (!before.empty()) text = before + "\n" + text;
    engine().pushView(std::make_unique<MessageBox>(engine(), text, [e] { abandonPartyCreation(*e); }));
}

void ChoosePartyNameView::activate() {
    UIView::activate();
    // Games on disk that the list has lost are listed again before a slot is sought,
    // and the player hears of them (once: the screen is activated again when the box
    // closes).
    std::string lost;
    if (!lostGamesTold_) {
        lostGamesTold_ = true;
        lost = relistLostGames(savedGamesList, kNewGameSlotCount);
    }
    std::string why;
    if (findFreeSaveSlot(savedGamesList, &why) < 0)
        refuseForWantOfSlot(why, lost);
    else if (!lost.empty())
        pushMessageBox(engine(), lost);
}

void ChoosePartyNameView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    if (key.keyCode == SDLK_ESCAPE) {
        abandonPartyCreation(engine());
        return;
    }
    if (key.keyCode != SDLK_RETURN && key.keyCode != SDLK_KP_ENTER) return;
    const auto* field = findComponentAs<UITextField>("PartyName");
    if (!field || field->getText().empty()) return;
    if (config().enableSingleCharacterMode) {
        engine().pushView(std::make_unique<ConfirmationBox>(engine(), getStringTable().get(kSingleCharacterQuestion),
                                                            [this](bool single) { accept(single); }));
    } else {
        accept(false);
    }
}

void ChoosePartyNameView::accept(bool single) {
    const auto* field = findComponentAs<UITextField>("PartyName");
    const std::string name = field ? field->getText() : std::string();
    std::string why;
    const std::int32_t slot = findFreeSaveSlot(savedGamesList, &why);
    // The slots may have filled since the screen opened: never set up a party
    // without a slot of its own.
    if (slot < 0) {
        refuseForWantOfSlot(why);
        return;
    }
    // The record keeps at most 14 bytes of the name, cut at a character boundary.
    party->setupNewParty(static_cast<std::uint16_t>(slot), name, single);
    replaceTopView(engine(), makeChooseRaceView(engine(), *party, 0));
}

std::unique_ptr<UIView> makeChoosePartyNameView(UIEngine& engine, PartyData& party) {
    return std::make_unique<ChoosePartyNameView>(engine, &party);
}

}  // namespace drav
