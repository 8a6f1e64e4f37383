// The item generator: repeatable draws, the definition's constraints over many draws,
// uniques once per game, the adjective rules, the special generators, definitions
// that can never be met, and the JSON form of a definition.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ItemTestSupport.h"
#include "core/JsonRead.h"
#include "core/Random.h"
#include "rpg/ItemGenerator.h"
#include "rpg/RpgIds.h"
#include "spells/SpellDatabase.h"

namespace {

using drav::crc32;
using drav::Item;
using drav::ItemGenerationDef;
using drav::ItemGenerator;
using drav::Random;

// Builds a definition from (type, weight) pairs kept in two parallel vectors, so
// itemTypeWeights[i] belongs to itemTypes[i]; an empty list leaves both empty. Curses are allowed,
// and only a pointer to the caller's Random is stored, so that Random must outlive every generate
// call made with this definition.
ItemGenerationDef definition(std::vector<std::pair<std::int32_t, double>> types, int minGoodness, int maxGoodness,
                             Random* rng) {
    ItemGenerationDef def;
    for (const auto& [type, weight] : types) {
        def.itemTypes.push_back(type);
        def.itemTypeWeights.push_back(weight);
    }
    def.minGoodness = minGoodness;
    def.maxGoodness = maxGoodness;
    def.canBeCursed = true;
    def.rng = rng;
    return def;
}

// What a shop of everything stocks: most kinds, the special ones included.
ItemGenerationDef shopDefinition(Random* rng) {
    using namespace drav;
    // Eleven kinds with weights summing to 22, goodness 0 to 10; tests that change single fields
    // start from this and set canBeUnique themselves.
    return definition({{kItemTypeWeapon, 5}, {kItemTypeArmour, 3}, {kItemTypeShield, 2}, {kItemTypeRing, 1},
                       {kItemTypePotion, 3}, {kItemTypeScroll, 2}, {kItemTypeWand, 1}, {kItemTypeBook, 1},
                       {kItemTypeArrows, 1}, {kItemTypeBolts, 1}, {kItemTypeFood, 2}},
                      0, 10, rng);
}

std::string describe(const Item& item) {
    return std::string(item.name()) + " | " + item.displayName() + " | " + drav::describeDescriptor(item.descriptor) +
           " | tag " + std::to_string(item.tag) + (item.identified ? " | identified" : "");
}

// Before each test the sample tables are installed; `uniques` records the uniques found, and every
// generator built on it in one test shares that record, so a unique found by one blocks it for the
// others.
class ItemGeneratorTest : public itemtest::ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        installSample();
    }
    drav::GeneratedUniqueItems uniques;
};

TEST_F(ItemGeneratorTest, TheSameSeedGivesTheSameItems) {
    // Each run gets its own Random and its own unique record; with a shared record, uniques found
    // in the first run would be missing from the second and the two runs of one seed would differ.
    auto run = [&](std::uint32_t seed) {
        Random rng(seed);
        drav::GeneratedUniqueItems found;
        ItemGenerator generator(found);
        auto def = shopDefinition(&rng);
        // Turns on the unique branch so that its draws are part of the repeatability check as
        // well.
        def.canBeUnique = true;
        std::vector<std::string> out;
        for (int i = 0; i < 1500; ++i) out.push_back(describe(generator.generate(def)));
        return out;
    };
    const auto first = run(20240611);
    EXPECT_EQ(first, run(20240611));
    // A neighbouring seed must change the 1500-line sequence, which shows the draws really come
    // from the seed.
    EXPECT_NE(first, run(20240612));
    // The run covers the special generators and adjective draws alike.
    std::set<std::int32_t> types;
    // std::stoi reads the digits after "type " and stops at the first non-digit; at least 10 of
    // the 11 weighted kinds must appear in the run.
    for (const auto& text : first) types.insert(std::stoi(text.substr(text.find("type ") + 5)));
    EXPECT_GE(types.size(), 10u);
}

