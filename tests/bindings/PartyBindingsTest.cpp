// Items in scripts: the item view, itmCreateRandomItem and its repeatable draws, the
// item expressions of Scripts/ItemGenerator.lua, and the item tools interface.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "bindings/PartyBindings.h"
#include "rpg/Party.h"
#include "core/CrcForge.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"
#include "rpg/RpgIds.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "script/ScriptIds.h"
#include "support/TempDir.h"
#include "rpg/ItemTestSupport.h"
#include "support/FakeScriptParty.h"

namespace {

using drav::crc32;
using drav::Item;
namespace lua = drav::lua;

// The party as the bindings see it, with the counter the random-item function keeps.
class TestParty : public drav::test::FakeScriptParty {
public:
    // Reads the count of script-drawn items that itmCreateRandomItem keeps in quest data under its
    // own key.
    std::int32_t counter() const { return questData(lua::kScriptRandomItemCounterKey); }
};

// Builds a pack in a temporary folder holding the sample item configs and the real generator
// script, then installs it with the item database and party bindings. The script party and the
// unique-item register point at this fixture's members, so TearDown must clear both before those
// members are destroyed.
class PartyBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        drav::PackWriter writer;
        writer.add("Configs/Items.json", itemtest::sampleItemsJson());
        writer.add("Configs/ItemGen.json", itemtest::sampleItemGenJson());
        // The generator script is read from the source tree, so expression tests run the shipped
        // script.
        writer.add(drav::kItemGeneratorScript, itemtest::readSourceFile("content/Scripts/ItemGenerator.lua"));
        const std::string path = (dir.path() / "Dravimoor.dat").string();
        writer.writeTo(path);
        drav::setGamePack(std::make_shared<drav::Datapack>(std::vector<std::string>{path}));
        // Starts from empty services, so a hook such as containerName in a later test does not
        // carry over.
        drav::itemServices() = drav::ItemServices{};
        drav::ItemDatabase::install(
            std::make_unique<drav::ItemDatabase>(itemtest::sampleItemsJson(), itemtest::sampleItemGenJson()));
        lua::installPartyBindings();
        lua::setScriptParty(&party);
        drav::setGeneratedUniqueItems(&uniques);
    }
    void TearDown() override {
        // Clears the pointers to the fixture's members first, then resets the registrars,
        // database, services and pack to empty.
        drav::setGeneratedUniqueItems(nullptr);
        lua::setScriptParty(nullptr);
        lua::setFamilyRegistrar(lua::Family::ItemTypes, nullptr);
        lua::setFamilyRegistrar(lua::Family::Party, nullptr);
        lua::setInterfaceRegistrar(lua::kItemNameColoringInterface, nullptr);
        drav::ItemDatabase::discard();
        drav::itemServices() = drav::ItemServices{};
        drav::setGamePack(nullptr);
    }

    // Runs a chunk in a fresh host and gives back the item view in the global `result`.
    static lua::LuaItemWrapper runForItem(lua::State& host, const std::string& chunk) {
        host.run(chunk);
        // The chunk must assign the global `result`; the view is read back from there.
        return lua::globals(host.get()).get<lua::LuaItemWrapper>("result");
    }

    // Holds the pack file, which must outlive the Datapack reading it.
    drav::test::TempDir dir;
    TestParty party;
    drav::GeneratedUniqueItems uniques;
};

TEST_F(PartyBindingsTest, TheNthScriptItemOfAGameIsAlwaysTheSame) {
    const std::string call =
        "result = itmCreateRandomItem({minGoodness = 0, maxGoodness = 8, canBeCursed = true,"
        " desiredItemTypes = {Weapon = 2, Armour = 1, Potion = 1, Ring = 1, Scroll = 1, Food = 1}})";
    auto host = lua::newHost();
    std::vector<std::string> names;
    // Each call raises the counter by one, so six draws leave it at 6.
    for (int i = 0; i < 6; ++i) names.push_back(runForItem(*host, call).fullName);
    EXPECT_EQ(party.counter(), 6);
    EXPECT_GT(std::set<std::string>(names.begin(), names.end()).size(), 1u);

    // After loading a game saved between the second and the third item, the third
    // comes again: in another host, from options written in another order.
    party.quests[lua::kScriptRandomItemCounterKey] = 2;
    auto other = lua::newHost();
    const auto again = runForItem(
        *other,
        "result = itmCreateRandomItem({desiredItemTypes = {Food = 1, Scroll = 1, Ring = 1, Potion = 1, Armour = 1,"
        " Weapon = 2}, canBeCursed = true, maxGoodness = 8, minGoodness = 0})");
    EXPECT_EQ(again.fullName, names[2]);
    EXPECT_EQ(again.position, drav::IntVector2(0, 0));

    // Another seed (another party) draws other items.
    party.seed = 99;
    party.quests.clear();
    std::vector<std::string> otherNames;
    for (int i = 0; i < 6; ++i) otherNames.push_back(runForItem(*host, call).fullName);
    EXPECT_NE(otherNames, names);
}

