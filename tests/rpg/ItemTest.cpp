// The item record: building items from texts, JSON and base ids, the fallback item,
// status wear, names with colours, weight and ground items.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "ItemTestSupport.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "render/Sprite.h"
#include "render/SpriteIndex.h"
#include "rpg/GroundItem.h"
#include "rpg/Item.h"
#include "rpg/Race.h"
#include "rpg/RpgIds.h"

namespace {

using drav::crc32;
using drav::Item;

// Every test here starts from the sample tables that installSample loads, not the small tables of
// the query tests.
class ItemTest : public itemtest::ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        installSample();
    }
};

TEST_F(ItemTest, TextsMakeItemsAndUnreadableTextsTheFallback) {
    const Item sword("Long sword");
    EXPECT_EQ(sword.descriptor.baseId, crc32("Long sword"));
    EXPECT_TRUE(sword.identified);
    EXPECT_STREQ(sword.name(), "Long sword");

    // The second text is what the player sees, and the third argument is the tag. The adjective
    // Murky in the visible text sets the appearance.
    const Item potion("Potion of fire dart", "Murky potion", 7);
    EXPECT_FALSE(potion.identified);
    EXPECT_EQ(potion.tag, 7);
    EXPECT_EQ(potion.displayName(), "Murky potion");
    EXPECT_EQ(potion.descriptor.appearance, crc32("Murky"));

    // Any difference between the texts, even of case, leaves the item unidentified.
    EXPECT_FALSE(Item("Long sword", "Unfamiliar long sword", 0).identified);
    EXPECT_FALSE(Item("Sceptre of light", "Ashen sceptre", 0).identified);

    // An empty text gives the empty item, whatever the tag.
    const Item none("", "", 12);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.tag, 0);
    EXPECT_STREQ(none.name(), "");

    // Texts that name no item, or whose appearance cannot be read, give the fallback
    // item and lose their tag.
    for (const auto& [full, visible] : std::map<std::string, std::string>{
             {"Glass slipper", "Glass slipper"}, {"Potion of fire dart", "Tartan potion"}, {"Potion", "Flask"}}) {
        SCOPED_TRACE(visible);
        const Item odd(full, visible, 33);
        EXPECT_EQ(odd.descriptor.baseId, drav::kFallbackItemBase);
        EXPECT_EQ(odd.tag, 0);
        EXPECT_TRUE(odd.identified);
        EXPECT_STREQ(odd.name(), drav::kFallbackItemName);
    }
}

// A bare string gives an item by name. An object needs Name and Unidentified as strings,
// Attributes as an array and a Tag that fits. Each bad row breaks one of these, and the bare
// number 17 matches neither form.
TEST_F(ItemTest, JsonItems) {
    using nlohmann::json;
    EXPECT_STREQ(Item::fromJson(json("Short sword")).name(), "Short sword");
    const Item key = Item::fromJson(drav::parseJson(
        R"({"Name": "Brass key", "Unidentified": "Brass key", "Tag": 12, "Attributes": ["Poison", "Glowing"]})"));
    EXPECT_EQ(key.tag, 12);
    EXPECT_TRUE(key.hasStatus(drav::kStatusPoison));
    EXPECT_TRUE(key.hasStatus(drav::kStatusBroken));  // a name that is not a status sets Broken
    EXPECT_TRUE(key.identified);
    // A value of the wrong shape is a clear error, not a crash.
    for (const char* bad : {R"({"Name": "Brass key"})", R"({"Name": 3, "Unidentified": "x"})", "17",
                            R"({"Name": "Brass key", "Unidentified": "Brass key", "Attributes": "Poison"})",
                            R"({"Name": "Brass key", "Unidentified": "Brass key", "Tag": "twelve"})",
                            R"({"Name": "Brass key", "Unidentified": "Brass key", "Tag": 1e30})"}) {
        EXPECT_THROW(Item::fromJson(drav::parseJson(bad)), std::runtime_error) << bad;
    }
}

