// Casting outside battle: what each spell does to the party and says, the cost and
// the roll of a cast, items that are spent only on a cast that happened, learning
// from books and dispelling.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/TextUtil.h"
#include "rpg/ItemUse.h"
#include "rpg/PartyTestSupport.h"
#include "rpg/RpgIds.h"
#include "spells/SpellCallbacks.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "world/GameTime.h"

namespace {

using drav::Character;
using drav::crc32;
using drav::Item;
namespace spellid = drav::spellid;

// Spell and effect ids are the CRC-32 of their names, so tests look them up by text.
constexpr std::uint32_t id(const char* name) { return crc32(name); }

// Each test starts with a party of four living members (Priest, Ann, Bo, Cy), high prayer and
// magic, no resting and no turns queued. A scripted choice of target answers from `answer`.
class SpellCastingTest : public partytest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        drav::messageBuffer().clear();
        drav::spellCastingServices() = {};
        drav::partyResting = false;
        drav::getWorld().turnsToPass = 0;
        const char* names[] = {"Priest", "Ann", "Bo", "Cy"};
        drav::PartyData& party = drav::getParty();
        // Slots past the fourth get the empty-slot name and are marked dead or absent. They still
        // carry the party-member flag and the skills.
        for (int slot = 0; slot < drav::kPartySlotCount; ++slot) {
            Character& c = party.member(slot);
            c.name = slot < 4 ? names[slot] : drav::kEmptySlotName;
            c.deadOrAbsent = slot < 4 ? 0 : 1;
            c.flags |= drav::kCharacterIsPartyMember;
            c.skills[drav::kSkillPrayer] = 300.0;
            c.skills[drav::kSkillMagic] = 300.0;
        }
        // The player's answer to "cast on whom?": a slot, or nothing (cancelled).
        drav::spellCastingServices().chooseMember = [this](const std::string& prompt,
                                                           std::function<bool(unsigned)> test,
                                                           std::function<void(bool, unsigned)> choice) {
            // Every question asked is recorded, so a test can tell whether the spell asked for a
            // target at all.
            prompts.push_back(prompt);
            // The answer is given only if one is set and the spell's own test accepts that slot.
            // Otherwise the choice is reported as cancelled with slot 0.
            if (answer && test(*answer))
                choice(true, *answer);
            else
                choice(false, 0);
        };
    }
    // The services, the resting flag and the messages are reset before the base TearDown, so
    // nothing a test set leaks into the next.
    void TearDown() override {
        drav::spellCastingServices() = {};
        drav::partyResting = false;
        drav::messageBuffer().clear();
        GameTest::TearDown();
    }

    Character& member(int slot) { return drav::getParty().member(slot); }
    Character& priest() { return member(0); }
    // Returns -1 for a missing effect or one of strength 0. An EXPECT_GE on a lasting effect then
    // fails when the effect is absent.
    std::int32_t seconds(const Character& c, std::uint32_t effect) {
        const auto it = c.effects.find(effect);
        return it == c.effects.end() || it->second.strength == 0 ? -1 : it->second.seconds;
    }
    // Carries the spell out and answers what done said (nullopt: never called).
    std::optional<bool> perform(const char* spell, int level = 1, bool onSelf = false) {
        std::optional<bool> result;
        int calls = 0;
        // The priest casts at the given level, with `onSelf` passed through. The lambda records
        // what `done` reported and how often.
        drav::performSpell(&priest(), id(spell), level, onSelf, false, [&](bool cast) {
            result = cast;
            ++calls;
        });
        // `done` may be called at most once per cast. Not at all leaves the result as nullopt.
        EXPECT_LE(calls, 1) << spell;
        return result;
    }
    // Fills a string-table text with the name, building the message a spell should have written.
    static std::string named(std::uint32_t text, const std::string& name) {
        return drav::formatString(drav::getStringTable().get(text), name);
    }

    // The slot the scripted player picks. nullopt means the question is cancelled.
    std::optional<unsigned> answer;
    std::vector<std::string> prompts;
};

// ---------------------------------------------------------------------------------
// What the spells do

struct SpellCase {
    const char* spell;
    std::optional<unsigned> target;  // the member chosen, when the spell asks
    std::function<void(Character&)> prepare;  // on the target (the priest without one)
    std::function<void(const Character&)> check;
    std::function<std::string()> message;  // the message buffer afterwards, without the blank
};

