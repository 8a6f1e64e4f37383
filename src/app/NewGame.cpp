#include "app/NewGame.h"

#include <cstdlib>
#include <memory>

#include "rpg/Character.h"
#include "rpg/Party.h"
#include "world/LevelChange.h"
#include "world/World.h"

namespace drav {

namespace {
// The skill slot holding the preferred hand: 0 right, 1 left, 2 both.
constexpr std::size_t kHandednessSkill = 15;
}  // namespace

void startNewGame(bool createWorld) {
    setParty(std::make_unique<PartyData>());
    PartyData& party = getParty();
    party.setFlag(kNewGameClearedFlag, 0);
    // A new player hears once how the message line asks for a key.
    party.members->hintPending = true;
    partyCell = {kStartCellX, kStartCellY};
    currentLevelId = kStartLevelId;

    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        Character& c = party.member(slot);
        c = Character();
        c.flags = kCharacterIsPartyMember;
        const double food = std::rand() % 48 + 144;
        c.food = food;
        c.maxFood = food;
        const int hand = std::rand() % 100;
        c.skills[kHandednessSkill] = hand < 80 ? 0 : (hand < 97 ? 1 : 2);
    }

    deleteWorld();
    if (createWorld) getWorld().restockAllShops();
}

void enterStartLevel() { changeLevel(kStartLevelId, false); }

}  // namespace drav
