/*
 * Loads the item tables from two JSON texts into an ItemDatabase, then serves lookups by the CRC32
 * of a record's name. ItemTableLoader writes straight into the database's private vectors and
 * indexes: first the base items and adjective dictionary, then the generator file with its
 * supported types, bonus table, races, materials, pre- and post-attributes and percentages. After
 * both files it resolves sprite pictures and copies a spell summary from the spell database. A
 * fault is either collected into a caller's vector or, if fatal and no vector is given, thrown. A
 * process-wide instance is built lazily under a lock, and checkContent round-trips every name the
 * tables can produce.
 */
#include "rpg/ItemDatabase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/Vocabulary.h"
#include "render/Sprite.h"
#include "rpg/ItemNames.h"
#include "rpg/Race.h"
#include "spells/SpellDatabase.h"

namespace drav {

using nlohmann::json;

// ---------------------------------------------------------------------------------
// Names the item tables share with the game's vocabulary (weapon kinds, skills,
// attributes, special powers). Each lookup answers whether the name is known, so the
// loader can report names it does not know and still apply the vocabulary's default.
namespace {

// Linear scan where the first entry with the name wins; nullopt rather than a value lets callers
// tell an unknown name from one whose value is 0.
std::optional<std::int32_t> findName(std::span<const VocabEntry> table, std::string_view name) {
    for (const auto& entry : table)
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

// Thin wrappers, one per vocabulary table, so each reader states which table it consults.
std::optional<std::int32_t> weaponKindByName(std::string_view name) { return findName(weaponTypeTable(), name); }
std::optional<std::int32_t> attributeValueByName(std::string_view name) { return findName(attributeTable(), name); }
// The skill names of the value -> name table, as item bonuses read them.
std::optional<std::int32_t> skillValueByName(std::string_view name) { return findName(skillTable(), name); }
std::optional<std::int32_t> specialPowerValueByName(std::string_view name) {
    return findName(specialPowerTable(), name);
}

// The position of each name is its slot in a ResistBonusArray: readResistBonus writes "Fire" to
// slot 0 and "Fear" to slot 5, so this order must match the array's layout.
constexpr std::array<std::string_view, 6> kResistKeys = {"Fire", "Cold", "Magic", "Shock", "Poison", "Fear"};

// Defaults the vocabulary gives a name it does not know.
constexpr std::int32_t kUnknownSkill = 21;
constexpr std::int32_t kUnknownAttribute = 0;
constexpr std::int32_t kUnknownSpecialPower = 0;
constexpr std::int32_t kUnknownWeaponKind = 0;

// Formats as "0x" plus eight upper-case hex digits, for example 255 gives "0x000000FF"; the
// 16-byte buffer holds those 10 characters and the terminator.
std::string hexId(std::uint32_t id) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", id);
    return buf;
}

// Labels a record by its quoted name and the CRC32 id the indexes key it by, so a fault can be
// matched to a record either by its text or by its id.
std::string entryLabel(const std::string& name) { return "\"" + name + "\" (" + hexId(crc32OfString(name)) + ")"; }

}  // namespace

// One ItemSpell per spell record, in the table's order, with ofName lower-cased; the order matters
// because spellById falls back to the first element.
std::vector<ItemSpell> itemSpellsFromTable(const SpellDatabase& table) {
    std::vector<ItemSpell> out;
    for (const Spell& spell : table.records()) {
        ItemSpell s;
        s.id = spell.id;
        s.name = spell.name;
        s.ofName = lowerText(spell.ofName);
        s.level = spell.level;
        s.priceFactor = spell.priceFactor;
        out.push_back(std::move(s));
    }
    return out;
}

// Joins the non-empty parts with ": ", for example file "Items.json", empty id, key "Bonus" and
// message "must be a number" give Items.json: key "Bonus": must be a number.
std::string ItemDataFault::text() const {
    std::string out = file;
    if (!id.empty()) out += ": " + id;
    if (!key.empty()) out += ": key \"" + key + "\"";
    out += ": " + message;
    return out;
}

// A function-local static, built on first call and shared by every caller; resolvePictures reads
// its resolveSprite member on each load.
ItemServices& itemServices() {
    static ItemServices services;
    return services;
}

// ---------------------------------------------------------------------------------
// Reading the two files.

class ItemTableLoader {
public:
    // faults may be null; fault() then throws on fatal problems and drops warnings instead of
    // collecting them.
    ItemTableLoader(ItemDatabase& db, std::vector<ItemDataFault>* faults) : db(db), faults(faults) {}

    void loadItems(const std::string& text);
    void loadItemGen(const std::string& text);
    void resolvePictures();

private:
    // file names the JSON file; id starts as a position label such as "Races[3]" and readName
    // replaces it with the record's entryLabel once the name is known.
    struct Ctx {
        const char* file;
        std::string id;
    };

    // With a vector, every fault, fatal or not, is kept and reading goes on. Without one, only a
    // fatal fault stops loading, by throwing its text, and warnings are lost.
    void fault(const Ctx& ctx, const std::string& key, const std::string& message, bool fatal = true) {
        ItemDataFault f{ctx.file, key, ctx.id, message, fatal};
        if (faults) {
            faults->push_back(std::move(f));
        } else if (fatal) {
            throw std::runtime_error(f.text());
        }
    }

    // Accepts only a non-empty text that parses to a JSON object; an empty text counts as a
    // missing file, and each failure reports one fatal fault and returns false so the caller reads
    // nothing from that file.
    bool parseFile(const char* file, const std::string& text, json& out) {
        Ctx ctx{file, ""};
        if (text.empty()) {
            fault(ctx, "", "the file is missing or empty");
            return false;
        }
        try {
            out = drav::parseJson(text);
        } catch (const json::exception& e) {
            fault(ctx, "", std::string("not valid JSON: ") + e.what());
            return false;
        }
        if (!out.is_object()) {
            fault(ctx, "", "the file must hold one JSON object");
            return false;
        }
        return true;
    }

