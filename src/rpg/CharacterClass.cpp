/*
 * Builds the class table from the JSON text of a classes file. The constructor parses the document
 * and maps each top-level key to a class value through the class-name vocabulary, then readClass
 * fills that value's record. All reads go through a ClassReader, which turns a missing key or
 * wrong type into a std::runtime_error naming the file and class, and sends names a vocabulary
 * lacks to the optional notices list instead. instance() builds the process-wide table once from
 * the game pack, using makeGameItem.
 */
#include "rpg/CharacterClass.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/Vocabulary.h"
#include "rpg/Inventory.h"

namespace drav {

namespace {

using nlohmann::json;

// Checked reads of one class object; every error names the file and the class.
class ClassReader {
public:
    ClassReader(const std::string& fileName, const std::string& name) : file(fileName), className(name) {}

    // Marked noreturn, so callers use it like a throw; for example a missing "AddHPPerLevel" in
    // class "Mage" of file F gives: F: class "Mage": the key "AddHPPerLevel" is missing.
    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(file + ": class \"" + className + "\": " + what);
    }
    // With a null list nothing is recorded and loading goes on as usual.
    void note(std::vector<std::string>* notices, const std::string& what) const {
        if (notices) notices->push_back(file + ": class \"" + className + "\": " + what);
    }
    // Null means absent, which lets optional keys be tested; the pointer is valid only while the
    // object lives.
    const json* find(const json& object, const std::string& key) const {
        const auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }
    const json& need(const json& object, const std::string& key) const {
        const json* v = find(object, key);
        if (!v) fail("the key \"" + key + "\" is missing");
        return *v;
    }
    const json& number(const json& object, const std::string& key) const {
        const json& v = need(object, key);
        if (!v.is_number()) fail("\"" + key + "\" must be a number");
        return v;
    }
    // number() only checks that the key is present and numeric; the conversion itself is
    // readJsonInt's.
    std::int32_t integer(const json& object, const std::string& key) const {
        number(object, key);
        return readJsonInt(object, key.c_str(), 0);
    }
    std::string text(const json& value, const std::string& key) const {
        if (!value.is_string()) fail("\"" + key + "\" must be a text");
        return value.get<std::string>();
    }
    const json& object(const json& object, const std::string& key) const {
        const json& v = need(object, key);
        if (!v.is_object()) fail("\"" + key + "\" must be an object");
        return v;
    }

