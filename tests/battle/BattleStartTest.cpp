// A battle started headless from a creature group of the sample world, and its end.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "battle/Battle.h"
#include "battle/BattleFieldGenerator.h"
#include "battle/BattleStart.h"
#include "battle/BattleStartIds.h"
#include "battle/HitResolution.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemType.h"
#include "rpg/Party.h"
#include "rpg/PartyTestSupport.h"
#include "rpg/RpgIds.h"
#include "script/LuaFunction.h"
#include "script/ScriptEnvironment.h"
#include "world/Level.h"
#include "world/World.h"

namespace {

using namespace drav;

// Creature type ids for the group built in SetUp; the placement test expects exactly two of the
// first and one of the second among the enemies.
constexpr std::int32_t kGoblin = 10, kOrc = 12;
// Block value written into every level cell, so the whole level is uniform terrain.
constexpr std::int32_t kGrass = 2;

// Fixture with four present members in slots 0 to 3 and empty slots 4 to 7. One hunting group of
// three creatures stands two cells east of the party and carries a single item.
class BattleStartTest : public partytest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Touches the creature database singleton so it exists before any creature type is used by
        // the group or the battle.
        CreatureDatabase::instance();
        Level& level = *getWorld().level;
        // Every cell gets the same block and every cell is marked explored.
        for (LevelCell& c : level.cells) c.block = kGrass;
        std::fill(level.data.explored.begin(), level.data.explored.end(), 1);
        PartyData& party = getParty();
        // Slots 0 to 3 become Member0 to Member3 and are present; slots 4 to 7 get the empty-slot
        // name and are flagged dead or absent. This is why partyFighters yields exactly four
        // fighters.
        for (int slot = 0; slot < 8; ++slot) {
            Character& c = party.member(slot);
            c.name = slot < 4 ? "Member" + std::to_string(slot) : kEmptySlotName;
            c.deadOrAbsent = slot < 4 ? 0 : 1;
        }
        // The group lives in the level; group_ only points at the slot handed out, so tests can
        // inspect it after the battle writes back.
        group_ = getWorld().level->freeGroupSlot();
        group_->addMember(kGoblin);
        group_->addMember(kGoblin);
        group_->addMember(kOrc);
        group_->representativeType = kGoblin;
        group_->hostility = kGroupHunter;
        // Two cells east on the same row: approachDirection gives 6 for an east-lying group, as
        // the case {13, 9} in the first test shows.
        group_->x = partyCell.x + 2;
        group_->y = partyCell.y;
        // The group's only item; starting a battle moves it into one enemy's backpack marked
        // kStatusFromLevelEnemy.
        group_->items.push_back(makeItemByBase(crc32("Arrows"), 4));
    }

    void TearDown() override {
        // Ends whatever battle the test left running before the base fixture tears the world down.
        endBattle();
        GameTest::TearDown();
    }

    // Collects the current battle's fighters whose side equals s, in the fighters map's order;
    // currentBattle must be set.
    std::vector<Fighter*> side(std::int32_t s) {
        std::vector<Fighter*> out;
        for (const auto& [id, f] : currentBattle->fighters)
            if (f->side == s) out.push_back(f.get());
        return out;
    }

    CreatureGroup* group_ = nullptr;
};

TEST_F(BattleStartTest, ApproachDirectionsAndFormationCells) {
    const struct {
        IntVector2 group;
        std::int32_t direction;
    } cases[] = {{{12, 8}, 8}, {{12, 10}, 2}, {{11, 9}, 4}, {{13, 9}, 6}, {{11, 8}, 7}, {{13, 10}, 3}, {{12, 9}, 2}};
    for (const auto& c : cases) EXPECT_EQ(approachDirection({12, 9}, c.group), c.direction) << c.group.x << "," << c.group.y;
    // Two different direction/slot pairs land on the same cell, (28, 29).
    EXPECT_EQ(formationCell(1, 3), (IntVector2{28, 29}));
    EXPECT_EQ(formationCell(9, 7), (IntVector2{28, 29}));
    // Direction 5 has no formation and gives the (-1, -1) marker.
    EXPECT_EQ(formationCell(5, 0), (IntVector2{-1, -1}));
    // Off the overland the window keeps 4 cells from the level's edges.
    EXPECT_EQ(battleWorldOrigin({1, 28}, 40, 30, false), (IntVector2{4, 25}));
    // On the overland the origin is the party cell as given, with no clamping.
    EXPECT_EQ(battleWorldOrigin({1, 28}, 40, 30, true), (IntVector2{1, 28}));
}

