// The sample world as the build packs it, walked by a new party with the game's own
// commands: steps (doors are opened by answering the step's question), the stairs
// commands, walking off the map into a level exit, and E on an overland mark. Every
// stairs link, level exit and entrance is taken both ways; at each arrival the party
// must stand on a free cell of the level, and a save made there must load back with
// the same level, cell and time.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bindings/GameBindings.h"
#include "bindings/LevelBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Datapack.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "app/NewGame.h"
#include "rpg/CreatureType.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/PartyStep.h"
#include "world/SaveGame.h"
#include "world/Stairs.h"
#include "world/World.h"
#include "SampleWorldTablesSupport.h"
#include "world/WorldEvent.h"
#include "world/WorldIds.h"
#include "views/AutomapView.h"
#include "views/ConversationView.h"
#include "views/ViewsTestSupport.h"

namespace {

using drav::IntVector2;

class SampleWorldLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The packs are built before the tests: a missing table is a broken build.
        ASSERT_TRUE(tables_.install()) << "the build's packs hold no level table";
        savedLevelFamily_ = drav::lua::familyRegistrar(drav::lua::Family::Level);
        drav::lua::installLevelBindings();
        // The level scripts keep the story's steps in the party's quest data.
        drav::lua::installGameBindings();
        drav::lua::setScriptParty(&drav::lua::gameScriptParty());
        drav::setLevelStateFolder(saves_.path().string() + "/");
        drav::levelStateFileWritten.clear();
        // The questions a step asks (open the door? leave the level?) wait for the walk
        // to answer them.
        drav::setYesNoPrompt([this](const std::string& text, bool, std::function<void()> onYes) {
            questions_.push_back(text);
            yes_ = std::move(onYes);
        });
        installed_ = true;
    }

    void TearDown() override {
        if (!installed_) return;
        drav::setYesNoPrompt(nullptr);
        drav::lua::setScriptParty(nullptr);
        drav::lua::uninstallGameBindings();
        drav::lua::setFamilyRegistrar(drav::lua::Family::Level, savedLevelFamily_);
        tables_.restore();
        drav::deleteWorld();
        drav::setParty(nullptr);
        drav::setLevelStateFolder("");
        drav::levelStateFileWritten.clear();
        drav::setGamePack(nullptr);
    }

    drav::Level& level() { return *drav::getWorld().level; }

    // Answers yes to the last question asked and lets the world run what it asked for.
    void answerYes() {
        ++drav::playerActionSerial;  // the player's y
        ASSERT_TRUE(yes_) << "no question was asked";
        auto yes = std::move(yes_);
        yes_ = nullptr;
        yes();
        drav::getWorld().runActions();
    }

    // One step toward the neighbouring cell, as the arrow keys make it: a door in the
    // way asks to be opened, and the step is taken again once it is.
    void step(IntVector2 to) {
        ++drav::playerActionSerial;  // the player's arrow key
        const std::size_t asked = questions_.size();
        const std::int32_t seconds = drav::onPartyStep(to.x, to.y);
        if (seconds != 0) drav::getWorld().turnsToPass += std::max(1, seconds / 6);
        drav::getWorld().runActions();
        if (questions_.size() > asked && questions_.back().find("door") != std::string::npos) {
            answerYes();
            step(to);
        }
    }

    // Walks to the cell by steps along a shortest way over cells the party can walk
    // or open (closed doors); the way is found on the map, the steps are the game's.
    void walkTo(IntVector2 target) {
        drav::Level& lv = level();
        const auto passable = [&lv](IntVector2 c) {
            if (!lv.contains(c)) return false;
            const auto& def = drav::getBlockDefinitions().at(lv.blockAt(c));
            return !def.blocks || def.tag == drav::kTagClosedDoor;
        };
        std::vector<int> from(static_cast<std::size_t>(lv.width * lv.height), -1);
        const auto index = [&lv](IntVector2 c) { return static_cast<std::size_t>(c.x + c.y * lv.width); };
        std::deque<IntVector2> open{drav::partyCell};
        from[index(drav::partyCell)] = static_cast<int>(index(drav::partyCell));
        while (!open.empty() && from[index(target)] < 0) {
            const IntVector2 c = open.front();
            open.pop_front();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Straight steps only: a diagonal step past a door's corner is not one a player makes.
                    if ((dx == 0) == (dy == 0)) continue;
                    const IntVector2 n{c.x + dx, c.y + dy};
                    if (!passable(n) || from[index(n)] >= 0) continue;
                    from[index(n)] = static_cast<int>(index(c));
                    open.push_back(n);
                }
        }
        ASSERT_GE(from[index(target)], 0) << "no way to (" << target.x << ", " << target.y << ") on level "
                                          << drav::currentLevelId;
        std::vector<IntVector2> way;
        for (IntVector2 c = target; !(c == drav::partyCell);) {
            way.push_back(c);
            const int f = from[index(c)];
            c = {f % lv.width, f / lv.width};
        }
        for (auto it = way.rbegin(); it != way.rend(); ++it) {
            step(*it);
            ASSERT_EQ(drav::partyCell, *it) << "the step to (" << it->x << ", " << it->y << ") on level "
                                            << drav::currentLevelId << " was stopped";
        }
    }

    // Steps off the map from the party's cell (or onto the void) and agrees to leave.
    void leaveBy(IntVector2 outside) {
        questions_.clear();
        drav::onPartyStep(outside.x, outside.y);
        ASSERT_EQ(questions_.size(), 1u) << "no exit question on level " << drav::currentLevelId;
        answerYes();
    }

    // E on the party's cell, as the exploration screen does it off the stairs: the level
    // script's "onEnterSomething", then the world runs what the script asked for.
    void enterHere() {
        ++drav::playerActionSerial;  // the player's E
        drav::Level& lv = level();
        ASSERT_TRUE(lv.script && lv.script->hasFunction("onEnterSomething"));
        ASSERT_TRUE(lv.script->callBoolWithPosition("onEnterSomething", drav::partyCell))
            << "nothing to enter at (" << drav::partyCell.x << ", " << drav::partyCell.y << ")";
        drav::getWorld().runActions();
    }

    // The arrival: the level and cell, a free cell; a save there loads back as it was.
    void arrived(std::int32_t levelId, IntVector2 cell, const std::string& how) {
        SCOPED_TRACE(how);
        ASSERT_EQ(drav::currentLevelId, levelId);
        ASSERT_EQ(drav::partyCell, cell);
        ASSERT_TRUE(level().contains(drav::partyCell));
        EXPECT_FALSE(drav::partyWouldBeStopped(level(), drav::partyCell));
        const std::uint32_t time = drav::getParty().time;
        std::string error;
        ASSERT_TRUE(drav::saveGame(&error)) << error;
        drav::getParty().time += 1000;  // so that a load that reads nothing shows
        ASSERT_TRUE(drav::loadGame(kSlot));
        EXPECT_EQ(drav::currentLevelId, levelId);
        EXPECT_EQ(drav::partyCell, cell);
        EXPECT_EQ(drav::getParty().time, time);
        ASSERT_NE(drav::getWorld().level, nullptr);
        EXPECT_TRUE(level().contains(drav::partyCell));
    }

    static constexpr std::int32_t kSlot = 2;
    worldtest::SampleWorldTables tables_;
    drav::lua::Registrar savedLevelFamily_ = nullptr;
    drav::test::TempDir saves_;
    std::vector<std::string> questions_;
    std::function<void()> yes_;
    bool installed_ = false;
};

