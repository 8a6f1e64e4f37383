// The entity table: Configs/EntityDefs/EntityDefs.json and every entity file it names.
// Each file is read by the game's own loader; on top of that the check finds what the
// loader forgives silently: misspelt keys and vocabulary names (they fall back to a
// default), item texts that name no item (they become the fallback item), inventory
// entries that can never yield anything, and pictures, voices, spells and scripts that
// do not exist.
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ContentCheck.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/Vocabulary.h"
#include "rpg/Inventory.h"
#include "rpg/ItemDatabase.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Race.h"
#include "spells/SpellDatabase.h"

namespace contentcheck {

namespace {

using nlohmann::json;

// Every key an entity object may carry. checkEntity reports any other key, case-sensitively, as
// not a key of entity definitions.
const std::set<std::string> kEntityKeys = {
    "Inherit", "Id", "Alignment", "Attributes", "Size", "Inventory", "Spells", "Skills", "BaseResistances",
    "BloodColor", "SpecialPowers", "Properties", "Class", "Race", "DeathVoiceAudioId", "HurtVoiceAudioId", "AI",
    "Level", "Weight", "Graphics", "MapGraphics", "Sprites"};

// Linear search by exact, case-sensitive name. With an empty table every name is reported.
bool inTable(std::span<const drav::VocabEntry> table, const std::string& name) {
    for (const auto& e : table)
        if (e.name == name) return true;
    return false;
}

// Keeps the state shared by one run. The item database and the audio bank ids are loaded once in
// the constructor. file_ and entity_ hold the place currently checked, and fault() stamps them on
// each fault. sprites_ gathers sprite names from the entity texts so that checkSprites can test
// them once every file has been read.
class EntityChecker {
public:
    EntityChecker(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes)
        : pack_(pack), faults_(faults), notes_(notes) {
        // If the item table cannot be loaded, items_ stays null and every item name and base-item
        // check is skipped. The reason is written as a note, not as a fault.
        try {
            items_ = std::make_unique<drav::ItemDatabase>(pack);
        } catch (const std::exception& e) {
            notes_.lines.push_back(std::string(drav::kEntityIndexFile) + ": items not checked: " + e.what());
        }
        try {
            const json root = drav::parseJson(pack.readText("Configs/audio.json"));
            // Voice names are compared by the CRC32 of the audio entry ids. If an entry lacks
            // "id", the banks added before it are kept. If the table cannot be read at all, banks_
            // stays empty and checkEntity skips every voice check.
            for (const auto& e : root.at("audioEntries")) banks_.insert(drav::crc32OfString(e.at("id").get<std::string>()));
        } catch (const std::exception&) {
            // The character tables report an unreadable audio table.
        }
    }

