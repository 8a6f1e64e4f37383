// Eating, drinking, reading, zapping, using, wielding and picking up, with the sample
// world's items and texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "PartyTestSupport.h"
#include "battle/BattleEvents.h"
#include "core/Config.h"
#include "core/TextUtil.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemUse.h"
#include "rpg/RpgIds.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"

namespace {

using drav::Character;
using drav::crc32;
using drav::Item;

// One call that reached the replaced spell performer: the spell id, the level it was cast at and
// whether it was cast on the caster. Tests compare these against what an item should have cast.
struct Cast {
    std::uint32_t spell;
    int level;
    bool onSelf;
};

// Fixture for item use. It swaps spell casting for a recorder so that potions, scrolls and wands
// can be checked without running real spells. It also gives every test a named party member, whose
// name appears in each expected message.
class ItemUseTest : public partytest::GameTest {
protected:
    // The base fixture's SetUp runs first. Then the message buffer and item-use services are
    // cleared, so a test starts with no leftover text and no service hooks.
    void SetUp() override {
        GameTest::SetUp();
        drav::messageBuffer().clear();
        drav::itemUseServices() = {};
        // Every cast is appended to casts. If a completion callback is passed, it is answered at
        // once with castSucceeds, so any code that waits for the spell to finish runs inside the
        // same call.
        drav::spellCastingServices().perform = [this](Character*, std::uint32_t id, int level, bool onSelf, bool,
                                                      drav::SpellDone done) {
            casts.push_back({id, level, onSelf});
            if (done) done(castSucceeds);
        };
        // Expected texts are built with "Mira", and the party-member flag is set. Food starts at
        // half of a 100 maximum so that eating has room to raise it.
        hero.name = "Mira";
        hero.flags |= drav::kCharacterIsPartyMember;
        hero.maxFood = 100.0;
        hero.food = 50.0;
    }
    // Hooks are torn down before the base fixture. The combat flag is reset because the wielding
    // test turns it on and would otherwise leak into later tests.
    void TearDown() override {
        drav::spellCastingServices() = {};
        drav::itemUseServices() = {};
        drav::messageBuffer().clear();
        drav::config().experimentalCombatMechanics = false;
        GameTest::TearDown();
    }

    // Builds an item from the crc32 of its base name, as the item tables key their bases.
    static Item item(const char* base) { return Item::fromBaseId(crc32(base)); }
    // Copies the descriptor, changes one field and stores it back through setDescriptor instead of
    // assigning the field on the item. withPost, withBonus and holding follow the same pattern.
    static Item withPre(Item i, std::uint32_t pre) {
        auto d = i.descriptor;
        d.preAttribute = pre;
        i.setDescriptor(d);
        return i;
    }
    static Item withPost(Item i, std::uint32_t post) {
        auto d = i.descriptor;
        d.postAttribute = post;
        i.setDescriptor(d);
        return i;
    }
    static Item withBonus(Item i, std::int32_t bonus) {
        auto d = i.descriptor;
        // The bonus is converted to whatever type the descriptor field has. A value outside that
        // type's range does not arrive unchanged.
        d.bonus = static_cast<decltype(d.bonus)>(bonus);
        i.setDescriptor(d);
        return i;
    }
    // Puts a spell id into the item's content. The potion, scroll and wand tests show that this is
    // the spell the item casts.
    static Item holding(Item i, std::uint32_t spell) {
        auto d = i.descriptor;
        d.content = spell;
        i.setDescriptor(d);
        return i;
    }
    // The text for an id, with the given name substituted through formatString.
    static std::string textWithName(std::uint32_t id, const std::string& name) {
        return drav::formatString(text(id), name);
    }
    // The battle's message texts and the kinds of its other events, in order.
    std::vector<std::string> battleLog() const {
        std::vector<std::string> out;
        // Each event is checked against every listed kind on its own. An event of an unlisted kind
        // adds nothing. An event that matched two kinds would add two entries.
        for (const auto& e : battle_->state.events) {
            if (auto* m = dynamic_cast<drav::MessageBattleEvent*>(e.get())) out.push_back(m->text);
            if (dynamic_cast<drav::WaitBattleEvent*>(e.get())) out.push_back("<wait>");
            if (auto* l = dynamic_cast<drav::LoseAllMovesBattleEvent*>(e.get())) out.push_back("<lose moves " + std::to_string(l->fighterId) + ">");
            if (dynamic_cast<drav::ApplyDamageBattleEvent*>(e.get())) out.push_back("<damage>");
            // The cause is written as a plain number, so the deadly potion test expects "<death
            // check 9>".
            if (auto* d = dynamic_cast<drav::CheckDeathBattleEvent*>(e.get())) out.push_back("<death check " + std::to_string(d->cause) + ">");
        }
        return out;
    }
    // A spell the table allows outside battle, and one it does not.
    static std::uint32_t spellWhere(bool battleOnly) {
        // Returns the first named record, in table order, whose battle-only flag matches. Records
        // with an empty name are skipped. If no record matches, a non-fatal failure is recorded
        // and 0 is returned, so the test goes on running with spell 0.
        for (const auto& s : drav::SpellDatabase::instance().records())
            if ((s.battleOnly != 0) == battleOnly && !s.name.empty()) return s.id;
        ADD_FAILURE() << "no such spell";
        return 0;
    }