TEST_F(ItemGeneratorTest, GoodnessAndTypeWeightsHoldOverManyDraws) {
    Random rng(7);
    ItemGenerator generator(uniques);
    // Weights 3 and 1 mean weapons should come 3 / (3 + 1) = 0.75 of the time; goodness is asked
    // for between 4 and 9.
    const auto def = definition({{drav::kItemTypeWeapon, 3}, {drav::kItemTypeArmour, 1}}, 4, 9, &rng);
    std::map<std::int32_t, int> byType;
    int aboveRange = 0;
    const int n = 4000;
    for (int i = 0; i < n; ++i) {
        const Item item = generator.generate(def);
        ++byType[item.descriptor.type];
        const int g = item.descriptor.goodness();
        // The lower bound is strict: the first item below 4 stops the test and prints the item.
        ASSERT_GE(g, 4) << describe(item);
        // Items above 9 are tolerated only in small numbers, fewer than n / 20 = 200 of 4000,
        // since goodnessSurprise can raise the upper bound on low rolls.
        if (g > 9) ++aboveRange;  // only after the rare surprise
    }
    EXPECT_EQ(byType.size(), 2u);
    const double weapons = byType[drav::kItemTypeWeapon];
    // A tolerance of 0.03 over 4000 draws accepts between 2880 and 3120 weapons.
    EXPECT_NEAR(weapons / n, 0.75, 0.03);
    EXPECT_LT(aboveRange, n / 20);
}

TEST_F(ItemGeneratorTest, RequiredTagsExcludedMaterialsAndForcedRaceHold) {
    Random rng(11);
    ItemGenerator generator(uniques);
    const auto& db = drav::ItemDatabase::instance();

    // Every base must carry the required tag, and at least three different bases must appear, so
    // the filter must not shrink the choice to a single base.
    auto pointed = definition({{drav::kItemTypeWeapon, 1}}, 0, 12, &rng);
    pointed.requiredTags = {crc32("Pointed")};
    std::set<std::string> bases;
    for (int i = 0; i < 1000; ++i) {
        const Item item = generator.generate(pointed);
        ASSERT_TRUE(db.baseOf(item)->Tags.count(crc32("Pointed"))) << describe(item);
        bases.insert(db.baseOf(item)->Name);
    }
    EXPECT_GE(bases.size(), 3u);

    auto noIron = definition({{drav::kItemTypeWeapon, 1}, {drav::kItemTypeArmour, 1}}, 0, 12, &rng);
    noIron.discardMaterials = {crc32("Iron"), crc32("Steel")};
    std::set<std::uint32_t> materials;
    for (int i = 0; i < 3000; ++i) materials.insert(generator.generate(noIron).descriptor.material);
    EXPECT_FALSE(materials.count(crc32("Iron")));
    EXPECT_FALSE(materials.count(crc32("Steel")));
    // Material 0 (none) is one of the four distinct values counted, so at least three real
    // materials other than Iron and Steel must still appear.
    EXPECT_GE(materials.size(), 4u);  // none, and other materials still come

    auto elven = definition({{drav::kItemTypeWeapon, 1}}, 0, 20, &rng);
    // The forced race must be on every item, the chosen base must not disable races, and every
    // raced item is expected to come unidentified.
    elven.forceRace = crc32("Elven");
    for (int i = 0; i < 500; ++i) {
        const Item item = generator.generate(elven);
        ASSERT_EQ(item.descriptor.race, crc32("Elven")) << describe(item);
        ASSERT_FALSE(db.baseOf(item)->DisableAllRaces);
        ASSERT_FALSE(item.identified);
    }
}

TEST_F(ItemGeneratorTest, AUniqueComesOncePerGame) {
    Random rng(3);
    ItemGenerator generator(uniques);
    auto forced = definition({{drav::kItemTypeWeapon, 1}}, 0, 100, &rng);
    // forceUnique demands a unique of the allowed types; the window 0 to 100 keeps goodness from
    // ruling one out.
    forced.forceUnique = true;

    // The first forced draw is expected to give the fen king blade, unidentified, and to add it to
    // the shared record.
    const Item blade = generator.generate(forced);
    EXPECT_EQ(blade.descriptor.baseId, crc32("Blade of the fen king"));
    EXPECT_FALSE(blade.identified);
    EXPECT_TRUE(uniques.contains(crc32("Blade of the fen king")));

    // Nothing left of that type: the keepsake, identified because it needs no identifying.
    const Item keepsake = generator.generate(forced);
    // With the blade now in `uniques`, the same forced definition must fall back to
    // kUniqueFallbackBase instead of failing.
    EXPECT_EQ(keepsake.descriptor.baseId, drav::kUniqueFallbackBase);
    EXPECT_TRUE(keepsake.identified);

    // By chance: one in 300 tries; never a second blade in the same game.
    drav::GeneratedUniqueItems game;
    // A fresh record so that the blade found above does not block this run.
    ItemGenerator chance(game);
    auto weapons = definition({{drav::kItemTypeWeapon, 1}}, 0, 20, &rng);
    weapons.canBeUnique = true;
    int blades = 0;
    // At one in 300, 6000 tries would give about 20 blades if repeats were allowed; exactly one
    // shows the record stops every later one.
    for (int i = 0; i < 6000; ++i) blades += chance.generate(weapons).descriptor.baseId == crc32("Blade of the fen king");
    EXPECT_EQ(blades, 1);

    // A new game starts with no uniques found.
    drav::GeneratedUniqueItems newGame;
    // A temporary generator over an empty record finds the blade again.
    EXPECT_EQ(ItemGenerator(newGame).generate(forced).descriptor.baseId, crc32("Blade of the fen king"));
}