    std::string file;
    std::string className;
};

// The skill of a skill name as the class table reads it: the value -> name table, in
// which "ExtraMP" and any unknown name count as Axe.
std::int32_t classSkill(const ClassReader& r, const std::string& name, const char* key,
                        std::vector<std::string>* notices) {
    // The round trip catches names that do not map to themselves: "ExtraMP" maps to Axe, Axe's
    // name differs, so a notice is written and Axe is used.
    const std::int32_t s = skillByName(name);
    if (skillNameByValue(s) != name)
        r.note(notices, "skill \"" + name + "\" in \"" + key + "\" is not a named skill; it counts as Axe");
    return s;
}

void readClass(const ClassReader& r, const json& o, CharacterClassDef& rec, const SpriteReader& readSprite,
               const ItemMaker& makeItem, std::vector<std::string>* notices) {
    if (!o.is_object()) r.fail("a class must be an object");
    // Every attribute of attributeTable is a required number key; one missing attribute fails the
    // whole table.
    for (const auto& a : attributeTable())
        rec.attributeBonuses[static_cast<std::size_t>(a.value)] = r.integer(o, std::string(a.name));
    rec.hitPointsPerLevel = r.integer(o, "AddHPPerLevel");
    if (const json* v = r.find(o, "DescriptionStringId"))
        rec.descriptionTextId = crc32OfString(r.text(*v, "DescriptionStringId"));
    if (const json* v = r.find(o, "PartyGenGfx")) {
        try {
            rec.partyGenGfx = readSprite(SpriteDef{}, *v);
        } catch (const std::exception& e) {
            r.fail(std::string("\"PartyGenGfx\": ") + e.what());
        }
    }
    // Reset first so skills the object omits keep increment 1, even when an earlier class merged
    // into the same value had set them.
    rec.levelUpSkillIncrements.fill(1);
    const json& increments = r.object(o, "LevelUpSkillIncrements");
    for (const auto& [name, value] : increments.items()) {
        const std::int32_t s = classSkill(r, name, "LevelUpSkillIncrements", notices);
        // When two names map to the same skill, as two unknown names both counting as Axe, the
        // later key in object order wins.
        rec.levelUpSkillIncrements[static_cast<std::size_t>(s)] = r.integer(increments, name);
    }
    const json& bonuses = r.object(o, "SkillBonuses");
    for (const auto& [name, value] : bonuses.items()) {
        const std::int32_t s = classSkill(r, name, "SkillBonuses", notices);
        // Bonuses are whole numbers kept as doubles: 2.9 gives 2, -1.5 gives -1.
        rec.skillBonuses[s] = std::trunc(r.number(bonuses, name).get<double>());
    }
    // Optional; expressions are appended, so a merged class adds to the backpack of the class
    // before it.
    if (const json* v = r.find(o, "InitialBackpack")) {
        if (!v->is_array()) r.fail("\"InitialBackpack\" must be an array of texts");
        for (const auto& e : *v) rec.initialBackpack.push_back(r.text(e, "InitialBackpack"));
    }
    if (const json* v = r.find(o, "InitialItems")) {
        if (!v->is_object()) r.fail("\"InitialItems\" must be an object");
        for (const auto& [slotName, list] : v->items()) {
            const auto slot = equipmentSlotByName(slotName);
            // Unlike an unknown skill or class name, an unknown slot is a hard error.
            if (!slot) r.fail("\"InitialItems\": \"" + slotName + "\" is not an equipment slot");
            if (!list.is_array()) r.fail("\"InitialItems\": \"" + slotName + "\" must be an array");
            auto& choices = rec.initialItems[*slot];
            for (const auto& c : list) {
                if (!c.is_object()) r.fail("\"InitialItems\": \"" + slotName + "\" must hold objects");
                const std::string item = r.text(r.need(c, "Item"), "Item");
                // "P" is the candidate's weight; it is pushed only after makeItem succeeds, so
                // items and weights stay parallel.
                const double weight = r.number(c, "P").get<double>();
                try {
                    choices.items.push_back(makeItem(item));
                } catch (const std::exception& e) {
                    r.fail("\"InitialItems\": \"" + item + "\": " + e.what());
                }
                choices.weights.push_back(weight);
            }
        }
    }
}

}  // namespace

Item makeGameItem(const std::string& fullName) { return Item(fullName); }

CharacterClasses::CharacterClasses(const std::string& jsonText, const std::string& fileName,
                                   const SpriteReader& readSprite, const ItemMaker& makeItem,
                                   std::vector<std::string>* notices) {
    json doc;
    try {
        doc = drav::parseJson(jsonText);
    } catch (const json::exception& e) {
        // instance() passes empty text when there is no game pack, so an empty text is reported as
        // a missing file.
        throw std::runtime_error(fileName + ": " + (jsonText.empty() ? "the file is missing or empty" : e.what()));
    }
    if (!doc.is_object()) throw std::runtime_error(fileName + ": the file must hold an object of classes");
    // In class-name order (the order of the parsed object's keys).
    for (const auto& [name, object] : doc.items()) {
        const ClassReader r(fileName, name);
        auto value = lookupClassNameTable(name);
        if (!value) {
            r.note(notices, "\"" + name + "\" is not a class; its values merge into the Fighter's");
            // The name is registered with value 0, so later lookups also give 0. Its scalars
            // overwrite the record in classes[0], and its lists and maps add to it.
            value = insertClassName(name, 0);
        }
        readClass(r, object, classes[*value], readSprite, makeItem, notices);
    }
}

const CharacterClassDef& CharacterClasses::at(std::int32_t classValue) const {
    const auto it = classes.find(classValue);
    if (it == classes.end()) throw std::out_of_range("invalid map<K, T> key");
    return it->second;
}

CharacterClasses& CharacterClasses::instance() {
    // A throwing constructor leaves the static uninitialised: the next call retries.
    static CharacterClasses table = [] {
        // With no pack the text is empty and the constructor throws; the static stays
        // uninitialised.
        const auto pack = gamePack();
        return CharacterClasses(pack ? pack->readText(kFileName) : std::string(), kFileName, readGameSprite,
                                makeGameItem);
    }();
    return table;
}

}  // namespace drav
