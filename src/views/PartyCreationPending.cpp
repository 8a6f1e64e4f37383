// Screens of party creation that are not built yet. Each throws a clear error, which
// the main menu reports before it comes back; a screen's own file replaces its entry
// here when it is built.
#include <stdexcept>
#include <string>

#include "views/PartyCreation.h"
#include "ui/UIView.h"

namespace drav {

namespace {
[[noreturn]] void notBuilt(const char* screen) {
    throw std::runtime_error(std::string("The screen ") + screen + " is not part of this build yet.");
}
}  // namespace

std::unique_ptr<UIView> makeChooseRaceView(UIEngine&, PartyData&, int) { notBuilt("ChooseRace"); }

std::unique_ptr<UIView> makeChooseClassView(UIEngine&, PartyData&, int) { notBuilt("ChooseClass"); }

std::unique_ptr<UIView> makeRandomAttribsView(UIEngine&, PartyData&, int) { notBuilt("RandomAttribs"); }

std::unique_ptr<UIView> makeChooseCharacterNameView(UIEngine&, bool, PartyData&, int) {
    notBuilt("ChooseCharacterName");
}

std::unique_ptr<UIView> makeChoosePlayerCharacterImageView(UIEngine&, PartyData&, int, bool) {
    notBuilt("ChoosePlayerCharacterImage");
}

std::unique_ptr<UIView> makeCharacterStatsView(UIEngine&, Character&, std::int32_t) { notBuilt("CharacterStats"); }

}  // namespace drav