TEST_F(ItemGeneratorTest, ImpossibleDefinitionsEndWithAClearError) {
    Random rng(5);
    ItemGenerator generator(uniques);
    // Each case names itself for the trace, holds a definition and gives a fragment that the error
    // text must contain.
    struct Case {
        const char* name;
        ItemGenerationDef def;
        const char* says;
    };
    // Starts from a weapon-only definition with goodness 0 to 10 and lets the lambda change it;
    // the generic parameter accepts any callable taking ItemGenerationDef&.
    auto base = [&](auto&& change) {
        auto def = definition({{drav::kItemTypeWeapon, 1}}, 0, 10, &rng);
        change(def);
        return def;
    };
    // Each case is impossible in a different way: a tag no base has, a forced base whose type is
    // not allowed, a base name that does not exist, a type with no bases, and a goodness no item
    // reaches.
    const Case cases[] = {
        {"tag nobody has", base([](ItemGenerationDef& d) { d.requiredTags = {crc32("Glowing in the dark")}; }),
         "carries the tags"},
        {"base of another type", base([](ItemGenerationDef& d) {
             // Long sword is a weapon while only armour is allowed, so the forced base conflicts
             // with the type list.
             d.baseItem = crc32("Long sword");
             d.itemTypes = {drav::kItemTypeArmour};
         }),
         "does not allow"},
        {"unknown base", base([](ItemGenerationDef& d) { d.baseItem = crc32("Glass slipper"); }), "no base item"},
        {"type without bases", base([](ItemGenerationDef& d) { d.itemTypes = {drav::kItemType18}; }),
         "No base item of type 18"},
        // Out of reach: the lower bound only drops by one every 100 tries.
        {"goodness out of reach", base([](ItemGenerationDef& d) { d.minGoodness = d.maxGoodness = 100000; }),
         "after 20000 tries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            generator.generate(c.def);
            // Reaching this line means generate returned an item, which fails the case; an
            // exception other than ItemGenerationError is not caught here and fails the test.
            ADD_FAILURE() << "no error";
        } catch (const drav::ItemGenerationError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST_F(ItemGeneratorTest, WithoutTypesAnyKindOfItemComes) {
    Random rng(23);
    ItemGenerator generator(uniques);
    // Empty type and weight lists mean any kind may come: 400 draws must never give an empty item
    // and must cover at least 15 types.
    auto def = definition({}, 0, 6, &rng);
    std::set<std::int32_t> types;
    for (int i = 0; i < 400; ++i) {
        const Item item = generator.generate(def);
        ASSERT_FALSE(item.empty());
        types.insert(item.type());
    }
    EXPECT_GE(types.size(), 15u);
}

TEST_F(ItemGeneratorTest, TheGoodnessSurpriseDoublesOnEveryLowRoll) {
    // A seed whose first draws are two rolls below 2 and then one of 2 or more.
    std::uint32_t seed = 0;
    // Searches seeds upward from 0, with no bound, for one whose first three drawInt24 values
    // modulo 100 are below 2, below 2, and 2 or more; this only matches goodnessSurprise if it
    // rolls the same way.
    for (;; ++seed) {
        Random probe(seed);
        const int a = probe.drawInt24() % 100, b = probe.drawInt24() % 100, c = probe.drawInt24() % 100;
        if (a < 2 && b < 2 && c >= 2) break;
    }
    Random rng(seed);
    // The expected values follow the trace: 2 × 10 + 2 = 22 after the first low roll, 2 × 22 + 2 =
    // 46 after the second, and the third roll ends it.
    EXPECT_EQ(ItemGenerator::goodnessSurprise(rng, 10), 46);  // 10 -> 22 -> 46

    // A first roll of 2 or more leaves the bound alone.
    for (seed = 0;; ++seed) {
        Random probe(seed);
        if (probe.drawInt24() % 100 >= 2) break;
    }
    Random calm(seed);
    // A first roll of 2 or more returns the bound unchanged.
    EXPECT_EQ(ItemGenerator::goodnessSurprise(calm, 10), 10);
}

TEST_F(ItemGeneratorTest, SpecialGenerators) {
    Random rng(17);
    ItemGenerator generator(uniques);
    const auto& spells = drav::SpellDatabase::instance();

    auto wands = definition({{drav::kItemTypeWand, 1}}, 0, 8, &rng);
    // Each wand must have a tag from 7 to 12, come unidentified, and have a name starting with
    // "Wand of " (rfind at position 0 is a starts-with check).
    for (int i = 0; i < 300; ++i) {
        const Item wand = generator.generate(wands);
        ASSERT_EQ(wand.type(), drav::kItemTypeWand) << describe(wand);
        EXPECT_GE(wand.tag, 7);
        EXPECT_LE(wand.tag, 12);
        EXPECT_FALSE(wand.identified);
        EXPECT_EQ(std::string(wand.name()).rfind("Wand of ", 0), 0u) << wand.name();
    }

    // Scrolls from goodness 7 hold spells of level 5 and up (the low end stops at 4).
    auto scrolls = definition({{drav::kItemTypeScroll, 1}}, 7, 7, &rng);
    int low = 0;
    for (int i = 0; i < 300; ++i) {
        const Item scroll = generator.generate(scrolls);
        // A goodness of 7 must never give an empty scroll.
        ASSERT_NE(scroll.descriptor.content, 0u) << describe(scroll);  // never empty from 3 up
        const int level = spells.find(scroll.descriptor.content).level;
        EXPECT_GE(level, 5) << describe(scroll);
        // Counts spells of level 8 or below; all 300 are expected, so goodness 7 keeps scroll
        // spells between levels 5 and 8.
        low += level <= 8;
    }
    EXPECT_EQ(low, 300);

    // From goodness 0 about one potion in 15 is empty; from 3 none is.
    auto cheap = definition({{drav::kItemTypePotion, 1}}, 0, 4, &rng);
    // The two windows overlap at goodness 3 and 4, yet the dearer one must give no empty potion at
    // all.
    auto dear = definition({{drav::kItemTypePotion, 1}}, 3, 6, &rng);
    int emptyCheap = 0, emptyDear = 0;
    for (int i = 0; i < 3000; ++i) {
        const Item a = generator.generate(cheap);
        const Item b = generator.generate(dear);
        ASSERT_EQ(a.type(), drav::kItemTypePotion);
        emptyCheap += a.descriptor.content == 0;
        emptyDear += b.descriptor.content == 0;
        if (a.descriptor.content == 0) {
            // An empty potion comes identified.
            EXPECT_TRUE(a.identified);
        }
    }
    // One in 15 is about 0.067; with tolerance 0.025 this accepts 125 to 275 empty potions out of
    // 3000.
    EXPECT_NEAR(emptyCheap / 3000.0, 1.0 / 15, 0.025);
    EXPECT_EQ(emptyDear, 0);

    // Even a window far past every level never gives the spells kept off random items.
    auto wide = definition({{drav::kItemTypeWand, 1}, {drav::kItemTypeScroll, 1}, {drav::kItemTypeBook, 1}}, 0,
                           500, &rng);
    for (int i = 0; i < 600; ++i) {
        const Item item = generator.generate(wide);
        ASSERT_FALSE(item.empty());
        // find is called even for content 0; its result is read only when the item holds a spell.
        const auto& spell = spells.find(item.descriptor.content);
        if (item.descriptor.content != 0) {
            EXPECT_LT(spell.level, 99) << describe(item);
        }
        EXPECT_EQ(std::string(item.name()).find("139"), std::string::npos) << describe(item);
    }

    auto ammunition = definition({{drav::kItemTypeArrows, 1}, {drav::kItemTypeBolts, 1}}, 0, 0, &rng);
    std::set<int> counts;
    for (int i = 0; i < 200; ++i) counts.insert(generator.generate(ammunition).descriptor.count);
    // With goodness fixed at 0, arrows and bolts come in exactly three counts, and 200 draws must
    // produce each of them.
    EXPECT_EQ(counts, (std::set<int>{20, 40, 60}));

    // A book comes identified, with a name starting with "Book of ".
    const Item book = generator.generate(definition({{drav::kItemTypeBook, 1}}, 0, 5, &rng));
    EXPECT_TRUE(book.identified);
    EXPECT_EQ(std::string(book.name()).rfind("Book of ", 0), 0u) << book.name();
}

TEST_F(ItemGeneratorTest, RandomFoodIsFoodAndNeverCursed) {
    for (int i = 0; i < 200; ++i) {
        // makeRandomFood takes no Random or definition, so these 200 draws are not tied to a seed;
        // each must be food and not cursed.
        const Item food = drav::makeRandomFood();
        ASSERT_EQ(food.type(), drav::kItemTypeFood) << describe(food);
        ASSERT_FALSE(food.descriptor.cursed);
    }
}

// Tables whose percentages make every adjective rule certain.
class AdjectiveRulesTest : public itemtest::ItemTablesTest {
protected:
    // Installs a small world: a generic base, a sword, and a ring that must have a post-attribute
    // while it disables them all. extraBase is spliced in as raw JSON after the ring entry, so it
    // must start with a comma. params is spliced inside the Params object after the Ring adjective
    // list and must hold key-value pairs with no trailing comma. There are no races and no
    // materials, one bonus entry (bonus 1), the curse-blocking pre-attribute Holy for weapons, and
    // the post-attribute "of light" for rings.
    void installWith(const std::string& params, const std::string& extraBase = "") {
        const std::string items = R"({"AdjectiveDictionary": ["Unfamiliar", "Dull"], "BaseItemData": [
            {"Name": "Odd trinket", "ItemType": "Generic", "Goodness": 0},
            {"Name": "Sword", "ItemType": "Weapon", "WeaponData": {"Type": "Sword"}, "Goodness": 0},
            {"Name": "Ring", "ItemType": "Ring", "Goodness": 0, "MustHavePostAttribute": true,
             "DisableAllPostAttributes": true, "DisableBonuses": true})" +
                                  extraBase + "]}";
        const std::string itemGen = R"({"Params": {"SupportedItemTypes": ["Weapon", "Ring"],
            "Adjectives": {"Ring": ["Dull"]}, )" + params +
                                    R"(},
            "BonusGoodness": [{"Bonus": 1, "Goodness": 1}],
            "Races": [],
            "Materials": [],
            "PreAttributes": [{"Name": "Holy", "Goodness": 0, "BlocksCurse": true, "PossibleItemTypes": ["Weapon"]}],
            "PostAttributes": [{"Name": "of light", "Goodness": 0, "PossibleItemTypes": ["Ring"]}]})";
        install(items, itemGen);
    }
    // Writes the six probabilities in the order curse, race, bonus, material, pre, post; as
    // percentages, 100 makes a rule certain and 0 rules it out.
    static std::string percentages(int curse, int race, int bonus, int material, int pre, int post) {
        return "\"CurseProbability\": " + std::to_string(curse) + ", \"HasRaceProbability\": " + std::to_string(race) +
               ", \"HasBonusProbability\": " + std::to_string(bonus) + ", \"HasMaterialProbability\": " +
               std::to_string(material) + ", \"HasPreAttributeProbability\": " + std::to_string(pre) +
               ", \"HasPostAttributeProbability\": " + std::to_string(post);
    }
    drav::GeneratedUniqueItems uniques;
};

