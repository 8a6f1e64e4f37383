#pragma once
// Layer: rules. Shops reached from conversations: the trading screen, or the hiring
// screen of a mercenary dealer.
#include <cstdint>

namespace drav {

class CreatureGroup;

// Opens the hiring screen when the group is a mercenary dealer, otherwise the
// trading screen of the shop with that id.
void openShop(CreatureGroup& group, std::uint32_t shopId, std::int32_t flag);

}  // namespace drav
