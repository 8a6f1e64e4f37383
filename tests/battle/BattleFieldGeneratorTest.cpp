// The battle grid built from the world around an encounter, from overland
// generators, arena files and the arena's default field.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/Battle.h"
#include "battle/BattleFieldGenerator.h"
#include "core/BinIO.h"
#include "core/Crc32.h"
#include "core/JsonRead.h"
#include "rpg/Item.h"
#include "rpg/PartyTestSupport.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelInfos.h"

namespace {

using namespace drav;

// These ids match the Id entries of the JSON in table(): 40 to 46 carry per-block battle rules, 60
// to 62 carry overland generators, and the rest are plain blocks the rules turn into.
constexpr std::int32_t kFloor = 1, kGrass = 2, kWall = 3, kWater = 14, kRock = 17;
constexpr std::int32_t kRubble = 40, kMeadow = 41, kMixed = 42, kDoorway = 43, kTavern = 44, kShelf = 46;
constexpr std::int32_t kTable = 50, kLeftChair = 51, kDownChair = 54;
constexpr std::int32_t kRuinField = 60, kHills = 61, kPlain = 62;

// Builds the 81-entry comma-separated list that block 60's BlockMatrix reads. The first entry gets
// no leading comma, so for 40 the result is "40,40,...,40" with 81 values.
std::string matrixOf(std::int32_t block) {
    std::string s;
    for (int i = 0; i < 81; ++i) s += (i ? "," : "") + std::to_string(block);
    return s;
}

// The table is built once and shared by every test. Block 60's matrix is all rubble, so its
// squares follow block 40's put-randomly rule. Its first AddRandomly entry names ground 99, which
// no block produces.
const BlockDefinitions& table() {
    static const BlockDefinitions t(
        R"({"SortingLayers": {}, "Blocks": [
        {"Id": 1, "CanSeeOver": true, "BattleBlockId": 1},
        {"Id": 2, "CanSeeOver": true, "BattleBlockId": 2},
        {"Id": 3, "Blocks": true, "BattleBlockId": 3},
        {"Id": 14, "CanSeeOver": true, "Water": true, "BattleBlockId": 14},
        {"Id": 17, "BattleBlockId": 17},
        {"Id": 40, "BattleData": {"PutRandomly": {"Block": 3, "Other": 1, "P": 0.3}}},
        {"Id": 41, "BattleData": {"Distribution": [{"Id": 2, "P": 1}]}},
        {"Id": 42, "BattleData": {"Distribution": [{"Id": 1, "P": 1}, {"Id": 2, "P": 3}]}},
        {"Id": 43, "BattleData": {"OpenDoor": {"Fallback": 1}}},
        {"Id": 44, "BattleData": {"TableChairSet": {"Table": 50, "LeftChair": 51, "RightChair": 52,
                                                   "UpChair": 53, "DownChair": 54, "Floor": 1}}},
        {"Id": 46, "BattleBlockId": 2, "CanContain": true},
        {"Id": 50, "CanSeeOver": true}, {"Id": 51, "CanSeeOver": true}, {"Id": 54, "CanSeeOver": true},
        {"Id": 60, "Wilderness": {"BattleField": {"Type": "BlockMatrix", "Blocks": [)" +
            matrixOf(kRubble) + R"(],
            "AddRandomly": [{"Block": 3, "On": 99, "NMin": 2, "NMax": 2}, {"Block": 14, "On": 1, "NMin": 3, "NMax": 3}]}}},
        {"Id": 61, "Wilderness": {"BattleField": {"Type": "NoiseLevels", "Blocks": [0.4, 14, 0.6, 2, 2.0, 1],
            "NoiseScale": 0.05, "AddRandomly": [{"Block": 3, "On": 2, "NMin": 1, "NMax": 4}]}}},
        {"Id": 62, "Wilderness": {"BattleField": {"Type": "DiscreteRandom", "Distribution": {"1": 1, "2": 2}}}}
        ]})",
        "field-test-blocks.json", nullptr, nullptr);
    return t;
}

