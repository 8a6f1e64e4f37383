#pragma once
// The world of the running game: the current level, the shops with their stock, the
// containers that hold what the dead left behind, the script host level scripts run
// in, and the pending world actions with the game turns they cost; the party's place
// in it.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "rpg/Item.h"
#include "world/GameTime.h"
#include "world/Level.h"
#include "world/Shops.h"
#include "world/WorldAction.h"

namespace drav {

class Character;

namespace lua {
class State;
}

// The world's changing state besides its containers; saved with the world.
struct WorldRuntime {
    std::int32_t turnsToPass = 0;       // game turns actions asked for that have not passed
    std::uint32_t secondsSinceTick = 0;  // game seconds since the last shop tick
    std::map<std::int32_t, ShopStock> stock;  // by shop id
    std::vector<std::unique_ptr<WorldAction>> actions;  // a stack: the last is the top
};

// Magic number and version of the world section of a save.
inline constexpr std::int32_t kWorldSectionMagic = 0x00E212DA;
inline constexpr std::int32_t kWorldSectionVersion = 3;

class World {
public:
    // Reads the shop definitions from the game's packs (a pack without the shops file
    // has no shops; a malformed file throws std::runtime_error naming it) and makes
    // the script host. No shop is stocked yet.
    World();
    // The same with shop definitions given (tests, tools).
    explicit World(ShopDefinitions shopDefinitions);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Members in the order they are made; they go in the opposite order.
    std::unique_ptr<Level> level;  // null until a level is entered
    ShopDefinitions shops;
    std::map<std::int32_t, Container> containers;
    std::unique_ptr<WorldRuntime> runtime;
    // The runtime's counters under the names the rest of the game uses.
    std::int32_t& turnsToPass;
    std::map<std::int32_t, ShopStock>& stock;

    // Replaces the shop definitions with those of the game's shops file.
    void loadShops();

    // World actions: the stack of pending ones.
    void pushAction(std::unique_ptr<WorldAction> action);
    std::unique_ptr<WorldAction> popAction();  // null when there is none
    // One world turn: pops and executes the newest action, lets the turns it asked for
    // pass, then the next older one, and so on. The run stops at once when the game is
    // being left or no active member is alive; an action popped by then is deleted
    // without running and older ones stay on the stack.
    void runActions();
    // What one game turn does; the party's step rules install theirs. Until then a
    // turn is six game seconds with the party.
    static void setGameTurn(std::function<void()> turn);
    static void passGameTurn();

    // Shops.
    // Restocking for elapsed game time: for each shop, a Poisson number of new entries
    // with mean seconds / ItemGenerationRate, or without a rate one entry with the
    // chance 1 - (1 - P)^(seconds / 2).
    void tick(std::uint32_t seconds);
    // One new mercenary or item for a shop; nothing for an unknown shop or one whose
    // stock size is 0. A full stock has a random entry replaced.
    void addMercenary(std::int32_t shopId);
    void addShopItem(std::int32_t shopId);
    // Empties the shop and fills it anew (an unknown id gets an empty definition).
    void restockShop(std::int32_t shopId);
    // Fills every shop (without emptying first); for a new game's fresh world.
    void restockAllShops();

    // Containers.
    // A new empty container under the smallest id from 1 up that is free.
    Container& createContainer();
    // The container with that id, or null.
    Container* findContainer(std::int32_t id);

    // The Lua host level scripts are loaded into.
    std::shared_ptr<lua::State> scriptHost() const { return scriptHost_; }

    // The world section of a save: magic, version 3, the stock of every shop in id
    // order, then the containers in id order.
    void writeSave(std::ostream& out) const;
    // Reads a world section. A stream that does not start with the magic has no world
    // section: it is put back and nothing changes. Throws SaveRecordError for a damaged
    // section; the world is then left exactly as it was.
    void readSave(std::istream& in);

private:
    std::shared_ptr<lua::State> scriptHost_;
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

}  // namespace drav
