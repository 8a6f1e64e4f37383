// The text shown when the player examines an item, checked whole against texts a
// person has read, for items of the sample world and a few made for the edge cases.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "ItemTestSupport.h"
#include "core/Config.h"
#include "core/JsonRead.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Item.h"
#include "rpg/ItemDescription.h"
#include "rpg/ItemType.h"
#include "spells/SpellDatabase.h"

namespace {

using drav::Item;

// Bases the sample world has no need of: exact weights and resistances.
const char* kExtraBases = R"([
  {"Name": "Test pebble 0.6", "ItemType": "Generic", "Weight": 0.6, "Price": 1, "Goodness": 0},
  {"Name": "Test pebble 1.0", "ItemType": "Generic", "Weight": 1.0, "Price": 1, "Goodness": 0},
  {"Name": "Test pebble 1.4", "ItemType": "Generic", "Weight": 1.4, "Price": 1, "Goodness": 0},
  {"Name": "Test pebble 2.5", "ItemType": "Generic", "Weight": 2.5, "Price": 1, "Goodness": 0},
  {"Name": "Warding charm", "ItemType": "Jewelry", "Weight": 0.1, "Price": 10, "Goodness": 0,
   "ResistBonus": {"All": 10}},
  {"Name": "Hexed charm", "ItemType": "Jewelry", "Weight": 0.1, "Price": 10, "Goodness": 0,
   "ResistBonus": {"All": -5}},
  {"Name": "Ember charm", "ItemType": "Jewelry", "Weight": 0.1, "Price": 10, "Goodness": 0,
   "ResistBonus": {"Fire": 10, "Cold": -5}},
  {"Name": "Test letter", "ItemType": "Generic", "Weight": 0, "Price": 0, "Goodness": 0,
   "Description": "TEST_LETTER_TEXT"}
])";

// SetUp appends the extra bases to the sample tables, installs the sample string table and turns
// experimental combat off. TearDown clears the string table and the flag again, because both are
// process-wide and would otherwise carry into other tests.
class ItemDescriptionTest : public itemtest::ItemTablesTest {
protected:
    void SetUp() override {
        ItemTablesTest::SetUp();
        auto items = drav::parseJson(itemtest::sampleItemsJson());
        for (const auto& base : drav::parseJson(kExtraBases)) items["BaseItemData"].push_back(base);
        install(items.dump(), itemtest::sampleItemGenJson());
        installStrings(nlohmann::json::array());
        drav::config().experimentalCombatMechanics = false;
    }
    void TearDown() override {
        drav::setStringTable(nullptr);
        drav::config().experimentalCombatMechanics = false;
        ItemTablesTest::TearDown();
    }
    // The sample world's texts with some added or replaced.
    void installStrings(const nlohmann::json& extra) {
        // Reads Strings.json from the source tree and appends the extra entries. A new StringTable
        // built from the result replaces the installed one.
        auto strings = drav::parseJson(itemtest::readSourceFile("content/Configs/Strings.json"));
        for (const auto& e : extra) strings.push_back(e);
        drav::setStringTable(std::make_unique<drav::StringTable>(strings.dump(), "Strings.json"));
    }
    // Each helper takes the item by value and returns a changed copy, so the case lambdas can
    // build an item in one expression.
    static Item unidentified(Item item) {
        item.identified = false;
        return item;
    }
    static Item withStatus(Item item, std::initializer_list<int> bits) {
        for (int bit : bits) item.setStatus(bit, true);
        return item;
    }
    // For wands and sceptres, tag is the charge count the description shows.
    static Item withTag(Item item, std::int16_t tag) {
        item.tag = tag;
        return item;
    }
};

// One expected description: a label for the trace, a factory called fresh for each case, and the
// exact full text.
struct Golden {
    const char* what;
    std::function<Item()> make;
    std::string expected;
};

