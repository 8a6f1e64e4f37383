// Item queries over a small table made for round numbers: kind and hands, damage
// and ranges, armour, goodness, tags, value (with its cache), enchantability, and
// the guards against containers inside themselves.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ItemTestSupport.h"
#include "rpg/Item.h"
#include "rpg/ItemNames.h"
#include "rpg/ItemQueries.h"
#include "rpg/RpgIds.h"

namespace {

using drav::crc32;
using drav::Item;

// Base item table for every test in this file, built so the sums below come out in round numbers.
// Sceptre takes everything from Wand by Inherit and changes only its price and bitmask. The long
// sword's "Price": 100 is the first text of that form, which the cache test relies on when it
// edits this string.
const char* kItems = R"({
  "AdjectiveDictionary": ["Unfamiliar", "Murky", "Ashen"],
  "BaseItemData": [
    {"Name": "Odd trinket", "ItemType": "Generic", "Goodness": 0, "Price": 1},
    {"Name": "Long sword", "ItemType": "Weapon", "WeaponData": {"Type": "Sword", "Damage": 8, "KnockbackBonus": 2},
     "Weight": 4, "Price": 100, "Goodness": 1, "Tags": ["Edged"]},
    {"Name": "Dagger", "ItemType": "Weapon", "Bonus": 1,
     "WeaponData": {"Type": "Dagger", "Damage": 4, "Throwable": true, "ThrowDamage": 3, "ThrowRange": 5},
     "Weight": 1, "Price": 10, "Goodness": 0},
    {"Name": "Short bow", "ItemType": "Weapon", "WeaponData": {"Type": "Bow", "Damage": 5, "ShootRange": 12,
     "KnockbackBonus": 3}, "Weight": 2, "Price": 30, "Goodness": 0},
    {"Name": "Maul", "ItemType": "Weapon", "WeaponData": {"Type": "Mace", "Damage": 13}, "Goodness": 2},
    {"Name": "Bardiche", "ItemType": "Weapon", "WeaponData": {"Type": "Polearm", "Damage": 12}, "Goodness": 2},
    {"Name": "Halberd", "ItemType": "Weapon", "WeaponData": {"Type": "Polearm", "Damage": 11}, "Goodness": 2},
    {"Name": "Spear", "ItemType": "Weapon", "WeaponData": {"Type": "Polearm", "Damage": 7}, "Goodness": 0},
    {"Name": "Stick", "ItemType": "Weapon", "WeaponData": {"Type": "Staff", "Damage": 0}, "Goodness": 0},
    {"Name": "Bent rod", "ItemType": "Weapon", "WeaponData": {"Type": "Mace", "Damage": -2}, "Goodness": 0},
    {"Name": "Chain mail", "ItemType": "Armour", "ArmourData": {"AC": 5, "DB": -1}, "Weight": 20, "Price": 200,
     "Goodness": 2},
    {"Name": "Robe", "ItemType": "Armour", "Weight": 2, "Price": 5, "Goodness": 0},
    {"Name": "Brass ring", "ItemType": "Ring", "Price": 20, "Goodness": 0},
    {"Name": "Staff of storms", "ItemType": "Weapon", "WeaponData": {"Type": "Staff", "Damage": 6},
     "SpellDamageMul": {"ShockSpell": 1.5}, "Goodness": 3},
    {"Name": "Potion", "ItemType": "Potion", "Price": 25, "Weight": 0.5, "Goodness": 2, "NeedsIdentification": true,
     "PossibleActions": ["Drink"]},
    {"Name": "Scroll", "ItemType": "Scroll", "Price": 20, "Goodness": 2, "PossibleActions": ["Read"]},
    {"Name": "Wand", "ItemType": "Wand", "Price": 40, "Goodness": 4, "PossibleActions": ["Zap"]},
    {"Inherit": "Wand", "Name": "Sceptre", "Price": 400, "Bitmask": ["Endless Wand Charges"]},
    {"Name": "Arrows", "ItemType": "Arrows", "Price": 0.5, "Weight": 0.1, "Goodness": 0, "Bitmask": ["Countable"]},
    {"Name": "Crown of the moor", "ItemType": "Helmet", "ArmourData": {"AC": 2}, "Price": 5000, "Goodness": 15,
     "Unique": true, "Bitmask": ["Countable"]},
    {"Name": "Moonstone key", "ItemType": "Key", "Goodness": 0, "Tags": ["Unbreakable"]},
    {"Name": "Brass key", "ItemType": "Key", "Goodness": 0},
    {"Name": "Idol", "ItemType": "Idol", "Goodness": 0},
    {"Name": "Pebble", "ItemType": "Generic", "Weight": 0.6, "Price": 3, "Goodness": 0}
  ]
})";

