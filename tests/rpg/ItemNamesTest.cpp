// Item texts to descriptors and back: the sample tables, the parser's rules and
// errors, and the shape of built names.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "ItemTestSupport.h"
#include "rpg/Item.h"
#include "rpg/RpgIds.h"

namespace {

using drav::crc32;
using drav::crc32OfString;
using drav::ItemDescriptor;

// A small world whose names are chosen to test the parser: names that are one word of
// another, names full of characters that mean something in a regular expression, an
// unidentified name of its own, and a post-attribute that is also a spell's phrase.
const char* const kMiniItems = R"json({
  "AdjectiveDictionary": ["Unfamiliar", "Murky", "Blue", "Bent", "sword"],
  "BaseItemData": [
    {"Name": "Odd trinket", "ItemType": "Generic", "Goodness": 0},
    {"Name": "Potion", "ItemType": "Potion", "Goodness": 0, "NeedsIdentification": true},
    {"Name": "Scroll", "ItemType": "Scroll", "Goodness": 0},
    {"Name": "Book", "ItemType": "Book", "Goodness": 0},
    {"Name": "Wand", "ItemType": "Wand", "Goodness": 0, "UnidentifiedName": "stick"},
    {"Name": "Sword", "ItemType": "Weapon", "Goodness": 0, "WeaponData": {"Type": "Sword", "Damage": 5}},
    {"Inherit": "Sword", "Name": "Long sword"},
    {"Name": "Arrows", "ItemType": "Arrows", "Goodness": 0, "Bitmask": ["Countable"], "Weight": 0.1},
    {"Name": "Flask (sealed)", "ItemType": "Generic", "Goodness": 0},
    {"Name": "Orb.of.light", "ItemType": "Generic", "Goodness": 0},
    {"Name": "[Broken] idol", "ItemType": "Idol", "Goodness": 0},
    {"Name": "Rune+stone?", "ItemType": "Gem", "Goodness": 0},
    {"Name": "Unique tonic", "ItemType": "Potion", "Goodness": 0, "Unique": true},
    {"Name": "Heap of belongings lIOILJlb", "ItemType": "Generic", "Goodness": 0}
  ]})json";

// Gives potions the appearances Murky and Blue and wands Bent, bonuses 0 and 2, one race, one
// material, one pre-attribute and three post-attributes; two of these, "of light" and "of flames",
// share their words with spell phrases that the spell tests rely on.
const char* const kMiniItemGen = R"json({
  "Params": {"SupportedItemTypes": ["Weapon", "Potion", "Arrows"],
             "Adjectives": {"Potion": ["Murky", "Blue"], "Wand": ["Bent"]},
             "CurseProbability": 5, "HasRaceProbability": 5, "HasBonusProbability": 5,
             "HasMaterialProbability": 5, "HasPreAttributeProbability": 5, "HasPostAttributeProbability": 5},
  "BonusGoodness": [{"Bonus": 0, "Goodness": 0}, {"Bonus": 2, "Goodness": 6}],
  "Races": [{"Name": "Elven", "Goodness": 2}],
  "Materials": [{"Name": "Iron", "Goodness": 0}],
  "PreAttributes": [{"Name": "Sharp", "Goodness": 1}],
  "PostAttributes": [{"Name": "of speed", "Goodness": 3}, {"Name": "of light", "Goodness": 3},
                     {"Name": "of flames", "Goodness": 3}]
})json";

// Has no setup of its own; each test installs the tables it needs and uses the database returned.
class ItemNamesTest : public itemtest::ItemTablesTest {};

// A descriptor with only base and type set; every other field keeps its default.
ItemDescriptor descriptorOf(const char* base, std::int32_t type) {
    ItemDescriptor d;
    d.baseId = crc32(base);
    d.type = type;
    return d;
}