TEST_F(BattleStartTest, AStartedBattlePlacesThePartyInFormationAndTheGroupOppositeWithItsItems) {
    // false selects a normal fight rather than an arena fight (see the arena test); the direction
    // is computed from the party and group cells, which is 6 here.
    Battle& b = drav::startBattle(*group_, false, 0, approachDirection(partyCell, group_->cell()));
    EXPECT_EQ(currentBattle, &b);
    EXPECT_TRUE(battleRunning);
    EXPECT_EQ(b.round, 1);
    EXPECT_EQ(b.worldOrigin, partyCell);

    const auto party = b.partyFighters();
    ASSERT_EQ(party.size(), 4u);
    // Each member stands in the formation cell for direction 6 and its slot, faces 6, and starts
    // under player control.
    for (const auto& [slot, f] : party) {
        EXPECT_EQ(f->cell(), formationCell(6, slot)) << slot;
        EXPECT_EQ(f->facing, 6);
        EXPECT_EQ(f->aiControlled, 0);
    }

    const auto enemies = side(kSideEnemy);
    ASSERT_EQ(enemies.size(), 3u);
    std::multiset<std::int32_t> types;
    std::set<std::pair<int, int>> cells;
    std::int32_t marked = 0;
    for (Fighter* e : enemies) {
        types.insert(e->creatureType);
        cells.insert({e->x, e->y});
        EXPECT_EQ(e->facing, 4);  // toward the party
        EXPECT_GE(e->x, 30);      // direction 6: x from range B, y from range A
        EXPECT_LE(e->x, 39);
        EXPECT_GE(e->y, 18);
        EXPECT_LE(e->y, 35);
        // The first creature name of each enemy is taken from the creatureTypes table entry of its
        // type.
        EXPECT_STREQ(e->creatureNames[0].c_str(), creatureTypes[std::size_t(e->creatureType)].name);
        // Counts marked items across all enemies: the group's single item must end up on exactly
        // one creature.
        for (const Item& item : e->character->inventory.backpack) marked += item.hasStatus(kStatusFromLevelEnemy);
    }
    EXPECT_EQ(types, (std::multiset<std::int32_t>{kGoblin, kGoblin, kOrc}));
    EXPECT_EQ(cells.size(), 3u);
    EXPECT_EQ(marked, 1);
    // The item was moved, not copied, so the group keeps nothing while the battle runs.
    EXPECT_TRUE(group_->items.empty());
    std::int32_t entries = 0;
    // Four members plus three creatures give seven fighter entries in the scheduler.
    for (const auto& e : b.scheduler->entries()) entries += e.kind == kEntryFighter;
    EXPECT_EQ(entries, 7);
}

