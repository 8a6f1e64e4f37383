// Instruments in battle and the special-ability routines they are built of: the
// effect table row by row, the roll windows and mana, the failure path, and the
// target picking of the routines. The battle's spell resolution is replaced by a
// recorder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridTestSupport.h"
#include "battle/BattleEvents.h"
#include "battle/ItemMagic.h"
#include "battle/SpecialAbilities.h"
#include "core/Crc32.h"
#include "rpg/DerivedStats.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemDescriptor.h"

using namespace drav;

namespace {

struct Call {
    std::string routine;
    std::uint32_t spell = 0;
    std::int32_t level = 0;
    std::int32_t target = 0;
};

class InstrumentTest : public gridtest::GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        saved_ = battleSpellServices();
        BattleSpellServices& s = battleSpellServices();
        s.applySpellToFighter = [this](Fighter& t, std::int32_t, std::uint32_t spell, bool, std::int32_t level, bool) {
            calls.push_back({"apply", spell, level, t.id});
            return landsOn.empty() || landsOn.count(t.id) != 0;
        };
        s.castBattleSpell = [this](Character*, std::uint32_t spell, Fighter& t, std::int32_t level) {
            calls.push_back({"cast", spell, level, t.id});
        };
        s.applySpellAtCell = [this](IntVector2 cell, std::uint32_t spell, std::int32_t level) {
            const Fighter* f = battle().fighterAt(cell);
            calls.push_back({"atCell", spell, level, f ? f->id : 0});
        };
        s.bloodbath = [this](Battle&, Fighter& caster, std::uint32_t spell, std::int32_t level) {
            calls.push_back({"bloodbath", spell, level, caster.id});
        };
        s.massHeal = [this](Character*, std::int32_t level) { calls.push_back({"massHeal", 0, level, 0}); };

        bard = &fighter("Bard", {5, 5}, kSideParty);
        bard->character->addEffect(crc32("Aural Perception"), 1, -1);  // sees everybody
        battle().activeFighter = bard;
        friendOne = &fighter("Friend", {6, 6}, kSideParty);
        friendOne->character->hitPointFraction = 65000;
        enemy = &fighter("Foe", {8, 5});
    }
    void TearDown() override {
        battleSpellServices() = saved_;
        GridTest::TearDown();
    }

    std::vector<Call> calls;
    std::set<std::int32_t> landsOn;
    Fighter* bard = nullptr;
    Fighter* friendOne = nullptr;
    Fighter* enemy = nullptr;
    BattleSpellServices saved_;
};

TEST_F(InstrumentTest, EveryRowCallsItsRoutine) {
    struct Row {
        const char* routine;
        const char* spell;  // null: no spell id of its own
        std::int32_t level;
    };
    // The table as the rules give it: each row's routine, spell and level (haste casts
    // Haste at level 1 on each friend it takes; mass heal and mass wound name no
    // spell to the recorder beyond Mass Wound).
    const Row rows[35] = {
        {"cast", "Haste", 1},                  {"apply", "Slow Monster", 1},    {"apply", "Weakness", 1},
        {"apply", "Confuse Monster", 1},       {"apply", "Fear", 1},            {"apply", "Weakness", 1},
        {"atCell", "Heal Minor Wounds", 1},    {"cast", "Cause Minor Wound", 1}, {"cast", "Cause Minor Wound", 1},
        {"atCell", "Heal Minor Wounds", 2},    {"cast", "Haste", 1},            {"cast", "Cause Minor Wound", 2},
        {"apply", "Stun Monster", 1},          {"apply", "Sleep", 1},           {"cast", "Cause Serious Wound", 1},
        {"bloodbath", "Mass Wound", 1},        {"massHeal", nullptr, 1},        {"apply", "Paralysis", 4},
        {"apply", "Charm", 2},                 {"atCell", "Heal Critical Wounds", 1}, {"cast", "Haste", 1},
        {"cast", "Cause Serious Wound", 2},    {"cast", "Cause Critical Wound", 1}, {"massHeal", nullptr, 3},
        {"apply", "Haemophilia", 3},           {"apply", "Charm", 1},           {"atCell", "Heal Critical Wounds", 4},
        {"bloodbath", "Mass Wound", 2},        {"bloodbath", "Mass Wound", 3},  {"cast", "Cause Critical Wound", 2},
        {"bloodbath", "Mass Wound", 4},        {"cast", "Cause Critical Wound", 3}, {"apply", "Haemophilia", 6},
        {"apply", "Charm", 1},                 {"massHeal", nullptr, 4},
    };
    const std::vector<ItemMagicEffectRow> table = itemMagicEffects();
    ASSERT_EQ(table.size(), 35u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        calls.clear();
        // Chances below 1 may take nobody; try until the row acts.
        bool acted = false;
        for (int attempt = 0; attempt < 200 && !acted; ++attempt) acted = table[i].effect(bard->character);
        ASSERT_TRUE(acted) << "row " << i;
        ASSERT_FALSE(calls.empty()) << "row " << i;
        const Call& c = calls.back();
        EXPECT_EQ(c.routine, rows[i].routine) << "row " << i;
        EXPECT_EQ(c.spell, rows[i].spell ? crc32OfString(rows[i].spell) : 0u) << "row " << i;
        EXPECT_EQ(c.level, rows[i].level) << "row " << i;
        if (c.routine == "apply" || (c.routine == "cast" && c.spell != crc32("Haste"))) { EXPECT_EQ(c.target, enemy->id); }
        if (c.routine == "atCell") { EXPECT_EQ(c.target, friendOne->id); }
        if (c.routine == "cast" && c.spell == crc32("Haste")) { EXPECT_NE(c.target, enemy->id); }
    }
}

