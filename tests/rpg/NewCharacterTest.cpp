// A new party member's kit: rolled skills and food, the class's equipment and
// backpack, the class rules, spells by skill, the starting weapon and its hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ItemTestSupport.h"
#include "bindings/PartyBindings.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "core/Random.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/ItemGenerator.h"
#include "rpg/NewCharacter.h"
#include "rpg/Race.h"
#include "script/ScriptHost.h"
#include "script/ScriptIds.h"
#include "spells/SpellDatabase.h"
#include "support/TempDir.h"
#include "support/FakeScriptParty.h"

namespace {

using drav::Character;
using drav::crc32OfString;
using drav::Item;
using nlohmann::json;
namespace lua = drav::lua;

// Hands the sprite definition back unchanged and ignores the JSON, so the race and class tables
// load without any sprite handling.
drav::SpriteDef noSprite(const drav::SpriteDef& def, const json&) { return def; }

// How many spells of a list the character knows.
int knownOf(const Character& c, std::initializer_list<const char*> names) {
    // Each name is hashed with crc32OfString, the key knownSpells is stored by, and counts at most
    // once. For example, with both "Heal Minor Wounds" and "Light" known, {"Heal Minor Wounds",
    // "Light", "Dispel"} gives 2.
    int n = 0;
    for (const char* name : names) n += c.knownSpells.count(crc32OfString(name)) ? 1 : 0;
    return n;
}

// An empty slot gives an empty string, so comparing against "" is how the tests check that a slot
// is empty.
std::string nameIn(const Character& c, int slot) {
    const Item& item = c.inventory.equipment[static_cast<std::size_t>(slot)];
    return item.empty() ? std::string() : std::string(item.name());
}

// SetUp packs the item-generator script into a data file in a temporary directory and makes it the
// game pack. It points the script party, the unique-item registry and the shared random source at
// this fixture's members, then loads the sample race and class tables. TearDown clears those
// globals again.
class NewCharacterTest : public itemtest::ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        installSample();
        // The pack must be written to disk before the Datapack is built from its path, because the
        // Datapack reads the file named here.
        drav::PackWriter writer;
        writer.add(drav::kItemGeneratorScript, itemtest::readSourceFile("content/Scripts/ItemGenerator.lua"));
        const std::string path = (dir.path() / "Dravimoor.dat").string();
        writer.writeTo(path);
        drav::setGamePack(std::make_shared<drav::Datapack>(std::vector<std::string>{path}));
        lua::installPartyBindings();
        // These globals hold the addresses of fixture members, so TearDown must null each one
        // before the members are destroyed.
        lua::setScriptParty(&party);
        drav::setGeneratedUniqueItems(&uniques);
        drav::setSharedRandom(&random);
        sampleRaces = std::make_unique<drav::RaceDatabase>(itemtest::readSourceFile("content/Configs/Races.json"),
                                                           "Configs/Races.json", &noSprite);
        sampleClasses = classesFrom(itemtest::readSourceFile("content/Configs/CharacterClasses.json"));
    }
    // Resets every global that SetUp set, plus the item-type, party and name-colouring registrars,
    // so no later test sees pointers into this destroyed fixture.
    void TearDown() override {
        drav::setSharedRandom(nullptr);
        drav::setGeneratedUniqueItems(nullptr);
        lua::setScriptParty(nullptr);
        lua::setFamilyRegistrar(lua::Family::ItemTypes, nullptr);
        lua::setFamilyRegistrar(lua::Family::Party, nullptr);
        lua::setInterfaceRegistrar(lua::kItemNameColoringInterface, nullptr);
        drav::setGamePack(nullptr);
        ItemTablesTest::TearDown();
    }

    // The "Configs/CharacterClasses.json" label is the path that error messages carry. The last
    // test expects it to begin the "InitialBackpack" error.
    static std::unique_ptr<drav::CharacterClasses> classesFrom(const std::string& text) {
        return std::make_unique<drav::CharacterClasses>(text, "Configs/CharacterClasses.json", &noSprite,
                                                        drav::makeGameItem);
    }
    // A race table whose races have the given base skills (MaxFood 150).
    static std::unique_ptr<drav::RaceDatabase> racesWith(const std::map<std::string, json>& skillsByRace) {
        json list = json::array();
        for (const auto& [name, skills] : skillsByRace)
            list.push_back({{"Name", name}, {"TypeName", name}, {"MaxFood", 150}, {"Skills", skills}});
        return std::make_unique<drav::RaceDatabase>(json{{"Races", list}}.dump(), "Races.json", &noSprite);
    }

    // A character of the race and class with the kit rolled from the seed.
    Character roll(const char* race, const char* cls, std::uint32_t seed, const drav::RaceDatabase& races,
                   const drav::CharacterClasses& classes, bool leftHanded = false) {
        Character c;
        c.race = drav::raceByName(race);
        c.characterClass = drav::classByName(cls);
        // 1.0 marks a left-handed character and 0.0 a right-handed one. expectKitRules reads this
        // same value back to decide which hand must hold the weapon.
        c.skills[drav::kSkillPreferredHand] = leftHanded ? 1.0 : 0.0;
        // The shared Random and std::rand both get the same seed, so two calls with equal
        // arguments give identical kits. The repeat checks in the first test depend on this.
        random.seed(seed);
        std::srand(seed);
        // Clears quests left by an earlier roll so they cannot carry into this one.
        party.quests.clear();
        c.giveStartingKit(races, classes);
        return c;
    }
    Character roll(const char* race, const char* cls, std::uint32_t seed) {
        return roll(race, cls, seed, *sampleRaces, *sampleClasses);
    }

    drav::test::TempDir dir;
    drav::test::FakeScriptParty party{99};
    drav::GeneratedUniqueItems uniques;
    // The seed given here does not matter for rolls, because roll reseeds the generator each time.
    drav::Random random{1};
    std::unique_ptr<drav::RaceDatabase> sampleRaces;
    std::unique_ptr<drav::CharacterClasses> sampleClasses;
};