    // Steps run in this order: the index must exist, the races must load, and the entity database
    // is built from the index. Each file named by the index is then text-checked and loaded, each
    // indexed id is resolved, and the sprites are checked last.
    void run() {
        const std::string indexFile = drav::kEntityIndexFile;
        if (!pack_.contains(indexFile)) {
            faults_.push_back({indexFile, "", "", "the entity table is missing"});
            return;
        }
        drav::NpcDatabaseSources sources;
        sources.readFile = [this](const std::string& path) { return pack_.readText(path); };
        // Sprite names are checked against the sheets below, from the files' texts.
        sources.readSprite = [](const drav::SpriteDef& def, const json& value) {
            if (value.is_object() && (!value.contains("X") || !value.contains("Y")))
                throw std::runtime_error("a sprite object needs \"X\" and \"Y\"");
            return def;
        };
        try {
            // sources.races points into races_, which is a member so that it outlives the entity
            // database. An unreadable race file is only a note, but it ends the whole check.
            races_ = std::make_unique<drav::RaceDatabase>(pack_.readText(drav::RaceDatabase::kFileName),
                                                          drav::RaceDatabase::kFileName,
                                                          [](const drav::SpriteDef& def, const json&) { return def; });
            sources.races = races_.get();
        } catch (const std::exception& e) {
            notes_.lines.push_back(indexFile + ": entities not loaded, the races cannot be read: " + e.what());
            return;
        }
        std::unique_ptr<drav::NpcDatabase> db;
        try {
            db = std::make_unique<drav::NpcDatabase>(sources);
        } catch (const std::exception& e) {
            // A throw while building the database comes from the index itself, so it is filed
            // under the index file with key "Index".
            faults_.push_back({indexFile, "Index", "", e.what()});
            return;
        }

        std::set<std::string> bases;
        // The index maps entity ids to file base names, and several ids may share one file. With
        // ids "Orc" and "OrcChief" both in "Monsters", the set holds "Monsters" once, so each file
        // is checked and loaded once, in sorted order.
        for (const auto& [id, base] : db->index()) bases.insert(base);
        for (const auto& base : bases) {
            const std::string path = std::string(drav::kEntityFolder) + base + ".json";
            if (!pack_.contains(path)) {
                faults_.push_back({indexFile, "Index", "\"" + base + "\"", "names a file the packs lack: " + path});
                continue;
            }
            // The text check runs before loadFile, so key and name faults are still reported for a
            // file the loader then rejects.
            checkFileText(path);
            try {
                db->loadFile(base);
            } catch (const std::exception& e) {
                // Only the loader's message is recorded, with file, key and entity left empty.
                faults_.push_back({"", "", "", e.what()});
            }
        }
        // Every id is looked up after all files are loaded. An id whose file failed to load throws
        // here and is skipped. An id its file does not define throws with "is not defined there"
        // and is reported.
        for (const auto& [id, base] : db->index()) {
            try {
                const drav::Character* t = db->definition(id);
                const auto* entry = db->loadedEntry(id);
                // A zero or negative MaxFood both count as missing.
                if (t->maxFood <= 0)
                    faults_.push_back({entry->file, "Race", "entity \"" + entry->idText + "\"",
                                       "the race has no \"MaxFood\", so the entity starves at once"});
            } catch (const std::exception& e) {
                // A file that failed to load was reported above.
                if (std::string(e.what()).find("is not defined there") != std::string::npos)
                    faults_.push_back({"", "", "", e.what()});
            }
        }
        checkSprites();
        // The counts include files that were missing or failed to load.
        notes_.lines.push_back(indexFile + ": " + std::to_string(db->index().size()) + " entities in " +
                               std::to_string(bases.size()) + " files");
    }

private:
    // Keeps the file and entity with each sprite name, because file_ and entity_ have moved on by
    // the time checkSprites runs.
    struct SpriteUse {
        std::string file, entity, name;
    };

    void fault(const std::string& key, const std::string& message) {
        // When entity_ is empty, the fault carries no entity label. This happens for file-level
        // faults and for entities without a string Id.
        faults_.push_back({file_, key, entity_.empty() ? "" : "entity \"" + entity_ + "\"", message});
    }

    void checkFileText(const std::string& path) {
        file_ = path;
        entity_.clear();
        json doc;
        try {
            // A file that does not parse is skipped here, because loadFile on the same file
            // reports it.
            doc = drav::parseJson(pack_.readText(path));
        } catch (const std::exception&) {
            return;  // the loader reports it
        }
        // A root that is not an object, or an "NPC" value that is neither array nor object, is not
        // checked here.
        if (!doc.is_object()) return;
        const auto npc = doc.find("NPC");
        if (npc == doc.end()) {
            fault("NPC", "the file defines no entity");
            return;
        }
        if (!npc->is_array() && !npc->is_object()) return;
        std::set<std::string> ids;
        // If "NPC" is a single object, iterating it yields its member values, so each value that
        // is an object is checked as an entity.
        for (const auto& e : *npc) {
            if (!e.is_object()) continue;
            // An entity without a string Id is still checked, but its faults carry no entity label
            // and it takes no part in the duplicate test.
            entity_ = e.contains("Id") && e["Id"].is_string() ? e["Id"].get<std::string>() : std::string();
            // insert returns false once an id is already in the set, so three "Orc" entries give
            // two faults.
            if (!entity_.empty() && !ids.insert(entity_).second)
                fault("Id", "the file defines the entity twice; the later definition wins");
            checkEntity(e);
        }
        entity_.clear();
    }

