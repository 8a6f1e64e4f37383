// Summoning in a small seeded battle of the sample world's creatures: which types
// each spell calls, on which side, where they stand, who acts first, and what the
// battle is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "battle/BattleGrid.h"
#include "battle/TurnTestSupport.h"
#include "core/Crc32.h"
#include "rpg/CreatureType.h"
#include "spells/BattleSpellIds.h"
#include "spells/BattleSpells.h"
#include "spells/EffectQueueSupport.h"
#include "spells/SummonEffects.h"

using namespace drav;

namespace {

// Spell ids are the CRC-32 of the spell's name, and S turns a name into that id for the summon
// functions and the dispatcher.
constexpr std::uint32_t S(const char* name) { return crc32(name); }

constexpr const char* kSummonSpells[] = {"Summon Golem",        "Summon Demon",        "Summon Undead",
                                         "Summon Elemental",    "Summon Nocym",        "Summon Minor Animal",
                                         "Summon Major Animal", "Summon Behemoth"};

// The summon effects are installed before any fighter is made, and TearDown puts an empty summon
// service back before the base fixture tears down the battle.
class SummonEffectsTest : public effecttest::SpellBattleTest {
protected:
    // The mage and the foe are made before startTurnOrder, so the scheduler already holds both of
    // them when a summon adds its creatures.
    void SetUp() override {
        SpellBattleTest::SetUp();
        installSummonEffects();
        mage = &member(0, "Mage", {10, 10});
        foe = &fighter("Foe", {20, 10});
        startTurnOrder();
    }
    void TearDown() override {
        setSummonCreaturesService({});
        SpellBattleTest::TearDown();
    }

    // Looks up each id that summonCreatures returned, keeping the order of the ids, so made[0] is
    // the first creature asked for.
    std::vector<Fighter*> newcomers(const std::vector<std::int32_t>& ids) {
        std::vector<Fighter*> out;
        for (std::int32_t id : ids) out.push_back(battle().findFighter(id));
        return out;
    }