// What the kit's rules make of the rolled numbers, checked for any race and class.
void expectKitRules(const Character& c, const drav::RaceDatabase& races, const drav::CharacterClasses& classes,
                    const std::string& label) {
    // Adds the race, class and seed label to every failure reported below.
    SCOPED_TRACE(label);
    const drav::Race& race = races.race(c.race);
    const drav::CharacterClassDef& cls = classes.at(c.characterClass);
    for (std::int32_t s : drav::kRolledSkills) {
        auto bonus = cls.skillBonuses.find(s);
        // The bare roll is recovered by subtracting the race's base skill and any class bonus. For
        // example, a skill of 47 with race base 10 and class bonus 5 gives a roll of 32.
        const double roll = c.skills[static_cast<std::size_t>(s)] - race.skills[static_cast<std::size_t>(s)] -
                            (bonus == cls.skillBonuses.end() ? 0.0 : bonus->second);
        const bool orcShamanBonus = c.race == 7 && c.characterClass == 9 && (s == 29 || s == 30);
        // The roll must be a whole number from 20 to 70. In the case the code calls
        // orcShamanBonus, skills 29 and 30 must instead lie from 35 to 89.
        EXPECT_EQ(roll, std::trunc(roll)) << "skill " << s;
        EXPECT_GE(roll, orcShamanBonus ? 35.0 : 20.0) << "skill " << s;
        EXPECT_LE(roll, orcShamanBonus ? 89.0 : 70.0) << "skill " << s;
    }
    // Maximum food lies within twenty of the race's value, lower bound included and upper bound
    // excluded. A race with 150 allows 130 to 169.
    EXPECT_GE(c.maxFood, race.maxFood - 20);
    EXPECT_LT(c.maxFood, race.maxFood + 20);

    // Every slot holds one of its candidates, but for the class rules and the weapon.
    const bool monk = c.characterClass == 7, shaman = c.characterClass == 9;
    // Hand slots are skipped because the weapon rule below decides them. The monk and shaman slots
    // that the class rules overwrite are checked separately after this loop.
    for (const auto& [slot, choices] : cls.initialItems) {
        if (slot == drav::kSlotRightHand || slot == drav::kSlotLeftHand) continue;
        if (monk && (slot == drav::kSlotBody || slot == drav::kSlotGauntlets || slot == drav::kSlotCloak)) continue;
        if (shaman && (slot == drav::kSlotBody || slot == drav::kSlotLeftRing)) continue;
        bool found = false;
        for (const Item& i : choices.items) found = found || nameIn(c, slot) == i.name();
        EXPECT_TRUE(found) << drav::equipmentSlotName(slot) << " holds \"" << nameIn(c, slot) << "\"";
    }
    if (monk) {
        EXPECT_EQ(nameIn(c, drav::kSlotBody), "Leather armour");
        EXPECT_EQ(nameIn(c, drav::kSlotGauntlets), "Gloves");
        EXPECT_EQ(nameIn(c, drav::kSlotCloak), "Cloak");
    }
    if (shaman) {
        EXPECT_EQ(nameIn(c, drav::kSlotBody), "Rags");
        EXPECT_EQ(nameIn(c, drav::kSlotLeftRing), "Brass ring");
    }
    // Every equipped item and every backpack item must be identified, and the backpack must hold
    // no empty entries.
    for (const Item& i : c.inventory.equipment) EXPECT_TRUE(i.empty() || i.identified) << i.name();
    for (const Item& i : c.inventory.backpack) {
        EXPECT_FALSE(i.empty());
        EXPECT_TRUE(i.identified) << i.name();
    }
    // The expected count is one entry per InitialBackpack expression, plus one when arrows or
    // bolts were given, because the ammunition is also an item. With four expressions and a bow,
    // that makes 5.
    std::size_t expected = cls.initialBackpack.size() + (c.inventory.arrows > 0 || c.inventory.bolts > 0 ? 1 : 0);
    if (c.characterClass == 6) {  // the barbarian's extra food and bandages
        // After the expected entries, the barbarian may carry up to five more, each of them food
        // or a bandage. With 5 expected, that allows 5 to 10 entries in all.
        EXPECT_GE(c.inventory.backpack.size(), expected);
        EXPECT_LE(c.inventory.backpack.size(), expected + 5);
        for (std::size_t i = expected; i < c.inventory.backpack.size(); ++i) {
            const Item& extra = c.inventory.backpack[i];
            EXPECT_TRUE(extra.type() == drav::kItemTypeFood || std::string(extra.name()) == "Bandage") << extra.name();
        }
    } else {
        EXPECT_EQ(c.inventory.backpack.size(), expected);
    }

    // Spells by the effective skills.
    const int magic = c.skillValue(drav::kSkillMagic), prayer = c.skillValue(drav::kSkillPrayer);
    // A shaman ignores the threshold tables: it gets two fixed spells, one of three, and one of
    // two, for exactly four.
    if (shaman) {
        EXPECT_EQ(knownOf(c, {"Heal Minor Wounds", "Summon Minor Animal"}), 2);
        EXPECT_EQ(knownOf(c, {"Cure Bleeding", "Light", "Poison Cloud"}), 1);
        EXPECT_EQ(knownOf(c, {"Magic Armour", "Burning Hands"}), 1);
        EXPECT_EQ(c.knownSpells.size(), 4u);
    } else {
        EXPECT_EQ(knownOf(c, {"Fire Dart", "Cold Dart", "Shock Dart"}), magic > 100 ? 1 : 0) << magic;
        EXPECT_EQ(knownOf(c, {"Fire Shield", "Cold Shield", "Shock Shield"}), magic > 100 ? 1 : 0) << magic;
        EXPECT_EQ(knownOf(c, {"Burning Hands", "Icy Hands", "Shocky Hands", "Confuse Monster", "Magic Armour"}),
                  magic > 150 ? 1 : 0)
            << magic;
        EXPECT_EQ(knownOf(c, {"Create Fire", "Create Ice", "Slow Monster"}), magic > 180 ? 1 : 0) << magic;
        EXPECT_EQ(knownOf(c, {"Heal Minor Wounds", "Light"}), prayer > 100 ? 2 : 0) << prayer;
        EXPECT_EQ(knownOf(c, {"Cure Bleeding", "Create Web", "Poison Cloud"}), prayer > 150 ? 1 : 0) << prayer;
        EXPECT_EQ(knownOf(c, {"Cause Minor Wound", "Weakness", "Dispel"}), prayer > 180 ? 1 : 0) << prayer;
    }
    // Every learned spell id must exist in the spell database.
    for (std::uint32_t spell : c.knownSpells) EXPECT_TRUE(drav::SpellDatabase::instance().contains(spell));

    // The weapon of the best raw weapon skill, in the hand the character prefers.
    std::int32_t best = drav::kStartingWeaponSkills[0];
    // The comparison is strict, so when weapon skills tie, the skill listed earlier in
    // kStartingWeaponSkills wins.
    for (std::int32_t s : drav::kStartingWeaponSkills)
        if (c.skills[static_cast<std::size_t>(s)] > c.skills[static_cast<std::size_t>(best)]) best = s;
    std::string weapon;
    // Class 1 takes the cudgel whatever its skills. Any other class gets a weapon only when the
    // skill at index 28 does not exceed the best weapon skill, so a tie still gives the weapon.
    if (c.characterClass == 1)
        weapon = "Cudgel";
    else if (c.skills[28] <= c.skills[static_cast<std::size_t>(best)])
        weapon = std::string(drav::startingWeaponName(best, c.race == 3));
    const bool left = c.skills[drav::kSkillPreferredHand] == 1.0;
    const Item& right = c.inventory.equipment[drav::kSlotRightHand];
    // The held weapon is the right-hand item if that item is a weapon; otherwise it is whatever
    // the left hand holds. A right-hand shield therefore sends the check to the left hand.
    const Item& held = !right.empty() && right.type() == drav::kItemTypeWeapon ? right
                                                                                : c.inventory.equipment[drav::kSlotLeftHand];
    if (weapon.empty()) {
        EXPECT_TRUE(c.inventory.equipment[drav::kSlotRightHand].empty());
        EXPECT_TRUE(c.inventory.equipment[drav::kSlotLeftHand].empty());
    } else {
        EXPECT_EQ(held.empty() ? std::string() : std::string(held.name()), weapon);
        // The weapon sits in the right hand exactly when the character is right-handed or the
        // weapon needs two hands. A left-handed character with a staff still holds it on the
        // right.
        EXPECT_EQ(&held == &right, !left || held.requiresTwoHands());
    }
    // A new character starts at full hit points.
    EXPECT_EQ(c.hitPoints(classes), c.maxHitPoints(classes));
}