// fromBaseId makes an unidentified item when the base needs identification. It then shows the
// default appearance word rather than a chosen adjective.
TEST_F(ItemTest, ItemsFromBaseIds) {
    const Item ring = Item::fromBaseId(crc32("Jade ring"));
    EXPECT_FALSE(ring.identified);  // jade rings need identification
    EXPECT_EQ(ring.descriptor.type, drav::kItemTypeRing);
    EXPECT_EQ(ring.displayName(), "Unfamiliar ring");
    EXPECT_EQ(ring.descriptor.appearance, drav::kDefaultAppearance);

    // The count enters the name. An identified item made this way has an empty unidentifiedName.
    const Item arrows = drav::makeItemByBase(crc32("Arrows"), 20);
    EXPECT_TRUE(arrows.identified);
    EXPECT_STREQ(arrows.name(), "20 arrows");
    EXPECT_STREQ(arrows.unidentifiedName, "");

    EXPECT_THROW(Item::fromBaseId(crc32("Glass slipper")), std::runtime_error);
    EXPECT_THROW(drav::makeItemByBase(crc32("Glass slipper"), 1), std::runtime_error);
}

// Item 0 gives the identified empty potion. srand(5) makes the adjective draw repeat, but the
// check accepts any word from the Potion adjective list.
TEST_F(ItemTest, PotionsAndScrolls) {
    const Item empty = Item::makePotion(0);
    EXPECT_TRUE(empty.identified);
    EXPECT_STREQ(empty.name(), "Empty potion");

    std::srand(5);
    const Item fire = Item::makePotion(crc32("Fire Dart"));
    EXPECT_FALSE(fire.identified);
    EXPECT_STREQ(fire.name(), "Potion of fire dart");
    const auto& words = drav::ItemDatabase::instance().adjectivesByType().at(drav::kItemTypePotion);
    bool known = false;
    for (const auto& w : words) known = known || fire.displayName() == w + " potion";
    EXPECT_TRUE(known) << fire.displayName();

    const Item scroll = Item::makeScroll(crc32("Light"));
    EXPECT_TRUE(scroll.identified);
    EXPECT_STREQ(scroll.name(), "Scroll of light");
}

// With no Potion adjectives left in the tables, makePotion falls back to the default appearance
// and the word Unfamiliar.
TEST_F(ItemTest, PotionsWithoutAppearanceWordsKeepTheDefault) {
    auto items = drav::parseJson(itemtest::sampleItemsJson());
    auto gen = drav::parseJson(itemtest::sampleItemGenJson());
    gen["Params"]["Adjectives"].erase("Potion");
    install(items.dump(), gen.dump());
    const Item potion = Item::makePotion(crc32("Fire Dart"));
    EXPECT_EQ(potion.descriptor.appearance, drav::kDefaultAppearance);
    EXPECT_EQ(potion.displayName(), "Unfamiliar potion");
}

TEST_F(ItemTest, ClearEmptiesButKeepsIdentified) {
    Item sword("Long sword");
    sword.setStatus(drav::kStatusFireWeapon, true);
    sword.tag = 4;
    // Calling weight() first fills cachedWeight. The -1 checks below then show that clear() resets
    // the cache rather than just never having set it.
    sword.weight();
    sword.clear();
    EXPECT_TRUE(sword.empty());
    EXPECT_TRUE(sword.identified);
    EXPECT_EQ(sword.tag, 0);
    EXPECT_FALSE(sword.hasStatus(drav::kStatusFireWeapon));
    EXPECT_EQ(sword.cachedWeight, -1.0f);
    EXPECT_EQ(sword.cachedBaseIndex, -1);
    EXPECT_STREQ(sword.name(), "");
    EXPECT_EQ(sword.type(), drav::kItemTypeGeneric);
}

