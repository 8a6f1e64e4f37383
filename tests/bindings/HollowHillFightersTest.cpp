// The fighter scripts of the Hollow Hill in a small battle: the lich's tremor and
// the cell it calls its help to, and the bog hag's webs, which a computer caster
// lays where its script points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