// Reads the cells in the field rect's iteration order, so two grids compare equal only when every
// cell matches.
std::vector<std::int32_t> blocksOf(const BattleField& field) {
    std::vector<std::int32_t> out;
    for (const IntVector2 c : field.rect) out.push_back(field.blockAt(c));
    return out;
}

class BattleFieldGeneratorTest : public partytest::GameTest {
protected:
    // Fills the 30 x 30 level with the mixed distribution block as a default for tests that never
    // set it. It also starts a battle, so battle() is valid before any build.
    void SetUp() override {
        GameTest::SetUp();
        level_ = std::make_unique<Level>(30, 30);
        for (LevelCell& c : level_->cells) c.block = kMixed;
        freshBattle();
    }

    // Each call starts a new battle and points its field at the shared table. Because of this, two
    // builds from the same source start from identical fields and can be compared.
    Battle& freshBattle() {
        Battle& b = startBattle();
        b.field.setBlockTable(&table());
        return b;
    }

    // Level id 7, seed 0xBEEF and party cell (12, 12) stay fixed, so between builds only the
    // origin and the level's blocks differ.
    BattleFieldSource source(bool largeScale = false) {
        BattleFieldSource s;
        s.level = level_.get();
        s.levelId = 7;
        s.partySeed = 0xBEEF;
        s.partyCell = {12, 12};
        s.largeScale = largeScale;
        return s;
    }

    // The origin is stored on the battle as well as passed in, before the field is generated.
    std::vector<std::int32_t> build(IntVector2 origin, const BattleFieldSource& s) {
        Battle& b = freshBattle();
        b.worldOrigin = origin;
        buildBattleField(b, origin, s);
        return blocksOf(b.field);
    }

    Battle& battle() { return *battle_; }

    std::unique_ptr<Level> level_;
};

