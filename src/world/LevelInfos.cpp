/*
 * Reads a JSON table of level descriptions into LevelInfos, keyed by level id. load parses the
 * text, builds the named arena noise sets from the required "BattleArenaNoiseData" object, then
 * reads each entry of the optional "Levels" array with those sets at hand. Small helpers check
 * each value's type and range and throw with the key's name. load prefixes errors with the file
 * name and the level's id or index, and replaces the table only once every level has read.
 * getLevelInfos builds one shared table from the game pack on first use.
 */
#include "world/LevelInfos.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"

namespace drav {

using json = nlohmann::json;

namespace {

using NoiseSets = std::map<std::string, std::vector<std::shared_ptr<const BattleArenaNoiseData>>>;

// Every required key goes through this, so a missing field or a non-object parent gives an error
// that names the key.
const json& member(const json& object, const char* key) {
    if (!object.is_object()) throw std::runtime_error(std::string("an object with \"") + key + "\" was expected");
    auto it = object.find(key);
    if (it == object.end()) throw std::runtime_error(std::string("missing required key \"") + key + "\"");
    return *it;
}

// Accepts only integer JSON values in [lo, hi]. Non-negative numbers parse as unsigned, so they
// are checked against hi before the signed read. For example, 4294967296 as an id fails at the
// "too large" check, and -1 as an id fails the range check as "outside 0 to 4294967295".
std::int64_t integer(const json& value, const char* what, std::int64_t lo, std::int64_t hi) {
    if (!value.is_number_integer())
        throw std::runtime_error(std::string("\"") + what + "\" must be a whole number, not " + value.dump());
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(hi))
        throw std::runtime_error(std::string("\"") + what + "\" is " + value.dump() + ", too large");
    const std::int64_t v = value.get<std::int64_t>();
    if (v < lo || v > hi)
        throw std::runtime_error(std::string("\"") + what + "\" is " + value.dump() + ", outside " +
                                 std::to_string(lo) + " to " + std::to_string(hi));
    return v;
}

std::int32_t int32(const json& value, const char* what) {
    return std::int32_t(integer(value, what, INT32_MIN, INT32_MAX));
}

// Level ids are unsigned 32-bit, so any negative value is refused rather than wrapped.
std::uint32_t levelId(const json& value, const char* what) {
    return std::uint32_t(integer(value, what, 0, UINT32_MAX));
}

bool boolean(const json& value, const char* what) {
    if (!value.is_boolean()) throw std::runtime_error(std::string("\"") + what + "\" must be true or false");
    return value.get<bool>();
}

std::string text(const json& value, const char* what) {
    if (!value.is_string()) throw std::runtime_error(std::string("\"") + what + "\" must be a string");
    return value.get<std::string>();
}

// Integers pass too and are read as double. NaN, infinity and magnitudes above the float maximum
// are refused, so the narrowing cast below always gives a finite float; 1e39 throws.
float floatNumber(const json& value, const char* what) {
    if (!value.is_number()) throw std::runtime_error(std::string("\"") + what + "\" must be a number");
    const double v = value.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max()))
        throw std::runtime_error(std::string("\"") + what + "\" is out of range");
    return float(v);
}

// JSON keys are strings, so a "Rocks" key is parsed as base-10 and must be used up whole. "12"
// gives 12; "12a" stops with used 2 and throws. An empty key throws, and so does text stoll
// rejects, because the catch resets used to 0.
std::int32_t blockIdFromKey(const std::string& key) {
    std::size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(key, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != key.size() || key.empty() || v < INT32_MIN || v > INT32_MAX)
        throw std::runtime_error("\"Rocks\" key \"" + key + "\" is not a block id");
    return std::int32_t(v);
}

