#include "world/ShipTravel.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "core/Config.h"
#include "core/Random.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "world/GameTime.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/Stairs.h"
#include "world/World.h"

namespace drav {

namespace {

// Fares between the harbours, rows the harbour sailed from, columns the harbour
// sailed to, both in the order 4, 30, 31, 34. Anhsirk's captains charge more for
// the long beat back against the trade wind.
constexpr std::int32_t kHarbours[4] = {kHarbourBuglurji, kHarbourDukhada, kHarbourAnhsirk, kHarbourGlomwon};
constexpr std::int32_t kFares[4][4] = {
    {0, 800, 1200, 200},
    {800, 0, 2000, 900},
    {1300, 2000, 0, 1200},
    {200, 800, 1200, 0},
};

int harbourIndex(std::int32_t level) {
    for (int i = 0; i < 4; ++i)
        if (kHarbours[i] == level) return i;
    return -1;
}

struct Arrival {
    std::int32_t level;
    IntVector2 cell;
    std::int32_t climate;
    const char* message;
};
constexpr Arrival kArrivals[] = {
    {kHarbourAnhsirk, {40, 25}, 32, "You can feel the everlasting heat of the tropics!"},
    {kHarbourDukhada, {21, 32}, 33, "Oh! It isn't too warm here!"},
    {kHarbourBuglurji, {38, 21}, 0, nullptr},
    {kHarbourGlomwon, {45, 15}, 0, nullptr},
};

// One voyage step lasts 50 to 70 minutes.
constexpr std::int32_t kVoyageStepBase = 3000;
constexpr std::int32_t kVoyageStepSpread = 1201;

bool isMember(const Character& c) { return c.name != kEmptySlotName; }

// After the party was put on its cell of the level it arrived on: off any blocked
// cell, looking around it, and the exploration map drawn anew.
void settleOnArrival() {
    keepPartyOnFreeCell();
    if (hasWorld())
        if (Level* level = getWorld().level.get()) level->updateFieldOfView(partyCell);
    refreshExplorationMap();
}

}  // namespace

ShipTravelServices& shipTravelServices() {
    static ShipTravelServices services;
    return services;
}

bool isHarbourLevel(std::int32_t level) { return harbourIndex(level) >= 0; }

std::int32_t travelPrice(std::int32_t fromLevel, std::int32_t toLevel) {
    const int from = harbourIndex(fromLevel), to = harbourIndex(toLevel);
    return from < 0 || to < 0 ? 0 : kFares[from][to];
}

void travelByShip(std::int32_t destination) {
    PartyData& party = getParty();
    const std::int32_t fare = travelPrice(currentLevelId, destination);
    const std::int32_t steps = fare * 24 / 400;
    if (party.money < fare) {
        showMessage(kNotEnoughMoneyText);
        return;
    }

    // The level change comes first so that a harbour that cannot be loaded costs
    // nothing and leaves the party on its pier.
    const IntVector2 oldCell = partyCell;
    const Arrival* arrival = nullptr;
    for (const Arrival& a : kArrivals)
        if (a.level == destination) arrival = &a;
    // The landing cell is the party's while the destination loads (its script may
    // ask), but it is recorded only for the destination: the harbour left keeps the
    // cell the party stood on there.
    if (arrival) partyCell = arrival->cell;
    refreshExplorationMap();
    try {
        changeLevel(destination, true);
    } catch (const std::exception& e) {
        partyCell = oldCell;
        showMessage(e.what());
        return;
    }
    party.money -= fare;
    if (arrival) {
        party.setFlag(kClimateFlag, arrival->climate);
        if (arrival->message) showMessage(arrival->message);
        party.setPartyPosition(arrival->cell);
    }
    settleOnArrival();

    for (std::int32_t step = 0; step < steps; ++step) {
        for (int slot = 0; slot < party.membersEnd(); ++slot) {
            Character& c = party.member(slot);
            if (isMember(c)) c.food = c.maxFood;
        }
        const std::int32_t draw = sharedRandom().uniformInt(0, 16777215);
        advanceTime(std::uint32_t(draw % kVoyageStepSpread + kVoyageStepBase), true);
    }
}

void openTravelView() {
    if (!isHarbourLevel(currentLevelId)) {
        if (auto& message = shipTravelServices().showMessage) message(kNoShipHereText);
        return;
    }
    if (auto& open = shipTravelServices().openTravelView) open();
}

void runGameClear() {
    if (auto& open = shipTravelServices().openGameClearView) open();

    PartyData& party = getParty();
    for (int hour = 0; hour < 24; ++hour) {
        for (int slot = 0; slot < party.membersEnd(); ++slot) {
            Character& c = party.member(slot);
            if (!isMember(c)) continue;
            const std::int64_t maximum = c.maxHitPoints();
            // A member without hit points to have keeps its stored fraction (nothing to
            // divide by); it is still revived and fed.
            if (maximum > 0) {
                const std::int64_t value = std::min<std::int64_t>(maximum, std::int64_t{c.hitPoints()} + 100000);
                c.hitPointFraction = std::uint16_t(value * 65535 / maximum);
            }
            c.deadOrAbsent = 0;
            c.food = c.maxFood;
        }
        advanceTime(3600, true);
    }

    config().enableSingleCharacterMode = true;
    std::string error;
    if (!config().save(Config::path(), &error)) std::cerr << "Settings not saved: " << error << '\n';

    try {
        changeLevel(kGameClearLevel, true);
    } catch (const std::exception& e) {
        // The game is won all the same; the party stays where it stood.
        std::cerr << e.what() << '\n';
        showMessage(e.what());
        return;
    }
    party.setPartyPosition(kGameClearCell);
    settleOnArrival();
}

}  // namespace drav