    // Typed readers: an absent key leaves the value alone; a value of the wrong kind is
    // a fault and leaves it alone too.
    const json* member(const json& obj, const char* key) {
        // A null result is how every reader below tells an absent key from a present one.
        auto it = obj.find(key);
        return it == obj.end() ? nullptr : &*it;
    }
    // Returns true only when a value was stored into out, so callers can use the result to mark a
    // field as given.
    bool readInt(const json& obj, const char* key, std::int32_t& out, const Ctx& ctx, const std::string& path) {
        const json* v = member(obj, key);
        if (!v) return false;
        if (!v->is_number()) {
            fault(ctx, path, "must be a number");
            return false;
        }
        // Integers go through single precision and are cut toward zero, like every
        // integer the game reads from JSON.
        const float f = v->get<float>();
        // The bounds are compared in float after the conversion, so only values from -2147483648
        // up to but not including 2147483520 reach the cast; NaN and infinity are refused first.
        if (!std::isfinite(f) || f >= 2147483520.0f || f < -2147483648.0f) {
            fault(ctx, path, "is out of range");
            return false;
        }
        // The cast cuts toward zero: 3.9 gives 3 and -3.9 gives -3. A large integer such as
        // 16777217 arrives as 16777216, because float keeps 24 significant bits.
        out = static_cast<std::int32_t>(f);
        return true;
    }
    bool readFloat(const json& obj, const char* key, float& out, const Ctx& ctx, const std::string& path) {
        const json* v = member(obj, key);
        if (!v) return false;
        // The finiteness test is made on the double value before it is narrowed to float; a JSON
        // boolean or string fails the is_number test.
        if (!v->is_number() || !std::isfinite(v->get<double>())) {
            fault(ctx, path, "must be a number");
            return false;
        }
        out = v->get<float>();
        return true;
    }
    // Only JSON true and false are accepted; 0 or 1 is a fault and leaves out unchanged.
    bool readBool(const json& obj, const char* key, bool& out, const Ctx& ctx, const std::string& path) {
        const json* v = member(obj, key);
        if (!v) return false;
        if (!v->is_boolean()) {
            fault(ctx, path, "must be true or false");
            return false;
        }
        out = v->get<bool>();
        return true;
    }
    bool readString(const json& obj, const char* key, std::string& out, const Ctx& ctx, const std::string& path) {
        const json* v = member(obj, key);
        if (!v) return false;
        if (!v->is_string()) {
            fault(ctx, path, "must be a text");
            return false;
        }
        out = v->get<std::string>();
        return true;
    }
    // Appends to out rather than replacing it, skips each non-text element with its own fault, and
    // returns true whenever the key holds an array, even if some elements were skipped.
    bool readStrings(const json& obj, const char* key, std::vector<std::string>& out, const Ctx& ctx,
                     const std::string& path) {
        const json* v = member(obj, key);
        if (!v) return false;
        if (!v->is_array()) {
            fault(ctx, path, "must be an array of texts");
            return false;
        }
        for (const auto& e : *v) {
            if (e.is_string()) {
                out.push_back(e.get<std::string>());
            } else {
                fault(ctx, path, "must be an array of texts");
            }
        }
        return true;
    }
    // Returns the object itself, or null when the key is absent or holds another kind (the latter
    // with a fault), so callers can read its members with an if.
    const json* readObject(const json& obj, const char* key, const Ctx& ctx, const std::string& path) {
        const json* v = member(obj, key);
        if (!v) return nullptr;
        if (!v->is_object()) {
            fault(ctx, path, "must be an object");
            return nullptr;
        }
        return v;
    }
    // Each key outside known gets a non-fatal warning whose path is the prefix plus the key, for
    // example "Pricing." and "Foo" give "Pricing.Foo"; the record is still read.
    void checkKeys(const json& obj, std::initializer_list<const char*> known, const Ctx& ctx, const std::string& prefix) {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) fault(ctx, prefix + it.key(), "is not a key of this record; it is ignored", false);
        }
    }

    // Only the CRC32 of each name is kept, so these sets can be compared with ids elsewhere but
    // not shown as text.
    void readIdSet(const json& obj, const char* key, IdSet& out, const Ctx& ctx, const std::string& path) {
        std::vector<std::string> names;
        readStrings(obj, key, names, ctx, path);
        for (const auto& n : names) out.insert(crc32OfString(n));
    }
    // Returns at once when the key is absent or not an array, leaving out as it was; an unknown
    // type name is warned about and still inserted as whatever itemTypeByName gives for it.
    void readTypeSet(const json& obj, const char* key, std::set<std::int32_t>& out, const Ctx& ctx,
                     const std::string& path) {
        std::vector<std::string> names;
        if (!readStrings(obj, key, names, ctx, path)) return;
        for (const auto& n : names) {
            if (!isItemTypeName(n)) fault(ctx, path, "\"" + n + "\" is not an item type; it counts as type 0", false);
            out.insert(itemTypeByName(n));
        }
    }
    // Only the fields present in the Pricing object overwrite p; the others keep the values the
    // record already has.
    void readPricing(const json& obj, ItemPricing& p, const Ctx& ctx) {
        const json* v = readObject(obj, "Pricing", ctx, "Pricing");
        if (!v) return;
        checkKeys(*v, {"AddToMultiplier", "MultiplyMultiplier", "ExtraValuePerPound", "ConstantAdd"}, ctx, "Pricing.");
        readFloat(*v, "AddToMultiplier", p.AddToMultiplier, ctx, "Pricing.AddToMultiplier");
        readFloat(*v, "MultiplyMultiplier", p.MultiplyMultiplier, ctx, "Pricing.MultiplyMultiplier");
        readFloat(*v, "ExtraValuePerPound", p.ExtraValuePerPound, ctx, "Pricing.ExtraValuePerPound");
        readFloat(*v, "ConstantAdd", p.ConstantAdd, ctx, "Pricing.ConstantAdd");
    }
    // Entries are read with readInt, so amounts go through the same float conversion and range
    // check.
    void readResistBonus(const json& obj, ResistBonusArray& out, const Ctx& ctx) {
        const json* v = readObject(obj, "ResistBonus", ctx, "ResistBonus");
        if (!v) return;
        std::int32_t all = 0;
        // When "All" is given it fills all six slots and returns before the other keys are looked
        // at, so {"All": 5, "Fire": 10} gives 5 everywhere and the Fire key is neither read nor
        // warned about.
        if (readInt(*v, "All", all, ctx, "ResistBonus.All")) {
            out.fill(all);  // "All" wins over the single kinds
            return;
        }
        // Unknown keys are warned about before the known kinds are read, so an unexpected key
        // never stops the six valid ones.
        for (auto it = v->begin(); it != v->end(); ++it) {
            bool known = false;
            for (auto k : kResistKeys) known = known || it.key() == k;
            if (!known) fault(ctx, "ResistBonus." + it.key(), "is not a resistance kind; it is ignored", false);
        }
        // Slot i takes the key kResistKeys[i]; a kind left out keeps its previous value, which may
        // be inherited.
        for (std::size_t i = 0; i < kResistKeys.size(); ++i) {
            const std::string k(kResistKeys[i]);
            readInt(*v, k.c_str(), out[i], ctx, "ResistBonus." + k);
        }
    }
    // Amounts are keyed by skill value, and names keeps the text of each key for later reports;
    // map assignment means a later key with the same skill value replaces the earlier amount.
    void readSkillBonus(const json& obj, std::map<std::int32_t, std::int32_t>& out,
                        std::map<std::string, std::int32_t>& names, const Ctx& ctx) {
        const json* v = readObject(obj, "SkillBonus", ctx, "SkillBonus");
        if (!v) return;
        for (auto it = v->begin(); it != v->end(); ++it) {
            std::int32_t amount = 0;
            // A key whose value is not a usable number is skipped after readInt's fault, so it
            // adds neither a bonus nor a name.
            if (!readInt(*v, it.key().c_str(), amount, ctx, "SkillBonus." + it.key())) continue;
            auto skill = skillValueByName(it.key());
            if (!skill) fault(ctx, "SkillBonus." + it.key(), "is not a skill; the bonus goes to skill 21 (Axe)", false);
            out[skill.value_or(kUnknownSkill)] = amount;
            names[it.key()] = amount;
        }
    }
    // out is indexed by the attribute value from the vocabulary, so AttribBonusArray must have a
    // slot for every value the attribute table holds.
    void readAttribBonus(const json& obj, AttribBonusArray& out, std::vector<std::string>& names, const Ctx& ctx) {
        const json* v = readObject(obj, "AttribBonus", ctx, "AttribBonus");
        if (!v) return;
        for (auto it = v->begin(); it != v->end(); ++it) {
            std::int32_t amount = 0;
            if (!readInt(*v, it.key().c_str(), amount, ctx, "AttribBonus." + it.key())) continue;
            auto attribute = attributeValueByName(it.key());
            if (!attribute)
                fault(ctx, "AttribBonus." + it.key(), "is not an attribute; the bonus goes to Strength", false);
            out[static_cast<std::size_t>(attribute.value_or(kUnknownAttribute))] = amount;
            names.push_back(it.key());
        }
    }
    // Each name is kept twice: as the power value in out for play and as text in names; unknown
    // names still add kUnknownSpecialPower with a warning.
    void readSpecialPowers(const json& obj, std::set<std::int32_t>& out, std::vector<std::string>& names,
                           const Ctx& ctx) {
        std::vector<std::string> list;
        readStrings(obj, "BestowsCharacterSpecialPowers", list, ctx, "BestowsCharacterSpecialPowers");
        for (const auto& n : list) {
            auto power = specialPowerValueByName(n);
            if (!power)
                fault(ctx, "BestowsCharacterSpecialPowers",
                      "\"" + n + "\" is not a special power; it counts as power 0 (Attack Twice)", false);
            out.insert(power.value_or(kUnknownSpecialPower));
            names.push_back(n);
        }
    }
    // A string sets only spriteName and resets the rest to defaults. An object starts from the
    // current graphics, possibly inherited, so omitted W, H or SpriteAtlas keep their values. For
    // example a parent with atlas "A" and W 32 plus {"X":1,"Y":2} gives atlas A, W 32, X 1, Y 2.
    // given becomes true in both forms.
    void readGraphics(const json& obj, const char* key, ItemGraphics& out, bool& given, const Ctx& ctx) {
        const json* v = member(obj, key);
        if (!v) return;
        if (v->is_string()) {
            out = ItemGraphics{};
            out.spriteName = v->get<std::string>();
            given = true;
            return;
        }
        if (!v->is_object()) {
            fault(ctx, key, "must be a sprite name or a sprite object");
            return;
        }
        const std::string p = std::string(key) + ".";
        checkKeys(*v, {"SpriteAtlas", "X", "Y", "W", "H"}, ctx, p);
        // Checked before any field is read, so an object without X or Y leaves out entirely
        // untouched.
        if (!v->contains("X") || !v->contains("Y")) {
            fault(ctx, key, "a sprite object needs \"X\" and \"Y\"");
            return;
        }
        ItemGraphics g = out;  // fields the object leaves out keep their values
        // Clearing the name makes the object form win in resolvePictures, which prefers a sprite
        // name when one is set.
        g.spriteName.clear();
        readString(*v, "SpriteAtlas", g.atlasName, ctx, p + "SpriteAtlas");
        readInt(*v, "X", g.def.x, ctx, p + "X");
        readInt(*v, "Y", g.def.y, ctx, p + "Y");
        readInt(*v, "W", g.def.w, ctx, p + "W");
        readInt(*v, "H", g.def.h, ctx, p + "H");
        out = g;
        given = true;
    }

    // The key is the CRC32 of Name. On a duplicate the new record is appended and the index points
    // to it, but the earlier record stays in the vector, so loops over the vector still visit it.
    template <class Record>
    void index(std::vector<Record>& records, std::map<std::uint32_t, std::size_t>& idx, Record&& record,
               const Ctx& ctx) {
        const std::uint32_t id = crc32OfString(record.Name);
        if (idx.count(id)) fault(ctx, "Name", "an earlier entry has the same name; this one replaces it", false);
        records.push_back(std::move(record));
        idx[id] = records.size() - 1;
    }

    // A missing, non-text or empty Name is fatal and the caller drops the entry; on success ctx.id
    // changes from the position label to the name label, so later faults name the record.
    bool readName(const json& entry, std::string& name, Ctx& ctx) {
        if (!entry.contains("Name") || !entry["Name"].is_string()) {
            fault(ctx, "Name", "every entry needs a Name text");
            return false;
        }
        name = entry["Name"].get<std::string>();
        if (name.empty()) {
            fault(ctx, "Name", "the name is empty");
            return false;
        }
        ctx.id = entryLabel(name);
        return true;
    }

    // An absent key is a fatal fault here; a present key of the wrong kind is reported by readInt
    // instead, so each problem yields one fault.
    bool readRequiredInt(const json& entry, const char* key, std::int32_t& out, const Ctx& ctx, const std::string& path) {
        if (!member(entry, key)) {
            fault(ctx, path, "is required");
            return false;
        }
        return readInt(entry, key, out, ctx, path);
    }

    // An absent or null table counts as empty, without a fault; any other non-array value is fatal
    // and the table is skipped.
    const json* arrayOf(const json& root, const char* key, const char* file) {
        const json* v = member(root, key);
        if (!v || v->is_null()) return nullptr;  // a missing table is an empty one
        if (!v->is_array()) {
            fault(Ctx{file, ""}, key, "must be an array");
            return nullptr;
        }
        return v;
    }

    void readBaseItem(const json& entry, std::size_t position);
    void readRace(const json& entry, const Ctx& ctx);
    void readMaterial(const json& entry, const Ctx& ctx);
    void readPreAttribute(const json& entry, const Ctx& ctx);
    void readPostAttribute(const json& entry, const Ctx& ctx);

    ItemDatabase& db;
    std::vector<ItemDataFault>* faults;
};

