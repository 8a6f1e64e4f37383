/*
 * Checks the race, class and creature tables in a datapack, adding a Fault for each problem and a
 * note for each check it had to skip. Each checker loads its table with the game's own reader and
 * turns the reader's notices into faults. It then checks what the table names elsewhere: sprite
 * frames against the generated sheet JSON, audio ids against CRC32s of Configs/audio.json ids,
 * text ids against the string table, and entity ids against the entity index. A table that cannot
 * be loaded gives one fault and ends its checker, while a missing helper table only gives a note.
 * The class check sets CheckParty as the Lua script party while it runs item expressions, then
 * puts the previous party back.
 */
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "ContentCheck.h"
#include "bindings/PartyBindings.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/StringTable.h"
#include "core/Vocabulary.h"
#include "rpg/CharacterClass.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"
#include "rpg/Race.h"

namespace contentcheck {

namespace {

using nlohmann::json;

// The sprite names a table reads, with the key they were read under; the sprites
// themselves stay empty (the check needs no textures).
struct SpriteNames {
    // Names in reading order, with duplicates kept; checkFrames reads each sheet only once anyway.
    std::vector<std::string> names;
    // The reader hands back the def unchanged, so the table keeps default sprites, and values that
    // are not strings are not recorded. The lambda captures this, so the SpriteNames must outlive
    // every call of the reader.
    drav::SpriteReader reader() {
        return [this](const drav::SpriteDef& def, const json& v) {
            if (v.is_string()) names.push_back(v.get<std::string>());
            return def;
        };
    }
};

// Every sprite named "<sheet>/<frame>" must be a frame of its generated sheet; a sheet
// not in the packs yet is noted instead.
void checkFrames(const drav::Datapack& pack, const std::string& file, const std::vector<std::string>& sprites,
                 std::vector<Fault>& faults, Notes& notes) {
    // Cache of frame names per sheet, so each sheet's JSON is parsed once however many sprites use
    // it. The sheet is the text before the first slash. "Icons" without a slash looks for frame ""
    // in sheet "Icons". A sheet JSON that does not parse, or is not an object, leaves an empty
    // set, so every sprite of that sheet also becomes a fault.
    std::map<std::string, std::set<std::string>> sheets;
    std::set<std::string> missing;
    for (const auto& sprite : sprites) {
        const auto slash = sprite.find('/');
        const std::string sheet = sprite.substr(0, slash);
        const std::string frame = slash == std::string::npos ? std::string() : sprite.substr(slash + 1);
        auto it = sheets.find(sheet);
        if (it == sheets.end()) {
            const std::string path = "GeneratedSpriteSheets/" + sheet + ".json";
            std::set<std::string> frames;
            if (!pack.contains(path)) {
                missing.insert(sheet);
            } else {
                try {
                    const json root = drav::parseJson(pack.readText(path));
                    for (auto f = root.begin(); root.is_object() && f != root.end(); ++f) frames.insert(f.key());
                } catch (const std::exception& e) {
                    faults.push_back({path, "", "", std::string("not valid JSON: ") + e.what()});
                }
            }
            it = sheets.emplace(sheet, std::move(frames)).first;
        }
        // Sheets that are not in the pack are skipped here and reported once, in the loop below.
        if (!missing.count(sheet) && !it->second.count(frame))
            faults.push_back({file, "", "", "the sprite \"" + sprite + "\" is not a frame of its sheet"});
    }
    for (const auto& sheet : missing)
        notes.lines.push_back(file + ": the sprite sheet \"" + sheet + "\" is not in the packs yet; its frames are not checked");
}

// Returns the CRC32 of each audioEntries id, which is the form the races' voice fields are
// compared in. On any read error the set is empty and checkRaces then skips the bank test, so a
// broken audio.json gives one fault, not one per race.
std::set<std::uint32_t> audioBanks(const drav::Datapack& pack, std::vector<Fault>& faults) {
    std::set<std::uint32_t> ids;
    try {
        const json root = drav::parseJson(pack.readText("Configs/audio.json"));
        for (const auto& e : root.at("audioEntries")) ids.insert(drav::crc32OfString(e.at("id").get<std::string>()));
    } catch (const std::exception& e) {
        faults.push_back({"Configs/audio.json", "", "", std::string("cannot be read: ") + e.what()});
    }
    return ids;
}

// The party the item expressions draw for while the check runs them.
class CheckParty : public drav::lua::ScriptParty {
public:
    // A fixed seed keeps the generator's picks the same on every run, so faults are repeatable.
    std::uint32_t randomSeed() const override { return 12345u; }
    std::int32_t questData(std::int32_t key) const override {
        const auto it = data.find(key);
        // An unset quest key reads as 0.
        return it == data.end() ? 0 : it->second;
    }
    void setQuestData(std::int32_t key, std::int32_t value) override { data[key] = value; }
    bool hasQuestData(std::int32_t key) const override { return data.count(key) != 0; }
    std::size_t questDataCount() const override { return data.size(); }
    bool isItemKindKnown(const drav::Item&) const override { return false; }

private:
    std::map<std::int32_t, std::int32_t> data;
};

void noticesToFaults(const std::vector<std::string>& notices, const std::string& file, std::vector<Fault>& faults) {
    // A name a vocabulary lacks is read as the vocabulary's default; in our own data
    // that is always a slip. Each notice reads "<file>: <entry>: <what>".
    for (const auto& n : notices) {
        const bool prefixed = n.rfind(file + ": ", 0) == 0;
        faults.push_back({file, "", "", prefixed ? n.substr(file.size() + 2) : n});
    }
}

// The reader's exception message is reported with an empty file field, and the checker stops
// because there is no table to check.
void checkRaces(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    const std::string file = drav::RaceDatabase::kFileName;
    std::vector<std::string> notices;
    SpriteNames sprites;
    std::unique_ptr<drav::RaceDatabase> db;
    try {
        db = std::make_unique<drav::RaceDatabase>(pack.readText(file), file, sprites.reader(), &notices);
    } catch (const std::exception& e) {
        faults.push_back({"", "", "", e.what()});
        return;
    }
    noticesToFaults(notices, file, faults);
    checkFrames(pack, file, sprites.names, faults, notes);
    const auto banks = audioBanks(pack, faults);
    int playable = 0;
    // Races are checked by index against the race vocabulary. A slot whose name differs from the
    // vocabulary name counts as missing, and its other checks are skipped.
    for (int r = 0; r < drav::kRaceCount; ++r) {
        const drav::Race& race = db->races[r];
        const std::string vocabName = drav::raceNameByValue(r);
        const std::string id = "race \"" + vocabName + "\"";
        if (race.name != vocabName) {
            faults.push_back({file, "", id, "the race is missing (every race can be met in the game)"});
            continue;
        }
        if (race.maxFood <= 0) faults.push_back({file, "MaxFood", id, "must be above 0"});
        const struct {
            const char* key;
            std::uint32_t bank;
        } voices[] = {{"DeathVoiceAudioId", race.deathVoiceId},
                      {"HurtVoiceAudioId", race.hurtVoiceId},
                      {"OnMeleeHitAudioId", race.meleeHitSoundId}};
        // A voice id of 0 is not checked, and neither is any id when audioBanks gave no ids.
        for (const auto& v : voices)
            if (v.bank != 0 && !banks.empty() && !banks.count(v.bank))
                faults.push_back({file, v.key, id, "names no bank of Configs/audio.json"});
        // Only races with AllowPC count as playable and get the portrait, class and age checks.
        if (!race.allowPC) continue;
        ++playable;
        if (race.sprites.empty()) faults.push_back({file, "Sprites", id, "a playable race needs a portrait"});
        // The fault is raised only when all ten low bits of the disabled mask are set.
        if ((race.disabledClasses & 0x3FF) == 0x3FF)
            faults.push_back({file, "DisabledCharacterClasses", id, "a playable race needs a class"});
        if (race.ageMin > race.ageMax) faults.push_back({file, "AgeMin", id, "is above \"AgeMax\""});
    }
    // Zero playable races gives one fault for the whole file.
    if (playable == 0) faults.push_back({file, "AllowPC", "", "no race is open to players"});
}

// Starting item texts are collected by an item reader that returns a default Item. They are
// checked afterwards against the real ItemDatabase.
void checkClasses(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    const std::string file = drav::CharacterClasses::kFileName;
    std::vector<std::string> notices;
    SpriteNames sprites;
    std::vector<std::string> items;
    std::unique_ptr<drav::CharacterClasses> table;
    try {
        table = std::make_unique<drav::CharacterClasses>(
            pack.readText(file), file, sprites.reader(),
            [&](const std::string& text) {
                items.push_back(text);
                return drav::Item();
            },
            &notices);
    } catch (const std::exception& e) {
        faults.push_back({"", "", "", e.what()});
        return;
    }
    noticesToFaults(notices, file, faults);
    checkFrames(pack, file, sprites.names, faults, notes);

    std::unique_ptr<drav::StringTable> strings;
    try {
        strings = std::make_unique<drav::StringTable>(pack.readText(drav::StringTable::kFileName),
                                                      drav::StringTable::kFileName);
    } catch (const std::exception& e) {
        // Without the string table, descriptions are skipped and only a note is left.
        notes.lines.push_back(file + ": descriptions not checked: " + e.what());
    }
    for (const auto& entry : drav::classTable()) {
        const std::string id = "class \"" + std::string(entry.name) + "\"";
        if (!table->contains(entry.value)) {
            faults.push_back({file, "", id, "the class is missing (every character needs its class)"});
            continue;
        }
        const auto& def = table->at(entry.value);
        if (strings && def.descriptionTextId != 0 && !strings->has(def.descriptionTextId))
            faults.push_back({file, "DescriptionStringId", id, "names no text of Configs/Strings.json"});
        for (const auto& [slot, choices] : def.initialItems)
            for (double w : choices.weights)
                if (!(w > 0)) faults.push_back({file, "InitialItems", id, "a weight \"P\" must be above 0"});
    }
    // Starting items must name items: an unreadable text would silently become the
    // placeholder item.
    try {
        // The database is built once; if building it throws, a note replaces all starting item
        // checks. Each text is parsed in its own try, so one bad text does not hide the rest.
        const drav::ItemDatabase db(pack);
        for (const auto& text : items) {
            try {
                db.parseTexts(text, text, true, 0);
            } catch (const std::exception& e) {
                faults.push_back({file, "InitialItems", "\"" + text + "\"", std::string("is not an item: ") + e.what()});
            }
        }
    } catch (const std::exception& e) {
        notes.lines.push_back(file + ": starting items not checked: " + e.what());
    }
    // Each backpack expression must give an item: one run of the item generator each.
    CheckParty party;
    drav::lua::ScriptParty* previousParty = drav::lua::scriptParty();
    drav::lua::installPartyBindings();
    drav::lua::setScriptParty(&party);
    try {
        drav::ItemGenerator generator;
        for (const auto& entry : drav::classTable()) {
            if (!table->contains(entry.value)) continue;
            const std::string id = "class \"" + std::string(entry.name) + "\"";
            for (const auto& expression : table->at(entry.value).initialBackpack) {
                try {
                    // An empty result and a thrown error are both faults. A failure to build the
                    // generator becomes a note instead.
                    if (generator.generateFromExpression(expression).empty())
                        faults.push_back({file, "InitialBackpack", id, "\"" + expression + "\" gives no item"});
                } catch (const std::exception& e) {
                    faults.push_back({file, "InitialBackpack", id, "\"" + expression + "\": " + e.what()});
                }
            }
        }
    } catch (const std::exception& e) {
        notes.lines.push_back(file + ": backpack expressions not checked: " + e.what());
    }
    drav::lua::setScriptParty(previousParty);
}

void checkCreatures(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    const std::string file = drav::CreatureDatabase::kFileName;
    auto table = std::make_unique<drav::CreatureTypeTable>();
    try {
        drav::readCreatureTypes(pack.readText(file), file, [&](const std::string& p) { return pack.contains(p); },
                                *table);
    } catch (const std::exception& e) {
        faults.push_back({"", "", "", e.what()});
        return;
    }
    const auto& t = *table;
    // Slot 90 must be filled, and slot 0 must stay empty.
    if (t[90].entityId == 0) faults.push_back({file, "", "creature 90", "the mimic is missing"});
    bool mercenary = false;
    // Compares the name as a C string; this is true if any slot carries that exact name.
    for (const auto& c : t) mercenary = mercenary || std::string(c.name) == "Mercenary Template";
    if (!mercenary) faults.push_back({file, "Names", "", "no creature is named \"Mercenary Template\" (mercenary dealers need one)"});
    if (t[0].entityId != 0) faults.push_back({file, "Id", "creature 0", "type 0 marks a free group slot and must stay empty"});

    std::unique_ptr<drav::StringTable> strings;
    try {
        strings = std::make_unique<drav::StringTable>(pack.readText(drav::StringTable::kFileName),
                                                      drav::StringTable::kFileName);
    } catch (const std::exception& e) {
        notes.lines.push_back(file + ": random names not checked: " + e.what());
    }
    // The entity templates the creatures name, when the entity table is in the packs.
    std::set<std::uint32_t> entities;
    // The index keys are hashed with CRC32 to match the form of entityId. If the index cannot be
    // read, the set stays empty and the NPC test below is skipped.
    const std::string entityIndex = "Configs/EntityDefs/EntityDefs.json";
    const bool haveEntities = pack.contains(entityIndex);
    if (haveEntities) {
        try {
            const json root = drav::parseJson(pack.readText(entityIndex));
            for (const auto& [name, base] : root.at("Index").items()) entities.insert(drav::crc32OfString(name));
        } catch (const std::exception& e) {
            faults.push_back({entityIndex, "Index", "", std::string("cannot be read: ") + e.what()});
        }
    } else {
        notes.lines.push_back(file + ": the entity table is not in the packs yet; \"NPC\" ids are not checked");
    }
    for (int type = 0; type < drav::kCreatureTypeCount; ++type) {
        const auto& c = t[type];
        // An entityId of 0 marks an unused slot, which gets no further checks.
        if (c.entityId == 0) continue;
        const std::string id = "creature " + std::to_string(type) + " (\"" + c.name + "\")";
        if (c.name[0] == '\0') faults.push_back({file, "Names", id, "the creature has no name"});
        // The random name text must exist and contain "%s", where the personal name is put in.
        // This is checked only when the string table loaded.
        if (c.hasRandomName && strings) {
            if (!strings->has(c.randomNameTextId))
                faults.push_back({file, "RandomName", id, "\"StringId\" names no text of Configs/Strings.json"});
            else if (std::string(strings->get(c.randomNameTextId)).find("%s") == std::string::npos)
                faults.push_back({file, "RandomName", id, "the text has no \"%s\" for the personal name"});
        }
        if (haveEntities && !entities.empty() && !entities.count(c.entityId))
            faults.push_back({file, "NPC", id, "names no entity of " + entityIndex});
    }
}

}  // namespace

void checkCharacterTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    checkRaces(pack, faults, notes);
    checkClasses(pack, faults, notes);
    checkCreatures(pack, faults, notes);
}

}  // namespace contentcheck