// Modifier tables that the cases add up. BonusGoodness maps a bonus to goodness, for example +2 to
// 6. Elven gives a bonus of 1, a weight multiplier of 0.5 and range bonuses. Steel gives a bonus
// of 1, a Fire resistance of 5 and three pricing terms. Sharp, Reinforced, Padded, Blessed,
// warding and evasion each change the armour or weapon numbers checked below.
const char* kItemGen = R"({
  "Params": {"SupportedItemTypes": ["Weapon", "Armour", "Ring", "Potion", "Wand"],
             "Adjectives": {"Potion": ["Murky"], "Wand": ["Ashen"]},
             "CurseProbability": 0, "HasRaceProbability": 0, "HasBonusProbability": 0,
             "HasMaterialProbability": 0, "HasPreAttributeProbability": 0, "HasPostAttributeProbability": 0},
  "BonusGoodness": [{"Bonus": -1, "Goodness": -3}, {"Bonus": 0, "Goodness": 0}, {"Bonus": 1, "Goodness": 3},
                    {"Bonus": 2, "Goodness": 6}, {"Bonus": 3, "Goodness": 10}],
  "Races": [{"Name": "Elven", "Goodness": 3, "Bonus": 1, "WeightMul": 0.5, "ProvidesTags": ["Elven make"],
             "WeaponData": {"ShootRangeBonus": 2, "ThrowRangeBonus": 1}, "Pricing": {"AddToMultiplier": 0.5}}],
  "Materials": [
    {"Name": "Steel", "Goodness": 2, "Bonus": 1, "WeaponData": {"KnockbackBonus": 1}, "ResistBonus": {"Fire": 5},
     "Pricing": {"ConstantAdd": 100.7, "ExtraValuePerPound": 2, "MultiplyMultiplier": 2}},
    {"Name": "Adamant", "Goodness": 8}],
  "PreAttributes": [
    {"Name": "Sharp", "Goodness": 2, "DamageMultiplier": 1.25, "ThrowRangeBonus": 2, "ShootRangeBonus": 1,
     "WeaponData": {"KnockbackBonus": 1}},
    {"Name": "Rusty", "Goodness": -2, "Bonus": -1},
    {"Name": "Reinforced", "Goodness": 5},
    {"Name": "Padded", "Goodness": 1},
    {"Name": "Blessed", "Goodness": 3}],
  "PostAttributes": [
    {"Name": "of fire mastery", "Goodness": 4},
    {"Name": "of ice mastery", "Goodness": 4, "ProvidesTags": ["Frosty"]},
    {"Name": "of shock mastery", "Goodness": 4},
    {"Name": "of warding", "Goodness": 4},
    {"Name": "of evasion", "Goodness": 4, "NoBonusWithItemTypes": ["Ring"], "ResistBonus": {"Cold": 10},
     "WeaponData": {"ThrowRangeBonus": 3}}]
})";

// Each test starts from the base fixture and then loads kItems and kItemGen. So every number below
// is computed against these two tables until a test installs others.
class ItemQueriesTest : public itemtest::ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        install(kItems, kItemGen);
    }
    // Takes the item by value and returns the changed copy, so the case tables can list a broken
    // item inline. The rows show Broken lowering goodness by 5: the sword goes from 0 to -5, and
    // the +3 reinforced mail from 3 to -2.
    static Item broken(Item item) {
        item.setStatus(drav::kStatusBroken, true);
        return item;
    }
};