// The dictionary is read before the base items, and base items are read in array order, which is
// why Inherit can only name an entry that appears earlier.
void ItemTableLoader::loadItems(const std::string& text) {
    json root;
    if (!parseFile(ItemDatabase::kItemsFile, text, root)) return;
    const Ctx fileCtx{ItemDatabase::kItemsFile, ""};
    checkKeys(root, {"AdjectiveDictionary", "BaseItemData"}, fileCtx, "");

    if (const json* words = arrayOf(root, "AdjectiveDictionary", ItemDatabase::kItemsFile)) {
        for (const auto& w : *words) {
            if (!w.is_string()) {
                fault(fileCtx, "AdjectiveDictionary", "must be an array of texts");
                continue;
            }
            // Keyed by the CRC32 of the word, so a repeated word writes the same slot again with
            // the same text.
            db.adjectives_[crc32OfString(w.get<std::string>())] = w.get<std::string>();
        }
    }
    if (const json* entries = arrayOf(root, "BaseItemData", ItemDatabase::kItemsFile)) {
        std::size_t position = 0;
        // position counts every element, including rejected ones, so a label such as
        // "BaseItemData[7]" always matches the array index in the file.
        for (const auto& entry : *entries) readBaseItem(entry, position++);
    }
}

void ItemTableLoader::readBaseItem(const json& entry, std::size_t position) {
    // Until readName succeeds, faults name the entry by its position in the array.
    Ctx ctx{ItemDatabase::kItemsFile, "BaseItemData[" + std::to_string(position) + "]"};
    if (!entry.is_object()) {
        fault(ctx, "", "an entry must be an object");
        return;
    }
    std::string name;
    if (!readName(entry, name, ctx)) return;
    checkKeys(entry,
              {"Inherit", "Name", "BestowsCharacterSpecialPowers", "ResistBonus", "Bonus", "Unique", "Spells", "SFX",
               "SpellDamageMul", "Graphics", "ItemType", "NutritionData", "WeaponData", "RandomBonuses", "Bitmask",
               "PermanentSpells", "SkillBonus", "AttribBonus", "ActionTexts", "PossibleActions", "ArmourData",
               "Weight", "Goodness", "Price", "Description", "CanNotBeCursed", "MustHavePostAttribute",
               "NeedsIdentification", "UnidentifiedName", "Rarity", "DisableAllPostAttributes",
               "DisableAllPreAttributes", "DisableAllMaterials", "DisableAllRaces", "DisableBonuses",
               "RejectedMaterials", "Tags"},
              ctx, "");

    BaseItem rec;
    std::string parent;
    // The whole parent record is copied, including its given flags, name lists and sets. Fields
    // read below then overwrite single values, while lists and sets are added to: a parent with
    // Spells ["A"] and a child with Spells ["B"] gives both.
    if (readString(entry, "Inherit", parent, ctx, "Inherit")) {
        auto it = db.baseIndex_.find(crc32OfString(parent));
        if (it == db.baseIndex_.end()) {
            fault(ctx, "Inherit", "\"" + parent + "\" names no earlier entry");
            return;
        }
        rec = db.bases_[it->second];
    }
    // Name and lowerName always come from this entry and never from the parent.
    rec.Name = name;
    rec.lowerName = lowerText(name);

    readSpecialPowers(entry, rec.BestowsCharacterSpecialPowers, rec.names.specialPowers, ctx);
    readResistBonus(entry, rec.ResistBonus, ctx);
    readInt(entry, "Bonus", rec.Bonus, ctx, "Bonus");
    readBool(entry, "Unique", rec.Unique, ctx, "Unique");
    {
        std::vector<std::string> spells;
        readStrings(entry, "Spells", spells, ctx, "Spells");
        for (const auto& s : spells) {
            rec.Spells.insert(crc32OfString(s));
            rec.names.spells.push_back(s);
        }
    }
    if (const json* sfx = readObject(entry, "SFX", ctx, "SFX")) {
        checkKeys(*sfx, {"OnUse"}, ctx, "SFX.");
        std::string bank;
        if (readString(*sfx, "OnUse", bank, ctx, "SFX.OnUse")) rec.useSound = crc32OfString(bank);
    }
    if (const json* mul = readObject(entry, "SpellDamageMul", ctx, "SpellDamageMul")) {
        for (auto it = mul->begin(); it != mul->end(); ++it) {
            // Only these three keys map to the kind slots 3, 4 and 5 of SpellDamageMul; any other
            // key is fatal but the loop goes on with the remaining keys.
            std::int32_t kind = it.key() == "IceSpell" ? 3 : it.key() == "FireSpell" ? 4 : it.key() == "ShockSpell" ? 5 : 0;
            if (kind == 0) {
                fault(ctx, "SpellDamageMul." + it.key(), "only IceSpell, FireSpell and ShockSpell are allowed");
                continue;
            }
            // f is stored only when readFloat succeeds, so a bad value leaves the slot as it was
            // instead of writing 1.0.
            float f = 1.0f;
            if (readFloat(*mul, it.key().c_str(), f, ctx, "SpellDamageMul." + it.key())) rec.SpellDamageMul[kind] = f;
        }
    }
    bool graphicsGiven = false;
    readGraphics(entry, "Graphics", rec.Graphics, graphicsGiven, ctx);
    {
        std::string type;
        if (readString(entry, "ItemType", type, ctx, "ItemType")) {
            // An unknown or empty type name gives a warning and still stores itemTypeByName's
            // result; itemTypeGiven is set either way, which satisfies the required-field check
            // below.
            if (!isItemTypeName(type) || type.empty())
                fault(ctx, "ItemType", "\"" + type + "\" is not an item type; it counts as type 0", false);
            rec.ItemType = itemTypeByName(type);
            rec.itemTypeGiven = true;
        }
    }
    if (const json* food = readObject(entry, "NutritionData", ctx, "NutritionData")) {
        // Depends on ItemType being settled first, from this entry or from Inherit, which is why
        // ItemType is read before this block.
        if (rec.ItemType != kItemTypeFood) {
            fault(ctx, "NutritionData", "is read only for items of type Food", false);
        } else {
            checkKeys(*food, {"Amount", "CanCauseDisease", "CanBeEatenTwice"}, ctx, "NutritionData.");
            readInt(*food, "Amount", rec.NutritionData.Amount, ctx, "NutritionData.Amount");
            // Both flags are reset before reading, so a child that gives NutritionData without
            // them does not keep its parent's values; Amount, by contrast, keeps the inherited
            // value when absent.
            rec.NutritionData.CanCauseDisease = false;
            rec.NutritionData.CanBeEatenTwice = false;
            readBool(*food, "CanCauseDisease", rec.NutritionData.CanCauseDisease, ctx, "NutritionData.CanCauseDisease");
            readBool(*food, "CanBeEatenTwice", rec.NutritionData.CanBeEatenTwice, ctx, "NutritionData.CanBeEatenTwice");
        }
    }
    // Read only when the type, settled above, is Weapon; otherwise the whole object is ignored
    // with a warning.
    if (const json* weapon = readObject(entry, "WeaponData", ctx, "WeaponData")) {
        if (rec.ItemType != kItemTypeWeapon) {
            fault(ctx, "WeaponData", "is read only for items of type Weapon", false);
        } else {
            auto& w = rec.WeaponData;
            checkKeys(*weapon,
                      {"Type", "KnockbackBonus", "ShootRange", "Throwable", "Damage", "PostHitEffects", "ThrowDamage",
                       "ThrowRange"},
                      ctx, "WeaponData.");
            // Both the text and the vocabulary value are kept; an unknown text still counts as
            // given and takes kUnknownWeaponKind.
            if (readString(*weapon, "Type", w.typeName, ctx, "WeaponData.Type")) {
                auto kind = weaponKindByName(w.typeName);
                if (!kind) fault(ctx, "WeaponData.Type", "\"" + w.typeName + "\" is not a weapon type; it counts as Sword", false);
                w.Type = kind.value_or(kUnknownWeaponKind);
                rec.weaponTypeGiven = true;
            }
            readInt(*weapon, "KnockbackBonus", w.KnockbackBonus, ctx, "WeaponData.KnockbackBonus");
            readInt(*weapon, "ShootRange", w.ShootRange, ctx, "WeaponData.ShootRange");
            readBool(*weapon, "Throwable", w.Throwable, ctx, "WeaponData.Throwable");
            readInt(*weapon, "Damage", w.Damage, ctx, "WeaponData.Damage");
            readIdSet(*weapon, "PostHitEffects", w.PostHitEffects, ctx, "WeaponData.PostHitEffects");
            // Throwable is read just above, so it may come from this object or from Inherit; the
            // throw fields are taken only when it ends up true.
            if (w.Throwable) {
                readInt(*weapon, "ThrowDamage", w.ThrowDamage, ctx, "WeaponData.ThrowDamage");
                readInt(*weapon, "ThrowRange", w.ThrowRange, ctx, "WeaponData.ThrowRange");
            } else if (weapon->contains("ThrowDamage") || weapon->contains("ThrowRange")) {
                fault(ctx, "WeaponData", "ThrowDamage and ThrowRange are read only for throwable weapons", false);
            }
        }
    }
    if (const json* rb = readObject(entry, "RandomBonuses", ctx, "RandomBonuses")) {
        auto& r = rec.RandomBonuses;
        checkKeys(*rb, {"Mana", "ManaMul", "Health", "HealthMul", "VisibilityRadius", "Quickness"}, ctx,
                  "RandomBonuses.");
        readInt(*rb, "Mana", r.Mana, ctx, "RandomBonuses.Mana");
        readFloat(*rb, "ManaMul", r.ManaMul, ctx, "RandomBonuses.ManaMul");
        readInt(*rb, "Health", r.Health, ctx, "RandomBonuses.Health");
        readFloat(*rb, "HealthMul", r.HealthMul, ctx, "RandomBonuses.HealthMul");
        readInt(*rb, "VisibilityRadius", r.VisibilityRadius, ctx, "RandomBonuses.VisibilityRadius");
        readInt(*rb, "Quickness", r.Quickness, ctx, "RandomBonuses.Quickness");
    }
    {
        std::vector<std::string> bits;
        readStrings(entry, "Bitmask", bits, ctx, "Bitmask");
        for (const auto& b : bits) {
            // Each recognised flag is OR-ed into the inherited mask, so a child can add flags but
            // never clear one its parent set.
            if (b == "Endless Wand Charges") {
                rec.Bitmask |= kBitmaskEndlessWandCharges;
            } else if (b == "Countable") {
                rec.Bitmask |= kBitmaskCountable;
            } else {
                fault(ctx, "Bitmask", "\"" + b + "\" is not a flag; it is ignored", false);
            }
        }
    }
    {
        std::vector<std::string> spells;
        readStrings(entry, "PermanentSpells", spells, ctx, "PermanentSpells");
        for (const auto& s : spells) {
            // Inherited permanent spells count toward the cap; once kMaxPermanentSpells are held,
            // the fault is fatal and the remaining names are not read.
            if (rec.permanentSpellCount >= kMaxPermanentSpells) {
                fault(ctx, "PermanentSpells", "an item holds at most four permanent spells");
                break;
            }
            // The post-increment writes into the next free slot and grows the count in one step.
            rec.PermanentSpells[static_cast<std::size_t>(rec.permanentSpellCount++)] = crc32OfString(s);
            rec.names.spells.push_back(s);
        }
    }
    readSkillBonus(entry, rec.SkillBonus, rec.names.skillBonus, ctx);
    readAttribBonus(entry, rec.AttribBonus, rec.names.attribBonus, ctx);
    if (const json* texts = readObject(entry, "ActionTexts", ctx, "ActionTexts")) {
        checkKeys(*texts, {"OnEat", "OnDrink", "OnRead"}, ctx, "ActionTexts.");
        std::string t;
        if (readString(*texts, "OnEat", t, ctx, "ActionTexts.OnEat")) rec.ActionTexts.OnEat = crc32OfString(t);
        if (readString(*texts, "OnDrink", t, ctx, "ActionTexts.OnDrink")) rec.ActionTexts.OnDrink = crc32OfString(t);
        if (readString(*texts, "OnRead", t, ctx, "ActionTexts.OnRead")) rec.ActionTexts.OnRead = crc32OfString(t);
    }
    {
        std::vector<std::string> actions;
        readStrings(entry, "PossibleActions", actions, ctx, "PossibleActions");
        for (const auto& a : actions) {
            // A negative action value marks a name itemActionByName does not know.
            const int action = itemActionByName(a);
            if (action < 0) {
                fault(ctx, "PossibleActions", "\"" + a + "\" is not an action; it is ignored", false);
            } else {
                rec.PossibleActions.insert(action);
            }
        }
    }
    if (const json* armour = readObject(entry, "ArmourData", ctx, "ArmourData")) {
        checkKeys(*armour, {"AC", "DB"}, ctx, "ArmourData.");
        readInt(*armour, "AC", rec.ArmourData.AC, ctx, "ArmourData.AC");
        readInt(*armour, "DB", rec.ArmourData.DB, ctx, "ArmourData.DB");
    }
    readFloat(entry, "Weight", rec.Weight, ctx, "Weight");
    // goodnessGiven is only set here or copied from the parent, which is what the required check
    // below tests.
    if (readInt(entry, "Goodness", rec.Goodness, ctx, "Goodness")) rec.goodnessGiven = true;
    readFloat(entry, "Price", rec.Price, ctx, "Price");
    readString(entry, "Description", rec.Description, ctx, "Description");
    readBool(entry, "CanNotBeCursed", rec.CanNotBeCursed, ctx, "CanNotBeCursed");
    readBool(entry, "MustHavePostAttribute", rec.MustHavePostAttribute, ctx, "MustHavePostAttribute");
    readBool(entry, "NeedsIdentification", rec.NeedsIdentification, ctx, "NeedsIdentification");
    readString(entry, "UnidentifiedName", rec.UnidentifiedName, ctx, "UnidentifiedName");
    readFloat(entry, "Rarity", rec.Rarity, ctx, "Rarity");
    readBool(entry, "DisableAllPostAttributes", rec.DisableAllPostAttributes, ctx, "DisableAllPostAttributes");
    readBool(entry, "DisableAllPreAttributes", rec.DisableAllPreAttributes, ctx, "DisableAllPreAttributes");
    readBool(entry, "DisableAllMaterials", rec.DisableAllMaterials, ctx, "DisableAllMaterials");
    readBool(entry, "DisableAllRaces", rec.DisableAllRaces, ctx, "DisableAllRaces");
    readBool(entry, "DisableBonuses", rec.DisableBonuses, ctx, "DisableBonuses");
    readIdSet(entry, "RejectedMaterials", rec.RejectedMaterials, ctx, "RejectedMaterials");
    readIdSet(entry, "Tags", rec.Tags, ctx, "Tags");

    // These have no default: an entry gives them itself or through Inherit.
    bool complete = true;
    if (!rec.goodnessGiven) {
        fault(ctx, "Goodness", "is required (directly or through Inherit)");
        complete = false;
    }
    if (!rec.itemTypeGiven) {
        fault(ctx, "ItemType", "is required (directly or through Inherit)");
        complete = false;
    }
    if (rec.ItemType == kItemTypeWeapon && !rec.weaponTypeGiven) {
        fault(ctx, "WeaponData.Type", "a weapon needs a weapon type (directly or through Inherit)");
        complete = false;
    }
    // A record missing any required field is not indexed, so it is absent from lookups and a later
    // Inherit naming it fails.
    if (!complete) return;
    index(db.bases_, db.baseIndex_, std::move(rec), ctx);
}

