// Arena fights: generated gladiators, the challenge, and what a won or lost fight
// leaves behind.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "battle/Arena.h"
#include "battle/Battle.h"
#include "battle/BattleStart.h"
#include "battle/BattleStartIds.h"
#include "rpg/CreatureType.h"
#include "rpg/Item.h"
#include "rpg/ItemType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "rpg/PartyTestSupport.h"
#include "world/EnemyGroups.h"
#include "world/Level.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace {

using namespace drav;

// Skill slots the opponent factor is expected to scale; any other slot, such as skills[21] below,
// keeps the template's value.
constexpr std::int32_t kToughness = 31, kSword = 20, kDodge = 8;

// The party has three living members named Member0 to Member2, and every other slot is empty and
// absent. creatureTypes is saved and restored because the tests check that a generated opponent's
// name appears in the gladiator's type entry.
class ArenaTest : public partytest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        CreatureDatabase::instance();
        savedTypes_ = creatureTypes;
        // Arena state and queued world events are process-wide, so both are cleared before and
        // after each test to keep one test's challenge out of the next.
        Arena::reset();
        WorldEventQueue::instance().clear();
        for (int slot = 0; slot < kPartySlotCount; ++slot) {
            Character& c = getParty().member(slot);
            c.name = slot < 3 ? "Member" + std::to_string(slot) : kEmptySlotName;
            c.deadOrAbsent = slot < 3 ? 0 : 1;
        }
    }
    void TearDown() override {
        // Ends any battle a test left running and clears the fight settler before the arena is
        // reset.
        endBattle();
        setArenaFightSettler(nullptr);
        Arena::reset();
        WorldEventQueue::instance().clear();
        creatureTypes = savedTypes_;
        GameTest::TearDown();
    }

    // Dereferences without a check, so a caller must have generated an opponent first.
    static const Character& opponent() { return *Arena::generatedOpponent(); }
    static const Character& gladiatorTemplate() {
        return *getNpcDatabase().creatureTemplate(std::uint32_t(kGladiatorCreatureType));
    }

    CreatureTypeTable savedTypes_;
};