// ---------------------------------------------------------------------------------

TEST_F(NewCharacterTest, RaceAndClassPairsFollowTheKitRulesAndRepeatWithTheSeed) {
    // These pairs span many races and classes, including the monk, shaman and barbarian cases that
    // expectKitRules treats specially.
    const std::pair<const char*, const char*> pairs[] = {
        {"Human", "Fighter"}, {"Elf", "Mage"},        {"Dwarf", "Priest"},   {"Halfling", "Thief"},
        {"Fairy", "Bard"},    {"Elf", "Ranger"},      {"Troll", "Barbarian"}, {"Human", "Monk"},
        {"Goblin", "Merchant"}, {"Orc", "Shaman"},    {"Lizardman", "Shaman"}, {"Golem", "Fighter"},
    };
    for (const auto& [race, cls] : pairs) {
        for (std::uint32_t seed : {11u, 12u, 13u}) {
            const Character c = roll(race, cls, seed);
            expectKitRules(c, *sampleRaces, *sampleClasses, std::string(race) + " " + cls + " seed " + std::to_string(seed));
            // The same seed gives the same character.
            const Character again = roll(race, cls, seed);
            // Rolling again with the same seed must reproduce skills, food, spells, every
            // equipment slot name and the backpack in order.
            EXPECT_EQ(again.skills, c.skills);
            EXPECT_EQ(again.maxFood, c.maxFood);
            EXPECT_EQ(again.knownSpells, c.knownSpells);
            for (int s = 0; s < drav::kEquipmentSlotCount; ++s) EXPECT_EQ(nameIn(again, s), nameIn(c, s));
            ASSERT_EQ(again.inventory.backpack.size(), c.inventory.backpack.size());
            for (std::size_t i = 0; i < c.inventory.backpack.size(); ++i)
                EXPECT_STREQ(again.inventory.backpack[i].name(), c.inventory.backpack[i].name());
        }
    }
    // Another seed rolls other skills.
    EXPECT_NE(roll("Human", "Fighter", 11).skills, roll("Human", "Fighter", 14).skills);
}