TEST_F(SampleWorldLinksTest, EveryStairsExitAndEntranceBothWays) {
    drav::startNewGame(true);
    drav::getParty().saveSlot = kSlot;
    drav::changeLevel(1, false);
    arrived(1, {36, 27}, "a new game");

    // Village <-> watchtower: both stairs keep the party's cell.
    const IntVector2 towerStairs{21, 34};
    walkTo(towerStairs);
    drav::ascendStairs();
    arrived(35, towerStairs, "up the village's stairs");
    EXPECT_TRUE(drav::isStairsDownCell(level().blockAt(drav::partyCell)));
    drav::descendStairs();
    arrived(1, towerStairs, "down the watchtower's stairs");
    EXPECT_TRUE(drav::isStairsUpCell(level().blockAt(drav::partyCell)));

    // Village <-> cellars: down onto the cellars' stairs up, up onto (36, 11).
    walkTo({36, 11});
    drav::descendStairs();
    arrived(39, {23, 23}, "down the village's stairs");
    EXPECT_TRUE(drav::isStairsUpCell(level().blockAt(drav::partyCell)));
    drav::ascendStairs();
    arrived(1, {36, 11}, "up the cellars' stairs");

    // Village -> overland by each of the four gates, and back by E on the village's mark.
    const struct {
        IntVector2 gate, outside;
    } gates[] = {{{0, 23}, {-1, 23}}, {{72, 24}, {73, 24}}, {{31, 0}, {31, -1}}, {{32, 47}, {32, 48}}};
    for (const auto& g : gates) {
        SCOPED_TRACE("the gate at (" + std::to_string(g.gate.x) + ", " + std::to_string(g.gate.y) + ")");
        walkTo(g.gate);
        leaveBy(g.outside);
        arrived(0, {20, 15}, "out of the village");
        enterHere();
        arrived(1, {2, 23}, "E on the village's mark");
    }

    // Overland -> village by its edge, onto the square.
    walkTo({0, 23});
    leaveBy({-1, 23});
    arrived(0, {20, 15}, "out of the village");
    walkTo({20, 0});
    leaveBy({20, -1});
    arrived(1, {36, 27}, "off the overland's edge");

    // Overland <-> cave: E on its mark, out of its mouth back onto the mark.
    walkTo({0, 23});
    leaveBy({-1, 23});
    walkTo({51, 12});
    enterHere();
    arrived(3, {12, 14}, "E on the cave's mark");
    walkTo({12, 22});
    leaveBy({12, 23});
    arrived(0, {51, 12}, "out of the cave's mouth");
}