TEST_F(ArenaTest, AnOpponentIsASeededSwordsmanNamedInTheCreatureTable) {
    std::set<std::string> names;
    // Each seed, including the largest 32-bit value, is drawn twice. The same seed must give the
    // same name, sprite and sword, and the five seeds together must give more than one name.
    for (const std::uint32_t seed : {1u, 2u, 77u, 4096u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        Arena::generateNextOpponent(kGladiatorCreatureType, seed, 1.0f);
        // A copy, because the second generation replaces the opponent that opponent() refers to.
        const Character first = opponent();
        Arena::generateNextOpponent(kGladiatorCreatureType, seed, 1.0f);
        const Character& again = opponent();

        EXPECT_EQ(again.name, first.name);
        EXPECT_EQ(again.defaultSprite, first.defaultSprite);
        const Item& sword = again.inventory.equipment[kSlotRightHand];
        EXPECT_TRUE(sword.matches(first.inventory.equipment[kSlotRightHand]));
        names.insert(again.name);

        const std::string suffix = " the gladiator";
        ASSERT_GT(again.name.size(), suffix.size());
        EXPECT_EQ(again.name.substr(again.name.size() - suffix.size()), suffix);
        EXPECT_EQ(again.text1, again.name);
        EXPECT_EQ(again.text2, again.name);
        const CreatureType& type = creatureTypes[kGladiatorCreatureType];
        // All three name fields of the gladiator type carry the generated name, so any text naming
        // the creature shows the same gladiator.
        for (const char* field : {type.name, type.definiteName, type.indefiniteName}) EXPECT_EQ(std::string(field), again.name);

        EXPECT_EQ(sword.type(), kItemTypeWeapon);
        EXPECT_EQ(sword.weaponKind(), 0);
        EXPECT_GE(sword.weaponDamage(), 7);

        const SpriteDef& s = again.defaultSprite;
        // The sprite is one of three 32-wide frames, and the active frame sits 32 pixels below it
        // in the same column.
        const bool knownFrame = (s.x == 128 && s.y == 0) || (s.x == 0 && s.y == 0) || (s.x == 64 && s.y == 64);
        EXPECT_TRUE(knownFrame) << s.x << "," << s.y;
        EXPECT_EQ(s.w, 32);
        EXPECT_EQ(again.mapSprite, s);
        EXPECT_EQ(again.activeSprite.x, s.x);
        EXPECT_EQ(again.activeSprite.y, s.y + 32);
        EXPECT_TRUE(again.hasSpecialPower(startid::kPowerNeverLeaveItems));
    }
    EXPECT_GT(names.size(), 1u);
}

// The level of 5 is multiplied by the factor, and a half rounds up: 1.5 gives 7.5, which becomes
// 8, and 0.5 gives 2.5, which becomes 3. The three listed skills are multiplied without rounding.
TEST_F(ArenaTest, TheFactorScalesLevelAndThreeSkills) {
    const Character& base = gladiatorTemplate();
    ASSERT_EQ(base.level, 5);
    const struct {
        float factor;
        std::int32_t level;
    } cases[] = {{1.0f, 5}, {1.5f, 8}, {0.5f, 3}, {2.0f, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.factor);
        Arena::generateNextOpponent(kGladiatorCreatureType, 9, c.factor);
        EXPECT_EQ(opponent().level, c.level);
        for (const std::int32_t skill : {kToughness, kSword, kDodge})
            EXPECT_DOUBLE_EQ(opponent().skills[skill], base.skills[skill] * double(c.factor)) << skill;
        EXPECT_DOUBLE_EQ(opponent().skills[21], base.skills[21]);  // any other skill stays
    }
}

// Type 0 and a type past the table both throw, and no opponent is left behind.
TEST_F(ArenaTest, ATemplateThatDoesNotExistIsRefused) {
    EXPECT_THROW(Arena::generateNextOpponent(0, 1, 1.0f), std::exception);
    EXPECT_THROW(Arena::generateNextOpponent(9999, 1, 1.0f), std::exception);
    EXPECT_EQ(Arena::generatedOpponent(), nullptr);
}

TEST_F(ArenaTest, TheChallengeMarksOnlyTheSelectedMemberAndPostsAnArenaBattle) {
    PartyData& party = getParty();
    // Marks set earlier on other members, full or partial, must all be cleared by the challenge.
    party.member(0).setVariableDouble(startid::kArenaMemberProperty, 1.0);
    party.member(2).setVariableDouble(startid::kArenaMemberProperty, 0.5);
    // The active member is the one the challenge marks and sends into the ring.
    party.members->activeMember = 1;

    // The arguments are the opponent type, the master's type, the quest key that counts wins, the
    // stake and the conversation flag, and all are kept in Arena::state.
    Arena::attemptToFight(kGladiatorCreatureType, 120, 700, 250, 41);

    for (int slot = 0; slot < kPartySlotCount; ++slot)
        EXPECT_EQ(party.member(slot).propertyValue(startid::kArenaMemberProperty), slot == 1 ? 1.0 : 0.0) << slot;
    const Arena::State& s = Arena::state();
    EXPECT_EQ(s.opponentType, kGladiatorCreatureType);
    EXPECT_EQ(s.masterType, 120);
    EXPECT_EQ(s.winsKey, 700);
    EXPECT_EQ(s.stake, 250);
    EXPECT_EQ(s.conversationFlag, 41);

    WorldEventQueue& queue = WorldEventQueue::instance();
    ASSERT_EQ(queue.size(), 1u);
    const WorldEvent e = queue.pop();
    EXPECT_EQ(e.kind, kWorldEventBattle);
    EXPECT_TRUE(e.battle.arena);
    EXPECT_EQ(e.battle.lighting, 0);
    CreatureGroup* group = resolveWorldGroup(e.battle.group);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group, arenaGroup().get());
    EXPECT_EQ(group->memberCount, 1);
    EXPECT_EQ(group->members[0], kGladiatorCreatureType);
    // The arena group stands one cell north of the party's cell, in the group slot kept for the
    // arena.
    EXPECT_EQ(group->cell(), (IntVector2{kPartyCell.x, kPartyCell.y - 1}));
    EXPECT_EQ(worldGroupSlot(*group), kArenaGroupSlot);
}

TEST_F(ArenaTest, TheArenaBattleFieldsTheMarkedMemberAgainstTheGeneratedGladiator) {
    Arena::generateNextOpponent(kGladiatorCreatureType, 5, 1.0f);
    getParty().members->activeMember = 2;
    Arena::attemptToFight(kGladiatorCreatureType, 120, 700, 250, 41);
    const WorldEvent e = WorldEventQueue::instance().pop();

    // The posted battle event alone must field only the marked member, member 2, against one enemy
    // carrying the generated opponent's name and sword.
    Battle* battle = drav::startBattle(e.battle);
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(battle->arenaBattle);
    const auto party = battle->partyFighters();
    ASSERT_EQ(party.size(), 1u);
    EXPECT_EQ(party.begin()->second->character, &getParty().member(2));
    int enemies = 0;
    for (const auto& [id, f] : battle->fighters)
        if (f->side == kSideEnemy) {
            ++enemies;
            EXPECT_EQ(f->character->name, opponent().name);
            EXPECT_TRUE(f->character->inventory.equipment[kSlotRightHand].matches(
                opponent().inventory.equipment[kSlotRightHand]));
        }
    EXPECT_EQ(enemies, 1);
}

