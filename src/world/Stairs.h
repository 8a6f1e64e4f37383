#pragma once
// Leaving a level by its stairs or by walking off the map: the groups that follow the
// party are taken aside, the level changes (keeping the left level's state), the
// party is put on the right cell of the new level and the followers around it.
#include <array>
#include <cstdint>
#include <functional>

#include "world/Level.h"

namespace drav {

struct LevelExit;

// Arrival cells.
inline constexpr std::int32_t kStairsDownBlock = 55;
inline constexpr std::int32_t kStairsUpBlock = 56;
inline constexpr std::int16_t kStairsDownTag = 5;
inline constexpr std::int16_t kStairsUpTag = 6;
inline constexpr std::int32_t kDescentMarkerBlock = 234;
inline constexpr std::int32_t kAscentMarkerBlock = 235;

// The groups kept aside during a level change.
struct FollowingGroups {
    static constexpr std::size_t kCapacity = 10;
    std::array<CreatureGroup, kCapacity> groups;
    std::int32_t count = 0;
};
extern FollowingGroups followingGroups;

// The exploration screen's stairs commands. Should the level change fail
// (LevelChangeError), the party, its followers and the level stay as they were.
void descendStairs();
void ascendStairs();
// The party walks off the map into the exit (after the player agreed, or at once when
// the exit asks nothing).
void takeLevelExit(const LevelExit& exit);

// A script takes the party to a level: the followers next to it come along, the
// level changes (keeping the left level's state), the party stands on the cell (or
// the nearest free one, see keepPartyOnFreeCell), sees around it, the message log is
// emptied and the followers are placed. Should the level change fail
// (LevelChangeError), the party, its followers and the level stay as they were.
void goToLevel(std::int32_t levelId, IntVector2 cell);

// The party moves on the current level: to the last stairs-down (stairs-up) cell in
// row order other than its own cell, or to the first descent (ascent) marker. Nothing
// changes when the level has none.
void placeOnStairsDown();
void placeOnStairsUp();
void placeOnDescentMarker();
void placeOnAscentMarker();

// Takes the followers next to the party (on the overland map every follower) off the
// level into followingGroups; at most its capacity come along, the rest stay.
void collectFollowingGroups();
// Puts each kept group on the first of the party's eight neighbours (north first,
// then clockwise) it may enter; a group with no free neighbour is lost.
void placeFollowingGroups();

// The exploration screen's way to redraw its map after the party took a level exit.
void setMapRefresh(std::function<void()> refresh);
// Runs that redraw (nothing when no exploration screen installed one).
void refreshExplorationMap();

// Whether a cell is a stairs cell of the kind (markers never are).
bool isStairsDownCell(std::int32_t block);
bool isStairsUpCell(std::int32_t block);

}  // namespace drav