TEST_F(NewCharacterTest, AFreshKitReplacesTheOldOne) {
    Character c = roll("Human", "Fighter", 5);
    // Adds a spell, a backpack item, an amulet, a skill change and a hit-point value, so the test
    // can see which of them the new kit discards.
    c.knownSpells.insert(crc32OfString("Fireball"));
    c.inventory.addToBackpack(Item("Ruby"));
    c.inventory.equipment[drav::kSlotAmulet] = Item("Amulet");
    c.skills[7] = 33.0;  // not a rolled skill
    c.hitPointFraction = 100;
    // Only the shared Random is reseeded here, and std::rand is left as the earlier roll left it.
    // The kit rules must still hold.
    random.seed(6);
    c.giveStartingKit(*sampleRaces, *sampleClasses);
    EXPECT_EQ(c.knownSpells.count(crc32OfString("Fireball")), 0u);
    EXPECT_TRUE(c.inventory.equipment[drav::kSlotAmulet].empty());
    for (const Item& i : c.inventory.backpack) EXPECT_NE(std::string(i.name()), "Ruby");
    // Skill 7 is not rolled, so the new kit keeps its value, while the spells, amulet and backpack
    // item are all gone.
    EXPECT_EQ(c.skills[7], 33.0);
    // The hit-point fraction returns to 65535 whatever it was set to before.
    EXPECT_EQ(c.hitPointFraction, 65535);
    expectKitRules(c, *sampleRaces, *sampleClasses, "re-rolled");
}