TEST_F(InstrumentTest, RollWindowsAndMana) {
    const std::vector<ItemMagicEffectRow> table = itemMagicEffects();
    using V = std::vector<std::size_t>;
    // Below 100 nothing; at 100 with 3 mana the rows costing 3 of the first window.
    EXPECT_EQ(instrumentCandidates(table, 99, 100), V{});
    EXPECT_EQ(instrumentCandidates(table, 100, 2), V{});
    EXPECT_EQ(instrumentCandidates(table, 100, 3), (V{1, 2, 3, 4, 5, 6, 7, 8}));
    // The upper bound is exclusive: 200 leaves the first window and the stun and
    // sleep rows (150..200); with 6 mana the rows costing up to 6 that hold 200 stay.
    EXPECT_EQ(instrumentCandidates(table, 199, 4), (V{1, 2, 3, 4, 5, 6, 7, 8, 12, 13}));
    EXPECT_EQ(instrumentCandidates(table, 200, 6), (V{9, 10, 11, 17, 18}));
    // Very high rolls still find the open rows.
    EXPECT_EQ(instrumentCandidates(table, 100000, 100), (V{20, 24, 25, 30, 31, 32, 33, 34}));
}

TEST(InstrumentRoll, SkillAndConfusion) {
    // S = 0: the roll is the percentile + 25, or - 25 when confused.
    EXPECT_EQ(instrumentRoll(0, 0, 75, false), 100);
    EXPECT_EQ(instrumentRoll(0, 0, 75, true), 50);
    // S = 120: + 12 and a draw below 108.
    EXPECT_EQ(instrumentRoll(120, 50, 40, false), 50 + 40 + 12 + 25);
}

TEST_F(InstrumentTest, SkillTermFromGoodnessAndMusic) {
    // S = goodness x 5 - 100 + effective Music, at least 0. With Wisdom 10 and Will
    // Power 12 the effective Music is the skill + (35 + 42) / 2 = skill + 38.
    Character& c = *bard->character;
    c.inventory = Inventory();
    c.effects.clear();
    c.attributes[kWisdom] = 10;
    c.attributes[kWillPower] = 12;
    Item plain("Lute");
    Item good("Lute");
    ItemDescriptor d = good.descriptor;
    d.bonus = 4;
    good.setDescriptor(d);
    ASSERT_EQ(plain.goodness(), 0);
    ASSERT_EQ(good.goodness(), 4);
    struct Case {
        double music;
        const Item* instrument;
        std::int32_t s;
    };
    const Case cases[] = {
        {0, &plain, 0},     // 0 - 100 + 38 is below 0
        {400, &plain, 338}, // 0 - 100 + 438
        {400, &good, 358},  // 20 - 100 + 438
        {50, &good, 8},     // 20 - 100 + 88
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.music);
        c.skills[kSkillMusic] = k.music;
        EXPECT_EQ(c.skillValue(kSkillMusic), static_cast<std::int32_t>(k.music) + 38);
        EXPECT_EQ(instrumentSkillTerm(c, *k.instrument), k.s);
    }
}