    // Reused across the cases of one test. The table-driven tests therefore rebuild it for each
    // case.
    Character hero;
    std::vector<Cast> casts;
    bool castSucceeds = true;  // what the recorded casts answer
};

// ---------------------------------------------------------------------------------
// Eating

struct EatCase {
    // One food case. The pre-attribute is always applied, 0 included. prepare runs before eating
    // and check runs after. kept means the item must survive, marked as half-eaten.
    const char* base;
    std::uint32_t pre = 0;
    std::function<void(Character&)> prepare;
    std::function<void(const Character&)> check;
    std::vector<std::string> messages;  // after the announcement; "%s" is the eater
    bool kept = false;
};

// Returns -1 when the effect is missing or has strength 0. A cleared entry such as {0, 0, 0}
// therefore counts as absent, even though it is still in the map.
std::int32_t seconds(const Character& c, std::uint32_t effect) {
    const auto it = c.effects.find(effect);
    return it == c.effects.end() || it->second.strength == 0 ? -1 : it->second.seconds;
}
// Checks bounds in seconds. For 30 to 59 minutes the value must lie between 1800 and 3540. A
// missing effect gives -1, which fails any positive lower bound.
void expectMinutes(const Character& c, std::uint32_t effect, int least, int most) {
    EXPECT_GE(seconds(c, effect), least * 60);
    EXPECT_LE(seconds(c, effect), most * 60);
}

// Eats each sample food once, from a fresh state. It checks the texts, the effect, whether the
// item was used up, the turn cost and that the kind became known.
TEST_F(ItemUseTest, EachFoodHasItsEffectAndMessage) {
    using drav::kResistMagic;
    // Each entry needs only the fields that matter to it. Missing prepare or check functions stay
    // null and are skipped.
    const std::vector<EatCase> cases = {
        {"Bread", 0, nullptr, [](const Character& c) { EXPECT_DOUBLE_EQ(c.food, 80.0); }, {"%s eats hungrily."}},
        {"Dried meat", 0, [](Character& c) { c.food = 90.0; }, [](const Character& c) { EXPECT_DOUBLE_EQ(c.food, 100.0); },
         {"%s eats hungrily."}},
        // Rotten food feeds a tenth and always risks the fever; resistance 100 holds it off.
        {"Cheese", drav::kRottenPreAttribute, [](Character& c) { c.setVariableDouble(drav::kPoisonHardinessProperty, 3.0); },
         [](const Character& c) {
             // Rotten cheese takes food from 50 to 52. With poison hardiness 3 in prepare, no
             // disease follows. The next entry has no hardiness and does fall ill.
             EXPECT_DOUBLE_EQ(c.food, 52.0);
             EXPECT_FALSE(c.hasEffect(drav::spellid::kDiseasedEffect));
         },
         {"%s gags on the rotten food."}},
        {"Cheese", drav::kRottenPreAttribute, nullptr,
         [](const Character& c) { expectMinutes(c, drav::spellid::kDiseasedEffect, 1000, 1999); },
         {"%s gags on the rotten food.", "%s feels feverish and sick."}},
        {"Trail rations", 0, nullptr, [](const Character& c) { EXPECT_DOUBLE_EQ(c.food, 100.0); }, {"%s eats hungrily."},
         true},
        {"Trail rations", drav::kHalfEatenPreAttribute, nullptr, nullptr, {"%s eats hungrily."}},
        {"Starwort", 0, [](Character& c) { c.setVariableDouble(drav::kManaGrowthProperty, 0.5); },
         [](const Character& c) { EXPECT_DOUBLE_EQ(c.propertyValue(drav::kManaGrowthProperty), 1.5); },
         {"%s swallows the starwort; a cold light spreads behind the eyes."}},
        {"Bitter root", 0, nullptr,
         [](const Character& c) { EXPECT_DOUBLE_EQ(c.propertyValue(drav::kPoisonHardinessProperty), 1.0); },
         {"%s chews the bitter root. Poisons will find less to bite on."}},
        {"Hare's fern", 0, nullptr, [](const Character& c) { EXPECT_DOUBLE_EQ(c.propertyValue(drav::kEvasionProperty), 1.0); },
         {"%s eats the hare's fern and feels light on the feet."}},
        {"Blue moss", 0, [](Character& c) { c.changeMana(-c.maxMana()); },
         [](const Character& c) { EXPECT_EQ(c.mana(), c.maxMana()); }, {"%s eats the blue moss; magic floods back."}},
        {"Sage leaf", 0, nullptr, [](const Character& c) { expectMinutes(c, drav::kMindSightEffect, 30, 59); },
         {"%s chews the sage leaf; other minds seem closer."}},
        {"Black tea", 0,
         [](Character& c) {
             // Both effects are added first, so the check can see that the tea removes them while
             // it adds the strength boost.
             c.addEffect(drav::kDrunkEffect, 1, 900);
             c.addEffect(drav::kConfuseMonsterEffect, 1, 60);
         },
         [](const Character& c) {
             EXPECT_FALSE(c.hasEffect(drav::kDrunkEffect));
             EXPECT_FALSE(c.hasEffect(drav::kConfuseMonsterEffect));
             expectMinutes(c, drav::kStrengthBoostEffect, 10, 19);
         },
         {"%s drinks the black tea and the head clears at once."}},
        {"Lionheart berry", 0, nullptr, [](const Character& c) { expectMinutes(c, drav::kFearlessnessEffect, 120, 179); },
         {"%s eats the lionheart berry and fears nothing."}},
        {"Honey cake", 0, nullptr, [](const Character& c) { expectMinutes(c, drav::kAgilityBoostEffect, 120, 179); },
         {"%s wolfs down the honey cake and feels quick as a bird."}},
        {"Mage's cress", 0, nullptr, [](const Character& c) { expectMinutes(c, drav::kMagicBoostEffects[2], 20, 29); },
         {"%s eats the mage's cress; spells come a little easier."}},
        {"Mage's pearl", 0, nullptr, [](const Character& c) { expectMinutes(c, drav::kMagicBoostEffects[0], 20, 29); },
         {"%s swallows the mage's pearl; the weave of magic lies open."}},
        {"Lotus flower", 0, nullptr,
         [](const Character& c) {
             // The lotus also feeds: food goes from 50 to 55 besides the prayer boost.
             expectMinutes(c, drav::kPrayerBoostEffects[2], 20, 29);
             EXPECT_DOUBLE_EQ(c.food, 55.0);
         },
         {"%s chews the lotus petals and feels close to the gods."}},
        {"Saint's loaf", 0, nullptr, [](const Character& c) { expectMinutes(c, drav::kPrayerBoostEffects[0], 20, 29); },
         {"%s eats the saint's loaf and feels the gods listening."}},
        {"Troll jerky", 0, nullptr, [](const Character& c) { expectMinutes(c, drav::kFrenzyEffect, 120, 179); },
         {"%s gnaws the troll jerky and feels a wild strength rising."}},
        {"Spellcap", 0, nullptr, [](const Character& c) { expectMinutes(c, drav::kSpellPowerEffect, 240, 479); },
         {"%s eats the spellcap; every spell will come out twice as strong."}},
        {"Ward nut", 0, nullptr, [](const Character& c) { EXPECT_EQ(c.resistBonus[kResistMagic], 2); },
         {"%s cracks and eats the ward nut. Magic will find a harder shell."}},
        {"Storm pepper", 0, nullptr, [](const Character& c) { EXPECT_EQ(c.resistBonus[drav::kResistShock], 2); },
         {"%s eats the storm pepper. Lightning will find less to grip."}},
        {"Snakeweed", 0, [](Character& c) { c.addEffect(drav::kPoisonEffect, 2, 600); },
         [](const Character& c) { EXPECT_FALSE(c.hasEffect(drav::kPoisonEffect)); },
         {"%s chews the snakeweed; the poison loses its hold."}},
        {"Healing herb", 0, [](Character& c) { setHitPoints(c, 1); },
         [](const Character& c) { EXPECT_GE(c.hitPoints(), std::min(101, c.maxHitPoints())); },
         {"%s chews the bitter herb; the wounds close a little."}},
        {"Garlic bulb", 0, [](Character& c) { c.addEffect(drav::spellid::kDiseasedEffect, 1, 6000); },
         [](const Character& c) { EXPECT_FALSE(c.hasEffect(drav::spellid::kDiseasedEffect)); },
         {"%s eats the raw garlic; the fever breaks."}},
        // Nothing to cure: the nothing-happened text instead, and the bulb is still eaten.
        {"Garlic bulb", 0, nullptr, nullptr, {"Nothing seems to happen."}},
        {"Mandrake root", 0, nullptr, [](const Character& c) { EXPECT_EQ(c.attributes[drav::kConstitution], 9); },
         {"%s forces down the mandrake root and feels hardier for it."}},
        // Without an eat text an item is only used up.
        {"Bog mushroom", 0, nullptr, [](const Character& c) { EXPECT_DOUBLE_EQ(c.food, 50.0); }, {}},
    };
    // Effects from one food would carry into the next case, so the hero, the log and the turn
    // counter are reset each time.
    for (const EatCase& k : cases) {
        SCOPED_TRACE(k.base);
        // The character is fully replaced. Name, party flag and food 50 are set again, but SetUp's
        // maxFood of 100 is not.
        hero = Character();
        hero.name = "Mira";
        hero.flags |= drav::kCharacterIsPartyMember;
        hero.food = 50.0;
        drav::MessageLog::instance().clear();
        drav::getWorld().turnsToPass = 0;
        if (k.prepare) k.prepare(hero);
        // The name is read before eating. Eating may empty the item or mark it half-eaten, and
        // either would change the name used in the announcement.
        Item food = withPre(item(k.base), k.pre);
        const std::string shown = food.displayName();
        drav::eatItem(hero, food, drav::kEatAction);

        // Every case expects the "Mira eats the <name>." announcement first. The case's own texts
        // follow, with %s replaced by "Mira".
        std::vector<std::string> expected = {"Mira eats the " + shown + "."};
        for (const std::string& m : k.messages) expected.push_back(drav::formatString(m, "Mira"));
        EXPECT_EQ(logTexts(), expected);
        if (k.check) k.check(hero);
        // Full trail rations are kept and turned half-eaten. The already half-eaten ones, like
        // every other food, are used up.
        EXPECT_EQ(food.empty(), !k.kept);
        if (k.kept) {
            EXPECT_EQ(food.descriptor.preAttribute, drav::kHalfEatenPreAttribute);
        }
        // Every eat costs exactly one turn, whether or not the item is kept.
        EXPECT_EQ(drav::getWorld().turnsToPass, 1);
        // The kind is checked on a freshly built item, since food may now be empty. A food with no
        // eat text is not required to become known.
        EXPECT_TRUE(drav::getParty().isItemKindKnown(withPre(item(k.base), k.pre)) || k.messages.empty());
    }
}

// The quiet eat gives the eater's text without the "eats the" announcement. In battle, nothing
// reaches the message log at all; the text goes into the battle's event queue instead.
TEST_F(ItemUseTest, EatingQuietlyOrInBattleLeavesOutTheAnnouncement) {
    Item bread = item("Bread");
    drav::eatItem(hero, bread, drav::kEatQuietly);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Mira eats hungrily."});

    drav::MessageLog::instance().clear();
    drav::Battle& battle = startBattle();
    // The fighter's id is needed to build the expected lose-moves entry.
    const drav::Fighter& f = addFighter(hero, {3, 3});
    Item cheese = item("Cheese");
    drav::eatItem(hero, cheese, drav::kEatAction);
    EXPECT_TRUE(logTexts().empty());
    // Plain cheese in battle gives its message, then a wait, then the loss of all of this
    // fighter's moves, and is used up.
    EXPECT_EQ(battleLog(), (std::vector<std::string>{"Mira eats hungrily.", "<wait>",
                                                     "<lose moves " + std::to_string(f.id) + ">"}));
    EXPECT_TRUE(cheese.empty());
    (void)battle;
}

// ---------------------------------------------------------------------------------
// Drinking

struct DrinkCase {
    // One potion case. messages are expected in the game message buffer, each followed by a space
    // after the announcement. log holds what must reach the message log.
    const char* name;
    Item potion;
    std::function<void(Character&)> prepare;
    std::function<void(const Character&)> check;
    std::vector<std::string> messages;  // the game message buffer after the announcement
    std::vector<std::string> log = {};  // the message log
};

TEST_F(ItemUseTest, EachPotionHasItsEffectAndMessage) {
    const std::uint32_t spell = spellWhere(false);
    // Cursed and bonus are set directly on the descriptor, while withPost goes through
    // setDescriptor. The two items differ only in bonus and curse.
    Item cursedVigour = withPost(item("Flask"), crc32("of vigour"));
    cursedVigour.descriptor.bonus = -6;
    cursedVigour.descriptor.cursed = 1;
    const Item vigour = withPost(item("Flask"), crc32("of vigour"));
    // Goodness values are read once and captured by the checks below, so the expected strength
    // follows whatever the tables make of each flask.
    const std::int32_t g = vigour.goodness();
    const std::int32_t cursedG = cursedVigour.goodness();
    // The cursed case only tests weakening if 1 + goodness is negative. The test stops here
    // otherwise, rather than passing vacuously.
    ASSERT_LT(cursedG + 1, 0) << "a cursed draught of vigour weakens";
    const std::string doomText = text(drav::kLethalPotionText);

    const std::vector<DrinkCase> cases = {
        {"ale", item("Ale"), nullptr, [](const Character& c) { EXPECT_EQ(seconds(c, drav::kDrunkEffect), 900); },
         {"Mira drinks the ale. Cheers!"}},
        {"ale, unconfusable", item("Ale"), [](Character& c) { c.addSpecialPower(2); },
         [](const Character& c) { EXPECT_FALSE(c.hasEffect(drav::kDrunkEffect)); }, {"Mira drinks the ale. Cheers!"}},
        {"water", item("Waterskin"), nullptr, nullptr, {"Mira takes a long drink of water."}},
        {"swamp water", item("Swamp water"), nullptr,
         [](const Character& c) { EXPECT_EQ(seconds(c, drav::spellid::kDiseasedEffect), 172800); },
         {"Mira drinks the brown water. It tastes of the moor.", "Mira feels feverish and sick."}},
        {"vigour", vigour, nullptr,
         [g](const Character& c) {
             // The strength check assumes a starting strength of 8, raised by 1 plus the goodness.
             // The cursed case uses the same formula with its negative goodness.
             EXPECT_EQ(c.attributes[drav::kStrength], 8 + 1 + g);
             EXPECT_DOUBLE_EQ(c.skills[drav::kSkillToughness], 2.0);
         },
         {"Mira feels a little sturdier."}},
        {"cursed vigour", cursedVigour, nullptr,
         [cursedG](const Character& c) { EXPECT_EQ(c.attributes[drav::kStrength], 8 + 1 + cursedG); },
         {"Mira feels a little sturdier."}},
        {"whispers", withPost(item("Flask"), drav::kMessagePostAttribute), nullptr, nullptr,
         {text(drav::kMessagePotionText)}},
        {"doom", withPost(item("Flask"), drav::kLethalPostAttribute), nullptr,
         [](const Character& c) {
             // The doom flask kills outright outside battle. Its text and the death line go to the
             // message log, not the buffer.
             EXPECT_NE(c.deadOrAbsent, 0);
             EXPECT_EQ(c.deathCause, drav::kDeathByLethalPotion);
         },
         {}, {doomText, "Mira falls down dead!"}},
        {"death", holding(item("Potion"), drav::kDeathSpell), nullptr,
         [](const Character& c) { EXPECT_EQ(c.deathCause, drav::kDeathByDeathPotion); }, {}, {"Mira falls down dead!"}},
        {"duellist", withPost(item("Flask"), drav::kWeaponMasteryPostAttribute), nullptr,
         [](const Character& c) {
             // All four listed weapon skills must land on 10.
             for (int s : {drav::kSkillDagger, drav::kSkillSword, drav::kSkill2hAxe, drav::kSkillBlowpipe})
                 EXPECT_DOUBLE_EQ(c.skills[s], 10.0);
         },
         {"Mira's feels more skilled with weapons!"}},
        {"oddity", withPost(item("Flask"), drav::kOddityPostAttribute), nullptr, nullptr, {},
         {text(drav::kOddityPotionText)}},
        {"changing", withPost(item("Flask"), drav::kChangelingPostAttribute), nullptr,
         [](const Character& c) {
             // The default sprite and the map sprite must both equal this one value.
             const drav::SpriteDef changed{0, 512, 1120, 32, 32};
             EXPECT_EQ(c.defaultSprite, changed);
             EXPECT_EQ(c.mapSprite, changed);
         },
         {"Mira's body twists into a new shape!"}},
        {"withering", withPost(item("Flask"), drav::kSkillDrainPostAttribute), nullptr,
         [](const Character& c) { EXPECT_EQ(seconds(c, drav::kEnfeebledEffect), 60000000); }, {"Mira feels very weak!"}},
        {"magic", item("Sage's draught"), nullptr,
         [](const Character& c) {
             EXPECT_DOUBLE_EQ(c.skills[drav::kSkillMagic], 15.0);
             EXPECT_EQ(c.attributes[drav::kIntelligence], 9);
         },
         {"Mira feels more skilled in magic."}},
        {"prayer", item("Pilgrim's draught"), nullptr,
         [](const Character& c) {
             EXPECT_DOUBLE_EQ(c.skills[drav::kSkillPrayer], 15.0);
             EXPECT_EQ(c.attributes[drav::kWisdom], 9);
         },
         {"Mira feels more skilled in prayers."}},
        {"evil", item("Black draught"), nullptr, [](const Character& c) { EXPECT_EQ(c.alignment, 0); },
         {"Mira starts to look evil!"}},
        {"evil, already evil", item("Black draught"), [](Character& c) { c.alignment = 0; }, nullptr, {"Nothing happens!"}},
        {"venom", withPost(item("Flask"), drav::kPoisonPostAttribute), nullptr,
         [](const Character& c) {
             // Strength 3 and a duration of 15 to 44 minutes for a fresh poisoning. The next case
             // shows that an existing poison is left at its 100 seconds.
             EXPECT_EQ(c.effectStrength(drav::kPoisonEffect), 3);
             expectMinutes(c, drav::kPoisonEffect, 15, 44);
         },
         {"Mira is poisoned!"}},
        {"venom, already poisoned", withPost(item("Flask"), drav::kPoisonPostAttribute),
         [](Character& c) { c.addEffect(drav::kPoisonEffect, 3, 100); },
         [](const Character& c) { EXPECT_EQ(seconds(c, drav::kPoisonEffect), 100); }, {"Yuck! This tastes awful!"}},
        {"experience, past the mark", withPost(item("Tonic"), drav::kExperienceElixirPostAttribute),
         [](Character& c) {
             // At level 2, 5000 experience gains 10, while 3000 gains 525. The elixir's gift
             // depends on which side of the level's mark the total is.
             c.level = 2;
             c.experience = 5000;
         },
         [](const Character& c) { EXPECT_EQ(c.experience, 5010); }, {"Mira feels extremely experienced."}},
        {"experience, below the mark", withPost(item("Tonic"), drav::kExperienceElixirPostAttribute),
         [](Character& c) {
             c.level = 2;
             c.experience = 3000;
         },
         [](const Character& c) { EXPECT_EQ(c.experience, 3525); }, {"Mira feels extremely experienced."}},
        // Counted on the whole experience: past 2^32 the mark is long behind.
        {"experience, beyond 32 bits", withPost(item("Tonic"), drav::kExperienceElixirPostAttribute),
         [](Character& c) {
             c.level = 2;
             // Keeping only the low 32 bits would leave 1000, less than the 3000 of the case
             // before. That would wrongly take the larger gain.
             c.experience = (std::int64_t{1} << 32) + 1000;
         },
         [](const Character& c) { EXPECT_EQ(c.experience, (std::int64_t{1} << 32) + 1010); },
         {"Mira feels extremely experienced."}},
        {"power", withPost(item("Tonic"), drav::kPointsElixirPostAttribute), nullptr,
         [g = withPost(item("Tonic"), drav::kPointsElixirPostAttribute).goodness()](const Character& c) {
             // Extra mana becomes ten plus five per step of goodness. A goodness of 0 gives 10.
             EXPECT_DOUBLE_EQ(c.skills[drav::kSkillExtraMana], g * 5 + 10);
         },
         {"Mira feels magical power gathering inside."}},
        {"life", withPost(item("Tonic"), drav::kLifeElixirPostAttribute),
         [](Character& c) { c.setVariableDouble(drav::kMaxHitPointBonusProperty, 4.0); },
         [g = withPost(item("Tonic"), drav::kLifeElixirPostAttribute).goodness()](const Character& c) {
             // The prepared bonus of 4 plus 10 plus five per goodness step. A goodness of 0 gives
             // 14.
             EXPECT_DOUBLE_EQ(c.propertyValue(drav::kMaxHitPointBonusProperty), 14.0 + g * 5);
         },
         {"Mira's life increases."}},
        // A better elixir gives five more points for each step of goodness.
        {"life, a better elixir", withBonus(withPost(item("Tonic"), drav::kLifeElixirPostAttribute), 2),
         [](Character& c) { c.setVariableDouble(drav::kMaxHitPointBonusProperty, 4.0); },
         [g = withBonus(withPost(item("Tonic"), drav::kLifeElixirPostAttribute), 2).goodness()](const Character& c) {
             // Without a positive goodness, this case would repeat the previous one.
             ASSERT_GT(g, 0);
             EXPECT_DOUBLE_EQ(c.propertyValue(drav::kMaxHitPointBonusProperty), 14.0 + g * 5);
         },
         {"Mira's life increases."}},
        {"a spell", holding(item("Potion"), spell), nullptr, nullptr, {}},
    };
    // Each drink starts from a fresh hero and empty buffers. casts is cleared per case too, so
    // only the last case's casts survive the loop.
    for (const DrinkCase& k : cases) {
        SCOPED_TRACE(k.name);
        hero = Character();
        hero.name = "Mira";
        hero.flags |= drav::kCharacterIsPartyMember;
        drav::MessageLog::instance().clear();
        drav::messageBuffer().clear();
        drav::getWorld().turnsToPass = 0;
        casts.clear();
        if (k.prepare) k.prepare(hero);
        drav::drinkPotion(hero, k.potion);

        // An empty messages list leaves only the announcement, with its trailing space, in the
        // buffer.
        std::string expected = "Mira drinks " + k.potion.nameWithColorCoding() + ". ";
        for (const std::string& m : k.messages) expected += m + " ";
        EXPECT_EQ(drav::messageBuffer(), expected);
        EXPECT_EQ(logTexts(), k.log);
        if (k.check) k.check(hero);
        EXPECT_EQ(drav::getWorld().turnsToPass, 1);
        // Every potion kind becomes known once drunk, even the ones that kill.
        EXPECT_TRUE(drav::getParty().isItemKindKnown(k.potion));
    }
    // The spell potion was cast on the drinker at level 1.
    ASSERT_EQ(casts.size(), 1u);
    // This check only sees the last case's casts, because casts is cleared per case. It relies on
    // the spell potion staying last in the table.
    EXPECT_EQ(casts[0].spell, spell);
    EXPECT_EQ(casts[0].level, 1);
    EXPECT_TRUE(casts[0].onSelf);
}

// In battle the deadly flask does not kill at once. It queues damage, a death check and the loss
// of moves, so the hero is still alive after the call.
TEST_F(ItemUseTest, DeadlyPotionInBattleIsQueuedForTheFighter) {
    startBattle();
    const drav::Fighter& f = addFighter(hero, {2, 2});
    drav::drinkPotion(hero, withPost(item("Flask"), drav::kLethalPostAttribute));
    const std::string id = std::to_string(f.id);
    EXPECT_EQ(battleLog(), (std::vector<std::string>{"<damage>", "<death check 9>", "<lose moves " + id + ">"}));
    EXPECT_EQ(hero.deadOrAbsent, 0);
    // The first queued event is the damage. It targets the drinker's fighter with 10000000 acid.
    const auto* damage = dynamic_cast<drav::ApplyDamageBattleEvent*>(battle_->state.events[0].get());
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->targetId, f.id);
    EXPECT_DOUBLE_EQ(damage->damage[drav::DamageKind::Acid], 10000000.0);