// The rows show how goodness feeds the numbers. Damage is base plus goodness: dagger 4 + 1 = 5,
// broken sword 8 - 5 = 3. The stick (0) and the bent rod (-2) keep their base damage despite +2.
// Armour AC and DB take goodness too: +1 chain mail gives 5 + 1 = 6 and -1 + 1 = 0. Among maces
// and polearms, Maul, Bardiche and Halberd need two hands, while Spear and Bent rod do not.
TEST_F(ItemQueriesTest, NumbersOfSampleItems) {
    struct Case {
        const char* name;
        Item item;
        int goodness, damage, knockback, armourClass, defensiveBonus;
        bool twoHands;
    };
    const Case cases[] = {
        {"plain sword", Item("Long sword"), 0, 8, 1, 0, 0, false},
        // (8 + 2) x 1.25 = 12.5 rounds away from zero; Sharp adds a point of knockback.
        {"sharp sword", Item("+2 sharp long sword"), 2, 13, 2, 0, 0, false},
        // Race and material bonuses count, their goodness does not.
        {"elven steel sword", Item("+1 elven steel long sword of fire mastery"), 3, 11, 2, 0, 0, false},
        {"broken sword", broken(Item("Long sword")), -5, 3, 1, 0, 0, false},
        {"dagger", Item("Dagger"), 1, 5, -1, 0, 0, false},
        {"bow", Item("Short bow"), 0, 5, 0, 0, 0, true},
        {"maul", Item("Maul"), 0, 13, 0, 0, 0, true},
        {"bardiche", Item("Bardiche"), 0, 12, 0, 0, 0, true},
        {"halberd", Item("Halberd"), 0, 11, 0, 0, 0, true},
        {"spear", Item("Spear"), 0, 7, 0, 0, 0, false},
        {"no damage", Item("+2 stick"), 2, 0, 0, 0, 0, true},
        {"negative damage", Item("+2 bent rod"), 2, -2, 0, 0, 0, false},
        {"chain mail", Item("+1 chain mail"), 1, 0, -1, 6, 0, false},
        {"reinforced", Item("Reinforced chain mail"), 0, 0, -1, 12, -1, false},
        {"padded", Item("Padded chain mail"), 0, 0, -1, 7, -1, false},
        // Goodness 3 - 5 = -2: AC (5 - 2) x 5/2 = 7, halved after the multiplier = 3;
        // DB (-1 - 2) / 2 = -1, cut toward zero.
        {"broken reinforced", broken(Item("+3 reinforced chain mail")), -2, 0, -1, 3, -1, false},
        {"blessed keeps DB at 0", Item("-1 blessed chain mail"), -1, 0, -1, 4, 0, false},
        {"unblessed DB", Item("-1 chain mail"), -1, 0, -1, 4, -2, false},
        {"warding", Item("Chain mail of warding"), 0, 0, -1, 8, -1, false},
        {"evasion", Item("Chain mail of evasion"), 0, 0, -1, 5, 2, false},
        // Armour with AC 0 still gets its goodness; a ring with AC 0 does not.
        {"robe", Item("+2 robe"), 2, 0, -1, 2, 2, false},
        {"ring", Item("+2 brass ring"), 2, 0, -1, 0, 0, false},
        {"ring of warding", Item("+2 brass ring of warding"), 2, 0, -1, 5, 0, false},
        {"empty", Item(), 0, 0, -1, 0, 0, false},
    };
    // SCOPED_TRACE puts the row name into any failure message, because all rows share the same
    // expectations.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A text that fails to parse becomes the fallback item, and the row would then test the
        // wrong item. ASSERT here ends the whole test at the first such row, not just that row.
        ASSERT_TRUE(c.item.empty() || c.item.descriptor.baseId != drav::kFallbackItemBase) << "text did not read";
        EXPECT_EQ(c.item.goodness(), c.goodness);
        EXPECT_EQ(c.item.weaponDamage(), c.damage);
        EXPECT_EQ(c.item.knockback(), c.knockback);
        EXPECT_EQ(c.item.armourClass(), c.armourClass);
        EXPECT_EQ(c.item.defensiveBonus(), c.defensiveBonus);
        EXPECT_EQ(c.item.requiresTwoHands(), c.twoHands);
    }
}

