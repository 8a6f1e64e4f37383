// Loading the item tables: inheritance, defaults, lookups, the faults bad data gives,
// the content checks, and building the process-wide database from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include <nlohmann/json.hpp>

#include "ItemTestSupport.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/PackWriter.h"
#include "rpg/RpgIds.h"

namespace {

using drav::crc32;
using nlohmann::json;

// Adds nothing to the base fixture; install and installSample come from ItemTablesTest.
class ItemDatabaseTest : public itemtest::ItemTablesTest {};

// The smallest tables the content check accepts, to be changed by each test.
json minimalItems() {
    // The tests below change entries by position: 5 is Potion, 6 Scroll, 7 Sword and 8 Ring.
    // Reordering this list silently retargets those cases.
    return drav::parseJson(R"json({
      "AdjectiveDictionary": ["Unfamiliar", "Murky"],
      "BaseItemData": [
        {"Name": "Heap of belongings lIOILJlb", "ItemType": "Generic", "Goodness": 0},
        {"Name": "Odd trinket", "ItemType": "Generic", "Goodness": 0},
        {"Name": "Warden's seal", "ItemType": "Generic", "Goodness": 0, "Unique": true},
        {"Name": "Moonstone key", "ItemType": "Key", "Goodness": 0},
        {"Name": "Heart of the moor", "ItemType": "Gem", "Goodness": 0},
        {"Name": "Potion", "ItemType": "Potion", "Goodness": 1, "DisableAllRaces": true},
        {"Name": "Scroll", "ItemType": "Scroll", "Goodness": 1, "DisableAllRaces": true},
        {"Name": "Sword", "ItemType": "Weapon", "Goodness": 0, "Graphics": "Items/sword",
         "Tags": ["Pointed"], "WeaponData": {"Type": "Sword", "Damage": 5, "KnockbackBonus": 1}},
        {"Name": "Ring", "ItemType": "Ring", "Goodness": 0}
      ]})json");
}

// All six probabilities are 5. The Potion adjective list uses only "Murky", which is in the
// AdjectiveDictionary, and Silver is limited to rings while Iron has no list of its own.
json minimalItemGen() {
    return drav::parseJson(R"json({
      "Params": {"SupportedItemTypes": ["Weapon", "Potion", "Ring"],
                 "Adjectives": {"Potion": ["Murky"]},
                 "CurseProbability": 5, "HasRaceProbability": 5, "HasBonusProbability": 5,
                 "HasMaterialProbability": 5, "HasPreAttributeProbability": 5, "HasPostAttributeProbability": 5},
      "BonusGoodness": [{"Bonus": 0, "Goodness": 0}, {"Bonus": 1, "Goodness": 3}],
      "Races": [{"Name": "Elven", "Goodness": 2}, {"Name": "Dwarven", "Goodness": 2}],
      "Materials": [{"Name": "Iron", "Goodness": 0}, {"Name": "Silver", "Goodness": 2, "PossibleItemTypes": ["Ring"]}],
      "PreAttributes": [{"Name": "Sharp", "Goodness": 1, "PossibleItemTypes": ["Weapon"]}],
      "PostAttributes": [{"Name": "of speed", "Goodness": 3, "PossibleItemTypes": ["Weapon"]}]
    })json");
}

// Passing a fault vector makes the constructor record faults instead of throwing. The database
// itself is discarded once the faults are collected.
std::vector<drav::ItemDataFault> loadFaults(const json& items, const json& gen) {
    std::vector<drav::ItemDataFault> faults;
    drav::ItemDatabase db(items.dump(), gen.dump(), &faults);
    return faults;
}