// Each text is compared whole, including blank lines and whether it ends with a newline.
// Unidentified items show an adjective-prefixed name and no Value line, and the endless sceptre
// shows Infinite whatever its tag holds.
TEST_F(ItemDescriptionTest, SampleItemsReadAsWritten) {
    const Golden cases[] = {
        {"an unidentified sword: no value, no knockback, no armour lines",
         [] { return unidentified(Item("Broadsword")); },
         "Unfamiliar broadsword\n"
         "Weight:  5 pounds\n"
         "\n"
         "Type:  Sword\n"
         "Melee damage:  9\n"
         "You need to identify this item.\n"},
        {"an identified sword with knockback and its own words",
         [] { return Item("Broadsword"); },
         "Broadsword\n"
         "Weight:  5 pounds\n"
         "Value:  75 gold pieces\n"
         "\n"
         "Type:  Sword\n"
         "Melee damage:  9\n"
         "Its heavy blows knock the foe back.\n"
         "A straight blade as long as an arm, the weapon of knights and captains.\n"
         "\n"},
        {"a cloak with armour class and defensive bonus 0 still shows both",
         [] { return Item("Shawl"); },
         "Shawl\n"
         "Weight:  Less than 1 pound\n"
         "Value:  4 gold pieces\n"
         "\n"
         "AC:  +0\n"
         "DB:  +0\n"
         "A knitted shawl. It keeps off the chill, not the blows.\n"
         "\n"},
        {"a ranged weapon",
         [] { return Item("Short bow"); },
         "Short bow\n"
         "Weight:  2 pounds\n"
         "Value:  35 gold pieces\n"
         "\n"
         "Type:  Bow\n"
         "Ranged damage:  5\n"
         "Range:  8\n"
         "Requires two hands.\n"
         "A bow of yew, light enough to shoot from horseback.\n"
         "\n"},
        {"a throwing weapon",
         [] { return Item("Spear"); },
         "Spear\n"
         "Weight:  5 pounds\n"
         "Value:  30 gold pieces\n"
         "\n"
         "Type:  Polearm\n"
         "Melee damage:  7\n"
         "Throw damage:  7\n"
         "Throw range:  5\n"
         "Its heavy blows knock the foe back.\n"},
        {"a wand with three charges",
         [] { return withTag(Item("Wand of heal minor wounds"), 3); },
         "Wand of heal minor wounds\n"
         "Weight:  Less than 1 pound\n"
         "Value:  80 gold pieces\n"
         "\n"
         "Charges: 3\n"
         "Heals a small amount of damage.\n"
         "A slender rod that holds a spell; each use spends one charge.\n"
         "\n"},
        {"an endless wand",
         [] { return withTag(Item("Sceptre of heal minor wounds"), 3); },
         "Sceptre of heal minor wounds\n"
         "Weight:  2 pounds\n"
         "Value:  400 gold pieces\n"
         "\n"
         "Charges: Infinite\n"
         "Heals a small amount of damage.\n"
         "A sceptre that never runs dry.\n"
         "\n"},
        {"a broken sword, enchanted with fire",
         [] { return withStatus(Item("Long sword"), {drav::kStatusBroken, drav::kStatusFireWeapon}); },
         "Long sword\n"
         "Weight:  4 pounds\n"
         "Value:  60 gold pieces\n"
         "\n"
         "Type:  Sword\n"
         "Melee damage:  3\n"
         "Extra fire damage 10-20.\n"
         "Broken.\n"
         "A straight blade as long as an arm, the weapon of knights and captains.\n"
         "\n"
         "Enchanted with: Fire Weapon\n"
         "\n"
         "It is broken and of little use.\n"
         "A smith can mend it."},
        {"a book",
         [] { return Item("Book of heal minor wounds"); },
         "Book of heal minor wounds\n"
         "Weight:  2 pounds\n"
         "Value:  300 gold pieces\n"
         "\n"
         "Spell type: Prayer\n"
         "Difficulty: Very Easy\n"
         "\n"
         "Heals a small amount of damage.\n"
         "A thick volume of careful notes. Whoever studies it may learn the spell it teaches.\n"
         "\n"},
        {"an identified potion",
         [] {
             // identified is set explicitly so the case checks the identified form of the name and
             // text.
             Item potion = Item::makePotion(drav::crc32("Heal Minor Wounds"), 0);
             potion.identified = true;
             return potion;
         },
         "Potion of heal minor wounds\n"
         "Weight:  Less than 1 pound\n"
         "Value:  125 gold pieces\n"
         "\n"
         "Heals a small amount of damage.\n"
         "A stoppered flask.\n"
         "\n"},
        {"an amulet of random bonuses",
         [] { return Item("Heartwood amulet"); },
         "Heartwood amulet\n"
         "Weight:  Less than 1 pound\n"
         "Value:  800 gold pieces\n"
         "\n"
         "Moves per turn: +1\n"
         "Strength: +2\n"
         "Charisma: +2\n"
         "Sight radius: +1\n"
         "Mana: +8\n"
         "Hit points: +10\n"
         "Hit points: +50%\n"},
        {"lockpicks show their skill bonus",
         [] { return Item("Thieves' tools"); },
         "Thieves' tools\n"
         "Weight:  1 pounds\n"
         "Value:  120 gold pieces\n"
         "\n"
         "Lockpicks: +15\n"
         "A roll of thin steel hooks. In skilled hands no common lock holds for long.\n"
         "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Trailing newlines differ per case, for example none after the broken sword's mending
        // text, so any change in line breaks fails the comparison.
        EXPECT_EQ(c.make().describe(), c.expected);
    }
}

// Whole pounds are rounded from the weight. 0.6 is shown as "Less than 1 pound", 1.0 and 1.4 as 1,
// and 2.5 as 3, and the word stays "pounds" even for 1.
TEST_F(ItemDescriptionTest, WeightIsRoundedToWholePounds) {
    const std::pair<const char*, const char*> cases[] = {
        {"Test pebble 0.6", "Weight:  Less than 1 pound\n"},
        {"Test pebble 1.0", "Weight:  1 pounds\n"},
        {"Test pebble 1.4", "Weight:  1 pounds\n"},
        {"Test pebble 2.5", "Weight:  3 pounds\n"},
    };
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        // These pebbles have no description, so the text ends with the price line and a blank
        // line; a price of 1 is written "gold piece".
        EXPECT_EQ(Item(name).describe(), std::string(name) + "\n" + line + "Value:  1 gold piece\n\n");
    }
}