TEST_F(AdjectiveRulesTest, CursesPostAttributesAndIdentification) {
    // No race list, no material list and no entry for bonus 0: nothing divides by zero
    // or fails, whatever the percentages say.
    installWith(percentages(100, 100, 0, 100, 100, 100));
    Random rng(1);
    ItemGenerator generator(uniques);
    for (int i = 0; i < 50; ++i) {
        // A blessing-like pre-attribute blocks every curse.
        const Item sword = generator.generate(definition({{drav::kItemTypeWeapon, 1}}, -5, 5, &rng));
        ASSERT_EQ(sword.descriptor.preAttribute, crc32("Holy"));
        ASSERT_FALSE(sword.descriptor.cursed);
        // Race and material stay 0 although their probabilities are 100, because their lists are
        // empty.
        ASSERT_EQ(sword.descriptor.race, 0u);
        ASSERT_EQ(sword.descriptor.material, 0u);
        ASSERT_FALSE(sword.identified);
        // A ring must have its post-attribute although it disables them all.
        const Item ring = generator.generate(definition({{drav::kItemTypeRing, 1}}, -5, 5, &rng));
        ASSERT_EQ(ring.descriptor.postAttribute, crc32("of light"));
        // The ring's appearance comes from its own adjective list, which holds only "Dull".
        ASSERT_EQ(ring.descriptor.appearance, crc32("Dull"));
    }

    // A curse alone leaves the item unidentified, with an appearance word (the default
    // one where its type has none).
    installWith(percentages(100, 0, 0, 0, 0, 0));
    // A temporary generator over the shared record is enough here, since the tables hold no
    // unique.
    const Item cursed = ItemGenerator(uniques).generate(definition({{drav::kItemTypeWeapon, 1}}, -5, 5, &rng));
    EXPECT_TRUE(cursed.descriptor.cursed);
    EXPECT_FALSE(cursed.identified);
    // Weapons have no adjective list in these tables, so the cursed sword gets kDefaultAppearance.
    EXPECT_EQ(cursed.descriptor.appearance, drav::kDefaultAppearance);
    // An unidentified item shows the name built without identification.
    EXPECT_EQ(cursed.displayName(), std::string(drav::ItemDatabase::instance().itemName(cursed.descriptor, false)));

    // Nothing at all: identified.
    installWith(percentages(0, 0, 0, 0, 0, 0));
    auto clean = definition({{drav::kItemTypeWeapon, 1}}, -5, 5, &rng);
    // canBeCursed is already true from definition(); with every percentage at 0, nothing is added
    // and the item comes identified.
    clean.canBeCursed = true;
    EXPECT_TRUE(ItemGenerator(uniques).generate(clean).identified);
}