    void checkEntity(const json& e) {
        for (const auto& [key, value] : e.items())
            if (!kEntityKeys.count(key)) fault(key, "is not a key of entity definitions");
        // Both keys are still checked for sprite names below.
        if (e.contains("Graphics") && e.contains("Sprites"))
            fault("Sprites", "is ignored, as \"Graphics\" is given too");
        // Only string sprite names are recorded. The object form with X and Y is not matched
        // against sheets.
        auto sprite = [&](const json& v) {
            if (v.is_string()) sprites_.push_back({file_, entity_, v.get<std::string>()});
        };
        for (const char* key : {"Graphics", "MapGraphics"})
            if (const auto v = e.find(key); v != e.end()) sprite(*v);
        if (const auto v = e.find("Sprites"); v != e.end() && v->is_object())
            for (const auto& [name, value] : v->items()) sprite(value);
        // The three alignments are compared case-sensitively.
        if (const auto a = e.find("Alignment"); a != e.end() && a->is_string()) {
            const std::string text = a->get<std::string>();
            if (text != "Lawful" && text != "Neutral" && text != "Evil")
                fault("Alignment", "\"" + text + "\" is none of \"Lawful\", \"Neutral\" and \"Evil\"");
        }
        // Only the attribute names are checked, not their values. The same holds for resistances
        // and skills below.
        if (const auto v = e.find("Attributes"); v != e.end() && v->is_object())
            for (const auto& [name, n] : v->items())
                if (!inTable(drav::attributeTable(), name)) fault("Attributes", "\"" + name + "\" is not an attribute");
        if (const auto v = e.find("BaseResistances"); v != e.end() && v->is_object())
            for (const auto& [name, n] : v->items())
                if (!inTable(drav::resistKindTable(), name))
                    fault("BaseResistances", "\"" + name + "\" is not a resistance");
        checkName(e, "Size", drav::bodySizeTable());
        checkName(e, "Race", drav::raceTable());
        if (const auto v = e.find("Class"); v != e.end() && v->is_string() && !drav::lookupClassNameTable(v->get<std::string>()))
            fault("Class", "\"" + v->get<std::string>() + "\" is not a class; it would count as class 0");
        if (const auto v = e.find("Skills"); v != e.end() && v->is_object())
            for (const auto& [name, n] : v->items())
                if (!drav::lookupSkillNameTable(name)) fault("Skills", "\"" + name + "\" is not a skill; it would set skill 0");
        if (const auto v = e.find("SpecialPowers"); v != e.end() && v->is_array())
            for (const auto& p : *v)
                if (p.is_string() && !inTable(drav::specialPowerTable(), p.get<std::string>()))
                    fault("SpecialPowers", "\"" + p.get<std::string>() + "\" is not a special power");
        if (const auto v = e.find("Spells"); v != e.end() && v->is_array())
            for (const auto& s : *v)
                if (s.is_string() && !drav::SpellDatabase::instance().contains(drav::crc32OfString(s.get<std::string>())))
                    fault("Spells", "\"" + s.get<std::string>() + "\" is not a spell");
        for (const char* key : {"DeathVoiceAudioId", "HurtVoiceAudioId"})
            if (const auto v = e.find(key); v != e.end() && v->is_string() && !banks_.empty() &&
                                            !banks_.count(drav::crc32OfString(v->get<std::string>())))
                fault(key, "\"" + v->get<std::string>() + "\" names no bank of Configs/audio.json");
        // The AI value is used as a pack path exactly as written.
        if (const auto v = e.find("AI"); v != e.end() && v->is_string() && !pack_.contains(v->get<std::string>()))
            fault("AI", "the battle script \"" + v->get<std::string>() + "\" is not in the packs");
        if (const auto v = e.find("Inventory"); v != e.end() && v->is_object()) checkInventory(*v);
    }

    void checkName(const json& e, const char* key, std::span<const drav::VocabEntry> table) {
        const auto v = e.find(key);
        // Shared test for string values that must name an entry of a vocabulary table. Values of
        // other JSON types are ignored.
        if (v != e.end() && v->is_string() && !inTable(table, v->get<std::string>()))
            fault(key, "\"" + v->get<std::string>() + "\" is not a name of its kind; the default would be taken");
    }