TEST_F(NewCharacterTest, TheStartingWeaponFollowsTheBestRawWeaponSkill) {
    // An empty name means the slot must be empty, and "*shield" accepts either starting shield.
    struct Case {
        const char* race;
        const char* cls;
        bool leftHanded;
        std::string right, left;
    };
    // Each race is given one weapon skill far above the others.
    auto races = racesWith({{"Human", {{"Sword", 200}}},
                            {"Elf", {{"Bow", 200}}},
                            {"Dwarf", {{"Staff", 200}}},
                            {"Kobold", {{"Crossbow", 200}}},
                            {"Golem", {{"Mace", 200}}},
                            {"Orc", {{"Mace", 200}}},
                            {"Troll", {{"2-H Axe", 200}}},
                            {"Goblin", {{"Blowpipe", 200}}},
                            {"Halfling", {{"MartialArts", 300}, {"Sword", 200}}}});
    // Golem and Orc both have Mace highest, yet they start with a Maul that stays on the right and
    // a Flail that goes to the left hand of a left-handed thief.
    const Case cases[] = {
        // The fighter's left hand holds its shield from the class's starting items.
        {"Human", "Fighter", false, "Short sword", "*shield"},
        {"Human", "Fighter", true, "*shield", "Short sword"},
        // Two-handed weapons empty the left hand and stay in the right.
        {"Dwarf", "Fighter", true, "Staff", ""},
        {"Troll", "Fighter", false, "Battleaxe", ""},
        {"Elf", "Fighter", true, "Short bow", ""},
        {"Kobold", "Fighter", false, "Crossbow", ""},
        {"Golem", "Thief", true, "Maul", ""},
        {"Orc", "Thief", true, "", "Flail"},
        {"Goblin", "Thief", false, "Dagger", ""},
        // Bare hands beat the sword; a mage takes its cudgel all the same.
        {"Halfling", "Fighter", false, "", ""},
        {"Halfling", "Mage", false, "Cudgel", ""},
        {"Halfling", "Mage", true, "", "Cudgel"},
    };
    for (const auto& k : cases) {
        const Character c = roll(k.race, k.cls, 21, *races, *sampleClasses, k.leftHanded);
        const std::string label = std::string(k.race) + " " + k.cls + (k.leftHanded ? " left-handed" : "");
        auto check = [&](int slot, const std::string& want) {
            const std::string got = nameIn(c, slot);
            if (want == "*shield") {
                EXPECT_TRUE(got == "Buckler" || got == "Round shield") << label << ": " << got;
            }
            else
                EXPECT_EQ(got, want) << label;
        };
        check(drav::kSlotRightHand, k.right);
        check(drav::kSlotLeftHand, k.left);
    }

    // A bow comes with twenty arrows, counted and as an item in the backpack.
    const Character archer = roll("Elf", "Fighter", 3, *races, *sampleClasses);
    EXPECT_EQ(archer.inventory.arrows, 20);
    EXPECT_EQ(archer.inventory.bolts, 0);
    int arrows = 0;
    for (const Item& i : archer.inventory.backpack)
        if (i.descriptor.baseId == crc32OfString("Arrows")) arrows += i.descriptor.count;
    EXPECT_EQ(arrows, 20);
    // A crossbow gives bolts in the same way, twenty of them.
    const Character crossbowman = roll("Kobold", "Fighter", 3, *races, *sampleClasses);
    EXPECT_EQ(crossbowman.inventory.bolts, 20);
}