// Params must be read before the four adjective tables, because materials and pre- and
// post-attributes copy supportedTypes_ as their default. The percentages are read last but still
// come from Params.
void ItemTableLoader::loadItemGen(const std::string& text) {
    const char* file = ItemDatabase::kItemGenFile;
    json root;
    if (!parseFile(file, text, root)) return;
    Ctx ctx{file, ""};
    checkKeys(root, {"Params", "BonusGoodness", "Races", "Materials", "PreAttributes", "PostAttributes"}, ctx, "");

    const json* params = readObject(root, "Params", ctx, "Params");
    // A static empty object stands in for a missing Params, so every read below finds nothing and
    // each required percentage reports its own fault.
    static const json kEmpty = json::object();
    if (!params) {
        fault(ctx, "Params", "is required");
        params = &kEmpty;
    }
    checkKeys(*params,
              {"SupportedItemTypes", "Adjectives", "CurseProbability", "HasRaceProbability", "HasBonusProbability",
               "HasMaterialProbability", "HasPreAttributeProbability", "HasPostAttributeProbability"},
              ctx, "Params.");
    // Appends to supportedTypes_, so a database loaded twice would merge both lists.
    readTypeSet(*params, "SupportedItemTypes", db.supportedTypes_, ctx, "Params.SupportedItemTypes");
    if (const json* adjectives = readObject(*params, "Adjectives", ctx, "Params.Adjectives")) {
        for (auto it = adjectives->begin(); it != adjectives->end(); ++it) {
            const std::string path = "Params.Adjectives." + it.key();
            if (!isItemTypeName(it.key())) fault(ctx, path, "is not an item type; it counts as type 0", false);
            std::vector<std::string> words;
            readStrings(*adjectives, it.key().c_str(), words, ctx, path);
            // Words are appended per item type, so two keys that both count as type 0 merge into
            // one list.
            auto& list = db.adjectivesByType_[itemTypeByName(it.key())];
            list.insert(list.end(), words.begin(), words.end());
        }
    }

    if (const json* bonuses = arrayOf(root, "BonusGoodness", file)) {
        std::size_t i = 0;
        for (const auto& b : *bonuses) {
            Ctx bctx{file, "BonusGoodness[" + std::to_string(i++) + "]"};
            if (!b.is_object()) {
                fault(bctx, "", "an entry must be an object");
                continue;
            }
            checkKeys(b, {"Bonus", "Goodness", "Rarity"}, bctx, "");
            std::int32_t bonus = 0, goodness = 0;
            float rarity = 1.0f;
            // The && stops after a missing Bonus, so Goodness is then not checked; Rarity is still
            // read so its faults are reported, and the entry is dropped unless both integers were
            // read.
            const bool ok = readRequiredInt(b, "Bonus", bonus, bctx, "Bonus") &&
                            readRequiredInt(b, "Goodness", goodness, bctx, "Goodness");
            readFloat(b, "Rarity", rarity, bctx, "Rarity");
            if (!ok) continue;
            // Keyed by bonus value: a later entry with the same Bonus replaces both its goodness
            // and its rarity.
            db.bonusGoodness_[bonus] = goodness;
            db.bonusRarity_[bonus] = rarity;
        }
    }

    // Shared walk for the four adjective tables: labels each element by table and position, skips
    // non-objects with a fatal fault, and hands the rest to the given reader.
    auto each = [&](const char* table, auto&& read) {
        const json* list = arrayOf(root, table, file);
        if (!list) return;
        std::size_t i = 0;
        for (const auto& entry : *list) {
            Ctx ectx{file, std::string(table) + "[" + std::to_string(i++) + "]"};
            if (!entry.is_object()) {
                fault(ectx, "", "an entry must be an object");
                continue;
            }
            read(entry, ectx);
        }
    };
    each("Races", [&](const json& e, const Ctx& c) { readRace(e, c); });
    each("Materials", [&](const json& e, const Ctx& c) { readMaterial(e, c); });
    each("PreAttributes", [&](const json& e, const Ctx& c) { readPreAttribute(e, c); });
    each("PostAttributes", [&](const json& e, const Ctx& c) { readPostAttribute(e, c); });

    auto& p = db.percentages_;
    // Pairs each Params key with the field it fills, so one loop reads and range-checks all six.
    const std::pair<const char*, std::int32_t*> percentages[] = {
        {"CurseProbability", &p.CurseProbability},
        {"HasRaceProbability", &p.HasRaceProbability},
        {"HasBonusProbability", &p.HasBonusProbability},
        {"HasMaterialProbability", &p.HasMaterialProbability},
        {"HasPreAttributeProbability", &p.HasPreAttributeProbability},
        {"HasPostAttributeProbability", &p.HasPostAttributeProbability},
    };
    for (const auto& [key, out] : percentages) {
        const std::string path = std::string("Params.") + key;
        // A value outside 0 to 100 is only warned about and is kept as read.
        if (readRequiredInt(*params, key, *out, ctx, path) && (*out < 0 || *out > 100))
            fault(ctx, path, "a percentage must be within 0 to 100", false);
    }
}

