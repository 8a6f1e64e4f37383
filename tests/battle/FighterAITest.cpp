// The engine side of the fighter AI: target choice through the script, the memory
// of enemy cells and its sharing between friends, the choice of quick-combat
// scripts, scripts that fail or never end, and whole battles played by the sample
// world's scripts.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <unordered_set>

#include "FighterAITestSupport.h"
#include "battle/BattleEvents.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "rpg/CreatureType.h"
#include "rpg/NpcDatabase.h"
#include "script/ScriptEnvironment.h"

namespace {

using drav::IntVector2;

constexpr const char* kChooser = "Scripts/Tests/Chooser.lua";
constexpr const char* kRunaway = "Scripts/Tests/Runaway.lua";
constexpr const char* kFailing = "Scripts/Tests/Failing.lua";
constexpr const char* kFailsAfterSpending = "Scripts/Tests/FailsAfterSpending.lua";
constexpr const char* kBroken = "Scripts/Tests/Broken.lua";

class FighterAi : public aitest::AiBattle {
protected:
    std::map<std::string, std::string> scripts() const override {
        return {
            // Attractiveness from a table the test fills: values[candidate id].
            {kChooser, "values = {}\ninitialized = 0\n"
                       "function onInitialized(id) initialized = id end\n"
                       "function getTargetAttractiveness(id, other) return values[other] or 0 end\n"},
            {kRunaway, "function tick(id) while true do end end\n"
                       "function getTargetAttractiveness(id, other) while true do end end\n"},
            {kFailing, "function tick(id) error('no idea what to do') end\n"},
            {kFailsAfterSpending, "function tick(id) bhDecreaseMoves(id, 1) error('spent one, then lost') end\n"},
            {kBroken, "function tick(id) return end end end\n"},
        };
    }
    void look() {
        for (const auto& [id, f] : battle().fighters) f->vision->update(battle());
    }
    struct OwnerAndSighting {
        drav::Fighter& owner;
        IntVector2 seen;
    };
    // An owner at (10, 10) and a friend beside it that remembers an enemy at (25, 10)
    // from round 7, a cell the owner cannot see behind a wall.
    OwnerAndSighting ownerWithAFriendsSighting() {
        drav::Fighter& owner = fighter("Owner", {10, 10});
        drav::Fighter& friendly = fighter("Friend", {12, 10});
        setBlocks({{20, 9}, {20, 10}, {20, 11}}, gridtest::kWall);
        look();
        owner.ai.ownerId = owner.id;
        const IntVector2 seen{25, 10};
        friendly.ai.rememberedEnemyCells.insert(seen);
        friendly.ai.rememberedAt[seen] = 7;
        return {owner, seen};
    }
    void setValue(drav::Fighter& chooser, const drav::Fighter& candidate, double value) {
        chooser.script->environment().get<drav::lua::Table>("values").set(candidate.id, value);
    }
    // Raw skill adjusted until the effective value is the one wanted.
    static void setSkill(drav::Character& c, int skill, int value) {
        c.skills[std::size_t(skill)] = value;
        c.skills[std::size_t(skill)] += value - c.skillValue(skill);
        ASSERT_EQ(c.skillValue(skill), value);
    }
};

TEST_F(FighterAi, TheTargetIsTheFirstStrictlyMostAttractiveVisibleEnemy) {
    drav::Fighter& hunter = fighter("Hunter", {10, 10});
    drav::Fighter& a = member(0, "Anna", {12, 10});
    drav::Fighter& b = member(1, "Bert", {10, 13});
    drav::Fighter& c = member(2, "Cleo", {14, 14});
    look();
    hunter.initScript(kChooser);
    ASSERT_TRUE(hunter.script);
    EXPECT_EQ(hunter.script->get("initialized").as<std::int32_t>(), hunter.id);

    struct Case {
        double a, b, c;
        const drav::Fighter* winner;
    };
    const Case cases[] = {
        {0.0, -1.0, 0.0, nullptr},  // nothing above 0: no target
        {1.0, 3.0, 2.0, &b},
        {2.0, 2.0, 1.0, &a},  // a tie goes to the earlier fighter
        {0.5, 0.0, 0.7, &c},
    };
    battle().round = 3;
    for (const Case& k : cases) {
        setValue(hunter, a, k.a);
        setValue(hunter, b, k.b);
        setValue(hunter, c, k.c);
        hunter.ai.rememberedEnemyCells.clear();
        hunter.ai.rememberedAt.clear();
        hunter.chooseTarget();
        EXPECT_EQ(hunter.ai.targetId, k.winner ? k.winner->id : 0) << k.a << " " << k.b << " " << k.c;
        EXPECT_EQ(hunter.ai.targetChosenAt, 3);
        if (k.winner) {
            EXPECT_TRUE(hunter.ai.rememberedEnemyCells.count(k.winner->cell()));
            EXPECT_TRUE(hunter.ai.targetPosition() == k.winner->cell());
        } else {
            // No target and nothing remembered: the fighter's own cell.
            EXPECT_TRUE(hunter.ai.targetPosition() == hunter.cell());
        }
    }
}

TEST_F(FighterAi, WithoutATargetTheNewestSightingIsTheGuess) {
    drav::Fighter& f = fighter("Hunter", {10, 10});
    f.ai.ownerId = f.id;
    EXPECT_FALSE(f.ai.guessEnemyPosition().has_value());
    battle().round = 2;
    f.ai.rememberEnemyAt({20, 20});
    battle().round = 5;
    f.ai.rememberEnemyAt({30, 5});
    battle().round = 4;
    f.ai.rememberEnemyAt({3, 3});
    EXPECT_TRUE(f.ai.guessEnemyPosition() == IntVector2(30, 5));
    EXPECT_TRUE(f.ai.targetPosition() == IntVector2(30, 5));
    f.ai.targetId = 999;  // gone from the battle
    EXPECT_TRUE(f.ai.targetPosition() == IntVector2(30, 5));
}

TEST_F(FighterAi, FriendsShareASightingUnlessTheOwnerCheckedItLately) {
    auto [owner, seen] = ownerWithAFriendsSighting();

    struct Case {
        int checkedRoundsAgo;  // -1: never
        bool adopted;
    };
    for (const Case k : {Case{5, false}, Case{6, true}, Case{-1, true}}) {
        battle().round = 20;
        owner.ai.rememberedEnemyCells.clear();
        owner.ai.rememberedAt.clear();
        owner.ai.checkedAt.clear();
        if (k.checkedRoundsAgo >= 0) owner.ai.checkedAt[seen] = 20 - k.checkedRoundsAgo;
        owner.ai.update();
        EXPECT_EQ(owner.ai.rememberedEnemyCells.count(seen) == 1, k.adopted) << k.checkedRoundsAgo;
        if (k.adopted) {
            EXPECT_EQ(owner.ai.rememberedAt[seen], 7);  // the friend's stamp
        }
    }

    // A remembered cell next to the owner is looked at and forgotten.
    owner.ai.rememberEnemyAt({11, 11});
    owner.ai.update();
    EXPECT_FALSE(owner.ai.rememberedEnemyCells.count(IntVector2(11, 11)));
    EXPECT_EQ(owner.ai.checkedAt[IntVector2(11, 11)], 20);
}

// A friend remembering several cells the owner may take gives one a turn: the first
// in the friend's own memory's order, or the only one the owner has not checked lately.
TEST_F(FighterAi, OfSeveralSightingsTheFirstInTheFriendsOrderIsTaken) {
    auto [owner, first] = ownerWithAFriendsSighting();
    drav::Fighter& friendly = *battle().findFighter(owner.id + 1);
    for (const IntVector2 c : {IntVector2{30, 10}, {40, 10}, {25, 9}, {33, 11}, {45, 10}}) {
        friendly.ai.rememberedEnemyCells.insert(c);
        friendly.ai.rememberedAt[c] = 8;
    }
    std::vector<IntVector2> order(friendly.ai.rememberedEnemyCells.begin(), friendly.ai.rememberedEnemyCells.end());
    for (const IntVector2 c : order) ASSERT_LT(owner.vision->displayLevel(battle(), c), 2) << "hidden behind the wall";
    battle().round = 20;
    // Cells checked lately, and the cells taken in return.
    auto takes = [&](std::size_t checkedFromTheFront) {
        owner.ai.rememberedEnemyCells.clear();
        owner.ai.rememberedAt.clear();
        owner.ai.checkedAt.clear();
        for (std::size_t i = 0; i < checkedFromTheFront; ++i) owner.ai.checkedAt[order[i]] = 19;
        owner.ai.update();
        return std::vector<IntVector2>(owner.ai.rememberedEnemyCells.begin(), owner.ai.rememberedEnemyCells.end());
    };
    EXPECT_EQ(takes(0), std::vector<IntVector2>{order[0]});
    EXPECT_EQ(takes(2), std::vector<IntVector2>{order[2]});
    EXPECT_EQ(takes(order.size() - 1), std::vector<IntVector2>{order.back()});  // the only one left
    EXPECT_TRUE(takes(order.size()).empty());
    (void)first;
}

TEST_F(FighterAi, ACellForgottenOnTheSpotIsTakenFromAFriendOnceTheCheckIsOld) {
    auto [owner, seen] = ownerWithAFriendsSighting();

    // The owner stands next to the cell it remembers, and forgets it.
    battle().round = 20;
    owner.ai.rememberEnemyAt(seen);
    owner.x = 24;
    owner.ai.update();
    ASSERT_FALSE(owner.ai.rememberedEnemyCells.count(seen));
    ASSERT_EQ(owner.ai.checkedAt[seen], 20);

    // Back at its place: the friend's sighting is worth nothing for five rounds, then
    // it is taken with the friend's stamp.
    owner.x = 10;
    battle().round = 25;
    owner.ai.update();
    EXPECT_FALSE(owner.ai.rememberedEnemyCells.count(seen));
    battle().round = 26;
    owner.ai.update();
    EXPECT_TRUE(owner.ai.rememberedEnemyCells.count(seen));
    EXPECT_EQ(owner.ai.rememberedAt[seen], 7);
}

// The remembered cells keep a bit per field cell beside the hash set: after any mix
// of changes both tell the same, and the set is walked in the order a plain hash set
// given the same changes is walked in.
TEST(SightingSet, BitsAndOrderFollowEveryChange) {
    drav::SightingSet set;
    std::unordered_set<IntVector2, drav::IntVector2Hash> plain;
    auto same = [&](const char* step) {
        for (std::int32_t y = -2; y < 56; ++y)
            for (std::int32_t x = -2; x < 56; ++x) ASSERT_EQ(set.count({x, y}), plain.count({x, y})) << step << " " << x << "," << y;
        ASSERT_TRUE(std::equal(set.begin(), set.end(), plain.begin(), plain.end())) << step;
        std::size_t bits = 0;
        for (const std::uint64_t w : set.fieldBits()) bits += std::size_t(std::popcount(w));
        EXPECT_EQ(bits + set.offFieldCount(), plain.size()) << step;
        // Every set bit lies in the words the set names.
        for (std::size_t w = 0; w < drav::SightingSet::kWords; ++w) {
            if (set.fieldBits()[w] != 0) {
                ASSERT_TRUE(w >= set.wordsBegin() && w < set.wordsEnd()) << step << " word " << w;
            }
        }
    };
    for (std::int32_t i = 0; i < 200; ++i) {
        const IntVector2 c{(i * 7) % 58 - 2, (i * 13) % 57 - 1};
        set.insert(c);
        plain.insert(c);
    }
    same("inserted");
    for (std::int32_t i = 0; i < 200; i += 3) {
        const IntVector2 c{(i * 7) % 58 - 2, (i * 13) % 57 - 1};
        EXPECT_EQ(set.erase(c), plain.erase(c));
    }
    EXPECT_EQ(set.erase(IntVector2{60, 60}), 0u);
    same("erased by cell");
    for (auto it = set.begin(); it != set.end();) it = (it->x + it->y) % 2 == 0 ? set.erase(it) : std::next(it);
    for (auto it = plain.begin(); it != plain.end();) it = (it->x + it->y) % 2 == 0 ? plain.erase(it) : std::next(it);
    same("erased while walking");
    set.clear();
    plain.clear();
    same("cleared");
    set.insert({53, 53});
    plain.insert({53, 53});
    same("after clearing");
    set.insert({0, 0});
    plain.insert({0, 0});
    same("at both ends of the field");
}

TEST_F(FighterAi, ASightingInPlainViewIsSharedOnlyWhileSomeoneStandsThere) {
    drav::Fighter& owner = fighter("Owner", {10, 10});
    drav::Fighter& friendly = fighter("Friend", {12, 10});
    drav::Fighter& enemy = member(0, "Anna", {30, 30});
    look();
    owner.ai.ownerId = owner.id;
    const IntVector2 seen{16, 10};  // in the owner's plain view
    friendly.ai.rememberedEnemyCells.insert(seen);
    friendly.ai.rememberedAt[seen] = 4;
    battle().round = 9;
    // Each turn the owner starts afresh: whether it took the friend's sighting.
    auto adopts = [&] {
        owner.ai.rememberedEnemyCells.clear();
        owner.ai.rememberedAt.clear();
        owner.ai.checkedAt.clear();
        owner.ai.update();
        return owner.ai.rememberedEnemyCells.count(seen) == 1;
    };
    EXPECT_FALSE(adopts()) << "an empty cell the owner sees for itself";
    enemy.x = seen.x;
    enemy.y = seen.y;
    EXPECT_TRUE(adopts()) << "the enemy stepped onto it";
    EXPECT_EQ(owner.ai.rememberedAt[seen], 4);
    enemy.character->deadOrAbsent = 1;
    EXPECT_FALSE(adopts()) << "the enemy died there";
    drav::Fighter& summoned = fighter("Imp", seen, drav::kSideParty);
    EXPECT_TRUE(adopts()) << "a creature was summoned onto it";
    summoned.x = 40;
    EXPECT_FALSE(adopts()) << "the creature walked away";
}

TEST_F(FighterAi, QuickCombatGivesCastersTheSpellCastersScript) {
    struct Case {
        int magic, prayer;
        const char* script;
    };
    const Case cases[] = {
        {140, 140, drav::kQuickCombatFighterScript},
        {141, 0, drav::kQuickCombatSpellCasterScript},
        {0, 141, drav::kQuickCombatSpellCasterScript},
    };
    int slot = 0;
    for (const Case& k : cases) {
        drav::Fighter& f = member(slot, "Member", {5 + slot * 2, 5});
        ++slot;
        setSkill(*f.character, 29, k.magic);
        setSkill(*f.character, 30, k.prayer);
        f.chooseQuickCombatScript();
        ASSERT_TRUE(f.script);
        EXPECT_EQ(f.script->path(), k.script);
        // A fighter that has a script keeps it.
        f.chooseQuickCombatScript();
        EXPECT_EQ(f.script->path(), k.script);
    }
}

TEST_F(FighterAi, AScriptThatFailsToLoadIsReportedAndLeavesNoScript) {
    drav::Fighter& f = fighter("Broken", {10, 10});
    testing::internal::CaptureStderr();
    f.initScript(kBroken);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(f.script);
    EXPECT_NE(err.find(kBroken), std::string::npos) << err;
    f.initScript(kChooser);
    ASSERT_TRUE(f.script);
    f.initScript("");
    EXPECT_FALSE(f.script);
}

TEST_F(FighterAi, ARunawayOrFailingHookIsStoppedReportedAndTheTurnPassed) {
    const std::int64_t savedLimit = drav::lua::instructionLimit();
    drav::lua::setInstructionLimit(200000);
    member(0, "Hero", {10, 10});
    drav::Fighter& runaway = fighter("Runaway", {14, 10});
    drav::Fighter& failing = fighter("Failing", {14, 12});
    runaway.initScript(kRunaway);
    failing.initScript(kFailing);
    // Nobody waits for the player; the scriptless hero only waits.
    battle().quickCombat = true;
    decideWith([](drav::Fighter& f) { f.turn.movesLeft = 0; });
    startTurnOrder();

    testing::internal::CaptureStderr();
    // Each gets its turn; the battle goes on past both.
    for (int frame = 0; frame < 2000 && battle().round < 3; ++frame) battle().update(0.05f);
    const std::string err = testing::internal::GetCapturedStderr();
    drav::lua::setInstructionLimit(savedLimit);

    EXPECT_GE(battle().round, 3);
    EXPECT_NE(err.find(kRunaway), std::string::npos) << err;
    EXPECT_NE(err.find(drav::lua::kRunawayMessage), std::string::npos) << err;
    EXPECT_NE(err.find(kFailing), std::string::npos) << err;
    EXPECT_NE(err.find("no idea what to do"), std::string::npos) << err;
    EXPECT_TRUE(runaway.inBattle());
    EXPECT_TRUE(failing.inBattle());
}

TEST_F(FighterAi, AHookThatSpendsAMoveAndThenFailsIsNotAskedAgainInTheSameTurn) {
    member(0, "Hero", {10, 10});
    drav::Fighter& f = fighter("Spender", {14, 12});
    f.initScript(kFailsAfterSpending);
    battle().quickCombat = true;
    decideWith([](drav::Fighter& x) { x.turn.movesLeft = 0; });
    startTurnOrder();

    testing::internal::CaptureStderr();
    // Play until the spender's first turn is over.
    bool hadTurn = false;
    for (int frame = 0; frame < 2000; ++frame) {
        battle().update(0.05f);
        if (battle().activeFighter == &f) hadTurn = true;
        else if (hadTurn) break;
    }
    const std::string err = testing::internal::GetCapturedStderr();

    // One failure in its turn, not one per move it had.
    EXPECT_TRUE(hadTurn);
    std::size_t failures = 0;
    for (std::size_t at = err.find("spent one"); at != std::string::npos; at = err.find("spent one", at + 1)) ++failures;
    EXPECT_EQ(failures, 1u) << err;
    EXPECT_TRUE(f.inBattle());
}

TEST_F(FighterAi, EverySampleFighterScriptLoadsWithItsHooks) {
    const char* paths[] = {drav::kQuickCombatFighterScript, drav::kQuickCombatSpellCasterScript,
                           drav::kMercenaryScript,          "Scripts/Creatures/Brute.lua",
                           "Scripts/Creatures/Archer.lua",  "Scripts/Creatures/Caster.lua",
                           "Scripts/Creatures/Coward.lua",  "Scripts/Creatures/Breather.lua",
                           "Scripts/Creatures/Vermin.lua"};
    drav::Fighter& f = fighter("Scripted", {10, 10});
    for (const char* path : paths) {
        testing::internal::CaptureStderr();
        f.initScript(path);
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(f.script) << path << ": " << err;
        EXPECT_TRUE(f.script->hasFunction("tick")) << path;
        EXPECT_TRUE(f.script->hasFunction("getTargetAttractiveness")) << path;
    }
}

// Only creatures with words shout them: a badly hurt kobold begs for mercy, a badly
// hurt giant rat says nothing.
TEST_F(FighterAi, HurtKoboldsBegForMercyAndHurtRatsSayNothing) {
    drav::installFighterAi();
    drav::CreatureDatabase::instance();
    const struct {
        std::int32_t type;
        bool speaks;
    } rows[] = {{14, true}, {18, false}};
    for (const auto& row : rows) {
        const drav::CreatureType& type = drav::creatureTypes[std::size_t(row.type)];
        drav::Fighter& f = fighter(type.name, {20, 10 + row.type});
        *f.character = drav::getNpcDatabase().createNpc(type.entityId);
        f.character->name = type.name;
        f.creatureType = row.type;
        f.initScript(type.script);
        ASSERT_TRUE(f.script) << type.script;
        f.character->hitPointFraction = 65535 / 4;
        battle().state.events.clear();
        // The blow, then the creature's turn: a coward begs on its turn, once it knows
        // the blow left it alive.
        if (f.script->hasFunction("onDamaged")) f.script->call("onDamaged", f.id, 3);
        f.turn.movesLeft = 10;
        f.script->call("tick", f.id);
        bool shouted = false;
        for (const auto& e : battle().state.events)
            if (auto* m = dynamic_cast<drav::MessageBattleEvent*>(e.get()))
                shouted = shouted || m->shownText().find(" shouts: ") != std::string::npos;
        EXPECT_EQ(shouted, row.speaks) << type.name;
    }
}

// A seeded battle of the sample world's creatures against a party in quick combat,
// every fighter played by its script, runs to its end.
TEST_F(FighterAi, QuickCombatFinishesABattleOfTheSampleWorldsCreatures) {
    drav::installFighterAi();
    drav::CreatureDatabase::instance();
    drav::NpcDatabase& npcs = drav::getNpcDatabase();
    const char* partyKinds[] = {"Bandit", "Orc Warrior", "Brigand Leader"};
    for (int slot = 0; slot < 3; ++slot) {
        drav::getParty().members->characters[std::size_t(slot)] = npcs.createNpc(drav::crc32(partyKinds[slot]));
        member(slot, partyKinds[slot], {20 + slot * 2, 30});
    }
    const std::int32_t creatureKinds[] = {10, 11, 14, 58, 28};  // brute, archer, coward, breather, caster
    for (int k = 0; k < 5; ++k) {
        const drav::CreatureType& type = drav::creatureTypes[std::size_t(creatureKinds[k])];
        ASSERT_FALSE(type.script.empty()) << creatureKinds[k];
        drav::Fighter& f = fighter(type.name, {18 + k * 3, 18});
        *f.character = npcs.createNpc(type.entityId);
        f.character->name = type.name;
        f.creatureType = creatureKinds[k];
        f.initScript(type.script);
        ASSERT_TRUE(f.script) << type.script;
        f.ai.rememberEnemyAt({26, 27});
    }
    battle().quickCombat = true;
    startTurnOrder();
    testing::internal::CaptureStderr();
    const int frames = runUntilOver(400000);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(frames, -1) << "round " << battle().round;
    EXPECT_TRUE(drav::battleOutcome.partyDefeated || drav::battleOutcome.enemiesBeaten);
    // The sample scripts play without a single script error.
    EXPECT_EQ(err.find("failed in"), std::string::npos) << err;
}

}  // namespace
