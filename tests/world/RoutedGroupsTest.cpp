// A won fight sends away only the group that ran from it. The battle puts the runners
// back into their group beside the party, and the level's script sends that group off
// for good; a group that did not fight stays where it stands, however close, and the
// vale's bandits count as beaten only when the party fought them. Played through the
// sample world's own level scripts: steps on the vale meet the groups (a placed group
// beside the road, or one the vale makes at random), and real battles end them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleStart.h"
#include "battle/Fighter.h"
#include "core/MessageLog.h"
#include "rpg/Party.h"
#include "world/EnemyGroups.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "world/WorldEvent.h"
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

}  // namespace
