#include "world/WorldEvent.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/World.h"

namespace drav {
namespace {

// A level's group list as the consumer sees it.
struct FakeGroup {
    std::int32_t id = 0;
};

class WorldEventQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        WorldEventQueue::install(nullptr);
        currentLevelId = 3;
    }
    void TearDown() override { WorldEventQueue::install(nullptr); }

    static std::vector<std::int32_t> kinds() {
        std::vector<std::int32_t> out;
        for (const WorldEvent& e : WorldEventQueue::instance()) out.push_back(e.kind);
        return out;
    }
};

TEST_F(WorldEventQueueTest, PushRulesDropOnlyDuplicateBattlesAndASecondConversation) {
    postGroupBattleEvent(0, 11, false, false, 1);
    postGroupBattleEvent(0, 11, false, false, 0);  // same group: dropped
    postGroupBattleEvent(1, 12, false, false, 1);  // another group: kept
    postConversationEvent(2, 13, 1);
    postConversationEvent(3, 14, 1);  // any second conversation: dropped
    postLevelChangeEvent(5, 1, 2);
    postLevelChangeEvent(5, 1, 2);  // level changes are never dropped
    postEncounterEvent(4, 15);
    EXPECT_EQ(kinds(), (std::vector<std::int32_t>{0, 0, 1, 2, 2, 4}));

    // FIFO, with every field the poster gave.
    WorldEventQueue& q = WorldEventQueue::instance();
    WorldEvent first = q.pop();
    EXPECT_EQ(first.groupId, 11);
    EXPECT_EQ(first.battle.lighting, 1);
    EXPECT_EQ(first.battle.group.slot, 0);
    EXPECT_EQ(first.battle.group.levelId, 3);
    EXPECT_EQ(q.pop().groupId, 12);
    EXPECT_EQ(q.pop().conversationGroup.id, 13);
    const WorldEvent change = q.pop();
    EXPECT_EQ(change.levelId, 5);
    EXPECT_TRUE(change.message.empty());
    EXPECT_FALSE(change.findStairsUp);
    q.pop();
    EXPECT_EQ(q.pop().encounterGroup.id, 15);
    EXPECT_TRUE(q.empty());

    // Once the battle left the queue, the same group may be fought again.
    postGroupBattleEvent(0, 11, false, false, 1);
    EXPECT_EQ(q.size(), 1u);
}

TEST_F(WorldEventQueueTest, DefaultEventAndInstallGiveAFreshQueue) {
    const WorldEvent e;
    EXPECT_EQ(e.kind, kWorldEventBattle);
    EXPECT_EQ(e.battle.lighting, 1);
    EXPECT_TRUE(e.battle.group.empty());
    EXPECT_EQ(e.character, nullptr);

    postLevelChangeEvent(1, 2, 3);
    EXPECT_TRUE(WorldEventQueue::instance().hasPending(kWorldEventLevelChange));
    WorldEventQueue::install(std::make_unique<WorldEventQueue>());
    EXPECT_TRUE(WorldEventQueue::instance().empty());
}

TEST_F(WorldEventQueueTest, AGroupIsFoundOnlyWhileItsSlotStillHoldsItOnItsLevel) {
    std::vector<FakeGroup> groups{{21}, {22}};
    postGroupBattleEvent(1, 22, false, false, 1);
    const WorldEvent e = WorldEventQueue::instance().pop();

    EXPECT_EQ(resolveGroup(groups, 3, e.battle.group), &groups[1]);
    groups[1].id = 40;  // the group died and its slot was reused
    EXPECT_EQ(resolveGroup(groups, 3, e.battle.group), nullptr);
    groups[1].id = 22;
    groups.resize(1);  // the slot is gone
    EXPECT_EQ(resolveGroup(groups, 3, e.battle.group), nullptr);
    EXPECT_EQ(resolveGroup(groups, 3, CreatureGroupRef{}), nullptr);
}

TEST_F(WorldEventQueueTest, ABattleQueuedBehindALevelChangeFindsNoGroupOnTheNewLevel) {
    postLevelChangeEvent(8, 1, 1);
    postGroupBattleEvent(0, 1, false, false, 1);
    WorldEventQueue& q = WorldEventQueue::instance();

    // The consumer changes level; the new level happens to have a group 1 in slot 0.
    ASSERT_EQ(q.pop().kind, kWorldEventLevelChange);
    currentLevelId = 8;
    std::vector<FakeGroup> newLevelGroups{{1}};
    const WorldEvent battle = q.pop();
    EXPECT_EQ(resolveGroup(newLevelGroups, currentLevelId, battle.battle.group), nullptr);
}

TEST_F(WorldEventQueueTest, PoppingAnEmptyQueueIsAnError) {
    EXPECT_THROW(WorldEventQueue::instance().pop(), std::logic_error);
}

}  // namespace
}  // namespace drav
