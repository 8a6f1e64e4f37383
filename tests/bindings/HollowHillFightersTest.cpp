// The fighter scripts of the Hollow Hill in a small battle: the lich's tremor, the
// cell it calls its help to, the fallen it raises and what it hurls at an enemy it
// cannot walk to, and the bog hag's webs, which a computer caster lays where its
// script points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleEvents.h"
#include "battle/BattleGridIds.h"
#include "battle/FighterAITestSupport.h"
#include "core/Crc32.h"
#include "rpg/CreatureType.h"
#include "script/ScriptEnvironment.h"
#include "spells/BattleSpells.h"

namespace {

using drav::IntVector2;

class HollowHillFighters : public aitest::AiBattle {
protected:
    void SetUp() override {
        AiBattle::SetUp();
        hero = &member(0, "Hero", {10, 10});
        hero->turn.movesLeft = 5;
        drav::installFighterAi();
        drav::CreatureDatabase::instance();
    }

    drav::Fighter& spawn(std::int32_t type, IntVector2 cell) {
        const std::string id = eval("bhSpawnFighter(" + std::to_string(type) + ", 2, IntVector2.new(" +
                                    std::to_string(cell.x) + ", " + std::to_string(cell.y) + "))");
        drav::Fighter* f = battle().findFighter(std::atoi(id.c_str()));
        EXPECT_NE(f, nullptr) << id;
        return *f;
    }

    // The texts of the queued messages, oldest first.
    std::vector<std::string> queuedMessages() {
        std::vector<std::string> texts;
        for (const auto& e : battle().state.events)
            if (const auto* m = dynamic_cast<const drav::MessageBattleEvent*>(e.get()); m && !m->text.empty())
                texts.push_back(m->text);
        return texts;
    }
    static bool anyContains(const std::vector<std::string>& texts, const std::string& part) {
        for (const std::string& t : texts)
            if (t.find(part) != std::string::npos) return true;
        return false;
    }

