#pragma once
// Layer: rules. Passage by ship between the four harbours, and the end of the game.
// A voyage pays the fare, lands the party on the destination's pier and lets the
// days at sea pass (the crew feeds the party on board). The end of the game shows
// the closing screen, lets a day of rest pass that heals everyone, opens the
// single-character mode for the next game and puts the party at the final place.
// The screens these need are reached through services the screens install.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Geometry.h"

namespace drav {

// The harbour levels.
inline constexpr std::int32_t kHarbourBuglurji = 4;
inline constexpr std::int32_t kHarbourDukhada = 30;
inline constexpr std::int32_t kHarbourAnhsirk = 31;
inline constexpr std::int32_t kHarbourGlomwon = 34;

// The level the end of the game leads to, and the party's cell there.
inline constexpr std::int32_t kGameClearLevel = 107;
inline constexpr IntVector2 kGameClearCell{26, 38};
// Party flag that remembers the climate of the last landing (32 tropics, 33 cool).
inline constexpr std::int32_t kClimateFlag = 56;

inline constexpr const char* kNotEnoughMoneyText = "You don't have enough money!";
// A harbour master met away from the four harbours has no ship to offer.
inline constexpr const char* kNoShipHereText = "No ship puts in here: the ships sail from the harbour of Buglurji.";

// Whether the level is one of the four harbours.
bool isHarbourLevel(std::int32_t level);

// The fare in gold from one level to another; 0 for any pair that is not two
// harbours. Not symmetric.
std::int32_t travelPrice(std::int32_t fromLevel, std::int32_t toLevel);

// One destination of the passage screen: its name, its spot on the map picture
// (two corners in the picture's pixels) and its harbour level.
struct TravelDestination {
    const char* name;
    IntVector2 firstCorner;
    IntVector2 secondCorner;
    std::int32_t level;
};
inline constexpr std::array<TravelDestination, 4> travelDestinations{{
    {"Dukhada at Ralos Isle", {257, 98}, {330, 120}, kHarbourDukhada},
    {"Buglurji at Dravimoor Isle", {451, 141}, {521, 164}, kHarbourBuglurji},
    {"Fort Glomwon at Dravimoor Isle", {588, 301}, {664, 322}, kHarbourGlomwon},
    {"Anhsirk Town at Anhsirk Isle", {923, 567}, {990, 591}, kHarbourAnhsirk},
}};

// Sails to the destination level: refused with a message when the party cannot pay
// the fare; otherwise pays, lands and lets the voyage's hours pass. A level change
// that fails is reported on the message line and leaves the party (and its gold)
// where it was.
void travelByShip(std::int32_t destination);

// Opens the passage screen (the harbour master's travel answer). Away from a
// harbour the player is told where the ships sail from instead.
void openTravelView();

// The end of the game: closing screen, a day of rest, single-character mode on,
// the party moved to the final place.
void runGameClear();

struct ShipTravelServices {
    // Pushes the passage screen.
    std::function<void()> openTravelView;
    // Pushes the closing screen of a cleared game.
    std::function<void()> openGameClearView;
    // A message the player must read.
    std::function<void(const std::string& text)> showMessage;
};
// The services of the screens; empty until the exploration screen installs them.
ShipTravelServices& shipTravelServices();

}  // namespace drav