TEST_F(NewCharacterTest, MartialArtsEqualToTheBestWeaponSkillStillGetsTheWeapon) {
    // Equal bases of 100 leave the outcome to the rolls. The loop tries up to 399 seeds and stops
    // once it has seen both a tie and a higher index-28 skill. Seeds where that skill is lower are
    // ignored.
    auto races = racesWith({{"Human", {{"Sword", 100}, {"MartialArts", 100}}}});
    int equal = 0, greater = 0;
    for (std::uint32_t seed = 1; seed < 400 && (equal == 0 || greater == 0); ++seed) {
        const Character c = roll("Human", "Thief", seed, *races, *sampleClasses);
        const double ma = c.skills[28], sword = c.skills[20];
        // A tie must still give the sword, while a higher skill at index 28 leaves the right hand
        // empty.
        if (ma == sword) {
            ++equal;
            EXPECT_EQ(nameIn(c, drav::kSlotRightHand), "Short sword") << "seed " << seed;
        } else if (ma > sword) {
            ++greater;
            EXPECT_EQ(nameIn(c, drav::kSlotRightHand), "") << "seed " << seed;
        }
    }
    EXPECT_GT(equal, 0);
    EXPECT_GT(greater, 0);
}

TEST_F(NewCharacterTest, SpellsFollowMagicAndPrayerAndAShamanLearnsOnlyItsOwn) {
    // Bases of 300 and -200 push the effective skills far beyond or below every threshold, so the
    // spell counts do not depend on the seed.
    auto races = racesWith({{"Elf", {{"Magic", 300}, {"Prayer", -200}}},
                            {"Dwarf", {{"Magic", -200}, {"Prayer", 300}}},
                            {"Human", {{"Magic", 300}, {"Prayer", 300}}},
                            {"Halfling", {{"Magic", -200}, {"Prayer", -200}}}});
    for (std::uint32_t seed : {1u, 2u, 3u}) {
        const Character mage = roll("Elf", "Mage", seed, *races, *sampleClasses);
        EXPECT_GT(mage.skillValue(drav::kSkillMagic), 180);
        EXPECT_EQ(mage.knownSpells.size(), 4u);  // a dart, a shield, one of five, one of three
        EXPECT_EQ(knownOf(mage, {"Create Fire", "Create Ice", "Slow Monster"}), 1);

        const Character priest = roll("Dwarf", "Priest", seed, *races, *sampleClasses);
        EXPECT_EQ(priest.knownSpells.size(), 4u);  // two fixed, one of three, one of three
        EXPECT_EQ(knownOf(priest, {"Heal Minor Wounds", "Light"}), 2);

        // A fighter strong in both schools learns four magic spells and four prayer spells. One
        // weak in both learns none.
        EXPECT_EQ(roll("Human", "Fighter", seed, *races, *sampleClasses).knownSpells.size(), 8u);
        EXPECT_TRUE(roll("Halfling", "Fighter", seed, *races, *sampleClasses).knownSpells.empty());

        // A shaman learns its own four spells whether its race is strong or weak, and none from
        // the magic lists checked here.
        for (const char* race : {"Human", "Halfling"}) {
            const Character shaman = roll(race, "Shaman", seed, *races, *sampleClasses);
            EXPECT_EQ(shaman.knownSpells.size(), 4u) << race;
            EXPECT_EQ(knownOf(shaman, {"Heal Minor Wounds", "Summon Minor Animal"}), 2) << race;
            EXPECT_EQ(knownOf(shaman, {"Fire Dart", "Cold Dart", "Shock Dart", "Create Fire", "Dispel"}), 0) << race;
        }
    }
}

