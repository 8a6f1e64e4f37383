/*
 * Tests the Character record on its own: its defaults, copy and move, the property map, effect
 * queries, special powers, voice lookups and small accessors. filled() sets every field away from
 * its default and expectSame compares each field, so a copy or move is checked against a second,
 * untouched filled() result. Items are told apart by tag alone, and race lookups use a race table
 * built from inline JSON. The death-voice test installs a sound player and audio banks, reads what
 * they print to stderr, and clears the services before it returns.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/AudioBanks.h"
#include "core/Crc32.h"
#include "core/Sound.h"
#include "rpg/Character.h"

namespace {

using drav::Character;
using drav::SpriteDef;

// Property and effect keys are CRC-32 hashes of names, computed at compile time; these are simply
// two distinct keys that the tests read and write.
constexpr std::uint32_t kId = drav::crc32("Reputation");
constexpr std::uint32_t kOther = drav::crc32("Thirst");

// Items tell each other apart by their tag here, so no item database is needed.
drav::Item taggedItem(std::int16_t tag) {
    // Only the tag is set; tags() and expectSame compare items by this field and nothing else.
    drav::Item item;
    item.tag = tag;
    return item;
}

// A character with every field away from its default.
Character filled() {
    Character c;
    c.size = 2;
    c.properties = {{kId, 2.5}, {kOther, -7.0}};
    c.effects[drav::crc32("Haste")] = drav::EffectState{3, 120, 2};
    c.knownSpells = {11, 22};
    c.characterClass = 5;
    c.hitPointFraction = 1000;
    c.manaFraction = 2000;
    c.defaultSprite = SpriteDef{1, 2, 3, 4, 5};
    c.mapSprite = SpriteDef{6, 7, 8, 9, 10};
    c.activeSprite = SpriteDef{11, 12, 13, 14, 15};
    // Both the top and the bottom bit are set, so a copy that loses either end of the 64-bit mask
    // fails.
    c.specialPowers = 0x8000000000000001ull;
    c.equipmentSpecialPowers = 0x10;
    c.flags = 1 | 8;
    c.bloodColor = 0xFF00FF00u;
    c.resistBonus = {1, 2, 3, 4, 5, 6};
    // The name is long enough to need heap storage in the usual std::string, so a move has storage
    // to hand over rather than a short inline buffer.
    c.name = "Hrodna the very long-named shieldmaiden of the northern marches";
    c.text2 = "the shieldmaiden";
    c.text1 = "a shieldmaiden";
    c.weight = 71;
    c.deathVoice = 77;
    c.hurtVoice = 78;
    c.entityId = 79;
    c.race = 1;
    c.alignment = 2;
    // The value needs more than 32 bits, so a narrowing copy would fail to match.
    c.experience = 1LL << 40;
    c.inventory.backpack = {taggedItem(1), taggedItem(2), taggedItem(3)};
    // Slot 3 holds the only equipped item; expectMovedFrom expects tag 40 to remain there after a
    // move.
    c.inventory.equipment[3] = taggedItem(40);
    c.inventory.arrows = 20;
    c.inventory.bolts = 21;
    c.inventory.darts = 22;
    c.deathCause = 11;
    c.attributes = {10, 11, 12, 13, 14, 15, 16, 17};
    c.aiScript = "Cautious";
    c.combatTactic = -4;
    c.level = 7;
    c.deadOrAbsent = 1;
    c.skills[0] = 1.5;
    c.skills[15] = 1;
    c.skills[79] = 99;
    c.kills = 12;
    c.killedBy = "the troll";
    c.killCounts = {{5, 2}, {9, 10}};
    c.food = 40.5;
    c.maxFood = 150;
    c.heightOffset = 33;
    return c;
}

// Turning items into their tags lets one EXPECT_EQ compare order and contents, and the message
// shows both lists.
std::vector<std::int16_t> tags(const std::vector<drav::Item>& items) {
    std::vector<std::int16_t> t;
    for (const auto& i : items) t.push_back(i.tag);
    return t;
}

// Every field of a against b.
void expectSame(const Character& a, const Character& b) {
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.properties, b.properties);
    EXPECT_EQ(a.effects, b.effects);
    EXPECT_EQ(a.knownSpells, b.knownSpells);
    EXPECT_EQ(a.characterClass, b.characterClass);
    EXPECT_EQ(a.hitPointFraction, b.hitPointFraction);
    EXPECT_EQ(a.manaFraction, b.manaFraction);
    EXPECT_EQ(a.defaultSprite, b.defaultSprite);
    EXPECT_EQ(a.mapSprite, b.mapSprite);
    EXPECT_EQ(a.activeSprite, b.activeSprite);
    EXPECT_EQ(a.specialPowers, b.specialPowers);
    EXPECT_EQ(a.equipmentSpecialPowers, b.equipmentSpecialPowers);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.bloodColor, b.bloodColor);
    EXPECT_EQ(a.resistBonus, b.resistBonus);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.text2, b.text2);
    EXPECT_EQ(a.text1, b.text1);
    EXPECT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.deathVoice, b.deathVoice);
    EXPECT_EQ(a.hurtVoice, b.hurtVoice);
    EXPECT_EQ(a.entityId, b.entityId);
    EXPECT_EQ(a.race, b.race);
    EXPECT_EQ(a.alignment, b.alignment);
    EXPECT_EQ(a.experience, b.experience);
    EXPECT_EQ(tags(a.inventory.backpack), tags(b.inventory.backpack));
    // All ten equipment slots are compared by tag; the streamed index names the slot that differs.
    for (int s = 0; s < 10; ++s) EXPECT_EQ(a.inventory.equipment[s].tag, b.inventory.equipment[s].tag) << s;
    EXPECT_EQ(a.inventory.arrows, b.inventory.arrows);
    EXPECT_EQ(a.inventory.bolts, b.inventory.bolts);
    EXPECT_EQ(a.inventory.darts, b.inventory.darts);
    EXPECT_EQ(a.deathCause, b.deathCause);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.aiScript, b.aiScript);
    EXPECT_EQ(a.combatTactic, b.combatTactic);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.deadOrAbsent, b.deadOrAbsent);
    EXPECT_EQ(a.skills, b.skills);
    EXPECT_EQ(a.kills, b.kills);
    EXPECT_EQ(a.killedBy, b.killedBy);
    EXPECT_EQ(a.killCounts, b.killCounts);
    EXPECT_EQ(a.food, b.food);
    EXPECT_EQ(a.maxFood, b.maxFood);
    EXPECT_EQ(a.heightOffset, b.heightOffset);
}

// What a moved-from character keeps: its plain members and its equipment; its maps,
// set, strings and backpack are empty.
void expectMovedFrom(Character& src, const Character& original) {
    // These checks describe how Character's own move behaves: containers and strings are handed
    // over, while plain members and the fixed equipment array keep their values.
    EXPECT_TRUE(src.properties.empty());
    EXPECT_TRUE(src.effects.empty());
    EXPECT_TRUE(src.knownSpells.empty());
    EXPECT_TRUE(src.killCounts.empty());
    EXPECT_TRUE(src.name.empty());
    EXPECT_TRUE(src.text1.empty());
    EXPECT_TRUE(src.text2.empty());
    EXPECT_TRUE(src.aiScript.empty());
    EXPECT_TRUE(src.killedBy.empty());
    EXPECT_TRUE(src.inventory.backpack.empty());
    EXPECT_EQ(src.inventory.equipment[3].tag, 40);
    EXPECT_EQ(src.inventory.arrows, original.inventory.arrows);
    EXPECT_EQ(src.level, original.level);
    EXPECT_EQ(src.experience, original.experience);
    EXPECT_EQ(src.skills, original.skills);
    EXPECT_EQ(src.activeSprite, original.activeSprite);
    EXPECT_EQ(src.kills, original.kills);
    // ... and stays usable.
    src.setProperty(kId, 3);
    src.name = "again";
    src.knownSpells.insert(5);
    src.inventory.backpack.push_back(taggedItem(9));
    EXPECT_EQ(src.getProperty(kId), 3);
}

TEST(CharacterTest, Defaults) {
    const Character c;
    EXPECT_EQ(c.size, 0);
    EXPECT_EQ(c.characterClass, 10);
    EXPECT_EQ(c.race, 9);
    EXPECT_EQ(c.alignment, 1);
    EXPECT_EQ(c.level, 1);
    EXPECT_EQ(c.attributes, (std::array<std::int32_t, 8>{8, 8, 8, 8, 8, 8, 8, 8}));
    // Both fractions start at the largest 16-bit value.
    EXPECT_EQ(c.hitPointFraction, 65535);
    EXPECT_EQ(c.manaFraction, 65535);
    EXPECT_EQ(c.food, 100.0);
    EXPECT_EQ(c.maxFood, 100.0);
    EXPECT_EQ(c.heightOffset, 20);
    EXPECT_EQ(c.bloodColor, 0xFFC80000u);
    EXPECT_TRUE(c.effects.empty() && c.knownSpells.empty() && c.properties.empty() && c.killCounts.empty());
    EXPECT_EQ(c.defaultSprite, SpriteDef{});
    // The map sprite starts equal to the default sprite, which is itself a default-constructed
    // SpriteDef.
    EXPECT_EQ(c.mapSprite, c.defaultSprite);
    EXPECT_EQ(c.activeSprite, SpriteDef{});
    EXPECT_EQ(c.specialPowers, 0u);
    EXPECT_EQ(c.equipmentSpecialPowers, 0u);
    EXPECT_EQ(c.flags, 0u);
    EXPECT_EQ(c.experience, 0);
    EXPECT_EQ(c.combatTactic, 0);
    EXPECT_EQ(c.deadOrAbsent, 0);
    EXPECT_EQ(c.kills, 0);
    EXPECT_TRUE(c.name.empty() && c.text1.empty() && c.text2.empty() && c.aiScript.empty() && c.killedBy.empty());
    for (double s : c.skills) EXPECT_EQ(s, 0.0);
    EXPECT_EQ(c.resistBonus, (std::array<std::int32_t, 6>{}));
    // Set, not left to chance: capacity reads the weight of every character.
    EXPECT_EQ(c.weight, 0);
    EXPECT_EQ(c.deathCause, 0);
    EXPECT_TRUE(c.inventory.backpack.empty());
    EXPECT_EQ(c.inventory.arrows + c.inventory.bolts + c.inventory.darts, 0);
}

TEST(CharacterTest, CopyKeepsEveryFieldAndIsDeep) {
    const Character original = filled();
    Character copy(original);
    expectSame(copy, original);
    Character assigned;
    // The stale entry in the target shows that copy assignment replaces the property map rather
    // than merging into it: expectSame requires that the entry is gone.
    assigned.properties[drav::crc32("Stale")] = 1;
    assigned = original;
    expectSame(assigned, original);
    // Deep: changing the copy leaves the original alone.
    copy.properties[kId] = 100;
    copy.inventory.backpack[0].tag = 55;
    copy.name += "!";
    EXPECT_EQ(original.properties.at(kId), 2.5);
    EXPECT_EQ(original.inventory.backpack[0].tag, 1);
    // Self-assignment changes nothing.
    Character& self = assigned;
    assigned = self;
    expectSame(assigned, original);
}

TEST(CharacterTest, MoveConstructionTakesContainersAndStrings) {
    const Character original = filled();
    Character source = filled();
    Character moved(std::move(source));
    expectSame(moved, original);
    expectMovedFrom(source, original);
}

TEST(CharacterTest, MoveAssignmentReplacesTheTargetsMapsAndIgnoresASelfMove) {
    const Character original = filled();
    Character source = filled();
    Character target;
    // The stale entries in all four containers must be gone after the move, so move assignment
    // cannot keep or merge what the target held.
    target.properties[drav::crc32("Stale")] = 4;
    target.effects[drav::crc32("Stale")] = drav::EffectState{1, 1, 0};
    target.killCounts[1] = 1;
    target.inventory.backpack = {taggedItem(70)};
    target = std::move(source);
    expectSame(target, original);
    expectMovedFrom(source, original);

    Character again = filled();
    // moveAssign is called directly with the object itself; the object must come out with every
    // field unchanged.
    again.moveAssign(std::move(again));
    expectSame(again, original);
}

TEST(CharacterTest, PropertyMap) {
    Character c;
    // A missing key reads as 0, and the check after it shows that the read does not insert the
    // key.
    EXPECT_EQ(c.getProperty(kId), 0);
    EXPECT_FALSE(c.hasProperty(kId));
    EXPECT_TRUE(c.properties.empty()) << "reading made an entry";

    c.setProperty(kId, -12);
    EXPECT_EQ(c.getProperty(kId), -12);
    EXPECT_TRUE(c.hasProperty(kId));

    const struct {
        double stored;
        std::int32_t read;
    } cuts[] = {{2.9, 2}, {-2.9, -2}, {0.5, 0}, {4294967295.0, 2147483647}, {-1e300, -2147483647 - 1},
                {std::numeric_limits<double>::quiet_NaN(), 0}};
    // How getProperty turns the stored double into int32: it truncates toward zero (2.9 gives 2,
    // -2.9 gives -2), clamps to the int32 limits (4294967295 gives 2147483647, -1e300 gives the
    // minimum), and NaN gives 0.
    for (const auto& cut : cuts) {
        c.setVariableDouble(kOther, cut.stored);
        EXPECT_EQ(c.getProperty(kOther), cut.read) << cut.stored;
    }

    c.setVariableUInt(kOther, 4294967295u);
    // propertyValue returns the stored double, which holds the largest uint32 exactly.
    EXPECT_EQ(c.propertyValue(kOther), 4294967295.0);
    c.setVariableBool(kOther, true);
    EXPECT_EQ(c.propertyValue(kOther), 1.0);
    c.setVariableBool(kOther, false);
    EXPECT_EQ(c.propertyValue(kOther), 0.0);
    // Storing false leaves an entry with value 0, which hasProperty treats as absent while count
    // still finds it.
    EXPECT_FALSE(c.hasProperty(kOther)) << "a zero entry counts as absent";
    EXPECT_EQ(c.properties.count(kOther), 1u);
    c.setVariableFloat(kOther, 0.1f);
    // The float is widened as it is stored, so the value equals the float's own double and not
    // 0.1.
    EXPECT_EQ(c.propertyValue(kOther), static_cast<double>(0.1f));
}

TEST(CharacterTest, EffectQueriesIgnoreStrengthZero) {
    constexpr std::uint32_t haste = drav::crc32("Haste"), bless = drav::crc32("Bless"), light = drav::crc32("Light");
    Character c;
    // The first field is the strength. Haste has strength 0 and so is ignored even though its
    // second field is 50, while Light counts with a second field of 0.
    c.effects[haste] = drav::EffectState{0, 50, 0};
    // A negative strength still counts as active, and effectStrength returns it unchanged.
    c.effects[bless] = drav::EffectState{-2, 10, 2};
    c.effects[light] = drav::EffectState{1, 0, 0};
    EXPECT_FALSE(c.hasEffect(haste));
    EXPECT_TRUE(c.hasEffect(bless));
    EXPECT_FALSE(c.hasEffect(drav::crc32("Nothing")));
    EXPECT_TRUE(c.hasEitherEffect(haste, light));
    EXPECT_FALSE(c.hasEitherEffect(haste, drav::crc32("Nothing")));
    EXPECT_EQ(c.effectStrength(bless), -2);
    EXPECT_EQ(c.effectStrength(drav::crc32("Nothing")), 0);
    EXPECT_EQ(c.activeEffectIds(), (std::set<std::uint32_t>{bless, light}));
    // None of the queries about the key that has no entry may add one.
    EXPECT_EQ(c.effects.size(), 3u) << "queries made entries";
}

drav::RaceDatabase racesWithTrollRegeneration() {
    // The table holds a troll with the Regeneration power and three sound ids; the tests below
    // reach it as race 8.
    return drav::RaceDatabase(R"({"Races": [{"Name": "Troll", "TypeName": "Giant", "MaxFood": 200,
        "SpecialPowers": ["Regeneration"], "DeathVoiceAudioId": "TrollDeath", "HurtVoiceAudioId": "TrollHurt",
        "OnMeleeHitAudioId": "Thud"}]})",
                              "Configs/Races.json", [](const SpriteDef& d, const nlohmann::json&) { return d; });
}

TEST(CharacterTest, SpecialPowersComeFromTheCharacterItsRaceOrItsEquipment) {
    const drav::RaceDatabase races = racesWithTrollRegeneration();
    Character c;
    c.race = 8;
    // Bit 14 is not set in the character's own masks, so this answer can come only from the race.
    EXPECT_TRUE(c.hasSpecialPower(14, races));  // only the race has it
    EXPECT_FALSE(c.hasSpecialPower(9, races));
    c.addSpecialPower(9);
    EXPECT_TRUE(c.hasSpecialPower(9, races));
    c.equipmentSpecialPowers = 0;
    // Bits set in the equipment mask count as well, and they stop counting once clearBitSet64 has
    // been applied to the mask.
    drav::setBit64(c.equipmentSpecialPowers, 47);
    EXPECT_TRUE(c.hasSpecialPower(47, races));
    drav::clearBitSet64(c.equipmentSpecialPowers);
    EXPECT_FALSE(c.hasSpecialPower(47, races));
    // Numbers without a bit, and race values outside the table, are harmless.
    c.addSpecialPower(64);
    c.addSpecialPower(-1);
    // Out-of-range numbers (64 and -1) leave the mask untouched, so only bit 9 from the earlier
    // call remains.
    EXPECT_EQ(c.specialPowers, 1ull << 9);
    EXPECT_FALSE(c.hasSpecialPower(64, races));
    // A race value outside the table answers false instead of reading past the table.
    c.race = 1000;
    EXPECT_FALSE(c.hasSpecialPower(14, races));
}

TEST(CharacterTest, VoicesFallBackToTheRace) {
    const drav::RaceDatabase races = racesWithTrollRegeneration();
    Character c;
    c.race = 8;
    // With the override fields at 0, each id falls back to the race's own entry.
    EXPECT_EQ(c.deathVoiceId(races), drav::crc32("TrollDeath"));
    EXPECT_EQ(c.hurtVoiceId(races), drav::crc32("TrollHurt"));
    EXPECT_EQ(c.meleeHitSound(races), drav::crc32("Thud"));
    c.deathVoice = 5;
    c.hurtVoice = 6;
    // A nonzero override wins over the race.
    EXPECT_EQ(c.deathVoiceId(races), 5u);
    EXPECT_EQ(c.hurtVoiceId(races), 6u);
    // With both voice overrides set, the race's melee-hit sound is no longer returned and the
    // result is 0.
    EXPECT_EQ(c.meleeHitSound(races), 0u);
}

// Which bank the death voice asks for, seen through the banks' one-time report of a
// bank they cannot play.
TEST(CharacterTest, DeathVoiceNeedsARaceVoiceEvenWithAnOverride) {
    const drav::RaceDatabase races = racesWithTrollRegeneration();
    drav::SoundPlayer player;
    // Banks made with a null source can play nothing, so each bank that is asked for is reported
    // on stderr as 0x followed by eight hex digits. Because each bank is reported only once, every
    // case here uses a different id.
    drav::AudioBanks banks(nullptr);
    drav::setSoundServices(&player, &banks);
    char expected[32];
    Character c;
    c.race = 8;
    testing::internal::CaptureStderr();
    c.playDeathVoice(races);
    std::snprintf(expected, sizeof expected, "0x%08X", unsigned(drav::crc32("TrollDeath")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(expected), std::string::npos);

    c.deathVoice = drav::crc32("OwnDeath");
    testing::internal::CaptureStderr();
    c.playDeathVoice(races);
    std::snprintf(expected, sizeof expected, "0x%08X", unsigned(drav::crc32("OwnDeath")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find(expected), std::string::npos);

    c.race = 0;  // a race without a death voice: silence, whatever the override
    c.deathVoice = drav::crc32("OtherDeath");
    testing::internal::CaptureStderr();
    c.playDeathVoice(races);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The player and banks are locals of this test, so the services are cleared before they are
    // destroyed.
    drav::setSoundServices(nullptr, nullptr);
}

TEST(CharacterTest, SmallAccessors) {
    Character c;
    const struct {
        std::int32_t set, stored;
    } tactics[] = {{-25, -10}, {12, 10}, {-10, -10}, {3, 3}, {std::numeric_limits<std::int32_t>::min(), -10}};
    // setCombatTactic clamps to the range -10 to 10: -25 becomes -10, 12 becomes 10, and the int32
    // minimum becomes -10.
    for (const auto& t : tactics) {
        c.setCombatTactic(t.set);
        EXPECT_EQ(c.combatTactic, t.stored);
    }
    c.name = "Brann";
    c.text1 = "a dwarf";
    c.text2 = "the dwarf";
    // titleText returns the member itself, not a copy: 1 gives text1, 2 gives text2, and any other
    // index, including 5 and -1, gives name.
    EXPECT_EQ(&c.titleText(0), &c.name);
    EXPECT_EQ(&c.titleText(1), &c.text1);
    EXPECT_EQ(&c.titleText(2), &c.text2);
    EXPECT_EQ(&c.titleText(5), &c.name);
    EXPECT_EQ(&c.titleText(-1), &c.name);
    // The arguments go in the order map sprite, default sprite, active sprite, as the three checks
    // below show.
    c.setSprites(SpriteDef{1, 1, 1, 1, 1}, SpriteDef{2, 2, 2, 2, 2}, SpriteDef{3, 3, 3, 3, 3});
    EXPECT_EQ(c.mapSprite.textureIndex, 1u);
    EXPECT_EQ(c.defaultSprite.textureIndex, 2u);
    EXPECT_EQ(c.activeSprite.textureIndex, 3u);
}

}  // namespace
