#pragma once
// Shops: their definitions from "Configs/Shops.json", what they have in stock (items
// or mercenaries for hire), and the containers that hold what the dead leave behind.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "rpg/Item.h"
#include "rpg/ItemGenerationDef.h"

namespace drav {

class Character;

inline constexpr const char* kShopsFile = "Configs/Shops.json";
// The creature name that marks the creature types mercenaries are made from.
inline constexpr const char* kMercenaryTemplateName = "Mercenary Template";
// The character property holding a mercenary's daily wage (read by the hiring screen).
inline constexpr std::uint32_t kMercenaryWageProperty = 0x9D6D19F2u;
// The restock chance per two game seconds when a shop gives no generation rate: the
// single-precision value with the bits 0x38100D9B.
inline constexpr float kDefaultShopRestockChance = 3.4344946e-05f;

struct ShopDefinition {
    std::int32_t maxItems = 0;  // stock size: restocking fills up to it, then replaces
    std::set<std::int32_t> buysItemsOfType;
    std::set<std::uint32_t> requiresTagToBuy;   // CRC-32 of each tag text
    std::set<std::uint32_t> requiresRaceToBuy;  // CRC-32 of each race name
    double buyPriceMultiplier = 1.0;
    double sellPriceMultiplier = 1.0;
    float p = kDefaultShopRestockChance;
    float itemGenerationRate = 0.0f;  // mean game seconds per new entry; not positive: use p
    ItemGenerationDef itemGeneration;
    std::vector<std::string> specialItemNames;
    std::vector<double> specialItemRarities;  // one per name
    bool mercenaryDealer = false;
    float mercenaryGoodness = 1.0f;
    std::int32_t minSellPrice = 0;
};

using ShopDefinitions = std::map<std::int32_t, ShopDefinition>;

// Reads the text of a shops file. "Shopkeepers" may be an object (its values are the
// shops) or an array; without it there are no shops. A later shop with the same "Id"
// replaces the earlier one. A list key may hold a single value. Throws
// std::runtime_error naming the file and the shop for a syntax error, a missing
// required key ("Id", "MaxItems", "BuyPriceMultiplier", "SellPriceMultiplier",
// "ItemGenerationDef") or a value of the wrong kind.
ShopDefinitions parseShopDefinitions(const std::string& jsonText, const std::string& fileName = kShopsFile);

// What a shop has for sale; a shop holds one of the two kinds, by its definition.
struct ShopStock {
    std::vector<Item> items;
    std::vector<std::unique_ptr<Character>> mercenaries;

    ShopStock();
    ~ShopStock();
    ShopStock(ShopStock&&) noexcept;
    ShopStock& operator=(ShopStock&&) noexcept;

    // The save record: int32 version (2), int32 item count, the item records, int32
    // mercenary count, the character records.
    void write(std::ostream& out) const;
    // Reads a record of version 1 (items only; no mercenaries) or 2. Throws
    // SaveRecordError for anything else and leaves the stock as it was.
    std::istream& read(std::istream& in);
};

// The inside of a container item: a heap of items kept by the world under an id.
struct Container {
    std::int32_t id = 0;
    std::vector<Item> items;
    std::string name;

    // The save record: int32 version (1), int32 id, string name, int32 item count, the
    // item records.
    void write(std::ostream& out) const;
    // Throws SaveRecordError for a damaged record and leaves the container as it was.
    std::istream& read(std::istream& in);
};

// A new mercenary: a copy of the entity of a creature type named "Mercenary Template"
// (one drawn with rand() when there are several), named "<male name> the mercenary".
// Null when the creature table has no such type, so that a mercenary dealer in a
// world without mercenaries stays empty instead of failing.
std::unique_ptr<Character> makeMercenary();

class CreatureGroup;

// Opens the hiring screen when the group is a mercenary dealer, otherwise the
// trading screen of the shop with that id.
void openShop(CreatureGroup& group, std::uint32_t shopId, std::int32_t flag);

}  // namespace drav
