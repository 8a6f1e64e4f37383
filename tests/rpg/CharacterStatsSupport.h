#pragma once
// What the tests of a character's derived statistics and combat numbers share: the
// sample world's races, classes and item tables, packed with our own pack writer, and
// a fixture that installs the item tables and builds characters and items.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ItemTestSupport.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/PackWriter.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Race.h"
#include "support/TempDir.h"

namespace statstest {

using drav::Character;
using drav::Item;

// The sample world holds the entries the statistics recognise by id (its forged
// names) and items with random bonuses; for the edge cases one more item is added: a
// cursed anklet that takes every hit point but one, and slows.
inline const char* kExtraBaseItems = R"([
  {"Name": "Leaden anklet", "ItemType": "Boots", "Goodness": -2, "Price": 1, "Weight": 30,
   "RandomBonuses": {"HealthMul": 0, "Quickness": -20}}
])";

// The sample item file with the extra entries appended.
inline std::string extendedItemsJson() {
    auto doc = drav::parseJson(itemtest::sampleItemsJson());
    for (const auto& e : drav::parseJson(kExtraBaseItems)) doc["BaseItemData"].push_back(e);
    return doc.dump();
}

// The four tables in a pack written with the pack writer, and the race and class
// tables read from it.
struct SampleTables {
    drav::test::TempDir dir;
    std::unique_ptr<drav::Datapack> pack;
    std::unique_ptr<drav::RaceDatabase> races;
    std::unique_ptr<drav::CharacterClasses> classes;

    SampleTables() {
        drav::PackWriter writer;
        writer.add("Configs/Items.json", extendedItemsJson());
        writer.add("Configs/ItemGen.json", itemtest::sampleItemGenJson());
        writer.add("Configs/Races.json", itemtest::readSourceFile("content/Configs/Races.json"));
        writer.add("Configs/CharacterClasses.json", itemtest::readSourceFile("content/Configs/CharacterClasses.json"));
        const std::string path = dir.file("Stats.dat");
        writer.writeTo(path);
        pack = std::make_unique<drav::Datapack>(std::vector<std::string>{path});
        const auto noSprite = [](const drav::SpriteDef& def, const nlohmann::json&) { return def; };
        races = std::make_unique<drav::RaceDatabase>(pack->readText(drav::RaceDatabase::kFileName),
                                                     drav::RaceDatabase::kFileName, noSprite);
        // Starting items play no part in the statistics.
        classes = std::make_unique<drav::CharacterClasses>(pack->readText(drav::CharacterClasses::kFileName),
                                                          drav::CharacterClasses::kFileName, noSprite,
                                                          [](const std::string&) { return Item(); });
    }
};

inline const SampleTables& sampleTables() {
    static const SampleTables tables;
    return tables;
}

class StatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        drav::itemServices() = drav::ItemServices{};
        drav::ItemDatabase::install(std::make_unique<drav::ItemDatabase>(*sampleTables().pack));
    }
    void TearDown() override {
        drav::ItemDatabase::discard();
        drav::itemServices() = drav::ItemServices{};
    }

    const drav::RaceDatabase& races() const { return *sampleTables().races; }
    const drav::CharacterClasses& classes() const { return *sampleTables().classes; }

    // A character of a race and class with every attribute 8 and every skill 0, so that
    // each skill starts from the attribute terms alone (A = 28).
    static Character plain(std::int32_t race = 0, std::int32_t characterClass = 0) {
        Character c;
        c.race = race;
        c.characterClass = characterClass;
        c.attributes.fill(8);
        c.skills.fill(0.0);
        return c;
    }

    // A character as the tables make one: the race's attributes and skills plus the
    // class's attribute and skill bonuses.
    Character fromTables(std::int32_t race, std::int32_t characterClass) const {
        Character c = plain(race, characterClass);
        const drav::Race& r = races().race(race);
        const drav::CharacterClassDef& k = classes().at(characterClass);
        for (int i = 0; i < drav::kAttributeCount; ++i)
            c.attributes[static_cast<std::size_t>(i)] = r.attributes[static_cast<std::size_t>(i)] +
                                                       k.attributeBonuses[static_cast<std::size_t>(i)];
        for (int i = 0; i < drav::kSkillSlotCount; ++i) c.skills[static_cast<std::size_t>(i)] = r.skills[static_cast<std::size_t>(i)];
        for (const auto& [skill, bonus] : k.skillBonuses) c.skills[static_cast<std::size_t>(skill)] += bonus;
        return c;
    }

    // The identified item a full name names; a name the tables cannot read fails the
    // test instead of quietly giving the fallback item.
    static Item item(const std::string& fullName) {
        Item it(fullName);
        EXPECT_NE(it.descriptor.baseId, drav::kFallbackItemBase) << "\"" << fullName << "\" names no item";
        EXPECT_FALSE(it.empty()) << "\"" << fullName << "\" names no item";
        return it;
    }

    static void equip(Character& c, int slot, const std::string& fullName) {
        c.inventory.equipment[static_cast<std::size_t>(slot)] = item(fullName);
    }
};

}  // namespace statstest