// Goodness is required; if it is missing the race is dropped before ProvidesTags and WeaponData
// are read and before it is indexed.
void ItemTableLoader::readRace(const json& entry, const Ctx& base) {
    Ctx ctx = base;
    ItemRace r;
    if (!readName(entry, r.Name, ctx)) return;
    // Unknown keys are checked only after readName succeeds, so an entry without a name yields
    // just the Name fault.
    checkKeys(entry, {"Pricing", "WeightMul", "Bonus", "Name", "Goodness", "ProvidesTags", "WeaponData"}, ctx, "");
    r.lowerName = lowerText(r.Name);
    readPricing(entry, r.Pricing, ctx);
    readFloat(entry, "WeightMul", r.WeightMul, ctx, "WeightMul");
    readInt(entry, "Bonus", r.Bonus, ctx, "Bonus");
    if (!readRequiredInt(entry, "Goodness", r.Goodness, ctx, "Goodness")) return;
    readIdSet(entry, "ProvidesTags", r.ProvidesTags, ctx, "ProvidesTags");
    if (const json* w = readObject(entry, "WeaponData", ctx, "WeaponData")) {
        checkKeys(*w, {"ShootRangeBonus", "ThrowRangeBonus"}, ctx, "WeaponData.");
        readInt(*w, "ShootRangeBonus", r.ShootRangeBonus, ctx, "WeaponData.ShootRangeBonus");
        readInt(*w, "ThrowRangeBonus", r.ThrowRangeBonus, ctx, "WeaponData.ThrowRangeBonus");
    }
    index(db.races_, db.raceIndex_, std::move(r), ctx);
}

void ItemTableLoader::readMaterial(const json& entry, const Ctx& base) {
    Ctx ctx = base;
    ItemMaterial m;
    if (!readName(entry, m.Name, ctx)) return;
    checkKeys(entry,
              {"Pricing", "WeightMul", "Bonus", "WeaponData", "Name", "Goodness", "Rarity", "PossibleItemTypes",
               "ProvidesTags", "ResistBonus"},
              ctx, "");
    m.lowerName = lowerText(m.Name);
    readPricing(entry, m.Pricing, ctx);
    readFloat(entry, "WeightMul", m.WeightMul, ctx, "WeightMul");
    readInt(entry, "Bonus", m.Bonus, ctx, "Bonus");
    if (const json* w = readObject(entry, "WeaponData", ctx, "WeaponData")) {
        checkKeys(*w, {"KnockbackBonus"}, ctx, "WeaponData.");
        readInt(*w, "KnockbackBonus", m.KnockbackBonus, ctx, "WeaponData.KnockbackBonus");
    }
    // Fields read before this line are read even when Goodness is missing; the material is then
    // dropped without being indexed.
    if (!readRequiredInt(entry, "Goodness", m.Goodness, ctx, "Goodness")) return;
    readFloat(entry, "Rarity", m.Rarity, ctx, "Rarity");
    // Every material starts with the supported types from Params, which is why loadItemGen reads
    // Params first.
    m.PossibleItemTypes = db.supportedTypes_;
    // Any PossibleItemTypes key replaces the default, even one that is not an array, which leaves
    // an empty set plus a fault.
    if (entry.contains("PossibleItemTypes")) {
        m.PossibleItemTypes.clear();
        readTypeSet(entry, "PossibleItemTypes", m.PossibleItemTypes, ctx, "PossibleItemTypes");
    }
    readIdSet(entry, "ProvidesTags", m.ProvidesTags, ctx, "ProvidesTags");
    readResistBonus(entry, m.ResistBonus, ctx);
    index(db.materials_, db.materialIndex_, std::move(m), ctx);
}