// Each case runs on a freshly set-up party. The cast must report true, the buffer must hold
// exactly the message plus a trailing space, and exactly one turn must pass. A question must be
// asked exactly when the case names a target.
TEST_F(SpellCastingTest, SpellsOutsideBattleChangeTheirTargetAndSayIt) {
    using C = const Character&;
    const std::vector<SpellCase> cases = {
        {"Fire Shield", 1u, nullptr,
         [this](C c) {
             // The duration is rolled, so only its range of 1800 to 3600 seconds is checked.
             EXPECT_GE(seconds(c, id("Fire Shield")), 1800);
             EXPECT_LE(seconds(c, id("Fire Shield")), 3600);
         },
         [] { return named(spellid::kFireShieldText, "Ann"); }},
        {"Shock Shield", 2u, nullptr, [this](C c) { EXPECT_GE(seconds(c, id("Shock Shield")), 1800); },
         [] { return std::string("Bo feels more resistant against shock."); }},
        {"Detect Invisible", 1u, nullptr, [this](C c) { EXPECT_GE(seconds(c, id("Detect Invisible")), 60); },
         [] { return named(spellid::kDetectInvisibleText, "Ann"); }},
        {"Awaken", 1u, [](Character& c) { c.addEffect(id("Sleep"), 1, 500); },
         [](C c) { EXPECT_FALSE(c.hasEffect(id("Sleep"))); }, [] { return named(spellid::kAwakenedText, "Ann"); }},
        {"Awaken", 2u, nullptr, nullptr, [] { return named(spellid::kNotAsleepText, "Bo"); }},
        {"Weaken Poison", 1u, [](Character& c) { c.addEffect(spellid::kPoisonEffect, 5, 500); },
         [](C c) { EXPECT_EQ(c.effectStrength(spellid::kPoisonEffect), 4); },
         [] { return named(spellid::kPoisonWeakenedText, "Ann"); }},
        {"Weaken Poison", 1u, [](Character& c) { c.addEffect(spellid::kPoisonEffect, 4, 500); },
         [](C c) { EXPECT_EQ(c.effectStrength(spellid::kPoisonEffect), 4); },
         [] { return named(spellid::kPoisonNotWeakenedText, "Ann"); }},
        {"Neutralise Poison", 3u, [](Character& c) { c.addEffect(spellid::kPoisonEffect, 3, 500); },
         [](C c) { EXPECT_FALSE(c.hasEffect(spellid::kPoisonEffect)); },
         [] { return std::string("Cy's poisoning is neutralised."); }},
        {"Great Anesthesia", 1u, [](Character& c) { c.addEffect(id("Anesthesia"), 1, 500); },
         [](C c) {
             EXPECT_FALSE(c.hasEffect(id("Anesthesia")));
             EXPECT_TRUE(c.hasEffect(id("Great Anesthesia")));
         },
         [] { return std::string("Ann feels seriously sedated."); }},
        {"Dispel", 1u,
         [](Character& c) {
             c.addEffect(id("Haste"), 1, 500);
             c.addEffect(id("Bless"), 1, 500);
             c.effects[id("Bless")].flags = drav::kEffectPermanent;
         },
         [](C c) {
             EXPECT_FALSE(c.hasEffect(id("Haste")));
             EXPECT_TRUE(c.hasEffect(id("Bless")));
         },
         [] { return named(spellid::kDispelledText, "Ann"); }},
        {"Dispel", 2u, nullptr, nullptr, [] { return std::string(drav::getStringTable().get(spellid::kNoEffectText)); }},
        {"Mana Shield", 1u, [](Character& c) { c.skills = {}; },
         [](C c) { EXPECT_FALSE(c.hasEffect(id("Mana Shield"))); },
         [] { return std::string(drav::getStringTable().get(spellid::kNoEffectText)); }},
        {"Cure Disease", 2u, [](Character& c) { c.addEffect(spellid::kDiseasedEffect, 1, 5000); },
         [](C c) { EXPECT_FALSE(c.hasEffect(spellid::kDiseasedEffect)); },
         [] { return named(spellid::kCureDiseaseText, "Bo"); }},
        {"Diabolic Afterlife", 1u, nullptr,
         [](C c) {
             EXPECT_TRUE(c.hasEffect(id("Diabolic Afterlife")));
             EXPECT_EQ(c.propertyValue(spellid::kAfterlifeServingSideProperty), 1.0);
         },
         [] { return named(spellid::kAfterlifeText, "Ann"); }},
        {"Heal Minor Wounds", 2u, [](Character& c) { setHitPoints(c, 1); },
         [](C c) {
             // From 1 HP the healed member has at least 16 (or their maximum if lower) and at most
             // 20.
             EXPECT_GE(drav::hitPoints(c), std::min(16, drav::maxHitPoints(c)));
             EXPECT_LE(drav::hitPoints(c), 20);
         },
         [] { return std::string("Bo is being healed."); }},
        {"Resurrect", 3u, [](Character& c) { c.deadOrAbsent = 1; }, [](C c) { EXPECT_EQ(c.deadOrAbsent, 0); },
         [] { return std::string("Cy is resurrected!"); }},
        // Spells on the caster alone, without a question.
        {"Light", std::nullopt, nullptr, [this](C c) { EXPECT_GE(seconds(c, id("Light")), 2400); },
         [] { return named(spellid::kLightText, "Priest"); }},
        {"Divine Light", std::nullopt, nullptr, [this](C c) { EXPECT_GE(seconds(c, id("Divine Light")), 110); },
         [] { return std::string("Suddenly it is very bright!"); }},
        {"Create Food", std::nullopt, nullptr,
         [](C c) {
             // Counts the non-empty backpack slots, so exactly one food item must have been
             // created.
             int food = 0;
             for (const Item& i : c.inventory.backpack) food += i.empty() ? 0 : 1;
             EXPECT_EQ(food, 1);
         },
         [] { return named(spellid::kFoodCreatedText, "Priest"); }},
        {"Apocalypse", std::nullopt, nullptr, nullptr, [] { return std::string("Earth shakes!"); }},
    };
    for (const SpellCase& tc : cases) {
        SCOPED_TRACE(tc.spell);
        // TearDown and SetUp are rerun by hand, so each case gets a clean party, buffer and turn
        // count.
        TearDown();
        SetUp();
        prompts.clear();
        answer = tc.target;
        // A case without a target acts on the priest, the caster.
        Character& target = tc.target ? member(int(*tc.target)) : priest();
        if (tc.prepare) tc.prepare(target);
        EXPECT_EQ(perform(tc.spell), true);
        if (tc.check) tc.check(target);
        EXPECT_EQ(drav::messageBuffer(), tc.message() + " ");
        EXPECT_EQ(prompts.empty(), !tc.target.has_value());
        EXPECT_EQ(drav::getWorld().turnsToPass, 1);
    }
}