    // A drinker the battle holds no fighter for takes the harm at once instead of
    // reaching for a fighter that is not there.
    Character stranger;
    // Odo is never added as a fighter, so drinking during the battle must take the path without a
    // fighter.
    stranger.name = "Odo";
    drav::drinkPotion(stranger, holding(item("Potion"), drav::kDeathSpell));
    EXPECT_EQ(stranger.deathCause, drav::kDeathByDeathPotion);
}

// ---------------------------------------------------------------------------------
// Reading and zapping

TEST_F(ItemUseTest, ReadingAnswersByKindOfWriting) {
    // Each writing's expected buffer text, including the trailing space every message gets.
    struct ReadCase {
        const char* base;
        std::string shown;  // in the game message buffer
    };
    const std::vector<ReadCase> cases = {
        {"Dull tome", "It's too boring! There is no time to waste on this. "},
        {"Book", "There's nothing to read! "},
        {"Ledger", "Too boring! "},
        {"Drainage treatise", "Too boring! "},
        {"Hellward codex", "You read about different ways to worship Zorvathul, the Lord of Hell. "},
        {"Bread", "There is nothing written on that. "},
    };
    // None of these writings is used up by reading. The buffer is cleared per case so each text is
    // compared alone.
    for (const ReadCase& k : cases) {
        SCOPED_TRACE(k.base);
        drav::messageBuffer().clear();
        Item writing = item(k.base);
        drav::readItem(hero, writing);
        EXPECT_EQ(drav::messageBuffer(), k.shown);
        EXPECT_FALSE(writing.empty());
    }
    // The grimoire turns the reader's alignment to 0, the same value the evil potion produces.
    drav::messageBuffer().clear();
    Item grimoire = item("Black grimoire");
    drav::readItem(hero, grimoire);
    EXPECT_EQ(hero.alignment, 0);
    EXPECT_EQ(drav::messageBuffer(),
              "As Mira reads the evil contents of the Necronomicon, his alignment turns to evil! ");
}

