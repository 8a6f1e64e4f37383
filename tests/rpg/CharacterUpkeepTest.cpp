// A character's effects and the upkeep of passing time: effects running out,
// decaying values, poison, regeneration, eating, hunger, starvation and burden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PartyTestSupport.h"
#include "battle/BattleEvents.h"
#include "core/Crc32.h"
#include "core/TextUtil.h"
#include "rpg/CharacterUpkeep.h"
#include "rpg/RpgIds.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "spells/TimedEffects.h"

namespace {

using namespace drav;
using partytest::GameTest;

// Fixture for the upkeep cases; its member() gives a fed party member, so each test starts from a
// known full stomach and a raised hit point maximum.
class UpkeepTest : public GameTest {
protected:
    // A party member with plenty of hit points, so that small harms show as numbers.
    static Character member(const char* name = "Edda") {
        Character c;
        c.name = name;
        c.flags = kCharacterIsPartyMember;
        c.race = 0;  // Human
        // A stomach of 160: the food amounts worked out below, such as 1512 / 151200 x 160 x 0.9,
        // start from it.
        c.maxFood = 160;
        c.food = 160;
        c.setVariableDouble(kMaxHitPointBonusProperty, 100);
        return c;
    }
};

TEST_F(UpkeepTest, AddEffectExtendsARunningEffectAndRestartsAnExpiredOne) {
    Character c;
    const std::uint32_t id = crc32("Bless");
    // addEffect returns the seconds the entry now has; a new entry takes the given seconds and
    // strength.
    EXPECT_EQ(c.addEffect(id, 2, 30), 30);
    EXPECT_EQ(c.effects[id].strength, 2);
    // A running entry is lengthened by the new seconds: 30 + 60 = 90.
    EXPECT_EQ(c.addEffect(id, 1, 60), 90);
    // A negative count marks the entry as run out; the next add starts it again at 60 rather than
    // giving -5 + 60 = 55, and the flags already set are kept.
    c.effects[id].seconds = -5;
    c.effects[id].flags = kEffectPermanent;
    EXPECT_EQ(c.addEffect(id, 1, 60), 60);
    EXPECT_EQ(c.effects[id].flags, kEffectPermanent);
}

TEST_F(UpkeepTest, EffectsRunOutUnlessTimelessOrProtected) {
    Character c = member();
    const std::uint32_t timeless = crc32("Light"), brief = crc32("Haste"), permanent = crc32("Levitation"),
                        worn = crc32("Bless");
    // The braces read strength, seconds, flags, as the later checks of .seconds show.
    c.effects[timeless] = {1, 0, 0};
    c.effects[brief] = {1, 30, 0};
    c.effects[permanent] = {1, -5, kEffectPermanent};
    c.effects[worn] = {1, 10, kEffectFromEquipment};
    // After 30 seconds Haste has reached 0 and is erased. The entry with 0 seconds has no limit
    // and stays at 0. The permanent and equipment entries count on below zero (-5 - 30 = -35, 10 -
    // 30 = -20) and are kept.
    c.advanceTime(30);
    EXPECT_EQ(c.effects.count(brief), 0u);
    EXPECT_EQ(c.effects.at(timeless).seconds, 0);
    EXPECT_EQ(c.effects.at(permanent).seconds, -35);
    EXPECT_EQ(c.effects.at(worn).seconds, -20);
}

TEST_F(UpkeepTest, ConfusionWearsOffFasterForEachItemMadeForIt) {
    Character c = member();
    for (int slot : {kSlotLeftRing, kSlotAmulet}) {
        Item charm("Brass ring");
        charm.descriptor.postAttribute = spellid::kConfusionRecoveryPostAttribute;
        c.inventory.equipment[static_cast<std::size_t>(slot)] = charm;
    }
    c.effects[spellid::kConfusionEffect] = {1, 100, 0};
    c.effects[kConfuseMonsterEffect] = {1, 100, 0};
    c.effects[crc32("Bless")] = {1, 100, 0};
    // With two such items the confusion entries lose 40 of their 100 seconds in 10 seconds, four
    // times the 10 that Bless loses; Confuse Monster is counted with Confusion.
    c.advanceTime(10);
    EXPECT_EQ(c.effects.at(spellid::kConfusionEffect).seconds, 60);
    EXPECT_EQ(c.effects.at(kConfuseMonsterEffect).seconds, 60);
    EXPECT_EQ(c.effects.at(crc32("Bless")).seconds, 90);
}

TEST_F(UpkeepTest, RemovingAnActiveSpellEffectRunsItsHooksAfterTheEntryIsGone) {
    // The spell-effect code fills these hooks in at start-up; here they only count.
    Spell& bless = const_cast<Spell&>(SpellDatabase::instance().findByName("Bless"));
    const auto savedRemoved = bless.onRemoved;
    const auto savedInBattle = bless.onRemovedInBattle;
    int removed = 0;
    std::vector<std::int32_t> fighters;
    bool entryGone = false;
    // Checks from inside the hook whether the Bless entry has already left the map.
    bless.onRemoved = [&](Character& who) {
        ++removed;
        entryGone = who.effects.count(bless.id) == 0;
    };
    bless.onRemovedInBattle = [&](Fighter& f) { fighters.push_back(f.id); };

    Character c = member();
    c.effects[bless.id] = {1, 20, 0};
    // Exactly 20 seconds runs the effect out; outside a battle only the character hook fires, and
    // it finds the entry gone.
    c.advanceTime(20);
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(entryGone);
    EXPECT_TRUE(fighters.empty());

    // An inactive entry goes without its hooks.
    c.effects[bless.id] = {0, 0, 0};
    // Strength 0 marks the entry inactive, so it is erased without calling onRemoved.
    c.removeEffect(bless.id);
    EXPECT_EQ(removed, 1);

    // In a battle where c has a fighter, removal calls both hooks, the battle one with that
    // fighter.
    startBattle();
    Fighter& f = addFighter(c, {3, 3});
    c.addEffect(bless.id, 1, 50);
    c.removeEffect(bless.id);
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(fighters, std::vector<std::int32_t>{f.id});

    // EXPECT checks do not leave the test early, so this restore is reached after failed checks as
    // well.
    bless.onRemoved = savedRemoved;
    bless.onRemovedInBattle = savedInBattle;
}

TEST_F(UpkeepTest, ThreeValuesFadeByHalfOverTheirHalfLives) {
    Character c = member();
    c.setVariableDouble(kManaGrowthProperty, 1.0);
    c.setVariableDouble(kEvasionProperty, 2.0);
    c.setVariableDouble(kPoisonHardinessProperty, -1.0);  // only positive values fade
    // Evasion halves in 18000 seconds, 2.0 to 1.0.
    c.advanceTime(18000);
    EXPECT_NEAR(c.propertyValue(kEvasionProperty), 1.0, 1e-6);
    // By now mana growth has run 18000 + 25200 = 43200 seconds and stands at half, while the
    // negative hardiness has not moved.
    c.advanceTime(25200);
    EXPECT_NEAR(c.propertyValue(kManaGrowthProperty), 0.5, 1e-6);
    EXPECT_EQ(c.propertyValue(kPoisonHardinessProperty), -1.0);
}

TEST_F(UpkeepTest, PoisonGathersUntilAWholeHitPointIsDue) {
    Character c = member();
    c.effects[kPoisonEffect] = {1, 0, 0};
    int hp = hitPoints(c);
    float acc = 0;
    // Twelve steps of 10 seconds: even at the slowest 1/6 of a point a step, the sum reaches 1 by
    // the sixth, so at least one point is lost.
    for (int step = 0; step < 12; ++step) {
        c.advanceTime(10);
        const float now = static_cast<float>(c.propertyValue(kPoisonDamageAccumulator));
        // Outside a battle, strength 1 adds 1/60 to 3/60 per second.
        const float low = acc + 10.0f / 60.0f, high = acc + 30.0f / 60.0f;
        // An unchanged count means the sum is still under 1 and every gathered fraction is kept.
        if (hitPoints(c) == hp) {
            EXPECT_GE(now, low - 1e-5f);
            EXPECT_LT(now, std::min(high, 1.0f));
        } else {
            // Lost only once the sum could reach 1, and then the rounded sum (below 1.5).
            EXPECT_GT(high, 1.0f);
            // After the loss nothing is carried: the accumulator is back at 0 even if the sum was
            // up to 1.5.
            EXPECT_EQ(now, 0.0f);
            EXPECT_EQ(hp - hitPoints(c), 1);
        }
        hp = hitPoints(c);
        acc = now;
    }
    EXPECT_LT(hitPoints(c), maxHitPoints(c));

    // A battle turn counts a tenth of the seconds for each point of damage.
    Character fighter = member("Orm");
    fighter.effects[kPoisonEffect] = {2, 0, 0};
    startBattle();
    addFighter(fighter, {1, 1});
    const int before = hitPoints(fighter);
    // In a battle the damage is dealt whole and nothing is gathered, which the 0 accumulator below
    // confirms.
    fighter.advanceTime(10);  // 2^2 x [0.5, 1.5) = 2 to 6 points
    EXPECT_GE(before - hitPoints(fighter), 2);
    EXPECT_LE(before - hitPoints(fighter), 6);
    EXPECT_EQ(fighter.propertyValue(kPoisonDamageAccumulator), 0.0);
}

TEST_F(UpkeepTest, PoisonDeathIsToldInTheLogOrOnTheBattleQueue) {
    Character c = member();
    c.effects[kPoisonEffect] = {3, 0, 0};
    setHitPoints(c, 1);
    // From 1 hit point the first whole point of poison kills; the death also removes the poison
    // effect.
    c.advanceTime(60);
    EXPECT_EQ(c.deadOrAbsent, 1);
    EXPECT_EQ(c.deathCause, kDeathByPoison);
    EXPECT_FALSE(c.hasEffect(kPoisonEffect));
    // The last log line names the character and carries the hint trigger.
    ASSERT_FALSE(MessageLog::instance().empty());
    const auto& last = MessageLog::instance().messages().back();
    EXPECT_EQ(last.text, formatString(text(kPoisonDeathText), "Edda"));
    EXPECT_TRUE(last.hintTrigger);

    MessageLog::instance().clear();
    Character d = member("troll");
    // text1 is set, but the message below still uses the name, troll.
    d.text1 = "the troll";
    d.effects[kPoisonEffect] = {3, 0, 0};
    setHitPoints(d, 1);
    Battle& battle = startBattle();
    addFighter(d, {2, 2});
    // In a battle the death goes to the battle's event queue instead of the log.
    d.advanceTime(10);
    EXPECT_EQ(d.deadOrAbsent, 1);
    EXPECT_TRUE(MessageLog::instance().empty());
    // Three events in order: a timer starts, the message, then a wait for the default message
    // delay.
    ASSERT_EQ(battle.state.events.size(), 3u);
    EXPECT_NE(dynamic_cast<StartTimerBattleEvent*>(battle.state.events[0].get()), nullptr);
    auto* message = dynamic_cast<MessageBattleEvent*>(battle.state.events[1].get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text, formatString(text(kPoisonDeathText), "troll"));
    EXPECT_NE(dynamic_cast<WaitTimerUntilDefaultMessageDelayBattleEvent*>(battle.state.events[2].get()), nullptr);
}

TEST_F(UpkeepTest, HitPointsAndManaComeBackWithFractionsCarriedOver) {
    Character c = member();
    setHitPoints(c, maxHitPoints(c) - 10);
    const int start = hitPoints(c);
    // Five 360-second steps make half an hour: 2.25 / 2 = 1.125, one whole point with 0.125 left
    // over.
    for (int i = 0; i < 5; ++i) c.advanceTime(360);
    EXPECT_EQ(hitPoints(c), start + 1);  // 2.25 an hour
    EXPECT_NEAR(c.propertyValue(kHitPointRegenAccumulator), 0.125, 1e-4);

    // Given 0 seconds the effect has no end, so it lasts the whole minute.
    c.addEffect(kRegenerationEffect, 1, 0);
    c.advanceTime(60);  // 30 points with Regeneration, more than is missing
    // Healing stops at full, which hitPointFraction holds as 65535, however much more the effect
    // would give.
    EXPECT_EQ(c.hitPointFraction, 65535);

    Character mage = member("Ilse");
    mage.skills[4] = 60;  // extra mana
    ASSERT_GT(maxMana(mage), 10);
    changeMana(mage, -10);
    const int m = mana(mage);
    // One minute at 75 an hour is 1.25: one point of mana and 0.25 kept.
    mage.advanceTime(60);  // 75 an hour
    EXPECT_EQ(mana(mage), m + 1);
    EXPECT_NEAR(mage.propertyValue(kManaRegenAccumulator), 0.25, 1e-5);
}

TEST_F(UpkeepTest, TheDeadOnlyAgeTheirItems) {
    Character c = member();
    c.deadOrAbsent = 1;
    c.hitPointFraction = 100;
    c.food = 10;
    c.effects[kPoisonEffect] = {1, 30, 0};
    c.setVariableDouble(kManaGrowthProperty, 1.0);
    // A copy from before the hour; the effects, the decaying properties, the hit point share and
    // the food are each compared with it.
    const Character before = c;
    c.advanceTime(3600);
    EXPECT_EQ(c.effects, before.effects);
    EXPECT_EQ(c.properties, before.properties);
    EXPECT_EQ(c.hitPointFraction, before.hitPointFraction);
    EXPECT_EQ(c.food, before.food);
}

TEST_F(UpkeepTest, OnlyHungryPartyMembersEat) {
    struct Case {
        const char* what;
        // The capture-free lambdas in the table convert to this plain function pointer.
        void (*prepare)(Character&);
        int direction;  // -1 eats, 0 nothing, +1 the ring feeds
    };
    const Case cases[] = {
        {"a party member eats", [](Character&) {}, -1},
        {"a hired character without the party flag eats nothing", [](Character& c) { c.flags = 0; }, 0},
        {"a creature that needs no food", [](Character& c) { c.addSpecialPower(50); }, 0},
        {"the hearth ring feeds instead",
         [](Character& c) { c.inventory.equipment[kSlotLeftRing] = Item(kNourishingRingName); }, +1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Character c = member();
        // 100 of 160 leaves room for the ring to add and stays above the hunger thresholds, so no
        // message is logged.
        c.food = 100;
        k.prepare(c);
        c.foodUpkeep(1512);
        // x = 1512 / 151200 x 160 x 0.9 = 1.44; the amount is in [0.9 x, x).
        const double change = c.food - 100;
        if (k.direction == 0) {
            EXPECT_EQ(change, 0.0);
        } else {
            // The smallest amount is 0.9 x 1.44 = 1.296; the small slack allows for floating
            // error.
            EXPECT_GE(std::abs(change), 1.296 - 1e-9);
            EXPECT_LT(std::abs(change), 1.44);
            EXPECT_EQ(change > 0 ? 1 : -1, k.direction);
        }
    }
    // A full stomach stays full.
    Character fed = member();
    fed.inventory.equipment[kSlotRightRing] = Item(kNourishingRingName);
    // A whole 151200 seconds with the ring cannot push food above maxFood.
    fed.foodUpkeep(151200);
    EXPECT_EQ(fed.food, fed.maxFood);
    // No eating during a battle.
    Character fighter = member();
    startBattle();
    // Ten minutes in a battle leave food at maxFood, with nothing eaten.
    fighter.advanceTime(600);
    EXPECT_EQ(fighter.food, fighter.maxFood);
}

TEST_F(UpkeepTest, HungerIsToldAtTwoThresholdsAndStarvationFadesWhenFed) {
    Character c = member();
    // 0.4501 x 160 = 72.016, just above 0.45 x 160 = 72. The 600 seconds eat between 0.514 and
    // 0.571, which crosses the line, and the crossing is what logs the message.
    c.food = 0.4501 * c.maxFood;
    c.foodUpkeep(600);
    ASSERT_EQ(MessageLog::instance().size(), 1u);
    EXPECT_EQ(MessageLog::instance().messages()[0].text, formatString(text(kHungryText), "Edda"));
    EXPECT_FALSE(MessageLog::instance().messages()[0].hintTrigger);
    EXPECT_EQ(c.propertyValue(kStarvationProperty), 0.0);

    // 0.1001 x 160 = 16.016 drops below 16 the same way; from there every second counts as
    // starvation, 600 here.
    c.food = 0.1001 * c.maxFood;
    c.foodUpkeep(600);
    ASSERT_EQ(MessageLog::instance().size(), 2u);
    EXPECT_EQ(MessageLog::instance().messages()[1].text, formatString(text(kStarvingText), "Edda"));
    EXPECT_TRUE(MessageLog::instance().messages()[1].hintTrigger);
    EXPECT_EQ(c.propertyValue(kStarvationProperty), 600.0);
    // Still below a tenth: the count grows to 1200, but the message is not repeated.
    c.foodUpkeep(600);
    EXPECT_EQ(c.propertyValue(kStarvationProperty), 1200.0);
    EXPECT_EQ(MessageLog::instance().size(), 2u);

    // Between the thresholds the starvation ebbs away; above them it is gone.
    c.food = 0.3 * c.maxFood;
    // Between a tenth and 0.45 the count falls by a second per second: 1200 - 1000 = 200, and the
    // next 1000 stop at 0 rather than -800.
    c.foodUpkeep(1000);
    EXPECT_EQ(c.propertyValue(kStarvationProperty), 200.0);
    c.foodUpkeep(1000);
    EXPECT_EQ(c.propertyValue(kStarvationProperty), 0.0);
    c.setVariableDouble(kStarvationProperty, 5000);
    c.food = c.maxFood;
    // Above the thresholds, ten seconds clear even 5000 at once.
    c.foodUpkeep(10);
    EXPECT_EQ(c.propertyValue(kStarvationProperty), 0.0);
}

TEST_F(UpkeepTest, StarvationKillsTheMomentItsTimeIsFull) {
    Character c = member();
    c.food = 0;
    c.setVariableDouble(kStarvationProperty, kStarvationDeathSeconds - 600);
    // 599 of the last 600 seconds leave one to go and the member lives; the final second reaches
    // kStarvationDeathSeconds exactly.
    c.foodUpkeep(599);
    EXPECT_EQ(c.deadOrAbsent, 0);
    c.foodUpkeep(1);
    EXPECT_EQ(c.deadOrAbsent, 1);
    EXPECT_EQ(c.deathCause, kDeathByStarvation);
}

TEST_F(UpkeepTest, CarriedWeightSetsTheBurdenBits) {
    Character c = member();
    const float capacity = static_cast<float>(carryingCapacity(c));
    const Item plate("Plate armour");
    // Set by hand with a light pack, so the first update must clear it.
    c.flags |= kCharacterOverloaded;
    c.advanceTime(1);
    EXPECT_EQ(c.flags & (kCharacterBurdened | kCharacterOverloaded), 0u);
    while (c.inventory.totalWeight() <= capacity) c.inventory.backpack.push_back(plate);
    c.advanceTime(1);
    EXPECT_EQ(c.flags & (kCharacterBurdened | kCharacterOverloaded), kCharacterBurdened);
    while (c.inventory.totalWeight() <= capacity * 1.5f) c.inventory.backpack.push_back(plate);
    c.advanceTime(1);
    // Past 1.5 times capacity the overloaded bit replaces the burdened one rather than joining it,
    // and the other flags are left alone.
    EXPECT_EQ(c.flags & (kCharacterBurdened | kCharacterOverloaded), kCharacterOverloaded);
    EXPECT_TRUE(c.flags & kCharacterIsPartyMember);
}

TEST_F(UpkeepTest, FourConditionsHaveStatusLetters) {
    struct Case {
        std::uint32_t id;
        char letter;
        Color32 color;
        std::uint32_t textId;
    };
    const Case cases[] = {
        {spellid::kPanicEffect, 'P', 0xFFB6AE00u, kPanicConditionText},
        {spellid::kPoisonEffect, 'P', 0xFF00FF00u, kPoisonConditionText},
        {spellid::kConfusionEffect, 'C', 0xFFAA00FFu, kConfusionConditionText},
        {spellid::kDiseasedEffect, 'D', 0xFF00D600u, kSicknessConditionText},
    };
    // Panic and Poison share the letter P and are told apart by colour.
    for (const Case& k : cases) {
        // A pointer to a stored record, null for an effect without a status letter.
        const ConditionDisplay* d = conditionDisplay(k.id);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->letter, k.letter);
        EXPECT_EQ(d->color, k.color);
        EXPECT_TRUE(getStringTable().has(k.textId));
        EXPECT_EQ(d->text, text(k.textId));
        EXPECT_EQ(conditionDisplay(k.id), d);  // built once
    }
    EXPECT_EQ(conditionDisplay(crc32("Bless")), nullptr);
}

TEST_F(UpkeepTest, ACastersEquipmentLengthensTheTimedEffectsItCasts) {
    Character caster = member("Ilse");
    for (int slot : {kSlotAmulet, kSlotRightRing}) {
        Item charm("Brass ring");
        charm.descriptor.postAttribute = 0x15DE7A2Fu;  // lengthens its wearer's spells
        caster.inventory.equipment[static_cast<std::size_t>(slot)] = charm;
    }
    const std::uint32_t id = crc32("Bless");
    Character target = member();
    // The caster wears two items with the lengthening post-attribute.
    applyTimedSpellEffect(target, &caster, 3, id, 100, 100);
    EXPECT_EQ(target.effects.at(id).strength, 1);
    // The same call without a caster adds 300 seconds, 1200 to 1500, so the two items made the
    // first cast four times as long: 300 x 4 = 1200.
    EXPECT_EQ(target.effects.at(id).seconds, 1200);
    applyTimedSpellEffect(target, nullptr, 3, id, 100, 100);
    EXPECT_EQ(target.effects.at(id).seconds, 1500);
}

// Two game days of a member who starts wounded, poisoned and hungry, in game turns.
struct DaysTrace {
    // One sample per game hour, taken at each multiple of 3600 seconds.
    std::vector<int> hourlyHitPoints;
    int hitPointsAtStart = 0;
    // -1 until the poison is first seen gone.
    int hitPointsWhenPoisonEnded = -1;
    // Seconds from the start; 0 means not yet, which cannot clash with a real time since the first
    // step is at 60.
    std::uint32_t poisonEndedAt = 0;
    std::uint32_t diedAt = 0;
};

class TwoDaysTest : public UpkeepTest {
protected:
    DaysTrace live(std::uint32_t seed) {
        // std::srand is fixed too, so any code drawing on std::rand repeats between runs.
        std::srand(7);
        Random rng(seed);
        // The shared random source points at this local rng until it is set back below, before rng
        // goes out of scope.
        setSharedRandom(&rng);
        setParty(std::make_unique<PartyData>());
        deleteWorld();
        // A fresh world with an empty 40 by 30 level, where the dead member's heap will be the
        // only ground item.
        getWorld().level = std::make_unique<Level>(40, 30);
        // Upkeep alone: the sample world's shops would restock (and load the creature
        // table for their mercenaries) as the two days pass.
        getWorld().shops.clear();
        MessageLog::instance().clear();

        PartyData& party = getParty();
        party.setupNewParty(0, "Moor", true);
        Character& m = party.member(0);
        m.name = "Edda";
        m.flags |= kCharacterIsPartyMember;
        m.race = 0;
        m.maxFood = 160;
        // 0.15 x 160 = 24: not yet starving, since a tenth is 16, so the starving message comes
        // some hours into the run.
        m.food = 0.15 * m.maxFood;
        // These belongings end up in the heap the test inspects after the death.
        m.inventory.backpack.push_back(Item("Dagger"));
        m.inventory.equipment[kSlotCloak] = Item("Cloak");
        m.inventory.arrows = 12;
        setHitPoints(m, maxHitPoints(m) * 6 / 10);
        m.addEffect(kPoisonEffect, 1, 600);

        DaysTrace t;
        t.hitPointsAtStart = hitPoints(m);
        const std::uint32_t start = party.time;
        // Steps of 60 seconds up to two days, 2880 in all; s counts seconds from the start.
        for (std::uint32_t s = 60; s <= 2 * 86400; s += 60) {
            advanceTime(60, true);
            // Checked after each step, so the recorded end is the first multiple of 60 at which
            // the poison is gone.
            if (t.poisonEndedAt == 0 && !m.hasEffect(kPoisonEffect)) {
                t.poisonEndedAt = s;
                t.hitPointsWhenPoisonEnded = hitPoints(m);
            }
            if (s % 3600 == 0) t.hourlyHitPoints.push_back(hitPoints(m));
            if (t.diedAt == 0 && m.deadOrAbsent != 0) t.diedAt = s;
        }
        EXPECT_EQ(party.time, start + 2 * 86400);
        // Set back to the fixture's own source before the local rng is destroyed.
        setSharedRandom(random_.get());
        return t;
    }
};

TEST_F(TwoDaysTest, AWoundedPoisonedHungryMemberHealsThenStarves) {
    const DaysTrace t = live(20240601u);
    const Character& m = getParty().member(0);

    // Poison for ten minutes: nine turns of 1 to 3 points (the tenth turn ends it).
    EXPECT_EQ(t.poisonEndedAt, 600u);
    EXPECT_GE(t.hitPointsAtStart - t.hitPointsWhenPoisonEnded, 9);
    EXPECT_LE(t.hitPointsAtStart - t.hitPointsWhenPoisonEnded, 27);
    EXPECT_EQ(m.propertyValue(kPoisonDamageAccumulator), 0.0);

    // Then 2.25 hit points an hour, before starvation weakens the body.
    ASSERT_GE(t.hourlyHitPoints.size(), 3u);
    // Samples at the first and third hour: two hours at 2.25 give 4.5, so 4 or 5 whole points
    // depending on the fraction carried.
    EXPECT_GE(t.hourlyHitPoints[2] - t.hourlyHitPoints[0], 4);
    EXPECT_LE(t.hourlyHitPoints[2] - t.hourlyHitPoints[0], 5);

    // Food falls below a tenth within the first hours: the player is told once.
    const std::string starving = formatString(text(kStarvingText), "Edda");
    const auto texts = logTexts();
    // Only one starving message over the two days, though food stays below a tenth from then on.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), starving), 1);

    // 151200 seconds of starvation kill, before the two days are out.
    EXPECT_GT(t.diedAt, 151200u);
    EXPECT_LT(t.diedAt, 2u * 86400u);
    EXPECT_EQ(m.deadOrAbsent, 1);
    EXPECT_EQ(m.deathCause, kDeathByStarvation);
    // Death leaves the hit point share at 0.
    EXPECT_EQ(m.hitPointFraction, 0);
    EXPECT_GE(m.propertyValue(kStarvationProperty), kStarvationDeathSeconds);
    EXPECT_EQ(texts.back(), formatString(text(kStarvedText), "Edda"));
    // The lone member's death leaves no one able to act.
    EXPECT_TRUE(getParty().allIncapacitated());

    // Everything the member had lies in one heap where the party stands.
    const auto& ground = getWorld().level->data.groundItems;
    // The member's belongings lie in one container at the party's cell, looked up by the item's
    // tag.
    ASSERT_EQ(ground.size(), 1u);
    EXPECT_EQ(ground[0].cell, kPartyCell);
    ASSERT_TRUE(ground[0].item.isContainer());
    const Container* heap = getWorld().findContainer(ground[0].item.tag);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->items.size(), 3u);
    // The backpack may keep an empty first slot instead of being cleared.
    EXPECT_TRUE(m.inventory.backpack.empty() || m.inventory.backpack[0].empty());

    // The same seed lives the same two days.
    const DaysTrace again = live(20240601u);
    EXPECT_EQ(again.hourlyHitPoints, t.hourlyHitPoints);
    EXPECT_EQ(again.diedAt, t.diedAt);
    EXPECT_EQ(again.hitPointsWhenPoisonEnded, t.hitPointsWhenPoisonEnded);
}

}  // namespace
