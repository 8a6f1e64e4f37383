// Damage reduced kind by kind, the loss of hit points, death with its credit and
// belongings, and resurrection.
#include <gtest/gtest.h>

#include <cmath>

#include "PartyTestSupport.h"
#include "battle/Battle.h"
#include "battle/Damage.h"
#include "render/TiledTexture.h"
#include "core/Crc32.h"
#include "core/TextUtil.h"
#include "rpg/RpgIds.h"

namespace {

using namespace drav;
using partytest::GameTest;

// The property that adds to a character's armour class.
constexpr std::uint32_t kArmourClassBonus = 0xD7EAAD6Bu;

// Adds both the holy shield and the magic armour effect, for the cases that test which damage
// kinds the shields reduce.
void withShields(Character& c) {
    c.addEffect(kHolyShieldEffect, 1, 0);
    c.addEffect(kMagicArmourEffect, 1, 0);
}

class DamageTest : public GameTest {
protected:
    // A sturdy creature of no particular race, so every point of damage shows.
    static Character creature(const char* name = "wolf") {
        // Starts from a default character. The "a " form in text2 is the kill-credit name that
        // TheKillerIsCreditedInBattle expects to see.
        Character c;
        c.name = name;
        c.text1 = std::string("the ") + name;
        c.text2 = std::string("a ") + name;
        c.setVariableDouble(kMaxHitPointBonusProperty, 1000);
        return c;
    }
    // Reads a named integer from the fighter's script state, where the script counts and records
    // damage notifications.
    static int scriptInt(Fighter& f, const char* name) { return f.script->get(name).as<int>(); }
};

// Each case starts from a fresh creature, applies its setup and takes the damage with no attacker.
// The returned amount, the hit-point loss and the last-damage property must all agree. Worked
// values: shock at 150% resistance stops at 0, not below; cold at -50% gives 20 * 1.5 = 30; poison
// at 42% plus constitution's 8 gives 50%, so 10; magic ignores its 90% resistance and only the
// shields lower it, to 79.
TEST_F(DamageTest, EachKindIsReducedItsOwnWay) {
    struct Case {
        const char* what;
        Damage damage;
        void (*prepare)(Character&);
        int expected;
    };
    const Case cases[] = {
        {"fire against half resistance and both shields", Damage(DamageKind::Fire, 30),
         [](Character& c) {
             c.resistBonus[kResistFire] = 50;
             withShields(c);
         },
         14},
        {"shock against more than full resistance", Damage(DamageKind::Shock, 20),
         [](Character& c) { c.resistBonus[kResistShock] = 150; }, 0},
        {"cold against a weakness", Damage(DamageKind::Cold, 20),
         [](Character& c) { c.resistBonus[kResistCold] = -50; }, 30},
        {"poison against poison resistance (constitution 8 adds 8)", Damage(DamageKind::Poison, 20),
         [](Character& c) { c.resistBonus[kResistPoison] = 42; }, 10},
        {"poison is untouched by the shields", Damage(DamageKind::Poison, 20),
         [](Character& c) {
             c.resistBonus[kResistPoison] = -8;  // cancels constitution's 8
             withShields(c);
         },
         20},
        {"magic against both shields", Damage(DamageKind::Magic, 100), withShields, 79},
        {"magic ignores magic resistance", Damage(DamageKind::Magic, 100),
         [](Character& c) { c.resistBonus[kResistMagic] = 90; }, 100},
        {"acid", Damage(DamageKind::Acid, 10), [](Character&) {}, 10},
        {"acid on acidic slime", Damage(DamageKind::Acid, 10), [](Character& c) { c.addSpecialPower(22); }, 0},
        {"bleeding", Damage(DamageKind::Bleeding, 10), [](Character&) {}, 10},
        {"bleeding on a bloodless body", Damage(DamageKind::Bleeding, 10),
         [](Character& c) { c.addSpecialPower(8); }, 0},
        {"plain damage passes everything", Damage(DamageKind::Plain, 10),
         [](Character& c) {
             withShields(c);
             c.resistBonus.fill(100);
             c.addSpecialPower(22);
             c.addSpecialPower(8);
         },
         10},
        {"physical against armour class 20", Damage(DamageKind::Cutting, 10),
         [](Character& c) { c.setVariableDouble(kArmourClassBonus, 20); }, 0},
        {"the three physical kinds together without armour",
         [] {
             // Mixes the three physical kinds: 3 impaling + 4 cutting + 3 bashing, 10 in all when
             // there is no armour.
             Damage d(DamageKind::Impaling, 3);
             d.cutting() = 4;
             d.bashing() = 3;
             return d;
         }(),
         [](Character&) {}, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Character c = creature();
        k.prepare(c);
        const int before = hitPoints(c);
        EXPECT_EQ(c.takeDamage(nullptr, k.damage), k.expected);
        EXPECT_EQ(before - hitPoints(c), k.expected);
        EXPECT_EQ(c.propertyValue(kLastDamageProperty), k.expected);
    }
}

TEST_F(DamageTest, ArmourTakesTwoThirdsToAllOfItsClassOffPhysicalDamage) {
    // The reduction is random, so it is sampled 20 times. Armour class 10 against 30 bashing must
    // leave physical damage above 20 and at most 23.4, a cut of at least 6.6 and less than 10. The
    // returned amount is that value rounded.
    for (int i = 0; i < 20; ++i) {
        Character c = creature();
        c.setVariableDouble(kArmourClassBonus, 10);
        const int dealt = c.takeDamage(nullptr, Damage(DamageKind::Bashing, 30));
        const double physical = c.propertyValue(kLastPhysicalDamageProperty);
        EXPECT_GT(physical, 20.0);
        EXPECT_LE(physical, 23.4 + 1e-9);
        EXPECT_EQ(dealt, static_cast<int>(std::round(physical)));
    }
}

// Damage that rounds to 0 neither wakes the sleeper nor notifies the script. Five points do both,
// and the script receives the fighter's id and the amount.
TEST_F(DamageTest, OnlyRealDamageWakesTheVictimAndTellsItsScript) {
    Character c = creature();
    c.addEffect(kSleepEffect, 1, 100);
    startBattle();
    Fighter& f = addFighter(c, {4, 4}, true);

    // 0.4 rounds to nothing.
    EXPECT_EQ(c.takeDamage(nullptr, Damage(DamageKind::Plain, 0.4)), 0);
    EXPECT_TRUE(c.hasEffect(kSleepEffect));
    EXPECT_EQ(scriptInt(f, "damagedCalls"), 0);

    EXPECT_EQ(c.takeDamage(nullptr, Damage(DamageKind::Plain, 5)), 5);
    EXPECT_FALSE(c.hasEffect(kSleepEffect));
    EXPECT_EQ(scriptInt(f, "damagedCalls"), 1);
    EXPECT_EQ(scriptInt(f, "lastId"), f.id);
    EXPECT_EQ(scriptInt(f, "lastDamage"), 5);
}

TEST_F(DamageTest, ManaShieldTakesTheBlowFromManaFirst) {
    Character c = creature();
    c.skills[4] = 60;  // extra mana
    ASSERT_GT(maxMana(c), 30);
    c.addEffect(kManaShieldEffect, 1, 0);
    // Sets mana to exactly 30 by changing it by the difference.
    changeMana(c, 30 - mana(c));
    const int hp = hitPoints(c);

    // With the shield up, mana pays first: 20 damage takes mana from 30 to 10 and leaves hit
    // points untouched.
    c.loseHitPoints(20);
    EXPECT_EQ(mana(c), 10);
    EXPECT_EQ(hitPoints(c), hp);
    EXPECT_TRUE(c.hasEffect(kManaShieldEffect));

    c.loseHitPoints(10);  // exactly the mana left: the shield holds
    EXPECT_EQ(mana(c), 0);
    EXPECT_EQ(hitPoints(c), hp);
    EXPECT_TRUE(c.hasEffect(kManaShieldEffect));

    changeMana(c, 12);  // 12 mana against 20 damage
    // 12 mana against 20 damage: mana drops to 0, the other 8 come off hit points, and the shield
    // ends because mana could not cover the blow.
    c.loseHitPoints(20);
    EXPECT_EQ(mana(c), 0);
    EXPECT_FALSE(c.hasEffect(kManaShieldEffect));
    EXPECT_EQ(hitPoints(c), hp - 8);
}

// A lethal hit records the killer's fighter id. A summoned attacker carrying a proxy killer id
// passes the credit to that id, here the hunter's, and a hit with no attacker records no killer.
TEST_F(DamageTest, TheKillingBlowNamesTheKillerOrItsMaster) {
    startBattle();
    Character hunter = creature("hunter");
    Character summoned = creature("spirit");
    Character prey = creature("hare");
    Fighter& hf = addFighter(hunter, {1, 1});
    addFighter(summoned, {2, 1});
    Fighter& pf = addFighter(prey, {1, 2});
    summoned.setVariableUInt(kProxyKillerIdProperty, static_cast<std::uint32_t>(hf.id));

    setHitPoints(prey, 10);
    prey.takeDamage(&hunter, Damage(DamageKind::Fire, 30));
    EXPECT_EQ(prey.getProperty(kKillerIdProperty), hf.id);
    // The attacker learns the victim's fire resistance.
    ASSERT_EQ(hf.ai.knownResistances.count(pf.id), 1u);
    EXPECT_EQ(hf.ai.knownResistances.at(pf.id)[kResistFire], resistance(prey, kResistFire));

    Character other = creature("fox");
    addFighter(other, {3, 3});
    setHitPoints(other, 10);
    other.takeDamage(&summoned, Damage(DamageKind::Plain, 30));
    EXPECT_EQ(other.getProperty(kKillerIdProperty), hf.id);

    // Without an attacker nobody is credited.
    Character lone = creature("lone");
    setHitPoints(lone, 1);
    lone.takeDamage(nullptr, Damage(DamageKind::Plain, 5));
    EXPECT_FALSE(lone.hasProperty(kKillerIdProperty));
}

TEST_F(DamageTest, HardKnocksTrainToughness) {
    struct Case {
        int damage;
        double gain;
    };
    Character probe = creature();
    const int m = maxHitPoints(probe);
    const Case cases[] = {{m / 3 + 1, 0.2}, {m / 5 + 1, 0.1}, {m / 6 + 1, 0.05}, {m / 6, 0.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.damage);
        Character c = creature();
        c.takeDamage(nullptr, Damage(DamageKind::Plain, k.damage));
        EXPECT_NEAR(c.skills[kToughnessSkill], k.gain, 1e-12);
    }
}

// Three hit points against 10 damage always kill, so only the kind and size decide freezing: cold
// on size 0 freezes, cold on size 1 does not, and fire never does.
TEST_F(DamageTest, ColdThatKillsASmallBodyFreezesIt) {
    struct Case {
        DamageKind kind;
        int size;
        bool frozen;
    };
    const Case cases[] = {{DamageKind::Cold, 0, true}, {DamageKind::Cold, 1, false}, {DamageKind::Fire, 0, false}};
    for (const Case& k : cases) {
        Character c = creature();
        c.size = k.size;
        setHitPoints(c, 3);
        c.takeDamage(nullptr, Damage(k.kind, 10));
        EXPECT_EQ(c.hasProperty(kFrozenProperty), k.frozen);
    }
}

// Dying with hit points left returns false and changes nothing: no cause is set, the dagger stays
// and nothing reaches the ground.
TEST_F(DamageTest, DyingNeedsTheHitPointsGone) {
    Character c = creature();
    c.inventory.backpack.push_back(Item("Dagger"));
    setHitPoints(c, 1);
    EXPECT_FALSE(c.die(kDeathByScript));
    EXPECT_EQ(c.deadOrAbsent, 0);
    EXPECT_EQ(c.deathCause, 0);
    EXPECT_FALSE(c.inventory.backpack[0].empty());
    EXPECT_TRUE(getWorld().level->data.groundItems.empty());
}

// A party member's backpack (the empty slot skipped), equipment, arrows and darts all go into one
// identified container item on the party cell. The container is named from the belongings text
// with the character's name, and the item's display name matches it. A member carrying nothing
// adds no second heap.
TEST_F(DamageTest, AFallenPartyMemberLeavesOneHeapOfEverything) {
    Character c = creature("Edda");
    c.flags = kCharacterIsPartyMember;
    c.inventory.backpack = {Item("Dagger"), Item(), Item("Bread")};
    c.inventory.equipment[kSlotBody] = Item("Leather armour");
    c.inventory.arrows = 20;
    c.inventory.darts = 5;
    c.hitPointFraction = 0;
    ASSERT_TRUE(c.die(kDeathByScript));
    EXPECT_EQ(c.deadOrAbsent, 1);
    EXPECT_EQ(c.deathCause, kDeathByScript);

    const auto& ground = getWorld().level->data.groundItems;
    ASSERT_EQ(ground.size(), 1u);
    const Item& heapItem = ground[0].item;
    EXPECT_EQ(ground[0].cell, kPartyCell);
    EXPECT_EQ(heapItem.descriptor.baseId, kGenericPlaceholderBase);
    EXPECT_TRUE(heapItem.isContainer());
    EXPECT_TRUE(heapItem.identified);
    const Container* heap = getWorld().findContainer(heapItem.tag);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(heap->name, formatString(text(kBelongingsContainerText), "Edda"));
    EXPECT_EQ(heapItem.displayName(), heap->name);
    std::vector<std::string> names;
    for (const Item& item : heap->items) names.push_back(item.name());
    EXPECT_EQ(names, (std::vector<std::string>{"Dagger", "Bread", "Leather armour", "20 arrows", "5 darts"}));
    for (const Item& item : c.inventory.backpack) EXPECT_TRUE(item.empty());
    for (const Item& item : c.inventory.equipment) EXPECT_TRUE(item.empty());
    EXPECT_EQ(c.inventory.arrows + c.inventory.bolts + c.inventory.darts, 0);

    // A member who carried nothing leaves nothing.
    Character empty = creature("Orm");
    empty.flags = kCharacterIsPartyMember;
    empty.hitPointFraction = 0;
    empty.die(kDeathByScript);
    EXPECT_EQ(ground.size(), 1u);
}

// In battle a creature's things land one by one on the battle's ground at its cell, not on the
// level's ground, and lose the level-enemy status. The knife stays unidentified, but bread becomes
// identified because the party learned that kind. Bolts and darts become items carrying their
// counts, the fighter's moves drop to 0, and blood tiles are made.
TEST_F(DamageTest, AFallenCreatureLeavesItsThingsOneByOneOnTheBattlefield) {
    Battle& battle = startBattle();
    Character c = creature("goblin");
    Item knife("Dagger");
    knife.setStatus(kStatusFromLevelEnemy, true);
    knife.identified = false;
    Item bread("Bread");
    bread.identified = false;
    getParty().learnItemKind(bread);
    c.inventory.backpack = {knife, bread};
    c.inventory.equipment[kSlotHead] = Item("Leather cap");
    c.inventory.bolts = 3;
    c.inventory.darts = 2;
    Fighter& f = addFighter(c, {7, 8});
    setHitPoints(c, 0);
    ASSERT_TRUE(c.die(kDeathByScript));

    EXPECT_TRUE(getWorld().level->data.groundItems.empty());
    ASSERT_EQ(battle.groundItems.size(), 5u);
    std::vector<std::string> names;
    for (const GroundItem& g : battle.groundItems) {
        names.push_back(g.item.name());
        EXPECT_EQ(g.cell, f.cell());
        EXPECT_FALSE(g.item.hasStatus(kStatusFromLevelEnemy));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Dagger", "Bread", "Leather cap", "3 bolts", "2 darts"}));
    EXPECT_FALSE(battle.groundItems[0].item.identified);
    EXPECT_TRUE(battle.groundItems[1].item.identified);  // the party knows bread
    EXPECT_EQ(battle.groundItems[3].item.descriptor.count, 3);
    EXPECT_EQ(battle.groundItems[4].item.descriptor.count, 2);
    // The battle side of the death ran, and blood marks the spot.
    EXPECT_EQ(f.turn.movesLeft, 0);
    EXPECT_GT(battle.field.effects.floorBlood->tilesMade(), 0);
}

// Special power 13 keeps the items on the body. A shopkeeper drops the stock of the shop its
// property names, skipping empty entries, and only that stock list is emptied.
TEST_F(DamageTest, SomeCreaturesLeaveNothingAndShopkeepersLeaveTheirStock) {
    Character hoarder = creature("mimic");
    hoarder.addSpecialPower(13);  // Never Leave Items
    hoarder.inventory.backpack = {Item("Dagger")};
    hoarder.hitPointFraction = 0;
    hoarder.die(kDeathByScript);
    EXPECT_TRUE(getWorld().level->data.groundItems.empty());
    EXPECT_FALSE(hoarder.inventory.backpack[0].empty());

    Character keeper = creature("trader");
    keeper.addSpecialPower(39);  // Shopkeeper
    keeper.setProperty(kShopIdProperty, 3);
    getWorld().stock[3].items = {Item("Cloak"), Item(), Item("Boots")};
    getWorld().stock[4].items = {Item("Rags")};
    keeper.hitPointFraction = 0;
    keeper.die(kDeathByScript);
    const auto& ground = getWorld().level->data.groundItems;
    ASSERT_EQ(ground.size(), 2u);
    EXPECT_STREQ(ground[0].item.name(), "Cloak");
    EXPECT_STREQ(ground[1].item.name(), "Boots");
    EXPECT_TRUE(getWorld().stock[3].items.empty());
    EXPECT_EQ(getWorld().stock[4].items.size(), 1u);
}

// The kill counts once for the hunter, keyed by the victim's entity id 77, and killedBy takes the
// hunter's display name. A killer id that matches no fighter in the battle credits nobody and
// leaves killedBy empty.
TEST_F(DamageTest, TheKillerIsCreditedInBattle) {
    startBattle();
    Character hunter = creature("hunter");
    Character prey = creature("hare");
    prey.entityId = 77;
    Fighter& hf = addFighter(hunter, {1, 1});
    addFighter(prey, {1, 2});
    setHitPoints(prey, 5);
    prey.takeDamage(&hunter, Damage(DamageKind::Cutting, 40));
    ASSERT_TRUE(prey.die(kDeathByScript));
    EXPECT_EQ(hunter.kills, 1);
    EXPECT_EQ(hunter.killCounts.at(77), 1);
    EXPECT_EQ(prey.killedBy, hf.displayName(2, false, true));
    EXPECT_EQ(prey.killedBy, "a hunter");

    // An id that names no fighter of this battle credits nobody.
    Character ghost = creature("ghost");
    addFighter(ghost, {5, 5});
    ghost.setVariableUInt(kKillerIdProperty, 999999);
    ghost.hitPointFraction = 0;
    ASSERT_TRUE(ghost.die(kDeathByScript));
    EXPECT_EQ(hunter.kills, 1);
    EXPECT_TRUE(ghost.killedBy.empty());
}

// A body frozen by a cold kill and a petrified body each add a field effect and leave no blood.
// The first effect sits at the imp's cell with draw order 20 and lasts 1 or 2 turns; the second is
// of kind 5.
TEST_F(DamageTest, FrozenAndPetrifiedBodiesShatterInsteadOfBleeding) {
    Battle& battle = startBattle();
    Character ice = creature("imp");
    Fighter& f = addFighter(ice, {6, 6});
    setHitPoints(ice, 2);
    ice.takeDamage(nullptr, Damage(DamageKind::Cold, 10));
    ASSERT_TRUE(ice.die(kDeathByScript));
    Character stone = creature("newt");
    stone.addEffect(kPetrifyEffect, 1, 0);
    addFighter(stone, {8, 6});
    stone.hitPointFraction = 0;
    ASSERT_TRUE(stone.die(kDeathByScript));

    EXPECT_EQ(battle.field.effects.floorBlood->tilesMade(), 0);
    ASSERT_EQ(battle.field.effects.list.size(), 2u);
    const FieldEffect& frozen = *battle.field.effects.list[0];
    EXPECT_EQ(frozen.kind, 0x0949E6AFu);
    EXPECT_EQ(frozen.cell, f.cell());
    EXPECT_EQ(frozen.drawOrder, 20);
    EXPECT_GE(frozen.turnsLeft, 1);
    EXPECT_LE(frozen.turnsLeft, 2);
    EXPECT_EQ(battle.field.effects.list[1]->kind, 5u);
}

// Taking 1 damage at 41 hit points leaves 40, split 20 and 20 with the new half. Column 0 has no
// left neighbour and the rat holds the right cell, so the half goes up to (0,4). It shares the
// slime's side and Haste effect but gets none of its items.
TEST_F(DamageTest, ADividingCreatureSplitsItsHitPointsWithItsNewHalf) {
    Battle& battle = startBattle();
    Character slime = creature("slime");
    slime.addSpecialPower(6);  // Divides
    slime.addEffect(crc32("Haste"), 1, 40);
    slime.inventory.backpack = {Item("Bread")};
    Fighter& f = addFighter(slime, {0, 5});  // nothing to the left of the grid
    // Storing the rat among the battle's spawned characters puts its ownership in the battle; it
    // exists only to block the cell to the slime's right.
    addFighter(*battle.spawnedCharacters.emplace_back(std::make_unique<Character>(creature("rat"))), {1, 5});
    setHitPoints(slime, 41);
    slime.takeDamage(nullptr, Damage(DamageKind::Plain, 1));
    // The division plays as battle events.
    for (int i = 0; i < 1000 && !battle.state.idle(); ++i) battle.state.runEvents(0.05f);

    ASSERT_EQ(battle.fighters.size(), 3u);
    Fighter* half = nullptr;
    for (auto& [id, other] : battle.fighters)
        if (other->character != &slime && other->character->name == "slime") half = other.get();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->cell(), (IntVector2{0, 4}));  // left and right are taken: up
    EXPECT_EQ(half->side, f.side);
    EXPECT_EQ(hitPoints(slime), 20);
    EXPECT_EQ(hitPoints(*half->character), 20);
    EXPECT_TRUE(half->character->hasEffect(crc32("Haste")));
    EXPECT_TRUE(half->character->inventory.backpack.empty());  // nothing is doubled
    EXPECT_EQ(slime.inventory.backpack.size(), 1u);
}

// Resurrection clears the dead flag but keeps the death cause. It sets food to 50, sets the
// hit-point and mana fractions to 65535 and removes the killer id. It removes the seven listed
// effects and keeps poison.
TEST_F(DamageTest, ResurrectionRestoresTheBodyAndClearsSevenEffects) {
    Character c = creature("Edda");
    c.maxFood = 200;
    c.food = 3;
    c.skills[4] = 60;
    const std::uint32_t cleared[] = {crc32("Haste"), kMagicArmourEffect, kHolyShieldEffect, crc32("Levitation"),
                                     crc32("Bless"), crc32("Hallucination"), crc32("Light")};
    for (std::uint32_t id : cleared) c.addEffect(id, 1, 100);
    c.addEffect(kPoisonEffect, 1, 100);
    c.setVariableUInt(kKillerIdProperty, 5);
    c.hitPointFraction = 0;
    c.manaFraction = 0;
    ASSERT_TRUE(c.die(kDeathByStarvation));

    c.resurrect();
    EXPECT_EQ(c.deadOrAbsent, 0);
    EXPECT_EQ(c.deathCause, kDeathByStarvation);
    EXPECT_EQ(c.food, 50);
    EXPECT_EQ(c.hitPointFraction, 65535);
    EXPECT_EQ(c.manaFraction, 65535);
    for (std::uint32_t id : cleared) EXPECT_FALSE(c.hasEffect(id));
    EXPECT_TRUE(c.hasEffect(kPoisonEffect));
    EXPECT_FALSE(c.hasProperty(kKillerIdProperty));
}

// Armour class sums the body armour and the shield in the left hand, the sword in the right hand
// adds nothing, and the holy shield adds 8 more.
TEST_F(DamageTest, WornArmourAndShieldsCountButWeaponsDoNot) {
    Character c = creature();
    const Item body("Leather armour"), shield("Buckler"), sword("Short sword");
    ASSERT_GT(body.armourClass(), 0);
    ASSERT_GT(shield.armourClass(), 0);
    c.inventory.equipment[kSlotBody] = body;
    c.inventory.equipment[kSlotLeftHand] = shield;
    c.inventory.equipment[kSlotRightHand] = sword;
    EXPECT_EQ(armourClass(c), body.armourClass() + shield.armourClass());
    c.addEffect(kHolyShieldEffect, 1, 0);
    EXPECT_EQ(armourClass(c), body.armourClass() + shield.armourClass() + 8);
}

}  // namespace