void ItemTableLoader::readPreAttribute(const json& entry, const Ctx& base) {
    Ctx ctx = base;
    ItemPreAttribute a;
    if (!readName(entry, a.Name, ctx)) return;
    checkKeys(entry,
              {"WeightMul", "Bonus", "WeaponData", "DamageMultiplier", "ShootRangeBonus", "ThrowRangeBonus",
               "Description", "Name", "Goodness", "Rarity", "BlocksCurse", "Pricing", "PossibleItemTypes",
               "ProvidesTags"},
              ctx, "");
    a.lowerName = lowerText(a.Name);
    readFloat(entry, "WeightMul", a.WeightMul, ctx, "WeightMul");
    readInt(entry, "Bonus", a.Bonus, ctx, "Bonus");
    if (const json* w = readObject(entry, "WeaponData", ctx, "WeaponData")) {
        checkKeys(*w, {"KnockbackBonus"}, ctx, "WeaponData.");
        readInt(*w, "KnockbackBonus", a.KnockbackBonus, ctx, "WeaponData.KnockbackBonus");
    }
    readFloat(entry, "DamageMultiplier", a.DamageMultiplier, ctx, "DamageMultiplier");
    readInt(entry, "ShootRangeBonus", a.ShootRangeBonus, ctx, "ShootRangeBonus");
    readInt(entry, "ThrowRangeBonus", a.ThrowRangeBonus, ctx, "ThrowRangeBonus");
    std::string description;
    // The description text is stored only as its CRC32, to be looked up elsewhere.
    if (readString(entry, "Description", description, ctx, "Description")) a.Description = crc32OfString(description);
    if (!readRequiredInt(entry, "Goodness", a.Goodness, ctx, "Goodness")) return;
    readFloat(entry, "Rarity", a.Rarity, ctx, "Rarity");
    readBool(entry, "BlocksCurse", a.BlocksCurse, ctx, "BlocksCurse");
    readPricing(entry, a.Pricing, ctx);
    // Same default and replace rule as for materials.
    a.PossibleItemTypes = db.supportedTypes_;
    if (entry.contains("PossibleItemTypes")) {
        a.PossibleItemTypes.clear();
        readTypeSet(entry, "PossibleItemTypes", a.PossibleItemTypes, ctx, "PossibleItemTypes");
    }
    readIdSet(entry, "ProvidesTags", a.ProvidesTags, ctx, "ProvidesTags");
    index(db.preAttributes_, db.preIndex_, std::move(a), ctx);
}

void ItemTableLoader::readPostAttribute(const json& entry, const Ctx& base) {
    Ctx ctx = base;
    ItemPostAttribute a;
    if (!readName(entry, a.Name, ctx)) return;
    checkKeys(entry,
              {"Pricing", "PermanentSpell", "RandomBonuses", "Name", "Goodness", "Description", "Rarity",
               "PossibleItemTypes", "BestowsCharacterSpecialPowers", "ResistBonus", "RequiredBaseItemTags",
               "NoBonusWithItemTypes", "SkillBonus", "ActionTexts", "AttribBonus", "AddBonusToAttribBonus",
               "ProvidesTags", "OverrideGraphics", "WeaponData"},
              ctx, "");
    // Spell names are kept as text in names.spells so checkContent can report unknown ones.
    a.lowerName = lowerText(a.Name);
    readPricing(entry, a.Pricing, ctx);
    std::string spell;
    if (readString(entry, "PermanentSpell", spell, ctx, "PermanentSpell")) {
        a.PermanentSpell = crc32OfString(spell);
        a.names.spells.push_back(spell);
    }
    if (const json* rb = readObject(entry, "RandomBonuses", ctx, "RandomBonuses")) {
        checkKeys(*rb, {"VisibilityRadius"}, ctx, "RandomBonuses.");
        readInt(*rb, "VisibilityRadius", a.VisibilityRadius, ctx, "RandomBonuses.VisibilityRadius");
    }
    // Everything read after Goodness is skipped when it is missing, and the attribute is not
    // indexed.
    if (!readRequiredInt(entry, "Goodness", a.Goodness, ctx, "Goodness")) return;
    std::string description;
    if (readString(entry, "Description", description, ctx, "Description")) a.Description = crc32OfString(description);
    readFloat(entry, "Rarity", a.Rarity, ctx, "Rarity");
    a.PossibleItemTypes = db.supportedTypes_;
    if (entry.contains("PossibleItemTypes")) {
        a.PossibleItemTypes.clear();
        readTypeSet(entry, "PossibleItemTypes", a.PossibleItemTypes, ctx, "PossibleItemTypes");
    }
    readSpecialPowers(entry, a.BestowsCharacterSpecialPowers, a.names.specialPowers, ctx);
    readResistBonus(entry, a.ResistBonus, ctx);
    readIdSet(entry, "RequiredBaseItemTags", a.RequiredBaseItemTags, ctx, "RequiredBaseItemTags");
    readTypeSet(entry, "NoBonusWithItemTypes", a.NoBonusWithItemTypes, ctx, "NoBonusWithItemTypes");
    readSkillBonus(entry, a.SkillBonus, a.names.skillBonus, ctx);
    if (const json* texts = readObject(entry, "ActionTexts", ctx, "ActionTexts")) {
        checkKeys(*texts, {"OnDrink"}, ctx, "ActionTexts.");
        std::string t;
        if (readString(*texts, "OnDrink", t, ctx, "ActionTexts.OnDrink")) a.drinkText = crc32OfString(t);
    }
    // An AttribBonus without AddBonusToAttribBonus is fatal and drops the whole post-attribute;
    // the key is only required to exist, and a non-boolean value is reported by readBool.
    if (entry.contains("AttribBonus")) {
        if (!entry.contains("AddBonusToAttribBonus")) {
            fault(ctx, "AddBonusToAttribBonus", "is required together with AttribBonus");
            return;
        }
        readAttribBonus(entry, a.AttribBonus, a.names.attribBonus, ctx);
        readBool(entry, "AddBonusToAttribBonus", a.AddBonusToAttribBonus, ctx, "AddBonusToAttribBonus");
    }
    readIdSet(entry, "ProvidesTags", a.ProvidesTags, ctx, "ProvidesTags");
    // hasOverrideGraphics becomes true only when OverrideGraphics is given in either form;
    // resolvePictures skips attributes without it.
    readGraphics(entry, "OverrideGraphics", a.OverrideGraphics, a.hasOverrideGraphics, ctx);
    if (const json* w = readObject(entry, "WeaponData", ctx, "WeaponData")) {
        checkKeys(*w, {"ThrowRangeBonus"}, ctx, "WeaponData.");
        readInt(*w, "ThrowRangeBonus", a.ThrowRangeBonus, ctx, "WeaponData.ThrowRangeBonus");
    }
    index(db.postAttributes_, db.postIndex_, std::move(a), ctx);
}

// Without a resolver of its own the game's sprite index names the pictures, as it
// does for the race and class tables: left unresolved, every item of the game would
// show the one default picture.
static void resolveWithGameSprites(ItemGraphics& g) {
    // Rebuilds the JSON value in the form the file used, preferring the sprite name over the
    // object fields, so readGameSprite reads it as it reads other sprite entries.
    json value;
    if (!g.spriteName.empty()) {
        value = g.spriteName;
    } else {
        value = json{{"SpriteAtlas", g.atlasName}, {"X", g.def.x}, {"Y", g.def.y}, {"W", g.def.w}, {"H", g.def.h}};
    }
    try {
        // Only the texture index and rectangle are kept; the atlas and sprite names stay in g as
        // they were.
        const SpriteDef s = readGameSprite(SpriteDef{}, value);
        g.def = ItemSpriteDef{static_cast<std::int32_t>(s.textureIndex), s.x, s.y, s.w, s.h};
    } catch (const std::exception&) {
        // A sheet or frame the packs lack: the item keeps the default picture, and the
        // content check names the missing sprite.
    }
}