    Fighter* mage = nullptr;
    Fighter* foe = nullptr;
};

TEST_F(SummonEffectsTest, EverySpellCallsItsOwnCreaturesAndTheSampleWorldHasThem) {
    // Reaches the creature database before creatureTypes is read below.
    CreatureDatabase::instance();
    const struct {
        const char* spell;
        std::set<std::int32_t> types;
    } rows[] = {
        {"Summon Golem", {282, 283, 436}},
        {"Summon Demon", {117, 507, 509, 429}},
        {"Summon Undead", {25, 26, 17, 128, 149, 150, 193}},
        {"Summon Elemental", {158, 160, 176, 188}},
        {"Summon Nocym", {192}},
        {"Summon Minor Animal", {18, 187, 92, 81, 80, 65, 22, 363, 189, 67, 462}},
        {"Summon Major Animal", {32, 58, 20, 53, 31, 462, 219, 221, 218, 465}},
        {"Summon Behemoth", {421, 422, 423, 424}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.spell);
        // Enough draws that even the roc (about 1 in 800) comes up.
        const std::vector<SummonEntry> entries = fx::chooseSummons(S(r.spell), {5, 6}, 40000);
        // chooseSummons gives one entry per count asked for, each on the cell it was given.
        ASSERT_EQ(entries.size(), 40000u);
        std::set<std::int32_t> seen;
        for (const SummonEntry& e : entries) {
            seen.insert(e.type);
            ASSERT_EQ(e.cell, IntVector2(5, 6));
        }
        // Comparing whole sets fails on a type the table should not draw as well as on one it
        // never drew.
        EXPECT_EQ(seen, r.types);
        for (std::int32_t t : r.types) {
            ASSERT_TRUE(isCreatureType(t));
            EXPECT_NE(creatureTypes[std::size_t(t)].entityId, 0u) << t;
        }
    }
}

// With 70400 draws, the minor table's weights add up to 7 × 1 + 4 × 0.01 = 7.04. That puts each
// common at 70400 / 7.04 = 10000, checked within 600, and each rare at 100, checked between 50 and
// 170.
TEST_F(SummonEffectsTest, TablesDrawTheirTypesAsOftenAsTheyShould) {
    std::map<std::int32_t, int> minor;
    for (const SummonEntry& e : fx::chooseSummons(S("Summon Minor Animal"), {1, 1}, 70400)) ++minor[e.type];
    // Seven commons at 1/7.04 each (about 10000), four rares at 0.01/7.04 (about 100).
    for (std::int32_t t : {18, 187, 92, 81, 80, 65, 22}) {
        EXPECT_GT(minor[t], 9400) << t;
        EXPECT_LT(minor[t], 10600) << t;
    }
    for (std::int32_t t : {363, 189, 67, 462}) {
        EXPECT_GT(minor[t], 50) << t;
        EXPECT_LT(minor[t], 170) << t;
    }
    EXPECT_EQ(minor.size(), 11u);

    // The Nocym table holds a single type, so every draw must be 192.
    for (const SummonEntry& e : fx::chooseSummons(S("Summon Nocym"), {1, 1}, 500)) EXPECT_EQ(e.type, 192);
    std::set<std::int32_t> elementals, golems;
    for (const SummonEntry& e : fx::chooseSummons(S("Summon Elemental"), {1, 1}, 2000)) elementals.insert(e.type);
    EXPECT_EQ(elementals, (std::set<std::int32_t>{158, 160, 176, 188}));
    // The golem's rare iron golem comes about once in 101 casts.
    int iron = 0;
    // At about 1 in 101, 10100 draws should give about 100 iron golems, checked between 50 and
    // 160.
    for (const SummonEntry& e : fx::chooseSummons(S("Summon Golem"), {1, 1}, 10100)) {
        golems.insert(e.type);
        iron += e.type == 436;
    }
    EXPECT_EQ(golems, (std::set<std::int32_t>{282, 283, 436}));
    EXPECT_GT(iron, 50);
    EXPECT_LT(iron, 160);
}

// Three calls that must add nothing: a target cell with x = -1, a count of 0, and a spell that
// summons nothing. Summoning from an empty list gives no ids either, and no event is queued.
TEST_F(SummonEffectsTest, NothingIsCalledForACancelledTargetNoCountOrAnotherSpell) {
    const std::size_t before = battle().fighters.size();
    fx::summonEffect(S("Summon Golem"), *mage, {-1, 3}, 2);
    fx::summonEffect(S("Summon Golem"), *mage, {12, 12}, 0);
    fx::summonEffect(S("Fireball"), *mage, {12, 12}, 2);
    EXPECT_TRUE(summonCreatures({}, kSideAlly, false).empty());
    EXPECT_EQ(battle().fighters.size(), before);
    EXPECT_TRUE(battle().state.events.empty());
}

// A party caster's creatures join the ally side, while an ally's or an enemy's creatures take the
// caster's own side; originalSide matches in each case.
TEST_F(SummonEffectsTest, SummonsFightForTheCastersFriends) {
    const struct {
        std::int32_t casterSide;
        std::int32_t summonedSide;
    } rows[] = {{kSideParty, kSideAlly}, {kSideAlly, kSideAlly}, {kSideEnemy, kSideEnemy}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.casterSide);
        mage->side = r.casterSide;
        const std::size_t before = battle().fighters.size();
        fx::summonEffect(S("Summon Nocym"), *mage, {12, 12}, 1);
        ASSERT_EQ(battle().fighters.size(), before + 1);
        // The fighter with the greatest id in the map is taken as the one just summoned. The
        // events are cleared at the end of each row so that rows don't pile up messages.
        const Fighter& f = *battle().fighters.rbegin()->second;
        EXPECT_EQ(f.side, r.summonedSide);
        EXPECT_EQ(f.originalSide, r.summonedSide);
        EXPECT_EQ(f.creatureType, 192);
        ASSERT_TRUE(f.character);
        EXPECT_NE(f.character->flags & kCharacterDropFighter, 0u);  // leaves no loot
        battle().state.events.clear();
    }
}

// The first of three creatures on one cell takes the target cell. The other two must land on
// distinct cells at squared distance 1 or 2, so an orthogonal or diagonal neighbour, and each must
// have its own fighter entry in the turn order.
TEST_F(SummonEffectsTest, CreaturesOnOneCellTakeTheNearestFreeCellsAndShowThemselves) {
    const IntVector2 target{12, 12};
    const std::vector<std::int32_t> ids =
        summonCreatures({{25, target}, {26, target}, {25, target}}, kSideAlly, false);
    ASSERT_EQ(ids.size(), 3u);
    const std::vector<Fighter*> made = newcomers(ids);
    EXPECT_EQ(made[0]->cell(), target);
    std::set<std::pair<int, int>> cells;
    for (Fighter* f : made) {
        cells.insert({f->x, f->y});
        const IntVector2 d = f->cell() - target;
        EXPECT_LE(d.x * d.x + d.y * d.y, 2) << f->x << "," << f->y;  // a neighbour is free
        // In the turn order.
        const auto& entries = battle().scheduler->entries();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [f](const SchedulerEntry& e) {
            return e.kind == kEntryFighter && e.id == f->id;
        }));
    }
    EXPECT_EQ(cells.size(), 3u);

    const std::string wait = "waittimer:" + effecttest::seconds(0.1f);  // the tests' message delay
    EXPECT_EQ(effecttest::queued(battle()), (std::vector<std::string>{"message", "timer", "sound:E4A5D03E",
                                                                       "centre", "summon", wait}));
    auto& message = dynamic_cast<MessageBattleEvent&>(*battle().state.events.front());
    EXPECT_EQ(message.shownText(), text(kSummonedManyText));

    battle().state.events.clear();
    // With quickCombat set, a single creature's message names it, and the closing wait halves from
    // 0.1 s to 0.05 s.
    battle().quickCombat = true;
    const std::vector<std::int32_t> one = summonCreatures({{192, {30, 30}}}, kSideEnemy, false);
    ASSERT_EQ(one.size(), 1u);
    auto& named = dynamic_cast<MessageBattleEvent&>(*battle().state.events.front());
    const Fighter& nocym = *battle().findFighter(one.front());
    EXPECT_NE(named.shownText().find(nocym.displayName(2, true, false)), std::string::npos) << named.shownText();
    EXPECT_EQ(effecttest::queued(battle()).back(), "waittimer:" + effecttest::seconds(0.05f));
}