TEST_F(ItemTest, TemporaryEnchantmentsWearOff) {
    double draw = 0.0;
    // The random draw is replaced, so the test decides whether each status survives. In these rows
    // a draw below the survival chance keeps the status.
    drav::itemServices().unitRandom = [&] { return draw; };
    Item sword("Long sword");
    const int all[] = {drav::kStatusBroken, drav::kStatusFireWeapon, drav::kStatusIceWeapon,
                       drav::kStatusShockWeapon, drav::kStatusPoison, drav::kStatusEnchantWeapon,
                       drav::kStatusFromLevelEnemy};
    for (int bit : all) sword.setStatus(bit, true);

    draw = 0.999999;
    // Zero elapsed time gives a survival chance of 1, so even a draw of 0.999999 keeps everything.
    sword.wearOffStatus(0.0f);  // no time: p = 1, nothing goes
    for (int bit : all) EXPECT_TRUE(sword.hasStatus(bit)) << bit;

    // After 600 seconds about half survive: a draw of 0.45 keeps them, 0.55 does not.
    draw = 0.45;
    sword.wearOffStatus(600.0f);
    EXPECT_TRUE(sword.hasStatus(drav::kStatusFireWeapon));
    draw = 0.55;
    // Only the four weapon enchantments can wear off. A draw of 0.55 above the roughly half
    // survival chance removes all of them at once.
    sword.wearOffStatus(600.0f);
    for (int bit : {drav::kStatusFireWeapon, drav::kStatusIceWeapon, drav::kStatusShockWeapon,
                    drav::kStatusEnchantWeapon})
        EXPECT_FALSE(sword.hasStatus(bit)) << bit;
    // Broken, Poison and FromLevelEnemy never wear off.
    for (int bit : {drav::kStatusBroken, drav::kStatusPoison, drav::kStatusFromLevelEnemy})
        EXPECT_TRUE(sword.hasStatus(bit)) << bit;
}

// Each later rule overrides the earlier ones. Each row adds one condition on top of the previous
// row to show which one wins.
TEST_F(ItemTest, NameColoursTakeTheLastRuleThatHolds) {
    // Gold coins are worth one piece each, so a heap's count is its value.
    struct Case {
        const char* name;
        std::function<Item()> make;
        drav::Color32 colour;
    };
    const Case cases[] = {
        {"plain", [] { return Item("Long sword"); }, 0xFFE2C081u},
        {"valuable", [] { return Item("151 gold coins"); }, 0xFF00B6B6u},
        {"exactly 150 is not", [] { return Item("150 gold coins"); }, 0xFFE2C081u},
        {"unidentified beats valuable", [] { return Item("+3 long sword", "Unfamiliar long sword", 0); },
         0xFFFF560Bu},
        {"broken beats unidentified",
         [] {
             Item i("Long sword", "Unfamiliar long sword", 0);
             i.setStatus(drav::kStatusBroken, true);
             return i;
         },
         0xFF646464u},
        {"enchanted beats broken",
         [] {
             Item i("Long sword");
             i.setStatus(drav::kStatusBroken, true);
             i.setStatus(drav::kStatusIceWeapon, true);
             return i;
         },
         0xFFFFAEC9u},
        {"green beats everything",
         [] {
             Item i("Moonstone key", "Unfamiliar moonstone key", 0);
             i.setStatus(drav::kStatusEnchantWeapon, true);
             return i;
         },
         0xFF04C800u},
        {"empty", [] { return Item(); }, 0xFFE2C081u},
    };
    for (const auto& c : cases) EXPECT_EQ(c.make().nameColor(), c.colour) << c.name;
    Item potion("Potion of fire dart", "Murky potion", 0);
    EXPECT_EQ(potion.nameWithColorCoding(), "<color=\"ffff560b\">Murky potion</color>");
    // A name with markup or format characters goes in as plain text.
    drav::itemServices().containerName = [](int) {
        static const std::string name = "Bag of %s%n 100%";
        return &name;
    };
    Item bag;
    bag.descriptor.baseId = drav::kGenericPlaceholderBase;
    bag.setStatus(drav::kStatusContainer, true);
    EXPECT_EQ(bag.nameWithColorCoding(), "<color=\"ffff560b\">Bag of %s%n 100%</color>");
}

