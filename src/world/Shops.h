#pragma once
// Shops: their definitions from "Configs/Shops.json", what they have in stock (items
// or mercenaries for hire), and the containers that hold what the dead leave behind.
#include <cstdint>
#include <functional>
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
class PartyData;

// The price of a thing worth `base` for a member with this effective Trading skill,
// buying or selling. Skill 100 buys at three times and sells at a fifth of the value;
// more skill brings both factors toward 1, less moves them apart. Never below 1.
std::int32_t tradePrice(std::int32_t base, std::int32_t tradingSkill, bool buying);
std::int32_t tradePrice(std::int32_t base, const Character& member, bool buying);

// Whether the shop buys the item by its rules: the item's race when the shop names
// races, the base item's type, and one of the base item's tags when the shop names tags.
bool shopWillBuy(const Item& item, const ShopDefinition& shop);
// The world's shop of that id buys the item: it is worth at least the shop's
// minimum and the shop's rules take it. An unknown shop buys nothing.
bool shopAccepts(std::int32_t shopId, const Item& item);

// The member whose Trading sets the prices: with `chooseBestTrader`, the living member
// of the active slots with the highest Trading (the first of equals); else, or when
// nobody lives, the active member (slot 0 when none is active).
Character& tradingMemberFor(PartyData& party, bool chooseBestTrader);

// A mercenary's daily wage as the game shows and charges it (whole coins), and the
// fee that hires it: six days' wages.
std::int32_t mercenaryWage(const Character& mercenary);
std::int32_t mercenaryHiringFee(const Character& mercenary);
// The game time of a hired character's last payment (read by the wage collection).
inline constexpr std::uint32_t kMercenaryLastPaymentProperty = 0x55989FC3u;
// The party keeps at most this many hired characters (a save holds no more).
std::int32_t maxHiredCharacters();

enum class HireResult { NoMercenary, CannotPay, PartyFull, Hired };
// Hires the stock's mercenary at that index: the party pays the fee, the mercenary's
// worn items become cursed for good (the party can neither take them off nor lift the
// curse), its wages count from now, and it moves from the stock to the end of the
// party's hired characters. Anything but Hired leaves everything as it was.
HireResult hireMercenary(ShopStock& stock, std::size_t index, PartyData& party);

// How the rules open the shop screens; the screens install these at start-up.
struct ShopScreenServices {
    // The trading page of the shop, with the member whose skill sets the prices.
    std::function<void(CreatureGroup& keeper, std::int32_t shopId, Character& tradingMember)> openTrading;
    // The hiring screen over a mercenary dealer's stock.
    std::function<void(CreatureGroup& dealer, ShopStock& stock)> openHiring;
};
ShopScreenServices& shopScreenServices();

// Opens the hiring screen when the shop is a mercenary dealer, otherwise the
// trading screen of the shop with that id; a non-zero flag lets the party's best
// trader bargain.
void openShop(CreatureGroup& group, std::uint32_t shopId, std::int32_t flag);

}  // namespace drav