// Throw range takes goodness, but the bow's shoot range does not. The Elven bow's race bonus of 1
// is missing from 12 + 1 + 2.
TEST_F(ItemQueriesTest, RangesTagsActionsAndResistances) {
    const Item dagger("+1 sharp dagger");
    EXPECT_TRUE(dagger.isThrowable());
    EXPECT_EQ(dagger.weaponKind(), drav::kWeaponDagger);
    // The base ThrowDamage of 3 plus goodness 2, which is the dagger's own Bonus 1 plus the
    // written +1.
    EXPECT_EQ(dagger.throwDamage(), 3 + 2);
    EXPECT_EQ(dagger.throwRange(), 2 + 5 + 2);  // goodness, base, pre-attribute
    // Goodness 2 is the dagger's Bonus 1 plus Elven's Bonus 1. To it come base range 5, evasion's
    // ThrowRangeBonus 3 and Elven's ThrowRangeBonus 1.
    EXPECT_EQ(Item("Elven dagger of evasion").throwRange(), 2 + 5 + 3 + 1);

    // Base ShootRange 12, plus Sharp's ShootRangeBonus 1, plus Elven's ShootRangeBonus 2.
    EXPECT_EQ(Item("Elven sharp short bow").rangedAttackRange(), 12 + 1 + 2);
    EXPECT_FALSE(Item("Short bow").isThrowable());
    EXPECT_EQ(Item("Chain mail").weaponKind(), 0);
    EXPECT_FALSE(Item("Chain mail").isThrowable());

    // Each tag comes from a different source: Edged from the base item, Elven make from the race,
    // and Frosty from the post-attribute.
    const Item sword("Elven long sword of ice mastery");
    EXPECT_TRUE(sword.hasTag(crc32("Edged")));
    EXPECT_TRUE(sword.hasTag(crc32("Elven make")));
    EXPECT_TRUE(sword.hasTag(crc32("Frosty")));
    EXPECT_FALSE(sword.hasTag(crc32("Unbreakable")));
    EXPECT_FALSE(Item().hasTag(0));

    EXPECT_TRUE(Item("Potion").allowsAction(drav::kActionDrink));
    EXPECT_FALSE(Item("Potion").allowsAction(drav::kActionEat));
    EXPECT_TRUE(Item("Wand").canBeZapped());
    EXPECT_FALSE(Item().canBeZapped());

    // Per these rows, index 0 receives Steel's Fire 5 and index 1 receives evasion's Cold 10. An
    // index past the known kinds gives 0 rather than failing.
    EXPECT_EQ(Item("Steel chain mail of evasion").resistBonus(0), 5);
    EXPECT_EQ(Item("Steel chain mail of evasion").resistBonus(1), 10);
    EXPECT_EQ(Item("Steel chain mail of evasion").resistBonus(6), 0);  // no such kind
}

// From these rows, index 5 is the shock element, 4 is fire and 3 is ice.
TEST_F(ItemQueriesTest, SpellDamageMultipliers) {
    // An element post-attribute strengthens its own element: (goodness x 0.05 + 1.1) x base.
    EXPECT_FLOAT_EQ(Item("+2 staff of storms of shock mastery").spellDamageMultiplier(5), (2 * 0.05f + 1.1f) * 1.5f);
    // The shock post-attribute and the staff's ShockSpell 1.5 do nothing for index 4.
    EXPECT_FLOAT_EQ(Item("+2 staff of storms of shock mastery").spellDamageMultiplier(4), 1.0f);
    // With no post-attribute, only the base SpellDamageMul applies.
    EXPECT_FLOAT_EQ(Item("Staff of storms").spellDamageMultiplier(5), 1.5f);
    // Without a base multiplier and with goodness 0, the mastery factor alone is 0 x 0.05 + 1.1.
    EXPECT_FLOAT_EQ(Item("Long sword of fire mastery").spellDamageMultiplier(4), 1.1f);
    EXPECT_FLOAT_EQ(Item("Long sword of ice mastery").spellDamageMultiplier(3), 1.1f);
    EXPECT_FLOAT_EQ(Item("Long sword of ice mastery").spellDamageMultiplier(4), 1.0f);
}