// GroundBlocks and WallBlocks are required arrays of int32. Rocks and the three float fields are
// optional and keep the record's defaults when absent. Named sets pass their key as the name;
// inline records get an empty name.
std::shared_ptr<const BattleArenaNoiseData> readNoiseData(const json& o, const std::string& name) {
    if (!o.is_object()) throw std::runtime_error("an arena noise record must be an object");
    auto d = std::make_shared<BattleArenaNoiseData>();
    d->name = name;
    for (const char* key : {"GroundBlocks", "WallBlocks"}) {
        const json& list = member(o, key);
        if (!list.is_array()) throw std::runtime_error(std::string("\"") + key + "\" must be an array");
        auto& out = key[0] == 'G' ? d->groundBlocks : d->wallBlocks;
        for (const json& e : list) out.push_back(int32(e, key));
    }
    if (auto r = o.find("Rocks"); r != o.end()) {
        if (!r->is_object()) throw std::runtime_error("\"Rocks\" must be an object");
        // Different keys can give the same id: "01" and "1" both give 1. Keys come in ascending
        // order, so "1" is read last and its value stays.
        for (const auto& entry : r->items()) d->rocks[blockIdFromKey(entry.key())] = int32(entry.value(), "Rocks");
    }
    if (auto v = o.find("DitherRadius"); v != o.end()) d->ditherRadius = floatNumber(*v, "DitherRadius");
    if (auto v = o.find("NoiseScale"); v != o.end()) d->noiseScale = floatNumber(*v, "NoiseScale");
    if (auto v = o.find("NoiseStrength"); v != o.end()) d->noiseStrength = floatNumber(*v, "NoiseStrength");
    return d;
}

NoiseSets readNoiseSets(const json& top) {
    if (!top.is_object()) throw std::runtime_error("\"BattleArenaNoiseData\" must be an object");
    NoiseSets sets;
    // json objects iterate in ascending key order: object values first, then arrays,
    // which may name the object-valued sets and earlier array-valued ones.
    for (const auto& entry : top.items())
        if (entry.value().is_object()) sets[entry.key()] = {readNoiseData(entry.value(), entry.key())};
    // In this pass, a string element copies the entries of an object set, or of an array set whose
    // key sorts before this one. With arrays "A": ["B"] and "B": ["C"], where C is an object set,
    // B holds C's record but A gets nothing.
    for (const auto& entry : top.items()) {
        if (!entry.value().is_array()) continue;
        std::vector<std::shared_ptr<const BattleArenaNoiseData>> list;
        for (const json& e : entry.value()) {
            if (e.is_string()) {
                // A set that does not exist (yet) adds nothing.
                auto it = sets.find(e.get<std::string>());
                if (it != sets.end()) list.insert(list.end(), it->second.begin(), it->second.end());
            } else {
                // Any non-string element is read as an inline record, which throws unless it is an
                // object.
                list.push_back(readNoiseData(e, std::string()));
            }
        }
        sets[entry.key()] = std::move(list);
    }
    // Values that are neither objects nor arrays were skipped by both passes above; this pass
    // rejects them.
    for (const auto& entry : top.items())
        if (!entry.value().is_object() && !entry.value().is_array())
            throw std::runtime_error("arena noise set \"" + entry.key() + "\" must be an object or an array");
    return sets;
}

// Appends to the level's list in the order given. Unlike inside a set's array, a name here must
// exist. Arrays may mix names and objects, but only one level deep.
void addNoiseData(const json& value, const NoiseSets& sets, LevelInfo& level) {
    if (value.is_string()) {
        auto it = sets.find(value.get<std::string>());
        if (it == sets.end())
            throw std::out_of_range("arena noise set \"" + value.get<std::string>() + "\" is not defined");
        level.arenaNoiseData.insert(level.arenaNoiseData.end(), it->second.begin(), it->second.end());
    } else if (value.is_object()) {
        level.arenaNoiseData.push_back(readNoiseData(value, std::string()));
    } else if (value.is_array()) {
        for (const json& e : value) {
            if (e.is_array()) throw std::runtime_error("\"BattleArenaNoiseData\" arrays cannot be nested");
            addNoiseData(e, sets, level);
        }
    } else {
        throw std::runtime_error("\"BattleArenaNoiseData\" must be a set name, an object or an array");
    }
}

