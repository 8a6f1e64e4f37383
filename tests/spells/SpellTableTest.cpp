// The spell table: the anchor rows and their extra columns exactly as designed,
// the table's invariants, the lookups, and the bounds every other row keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "core/Crc32.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"

using namespace drav;

namespace {

// Every test but the icon test reads this one shared table. None of them may change it, or later
// tests would see the change.
const SpellDatabase& table() { return SpellDatabase::instance(); }

// findByName never fails. An unknown name answers the fallback record (see the lookup test), so
// this EXPECT_EQ is what reports a misspelt name. The caller then goes on with the fallback row,
// and its other mismatches are reported too.
const Spell& spell(std::string_view name) {
    const Spell& s = table().findByName(name);
    EXPECT_EQ(s.name, name) << "no spell named " << name;
    return s;
}

// Turns a compact letter string into the flag mask, where each letter's index in the order string
// is its bit. For example, "aF" sets bits 0 and 4, giving 0x11. A lone "-" means no flags. Any
// letter outside the order string is reported as a failure.
std::uint64_t flagsFromLetters(std::string_view letters) {
    std::uint64_t f = 0;
    if (letters == "-") return 0;
    const std::string order = "aPDCFSN";  // bit 0..6
    for (char c : letters) {
        auto bit = order.find(c);
        EXPECT_NE(bit, std::string::npos) << letters;
        f |= std::uint64_t{1} << bit;
    }
    return f;
}

// Builds the item-form code in the fixed order P, B, S, W from the potion, book, scroll and wand
// switches. A spell allowed in all four gives "PBSW", and one allowed in none gives "-". The
// anchor rows and the item-form counts in the bounds test both use this format.
std::string itemLetters(const Spell& s) {
    std::string out;
    if (s.potionAllowed) out += 'P';
    if (s.bookAllowed) out += 'B';
    if (s.scrollAllowed) out += 'S';
    if (s.wandAllowed) out += 'W';
    return out.empty() ? "-" : out;
}

// Renders targeting as "pick <shape>" with ", line" appended for line of fire. Only a spell with
// no pick, a single-cell shape and no line of fire gives "-". For example, picksCell with the
// second shape and line of fire gives "pick 3x3, line".
std::string targetText(const TargetingParams& t) {
    if (!t.picksCell && t.shape == TargetShape::SingleCell && !t.lineOfFire) return "-";
    // The array is indexed by the TargetShape value, so its order must follow the enumerator
    // order. Every shape value needs an entry here.
    static const char* shapes[] = {"cell", "3x3", "6x6", "adjacent", "direction"};
    // Without picksCell the text has no "pick " prefix, so a fixed area shows as just its shape
    // name.
    std::string out = t.picksCell ? "pick " : "";
    out += shapes[static_cast<int>(t.shape)];
    if (t.lineOfFire) out += ", line";
    return out;
}

// One anchor row as designed. kind is the SpellKind value as an int. flags, target and items use
// the letter and text forms of the three helpers above. secondSheet picks
// spellid::kSecondIconSheet instead of sheet 0.
struct GivenRow {
    const char* name;
    int kind, school, mana, hardness, level;
    bool battleOnly;
    const char* flags;
    const char* target;
    const char* items;
    float weight;
    int iconX, iconY;
    bool secondSheet;
};

// The rows whose every column is fixed. A row with icon position 0,0 still expects a 32 by 32 rect
// at the origin. The rows are not in table order, because each is found by name.
const GivenRow kGivenRows[] = {
    {"Fire Dart", 6, 0, 4, -15, 2, true, "aF", "pick cell, line", "BSW", 1.0f, 2016, 96, false},
    {"Fire Shield", 2, 0, 3, 5, 2, false, "PD", "pick cell", "PBSW", 1.0f, 2048, 320, false},
    {"Fire Wall", 0, 0, 10, 85, 4, true, "F", "pick direction", "BSW", 1.0f, 2176, 224, false},
    {"Fireball", 0, 0, 12, 115, 4, true, "F", "pick 3x3, line", "BSW", 1.0f, 2048, 288, false},
    {"Inferno", 0, 0, 40, 245, 6, true, "aF", "pick cell, line", "BSW", 1.0f, 2208, 320, false},
    {"Create Ice", 0, 0, 4, 30, 2, true, "-", "pick 3x3", "BSW", 1.0f, 2048, 256, false},
    {"Confuse Monster", 0, 0, 4, -5, 2, true, "D", "pick cell", "BSW", 1.0f, 2144, 288, false},
    {"Summon Minor Animal", 1, 1, 6, 29, 2, true, "-", "pick cell", "BSW", 1.0f, 2144, 128, false},
    {"Fire Storm", 0, 0, 24, 195, 5, true, "F", "pick 6x6", "BSW", 1.0f, 2272, 288, false},
    {"Create Food", 0, 1, 12, 150, 5, false, "-", "-", "BSW", 1.0f, 2176, 320, false},
    {"Heal Minor Wounds", 0, 1, 3, -20, 2, false, "-", "pick cell", "PBSW", 2.0f, 2144, 160, false},
    {"Cure Bleeding", 2, 1, 3, -23, 2, true, "-", "pick cell", "PBSW", 1.5f, 2016, 192, false},
    {"Weaken Poison", 2, 1, 5, 37, 2, false, "P", "pick cell", "PBSW", 1.0f, 2208, 192, false},
    {"Paralysis", 5, 1, 9, 105, 3, true, "D", "pick cell", "BSW", 1.0f, 2080, 256, false},
    {"Burning Hands", 0, 0, 4, -17, 2, true, "F", "pick adjacent", "BSW", 1.0f, 2272, 192, false},
    {"Dispel", 2, 1, 4, -3, 2, false, "-", "pick cell", "PBSW", 1.0f, 2336, 160, false},
    {"Fire Weapon", 7, 0, 8, 90, 3, false, "-", "-", "BSW", 1.0f, 2304, 160, false},
    {"Recharge Wand", 0, 0, 7, 88, 4, false, "-", "-", "S", 1.0f, 0, 0, false},
    {"Mass Heal", 0, 1, 18, 168, 5, false, "-", "-", "BSW", 1.25f, 2048, 416, false},
    {"Gate Travel", 0, 1, 50, 234, 6, false, "-", "-", "BSW", 1.0f, 2304, 288, false},
    {"Enchant Weapon", 7, 0, 7, 88, 4, false, "-", "-", "SW", 1.0f, 0, 0, false},
    {"Diabolic Afterlife", 4, 1, 4, 61, 2, false, "D", "pick cell", "PBSW", 1.0f, 1888, 96, false},
    {"Duplicate Item", 0, 0, 150, 495, 8, false, "-", "-", "S", 0.05f, 0, 0, false},
    {"Enchant Item", 0, 0, 7, 88, 4, false, "-", "-", "S", 0.66f, 0, 0, false},
    {"Boulder", 6, 0, 10, 115, 4, true, "a", "pick cell, line", "BSW", 1.0f, 1888, 480, false},
    {"Slime Breath", 0, 0, 7, 88, 99, false, "-", "-", "-", 1.0f, 0, 0, false},
    {"Light", 3, 1, 4, -11, 2, false, "D", "-", "PBSW", 1.0f, 2112, 224, false},
    {"Summon Behemoth", 1, 1, 125, 236, 99, true, "-", "pick cell", "BSW", 1.0f, 2080, 128, false},
    {"Rage", 2, 0, 0, -5, 2, false, "-", "pick cell", "P", 1.0f, 0, 0, false},
    {"Tiredness", 0, -1, 0, 995, 30, true, "-", "-", "-", 1.0f, 0, 0, false},
    {"Rejuvenation", 2, 1, 0, -5, 2, false, "-", "pick cell", "P", 1.75f, 0, 0, false},
    {"Petrify", 5, 0, 20, 295, 5, false, "-", "pick cell", "-", 1.0f, 0, 0, false},
    {"Spore Bolt", 6, 0, 7, 90, 4, true, "-", "pick cell, line", "BS", 0.01f, 0, 0, true},
    {"Dimension Travel", 0, 1, 50, 234, 99, false, "N", "-", "-", 1.0f, 0, 0, false},
};

// Each row is checked under SCOPED_TRACE, so every failing field reports the spell's name as well
// as the column.
TEST(SpellTable, AnchorRowsHaveTheirValues) {
    for (const GivenRow& g : kGivenRows) {
        SCOPED_TRACE(g.name);
        const Spell& s = spell(g.name);
        EXPECT_EQ(static_cast<int>(s.kind), g.kind);
        EXPECT_EQ(s.school, g.school);
        EXPECT_EQ(s.manaPerLevel, g.mana);
        EXPECT_EQ(s.hardness, g.hardness);
        EXPECT_EQ(s.level, g.level);
        // battleOnly is compared through != 0 because the record stores it as a number (the
        // default record expects 1), not as a bool.
        EXPECT_EQ(s.battleOnly != 0, g.battleOnly);
        EXPECT_EQ(s.flags, flagsFromLetters(g.flags));
        EXPECT_EQ(targetText(s.targeting), g.target);
        EXPECT_EQ(itemLetters(s), g.items);
        EXPECT_FLOAT_EQ(s.generationWeight, g.weight);
        // Each table icon rect is a 32 by 32 cell at the row's sheet position. The icon test shows
        // that resolving an icon later replaces this rect.
        EXPECT_EQ(s.iconRect, Rect(g.iconX, g.iconY, 32, 32));
        EXPECT_EQ(s.iconSheetId, g.secondSheet ? spellid::kSecondIconSheet : 0u);
        // The targeting fields no spell changes.
        EXPECT_EQ(s.targeting.range, std::numeric_limits<std::int32_t>::max());
        EXPECT_TRUE(s.targeting.cancelAllowed);
        EXPECT_EQ(s.targeting.confirmKey, 0);
    }
}

// The status marker a spell shows on an affected fighter: its letter, its colour and the effect
// name. An empty effectName means the spell has a letter but no named effect.
struct GivenStatus {
    const char* name;
    char letter;
    Color32 color;
    const char* effectName;
};

// Letters are not unique: 'A', 'H', 'S' and others repeat across spells, and some colours repeat
// too. Each colour's top byte is 0xFF, which the bounds test requires of any spell with a letter.
const GivenStatus kGivenStatus[] = {
    {"Fire Shield", 'F', 0xFFFF6900u, "Fire Shield"},
    {"Cold Shield", 'C', 0xFFBAFFFFu, "Cold Shield"},
    {"Shock Shield", 'S', 0xFF0000FFu, "Shock Shield"},
    {"Confuse Monster", 'C', 0xFFAA00FFu, ""},
    {"Regeneration", 'R', 0xFFBABEFFu, "Regeneration"},
    {"Paralysis", 'P', 0xFF656565u, "Paralysed"},
    {"Holy Shield", 'H', 0xFFFFFFFFu, "Holy Shield"},
    {"Giant Strength", 'G', 0xFFFF7900u, "Giant Strength"},
    {"Anesthesia", 'A', 0xFFFFBE9Du, "Anesthesia"},
    {"Great Anesthesia", 'A', 0xFFFFBE9Du, "Great Anesthesia"},
    {"Invisibility", 'I', 0xFF00FFFFu, "Invisibility"},
    {"Magic Armour", 'A', 0xFF2024FFu, "Magic Armour"},
    {"Bless", 'B', 0xFFFFFFFFu, "Bless"},
    {"Weakness", 'W', 0xFF8D8D8Du, "Weakness"},
    {"Slow Monster", 'S', 0xFFA5A5A5u, "Slow Monster"},
    {"Haste", 'H', 0xFFFF00FFu, "Haste"},
    {"Mana Shield", 'M', 0xFF04B200u, "Mana Shield"},
    {"Precision", 'P', 0xFFFF7DFFu, "Precision"},
    {"Anti-magic", 'A', 0xFF646464u, "Anti-magic"},
    {"Levitation", 'L', 0xFFFFF620u, "Levitation"},
    {"Blindness", 'B', 0xFF202020u, "Blindness"},
    {"Frozen Legs", 'F', 0xFF5DFFFFu, "Frozen Legs"},
    {"Heroism", 'H', 0xFFFFF600u, "Heroism"},
    {"Detect Invisible", 'D', 0xFF0000EEu, "Detect Invisible"},
    {"Charm", 'C', 0xFF00CECEu, "Charm"},
    {"Sleep", 'S', 0xFFFF00FFu, "Sleep"},
    {"Blind Rage", 'B', 0xFFFF7D7Du, "Blind Rage"},
    {"Diabolic Afterlife", 'D', 0xFF9D7575u, "Diabolic Afterlife"},
    {"Repel Undead", 'R', 0xFF008585u, "Repel Undead"},
    {"Light", 'L', 0xFFFFFFFFu, "Light"},
    {"Blur Vision", 'V', 0xFF7D5D5Du, ""},
    {"Aural Perception", 'A', 0xFF81FF7Du, "Aural Perception"},
    {"Divine Light", 'D', 0xFFFFFFFFu, "Divine Light"},
    {"Rage", 'R', 0xFFCA0000u, "Rage"},
    {"Tiredness", 'T', 0xFFCA0000u, "Tired"},
};

// The listed rows are checked first. Then every other record, including the default at the end,
// must have no letter, colour 0 and an empty effect name. So giving any spell a status letter
// means adding its row here.
TEST(SpellTable, StatusLettersColoursAndEffectNames) {
    std::set<std::string> withLetter;
    for (const GivenStatus& g : kGivenStatus) {
        SCOPED_TRACE(g.name);
        const Spell& s = spell(g.name);
        EXPECT_EQ(s.statusLetter, g.letter);
        EXPECT_EQ(s.statusColor, g.color);
        EXPECT_EQ(s.effectName, g.effectName);
        withLetter.insert(g.name);
    }
    // records() also holds the default record, so it must carry no status marker either.
    for (const Spell& s : table().records())
        if (!withLetter.count(s.name)) {
            EXPECT_FALSE(s.hasStatusLetter()) << s.name;
            EXPECT_EQ(s.statusColor, 0u) << s.name;
            EXPECT_EQ(s.effectName, "") << s.name;
        }
}

struct GivenExtra {
    const char* name;
    std::uint32_t cast, storm, effect, hex, prompt;
    const char* particle;
    float price;
    int enchantBit;
};

// Several spells share one sound id, so ids identify sounds, not spells. enchantBit -1 means the
// spell sets no enchantment bit, and a price factor of 1.0 means no change.
const GivenExtra kGivenExtras[] = {
    {"Create Fire", 0xb5e0d429u, 0, 0, 0, 0, "", 1.0f, -1},
    {"Create Ice", 0x413df12cu, 0, 0, 0, 0, "", 1.0f, -1},
    {"Confuse Monster", 0, 0, 0xc6b8459cu, 0, 0, "", 1.0f, -1},
    {"Stun Monster", 0, 0, 0, 0x1091d98fu, 0, "", 1.0f, -1},
    {"Blink", 0x1c028ea7u, 0, 0, 0, 0, "", 1.0f, -1},
    {"Fear", 0, 0, 0, 0x124a0247u, 0, "", 1.0f, -1},
    {"Fire Storm", 0, 0xc02e47eau, 0, 0, 0, "", 1.0f, -1},
    {"Ice Storm", 0, 0x9045ad00u, 0, 0, 0, "", 1.0f, -1},
    {"Holy Shield", 0, 0, 0x664a4fcau, 0, 0, "ParticleFX/HolyShield.json", 1.0f, -1},
    {"Magic Armour", 0, 0, 0x48220eceu, 0, 0, "", 1.0f, -1},
    {"Burning Hands", 0, 0, 0, 0, 0x5f36785au, "", 1.0f, -1},
    {"Haste", 0, 0, 0x2149e03du, 0, 0, "ParticleFX/Haste.json", 1.0f, -1},
    {"Dispel", 0, 0, 0x1211876au, 0, 0, "", 1.0f, -1},
    {"Icy Hands", 0, 0, 0, 0, 0x91132ea3u, "", 1.0f, -1},
    {"Shocky Hands", 0, 0, 0, 0, 0x3f2becbfu, "", 1.0f, -1},
    {"Fire Weapon", 0, 0, 0, 0, 0, "", 1.0f, 1},
    {"Ice Weapon", 0, 0, 0, 0, 0, "", 1.0f, 2},
    {"Shock Weapon", 0, 0, 0, 0, 0, "", 1.0f, 3},
    {"Transfer", 0, 0, 0, 0, 0x18388873u, "", 1.0f, -1},
    {"Land To Mud", 0xbb3d9172u, 0, 0, 0, 0, "", 1.0f, -1},
    {"Flame Wave", 0, 0, 0, 0, 0xdfb49c4du, "", 1.0f, -1},
    {"Heroism", 0, 0, 0xc17b4d21u, 0, 0, "", 1.0f, -1},
    {"Recharge Wand", 0, 0, 0, 0, 0, "", 3.0f, -1},
    {"Injurious Touch", 0, 0, 0, 0, 0x783a702eu, "", 1.0f, -1},
    {"Charm", 0, 0, 0, 0xa832495cu, 0, "", 1.0f, -1},
    {"Teleportation", 0, 0, 0, 0, 0xca462501u, "", 1.0f, -1},
    {"Mass Confusion", 0, 0, 0xc6b8459cu, 0, 0, "", 1.0f, -1},
    {"Gate Travel", 0x1c028ea7u, 0, 0, 0, 0, "", 1.0f, -1},
    {"Enchant Weapon", 0, 0, 0, 0, 0, "", 1.0f, 5},
    {"Hallucination", 0, 0, 0, 0x0992be8eu, 0, "ParticleFX/Hallucination.json", 1.0f, -1},
    {"Mass Blink", 0x1c028ea7u, 0, 0, 0, 0, "", 1.0f, -1},
    {"Create Great Fire", 0xb5e0d429u, 0, 0, 0, 0, "", 1.0f, -1},
    {"Reality Ripple", 0xa4edb357u, 0, 0, 0, 0, "", 1.0f, -1},
    {"Enchant Item", 0, 0, 0, 0, 0, "", 10.0f, -1},
    {"Finger Of Death", 0, 0, 0, 0, 0x54ca8ff6u, "", 1.0f, -1},
    {"Angled Cold Ball", 0, 0, 0, 0, 0x5437042au, "", 1.0f, -1},
    {"Light", 0, 0, 0x4c2c9b45u, 0, 0, "", 1.0f, -1},
    {"Flare", 0x53ad567bu, 0, 0, 0, 0, "", 1.0f, -1},
    {"Greater Flare", 0x53ad567bu, 0, 0, 0, 0, "", 1.0f, -1},
    {"Blur Vision", 0, 0, 0, 0x25a2bcb6u, 0, "", 1.0f, -1},
    {"Prismatic Spray", 0xec23541au, 0, 0, 0, 0, "", 1.0f, -1},
    {"Sea Of Flames", 0xb5e0d429u, 0, 0, 0, 0, "", 1.0f, -1},
    {"Dimension Travel", 0x1c028ea7u, 0, 0, 0, 0, "", 1.0f, -1},
};

// Same pattern as the status test: the listed rows exactly, then defaults for all other records.
// The defaults are all five sound and prompt ids zero, no particle file, price factor 1.0 and
// enchantBit -1.
TEST(SpellTable, SoundsPromptsParticlesPricesAndEnchantments) {
    std::set<std::string> listed;
    for (const GivenExtra& g : kGivenExtras) {
        SCOPED_TRACE(g.name);
        const Spell& s = spell(g.name);
        EXPECT_EQ(s.castSoundId, g.cast);
        EXPECT_EQ(s.stormSoundId, g.storm);
        EXPECT_EQ(s.effectSoundId, g.effect);
        EXPECT_EQ(s.hexSoundId, g.hex);
        EXPECT_EQ(s.targeting.promptTextId, g.prompt);
        EXPECT_EQ(s.particleFile, g.particle);
        EXPECT_FLOAT_EQ(s.priceFactor, g.price);
        EXPECT_EQ(s.enchantBit, g.enchantBit);
        listed.insert(g.name);
    }
    for (const Spell& s : table().records())
        if (!listed.count(s.name)) {
            SCOPED_TRACE(s.name);
            // OR-ing the five ids lets one expectation catch any non-zero id, though the message
            // does not say which one.
            EXPECT_EQ(s.castSoundId | s.stormSoundId | s.effectSoundId | s.hexSoundId | s.targeting.promptTextId, 0u);
            EXPECT_EQ(s.particleFile, "");
            EXPECT_FLOAT_EQ(s.priceFactor, 1.0f);
            EXPECT_EQ(s.enchantBit, -1);
        }
}

// Some expected descriptions are upper-case keys rather than prose. They are compared exactly as
// the table stores them.
TEST(SpellTable, FixedDescriptionsAsDesigned) {
    const std::pair<const char*, const char*> given[] = {
        {"Summon Undead", "An undead creature is summoned to help the caster in battle."},
        {"Heal Minor Wounds", "Heals a small amount of damage."},
        {"Regeneration", "REGENERATION_SPELL_DESCRIPTION"},
        {"Cause Serious Wound", "Causes a lot damage to target. Base damage: 30-55."},
        {"Paralysis", "Target is paralysed for 5-10 turns."},
        {"Giant Strength", "Target's melee damage is increased by 12%. Effect lasts 30-60 minutes."},
        {"Bless", "SPELL_DESCRIPTION_BLESS"},
        {"Dispel", "Remove all spell effects (both good and bad!) from target."},
        {"Fire Weapon", "Target weapon causes extra fire damage. Base damage: 10-20."},
        {"Levitation", "LEVITATION_SPELL_DESCRIPTION"},
        {"Mass Cure", "MASS_DISPEL_DESCRIPTION"},
        {"Rage",
         "Doubles damage and movement points for 3-4 turns, but the drinker is very tired for 2-3 turns after that "
         "(although this can be helped with a redose)."},
        {"Petrify", "SPELL_DESCRIPTION_PETRIFY"},
    };
    for (const auto& [name, text] : given) EXPECT_EQ(spell(name).description, text) << name;

    // Exactly the spells that do not describe themselves by level carry a fixed
    // text, except three that no book, scroll or wand ever shows.
    std::set<std::string_view> describing;
    // Spells listed in kDescribeTexts are described by level elsewhere. Their fixed description
    // must therefore be empty.
    for (const auto& d : spellid::kDescribeTexts) describing.insert(d.spell);
    int fixed = 0;
    // The loop stops at kSpellCount, so the default record at the back is not counted.
    for (std::size_t i = 0; i < SpellDatabase::kSpellCount; ++i) {
        const Spell& s = table().records()[i];
        SCOPED_TRACE(s.name);
        // These three are the "never shown" exceptions: empty text although no level description
        // covers them.
        bool silent = s.name == "Slime Breath" || s.name == "Tiredness" || s.name == "Dimension Travel";
        // A fixed text is present exactly when the spell is neither level-described nor one of the
        // three exceptions. Any extra or missing text fails here.
        EXPECT_EQ(s.description.empty(), describing.count(s.name) > 0 || silent);
        // kSpellDescriptionMax is the length limit on any fixed description.
        EXPECT_LE(s.description.size(), kSpellDescriptionMax);
        fixed += !s.description.empty();
    }
    // 93 non-empty texts among the named spells means every other one (46 if kSpellCount is 139)
    // is empty.
    EXPECT_EQ(fixed, 93);
}

// Every spell name, used only as a set. Their order here is not checked; the table order is
// checked by hardness instead.
const char* const kFillOrder[] = {
    "Fire Dart", "Fire Shield", "Create Fire", "Firebolt", "Fire Wall", "Fireball", "Inferno", "Cold Dart",
    "Cold Shield", "Create Ice", "Cold Bolt", "Cold Ball", "Shock Dart", "Shock Shield", "Shock Bolt", "Shock Ball",
    "Lightning", "Confuse Monster", "Stun Monster", "Blink", "Fear", "Poison Cloud", "Create Web",
    "Summon Minor Animal", "Create Wall", "Fire Storm", "Ice Storm", "Create Food", "Summon Undead", "Summon Demon",
    "Summon Elemental", "Heal Minor Wounds", "Cure Bleeding", "Awaken", "Weaken Poison", "Regeneration",
    "Heal Serious Wounds", "Neutralise Poison", "Heal Critical Wounds", "Resurrect", "Cause Minor Wound",
    "Turn Undead", "Haemophilia", "Cause Serious Wound", "Paralysis", "Blood Boil", "Apocalypse", "Holy Shield",
    "Giant Strength", "Anesthesia", "Great Anesthesia", "Invisibility", "Identify", "Magic Armour", "Bless",
    "Cause Critical Wound", "Burning Hands", "Weakness", "Slow Monster", "Haste", "Dispel", "Icy Hands",
    "Shocky Hands", "Fire Weapon", "Ice Weapon", "Shock Weapon", "Mana Shield", "Precision", "Transfer", "Roots",
    "Chain Lightning", "Create Great Wall", "Drain Life", "Create Water", "Land To Mud", "Uncurse", "Anti-magic",
    "Levitation", "Blindness", "Lightning Bolt", "Flame Wave", "Frozen Legs", "Heatburst", "Heroism",
    "Self-Teleportation", "Recharge Wand", "Detect Invisible", "Injurious Touch", "Mass Heal", "Clear Mind",
    "Cure Disease", "Charm", "Teleportation", "Mass Cure", "Mass Dispel", "Sleep", "Necromancy", "Blind Rage",
    "Mass Confusion", "Summon Major Animal", "Gate Travel", "Enchant Weapon", "Blizzard", "Diabolic Afterlife",
    "Mass Wound", "Hallucination", "Death", "Mass Haemophilia", "Ball Lightning", "Mass Blink", "Create Great Fire",
    "Create Great Web", "Reality Ripple", "Duplicate Item", "Enchant Item", "Imprison", "Bloodbath",
    "Finger Of Death", "Repel Undead", "Boulder", "Angled Cold Ball", "Slime Breath", "Summon Nocym", "Light",
    "Flare", "Greater Flare", "Summon Golem", "Blur Vision", "Summon Behemoth", "Prismatic Spray",
    "Aural Perception", "Divine Light", "Sea Of Flames", "Rage", "Tiredness", "Rejuvenation", "Petrify",
    "Spore Bolt", "Dimension Travel"};

// records() holds 140 entries: the kSpellCount named spells, then the default record at the back.
TEST(SpellTable, HoldsEverySpellOnceSortedByHardnessWithTheDefaultLast) {
    const auto& records = table().records();
    ASSERT_EQ(records.size(), 140u);
    std::set<std::string> names;
    for (std::size_t i = 0; i < SpellDatabase::kSpellCount; ++i) names.insert(records[i].name);
    // The named records must match kFillOrder exactly, with nothing missing or extra. The size
    // check on the next line rules out duplicate names.
    EXPECT_EQ(names, std::set<std::string>(std::begin(kFillOrder), std::end(kFillOrder)));
    EXPECT_EQ(names.size(), SpellDatabase::kSpellCount);
    // Non-decreasing hardness over the named spells only, so equal hardness values (several at 88)
    // are allowed in any order.
    for (std::size_t i = 1; i < SpellDatabase::kSpellCount; ++i)
        EXPECT_LE(records[i - 1].hardness, records[i].hardness) << records[i].name;

    std::set<std::uint32_t> ids;
    for (const Spell& s : records) {
        SCOPED_TRACE(s.name);
        // The id is the CRC-32 of the exact name, so renaming a spell changes its id. The 140
        // distinct ids checked after the loop prove there are no collisions.
        EXPECT_EQ(s.id, crc32OfString(s.name));
        ids.insert(s.id);
        // ofName is "of " plus the whole name lowercased character by character. Hyphens and
        // spaces are kept, as the two checks below the loop show.
        std::string of = "of " + s.name;
        std::transform(of.begin(), of.end(), of.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_EQ(s.ofName, of);
        EXPECT_LE(s.name.size(), kSpellNameMax);
        EXPECT_LE(s.ofName.size(), kSpellOfNameMax);
    }
    EXPECT_EQ(ids.size(), 140u);
    EXPECT_EQ(spell("Self-Teleportation").ofName, "of self-teleportation");
    EXPECT_EQ(spell("Anti-magic").ofName, "of anti-magic");

    // The default record sits at index 139 under the name "139". It has no school, hardness 995,
    // level 30, no texts, no icon and no callbacks set.
    const Spell& last = records.back();
    EXPECT_EQ(last.name, "139");
    EXPECT_EQ(last.ofName, "of 139");
    EXPECT_EQ(last.school, kSchoolNone);
    EXPECT_EQ(last.hardness, 995);
    EXPECT_EQ(last.level, 30);
    EXPECT_EQ(last.battleOnly, 1);
    EXPECT_EQ(last.manaPerLevel, 0);
    EXPECT_EQ(last.kind, SpellKind::Generic);
    EXPECT_EQ(last.flags, 0u);
    EXPECT_TRUE(last.description.empty());
    EXPECT_TRUE(last.iconName.empty());
    EXPECT_FALSE(last.apply || last.onRemoved || last.onRemovedInBattle || last.canAffect || last.effectMessage ||
                 last.castMessage || last.hitMessage || last.describe);
}

// find takes a CRC-32 id and findByName takes the exact name, and both return the same stored
// record. contains also knows the default "139" id.
TEST(SpellTable, LookupsByIdByNameAndTheFallback) {
    const SpellDatabase& db = table();
    const Spell& fireDart = db.find(crc32("Fire Dart"));
    EXPECT_EQ(fireDart.name, "Fire Dart");
    EXPECT_EQ(fireDart.hardness, -15);
    EXPECT_EQ(&db.findByName("Fire Dart"), &fireDart);
    EXPECT_TRUE(db.contains(crc32("Dimension Travel")));
    EXPECT_TRUE(db.contains(crc32("139")));

    // An unknown id answers the easiest spell, not the default record.
    std::uint32_t unknown = crc32("Summon Teapot");
    EXPECT_FALSE(db.contains(unknown));
    // An unknown id returns records().front(). Because the table is sorted by hardness, that is
    // the easiest spell, Cure Bleeding at -23, and not the default record at the back.
    EXPECT_EQ(db.find(unknown).name, "Cure Bleeding");
    EXPECT_EQ(db.find(unknown).hardness, -23);
    EXPECT_EQ(&db.find(unknown), &db.records().front());
    // A lowercase name does not match, so it falls back to the front record as well.
    EXPECT_EQ(db.findByName("fire dart").name, "Cure Bleeding");  // names are case-sensitive

    // spellIds lists the ids in record order, including the default record's id last.
    std::vector<std::uint32_t> ids = db.spellIds();
    ASSERT_EQ(ids.size(), 140u);
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], db.records()[i].id);
    EXPECT_EQ(ids.back(), crc32("139"));
}

