// Creature groups taking their turns on the map, and random encounters on the
// overland with the encounter group the prompt and the battle find.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "WorldTestSupport.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "rpg/CreatureType.h"
#include "script/ScriptEnvironment.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/EnemyGroups.h"
#include "world/LevelInfos.h"
#include "world/Level.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace {

using namespace drav;

constexpr std::int32_t kGrass = 2, kWall = 6, kHills = 16, kClosedDoor = 40, kOpenDoor = 41;
constexpr std::int32_t kGoblin = 10;
constexpr const char* kEncounterScript = "Scripts/Levels/TestEncounters.lua";
// The hook's result is chosen by the global mode, which setMode writes. Mode 1 gives two of type
// 10. Mode 2 gives three of type 0. Mode 3 adds a Representative, Hostile = false and
// EvadeAlwaysFails. Mode 4 returns a string instead of a table, and mode 5 raises a Lua error. The
// global calls counts how many times the hook ran.
constexpr const char* kEncounterSource = R"(
mode = 1
calls = 0
tables = {
  {[10] = 2},
  {[0] = 3},
  {[10] = 1, [12] = 2, Representative = 14, Hostile = false, EvadeAlwaysFails = true},
  "no table",
}
function onRandomEncounter(block, pos)
  calls = calls + 1
  if mode == 5 then error("the table is broken") end
  return tables[mode]
end
)";

// Both statics are built on the first call, and every later SetUp gets the same shared pointer.
// The script is written into its own pack file, which is appended after the standard packs. dir is
// constructed before pack, so it is destroyed after it, and the file outlives the Datapack that
// reads it.
std::shared_ptr<Datapack> encounterPack() {
    static test::TempDir dir;
    static std::shared_ptr<Datapack> pack = [] {
        PackWriter writer;
        writer.add(kEncounterScript, kEncounterSource);
        const std::string path = dir.file("encounters.dat");
        writer.writeTo(path);
        std::vector<std::string> paths = standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/");
        paths.push_back(path);
        return std::make_shared<Datapack>(paths);
    }();
    return pack;
}

class EnemyGroupsTest : public worldtest::WorldTest {
protected:
    // The encounter pack is installed before CreatureDatabase::instance() is first touched here.
    // The sample world's block and level tables are then read from that same pack under their
    // standard file names.
    void SetUp() override {
        WorldTest::SetUp();
        setGamePack(encounterPack());
        CreatureDatabase::instance();
        // Other tests install block and level tables of their own: these tests read
        // the sample world's, and give the others theirs back.
        savedBlocks = std::make_unique<BlockDefinitions>(getBlockDefinitions());
        savedLevels = std::make_unique<LevelInfos>(getLevelInfos());
        getBlockDefinitions() = BlockDefinitions(encounterPack()->readText(BlockDefinitions::kFileName),
                                                 BlockDefinitions::kFileName, nullptr, nullptr);
        getLevelInfos() = LevelInfos(encounterPack()->readText(LevelInfos::kFileName), LevelInfos::kFileName);
        currentLevelId = 3;  // an ordinary level: groups act, nobody sleeps
        // A fresh 20 x 8 level with every cell grass, light 255 and no flags gives the path tests
        // open ground. The time is then set to 36000 seconds, which is hour 10.
        getWorld().level = std::make_unique<Level>(20, 8);
        level().cells.assign(level().cells.size(), LevelCell{kGrass, 255, 0});
        getParty().time = 10 * 3600;
    }

    // Restoring only when a pointer is set covers a SetUp that failed before it saved the tables.
    // The tables are given back before the base teardown runs.
    void TearDown() override {
        if (savedBlocks) getBlockDefinitions() = std::move(*savedBlocks);
        if (savedLevels) getLevelInfos() = std::move(*savedLevels);
        WorldTest::TearDown();
    }

    std::unique_ptr<BlockDefinitions> savedBlocks;
    std::unique_ptr<LevelInfos> savedLevels;

    Level& level() { return *getWorld().level; }

    // Takes the next free slot, dereferenced without a check, and gives it one goblin that is
    // already aware, so it acts on the first tick. The reference points into level().data.groups
    // and dangles once the groups are reassigned.
    CreatureGroup& group(IntVector2 cell, std::int32_t hostility) {
        CreatureGroup& g = *level().freeGroupSlot();
        g.addMember(kGoblin);
        g.representativeType = kGoblin;
        g.hostility = hostility;
        g.aware = 1;
        g.x = cell.x;
        g.y = cell.y;
        return g;
    }