// Every descriptor the sample tables allow (each adjective alone, bonuses, curse,
// counts, spells, and all adjectives at once) must give names that read back as the
// same descriptor, and the names of what they read back as must be the same texts.
TEST_F(ItemNamesTest, SampleTableNamesReadBackAsTheSameItem) {
    const auto& db = installSample();
    std::vector<std::string> mismatches;
    std::size_t checked = 0;

    // Parses the identified name back with that name as both texts and expects the same descriptor
    // with kDefaultAppearance, then checks that the parsed descriptor builds the same name again.
    // For each appearance word it builds the unidentified name, constructs an Item from both
    // texts, and checks that the descriptor with its appearance, the full name and the visible
    // text all survive and that the item is unidentified. Failures are collected, not asserted, so
    // one run reports many.
    auto verify = [&](ItemDescriptor d, const std::vector<std::string>& words) {
        const std::string full = db.itemName(d, true);
        ItemDescriptor expected = d;
        expected.appearance = drav::kDefaultAppearance;
        try {
            const ItemDescriptor got = db.parseTexts(full, full, true, 0);
            if (got != expected || full != db.itemName(got, true))
                mismatches.push_back(full + " -> " + drav::describeDescriptor(got) + " expected " +
                                     drav::describeDescriptor(expected));
        } catch (const std::exception& e) {
            mismatches.push_back(full + " -> " + e.what());
        }
        for (const auto& w : words) {
            // d is a by-value copy, so setting its appearance does not change the caller's
            // variant.
            d.appearance = crc32OfString(w);
            const std::string visible = db.itemName(d, false);
            drav::Item item(full, visible, 0);
            ++checked;
            if (item.descriptor != d || item.name() != full || visible != item.unidentifiedName || item.identified)
                mismatches.push_back(full + " / " + visible + " -> " + drav::describeDescriptor(item.descriptor) +
                                     " named " + item.name());
        }
    };

    for (const auto& b : db.baseItems()) {
        const std::uint32_t baseId = crc32OfString(b.Name);
        // The generic placeholder base is skipped.
        if (baseId == drav::kGenericPlaceholderBase) continue;
        ItemDescriptor plain;
        plain.baseId = baseId;
        plain.type = b.ItemType;
        // Types with no adjective list of their own are tried with the default appearance text
        // only.
        std::vector<std::string> words{drav::kDefaultAppearanceText};
        auto typeWords = db.adjectivesByType().find(b.ItemType);
        if (typeWords != db.adjectivesByType().end() && !typeWords->second.empty()) words = typeWords->second;

        std::vector<ItemDescriptor> variants{plain};
        ItemDescriptor all = plain;
        // Each variant sets one adjective on a copy of plain and applies the same change to `all`;
        // later changes to a field overwrite earlier ones, so `all` ends with the last race,
        // material and attribute that fit.
        auto add = [&](auto change) {
            ItemDescriptor d = plain;
            change(d);
            change(all);
            variants.push_back(d);
        };
        auto fits = [&](const std::set<std::int32_t>& types) { return types.count(b.ItemType) != 0; };
        // Countable bases are tried at counts 0, 1, 20 and 350.
        if (b.countable())
            for (int count : {0, 1, 20, 350}) add([&](ItemDescriptor& d) { d.count = count; });
        if (!b.DisableBonuses)
            for (const auto& entry : db.bonusGoodness())
                if (entry.first != 0) add([&](ItemDescriptor& d) { d.bonus = static_cast<std::int16_t>(entry.first); });
        if (!b.CanNotBeCursed) add([](ItemDescriptor& d) { d.cursed = 1; });
        if (!b.DisableAllRaces)
            for (const auto& r : db.races()) add([&](ItemDescriptor& d) { d.race = crc32OfString(r.Name); });
        if (!b.DisableAllMaterials)
            for (const auto& m : db.materials())
                if (fits(m.PossibleItemTypes) && !b.RejectedMaterials.count(crc32OfString(m.Name)))
                    add([&](ItemDescriptor& d) { d.material = crc32OfString(m.Name); });
        if (!b.DisableAllPreAttributes)
            for (const auto& p : db.preAttributes())
                if (fits(p.PossibleItemTypes)) add([&](ItemDescriptor& d) { d.preAttribute = crc32OfString(p.Name); });
        if (!b.DisableAllPostAttributes)
            for (const auto& p : db.postAttributes())
                if (fits(p.PossibleItemTypes) && std::includes(b.Tags.begin(), b.Tags.end(),
                                                               p.RequiredBaseItemTags.begin(),
                                                               p.RequiredBaseItemTags.end()))
                    add([&](ItemDescriptor& d) { d.postAttribute = crc32OfString(p.Name); });
        variants.push_back(all);
        const bool holdsSpell = b.ItemType == drav::kItemTypePotion || b.ItemType == drav::kItemTypeScroll ||
                                b.ItemType == drav::kItemTypeBook || b.ItemType == drav::kItemTypeWand;
        // Spell holders get one extra variant per spell with nothing else set; unique bases get
        // none.
        if (holdsSpell && !b.Unique) {
            for (const auto& spell : db.spells()) {
                ItemDescriptor d = plain;
                d.content = spell.id;
                variants.push_back(d);
            }
        }
        for (const auto& d : variants) verify(d, words);
    }

    // More than ten checked unidentified names per base on average guards against loops that end
    // up checking almost nothing.
    EXPECT_GT(checked, db.baseItems().size() * 10);
    // Only the first 20 mismatches are reported, to keep the output readable.
    if (mismatches.size() > 20) mismatches.resize(20);
    for (const auto& m : mismatches) ADD_FAILURE() << m;
    // The content check walks the same names and agrees.
    for (const auto& f : db.checkContent()) ADD_FAILURE() << f.text();
}