// Every spell not marked battle-only is cast with slot 1 as the answer. Each must call `done` and
// pass exactly one turn. The turn count is zeroed per spell so an extra turn is caught.
TEST_F(SpellCastingTest, EverySpellOfTheTableCastableOutsideBattleAnswersOnceAndPassesATurn) {
    answer = 1u;
    for (const auto& spell : drav::SpellDatabase::instance().records()) {
        if (spell.battleOnly != 0) continue;
        SCOPED_TRACE(spell.name);
        drav::getWorld().turnsToPass = 0;
        EXPECT_TRUE(perform(spell.name.c_str()).has_value());
        EXPECT_EQ(drav::getWorld().turnsToPass, 1);
    }
}

TEST_F(SpellCastingTest, ACancelledOrImpossibleTargetCastsNothing) {
    // Clearing the answer makes the scripted player cancel, so targeted spells report false.
    answer.reset();
    EXPECT_EQ(perform("Haste"), false);
    EXPECT_EQ(perform("Heal Serious Wounds"), false);
    // Nobody is dead: no question at all.
    prompts.clear();
    // With nobody dead, Resurrect reports false before any question is asked.
    EXPECT_EQ(perform("Resurrect"), false);
    EXPECT_TRUE(prompts.empty());
    // Without the exploration screen to ask on (no service installed), an item spell or
    // gate travel says so and is not cast.
    drav::messageBuffer().clear();
    // Identify fails with the item-choice-missing text followed by the buffer's trailing space.
    EXPECT_EQ(perform("Identify"), false);
    EXPECT_EQ(drav::messageBuffer(), std::string(text(spellid::kItemChoiceMissingText)) + " ");
    EXPECT_EQ(perform("Gate Travel"), false);
    // In battle a caster without a fighter casts nothing.
    startBattle();
    EXPECT_EQ(perform("Light"), false);
    EXPECT_FALSE(priest().hasEffect(id("Light")));
}

