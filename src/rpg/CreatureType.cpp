/*
 * Reads the creature-type table from JSON text. readCreatureTypes parses the text, requires a
 * top-level "Creatures" array and passes each element to readCreature together with a
 * CreatureReader, which carries the file name, the element index and, once parsed, the id, so that
 * every error names where it arose. readCreature rewrites one record of a working copy of the
 * table key by key, and readNames fills its four fixed-size name fields. The copy replaces the
 * table only after every element has been read, so a thrown error leaves the table unchanged.
 * CreatureDatabase's constructor feeds the pack's creatures file into the global creatureTypes,
 * and instance() runs that constructor once through a function-local static.
 */
#include "rpg/CreatureType.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"

namespace drav {

CreatureTypeTable creatureTypes;

namespace {

using nlohmann::json;

// Errors name the file and the creature, so that a content author can find the line.
class CreatureReader {
public:
    // id stays -1 until readCreature parses it, so errors raised earlier name the element index
    // instead.
    CreatureReader(const std::string& fileName, std::size_t element) : file(fileName), index(element) {}

    [[noreturn]] void fail(const std::string& what) const {
        std::string where = file + ": ";
        where += id >= 0 ? "creature " + std::to_string(id) : "element " + std::to_string(index) + " of \"Creatures\"";
        throw std::runtime_error(where + ": " + what);
    }

    // The reference returned points into the json object and is valid only while that object
    // lives.
    const std::string& text(const json& object, const char* key) const {
        const auto it = object.find(key);
        if (it == object.end()) fail(std::string("the key \"") + key + "\" is missing");
        if (!it->is_string()) fail(std::string("\"") + key + "\" must be a text");
        return it->get_ref<const std::string&>();
    }

    // An absent key counts as false; a key that is present must hold a boolean.
    bool flag(const json& object, const char* key) const {
        const auto it = object.find(key);
        if (it == object.end()) return false;
        if (!it->is_boolean()) fail(std::string("\"") + key + "\" must be true or false");
        return it->get<bool>();
    }

    // Copies a name into its fixed field; a name that does not fit is an error rather
    // than being cut, so that no creature shows a clipped name.
    void store(char* field, std::size_t size, const std::string& value, const char* what) const {
        // With kNameSize 40, at most 39 characters fit, since one byte is left for the terminating
        // zero.
        if (value.size() >= size)
            fail(std::string("the ") + what + " \"" + value + "\" is longer than " + std::to_string(size - 1) +
                 " characters");
        // Zeroing the whole field first guarantees the terminator and clears any remnant of a
        // longer earlier name.
        std::memset(field, 0, size);
        std::memcpy(field, value.data(), value.size());
    }