// The sample tables have Long sword inheriting from Short sword and Broadsword from Long sword.
// These checks trace which fields come from each level.
TEST_F(ItemDatabaseTest, SampleEntriesInheritFromEarlierOnes) {
    const auto& db = installSample();
    const auto* shortSword = db.baseById(crc32("Short sword"));
    const auto* longSword = db.baseById(crc32("Long sword"));
    const auto* broadsword = db.baseById(crc32("Broadsword"));
    ASSERT_TRUE(shortSword && longSword && broadsword);
    // Long sword gives its own damage, price and picture and keeps the weapon type and
    // knockback of the short sword.
    EXPECT_EQ(longSword->WeaponData.Type, drav::kWeaponSword);
    EXPECT_EQ(longSword->WeaponData.KnockbackBonus, shortSword->WeaponData.KnockbackBonus);
    EXPECT_EQ(longSword->WeaponData.Damage, 8);
    EXPECT_NE(longSword->Price, shortSword->Price);
    EXPECT_EQ(longSword->Graphics.spriteName, "Items/long_sword");
    // Two steps down: the broadsword's own knockback replaces the inherited one.
    EXPECT_EQ(broadsword->WeaponData.Type, drav::kWeaponSword);
    EXPECT_EQ(broadsword->WeaponData.KnockbackBonus, 2);
    EXPECT_EQ(broadsword->ItemType, drav::kItemTypeWeapon);

    // Tags and actions come along; new flags add to the inherited ones.
    const auto* mead = db.baseById(crc32("Mead"));
    ASSERT_NE(mead, nullptr);
    EXPECT_TRUE(mead->Tags.count(crc32("Alcohol")));
    EXPECT_TRUE(mead->PossibleActions.count(drav::kActionDrink));
    EXPECT_EQ(mead->NutritionData.Amount, 8);
    const auto* sceptre = db.baseById(crc32("Sceptre"));
    ASSERT_NE(sceptre, nullptr);
    EXPECT_TRUE(sceptre->endlessCharges());
    EXPECT_TRUE(sceptre->NeedsIdentification);
    EXPECT_TRUE(sceptre->PossibleActions.count(drav::kActionZap));
}

// An entry that inherits from a food or herb and eats differently is another thing:
// it must not show its parent's words when examined.
TEST_F(ItemDatabaseTest, SampleFoodsThatEatDifferentlyReadDifferently) {
    // The map remembers the first base seen for each description. A later base with the same
    // description must have the same OnEat text, otherwise the message names both entries. Bases
    // with no OnEat text or no description are skipped.
    const auto& db = installSample();
    std::map<std::string, const drav::BaseItem*> byDescription;
    for (const auto& base : db.baseItems()) {
        if (base.ActionTexts.OnEat == 0 || base.Description.empty()) continue;
        const auto [it, fresh] = byDescription.emplace(base.Description, &base);
        EXPECT_TRUE(fresh || it->second->ActionTexts.OnEat == base.ActionTexts.OnEat)
            << base.Name << " shows the description of " << it->second->Name << ": " << base.Description;
    }
    const auto* cake = db.baseById(crc32("Honey cake"));
    ASSERT_NE(cake, nullptr);
    EXPECT_NE(cake->Description, "");
}

// An entry made of another stuff or shape than its source must not keep the source's
// words: a fur cloak is no wool, an oak chest no leather sack.
TEST_F(ItemDatabaseTest, SampleItemsOfAnotherMakeReadDifferentlyFromTheirSource) {
    const auto& db = installSample();
    const std::pair<const char*, const char*> cases[] = {
        {"Fur cloak", "Cloak"},
        {"Small chest", "Leather sack"},
    };
    // Each pair is an entry and the source it inherits from. The entry needs its own non-empty
    // description that differs from the source's.
    for (const auto& [name, source] : cases) {
        const auto* item = db.baseById(crc32(name));
        const auto* parent = db.baseById(crc32(source));
        ASSERT_TRUE(item && parent) << name;
        EXPECT_FALSE(item->Description.empty()) << name;
        EXPECT_NE(item->Description, parent->Description) << name << " reads as " << source;
    }
}