TEST_F(NewCharacterTest, EverySpellThresholdIsMetAcrossTheRangeOfSkills) {
    // Races from weak to strong in both schools; every band of each threshold table
    // must turn up, and every character must follow the tables.
    std::map<std::string, json> table;
    const char* names[] = {"Human", "Elf", "Dwarf", "Halfling", "Fairy", "Orc", "Troll", "Goblin", "Kobold"};
    // Magic rises by 25 per race from -20 to 180 while Prayer falls from 180 to -20. The first
    // race, for example, gets Magic -20 and Prayer 180.
    for (int i = 0; i < 9; ++i) table[names[i]] = {{"Magic", -20 + 25 * i}, {"Prayer", 180 - 25 * i}};
    auto races = racesWith(table);
    std::set<int> magicBands, prayerBands;
    // Bands follow the strict thresholds: 0 up to 100, 1 for 101 to 150, 2 for 151 to 180, and 3
    // above 180.
    auto band = [](int v) { return v > 180 ? 3 : v > 150 ? 2 : v > 100 ? 1 : 0; };
    for (const char* race : names) {
        for (std::uint32_t seed : {31u, 32u, 33u}) {
            const Character c = roll(race, "Bard", seed, *races, *sampleClasses);
            expectKitRules(c, *races, *sampleClasses, std::string(race) + " seed " + std::to_string(seed));
            magicBands.insert(band(c.skillValue(drav::kSkillMagic)));
            prayerBands.insert(band(c.skillValue(drav::kSkillPrayer)));
        }
    }
    // Each school must reach all four bands across the races and seeds, so every threshold is
    // exercised on both sides.
    EXPECT_EQ(magicBands, (std::set<int>{0, 1, 2, 3}));
    EXPECT_EQ(prayerBands, (std::set<int>{0, 1, 2, 3}));
}