TEST_F(ItemDescriptionTest, ResistancesShowAllInOneLineOnlyWhenEqual) {
    const std::pair<const char*, const char*> cases[] = {
        {"Warding charm", "Resist all: +10%\n"},
        {"Hexed charm", "Resist all: -5%\n"},
        {"Ember charm", "Resist fire: +10%\n"},
    };
    for (const auto& [name, line] : cases) {
        SCOPED_TRACE(name);
        // The head check confirms the name, weight and value lines. Everything after the first
        // blank line must then be exactly the one resistance line.
        const std::string text = Item(name).describe();
        const std::string head = std::string(name) + "\nWeight:  Less than 1 pound\nValue:  ";
        ASSERT_EQ(text.substr(0, head.size()), head);
        EXPECT_EQ(text.substr(text.find("\n\n") + 2), line);
    }
}

TEST_F(ItemDescriptionTest, AdjectivesAddTheirLines) {
    const std::pair<const char*, const char*> cases[] = {
        {"Jade ring of damage", "Damage: +5\n"},
        {"Gold ring of withering", "Carrier's all skills are strongly reduced.\n"},
        {"Pendant of steadiness", "Carrier can not be stunned.\n"},
        {"Pendant of the eel", "Carrier can breath in water.\n"},
        {"Gold ring of vanishing", "Carrier becomes invisible.\n"},
        {"Pendant of health", "Hit points: +10\n"},
        {"Pendant of mana jlMHjmIC", "Mana: +10\n"},
        {"Pendant of protection", "Resist all: +5%\n"},
        {"Blessed pendant", "Blessed: no curse can take hold of it, and its defensive bonus never falls below zero.\n"},
        {"Flaming silver short sword of paralysis hjilHONN",
         "Double damage against the undead.\nExtra fire damage 10-20.\n40% chance to paralyse target.\n"},
        {"Flensing knife", "Causes great bleeding.\nA hooked blade with teeth, made for stripping hides.\n\n"},
        {"Maul", "Requires two hands.\n"},
        {"Brand of the hearth", "Bursts into flame on a hit: 45-69 fire damage.\n"},
        {"Ember staff", "Damage of fire spells: +50%\n"},
    };
    // Only a substring is checked, so other lines of each item may change freely without failing
    // these cases.
    for (const auto& [name, lines] : cases) {
        SCOPED_TRACE(name);
        const std::string text = Item(name).describe();
        EXPECT_NE(text.find(lines), std::string::npos) << text;
    }
}