    drav::Fighter* hero = nullptr;
};

TEST_F(HollowHillFighters, TheLichsTremorQueuesItsEventsAgainstAnEnemy) {
    drav::Fighter& lich = spawn(193, {13, 10});
    ASSERT_TRUE(lich.script);
    EXPECT_EQ(lich.script->path(), "Scripts/Creatures/Summoner.lua");
    const std::size_t before = battle().state.events.size();
    const std::int64_t hp = hero->character->hitPoints();
    EXPECT_TRUE(lich.script->call<bool>("tremor", lich.id));
    // Message, sound, the lich's gesture, the falling stones and the death check.
    EXPECT_GE(battle().state.events.size(), before + 7);
    EXPECT_EQ(hero->character->hitPoints(), hp);  // nothing has happened yet
    // The hall shakes at the start of the lich's second turn, then every third one.
    std::vector<bool> shook;
    for (int turn = 1; turn <= 5; ++turn) {
        const std::size_t queued = battle().state.events.size();
        lich.script->call("onStartTurn", lich.id);
        shook.push_back(battle().state.events.size() > queued);
    }
    EXPECT_EQ(shook, (std::vector<bool>{false, true, false, false, true}));
}

TEST_F(HollowHillFighters, TheTremorLetsFireThroughTheFloorBesideItsVictim) {
    drav::Fighter& lich = spawn(193, {13, 10});
    ASSERT_TRUE(lich.script->call<bool>("tremor", lich.id));
    int fires = 0;
    for (std::int32_t y = 9; y <= 11; ++y)
        for (std::int32_t x = 9; x <= 11; ++x)
            if (battle().field.fieldEffectOfKind({x, y}, drav::gridid::kFireKind)) ++fires;
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(battle().field.fieldEffectOfKind(hero->cell(), drav::gridid::kFireKind)) << "not under the victim";
}

TEST_F(HollowHillFighters, TheLichRaisesTheFallenOnlyWhileThereAreCorpses) {
    drav::Fighter& lich = spawn(193, {13, 10});
    const std::size_t fighters = battle().fighters.size();
    EXPECT_FALSE(lich.script->call<bool>("raiseDead", lich.id)) << "no one has fallen yet";
    EXPECT_EQ(battle().fighters.size(), fighters);

    battle().field.corpses.push_back({{5, 5}, 17});
    const std::size_t queued = battle().state.events.size();
    lich.script->call("tick", lich.id);  // raising comes before any spell
    ASSERT_EQ(battle().fighters.size(), fighters + 1);
    const drav::Fighter* risen = nullptr;
    for (const auto& [id, f] : battle().fighters)
        if (id != lich.id && id != hero->id) risen = f.get();
    ASSERT_NE(risen, nullptr);
    EXPECT_TRUE(risen->character->name == "Skeleton" || risen->character->name == "Ghoul") << risen->character->name;
    EXPECT_LE(std::abs(risen->cell().x - lich.cell().x), 1);
    EXPECT_LE(std::abs(risen->cell().y - lich.cell().y), 1);
    EXPECT_TRUE(risen->isHostileTo(*hero));
    ASSERT_GT(battle().state.events.size(), queued);
    const auto* last = dynamic_cast<const drav::LoseAllMovesBattleEvent*>(battle().state.events.back().get());
    ASSERT_NE(last, nullptr) << "the raising takes the lich's turn";
    EXPECT_EQ(last->fighterId, lich.id);
    EXPECT_TRUE(anyContains(queuedMessages(), "rises from the bones"));

    // One corpse, one risen: the next turn it does something else.
    EXPECT_FALSE(lich.script->call<bool>("raiseDead", lich.id));
    EXPECT_EQ(battle().fighters.size(), fighters + 1);
}

TEST_F(HollowHillFighters, AnEnemyHemmedInByRockGetsSomethingHurledAtIt) {
    drav::Fighter& lich = spawn(193, {14, 10});
    lich.character->manaFraction = 0;  // no spell gets in the way
    EXPECT_FALSE(lich.script->call<bool>("hurlTurn", lich.id)) << "the hero can be walked to";
    EXPECT_EQ(lich.script->call<std::int32_t>("nearestFoe", lich.id), hero->id);

    setBlocks({{9, 9}, {10, 9}, {11, 9}, {9, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}, gridtest::kRock);
    const std::int64_t hp = hero->character->hitPoints();
    lich.script->call("tick", lich.id);
    EXPECT_TRUE(anyContains(queuedMessages(), "hurls"));
    EXPECT_EQ(hero->character->hitPoints(), hp) << "nothing has landed yet";
    for (int frame = 0; frame < 400 && !battle().state.idle(); ++frame) battle().state.runEvents(0.05f);
    ASSERT_TRUE(battle().state.idle());
    EXPECT_LT(hero->character->hitPoints(), hp);
    EXPECT_EQ(lich.turn.movesLeft, 0);
}

TEST_F(HollowHillFighters, ASummonLandsOnAFreeCellBesideTheCaster) {
    drav::Fighter& lich = spawn(193, {13, 10});
    const auto cell = lich.script->call<IntVector2>("getSpellTargetPoint", lich.id, std::string("Summon Undead"));
    EXPECT_LE(std::abs(cell.x - lich.cell().x), 1);
    EXPECT_LE(std::abs(cell.y - lich.cell().y), 1);
    EXPECT_FALSE(cell == lich.cell());
    EXPECT_TRUE(battle().isCellFree(cell, true));
}

TEST_F(HollowHillFighters, AComputerCastersWebLandsWhereItsScriptPoints) {
    drav::Fighter& hag = spawn(34, {14, 10});
    ASSERT_TRUE(hag.script);
    EXPECT_EQ(hag.script->path(), "Scripts/Creatures/Hag.lua");
    hag.aiControlled = 1;
    // Without a chosen target the hag's script points at her own cell; the great web
    // covers the nine cells around it (each with a chance of three in four).
    drav::castBattleSpell(&hag, drav::crc32("Create Great Web"), nullptr, 1);
    int webs = 0;
    for (std::int32_t y = 9; y <= 11; ++y)
        for (std::int32_t x = 13; x <= 15; ++x)
            if (battle().field.fieldEffectOfKind({x, y}, drav::gridid::kWebKind)) ++webs;
    EXPECT_GT(webs, 0);
}

}  // namespace
