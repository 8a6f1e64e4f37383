/*
 * Checks the item tables and the item generator script. checkItemTables loads the item database
 * from the packs, collecting its load faults, and adds the faults of three content checks. It
 * turns each of them into a Fault, then runs checkPictures and checkGeneratorScript against the
 * same database and ends with a note of the table sizes. checkPictures reads each sprite sheet at
 * most once through a cache. checkGeneratorScript loads the Lua script in a new host and reads its
 * type tables.
 */
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "ContentCheck.h"
#include "bindings/PartyBindings.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"
#include "rpg/ItemQueries.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"

namespace contentcheck {

namespace {

// Every sprite named "<sheet>/<frame>" must be a frame of its generated sheet. A sheet
// that is not in the packs yet is noted, not counted as a fault.
void checkPictures(const drav::Datapack& pack, const drav::ItemDatabase& db, std::vector<Fault>& faults,
                   Notes& notes) {
    // Caches each sheet's frame names the first time a sprite names that sheet. missingSheets
    // records sheets absent from the packs, so their sprites are skipped and not reported.
    std::map<std::string, std::set<std::string>> sheets;  // sheet -> frames
    std::set<std::string> missingSheets;
    // Splits "Weapons/sword" into sheet "Weapons" and frame "sword", which must be a top-level key
    // of GeneratedSpriteSheets/Weapons.json. A name without a slash is taken whole as the sheet,
    // with an empty frame. The result is true for any sprite whose sheet is missing.
    auto frameExists = [&](const std::string& sprite) -> bool {
        const auto slash = sprite.find('/');
        const std::string sheet = sprite.substr(0, slash);
        const std::string frame = slash == std::string::npos ? std::string() : sprite.substr(slash + 1);
        auto it = sheets.find(sheet);
        if (it == sheets.end()) {
            const std::string path = "GeneratedSpriteSheets/" + sheet + ".json";
            std::set<std::string> frames;
            if (pack.contains(path)) {
                try {
                    const auto root = drav::parseJson(pack.readText(path));
                    for (auto f = root.begin(); root.is_object() && f != root.end(); ++f) frames.insert(f.key());
                } catch (const std::exception& e) {
                    // A sheet that cannot be parsed is a fault under its own path. It is still
                    // cached with no frames, so every sprite that names it fails as well.
                    faults.push_back({path, "", "", std::string("not valid JSON: ") + e.what()});
                }
            } else {
                missingSheets.insert(sheet);
            }
            // The sheet is cached whether it was read, damaged or missing, so the packs are
            // searched and read once per sheet.
            it = sheets.emplace(sheet, std::move(frames)).first;
        }
        return missingSheets.count(sheet) || it->second.count(frame);
    };
    // Base items with an empty sprite name have no picture to check.
    for (const auto& b : db.baseItems()) {
        if (!b.Graphics.spriteName.empty() && !frameExists(b.Graphics.spriteName))
            faults.push_back({drav::ItemDatabase::kItemsFile, "Graphics", "\"" + b.Name + "\"",
                              "the sprite \"" + b.Graphics.spriteName + "\" is not a frame of its sheet"});
    }
    // Only post-attributes that override the graphics with a non-empty sprite name are checked.
    for (const auto& p : db.postAttributes()) {
        if (p.hasOverrideGraphics && !p.OverrideGraphics.spriteName.empty() &&
            !frameExists(p.OverrideGraphics.spriteName))
            faults.push_back({drav::ItemDatabase::kItemGenFile, "OverrideGraphics", "\"" + p.Name + "\"",
                              "the sprite \"" + p.OverrideGraphics.spriteName + "\" is not a frame of its sheet"});
    }
    // Each missing sheet gives one note, however many sprites name it.
    for (const auto& sheet : missingSheets)
        notes.lines.push_back("the sprite sheet \"" + sheet + "\" is not in the packs yet; its frames are not checked");
}

// Scripts/ItemGenerator.lua must load, define randomItem, and name in its type tables
// only item types the generator can make from these tables.
void checkGeneratorScript(const drav::ItemDatabase& db, std::vector<Fault>& faults) {
    const std::string file = drav::kItemGeneratorScript;
    drav::lua::installPartyBindings();
    // Any exception, whether from creating the host, loading the script or walking its tables,
    // becomes one fault carrying only the script path and the message.
    try {
        auto host = drav::lua::newHost();
        drav::lua::ScriptEnvironment env(file, host);
        if (!env.hasFunction("randomItem")) faults.push_back({file, "randomItem", "", "the function is missing"});
        // Checks one table that should map item type names to numeric weights. A value that is not
        // a table gives a single fault. Each bad pair in the table gives its own fault, and the
        // walk goes on with the next pair.
        auto checkTypes = [&](const drav::lua::Object& table, const std::string& key) {
            if (table.type() != LUA_TTABLE) {
                faults.push_back({file, key, "", "must be a table of item type names and weights"});
                return;
            }
            table.as<drav::lua::Table>().forEach([&](drav::lua::Object name, drav::lua::Object weight) {
                const auto text = name.tryAs<std::string>();
                if (name.type() != LUA_TSTRING || !text || weight.type() != LUA_TNUMBER) {
                    faults.push_back({file, key, "", "must map item type names to weights"});
                    return;
                }
                const std::int32_t type = drav::itemTypeByName(*text);
                // A type counts as makeable if it is one of the six types in this list, or if any
                // non-unique base item has it.
                bool makeable = type == drav::kItemTypeScroll || type == drav::kItemTypePotion ||
                                type == drav::kItemTypeBook || type == drav::kItemTypeWand ||
                                type == drav::kItemTypeArrows || type == drav::kItemTypeBolts;
                for (const auto& b : db.baseItems()) makeable = makeable || (!b.Unique && b.ItemType == type);
                // An unknown or empty name is reported as such, even if the makeability test
                // happened to pass for the type number it maps to.
                if (!drav::isItemTypeName(*text) || text->empty())
                    faults.push_back({file, key, "\"" + *text + "\"", "is not an item type"});
                else if (!makeable)
                    faults.push_back({file, key, "\"" + *text + "\"", "no base item of this type can be generated"});
            });
        };
        checkTypes(env.get("defaultItemTypeDistribution"), "defaultItemTypeDistribution");
        // shopItemTypes is optional. If it is a table, each of its values is checked as a type
        // table under "shopItemTypes.<kind>", with "?" for a kind that is not a string.
        const auto shops = env.get("shopItemTypes");
        if (shops.type() == LUA_TTABLE) {
            shops.as<drav::lua::Table>().forEach([&](drav::lua::Object kind, drav::lua::Object types) {
                const auto name = kind.tryAs<std::string>();
                checkTypes(types, "shopItemTypes." + name.value_or("?"));
            });
        }
    } catch (const std::exception& e) {
        faults.push_back({file, "", "", e.what()});
    }
}

}  // namespace

void checkItemTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    std::vector<drav::ItemDataFault> found;
    // The database constructor appends its load faults to found through the pointer, so loading
    // goes on past faults and the content checks below still run.
    drav::ItemDatabase db(pack, &found);
    // Each content check returns its own list, which is appended after the load faults in a fixed
    // order: database, queries, generator.
    for (const auto& more : {db.checkContent(), drav::checkItemQueryContent(db), drav::checkItemGeneratorContent(db)})
        found.insert(found.end(), more.begin(), more.end());
    for (const auto& f : found) faults.push_back({f.file, f.key, f.id, f.message});
    checkPictures(pack, db, faults, notes);
    checkGeneratorScript(db, faults);
    // The counts are of what was loaded, including entries that gave faults above.
    notes.lines.push_back("item tables: " + std::to_string(db.baseItems().size()) + " base items, " +
                          std::to_string(db.materials().size()) + " materials, " +
                          std::to_string(db.preAttributes().size()) + " pre-attributes, " +
                          std::to_string(db.postAttributes().size()) + " post-attributes, " +
                          std::to_string(db.races().size()) + " item races");
}

}  // namespace contentcheck
