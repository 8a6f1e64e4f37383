/*
 * Connects the party-creation screens to each other. Every move to another screen goes through
 * replaceTopView, which only stores the screen in the engine state's replacement slot, so the
 * calling screen finishes its handler before the switch. startNextPartyMember and
 * restartPartyMember find the member's slot in the running game's party and build the race screen
 * or the story. Abandoning only sets the engine state's quit fields. installPartyCreationLinks
 * hands these paths to the skills screen, and its links find their character on the engine's top
 * view.
 */
#include "views/PartyCreationFlow.h"

#include <memory>
#include <stdexcept>

#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "views/widgets/UIMenuHeader.h"
#include "views/CharacterSkillsView.h"
#include "views/MessageBox.h"
#include "views/PartyCreation.h"
#include "views/ShowStoryView.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

// The party whose members are being made is the running game's.
int memberSlot(const PartyData& party, const Character& member) {
    const int slot = party.slotIndexOf(member);
    // A character outside the party has no place in the line: going on would start
    // some other member's screens, so the fault is reported instead.
    if (slot < 0) throw std::logic_error("Party creation was asked to go on for a character who is not in the party.");
    return slot;
}

// The character of the skills screen on top of the stack, or null when the top view is another
// kind; the links below then do nothing.
Character* skillsScreenCharacter(UIEngine& engine) {
    auto* skills = dynamic_cast<CharacterSkillsView*>(engine.topView());
    return skills ? skills->character : nullptr;
}

}  // namespace

std::string partyCreationHeaderTitle(const PartyData& party, int member) {
    // Member 2 of a full party gives the numbers 3 and kPartySlotCount; a party of one always
    // shows 1 as its size.
    const int size = party.isSingleCharacterParty() ? 1 : kPartySlotCount;
    return formatText(getStringTable().get(kCreationHeaderText), {member + 1, size});
}

void setPartyCreationHeader(UIView& view, const PartyData& party, int member) {
    if (auto* header = view.findComponentAs<UIMenuHeader>("MenuHeader"))
        header->setTitle(partyCreationHeaderTitle(party, member));
}

void replaceTopView(UIEngine& engine, std::unique_ptr<UIView> next) {
    // Assigning drops a replacement that was already waiting.
    engine.state->replacementView = std::move(next);
}

void startNextPartyMember(UIEngine& engine, Character& member) {
    PartyData& party = getParty();
    const int slot = memberSlot(party, member);
    // With membersEnd 8, slot 7 gives 8 >= 8 and the story follows; slot 3 goes on to the race
    // screen of slot 4.
    if (slot + 1 >= party.membersEnd())
        replaceTopView(engine, makeShowStoryView(engine));
    else
        replaceTopView(engine, makeChooseRaceView(engine, party, slot + 1));
}

void restartPartyMember(UIEngine& engine, Character& member) {
    PartyData& party = getParty();
    // The race and class steps overwrite all they set, so the record is not cleared.
    replaceTopView(engine, makeChooseRaceView(engine, party, memberSlot(party, member)));
}

void askAbandonPartyCreation(UIEngine& engine) {
    // The box's callback runs later, when the player answers, so it keeps the engine by pointer; a
    // no answer does nothing more.
    UIEngine* e = &engine;
    engine.pushView(std::make_unique<ConfirmationBox>(engine, getStringTable().get(kAbandonCreationQuestion),
                                                      [e](bool yes) {
                                                          if (yes) abandonPartyCreation(*e);
                                                      }));
}

void abandonPartyCreation(UIEngine& engine) {
    // Only the engine state's flags change here; no screen closes during this call.
    engine.state->quitRequested = true;
    engine.state->closeAllOnQuit = true;
    engine.state->exitCode = kPartyCreationAbandoned;
}

void installPartyCreationLinks() {
    CharacterSkillsView::Links& links = CharacterSkillsView::links();
    links.openStats = [](UIEngine& engine, Character& member, bool creation) {
        replaceTopView(engine, makeCharacterStatsView(engine, member, creation ? 1 : 0));
    };
    // Both links act on the top view's character, so they must run while the skills screen is on
    // top.
    links.startNextPartyMember = [](UIEngine& engine) {
        if (Character* member = skillsScreenCharacter(engine)) startNextPartyMember(engine, *member);
    };
    links.restartPartyMember = [](UIEngine& engine) {
        if (Character* member = skillsScreenCharacter(engine)) restartPartyMember(engine, *member);
    };
    links.askAbandonPartyCreation = [](UIEngine& engine) { askAbandonPartyCreation(engine); };
}

}  // namespace drav
