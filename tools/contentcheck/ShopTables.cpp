// The shops: Configs/Shops.json is read by the game's own loader; on top of that the
// check finds what the loader forgives silently: item type and race names that name
// nothing (they become type 0 or an id no race has), special items the item table
// lacks, generation rules no item can meet, a mercenary dealer without a mercenary
// template, and shopkeepers whose "ShopId" has no shop.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "ContentCheck.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"
#include "rpg/ItemType.h"
#include "rpg/NpcDatabase.h"
#include "world/Shops.h"

namespace contentcheck {

namespace {

using nlohmann::json;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::vector<json> asList(const json& value) {
    if (value.is_array()) return std::vector<json>(value.begin(), value.end());
    return {value};
}

// Every "ShopId" the entity files give, with the entity that gives it.
std::map<int, std::string> shopkeeperIds(const drav::Datapack& pack) {
    std::map<int, std::string> ids;
    const json index = drav::parseJson(pack.readText(drav::kEntityIndexFile));
    std::set<std::string> files;
    for (const auto& [id, file] : index.at("Index").items()) files.insert(file.get<std::string>());
    for (const std::string& file : files) {
        const std::string path = std::string(drav::kEntityFolder) + file + ".json";
        if (!pack.contains(path)) continue;  // the entity check reports it
        const json root = drav::parseJson(pack.readText(path));
        const json* list = root.is_array() ? &root : (root.contains("NPC") ? &root["NPC"] : nullptr);
        if (!list) continue;
        for (const json& entity : *list) {
            if (!entity.is_object() || !entity.contains("Properties")) continue;
            const json& props = entity["Properties"];
            if (props.is_object() && props.contains("ShopId") && props["ShopId"].is_number_integer())
                ids[props["ShopId"].get<int>()] = entity.value("Id", std::string("?"));
        }
    }
    return ids;
}

}  // namespace

void checkShopTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    const std::string file = drav::kShopsFile;
    if (!pack.contains(file)) {
        faults.push_back({file, "", "", "the shops file is missing"});
        return;
    }
    drav::ShopDefinitions shops;
    try {
        shops = drav::parseShopDefinitions(pack.readText(file), file);
    } catch (const std::exception& e) {
        faults.push_back({file, "", "", e.what()});
        return;
    }

    std::set<std::string> baseNames;
    for (const auto& b : drav::ItemDatabase::instance().baseItems()) baseNames.insert(lower(b.Name));
    // A shop's races are those of the item tables ("Elven", "Dwarven"): what it compares
    // is the race an item was made by, not the race of whoever sells it.
    std::set<std::string> races;
    for (const auto& r : drav::ItemDatabase::instance().races()) races.insert(r.Name);

    // Names the loader turns into numbers without complaint, checked on the text.
    const json root = drav::parseJson(pack.readText(file));
    const json& keepers = root.at("Shopkeepers");
    for (auto it = keepers.begin(); it != keepers.end(); ++it) {
        const json& shop = *it;
        const std::string id = "shop " + std::to_string(shop.value("Id", 0));
        if (shop.contains("BuysItemsOfType"))
            for (const json& name : asList(shop["BuysItemsOfType"]))
                if (name != "Any" && !drav::isItemTypeName(name.get<std::string>()))
                    faults.push_back({file, "BuysItemsOfType", id, "\"" + name.get<std::string>() + "\" is no item type"});
        if (shop.contains("ItemGenerationDef") && shop["ItemGenerationDef"].contains("ItemTypes"))
            for (const json& t : asList(shop["ItemGenerationDef"]["ItemTypes"]))
                if (t.is_object() && !drav::isItemTypeName(t.value("ItemType", std::string("?"))))
                    faults.push_back({file, "ItemTypes", id, "\"" + t.value("ItemType", std::string("?")) + "\" is no item type"});
        if (shop.contains("RequiresRaceToBuy"))
            for (const json& race : asList(shop["RequiresRaceToBuy"]))
                if (!races.count(race.get<std::string>()))
                    faults.push_back({file, "RequiresRaceToBuy", id, "\"" + race.get<std::string>() + "\" is no item race"});
    }

    bool anyDealer = false;
    for (const auto& [shopId, shop] : shops) {
        const std::string id = "shop " + std::to_string(shopId);
        if (shop.maxItems <= 0) faults.push_back({file, "MaxItems", id, "a shop needs room for at least one entry"});
        for (const std::string& name : shop.specialItemNames)
            if (!baseNames.count(lower(name)))
                faults.push_back({file, "SpecialItems", id, "\"" + name + "\" names no item"});
        if (shop.mercenaryDealer) {
            anyDealer = true;
            continue;
        }
        try {
            for (int i = 0; i < 20; ++i) drav::ItemGenerator().generate(shop.itemGeneration);
        } catch (const std::exception& e) {
            faults.push_back({file, "ItemGenerationDef", id, std::string("no item can be made: ") + e.what()});
        }
    }

    if (anyDealer) {
        drav::CreatureDatabase::instance();
        bool found = false;
        for (const auto& type : drav::creatureTypes) found = found || std::string(type.name) == drav::kMercenaryTemplateName;
        if (!found)
            faults.push_back({file, "MercenaryDealer", "", std::string("a mercenary dealer needs a creature named \"") +
                                                               drav::kMercenaryTemplateName + "\""});
        else if (!drav::makeMercenary())
            faults.push_back({file, "MercenaryDealer", "", "no mercenary can be made"});
    }

    try {
        for (const auto& [shopId, entity] : shopkeeperIds(pack))
            if (!shops.count(shopId))
                faults.push_back({file, "Id", "shop " + std::to_string(shopId),
                                  "the entity \"" + entity + "\" keeps this shop, but the file does not define it"});
    } catch (const std::exception& e) {
        notes.lines.push_back(file + ": shopkeepers not checked: " + e.what());
    }
}

}  // namespace contentcheck