    std::string file;
    std::size_t index;
    long long id = -1;
};

std::string lowerCase(std::string s) {
    // Passing the character through unsigned char keeps negative char values out of std::tolower,
    // which does not accept them.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void readNames(const CreatureReader& r, const json& names, CreatureType& rec) {
    // Given a single text, the other three forms are derived from its lower-case version: "Goblin"
    // becomes "a goblin", "the goblin" and "goblins", while the name itself keeps its case.
    if (names.is_string()) {
        const auto& n = names.get_ref<const std::string&>();
        const std::string lower = lowerCase(n);
        r.store(rec.name, sizeof rec.name, n, "name");
        r.store(rec.indefiniteName, sizeof rec.indefiniteName, "a " + lower, "indefinite name");
        r.store(rec.definiteName, sizeof rec.definiteName, "the " + lower, "definite name");
        r.store(rec.pluralName, sizeof rec.pluralName, lower + "s", "plural name");
        return;
    }
    if (!names.is_array()) return;  // any other value leaves the names as they are
    // Elements beyond the fourth are not read, but each one must still be a text.
    if (names.size() < 3) r.fail("\"Names\" must be a text or an array of 3 or 4 texts");
    for (const auto& e : names)
        if (!e.is_string()) r.fail("\"Names\" must be a text or an array of 3 or 4 texts");
    const auto& n = names[0].get_ref<const std::string&>();
    r.store(rec.name, sizeof rec.name, n, "name");
    r.store(rec.indefiniteName, sizeof rec.indefiniteName, names[1].get<std::string>(), "indefinite name");
    r.store(rec.definiteName, sizeof rec.definiteName, names[2].get<std::string>(), "definite name");
    // Without a fourth element, the plural is the lower-cased name with "s" appended.
    const std::string plural = names.size() >= 4 ? names[3].get<std::string>() : lowerCase(n + "s");
    r.store(rec.pluralName, sizeof rec.pluralName, plural, "plural name");
}

void readCreature(CreatureReader& r, const json& c, const std::function<bool(const std::string&)>& fileExists,
                  CreatureTypeTable& table) {
    if (!c.is_object()) r.fail("a creature must be an object");
    const auto idIt = c.find("Id");
    if (idIt == c.end()) r.fail("the key \"Id\" is missing");
    if (!idIt->is_number()) r.fail("\"Id\" must be a number");
    // A fraction is cut toward zero; anything outside the table is refused, since
    // the table has a fixed size.
    const double idValue = std::trunc(idIt->get<double>());
    // The test is written negated so that NaN fails it as well. A value of -0.5 truncates to zero
    // and is accepted as id 0.
    if (!(idValue >= 0 && idValue < kCreatureTypeCount)) {
        r.fail("\"Id\" " + idIt->dump() + " is outside 0 to " + std::to_string(kCreatureTypeCount - 1));
    }
    // Set before any other key is read, so every later error names the creature instead of the
    // element index.
    r.id = static_cast<long long>(idValue);
    // The record lives in the working copy; keys absent from the element leave its earlier values
    // in place.
    CreatureType& rec = table[static_cast<std::size_t>(r.id)];

    if (const auto it = c.find("Names"); it != c.end()) readNames(r, *it, rec);
    if (const auto it = c.find("RandomName"); it != c.end()) {
        if (!it->is_object()) r.fail("\"RandomName\" must be an object with \"StringId\" and \"RandomType\"");
        const std::string& stringId = r.text(*it, "StringId");
        const std::string& type = r.text(*it, "RandomType");
        rec.hasRandomName = true;
        rec.randomNameTextId = crc32OfString(stringId);
        // Any other RandomType leaves randomNameType unchanged while hasRandomName is still set.
        if (type == "GenericMale") rec.randomNameType = 0;
        else if (type == "GenericFemale") rec.randomNameType = 1;
    }
    // The flags are rewritten on every read, so an absent key resets a flag to false.
    rec.scriptedTick = r.flag(c, "ScriptedTick");
    rec.neverGoesToSleep = r.flag(c, "NeverGoesToSleep");
    if (c.contains("Conversation")) rec.conversation = r.text(c, "Conversation");
    rec.cannotEncounter = r.flag(c, "CanNotEncounter") ? 1 : 0;
    // The script is cleared on every read, so a record without "Script" loses one it had before;
    // "Conversation" above is kept instead.
    rec.script.clear();
    if (c.contains("Script")) {
        rec.script = r.text(c, "Script");
        if (!fileExists(rec.script))
            throw std::runtime_error(rec.script + " is not found. (" + r.file + ", creature " + std::to_string(r.id) +
                                     ")");
    }
    // "NPC" is required; r.text throws when it is absent.
    rec.entityId = crc32OfString(r.text(c, "NPC"));
}

}  // namespace

void readCreatureTypes(const std::string& jsonText, const std::string& fileName,
                       const std::function<bool(const std::string&)>& fileExists, CreatureTypeTable& table) {
    json doc;
    try {
        doc = drav::parseJson(jsonText);
    } catch (const json::exception& e) {
        // Empty text is reported as a missing or empty file instead of as the parser's message.
        throw std::runtime_error(fileName + ": " + (jsonText.empty() ? "the file is missing or empty" : e.what()));
    }
    const auto list = doc.is_object() ? doc.find("Creatures") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array())
        throw std::runtime_error(fileName + ": the key \"Creatures\" must hold an array");

    // Work on a copy, so that a fault anywhere leaves the table as it was.
    auto work = std::make_unique<CreatureTypeTable>(table);
    // The element index i is passed to the reader so that errors can point to it before the id is
    // known.
    for (std::size_t i = 0; i < list->size(); ++i) {
        CreatureReader r(fileName, i);
        readCreature(r, (*list)[i], fileExists, *work);
    }
    // Reached only when every element has been read without throwing.
    table = *work;
}

CreatureDatabase::CreatureDatabase() {
    const auto pack = gamePack();
    // Without a pack, the text stays empty, which readCreatureTypes reports as a missing or empty
    // file, and no script path is found.
    std::string text = pack ? pack->readText(kFileName) : std::string();
    readCreatureTypes(
        text, kFileName, [&](const std::string& path) { return pack && pack->contains(path); }, creatureTypes);
}

CreatureDatabase& CreatureDatabase::instance() {
    // A throwing constructor leaves the static uninitialised: the next call retries.
    static CreatureDatabase loader;
    return loader;
}

}  // namespace drav