TEST_F(ItemDescriptionTest, TheExperimentalCombatRulesShowQuicknessInstead) {
    // With the experimental rules on, the amulet's first bonus line after the blank line becomes
    // Quickness +30 instead of Moves per turn.
    drav::config().experimentalCombatMechanics = true;
    const std::string text = Item("Heartwood amulet").describe();
    EXPECT_NE(text.find("\n\nQuickness: +30\nStrength: +2\n"), std::string::npos) << text;
}

TEST_F(ItemDescriptionTest, TextsFromTheStringTableBreakAtBarsAndAreNeverFormatsThatReadPastTheirValue) {
    // The overrides give the letter a bar in its text, give the sight bonus a format with extra
    // specifiers, and rename one skill.
    installStrings(drav::parseJson(R"([
        {"Id": "TEST_LETTER_TEXT", "Text": {"en": "Dear friend,|the moor is quiet."}},
        {"Id": "ITEM_DESC_VISIBILITY", "Text": {"en": "Sight %s %n %d %d|%p"}},
        {"Id": "SKILL_36", "Text": {"en": "Tracking"}}
    ])"));
    EXPECT_EQ(Item("Test letter").describe(),
              "Test letter\nWeight:  Less than 1 pound\nValue:  0 gold pieces\n\nDear friend,\nthe moor is quiet.\n\n");
    // A format that asks for more than the one value gets it once; the rest stays text.
    const std::string amulet = Item("Heartwood amulet").describe();
    // The sight bonus 1 fills only %s. The remaining %n and %d stay literal text, and the bar
    // becomes a line break before %p.
    EXPECT_NE(amulet.find("\nSight 1 %n %d %d\n%p\n"), std::string::npos) << amulet;
    // Skill names come from the installed table, so the overridden 36 reads "Tracking" and a
    // negative id gives "".
    EXPECT_EQ(drav::skillName(36), "Tracking");
    EXPECT_EQ(drav::skillName(29), "Magic");
    EXPECT_EQ(drav::skillName(-7), "");
}

TEST_F(ItemDescriptionTest, ContainersNameTheirContentsAndStop) {
    std::vector<Item> contents{Item("Bread"), Item("Rope")};
    const std::string name = "Old chest";
    // The container hooks answer only for id 7 and give nullptr for any other id.
    drav::itemServices().containerName = [&](int id) { return id == 7 ? &name : nullptr; };
    drav::itemServices().containerItems = [&](int id) { return id == 7 ? &contents : nullptr; };
    // The placeholder item becomes a container through its status bit, and its tag 7 selects the
    // contents through the hooks. The text shows the container's name and the item count, and ends
    // there without a newline.
    Item heap(drav::kGenericPlaceholderName);
    heap.setStatus(drav::kStatusContainer, true);
    heap.setStatus(drav::kStatusBroken, true);  // ends before the broken text
    heap.tag = 7;
    EXPECT_EQ(heap.describe(), "Old chest\nWeight:  4 pounds\nValue:  6 gold pieces\n\nItems inside: 2");
}

// A default Item has no text at all, not even a name line.
TEST_F(ItemDescriptionTest, TheEmptyItemHasNoText) { EXPECT_EQ(Item().describe(), ""); }

TEST(ItemDescriptionFormatting, HelpersFormatSafely) {
    // The helpers substitute one value. The int16 case shows -3, "%+d" shows the sign, and extra
    // specifiers are left as literal text. A null string argument formats as empty, giving ": +0".
    EXPECT_EQ(drav::formatStringAndShort("Charges: %d", std::int16_t{-3}), "Charges: -3");
    EXPECT_EQ(drav::formatStringAndInt("%s: %+d", "Music", 5), "Music: +5");
    EXPECT_EQ(drav::formatStringAndInt("%s %s %d %d", "a", 1), "a 1 %d %d");
    EXPECT_EQ(drav::formatStringAndInt("%s: %+d", nullptr, 0), ": +0");
}

}  // namespace