    void checkInventory(const json& inventory) {
        for (const auto& [key, value] : inventory.items()) {
            // Each key must be an equipment slot, one of the three ammunition counters, or
            // "Backpack". Only slot values are checked as items here. Counter values are not
            // checked at all, and Backpack items are checked in the loop below.
            const bool slot = drav::equipmentSlotByName(key).has_value();
            if (!slot && key != drav::kArrowsKey && key != drav::kBoltsKey && key != drav::kDartsKey &&
                key != drav::kBackpackKey) {
                fault("Inventory." + key, "is not an equipment slot, a counter or \"Backpack\"");
                continue;
            }
            if (slot) checkItemValue("Inventory." + key, value);
        }
        // A "Backpack" that is not an array is not checked.
        if (const auto b = inventory.find(drav::kBackpackKey); b != inventory.end() && b->is_array())
            for (const auto& item : *b) checkItemValue("Inventory.Backpack", item);
    }

    void checkItemValue(const std::string& key, const json& value) {
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            // A string starting with ':' is a generated entry. Any other string is a name shown
            // identically identified and unidentified. An object is checked only when it has
            // string "Name" and "Unidentified". Other values are ignored.
            if (!text.empty() && text[0] == ':') {
                checkEntry(key, text);
            } else {
                checkItemText(key, text, text);
            }
        } else if (value.is_object() && value.contains("Name") && value["Name"].is_string() &&
                   value.contains("Unidentified") && value["Unidentified"].is_string()) {
            checkItemText(key, value["Name"].get<std::string>(), value["Unidentified"].get<std::string>());
        }
    }

    void checkItemText(const std::string& key, const std::string& name, const std::string& visible) {
        // An empty name is skipped, as is every name when the item table did not load.
        if (!items_ || name.empty()) return;
        try {
            // The flag passed is true when both texts are equal. Any exception from parsing the
            // texts is reported with its message.
            items_->parseTexts(name, visible, name == visible, 0);
        } catch (const std::exception& ex) {
            fault(key, "\"" + name + "\" is not an item: " + ex.what());
        }
    }

