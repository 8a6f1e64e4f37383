/*
 * Exercises the loading of class definitions from JSON text, with the sprite and item builders
 * passed in as fakes so that no art or item data is needed. Each loaded class is looked up by its
 * numeric class value, and skill and equipment-slot names become indices. A class name that is not
 * recognised is folded into the Fighter class and reported as a notice. Faults throw runtime_error
 * with the file name and class in the message. A last test loads the sample world's real class
 * file and checks every class.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "core/Vocabulary.h"
#include "rpg/CharacterClass.h"

namespace {

using drav::CharacterClassDef;
using drav::CharacterClasses;
using drav::SpriteDef;

// A string value becomes a sprite whose second field is the CRC-32 of the text modulo 999, which
// is stable for each name. An object copies the default definition and replaces only X and Y; the
// Mage test shows that default is all zeros.
SpriteDef fakeSprite(const SpriteDef& def, const nlohmann::json& v) {
    if (v.is_string()) return SpriteDef{2, static_cast<std::int32_t>(drav::crc32OfString(v.get<std::string>()) % 999), 0, 64, 64};
    SpriteDef s = def;
    s.x = v.at("X").get<int>();
    s.y = v.at("Y").get<int>();
    return s;
}

// Items stand in by their names, so the test needs no item database.
std::vector<std::string> madeItems;
// Records each requested item name in call order so tests can check which items were asked for and
// in what sequence. It returns an empty item.
drav::Item fakeItem(const std::string& name) {
    madeItems.push_back(name);
    return drav::Item();
}

// All eight attribute keys, which every class needs. Learning is 8.7 so the tests can show that
// fractions are dropped (it loads as 8).
const char* kAttributes = R"("Strength": 1, "Constitution": 2, "Dexterity": 3, "Intelligence": 4,
                             "Charisma": 5, "Wisdom": 6, "WillPower": 7, "Learning": 8.7)";

// Wraps the entries in braces to form the top-level object, and empties madeItems first so that
// each load's record starts fresh.
CharacterClasses load(const std::string& body, std::vector<std::string>* notices = nullptr) {
    madeItems.clear();
    return CharacterClasses("{" + body + "}", "Configs/CharacterClasses.json", fakeSprite, fakeItem, notices);
}

// Builds one class entry holding every required key; the extra keys are appended only when given,
// so no stray comma appears.
std::string cls(const std::string& name, const std::string& extra = "", const std::string& increments = "{}",
                const std::string& bonuses = "{}") {
    return "\"" + name + "\": {" + kAttributes + ", \"AddHPPerLevel\": 6, \"LevelUpSkillIncrements\": " + increments +
           ", \"SkillBonuses\": " + bonuses + (extra.empty() ? "" : ", " + extra) + "}";
}

// Builds the table without a notices list and returns the thrown message, or "(no error)" if
// construction succeeds.
std::string errorOf(const std::string& text) {
    try {
        CharacterClasses table(text, "Configs/CharacterClasses.json", fakeSprite, fakeItem);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// A file that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CharacterClassTest, DefaultsAndPlainValues) {
    const CharacterClasses t = load(cls("Mage", R"("DescriptionStringId": "MAGE_TEXT", "PartyGenGfx": {"X": 4, "Y": 5})"));
    // Mage has class value 1.
    const CharacterClassDef& m = t.at(1);
    EXPECT_EQ(m.attributeBonuses, (std::array<std::int32_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(m.hitPointsPerLevel, 6);
    EXPECT_EQ(m.descriptionTextId, drav::crc32OfString("MAGE_TEXT"));
    EXPECT_EQ(m.partyGenGfx, (SpriteDef{0, 4, 5, 0, 0}));
    // An empty increments object leaves every skill at 1.
    for (int s = 0; s < drav::kSkillSlotCount; ++s) EXPECT_EQ(m.levelUpSkillIncrements[s], 1);
    EXPECT_TRUE(m.skillBonuses.empty());
    EXPECT_TRUE(m.initialItems.empty());
    EXPECT_TRUE(m.initialBackpack.empty());
    // A class the file does not define is an error of the lookup.
    try {
        t.at(0);
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid map<K, T> key");
    }
}

// Skill names map to slot indices: Stealth is 16, Dagger 6, and unlisted skills keep the default
// increment of 1. Numbers are truncated toward zero: 2.5 becomes 2, 2.9 becomes 2 and -1.5 becomes
// -1. Thief has class value 3 and Bard 4.
TEST(CharacterClassTest, SkillNamesIncrementsAndBonuses) {
    std::vector<std::string> notices;
    const CharacterClasses t = load(cls("Thief", "", R"({"Stealth": 3, "Dagger": 2.5})") + "," +
                                        cls("Bard", "", "{}", R"({"Music": 2.9, "Dodge": -1.5, "ExtraMP": 4})"),
                                    &notices);
    const CharacterClassDef& thief = t.at(3);
    EXPECT_EQ(thief.levelUpSkillIncrements[16], 3);
    EXPECT_EQ(thief.levelUpSkillIncrements[6], 2);
    EXPECT_EQ(thief.levelUpSkillIncrements[0], 1);
    const CharacterClassDef& bard = t.at(4);
    EXPECT_EQ(bard.skillBonuses.at(13), 2.0);
    EXPECT_EQ(bard.skillBonuses.at(8), -1.0);
    // The class table reads skill names through the value -> name table: "ExtraMP"
    // is not there and counts as Axe.
    EXPECT_EQ(bard.skillBonuses.at(21), 4.0);
    EXPECT_EQ(bard.skillBonuses.size(), 3u);
    // There must be exactly one notice, and it must name the key that did not match.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("ExtraMP"), std::string::npos);
}

// Body and Boots map to slots 3 and 9. The P weights are kept as doubles, so 0.5 survives, unlike
// the truncated skill values. Each candidate array keeps its order, and its weights line up with
// its items.
TEST(CharacterClassTest, InitialItemsAndBackpack) {
    const CharacterClasses t = load(cls("Ranger", R"j("InitialItems": {
            "Body": [{"Item": "Leather armour", "P": 1}],
            "Boots": [{"Item": "Boots", "P": 3}, {"Item": "Sandals", "P": 0.5}]},
        "InitialBackpack": ["first()", "second()"])j"));
    const CharacterClassDef& r = t.at(5);
    ASSERT_EQ(r.initialItems.size(), 2u);
    EXPECT_EQ(r.initialItems.at(3).items.size(), 1u);
    EXPECT_EQ(r.initialItems.at(3).weights, std::vector<double>{1.0});
    EXPECT_EQ(r.initialItems.at(9).items.size(), 2u);
    EXPECT_EQ(r.initialItems.at(9).weights, (std::vector<double>{3.0, 0.5}));
    // Slots in slot-name order, candidates in array order.
    EXPECT_EQ(madeItems, (std::vector<std::string>{"Leather armour", "Boots", "Sandals"}));
    EXPECT_EQ(r.initialBackpack, (std::vector<std::string>{"first()", "second()"}));
}

// "Gladiator" is not a class name, so it resolves to value 0 and both entries fold into one class.
// Their backpacks are joined in name order, Fighter's Sword bonus (index 20) survives, and one
// notice reports the merge.
TEST(CharacterClassTest, AnUnknownClassNameMergesIntoTheFighter) {
    std::vector<std::string> notices;
    const CharacterClasses t =
        load(cls("Fighter", R"j("InitialBackpack": ["a()"])j", "{}", R"({"Sword": 5})") + "," +
                 cls("Gladiator", R"j("InitialBackpack": ["b()"])j"),
             &notices);
    EXPECT_EQ(t.classes.size(), 1u);
    const CharacterClassDef& f = t.at(0);
    EXPECT_EQ(f.skillBonuses.at(20), 5.0);  // "Fighter" comes first in name order; its bonus stays
    EXPECT_EQ(f.initialBackpack, (std::vector<std::string>{"a()", "b()"}));
    EXPECT_EQ(drav::lookupClassNameTable("Gladiator"), 0);
    EXPECT_EQ(drav::classNameByValue(0), "Fighter");
    EXPECT_EQ(notices.size(), 1u);
}

// Every message must begin with the file path and a colon, then contain the expected fragment
// somewhere. The cases cover missing keys, wrong value types, an unknown slot name, an item
// without P or Item, a top level that is not an object, and empty text.
TEST(CharacterClassTest, FaultsNameTheFileAndTheClass) {
    const struct {
        std::string json;
        std::string expected;
    } cases[] = {
        {R"({"Mage": {"Strength": 1}})", "class \"Mage\": the key \"Constitution\" is missing"},
        {"{\"Mage\": {" + std::string(kAttributes) + R"(, "AddHPPerLevel": "6"}})", "\"AddHPPerLevel\" must be a number"},
        {"{\"Mage\": {" + std::string(kAttributes) + R"(, "AddHPPerLevel": 6, "SkillBonuses": {}}})",
         "the key \"LevelUpSkillIncrements\" is missing"},
        {"{" + cls("Mage", "", "[]") + "}", "\"LevelUpSkillIncrements\" must be an object"},
        {"{" + cls("Mage", R"("InitialItems": {"Pocket": [{"Item": "Cap", "P": 1}]})") + "}",
         "\"Pocket\" is not an equipment slot"},
        {"{" + cls("Mage", R"("InitialItems": {"Head": [{"Item": "Cap"}]})") + "}", "the key \"P\" is missing"},
        {"{" + cls("Mage", R"("InitialItems": {"Head": [{"P": 1}]})") + "}", "the key \"Item\" is missing"},
        {"{" + cls("Mage", R"("InitialBackpack": [3])") + "}", "\"InitialBackpack\" must be a text"},
        {"{" + cls("Mage", "", "{}", R"({"Magic": "lots"})") + "}", "\"Magic\" must be a number"},
        {"[]", "must hold an object of classes"},
        {"", "the file is missing or empty"},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf(c.json);
        // rfind with a start position of 0 can only match at the beginning, so a result of 0 means
        // the message starts with the prefix.
        EXPECT_EQ(message.rfind("Configs/CharacterClasses.json: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.json << "\n -> " << message;
    }
}

// The sample world's classes, as its data gives them.
TEST(CharacterClassTest, EveryClassOfTheSampleWorldLoads) {
    std::vector<std::string> notices;
    madeItems.clear();
    const CharacterClasses t(readFile(std::string(DRAV_SOURCE_DIR) + "/content/Configs/CharacterClasses.json"),
                             "Configs/CharacterClasses.json", fakeSprite, fakeItem, &notices);
    // Text streamed after the check is only evaluated when the check fails, so front() is reached
    // only when at least one notice exists.
    EXPECT_TRUE(notices.empty()) << notices.front();
    // The string table is loaded so the test can confirm that each class's description id names a
    // real string.
    const drav::StringTable strings(readFile(std::string(DRAV_SOURCE_DIR) + "/content/Configs/Strings.json"),
                                    "Configs/Strings.json");
    const struct {
        const char* name;
        int hitPoints;
        std::array<std::int32_t, 8> bonuses;
        std::size_t slots, backpack;
    } expected[11] = {
        {"Fighter", 10, {4, 3, 2, 0, 0, 0, 1, 0}, 4, 2},  {"Mage", 4, {0, 0, 1, 4, 1, 2, 2, 2}, 2, 3},
        {"Priest", 6, {1, 1, 0, 1, 2, 4, 3, 0}, 3, 2},   {"Thief", 6, {0, 0, 4, 2, 2, 0, 1, 2}, 3, 2},
        {"Bard", 6, {0, 1, 2, 1, 4, 1, 1, 1}, 3, 2},     {"Ranger", 8, {2, 2, 3, 0, 0, 2, 1, 0}, 3, 2},
        {"Barbarian", 12, {5, 5, 2, 0, 0, 0, 0, 0}, 3, 0}, {"Monk", 8, {2, 2, 3, 0, 0, 3, 2, 0}, 0, 1},
        {"Merchant", 5, {0, 0, 1, 2, 4, 1, 0, 2}, 3, 3}, {"Shaman", 6, {1, 2, 0, 1, 1, 3, 3, 0}, 0, 2},
        {"Generic", 6, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0},
    };
    ASSERT_EQ(t.classes.size(), 11u);
    // The expected rows are in class-value order, so row c must be the class whose name resolves
    // to c.
    for (int c = 0; c < 11; ++c) {
        SCOPED_TRACE(expected[c].name);
        EXPECT_EQ(drav::classByName(expected[c].name), c);
        const CharacterClassDef& d = t.at(c);
        EXPECT_EQ(d.hitPointsPerLevel, expected[c].hitPoints);
        EXPECT_EQ(d.attributeBonuses, expected[c].bonuses);
        EXPECT_EQ(d.initialItems.size(), expected[c].slots);
        EXPECT_EQ(d.initialBackpack.size(), expected[c].backpack);
        EXPECT_TRUE(strings.has(d.descriptionTextId));
        // The generic class is the only one allowed to have no party-creation sprite.
        if (c != drav::kGenericClass) {
            EXPECT_NE(d.partyGenGfx, SpriteDef{});
        }
        // Each slot must pair every candidate item with exactly one weight, and every weight must
        // be positive.
        for (const auto& [slot, choices] : d.initialItems) {
            EXPECT_EQ(choices.items.size(), choices.weights.size());
            for (double w : choices.weights) EXPECT_GT(w, 0.0);
        }
    }
    // Spot checks of single skill indices: 20 Sword, 29 Magic, 32 Trading, 28 MartialArts, 0
    // Lockpicks.
    EXPECT_EQ(t.at(0).skillBonuses.at(20), 10.0);           // Fighter: Sword
    EXPECT_EQ(t.at(1).levelUpSkillIncrements[29], 3);       // Mage: Magic
    EXPECT_EQ(t.at(8).skillBonuses.at(32), 20.0);           // Merchant: Trading
    EXPECT_EQ(t.at(7).levelUpSkillIncrements[28], 3);       // Monk: MartialArts
    EXPECT_EQ(t.at(3).levelUpSkillIncrements[0], 3);        // Thief: Lockpicks
    // Classes are read in name order ("Barbarian" first), slots in slot-name order.
    EXPECT_EQ(madeItems.front(), "Rags");
}

}  // namespace
