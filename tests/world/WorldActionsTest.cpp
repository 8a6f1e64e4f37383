// The world's pending actions and the game turns they ask for, and its containers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldTestSupport.h"

namespace drav {
namespace {

using worldtest::WorldTest;

// What happened, in order: "A", "B" for executed actions, "t" for passed turns.
std::vector<std::string> journal;

// Writes its name to the journal when executed and "~name" when destroyed. It adds its turns to
// turnsToPass and then runs the optional callback, so the journal shows the order in which
// runActions executes actions, deletes them and passes turns.
class NoteAction : public WorldAction {
public:
    NoteAction(std::string name, int turns, std::function<void()> also = nullptr)
        : name_(std::move(name)), turns_(turns), also_(std::move(also)) {}
    ~NoteAction() override { journal.push_back("~" + name_); }
    void execute() override {
        journal.push_back(name_);
        getWorld().turnsToPass += turns_;
        if (also_) also_();
    }

private:
    std::string name_;
    int turns_;
    std::function<void()> also_;
};

class WorldActionsTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        journal.clear();
        // Logs "t" for each game turn and marks every member dead on turn killAfterTurns. The
        // default -1 never matches, because turns counts up from 1.
        World::setGameTurn([this] {
            journal.push_back("t");
            if (++turns == killAfterTurns) {
                for (int slot = 0; slot < getParty().membersEnd(); ++slot) getParty().member(slot).deadOrAbsent = 1;
            }
        });
    }
    int turns = 0;
    int killAfterTurns = -1;
};

TEST_F(WorldActionsTest, NewestRunsFirstAndItsTurnsPassBeforeTheNextOlder) {
    World& world = getWorld();
    world.pushAction(std::make_unique<NoteAction>("A", 1));
    world.pushAction(std::make_unique<NoteAction>("B", 2));
    world.runActions();
    // LIFO: B is executed and destroyed, and its 2 turns pass before A is even popped.
    EXPECT_EQ(journal, (std::vector<std::string>{"B", "~B", "t", "t", "A", "~A", "t"}));
    EXPECT_EQ(world.turnsToPass, 0);
    EXPECT_EQ(world.popAction(), nullptr);
}

TEST_F(WorldActionsTest, AnActionPushedByTheRunningOneComesNext) {
    World& world = getWorld();
    world.pushAction(std::make_unique<NoteAction>("A", 0));
    world.pushAction(std::make_unique<NoteAction>(
        "B", 1, [] { getWorld().pushAction(std::make_unique<NoteAction>("C", 0)); }));
    world.runActions();
    EXPECT_EQ(journal, (std::vector<std::string>{"B", "~B", "t", "C", "~C", "A", "~A"}));
}

TEST_F(WorldActionsTest, AnEmptyStackStillLetsThePendingTurnsPass) {
    getWorld().turnsToPass = 5;
    getWorld().runActions();
    EXPECT_EQ(turns, 5);
    EXPECT_EQ(getWorld().turnsToPass, 0);
}

TEST_F(WorldActionsTest, ANegativeTurnCountPassesNothingAndIsCleared) {
    getWorld().turnsToPass = -3;
    // A negative count passes no turn and is reset to 0.
    getWorld().runActions();
    EXPECT_EQ(turns, 0);
    EXPECT_EQ(getWorld().turnsToPass, 0);
}

TEST_F(WorldActionsTest, TheRunStopsWhenThePartyFallsAndDropsThePoppedAction) {
    World& world = getWorld();
    killAfterTurns = 2;
    world.pushAction(std::make_unique<NoteAction>("A", 0));
    world.pushAction(std::make_unique<NoteAction>("B", 0));
    // C's 3 turns: the party falls on the second one, so the run stops with B popped but never
    // executed.
    world.pushAction(std::make_unique<NoteAction>("C", 3));
    world.runActions();
    // C ran; B was popped before the turns and is deleted unexecuted; A stays.
    EXPECT_EQ(journal, (std::vector<std::string>{"C", "~C", "t", "t", "~B"}));
    EXPECT_EQ(world.turnsToPass, 2);  // the fatal turn is not counted off
    // A was never popped; resetting it logs "~A", which shows the world still owned it.
    auto rest = world.popAction();
    ASSERT_NE(rest, nullptr);
    rest.reset();
    EXPECT_EQ(journal.back(), "~A");
}

TEST_F(WorldActionsTest, TheRunStopsWhenTheGameIsLeft) {
    // Leaving is requested on the first turn, so only 1 of the 4 turns passes.
    World::setGameTurn([this] {
        ++turns;
        leaveGameRequested = true;
    });
    getWorld().turnsToPass = 4;
    getWorld().runActions();
    EXPECT_EQ(turns, 1);
}

TEST_F(WorldActionsTest, WithoutStepRulesATurnIsSixSecondsOfGameTime) {
    World::setGameTurn(nullptr);
    const std::uint32_t before = getParty().time;
    getWorld().turnsToPass = 2;
    getWorld().runActions();
    // With no hook each turn adds 6 to the party's time: 2 turns give 12.
    EXPECT_EQ(getParty().time, before + 12);
}

TEST_F(WorldActionsTest, NewContainersFillTheFirstGapInTheIds) {
    World& world = getWorld();
    // Ids 1 to 4. Erasing 3 leaves a gap that the next container takes; the one after that gets 5,
    // since 1 to 4 are in use.
    for (int i = 0; i < 4; ++i) world.createContainer();
    world.containers.erase(3);
    Container& c = world.createContainer();
    EXPECT_EQ(c.id, 3);
    EXPECT_EQ(world.findContainer(3), &c);
    EXPECT_EQ(world.createContainer().id, 5);
    EXPECT_EQ(world.findContainer(9), nullptr);
}

}  // namespace
}  // namespace drav
