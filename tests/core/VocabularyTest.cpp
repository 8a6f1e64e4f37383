/*
 * Exercises the vocabulary tables, each mapping names to integer values for a kind such as races,
 * classes, skills or weapon types. Every kind has a fixed table of VocabEntry; its byName function
 * needs an exact match and falls back to a per-kind default otherwise, and its nameByValue
 * function gives an empty string for a value without a name. Skills and classes also have
 * process-wide name-to-value loader tables: these can be read without changing them and extended
 * by insert calls, and the inserts persist for later tests in the same process. The last test hits
 * those tables from several threads at once.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Vocabulary.h"

namespace {

// Bundles one kind's table with its expected entry count, its name lookup and the value that
// lookup returns for any name it doesn't know.
struct TableCase {
    const char* what;
    std::span<const drav::VocabEntry> table;
    std::size_t size;
    std::function<std::int32_t(std::string_view)> byName;
    std::int32_t defaultValue;
};

// Every table: its size, unique values and names, each name finding its value, and
// the default for names that are not quite right.
TEST(Vocabulary, EveryTableRoundTripsAndDefaults) {
    // For classes the default 0 is also the value named "Fighter", so an unknown class name cannot
    // be told apart from "Fighter" by its value.
    const TableCase cases[] = {
        {"races", drav::raceTable(), 15, drav::raceByName, 9},
        {"body sizes", drav::bodySizeTable(), 4, drav::bodySizeByName, 0},
        {"classes", drav::classTable(), 11, drav::classByName, 0},
        {"attributes", drav::attributeTable(), 8, drav::attributeByName, 0},
        {"skills", drav::skillTable(), 34, drav::skillByName, 21},
        {"special powers", drav::specialPowerTable(), 53, drav::specialPowerByName, 0},
        {"weapon types", drav::weaponTypeTable(), 11, drav::weaponTypeByName, 0},
        {"resist kinds", drav::resistKindTable(), 6, drav::resistKindByName, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.table.size(), c.size);
        std::set<std::int32_t> values;
        std::set<std::string_view> names;
        for (const auto& e : c.table) {
            // set::insert reports false in .second for a value already present, so any duplicate
            // value or name in a table fails here.
            EXPECT_TRUE(values.insert(e.value).second) << e.value;
            EXPECT_TRUE(names.insert(e.name).second) << e.name;
            EXPECT_EQ(c.byName(e.name), e.value) << e.name;
            // Names compare exactly: no case folding, no trimming.
            std::string lower(e.name);
            // The lower-cased copy is only tried when lowering changed it, since a name already in
            // lower case would simply match itself.
            for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            if (lower != e.name) {
                EXPECT_EQ(c.byName(lower), c.defaultValue) << lower;
            }
            // A single trailing space must already miss, which shows that lookups do no trimming.
            EXPECT_EQ(c.byName(std::string(e.name) + " "), c.defaultValue) << e.name;
        }
        EXPECT_EQ(c.byName(""), c.defaultValue);
        EXPECT_EQ(c.byName("No Such Name"), c.defaultValue);
    }
}

TEST(Vocabulary, NamesThatDifferOnlySlightly) {
    struct Case {
        std::function<std::int32_t(std::string_view)> byName;
        const char* name;
        std::int32_t value;
    };
    // Spellings that differ only in case resolve differently per kind. Skills list "2-H Sword" and
    // weapon types "2-h Sword", and the other spelling gets the kind's default (21 for skills, 0
    // for weapons). "ShockHit2" maps to 54 although the table has 53 entries, so values are not
    // simply positions.
    const Case cases[] = {
        {drav::raceByName, "Human", 0},
        {drav::raceByName, "human", 9},
        {drav::raceByName, "Insectman", 14},
        {drav::skillByName, "ExtraMP", 21},  // only in the name -> value table
        {drav::skillByName, "2-h Sword", 21},
        {drav::skillByName, "2-H Sword", 22},
        {drav::skillByName, "2-H Axe", 23},
        {drav::weaponTypeByName, "2-H Sword", 0},
        {drav::weaponTypeByName, "2-h Sword", 2},
        {drav::weaponTypeByName, "2-h Axe", 3},
        {drav::weaponTypeByName, "Blowpipe", 11},
        {drav::specialPowerByName, "ShockHit2", 54},
        {drav::specialPowerByName, "Damage Only From Enchanted Weapons", 17},
        {drav::classByName, "Generic", 10},
        {drav::resistKindByName, "Fear", 5},
        {drav::resistKindByName, "Acid", 0},
        {drav::attributeByName, "WillPower", 6},
        {drav::attributeByName, "Willpower", 0},
        {drav::bodySizeByName, "Wide", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(c.byName(c.name), c.value) << c.name;
}

TEST(Vocabulary, NamesByValue) {
    struct Case {
        std::function<std::string(std::int32_t)> nameOf;
        std::int32_t value;
        const char* name;
    };
    // Class 11 is one past "Generic". Skill values 4 and 15 lie inside the named range yet have no
    // name, so gaps also give an empty string.
    const Case cases[] = {
        {drav::classNameByValue, 10, "Generic"}, {drav::classNameByValue, 11, ""},
        {drav::classNameByValue, 0, "Fighter"},  {drav::classNameByValue, -1, ""},
        {drav::raceNameByValue, 14, "Insectman"}, {drav::raceNameByValue, 15, ""},
        {drav::attributeNameByValue, 7, "Learning"}, {drav::attributeNameByValue, 8, ""},
        {drav::skillNameByValue, 40, "Double Strike"}, {drav::skillNameByValue, 4, ""},
        {drav::skillNameByValue, 15, ""},          {drav::skillNameByValue, 80, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.nameOf(c.value), c.name) << c.value;
    // An empty name from a value without one leads back to the default.
    EXPECT_EQ(drav::raceByName(drav::raceNameByValue(99)), 9);
}

TEST(Vocabulary, LoaderTablesReadWithoutInsertingAndInsertExplicitly) {
    // The loader table knows "ExtraMP" as 4, while skillByName gives the default 21 for it; the
    // two skill tables are separate.
    EXPECT_EQ(drav::lookupSkillNameTable("ExtraMP"), 4);
    EXPECT_EQ(drav::lookupSkillNameTable("Axe"), 21);
    EXPECT_EQ(drav::lookupClassNameTable("Monk"), 7);

    // Looking up an unknown name leaves the table as it was.
    EXPECT_EQ(drav::lookupSkillNameTable("Basket Weaving"), std::nullopt);
    EXPECT_EQ(drav::lookupSkillNameTable("Basket Weaving"), std::nullopt);
    EXPECT_EQ(drav::lookupClassNameTable("Acolyte"), std::nullopt);

    // insert returns the value the table ends up holding: the given value for a new name, and the
    // existing value when the name is already present.
    EXPECT_EQ(drav::insertSkillName("Basket Weaving", 0), 0);
    EXPECT_EQ(drav::lookupSkillNameTable("Basket Weaving"), 0);
    EXPECT_EQ(drav::insertSkillName("Axe", 0), 21);  // an existing entry is kept
    // skillByName reads only the fixed table, so the inserted name still gets the default 21.
    EXPECT_EQ(drav::skillByName("Basket Weaving"), 21);  // the value -> name table is fixed

    EXPECT_EQ(drav::insertClassName("Acolyte", 0), 0);
    EXPECT_EQ(drav::classByName("Acolyte"), 0);
    // "Acolyte" sorts before "Fighter", yet class 0 keeps its name.
    EXPECT_EQ(drav::classNameByValue(0), "Fighter");
}

TEST(Vocabulary, ConcurrentInsertsAndLookups) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each of the four threads inserts the same 200 names into both loader tables and reads
        // them back at once, racing the other threads.
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                const std::string name = "Concurrent Skill " + std::to_string(i);
                drav::insertSkillName(name, 0);
                drav::insertClassName(name, 0);
                // Whichever thread inserted a name first, every insert used 0 and an existing
                // entry is kept, so every thread must read 0. The fixed entries checked next must
                // stay readable throughout.
                EXPECT_EQ(drav::lookupSkillNameTable(name), 0);
                EXPECT_EQ(drav::classByName("Mage"), 1);
                EXPECT_EQ(drav::lookupSkillNameTable("ExtraMP"), 4) << t;
            }
        });
    }
    for (auto& th : threads) th.join();
}

}  // namespace