TEST_F(BattleStartTest, TheEndWritesSurvivorsBackDropsTheFieldsItemsAndLetsTheRoundsPass) {
    // A round party cell makes the origin and the ground-item cell arithmetic easy to follow.
    partyCell = {10, 10};
    Battle& b = drav::startBattle(*group_, false, 0, 6);
    ASSERT_EQ(b.worldOrigin, (IntVector2{10, 10}));
    auto enemies = side(kSideEnemy);
    ASSERT_EQ(enemies.size(), 3u);
    // One creature died, one fled with its marked item, one stays.
    Fighter* carrier = nullptr;
    // Finds the enemy holding the marked item; the other two are split into one dead and one left
    // standing.
    for (Fighter* e : enemies)
        for (const Item& item : e->character->inventory.backpack)
            if (item.hasStatus(kStatusFromLevelEnemy)) carrier = e;
    ASSERT_NE(carrier, nullptr);
    // Any enemy other than the carrier will do for the dead one.
    Fighter* dead = carrier == enemies[0] ? enemies[1] : enemies[0];
    dead->character->deadOrAbsent = 1;
    carrier->character->deadOrAbsent = 1;
    carrier->flags |= FighterFlag::Fled;
    // A member fled, another died, a third sleeps.
    Character& fled = getParty().member(1);
    fled.deadOrAbsent = 1;
    b.findFighterOfCharacter(&fled)->flags |= FighterFlag::Fled;
    getParty().member(2).deadOrAbsent = 1;
    getParty().member(3).addEffect(crc32("Sleep"), 1, 600);
    // Loot lying on battle cell (30, 13) belongs to world cell (10 - 4 + 5, 10 - 4 + 2).
    b.groundItems.emplace_back(makeItemByBase(crc32("Arrows"), 2), IntVector2{30, 13});
    // With round 7 the party clock advances by 70 when the battle ends, ten per round.
    b.round = 7;
    // This flag is what endBattle hands to onBattleFinished, so finishedWith must come back true.
    battleOutcome.enemiesBeaten = true;

    bool finishedWith = false;
    Level& level = *getWorld().level;
    // The level script gives endBattle an environment in which to find onBattleFinished; the
    // lambda only records the flag it is called with.
    level.script = std::make_unique<lua::ScriptEnvironment>("Scripts/Tests/NoSuchScript.lua", host());
    level.script->environment().set("onBattleFinished", [&](bool beaten) { finishedWith = beaten; });

    const std::uint32_t before = getParty().time;
    endBattle();
    // Dropped before TearDown's endBattle runs again, since the lambda captures locals of this
    // test by reference.
    level.script.reset();

    EXPECT_EQ(currentBattle, nullptr);
    EXPECT_FALSE(battleRunning);
    EXPECT_TRUE(finishedWith);
    EXPECT_EQ(getParty().time - before, 70u);
    // Three minus the dead one: the fled carrier counts as a survivor and is written back to the
    // group.
    EXPECT_EQ(group_->memberCount, 2);
    EXPECT_TRUE(group_->used());
    // The carrier's item returns to the group with its battle marking cleared.
    ASSERT_EQ(group_->items.size(), 1u);
    EXPECT_FALSE(group_->items[0].hasStatus(kStatusFromLevelEnemy));
    // A fled member is present again after the battle; a dead one stays dead, and the sleep effect
    // is lifted.
    EXPECT_EQ(fled.deadOrAbsent, 0);
    EXPECT_NE(getParty().member(2).deadOrAbsent, 0);
    EXPECT_FALSE(getParty().member(3).hasEffect(crc32("Sleep")));
    bool dropped = false;
    // (30, 13) maps to world cell (11, 8) through the origin (10, 10); some non-empty ground item
    // must lie there.
    for (const GroundItem& g : level.data.groundItems) dropped = dropped || (!g.item.empty() && g.cell == IntVector2{11, 8});
    EXPECT_TRUE(dropped);
}

TEST_F(BattleStartTest, AGroupWhoseCreaturesAllDiedLeavesItsSlot) {
    drav::startBattle(*group_, false, 0, 2);
    // With all three creatures dead nothing is written back, and the group's slot is released.
    for (Fighter* e : side(kSideEnemy)) e->character->deadOrAbsent = 1;
    battleOutcome.enemiesBeaten = true;
    endBattle();
    EXPECT_EQ(group_->memberCount, 0);
    EXPECT_FALSE(group_->used());
}

TEST_F(BattleStartTest, AnArenaFightTakesOnlyArenaMembersOnTheDefaultField) {
    // Only member 0 is flagged for the arena, and a hired character is added. Only one party
    // fighter and no ally fighter are expected.
    getParty().member(0).setProperty(startid::kArenaMemberProperty, 1);
    getParty().hiredCharacters().push_back(std::make_unique<Character>());
    // true starts an arena fight on the default field, which carries block 291 at kArenaGateCell.
    Battle& b = drav::startBattle(*group_, true, 0, 2);
    EXPECT_EQ(b.partyFighters().size(), 1u);
    EXPECT_TRUE(side(kSideAlly).empty());
    EXPECT_EQ(b.field.blockAt(kArenaGateCell), 291);
    const bool survivorsBefore = group_->used();
    battleOutcome.enemiesBeaten = false;
    endBattle();
    EXPECT_EQ(group_->memberCount, 3);  // an arena fight writes nothing back
    EXPECT_EQ(group_->used(), survivorsBefore);
}

