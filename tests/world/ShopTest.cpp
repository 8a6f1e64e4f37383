// Shop definitions, stock and restocking, and mercenaries.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "WorldTestSupport.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemType.h"

namespace drav {
namespace {

using worldtest::WorldTest;

// One shop entry with the required keys and extra text spliced in.
std::string shopEntry(int id, int maxItems, const std::string& extra = "") {
    // Every entry carries the keys the parser requires, with multipliers 1.5 and 0.5 and goodness
    // 0 to 2. The extra text gets its own comma only when given, so the object stays valid.
    return "{\"Id\": " + std::to_string(id) + ", \"MaxItems\": " + std::to_string(maxItems) +
           ", \"BuyPriceMultiplier\": 1.5, \"SellPriceMultiplier\": 0.5, "
           "\"ItemGenerationDef\": {\"CanBeCursed\": false, \"MinGoodness\": 0, \"MaxGoodness\": 2}" +
           (extra.empty() ? "" : ", " + extra) + "}";
}

// Shop 1 has only the required keys and shows the defaults. Shop 2 sets every optional key.
TEST(ShopDefinitionsTest, ReadsEveryKeyWithDefaultsForTheOptionalOnes) {
    const ShopDefinitions shops = parseShopDefinitions(
        "{\"Shopkeepers\": [" + shopEntry(1, 5) + ", " +
        shopEntry(2, 3,
                  "\"P\": 0.25, \"ItemGenerationRate\": 3600, \"BuysItemsOfType\": \"Potion\", "
                  "\"RequiresTagToBuy\": [\"Nutrition\"], \"RequiresRaceToBuy\": \"Elf\", "
                  "\"SpecialItems\": [{\"Rarity\": 2, \"Name\": \"Rope\"}], \"MercenaryDealer\": true, "
                  "\"MercenaryGoodness\": 0.5, \"MinSellPrice\": 7") +
        "]}");
    ASSERT_EQ(shops.size(), 2u);
    const ShopDefinition& plain = shops.at(1);
    EXPECT_EQ(plain.maxItems, 5);
    EXPECT_DOUBLE_EQ(plain.buyPriceMultiplier, 1.5);
    EXPECT_EQ(plain.p, kDefaultShopRestockChance);
    EXPECT_EQ(plain.itemGenerationRate, 0.0f);
    EXPECT_FALSE(plain.mercenaryDealer);
    EXPECT_EQ(plain.mercenaryGoodness, 1.0f);
    EXPECT_EQ(plain.itemGeneration.maxGoodness, 2);

    const ShopDefinition& full = shops.at(2);
    EXPECT_EQ(full.p, 0.25f);
    EXPECT_EQ(full.itemGenerationRate, 3600.0f);
    // A lone string for BuysItemsOfType is read as a set of one type.
    EXPECT_EQ(full.buysItemsOfType, (std::set<std::int32_t>{kItemTypePotion}));  // one value is a list of one
    // Tags and races are stored as crc32 values of their names, not as text.
    EXPECT_EQ(full.requiresTagToBuy, (std::set<std::uint32_t>{crc32("Nutrition")}));
    EXPECT_EQ(full.requiresRaceToBuy, (std::set<std::uint32_t>{crc32("Elf")}));
    EXPECT_EQ(full.specialItemNames, (std::vector<std::string>{"Rope"}));
    EXPECT_EQ(full.specialItemRarities, (std::vector<double>{2.0}));
    EXPECT_TRUE(full.mercenaryDealer);
    EXPECT_EQ(full.minSellPrice, 7);
}

// Shopkeepers may be an object keyed by any text. Both entries carry Id 4, and the one written
// later ("a", MaxItems 9) replaces the first. A file without Shopkeepers gives no shops.
TEST(ShopDefinitionsTest, ShopsMayBeAnObjectAndALaterIdWins) {
    const ShopDefinitions shops = parseShopDefinitions("{\"Shopkeepers\": {\"b\": " + shopEntry(4, 1) +
                                                       ", \"a\": " + shopEntry(4, 9) + "}}");
    ASSERT_EQ(shops.size(), 1u);
    EXPECT_EQ(shops.at(4).maxItems, 9);
    EXPECT_TRUE(parseShopDefinitions("{}").empty());
}

TEST(ShopDefinitionsTest, AnyBuysEveryTypeButTheLowerCaseWordIsNoType) {
    const ShopDefinitions any =
        parseShopDefinitions("{\"Shopkeepers\": [" + shopEntry(1, 1, "\"BuysItemsOfType\": [\"Any\"]") + "]}");
    // The exact word "Any" expands to all 256 type numbers. The lower-case "any" is not recognised
    // and becomes type 0.
    EXPECT_EQ(any.at(1).buysItemsOfType.size(), 256u);
    const ShopDefinitions lower =
        parseShopDefinitions("{\"Shopkeepers\": [" + shopEntry(1, 1, "\"BuysItemsOfType\": [\"any\"]") + "]}");
    EXPECT_EQ(lower.at(1).buysItemsOfType, (std::set<std::int32_t>{0}));
}

// Every bad file must raise runtime_error naming Configs/Shops.json plus a detail: cut-off JSON, a
// missing MaxItems, a mistyped field reported by the shop's position (#0 is the first), or a
// Shopkeepers that is no list.
TEST(ShopDefinitionsTest, BadFilesNameTheFileAndTheShop) {
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"{\"Shopkeepers\": [", "Configs/Shops.json"},
        {"{\"Shopkeepers\": [{\"Id\": 3}]}", "\"MaxItems\" is missing"},
        {"{\"Shopkeepers\": [" + shopEntry(1, 1, "\"MinSellPrice\": \"cheap\"") + "]}", "shop #0"},
        {"{\"Shopkeepers\": 5}", "\"Shopkeepers\""},
    };
    for (const auto& c : cases) {
        try {
            parseShopDefinitions(c.text);
            // Reached only when parsing did not throw.
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Configs/Shops.json"), std::string::npos) << e.what();
        }
    }
}