// Letters and the chronicle both go to the readLetter hook instead of printing. Reading an
// unidentified letter identifies it.
TEST_F(ItemUseTest, LettersOpenTheLetterScreen) {
    std::vector<std::string> opened;
    drav::itemUseServices().readLetter = [&](Item& letter) { opened.push_back(letter.name()); };
    Item letter = item("Letter");
    letter.identified = false;
    drav::readItem(hero, letter);
    Item chronicle = item("Moor chronicle");
    drav::readItem(hero, chronicle);
    EXPECT_EQ(opened, (std::vector<std::string>{letter.name(), chronicle.name()}));
    EXPECT_TRUE(letter.identified);
}

TEST_F(ItemUseTest, ScrollsAreUsedUpWhenTheirSpellCanBeCast) {
    const std::uint32_t anywhere = spellWhere(false);
    const std::uint32_t battleOnly = spellWhere(true);

    // A battle-only spell outside battle: the scroll stays, the battle-only text is shown and
    // nothing is cast.
    Item kept = holding(item("Scroll"), battleOnly);
    drav::readItem(hero, kept);
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(drav::messageBuffer(), std::string(text(drav::kBattleOnlyText)) + " ");
    EXPECT_TRUE(casts.empty());

    // A spell usable anywhere is cast, not on the reader, and the scroll is used up. Outside
    // battle the reader gains no experience.
    Item read = holding(item("Scroll"), anywhere);
    drav::readItem(hero, read);
    EXPECT_TRUE(read.empty());
    ASSERT_EQ(casts.size(), 1u);
    EXPECT_EQ(casts[0].spell, anywhere);
    EXPECT_FALSE(casts[0].onSelf);
    EXPECT_EQ(hero.experience, 0);

    // In battle the reader pays a thousand moves (never below 0) and initiative, and
    // a party member learns from it.
    startBattle();
    // The reader is made the active fighter, with 600 moves, less than the thousand reading costs.
    drav::Fighter& f = addFighter(hero, {1, 1});
    battle_->activeFighter = &f;
    f.turn.movesLeft = 600;
    Item inBattle = holding(item("Scroll"), battleOnly);
    drav::readItem(hero, inBattle);
    EXPECT_TRUE(inBattle.empty());
    // Moves clamp to 0 rather than going negative, and initiative is delayed by 10000.
    EXPECT_EQ(f.turn.movesLeft, 0);
    EXPECT_EQ(f.turn.initiativeDelay, 10000);
    EXPECT_GE(hero.experience, 5);
    EXPECT_LE(hero.experience, 9);
    // Two casts in all: the earlier scroll's and this one's.
    EXPECT_EQ(casts.size(), 2u);
}