// X, Y and Id are required. ConfirmationText is kept only as the CRC32 of its string, not as the
// text.
std::shared_ptr<const LevelExit> readExit(const json& o, const char* key) {
    if (!o.is_object()) throw std::runtime_error(std::string("\"") + key + "\" must be an object");
    auto e = std::make_shared<LevelExit>();
    e->x = int32(member(o, "X"), "X");
    e->y = int32(member(o, "Y"), "Y");
    e->levelId = levelId(member(o, "Id"), "Id");
    if (auto t = o.find("ConfirmationText"); t != o.end())
        e->confirmationText = crc32OfString(text(*t, "ConfirmationText"));
    if (auto d = o.find("DisableConfirmation"); d != o.end())
        e->disableConfirmation = boolean(*d, "DisableConfirmation");
    return e;
}

// The flag key differs by direction: "Down" reads FindUpStairs and "Up" reads FindDownStairs, and
// both are required.
std::shared_ptr<const StairsLink> readStairs(const json& o, const char* findKey) {
    auto s = std::make_shared<StairsLink>();
    s->levelId = levelId(member(o, "Id"), "Id");
    s->findStairs = boolean(member(o, findKey), findKey);
    return s;
}

// Id, File and RandomItems with Min and Max are required. Every other key is optional and leaves
// the LevelInfo default when absent.
LevelInfo readLevel(const json& l, const NoiseSets& sets) {
    if (!l.is_object()) throw std::runtime_error("a level must be an object");
    LevelInfo level;
    auto has = [&](const char* key) -> const json* {
        auto it = l.find(key);
        return it == l.end() ? nullptr : &*it;
    };
    level.id = levelId(member(l, "Id"), "Id");
    level.file = text(member(l, "File"), "File");
    if (const json* v = has("LargeScale")) level.largeScale = boolean(*v, "LargeScale");
    if (const json* v = has("IsAlwaysBright")) level.alwaysBright = boolean(*v, "IsAlwaysBright");
    if (const json* v = has("IsCity")) level.isCity = boolean(*v, "IsCity");
    const json& items = member(l, "RandomItems");
    level.randomItemsMin = int32(member(items, "Min"), "Min");
    level.randomItemsMax = int32(member(items, "Max"), "Max");
    // Min equal to Max is allowed and fixes the count.
    if (level.randomItemsMax < level.randomItemsMin)
        throw std::runtime_error("\"RandomItems\" \"Max\" is below \"Min\"");
    if (const json* v = has("Down")) level.down = readStairs(*v, "FindUpStairs");
    if (const json* v = has("TimeScale")) {
        level.minStepSeconds = int32(member(*v, "MinStep"), "MinStep");
        level.maxStepSeconds = int32(member(*v, "MaxStep"), "MaxStep");
        // A step draws a whole number of seconds between the two.
        if (level.minStepSeconds < 0 || level.maxStepSeconds < level.minStepSeconds)
            throw std::runtime_error("\"TimeScale\" needs 0 <= \"MinStep\" <= \"MaxStep\"");
    }
    if (const json* v = has("Up")) level.up = readStairs(*v, "FindDownStairs");
    if (const json* v = has("Script")) level.script = text(*v, "Script");
    if (const json* v = has("DisableGateTravel")) level.disableGateTravel = boolean(*v, "DisableGateTravel");
    if (const json* v = has("CreaturesGoToSleep")) level.creaturesGoToSleep = boolean(*v, "CreaturesGoToSleep");
    if (const json* v = has("BattleArenaNoiseData")) addNoiseData(*v, sets, level);
    // ExitTo puts one shared exit in every slot. The directional keys read after it replace single
    // slots, whatever their order in the file: with ExitTo and ExitTo_Up, slot 7 holds the Up exit
    // and the other slots keep the shared one.
    if (const json* v = has("ExitTo")) {
        auto exit = readExit(*v, "ExitTo");
        for (auto& slot : level.exits) slot = exit;
    }
    // Keypad direction of each key; the slot is the direction minus one.
    static const std::pair<const char*, int> kDirections[] = {
        {"ExitTo_Up", 8},   {"ExitTo_UpLeft", 7},    {"ExitTo_UpRight", 9}, {"ExitTo_Down", 2},
        {"ExitTo_DownLeft", 1}, {"ExitTo_DownRight", 3}, {"ExitTo_Right", 6},  {"ExitTo_Left", 4},
    };
    // For example, ExitTo_Left, direction 4, goes to slot 3.
    for (const auto& [key, direction] : kDirections)
        if (const json* v = has(key)) level.exits[std::size_t(direction - 1)] = readExit(*v, key);
    return level;
}

}  // namespace

