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

}  // namespace drav
