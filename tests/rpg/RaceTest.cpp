/*
 * Checks that RaceDatabase turns a races JSON text into a table of races indexed by race value,
 * given a callback that turns each sprite entry into a SpriteDef. Most tests pass fakeSprite as
 * that callback and build their expected sprites by calling it again with the same name. The last
 * sample test instead resolves figures through a sprite index read from the built packs. The tests
 * cover races the text leaves out, the three sprite forms, names mapped through the vocabulary,
 * notices for unknown names, and error messages that start with the file name.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/Vocabulary.h"
#include "render/SpriteIndex.h"
#include "rpg/Race.h"
#include "support/TempDir.h"

namespace {

using drav::Race;
using drav::RaceDatabase;
using drav::SpriteDef;

// Sprites by name without a sprite index: every name is a 32 x 64 frame whose x is
// taken from the name's CRC, so that different names give different sprites.
SpriteDef fakeSprite(const SpriteDef& def, const nlohmann::json& v) {
    // A name becomes texture 3, y 64, size 32 x 64, with x = CRC mod 1000. For example, a CRC of
    // 2500 gives x 500. The halving tests below depend on this 64-texel height.
    if (v.is_string()) {
        const auto id = drav::crc32OfString(v.get<std::string>());
        return SpriteDef{3, static_cast<std::int32_t>(id % 1000), 64, 32, 64};
    }
    // A rectangle starts from the default the loader passes in. X and Y must be present, while a
    // missing W or H keeps the default's width or height.
    SpriteDef s = def;
    s.x = v.at("X").get<int>();
    s.y = v.at("Y").get<int>();
    if (v.contains("W")) s.w = v["W"].get<int>();
    if (v.contains("H")) s.h = v["H"].get<int>();
    return s;
}

// Wraps one or more race elements, given as JSON text, in the top-level "Races" array. Notices are
// collected only when a vector is passed.
RaceDatabase load(const std::string& races, std::vector<std::string>* notices = nullptr) {
    return RaceDatabase("{\"Races\": [" + races + "]}", "Configs/Races.json", fakeSprite, notices);
}

// Returns the runtime_error text so that the test can check it with find, and returns a marker
// when construction succeeds. Any other exception type is not caught here and fails the calling
// test.
std::string errorOf(const std::string& text) {
    try {
        RaceDatabase db(text, "Configs/Races.json", fakeSprite);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Only Elf, race value 2, is named here. Race value 1 is left out and must come back with the
// loader's defaults: weight 60 with deviation 3, food rate 1.0, no food, no sprites, not playable
// and an empty party picture.
TEST(RaceTest, RacesTheFileDoesNotNameKeepTheirDefaults) {
    const RaceDatabase db = load(R"({"Name": "Elf", "TypeName": "Humanoid", "MaxFood": 140})");
    const Race& dwarf = db.races[1];
    EXPECT_EQ(dwarf.weightExpectedValue, 60);
    EXPECT_EQ(dwarf.weightStdDev, 3);
    EXPECT_EQ(dwarf.foodConsumeMul, 1.0f);
    EXPECT_EQ(dwarf.maxFood, 0);
    EXPECT_TRUE(dwarf.sprites.empty());
    EXPECT_FALSE(dwarf.allowPC);
    EXPECT_EQ(dwarf.partyGenGfx, SpriteDef{});
    // The named race without "FoodConsumeMul" consumes at 1.0 too.
    EXPECT_EQ(db.races[2].foodConsumeMul, 1.0f);
    EXPECT_EQ(db.races[2].maxFood, 140);
}

// Orc is race value 7. Each element of "Sprites" is one portrait, and its form is told apart by
// whether it is a string, an object with Default/Active/Map, or a rectangle.
TEST(RaceTest, TheThreeFormsOfPortraitSprites) {
    const RaceDatabase db = load(R"({"Name": "Orc", "TypeName": "t", "MaxFood": 1, "Sprites": [
        "Figures/Orc",
        {"Default": "Figures/A", "Active": "Figures/B", "Map": "Figures/C"},
        {"X": 10, "Y": 20, "W": 32, "H": 48}]})");
    const auto& s = db.races[7].sprites;
    ASSERT_EQ(s.size(), 3u);
    // A name: the 32 x 64 frame is halved; the active sprite is its lower half.
    const SpriteDef frame = fakeSprite({}, "Figures/Orc");
    EXPECT_EQ(s[0].defaultSprite, (SpriteDef{frame.textureIndex, frame.x, frame.y, 32, 32}));
    EXPECT_EQ(s[0].mapSprite, s[0].defaultSprite);
    EXPECT_EQ(s[0].activeSprite, (SpriteDef{frame.textureIndex, frame.x, frame.y + 32, 32, 32}));
    // Three names: taken whole.
    EXPECT_EQ(s[1].defaultSprite, fakeSprite({}, "Figures/A"));
    EXPECT_EQ(s[1].activeSprite, fakeSprite({}, "Figures/B"));
    EXPECT_EQ(s[1].mapSprite, fakeSprite({}, "Figures/C"));
    // A rectangle: not halved, active 32 lower.
    EXPECT_EQ(s[2].defaultSprite, (SpriteDef{0, 10, 20, 32, 48}));
    EXPECT_EQ(s[2].mapSprite, s[2].defaultSprite);
    EXPECT_EQ(s[2].activeSprite, (SpriteDef{0, 10, 52, 32, 48}));
}

// Kobold is race value 13. Every named set is mapped through the vocabulary's value for each name.
TEST(RaceTest, NamedSetsFromTheVocabulary) {
    const RaceDatabase db = load(R"({"Name": "Kobold", "TypeName": "t", "MaxFood": 1,
        "DisabledCharacterClasses": ["Mage", "Priest"], "SpecialPowers": ["Flying", "ShockHit2"],
        "Resists": {"Fire": 1, "Cold": 2, "Magic": 3, "Shock": 4, "Poison": 5, "Fear": 6},
        "Attributes": {"Learning": 9, "Strength": 2.9}, "Skills": {"ExtraMP": 7, "2-H Sword": -3},
        "DeathVoiceAudioId": "KoboldDeath", "AllowPC": true, "WeightExpectedValue": 30, "WeightStdDev": 4})");
    const Race& k = db.races[13];
    // Mage and Priest set bits 1 and 2 of the disabled-class mask, so the mask is 0b110. Class 0
    // stays allowed.
    EXPECT_EQ(k.disabledClasses, 0b110);
    EXPECT_TRUE(k.classDisabled(1) && k.classDisabled(2) && !k.classDisabled(0));
    EXPECT_TRUE(k.hasSpecialPower(9));
    EXPECT_TRUE(k.hasSpecialPower(54));
    EXPECT_FALSE(k.hasSpecialPower(0));
    // Resist values land in the order Fire, Cold, Magic, Shock, Poison, Fear, whatever order the
    // JSON object gives.
    EXPECT_EQ(k.resists, (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(k.attributes[7], 9);
    // A fractional attribute is stored as an integer. The Strength value 2.9 comes back as 2.
    EXPECT_EQ(k.attributes[0], 2);
    EXPECT_EQ(k.skills[4], 7);  // the races read "ExtraMP" as skill 4
    EXPECT_EQ(k.skills[22], -3);
    // Voice ids are the CRC of the audio name. A voice the element does not give stays 0.
    EXPECT_EQ(k.deathVoiceId, drav::crc32OfString("KoboldDeath"));
    EXPECT_EQ(k.hurtVoiceId, 0u);
    EXPECT_TRUE(k.allowPC);
    EXPECT_EQ(k.weightExpectedValue, 30);
    EXPECT_EQ(k.weightStdDev, 4);
}

// Names the vocabulary lacks fall back to value 0 in their set. An unknown race name loads into
// the generic slot. Only this input's count of five notices is checked.
TEST(RaceTest, UnknownNamesTakeTheVocabularyDefaultsAndAreReported) {
    std::vector<std::string> notices;
    const RaceDatabase db = load(R"({"Name": "Gnome", "TypeName": "t", "MaxFood": 33,
        "DisabledCharacterClasses": ["Juggler"], "SpecialPowers": ["Glowing"],
        "Attributes": {"Luck": 5}, "Skills": {"RaceTestJuggling": 8}},
        {"Name": "Elf", "TypeName": "first", "MaxFood": 1},
        {"Name": "Elf", "TypeName": "second", "MaxFood": 2})",
                                 &notices);
    // "Gnome" is no known race, so its values appear at kGenericRace.
    const Race& g = db.races[drav::kGenericRace];
    EXPECT_EQ(g.name, "Gnome");
    EXPECT_EQ(g.maxFood, 33);
    // The unknown class "Juggler" maps to class 0.
    EXPECT_TRUE(g.classDisabled(0));  // Fighter
    EXPECT_TRUE(g.hasSpecialPower(0));
    EXPECT_EQ(g.attributes[0], 5);
    EXPECT_EQ(g.skills[0], 8);
    // The unknown skill was entered into the table with value 0.
    EXPECT_EQ(drav::lookupSkillNameTable("RaceTestJuggling"), 0);
    EXPECT_EQ(notices.size(), 5u);
    // A later element of the same race replaces the earlier one.
    EXPECT_EQ(db.races[2].typeName, "second");
}

// Each case must give a message that starts with the file name and contains the expected fragment.
// A missing "Name" is reported by element index, because there is no name to cite; later faults
// cite the race. "Resists" needs all six keys, and "WeightExpectedValue" needs "WeightStdDev".
TEST(RaceTest, FaultsNameTheFileAndTheRace) {
    const struct {
        std::string json;
        std::string expected;
    } cases[] = {
        {R"({"Races": [{"TypeName": "t", "MaxFood": 1}]})", "element 0 of \"Races\": the key \"Name\" is missing"},
        {R"({"Races": [{"Name": "Elf", "MaxFood": 1}]})", "race \"Elf\": the key \"TypeName\" is missing"},
        {R"({"Races": [{"Name": "Elf", "TypeName": "t"}]})", "race \"Elf\": the key \"MaxFood\" is missing"},
        {R"({"Races": [{"Name": "Elf", "TypeName": "t", "MaxFood": "lots"}]})", "\"MaxFood\" must be a number"},
        {R"({"Races": [{"Name": "Elf", "TypeName": "t", "MaxFood": 1, "AllowPC": 1}]})", "\"AllowPC\" must be true"},
        {R"({"Races": [{"Name": "Elf", "TypeName": "t", "MaxFood": 1, "Resists": {"Fire": 1}}]})",
         "the key \"Cold\" is missing"},
        {R"({"Races": [{"Name": "Elf", "TypeName": "t", "MaxFood": 1, "WeightExpectedValue": 50}]})",
         "the key \"WeightStdDev\" is missing"},
        {R"({"Races": [{"Name": "Elf", "TypeName": "t", "MaxFood": 1, "Sprites": [5]}]})", "\"Sprites\""},
        {R"({"Races": [{"Name": "Elf", "TypeName": "t", "MaxFood": 1, "Sprites": [{"Default": "a", "Map": "b"}]}]})",
         "the key \"Active\" is missing"},
        {R"({"Races": [{"Name": "Elf", "TypeName": "t", "MaxFood": 1, "PartyGenGfx": {"W": 3}}]})",
         "\"PartyGenGfx\""},
        {R"({"Races": {}})", "\"Races\" must hold an array"},
        {"", "the file is missing or empty"},
        {"{", "Configs/Races.json: "},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf(c.json);
        // rfind with start position 0 tests whether the message begins with the prefix.
        EXPECT_EQ(message.rfind("Configs/Races.json: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.json << "\n -> " << message;
    }
}

// The sample world's races, as its data gives them.
TEST(RaceTest, EveryRaceOfTheSampleWorldLoads) {
    // Every string sprite entry the loader resolves is recorded here, so that each can be checked
    // for a sheet path at the end.
    std::vector<std::string> notices;
    std::vector<std::string> names;
    const RaceDatabase db(drav::test::TempDir::read(std::string(DRAV_SOURCE_DIR) + "/content/Configs/Races.json"),
                          "Configs/Races.json",
                          [&](const SpriteDef& def, const nlohmann::json& v) {
                              if (v.is_string()) names.push_back(v.get<std::string>());
                              return fakeSprite(def, v);
                          },
                          &notices);
    // The message after << is only evaluated when the check fails, so front() is called only when
    // notices is non-empty.
    EXPECT_TRUE(notices.empty()) << notices.front();
    // Rows follow race values 0 to kRaceCount-1. Each row gives that race's expected food,
    // playability, visibility, weight and its deviation, age range and portrait count.
    const struct {
        const char* name;
        int maxFood;
        bool allowPC;
        int visibility;
        int weight, weightStdDev, ageMin, ageMax;
        std::size_t portraits;
    } expected[drav::kRaceCount] = {
        {"Human", 160, true, 1, 75, 8, 18, 40, 20},     {"Dwarf", 170, true, 1, 70, 6, 40, 120, 16},
        {"Elf", 140, true, 3, 58, 5, 60, 300, 18},      {"Golem", 120, true, 0, 250, 20, 1, 200, 8},
        {"Halfling", 150, true, 1, 35, 4, 20, 60, 18},  {"Fairy", 90, true, 2, 12, 2, 10, 90, 16},
        {"Lizardman", 170, true, 1, 85, 9, 12, 40, 16}, {"Orc", 180, true, 0, 85, 9, 14, 35, 14},
        {"Troll", 220, true, 0, 180, 20, 20, 80, 8},    {"Generic", 150, false, 0, 60, 3, 1, 20, 0},
        {"Goblin", 130, true, 2, 40, 5, 10, 30, 16},    {"Demon", 150, false, 2, 120, 15, 100, 1000, 20},
        {"Undead", 100, false, 1, 50, 6, 50, 500, 20},  {"Kobold", 120, true, 2, 30, 4, 8, 30, 16},
        {"Insectman", 140, true, 2, 70, 7, 5, 25, 14},
    };
    for (int r = 0; r < drav::kRaceCount; ++r) {
        const Race& race = db.races[r];
        const auto& e = expected[r];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(race.name, e.name);
        // The loaded name must also match the vocabulary's name for the same value, so that the
        // file order and the race values agree.
        EXPECT_EQ(race.name, drav::raceNameByValue(r));
        EXPECT_FALSE(race.typeName.empty());
        EXPECT_FALSE(race.description.empty());
        EXPECT_EQ(race.maxFood, e.maxFood);
        EXPECT_EQ(race.allowPC, e.allowPC);
        EXPECT_EQ(race.visibilityRadius, e.visibility);
        EXPECT_EQ(race.weightExpectedValue, e.weight);
        EXPECT_EQ(race.weightStdDev, e.weightStdDev);
        EXPECT_EQ(race.ageMin, e.ageMin);
        EXPECT_EQ(race.ageMax, e.ageMax);
        EXPECT_EQ(race.sprites.size(), e.portraits);
        EXPECT_NE(race.deathVoiceId, 0u);
        EXPECT_NE(race.hurtVoiceId, 0u);
        EXPECT_NE(race.meleeHitSoundId, 0u);
        // A playable race offers at least one class, a picture and a portrait.
        if (race.allowPC) {
            // 0x3FF covers the ten low class bits. A playable race must leave at least one of them
            // clear.
            EXPECT_NE(race.disabledClasses & 0x3FF, 0x3FF);
            EXPECT_NE(race.partyGenGfx, SpriteDef{});
            EXPECT_FALSE(race.sprites.empty());
        }
        for (int a = 0; a < drav::kAttributeCount; ++a) EXPECT_GT(race.attributes[a], 0);
    }
    // A few values that the rules lean on.
    EXPECT_EQ(db.races[1].disabledClasses, (1 << 4) | (1 << 7));  // Dwarf: no Bard, no Monk
    EXPECT_EQ(db.races[1].skills[21], 10);                          // Dwarf: Axe
    EXPECT_EQ(db.races[3].resists[4], 100);                         // Golem: Poison
    EXPECT_TRUE(db.races[5].hasSpecialPower(drav::specialPowerByName("Flying")));
    EXPECT_TRUE(db.races[8].hasSpecialPower(drav::specialPowerByName("Regeneration")));
    EXPECT_TRUE(db.races[12].hasSpecialPower(drav::specialPowerByName("Does Not Require Food")));
    EXPECT_FLOAT_EQ(db.races[8].foodConsumeMul, 1.5f);
    EXPECT_EQ(db.races[0].deathVoiceId, drav::crc32OfString("HumanDeath"));
    EXPECT_EQ(db.races[0].partyGenGfx, fakeSprite({}, "Portraits/HumanM1"));
    // Portraits are figures of two poses: the first choice of a Human is the male
    // fighter at rest, acting 32 texels lower.
    const SpriteDef fighter = fakeSprite({}, "Humans/FighterM");
    EXPECT_EQ(db.races[0].sprites[0].defaultSprite, (SpriteDef{fighter.textureIndex, fighter.x, fighter.y, 32, 32}));
    EXPECT_EQ(db.races[0].sprites[0].activeSprite, (SpriteDef{fighter.textureIndex, fighter.x, fighter.y + 32, 32, 32}));
    // Every sprite name the sample file uses must include a '/' separating sheet and figure.
    for (const auto& n : names) EXPECT_NE(n.find('/'), std::string::npos) << n << " names no sheet";
}

// The sample races read their figures from the generated sheets of the built packs.
TEST(RaceTest, SampleRacesResolveTheirFiguresInTheBuiltPacks) {
    // Needs the packs built under the binary directory. The ASSERT ends the test with a hint when
    // they are absent.
    const std::string data = std::string(DRAV_BINARY_DIR) + "/data/";
    const auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(data));
    ASSERT_TRUE(pack->contains(RaceDatabase::kFileName)) << "the packs are not built in " << data;
    drav::SpriteIndex index(nullptr, pack);
    index.loadResourceTable(drav::parseJson(pack->readText("Configs/resources.json")));
    // readGameSprite resolves names through the table sprite index. It is set just for the
    // construction and cleared right after, because index is a local object.
    drav::setTableSpriteIndex(&index);
    const RaceDatabase db(pack->readText(RaceDatabase::kFileName), RaceDatabase::kFileName, drav::readGameSprite);
    drav::setTableSpriteIndex(nullptr);

    // The loader is expected to pick the index's "_Default" and "_Active" entries for a 64-high
    // figure, rather than computing the halves itself.
    const SpriteDef frame = index.sprite("Humans/FighterM");
    ASSERT_EQ(frame.h, 64);
    const auto& first = db.races[0].sprites.at(0);
    EXPECT_EQ(first.defaultSprite, index.sprite("Humans/FighterM_Default"));
    EXPECT_EQ(first.activeSprite, index.sprite("Humans/FighterM_Active"));
    EXPECT_EQ(first.mapSprite, first.defaultSprite);
    // A non-zero texture index shows the name was found on a generated sheet.
    EXPECT_NE(first.defaultSprite.textureIndex, 0u);
    EXPECT_EQ(db.races[0].partyGenGfx, index.sprite("Portraits/HumanM1"));
}

TEST(RaceTest, OutOfRangeRaceValuesReadGeneric) {
    RaceDatabase db = load(R"({"Name": "Generic", "TypeName": "g", "MaxFood": 5})");
    // Race values outside 0..14, such as 15 or -1, return the generic slot at index 9. A value in
    // range returns its own element.
    EXPECT_EQ(&db.race(15), &db.races[9]);
    EXPECT_EQ(&db.race(-1), &db.races[9]);
    EXPECT_EQ(&db.race(4), &db.races[4]);
}

}  // namespace