    // The queue keeps its events between ticks, so tests clear it before each count they check.
    std::int32_t queued(std::int32_t kind) const {
        std::int32_t n = 0;
        for (const WorldEvent& e : WorldEventQueue::instance()) n += e.kind == kind;
        return n;
    }

    // A wall across row 2 with one opening at x = 15; the party above it.
    void buildWall(std::int32_t opening) {
        // Every cell of row 2 becomes wall before the opening is set. A group below the row can
        // only reach the party at {2, 1} by passing through x = 15.
        for (std::int32_t x = 0; x < 20; ++x) level().setBlock({x, 2}, kWall);
        level().setBlock({15, 2}, opening);
        partyCell = {2, 1};
    }
};

// A hunter fights whether the opening is grass or a closed door. A follower reaches the party
// through the same door but never queues a battle.
TEST_F(EnemyGroupsTest, HuntersAndFollowersTakeThePathThroughTheOpeningAndOpenItsDoor) {
    const struct {
        std::int32_t hostility;
        std::int32_t opening;
        bool fights;
    } cases[] = {{kGroupHunter, kGrass, true}, {kGroupHunter, kClosedDoor, true}, {kGroupFollower, kClosedDoor, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hostility " << c.hostility << ", opening " << c.opening);
        // Each case resets the groups, the cells and the queue, because the previous case left its
        // door open and its group in place.
        level().data.groups.assign(LevelData::kGroupSlots, CreatureGroup());
        level().cells.assign(level().cells.size(), LevelCell{kGrass, 255, 0});
        WorldEventQueue::instance().clear();
        buildWall(c.opening);
        CreatureGroup& g = group({3, 5}, c.hostility);
        bool throughOpening = false;
        IntVector2 last = g.cell();
        // Runs for at most 80 turns and stops once a battle is queued. Each turn must move at most
        // one cell on each axis, so diagonal steps are allowed, and must never land on a wall.
        for (int turn = 0; turn < 80 && queued(kWorldEventBattle) == 0; ++turn) {
            tickEnemyGroups();
            const IntVector2 now = g.cell();
            EXPECT_LE(std::abs(now.x - last.x), 1);
            EXPECT_LE(std::abs(now.y - last.y), 1);
            ASSERT_NE(level().blockAt(now), kWall);
            throughOpening = throughOpening || now == IntVector2{15, 2};
            last = now;
        }
        EXPECT_TRUE(throughOpening);
        // A squared distance of at most 2 means adjacent, diagonals included (1 + 1 = 2), while
        // the group must still not stand on the party's cell.
        const std::int64_t dx = g.x - partyCell.x, dy = g.y - partyCell.y;
        EXPECT_LE(dx * dx + dy * dy, 2);
        EXPECT_FALSE(g.cell() == partyCell);
        EXPECT_EQ(queued(kWorldEventBattle), c.fights ? 1 : 0);
        if (c.opening == kClosedDoor) {
            EXPECT_EQ(level().blockAt({15, 2}), kOpenDoor);
        }
    }
}

TEST_F(EnemyGroupsTest, WanderersWaitAtDoorsAndNeverPathIntoTheParty) {
    CreatureGroup& wanderer = group({5, 5}, kGroupWandering);
    partyCell = {6, 5};
    // For a wanderer, a cell beside the party is impassable. A hunter's step onto the party's own
    // cell costs 1.0.
    EXPECT_EQ(groupStepCost(level(), wanderer, {7, 5}, partyCell), PathFinder::kImpassable);
    CreatureGroup& hunter = group({5, 6}, kGroupHunter);
    EXPECT_EQ(groupStepCost(level(), hunter, partyCell, partyCell), 1.0f);

    // The standing group is below a closed door. moveGroupAlongPath still returns true, yet the
    // door stays closed and the group stays where it is.
    buildWall(kClosedDoor);
    CreatureGroup& stander = group({15, 3}, kGroupStanding);
    ASSERT_TRUE(moveGroupAlongPath(level(), stander, {15, 1}));
    EXPECT_EQ(level().blockAt({15, 2}), kClosedDoor);
    EXPECT_EQ(stander.cell(), (IntVector2{15, 3}));
}

TEST_F(EnemyGroupsTest, NothingActsOnTheOverlandAndNoBattleWhileALevelChangeWaits) {
    CreatureGroup& g = group({8, 5}, kGroupAmbusher);
    partyCell = {9, 5};
    // While a level change is posted, the adjacent ambusher queues nothing. Clearing the queue
    // removes the posted change, and the next tick queues the battle.
    postLevelChangeEvent(1, 3, 3);
    tickEnemyGroups();
    EXPECT_EQ(queued(kWorldEventBattle), 0);
    WorldEventQueue::instance().clear();
    tickEnemyGroups();
    EXPECT_EQ(queued(kWorldEventBattle), 1);

    WorldEventQueue::instance().clear();
    currentLevelId = 0;  // the overland
    // On level 0 the hunter neither moves nor fights.
    CreatureGroup& hunter = group({15, 5}, kGroupHunter);
    tickEnemyGroups();
    EXPECT_EQ(hunter.cell(), (IntVector2{15, 5}));
    EXPECT_EQ(queued(kWorldEventBattle), 0);
    (void)g;
}

class EncounterTest : public EnemyGroupsTest {
protected:
    // Encounters run on level 0. The test script becomes the level script, and the party stands at
    // {10, 4} on the grass.
    void SetUp() override {
        EnemyGroupsTest::SetUp();
        currentLevelId = 0;
        level().loadScript("TestEncounters.lua", getWorld().scriptHost());
        partyCell = {10, 4};
    }
    void setMode(int mode) { level().script->environment().set("mode", mode); }
};

TEST_F(EncounterTest, ThresholdsFollowTheBlocksProbability) {
    // 0.02 gives 3, which is 0.02 × 150. Zero and negative probabilities still give 1.
    EXPECT_EQ(encounterThreshold(0.02, 0), 3);
    EXPECT_EQ(encounterThreshold(0.0, 0), 1);
    EXPECT_EQ(encounterThreshold(0.5, 10), 2);
    EXPECT_EQ(encounterThreshold(-1.0, 0), 1);
}

TEST_F(EncounterTest, HillsMeetAGroupOnTwoStepsInAHundred) {
    // Each randomEncounter call is one step. Draws below the threshold meet a group: 30000 × 3 /
    // 150 = 600.
    level().setBlock(partyCell, kHills);  // probability 0.02: draws 0, 1 and 2 of 150
    constexpr int kSteps = 30000;
    int met = 0;
    for (int i = 0; i < kSteps; ++i) {
        randomEncounter(nullptr);
        met += queued(kWorldEventEncounter);
        WorldEventQueue::instance().clear();
    }
    // 600 expected; the binomial deviation is about 24.
    EXPECT_NEAR(met, kSteps * 3 / 150, 100);
}

TEST_F(EncounterTest, TheScriptsTableMakesTheGroupThePromptAndTheBattleFind) {
    // Meeting fails on a single step with probability 147/150. Over 2000 steps that is about
    // e^-40, so a null result comes from the hook, not from bad luck.
    const auto meet = [&](int mode) -> CreatureGroup* {
        setMode(mode);
        WorldEventQueue::instance().clear();
        for (int i = 0; i < 2000 && queued(kWorldEventEncounter) == 0; ++i) randomEncounter(nullptr);
        if (queued(kWorldEventEncounter) == 0) return nullptr;
        return resolveWorldGroup(WorldEventQueue::instance().begin()->encounterGroup);
    };

    // In mode 1 the table has no Hostile entry and the group comes out as hunters. It is placed
    // orthogonally next to the party: a squared distance of exactly 1, never a diagonal.
    CreatureGroup* g = meet(1);
    ASSERT_EQ(g, &encounterGroup());
    EXPECT_EQ(g->memberCount, 2);
    EXPECT_EQ(g->representativeType, kGoblin);
    EXPECT_EQ(g->hostility, kGroupHunter);
    EXPECT_FALSE(g->cannotEvade());
    const std::int64_t dx = g->x - partyCell.x, dy = g->y - partyCell.y;
    EXPECT_EQ(dx * dx + dy * dy, 1);

    // "Anything at all" picks among the types the creature file describes: most numbers
    // below 525 have no record, and a group of them had no name and no picture.
    for (int i = 0; i < 40; ++i) {
        // Member type 0 is replaced by one concrete type, shared by all three members. That type
        // must be encounterable and have a name and an entity.
        g = meet(2);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->memberCount, 3);
        EXPECT_EQ(g->members[0], g->members[2]);
        const CreatureType& picked = creatureTypes[std::size_t(g->members[0])];
        EXPECT_GT(g->members[0], 0);
        EXPECT_EQ(picked.cannotEncounter, 0);
        EXPECT_NE(std::string(picked.name), "") << "type " << g->members[0];
        EXPECT_NE(picked.entityId, 0u) << "type " << g->members[0];
        EXPECT_NE(g->name(), "") << "type " << g->members[0];
    }

    // In mode 3, Hostile = false yields wanderers and EvadeAlwaysFails makes evasion impossible.
    g = meet(3);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->representativeType, 14);  // no member has it, yet it is the group's face
    EXPECT_EQ(g->hostility, kGroupWandering);
    EXPECT_TRUE(g->cannotEvade());

    // A new encounter replaces the group: an old prompt's reference finds nothing.
    const CreatureGroupRef old = WorldEventQueue::instance().begin()->encounterGroup;
    meet(1);
    EXPECT_EQ(resolveWorldGroup(old), nullptr);

    EXPECT_EQ(meet(4), nullptr);  // not a table: no encounter
    EXPECT_EQ(meet(5), nullptr);  // a failing hook is reported and the step goes on
}