TEST(ItemGenerationDefTest, ReadsTheJsonForm) {
    // In the JSON form MaxGoodness 9.7 reads as 9, and the unknown type "Spoon" reads as type 0
    // while its weight is kept. Missing keys take defaults: CanBeUnique true, ForceUnique false,
    // no rng and no forced base.
    const auto def = ItemGenerationDef::fromJson(drav::parseJson(R"({
        "CanBeCursed": false, "MinGoodness": 2, "MaxGoodness": 9.7,
        "ItemTypes": [{"ItemType": "Weapon", "Rarity": 3}, {"ItemType": "Spoon", "Rarity": 0.5}],
        "RequiredTags": ["Pointed"], "DiscardMaterials": ["Iron", "Bronze"], "ForceRace": "Elven"})"));
    EXPECT_FALSE(def.canBeCursed);
    EXPECT_TRUE(def.canBeUnique);
    EXPECT_FALSE(def.forceUnique);
    EXPECT_EQ(def.minGoodness, 2);
    EXPECT_EQ(def.maxGoodness, 9);
    EXPECT_EQ(def.itemTypes, (std::vector<std::int32_t>{drav::kItemTypeWeapon, 0}));
    EXPECT_EQ(def.itemTypeWeights, (std::vector<double>{3.0, 0.5}));
    EXPECT_EQ(def.requiredTags, (std::set<std::uint32_t>{crc32("Pointed")}));
    EXPECT_EQ(def.discardMaterials, (std::set<std::uint32_t>{crc32("Iron"), crc32("Bronze")}));
    EXPECT_EQ(def.forceRace, crc32("Elven"));
    EXPECT_EQ(def.rng, nullptr);
    EXPECT_EQ(def.baseItem, 0u);

    // Each bad text must throw a std::runtime_error that names the problem and also carries the
    // context given as the second argument, so the message points to the config entry; the map
    // sorts the cases by text, which does not matter here.
    const std::map<std::string, std::string> bad = {
        {R"({"MinGoodness": 0, "MaxGoodness": 1})", "\"CanBeCursed\": is required"},
        {R"({"CanBeCursed": 1, "MinGoodness": 0, "MaxGoodness": 1})", "\"CanBeCursed\": must be true or false"},
        {R"({"CanBeCursed": true, "MinGoodness": "low", "MaxGoodness": 1})", "\"MinGoodness\": must be a whole number"},
        {R"({"CanBeCursed": true, "MinGoodness": 0, "MaxGoodness": 1e12})", "\"MaxGoodness\": is out of range"},
        {R"({"CanBeCursed": true, "MinGoodness": 0, "MaxGoodness": 1, "ItemTypes": [{"ItemType": "Ring"}]})",
         "\"Rarity\": is required"},
        {R"({"CanBeCursed": true, "MinGoodness": 0, "MaxGoodness": 1, "RequiredTags": "Pointed"})",
         "\"RequiredTags\": must be an array"},
        {R"([1, 2])", "must be a JSON object"},
    };
    for (const auto& [text, message] : bad) {
        try {
            ItemGenerationDef::fromJson(drav::parseJson(text), "Configs/Shops.json: \"Smithy\"");
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("Configs/Shops.json"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