TEST_F(SpellCastingTest, MassHealAndMassDispelReachTheWholeParty) {
    // Only Ann and Bo... are not wounded; only Ann (slot 1) and Cy (slot 3) are wounded, so the
    // log names just those two, in slot order.
    setHitPoints(member(1), 1);
    setHitPoints(member(3), 1);
    EXPECT_EQ(perform("Mass Heal", 2), true);
    for (int slot : {1, 3}) {
        // At level 2 the heal lands each wounded member between 91 (or their maximum if lower) and
        // 121 HP.
        EXPECT_GE(drav::hitPoints(member(slot)), std::min(91, drav::maxHitPoints(member(slot))));
        EXPECT_LE(drav::hitPoints(member(slot)), 121);
    }
    EXPECT_EQ(logTexts(), (std::vector<std::string>{named(spellid::kHealedText, "Ann"), named(spellid::kHealedText, "Cy")}));

    for (int slot = 0; slot < 4; ++slot) member(slot).addEffect(id("Haste"), 1, 900);
    // Fear is the one effect Mass Dispel must leave, while Haste goes from all four members.
    member(2).addEffect(id("Fear"), 1, 900);  // not dispellable
    EXPECT_EQ(perform("Mass Dispel"), true);
    for (int slot = 0; slot < 4; ++slot) EXPECT_FALSE(member(slot).hasEffect(id("Haste")));
    EXPECT_TRUE(member(2).hasEffect(id("Fear")));
}

// Out of battle Mass Cure reaches every living member: confusion, stuns, sleep,
// disease and panic go (other effects stay), and each member cured is named.
TEST_F(SpellCastingTest, MassCureOutOfBattleCuresTheWholeParty) {
    const char* cured[] = {"Confusion", "Stunned", "Stun Monster", "Confuse Monster", "Sleep", "Diseased", "Panic"};
    // The seven effects alternate between Ann (even i) and Bo (odd i).
    for (int i = 0; i < 7; ++i) member(1 + i % 2).addEffect(id(cured[i]), 1, 900);
    member(3).addEffect(id("Haste"), 1, 900);
    member(3).addEffect(id("Sleep"), 1, 900);
    // Cy is dead, so his Sleep and Haste must survive the cast.
    member(3).deadOrAbsent = 1;  // the dead keep what they had
    EXPECT_EQ(perform("Mass Cure"), true);
    for (int slot : {1, 2})
        for (const char* name : cured) EXPECT_FALSE(member(slot).hasEffect(id(name))) << slot << " " << name;
    EXPECT_TRUE(member(3).hasEffect(id("Sleep")));
    EXPECT_TRUE(member(3).hasEffect(id("Haste")));
    EXPECT_EQ(logTexts(), (std::vector<std::string>{"Ann is cured.", "Bo is cured."}));
    EXPECT_EQ(drav::getWorld().turnsToPass, 1);
    // Nobody to cure: no message, the turn still passes.
    drav::MessageLog::instance().clear();
    EXPECT_EQ(perform("Mass Cure"), true);
    EXPECT_TRUE(logTexts().empty());
    EXPECT_EQ(drav::getWorld().turnsToPass, 2);
}

// While resting, the heal goes to the wounded member without a question. Bo is the only wounded
// member here.
TEST_F(SpellCastingTest, RestingHealersTendTheFirstWoundedThemselves) {
    drav::partyResting = true;
    setHitPoints(member(2), 1);
    EXPECT_EQ(perform("Heal Minor Wounds"), true);
    EXPECT_GT(drav::hitPoints(member(2)), 1);
    EXPECT_TRUE(prompts.empty());
}

TEST_F(SpellCastingTest, RageLeavesTirednessWhenItEnds) {
    Character& p = priest();
    p.addEffect(id("Tiredness"), 1, 100);
    // Cast on self, Rage clears the old Tiredness. Removing Rage then adds a new Tiredness of 20
    // to 130 seconds.
    EXPECT_EQ(perform("Rage", 1, true), true);
    EXPECT_FALSE(p.hasEffect(id("Tiredness")));
    p.removeEffect(id("Rage"));
    EXPECT_GE(seconds(p, id("Tiredness")), 20);
    EXPECT_LE(seconds(p, id("Tiredness")), 130);
}

