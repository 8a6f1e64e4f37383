// The reeve's errand as the sample world's level scripts move it on: beaten groups
// (the cellars' goblins, the vale's bandits, the chapel's warden), the look-out from
// the watchtower's battlement, the landing on Ralos Isle and the chapel's bell, each
// run against the built packs with the game's own bindings, from every step of the
// errand where it matters. The quest script has a status for each step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/NewGame.h"
#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/MessageLog.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/PartyStep.h"
#include "world/ShipTravel.h"
#include "world/World.h"
#include "world/WorldIds.h"
#include "world/WorldEvent.h"
#include "SampleWorldGameFixture.h"

namespace {

using drav::IntVector2;

constexpr std::int32_t kErrand = 200;
constexpr std::int32_t kBanditsBeaten = 202;
constexpr const char* kQuest = "Scripts/Quests/ReevesErrand.lua";
constexpr std::int32_t kBellRung = 421;
constexpr std::int32_t kVale = 0, kTower = 35, kCellars = 39, kBuglurji = 4, kDukhada = 30, kChapel = 107;

class ReevesErrandQuestTest : public worldtest::SampleWorldGameTest {
protected:
    static void goTo(std::int32_t levelId, IntVector2 cell) {
        drav::changeLevel(levelId, false);
        drav::partyCell = cell;
        ASSERT_EQ(drav::currentLevelId, levelId);
    }

    // The group of a tag leaves the level the way a beaten group does.
    static void beat(std::int32_t tag) {
        for (drav::CreatureGroup& g : level().data.groups)
            if (g.used() && g.tag == tag) {
                g.memberCount = 0;
                g.members.fill(0);
                g.representativeType = 0;
                return;
            }
        FAIL() << "no group of tag " << tag << " on level " << drav::currentLevelId;
    }

    // The end of a battle as the battle tells the level.
    static void battleFinished(bool enemiesBeaten) {
        ASSERT_TRUE(level().script && level().script->hasFunction("onBattleFinished"));
        level().script->call("onBattleFinished", enemiesBeaten);
    }

