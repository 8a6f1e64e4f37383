// A won fight sends away only the group that ran from it. The battle puts the runners
// back into their group beside the party, and the level's script sends that group off
// for good; a group that did not fight stays where it stands, however close, and the
// vale's bandits count as beaten only when the party fought them. Played through the
// sample world's own level scripts: steps on the vale meet the groups (a placed group
// beside the road, or one the vale makes at random), and real battles end them. One
// test gives the vale's script a step hook of its own besides, as any level may have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleStart.h"
#include "battle/Fighter.h"
#include "core/Datapack.h"
#include "core/MessageLog.h"
#include "core/PackWriter.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "world/EnemyGroups.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "world/WorldEvent.h"
#include "support/TempDir.h"
#include "SampleWorldGameFixture.h"

namespace {

using drav::IntVector2;

constexpr std::int32_t kVale = 0, kCellars = 39;
constexpr std::int32_t kErrand = 200, kBanditsBeaten = 202;
constexpr std::int64_t kBanditsExperience = 1100;
constexpr const char* kGoneForGood = "gone for good";

class RoutedGroupsTest : public worldtest::SampleWorldGameTest {
protected:
    void TearDown() override {
        drav::endBattle();
        drav::WorldEventQueue::instance().clear();
        SampleWorldGameTest::TearDown();
    }

    static void goTo(std::int32_t levelId, IntVector2 cell) {
        drav::changeLevel(levelId, false);
        drav::partyCell = cell;
        ASSERT_EQ(drav::currentLevelId, levelId);
    }

    static drav::CreatureGroup* groupAt(IntVector2 cell) {
        for (drav::CreatureGroup& g : level().data.groups)
            if (g.used() && g.cell() == cell) return &g;
        return nullptr;
    }

    // Steps from one cell to the next until the step meets a group: one the level made
    // at random, or a group of the level standing beside the party. The prompt's
    // group, as "fight" would take it.
    static drav::CreatureGroup* meetOnStep(IntVector2 from, IntVector2 to, bool atRandom) {
        for (unsigned seed = 1; seed <= 20000; ++seed) {
            std::srand(seed);
            drav::WorldEventQueue::instance().clear();
            drav::getParty().setPartyPosition(from);
            drav::onPartyStep(to.x, to.y);
            if (drav::partyCell != to) return nullptr;
            for (const drav::WorldEvent& e : drav::WorldEventQueue::instance()) {
                if (e.kind != drav::kWorldEventEncounter) continue;
                if ((e.encounterGroup.slot == drav::kEncounterGroupSlot) != atRandom) break;
                drav::CreatureGroup* met = drav::resolveWorldGroup(e.encounterGroup);
                drav::WorldEventQueue::instance().clear();
                return met;
            }
        }
        return nullptr;
    }

    // A battle against the group: the first `ran` enemies run off the field, the others
    // die; or the party loses and they all stay.
    static void fight(drav::CreatureGroup& group, int ran, bool won) {
        drav::Battle& b = drav::startBattle(group, false, 0, drav::approachDirection(drav::partyCell, group.cell()));
        int enemy = 0;
        for (const auto& [id, f] : b.fighters) {
            if (!f || f->side != drav::kSideEnemy || !f->character || !won) continue;
            f->character->deadOrAbsent = 1;
            if (enemy++ < ran) f->flags |= drav::FighterFlag::Fled;
        }
        drav::battleOutcome.enemiesBeaten = won;
        drav::battleOutcome.partyDefeated = !won;
        drav::endBattle();
    }

    static bool told(const char* words) {
        for (const auto& m : drav::MessageLog::instance().messages())
            if (m.text.find(words) != std::string::npos) return true;
        return false;
    }

    // The vale's own script with a step hook of a level's own added to it: after the
    // vale's, it runs the Lua text in the global "alsoOnStep". "testRun" runs Lua text
    // in the vale's script, as another hook or script of the level would.
    void useValeWithATestHook() {
        auto pack = drav::gamePack();
        std::string vale = pack->readText("Scripts/Levels/Overland.lua");
        const std::string install = "base.install(_ENV)";
        const std::size_t at = vale.rfind(install);
        ASSERT_NE(at, std::string::npos);
        vale.insert(at,
                    "local valeStep = onPartySteppedTo\n"
                    "function onPartySteppedTo(cell)\n"
                    "    valeStep(cell)\n"
                    "    if alsoOnStep then\n"
                    "        load('local cell = ... ' .. alsoOnStep, '=alsoOnStep', 't', _ENV)(cell)\n"
                    "    end\n"
                    "end\n"
                    "function testRun(code) return load(code, '=testRun', 't', _ENV)() end\n");
        drav::PackWriter writer;
        writer.add("Scripts/Levels/Overland.lua", vale);
        const std::string path = overlay_.file("vale.dat");
        writer.writeTo(path);
        std::vector<std::string> paths = drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/");
        paths.push_back(path);
        drav::setGamePack(std::make_shared<drav::Datapack>(paths));
    }