// ---------------------------------------------------------------------------------
// Cost and roll

TEST_F(SpellCastingTest, ACastCostsManaAndAFailureSaysSo) {
    Character& p = priest();
    p.manaFraction = 65535;
    // At least 20 mana is needed for the two casts of Light at 8 each below.
    const std::int32_t mana = p.mana();
    ASSERT_GE(mana, 20);
    // At this skill the cast cannot fail, so level 2 Light costs exactly 8 mana.
    drav::castSpell(&p, id("Light"), 2, false);  // chance 1 at this skill
    EXPECT_TRUE(p.hasEffect(id("Light")));
    EXPECT_EQ(p.mana(), mana - 8);

    // Mana for exactly one cast is enough, and all of it goes.
    p.removeEffect(id("Light"));
    // changeMana is given the difference from the current mana, leaving exactly 8.
    drav::changeMana(p, 8 - p.mana());
    ASSERT_EQ(p.mana(), 8);
    drav::castSpell(&p, id("Light"), 2, false);
    EXPECT_TRUE(p.hasEffect(id("Light")));
    EXPECT_EQ(p.mana(), 0);

    // Without the mana for one cast nothing happens at all.
    p.manaFraction = 1;
    drav::messageBuffer().clear();
    drav::getWorld().turnsToPass = 0;
    drav::castSpell(&p, id("Heal Critical Wounds"), 3, false);
    EXPECT_EQ(drav::messageBuffer(), "");
    EXPECT_EQ(drav::getWorld().turnsToPass, 0);

    // A caster without the skill always fails: the mana is spent, a turn passes.
    p.skills = {};
    p.skills[drav::kSkillExtraMana] = 200.0;
    p.manaFraction = 65535;
    const std::int32_t before = p.mana();
    drav::castSpell(&p, id("Divine Light"), 1, false);
    EXPECT_FALSE(p.hasEffect(id("Divine Light")));
    EXPECT_EQ(p.mana(), before - 15);
    EXPECT_EQ(drav::messageBuffer(), named(spellid::kSpellFailedText, "Priest") + " ");
    EXPECT_EQ(drav::getWorld().turnsToPass, 1);
}

TEST_F(SpellCastingTest, APartyCastGoesToThoseWhoNeedIt) {
    Character& p = priest();
    p.manaFraction = 65535;
    const std::int32_t mana = p.mana();
    member(2).addEffect(id("Haste"), 1, 900);
    // Bo already has Haste, so only three members get it. The cost is 3 × 8 = 24, no question is
    // asked, and the marks flag slots 0, 1 and 3.
    drav::castSpell(&p, id("Haste"), 1, true);
    EXPECT_EQ(p.mana(), mana - 3 * 8);
    EXPECT_TRUE(prompts.empty());
    for (int slot : {0, 1, 3}) EXPECT_TRUE(member(slot).hasEffect(id("Haste")));
    EXPECT_EQ((drav::partyCastMarks), (std::array<std::int32_t, 8>{1, 1, 0, 1, 0, 0, 0, 0}));

    // Nobody needs it: nothing is spent.
    const std::int32_t left = p.mana();
    // Nobody is poisoned, so the party cast spends no mana.
    drav::castSpell(&p, id("Neutralise Poison"), 1, true);
    EXPECT_EQ(p.mana(), left);
}

// ---------------------------------------------------------------------------------
// Items

