#pragma once
// The world of the running game: the current level, the containers that hold what
// the dead left behind, and the shops' stock; the party's place in it; and the
// passing of game time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "rpg/Item.h"
#include "world/Level.h"

namespace drav {

class Character;

// The inside of a container item: a heap of items kept by the world under an id.
struct Container {
    std::int32_t id = 0;
    std::vector<Item> items;
    std::string name;
};

// What a shop has for sale.
struct ShopStock {
    std::vector<Item> items;
    std::vector<std::unique_ptr<Character>> mercenaries;

    ShopStock();
    ~ShopStock();
    ShopStock(ShopStock&&) noexcept;
    ShopStock& operator=(ShopStock&&) noexcept;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    std::unique_ptr<Level> level;  // null until a level is entered
    std::map<std::int32_t, Container> containers;
    std::map<std::int32_t, ShopStock> stock;  // by shop id
    std::int32_t turnsToPass = 0;  // game turns actions have asked for

    // A new empty container under the smallest id from 1 up that is free.
    Container& createContainer();
    // The container with that id, or null.
    Container* findContainer(std::int32_t id);
    // Fills every shop's stock. The world reads no shop definitions yet, so there
    // is no shop to fill and the stock stays as it is.
    void restockAllShops();
};

// The world of the running game, created on first use; from then on items find
// the names and contents of container items in its containers.
World& getWorld();
// Deletes the world (a new game creates the next on first use).
void deleteWorld();
// Whether a world exists (does not make one).
bool hasWorld();

// The party's cell on the current level and that level's id.
extern IntVector2 partyCell;
extern std::int32_t currentLevelId;

// Marks as identified every item lying on the current level and in the backpacks
// of the party's active members whose kind the party knows.
void identifyKnownItems();

// The game's one-line message buffer, shown by the exploration screen.
std::string& messageBuffer();
// Appends the text and one blank to the message buffer.
void showMessage(const std::string& text);
// Hands the buffer's text over (to the exploration screen's message line) and
// empties it.
std::string flushMessageBuffer();

// Game time passes: the party's clock moves on by the seconds; with the party, each
// active member and then each hired character has its upkeep for that time.
// (Shops, ground items, the daily and yearly updates and the level script's clock
// come with the world's own rules of time.)
void advanceTime(std::uint32_t seconds, bool withParty);

}  // namespace drav