TEST_F(ItemUseTest, BooksAreLearntFrom) {
    // Far below the spell in Magic: the reading fails and takes time.
    hero.skills[drav::kSkillMagic] = -1000.0;
    // With Magic far below the spell, reading fails, costs 100 turns and teaches nothing.
    Item book = item("Spellbook of the adept");
    drav::readItem(hero, book);
    ASSERT_FALSE(logTexts().empty());
    EXPECT_EQ(logTexts()[0], "Mira cannot make sense of the book.");
    EXPECT_EQ(drav::getWorld().turnsToPass, 100);
    EXPECT_TRUE(hero.knownSpells.empty());

    // A reader who knows everything keeps the book and loses no time.
    drav::MessageLog::instance().clear();
    drav::getWorld().turnsToPass = 0;
    Item again = item("Spellbook of the adept");
    // Marks the three darts as known, which this test treats as the book's whole content.
    for (const char* s : {"Fire Dart", "Cold Dart", "Shock Dart"}) hero.knownSpells.insert(crc32(s));
    drav::readItem(hero, again);
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Mira already knows every spell of this book."});
    EXPECT_FALSE(again.empty());
    EXPECT_EQ(drav::getWorld().turnsToPass, 0);
}

// A wand's tag counts its charges. Each successful zap takes one: 2, then 1, then 0.
TEST_F(ItemUseTest, AWandRunsOutOfChargesAndStaysAtZero) {
    Item wand = holding(item("Wand"), spellWhere(false));
    wand.tag = 2;
    wand.identified = false;
    EXPECT_TRUE(drav::zapItem(hero, wand));
    // The first zap identifies the wand.
    EXPECT_TRUE(wand.identified);
    EXPECT_EQ(wand.tag, 1);
    EXPECT_TRUE(drav::zapItem(hero, wand));
    EXPECT_EQ(wand.tag, 0);
    // With no charges, the zap fails and the tag stays at 0. The empty-wand text is shown, and the
    // wand itself remains.
    EXPECT_FALSE(drav::zapItem(hero, wand));
    EXPECT_EQ(wand.tag, 0);
    EXPECT_EQ(casts.size(), 2u);
    EXPECT_EQ(drav::messageBuffer(), std::string(text(drav::kWandEmptyText)) + " ");
    EXPECT_FALSE(wand.empty());

    // A battle spell is not zapped outside battle and costs no charge.
    drav::messageBuffer().clear();
    // A battle-only wand outside battle fails without spending a charge and shows the battle-only
    // text.
    Item battleWand = holding(item("Wand"), spellWhere(true));
    battleWand.tag = 3;
    EXPECT_FALSE(drav::zapItem(hero, battleWand));
    EXPECT_EQ(battleWand.tag, 3);
    EXPECT_EQ(drav::messageBuffer(), std::string(text(drav::kBattleOnlyText)) + " ");

    // In battle it is, and the zapper's turn ends.
    startBattle();
    drav::Fighter& f = addFighter(hero, {1, 1});
    battle_->activeFighter = &f;
    // In battle the same wand casts, drops from 3 to 2 charges and ends the zapper's turn with a
    // lose-moves event.
    EXPECT_TRUE(drav::zapItem(hero, battleWand));
    EXPECT_EQ(battleWand.tag, 2);
    EXPECT_EQ(battleLog(), std::vector<std::string>{"<lose moves " + std::to_string(f.id) + ">"});
}