TEST_F(ItemDatabaseTest, InheritKeepsWhatTheEntryDoesNotGiveAndAddsToSets) {
    json items = minimalItems();
    // Sword (entry 7) gets two spells here, so Fine sword's own Bless is appended after them. That
    // makes three spells, with Bless at index 2.
    items["BaseItemData"][7]["PermanentSpells"] = {"Light", "Haste"};
    items["BaseItemData"].push_back(
        {{"Inherit", "Sword"}, {"Name", "Fine sword"}, {"Price", 99}, {"Tags", {"Shiny"}},
         {"PermanentSpells", {"Bless"}}, {"Bitmask", {"Countable"}}});
    auto& db = install(items.dump(), minimalItemGen().dump());
    const auto* fine = db.baseById(crc32("Fine sword"));
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(fine->Name, "Fine sword");
    EXPECT_EQ(fine->Price, 99.0f);
    EXPECT_EQ(fine->WeaponData.Damage, 5);
    EXPECT_EQ(fine->WeaponData.Type, drav::kWeaponSword);
    EXPECT_EQ(fine->Graphics.spriteName, "Items/sword");
    EXPECT_EQ(fine->Goodness, 0);
    // Tags are a union of inherited and own values, and Bitmask "Countable" sets countable().
    // Fields the entry omits, such as damage, type, sprite and goodness, come from Sword.
    EXPECT_EQ(fine->Tags, (drav::IdSet{crc32("Pointed"), crc32("Shiny")}));
    ASSERT_EQ(fine->permanentSpellCount, 3);
    EXPECT_EQ(fine->PermanentSpells[2], crc32("Bless"));
    EXPECT_TRUE(fine->countable());
    // The source entry is untouched.
    EXPECT_EQ(db.baseById(crc32("Sword"))->Tags.size(), 1u);
}

TEST_F(ItemDatabaseTest, RecordDefaultsAndSpecialKeys) {
    json items = minimalItems();
    // Ring (entry 8) gets both "All" 5 and "Fire" 10. The expected array is six fives, so Fire's
    // 10 does not survive.
    items["BaseItemData"][8]["ResistBonus"] = {{"All", 5}, {"Fire", 10}};
    json gen = minimalItemGen();
    auto& db = install(items.dump(), gen.dump());
    // "All" wins over the single kinds.
    EXPECT_EQ(db.baseById(crc32("Ring"))->ResistBonus, (drav::ResistBonusArray{5, 5, 5, 5, 5, 5}));
    // A material without its own list takes every supported type.
    EXPECT_EQ(db.materialById(crc32("Iron"))->PossibleItemTypes, db.supportedItemTypes());
    // Silver's own list narrows its types to the ring type alone.
    EXPECT_EQ(db.materialById(crc32("Silver"))->PossibleItemTypes, (std::set<std::int32_t>{drav::kItemTypeRing}));
    const auto* ring = db.baseById(crc32("Ring"));
    // These defaults apply to fields the tables omit: rarity 1, health multiplier 1, texture -1,
    // and rarity 1 for each bonus level.
    EXPECT_EQ(ring->Rarity, 1.0f);
    EXPECT_EQ(ring->RandomBonuses.HealthMul, 1.0f);
    EXPECT_EQ(ring->Graphics.def.texture, -1);
    EXPECT_EQ(db.bonusGoodness().at(1), 3);
    EXPECT_EQ(db.bonusRarity().at(1), 1.0f);
    EXPECT_EQ(db.percentages().CurseProbability, 5);
}

TEST_F(ItemDatabaseTest, LookupsNeverChangeTheTables) {
    json items = minimalItems();
    // A second "Sword" with goodness 7 is appended after the first.
    items["BaseItemData"].push_back({{"Name", "Sword"}, {"ItemType", "Weapon"}, {"Goodness", 7},
                                     {"WeaponData", {{"Type", "Mace"}}}});
    auto& db = install(items.dump(), minimalItemGen().dump());
    // A later entry of the same name is the one found.
    EXPECT_EQ(db.baseById(crc32("Sword"))->Goodness, 7);
    EXPECT_EQ(db.baseById(crc32("No such thing")), nullptr);
    // An adjective id the table lacks answers its first record; 0 answers none.
    EXPECT_EQ(db.raceById(crc32("Nowhere"))->Name, "Elven");
    EXPECT_EQ(db.raceById(crc32("Dwarven"))->Name, "Dwarven");
    EXPECT_EQ(db.raceById(0), nullptr);
    EXPECT_EQ(db.postAttributeById(12345)->Name, "of speed");

    json gen = minimalItemGen();
    gen["Races"] = json::array();
    // With the Races table empty there is no first record, so even a real name gives nullptr.
    auto& empty = install(minimalItems().dump(), gen.dump());
    EXPECT_EQ(empty.raceById(crc32("Elven")), nullptr);  // no first record to answer with
}

// One bad-data case: the change to apply, the expected file and key, a substring of the entry
// label, and whether the fault is fatal.
struct FaultCase {
    const char* name;
    std::function<void(json& items, json& gen)> change;
    const char* file;
    const char* key;
    const char* id;  // a part of the entry label
    bool fatal;
};