// An installed resolver takes precedence over the game sprite index; only graphics with a sprite
// or atlas name are resolved. This runs after both files, so inherited and overridden graphics are
// final.
void ItemTableLoader::resolvePictures() {
    const auto& installed = itemServices().resolveSprite;
    const std::function<void(ItemGraphics&)> resolve = installed ? installed : resolveWithGameSprites;
    auto one = [&](ItemGraphics& g) {
        if (!g.spriteName.empty() || !g.atlasName.empty()) resolve(g);
    };
    for (auto& b : db.bases_) one(b.Graphics);
    for (auto& p : db.postAttributes_)
        if (p.hasOverrideGraphics) one(p.OverrideGraphics);
}

// ---------------------------------------------------------------------------------
// The database.

ItemDatabase::ItemDatabase(const std::string& itemsJson, const std::string& itemGenJson,
                           std::vector<ItemDataFault>* faults) {
    // Loads from texts already in memory; with a null faults vector a fatal fault throws out of
    // the constructor.
    load(itemsJson, itemGenJson, faults);
}

ItemDatabase::ItemDatabase(const Datapack& pack, std::vector<ItemDataFault>* faults) {
    // Reads both files from the pack by their fixed names; an empty text from the pack is reported
    // as a missing file.
    load(pack.readText(kItemsFile), pack.readText(kItemGenFile), faults);
}

ItemDatabase::~ItemDatabase() = default;

// The order matters: base items, then generator tables, then pictures over both, and finally the
// spell summary from the process-wide spell database.
void ItemDatabase::load(const std::string& itemsJson, const std::string& itemGenJson,
                        std::vector<ItemDataFault>* faults) {
    ItemTableLoader loader(*this, faults);
    loader.loadItems(itemsJson);
    loader.loadItemGen(itemGenJson);
    loader.resolvePictures();
    spells_ = itemSpellsFromTable(SpellDatabase::instance());
}

namespace {
std::mutex& instanceLock() {
    static std::mutex lock;
    return lock;
}
std::unique_ptr<ItemDatabase>& instanceSlot() {
    static std::unique_ptr<ItemDatabase> slot;
    return slot;
}
// Lets readers reach the current database without taking the lock; it always mirrors instanceSlot,
// which owns the object.
std::atomic<ItemDatabase*>& instancePointer() {
    static std::atomic<ItemDatabase*> pointer{nullptr};
    return pointer;
}
// Counts only databases built by instance(), not those given through install.
std::atomic<int> builds{0};
}  // namespace

// Double-checked: the acquire load pairs with the release stores in this function and in install,
// so a reader seeing the pointer also sees a fully built database. If the build throws, nothing is
// stored and the next call tries again.
ItemDatabase& ItemDatabase::instance() {
    if (ItemDatabase* db = instancePointer().load(std::memory_order_acquire)) return *db;
    // The first caller builds under the lock; callers arriving meanwhile wait for it.
    std::lock_guard<std::mutex> guard(instanceLock());
    // A relaxed load is enough here because the mutex already orders this check against the store
    // of an earlier builder.
    if (ItemDatabase* db = instancePointer().load(std::memory_order_relaxed)) return *db;
    auto pack = gamePack();
    if (!pack) throw std::runtime_error("The item tables cannot be read: no data packs are open.");
    // No faults vector is passed, so any fatal fault in the packs throws from here to the caller.
    auto db = std::make_unique<ItemDatabase>(*pack);
    ++builds;
    instanceSlot() = std::move(db);
    instancePointer().store(instanceSlot().get(), std::memory_order_release);
    return *instanceSlot();
}

// The previous database is destroyed when the slot is reassigned, so references obtained from
// instance() before this call must not be used afterwards.
void ItemDatabase::install(std::unique_ptr<ItemDatabase> database) {
    std::lock_guard<std::mutex> guard(instanceLock());
    instancePointer().store(database.get(), std::memory_order_release);
    instanceSlot() = std::move(database);
}

// Installing null empties the slot, so the next instance() builds again and raises buildCount.
void ItemDatabase::discard() { install(nullptr); }

int ItemDatabase::buildCount() { return builds.load(); }

const BaseItem* ItemDatabase::baseById(std::uint32_t id) const {
    auto it = baseIndex_.find(id);
    return it == baseIndex_.end() ? nullptr : &bases_[it->second];
}

// The item caches the position in bases_: -1 means not looked up yet and -2 means not found. A
// cached position beyond the current table answers null rather than reading past the end.
const BaseItem* ItemDatabase::baseOf(const Item& item) const {
    if (item.cachedBaseIndex == -1) {
        auto it = baseIndex_.find(item.descriptor.baseId);
        item.cachedBaseIndex = it == baseIndex_.end() ? -2 : static_cast<std::int32_t>(it->second);
    }
    if (item.cachedBaseIndex < 0 || static_cast<std::size_t>(item.cachedBaseIndex) >= bases_.size()) return nullptr;
    return &bases_[static_cast<std::size_t>(item.cachedBaseIndex)];
}

// An adjective id the table lacks answers the first record, as the rules expect; the
// index is never changed by a lookup, so lookups are safe from any thread.
template <class Record>
const Record* ItemDatabase::adjectiveLookup(const std::vector<Record>& records,
                                            const std::map<std::uint32_t, std::size_t>& index, std::uint32_t id) {
    // Id 0 or an empty table gives null; any other unknown id gives the first record, so a
    // non-zero id always yields a record once the table has one.
    if (id == 0 || records.empty()) return nullptr;
    auto it = index.find(id);
    return &records[it == index.end() ? 0 : it->second];
}

const ItemRace* ItemDatabase::raceById(std::uint32_t id) const { return adjectiveLookup(races_, raceIndex_, id); }
const ItemMaterial* ItemDatabase::materialById(std::uint32_t id) const {
    return adjectiveLookup(materials_, materialIndex_, id);
}
const ItemPreAttribute* ItemDatabase::preAttributeById(std::uint32_t id) const {
    return adjectiveLookup(preAttributes_, preIndex_, id);
}
const ItemPostAttribute* ItemDatabase::postAttributeById(std::uint32_t id) const {
    return adjectiveLookup(postAttributes_, postIndex_, id);
}

// A linear search; an unknown id answers the first spell, and only an empty table gives null.
const ItemSpell* ItemDatabase::spellById(std::uint32_t id) const {
    for (const auto& s : spells_)
        if (s.id == id) return &s;
    return spells_.empty() ? nullptr : &spells_.front();
}

// ---------------------------------------------------------------------------------
// Content checks.

namespace {

// The item types whose descriptor carries a spell as its content, used below to try every spell on
// such bases.
bool holdsSpellType(std::int32_t type) {
    return type == kItemTypePotion || type == kItemTypeScroll || type == kItemTypeBook || type == kItemTypeWand;
}

}  // namespace