// The hash must change with the tag, the status bits, the identified flag or the base item. An
// exact copy must hash the same.
TEST_F(ItemTest, IdentityHashTellsItemsApart) {
    const Item a("Long sword");
    Item b = a;
    EXPECT_EQ(a.identityHash(), b.identityHash());
    b.tag = 1;
    EXPECT_NE(a.identityHash(), b.identityHash());
    b = a;
    b.setStatus(drav::kStatusBroken, true);
    EXPECT_NE(a.identityHash(), b.identityHash());
    b = a;
    b.identified = false;
    EXPECT_NE(a.identityHash(), b.identityHash());
    EXPECT_NE(a.identityHash(), Item("Short sword").identityHash());
}

TEST_F(ItemTest, ContainerItemsShowAndWeighTheirContainer) {
    std::vector<Item> contents = {drav::makeItemByBase(crc32("Arrows"), 12), Item("Apple"), Item("Apple")};
    drav::itemServices().containerName = [](int id) {
        static const std::string name = "Belongings of Ada";
        return id == 3 ? &name : nullptr;
    };
    drav::itemServices().containerItems = [&](int id) { return id == 3 ? &contents : nullptr; };
    // An empty item turned into a container: the placeholder base, the Container status and a tag
    // of 3 pointing at the contents above.
    Item heap;
    heap.descriptor.baseId = drav::kGenericPlaceholderBase;
    heap.identified = true;
    heap.setStatus(drav::kStatusContainer, true);
    heap.tag = 3;
    EXPECT_EQ(heap.displayName(), "Belongings of Ada");
    EXPECT_EQ(heap.type(), drav::kItemTypeGeneric);
    // 12 arrows weigh 0.6, each apple 0.3: each step is cut to whole pounds.
    EXPECT_EQ(heap.weight(), 0.0f);
    // The second weight() call sees the added 4-pound sword, so a container's earlier result is
    // not reused.
    contents.push_back(Item("Long sword"));
    EXPECT_EQ(heap.weight(), 4.0f);
    // With tag 4, both lookups return nullptr. The name becomes empty and the weight 0.
    heap.tag = 4;  // no such container
    EXPECT_EQ(heap.displayName(), "");
    EXPECT_EQ(heap.weight(), 0.0f);
}

TEST_F(ItemTest, WeightCountsPiecesAndAdjectives) {
    // Countable items weigh per piece: 20 arrows at 0.05 each.
    EXPECT_FLOAT_EQ(drav::makeItemByBase(crc32("Arrows"), 20).weight(), 20 * 0.05f);
    EXPECT_FLOAT_EQ(Item("Long sword").weight(), 4.0f);
    // Elven 0.85, Mithril 0.5.
    EXPECT_FLOAT_EQ(Item("Elven mithril long sword").weight(), 4.0f * 0.85f * 0.5f);
    EXPECT_EQ(Item().weight(), 0.0f);
}