// Each case makes one change to the minimal tables and must produce exactly one fault with the
// given file, key and label part.
TEST_F(ItemDatabaseTest, BadDataIsReportedWithFileKeyAndEntry) {
    const char* items = drav::ItemDatabase::kItemsFile;
    const char* gen = drav::ItemDatabase::kItemGenFile;
    const FaultCase cases[] = {
        {"no name", [](json& i, json&) { i["BaseItemData"][1].erase("Name"); }, items, "Name", "BaseItemData[1]", true},
        {"no goodness", [](json& i, json&) { i["BaseItemData"][8].erase("Goodness"); }, items, "Goodness", "\"Ring\"",
         true},
        {"no item type", [](json& i, json&) { i["BaseItemData"][8].erase("ItemType"); }, items, "ItemType", "\"Ring\"",
         true},
        {"weapon without type", [](json& i, json&) { i["BaseItemData"][7]["WeaponData"].erase("Type"); }, items,
         "WeaponData.Type", "\"Sword\"", true},
        {"inherit from nothing", [](json& i, json&) { i["BaseItemData"][8]["Inherit"] = "Later"; }, items, "Inherit",
         "\"Ring\"", true},
        {"wrong kind", [](json& i, json&) { i["BaseItemData"][8]["Price"] = "cheap"; }, items, "Price", "\"Ring\"",
         true},
        {"five permanent spells",
         [](json& i, json&) { i["BaseItemData"][8]["PermanentSpells"] = {"A", "B", "C", "D", "E"}; }, items,
         "PermanentSpells", "\"Ring\"", true},
        {"bad spell kind", [](json& i, json&) { i["BaseItemData"][8]["SpellDamageMul"] = {{"AcidSpell", 2}}; }, items,
         "SpellDamageMul.AcidSpell", "\"Ring\"", true},
        {"missing percentage", [](json&, json& g) { g["Params"].erase("CurseProbability"); }, gen,
         "Params.CurseProbability", "", true},
        {"bonus without goodness", [](json&, json& g) { g["BonusGoodness"][1].erase("Goodness"); }, gen, "Goodness",
         "BonusGoodness[1]", true},
        {"adjective without goodness", [](json&, json& g) { g["Materials"][0].erase("Goodness"); }, gen, "Goodness",
         "\"Iron\"", true},
        {"attribute bonus alone",
         [](json&, json& g) { g["PostAttributes"][0]["AttribBonus"] = {{"Strength", 2}}; }, gen,
         "AddBonusToAttribBonus", "\"of speed\"", true},
        {"unknown type name", [](json& i, json&) { i["BaseItemData"][8]["ItemType"] = "Trinket"; }, items, "ItemType",
         "\"Ring\"", false},
        {"unknown skill", [](json& i, json&) { i["BaseItemData"][8]["SkillBonus"] = {{"Juggling", 3}}; }, items,
         "SkillBonus.Juggling", "\"Ring\"", false},
        {"misspelt key", [](json& i, json&) { i["BaseItemData"][8]["Wieght"] = 3; }, items, "Wieght", "\"Ring\"",
         false},
        {"duplicate name", [](json&, json& g) { g["Races"][1]["Name"] = "Elven"; }, gen, "Name", "\"Elven\"", false},
    };
    // Each iteration starts from fresh copies of both tables, so one case's change never leaks
    // into the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json i = minimalItems(), g = minimalItemGen();
        c.change(i, g);
        const auto faults = loadFaults(i, g);
        // Streams the first fault's text so an unexpected extra or different fault is visible in
        // the failure output.
        ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "" : faults[0].text());
        EXPECT_EQ(faults[0].file, c.file);
        EXPECT_EQ(faults[0].key, c.key);
        // The label is found by substring. Entries show as a quoted name or as table[index], and
        // the empty id of the percentage case matches any label.
        EXPECT_NE(faults[0].id.find(c.id), std::string::npos) << faults[0].id;
        EXPECT_EQ(faults[0].fatal, c.fatal);
        // Without a list to collect into, a fatal fault stops loading with its text.
        if (c.fatal) {
            // Without a fault list, a fatal fault must throw runtime_error whose what() equals the
            // text that was collected above.
            try {
                drav::ItemDatabase db(i.dump(), g.dump());
                ADD_FAILURE() << "loaded";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(e.what(), faults[0].text());
            }
        } else {
            // A non-fatal fault, such as an unknown name or misspelt key, is recorded but never
            // stops construction.
            EXPECT_NO_THROW(drav::ItemDatabase(i.dump(), g.dump()));
        }
    }
}