    static std::int32_t data(std::int32_t key) { return drav::lua::gameScriptParty().questData(key); }

};

TEST_F(ReevesErrandQuestTest, EachTriggerMovesTheErrandOnlyFromItsOwnStep) {
    const IntVector2 cellarStairs{23, 23}, battlement{21, 27}, towerDoor{21, 28}, towerRoom{21, 33};
    const IntVector2 southRoad{20, 25};
    const std::function<void()> beatGoblins = [] { beat(1); battleFinished(true); };
    const std::function<void()> beatOnlyTheRats = [] { beat(0); battleFinished(true); };
    // Goblins that run off the field are gone from the cellars as well: the battle
    // does not count them beaten, but the trail behind them is open all the same.
    const std::function<void()> driveOffGoblins = [] { beat(1); battleFinished(false); };
    const std::function<void()> fleeFromGoblins = [] { battleFinished(false); };
    const std::function<void()> beatBandits = [] { beat(1); battleFinished(true); };
    const std::function<void()> loseToBandits = [] { battleFinished(false); };
    const std::function<void()> winAnotherFight = [] { battleFinished(true); };
    const std::function<void()> lookOut = [=] {
        drav::partyCell = towerDoor;
        drav::onPartyStep(battlement.x, battlement.y);
        EXPECT_EQ(drav::partyCell, battlement);
    };
    const std::function<void()> standInTheRoom = [=] { drav::onPartyStep(towerRoom.x, towerRoom.y - 1); };
    const struct {
        const char* what;
        std::int32_t level;
        IntVector2 cell;
        std::int32_t stage, bandits;
        std::function<void()> act;
        std::int32_t stageAfter, banditsAfter;
        std::int64_t experience;  // what each member gains
    } cases[] = {
        {"goblins beaten on the errand", kCellars, cellarStairs, 1, 0, beatGoblins, 2, 0, 300},
        {"goblins beaten before it was asked", kCellars, cellarStairs, 0, 0, beatGoblins, 2, 0, 300},
        {"only the rats beaten", kCellars, cellarStairs, 1, 0, beatOnlyTheRats, 1, 0, 0},
        {"goblins driven off", kCellars, cellarStairs, 1, 0, driveOffGoblins, 2, 0, 300},
        {"the party ran from the goblins", kCellars, cellarStairs, 1, 0, fleeFromGoblins, 1, 0, 0},
        {"goblins beaten later on", kCellars, cellarStairs, 3, 0, beatGoblins, 3, 0, 0},
        {"the look-out with the scrap", kTower, towerRoom, 2, 0, lookOut, 3, 0, 200},
        {"the look-out after the bandits", kTower, towerRoom, 2, 1, lookOut, 4, 1, 200},
        {"the look-out before the cellars", kTower, towerRoom, 1, 0, lookOut, 1, 0, 0},
        {"a step inside the tower room", kTower, towerRoom, 2, 0, standInTheRoom, 2, 0, 0},
        {"bandits beaten on the errand", kVale, southRoad, 3, 0, beatBandits, 4, 1, 1100},
        {"bandits beaten early", kVale, southRoad, 1, 0, beatBandits, 1, 1, 1100},
        {"a fight lost to the bandits", kVale, southRoad, 3, 0, loseToBandits, 3, 0, 0},
        {"another fight won on the road", kVale, southRoad, 3, 0, winAnotherFight, 3, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new game each time: every level as the packs have it, no visits to load back.
        drav::startNewGame(true);
        drav::levelStateFileWritten.clear();
        goTo(c.level, c.cell);
        drav::lua::gameScriptParty().setQuestData(kErrand, c.stage);
        drav::lua::gameScriptParty().setQuestData(kBanditsBeaten, c.bandits);
        drav::MessageLog::instance().clear();
        const std::int64_t before = drav::getParty().member(0).experience;
        c.act();
        EXPECT_EQ(data(kErrand), c.stageAfter);
        EXPECT_EQ(drav::getParty().member(0).experience - before, c.experience);
        // What the battlement shows waits to be read: the next step would clear it unseen.
        if (c.level == kTower && c.stageAfter != c.stage) {
            bool waits = false;
            for (const auto& m : drav::MessageLog::instance().messages()) waits |= m.waitForKey;
            EXPECT_TRUE(waits);
        }
        EXPECT_EQ(data(kBanditsBeaten), c.banditsAfter);
        // The goblins put the errand on the list even when nobody asked for it.
        if (c.stage == 0 && c.stageAfter == 2) {
            EXPECT_EQ(drav::getParty().members->questNames.count(kQuest), 1u);
        }
    }
}

// The errand's deeds alone take a new party to the second level at the bandits' camp,
// not before: 300 + 200 is short of the 1568 the first level needs (1400 x 1.1205),
// 300 + 200 + 1100 is past it. Every living member gains; the dead do not.
TEST_F(ReevesErrandQuestTest, TheDeedsUpToTheBanditsMakeTheSecondLevel) {
    drav::startNewGame(true);
    drav::levelStateFileWritten.clear();
    drav::PartyData& party = drav::getParty();
    party.member(1).deadOrAbsent = 1;
    const std::int64_t deadBefore = party.member(1).experience;
    ASSERT_EQ(party.member(0).level, 1);
    ASSERT_EQ(party.member(0).experience, 0);
    drav::lua::gameScriptParty().setQuestData(kErrand, 1);
    goTo(kCellars, {23, 23});
    beat(1);
    battleFinished(true);
    goTo(kTower, {21, 28});
    drav::onPartyStep(21, 27);
    ASSERT_EQ(data(kErrand), 3);
    EXPECT_EQ(party.member(0).experience, 500);
    EXPECT_GT(party.member(0).experienceToNextLevel(), 0);
    goTo(kVale, {20, 25});
    beat(1);
    battleFinished(true);
    EXPECT_EQ(party.member(0).experience, 1600);
    EXPECT_EQ(party.member(0).experienceToNextLevel(), 0);
    EXPECT_EQ(party.member(1).experience, deadBefore);
}

// A party sent into the cellars finds the thieves by what it is shown: from the foot of
// the stairs there is no way to the goblins' camp that does not pass a cell marked
// "#grain", and a step onto each of those cells tells of the spilled grain.
TEST_F(ReevesErrandQuestTest, EveryWayFromTheCellarStairsToTheGoblinsPassesTheGrainTrail) {
    drav::startNewGame(true);
    goTo(kCellars, {23, 23});
    const drav::Level& cellars = level();
    IntVector2 goblins{-1, -1};
    for (const drav::CreatureGroup& g : cellars.data.groups)
        if (g.used() && g.tag == 1) goblins = g.cell();
    ASSERT_TRUE(cellars.contains(goblins));
    std::set<std::pair<int, int>> trail;
    for (const drav::PositionTag& t : cellars.tags)
        if (t.text == "#grain") trail.insert({t.position.x, t.position.y});
    ASSERT_FALSE(trail.empty());
    const auto reaches = [&](bool throughTrail) {
        std::set<std::pair<int, int>> seen{{23, 23}};
        std::vector<IntVector2> open{{23, 23}};
        while (!open.empty()) {
            const IntVector2 c = open.back();
            open.pop_back();
            if (c == goblins) return true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const IntVector2 n{c.x + dx, c.y + dy};
                    if (!cellars.contains(n) || seen.count({n.x, n.y})) continue;
                    const drav::BlockDefinition& b = drav::getBlockDefinitions().at(cellars.blockAt(n));
                    // Doors open when bumped or searched for; walls do not.
                    if (b.blocks && b.tag != drav::kTagClosedDoor && b.tag != drav::kTagLockedDoor &&
                        b.tag != drav::kTagSecretDoor)
                        continue;
                    if (!throughTrail && trail.count({n.x, n.y})) continue;
                    seen.insert({n.x, n.y});
                    open.push_back(n);
                }
        }
        return false;
    };
    EXPECT_TRUE(reaches(true)) << "the goblins' camp must be reachable from the stairs";
    EXPECT_FALSE(reaches(false)) << "a way to the goblins passes no mark of the grain";

    // Each mark speaks on every step onto it (from its west neighbour, as from the
    // stairs), and never makes the party wait for a key.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [x, y] : trail) {
            SCOPED_TRACE("(" + std::to_string(x) + ", " + std::to_string(y) + ") pass " + std::to_string(pass));
            drav::MessageLog::instance().clear();
            drav::partyCell = {x - 1, y};
            drav::onPartyStep(x, y);
            ASSERT_EQ(drav::partyCell, (IntVector2{x, y}));
            bool told = false;
            for (const auto& m : drav::MessageLog::instance().messages()) {
                told |= m.text.find("grain") != std::string::npos;
                EXPECT_FALSE(m.waitForKey) << m.text;
            }
            EXPECT_TRUE(told);
        }