// A null base means the text must fail to parse with the message below.
struct ParseCase {
    const char* text;
    const char* base;  // nullptr: "Could not detect base item type."
};

TEST_F(ItemNamesTest, BaseIsTheLongestNameAtTheEndOrBeforeOf) {
    const auto& db = install(kMiniItems, kMiniItemGen);
    // The base is the longest base name that ends the text or is followed by " of ", matched
    // without regard to case and as literal text, so brackets, dots, plus and question marks in a
    // name are plain characters.
    const ParseCase cases[] = {
        {"Long sword", "Long sword"},            // "Sword" matches too; the longer name wins
        {"Sword", "Sword"},
        {"long sword of speed", "Long sword"},  // followed by " of "
        {"Sword thing", nullptr},               // followed by something else
        {"Swordfish", nullptr},
        {"a wand", "Wand"},
        {"Flask (sealed)", "Flask (sealed)"},   // names are matched as written, never as patterns
        {"Flask sealed", nullptr},
        {"Orb.of.light", "Orb.of.light"},
        {"Orbxofxlight", nullptr},
        {"[Broken] idol", "[Broken] idol"},
        {"B idol", nullptr},
        {"Rune+stone?", "Rune+stone?"},
        {"Runestone", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.base) {
            EXPECT_EQ(db.parseTexts(c.text, c.text, true, 0).baseId, crc32(c.base));
        } else {
            try {
                db.parseTexts(c.text, c.text, true, 0);
                ADD_FAILURE() << "parsed";
            } catch (const std::runtime_error& e) {
                // The message must match exactly, not just contain the text.
                EXPECT_STREQ(e.what(), "Could not detect base item type.");
            }
        }
    }
}

TEST_F(ItemNamesTest, CountBonusCurseAndAdjectivesAreReadFromTheirPlaces) {
    const auto& db = install(kMiniItems, kMiniItemGen);
    struct Case {
        const char* text;
        int count, bonus, cursed;
        const char *race, *material, *pre, *post;
    };
    // A leading signed number is read both as the count and as the bonus: "-3 arrows" gives -3 for
    // both. Non-countable swords report count 1. "Sword-1" fails because its base name is neither
    // at the end nor followed by " of ". A bonus of +99999 is held at 32767, the largest 16-bit
    // value.
    const Case cases[] = {
        {"20 -1 arrows", 20, -1, 0, nullptr, nullptr, nullptr, nullptr},
        {"Arrows", 0, 0, 0, nullptr, nullptr, nullptr, nullptr},  // the bare name is a count of 0
        {"-3 arrows", -3, -3, 0, nullptr, nullptr, nullptr, nullptr},
        {"+2 Cursed sword", 1, 2, 1, nullptr, nullptr, nullptr, nullptr},
        {"Sword-1", 1, 0, 0, nullptr, nullptr, nullptr, nullptr},  // no base at the end: see below
        {"Elven iron sword", 1, 0, 0, "Elven", "Iron", nullptr, nullptr},
        {"Sharp elven sword of speed", 1, 0, 0, "Elven", nullptr, "Sharp", "of speed"},
        // A material counts before the base name or anywhere after it.
        {"Sword of iron of speed", 1, 0, 0, nullptr, "Iron", nullptr, "of speed"},
        {"Cursed x+99999 sword", 1, 32767, 1, nullptr, nullptr, nullptr, nullptr},  // clamped, not overflowed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ItemDescriptor d;
        try {
            d = db.parseTexts(c.text, c.text, true, 0);
        } catch (const std::runtime_error& e) {
            // Only "Sword-1" is expected to throw; any other case reaching here fails this check.
            EXPECT_STREQ(c.text, "Sword-1");  // only this one names no base
            EXPECT_STREQ(e.what(), "Could not detect base item type.");
            continue;
        }
        EXPECT_EQ(d.count, c.count);
        EXPECT_EQ(d.bonus, c.bonus);
        EXPECT_EQ(d.cursed, c.cursed);
        EXPECT_EQ(d.race, c.race ? crc32(c.race) : 0u);
        EXPECT_EQ(d.material, c.material ? crc32(c.material) : 0u);
        EXPECT_EQ(d.preAttribute, c.pre ? crc32(c.pre) : 0u);
        EXPECT_EQ(d.postAttribute, c.post ? crc32(c.post) : 0u);
    }
    // A minus sign and a digit anywhere give a bonus, even inside a word.
    EXPECT_EQ(db.parseTexts("Long sword x-1y sword", "Long sword x-1y sword", true, 0).bonus, -1);
}

