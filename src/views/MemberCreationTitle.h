#pragma once
// The title every screen of making a party member shows: which member of how many.
#include <cstdint>
#include <string>

#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Party.h"

namespace drav {

// The creation header's text (two integers: the member's number, the party's size).
inline constexpr std::uint32_t kMemberCreationTitleText = 0x830BE00Eu;

// The creation header with the member's number (index + 1) and the party's size
// (1 for a party of one, else 8).
inline std::string memberCreationTitle(const PartyData& party, std::int32_t memberIndex) {
    const int size = party.isSingleCharacterParty() ? 1 : kPartySlotCount;
    return formatText(getStringTable().get(kMemberCreationTitleText), {memberIndex + 1, size});
}

}  // namespace drav