// With the level script removed, an adjacent group passed in is met as it is. The queued reference
// resolves to that same group.
TEST_F(EncounterTest, AnAdjacentGroupIsAlwaysMet) {
    CreatureGroup& g = group({11, 4}, kGroupWandering);
    level().script.reset();
    randomEncounter(&g);
    ASSERT_EQ(queued(kWorldEventEncounter), 1);
    EXPECT_EQ(resolveWorldGroup(WorldEventQueue::instance().begin()->encounterGroup), &g);
}

}  // namespace

namespace {

TEST_F(EnemyGroupsTest, GroupsOfRandomlyNamedTypesGetAPersonalNameAndEveryGroupItsPortrait) {
    CreatureGroup g;
    g.representativeType = 5;  // townswoman: "%s the townswoman", female names
    std::set<std::string> names;
    // Thirty renamings must produce more than three distinct names. Each name must end in " the
    // townswoman", whose 15 characters are what substr removes, with the placeholder filled in.
    for (int i = 0; i < 30; ++i) {
        g.updateName();
        const std::string n = g.name();
        ASSERT_GT(n.size(), std::string(" the townswoman").size()) << n;
        EXPECT_EQ(n.substr(n.size() - 15), " the townswoman");
        EXPECT_EQ(n.find("%s"), std::string::npos);
        names.insert(n);
    }
    EXPECT_GT(names.size(), 3u);
    // A goblin gets its plain type name and a portrait of nonzero width.
    g.representativeType = kGoblin;
    g.updateName();
    EXPECT_EQ(g.name(), "Goblin");
    EXPECT_GT(g.getPortrait().w, 0);
    g.representativeType = 9999;  // no such type: no picture, no failure
    EXPECT_EQ(g.getPortrait().w, SpriteDef{}.w);
}

}  // namespace

