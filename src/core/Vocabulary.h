#pragma once
// The fixed tables between the words that data files and scripts use (races, body
// sizes, classes, attributes, skills, creature special powers, weapon types,
// resistance kinds) and the small integers the code works with. Names compare byte
// by byte: case, blanks and hyphens matter. A name that is in no table gives that
// lookup's default. Lookups never change a table and are safe from any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace drav {

struct VocabEntry {
    std::int32_t value;
    std::string_view name;
};

// The fixed tables, each in its own order (value order, except the classes, which
// are in name order as their name -> value table keeps them).
std::span<const VocabEntry> raceTable();          // 15 races, 0 "Human" .. 14 "Insectman"
std::span<const VocabEntry> bodySizeTable();      // 4 sizes
std::span<const VocabEntry> classTable();         // 11 classes, by name
std::span<const VocabEntry> attributeTable();     // 8 attributes
std::span<const VocabEntry> skillTable();         // 34 named skills, value -> name (no "ExtraMP")
std::span<const VocabEntry> specialPowerTable();  // 53 creature special powers
std::span<const VocabEntry> weaponTypeTable();    // 11 weapon types
std::span<const VocabEntry> resistKindTable();    // 6 resistance kinds, index = value

// Name -> value; the default in brackets answers for a name in no entry.
std::int32_t raceByName(std::string_view name);          // 9 (Generic)
std::int32_t bodySizeByName(std::string_view name);      // 0 (Normal)
std::int32_t classByName(std::string_view name);         // 0 (Fighter); the class name table
std::int32_t attributeByName(std::string_view name);     // 0 (Strength)
std::int32_t skillByName(std::string_view name);         // 21 (Axe); the value -> name table, so "ExtraMP" is 21
std::int32_t specialPowerByName(std::string_view name);  // 0 (Attack Twice)
std::int32_t weaponTypeByName(std::string_view name);    // 0 (Sword)
std::int32_t resistKindByName(std::string_view name);    // 0 (Fire)

// Value -> name; the empty string for a value without a name.
std::string raceNameByValue(std::int32_t value);
std::string attributeNameByValue(std::int32_t value);
std::string skillNameByValue(std::int32_t value);
// A built-in class's name. Names entered later by the loaders never answer here, so
// a misspelt class in a data file cannot rename class 0.
std::string classNameByValue(std::int32_t value);

// The skill name -> value table that the entity and race loaders read directly: the
// 34 named skills, "ExtraMP" -> 4, and any name entered since.
std::optional<std::int32_t> lookupSkillNameTable(std::string_view name);
// Enters a name the skill table lacks with the given value and returns the value the
// table now holds for it (an existing entry is kept). Locked: loaders on several
// start-up threads may call it at once.
std::int32_t insertSkillName(std::string_view name, std::int32_t value = 0);

// The class name -> value table that the class, race and entity loaders read
// directly: the 11 classes and any name entered since.
std::optional<std::int32_t> lookupClassNameTable(std::string_view name);
std::int32_t insertClassName(std::string_view name, std::int32_t value = 0);

}  // namespace drav
