/*
 * Tests for drav::readCreatureTypes, which takes a JSON text, a source path for messages, a
 * predicate telling whether a script path exists, and a CreatureTypeTable to fill. The helpers
 * load and errorOf hide that call: load wraps element text in a "Creatures" array and returns the
 * filled table, while errorOf returns the runtime_error message of a whole document. The cases pin
 * down several rules. Records that no element touches keep zero values, and the name forms are
 * derived from the name text. A repeated id rewrites some fields and keeps others. Messages name
 * the file and the creature, and a failed read leaves the table as it was. The last tests check
 * the global table that CreatureDatabase::instance fills from the installed game pack, and the
 * sample content's own creatures.json.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "core/StringTable.h"
#include "rpg/CreatureType.h"
#include "support/TempDir.h"

namespace {

using drav::CreatureType;
using drav::CreatureTypeTable;

// A script predicate that reports every path as absent, so any element with a "Script" key makes
// the read fail.
auto noScripts = [](const std::string&) { return false; };

// Wraps the given element text as {"Creatures": [ ... ]} and reads it under the path
// Configs/creatures.json. Only paths listed in scripts count as existing scripts, and the filled
// table is handed back through a unique_ptr.
std::unique_ptr<CreatureTypeTable> load(const std::string& creatures,
                                        const std::set<std::string>& scripts = {}) {
    auto table = std::make_unique<CreatureTypeTable>();
    // The predicate captures scripts by reference, which holds because the read finishes before
    // load returns.
    drav::readCreatureTypes("{\"Creatures\": [" + creatures + "]}", "Configs/creatures.json",
                            [&](const std::string& p) { return scripts.count(p) != 0; }, *table);
    return table;
}

// Reads a complete document, not wrapped, into a throwaway table and returns the runtime_error
// text. A read that succeeds returns "(no error)", so a substring expectation on it fails with a
// readable message; any other exception type escapes and fails the test.
std::string errorOf(const std::string& text) {
    CreatureTypeTable table;
    try {
        drav::readCreatureTypes(text, "Configs/creatures.json", noScripts, table);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Only record 7 is named in the input. Its neighbours 6 and 8, index 0 and the last index 549 must
// keep a zero entity id, empty names and script, false flags and zero enum values.
TEST(CreatureTypeTest, UntouchedRecordsKeepTheirInitialValues) {
    auto t = load(R"({"Id": 7, "NPC": "Wolf"})");
    for (int i : {0, 6, 8, 549}) {
        const CreatureType& c = (*t)[i];
        EXPECT_EQ(c.entityId, 0u);
        EXPECT_EQ(c.name[0], '\0');
        EXPECT_EQ(c.pluralName[0], '\0');
        EXPECT_TRUE(c.script.empty());
        EXPECT_FALSE(c.hasRandomName || c.scriptedTick || c.neverGoesToSleep);
        EXPECT_EQ(c.cannotEncounter, 0);
        EXPECT_EQ(c.randomNameType, 0);
    }
    // The entity id is the CRC-32 of the "NPC" text, not of the display name.
    EXPECT_EQ((*t)[7].entityId, drav::crc32OfString("Wolf"));
}

// A single text gives the name as written. The article forms put "a " or "the " before the
// lower-cased name, and the plural only appends "s" to the lower-cased name, so "Grey Wolf"
// becomes "grey wolfs".
TEST(CreatureTypeTest, NameTextGivesLowerCaseArticleAndPluralForms) {
    auto t = load(R"({"Id": 1, "NPC": "x", "Names": "Grey Wolf"})");
    const CreatureType& c = (*t)[1];
    EXPECT_STREQ(c.name, "Grey Wolf");
    EXPECT_STREQ(c.indefiniteName, "a grey wolf");
    EXPECT_STREQ(c.definiteName, "the grey wolf");
    EXPECT_STREQ(c.pluralName, "grey wolfs");
}

// An array takes its first three texts verbatim. A fourth text becomes the plural as written
// ("Mice"); with only three, the plural is derived from the name as for a single text ("Ogre"
// gives "ogres").
TEST(CreatureTypeTest, NameArrayOfThreeOrFourTexts) {
    auto t = load(R"({"Id": 1, "NPC": "x", "Names": ["Ogre", "an Ogre", "the Ogre"]},
                     {"Id": 2, "NPC": "x", "Names": ["Mouse", "a Mouse", "the Mouse", "Mice"]})");
    EXPECT_STREQ((*t)[1].name, "Ogre");
    EXPECT_STREQ((*t)[1].indefiniteName, "an Ogre");
    EXPECT_STREQ((*t)[1].definiteName, "the Ogre");
    EXPECT_STREQ((*t)[1].pluralName, "ogres");
    EXPECT_STREQ((*t)[2].pluralName, "Mice");
}

// "CanNotEncounter" is stored as the integer 1, "GenericFemale" as randomNameType 1, and the
// random name text id as the CRC-32 of "StringId". The script path must be in the set passed to
// load, or the read throws.
TEST(CreatureTypeTest, FlagsScriptAndConversation) {
    auto t = load(R"({"Id": 3, "NPC": "Smith", "ScriptedTick": true, "NeverGoesToSleep": true,
                      "CanNotEncounter": true, "Conversation": "Smith", "Script": "Scripts/Smith.lua",
                      "RandomName": {"StringId": "SmithName", "RandomType": "GenericFemale"}})",
                  {"Scripts/Smith.lua"});
    const CreatureType& c = (*t)[3];
    EXPECT_TRUE(c.scriptedTick);
    EXPECT_TRUE(c.neverGoesToSleep);
    EXPECT_EQ(c.cannotEncounter, 1);
    EXPECT_EQ(c.conversation, "Smith");
    EXPECT_EQ(c.script, "Scripts/Smith.lua");
    EXPECT_TRUE(c.hasRandomName);
    EXPECT_EQ(c.randomNameTextId, drav::crc32OfString("SmithName"));
    EXPECT_EQ(c.randomNameType, 1);
}

// An unrecognised "RandomType" such as "Dwarvish" is not an error. For id 4 it keeps the type 1
// from the earlier element while the text id still changes to "B"; for id 5, which had no earlier
// type, the type stays 0.
TEST(CreatureTypeTest, UnknownRandomTypeLeavesTheEarlierType) {
    auto t = load(R"({"Id": 4, "NPC": "a", "RandomName": {"StringId": "A", "RandomType": "GenericFemale"}},
                     {"Id": 4, "NPC": "a", "RandomName": {"StringId": "B", "RandomType": "Dwarvish"}},
                     {"Id": 5, "NPC": "a", "RandomName": {"StringId": "C", "RandomType": "Dwarvish"}})");
    EXPECT_EQ((*t)[4].randomNameType, 1);
    EXPECT_EQ((*t)[4].randomNameTextId, drav::crc32OfString("B"));
    EXPECT_EQ((*t)[5].randomNameType, 0);
}

// The second element for id 9 carries only "NPC". The flags, script and entity id therefore fall
// back or follow "Second", while the names, plural, conversation and random name set by the first
// element survive.
TEST(CreatureTypeTest, LaterElementWithTheSameIdRewritesFlagsScriptAndEntityButKeepsNames) {
    auto t = load(R"({"Id": 9, "NPC": "First", "Names": "Bat", "CanNotEncounter": true, "ScriptedTick": true,
                      "Conversation": "Bat", "Script": "Scripts/Bat.lua",
                      "RandomName": {"StringId": "S", "RandomType": "GenericFemale"}},
                     {"Id": 9, "NPC": "Second"})",
                  {"Scripts/Bat.lua"});
    const CreatureType& c = (*t)[9];
    EXPECT_EQ(c.cannotEncounter, 0);
    EXPECT_FALSE(c.scriptedTick);
    EXPECT_TRUE(c.script.empty());
    EXPECT_EQ(c.entityId, drav::crc32OfString("Second"));
    EXPECT_STREQ(c.name, "Bat");
    EXPECT_STREQ(c.pluralName, "bats");
    EXPECT_EQ(c.conversation, "Bat");
    EXPECT_TRUE(c.hasRandomName);
    EXPECT_EQ(c.randomNameType, 1);
}

// The id 549.9 is truncated to 549, the last valid index. A 39-character name and a 41-character
// plural are both stored whole; the fault cases below show that a 40-character name is rejected.
TEST(CreatureTypeTest, FractionalIdIsCutTowardZeroAndNamesMayFillTheirFields) {
    const std::string name39(39, 'N');
    const std::string plural41(41, 'p');
    auto t = load(R"({"Id": 549.9, "NPC": "x", "Names": [")" + name39 + R"(", "a", "the", ")" + plural41 + R"("]})");
    EXPECT_EQ(std::string((*t)[549].name), name39);
    EXPECT_EQ(std::string((*t)[549].pluralName), plural41);
}

// Each row is a whole document and a substring its message must contain. Faults found before the
// id is known cite the element index; later faults cite "creature 12". The range check applies to
// the truncated id, so -1, 550 and 1e12 all fail, and an empty text reports a missing or empty
// file.
TEST(CreatureTypeTest, FaultsNameTheFileAndTheCreature) {
    const std::string long40(40, 'x');
    const std::string long36(36, 'x');  // fits as a name, but not as "the " + name
    struct Case {
        std::string json;
        std::string expected;  // substring of the message
    } cases[] = {
        {R"({"Creatures": [{"Id": 550, "NPC": "x"}]})", "outside 0 to 549"},
        {R"({"Creatures": [{"Id": -1, "NPC": "x"}]})", "outside 0 to 549"},
        {R"({"Creatures": [{"Id": 1e12, "NPC": "x"}]})", "outside 0 to 549"},
        {R"({"Creatures": [{"Id": "5", "NPC": "x"}]})", "\"Id\" must be a number"},
        {R"({"Creatures": [{"NPC": "x"}]})", "element 0 of \"Creatures\": the key \"Id\" is missing"},
        {R"({"Creatures": [{"Id": 12}]})", "creature 12: the key \"NPC\" is missing"},
        {R"({"Creatures": [{"Id": 12, "NPC": 5}]})", "creature 12: \"NPC\" must be a text"},
        {R"({"Creatures": [{"Id": 12, "NPC": "x", "Names": ")" + long40 + R"("}]})", "creature 12: the name"},
        {R"({"Creatures": [{"Id": 12, "NPC": "x", "Names": ")" + long36 + R"("}]})", "definite name"},
        {R"({"Creatures": [{"Id": 12, "NPC": "x", "Names": ["a", "b"]}]})", "array of 3 or 4 texts"},
        {R"({"Creatures": [{"Id": 12, "NPC": "x", "Names": ["a", "b", 3]}]})", "array of 3 or 4 texts"},
        {R"({"Creatures": [{"Id": 12, "NPC": "x", "RandomName": {"StringId": "s"}}]})", "\"RandomType\""},
        {R"({"Creatures": [{"Id": 12, "NPC": "x", "ScriptedTick": 1}]})", "\"ScriptedTick\" must be true or false"},
        {R"({"Creatures": [{"Id": 12, "NPC": "x", "Script": "Scripts/None.lua"}]})",
         "Scripts/None.lua is not found. (Configs/creatures.json, creature 12)"},
        {R"({"Creatures": {}})", "\"Creatures\" must hold an array"},
        {R"({"Creatures": [)", "Configs/creatures.json: "},
        {"", "Configs/creatures.json: the file is missing or empty"},
    };
    // Every row is read into a fresh table through errorOf, so one row's records cannot affect
    // another.
    for (const auto& c : cases) {
        const std::string message = errorOf(c.json);
        // On failure, prints the input beside the message it produced.
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.json << "\n -> " << message;
        // rfind(prefix, 0) == 0 is a starts-with test. Every message must start with the config
        // path, except the missing-script one, which starts with the script path and names the
        // file and creature in parentheses.
        EXPECT_EQ(message.rfind("Configs/creatures.json", 0) == 0 || message.rfind("Scripts/None.lua", 0) == 0, true)
            << message;
    }
}

// The second read has a valid element for id 2 followed by id 600, which is out of range. Record 2
// must still show "Rat" and the CRC of "Old", so a failed read writes none of its earlier elements
// into the table.
TEST(CreatureTypeTest, AFaultLeavesTheTableUnchanged) {
    auto table = std::make_unique<CreatureTypeTable>();
    drav::readCreatureTypes(R"({"Creatures": [{"Id": 2, "NPC": "Old", "Names": "Rat"}]})", "f", noScripts, *table);
    EXPECT_THROW(drav::readCreatureTypes(R"({"Creatures": [{"Id": 2, "NPC": "New", "Names": "Cat"},
                                                           {"Id": 600, "NPC": "x"}]})",
                                         "f", noScripts, *table),
                 std::runtime_error);
    EXPECT_STREQ((*table)[2].name, "Rat");
    EXPECT_EQ((*table)[2].entityId, drav::crc32OfString("Old"));
}

// Builds a pack holding a creatures.json and the script it names, writes it to a temporary file,
// and installs it as the game pack for the call to CreatureDatabase::instance. The previous pack
// is restored afterwards, and record 90 of drav::creatureTypes keeps the loaded data. Two calls
// must return the same object.
TEST(CreatureTypeTest, InstanceFillsTheGlobalTableFromTheGamePack) {
    drav::test::TempDir dir;
    drav::PackWriter w;
    w.add("Configs/creatures.json",
          R"({"Creatures": [{"Id": 90, "NPC": "Chest Mimic", "Names": "Mimic", "Script": "Scripts/M.lua"}]})");
    w.add("Scripts/M.lua", "return 1");
    const std::string path = dir.file("Test.dat");
    w.writeTo(path);
    // Kept so the game pack seen by later tests is the one they had before.
    const auto previous = drav::gamePack();
    drav::setGamePack(std::make_shared<drav::Datapack>(std::vector<std::string>{path}));
    drav::CreatureDatabase::instance();
    drav::setGamePack(previous);
    EXPECT_STREQ(drav::creatureTypes[90].name, "Mimic");
    EXPECT_EQ(drav::creatureTypes[90].entityId, drav::crc32OfString("Chest Mimic"));
    EXPECT_EQ(&drav::CreatureDatabase::instance(), &drav::CreatureDatabase::instance());
}

// Reads a whole file as bytes. A missing file yields an empty string, which readCreatureTypes
// reports as a missing or empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sample world's creatures, including every type the rules name by number.
TEST(CreatureTypeTest, TheSampleWorldsCreaturesLoad) {
    // DRAV_SOURCE_DIR is supplied by the build. Scripts count as present when the file exists
    // under the content directory on disk.
    const std::string content = std::string(DRAV_SOURCE_DIR) + "/content/";
    auto table = std::make_unique<CreatureTypeTable>();
    drav::readCreatureTypes(readFile(content + "Configs/creatures.json"), "Configs/creatures.json",
                            [&](const std::string& p) { return std::filesystem::exists(content + p); }, *table);
    // The string table is loaded only to check that every random name refers to an existing text.
    const drav::StringTable strings(readFile(content + "Configs/Strings.json"), "Configs/Strings.json");
    const auto& t = *table;

    EXPECT_EQ(t[0].entityId, 0u) << "type 0 marks a free group slot";
    EXPECT_STREQ(t[90].name, "Mimic");
    int mercenaries = 0;
    // Walks every record of the table, named or not.
    for (const auto& c : t) {
        if (std::string(c.name) == "Mercenary Template") ++mercenaries;
        // A random name's text must exist and contain "%s", which the checks here treat as the
        // slot for the generated name.
        if (c.hasRandomName) {
            EXPECT_TRUE(strings.has(c.randomNameTextId)) << c.name;
            EXPECT_NE(std::string(strings.get(c.randomNameTextId)).find("%s"), std::string::npos) << c.name;
        }
        // A record counts as defined when its name is non-empty. Each defined record needs a
        // non-zero entity id and all three derived name forms.
        if (c.name[0] != '\0') {
            EXPECT_NE(c.entityId, 0u) << c.name;
            EXPECT_NE(c.definiteName[0], '\0') << c.name;
            EXPECT_NE(c.indefiniteName[0], '\0') << c.name;
            EXPECT_NE(c.pluralName[0], '\0') << c.name;
        }
    }
    EXPECT_GE(mercenaries, 1);
    // Types the game's rules name by number: townsfolk, guards, the farmer of old
    // saves, the gladiator, ball lightning, the summons and the diabolic afterlife.
    const int fixed[] = {1,   2,   3,   4,   43,  47,  55,  62,  63,  70,  71,  72,  79,  100, 396, 397, 398, 399,
                         99,  388, 526, 354, 435, 25,  26,  17,  88,  115, 128, 129, 130, 149, 150, 193, 200, 215,
                         229, 239, 241, 244, 419, 282, 283, 436, 117, 507, 509, 429, 158, 160, 176, 188, 192, 18,
                         187, 92,  81,  80,  65,  22,  363, 189, 67,  462, 32,  58,  20,  53,  31,  219, 221, 218,
                         465, 421, 422, 423, 424};
    // Each number listed above must have a named record in the sample file.
    for (int type : fixed) EXPECT_NE(t[type].name[0], '\0') << "creature type " << type;
    // Enough ordinary creatures to meet on the road.
    int encounterable = 0;
    // Counts records with an entity that are not marked cannot-encounter.
    for (const auto& c : t)
        if (c.entityId != 0 && !c.cannotEncounter) ++encounterable;
    EXPECT_GE(encounterable, 20);
    // Type 5 must carry a random name of type 1, the value "GenericFemale" reads as.
    EXPECT_TRUE(t[5].hasRandomName);
    EXPECT_EQ(t[5].randomNameType, 1);
    EXPECT_STREQ(t[526].name, "Blostok the farmer");
}

}  // namespace