// ---------------------------------------------------------------------------------
// Using

TEST_F(ItemUseTest, BandagesAndInstruments) {
    // Outside battle a bandage is used up, logs its text and costs one turn.
    Item bandage = item("Bandage");
    drav::useItem(bandage, hero);
    EXPECT_TRUE(bandage.empty());
    EXPECT_EQ(logTexts(), std::vector<std::string>{"Mira binds the bleeding wounds."});
    EXPECT_EQ(drav::getWorld().turnsToPass, 1);

    // The lute is kept. It costs at most 4 mana and one more turn, bringing the count to 2.
    Item lute = item("Lute");
    const std::int32_t mana = hero.mana();
    drav::useItem(lute, hero);
    EXPECT_FALSE(lute.empty());
    EXPECT_EQ(drav::messageBuffer(), "Mira plays a tune. ");
    EXPECT_LE(mana - hero.mana(), 4);
    EXPECT_EQ(drav::getWorld().turnsToPass, 2);

    // Using an empty item does nothing and costs no turn.
    Item nothing;
    drav::useItem(nothing, hero);
    EXPECT_EQ(drav::getWorld().turnsToPass, 2);

    startBattle();
    drav::Fighter& f = addFighter(hero, {4, 4});
    battle_->activeFighter = &f;
    // In battle the bandage stops the fighter's bleeding. Its text goes to the battle queue with a
    // wait and loss of moves, and no world turn passes.
    f.bleeding = 3;
    Item second = item("Bandage");
    drav::useItem(second, hero);
    EXPECT_EQ(f.bleeding, 0);
    EXPECT_TRUE(second.empty());
    EXPECT_EQ(battleLog(), (std::vector<std::string>{"Mira binds the bleeding wounds.", "<wait>",
                                                     "<lose moves " + std::to_string(f.id) + ">"}));
    EXPECT_EQ(drav::getWorld().turnsToPass, 2);
}

