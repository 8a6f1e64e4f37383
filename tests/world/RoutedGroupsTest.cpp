// A won fight sends away only the group that ran from it. The battle puts the runners
// back into their group beside the party, and the level's script sends that group off
// for good; a group that did not fight stays where it stands, however close, and the
// vale's bandits count as beaten only when the party fought them. Played through the
// sample world's own level scripts: steps on the vale meet the groups (a placed group
// beside the road, or one the vale makes at random), and real battles end them. One
// test gives the vale's script a step hook of its own besides, as any level may have.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleStart.h"
#include "battle/Fighter.h"
#include "bindings/LevelBindings.h"
#include "core/Datapack.h"
#include "core/MessageLog.h"
#include "core/PackWriter.h"
#include "rpg/Party.h"
#include "script/LuaFunction.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "world/EnemyGroups.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/PartyStep.h"
#include "world/SaveGame.h"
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

// Lua text for the vale's own hooks, by hook name, read by the test's vale script
// through "testText" in whatever host the game makes (a loaded game makes a new one).
std::map<std::string, std::string> hookTexts;

// The level functions, and besides them the test's own: "testText(hook)" and
// "giveId(group, id)", which gives the first group with the id `group` the id `id`,
// as a level file may hold two groups of one id.
void registerLevelAndTestFunctions(lua_State* L) {
    drav::lua::registerLevelBindings(L);
    drav::lua::setGlobal(L, "testText", [](const std::string& hook) {
        const auto it = hookTexts.find(hook);
        return it == hookTexts.end() ? std::string() : it->second;
    });
    drav::lua::setGlobal(L, "giveId", [](std::int32_t group, std::int32_t id) {
        for (drav::CreatureGroup& g : drav::getWorld().level->data.groups)
            if (g.id == static_cast<std::uint32_t>(group)) {
                g.id = static_cast<std::uint32_t>(id);
                return;
            }
    });
}

