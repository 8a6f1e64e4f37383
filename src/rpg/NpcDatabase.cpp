/*
 * Builds NPC characters from entity templates kept in JSON files. The constructor reads only the
 * index that maps entity ids to file names. entryLocked reads an entity's file on first demand
 * through loadFileLocked. That function parses every entity of the file with EntityReader and
 * resolves "Inherit" by copying an earlier template, reading the named entity's file first when
 * needed. It commits the file's entries only once all of them parsed. createNpc copies a template
 * and turns its ':' inventory entries into fresh items on each call. All tables are guarded by
 * lock_, and getNpcDatabase builds one shared instance on first use.
 */
#include "rpg/NpcDatabase.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Datapack.h"
#include "core/IntClamp.h"
#include "core/JsonRead.h"
#include "core/Random.h"
#include "core/Vocabulary.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"
#include "script/LuaFunction.h"
#include "script/ScriptHost.h"

namespace drav {

// These checks pin the precomputed ids to the CRC-32 of their names at compile time, so a changed
// name or id stops the build.
static_assert(crc32(kCitizenPropertyName) == kCitizenProperty);
static_assert(crc32(lua::kNpcDatabaseInterfaceName) == lua::kNpcAlignmentInterface);

namespace {

using nlohmann::json;

// Formats eight uppercase hex digits; for example, 255 gives "0x000000FF".
std::string hexId(std::uint32_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", id);
    return buf;
}

std::string entityFilePath(const std::string& baseName) { return std::string(kEntityFolder) + baseName + ".json"; }

// Checked reads of one entity object; every error names the file and the entity.
class EntityReader {
public:
    EntityReader(std::string fileName, std::size_t element) : file(std::move(fileName)), index(element) {}

