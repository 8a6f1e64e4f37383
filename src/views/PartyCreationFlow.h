#pragma once
// What the screens of party creation share besides making each other: the title of
// their header, and the skills screen's links into the line of screens.
#include <string>

namespace drav {

class PartyData;
class UIView;

// The header title of a member's creation screens: the member's number (slot + 1)
// and the size of the party (8, or 1 for a party of one).
std::string partyCreationHeaderTitle(const PartyData& party, int member);
// Puts that title on the view's "MenuHeader" (nothing when it has none).
void setPartyCreationHeader(UIView& view, const PartyData& party, int member);

// Points the skills screen's links at the party-creation line (the statistics
// screen, the next member, this member again, the abandon question). Safe to call
// more than once.
void installPartyCreationLinks();

}  // namespace drav