TEST_F(ArenaTest, AWinCountsPaysAndLetsTheMasterSpeakALossChangesNothing) {
    Level& level = *getWorld().level;
    // Slot 0 is left as it is, and slots 1 and 2 both hold the master type 120, so the test can
    // check that the first of them is the one that speaks.
    level.data.groups.resize(3);
    level.data.groups[1].representativeType = 120;
    level.data.groups[1].addMember(120);
    level.data.groups[2].representativeType = 120;
    level.data.groups[2].addMember(120);
    PartyData& party = getParty();
    party.money = 10;
    Arena::attemptToFight(kGladiatorCreatureType, 120, 700, 250, 41);
    WorldEventQueue& queue = WorldEventQueue::instance();
    // Drops the battle event the challenge posted, so only events from settleFight are counted.
    queue.clear();

    // A loss leaves the money at 10, writes no win key and posts nothing.
    Arena::settleFight(false);
    EXPECT_EQ(party.money, 10);
    EXPECT_EQ(party.questData.count(700), 0u);
    EXPECT_TRUE(queue.empty());

    for (const std::int32_t wins : {1, 2}) {
        Arena::settleFight(true);
        EXPECT_EQ(party.flag(700), wins);
        // Each win pays the stake of 250: 260 after the first, 510 after the second.
        EXPECT_EQ(party.money, 10 + 250 * wins);
        ASSERT_EQ(queue.size(), 1u);
        const WorldEvent e = queue.pop();
        EXPECT_EQ(e.kind, kWorldEventConversation);
        EXPECT_EQ(e.conversationGroup.slot, 1);  // the first master on the level
        EXPECT_EQ(e.conversationGroup.id, std::int32_t(level.data.groups[1].id));
        EXPECT_EQ(e.conversationFlag, 41);
    }

    // Without the master on the level the win still counts and pays.
    level.data.groups.resize(1);
    Arena::settleFight(true);
    EXPECT_EQ(party.flag(700), 3);
    EXPECT_EQ(party.money, 760);
    EXPECT_TRUE(queue.empty());
}

TEST_F(ArenaTest, TheBattleEndHandsTheOutcomeToTheArena) {
    // install routes endBattle's outcome to the arena. Without it, ending the battle below would
    // settle nothing.
    Arena::install();
    struct Case {
        const char* what;
        bool partyDefeated;
        std::int32_t money, wins;
    };
    // A fight in which the party falls with its opponent is lost: no stake, no win.
    for (const Case& c : {Case{"won", false, 250, 1}, Case{"both sides fall", true, 0, 0}}) {
        SCOPED_TRACE(c.what);
        getParty().money = 0;
        // Removing the win key starts each case from no wins, and flag() reads 0 for a missing
        // key.
        getParty().questData.erase(700);
        Arena::attemptToFight(kGladiatorCreatureType, 120, 700, 250, 41);
        const WorldEvent e = WorldEventQueue::instance().pop();
        ASSERT_NE(drav::startBattle(e.battle), nullptr);
        // Both cases beat the enemies. Only partyDefeated decides, and a defeated party loses even
        // with its opponent down.
        battleOutcome.enemiesBeaten = true;
        battleOutcome.partyDefeated = c.partyDefeated;
        endBattle();
        EXPECT_EQ(getParty().money, c.money);
        EXPECT_EQ(getParty().flag(700), c.wins);
    }
}

// A challenge that reaches the ring with a dead fighter (the talk itself refuses a
// dead member, but a script may call it from anywhere): the body takes no turn, and
// the fight is lost at once rather than never ending.
TEST_F(ArenaTest, ADeadFighterLosesAtOnceAndTheFightEnds) {
    Arena::generateNextOpponent(kGladiatorCreatureType, 5, 1.0f);
    getParty().member(2).deadOrAbsent = 1;
    getParty().members->activeMember = 2;
    Arena::attemptToFight(kGladiatorCreatureType, 120, 700, 250, 41);
    Battle* battle = drav::startBattle(WorldEventQueue::instance().pop().battle);
    ASSERT_NE(battle, nullptr);
    // Bounded at 2000 steps of 0.05, a hundred seconds of battle time, so a fight that never ends
    // fails the test instead of hanging.
    for (int frame = 0; frame < 2000 && !battle->state.over; ++frame) battle->update(0.05f);
    EXPECT_TRUE(battle->state.over);
    EXPECT_TRUE(battleOutcome.partyDefeated);
    EXPECT_FALSE(battleOutcome.enemiesBeaten);
}

}  // namespace