    // An inventory entry the game reads: ":NAME(arguments)".
    void checkEntry(const std::string& key, const std::string& entry) {
        const std::string body = entry.substr(1);
        const auto open = body.find('(');
        // An entry of ":" alone has an empty body, so find returns npos and back() is never
        // reached.
        if (open == std::string::npos || body.back() != ')') {
            fault(key, "the entry \"" + entry + "\" is not of the form :FUNCTION(arguments)");
            return;
        }
        const std::string name = body.substr(0, open);
        std::vector<std::string> args;
        // For ":RANDOMITEM(1,5)", body is "RANDOMITEM(1,5)" (15 chars) and open is 10, so inner is
        // substr(11, 3), which is "1,5".
        const std::string inner = body.substr(open + 1, body.size() - open - 2);
        // Splits on every comma without trimming, so spaces stay in the arguments. An empty "()"
        // yields one empty argument.
        for (std::size_t start = 0;;) {
            const auto comma = inner.find(',', start);
            args.push_back(inner.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        auto quoted = [](const std::string& a) {
            // The quote must be the very first and last character, so a leading space makes an
            // argument unquoted.
            return a.size() >= 2 && (a.front() == '\'' || a.front() == '"') && a.back() == a.front();
        };
        auto unquote = [](const std::string& a) { return a.substr(1, a.size() - 2); };
        auto goodness = [&](const std::string& lo, const std::string& hi) {
            // atoi reads non-numeric text as 0. (5,1) is reported, while (x,3) compares 0 with 3
            // and passes.
            if (std::atoi(lo.c_str()) > std::atoi(hi.c_str()))
                fault(key, "the entry \"" + entry + "\" asks for a goodness range whose lower end is above its upper");
        };
        if (name == "MAGICITEM" || name == "RANDOMITEM") {
            if (args.size() != 2) {
                fault(key, "the entry \"" + entry + "\" needs two goodness numbers");
                return;
            }
            goodness(args[0], args[1]);
        } else if (name == "ITEM_WITH_PROB") {
            if (args.size() != 3 || !quoted(args[1]) || !quoted(args[2])) {
                fault(key, "the entry \"" + entry + "\" needs a probability and two quoted item names");
                return;
            }
            const double p = std::atof(args[0].c_str());
            // atof gives 0 for text that is not a number. The test "not > 0" catches 0, negatives
            // and NaN. The item names are checked even then.
            if (!(p > 0)) fault(key, "the entry \"" + entry + "\" never yields its item");
            checkItemText(key, unquote(args[1]), unquote(args[2]));
        } else if (name == "RANDOM_FROM_BASETYPE") {
            if (args.size() != 3 || !quoted(args[0])) {
                fault(key, "the entry \"" + entry + "\" needs a quoted base item name and two goodness numbers");
                return;
            }
            // The base item is looked up by the CRC32 of its unquoted name. This check is skipped
            // if the item table did not load.
            if (items_ && !items_->baseById(drav::crc32OfString(unquote(args[0]))))
                fault(key, "the entry \"" + entry + "\" names no base item of Configs/Items.json");
            goodness(args[1], args[2]);
        } else {
            fault(key, "the entry \"" + entry + "\" calls \"" + name +
                           "\", which is none of MAGICITEM, RANDOMITEM, ITEM_WITH_PROB and RANDOM_FROM_BASETYPE");
        }
    }

    // Every sprite named "<sheet>/<frame>" must be a frame of its generated sheet.
    void checkSprites() {
        std::map<std::string, std::set<std::string>> sheets;
        std::set<std::string> missing;
        for (const auto& use : sprites_) {
            const auto slash = use.name.find('/');
            // "Orc/idle" gives sheet "Orc" and frame "idle". A name without a slash is all sheet,
            // with an empty frame.
            const std::string sheet = use.name.substr(0, slash);
            const std::string frame = slash == std::string::npos ? std::string() : use.name.substr(slash + 1);
            auto it = sheets.find(sheet);
            if (it == sheets.end()) {
                std::set<std::string> frames;
                const std::string path = "GeneratedSpriteSheets/" + sheet + ".json";
                if (!pack_.contains(path)) {
                    missing.insert(sheet);
                } else {
                    try {
                        const json root = drav::parseJson(pack_.readText(path));
                        // Frames are the top-level keys of the sheet object. A sheet that is not
                        // an object, or that cannot be parsed, is cached with no frames, so each
                        // of its sprites is reported.
                        for (auto f = root.begin(); root.is_object() && f != root.end(); ++f) frames.insert(f.key());
                    } catch (const std::exception&) {
                        // The character tables report a damaged sheet.
                    }
                }
                it = sheets.emplace(sheet, std::move(frames)).first;
            }
            // Sprites on missing sheets are skipped. The key is "Graphics" even for a name taken
            // from MapGraphics or Sprites.
            if (!missing.count(sheet) && !it->second.count(frame))
                faults_.push_back({use.file, "Graphics", "entity \"" + use.entity + "\"",
                                   "the sprite \"" + use.name + "\" is not a frame of its sheet"});
        }
        for (const auto& sheet : missing)
            notes_.lines.push_back(std::string(drav::kEntityIndexFile) + ": the sprite sheet \"" + sheet +
                                   "\" is not in the packs yet; its frames are not checked");
    }

    const drav::Datapack& pack_;
    std::vector<Fault>& faults_;
    Notes& notes_;
    // Null when the item table failed to load. Every item check tests it first.
    std::unique_ptr<drav::ItemDatabase> items_;
    // Owns the race database that the entity loader's sources point into.
    std::unique_ptr<drav::RaceDatabase> races_;
    // CRC32s of the audio entry ids. Empty means voices are not checked.
    std::set<std::uint32_t> banks_;
    std::vector<SpriteUse> sprites_;
    std::string file_;    // the file being checked
    std::string entity_;  // the entity being checked
};

}  // namespace

// Uses a new checker per call, so no sprites, banks or current file carry over between runs.
void checkEntityTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    EntityChecker(pack, faults, notes).run();
}

}  // namespace contentcheck