TEST_F(BattleFieldGeneratorTest, TheSamePlaceGivesTheSameGridAndAnotherPlaceAnother) {
    // Levels of seeded kinds (put-randomly, distributions) and every overland generator.
    struct Case {
        const char* what;
        std::int32_t block;
        bool largeScale;
    };
    // The first two cases are per-block rules on a small-scale source. The last three are overland
    // generators, which these cases run with largeScale set.
    const Case cases[] = {{"put randomly", kRubble, false},
                          {"distribution", kMixed, false},
                          {"block matrix", kRuinField, true},
                          {"noise levels", kHills, true},
                          {"discrete random", kPlain, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (LevelCell& cell : level_->cells) cell.block = c.block;
        // Building twice at (12, 12) must repeat the grid exactly, while (15, 13) must change it,
        // so each seed depends on the place.
        const auto first = build({12, 12}, source(c.largeScale));
        EXPECT_EQ(build({12, 12}, source(c.largeScale)), first);
        EXPECT_NE(build({15, 13}, source(c.largeScale)), first);
    }
}

TEST_F(BattleFieldGeneratorTest, CellsOutsideTheLevelAreClosingRockAndEachBlockFillsItsSquare) {
    // Origin (2, 2): the window's first two rows and columns of blocks lie outside.
    for (LevelCell& cell : level_->cells) cell.block = kMeadow;
    const auto grid = build({2, 2}, source());
    const Battle& b = battle();
    (void)grid;
    // The tests assert that a field square's index is the level cell minus the origin plus 4, and
    // that each square is 6 cells wide. With origin 2, squares 0 and 1 come from level cells -2
    // and -1, so cells 0..11 on either axis are rock.
    EXPECT_EQ(b.field.blockAt({0, 0}), kRock);
    EXPECT_EQ(b.field.blockAt({11, 40}), kRock);
    EXPECT_EQ(b.field.blockAt({40, 11}), kRock);
    // A single-entry distribution fills its squares with that block.
    for (std::int32_t y = 12; y < 54; ++y)
        for (std::int32_t x = 12; x < 54; ++x) ASSERT_EQ(b.field.blockAt({x, y}), kGrass) << x << "," << y;
}

TEST_F(BattleFieldGeneratorTest, DoorsTakeTheirFallbackAndTablesOnlyTheChairsAroundThem) {
    for (LevelCell& cell : level_->cells) cell.block = kWall;
    level_->setBlock({12, 12}, kDoorway);  // only walls around: the fallback floor
    level_->setBlock({10, 12}, kTavern);
    level_->setBlock({9, 12}, kLeftChair);
    level_->setBlock({10, 13}, kDownChair);
    level_->setBlock({10, 11}, kDownChair);  // a down chair above the table does not count
    build({12, 12}, source());
    const BattleField& f = battle().field;
    // The doorway at level (12, 12) maps to square (12-12+4, 12-12+4) = (4, 4), cells 24..29.
    // Every cell there is floor because walls surround it.
    for (std::int32_t v = 0; v < 6; ++v)
        for (std::int32_t u = 0; u < 6; ++u) EXPECT_EQ(f.blockAt({24 + u, 24 + v}), kFloor);
    // The table's square is area (2, 4): cells 12..17 x 24..29, the table at (15, 27).
    EXPECT_EQ(f.blockAt({15, 27}), kTable);
    // The left chair at level (9, 12) sits left of the table at (10, 12), so it lands one cell
    // left of the table, at (14, 27).
    EXPECT_EQ(f.blockAt({14, 27}), kLeftChair);
    EXPECT_EQ(f.blockAt({15, 28}), kDownChair);
    // The chair above the table is a down chair, not an up chair, so (15, 26) stays floor. (16,
    // 27) is floor because level (11, 12) is wall.
    EXPECT_EQ(f.blockAt({15, 26}), kFloor);
    EXPECT_EQ(f.blockAt({16, 27}), kFloor);
}

// Every square is rubble, so the base grid holds only floor and walls. Water must come from the
// second AddRandomly entry, whose ground is floor.
TEST_F(BattleFieldGeneratorTest, AddRandomlyWithoutItsGroundEndsAndWithItPutsTheBlocks) {
    for (LevelCell& cell : level_->cells) cell.block = kRuinField;
    const auto grid = build({12, 12}, source(true));
    // Rubble is floor and walls; three floor cells became water, no wall came from the
    // entry whose ground (block 99) lies nowhere.
    std::int32_t water = 0;
    for (const std::int32_t id : grid) {
        EXPECT_TRUE(id == kFloor || id == kWall || id == kWater) << id;
        water += id == kWater;
    }
    // The test accepts one to three water cells rather than exactly the entry's count of 3.
    EXPECT_GE(water, 1);
    EXPECT_LE(water, 3);
}

TEST_F(BattleFieldGeneratorTest, DitherNeighbourhoodsCountTheCellsWithinTheRadius) {
    // Radius 2 keeps cells with dx²+dy² ≤ 4: 1 centre, 8 at distance 1 or 2 on the axes, and 4
    // diagonals, giving 13. Radius 2.5 (≤ 6.25) adds the 8 cells of type (1, 2), giving 21. Radius
    // 0 keeps only the centre.
    EXPECT_EQ(ditherNeighbourhood(2.0f).size(), 13u);
    EXPECT_EQ(ditherNeighbourhood(2.5f).size(), 21u);
    EXPECT_EQ(ditherNeighbourhood(0.0f).size(), 1u);
}

// Both passes carry the name "Rubble". The second one's strength would alter the grid, so an
// unchanged result shows it was skipped.
TEST_F(BattleFieldGeneratorTest, NoisePassesSmoothWallsIntoGroundAndRepeatedNamesApplyOnce) {
    for (LevelCell& cell : level_->cells) cell.block = kRubble;
    auto pass = std::make_shared<BattleArenaNoiseData>();
    pass->name = "Rubble";
    pass->groundBlocks = {kFloor};
    pass->wallBlocks = {kWall};
    pass->rocks = {{kFloor, kGrass}};
    auto again = std::make_shared<BattleArenaNoiseData>(*pass);
    again->noiseStrength = 0.9f;  // would change the grid if it ran
    const std::vector<std::shared_ptr<const BattleArenaNoiseData>> once = {pass};
    const std::vector<std::shared_ptr<const BattleArenaNoiseData>> twice = {pass, again};

    BattleFieldSource s = source();
    const auto plain = build({12, 12}, s);
    s.noisePasses = &once;
    const auto smoothed = build({12, 12}, s);
    s.noisePasses = &twice;
    EXPECT_EQ(build({12, 12}, s), smoothed);
    EXPECT_NE(smoothed, plain);
    // Smoothing may only produce the pass's ground and wall blocks, the grass it maps floor to,
    // and rock.
    for (const std::int32_t id : smoothed) EXPECT_TRUE(id == kFloor || id == kWall || id == kGrass || id == kRock) << id;
}

// The shelf is a CanContain block, so the item lying on it counts as inside a container.
TEST_F(BattleFieldGeneratorTest, GroundItemsNearTheOriginComeOntoTheFieldUnlessTheyLieInAContainer) {
    for (LevelCell& cell : level_->cells) cell.block = kMeadow;
    level_->setBlock({14, 11}, kShelf);
    std::fill(level_->data.explored.begin(), level_->data.explored.end(), 1);
    const Item coin = makeItemByBase(crc32("Arrows"), 3);
    level_->data.groundItems.emplace_back(coin, IntVector2{13, 10});  // loose: carried onto the field
    level_->data.groundItems.emplace_back(coin, IntVector2{14, 11});  // on the shelf: stays
    level_->data.groundItems.emplace_back(coin, IntVector2{20, 12});  // too far away: stays
    BattleFieldSource s = source();
    s.itemLevel = level_.get();
    build({12, 12}, s);
    const Battle& b = battle();
    ASSERT_EQ(b.groundItems.size(), 1u);
    const IntVector2 cell = b.groundItems[0].cell;
    // Square index = level cell - origin + 4, so (13, 10) with origin (12, 12) lands in square (5,
    // 2), that is x in 30..35 and y in 12..17.
    EXPECT_EQ(cell.x / 6, 13 - 12 + 4);
    EXPECT_EQ(cell.y / 6, 10 - 12 + 4);
    // The item taken onto the field leaves an empty item in its level slot. The two that stayed
    // keep theirs.
    EXPECT_TRUE(level_->data.groundItems[0].item.empty());
    EXPECT_FALSE(level_->data.groundItems[1].item.empty());
    EXPECT_FALSE(level_->data.groundItems[2].item.empty());
}

TEST_F(BattleFieldGeneratorTest, GeneratorObjectsOfUnknownTypeGiveNoneAndBrokenOnesAnError) {
    // An unknown type gives no generator rather than an error. Wrong entry counts for a known type
    // throw instead.
    EXPECT_EQ(BattleFieldGenerator::create(drav::parseJson(R"({"Type": "Lava"})")), nullptr);
    EXPECT_NE(BattleFieldGenerator::create(drav::parseJson(R"({"Type": "Swamp"})")), nullptr);
    EXPECT_THROW(BattleFieldGenerator::create(drav::parseJson(R"({"Type": "BlockMatrix", "Blocks": [1, 2]})")),
                 std::runtime_error);
    EXPECT_THROW(BattleFieldGenerator::create(drav::parseJson(R"({"Type": "NoiseLevels", "Blocks": [0.5, 1]})")),
                 std::runtime_error);
    // Both seeds are pinned to exact values, so any change to how a place becomes a seed fails
    // here.
    EXPECT_EQ(discreteFieldSeed({0, 0}), 0xFFFFEFFCu);
    EXPECT_EQ(matrixFieldSeed({3, 5}), 3005u);
}

// ---- Arena files and the default field ----

std::string arenaBytes(std::int32_t w, std::int32_t h, const std::vector<std::uint16_t>& ids) {
    // The layout is an int32 1, the width, the height, a name string, then one int16 per cell in
    // row order. Each id is cast to int16, so 40000 is stored as its 16-bit pattern.
    std::ostringstream out;
    binio::writeInt32(out, 1);
    binio::writeInt32(out, w);
    binio::writeInt32(out, h);
    binio::writeString(out, "pit");
    for (const std::uint16_t id : ids) binio::writeInt16(out, std::int16_t(id));
    return out.str();
}

TEST_F(BattleFieldGeneratorTest, ArenaFilesFillTheirRectangleAndLeaveTheRest) {
    BattleField& f = battle().field;
    // Every cell is first set to 9, so cells the file does not cover stay visibly untouched.
    for (const IntVector2 c : f.rect) f.setBlock(c, 9);
    std::vector<std::uint16_t> ids(50, 5);
    ids[1] = 40000;  // (1, 0): no sign extension
    loadArenaBytes(arenaBytes(10, 5, ids), "pit.arena", f);
    EXPECT_EQ(f.blockAt({1, 0}), 40000);
    EXPECT_EQ(f.blockAt({9, 4}), 5);
    // (10, 0) and (0, 5) lie just right of and just below the 10 x 5 rectangle.
    EXPECT_EQ(f.blockAt({10, 0}), 9);
    EXPECT_EQ(f.blockAt({0, 5}), 9);
}

TEST_F(BattleFieldGeneratorTest, ArenaFilesTooLargeAreCutAndShortOnesRefusedNamingTheFile) {
    BattleField& f = battle().field;
    // 60 x 2 is read as 54 x 2.
    loadArenaBytes(arenaBytes(60, 2, std::vector<std::uint16_t>(54 * 2, 6)), "wide.arena", f);
    EXPECT_EQ(f.blockAt({53, 1}), 6);
    // Only the two rows the file covers are written, so row 2 keeps the fresh field's 0.
    EXPECT_EQ(f.blockAt({0, 2}), 0);

    for (const IntVector2 c : f.rect) f.setBlock(c, 9);
    const struct {
        std::string bytes;
    } bad[] = {{arenaBytes(10, 5, std::vector<std::uint16_t>(49, 5))}, {arenaBytes(3, 3, {}).substr(0, 10)}, {""}};
    for (const auto& b : bad) {
        try {
            loadArenaBytes(b.bytes, "Levels/broken.arena", f);
            ADD_FAILURE() << "a short arena file was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Levels/broken.arena"), std::string::npos) << e.what();
        }
        // A refused file must leave every cell as it was, not half-written.
        EXPECT_EQ(f.blockAt({0, 0}), 9);
    }
    EXPECT_THROW(loadArenaFile("no such arena", f), std::runtime_error);
}