// The reeve's "Where is the camp?" shows the vale's map, and while the map is open the
// world is on the vale with the party still on the square. The vale's greeting is the
// party's own first arrival: not at the map, but out of the west gate, and only once.
TEST_F(SampleWorldLinksTest, TheValeGreetsThePartyOutOfTheGateNotOnTheReevesMap) {
    const std::string greeting = "The vale around Dravimoor.";
    const auto greeted = [&greeting] {
        int n = 0;
        for (const auto& m : drav::MessageLog::instance().messages()) n += m.text.rfind(greeting, 0) == 0;
        return n;
    };
    drav::startNewGame(true);
    drav::getParty().saveSlot = kSlot;
    drav::changeLevel(1, false);
    drav::getParty().questData[200] = 3;  // the errand has come to the vale's bandits
    walkTo({34, 25});                     // beside the reeve
    drav::CreatureGroupRef reeve{1, -1, 0};
    for (std::size_t slot = 0; slot < level().data.groups.size(); ++slot)
        if (level().data.groups[slot].used() && level().data.groups[slot].name() == "Reeve Aldmar")
            reeve = {1, static_cast<std::int32_t>(slot), level().data.groups[slot].id};
    ASSERT_FALSE(reeve.empty());
    drav::MessageLog::instance().clear();
    {
        const auto sample = drav::gamePack();
        drav::test::ViewsFixture screens;
        drav::setGamePack(sample);  // the talk, the levels and the map's layout of the sample world
        drav::setMainUIEngine(&screens.ui());
        drav::ConversationView talk(screens.ui(), "Reeve", reeve, 1, [](std::int32_t) {});
        ASSERT_EQ(talk.currentNode(), 121);
        ASSERT_EQ(talk.choices().front().text, "Where is the camp?");
        talk.selectChoice(0);
        ASSERT_FALSE(screens.ui().views.empty());
        auto* map = dynamic_cast<drav::AutomapView*>(screens.ui().views.back().get());
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(drav::currentLevelId, 0);
        EXPECT_EQ(drav::partyCell, (IntVector2{34, 25}));
        map->onKeyDown(drav::test::keyOf(SDLK_ESCAPE));
        drav::setMainUIEngine(nullptr);
    }
    arrived(1, {34, 25}, "the map closed");
    EXPECT_EQ(greeted(), 0) << "the vale greeted a party still on the square";

    walkTo({0, 23});
    leaveBy({-1, 23});
    EXPECT_EQ(greeted(), 1) << "the first step out of the west gate was not greeted";
    arrived(0, {20, 15}, "out of the west gate");
    enterHere();
    walkTo({0, 23});
    drav::MessageLog::instance().clear();
    leaveBy({-1, 23});
    EXPECT_EQ(greeted(), 0) << "the vale greeted a second arrival";
}