// A won battle ends with one line in the message log of what the members gained in
// it (what they had before does not count); a lost battle, or one where nobody
// gained anything, adds none.
TEST_F(BattleStartTest, AWonBattleSaysWhatTheMembersGainedInIt) {
    // Collects only log lines containing "experience", so other messages do not disturb the
    // comparison.
    const auto experienceLines = [] {
        std::vector<std::string> out;
        for (const MessageLog::Message& m : MessageLog::instance().messages())
            if (m.text.find("experience") != std::string::npos) out.push_back(m.text);
        return out;
    };
    const struct {
        const char* what;
        bool won;
        std::int64_t gains[4];
        std::vector<std::string> lines;
    } cases[] = {
        {"one member", true, {0, 40, 0, 0}, {"Member1 gains 40 experience."}},
        {"three members", true, {34, 0, 23, 7}, {"The party gains 64 experience: Member0 34, Member2 23, Member3 7."}},
        {"nobody", true, {0, 0, 0, 0}, {}},
        {"a lost battle", false, {30, 0, 0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Experience is reset to a known base before every case, because only the gain since the
        // battle started is reported.
        for (int slot = 0; slot < 4; ++slot) getParty().member(slot).experience = 1000 * (slot + 1);
        MessageLog::instance().clear();
        drav::startBattle(*group_, false, 0, 2);
        // Gains are added after startBattle, so they count as earned in this battle.
        for (int slot = 0; slot < 4; ++slot) getParty().member(slot).experience += c.gains[slot];
        battleOutcome.enemiesBeaten = c.won;
        // Both outcome flags are set, because a lost battle must add no line even when a member
        // gained.
        battleOutcome.partyDefeated = !c.won;
        endBattle();
        EXPECT_EQ(experienceLines(), c.lines);
    }

    // A landed blow of 35 physical damage earns 35 / 10 + 20 = 23 and a draw below 15:
    // the line names what the blow gave, after the level's own word on the fight.
    Level& level = *getWorld().level;
    // onBattleFinished adds its own log line, which must come before the experience line.
    level.script = std::make_unique<lua::ScriptEnvironment>("Scripts/Tests/NoSuchScript.lua", host());
    level.script->environment().set("onBattleFinished", [](bool) {
        MessageLog::instance().add("The cellars fall quiet again.", false, false);
    });
    MessageLog::instance().clear();
    Battle& b = drav::startBattle(*group_, false, 0, 2);
    Fighter* striker = b.findFighterOfCharacter(&getParty().member(0));
    ASSERT_NE(striker, nullptr);
    Fighter* rat = side(kSideEnemy).front();
    // The recorded last physical damage is what awardCombatExperience reads for the blow.
    rat->character->setVariableDouble(kLastPhysicalDamageProperty, 35.0);
    const std::int64_t before = getParty().member(0).experience;
    awardCombatExperience(*striker, *rat);
    const std::int64_t gained = getParty().member(0).experience - before;
    // With 35 damage, 35 / 10 in integer division is 3; plus 20 gives 23. A draw from 0 to 14 adds
    // at most 14, so the gain lies in 23 to 37.
    EXPECT_GE(gained, 23);
    EXPECT_LE(gained, 37);
    battleOutcome.enemiesBeaten = true;
    endBattle();
    level.script.reset();
    std::vector<std::string> lines;
    for (const MessageLog::Message& m : MessageLog::instance().messages()) lines.push_back(m.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"The cellars fall quiet again.",
                                               "Member0 gains " + std::to_string(gained) + " experience."}));
    // Leaves the log empty for later tests.
    MessageLog::instance().clear();
}

}  // namespace