TEST_F(NewCharacterTest, OrcShamansGetMoreMagicAndPrayer) {
    // Both races have the same base skills, so with the same seed, any difference between them
    // comes from the orc-shaman bonus.
    auto races = racesWith({{"Orc", {{"Magic", 10}}}, {"Goblin", {{"Magic", 10}}}});
    for (std::uint32_t seed : {4u, 5u, 6u}) {
        const Character orc = roll("Orc", "Shaman", seed, *races, *sampleClasses);
        const Character goblin = roll("Goblin", "Shaman", seed, *races, *sampleClasses);
        for (int skill : {drav::kSkillMagic, drav::kSkillPrayer}) {
            const double more = orc.skills[static_cast<std::size_t>(skill)] - goblin.skills[static_cast<std::size_t>(skill)];
            // The orc's lead on Magic and Prayer lies from 15 to 19, matching the raised 35 to 89
            // range checked in expectKitRules.
            EXPECT_GE(more, 15.0);
            EXPECT_LE(more, 19.0);
        }
        // Skill 20 is equal, which shows that the other rolls are unchanged. The equal fighter
        // magic shows that the bonus needs the shaman class.
        EXPECT_EQ(orc.skills[20], goblin.skills[20]);  // the same rolls otherwise
        const Character orcFighter = roll("Orc", "Fighter", seed, *races, *sampleClasses);
        const Character goblinFighter = roll("Goblin", "Fighter", seed, *races, *sampleClasses);
        EXPECT_EQ(orcFighter.skills[drav::kSkillMagic], goblinFighter.skills[drav::kSkillMagic]);
    }
}

TEST_F(NewCharacterTest, ClassStartingItemsAreGeneratedIdentifiedAndPackedTight) {
    drav::CharacterClassDef def;
    def.initialBackpack = {"namedItem('Bread')", "namedItem('Healing herb', 'Unfamiliar herb')", "namedItem('')",
                           "food()"};
    drav::Inventory inventory;
    // Fills the backpack with three empty entries before the four expressions are applied.
    inventory.backpack.resize(3);  // empty entries are filled, then the rest dropped
    Character::giveClassStartingItems(inventory, def);
    // The backpack keeps three entries: Bread first and a food item third, all of them identified.
    ASSERT_EQ(inventory.backpack.size(), 3u);
    EXPECT_STREQ(inventory.backpack[0].name(), "Bread");
    EXPECT_EQ(inventory.backpack[2].type(), drav::kItemTypeFood);
    for (const Item& i : inventory.backpack) EXPECT_TRUE(i.identified) << i.name();
}

TEST_F(NewCharacterTest, AMissingClassOrABadExpressionNamesTheClass) {
    Character c;
    c.characterClass = drav::classByName("Bard");
    // The class table defines only Fighter, whose single backpack expression calls a function that
    // does not exist.
    auto classes = classesFrom(R"js({"Fighter": {"Strength": 0, "Constitution": 0, "Dexterity": 0,
        "Intelligence": 0, "Charisma": 0, "Wisdom": 0, "WillPower": 0, "Learning": 0, "AddHPPerLevel": 5,
        "LevelUpSkillIncrements": {}, "SkillBonuses": {}, "InitialBackpack": ["noSuchFunction(1)"]}})js");
    try {
        c.giveStartingKit(*sampleRaces, *classes);
        // FAIL only runs if giveStartingKit returns, so reaching it means the expected exception
        // was not thrown.
        FAIL();
    } catch (const std::runtime_error& e) {
        // A class missing from the table is reported by its name in quotes.
        EXPECT_NE(std::string(e.what()).find("class \"Bard\""), std::string::npos) << e.what();
    }
    c.characterClass = drav::classByName("Fighter");
    try {
        c.giveStartingKit(*sampleRaces, *classes);
        FAIL();
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        // An expression that fails reports the file path, the class and the "InitialBackpack" key,
        // followed by the failing function's name.
        EXPECT_NE(message.find("Configs/CharacterClasses.json: class \"Fighter\": \"InitialBackpack\""),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find("noSuchFunction"), std::string::npos) << message;
    }
}

}  // namespace