TEST_F(PartyBindingsTest, AnEmptyOptionsTableMayCurseButNeverMakesAUnique) {
    auto host = lua::newHost();
    const auto& db = drav::ItemDatabase::instance();
    int cursed = 0;
    // 400 empty-option draws give enough cursed items to see at least one. None may have a unique
    // base, and nothing may be registered as a unique.
    for (int i = 0; i < 400; ++i) {
        const Item item = runForItem(*host, "result = itmCreateRandomItem({})").toItem();
        ASSERT_FALSE(item.empty());
        const auto* base = db.baseOf(item);
        ASSERT_TRUE(base);
        ASSERT_FALSE(base->Unique) << item.name();
        cursed += item.descriptor.cursed;
    }
    EXPECT_GT(cursed, 0);
    EXPECT_TRUE(uniques.ids().empty());
}

TEST_F(PartyBindingsTest, KnownKindsComeIdentifiedAndBadCallsFailClearly) {
    auto host = lua::newHost();
    const std::string potion = "result = itmCreateRandomItem({minGoodness = 3, maxGoodness = 6,"
                               " desiredItemTypes = {Potion = 1}})";
    EXPECT_NE(runForItem(*host, potion).fullName, runForItem(*host, potion).visibleName);
    // Once the party knows everything, a drawn potion's visible name equals its full name.
    party.knowsEverything = true;
    const auto known = runForItem(*host, potion);
    EXPECT_EQ(known.fullName, known.visibleName);

    // Each call must throw a lua::Error whose text contains the paired fragment.
    const std::map<std::string, std::string> bad = {
        {"itmCreateRandomItem(5)", "table expected"},
        {"itmCreateRandomItem({desiredItemTypes = 'Weapon'})", "desiredItemTypes"},
        {"itmCreateRandomItem({desiredItemTypes = {'Weapon'}})", "item type names to weights"},
        {"itmCreateRandomItem({desiredItemTypes = {Spoon = 1}})", "No base item of type"},
    };
    for (const auto& [chunk, message] : bad) {
        try {
            host->run(chunk);
            // Reached only when the chunk did not throw.
            ADD_FAILURE() << chunk;
        } catch (const lua::Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    // Without a script party, itmCreateRandomItem throws.
    lua::setScriptParty(nullptr);
    EXPECT_THROW(host->run("itmCreateRandomItem({})"), lua::Error);
}

TEST_F(PartyBindingsTest, ItemExpressionsOfTheGeneratorScript) {
    drav::ItemGenerator generator;
    const auto& db = drav::ItemDatabase::instance();

    const Item weapon = generator.generateFromExpression("weapon(0, 6)");
    EXPECT_EQ(weapon.type(), drav::kItemTypeWeapon);
    const Item creature = generator.generateFromExpression(
        "randomItem({['desiredItemTypes'] = defaultItemTypeDistribution, minGoodness=0,maxGoodness=5,"
        "canBeUnique=true,canBeCursed=true})");
    EXPECT_FALSE(creature.empty());
    // Alchemist draws are limited to potions, herbs and elixirs, and armourer draws are never
    // cursed, over 20 rounds each.
    for (int i = 0; i < 20; ++i) {
        const std::int32_t t = generator.generateFromExpression("shopItem('alchemist', 0, 6)").type();
        EXPECT_TRUE(t == drav::kItemTypePotion || t == drav::kItemTypeHerb || t == drav::kItemTypeElixir) << t;
        EXPECT_FALSE(generator.generateFromExpression("shopItem('armourer', 0, 6)").descriptor.cursed);
    }
    EXPECT_EQ(generator.generateFromExpression("food()").type(), drav::kItemTypeFood);
    const Item unique = generator.generateFromExpression("uniqueItem(0, 100)");
    EXPECT_TRUE(db.baseOf(unique)->Unique);
    EXPECT_TRUE(uniques.contains(unique.descriptor.baseId));
    // 1 weapon + 1 creature item + 20 alchemist + 20 armourer + 1 food + 1 unique = 44 draws, each
    // raising the shared counter by one.
    EXPECT_EQ(party.counter(), 44);

    // With only a name, the item comes identified. With a visible name and tag, it stays
    // unidentified and shows the visible name.
    const Item sword = generator.generateFromExpression("namedItem('Long sword')");
    EXPECT_STREQ(sword.name(), "Long sword");
    EXPECT_TRUE(sword.identified);
    const Item potion = generator.generateFromExpression("namedItem('Potion of fire dart', 'Murky potion', 3)");
    EXPECT_FALSE(potion.identified);
    EXPECT_EQ(potion.tag, 3);
    EXPECT_EQ(potion.displayName(), "Murky potion");

    // One script state serves every expression of a generator.
    const auto number = generator.luaState().number();
    generator.generateFromExpression("food()");
    EXPECT_EQ(generator.luaState().number(), number);

    // 70000 is outside the 16-bit tag range. Each error must also quote the expression that caused
    // it.
    const std::map<std::string, std::string> bad = {
        {"42", "not an Item"},
        {"nothingCalledThis(1)", "nothingCalledThis"},
        {"namedItem('Long sword', 'Long sword', 70000)", "-32768 to 32767"},
        {"shopItem('baker', 0, 3)", "no kind of shop called baker"},
        {"weapon('low', 3)", "goodness range must be two numbers"},
    };
    for (const auto& [expression, message] : bad) {
        try {
            generator.generateFromExpression(expression);
            ADD_FAILURE() << expression;
        } catch (const lua::Error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(expression), std::string::npos) << e.what();
        }
    }
}

TEST_F(PartyBindingsTest, TheItemViewAndTheItemToolsInterface) {
    std::map<int, std::string> containers = {{4, "Old sea chest"}};
    // The hook captures the local map by reference. It answers for container 4 and gives nullptr
    // for any other id.
    drav::itemServices().containerName = [&](int id) -> const std::string* {
        auto it = containers.find(id);
        return it == containers.end() ? nullptr : &it->second;
    };
    // The item view takes its base id as the crc32 of the base name.
    const lua::LuaItemWrapper plain(Item("Long sword"), drav::IntVector2(3, 4));
    EXPECT_EQ(plain.baseItemTypeId, crc32("Long sword"));
    EXPECT_EQ(plain.visibleName, "Long sword");
    EXPECT_EQ(plain.position, drav::IntVector2(3, 4));
    const lua::LuaItemWrapper murky(Item("Potion of fire dart", "Murky potion", 0), {});
    EXPECT_EQ(murky.fullName, "Potion of fire dart");
    EXPECT_EQ(murky.visibleName, "Murky potion");
    // A placeholder marked as a container shows the name the hook gives for its tag.
    Item heap(drav::kGenericPlaceholderName);
    heap.tag = 4;
    heap.setStatus(drav::kStatusContainer, true);
    EXPECT_EQ(lua::LuaItemWrapper(heap, {}).visibleName, "Old sea chest");

    auto host = lua::newHost();
    const std::string name = drav::forgeCrcName("ItemTools", lua::kItemNameColoringInterface);
    // loadInterface takes the name forgeCrcName builds for the coloring interface id.
    host->run("loadInterface('" + name + "')");
    host->run(
        "local i = Item.new(); i.fullName = 'Long sword'; i.visibleName = 'Long sword'\n"
        "plain = itmtlGetItemNameWithColorCoding(i)\n"
        "i.fullName = 'Glass slipper'; i.visibleName = 'Glass slipper'\n"
        "odd = itmtlGetItemNameWithColorCoding(i)");
    const auto g = lua::globals(host->get());
    EXPECT_EQ(g.get<std::string>("plain"), "<color=\"ffe2c081\">Long sword</color>");
    // An unknown base name is replaced by kFallbackItemName inside the same color tag.
    EXPECT_EQ(g.get<std::string>("odd"), std::string("<color=\"ffe2c081\">") + drav::kFallbackItemName + "</color>");
}

}  // namespace

// gameScriptParty reads the party installed with setParty. Its quest data is the party's flags,
// and an unset key reads 0.
TEST(GameScriptParty, ReadsAndWritesTheRunningParty) {
    drav::setParty(std::make_unique<drav::PartyData>());
    drav::PartyData& party = drav::getParty();
    party.seed = 4242;
    lua::ScriptParty& view = lua::gameScriptParty();
    EXPECT_EQ(view.randomSeed(), 4242u);
    view.setQuestData(17, 5);
    EXPECT_EQ(party.flag(17), 5);
    EXPECT_EQ(view.questData(17), 5);
    EXPECT_EQ(view.questData(18), 0);
}