TEST_F(ItemNamesTest, SpellsAreReadFromTheEndAndBeatAPostAttributeOfTheSameWords) {
    const auto& db = install(kMiniItems, kMiniItemGen);
    auto potion = db.parseTexts("Potion of fire dart", "Potion of fire dart", true, 0);
    EXPECT_EQ(potion.content, crc32("Fire Dart"));
    // "of light" is both a post-attribute and the phrase of the spell Light.
    auto light = db.parseTexts("Potion of light", "Potion of light", true, 0);
    EXPECT_EQ(light.content, crc32("Light"));
    EXPECT_EQ(light.postAttribute, 0u);
    EXPECT_EQ(db.parseTexts("Scroll of finger of death", "Scroll of finger of death", true, 0).content,
              crc32("Finger Of Death"));
    // The longest phrase wins, in whatever order the table holds the two spells.
    auto spell = [](const char* name) {
        return drav::ItemSpell{crc32(name), name, drav::lowerText(std::string("of ") + name), 2, 1.0f};
    };
    const std::vector<drav::ItemSpell> deathFirst = {spell("Death"), spell("Finger Of Death")};
    const std::vector<drav::ItemSpell> fingerFirst = {spell("Finger Of Death"), spell("Death")};
    // Both orders give Finger Of Death for the longer phrase, so the result does not depend on
    // table order; the shorter phrase alone still finds Death.
    EXPECT_EQ(drav::spellFromText(deathFirst, "scroll of finger of death"), crc32("Finger Of Death"));
    EXPECT_EQ(drav::spellFromText(fingerFirst, "scroll of finger of death"), crc32("Finger Of Death"));
    EXPECT_EQ(drav::spellFromText(deathFirst, "scroll of death"), crc32("Death"));
    // A post-attribute that is the end of the spell's phrase belongs to the spell.
    auto sea = db.parseTexts("Wand of sea of flames", "Wand of sea of flames", true, 0);
    EXPECT_EQ(sea.content, crc32("Sea Of Flames"));
    EXPECT_EQ(sea.postAttribute, 0u);
    // Only potions, scrolls, books and wands hold spells.
    auto sword = db.parseTexts("Sword of light", "Sword of light", true, 0);
    EXPECT_EQ(sword.content, 0u);
    EXPECT_EQ(sword.postAttribute, crc32("of light"));
    // A hyphen inside a phrase is matched as written; a phrase no spell has gives 0.
    EXPECT_EQ(drav::spellFromText(db.spells(), "wand of self-teleportation"), crc32("Self-Teleportation"));
    EXPECT_EQ(drav::spellFromText(db.spells(), "wand of nothing"), 0u);
}

