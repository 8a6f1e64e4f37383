/*
 * Builds the race table from the JSON text of a races file, and provides the sprite index that the
 * tables read sprite names through. RaceDatabase's constructor parses the text and passes each
 * element of "Races" to readRace with a RaceReader. That reader carries the file name, the element
 * index and, once read, the race name for every error message. Each record is stored at the slot
 * raceByName gives. Portrait figures read by name are recorded in a mutex-guarded map keyed by
 * their default sprite. Sprite reads use the index installed with setTableSpriteIndex, or else one
 * built lazily for the current game pack.
 */
#include "rpg/Race.h"

#include <atomic>
#include <map>
#include <mutex>
#include <tuple>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/Vocabulary.h"
#include "rpg/RaceFigures.h"

namespace drav {

namespace {

using nlohmann::json;

// Checked reads of one race object; every error names the file and the race.
class RaceReader {
public:
    RaceReader(const std::string& fileName, std::size_t element) : file(fileName), index(element) {}

    // Until "Name" has been read, raceName is empty, so the message names the element by position,
    // e.g. "Configs/Races.json: element 3 of \"Races\": the key \"Name\" is missing".
    [[noreturn]] void fail(const std::string& what) const {
        const std::string where = raceName.empty() ? "element " + std::to_string(index) + " of \"Races\""
                                                   : "race \"" + raceName + "\"";
        throw std::runtime_error(file + ": " + where + ": " + what);
    }