TEST_F(InstrumentTest, WithoutManaOnlyTheFailureAndTheLostTurn) {
    Item lute("Lute");
    Character& c = *bard->character;
    c.manaFraction = 0;
    c.skills[kSkillMusic] = 1000;  // rolls high enough; mana is what is missing
    useItemMagicEffect(&c, &lute);
    EXPECT_TRUE(calls.empty());
    bool failure = false, lostTurn = false;
    for (const auto& e : battle().state.events) {
        if (auto* m = dynamic_cast<MessageBattleEvent*>(e.get()))
            failure = failure || m->shownText() == getStringTable().get(kInstrumentNoEffectText);
        if (auto* l = dynamic_cast<LoseAllMovesBattleEvent*>(e.get())) lostTurn = lostTurn || l->fighterId == bard->id;
    }
    EXPECT_TRUE(failure);
    EXPECT_TRUE(lostTurn);
    EXPECT_EQ(c.experience, 0);
}

TEST_F(InstrumentTest, AWorkingEffectCostsManaAndGivesExperience) {
    Item lute("Lute");
    Character& c = *bard->character;
    c.attributes[kIntelligence] = 40;
    c.changeMana(c.maxMana());
    ASSERT_GE(c.mana(), 30);
    c.skills[kSkillMusic] = 1000;
    useItemMagicEffect(&c, &lute);
    ASSERT_FALSE(calls.empty());
    EXPECT_GE(c.experience, 25);
    EXPECT_LT(c.mana(), c.maxMana() - 2);
}

TEST_F(InstrumentTest, OutsideBattleOnlyTheMessage) {
    Item lute("Lute");
    Character& c = *bard->character;
    c.skills[kSkillMusic] = 1000;
    battleRunning = false;
    useItemMagicEffect(&c, &lute);
    battleRunning = true;
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(battle().state.events.empty());
}

// ---- the routines ----------------------------------------------------------------------------

TEST_F(InstrumentTest, WoundedByTheStoredFraction) {
    // 65000 of 65535 may round to full hit points, but the friend is still wounded.
    EXPECT_TRUE(healRandomWoundedFriend(crc32("Heal Minor Wounds"), bard->character, 1));
    EXPECT_EQ(calls.back().target, friendOne->id);
    friendOne->character->hitPointFraction = 65535;
    calls.clear();
    EXPECT_FALSE(healRandomWoundedFriend(crc32("Heal Minor Wounds"), bard->character, 1));
    EXPECT_TRUE(calls.empty());
}

TEST_F(InstrumentTest, FirstSusceptibleEnemyStopsAtTheFirstLanding) {
    Fighter& second = fighter("Second foe", {9, 5});
    Fighter& third = fighter("Third foe", {10, 5});
    landsOn = {second.id, third.id};
    EXPECT_TRUE(hexFirstSusceptibleEnemy(crc32("Charm"), bard->character, 1, 1.0f));
    // In the battle's order: the first foe resists, the second is charmed, the
    // third is never tried.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].target, enemy->id);
    EXPECT_EQ(calls[1].target, second.id);
    landsOn = {-1};
    calls.clear();
    EXPECT_FALSE(hexFirstSusceptibleEnemy(crc32("Charm"), bard->character, 1, 1.0f));
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(InstrumentTest, NoVisibleEnemyNoSpell) {
    enemy->character->deadOrAbsent = 1;
    EXPECT_FALSE(hexRandomEnemy(crc32("Sleep"), bard->character, 1));
    EXPECT_FALSE(castOnRandomEnemy(crc32("Cause Minor Wound"), bard->character, 1));
    EXPECT_TRUE(calls.empty());
}

TEST_F(InstrumentTest, WithoutTheSpellServiceNothingIsClaimed) {
    battleSpellServices() = BattleSpellServices{};
    EXPECT_FALSE(hexRandomEnemy(crc32("Sleep"), bard->character, 1));
    EXPECT_FALSE(hasteVisibleFriends(bard->character, 1.0f));
    EXPECT_FALSE(castMassWound(bard->character, 1));
}

}  // namespace