// Exactly "IceSpell", "FireSpell" and "ShockSpell" map to 3, 4 and 5 and are written to out. A
// different case, a trailing space or an empty string leaves out unchanged, and the call returns
// the value it held (42 here).
TEST(SpellTable, SpellTypeFromName) {
    const std::pair<const char*, int> cases[] = {
        {"IceSpell", 3}, {"FireSpell", 4}, {"ShockSpell", 5}, {"iceSpell", 42}, {"IceSpell ", 42}, {"", 42}};
    for (const auto& [text, expected] : cases) {
        int out = 42;
        EXPECT_EQ(spellTypeFromName(text, out), expected) << text;
        EXPECT_EQ(out, expected) << text;
    }
}

// The rows set to fit among the anchors keep the bounds and the make-up of the
// whole table.
TEST(SpellTable, EveryRowKeepsTheTableBounds) {
    // Tallies across the named spells only, compared with the fixed totals after the loop.
    std::map<SpellKind, int> kinds;
    std::map<int, int> schools;
    std::map<std::string, int> itemForms;
    int battleOnly = 0, weightOne = 0;
    std::set<std::string> aimed;
    for (std::size_t i = 0; i < SpellDatabase::kSpellCount; ++i) {
        const Spell& s = table().records()[i];
        SCOPED_TRACE(s.name);
        ++kinds[s.kind];
        ++schools[s.school];
        ++itemForms[itemLetters(s)];
        battleOnly += s.battleOnly != 0;
        // An exact float compare on purpose, since the weights are stored as literal values. 130
        // of the 139 named spells have weight 1.
        weightOne += s.generationWeight == 1.0f;
        if (s.has(SpellFlag::Aimed)) aimed.insert(s.name);

        EXPECT_GE(s.manaPerLevel, 0);
        EXPECT_LE(s.manaPerLevel, 150);
        // Duplicate Item (hardness 495) and Tiredness (hardness 995, level 30) fall outside the
        // bounds. The continue also skips the level, battle and colour checks for them, but not
        // the tallies and mana checks above it.
        if (s.name == "Duplicate Item" || s.name == "Tiredness") continue;
        EXPECT_GE(s.hardness, -23);
        EXPECT_LE(s.hardness, 295);
        // Only these three may use level 99. Every other checked spell must have a level from 2 to
        // 8 other than 7.
        bool special = s.name == "Slime Breath" || s.name == "Summon Behemoth" || s.name == "Dimension Travel";
        if (special) {
            EXPECT_EQ(s.level, 99);
        }
        else
            EXPECT_TRUE(s.level >= 2 && s.level <= 8 && s.level != 7) << s.level;
        // No spell both needs a battle and is barred from one.
        EXPECT_FALSE(s.has(SpellFlag::NotInBattle) && s.battleOnly);
        // Any spell that shows a status letter needs a fully opaque top byte, 0xFF, in its colour.
        if (s.hasStatusLetter()) {
            EXPECT_EQ(s.statusColor >> 24, 0xFFu);
        }
    }
    // The eight kind counts add up to 139, so every named spell has one of these kinds.
    EXPECT_EQ(kinds[SpellKind::Generic], 73);
    EXPECT_EQ(kinds[SpellKind::FriendlyEffect], 28);
    EXPECT_EQ(kinds[SpellKind::HostileEffect], 15);
    EXPECT_EQ(kinds[SpellKind::Summon], 8);
    EXPECT_EQ(kinds[SpellKind::Missile], 8);
    EXPECT_EQ(kinds[SpellKind::WeaponEnchantment], 4);
    EXPECT_EQ(kinds[SpellKind::Light], 2);
    EXPECT_EQ(kinds[SpellKind::Curse], 1);
    // 69 magic plus 69 prayer plus 1 with no school (Tiredness) covers the 139 named spells.
    EXPECT_EQ(schools[kSchoolMagic], 69);
    EXPECT_EQ(schools[kSchoolPrayer], 69);
    EXPECT_EQ(schools[kSchoolNone], 1);
    EXPECT_EQ(spell("Tiredness").school, kSchoolNone);
    EXPECT_EQ(battleOnly, 89);
    // "BSW" and "PBSW" cover 127 spells. The remaining 12 use the other forms seen in the anchors,
    // such as "S", "SW", "P", "BS" or "-".
    EXPECT_EQ(itemForms["BSW"], 98);
    EXPECT_EQ(itemForms["PBSW"], 29);
    EXPECT_EQ(weightOne, 130);
    // The Aimed flag must be set on exactly these twelve spells. A spell added to or dropped from
    // the set fails the comparison.
    EXPECT_EQ(aimed, (std::set<std::string>{"Fire Dart", "Cold Dart", "Shock Dart", "Firebolt", "Cold Bolt",
                                            "Shock Bolt", "Inferno", "Flame Wave", "Blizzard", "Boulder",
                                            "Angled Cold Ball", "Prismatic Spray"}));
}