    const json* find(const json& object, const char* key) const {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    const json& need(const json& object, const char* key) const {
        const json* v = find(object, key);
        if (!v) fail(std::string("the key \"") + key + "\" is missing");
        return *v;
    }
    std::string text(const json& value, const char* key) const {
        if (!value.is_string()) fail(std::string("\"") + key + "\" must be a text");
        return value.get<std::string>();
    }
    // A number as a 32-bit integer, a fraction cut toward zero.
    std::int32_t integer(const json& object, const std::string& key) const {
        const json* v = find(object, key.c_str());
        if (!v) fail("the key \"" + key + "\" is missing");
        if (!v->is_number()) fail("\"" + key + "\" must be a number");
        // Presence and type are checked first, so a missing or non-number key fails with a message
        // here rather than reaching readJsonInt.
        return readJsonInt(object, key.c_str(), 0);
    }
    const json& object(const json& value, const char* key) const {
        if (!value.is_object()) fail(std::string("\"") + key + "\" must be an object");
        return value;
    }
    const json& array(const json& value, const char* key) const {
        if (!value.is_array()) fail(std::string("\"") + key + "\" must be an array");
        return value;
    }

    std::string file;
    std::size_t index;
    // Empty until readRace reads "Name"; fail and notice both quote it.
    std::string raceName;
};

// With no notices vector the message is dropped; loading goes on either way.
void notice(std::vector<std::string>* notices, const RaceReader& r, const std::string& what) {
    if (notices) notices->push_back(r.file + ": race \"" + r.raceName + "\": " + what);
}

// Any exception from the reader becomes a failure naming the key and the race; fail never returns.
// SpriteDef{} is the default, so fields the value lacks keep SpriteDef's defaults.
SpriteDef readSprite(const RaceReader& r, const SpriteReader& reader, const json& value, const char* key) {
    try {
        return reader(SpriteDef{}, value);
    } catch (const std::exception& e) {
        r.fail(std::string("\"") + key + "\": " + e.what());
    }
}

RaceSprite readPortrait(const RaceReader& r, const SpriteReader& reader, const json& value) {
    RaceSprite p;
    if (value.is_string()) {
        // A frame of two figures stacked: the upper one is the figure at rest, the
        // lower one (32 texels down) the figure while acting.
        SpriteDef s = readSprite(r, reader, value, "Sprites");
        // Example: a named frame at y 0 with h 64 becomes h 32, and its active sprite sits at y
        // 32. The offset is always 32, whatever the frame's height.
        s.h /= 2;
        p.defaultSprite = p.mapSprite = p.activeSprite = s;
        p.activeSprite.y += 32;
        noteRaceFigureName(p.defaultSprite, value.get<std::string>());
    } else if (value.is_object() && value.contains("Default")) {
        // Three sprites named by texts, taken whole.
        const auto named = [&](const char* key) {
            const json& v = r.need(value, key);
            // Called only to fail when the value is not a text; the result is discarded. In this
            // form "Active" and "Map" are required as well as "Default".
            r.text(v, key);
            return readSprite(r, reader, v, "Sprites");
        };
        p.defaultSprite = named("Default");
        // Only the default sprite's name is recorded; the active and map names are not.
        noteRaceFigureName(p.defaultSprite, value["Default"].get<std::string>());
        p.activeSprite = named("Active");
        p.mapSprite = named("Map");
    } else if (value.is_object()) {
        // An object without "Default" is one sprite taken whole: no halving here, yet the active
        // sprite is still moved 32 down, and no figure name is recorded.
        const SpriteDef s = readSprite(r, reader, value, "Sprites");
        p.defaultSprite = p.mapSprite = p.activeSprite = s;
        p.activeSprite.y += 32;
    } else {
        r.fail("an element of \"Sprites\" must be a sprite name or an object");
    }
    return p;
}

// "Name", "TypeName" and "MaxFood" are required. Every other key is optional, and when absent its
// field keeps Race's default.
Race readRace(RaceReader& r, const json& o, const SpriteReader& reader, std::vector<std::string>* notices) {
    if (!o.is_object()) r.fail("a race must be an object");
    Race race;
    race.name = r.text(r.need(o, "Name"), "Name");
    // Set straight after the name is read, so every later error and notice names the race.
    r.raceName = race.name;
    race.typeName = r.text(r.need(o, "TypeName"), "TypeName");
    race.maxFood = r.integer(o, "MaxFood");
    if (const json* v = r.find(o, "FoodConsumeMul")) {
        if (!v->is_number()) r.fail("\"FoodConsumeMul\" must be a number");
        race.foodConsumeMul = v->get<float>();
    }
    if (const json* v = r.find(o, "Description")) race.description = r.text(*v, "Description");
    if (const json* v = r.find(o, "DisabledCharacterClasses")) {
        for (const auto& e : r.array(*v, "DisabledCharacterClasses")) {
            const std::string className = r.text(e, "DisabledCharacterClasses");
            auto value = lookupClassNameTable(className);
            if (!value) {
                notice(notices, r, "class \"" + className + "\" is not a class; it disables class 0");
                // The unknown name is entered into the class table with value 0, and this race
                // gets bit 0 set.
                value = insertClassName(className, 0);
            }
            // Only values 0 to 15 fit the 16-bit set; e.g. class 5 sets bit 0x20.
            if (*value < 0 || *value >= 16) r.fail("class \"" + className + "\" has no bit in the disabled set");
            race.disabledClasses = static_cast<std::uint16_t>(race.disabledClasses | (1u << *value));
        }
    }
    if (const json* v = r.find(o, "Resists")) {
        r.object(*v, "Resists");
        // Once "Resists" is present, every kind in resistKindTable must appear in it, because
        // integer fails on a missing key.
        for (const auto& kind : resistKindTable())
            race.resists[static_cast<std::size_t>(kind.value)] = r.integer(*v, std::string(kind.name));
    }
    if (const json* v = r.find(o, "Sprites"))
        for (const auto& e : r.array(*v, "Sprites")) race.sprites.push_back(readPortrait(r, reader, e));
    if (const json* v = r.find(o, "PartyGenGfx")) race.partyGenGfx = readSprite(r, reader, *v, "PartyGenGfx");
    if (r.find(o, "AgeMin")) race.ageMin = r.integer(o, "AgeMin");
    if (r.find(o, "AgeMax")) race.ageMax = r.integer(o, "AgeMax");
    if (const json* v = r.find(o, "SpecialPowers")) {
        for (const auto& e : r.array(*v, "SpecialPowers")) {
            const std::string power = r.text(e, "SpecialPowers");
            const std::int32_t n = specialPowerByName(power);
            // 0 is both the answer for an unknown name and the value of "Attack Twice", so only
            // other names that give 0 are reported.
            if (n == 0 && power != "Attack Twice")
                notice(notices, r, "special power \"" + power + "\" is not a special power; it sets power 0");
            setBit64(race.specialPowers, n);
        }
    }
    if (r.find(o, "VisibilityRadius")) race.visibilityRadius = r.integer(o, "VisibilityRadius");
    // Audio ids are kept as the CRC-32 of the given text.
    if (const json* v = r.find(o, "DeathVoiceAudioId")) race.deathVoiceId = crc32OfString(r.text(*v, "DeathVoiceAudioId"));
    if (const json* v = r.find(o, "HurtVoiceAudioId")) race.hurtVoiceId = crc32OfString(r.text(*v, "HurtVoiceAudioId"));
    if (const json* v = r.find(o, "OnMeleeHitAudioId"))
        race.meleeHitSoundId = crc32OfString(r.text(*v, "OnMeleeHitAudioId"));
    if (const json* v = r.find(o, "AllowPC")) {
        if (!v->is_boolean()) r.fail("\"AllowPC\" must be true or false");
        race.allowPC = v->get<bool>();
    }
    // "WeightStdDev" becomes required once "WeightExpectedValue" is given. When neither is given,
    // the defaults of 60 and 3 stay.
    if (r.find(o, "WeightExpectedValue")) {
        race.weightExpectedValue = r.integer(o, "WeightExpectedValue");
        race.weightStdDev = r.integer(o, "WeightStdDev");
    }
    if (const json* v = r.find(o, "Attributes")) {
        for (const auto& [name, value] : r.object(*v, "Attributes").items()) {
            const std::int32_t a = attributeByName(name);
            // An unknown name maps to a value whose own name differs, which the notice reports as
            // Strength.
            if (attributeNameByValue(a) != name)
                notice(notices, r, "attribute \"" + name + "\" is not an attribute; it sets Strength");
            race.attributes[static_cast<std::size_t>(a)] = r.integer(*v, name);
        }
    }
    if (const json* v = r.find(o, "Skills")) {
        for (const auto& [name, value] : r.object(*v, "Skills").items()) {
            auto s = lookupSkillNameTable(name);
            if (!s) {
                notice(notices, r, "skill \"" + name + "\" is not a skill; it sets skill 0");
                s = insertSkillName(name, 0);
            }
            // Only skills with values 0 to 79 have a slot in the skills array.
            if (*s < 0 || *s >= kSkillSlotCount) r.fail("skill \"" + name + "\" has no slot");
            race.skills[static_cast<std::size_t>(*s)] = r.integer(*v, name);
        }
    }
    return race;
}

}  // namespace

namespace {

// Not owned; null means the lazily built index of the current pack is used.
std::atomic<SpriteIndex*> installedSpriteIndex{nullptr};

// Without an installed index the tables read the game pack's own resource table. It
// is made again when the game pack is another one (tests open several in turn), so an
// index of an earlier pack never names sheets that the current one lacks.
SpriteIndex& ownSpriteIndex() {
    static std::mutex mutex;
    static std::shared_ptr<Datapack> madeFor;
    static std::unique_ptr<SpriteIndex> index;
    const std::lock_guard<std::mutex> lock(mutex);
    std::shared_ptr<Datapack> pack = gamePack();
    // The index is reused only while gamePack returns the same pack object it was built for.
    if (index && madeFor == pack) return *index;
    index = [&pack] {
        auto made = std::make_unique<SpriteIndex>(nullptr, pack);
        constexpr const char* kResources = "Configs/resources.json";
        // With no pack, or a pack without the resource table, the new index gets no resource table
        // loaded.
        if (pack && pack->contains(kResources)) {
            json resources;
            try {
                resources = drav::parseJson(pack->readText(kResources));
            } catch (const json::exception& e) {
                // If this throws, index and madeFor keep their earlier values, so the next call
                // builds again.
                throw std::runtime_error(std::string(kResources) + ": " + e.what());
            }
            made->loadResourceTable(resources, kResources);
        }
        return made;
    }();
    // Recorded only after a successful build.
    madeFor = std::move(pack);
    return *index;
}

}  // namespace

void setTableSpriteIndex(SpriteIndex* index) { installedSpriteIndex.store(index); }

SpriteIndex& tableSpriteIndex() {
    // The pointer is loaded once, so a concurrent setTableSpriteIndex cannot switch indexes
    // partway through the call.
    SpriteIndex* index = installedSpriteIndex.load();
    return index ? *index : ownSpriteIndex();
}

SpriteDef readGameSprite(const SpriteDef& def, const nlohmann::json& value) {
    SpriteIndex* index = installedSpriteIndex.load();
    return readSpriteDef(index ? *index : ownSpriteIndex(), def, value);
}

const std::vector<SpriteDef>* gameSpriteAnimation(std::uint32_t id) {
    SpriteIndex* index = installedSpriteIndex.load();
    return (index ? *index : ownSpriteIndex()).animation(id);
}

RaceDatabase::RaceDatabase(const std::string& jsonText, const std::string& fileName, const SpriteReader& readSprite,
                           std::vector<std::string>* notices) {
    json doc;
    try {
        doc = drav::parseJson(jsonText);
    } catch (const json::exception& e) {
        // instance passes an empty text when there is no game pack, and this is reported as a
        // missing or empty file rather than as a parse error.
        throw std::runtime_error(fileName + ": " + (jsonText.empty() ? "the file is missing or empty" : e.what()));
    }
    // find is only called on an object; for any other document, list is doc.end() and the check
    // below fails.
    const auto list = doc.is_object() ? doc.find("Races") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array())
        throw std::runtime_error(fileName + ": the key \"Races\" must hold an array");
    for (std::size_t i = 0; i < list->size(); ++i) {
        RaceReader r(fileName, i);
        Race race = readRace(r, (*list)[i], readSprite, notices);
        // An unknown name gives kGenericRace (slot 9). A record really named "Generic" is not
        // reported.
        const std::int32_t value = raceByName(race.name);
        if (value == kGenericRace && race.name != "Generic")
            notice(notices, r, "\"" + race.name + "\" is not a race; the record replaces Generic");
        // A later element of the same race replaces an earlier one.
        races[static_cast<std::size_t>(value)] = std::move(race);
    }
}

RaceDatabase& RaceDatabase::instance() {
    // A throwing constructor leaves the static uninitialised: the next call retries.
    static RaceDatabase table = [] {
        const auto pack = gamePack();
        // No notices vector is given, so unknown names fall back without any report.
        return RaceDatabase(pack ? pack->readText(kFileName) : std::string(), kFileName, readGameSprite);
    }();
    return table;
}

namespace {

using FigureKey = std::tuple<std::uint32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t>;

// Two figures with the same texture index and rectangle share one name entry.
FigureKey figureKey(const SpriteDef& s) { return {s.textureIndex, s.x, s.y, s.w, s.h}; }

// Loader threads read the race table while the main thread may ask later: one lock.
struct FigureNames {
    std::mutex lock;
    std::map<FigureKey, std::string> names;
};

FigureNames& figureNames() {
    static FigureNames store;
    return store;
}

}  // namespace

void noteRaceFigureName(const SpriteDef& defaultSprite, const std::string& name) {
    FigureNames& store = figureNames();
    std::lock_guard<std::mutex> guard(store.lock);
    // A later name for the same sprite overwrites the earlier one.
    store.names[figureKey(defaultSprite)] = name;
}

std::string raceFigureName(const SpriteDef& defaultSprite) {
    FigureNames& store = figureNames();
    std::lock_guard<std::mutex> guard(store.lock);
    const auto it = store.names.find(figureKey(defaultSprite));
    // Returns an empty text for a sprite that was never recorded, e.g. a portrait given as an
    // object.
    return it == store.names.end() ? std::string() : it->second;
}

}  // namespace drav