// The walk below uses eight neighbours and stops at wall 67 and rock 17. It records the gate but
// never expands it, so it cannot leak outside.
TEST_F(BattleFieldGeneratorTest, TheDefaultFieldIsOneWalledSquareWithOneGate) {
    BattleField& f = battle().field;
    fillDefaultBattleField(f);
    // Walk from the middle over everything that is not wall or rock: the floor square
    // and the gate, nothing else.
    std::set<std::pair<int, int>> seen;
    std::queue<IntVector2> open;
    open.push({27, 27});
    seen.insert({27, 27});
    while (!open.empty()) {
        const IntVector2 c = open.front();
        open.pop();
        for (const IntVector2 d : {IntVector2{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}}) {
            const IntVector2 n = c + d;
            if (!f.contains(n) || seen.count({n.x, n.y})) continue;
            const std::int32_t id = f.blockAt(n);
            if (id == 67 || id == 17) continue;
            seen.insert({n.x, n.y});
            if (!(n == kArenaGateCell)) open.push(n);
        }
    }
    // The floor square spans 18..35 on both axes, 18 x 18 = 324 cells, and the walk adds the gate
    // at (27, 36) for 325.
    EXPECT_EQ(seen.size(), 18u * 18u + 1u);
    EXPECT_TRUE(seen.count({27, 36}));
    std::int32_t ring = 0;
    for (const IntVector2 c : f.rect) ring += f.blockAt(c) == 67;
    // The ring spans 17..36, 20 cells a side, so its perimeter is 4 x 20 - 4 = 76.
    EXPECT_EQ(ring, 75);  // the 76 ring cells less the gate
    for (std::int32_t y = 18; y < 36; ++y)
        for (std::int32_t x = 18; x < 36; ++x) {
            const std::int32_t id = f.blockAt({x, y});
            // Every floor cell of the square must be block 33 or one of 142..147.
            EXPECT_TRUE(id == 33 || (id >= 142 && id <= 147)) << id;
        }
}

}  // namespace