// Throws like load, so a LevelInfos never exists without a table that read completely.
LevelInfos::LevelInfos(const std::string& jsonText, const std::string& fileName) { load(jsonText, fileName); }

void LevelInfos::load(const std::string& jsonText, const std::string& fileName) {
    // getLevelInfos passes an empty string when there is no pack or no file, so both of those
    // cases end here.
    if (jsonText.empty()) throw std::runtime_error(fileName + ": the file is missing or empty");
    json doc;
    try {
        // Parse errors are rethrown as runtime_error with the file name in front.
        doc = drav::parseJson(jsonText);
    } catch (const json::exception& e) {
        throw std::runtime_error(fileName + ": " + e.what());
    }
    if (!doc.is_object()) throw std::runtime_error(fileName + ": the file must hold a JSON object");
    NoiseSets sets;
    try {
        // Required even when there are no levels. It is read before "Levels" so that levels can
        // name its sets.
        sets = readNoiseSets(member(doc, "BattleArenaNoiseData"));
    } catch (const std::exception& e) {
        throw std::runtime_error(fileName + ": \"BattleArenaNoiseData\": " + e.what());
    }
    std::map<std::uint32_t, LevelInfo> levels;
    // Without "Levels" the table loads empty.
    auto list = doc.find("Levels");
    if (list != doc.end()) {
        if (!list->is_array()) throw std::runtime_error(fileName + ": \"Levels\" must be an array");
        for (std::size_t i = 0; i < list->size(); ++i) {
            const json& l = (*list)[i];
            try {
                LevelInfo level = readLevel(l, sets);
                // A later level of the same id replaces the earlier one.
                levels[level.id] = std::move(level);
            } catch (const std::out_of_range& e) {
                throw std::out_of_range(fileName + ": level " + describe(l, i) + ": " + e.what());
            } catch (const std::exception& e) {
                throw std::runtime_error(fileName + ": level " + describe(l, i) + ": " + e.what());
            }
        }
    }
    // A broken file leaves the table as it was.
    levels_ = std::move(levels);
}

// Uses the level's integer Id when it has one, else its zero-based position: {"Id": 5} gives "5",
// and a string at index 2 gives "#2".
std::string LevelInfos::describe(const json& level, std::size_t index) {
    if (level.is_object() && level.contains("Id") && level["Id"].is_number_integer()) return level["Id"].dump();
    return "#" + std::to_string(index);
}

// Never fails: an unknown id gets a default entry holding only that id, which stays in the table.
LevelInfo& LevelInfos::get(std::uint32_t id) {
    auto it = levels_.find(id);
    if (it == levels_.end()) {
        it = levels_.emplace(id, LevelInfo{}).first;
        it->second.id = id;
    }
    return it->second;
}

// Unlike get, adds nothing; returns null for an unknown id.
const LevelInfo* LevelInfos::find(std::uint32_t id) const {
    auto it = levels_.find(id);
    return it == levels_.end() ? nullptr : &it->second;
}

// The first call reads the pack's file; with no pack or no file, construction throws the "missing
// or empty" error.
LevelInfos& getLevelInfos() {
    // A throwing constructor leaves the static uninitialised: the next call retries.
    static LevelInfos table = [] {
        const auto pack = gamePack();
        return LevelInfos(pack && pack->contains(LevelInfos::kFileName) ? pack->readText(LevelInfos::kFileName)
                                                                         : std::string(),
                          LevelInfos::kFileName);
    }();
    return table;
}

}  // namespace drav