    // With the goblins gone the door's sill no longer tells of voices beyond it.
    beat(1);
    drav::MessageLog::instance().clear();
    drav::partyCell = {27, 21};
    drav::onPartyStep(28, 21);
    ASSERT_FALSE(drav::MessageLog::instance().empty());
    const std::string sill = drav::MessageLog::instance().messages()[0].text;
    EXPECT_EQ(sill.find("Voices"), std::string::npos) << sill;
    EXPECT_NE(sill.find("quiet"), std::string::npos) << sill;
}

// On Ralos Isle: the landing in Dukhada, the warden's men in the chapel and its bell,
// which ends the game only once they are beaten.
// A fight whose last enemies ran leaves them in their group beside the party; the
// level sends that group away for good, or it would attack again at the next step.
// A group elsewhere on the level, and a group after a lost fight, stay.
TEST_F(ReevesErrandQuestTest, AGroupWhoseLastFightersRanLeavesTheLevel) {
    const auto groupAt = [](IntVector2 cell) {
        for (const drav::CreatureGroup& g : level().data.groups)
            if (g.used() && g.cell() == cell) return true;
        return false;
    };
    const IntVector2 rats{32, 6}, goblins{36, 20};
    goTo(kCellars, {31, 6});  // beside the rats
    ASSERT_TRUE(groupAt(rats));
    ASSERT_TRUE(groupAt(goblins));
    battleFinished(false);  // the party ran: the rats stay
    EXPECT_TRUE(groupAt(rats));
    drav::MessageLog::instance().clear();
    battleFinished(true);  // the rats ran
    EXPECT_FALSE(groupAt(rats));
    EXPECT_TRUE(groupAt(goblins));
    bool told = false;
    for (const auto& m : drav::MessageLog::instance().messages())
        told = told || m.text.find("gone for good") != std::string::npos;
    EXPECT_TRUE(told);

    // Goblins that ran are gone as surely as beaten ones: the errand moves on.
    drav::lua::gameScriptParty().setQuestData(kErrand, 1);
    drav::partyCell = {35, 20};
    battleFinished(true);
    EXPECT_FALSE(groupAt(goblins));
    EXPECT_EQ(data(kErrand), 2);
}