// The harbour and the end: E on the end of the vale's pier leads onto Buglurji's coast
// road, any edge of the harbour back onto the pier; Dukhada's road north leads to the
// Drowned Chapel and the chapel's south edge back. The harbours reached only by ship
// (Fort Glomwon, Anhsirk) have no exits.
TEST_F(SampleWorldLinksTest, TheHarbourAndTheChapelBothWays) {
    drav::startNewGame(true);
    drav::getParty().saveSlot = kSlot;
    drav::changeLevel(0, false);
    drav::getParty().setPartyPosition({7, 30});
    walkTo({3, 30});
    enterHere();
    arrived(4, {1, 14}, "E on the pier's end");
    leaveBy({-1, 14});
    arrived(0, {3, 30}, "out of the harbour by its road");

    drav::changeLevel(30, true);
    drav::getParty().setPartyPosition({21, 32});
    walkTo({20, 0});
    leaveBy({20, -1});
    arrived(107, {20, 42}, "up Dukhada's road");
    walkTo({20, 43});
    leaveBy({20, 44});
    arrived(30, {20, 1}, "down the chapel's road");
}

// Every landing of a voyage and the final place of a cleared game are free cells, and
// each harbour's master stands next to its landing. The masters go by the names the
// quest and the other people give them: the talk's header shows the group's name,
// which entering a level sets from the creature type.
TEST_F(SampleWorldLinksTest, ShipsLandOnFreeCellsBesideTheHarbourMaster) {
    drav::startNewGame(true);
    drav::getParty().saveSlot = kSlot;
    auto masterNear = [this](IntVector2 cell) {
        for (const drav::CreatureGroup& g : level().data.groups)
            if (g.used() && drav::creatureTypes[std::size_t(g.representativeType)].conversation == "Harbour" &&
                std::abs(g.x - cell.x) <= 1 && std::abs(g.y - cell.y) <= 1)
                return g.name();
        return std::string();
    };
    const struct {
        std::int32_t level;
        IntVector2 cell;
        const char* master;  // empty: nobody
    } landings[] = {{4, {38, 21}, "Harbour master Oswin"},  {30, {21, 32}, "Harbour master Ilse"},
                    {31, {40, 25}, "Harbour master Ruko"},  {34, {45, 15}, "Harbour master Tamsin"},
                    {107, {26, 38}, ""}};
    for (const auto& l : landings) {
        SCOPED_TRACE("level " + std::to_string(l.level));
        drav::changeLevel(l.level, drav::getWorld().level != nullptr);
        drav::getParty().setPartyPosition(l.cell);
        EXPECT_FALSE(drav::partyWouldBeStopped(level(), l.cell));
        EXPECT_EQ(masterNear(l.cell), l.master);
    }
    // The vale's pier has a master too, though no ship puts in there.
    drav::changeLevel(0, true);
    EXPECT_EQ(masterNear({7, 31}), "Harbour master Lune");
}

// The chapel's bell ends the game the first time the party steps up to it.
TEST_F(SampleWorldLinksTest, TheChapelBellEndsTheGameOnce) {
    drav::startNewGame(true);
    drav::getParty().saveSlot = kSlot;
    drav::WorldEventQueue::instance().clear();
    drav::changeLevel(107, true);
    // The bell rings once the warden's men who guard it are beaten (a step of the
    // reeve's errand, whose own test covers the bell before that).
    drav::lua::gameScriptParty().setQuestData(200, 9);
    for (drav::CreatureGroup& g : level().data.groups)
        if (g.used() && g.tag == 1) {
            g.memberCount = 0;
            g.members.fill(0);
            g.representativeType = 0;
        }
    drav::getParty().setPartyPosition({20, 40});
    const auto cleared = [] {
        int n = 0;
        for (const drav::WorldEvent& e : drav::WorldEventQueue::instance()) n += e.kind == drav::kWorldEventGameCleared;
        return n;
    };
    walkTo({20, 8});
    EXPECT_EQ(cleared(), 0);
    walkTo({20, 7});
    EXPECT_EQ(cleared(), 1);
    walkTo({20, 9});
    walkTo({20, 7});
    EXPECT_EQ(cleared(), 1);
    drav::WorldEventQueue::instance().clear();
}

// The walks above reach every level of the table: a level added to the sample world
// must join them.
TEST_F(SampleWorldLinksTest, EveryLevelOfTheTableIsOnTheWalk) {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, info] : drav::getLevelInfos().levels()) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 1, 3, 4, 30, 31, 34, 35, 39, 107}))
        << "a new level needs its links in EveryStairsExitAndEntranceBothWays";
}

}  // namespace
