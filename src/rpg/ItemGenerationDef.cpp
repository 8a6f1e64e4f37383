/*
 * Reads an item generation definition from a JSON object and turns one back into a short line of
 * text. fromJson checks each key through small readers that all report failure through fail, which
 * throws std::runtime_error naming the source and the key, so a bad definition is never returned
 * half built. CanBeCursed, MinGoodness and MaxGoodness are required. ItemTypes, RequiredTags,
 * DiscardMaterials, CanBeUnique and ForceRace are optional, and names are stored as their CRC-32.
 * describe lists the types, the goodness range and any ids that are set.
 */
#include "rpg/ItemGenerationDef.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "rpg/ItemType.h"

namespace drav {

namespace {

using nlohmann::json;

// With source a.json, key MinGoodness and message "is required", the text reads: Item generation
// definition of a.json: "MinGoodness": is required. An empty source or key leaves out its part.
[[noreturn]] void fail(const std::string& source, const std::string& key, const std::string& message) {
    std::string text = "Item generation definition";
    if (!source.empty()) {
        text += " of ";
        text += source;
    }
    if (!key.empty()) {
        text += ": \"";
        text += key;
        text += '"';
    }
    text += ": ";
    text += message;
    throw std::runtime_error(text);
}

const json& required(const json& object, const char* key, const std::string& source) {
    auto it = object.find(key);
    if (it == object.end()) fail(source, key, "is required");
    return *it;
}

bool readBool(const json& v, const char* key, const std::string& source) {
    if (!v.is_boolean()) fail(source, key, "must be true or false");
    return v.get<bool>();
}

// Integer values are compared against the 32-bit range as long double, so unsigned and signed
// 64-bit values are checked alike.
std::int32_t readInt(const json& v, const char* key, const std::string& source) {
    if (!v.is_number()) fail(source, key, "must be a whole number");
    if (v.is_number_integer()) {
        const auto i = v.is_number_unsigned() ? static_cast<long double>(v.get<std::uint64_t>())
                                              : static_cast<long double>(v.get<std::int64_t>());
        if (i < -2147483648.0L || i > 2147483647.0L) fail(source, key, "is out of range");
        return static_cast<std::int32_t>(i);
    }
    const double d = v.get<double>();
    // Fractions are accepted and cut toward zero: 3.9 gives 3, and -2147483648.9 passes the
    // exclusive bound and gives -2147483648.
    if (!std::isfinite(d) || d <= -2147483649.0 || d >= 2147483648.0) fail(source, key, "is out of range");
    return static_cast<std::int32_t>(d);  // toward zero
}

const std::string& readText(const json& v, const char* key, const std::string& source) {
    if (!v.is_string()) fail(source, key, "must be a text");
    // The returned reference points into the JSON value, so it is valid only while that value
    // lives.
    return v.get_ref<const std::string&>();
}

// An absent key leaves the set untouched. Each name is stored as its CRC-32, so repeated names
// collapse into one entry.
void readNames(const json& object, const char* key, std::set<std::uint32_t>& out, const std::string& source) {
    auto it = object.find(key);
    if (it == object.end()) return;
    if (!it->is_array()) fail(source, key, "must be an array of names");
    for (const auto& name : *it) out.insert(crc32OfString(readText(name, key, source)));
}

}  // namespace

ItemGenerationDef ItemGenerationDef::fromJson(const json& value, const std::string& source) {
    if (!value.is_object()) fail(source, "", "must be a JSON object");
    ItemGenerationDef def;
    def.canBeUnique = true;  // the JSON form allows uniques unless it says otherwise
    def.canBeCursed = readBool(required(value, "CanBeCursed", source), "CanBeCursed", source);
    def.minGoodness = readInt(required(value, "MinGoodness", source), "MinGoodness", source);
    def.maxGoodness = readInt(required(value, "MaxGoodness", source), "MaxGoodness", source);
    if (auto it = value.find("ItemTypes"); it != value.end()) {
        if (!it->is_array()) fail(source, "ItemTypes", "must be an array of {\"ItemType\", \"Rarity\"} objects");
        for (const auto& entry : *it) {
            if (!entry.is_object())
                fail(source, "ItemTypes", "must be an array of {\"ItemType\", \"Rarity\"} objects");
            const std::string& name = readText(required(entry, "ItemType", source), "ItemTypes.ItemType", source);
            const json& rarity = required(entry, "Rarity", source);
            // A non-finite Rarity is refused along with non-numbers. Types and weights are pushed
            // in pairs, so the same index refers to both.
            if (!rarity.is_number() || !std::isfinite(rarity.get<double>()))
                fail(source, "ItemTypes.Rarity", "must be a number");
            def.itemTypes.push_back(itemTypeByName(name));
            def.itemTypeWeights.push_back(rarity.get<double>());
        }
    }
    readNames(value, "RequiredTags", def.requiredTags, source);
    readNames(value, "DiscardMaterials", def.discardMaterials, source);
    if (auto it = value.find("CanBeUnique"); it != value.end()) def.canBeUnique = readBool(*it, "CanBeUnique", source);
    if (auto it = value.find("ForceRace"); it != value.end())
        def.forceRace = crc32OfString(readText(*it, "ForceRace", source));
    return def;
}

std::string ItemGenerationDef::describe() const {
    // Built by appending: short texts joined with + trip a false warning of the
    // optimiser in this compiler.
    std::string out = "types ";
    // An empty type list reads "(any)", and a type without a name shows its number, so output can
    // start with: types (any), goodness 0 to 10.
    if (itemTypes.empty()) out += "(any)";
    for (std::size_t i = 0; i < itemTypes.size(); ++i) {
        if (i) out += ", ";
        const std::string name = itemTypeName(itemTypes[i]);
        out += name.empty() ? std::to_string(itemTypes[i]) : name;
    }
    out += ", goodness ";
    out += std::to_string(minGoodness);
    out += " to ";
    out += std::to_string(maxGoodness);
    // Each id is added as a space followed by 0x and eight upper-case hex digits.
    auto hex = [&out](std::uint32_t id) {
        char buf[16];
        std::snprintf(buf, sizeof buf, " 0x%08X", id);
        out += buf;
    };
    if (baseItem) {
        out += ", base item";
        hex(baseItem);
    }
    if (forceRace) {
        out += ", race";
        hex(forceRace);
    }
    // The tag and material sets print in ascending id order, not in the order they were given.
    if (!requiredTags.empty()) {
        out += ", tags";
        for (auto t : requiredTags) hex(t);
    }
    if (!discardMaterials.empty()) {
        out += ", refused materials";
        for (auto m : discardMaterials) hex(m);
    }
    if (forceUnique) out += ", unique only";
    return out;
}

}  // namespace drav