// The battle code routes a spell by its kind: the rows must put each spell
// where its rule lives.
TEST(SpellTable, KindsMatchHowBattleResolvesTheSpells) {
    // Landed through the generic hostile rule: hex sound, apply, message.
    for (const char* name : {"Stun Monster", "Fear", "Haemophilia", "Weakness", "Blindness", "Sleep", "Charm",
                             "Hallucination", "Blur Vision", "Drain Life", "Death", "Anti-magic", "Frozen Legs",
                             "Paralysis", "Petrify"})
        EXPECT_TRUE(spell(name).kind == SpellKind::HostileEffect || spell(name).kind == SpellKind::Curse) << name;
    // Missile spells; Spore Bolt is among them although it uses the second icon sheet and only the
    // book and scroll forms.
    for (const char* name : {"Fire Dart", "Cold Dart", "Shock Dart", "Firebolt", "Cold Bolt", "Shock Bolt",
                             "Boulder", "Spore Bolt"})
        EXPECT_EQ(spell(name).kind, SpellKind::Missile) << name;
    // All eight summons, which matches the Summon kind total in the bounds test.
    for (const char* name : {"Summon Minor Animal", "Summon Undead", "Summon Demon", "Summon Elemental",
                             "Summon Major Animal", "Summon Nocym", "Summon Golem", "Summon Behemoth"})
        EXPECT_EQ(spell(name).kind, SpellKind::Summon) << name;
    // The four weapon enchantments, which are also the four rows with a non-negative enchantBit in
    // the extras table.
    for (const char* name : {"Fire Weapon", "Ice Weapon", "Shock Weapon", "Enchant Weapon"})
        EXPECT_EQ(spell(name).kind, SpellKind::WeaponEnchantment) << name;
    // Healing and Clear Mind have rules of their own and must not take the
    // friendly-effect path as well.
    for (const char* name : {"Heal Minor Wounds", "Heal Serious Wounds", "Heal Critical Wounds", "Clear Mind"})
        EXPECT_EQ(spell(name).kind, SpellKind::Generic) << name;
    // Spells that only name a target cell in battle let the player pick one.
    for (const Spell& s : table().records())
        if (s.targeting.promptTextId != 0) {
            // Any spell with a prompt text must let the player pick a cell, since the prompt asks
            // for one.
            EXPECT_TRUE(s.targeting.picksCell) << s.name;
        }
}