// A caster whose entity is kQuickSummonerKind puts its creatures at the front of the turn order.
// The ids are gathered in ascending order, so ids[1] is the later of the two summoned, and it must
// be the scheduler's next fighter.
TEST_F(SummonEffectsTest, AQuickSummonersCreaturesActFirstTheLastAhead) {
    mage->character->entityId = kQuickSummonerKind;
    fx::summonEffect(S("Summon Undead"), *mage, {12, 12}, 2);
    std::vector<std::int32_t> ids;
    for (const auto& [id, f] : battle().fighters)
        if (f.get() != mage && f.get() != foe) ids.push_back(id);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(battle().scheduler->next()->id, ids[1]);

    // Without the kind they wait their turn behind the others.
    mage->character->entityId = 0;
    // Once the entity id is cleared, the new creature's entry must come after every other fighter
    // entry in time.
    fx::summonEffect(S("Summon Nocym"), *mage, {14, 14}, 1);
    const std::int32_t late = battle().fighters.rbegin()->first;
    const auto& entries = battle().scheduler->entries();
    const auto lateEntry = std::find_if(entries.begin(), entries.end(),
                                        [late](const SchedulerEntry& e) { return e.id == late; });
    ASSERT_NE(lateEntry, entries.end());
    for (const SchedulerEntry& e : entries) {
        if (e.kind == kEntryFighter && e.id != late) {
            EXPECT_LT(e.time, lateEntry->time);
        }
    }
}

// The behemoth is 2 cells wide, so the one-cell gap at (30, 30) can't hold it. It goes to the
// two-cell gap and takes (40, 40) and (41, 40).
TEST_F(SummonEffectsTest, ALargeCreatureNeedsTwoFreeCellsAndNoRoomMeansNoCreature) {
    // Walls everywhere but a one-cell gap and a two-cell gap.
    for (IntVector2 c : battle().field.rect) field().setBlock(c, gridtest::kWall);
    field().setBlock({30, 30}, gridtest::kFloor);
    field().setBlock({40, 40}, gridtest::kFloor);
    field().setBlock({41, 40}, gridtest::kFloor);
    field().updatePassability();
    const std::vector<std::int32_t> ids = summonCreatures({{421, {30, 30}}}, kSideAlly, false);
    ASSERT_EQ(ids.size(), 1u);
    const Fighter& behemoth = *battle().findFighter(ids.front());
    EXPECT_EQ(behemoth.cell(), IntVector2(40, 40));
    EXPECT_EQ(behemoth.width, 2);

    battle().state.events.clear();
    const std::size_t before = battle().fighters.size();
    // The first behemoth now fills the only two-cell gap. The second gets no fighter, no id and no
    // event.
    EXPECT_TRUE(summonCreatures({{422, {30, 30}}}, kSideAlly, false).empty());
    EXPECT_EQ(battle().fighters.size(), before);
    EXPECT_TRUE(battle().state.events.empty());
}

// Casting through the dispatcher with a target cell and a count of 2 must place two ally
// creatures, and open with a real message rather than the text for a missing effect.
TEST_F(SummonEffectsTest, TheSpellAndTheBattlesOwnSummonsPlaceCreatures) {
    battle().setTargetCells({{12, 12}});
    castBattleSpell(mage, S("Summon Golem"), nullptr, 2);
    std::int32_t golems = 0;
    for (const auto& [id, f] : battle().fighters) golems += f->side == kSideAlly;
    EXPECT_EQ(golems, 2);
    EXPECT_EQ(effecttest::queued(battle()).front(), "message");
    EXPECT_NE(dynamic_cast<MessageBattleEvent&>(*battle().state.events.front()).shownText(),
              text(bspellid::kEffectMissingText));

    // The battle's own level-based summon puts its creature on the given side at the given cell.
    battle().summonCreatureByLevel({30, 30}, kSideEnemy, 3);
    EXPECT_EQ(battle().fighters.rbegin()->second->side, kSideEnemy);
    EXPECT_EQ(battle().fighters.rbegin()->second->cell(), IntVector2(30, 30));
}

}  // namespace