// ---------------------------------------------------------------------------------
// Wielding and picking up

TEST_F(ItemUseTest, WieldingATwoHanderMovesTheShieldToTheBackpack) {
    // Dagger in the right hand, buckler in the left, two-hander first in the backpack.
    hero.inventory.equipment[drav::kSlotLeftHand] = item("Buckler");
    hero.inventory.equipment[drav::kSlotRightHand] = item("Dagger");
    hero.inventory.backpack.push_back(item("2-h sword"));
    drav::wieldWeapon(hero, hero.inventory.backpack[0], 0);
    EXPECT_EQ(hero.inventory.equipment[drav::kSlotRightHand].descriptor.baseId, crc32("2-h sword"));
    EXPECT_TRUE(hero.inventory.equipment[drav::kSlotLeftHand].empty());
    std::vector<std::uint32_t> pack;
    for (const Item& i : hero.inventory.backpack)
        if (!i.empty()) pack.push_back(i.descriptor.baseId);
    // After the swap, the backpack's non-empty items are the dagger, then the buckler, in that
    // order.
    EXPECT_EQ(pack, (std::vector<std::uint32_t>{crc32("Dagger"), crc32("Buckler")}));

    // A one-hander in the other hand pushes the two-hander out; in battle it costs a
    // move and initiative.
    startBattle();
    // Five moves left, so the one-move cost can be seen.
    drav::Fighter& f = addFighter(hero, {1, 1});
    f.turn.movesLeft = 5;
    Item dagger = item("Dagger");
    // Hand index 1 puts the dagger in the left hand. The two-hander leaves the right hand, and the
    // dagger item itself is emptied.
    drav::wieldWeapon(hero, dagger, 1);
    EXPECT_TRUE(dagger.empty());
    EXPECT_EQ(hero.inventory.equipment[drav::kSlotLeftHand].descriptor.baseId, crc32("Dagger"));
    EXPECT_TRUE(hero.inventory.equipment[drav::kSlotRightHand].empty());
    // Outside the experimental mechanics, wielding in battle costs one move (5 to 4) and 2500
    // initiative.
    EXPECT_EQ(f.turn.movesLeft, 4);
    EXPECT_EQ(f.turn.initiativeDelay, 2500);
    drav::config().experimentalCombatMechanics = true;
    // With the experimental mechanics on, wielding takes every remaining move.
    drav::wieldWeapon(hero, hero.inventory.backpack[0], 0);
    EXPECT_EQ(f.turn.movesLeft, 0);
}