TEST_F(SpellCastingTest, ScrollsAndWandsAreSpentOnlyWhenTheSpellIsCast) {
    Character& p = priest();
    // Builds an item from its base and replaces the descriptor's content with the spell's id.
    auto holding = [](const char* base, const char* spell) {
        Item i = Item::fromBaseId(crc32(base));
        auto d = i.descriptor;
        d.content = id(spell);
        i.setDescriptor(d);
        return i;
    };
    p.inventory.backpack = {holding("Scroll", "Haste"), holding("Wand", "Haste")};
    p.inventory.backpack[1].tag = 3;

    // With the target cancelled, the scroll stays and the wand's tag stays at 3.
    answer.reset();  // the player cancels the choice of target
    drav::readItem(p, p.inventory.backpack[0]);
    drav::zapItem(p, p.inventory.backpack[1]);
    EXPECT_FALSE(p.inventory.backpack[0].empty());
    EXPECT_EQ(p.inventory.backpack[1].tag, 3);

    answer = 2u;
    drav::readItem(p, p.inventory.backpack[0]);
    EXPECT_TRUE(p.inventory.backpack[0].empty());
    EXPECT_TRUE(member(2).hasEffect(id("Haste")));
    drav::zapItem(p, p.inventory.backpack[1]);
    // A cast that happened lowers the wand's tag by one, from 3 to 2.
    EXPECT_EQ(p.inventory.backpack[1].tag, 2);

    // A potion whose spell cannot act now is not drunk.
    startBattle();
    // In battle the Haste potion is refused. Once battleRunning is cleared, it is drunk and takes
    // effect.
    EXPECT_FALSE(drav::drinkPotion(p, Item::makePotion(id("Haste"))));
    drav::battleRunning = false;
    EXPECT_TRUE(drav::drinkPotion(p, Item::makePotion(id("Haste"))));
    EXPECT_TRUE(p.hasEffect(id("Haste")));
}

TEST_F(SpellCastingTest, AGoodReaderLearnsEverySpellOfTheBookAndTheBookIsUsedUp) {
    Character& p = priest();
    Item book = Item::fromBaseId(crc32("Spellbook of the adept"));
    drav::learnSpell(&p, &book);
    for (const char* s : {"Fire Dart", "Cold Dart", "Shock Dart"}) EXPECT_EQ(p.knownSpells.count(id(s)), 1u) << s;
    EXPECT_TRUE(book.empty());
    // Reading the book passes 100 turns and logs three lines. Exactly one is the learnt text for
    // Fire Dart, with both placeholders filled.
    EXPECT_EQ(drav::getWorld().turnsToPass, 100);
    ASSERT_EQ(logTexts().size(), 3u);
    const std::string learnt = drav::replacePlaceholders(text(spellid::kSpellLearntText),
                                                         {{"%learner", "Priest"}, {"%spellname", "Fire Dart"}});
    const std::vector<std::string> log = logTexts();
    EXPECT_EQ(std::count(log.begin(), log.end(), learnt), 1);
}

TEST_F(SpellCastingTest, DispelTakesOnlyDispellableSpellEffects) {
    Character& c = member(1);
    c.addEffect(id("Haste"), 1, 900);                // dispellable
    c.addEffect(id("Magic Armour"), 1, 900);         // dispellable, but worn
    c.effects[id("Magic Armour")].flags = drav::kEffectFromEquipment;
    c.addEffect(id("Fear"), 1, 900);                 // a spell without the flag
    c.addEffect(spellid::kPoisonEffect, 3, 900);     // not a spell
    // Haste is not a dispel, so it removes nothing and reports false.
    EXPECT_FALSE(drav::dispelCharacter(&c, id("Haste")));  // only the dispels dispel
    EXPECT_TRUE(c.hasEffect(id("Haste")));
    EXPECT_TRUE(drav::dispelCharacter(&c, id("Dispel")));
    EXPECT_FALSE(c.hasEffect(id("Haste")));
    // Effects flagged as from equipment, spells without the dispellable flag and non-spell effects
    // like poison all survive.
    EXPECT_TRUE(c.hasEffect(id("Magic Armour")));
    EXPECT_TRUE(c.hasEffect(id("Fear")));
    EXPECT_TRUE(c.hasEffect(spellid::kPoisonEffect));
    // Only undispellable effects are left at this point, and Mass Dispel reports false.
    EXPECT_FALSE(drav::dispelCharacter(&c, id("Mass Dispel")));
}

TEST_F(SpellCastingTest, RangeDescriptionsGrowWithTheLevel) {
    const drav::Spell& dart = drav::SpellDatabase::instance().findByName("Fire Dart");
    ASSERT_TRUE(dart.describe);
    const std::string four = dart.describe(4);
    // The level-4 description must contain both 36 and 60, with no %m placeholder left unreplaced.
    EXPECT_NE(four.find("36"), std::string::npos) << four;
    EXPECT_NE(four.find("60"), std::string::npos) << four;
    EXPECT_EQ(four.find("%m"), std::string::npos) << four;
}

}  // namespace