// Every fault found here is fatal and is returned rather than thrown, so a caller can list all of
// them at once.
std::vector<ItemDataFault> ItemDatabase::checkContent() const {
    std::vector<ItemDataFault> out;
    auto add = [&](const char* file, const std::string& key, const std::string& id, const std::string& message) {
        out.push_back(ItemDataFault{file, key, id, message, true});
    };

    // Entries the item rules make or recognise by name.
    struct Need {
        std::uint32_t id;
        const char* name;
        std::int32_t type;  // required item type, or -1 for any
        const char* why;
    };
    // Each base the item rules depend on, with the item type it must have, or -1 when any type
    // will do.
    const Need needs[] = {
        {kPotionBase, "Potion", kItemTypePotion, "potions are made on this base"},
        {kScrollBase, "Scroll", kItemTypeScroll, "scrolls are made on this base"},
        {kGenericPlaceholderBase, kGenericPlaceholderName, -1, "the placeholder for dropped belongings"},
        {kFallbackItemBase, kFallbackItemName, -1, "what an unreadable item text becomes"},
        {kGreenItemBases[0], kGreenItemNames[0], -1, "a name shown in green"},
        {kGreenItemBases[1], kGreenItemNames[1], -1, "a name shown in green"},
        {kGreenItemBases[2], kGreenItemNames[2], -1, "a name shown in green"},
    };
    // A missing base and a wrong type are reported separately, so a present base of the wrong type
    // names its expected type.
    for (const auto& need : needs) {
        const BaseItem* b = baseById(need.id);
        if (!b) {
            add(kItemsFile, "BaseItemData", entryLabel(need.name), std::string("is missing: ") + need.why);
        } else if (need.type >= 0 && b->ItemType != need.type) {
            add(kItemsFile, "ItemType", entryLabel(need.name), "must be of type " + itemTypeName(need.type));
        }
    }

    // Appearance words must be in the dictionary, or unidentified names do not read back.
    if (!hasAdjective(kDefaultAppearance))
        add(kItemsFile, "AdjectiveDictionary", entryLabel(kDefaultAppearanceText),
            "the default appearance word is missing");
    // Every appearance word of every type must be in the dictionary, because unidentified names
    // are read back through it.
    for (const auto& [type, words] : adjectivesByType_) {
        for (const auto& w : words)
            if (!hasAdjective(crc32OfString(w)))
                add(kItemGenFile, "Params.Adjectives." + itemTypeName(type), entryLabel(w),
                    "is not in the AdjectiveDictionary of Configs/Items.json");
    }
    // Checked even when no Potion key exists at all, which counts as an empty list.
    auto potionWords = adjectivesByType_.find(kItemTypePotion);
    if (potionWords == adjectivesByType_.end() || potionWords->second.empty())
        add(kItemGenFile, "Params.Adjectives.Potion", "", "potions need at least one appearance word");

    // Spell names must name spells of the spell table.
    auto knownSpell = [&](const std::string& name) {
        const std::uint32_t id = crc32OfString(name);
        return std::any_of(spells_.begin(), spells_.end(), [&](const ItemSpell& s) { return s.id == id; });
    };
    // names.spells holds both Spells and PermanentSpells texts, including inherited ones, and all
    // are reported under the key Spells.
    for (const auto& b : bases_)
        for (const auto& name : b.names.spells)
            if (!knownSpell(name))
                add(kItemsFile, "Spells", entryLabel(b.Name), "\"" + name + "\" is not a spell of the spell table");
    for (const auto& p : postAttributes_)
        for (const auto& name : p.names.spells)
            if (!knownSpell(name))
                add(kItemGenFile, "PermanentSpell", entryLabel(p.Name),
                    "\"" + name + "\" is not a spell of the spell table");

    // RejectedMaterials keeps only ids, so the fault can show the hex id but not the text.
    for (const auto& b : bases_) {
        for (std::uint32_t m : b.RejectedMaterials)
            if (!materialIndex_.count(m))
                add(kItemsFile, "RejectedMaterials", entryLabel(b.Name), "names no material (id " + hexId(m) + ")");
    }

    // Every name the tables can build must read back as the same item.
    auto check = [&](const BaseItem& b, ItemDescriptor d, const std::vector<std::string>& words, const char* what) {
        // The identified name is built first and parsed with the appearance reset to the default,
        // because the identified form is expected to read back with that appearance; each word is
        // then tried as an unidentified name against the same full name.
        const std::string full = itemName(d, true);
        // Only the plain base is blamed on the items file; every combination with adjectives is
        // blamed on the generator file.
        const char* file = std::string_view(what) == "plain" ? kItemsFile : kItemGenFile;
        d.appearance = kDefaultAppearance;
        try {
            const ItemDescriptor got = parseTexts(full, full, true, 0);
            if (got != d)
                add(file, "Name", entryLabel(b.Name),
                    std::string("with ") + what + ", the name \"" + full + "\" reads back as " +
                        describeDescriptor(got) + " instead of " + describeDescriptor(d));
        } catch (const std::exception& e) {
            add(file, "Name", entryLabel(b.Name),
                std::string("with ") + what + ", the name \"" + full + "\" cannot be read: " + e.what());
        }
        for (const auto& w : words) {
            d.appearance = crc32OfString(w);
            const std::string visible = itemName(d, false);
            try {
                const ItemDescriptor got = parseTexts(full, visible, false, 0);
                if (got != d)
                    add(kItemGenFile, "Params.Adjectives", entryLabel(b.Name),
                        std::string("with ") + what + ", the unidentified name \"" + visible + "\" reads back as " +
                            describeDescriptor(got) + " instead of " + describeDescriptor(d));
            } catch (const std::exception& e) {
                add(kItemGenFile, "Params.Adjectives", entryLabel(b.Name),
                    std::string("with ") + what + ", the unidentified name \"" + visible + "\" cannot be read: " +
                        e.what());
            }
        }
    };

    // Each base is tried plain, then with each kind of adjective alone, then with all of them
    // together.
    for (const auto& b : bases_) {
        const std::uint32_t baseId = crc32OfString(b.Name);
        // The placeholder's name is expected to be empty, so its name cannot read back as itself.
        if (baseId == kGenericPlaceholderBase) continue;  // named "" on purpose
        ItemDescriptor plain;
        plain.baseId = baseId;
        plain.type = b.ItemType;
        std::vector<std::string> words;
        // A type without words of its own is checked with the default appearance word alone.
        auto typeWords = adjectivesByType_.find(b.ItemType);
        if (typeWords != adjectivesByType_.end() && !typeWords->second.empty()) {
            words = typeWords->second;
        } else {
            words.push_back(kDefaultAppearanceText);
        }
        check(b, plain, words, "plain");

        // all collects the last value tried for each kind, so one combined name per base is
        // checked at the end.
        ItemDescriptor all = plain;  // every kind of adjective at once
        auto fits = [&](const std::set<std::int32_t>& types) { return types.count(b.ItemType) != 0; };
        if (b.countable()) {
            // 0, 1 and 20 cover the count forms a countable name can take.
            for (int count : {0, 1, 20}) {
                ItemDescriptor d = plain;
                d.count = count;
                check(b, d, {}, "a count");
            }
            all.count = 20;
        }
        if (!b.DisableBonuses) {
            for (const auto& [bonus, goodness] : bonusGoodness_) {
                // Bonus 0 is the plain item, already checked above.
                if (bonus == 0) continue;
                ItemDescriptor d = plain;
                // The descriptor holds the bonus in 16 bits.
                d.bonus = static_cast<std::int16_t>(bonus);
                check(b, d, {}, ("bonus " + std::to_string(bonus)).c_str());
                all.bonus = d.bonus;
            }
        }
        if (!b.CanNotBeCursed) {
            ItemDescriptor d = plain;
            d.cursed = 1;
            check(b, d, {}, "a curse");
            all.cursed = 1;
        }
        if (!b.DisableAllRaces) {
            for (const auto& r : races_) {
                ItemDescriptor d = plain;
                d.race = crc32OfString(r.Name);
                check(b, d, {}, ("the race \"" + r.Name + "\"").c_str());
                all.race = d.race;
            }
        }
        if (!b.DisableAllMaterials) {
            for (const auto& m : materials_) {
                const std::uint32_t id = crc32OfString(m.Name);
                // A material is tried only if it allows the base's type and the base does not
                // reject it, matching what generation may pick.
                if (!fits(m.PossibleItemTypes) || b.RejectedMaterials.count(id)) continue;
                ItemDescriptor d = plain;
                d.material = id;
                check(b, d, {}, ("the material \"" + m.Name + "\"").c_str());
                all.material = id;
            }
        }
        if (!b.DisableAllPreAttributes) {
            for (const auto& p : preAttributes_) {
                if (!fits(p.PossibleItemTypes)) continue;
                ItemDescriptor d = plain;
                d.preAttribute = crc32OfString(p.Name);
                check(b, d, {}, ("the pre-attribute \"" + p.Name + "\"").c_str());
                all.preAttribute = d.preAttribute;
            }
        }
        if (!b.DisableAllPostAttributes) {
            for (const auto& p : postAttributes_) {
                if (!fits(p.PossibleItemTypes)) continue;
                // std::includes tests that every required tag is among the base's tags, so a
                // post-attribute is tried only on bases it could be generated for.
                if (!std::includes(b.Tags.begin(), b.Tags.end(), p.RequiredBaseItemTags.begin(),
                                   p.RequiredBaseItemTags.end()))
                    continue;
                ItemDescriptor d = plain;
                d.postAttribute = crc32OfString(p.Name);
                check(b, d, {}, ("the post-attribute \"" + p.Name + "\"").c_str());
                all.postAttribute = d.postAttribute;
            }
        }
        // Unique bases are not tried with other spells; each spell is checked with every
        // appearance word, since a spell name is part of the unidentified name.
        if (holdsSpellType(b.ItemType) && !b.Unique) {
            for (const auto& spell : spells_) {
                ItemDescriptor d = plain;
                d.content = spell.id;
                check(b, d, words, ("the spell \"" + spell.name + "\"").c_str());
            }
        }
        // Skipped when no adjective applied to this base, because all would equal the plain check
        // already made.
        if (!(all == plain)) check(b, all, words, "all its adjectives");
    }
    return out;
}

}  // namespace drav