namespace {

TEST_F(EnemyGroupsTest, GroupsWakeByDayAndFallAsleepAtNightWhereCreaturesSleep) {
    // A sleeping goblin at noon wakes at 1/40 per turn. An awake goblin at hour 23 falls asleep at
    // 1/100. Type 17 never falls asleep. A goblin asleep at hour 3, or awake at noon, never
    // changes.
    currentLevelId = 39;  // the cellars: creatures go to sleep there
    const struct {
        std::int32_t hour;
        bool sleeping;
        std::int32_t type;
        double rate;  // of changes per turn
    } cases[] = {{12, true, kGoblin, 1.0 / 40}, {23, false, kGoblin, 1.0 / 100}, {23, false, 17, 0.0},
                 {3, true, kGoblin, 0.0}, {12, false, kGoblin, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "hour " << c.hour << ", type " << c.type);
        getParty().time = std::uint32_t(c.hour) * 3600;
        constexpr int kTurns = 8000;
        int changes = 0;
        for (int i = 0; i < kTurns; ++i) {
            // The group is rebuilt every turn, so each of the 8000 turns measures one change from
            // the starting state.
            level().data.groups.assign(LevelData::kGroupSlots, CreatureGroup());
            CreatureGroup& g = group({15, 5}, kGroupStanding);
            g.representativeType = c.type;
            g.sleeping = c.sleeping;
            tickEnemyGroups();
            changes += g.sleeping != c.sleeping;
        }
        // For 1/40 that is 200 changes expected, give or take 74. For the zero rates, 0.0005 ×
        // 8000 allows at most 4 changes.
        EXPECT_NEAR(double(changes) / kTurns, c.rate, c.rate * 0.35 + 0.0005);
    }
}

}  // namespace