TEST_F(ItemNamesTest, UnidentifiedTextsGiveTheAppearanceOrTheirError) {
    const auto& db = install(kMiniItems, kMiniItemGen);
    // The word before the base in the visible text is the appearance; for the wand, its
    // unidentified name "stick" takes the place of the base name.
    auto d = db.parseTexts("Potion of fire dart", "Murky potion", false, 0);
    EXPECT_EQ(d.appearance, crc32("Murky"));
    EXPECT_EQ(db.parseTexts("Wand of fire dart", "Bent stick", false, 0).appearance, crc32("Bent"));

    struct Case {
        const char *full, *visible, *message;
    };
    // A visible text without the base name fails with both texts joined by a comma, and a word
    // missing from the dictionary is reported by name.
    const Case errors[] = {
        {"Potion of fire dart", "Murky flask", "Failed to convert Potion of fire dart,Murky flask"},
        {"Potion of fire dart", "Green potion", "Unrecognized adjective: Green"},
        // A visible text that starts with the base name is taken whole as the word.
        {"Potion of fire dart", "potion", "Unrecognized adjective: potion"},
    };
    for (const auto& c : errors) {
        try {
            db.parseTexts(c.full, c.visible, false, 0);
            ADD_FAILURE() << c.visible;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // ...unless the dictionary holds it.
    EXPECT_EQ(db.parseTexts("Sword", "sword", false, 0).appearance, crc32("sword"));
}

TEST_F(ItemNamesTest, NamesFollowTheirShape) {
    const auto& db = install(kMiniItems, kMiniItemGen);
    struct Case {
        ItemDescriptor d;
        bool identified;
        const char* name;
    };
    // Returns a copy of d after the change, so the shared descriptors above stay unchanged.
    auto with = [](ItemDescriptor d, auto change) {
        change(d);
        return d;
    };
    const ItemDescriptor arrows = descriptorOf("Arrows", drav::kItemTypeArrows);
    const ItemDescriptor sword = descriptorOf("Sword", drav::kItemTypeWeapon);
    const ItemDescriptor potion = descriptorOf("Potion", drav::kItemTypePotion);
    const ItemDescriptor wand = descriptorOf("Wand", drav::kItemTypeWand);
    // Names put the count first, then a signed bonus, then a capitalised "Cursed" before the base;
    // potions without content read "Empty", and an unidentified name is the appearance word
    // followed by the base or its unidentified name. The Heap of belongings base and kNoBase both
    // give empty text.
    const Case cases[] = {
        {with(arrows, [](auto& d) { d.count = 20; d.bonus = -1; }), true, "20 -1 arrows"},
        {with(sword, [](auto& d) { d.bonus = 2; d.cursed = 1; }), true, "+2 Cursed sword"},
        {with(sword, [](auto& d) { d.race = crc32("Elven"); d.postAttribute = crc32("of speed"); }), true,
         "Elven sword of speed"},
        {with(sword, [](auto& d) { d.postAttribute = crc32("of speed"); }), true, "Sword of speed"},
        {potion, true, "Empty potion"},
        {with(potion, [](auto& d) { d.cursed = 1; }), true, "Empty cursed potion"},
        {with(potion, [](auto& d) { d.content = crc32("Fire Dart"); }), true, "Potion of fire dart"},
        {wand, true, "Wand"},  // a wand is never "Empty"
        {descriptorOf("Unique tonic", drav::kItemTypePotion), true, "Unique tonic"},
        {with(potion, [](auto& d) { d.appearance = crc32("Blue"); }), false, "Blue potion"},
        {with(wand, [](auto& d) { d.appearance = crc32("Bent"); }), false, "Bent stick"},
        // An appearance the dictionary does not know leaves the name starting with a blank.
        {with(potion, [](auto& d) { d.appearance = 12345u; }), false, " potion"},
        {descriptorOf("Heap of belongings lIOILJlb", drav::kItemTypeGeneric), true, ""},
        {with(sword, [](auto& d) { d.baseId = ItemDescriptor::kNoBase; }), true, ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(db.itemName(c.d, c.identified), c.name);
    // A name is built once and shared.
    EXPECT_EQ(db.itemName(potion, true), db.itemName(potion, true));
}

// Only the first word is read as an integer; no leading number gives 0, and a value too large for
// 32 bits is held at 2147483647.
TEST_F(ItemNamesTest, CountFromTextReadsTheFirstWord) {
    EXPECT_EQ(drav::countFromText("20 arrows"), 20);
    EXPECT_EQ(drav::countFromText("-4 bolts"), -4);
    EXPECT_EQ(drav::countFromText("arrows"), 0);
    EXPECT_EQ(drav::countFromText("Long arrows"), 0);
    EXPECT_EQ(drav::countFromText(""), 0);
    EXPECT_EQ(drav::countFromText("99999999999 coins"), 2147483647);
}

// Items are built from texts on several loader threads at once.
TEST_F(ItemNamesTest, ParsingAndNamingFromSeveralThreadsAgree) {
    const auto& db = installSample();
    const std::vector<std::string> texts = {"Long sword", "+2 Elven steel long sword of fire mastery",
                                            "Potion of fire dart", "20 arrows", "Cursed rusty helm", "Book of light",
                                            "Nonsense"};
    std::vector<std::vector<std::string>> results(4);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t) {
        threads.emplace_back([&, t] {
            while (!go) std::this_thread::yield();
            for (int round = 0; round < 50; ++round) {
                for (const auto& text : texts) {
                    drav::Item item(text);
                    if (round == 0) results[t].push_back(item.name());
                }
            }
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    for (const auto& r : results) EXPECT_EQ(r, results[0]);
    EXPECT_EQ(results[0][0], "Long sword");
    EXPECT_EQ(results[0][1], "+2 Elven steel long sword of fire mastery");
    // "Nonsense" has no base, so the Item built from it takes kFallbackItemName instead of
    // throwing.
    EXPECT_EQ(results[0].back(), drav::kFallbackItemName);
    (void)db;
}

}  // namespace