// In the game no resolver is installed: the item tables take their pictures from the
// generated sheets of the built packs, and things of different kinds look different.
TEST_F(ItemTest, SampleItemsOfEachKindShowAPictureOfTheirOwn) {
    // The test reads the built packs from the build directory and stops with a clear message if
    // they are missing.
    const std::string data = std::string(DRAV_BINARY_DIR) + "/data/";
    const auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(data));
    ASSERT_TRUE(pack->contains("Configs/resources.json")) << "the packs are not built in " << data;
    drav::SpriteIndex index(nullptr, pack);
    index.loadResourceTable(drav::parseJson(pack->readText("Configs/resources.json")));
    // The index is registered only while the tables load. It is cleared before the local index
    // goes out of scope.
    drav::setTableSpriteIndex(&index);
    install(itemtest::sampleItemsJson(), itemtest::sampleItemGenJson());
    drav::setTableSpriteIndex(nullptr);

    const struct {
        const char* base;
        const char* sprite;
    } kinds[] = {
        {"Apple", "Items/apple"},        {"Trail rations", "Items/trail_rations"}, {"Black tea", "Items/tea"},
        {"Healing herb", "Items/healing_herb"}, {"Loaf of bread", "Items/bread"}, {"Scroll", "Items/scroll"},
        {"Book", "Items/book"},          {"Torch", "Items/torch"},                {"Arrows", "Items/arrows"},
        {"Cloak", "Items/cloak"},        {"Potion", "Items/potion"},              {"Bandage", "Items/bandage"},
        {"Wand", "Items/wand"},          {"Short sword", "Items/short_sword"},
    };
    // Keyed by texture and position, so two kinds that share one picture are caught.
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::string> seen;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.base);
        const drav::BaseItem* base = drav::ItemDatabase::instance().baseById(crc32(k.base));
        ASSERT_NE(base, nullptr);
        const drav::ItemSpriteDef def = base->Graphics.def;
        const drav::SpriteDef sheet = index.sprite(k.sprite);
        // Each base's sprite must equal the sheet entry with the same name, field by field.
        EXPECT_EQ(def, (drav::ItemSpriteDef{static_cast<std::int32_t>(sheet.textureIndex), sheet.x, sheet.y, sheet.w,
                                            sheet.h}));
        EXPECT_NE(def, drav::kDefaultItemSprite);
        const auto where = std::make_tuple(def.texture, def.x, def.y);
        EXPECT_EQ(seen.count(where), 0u) << "the same picture as " << seen[where];
        seen[where] = k.base;
    }
}

TEST_F(ItemTest, PicturesAndGroundItems) {
    auto items = drav::parseJson(itemtest::sampleItemsJson());
    auto gen = drav::parseJson(itemtest::sampleItemGenJson());
    // Until sprites are resolved items show the default picture; resolve two by hand.
    drav::itemServices().resolveSprite = [](drav::ItemGraphics& g) {
        if (g.spriteName == "Items/long_sword") g.def = {3, 64, 0, 32, 32};
        if (g.spriteName == "Items/shadow_cloak") g.def = {3, 96, 0, 20, 24};
    };
    install(items.dump(), gen.dump());
    EXPECT_EQ(Item("Long sword").spriteDef(), (drav::ItemSpriteDef{3, 64, 0, 32, 32}));
    EXPECT_EQ(Item("Cloak of shadows").spriteDef(), (drav::ItemSpriteDef{3, 96, 0, 20, 24}));
    EXPECT_EQ(Item("Short sword").spriteDef(), drav::kDefaultItemSprite);

    // The 32 by 32 sword gets no pixel offset within its cell.
    const drav::GroundItem big(Item("Long sword"), {5, 6});
    EXPECT_EQ(big.pixelOffset, drav::IntVector2(0, 0));
    EXPECT_EQ(big.cell, drav::IntVector2(5, 6));
    // srand(11) makes the 50 offsets repeat between runs. The bounds 12 and 8 equal 32 minus the
    // cloak's 20 by 24 picture.
    std::srand(11);
    for (int i = 0; i < 50; ++i) {
        const drav::GroundItem small(Item("Cloak of shadows"), {1, 1});
        EXPECT_GE(small.pixelOffset.x, 0);
        EXPECT_LT(small.pixelOffset.x, 12);
        EXPECT_GE(small.pixelOffset.y, 0);
        EXPECT_LT(small.pixelOffset.y, 8);
    }
}

// Count, tag, identified and status bits are all ignored when matching. A curse or a bonus makes a
// different item.
TEST_F(ItemTest, MatchingComparesWhatAnItemIs) {
    const Item twenty = drav::makeItemByBase(crc32("Arrows"), 20);
    const Item five = drav::makeItemByBase(crc32("Arrows"), 5);
    EXPECT_TRUE(twenty.matches(five));  // count is not compared
    Item cursed = twenty;
    cursed.descriptor.cursed = 1;
    EXPECT_FALSE(twenty.matches(cursed));
    Item tagged = twenty;
    tagged.tag = 9;
    tagged.identified = false;
    tagged.setStatus(drav::kStatusPoison, true);
    EXPECT_TRUE(twenty.matches(tagged));
    EXPECT_FALSE(Item("Long sword").matches(Item("+1 Long sword")));
}

}  // namespace
