/*
 * Maps the game's words to integers through constexpr VocabEntry arrays searched linearly, each
 * lookup falling back to its own default, plus value-to-name searches of the same arrays. Skill
 * and class names also live in two NameTables, std::map copies built on first use, guarded by a
 * shared_mutex so loaders may add names while other threads read. Only classByName and the lookup
 * and insert functions consult the NameTables; every other function reads the fixed arrays, so
 * names entered later never change them.
 */
#include "core/Vocabulary.h"

#include <array>
#include <map>
#include <mutex>
#include <shared_mutex>

namespace drav {

namespace {

// Listed in value order, 0 to 14 with no gaps.
constexpr VocabEntry kRaces[] = {
    {0, "Human"},  {1, "Dwarf"},   {2, "Elf"},     {3, "Golem"},  {4, "Halfling"},
    {5, "Fairy"},  {6, "Lizardman"}, {7, "Orc"},   {8, "Troll"},  {9, "Generic"},
    {10, "Goblin"}, {11, "Demon"}, {12, "Undead"}, {13, "Kobold"}, {14, "Insectman"},
};

constexpr VocabEntry kBodySizes[] = {{0, "Normal"}, {1, "Tall"}, {2, "Gigantic"}, {3, "Wide"}};

// In name order, as the class name -> value table keeps them.
constexpr VocabEntry kClasses[] = {
    {6, "Barbarian"}, {4, "Bard"},  {0, "Fighter"}, {10, "Generic"}, {1, "Mage"},  {8, "Merchant"},
    {7, "Monk"},      {2, "Priest"}, {5, "Ranger"}, {9, "Shaman"},   {3, "Thief"},
};

// Listed in value order, 0 to 7.
constexpr VocabEntry kAttributes[] = {
    {0, "Strength"}, {1, "Constitution"}, {2, "Dexterity"}, {3, "Intelligence"},
    {4, "Charisma"}, {5, "Wisdom"},       {6, "WillPower"}, {7, "Learning"},
};

// Values 1, 5, 7, 9, 12 and 15 have no name (15 is a character's handedness slot).
constexpr VocabEntry kSkills[] = {
    {0, "Lockpicks"},    {2, "Blacksmith"},        {3, "Swimming"},     {6, "Dagger"},
    {8, "Dodge"},        {10, "Alchemy"},          {11, "Scribing"},    {13, "Music"},
    {14, "Two Weapon Combat"}, {16, "Stealth"},    {17, "Backstabbing"}, {18, "Mind Penetration"},
    {19, "Staff"},       {20, "Sword"},            {21, "Axe"},         {22, "2-H Sword"},
    {23, "2-H Axe"},     {24, "Mace"},             {25, "Bow"},         {26, "Crossbow"},
    {27, "Polearm"},     {28, "MartialArts"},      {29, "Magic"},       {30, "Prayer"},
    {31, "Toughness"},   {32, "Trading"},          {33, "Stealing"},    {34, "Shield"},
    {35, "Kicking"},     {36, "Hunting"},          {37, "Searching"},   {38, "Throwing"},
    {39, "Blowpipe"},    {40, "Double Strike"},
};

// 10 and 19 have no name.
constexpr VocabEntry kSpecialPowers[] = {
    {0, "Attack Twice"},
    {1, "Can Not Stun"},
    {2, "Can Not Get Confused"},
    {3, "FireHit2"},
    {4, "Water Breathing"},
    {5, "Can Stumble"},
    {6, "Divides"},
    {7, "Detect Invisible"},
    {8, "Does Not Bleed"},
    {9, "Flying"},
    {11, "Neglect Aimed Hits"},
    {12, "No Necromancy"},
    {13, "Never Leave Items"},
    {14, "Regeneration"},
    {15, "Swimming"},
    {16, "Immaterial"},
    {17, "Damage Only From Enchanted Weapons"},
    {18, "Enchanted Weaponless Attack"},
    {20, "Weaponless Attack Causes Disease"},
    {21, "Scary"},
    {22, "Immune To Acidic Slime"},
    {23, "Charm When Attacks"},
    {24, "Has No Vital Organs"},
    {25, "HP Does Not Affect Stamina"},
    {26, "Low Damage From Projectiles"},
    {27, "Stunning Attack"},
    {28, "Can Not Eat"},
    {29, "Can Not Petrify"},
    {30, "Diabolic Afterlife"},
    {31, "Immovable"},
    {32, "FireHit1"},
    {33, "Holy Shield"},
    {34, "Golem Pieces"},
    {35, "Aural Perception"},
    {36, "Can Not Paralyze"},
    {37, "Hi Force Attack"},
    {38, "Very Hi Force Attack"},
    {39, "Shopkeeper"},
    {40, "Spider"},
    {41, "Immune To Turn Undead"},
    {42, "Leaves Little Blood"},
    {43, "Do Not Leave Pieces"},
    {44, "Has No Animation"},
    {45, "Invisible"},
    {46, "Mana Shield"},
    {47, "Can Talk"},
    {48, "Senses Targets"},
    {49, "Has No Eyes"},
    {50, "Does Not Require Food"},
    {51, "IceHit1"},
    {52, "IceHit2"},
    {53, "ShockHit1"},
    {54, "ShockHit2"},
};

// The two-handed types are written with a lower-case "h", unlike the skills.
constexpr VocabEntry kWeaponTypes[] = {
    {0, "Sword"}, {1, "Axe"},      {2, "2-h Sword"}, {3, "2-h Axe"}, {4, "Mace"},       {5, "Bow"},
    {6, "Crossbow"}, {7, "Staff"}, {9, "Polearm"},   {10, "Dagger"}, {11, "Blowpipe"},
};

// Values 0 to 5 in order, so a value is also its index.
constexpr VocabEntry kResistKinds[] = {{0, "Fire"}, {1, "Cold"}, {2, "Magic"}, {3, "Shock"}, {4, "Poison"}, {5, "Fear"}};

// Linear scan; the first entry whose name matches byte for byte wins, else def.
std::int32_t valueByName(std::span<const VocabEntry> table, std::string_view name, std::int32_t def) {
    for (const auto& e : table) {
        if (e.name == name) return e.value;
    }
    return def;
}

// The first entry with that value gives the name; an unnamed value gives an empty string.
std::string nameByValue(std::span<const VocabEntry> table, std::int32_t value) {
    for (const auto& e : table) {
        if (e.value == value) return std::string(e.name);
    }
    return {};
}

// A name -> value table that loaders may add names to while others read it.
class NameTable {
public:
    // Needs no lock: both tables are function-local statics, built once before any caller sees
    // them. Fixed entries go in first and emplace keeps the first entry per name, so an extra
    // cannot override a fixed name.
    NameTable(std::span<const VocabEntry> fixed, std::span<const VocabEntry> extra = {}) {
        for (const auto& e : fixed) names.emplace(std::string(e.name), e.value);
        for (const auto& e : extra) names.emplace(std::string(e.name), e.value);
    }
    // Shared lock: many readers may look up at once, excluded only while an insert runs.
    std::optional<std::int32_t> find(std::string_view name) const {
        std::shared_lock lock(mutex);
        auto it = names.find(name);
        if (it == names.end()) return std::nullopt;
        return it->second;
    }
    // emplace never overwrites, so an existing name keeps its value; insert("Dagger", 99) on the
    // skill table returns 6.
    std::int32_t insert(std::string_view name, std::int32_t value) {
        std::unique_lock lock(mutex);
        return names.emplace(std::string(name), value).first->second;
    }

private:
    mutable std::shared_mutex mutex;
    // std::less<> lets find take the string_view directly without building a std::string.
    std::map<std::string, std::int32_t, std::less<>> names;
};

// Name-only entry: value 4 has no name in kSkills, so skillNameByValue(4) stays empty.
constexpr VocabEntry kSkillNameExtras[] = {{4, "ExtraMP"}};

// Created on first call.
NameTable& skillNames() {
    static NameTable table(kSkills, kSkillNameExtras);
    return table;
}

NameTable& classNames() {
    static NameTable table(kClasses);
    return table;
}

}  // namespace

std::span<const VocabEntry> raceTable() { return kRaces; }
std::span<const VocabEntry> bodySizeTable() { return kBodySizes; }
std::span<const VocabEntry> classTable() { return kClasses; }
std::span<const VocabEntry> attributeTable() { return kAttributes; }
std::span<const VocabEntry> skillTable() { return kSkills; }
std::span<const VocabEntry> specialPowerTable() { return kSpecialPowers; }
std::span<const VocabEntry> weaponTypeTable() { return kWeaponTypes; }
std::span<const VocabEntry> resistKindTable() { return kResistKinds; }

std::int32_t raceByName(std::string_view name) { return valueByName(kRaces, name, 9); }
std::int32_t bodySizeByName(std::string_view name) { return valueByName(kBodySizes, name, 0); }
// Unlike the other ByName functions, this reads the extensible class table, so names inserted by
// loaders answer here.
std::int32_t classByName(std::string_view name) { return classNames().find(name).value_or(0); }
std::int32_t attributeByName(std::string_view name) { return valueByName(kAttributes, name, 0); }
// Reads the fixed kSkills array, not the skill name table, so inserted names and "ExtraMP" give
// the default 21.
std::int32_t skillByName(std::string_view name) { return valueByName(kSkills, name, 21); }
std::int32_t specialPowerByName(std::string_view name) { return valueByName(kSpecialPowers, name, 0); }
std::int32_t weaponTypeByName(std::string_view name) { return valueByName(kWeaponTypes, name, 0); }
std::int32_t resistKindByName(std::string_view name) { return valueByName(kResistKinds, name, 0); }

std::string raceNameByValue(std::int32_t value) { return nameByValue(kRaces, value); }
std::string attributeNameByValue(std::int32_t value) { return nameByValue(kAttributes, value); }
std::string skillNameByValue(std::int32_t value) { return nameByValue(kSkills, value); }
// Reads the fixed array, so only the eleven built-in classes have names here.
std::string classNameByValue(std::int32_t value) { return nameByValue(kClasses, value); }

std::optional<std::int32_t> lookupSkillNameTable(std::string_view name) { return skillNames().find(name); }
std::int32_t insertSkillName(std::string_view name, std::int32_t value) { return skillNames().insert(name, value); }
std::optional<std::int32_t> lookupClassNameTable(std::string_view name) { return classNames().find(name); }
std::int32_t insertClassName(std::string_view name, std::int32_t value) { return classNames().insert(name, value); }

}  // namespace drav
