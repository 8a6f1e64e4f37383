#pragma once
// The item generator: random items for shops, loot, arenas, starting kits and
// scripts. A caller describes what it wants in an ItemGenerationDef; the generator
// draws a base item and its adjectives from the item tables until the combination
// fits the definition. Scrolls, potions, books, wands, arrows and bolts have
// generators of their own. Unique items come at most once per game.
//
// A second entry point evaluates an item expression of Scripts/ItemGenerator.lua
// (class kits, entity inventories, level spawn lists) in a script host that the
// generator creates the first time it needs one.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerationDef.h"

namespace drav {

class Random;

namespace lua {
class ScriptEnvironment;
}

// The unique items generated in one game, by base item id. The party owns the set of
// its game (it is saved with the party and starts empty in a new game); it installs it
// with setGeneratedUniqueItems when the game starts. Until then a process-wide set
// stands in.
class GeneratedUniqueItems {
public:
    bool contains(std::uint32_t baseId) const { return ids_.count(baseId) != 0; }
    void add(std::uint32_t baseId) { ids_.insert(baseId); }
    void clear() { ids_.clear(); }
    const std::set<std::uint32_t>& ids() const { return ids_; }
    // For loading a saved game.
    void assign(std::set<std::uint32_t> ids) { ids_ = std::move(ids); }

private:
    std::set<std::uint32_t> ids_;
};

// The set of the running game; the stand-in when no game has installed its own.
GeneratedUniqueItems& generatedUniqueItems();
// Makes the given set the running game's (null returns to the stand-in). The caller
// keeps ownership and uninstalls it before destroying it.
void setGeneratedUniqueItems(GeneratedUniqueItems* uniques);

// A definition that no item can ever fit: the message names the definition and why.
class ItemGenerationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The generator's script file.
inline constexpr const char* kItemGeneratorScript = "Scripts/ItemGenerator.lua";

class ItemGenerator {
public:
    using SpecialGenerator = std::function<Item(const ItemGenerationDef&, GeneratedUniqueItems&)>;

    // How many combinations the adjective loop tries before it gives up. The goodness
    // bounds widen as it goes (the lower by one every 100 tries while above 0, the
    // upper by one every 200), so any definition the tables can satisfy is met long
    // before; one they cannot (tags no base item carries, goodness out of reach)
    // ends with ItemGenerationError instead of a hang.
    static constexpr int kMaxTries = 20000;

    // A generator over the process-wide item tables, recording uniques in the running
    // game's set (or in the given one).
    ItemGenerator();
    explicit ItemGenerator(GeneratedUniqueItems& uniques);
    ~ItemGenerator();
    ItemGenerator(const ItemGenerator&) = delete;
    ItemGenerator& operator=(const ItemGenerator&) = delete;

    // One item for the definition. Without item types (and without a fixed base) any
    // type of "SupportedItemTypes" that has something to make is as likely as any
    // other. Throws ItemGenerationError for a definition no item can fit (a base item
    // of another type, required tags no candidate carries, goodness out of reach,
    // ...), std::runtime_error for bad item tables.
    Item generate(const ItemGenerationDef& definition);

    // The item an expression of the generator script gives, e.g.
    // "randomItem({minGoodness = 0, maxGoodness = 5})". Throws lua::Error when the
    // script or the expression fails or gives no item view.
    Item generateFromExpression(const std::string& expression);
    // The environment of Scripts/ItemGenerator.lua, loaded on the first call.
    lua::ScriptEnvironment& luaState();

    // The steps of generate, open for tests and for callers that need one of them.
    //
    // Now and then an item is much better than asked for: with a chance of 2 in 100
    // the upper goodness bound becomes bound x 2 + 2, again for every further such roll.
    static std::int32_t goodnessSurprise(Random& r, std::int32_t maxGoodness);
    Item generateUnique(ItemGenerationDef definition);
    bool accepts(const ItemDescriptor& d, const ItemGenerationDef& definition) const;
    // Each returns a CRC-32 id (a bonus value for pickBonus), or 0 when nothing fits.
    std::uint32_t pickBaseItem(Random& r, const ItemGenerationDef& definition, std::int32_t type) const;
    std::int32_t pickBonus(Random& r) const;
    std::uint32_t pickMaterial(Random& r, std::int32_t type, std::uint32_t baseId) const;
    std::uint32_t pickPreAttribute(Random& r, std::int32_t type) const;
    std::uint32_t pickPostAttribute(Random& r, std::int32_t type, std::uint32_t baseId) const;
    // An item race chosen evenly with the definition's second sequence of draws; none
    // when the tables have no races.
    const ItemRace* pickRandomRace(const ItemGenerationDef& definition) const;

    const ItemDatabase& database() const { return db_; }
    GeneratedUniqueItems& uniques() const { return *uniques_; }

private:
    struct LuaHolder;

    Item generateRandom(ItemGenerationDef& def);
    Item adjectiveLoop(ItemGenerationDef& def, std::int32_t type);

    const ItemDatabase& db_;
    GeneratedUniqueItems* uniques_;
    std::map<std::int32_t, SpecialGenerator> special_;
    std::unique_ptr<LuaHolder> lua_;
};

// The special generators of scrolls, potions, books, wands, arrows and bolts. Their
// level window comes from the definition's goodness bounds.
Item generateScroll(const ItemGenerationDef& definition, GeneratedUniqueItems& uniques);
Item generatePotion(const ItemGenerationDef& definition, GeneratedUniqueItems& uniques);
Item generateBook(const ItemGenerationDef& definition, GeneratedUniqueItems& uniques);
Item generateWand(const ItemGenerationDef& definition, GeneratedUniqueItems& uniques);
Item generateArrows(const ItemGenerationDef& definition, GeneratedUniqueItems& uniques);
Item generateBolts(const ItemGenerationDef& definition, GeneratedUniqueItems& uniques);

// One draw of the definition's second sequence: auxRng when set (0 to 32767), else the
// C library's rand().
std::int32_t auxDraw(const ItemGenerationDef& definition);

// The entries the generator needs by role and the generation tables it reads that
// the tables lack or hold in a form that cannot work.
std::vector<ItemDataFault> checkItemGeneratorContent(const ItemDatabase& db);

}  // namespace drav
