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

std::unique_ptr<UIView> makeChoosePartyNameView(UIEngine&, PartyData&) { notBuilt("ChoosePartyName"); }

std::unique_ptr<UIView> makeRandomAttribsView(UIEngine&, PartyData&, int) { notBuilt("RandomAttribs"); }

std::unique_ptr<UIView> makeChooseCharacterNameView(UIEngine&, bool, PartyData&, int) {
    notBuilt("ChooseCharacterName");
}

std::unique_ptr<UIView> makeChoosePlayerCharacterImageView(UIEngine&, PartyData&, int, bool) {
    notBuilt("ChoosePlayerCharacterImage");
}

std::unique_ptr<UIView> makeCharacterStatsView(UIEngine&, Character&, std::int32_t) { notBuilt("CharacterStats"); }

std::unique_ptr<UIView> makeShowStoryView(UIEngine&) { notBuilt("ShowStory"); }

void replaceTopView(UIEngine&, std::unique_ptr<UIView>) { notBuilt("party creation"); }

void startNextPartyMember(UIEngine&, Character&) { notBuilt("party creation"); }

void restartPartyMember(UIEngine&, Character&) { notBuilt("party creation"); }

void askAbandonPartyCreation(UIEngine&) { notBuilt("party creation"); }

void abandonPartyCreation(UIEngine&) { notBuilt("party creation"); }

}  // namespace drav