// The expected kinds: 1 for the plain sword and the brass key, and 2 for the potion. They are 0
// for the Adamant sword, the key tagged Unbreakable, the idol, the ring and the empty item.
TEST_F(ItemQueriesTest, WhatABlowDoes) {
    const std::map<std::string, int> kinds = {
        {"Long sword", 1}, {"Adamant long sword", 0}, {"Potion", 2}, {"Moonstone key", 0},
        {"Brass key", 1},  {"Idol", 0},               {"Brass ring", 0}};
    for (const auto& [text, kind] : kinds) EXPECT_EQ(Item(text).damageableKind(), kind) << text;
    EXPECT_EQ(Item().damageableKind(), 0);
}

TEST_F(ItemQueriesTest, Values) {
    struct Case {
        const char* name;
        Item item;
        int value;
    };
    const Case cases[] = {
        {"plain", Item("Long sword"), 100},
        // C = 1000, M = 2 x 2^1.5 + 1: 1740.9991... is cut to 1740.
        {"bonus", Item("+2 long sword"), 1740},
        // A negative bonus takes 2 off the multiplier, which stops at 0.1: 9.82.
        {"negative bonus", Item("-1 long sword"), 9},
        // Steel then Elven, all additions before any multiplication: M = (1 + 0.5) x 2,
        // C = 100 (100.7 cut), W = 2 pounds x 2; (2 x 2 + 100) x 3 + 100 + 4.
        {"both pricing passes", Item("Elven steel long sword"), 416},
        {"countable", Item("20 arrows"), 10},
        {"unique is its price", Item("3 crown of the moor"), 5000},
        {"unique unidentified", Item("Crown of the moor", "Unfamiliar crown of the moor", 0), 5000},
        {"potion", Item("Potion of fire dart"), (2 * 2 + 1) * 25},
        // Scrolls carry the spell's price factor (Enchant Item: level 4, factor 10).
        {"scroll", Item("Scroll of enchant item"), (4 * 4 + 1) * 20 * 10},
        // A level 6 spell loads 4 charges: (36 + 1) x 40 x min(charges, 4) / 4 + 5.
        {"wand, 3 charges", Item("Wand of inferno", "Wand of inferno", 3), 37 * 40 * 3 / 4 + 5},
        {"wand, 9 charges", Item("Wand of inferno", "Wand of inferno", 9), 37 * 40 + 5},
        {"wand, negative charges", Item("Wand of inferno", "Wand of inferno", -4), 5},
        {"endless wand", Item("Sceptre of inferno"), 400},
        {"empty", Item(), 1},
    };
    // For items that are not containers, value() must agree with baseValue() in every row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.item.empty() || c.item.descriptor.baseId != drav::kFallbackItemBase) << "text did not read";
        EXPECT_EQ(c.item.baseValue(), c.value);
        EXPECT_EQ(c.item.value(), c.value);
    }
    // The cost uses the spell level cubed: 216 is 6³ for Inferno and 8 is 2³ for Fire Dart. The
    // result is (8 x level³ + 8) times 8 for a wand and 12 for a potion.
    EXPECT_EQ(Item("Wand of inferno").rechargeCost(), (8 * 216 + 8) * 8);
    EXPECT_EQ(Item("Potion of fire dart").rechargeCost(), (8 * 8 + 8) * 12);
}

// Only the tag (the charge count) differs between the two wands. Each must keep its own cached
// value.
TEST_F(ItemQueriesTest, ValuesAreCachedPerNameAndTagForTheLifeOfTheTables) {
    const Item three("Wand of inferno", "Wand of inferno", 3);
    const Item nine("Wand of inferno", "Wand of inferno", 9);
    // 37 x 40 x 3 / 4 + 5 = 1110 + 5.
    EXPECT_EQ(three.value(), 1115);
    EXPECT_EQ(nine.value(), 1485);
    // Asked again after the nine-charge wand, the three-charge wand still gives 1115. So the cache
    // does not mix up entries that share a name but differ in tag.
    EXPECT_EQ(three.value(), 1115);

    // New tables price anew.
    std::string cheaper = kItems;
    // The 12 characters of the long sword's "Price": 100 become "Price": 50.
    cheaper.replace(cheaper.find("\"Price\": 100"), 12, "\"Price\": 50");
    // Installing new tables must drop values cached from the old ones. Otherwise the sword would
    // still be worth 100.
    install(cheaper, kItemGen);
    EXPECT_EQ(Item("Long sword").value(), 50);
}