// The picker is the active fighter at (5, 5) with 3 moves.
TEST_F(ItemUseTest, PickingUpInBattle) {
    startBattle();
    drav::Fighter& f = addFighter(hero, {5, 5});
    battle_->activeFighter = &f;
    f.turn.movesLeft = 3;
    const std::string wait = "<wait>";

    // Nothing on the fighter's tile: the nothing-here text and a wait are queued, and no move is
    // spent.
    drav::pickUpItemsInBattle();
    EXPECT_EQ(battleLog(), (std::vector<std::string>{text(drav::kNothingHereText), wait}));
    EXPECT_EQ(f.turn.movesLeft, 3);

    battle_->state.events.clear();
    // A stack of 40 coins, which adds exactly 40 to the party's money.
    Item coins = drav::makeItemByBase(crc32("Gold coins"), 40);
    battle_->groundItems.emplace_back(coins, drav::IntVector2{5, 5});
    // The dagger lies at (6, 5), off the fighter's tile, so it stays on the ground.
    battle_->groundItems.emplace_back(item("Dagger"), drav::IntVector2{6, 5});
    const std::int32_t money = drav::getParty().money;
    drav::pickUpItemsInBattle();
    EXPECT_EQ(drav::getParty().money, money + 40);
    EXPECT_EQ(battle_->groundItems.size(), 1u);
    // One item picked up costs one move (3 to 2) and 2500 initiative.
    EXPECT_EQ(f.turn.movesLeft, 2);
    EXPECT_EQ(f.turn.initiativeDelay, 2500);
    EXPECT_EQ(battleLog(), (std::vector<std::string>{"Mira picks up " + coins.nameWithColorCoding() + ".", wait}));

    // With more than one item on the tile, nothing is taken directly. The pick-up inventory hook
    // is opened for the hero, and all three ground items remain.
    Character* picker = nullptr;
    drav::itemUseServices().openPickUpInventory = [&](Character& c) { picker = &c; };
    battle_->groundItems.emplace_back(item("Bread"), drav::IntVector2{5, 5});
    battle_->groundItems.emplace_back(item("Apple"), drav::IntVector2{5, 5});
    drav::pickUpItemsInBattle();
    EXPECT_EQ(picker, &hero);
    EXPECT_EQ(battle_->groundItems.size(), 3u);
}

// ---------------------------------------------------------------------------------
// Effects of powers and equipment

TEST_F(ItemUseTest, PowersAndEquipmentGrantEffects) {
    // Effect ids are the crc32 of their names, the same way the refresh stores them.
    const std::uint32_t regeneration = crc32("Regeneration");
    const std::uint32_t afterlife = crc32("Diabolic Afterlife");
    hero.addSpecialPower(30);
    // The afterlife side is set to 2 before refreshing. After the refresh that property reads 0,
    // and the afterlife effect is present as permanent.
    hero.setVariableDouble(drav::kAfterlifeSideProperty, 2.0);
    Item ring = withPost(item("Brass ring"), crc32("of regeneration"));
    Item helm = withPost(item("Helm"), crc32("of true sight"));
    hero.inventory.equipment[drav::kSlotLeftRing] = ring;
    hero.inventory.equipment[drav::kSlotHead] = helm;
    hero.refreshPermanentEffects();
    EXPECT_EQ(hero.effects[afterlife], (drav::EffectState{1, 0, drav::kEffectPermanent}));
    EXPECT_EQ(hero.propertyValue(drav::kAfterlifeSideProperty), 0.0);
    // The ring's regeneration is tagged as coming from equipment, not as permanent.
    EXPECT_EQ(hero.effects[regeneration], (drav::EffectState{1, 0, drav::kEffectFromEquipment}));
    EXPECT_TRUE(hero.hasSpecialPower(7));
    EXPECT_FALSE(hero.hasEffect(crc32("Detect Invisible"))) << "the bestowed power counts from the next refresh";

    // After a second refresh, the Detect Invisible effect appears as permanent.
    hero.refreshPermanentEffects();
    EXPECT_EQ(hero.effects[crc32("Detect Invisible")].flags, drav::kEffectPermanent);

    // Taken off: the ring's effect stays as an entry of strength 0; the power goes.
    hero.inventory.equipment[drav::kSlotLeftRing] = Item();
    hero.inventory.equipment[drav::kSlotHead] = Item();
    hero.refreshPermanentEffects();
    // Unequipping leaves the regeneration entry zeroed rather than erased. seconds() treats such
    // an entry as absent.
    EXPECT_EQ(hero.effects[regeneration], (drav::EffectState{0, 0, 0}));
    EXPECT_FALSE(hero.hasSpecialPower(7));

    // An empty party slot is left alone.
    Character slot;
    // A character named as an empty slot is skipped by the refresh, so even its special power adds
    // no effects.
    slot.name = drav::kEmptySlotName;
    slot.addSpecialPower(14);
    slot.refreshPermanentEffects();
    EXPECT_TRUE(slot.effects.empty());
}

}  // namespace