TEST_F(WorldTest, TheSampleWorldsShopsAreReadAndStocked) {
    World& world = getWorld();
    ASSERT_GE(world.shops.size(), 5u);
    ASSERT_TRUE(world.shops.count(5));
    EXPECT_TRUE(world.shops.at(5).mercenaryDealer);
    world.restockAllShops();
    for (const auto& [id, shop] : world.shops) {
        const ShopStock& s = world.stock[id];
        // After a full restock every shop is full: dealers are counted by mercenaries, all other
        // shops by items.
        EXPECT_EQ(static_cast<int>(shop.mercenaryDealer ? s.mercenaries.size() : s.items.size()), shop.maxItems)
            << "shop " << id;
    }
    for (const Item& item : world.stock[2].items) EXPECT_TRUE(item.empty() || item.identified);
}

TEST_F(WorldTest, RestockingNeverGrowsAShopBeyondItsSize) {
    World& world = getWorld();
    world.shops = {{1, specialShop(3, {"Rope", "Torch"})}};
    world.shops[1].itemGenerationRate = 3600.0f;
    // With an hourly rate a day brings far more items than the three slots, yet the stock must
    // stay at three.
    world.tick(86400);  // a Poisson(24) number of new entries
    EXPECT_EQ(world.stock[1].items.size(), 3u);
    for (int i = 0; i < 10; ++i) world.addShopItem(1);
    EXPECT_EQ(world.stock[1].items.size(), 3u);

    // restockShop empties first, then fills; an unknown shop gets an empty definition.
    world.stock[1].items.resize(1);
    // The stock is cut to one item. Since restocking empties first and then fills, the result is
    // three again, not four.
    world.restockShop(1);
    EXPECT_EQ(world.stock[1].items.size(), 3u);
    // Restocking an unknown id creates a definition of size 0 and an empty stock.
    world.restockShop(77);
    ASSERT_TRUE(world.shops.count(77));
    EXPECT_EQ(world.shops.at(77).maxItems, 0);
    EXPECT_TRUE(world.stock[77].items.empty());
}

TEST_F(WorldTest, RequestsForShopsWithoutRoomOrDefinitionDoNothing) {
    World& world = getWorld();
    world.shops = {{1, specialShop(0, {"Rope"})}};
    world.addShopItem(1);  // stock size 0: nothing to replace either
    // An unknown shop gets no stock entry at all from addShopItem or addMercenary, unlike
    // restockShop(77) above.
    world.addShopItem(2);
    world.addMercenary(2);
    EXPECT_TRUE(world.stock[1].items.empty());
    EXPECT_EQ(world.stock.count(2), 0u);
}