    template <class R = std::int32_t>
    static R run(const std::string& code) {
        return level().script->call<R>("testRun", code);
    }

    static drav::CreatureGroup* groupById(std::int32_t id) {
        for (drav::CreatureGroup& g : level().data.groups)
            if (g.used() && g.id == static_cast<std::uint32_t>(id)) return &g;
        return nullptr;
    }

    drav::test::TempDir overlay_;
};

// On the vale's south road a step onto (20, 20) passes the two green slimes at
// (21, 20): a fight with whatever the road sends at random leaves them where they lie.
TEST_F(RoutedGroupsTest, AWonFightSendsAwayOnlyTheGroupThatRanFromIt) {
    const IntVector2 from{20, 19}, road{20, 20}, slimes{21, 20};
    const struct {
        const char* what;
        bool atRandom;
        int ran;  // how many of the met group ran
        bool won;
        bool slimesStay, gone;
    } cases[] = {
        {"a random encounter beaten to the last", true, 0, true, true, false},
        {"a random encounter whose last ones ran", true, 1, true, true, false},
        {"a random encounter that all ran", true, 99, true, true, false},
        {"a random encounter the party lost to", true, 0, false, true, false},
        {"the slimes beaten to the last", false, 0, true, false, false},
        {"the slimes' last one ran", false, 1, true, false, true},
        {"both slimes ran unhurt", false, 99, true, false, true},
        {"the slimes won", false, 0, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drav::startNewGame(true);
        drav::levelStateFileWritten.clear();
        goTo(kVale, from);
        ASSERT_NE(groupAt(slimes), nullptr);
        drav::CreatureGroup* met = meetOnStep(from, road, c.atRandom);
        ASSERT_NE(met, nullptr) << "no step met " << (c.atRandom ? "a random group" : "the slimes");
        EXPECT_EQ(met == groupAt(slimes), !c.atRandom);
        drav::MessageLog::instance().clear();
        fight(*met, c.ran, c.won);
        EXPECT_EQ(groupAt(slimes) != nullptr, c.slimesStay);
        EXPECT_EQ(told(kGoneForGood), c.gone);
    }
}

// Underground two hunting groups may stand beside the party at once; a fight with one
// leaves the other to come on by itself.
TEST_F(RoutedGroupsTest, AGroupBesideThePartyThatDidNotFightStays) {
    const IntVector2 party{31, 6}, rats{32, 6}, goblinsBeside{31, 7};
    const struct {
        const char* what;
        int ran;
        bool ratsStay, gone;
    } cases[] = {
        {"the rats beaten to the last", 0, false, false},
        {"the rats' last one ran", 1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drav::startNewGame(true);
        drav::levelStateFileWritten.clear();
        goTo(kCellars, party);
        drav::lua::gameScriptParty().setQuestData(kErrand, 1);
        drav::CreatureGroup* goblins = nullptr;
        for (drav::CreatureGroup& g : level().data.groups)
            if (g.used() && g.tag == 1) goblins = &g;
        ASSERT_NE(goblins, nullptr);
        goblins->x = goblinsBeside.x;
        goblins->y = goblinsBeside.y;
        drav::CreatureGroup* ratGroup = groupAt(rats);
        ASSERT_NE(ratGroup, nullptr);
        drav::MessageLog::instance().clear();
        fight(*ratGroup, c.ran, true);
        EXPECT_EQ(groupAt(rats) != nullptr, c.ratsStay);
        EXPECT_NE(groupAt(goblinsBeside), nullptr);
        EXPECT_EQ(drav::lua::gameScriptParty().questData(kErrand), 1) << "the goblins were never fought";
        EXPECT_EQ(told(kGoneForGood), c.gone);
    }
}

// The reeve's errand goes on from the bandits' camp only when the party fought the
// bandits: a fight with a group met at random beside the camp hands over no letter.
TEST_F(RoutedGroupsTest, OnlyBeatingTheBanditsHandsOverTheirLetter) {
    const IntVector2 from{28, 26}, besideCamp{29, 26}, camp{30, 26};
    const struct {
        const char* what;
        bool atRandom;
        int ran;
        bool won;
        bool beaten;
    } cases[] = {
        {"a random fight won beside the camp", true, 0, true, false},
        {"a random fight beside the camp whose last ones ran", true, 1, true, false},
        {"the bandits beaten to the last", false, 0, true, true},
        {"the bandits' last one ran", false, 1, true, true},
        {"all the bandits ran unhurt", false, 99, true, true},
        {"the bandits won", false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drav::startNewGame(true);
        drav::levelStateFileWritten.clear();
        goTo(kVale, from);
        drav::lua::gameScriptParty().setQuestData(kErrand, 3);
        ASSERT_NE(groupAt(camp), nullptr);
        drav::CreatureGroup* met = meetOnStep(from, besideCamp, c.atRandom);
        ASSERT_NE(met, nullptr);
        EXPECT_EQ(met == groupAt(camp), !c.atRandom);
        const std::int64_t before = drav::getParty().member(0).experience;
        fight(*met, c.ran, c.won);
        EXPECT_EQ(groupAt(camp) == nullptr, c.beaten);
        EXPECT_EQ(drav::lua::gameScriptParty().questData(kBanditsBeaten), c.beaten ? 1 : 0);
        EXPECT_EQ(drav::lua::gameScriptParty().questData(kErrand), c.beaten ? 4 : 3);
        EXPECT_EQ(drav::getParty().member(0).experience - before, c.beaten ? kBanditsExperience : 0);
        int letters = 0;
        for (const drav::Character& m : drav::getParty().members->characters)
            for (const drav::Item& item : m.inventory.backpack)
                letters += !item.empty() && std::string(item.name()) == "Bandits' letter";
        EXPECT_EQ(letters, c.beaten ? 1 : 0);
    }
}

// The watch holds each group against its own member list from before the fight. The
// vale's script here has a step hook of its own besides (an ambush, a battle forced,
// a group sent off), as any level may. The groups by name: the two slimes beside the
// south road, the bandits (tag 1), the wolf pack far west, and what the case adds.
TEST_F(RoutedGroupsTest, EachGroupIsJudgedByItsOwnMembers) {
    useValeWithATestHook();
    const IntVector2 road{20, 20}, camp{29, 26};
    const char* ambush = "ambush = levAddCreatureGroup(IntVector2.new(cell.x - 1, cell.y), {10}, 1, false) "
                         "levAddCreatureToCreatureGroup(ambush, 10) alsoOnStep = nil";
    const char* forceFar = "far = levAddCreatureGroup(IntVector2.new(8, 8), {12}, 1, false) "
                           "levAddCreatureToCreatureGroup(far, 12) levForceBattle(far) alsoOnStep = nil";
    const char* secondSlimes = "far = levAddCreatureGroup(IntVector2.new(8, 8), {29}, 1, false) "
                               "levAddCreatureToCreatureGroup(far, 29)";
    const char* sendWolvesOff = "levRemoveCreatureGroupByGroupId(wolves) alsoOnStep = nil";
    const struct {
        const char* what;
        IntVector2 to;         // the step, from the cell north of it
        const char* setUp;     // before the step
        const char* onStep;    // the level's own step hook, after the vale's
        bool atRandom;         // the step meets a random encounter, which the party evades
        const char* between;   // after the step, before the fight
        const char* fought;    // the group fought; "forced": the battle the step forced
        int ran;               // how many of it ran; the others fell
        std::vector<const char*> stay, leave;
        bool gone, banditsBeaten;
    } cases[] = {
        {"an ambush the step raised, beaten to the last", road, "", ambush, false, "", "ambush", 0,
         {"slimes"}, {"ambush"}, false, false},
        {"an ambush the step raised, its last one ran", road, "", ambush, false, "", "ambush", 1,
         {"slimes"}, {"ambush"}, true, false},
        {"an ambush the step raised, all ran: two groups beside the party", road, "", ambush, false, "", "ambush",
         99, {"slimes", "ambush"}, {}, false, false},
        {"a group the step made far off and forced into battle, its last one ran", road, "", forceFar, false, "",
         "forced", 1, {"slimes"}, {"far"}, true, false},
        {"a group the step made far off and forced into battle, beaten to the last", road, "", forceFar, false, "",
         "forced", 0, {"slimes"}, {"far"}, false, false},
        {"the bandits forced into battle from afar, their last one ran", road, "",
         "levForceBattle(bandits) alsoOnStep = nil", false, "", "forced", 1, {"slimes"}, {"bandits"}, true, true},
        {"slimes far off fought, their last one ran: the slimes beside the party stay", road, secondSlimes, "",
         false, "", "far", 1, {"slimes"}, {"far"}, true, false},
        {"a group sent off by the step, then the slimes' last one ran", road, "", sendWolvesOff, false, "",
         "slimes", 1, {}, {"slimes", "wolves"}, true, false},
        {"a group sent off by a script after the step, then the slimes' last one ran", road, "", "", false,
         "levRemoveCreatureGroupByGroupId(wolves)", "slimes", 1, {}, {"slimes", "wolves"}, true, false},
        {"a group a script made after the step, its last one ran: nobody noted it", road, "", "", false,
         "late = levAddCreatureGroup(IntVector2.new(19, 20), {10}, 1, false) levAddCreatureToCreatureGroup(late, 10)",
         "late", 1, {"slimes", "late"}, {}, false, false},
        {"a random encounter evaded, then the slimes fought: their goblin fell, they ran", road,
         "levAddCreatureToCreatureGroup(slimes, 10)", "", true, "", "slimes", 2, {}, {"slimes"}, true, false},
        {"a random encounter evaded, then the slimes fought: all ran, which cannot be told", road, "", "", true, "",
         "slimes", 99, {"slimes"}, {}, false, false},
        {"an ambush beside the camp, beaten to the last", camp, "", ambush, false, "", "ambush", 0, {"bandits"},
         {"ambush"}, false, false},
        {"an ambush beside the camp, its last one ran", camp, "", ambush, false, "", "ambush", 1, {"bandits"},
         {"ambush"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const IntVector2 from{c.to.x, c.to.y - 1};
        const std::string fought = c.fought;
        const auto setUp = [&] {
            drav::startNewGame(true);
            drav::levelStateFileWritten.clear();
            goTo(kVale, from);
            drav::lua::gameScriptParty().setQuestData(kErrand, 3);
            run<bool>("slimes = levFindCreatureGroupIdByCreatureId(29) bandits = levFindCreatureGroupByTag(1) "
                      "wolves = levFindCreatureGroupIdByCreatureId(40) "
                      "function has(id) for _, g in ipairs(levGetCreatureGroups()) do "
                      "if g == id then return true end end return false end "
                      "return true");
            run<bool>(std::string(c.setUp) + " return true");
            level().script->environment().set("alsoOnStep", std::string(c.onStep));
        };
        drav::CreatureGroup* forced = nullptr;
        bool stepped = false;
        if (c.atRandom) {
            setUp();
            ASSERT_NE(meetOnStep(from, c.to, true), nullptr) << "no step met a random encounter";
            stepped = true;
        }
        // A step that meets no random encounter: the level is set up afresh for each try,
        // as the step's hook changes it.
        for (unsigned seed = 1; seed <= 50 && !stepped; ++seed) {
            setUp();
            std::srand(seed);
            drav::WorldEventQueue::instance().clear();
            drav::getParty().setPartyPosition(from);
            drav::onPartyStep(c.to.x, c.to.y);
            ASSERT_EQ(drav::partyCell, c.to);
            bool random = false;
            for (const drav::WorldEvent& e : drav::WorldEventQueue::instance()) {
                random = random ||
                         (e.kind == drav::kWorldEventEncounter && e.encounterGroup.slot == drav::kEncounterGroupSlot);
                if (e.kind == drav::kWorldEventBattle) forced = drav::resolveWorldGroup(e.battle.group);
            }
            stepped = !random;
        }
        ASSERT_TRUE(stepped);
        drav::WorldEventQueue::instance().clear();  // the party evades what else the step met
        run<bool>(std::string(c.between) + " return true");
        drav::CreatureGroup* met = fought == "forced" ? forced : groupById(run("return " + fought));
        ASSERT_NE(met, nullptr) << "the case's group is not there to fight";
        drav::MessageLog::instance().clear();
        const std::int64_t before = drav::getParty().member(0).experience;
        fight(*met, c.ran, true);
        for (const char* name : c.stay) EXPECT_TRUE(run<bool>(std::string("return has(") + name + ")")) << name;
        for (const char* name : c.leave) EXPECT_FALSE(run<bool>(std::string("return has(") + name + ")")) << name;
        EXPECT_EQ(told(kGoneForGood), c.gone);
        EXPECT_EQ(drav::lua::gameScriptParty().questData(kBanditsBeaten), c.banditsBeaten ? 1 : 0);
        EXPECT_EQ(drav::lua::gameScriptParty().questData(kErrand), c.banditsBeaten ? 4 : 3);
        EXPECT_EQ(drav::getParty().member(0).experience - before, c.banditsBeaten ? kBanditsExperience : 0);
    }
}

}  // namespace