class RoutedGroupsTest : public worldtest::SampleWorldGameTest {
protected:
    void TearDown() override {
        drav::endBattle();
        drav::WorldEventQueue::instance().clear();
        hookTexts.clear();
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
    // in the vale's script, as another hook or script of the level would. The vale's
    // "onEnter" runs hookTexts["onEnter"] after its own work, and hookTexts["onLoaded"],
    // when there is one as the script loads, is the vale's own "onLoaded".
    void useValeWithATestHook() {
        drav::lua::setFamilyRegistrar(drav::lua::Family::Level, &registerLevelAndTestFunctions);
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
                    "function testRun(code) return load(code, '=testRun', 't', _ENV)() end\n"
                    "local valeEnter = onEnter\n"
                    "function onEnter(...)\n"
                    "    valeEnter(...)\n"
                    "    testRun(testText('onEnter'))\n"
                    "end\n"
                    "if testText('onLoaded') ~= '' then\n"
                    "    function onLoaded() testRun(testText('onLoaded')) end\n"
                    "end\n");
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
// a group sent off), as any level may, and may make groups as it is entered or loaded.
// The groups by name: the two slimes beside the south road, the bandits (tag 1), the
// wolf pack far west (one wolf, not hostile), and what the case adds.
TEST_F(RoutedGroupsTest, EachGroupIsJudgedByItsOwnMembers) {
    useValeWithATestHook();
    // How the party comes to the fight, and when the case's set-up runs.
    enum Approach {
        kStep,             // set up after arriving; then a step that meets nothing at random
        kRandomStep,       // the same, but the step meets a random encounter, which the party evades
        kStepAfterRandom,  // the step before meets a random encounter, evaded; this one meets nothing at random
        kOnEnter,          // set up by the vale's own "onEnter" as the party comes; no step
        kOnLoaded,         // set up by the vale's own "onLoaded" as a game saved on the vale loads; no step
    };
    const IntVector2 road{20, 20}, camp{29, 26}, emptyRoad{20, 23};
    const char* ambush = "ambush = levAddCreatureGroup(IntVector2.new(cell.x - 1, cell.y), {10}, 1, false) "
                         "levAddCreatureToCreatureGroup(ambush, 10) alsoOnStep = nil";
    const char* ambushers = "ambush = levAddCreatureGroup(IntVector2.new(cell.x - 1, cell.y), {10}, 5, false) "
                            "levAddCreatureToCreatureGroup(ambush, 10) alsoOnStep = nil";
    const char* forceFar = "far = levAddCreatureGroup(IntVector2.new(8, 8), {12}, 1, false) "
                           "levAddCreatureToCreatureGroup(far, 12) levForceBattle(far) alsoOnStep = nil";
    const char* secondSlimes = "far = levAddCreatureGroup(IntVector2.new(8, 8), {29}, 1, false) "
                               "levAddCreatureToCreatureGroup(far, 29)";
    const char* sendWolvesOff = "levRemoveCreatureGroupByGroupId(wolves) alsoOnStep = nil";
    const char* orcsArrive = "arrival = levAddCreatureGroup(IntVector2.new(8, 8), {12}, 1, false) "
                             "levAddCreatureToCreatureGroup(arrival, 12)";
    // What a level without a battle hook of its own has in its place.
    const char* noBattleHook = "onBattleFinished = require('Scripts/Levels/LevelBase.lua').onBattleFinished";
    const struct {
        const char* what;
        IntVector2 to;         // the step, from the cell north of it; with no step, where the party stands
        const char* setUp;     // before the step, or on arriving (see Approach)
        const char* onStep;    // the level's own step hook, after the vale's
        Approach approach;
        const char* between;   // after the step, before the fight
        const char* fought;    // the group fought; "forced": the battle the step forced. "a, b": a is
                               // fought first and falls to the last, then b, with no step between
        int ran;               // how many of it ran; the others fell
        std::vector<const char*> stay, leave;
        bool gone, banditsBeaten;
    } cases[] = {
        {"an ambush the step raised, beaten to the last", road, "", ambush, kStep, "", "ambush", 0,
         {"slimes"}, {"ambush"}, false, false},
        {"an ambush the step raised, its last one ran", road, "", ambush, kStep, "", "ambush", 1,
         {"slimes"}, {"ambush"}, true, false},
        {"an ambush the step raised, all ran: two groups beside the party", road, "", ambush, kStep, "", "ambush",
         99, {"slimes", "ambush"}, {}, false, false},
        {"ambushers the step raised on an empty road, all ran: the one group beside the party", emptyRoad, "",
         ambushers, kStep, "", "ambush", 99, {"slimes"}, {"ambush"}, true, false},
        {"a group the step made far off and forced into battle, its last one ran", road, "", forceFar, kStep, "",
         "forced", 1, {"slimes"}, {"far"}, true, false},
        {"a group the step made far off and forced into battle, beaten to the last", road, "", forceFar, kStep, "",
         "forced", 0, {"slimes"}, {"far"}, false, false},
        {"the bandits forced into battle from afar, their last one ran", road, "",
         "levForceBattle(bandits) alsoOnStep = nil", kStep, "", "forced", 1, {"slimes"}, {"bandits"}, true, true},
        {"slimes far off fought, their last one ran: the slimes beside the party stay", road, secondSlimes, "",
         kStep, "", "far", 1, {"slimes"}, {"far"}, true, false},
        {"a group sent off by the step, then the slimes' last one ran", road, "", sendWolvesOff, kStep, "",
         "slimes", 1, {}, {"slimes", "wolves"}, true, false},
        {"a group sent off by a script after the step, then the slimes' last one ran", road, "", "", kStep,
         "levRemoveCreatureGroupByGroupId(wolves)", "slimes", 1, {}, {"slimes", "wolves"}, true, false},
        {"a wolf joined the pack after the step, then the slimes' last one ran: two lists changed", road, "", "",
         kStep, "levAddCreatureToCreatureGroup(wolves, 40)", "slimes", 1, {"slimes", "wolves"}, {}, false, false},
        {"a group a script made after the step, its last one ran: nobody noted it", road, "", "", kStep,
         "late = levAddCreatureGroup(IntVector2.new(19, 20), {10}, 1, false) levAddCreatureToCreatureGroup(late, 10)",
         "late", 1, {"slimes", "late"}, {}, false, false},
        {"a group a script made after the step on an empty road, all ran: nobody noted it", emptyRoad, "", "", kStep,
         "late = levAddCreatureGroup(IntVector2.new(19, 23), {10}, 1, false) levAddCreatureToCreatureGroup(late, 10)",
         "late", 99, {"late"}, {}, false, false},
        {"a random encounter evaded, then the slimes fought: their goblin fell, they ran", road,
         "levAddCreatureToCreatureGroup(slimes, 10)", "", kRandomStep, "", "slimes", 2, {}, {"slimes"}, true, false},
        {"a random encounter evaded, then the slimes fought: all ran, which cannot be told", road, "", "",
         kRandomStep, "", "slimes", 99, {"slimes"}, {}, false, false},
        {"a random encounter evaded a step before, then the slimes fought: all ran", IntVector2{20, 21}, "", "",
         kStepAfterRandom, "", "slimes", 99, {}, {"slimes"}, true, false},
        {"no battle hook of the level's own: the wolf fell to the last, then the slimes' last one ran", road,
         noBattleHook, "", kStep, "", "wolves, slimes", 1, {}, {"wolves", "slimes"}, true, false},
        {"orcs the vale made as it was entered, fought at once: their last one ran", road, orcsArrive, "", kOnEnter,
         "", "arrival", 1, {"slimes"}, {"arrival"}, true, false},
        {"orcs the vale made as the game was loaded, fought at once: their last one ran", road, orcsArrive, "",
         kOnLoaded, "", "arrival", 1, {"slimes"}, {"arrival"}, true, false},
        {"the game loaded beside the slimes, fought at once: both ran", road, "", "", kOnLoaded, "", "slimes", 99,
         {}, {"slimes"}, true, false},
        {"orcs given the slimes' id, then the slimes fought: all ran, and which group stands beside cannot be told",
         road, "twin = levAddCreatureGroup(IntVector2.new(8, 8), {12}, 1, false) giveId(twin, slimes)", "", kStep,
         "", "slimes", 99, {"levFindCreatureGroupIdByCreatureId(29)", "levFindCreatureGroupIdByCreatureId(12)"}, {},
         false, false},
        {"an ambush beside the camp, beaten to the last", camp, "", ambush, kStep, "", "ambush", 0, {"bandits"},
         {"ambush"}, false, false},
        {"an ambush beside the camp, its last one ran", camp, "", ambush, kStep, "", "ambush", 1, {"bandits"},
         {"ambush"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool steps = c.approach != kOnEnter && c.approach != kOnLoaded;
        const IntVector2 from = steps ? IntVector2{c.to.x, c.to.y - 1} : c.to;
        std::vector<std::string> fought;
        for (std::string rest = c.fought;;) {
            const std::size_t comma = rest.find(", ");
            fought.push_back(rest.substr(0, comma));
            if (comma == std::string::npos) break;
            rest.erase(0, comma + 2);
        }
        const auto setUp = [&] {
            hookTexts.clear();
            if (c.approach == kOnEnter) hookTexts["onEnter"] = c.setUp;
            drav::startNewGame(true);
            drav::levelStateFileWritten.clear();
            goTo(kVale, from);
            drav::lua::gameScriptParty().setQuestData(kErrand, 3);
            if (c.approach == kOnLoaded) {
                std::string error;
                ASSERT_TRUE(drav::saveGame(&error)) << error;
                hookTexts["onLoaded"] = c.setUp;
                ASSERT_TRUE(drav::loadGame(drav::getParty().saveSlot));
                ASSERT_EQ(drav::partyCell, from);
            }
            hookTexts.clear();
            run<bool>("slimes = levFindCreatureGroupIdByCreatureId(29) bandits = levFindCreatureGroupByTag(1) "
                      "wolves = levFindCreatureGroupIdByCreatureId(40) "
                      "function has(id) for _, g in ipairs(levGetCreatureGroups()) do "
                      "if g == id then return true end end return false end "
                      "return true");
            if (steps) run<bool>(std::string(c.setUp) + " return true");
            level().script->environment().set("alsoOnStep", std::string(c.onStep));
            if (c.approach == kStepAfterRandom) {
                ASSERT_NE(meetOnStep({from.x, from.y - 1}, from, true), nullptr) << "no step met a random encounter";
            }
        };
        drav::CreatureGroup* forced = nullptr;
        bool stepped = false;
        if (c.approach == kRandomStep) {
            setUp();
            if (HasFatalFailure()) return;
            ASSERT_NE(meetOnStep(from, c.to, true), nullptr) << "no step met a random encounter";
            stepped = true;
        }
        if (!steps) {
            setUp();
            if (HasFatalFailure()) return;
            stepped = true;
        }
        // A step that meets no random encounter: the level is set up afresh for each try,
        // as the step's hook changes it.
        for (unsigned seed = 1; seed <= 50 && !stepped; ++seed) {
            setUp();
            if (HasFatalFailure()) return;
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
        drav::MessageLog::instance().clear();
        const std::int64_t before = drav::getParty().member(0).experience;
        for (std::size_t i = 0; i < fought.size(); ++i) {
            const bool last = i + 1 == fought.size();
            drav::CreatureGroup* met = fought[i] == "forced" ? forced : groupById(run("return " + fought[i]));
            ASSERT_NE(met, nullptr) << fought[i] << " is not there to fight";
            fight(*met, last ? c.ran : 0, true);
        }
        for (const char* name : c.stay) EXPECT_TRUE(run<bool>(std::string("return has(") + name + ")")) << name;
        for (const char* name : c.leave) EXPECT_FALSE(run<bool>(std::string("return has(") + name + ")")) << name;
        EXPECT_EQ(told(kGoneForGood), c.gone);
        EXPECT_EQ(drav::lua::gameScriptParty().questData(kBanditsBeaten), c.banditsBeaten ? 1 : 0);
        EXPECT_EQ(drav::lua::gameScriptParty().questData(kErrand), c.banditsBeaten ? 4 : 3);
        EXPECT_EQ(drav::getParty().member(0).experience - before, c.banditsBeaten ? kBanditsExperience : 0);
    }
}

}  // namespace