// Every weight here is zero, yet four items are still made, each of the only type listed.
TEST_F(WorldTest, SpecialItemsWithNoWeightAtAllFallBackToTheShopsGeneration) {
    World& world = getWorld();
    ShopDefinition shop = specialShop(4, {"Rope"});
    shop.specialItemRarities = {0.0};
    shop.itemGeneration.itemTypes = {kItemTypeWeapon};
    shop.itemGeneration.itemTypeWeights = {0.0};
    world.shops = {{1, shop}};
    for (int i = 0; i < 4; ++i) world.addShopItem(1);
    ASSERT_EQ(world.stock[1].items.size(), 4u);
    for (const Item& item : world.stock[1].items) EXPECT_EQ(item.type(), kItemTypeWeapon);
}

TEST_F(WorldTest, AShopWithoutGenerationRateRestocksByItsChance) {
    World& world = getWorld();
    world.shops = {{1, specialShop(10, {"Rope"})}, {2, specialShop(10, {"Rope"})}};
    world.shops[1].p = 1.0f;  // 1 - 0^(s/2): certain
    world.shops[2].p = 0.0f;  // 1 - 1^(s/2): never
    // After 301 time units the certain shop has gained one item, the listed Rope, and the
    // impossible shop none.
    world.tick(301);
    EXPECT_EQ(world.stock[1].items.size(), 1u);
    EXPECT_EQ(world.stock[2].items.size(), 0u);
    EXPECT_STREQ(world.stock[1].items[0].name(), "Rope");
}

TEST_F(WorldTest, MercenariesAreUpgradedNamedAndPaid) {
    World& world = getWorld();
    ShopDefinition dealer;
    dealer.maxItems = 2;
    dealer.mercenaryDealer = true;
    dealer.mercenaryGoodness = 0.5f;
    world.shops = {{5, dealer}};
    world.restockShop(5);
    ASSERT_EQ(world.stock[5].mercenaries.size(), 2u);
    for (const auto& m : world.stock[5].mercenaries) {
        ASSERT_NE(m, nullptr);
        EXPECT_NE(m->name.find(" the mercenary"), std::string::npos);
        EXPECT_EQ(m->text1, m->name);
        EXPECT_EQ(m->text2, m->name);
        // Every hired character must carry the dealer's naming, matching texts, a level between 5
        // and 7, a positive wage and an empty or identified right-hand weapon.
        EXPECT_GE(m->level, 5);  // u x 3 + 0.5 x 10
        EXPECT_LE(m->level, 7);
        EXPECT_GT(m->getProperty(kMercenaryWageProperty), 0);
        const Item& weapon = m->inventory.equipment[kSlotRightHand];
        EXPECT_TRUE(weapon.empty() || weapon.identified);
    }
    // A full dealer replaces one of its mercenaries.
    const Character* first = world.stock[5].mercenaries[0].get();
    const Character* second = world.stock[5].mercenaries[1].get();
    world.addMercenary(5);
    ASSERT_EQ(world.stock[5].mercenaries.size(), 2u);
    // The count stays at two, but at least one of the two entries must be a new character.
    EXPECT_TRUE(world.stock[5].mercenaries[0].get() != first || world.stock[5].mercenaries[1].get() != second);
}

TEST_F(WorldTest, WithoutAMercenaryTemplateADealerStaysEmpty) {
    CreatureDatabase::instance();
    const CreatureTypeTable saved = creatureTypes;
    // Every creature type named as the mercenary template is renamed by changing its first letter,
    // so makeMercenary finds no template and returns null.
    for (CreatureType& type : creatureTypes)
        if (std::string(type.name) == kMercenaryTemplateName) type.name[0] = 'X';
    EXPECT_EQ(makeMercenary(), nullptr);
    World& world = getWorld();
    ShopDefinition dealer;
    dealer.maxItems = 3;
    dealer.mercenaryDealer = true;
    world.shops = {{5, dealer}};
    // Restocking must not throw when no mercenary can be made, and the dealer is left empty.
    EXPECT_NO_THROW(world.restockAllShops());
    EXPECT_TRUE(world.stock[5].mercenaries.empty());
    // The saved table is put back so later tests see the template again.
    creatureTypes = saved;
}

}  // namespace
}  // namespace drav