TEST_F(ReevesErrandQuestTest, TheIsleMovesTheErrandOnOnlyFromItsOwnSteps) {
    const IntVector2 pier{38, 21}, aisle{20, 40}, belowTheBell{20, 8};
    const std::function<void()> sailToDukhada = [] { drav::changeLevel(kDukhada, false); };
    const std::function<void()> beatTheWarden = [] { beat(1); battleFinished(true); };
    const std::function<void()> loseToTheWarden = [] { battleFinished(false); };
    const std::function<void()> winAnotherFight = [] { battleFinished(true); };
    const std::function<void()> ringTheBell = [=] {
        drav::onPartyStep(belowTheBell.x, belowTheBell.y - 1);
        EXPECT_EQ(drav::partyCell, (IntVector2{belowTheBell.x, belowTheBell.y - 1}));
    };
    const auto cleared = [] {
        int n = 0;
        for (const drav::WorldEvent& e : drav::WorldEventQueue::instance()) n += e.kind == drav::kWorldEventGameCleared;
        return n;
    };
    const struct {
        const char* what;
        std::int32_t level;
        IntVector2 cell;
        std::int32_t stage;
        std::function<void()> act;
        std::int32_t stageAfter, rungAfter;
    } cases[] = {
        {"landing with the fare from the arena", kBuglurji, pier, 7, sailToDukhada, 8, 0},
        {"landing with a fare of one's own", kBuglurji, pier, 6, sailToDukhada, 8, 0},
        {"landing before the clerk named the buyer", kBuglurji, pier, 5, sailToDukhada, 5, 0},
        {"landing again later", kBuglurji, pier, 9, sailToDukhada, 9, 0},
        {"the warden's men beaten on the errand", kChapel, aisle, 8, beatTheWarden, 9, 0},
        {"the warden's men beaten off the errand", kChapel, aisle, 0, beatTheWarden, 9, 0},
        {"the warden's men beaten after the bell", kChapel, aisle, 10, beatTheWarden, 10, 0},
        {"a fight lost to the warden's men", kChapel, aisle, 8, loseToTheWarden, 8, 0},
        {"another fight won in the chapel", kChapel, aisle, 8, winAnotherFight, 8, 0},
        {"the bell once the warden is beaten", kChapel, belowTheBell, 9, ringTheBell, 10, 1},
        {"the bell while his men still guard it", kChapel, belowTheBell, 8, ringTheBell, 8, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drav::startNewGame(true);
        drav::levelStateFileWritten.clear();
        drav::WorldEventQueue::instance().clear();
        goTo(c.level, c.cell);
        drav::lua::gameScriptParty().setQuestData(kErrand, c.stage);
        c.act();
        EXPECT_EQ(data(kErrand), c.stageAfter);
        EXPECT_EQ(data(kBellRung), c.rungAfter);
        EXPECT_EQ(cleared(), c.rungAfter);
        // The landing and the warden put the errand on the quest list, asked or not.
        if (c.stageAfter != c.stage && c.rungAfter == 0) {
            EXPECT_EQ(drav::getParty().members->questNames.count(kQuest), 1u);
        }
    }
    drav::WorldEventQueue::instance().clear();
}

// The game is won far from home, on Ralos Isle: a party that spent its last coins on
// the way must still be able to sail back to Buglurji, and the pay comes only once.
TEST_F(ReevesErrandQuestTest, RingingTheBellPaysThePassageHome) {
    const IntVector2 belowTheBell{20, 8};
    for (const std::int32_t money : {0, 100, 5000}) {
        SCOPED_TRACE(money);
        drav::startNewGame(true);
        drav::levelStateFileWritten.clear();
        drav::WorldEventQueue::instance().clear();
        goTo(kChapel, belowTheBell);
        drav::lua::gameScriptParty().setQuestData(kErrand, 9);
        drav::getParty().money = money;
        drav::onPartyStep(belowTheBell.x, belowTheBell.y - 1);
        ASSERT_EQ(data(kBellRung), 1);
        const std::int32_t paid = drav::getParty().money;
        EXPECT_GE(paid - money, drav::travelPrice(kDukhada, kBuglurji)) << "the fare home from Dukhada";
        drav::onPartyStep(belowTheBell.x, belowTheBell.y);
        drav::onPartyStep(belowTheBell.x, belowTheBell.y - 1);
        EXPECT_EQ(drav::getParty().money, paid) << "the bell rings only once";
    }
    drav::WorldEventQueue::instance().clear();
}

// The vale draws no groups, and the bandits' camp lies beyond the view from the south
// road: the road must say where to turn off, and the camp how to meet its keepers,
// once, as long as they are there.
TEST_F(ReevesErrandQuestTest, TheSouthRoadAndTheCampLeadToTheBandits) {
    const auto stepTold = [](IntVector2 from, IntVector2 to, const char* words) {
        drav::MessageLog::instance().clear();
        drav::partyCell = from;
        drav::onPartyStep(to.x, to.y);
        EXPECT_EQ(drav::partyCell, to);
        bool told = false;
        // Said so that it waits to be read: the next step would clear it unseen.
        for (const auto& m : drav::MessageLog::instance().messages())
            told |= m.waitForKey && m.text.find(words) != std::string::npos;
        return told;
    };
    drav::startNewGame(true);
    drav::levelStateFileWritten.clear();
    goTo(kVale, {20, 20});
    drav::lua::gameScriptParty().setQuestData(kErrand, 3);
    IntVector2 camp{-1, -1};
    for (const drav::CreatureGroup& g : level().data.groups)
        if (g.used() && g.tag == 1) camp = g.cell();
    ASSERT_TRUE(level().contains(camp));
    ASSERT_GT(camp.x, 20 + 8) << "the camp is out of sight from the road: else the road need not point at it";

    const IntVector2 road{20, camp.y};
    EXPECT_TRUE(stepTold({road.x, road.y - 1}, road, "east of the road"));
    EXPECT_FALSE(stepTold(road, {road.x + 1, road.y}, "east of the road"));
    // Two cells short of the camp, coming from the road.
    const IntVector2 near{camp.x - 2, camp.y};
    EXPECT_FALSE(stepTold({near.x - 2, near.y}, {near.x - 1, near.y}, "bandits' camp"));
    EXPECT_TRUE(stepTold({near.x - 1, near.y}, near, "walk about the camp"));
    EXPECT_FALSE(stepTold(near, {near.x, near.y + 1}, "bandits' camp")) << "said once, not at every step";

    beat(1);
    drav::lua::gameScriptParty().setQuestData(kBanditsBeaten, 1);
    EXPECT_FALSE(stepTold({road.x, road.y - 1}, road, "east of the road")) << "the camp is empty now";
    drav::WorldEventQueue::instance().clear();
}

TEST_F(ReevesErrandQuestTest, TheQuestListHasItsOwnWordsForEveryStep) {
    auto host = drav::lua::newHost();
    std::set<std::string> seen;
    for (std::int32_t stage = 1; stage <= 10; ++stage) {
        drav::lua::gameScriptParty().setQuestData(kErrand, stage);
        drav::lua::ScriptEnvironment script(kQuest, host);
        EXPECT_EQ(script.call<std::string>("getQuestTitle"), "The reeve's errand");
        const std::string status = script.call<std::string>("getQuestStatus");
        EXPECT_FALSE(status.empty()) << stage;
        EXPECT_TRUE(seen.insert(status).second) << "step " << stage << " repeats an earlier status";
    }
    // Step 5 is where the road to the harbour begins; the last one ends the errand.
    drav::lua::gameScriptParty().setQuestData(kErrand, 5);
    drav::lua::ScriptEnvironment script(kQuest, host);
    EXPECT_NE(script.call<std::string>("getQuestStatus").find("harbour"), std::string::npos);
    drav::lua::gameScriptParty().setQuestData(kErrand, 10);
    drav::lua::ScriptEnvironment last(kQuest, host);
    EXPECT_NE(last.call<std::string>("getQuestStatus").find("done"), std::string::npos);
}

// The letter the bandits' leader carried is an item the party can read, and the
// reeve keeps it when he has read it.
TEST_F(ReevesErrandQuestTest, TheBanditsLetterIsCarriedToTheReeveWhoKeepsIt) {
    auto letters = [] {
        int n = 0;
        for (const drav::Character& c : drav::getParty().members->characters)
            for (const drav::Item& item : c.inventory.backpack)
                n += !item.empty() && item.descriptor.baseId == drav::crc32("Bandits' letter");
        return n;
    };
    drav::startNewGame(true);
    drav::levelStateFileWritten.clear();
    goTo(kVale, {20, 25});
    drav::lua::gameScriptParty().setQuestData(kErrand, 3);
    beat(1);
    battleFinished(true);
    EXPECT_EQ(data(kErrand), 4);
    EXPECT_EQ(letters(), 1);

    auto host = drav::lua::newHost();
    drav::lua::ScriptEnvironment talk("Configs/Talk/Reeve.lua", host);
    talk.call<std::int32_t>("init", std::string("Reeve"), 1, 0);
    EXPECT_EQ(talk.call<std::int32_t>("onConversation", 1), 61);
    EXPECT_EQ(data(kErrand), 5);
    EXPECT_EQ(letters(), 0);
}

}  // namespace
