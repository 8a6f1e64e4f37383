/*
 * Turns the shops file's JSON text into a map of shop definitions keyed by id, saves and loads
 * shop stock and container records, makes mercenaries, prices trades, decides what a shop buys,
 * hires mercenaries and opens the shop screens. openShop looks the id up in the world's parsed
 * shops and stock, then hands off to the hiring or trading screen through shopScreenServices,
 * whose callbacks must be installed first or only a note goes to stderr. Each record reader builds
 * into locals and assigns only at the end, so a SaveRecordError leaves the object as it was.
 */
#include "world/Shops.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <istream>
#include <ostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/BinIO.h"
#include "core/Crc32.h"
#include "core/JsonRead.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "rpg/SaveRecords.h"
#include "world/NpcNames.h"
#include "world/World.h"

namespace drav {

namespace {

using json = nlohmann::ordered_json;

// A list key may hold one value instead of an array.
std::vector<json> asList(const json& value) {
    // Any non-array value, including null, becomes a one-element list, so a single string and a
    // one-string array read the same.
    if (value.is_array()) return std::vector<json>(value.begin(), value.end());
    return {value};
}

// Required keys throw runtime_error naming `where`; optional keys that are absent keep the
// ShopDefinition defaults. The id goes out through `id` because it keys the map rather than living
// in the definition. A value of the wrong kind makes get<> throw json::exception, which the caller
// rewraps with `where`.
ShopDefinition readShop(const json& entry, const std::string& where, std::int32_t& id) {
    if (!entry.is_object()) throw std::runtime_error(where + ": a shop must be an object");
    auto required = [&](const char* key) -> const json& {
        const auto it = entry.find(key);
        if (it == entry.end()) throw std::runtime_error(where + ": the key \"" + key + "\" is missing");
        return *it;
    };
    ShopDefinition d;
    d.maxItems = required("MaxItems").get<std::int32_t>();
    id = required("Id").get<std::int32_t>();
    d.buyPriceMultiplier = required("BuyPriceMultiplier").get<double>();
    d.sellPriceMultiplier = required("SellPriceMultiplier").get<double>();
    if (entry.contains("P")) d.p = entry["P"].get<float>();
    // The sub-object is handed to ItemGenerationDef::fromJson as its dumped text reparsed by
    // drav::parseJson, not as this ordered_json value.
    d.itemGeneration = ItemGenerationDef::fromJson(drav::parseJson(required("ItemGenerationDef").dump()), where);
    if (entry.contains("BuysItemsOfType")) {
        for (const json& name : asList(entry["BuysItemsOfType"])) {
            const std::string text = name.get<std::string>();
            if (text == "Any") {
                // "Any" inserts every type from 0 to 255, so the type test in shopWillBuy passes
                // for every base type in that range; other names listed beside it only add
                // duplicates to the set.
                for (std::int32_t t = 0; t <= 255; ++t) d.buysItemsOfType.insert(t);
            } else {
                d.buysItemsOfType.insert(itemTypeByName(text));
            }
        }
    }
    if (entry.contains("RequiresTagToBuy"))
        for (const json& tag : asList(entry["RequiresTagToBuy"]))
            d.requiresTagToBuy.insert(crc32OfString(tag.get<std::string>()));
    if (entry.contains("RequiresRaceToBuy"))
        for (const json& race : asList(entry["RequiresRaceToBuy"]))
            d.requiresRaceToBuy.insert(crc32OfString(race.get<std::string>()));
    if (entry.contains("SpecialItems")) {
        for (const json& special : asList(entry["SpecialItems"])) {
            if (!special.is_object()) throw std::runtime_error(where + ": a special item must be an object");
            // Rarity and Name are pushed together, so the two vectors stay the same length and
            // index i pairs them; at() throws json::out_of_range for a missing key.
            d.specialItemRarities.push_back(special.at("Rarity").get<double>());
            d.specialItemNames.push_back(special.at("Name").get<std::string>());
        }
    }
    if (entry.contains("MercenaryDealer")) d.mercenaryDealer = entry["MercenaryDealer"].get<bool>();
    if (entry.contains("MercenaryGoodness")) d.mercenaryGoodness = entry["MercenaryGoodness"].get<float>();
    if (entry.contains("MinSellPrice")) d.minSellPrice = entry["MinSellPrice"].get<std::int32_t>();
    if (entry.contains("ItemGenerationRate")) d.itemGenerationRate = entry["ItemGenerationRate"].get<float>();
    return d;
}

}  // namespace

ShopDefinitions parseShopDefinitions(const std::string& jsonText, const std::string& fileName) {
    using json = nlohmann::ordered_json;  // shops with the same id: the later in the file wins
    json root;
    try {
        // The one reader that needs the file's order keeps its own parser.
        root = json::parse(jsonText);
    } catch (const json::exception& e) {
        // A syntax error gets the file name in front of the parser's message.
        throw std::runtime_error(fileName + ": " + e.what());
    }
    ShopDefinitions shops;
    if (!root.is_object()) throw std::runtime_error(fileName + ": the file must hold an object");
    const auto keepers = root.find("Shopkeepers");
    // A file without "Shopkeepers" has no shops, which is not an error.
    if (keepers == root.end()) return shops;
    if (!keepers->is_object() && !keepers->is_array())
        throw std::runtime_error(fileName + ": \"Shopkeepers\" must be an object or an array");
    int index = 0;
    // One loop serves objects and arrays; key() is called only for an object, and the index counts
    // entries either way for the label.
    for (auto it = keepers->begin(); it != keepers->end(); ++it, ++index) {
        const std::string where =
            fileName + ": shop " + (keepers->is_object() ? "\"" + it.key() + "\"" : "#" + std::to_string(index));
        std::int32_t id = 0;
        try {
            ShopDefinition d = readShop(*it, where, id);
            // A later shop with an id already in the map replaces the earlier one.
            shops[id] = std::move(d);
        } catch (const json::exception& e) {
            // Only json::exception is rewrapped; readShop's own runtime_error already names the
            // shop and passes through unchanged.
            throw std::runtime_error(where + ": " + e.what());
        }
    }
    return shops;
}

// ---------------------------------------------------------------------------

ShopStock::ShopStock() = default;
// The special members are defaulted here rather than in the header, because destroying a
// unique_ptr<Character> needs the complete Character type, which the header only declares.
ShopStock::~ShopStock() = default;
ShopStock::ShopStock(ShopStock&&) noexcept = default;
ShopStock& ShopStock::operator=(ShopStock&&) noexcept = default;

namespace {

// Writers always emit these versions; ShopStock::read also accepts version 1.
constexpr std::int32_t kShopStockRecordVersion = 2;
constexpr std::int32_t kContainerRecordVersion = 1;

[[noreturn]] void corrupt(const std::string& what) { throw SaveRecordError("Corrupt save game file: " + what); }

// Rejects a negative count or one above `limit` before anything is allocated for it.
std::int32_t readCount(std::istream& in, std::int32_t limit, const char* what) {
    std::int32_t n = 0;
    if (!binio::readInt32(in, n)) corrupt(std::string("the file ends inside ") + what);
    if (n < 0 || n > limit) corrupt(std::string("impossible count of ") + what + " (" + std::to_string(n) + ")");
    return n;
}

// Refuses a count above the limit the reader enforces, so every record written can be read back.
void writeCount(std::ostream& out, std::size_t n, std::int32_t limit, const char* what) {
    if (n > static_cast<std::size_t>(limit)) throw SaveRecordError(std::string("Too many ") + what + " to save");
    binio::writeInt32(out, static_cast<std::int32_t>(n));
}

// Items are read one by one, so a damaged count in a short file fails at the end of
// the file rather than allocating for the count.
std::vector<Item> readItems(std::istream& in, const char* what) {
    const std::int32_t n = readCount(in, kMaxSavedBackpackItems, what);
    std::vector<Item> items;
    for (std::int32_t i = 0; i < n; ++i) {
        Item item;
        item.read(in);
        // Checked after each item, so a truncated item list fails on the item where the file ends.
        if (!in) corrupt(std::string("the file ends inside ") + what);
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace

void ShopStock::write(std::ostream& out) const {
    binio::writeInt32(out, kShopStockRecordVersion);
    writeCount(out, items.size(), kMaxSavedBackpackItems, "shop items");
    for (const Item& item : items) item.write(out);
    std::size_t mercs = 0;
    // Only non-null mercenaries are counted and written, so the count matches the records; a list
    // of A, null, B writes a count of 2.
    for (const auto& m : mercenaries) mercs += m ? 1 : 0;
    writeCount(out, mercs, kMaxSavedHiredCharacters, "mercenaries");
    for (const auto& m : mercenaries)
        if (m) m->write(out);
}

std::istream& ShopStock::read(std::istream& in) {
    std::int32_t version = 0;
    if (!binio::readInt32(in, version)) corrupt("the file ends inside a shop's stock");
    // Any version other than 1 or 2 is refused before the stock is touched.
    if (version != 1 && version != 2) corrupt("unknown shop stock version " + std::to_string(version));
    std::vector<Item> newItems = readItems(in, "a shop's items");
    std::vector<std::unique_ptr<Character>> newMercenaries;
    // Version 1 has no mercenary part, so reading it leaves the stock with no mercenaries.
    if (version >= 2) {
        const std::int32_t n = readCount(in, kMaxSavedHiredCharacters, "a shop's mercenaries");
        for (std::int32_t i = 0; i < n; ++i) {
            auto c = std::make_unique<Character>();
            c->read(in);
            if (!in) corrupt("the file ends inside a shop's mercenaries");
            newMercenaries.push_back(std::move(c));
        }
    }
    // Both members are replaced only after the whole record has been read.
    items = std::move(newItems);
    mercenaries = std::move(newMercenaries);
    return in;
}

void Container::write(std::ostream& out) const {
    binio::writeInt32(out, kContainerRecordVersion);
    binio::writeInt32(out, id);
    // The name is checked against the same limit Container::read passes to readString, so a saved
    // name can always be loaded.
    if (name.size() > kMaxSavedStringLength) throw SaveRecordError("A container's name is too long to save");
    binio::writeString(out, name);
    writeCount(out, items.size(), kMaxSavedBackpackItems, "container items");
    for (const Item& item : items) item.write(out);
}

std::istream& Container::read(std::istream& in) {
    std::int32_t version = 0;
    std::int32_t storedId = 0;
    std::string newName;
    // The record version has only ever been 1; it is not needed to read the record.
    if (!binio::readInt32(in, version) || !binio::readInt32(in, storedId) ||
        !binio::readString(in, newName, kMaxSavedStringLength))
        corrupt("the file ends inside a container or a container's name is too long");
    std::vector<Item> newItems = readItems(in, "a container's items");
    // Id, name and items are assigned only once every read has succeeded.
    id = storedId;
    name = std::move(newName);
    items = std::move(newItems);
    return in;
}

// ---------------------------------------------------------------------------

std::unique_ptr<Character> makeMercenary() {
    // The call is made for its effect only, before creatureTypes is scanned.
    CreatureDatabase::instance();
    std::vector<std::uint32_t> entities;
    for (const CreatureType& type : creatureTypes)
        if (std::string(type.name) == kMercenaryTemplateName) entities.push_back(type.entityId);
    if (entities.empty()) return nullptr;
    // With three templates and rand() returning 7, index 7 % 3 = 1 is taken.
    const std::uint32_t entity = entities[static_cast<std::size_t>(std::rand()) % entities.size()];
    auto mercenary = std::make_unique<Character>(*getNpcDatabase().definition(entity));
    // The same generated name goes into name, text1 and text2.
    const std::string name = randomNpcName(0) + " the mercenary";
    mercenary->name = name;
    mercenary->text1 = name;
    mercenary->text2 = name;
    return mercenary;
}

// ---------------------------------------------------------------------------

std::int32_t tradePrice(std::int32_t base, std::int32_t tradingSkill, bool buying) {
    // t is the distance from skill 100 in steps of 50. At skill 150 (t = 1) buying costs b·(2/2+1)
    // = 2b and selling pays b·(0.5·0.8+0.2) = 0.6b; at skill 50 (t = −1) buying costs 4b and
    // selling pays b·(0.2−0.5·0.2) = 0.1b. As skill grows both factors tend toward 1; as it falls,
    // buying grows without bound and selling tends toward 0.
    const double t = (static_cast<double>(tradingSkill) - 100.0) / 50.0;
    const double b = base;
    double x = 0.0;
    // The two branches of each factor meet at skill 100 (t = 0).
    if (buying)
        x = t + 1.0 <= 1.0 ? b * (3.0 - t) : b * (2.0 / (t + 1.0) + 1.0);
    else
        x = t + 1.0 <= 1.0 ? b * (0.2 - (1.0 - 1.0 / (1.0 - t)) * 0.2) : b * ((1.0 - 1.0 / (t + 1.0)) * 0.8 + 0.2);
    // A price beyond what a purse can hold stays at the largest one (never wraps).
    if (!(x < 2147483647.0)) return std::numeric_limits<std::int32_t>::max();
    // The floor of 1 applies before truncation; selling something worth 3 at skill 100 gives 0.6,
    // which becomes 1.
    return static_cast<std::int32_t>(std::max(1.0, x));
}

std::int32_t tradePrice(std::int32_t base, const Character& member, bool buying) {
    return tradePrice(base, member.skillValue(kSkillTrading), buying);
}

// The tests run in order: empty item, race, base item found, type, then tags; the first failing
// one refuses.
bool shopWillBuy(const Item& item, const ShopDefinition& shop) {
    if (item.empty()) return false;
    // An empty race set means the shop takes items of any race.
    if (!shop.requiresRaceToBuy.empty() && shop.requiresRaceToBuy.count(item.descriptor.race) == 0) return false;
    const BaseItem* base = ItemDatabase::instance().baseById(item.descriptor.baseId);
    if (!base) return false;
    if (shop.buysItemsOfType.count(base->ItemType) == 0) return false;
    // With no tags named, the type test alone decides; otherwise any one of the base item's tags
    // found in the set is enough.
    if (shop.requiresTagToBuy.empty()) return true;
    for (std::uint32_t tag : base->Tags)
        if (shop.requiresTagToBuy.count(tag) != 0) return true;
    return false;
}

bool shopAccepts(std::int32_t shopId, const Item& item) {
    const ShopDefinitions& shops = getWorld().shops;
    const auto it = shops.find(shopId);
    if (it == shops.end()) return false;
    // The minimum is compared with the item's value; with a minimum of 50, an item worth 49 is
    // refused.
    if (item.value() < it->second.minSellPrice) return false;
    return shopWillBuy(item, it->second);
}

// Scans every slot below membersEnd and skips members whose deadOrAbsent is non-zero. The strict
// comparison keeps the first of equal skills, and the null test takes the first living member even
// when its skill is not above 0.
Character& tradingMemberFor(PartyData& party, bool chooseBestTrader) {
    const std::int32_t end = party.membersEnd();
    if (chooseBestTrader) {
        Character* best = nullptr;
        std::int32_t bestSkill = 0;
        for (std::int32_t s = 0; s < end; ++s) {
            Character& c = party.member(s);
            if (c.deadOrAbsent != 0) continue;
            const std::int32_t skill = c.skillValue(kSkillTrading);
            if (!best || skill > bestSkill) {
                best = &c;
                bestSkill = skill;
            }
        }
        if (best) return *best;
    }
    const std::int32_t active = party.members->activeMember;
    // An active index outside 0..end−1, for example −1, falls back to slot 0.
    return party.member(active >= 0 && active < end ? active : 0);
}

std::int32_t mercenaryWage(const Character& mercenary) {
    // Shown and charged as the single-precision value cut to whole coins.
    const float w = static_cast<float>(mercenary.propertyValue(kMercenaryWageProperty));
    // Zero, negative and NaN wages all give 0.
    if (!(w > 0.0f)) return 0;
    // 2147483520 is the largest float below 2^31; a wage at or above it becomes the largest int32
    // instead of overflowing the conversion.
    if (!(w < 2147483520.0f)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(w);
}

std::int32_t mercenaryHiringFee(const Character& mercenary) {
    // Computed in float like the wage; a wage of 25 gives a fee of 150.
    const float fee = static_cast<float>(mercenaryWage(mercenary)) * 6.0f;
    if (!(fee < 2147483520.0f)) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(fee);
}

std::int32_t maxHiredCharacters() { return kMaxSavedHiredCharacters; }

HireResult hireMercenary(ShopStock& stock, std::size_t index, PartyData& party) {
    // All three refusals are checked before anything changes, so a refused hire leaves the stock
    // and the party as they were.
    if (index >= stock.mercenaries.size() || !stock.mercenaries[index]) return HireResult::NoMercenary;
    Character& mercenary = *stock.mercenaries[index];
    const std::int32_t fee = mercenaryHiringFee(mercenary);
    if (party.money < fee) return HireResult::CannotPay;
    auto& hired = party.hiredCharacters();
    if (static_cast<std::int32_t>(hired.size()) >= maxHiredCharacters()) return HireResult::PartyFull;

    // A reset deadOrAbsent makes the mercenary count as living, for example in tradingMemberFor.
    mercenary.deadOrAbsent = 0;
    party.money -= fee;
    // What it wears stays its own: cursed, and for good.
    for (Item& item : mercenary.inventory.equipment) {
        if (item.empty()) continue;
        ItemDescriptor d = item.descriptor;
        d.cursed = 1;
        item.setDescriptor(d);
        item.status[1] |= 1u;
    }
    // Wages are counted from the party's time at hiring.
    mercenary.setVariableUInt(kMercenaryLastPaymentProperty, party.time);
    hired.push_back(std::move(stock.mercenaries[index]));
    // Erasing the slot left empty by the move shifts every later mercenary down one index.
    stock.mercenaries.erase(stock.mercenaries.begin() + static_cast<std::ptrdiff_t>(index));
    return HireResult::Hired;
}

ShopScreenServices& shopScreenServices() {
    // One shared instance that stays empty until the screens install their callbacks.
    static ShopScreenServices services;
    return services;
}

void openShop(CreatureGroup& group, std::uint32_t shopId, std::int32_t flag) {
    const auto id = static_cast<std::int32_t>(shopId);
    World& world = getWorld();
    const auto def = world.shops.find(id);
    ShopScreenServices& screens = shopScreenServices();
    // A mercenary dealer never opens the trading screen, even when no hiring screen is installed.
    if (def != world.shops.end() && def->second.mercenaryDealer) {
        if (screens.openHiring)
            screens.openHiring(group, world.stock[id]);
        else
            std::fprintf(stderr, "Shop %d: the hiring screen is not installed\n", id);
        return;
    }
    // A shop the shops file lacks opens empty: it has nothing to sell and buys nothing.
    if (def == world.shops.end()) std::fprintf(stderr, "Shop %d is not in %s\n", id, kShopsFile);
    if (screens.openTrading)
        screens.openTrading(group, id, tradingMemberFor(getParty(), flag != 0));
    else
        std::fprintf(stderr, "Shop %d: the trading screen is not installed\n", id);
}

}  // namespace drav
