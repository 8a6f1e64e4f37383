#include "world/Shops.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/BinIO.h"
#include "core/Crc32.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/SaveRecords.h"
#include "world/NpcNames.h"

namespace drav {

namespace {

using json = nlohmann::ordered_json;

// A list key may hold one value instead of an array.
std::vector<json> asList(const json& value) {
    if (value.is_array()) return std::vector<json>(value.begin(), value.end());
    return {value};
}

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
    d.itemGeneration = ItemGenerationDef::fromJson(nlohmann::json::parse(required("ItemGenerationDef").dump()), where);
    if (entry.contains("BuysItemsOfType")) {
        for (const json& name : asList(entry["BuysItemsOfType"])) {
            const std::string text = name.get<std::string>();
            if (text == "Any") {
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
        root = json::parse(jsonText);
    } catch (const json::exception& e) {
        throw std::runtime_error(fileName + ": " + e.what());
    }
    ShopDefinitions shops;
    if (!root.is_object()) throw std::runtime_error(fileName + ": the file must hold an object");
    const auto keepers = root.find("Shopkeepers");
    if (keepers == root.end()) return shops;
    if (!keepers->is_object() && !keepers->is_array())
        throw std::runtime_error(fileName + ": \"Shopkeepers\" must be an object or an array");
    int index = 0;
    for (auto it = keepers->begin(); it != keepers->end(); ++it, ++index) {
        const std::string where =
            fileName + ": shop " + (keepers->is_object() ? "\"" + it.key() + "\"" : "#" + std::to_string(index));
        std::int32_t id = 0;
        try {
            ShopDefinition d = readShop(*it, where, id);
            shops[id] = std::move(d);
        } catch (const json::exception& e) {
            throw std::runtime_error(where + ": " + e.what());
        }
    }
    return shops;
}

// ---------------------------------------------------------------------------

ShopStock::ShopStock() = default;
ShopStock::~ShopStock() = default;
ShopStock::ShopStock(ShopStock&&) noexcept = default;
ShopStock& ShopStock::operator=(ShopStock&&) noexcept = default;

namespace {

constexpr std::int32_t kShopStockRecordVersion = 2;
constexpr std::int32_t kContainerRecordVersion = 1;

[[noreturn]] void corrupt(const std::string& what) { throw SaveRecordError("Corrupt save game file: " + what); }

std::int32_t readCount(std::istream& in, std::int32_t limit, const char* what) {
    std::int32_t n = 0;
    if (!binio::readInt32(in, n)) corrupt(std::string("the file ends inside ") + what);
    if (n < 0 || n > limit) corrupt(std::string("impossible count of ") + what + " (" + std::to_string(n) + ")");
    return n;
}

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
    for (const auto& m : mercenaries) mercs += m ? 1 : 0;
    writeCount(out, mercs, kMaxSavedHiredCharacters, "mercenaries");
    for (const auto& m : mercenaries)
        if (m) m->write(out);
}

std::istream& ShopStock::read(std::istream& in) {
    std::int32_t version = 0;
    if (!binio::readInt32(in, version)) corrupt("the file ends inside a shop's stock");
    if (version != 1 && version != 2) corrupt("unknown shop stock version " + std::to_string(version));
    std::vector<Item> newItems = readItems(in, "a shop's items");
    std::vector<std::unique_ptr<Character>> newMercenaries;
    if (version >= 2) {
        const std::int32_t n = readCount(in, kMaxSavedHiredCharacters, "a shop's mercenaries");
        for (std::int32_t i = 0; i < n; ++i) {
            auto c = std::make_unique<Character>();
            c->read(in);
            if (!in) corrupt("the file ends inside a shop's mercenaries");
            newMercenaries.push_back(std::move(c));
        }
    }
    items = std::move(newItems);
    mercenaries = std::move(newMercenaries);
    return in;
}

void Container::write(std::ostream& out) const {
    binio::writeInt32(out, kContainerRecordVersion);
    binio::writeInt32(out, id);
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
    id = storedId;
    name = std::move(newName);
    items = std::move(newItems);
    return in;
}

// ---------------------------------------------------------------------------

std::unique_ptr<Character> makeMercenary() {
    CreatureDatabase::instance();
    std::vector<std::uint32_t> entities;
    for (const CreatureType& type : creatureTypes)
        if (std::string(type.name) == kMercenaryTemplateName) entities.push_back(type.entityId);
    if (entities.empty()) return nullptr;
    const std::uint32_t entity = entities[static_cast<std::size_t>(std::rand()) % entities.size()];
    auto mercenary = std::make_unique<Character>(*getNpcDatabase().definition(entity));
    const std::string name = randomNpcName(0) + " the mercenary";
    mercenary->name = name;
    mercenary->text1 = name;
    mercenary->text2 = name;
    return mercenary;
}

// Until trading exists a shop says so instead of opening.
void openShop(CreatureGroup& /*group*/, std::uint32_t shopId, std::int32_t /*flag*/) {
    std::fprintf(stderr, "Shop %08x: trading is not in this build\n", unsigned(shopId));
}

}  // namespace drav