// Changing identifiedName alone leaves an item whose text names no base item. Pricing must cope
// without throwing, and enchanting must refuse it.
TEST_F(ItemQueriesTest, TextsThatNoLongerReadNeitherThrowNorEnchant) {
    Item odd("+1 long sword");
    odd.identifiedName = drav::internItemText("+1 glass slipper");
    EXPECT_NO_THROW(odd.value());
    EXPECT_FALSE(drav::ItemDatabase::instance().canBeEnchanted(odd));

    const auto& db = drav::ItemDatabase::instance();
    EXPECT_TRUE(db.canBeEnchanted(Item("+1 long sword")));
    EXPECT_TRUE(db.canBeEnchanted(Item("Brass ring")));
    EXPECT_FALSE(db.canBeEnchanted(Item("Brass ring of evasion")));  // refuses a bonus on rings
    EXPECT_TRUE(db.canBeEnchanted(Item("Chain mail of evasion")));
    EXPECT_FALSE(db.canBeEnchanted(Item("Crown of the moor")));  // unique
    EXPECT_FALSE(db.canBeEnchanted(Item("Potion")));
    EXPECT_FALSE(db.canBeEnchanted(Item()));
}

TEST_F(ItemQueriesTest, ContainersSumTheirContentsAndNeverThemselves) {
    std::map<int, std::vector<Item>> containers;
    // The lambda captures the map by reference, so containers added later in the test are seen. An
    // id with no entry yields nullptr, which the item code treats as no such container.
    drav::itemServices().containerItems = [&](int id) -> const std::vector<Item>* {
        auto it = containers.find(id);
        return it == containers.end() ? nullptr : &it->second;
    };
    // The tag chooses which contents list a container item stands for. The trinket's own price of
    // 1 is not part of its total: container 1 is worth exactly 3 x 3.
    auto containerItem = [](int id) {
        Item item("Odd trinket");
        item.tag = static_cast<std::int16_t>(id);
        item.setStatus(drav::kStatusContainer, true);
        return item;
    };
    // Pebbles weigh 0.6 pounds: the sum is cut to whole pounds at every step.
    containers[1] = {Item("Pebble"), Item("Pebble"), Item("Pebble")};
    // 0.6 is cut to 0 at each step, so three pebbles weigh 0.
    EXPECT_EQ(containerItem(1).weight(), 0.0f);
    EXPECT_EQ(containerItem(1).value(), 9);
    containers[2] = {Item("Long sword"), containerItem(1), Item("Long sword")};
    // 4 + 0 + 4 pounds. The value is 100 + 9 + 100, so the nested container counts through its
    // contents.
    EXPECT_EQ(containerItem(2).weight(), 8.0f);
    EXPECT_EQ(containerItem(2).value(), 209);
    EXPECT_EQ(containerItem(3).value(), 0);  // no such container

    // Bad saved data can put a container inside itself.
    containers[4] = {Item("Long sword"), containerItem(4)};
    containers[5] = {containerItem(6)};
    containers[6] = {containerItem(5), Item("Chain mail")};
    // The inner copy of container 4 adds nothing, so only the sword's 4 pounds and 100 count.
    EXPECT_EQ(containerItem(4).weight(), 4.0f);
    EXPECT_EQ(containerItem(4).value(), 100);
    // The loop 5 to 6 to 5 stops at the repeat, so the chain mail's 20 pounds and 200 are counted
    // once.
    EXPECT_EQ(containerItem(5).weight(), 20.0f);
    EXPECT_EQ(containerItem(5).value(), 200);
}

// The sample world must report no content faults. The small table above must report exactly one,
// and that fault's text must name kUniqueFallbackName.
TEST_F(ItemQueriesTest, DesignatedEntriesOfTheSampleWorld) {
    installSample();
    EXPECT_TRUE(drav::checkItemQueryContent(drav::ItemDatabase::instance()).empty());
    install(kItems, kItemGen);
    const auto faults = drav::checkItemQueryContent(drav::ItemDatabase::instance());
    ASSERT_EQ(faults.size(), 1u);  // the fixture has no unique fallback
    EXPECT_NE(faults[0].text().find(drav::kUniqueFallbackName), std::string::npos);
}

}  // namespace