// Each named spell's iconName starts with "SpellIcons/" and is unique. No icon is resolved until
// resolveIcons is called.
TEST(SpellTable, IconsAreNamedSpritesResolvedOnRequest) {
    // A freshly built table starts with unresolved icons. Resolving them on the shared instance
    // would change the rects the anchor test reads.
    SpellDatabase db;  // a private table, so the shared one stays untouched
    std::set<std::string> names;
    for (std::size_t i = 0; i < SpellDatabase::kSpellCount; ++i) {
        const Spell& s = db.records()[i];
        EXPECT_EQ(s.iconName.rfind("SpellIcons/", 0), 0u) << s.name;
        names.insert(s.iconName);
        EXPECT_FALSE(s.iconResolved);
    }
    EXPECT_EQ(names.size(), SpellDatabase::kSpellCount);

    // The callback receives each sprite name. A returned value sets the texture and rect and marks
    // the icon resolved, while nullopt leaves the spell as it was. The return value counts the
    // hits, here 1 for Fire Dart.
    std::size_t n = db.resolveIcons([](const std::string& sprite) -> std::optional<ResolvedIcon> {
        if (sprite == "SpellIcons/FireDart") return ResolvedIcon{7, Rect(36, 0, 32, 32)};
        return std::nullopt;
    });
    EXPECT_EQ(n, 1u);
    const Spell& fireDart = db.findByName("Fire Dart");
    EXPECT_TRUE(fireDart.iconResolved);
    EXPECT_EQ(fireDart.iconTexture, 7);
    EXPECT_EQ(fireDart.iconRect, Rect(36, 0, 32, 32));
    // Boulder is not resolved, so it keeps its table rect 1888,480 from the anchor rows.
    const Spell& boulder = db.findByName("Boulder");
    EXPECT_FALSE(boulder.iconResolved);
    EXPECT_EQ(boulder.iconRect, Rect(1888, 480, 32, 32));
}

}  // namespace