TEST_F(ItemDatabaseTest, UnknownVocabularyNamesTakeTheDefaults) {
    json items = minimalItems();
    // Unknown skill, attribute and power names still produce entries, as the exact containers
    // below show. The unknown skill's original spelling stays under names.skillBonus.
    items["BaseItemData"][8]["SkillBonus"] = {{"Juggling", 3}, {"Stealth", 4}};
    items["BaseItemData"][8]["AttribBonus"] = {{"Luck", 2}, {"Wisdom", 1}};
    items["BaseItemData"][8]["BestowsCharacterSpecialPowers"] = {"Flying", "Glowing"};
    auto& db = install(items.dump(), minimalItemGen().dump());
    const auto* ring = db.baseById(crc32("Ring"));
    EXPECT_EQ(ring->SkillBonus, (std::map<std::int32_t, std::int32_t>{{21, 3}, {16, 4}}));
    EXPECT_EQ(ring->AttribBonus, (drav::AttribBonusArray{2, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(ring->BestowsCharacterSpecialPowers, (std::set<std::int32_t>{0, 9}));
    EXPECT_EQ(ring->names.skillBonus.count("Juggling"), 1u);
}

TEST_F(ItemDatabaseTest, BrokenFilesNameTheFile) {
    struct Case {
        std::string items, gen, message;
    };
    // Each case breaks one input and gives the expected start of the error message.
    const Case cases[] = {
        {"", minimalItemGen().dump(), "Configs/Items.json: the file is missing or empty"},
        {"{ nope", minimalItemGen().dump(), "Configs/Items.json: not valid JSON"},
        {"[1, 2]", minimalItemGen().dump(), "Configs/Items.json: the file must hold one JSON object"},
        {minimalItems().dump(), "{}", "Configs/ItemGen.json: key \"Params\": is required"},
    };
    for (const auto& c : cases) {
        try {
            drav::ItemDatabase db(c.items, c.gen);
            ADD_FAILURE() << c.message;
        } catch (const std::runtime_error& e) {
            // rfind with position 0 is a starts-with test, so details after the file and reason
            // may vary.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // A missing table key is an empty table.
    json items = minimalItems();
    json gen = minimalItemGen();
    // Unlike a missing Params, a missing table key loads as an empty table.
    gen.erase("PostAttributes");
    EXPECT_TRUE(drav::ItemDatabase(items.dump(), gen.dump()).postAttributes().empty());
}

// One content-check case: the change to apply, the key the finding must carry, and a substring of
// its message.
struct CheckCase {
    const char* name;
    std::function<void(json& items, json& gen)> change;
    const char* key;
    const char* needle;  // a part of the message
};

TEST_F(ItemDatabaseTest, ContentCheckFindsNamesThatDoNotReadBack) {
    {
        // The unchanged minimal tables must pass checkContent with no finding at all, so each
        // later finding comes from that case's change.
        auto& db = install(minimalItems().dump(), minimalItemGen().dump());
        for (const auto& f : db.checkContent()) ADD_FAILURE() << f.text();
    }
    const CheckCase cases[] = {
        {"appearance word not in the dictionary",
         [](json&, json& g) { g["Params"]["Adjectives"]["Potion"].push_back("Fizzy"); }, "Params.Adjectives.Potion",
         "not in the AdjectiveDictionary"},
        {"no potion words", [](json&, json& g) { g["Params"]["Adjectives"].erase("Potion"); },
         "Params.Adjectives.Potion", "at least one"},
        {"a needed entry is missing", [](json& i, json&) { i["BaseItemData"].erase(5); }, "BaseItemData", "is missing"},
        {"a needed entry of the wrong type", [](json& i, json&) { i["BaseItemData"][6]["ItemType"] = "Book"; },
         "ItemType", "must be of type Scroll"},
        // "Glittering ring" holds "ring" inside its word, so the word reads back cut.
        {"an appearance word that holds the base name",
         [](json& i, json& g) {
             // Adding "Glittering" to the dictionary satisfies the dictionary rule, so the finding
             // comes from reading the name back.
             i["AdjectiveDictionary"].push_back("Glittering");
             g["Params"]["Adjectives"]["Ring"] = {"Glittering"};
         },
         "Params.Adjectives", "Unrecognized adjective: Glitt"},
        // A material that also stands inside a post-attribute is read twice.
        {"a material inside a post-attribute",
         [](json&, json& g) { g["PostAttributes"].push_back({{"Name", "of iron will"}, {"Goodness", 1}}); }, "Name",
         "of iron will"},
        {"a spell name the spell table lacks",
         [](json& i, json&) { i["BaseItemData"][8]["PermanentSpells"] = {"Light", "Moonbeam"}; }, "Spells",
         "\"Moonbeam\" is not a spell"},
        {"a material rejected by name that does not exist",
         [](json& i, json&) { i["BaseItemData"][8]["RejectedMaterials"] = {"Tin"}; }, "RejectedMaterials",
         "names no material"},
    };
    // Other findings may appear too; the test needs only one whose key equals the case's key and
    // whose message contains the needle.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json i = minimalItems(), g = minimalItemGen();
        c.change(i, g);
        auto& db = install(i.dump(), g.dump());
        bool found = false;
        for (const auto& f : db.checkContent())
            found = found || (f.key == c.key && f.message.find(c.needle) != std::string::npos);
        EXPECT_TRUE(found);
    }
}

// The start-up loaders ask for the database from several threads at once: exactly one
// is built and every caller gets it.
TEST_F(ItemDatabaseTest, TwoThreadsCreatingTheDatabaseBuildOne) {
    // Discarding first makes the first instance() call below build from the pack set here, not
    // reuse a database built from other tables.
    drav::ItemDatabase::discard();
    const auto folder = std::filesystem::path(::testing::TempDir()) / "item_db_threads";
    std::filesystem::create_directories(folder);
    // Writes the sample tables into a pack file in the test temp folder. That pack is installed as
    // the game pack, and the previous pack is restored at the end.
    const std::string packPath = (folder / "Dravimoor.dat").string();
    drav::PackWriter writer;
    writer.add(drav::ItemDatabase::kItemsFile, itemtest::sampleItemsJson());
    writer.add(drav::ItemDatabase::kItemGenFile, itemtest::sampleItemGenJson());
    writer.writeTo(packPath);
    auto previousPack = drav::gamePack();
    drav::setGamePack(std::make_shared<drav::Datapack>(std::vector<std::string>{packPath}));

    // Four rounds give the race between the two threads more chances to show up. Each round
    // discards the database and records the build count.
    for (int round = 0; round < 4; ++round) {
        drav::ItemDatabase::discard();
        const int before = drav::ItemDatabase::buildCount();
        // Each thread bumps ready and spins until both have started, so their instance() calls
        // happen as close together as possible.
        std::atomic<int> ready{0};
        drav::ItemDatabase* seen[2] = {nullptr, nullptr};
        std::thread threads[2];
        for (int t = 0; t < 2; ++t) {
            threads[t] = std::thread([&, t] {
                ++ready;
                while (ready < 2) std::this_thread::yield();
                seen[t] = &drav::ItemDatabase::instance();
                // Building an item by name right after instance() checks the database is fully
                // usable on both threads.
                drav::Item sword("Long sword");  // and use it at once
                EXPECT_STREQ(sword.name(), "Long sword");
            });
        }
        for (auto& t : threads) t.join();
        // Exactly one build per round, and both threads plus a later call on this thread see the
        // same object.
        EXPECT_EQ(drav::ItemDatabase::buildCount(), before + 1);
        EXPECT_EQ(seen[0], seen[1]);
        EXPECT_EQ(seen[0], &drav::ItemDatabase::instance());
    }
    drav::ItemDatabase::discard();
    drav::setGamePack(previousPack);
}

TEST_F(ItemDatabaseTest, WithoutPacksTheDatabaseSaysSo) {
    drav::ItemDatabase::discard();
    auto previousPack = drav::gamePack();
    // With no game pack set, instance() has nothing to load from and must throw runtime_error; the
    // previous pack is restored afterwards.
    drav::setGamePack(nullptr);
    EXPECT_THROW(drav::ItemDatabase::instance(), std::runtime_error);
    drav::setGamePack(previousPack);
}

}  // namespace