    // Until readEntityKeys sets idText, an error names the element's position in "NPC", such as
    // "element 3". After that it names the entity's id.
    [[noreturn]] void fail(const std::string& what) const {
        const std::string where =
            idText.empty() ? "element " + std::to_string(index) + " of \"NPC\"" : "entity \"" + idText + "\"";
        throw std::runtime_error(file + ": " + where + ": " + what);
    }
    // Answers a pointer into the object, or null when the key is absent, so absent keys can keep
    // inherited values.
    const json* find(const json& object, const char* key) const {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    std::string text(const json& value, const std::string& key) const {
        if (!value.is_string()) fail("\"" + key + "\" must be a text");
        return value.get<std::string>();
    }
    std::int32_t integer(const json& value, const std::string& key) const {
        if (!value.is_number()) fail("\"" + key + "\" must be a number");
        return truncToInt32(value.get<double>());  // a fraction is cut, the ends saturate
    }
    const json& object(const json& value, const std::string& key) const {
        if (!value.is_object()) fail("\"" + key + "\" must be an object");
        return value;
    }
    const json& array(const json& value, const std::string& key) const {
        if (!value.is_array()) fail("\"" + key + "\" must be an array");
        return value;
    }
    // Rethrows any reader error with the key prefixed, so the message points at the JSON field.
    // fail never returns, so no value is needed after the catch.
    SpriteDef sprite(const SpriteReader& reader, const SpriteDef& def, const json& value, const std::string& key) const {
        try {
            return reader(def, value);
        } catch (const std::exception& e) {
            fail("\"" + key + "\": " + e.what());
        }
    }
    // Wraps Item::fromJson errors the same way as sprite does.
    Item item(const json& value, const std::string& key) const {
        try {
            return Item::fromJson(value);
        } catch (const std::exception& e) {
            fail("\"" + key + "\": " + e.what());
        }
    }

    std::string file;
    std::size_t index;
    // Empty until the Id has been read; it switches the wording used by fail.
    std::string idText;
};

// A non-empty text starting with ':' is an item expression that createNpc evaluates anew for each
// NPC. Any other value is read now as a fixed item.
bool isEntryText(const json& value) {
    return value.is_string() && !value.get_ref<const std::string&>().empty() &&
           value.get_ref<const std::string&>()[0] == ':';
}

// Each equipment slot is looked up by its name. An expression goes into entry.slotEntries, while a
// fixed item overwrites the template's slot, so an inherited item stays unless the slot is named.
// Backpack items are appended after any inherited ones.
void readInventory(const EntityReader& r, const json& inventory, Character& c, NpcDatabase::Entry& entry) {
    r.object(inventory, "Inventory");
    for (int slot = 0; slot < kEquipmentSlotCount; ++slot) {
        const std::string name(equipmentSlotName(slot));
        const json* v = r.find(inventory, name.c_str());
        if (!v) continue;
        if (isEntryText(*v)) {
            entry.slotEntries[static_cast<std::size_t>(slot)] = v->get<std::string>();
        } else {
            c.inventory.equipment[static_cast<std::size_t>(slot)] = r.item(*v, "Inventory." + name);
        }
    }
    // The three ammunition counts replace the inherited counts only when their keys are present.
    if (const json* v = r.find(inventory, kArrowsKey)) c.inventory.arrows = r.integer(*v, "Inventory.Arrows");
    if (const json* v = r.find(inventory, kBoltsKey)) c.inventory.bolts = r.integer(*v, "Inventory.Bolts");
    if (const json* v = r.find(inventory, kDartsKey)) c.inventory.darts = r.integer(*v, "Inventory.Darts");
    if (const json* v = r.find(inventory, kBackpackKey)) {
        for (const auto& e : r.array(*v, "Inventory.Backpack")) {
            if (isEntryText(e)) {
                entry.backpackEntries.push_back(e.get<std::string>());
            } else {
                c.inventory.addToBackpack(r.item(e, "Inventory.Backpack"));
            }
        }
    }
}

// Keys 2 to 20 of an entity, applied in their fixed order over a character that is
// either new or a copy of the inherited template.
void readEntityKeys(EntityReader& r, const json& o, const RaceDatabase& races, Character& c,
                    NpcDatabase::Entry& entry) {
    // Id is required and must not be empty. Setting r.idText afterwards makes every later error
    // name this entity.
    const json* idValue = r.find(o, "Id");
    if (!idValue) r.fail("the key \"Id\" is missing");
    entry.idText = r.text(*idValue, "Id");
    if (entry.idText.empty()) r.fail("\"Id\" must not be empty");
    r.idText = entry.idText;
    // entityId is the CRC-32 of the Id text, and loadFileLocked files the entry under it.
    c.entityId = crc32OfString(entry.idText);

    // An absent alignment is Neutral, even over an inherited one; a text that is none
    // of the three keeps what the character had.
    std::string alignment = "Neutral";
    if (const json* v = r.find(o, "Alignment")) alignment = r.text(*v, "Alignment");
    // Lawful maps to 2, Neutral to 1 and Evil to 0.
    if (alignment == "Lawful") c.alignment = 2;
    else if (alignment == "Neutral") c.alignment = 1;
    else if (alignment == "Evil") c.alignment = 0;

    // Only the attributes named in the table are read; other keys in "Attributes" are ignored.
    if (const json* v = r.find(o, "Attributes")) {
        r.object(*v, "Attributes");
        for (const auto& a : attributeTable()) {
            const std::string key(a.name);
            if (const json* n = r.find(*v, key.c_str()))
                c.attributes[static_cast<std::size_t>(a.value)] = r.integer(*n, "Attributes." + key);
        }
    }
    if (const json* v = r.find(o, "Size")) c.size = bodySizeByName(r.text(*v, "Size"));
    if (const json* v = r.find(o, "Inventory")) readInventory(r, *v, c, entry);
    if (const json* v = r.find(o, "Spells"))
        for (const auto& s : r.array(*v, "Spells")) c.knownSpells.insert(crc32OfString(r.text(s, "Spells")));
    // An unknown skill name is registered with insertSkillName. A name whose number falls outside
    // the skill array is an error.
    if (const json* v = r.find(o, "Skills")) {
        for (const auto& [name, value] : r.object(*v, "Skills").items()) {
            auto s = lookupSkillNameTable(name);
            if (!s) s = insertSkillName(name, 0);
            if (*s < 0 || *s >= kSkillSlotCount) r.fail("skill \"" + name + "\" has no slot");
            c.skills[static_cast<std::size_t>(*s)] = r.integer(value, "Skills." + name);
        }
    }
    // Base resistances are added to the value the character already has rather than replacing it.
    // For example, an inherited 10 plus 5 gives 15.
    if (const json* v = r.find(o, "BaseResistances")) {
        r.object(*v, "BaseResistances");
        for (const auto& kind : resistKindTable()) {
            const std::string key(kind.name);
            if (const json* n = r.find(*v, key.c_str()))
                c.resistBonus[static_cast<std::size_t>(kind.value)] += r.integer(*n, "BaseResistances." + key);
        }
    }
    if (const json* v = r.find(o, "BloodColor")) {
        r.object(*v, "BloodColor");
        // Each channel is cut to its low 8 bits, so R = 300 becomes 44. The packing puts 0xFF in
        // the top byte, R in bits 16 to 23, G in 8 to 15 and B in 0 to 7.
        std::uint32_t channels[3];
        const char* keys[3] = {"R", "G", "B"};
        for (int i = 0; i < 3; ++i) {
            const json* n = r.find(*v, keys[i]);
            if (!n) r.fail(std::string("\"BloodColor\" needs \"R\", \"G\" and \"B\"; \"") + keys[i] + "\" is missing");
            channels[i] = static_cast<std::uint32_t>(r.integer(*n, std::string("BloodColor.") + keys[i])) & 0xFFu;
        }
        c.bloodColor = 0xFF000000u | channels[0] << 16 | channels[1] << 8 | channels[2];
    }
    // Powers are only set, never cleared, so inherited powers remain.
    if (const json* v = r.find(o, "SpecialPowers"))
        for (const auto& p : r.array(*v, "SpecialPowers"))
            setBit64(c.specialPowers, specialPowerByName(r.text(p, "SpecialPowers")));
    if (const json* v = r.find(o, "Properties")) {
        // nlohmann keeps object members in name order.
        for (const auto& [name, value] : r.object(*v, "Properties").items()) {
            if (!value.is_number()) r.fail("\"Properties." + name + "\" must be a number");
            // The number is read as float and then widened, so it keeps only single precision; 0.1
            // is stored as about 0.100000001.
            c.properties[crc32OfString(name)] = static_cast<double>(value.get<float>());
        }
    }
    if (const json* v = r.find(o, "Class")) {
        const std::string name = r.text(*v, "Class");
        auto value = lookupClassNameTable(name);
        // An unknown class name is registered with insertClassName, so any text becomes a class.
        if (!value) value = insertClassName(name, 0);
        c.characterClass = *value;
    }
    if (const json* v = r.find(o, "Race")) c.race = raceByName(r.text(*v, "Race"));
    // The race is taken after "Race" is read, so food, maximum food and the default death voice
    // follow the final race. Food is reset to full for every entity, inherited or not.
    const Race& race = races.race(c.race);
    c.food = c.maxFood = static_cast<double>(race.maxFood);
    const json* death = r.find(o, "DeathVoiceAudioId");
    c.deathVoice = death ? crc32OfString(r.text(*death, "DeathVoiceAudioId")) : race.deathVoiceId;
    const json* hurt = r.find(o, "HurtVoiceAudioId");
    // Unlike the death voice, the hurt voice falls back to 0 rather than to the race's or the
    // inherited value.
    c.hurtVoice = hurt ? crc32OfString(r.text(*hurt, "HurtVoiceAudioId")) : 0u;
    if (const json* v = r.find(o, "AI")) c.aiScript = r.text(*v, "AI");
    if (const json* v = r.find(o, "Level")) c.level = r.integer(*v, "Level");
    if (const json* v = r.find(o, "Weight")) c.weight = r.integer(*v, "Weight");
}

// Key 21: the default, map and active pictures.
void readSprites(const EntityReader& r, const json& o, const SpriteReader& reader, const RaceDatabase& races,
                 Character& c) {
    // "Graphics" takes precedence, and "Sprites" is only consulted when it is absent.
    if (const json* g = r.find(o, "Graphics")) {
        SpriteDef base;
        // The base frame is 32 by 32 and is handed to the reader as the starting definition.
        base.w = base.h = 32;
        SpriteDef graphics = r.sprite(reader, base, *g, "Graphics");
        const bool still = c.hasSpecialPower(kPowerHasNoAnimation, races);
        // A named figure frame holds the figure at rest above the figure acting.
        if (g->is_string() && !still) graphics.h /= 2;
        SpriteDef map = graphics;
        // The map picture defaults to the resting graphics frame and can be overridden relative to
        // it.
        if (const json* m = r.find(o, "MapGraphics")) map = r.sprite(reader, graphics, *m, "MapGraphics");
        SpriteDef active = graphics;
        // The active frame lies directly below the resting one. For example, a frame halved from
        // height 64 to 32 at y 0 leaves the active frame at y 32. With no animation, both use the
        // same frame.
        if (!still) active.y += graphics.h;
        c.setSprites(map, graphics, active);
        return;
    }
    const json* s = r.find(o, "Sprites");
    if (!s) r.fail("one of \"Graphics\" and \"Sprites\" is required");
    r.object(*s, "Sprites");
    SpriteDef read[3];
    const char* keys[3] = {"Default", "Map", "Active"};
    for (int i = 0; i < 3; ++i) {
        const json* v = r.find(*s, keys[i]);
        if (!v) r.fail(std::string("\"Sprites\" needs \"Default\", \"Map\" and \"Active\"; \"") + keys[i] + "\" is missing");
        read[i] = r.sprite(reader, SpriteDef{}, *v, std::string("Sprites.") + keys[i]);
    }
    // setSprites takes the map, default and active pictures in that order, which differs from the
    // order of keys.
    c.setSprites(read[1], read[0], read[2]);
}

// An argument as C's atoi reads it (leading blanks, a sign, digits; anything else
// ends it), saturating instead of overflowing.
std::int32_t cInt(const std::string& text) {
    // strtoll stops at the first character that is not part of a number. The checks then clamp to
    // the int32 range, so "3000000000" gives 2147483647 and a text without digits gives 0.
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// A text without a number gives 0.0.
double cReal(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// A text argument: its quotation marks (first and last character) removed.
std::string unquote(const std::string& text) { return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string(); }

// Splits at every comma and keeps blanks and quotation marks as they are. "a,,b" gives three parts
// with an empty middle one, and an empty text gives no parts.
std::vector<std::string> splitArguments(const std::string& args) {
    std::vector<std::string> out;
    if (args.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = args.find(',', start);
        out.push_back(args.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// Never cursed or unique. The four types are drawn with weights 2, 3, 3 and 2 out of a total of
// 10.
Item generateMagicItem(std::int32_t minGoodness, std::int32_t maxGoodness) {
    ItemGenerationDef def;
    def.minGoodness = minGoodness;
    def.maxGoodness = maxGoodness;
    def.canBeCursed = false;
    def.canBeUnique = false;
    def.forceUnique = false;
    def.itemTypes = {kItemTypeWand, kItemTypeScroll, kItemTypePotion, kItemTypeBook};
    def.itemTypeWeights = {2.0, 3.0, 3.0, 2.0};
    return ItemGenerator().generate(def);
}

}  // namespace

// ---------------------------------------------------------------------------------

NpcDatabase::NpcDatabase(NpcDatabaseSources sources) : sources_(std::move(sources)) {
    // These tables map the function names allowed in ':' entries to their makers; evaluateEntry
    // picks the table by name.
    intIntFunctions_["MAGICITEM"] = [](std::int32_t lo, std::int32_t hi, ItemGenerator*) {
        return makeMagicItem(lo, hi);
    };
    intIntFunctions_["RANDOMITEM"] = [](std::int32_t lo, std::int32_t hi, ItemGenerator* generator) {
        return makeRandomItem(lo, hi, generator);
    };
    probabilityFunctions_["ITEM_WITH_PROB"] = &NpcDatabase::makeItemWithProbability;
    baseTypeFunctions_["RANDOM_FROM_BASETYPE"] = &NpcDatabase::makeRandomFromBaseType;

    // Only the index is read here; entity files are read later, as their entities are first
    // needed.
    const std::string file = kEntityIndexFile;
    const std::string text = read(file);
    json doc;
    try {
        doc = drav::parseJson(text);
    } catch (const json::exception& e) {
        // An empty text is reported as a missing or empty file rather than as a parse error.
        throw std::runtime_error(file + ": " + (text.empty() ? "the file is missing or empty" : e.what()));
    }
    const auto list = doc.is_object() ? doc.find("Index") : doc.end();
    if (list == doc.end() || !list->is_object())
        throw std::runtime_error(file + ": the key \"Index\" must hold an object of entity ids and file names");
    // Both maps are keyed by the CRC-32 of the id. index_ gives the file of an entity, and
    // indexNames_ keeps the readable id for messages.
    for (const auto& [id, base] : list->items()) {
        if (!base.is_string())
            throw std::runtime_error(file + ": \"Index\": the file of entity \"" + id + "\" must be a text");
        index_[crc32OfString(id)] = base.get<std::string>();
        indexNames_[crc32OfString(id)] = id;
    }
}

NpcDatabase::~NpcDatabase() = default;

// Injected sources take precedence over the shared race table.
const RaceDatabase& NpcDatabase::races() const {
    return sources_.races ? *sources_.races : RaceDatabase::instance();
}

// An empty text from a missing pack becomes the "missing or empty" error of the caller's parse.
std::string NpcDatabase::read(const std::string& path) const {
    if (sources_.readFile) return sources_.readFile(path);
    const auto pack = gamePack();
    return pack ? pack->readText(path) : std::string();
}

std::string NpcDatabase::describeId(std::uint32_t entityId) const {
    const auto it = indexNames_.find(entityId);
    return it != indexNames_.end() ? "entity \"" + it->second + "\"" : "entity " + hexId(entityId);
}

// The caller must hold lock_. An entity's file is read at most once after it loads successfully.
// The call throws when the index has no such id, or when the indexed file was read but does not
// define it.
NpcDatabase::Entry& NpcDatabase::entryLocked(std::uint32_t entityId) {
    auto found = definitions_.find(entityId);
    if (found != definitions_.end()) return found->second;
    const auto file = index_.find(entityId);
    if (file == index_.end())
        throw std::runtime_error(std::string(kEntityIndexFile) + ": no entity has the id " + hexId(entityId));
    if (!loadedFiles_.count(file->second)) loadFileLocked(file->second);
    found = definitions_.find(entityId);
    if (found == definitions_.end())
        throw std::runtime_error(entityFilePath(file->second) + ": " + describeId(entityId) +
                                 " is not defined there, though " + kEntityIndexFile + " says so");
    return found->second;
}

void NpcDatabase::loadFile(const std::string& baseName) {
    std::lock_guard<std::mutex> guard(lock_);
    loadFileLocked(baseName);
}

void NpcDatabase::loadFileLocked(const std::string& baseName) {
    const std::string path = entityFilePath(baseName);
    // loading_ holds the files being read further up this call chain, so a chain of Inherit that
    // leads back to one of them is reported instead of recursing.
    if (loading_.count(baseName))
        throw std::runtime_error(path + ": the file inherits from itself through the entities it names");
    const std::string text = read(path);
    // Counts every attempt that reaches the read, including those that later fail to parse.
    ++fileReads_;
    json doc;
    try {
        doc = drav::parseJson(text);
    } catch (const json::exception& e) {
        throw std::runtime_error(path + ": " + (text.empty() ? "the file is missing or empty" : e.what()));
    }
    if (!doc.is_object()) throw std::runtime_error(path + ": the file must hold an object with the key \"NPC\"");

    std::vector<const json*> entities;
    if (const auto npc = doc.find("NPC"); npc != doc.end()) {
        // An object under "NPC" is also accepted; its member values are taken as the entities, in
        // nlohmann's key order.
        if (npc->is_array() || npc->is_object()) {
            for (const auto& e : *npc) entities.push_back(&e);
        } else {
            throw std::runtime_error(path + ": \"NPC\" must be an array of entities");
        }
    }

    loading_.insert(baseName);
    // Removes the file from loading_ on every exit, exceptions included. A failed file can then be
    // tried again later and is not mistaken for a cycle.
    struct Unmark {
        std::set<std::string>& set;
        const std::string& name;
        ~Unmark() { set.erase(name); }
    } unmark{loading_, baseName};

    // The file's entities are built aside and only join the table when the whole file
    // is sound, so a bad file leaves the table as it was.
    std::map<std::uint32_t, Entry> staged;
    const RaceDatabase& raceTable = races();
    // Without an injected reader, readGameSprite reads the sprites.
    const SpriteReader& spriteReader = sources_.readSprite ? sources_.readSprite : SpriteReader(readGameSprite);
    for (std::size_t i = 0; i < entities.size(); ++i) {
        EntityReader r(path, i);
        const json& o = *entities[i];
        if (!o.is_object()) r.fail("an entity must be an object");
        Entry entry;
        entry.file = path;
        auto character = std::make_unique<Character>();
        if (const json* inherit = r.find(o, "Inherit")) {
            const std::string baseId = r.text(*inherit, "Inherit");
            const std::uint32_t id = crc32OfString(baseId);
            const Character* base = nullptr;
            // An entity defined earlier in this same file is preferred over any committed
            // definition of that id.
            if (auto s = staged.find(id); s != staged.end()) base = s->second.characterTemplate.get();
            if (!base) {
                // An entity of another file that is not read yet is read now, so that
                // what a template looks like never depends on who asked first.
                auto d = definitions_.find(id);
                const auto file = index_.find(id);
                // The other file is read only when the id is not yet defined, is indexed, and its
                // file is neither read already nor being read. A file still in loading_ has not
                // committed its entities, so the check below reports the entity as undefined.
                if (d == definitions_.end() && file != index_.end() && !loadedFiles_.count(file->second) &&
                    !loading_.count(file->second)) {
                    try {
                        loadFileLocked(file->second);
                    } catch (const std::exception& e) {
                        r.fail("\"Inherit\": \"" + baseId + "\": " + e.what());
                    }
                    d = definitions_.find(id);
                }
                if (d != definitions_.end()) base = d->second.characterTemplate.get();
            }
            if (!base)
                r.fail("\"Inherit\" names \"" + baseId + "\", which is not defined before it: define it earlier " +
                       "in this file, or in a file of " + kEntityIndexFile + " that does not inherit back from this one");
            *character = *base;
        }
        // The keys are applied over the copied template, so anything an entity leaves out keeps
        // the inherited value.
        readEntityKeys(r, o, raceTable, *character, entry);
        readSprites(r, o, spriteReader, raceTable, *character);
        entry.characterTemplate = std::move(character);
        // The staging key comes from the entity's own Id, not from the index.
        const std::uint32_t id = entry.characterTemplate->entityId;
        // A later entity of the same id replaces an earlier one of the file.
        staged[id] = std::move(entry);
    }

    // A replaced template is moved into retired_ instead of being freed. Pointers already handed
    // out by definition or creatureTemplate therefore remain valid.
    for (auto& [id, entry] : staged) {
        auto it = definitions_.find(id);
        if (it == definitions_.end()) {
            definitions_.emplace(id, std::move(entry));
        } else {
            if (it->second.characterTemplate) retired_.push_back(std::move(it->second.characterTemplate));
            it->second = std::move(entry);
        }
        // Ids that the index does not list get their readable name from the entity itself.
        if (!indexNames_.count(id)) indexNames_[id] = definitions_[id].idText;
    }
    loadedFiles_.insert(baseName);
}

// Any failure, including an unknown id or a bad file, turns into null.
const Character* NpcDatabase::findDefinition(std::uint32_t entityId) noexcept {
    try {
        return definition(entityId);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The returned pointer outlives the lock; the template it points to is kept either in definitions_
// or in retired_.
const Character* NpcDatabase::definition(std::uint32_t entityId) {
    std::lock_guard<std::mutex> guard(lock_);
    return entryLocked(entityId).characterTemplate.get();
}

// The template and its entry texts are copied under lock_, and the expressions are evaluated after
// it is released, so item generation never holds the lock.
Character NpcDatabase::createNpc(std::uint32_t entityId) {
    Character result;
    std::vector<std::string> backpack;
    std::array<std::string, kEquipmentSlotCount> slots;
    std::string where;
    {
        std::lock_guard<std::mutex> guard(lock_);
        const Entry& entry = entryLocked(entityId);
        result = *entry.characterTemplate;
        backpack = entry.backpackEntries;
        slots = entry.slotEntries;
        where = entry.file + ": entity \"" + entry.idText + "\"";
    }
    // One generator serves all entries of the instance (its script state is made once).
    std::optional<ItemGenerator> generator;
    auto evaluate = [&](const std::string& text) {
        try {
            // The generator is only built when at least one entry is evaluated.
            if (!generator) generator.emplace();
            return evaluateEntry(text, &*generator);
        } catch (const std::exception& e) {
            // Any error is prefixed with the file, the entity and the entry text.
            throw std::runtime_error(where + ": inventory entry \"" + text + "\": " + e.what());
        }
    };
    for (const auto& text : backpack) {
        const Item item = evaluate(text);
        // An entry that yields an empty item adds nothing. In a slot it leaves whatever the
        // template held there.
        if (!item.empty()) result.inventory.addToBackpack(item);
    }
    for (int slot = 0; slot < kEquipmentSlotCount; ++slot) {
        const std::string& text = slots[static_cast<std::size_t>(slot)];
        if (text.empty()) continue;
        const Item item = evaluate(text);
        if (!item.empty()) result.inventory.equipment[static_cast<std::size_t>(slot)] = item;
    }
    return result;
}

// The cache grows to the larger of type + 1 and 1.69 times its size. For example, size 10 and type
// 20 give max(21, 16.9) = 21, while size 20 and type 20 give max(21, 33.8), rounded up to 34.
const Character* NpcDatabase::creatureTemplate(std::uint32_t creatureType) {
    if (!isCreatureType(creatureType))
        throw std::runtime_error("creature type " + std::to_string(creatureType) + " is outside 0 to " +
                                 std::to_string(kCreatureTypeCount - 1));
    std::lock_guard<std::mutex> guard(lock_);
    if (creatureType >= creatureCache_.size()) {
        // Single precision, as the growth factor is given.
        const float grown = std::max(static_cast<float>(creatureType + 1),
                                     static_cast<float>(creatureCache_.size()) * 1.69f);
        creatureCache_.resize(static_cast<std::size_t>(std::ceil(grown)), nullptr);
    }
    const Character*& slot = creatureCache_[creatureType];
    if (!slot) {
        std::uint32_t entityId = 0;
        if (sources_.creatureEntity) {
            entityId = sources_.creatureEntity(creatureType);
        } else {
            CreatureDatabase::instance();
            entityId = creatureTypes[creatureType].entityId;
        }
        // Entity id 0 means the creature type has no entity and is an error.
        if (entityId == 0)
            throw std::runtime_error(std::string(CreatureDatabase::kFileName) + ": creature type " +
                                     std::to_string(creatureType) + " names no entity");
        // The pointer is cached; replaced templates go to retired_, so the pointer stays valid.
        slot = entryLocked(entityId).characterTemplate.get();
    }
    return slot;
}

std::size_t NpcDatabase::creatureCacheSize() const {
    std::lock_guard<std::mutex> guard(lock_);
    return creatureCache_.size();
}

// The entry ":MAGICITEM(10,50)" gives the name MAGICITEM and the argument text "10,50". Without
// '(' the whole body is the name and there are no arguments. An unknown name, or too few
// arguments, gives an empty item, and extra arguments are ignored.
Item NpcDatabase::evaluateEntry(const std::string& entry, ItemGenerator* generator) const {
    if (entry.empty() || entry[0] != ':') return Item();
    const std::string body = entry.substr(1);
    const std::size_t open = body.find('(');
    const std::string name = body.substr(0, open);
    std::string args;
    // From after the parenthesis to the last character but one (the closing one).
    if (open != std::string::npos && body.size() >= open + 2) args = body.substr(open + 1, body.size() - open - 2);
    const std::vector<std::string> a = splitArguments(args);

    if (auto f = intIntFunctions_.find(name); f != intIntFunctions_.end()) {
        if (a.size() < 2) return Item();
        return f->second(cInt(a[0]), cInt(a[1]), generator);
    }
    if (auto f = probabilityFunctions_.find(name); f != probabilityFunctions_.end()) {
        if (a.size() < 3) return Item();
        return f->second(cReal(a[0]), unquote(a[1]), unquote(a[2]));
    }
    if (auto f = baseTypeFunctions_.find(name); f != baseTypeFunctions_.end()) {
        if (a.size() < 3) return Item();
        return f->second(unquote(a[0]), cInt(a[1]), cInt(a[2]));
    }
    return Item();
}

Item NpcDatabase::makeMagicItem(std::int32_t minGoodness, std::int32_t maxGoodness) {
    return generateMagicItem(minGoodness, maxGoodness);
}

// For 5 and 30 the text ends with
// "minGoodness=5,maxGoodness=30,canBeUnique=true,canBeCursed=true})", so unlike MAGICITEM these
// items can be cursed or unique.
std::string NpcDatabase::randomItemExpression(std::int32_t minGoodness, std::int32_t maxGoodness) {
    return "randomItem({['desiredItemTypes'] = defaultItemTypeDistribution, minGoodness=" +
           std::to_string(minGoodness) + ",maxGoodness=" + std::to_string(maxGoodness) +
           ",canBeUnique=true,canBeCursed=true})";
}

// The caller's generator is reused when given; otherwise a temporary one is built for this call.
Item NpcDatabase::makeRandomItem(std::int32_t minGoodness, std::int32_t maxGoodness, ItemGenerator* generator) {
    const std::string expression = randomItemExpression(minGoodness, maxGoodness);
    if (generator) return generator->generateFromExpression(expression);
    return ItemGenerator().generateFromExpression(expression);
}

Item NpcDatabase::makeItemWithProbability(double probability, const std::string& name,
                                          const std::string& visibleName) {
    const double draw = sharedRandom().drawUnit();
    // The item is made only when the probability is at or above the draw. The negated test also
    // rejects a NaN probability.
    if (!(probability >= draw)) return Item();
    return Item(name, visibleName, 0);
}

Item NpcDatabase::makeRandomFromBaseType(const std::string& baseName, std::int32_t minGoodness,
                                         std::int32_t maxGoodness) {
    // An unknown base name gives an empty item. Only the base's item type is passed on, so the
    // result may be any item of that type.
    const BaseItem* base = ItemDatabase::instance().baseById(crc32OfString(baseName));
    if (!base) return Item();
    ItemGenerationDef def;
    def.minGoodness = minGoodness;
    def.maxGoodness = maxGoodness;
    def.canBeCursed = true;
    def.canBeUnique = false;
    def.forceUnique = false;
    def.itemTypes = {base->ItemType};
    def.itemTypeWeights = {1.0};
    return ItemGenerator().generate(def);
}

// Never reads a file; this answers only for entities already loaded.
const NpcDatabase::Entry* NpcDatabase::loadedEntry(std::uint32_t entityId) const {
    std::lock_guard<std::mutex> guard(lock_);
    const auto it = definitions_.find(entityId);
    return it == definitions_.end() ? nullptr : &it->second;
}

// index_ is written only in the constructor, so this reads it without lock_.
std::string NpcDatabase::indexedFile(std::uint32_t entityId) const {
    const auto it = index_.find(entityId);
    return it == index_.end() ? std::string() : it->second;
}

int NpcDatabase::fileReads() const {
    std::lock_guard<std::mutex> guard(lock_);
    return fileReads_;
}

// ---------------------------------------------------------------------------------

namespace {

std::mutex& instanceLock() {
    static std::mutex m;
    return m;
}
std::unique_ptr<NpcDatabase>& instanceSlot() {
    static std::unique_ptr<NpcDatabase> slot;
    return slot;
}
std::atomic<NpcDatabase*>& instancePointer() {
    static std::atomic<NpcDatabase*> pointer{nullptr};
    return pointer;
}

}  // namespace

// A fast path for callers that find the instance already published. Otherwise the check is
// repeated under the lock, so only one instance is ever built and the release store publishes it
// fully built.
NpcDatabase& getNpcDatabase() {
    if (NpcDatabase* db = instancePointer().load(std::memory_order_acquire)) return *db;
    // The first caller builds under the lock; callers arriving meanwhile wait for it.
    std::lock_guard<std::mutex> guard(instanceLock());
    if (NpcDatabase* db = instancePointer().load(std::memory_order_relaxed)) return *db;
    auto db = std::make_unique<NpcDatabase>();
    instanceSlot() = std::move(db);
    instancePointer().store(instanceSlot().get(), std::memory_order_release);
    return *instanceSlot();
}

// The pointer is switched before the slot is assigned; the assignment destroys any previous
// instance.
void installNpcDatabase(std::unique_ptr<NpcDatabase> database) {
    std::lock_guard<std::mutex> guard(instanceLock());
    instancePointer().store(database.get(), std::memory_order_release);
    instanceSlot() = std::move(database);
}

namespace lua {

void registerNpcDatabaseInterface(lua_State* L) {
    // The Lua integer is cut to 32 bits. definition throws for an id that no file defines.
    setGlobal(L, "npcdbGetNPCAlignment", [](std::int64_t entityId) -> std::int32_t {
        return getNpcDatabase().definition(static_cast<std::uint32_t>(entityId))->alignment;
    });
}

// Registers the function that installs npcdbGetNPCAlignment, under the interface id checked by the
// static_assert above.
void installNpcDatabaseInterface() { setInterfaceRegistrar(kNpcAlignmentInterface, &registerNpcDatabaseInterface); }

}  // namespace lua

}  // namespace drav
