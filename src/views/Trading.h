#pragma once
// Trading on the inventory screen's shop page, and what the shop screens share: the
// texts of buying and selling, the shopkeeper's portrait, and the services through
// which the rules open a shop.
#include <cstdint>

#include "render/Sprite.h"

namespace drav {

class CreatureGroup;

namespace tradetext {
inline constexpr std::uint32_t kCursedItem = 0x3D428036u;   // offered for sale
inline constexpr std::uint32_t kNotBought = 0x99C6600Eu;    // the shop does not buy it
inline constexpr std::uint32_t kYesOption = 0xBA02AABCu;
inline constexpr std::uint32_t kNoOption = 0x38A0A409u;
inline constexpr std::uint32_t kAllOption = 0xF4FDEEC8u;
}  // namespace tradetext

// The portrait of the entity of the group's first creature (an empty sprite when the
// group or the entity has none).
SpriteDef shopkeeperPortrait(const CreatureGroup& group);

// Installs the services through which the rules open the trading page and the
// mercenary hiring screen on the game's interface engine.
void installShopScreenServices();

}  // namespace drav
