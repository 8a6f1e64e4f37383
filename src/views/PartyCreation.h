#pragma once
// Party creation: a line of screens, each replacing the one before it on the
// engine's stack, that asks for the party's name and then, member by member, for
// race, class, attributes, name, portrait and starting skills (the statistics
// screen on the way), and ends with the story. Each screen makes the next through
// the functions below, so no screen needs to know how the others are built.
#include <cstdint>
#include <memory>

namespace drav {

class Character;
class PartyData;
class UIEngine;
class UIView;

// What the engine's loop answers when the player abandons party creation.
inline constexpr std::int32_t kPartyCreationAbandoned = -3;

// The screens of the line.
std::unique_ptr<UIView> makeChoosePartyNameView(UIEngine& engine, PartyData& party);
std::unique_ptr<UIView> makeChooseRaceView(UIEngine& engine, PartyData& party, int member);
std::unique_ptr<UIView> makeChooseClassView(UIEngine& engine, PartyData& party, int member);
std::unique_ptr<UIView> makeRandomAttribsView(UIEngine& engine, PartyData& party, int member);
std::unique_ptr<UIView> makeChooseCharacterNameView(UIEngine& engine, bool creation, PartyData& party, int member);
std::unique_ptr<UIView> makeChoosePlayerCharacterImageView(UIEngine& engine, PartyData& party, int member,
                                                           bool creation);
// kind 0 viewing, 1 party creation.
std::unique_ptr<UIView> makeCharacterStatsView(UIEngine& engine, Character& member, std::int32_t kind);
std::unique_ptr<UIView> makeShowStoryView(UIEngine& engine);

// The next screen takes the top place at the end of the frame (a replacement
// already waiting is dropped).
void replaceTopView(UIEngine& engine, std::unique_ptr<UIView> next);

// The member is finished: the race screen of the next member, or the story after
// the last one.
void startNextPartyMember(UIEngine& engine, Character& member);
// The member begins again at the race screen.
void restartPartyMember(UIEngine& engine, Character& member);
// Asks whether to abandon party creation; yes abandons.
void askAbandonPartyCreation(UIEngine& engine);
// Ends the engine's loop with kPartyCreationAbandoned, closing every screen.
void abandonPartyCreation(UIEngine& engine);

}  // namespace drav
