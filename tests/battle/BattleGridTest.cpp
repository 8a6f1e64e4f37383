// The battle grid: sizes and cells it refuses, sight classes, line of fire,
// reachability and its cache, step costs, placement and the camera.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "GridTestSupport.h"
#include "battle/BattleAction.h"
#include "battle/BattleGrid.h"
#include "core/Directions.h"
#include "core/LineOfSight.h"

namespace {

using namespace gridtest;
using drav::IntVector2;
using drav::PathFinder;

// A corridor of width 1 along row 5, crossed by a wall down column 12 that leaves one
// gap, at (12, 5).
void buildCorridorWithGap(drav::BattleField& f) {
    for (std::int32_t x = 0; x < 54; ++x) {
        f.setBlock({x, 4}, kWall);
        f.setBlock({x, 6}, kWall);
    }
    for (std::int32_t y = 0; y < 54; ++y)
        if (y != 5) f.setBlock({12, y}, kWall);
    f.updatePassability();
}

TEST(BattleFieldSize, OnlyTheFixedSizeIsAccepted) {
    EXPECT_THROW(drav::BattleField(53, 54), std::invalid_argument);
    EXPECT_THROW(drav::BattleField(54, 0), std::invalid_argument);
    EXPECT_THROW(drav::BattleField(-54, 54), std::invalid_argument);
    EXPECT_NO_THROW(drav::BattleField(54, 54));
}

TEST_F(GridTest, CellsOutsideTheFieldAreRefusedOrAnsweredAsClosed) {
    for (IntVector2 c : {IntVector2{-1, 0}, IntVector2{54, 3}, IntVector2{3, 54}, IntVector2{INT32_MIN, INT32_MAX}}) {
        EXPECT_THROW(field().setBlock(c, kFloor), std::out_of_range);
        EXPECT_THROW(battle().setCellBlock(c, kFloor), std::out_of_range);
        EXPECT_THROW(field().addFieldEffect(std::make_unique<drav::FieldEffect>(), c), std::out_of_range);
        EXPECT_EQ(field().blockAt(c), -1);
        EXPECT_EQ(field().sightClassAt(c), 0);
        EXPECT_FALSE(battle().isCellFree(c, false));
        EXPECT_TRUE(field().blocksMissiles(c));
        EXPECT_FALSE(field().hasLineOfSight({5, 5}, c));
        EXPECT_FALSE(field().isReachable({5, 5}, c, false));
        EXPECT_EQ(battle().createFieldEffect(c, drav::gridid::kFireKind, 1, 1.0f), nullptr);
    }
    try {
        field().setBlock({60, 2}, kFloor);
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("(60, 2)"), std::string::npos) << e.what();
    }
}

TEST_F(GridTest, SightClassesFollowWallsAndEnclosure) {
    // A ring of wall around (10, 10); a wall effect on (20, 20).
    setBlocks({{9, 9}, {10, 9}, {11, 9}, {9, 10}, {11, 10}, {9, 11}, {10, 11}, {11, 11}}, kWall);
    EXPECT_EQ(field().sightClassAt({10, 10}), 2);  // open but walled in
    EXPECT_EQ(field().sightClassAt({9, 9}), 0);    // a wall with open ground beside it
    EXPECT_EQ(field().sightClassAt({20, 20}), 1);
    field().addFieldEffect([] {
        auto e = std::make_unique<drav::FieldEffect>();
        e->kind = drav::gridid::kWallKind;
        return e;
    }(), {20, 20});
    field().updatePassability();
    EXPECT_EQ(field().sightClassAt({20, 20}), 0);
    EXPECT_FALSE(battle().isCellFree({20, 20}, false));
    EXPECT_TRUE(field().blocksMissiles({20, 20}));
}

TEST_F(GridTest, LineOfFireAndSightAroundWallsWindowsAndFighters) {
    setBlocks({{10, 4}, {10, 5}, {10, 6}}, kWall);
    setBlocks({{20, 4}, {20, 5}, {20, 6}}, kWindow);
    fighter("orc", {30, 5});

    drav::vec2 stop{-1, -1};
    EXPECT_FALSE(field().traceLineOfFire({5, 5}, {15, 5}, &stop));
    EXPECT_NEAR(stop.x, 10.0f, 1.0f);
    EXPECT_FALSE(field().hasLineOfSight({5, 5}, {15, 5}));

    // A window stops missiles but not sight.
    EXPECT_FALSE(field().traceLineOfFire({15, 5}, {25, 5}, nullptr));
    EXPECT_TRUE(field().hasLineOfSight({15, 5}, {25, 5}));

    // Fighters block neither: the grid knows only blocks and walls.
    EXPECT_TRUE(field().traceLineOfFire({25, 5}, {35, 5}, nullptr));
    EXPECT_TRUE(field().hasLineOfSight({25, 5}, {35, 5}));
}

// The field keeps its sight answers from one question to the next: after a wall
// goes up, and again after it comes down, every answer is the one a search that has
// never answered anything gives for the field as it now is.
TEST_F(GridTest, SightAnswersFollowWallsBuiltAndTornDownAfterThem) {
    const IntVector2 viewers[] = {{5, 5}, {20, 12}, {30, 30}};
    auto answers = [&](auto&& sees) {
        std::vector<bool> all;
        for (IntVector2 v : viewers)
            for (IntVector2 c : field().rect) all.push_back(sees(v, c));
        return all;
    };
    auto cached = [&] { return answers([&](IntVector2 v, IntVector2 c) { return field().hasLineOfSight(v, c); }); };
    auto fresh = [&] {
        drav::LineOfSight search(field().rect, [&](const IntVector2& c) { return field().sightClassAt(c) != 1; });
        return answers([&](IntVector2 v, IntVector2 c) { return search.isVisible(v, c, false); });
    };

    const std::vector<bool> open = cached();
    EXPECT_TRUE(field().hasLineOfSight({5, 5}, {20, 12}));
    for (std::int32_t y = 0; y < 54; ++y) field().setBlock({12, y}, kWall);
    field().updatePassability();
    const std::vector<bool> walled = cached();
    EXPECT_EQ(walled, fresh());
    EXPECT_FALSE(field().hasLineOfSight({5, 5}, {20, 12}));  // the wall stands between them
    EXPECT_NE(walled, open);

    for (std::int32_t y = 0; y < 54; ++y) field().setBlock({12, y}, kFloor);
    field().updatePassability();
    EXPECT_EQ(cached(), fresh());
    EXPECT_EQ(cached(), open);
}

// Scattered pillars, so that most pairs of cells have a blocker somewhere near the
// box they span: every answer is a full search's, whether a pillar stands just inside
// the box, on its edge, on the target (which does not hide itself) or under the viewer
// (which a viewer on a straight line does not see past).
TEST_F(GridTest, SightAnswersAmongScatteredPillarsAreAFullSearchs) {
    for (IntVector2 c : field().rect)
        if ((c.x * 7 + c.y * 13) % 23 == 0) field().setBlock(c, kWall);
    field().updatePassability();
    drav::LineOfSight search(field().rect, [&](const IntVector2& c) { return field().sightClassAt(c) != 1; });
    const IntVector2 viewers[] = {{0, 0}, {5, 5}, {20, 12}, {23, 0}, {30, 30}, {53, 53}, {1, 1}};
    ASSERT_NE(field().sightClassAt({23, 0}), 1);  // a viewer inside a pillar
    int seen = 0, hidden = 0;
    for (IntVector2 v : viewers)
        for (IntVector2 c : field().rect) {
            const bool expected = search.isVisible(v, c, false);
            ASSERT_EQ(field().hasLineOfSight(v, c), expected) << v.x << "," << v.y << " to " << c.x << "," << c.y;
            (expected ? seen : hidden) += 1;
        }
    // Both answers are common, so neither one alone passes.
    EXPECT_GT(seen, 1000);
    EXPECT_GT(hidden, 1000);
}

TEST_F(GridTest, ReachabilityIsCachedUntilPassabilityChanges) {
    EXPECT_TRUE(field().isReachable({2, 2}, {40, 40}, false));
    EXPECT_EQ(field().effects.reachability.size(), 1u);

    // A wall across the whole field, not yet taken into account: the cached answer stands.
    for (std::int32_t y = 0; y < 54; ++y) field().setBlock({20, y}, kWall);
    EXPECT_TRUE(field().isReachable({2, 2}, {40, 40}, false));

    field().updatePassability();
    EXPECT_TRUE(field().effects.reachability.empty());
    EXPECT_FALSE(field().isReachable({2, 2}, {40, 40}, false));
    EXPECT_TRUE(field().isReachable({2, 2}, {19, 40}, false));
}

TEST_F(GridTest, FightersBlockReachabilityOnlyWhenAsked) {
    // A corridor of width 1 along row 5, closed by a fighter.
    buildCorridorWithGap(field());
    fighter("guard", {12, 5});
    EXPECT_TRUE(field().isReachable({2, 5}, {20, 5}, false));
    EXPECT_FALSE(field().isReachable({2, 5}, {20, 5}, true));
    // The goal itself may hold a fighter.
    EXPECT_TRUE(field().isReachable({2, 5}, {12, 5}, true));
}

TEST_F(GridTest, AFighterRingedByOthersOrWallsCannotBeReachedButFromTheRing) {
    // The goal at (20, 20) ringed by seven fighters and a wall; the walker far off.
    field().setBlock({21, 21}, kWall);
    field().updatePassability();
    std::vector<drav::Fighter*> ring;
    for (const IntVector2 c : {IntVector2{19, 19}, {20, 19}, {21, 19}, {19, 20}, {21, 20}, {19, 21}, {20, 21}})
        ring.push_back(&fighter("ring", c));
    fighter("goal", {20, 20});
    EXPECT_FALSE(field().isReachable({5, 5}, {20, 20}, true));
    EXPECT_FALSE(field().isReachable({20, 20}, {5, 5}, true));  // nor can it get out
    EXPECT_TRUE(field().isReachable({5, 5}, {20, 20}, false));  // fighters aside, it can
    // One of the ring may step in: it stands next to the goal.
    EXPECT_TRUE(field().isReachable({19, 19}, {20, 20}, true));
    // A gap in the ring lets the walker through.
    ring[1]->x = 30;
    EXPECT_TRUE(field().isReachable({5, 5}, {20, 20}, true));
    // In a corner of the field three cells ring a fighter.
    fighter("cornered", {0, 0});
    fighter("c1", {1, 0});
    fighter("c2", {0, 1});
    drav::Fighter& c3 = fighter("c3", {1, 1});
    EXPECT_FALSE(field().isReachable({5, 5}, {0, 0}, true));
    c3.character->deadOrAbsent = 1;  // the dead no longer stand in the way
    EXPECT_TRUE(field().isReachable({5, 5}, {0, 0}, true));
}

// Every cell of the field and the ring just outside it.
void expectIndexAnswersAsTheBattle(const drav::Battle& battle, const char* when) {
    const drav::FighterCellIndex index(battle);
    for (std::int32_t y = -1; y <= 54; ++y)
        for (std::int32_t x = -1; x <= 54; ++x)
            ASSERT_EQ(index.at({x, y}), battle.fighterAt({x, y})) << when << " at " << x << "," << y;
    // Two indexes asked in turn (the second fills after the first) both still answer.
    const drav::FighterCellIndex other(battle);
    for (std::int32_t y = 0; y < 54; ++y)
        for (std::int32_t x = 0; x < 54; ++x) {
            ASSERT_EQ(other.at({x, y}), battle.fighterAt({x, y})) << when << " at " << x << "," << y;
            ASSERT_EQ(index.at({y, x}), battle.fighterAt({y, x})) << when << " at " << y << "," << x;
        }
    // The ring around a body (one cell, a wide one, one at or off the edge) answers
    // cell by cell as fighterAt does, in the ring's order.
    for (const drav::Rect body : {drav::Rect{4, 4, 1, 1}, drav::Rect{6, 5, 1, 1}, drav::Rect{19, 4, 1, 1},
                                  drav::Rect{52, 9, 2, 1}, drav::Rect{53, 10, 1, 1}, drav::Rect{-1, -1, 1, 1},
                                  drav::Rect{0, 9, 2, 1}, drav::Rect{1, 10, 1, 1}}) {
        std::vector<drav::Fighter*> expected;
        for (drav::RingWalker r(body); !r.done(); r.next()) expected.push_back(battle.fighterAt(r.cell()));
        ASSERT_EQ(battle.fightersAround(body), expected) << when << " around " << body.x << "," << body.y;
    }
}

TEST_F(GridTest, AFreshFighterIndexAnswersAsTheBattleAfterEveryChange) {
    drav::Fighter& a = fighter("a", {5, 5});
    drav::Fighter& b = fighter("b", {5, 5});  // same cell, later in the map: a covers it
    drav::Fighter& ogre = fighter("ogre", {53, 10});
    ogre.character->size = 2;
    ogre.fitToCharacter();  // covers (53, 10) and (54, 10), off the field
    drav::Fighter& unplaced = fighter("unplaced", {-1, -1});
    ASSERT_EQ(battle().fighterAt({5, 5}), &a);
    ASSERT_EQ(battle().fighterAt({54, 10}), &ogre);
    ASSERT_EQ(battle().fighterAt({-1, -1}), &unplaced);

    expectIndexAnswersAsTheBattle(battle(), "at the start");
    a.x = 20;  // a walks off: b is found on (5, 5)
    expectIndexAnswersAsTheBattle(battle(), "after a moved");
    b.character->deadOrAbsent = 1;
    expectIndexAnswersAsTheBattle(battle(), "after b died");
    a.present = 0;
    expectIndexAnswersAsTheBattle(battle(), "after a hid");
    drav::Fighter& summoned = fighter("summoned", {20, 5});
    expectIndexAnswersAsTheBattle(battle(), "after one was summoned");
    summoned.character = nullptr;
    expectIndexAnswersAsTheBattle(battle(), "for a fighter without a character");
    ogre.x = 0;
    expectIndexAnswersAsTheBattle(battle(), "after the ogre crossed the field");
}

TEST_F(GridTest, APathSearchSeesWhoStandsInTheWayAtTheTimeOfTheSearch) {
    buildCorridorWithGap(field());
    drav::Fighter& walker = fighter("walker", {2, 5});
    walker.turn.movesLeft = 10;
    drav::Fighter& guard = fighter("guard", {12, 5});
    const IntVector2 goal{20, 5};
    // Whether the walker finds its way (and plans its first step) and whether the
    // field finds one with fighters in the way.
    auto expectWay = [&](bool open, const char* when) {
        walker.turn.actions.clear();
        EXPECT_EQ(walker.planMove(goal, false), open) << when;
        EXPECT_EQ(walker.turn.actions.size(), open ? 1u : 0u) << when;
        EXPECT_EQ(field().isReachable(walker.cell(), goal, true), open) << when;
    };
    expectWay(false, "the guard in the gap");
    guard.x = 30;
    expectWay(true, "the guard gone from the gap");
    drav::Fighter& summoned = fighter("summoned", {12, 5});
    expectWay(false, "a creature summoned into the gap");
    summoned.character->deadOrAbsent = 1;
    expectWay(true, "the creature dead");
    guard.x = 12;
    guard.present = 0;
    expectWay(true, "the guard hidden in the gap");
    guard.present = 1;
    expectWay(false, "the guard shown again");
}

TEST_F(GridTest, StepCostsByTerrainEffectAndBody) {
    setBlocks({{5, 5}}, kWater);
    setBlocks({{6, 5}}, kIce);
    setBlocks({{8, 5}}, kWall);
    auto web = std::make_unique<drav::FieldEffect>();
    web->kind = drav::gridid::kWebKind;
    field().addFieldEffect(std::move(web), {7, 5});

    drav::Fighter& walker = fighter("walker", {1, 1});
    drav::Fighter& spider = fighter("spider", {1, 2});
    spider.character->addSpecialPower(drav::gridid::kPowerSpider);
    drav::Fighter& fish = fighter("fish", {5, 6});
    fish.character->addSpecialPower(drav::gridid::kPowerSwimming);
    drav::Fighter& ghost = fighter("ghost", {1, 3});
    ghost.character->addSpecialPower(drav::gridid::kPowerImmaterial);
    drav::Fighter& ogre = fighter("ogre", {1, 4});
    ogre.character->size = 2;
    ogre.fitToCharacter();

    const IntVector2 farGoal{50, 50};
    struct Case {
        drav::Fighter* f;
        IntVector2 cell;
        float cost;
    };
    const float closed = PathFinder::kImpassable;
    const Case cases[] = {
        {&walker, {4, 5}, 1.0f},   {&walker, {5, 5}, 3.0f},   {&walker, {6, 5}, 2.0f},
        {&walker, {7, 5}, 4.0f},   {&walker, {8, 5}, closed}, {&walker, {1, 2}, closed},  // another fighter
        {&walker, {-1, 5}, closed}, {&spider, {7, 5}, 1.0f},  {&fish, {5, 5}, 1.0f},
        {&fish, {4, 5}, closed},   {&ghost, {8, 5}, 1.0f},    {&ghost, {7, 5}, 1.0f},
        {&ogre, {4, 5}, 3.0f},  // the cell to its right is water
        {&ogre, {6, 5}, 4.0f},  // ice, then the web
        {&walker, farGoal, 1.0f},
    };
    for (const Case& c : cases) {
        const auto cost = c.f->makeStepCostFunction(farGoal, false);
        EXPECT_EQ(cost(c.cell), c.cost) << c.f->character->name << " at " << c.cell.x << "," << c.cell.y;
    }
    // Fighters need not block.
    EXPECT_EQ(walker.makeStepCostFunction(farGoal, true)({1, 2}), 1.0f);
    // A swimmer may leave the water on the one level that allows it.
    drav::currentLevelId = drav::gridid::kSwimmersAshoreLevel;
    EXPECT_EQ(fish.makeStepCostFunction(farGoal, false)({4, 5}), 1.0f);
}

TEST_F(GridTest, NearestFreeCellPrefersTheCellItselfAndKeepsTheCallersCellOnFailure) {
    IntVector2 c{10, 10};
    EXPECT_TRUE(battle().nearestFreeCell(c, false, false));
    EXPECT_EQ(c, (IntVector2{10, 10}));

    fighter("sitter", {10, 10});
    setBlocks({{11, 10}}, drav::gridid::kNoPlacementBlock);
    c = {10, 10};
    ASSERT_TRUE(battle().nearestFreeCell(c, true, false));
    EXPECT_NE(c, (IntVector2{10, 10}));
    EXPECT_NE(c, (IntVector2{11, 10}));
    EXPECT_TRUE(battle().isCellFree(c, true));

    for (IntVector2 cell : field().rect) field().setBlock(cell, kRock);
    field().updatePassability();
    c = {10, 10};
    EXPECT_FALSE(battle().nearestFreeCell(c, false, true));
    EXPECT_EQ(c, (IntVector2{10, 10}));
}

TEST_F(GridTest, PlacementOfAWideFighterNeedsBothCells) {
    drav::Fighter& ogre = fighter("ogre", {20, 20});
    ogre.character->size = 3;
    ogre.fitToCharacter();
    EXPECT_EQ(battle().fighterAt({21, 20}), &ogre);
    EXPECT_FALSE(battle().isCellFree({21, 20}, true));

    setBlocks({{31, 30}}, kWall);
    IntVector2 c{30, 30};
    ASSERT_TRUE(battle().nearestFreeCell(c, true, true));
    EXPECT_NE(c, (IntVector2{30, 30}));
    EXPECT_TRUE(battle().isCellFree(c, true));
    EXPECT_TRUE(battle().isCellFree({c.x + 1, c.y}, true));
}

TEST_F(GridTest, AFighterWalledInIsUnreachable) {
    drav::Fighter& f = fighter("hermit", {30, 30});
    EXPECT_FALSE(f.isCurrentlyUnreachable());
    setBlocks({{29, 29}, {30, 29}, {31, 29}, {29, 30}, {31, 30}, {29, 31}, {30, 31}}, kWall);
    fighter("neighbour", {31, 31});
    EXPECT_TRUE(f.isCurrentlyUnreachable());
}

TEST(BattleMapViewTest, SizeAndClampedCentring) {
    drav::BattleMapView view(960, 600);
    EXPECT_EQ(view.columns, 30);
    EXPECT_EQ(view.rows, 17);
    view.centerOn({0, 0});
    EXPECT_EQ(view.camera.topLeft, (IntVector2{0, 0}));
    view.centerOn({53, 53});
    EXPECT_EQ(view.camera.topLeft, (IntVector2{24, 37}));
    view.centerOn({27, 27});
    EXPECT_EQ(view.camera.topLeft, (IntVector2{12, 19}));

    drav::BattleMapView tiny(20, 80);
    EXPECT_EQ(tiny.columns, 0);
    EXPECT_EQ(tiny.rows, 0);
    tiny.centerOn({53, 53});
    EXPECT_EQ(tiny.camera.topLeft, (IntVector2{53, 53}));
    drav::BattleMapView huge(4000, 4000);
    huge.centerOn({53, 53});  // wider than the field: stays at the corner
    EXPECT_EQ(huge.camera.topLeft, (IntVector2{0, 0}));
}

TEST_F(GridTest, CreatureByLevelFavoursTheNearestLevel) {
    // Every type of level 30 except one of level 3: a level-1 draw nearly always takes it.
    int hits = 0;
    for (int i = 0; i < 200; ++i)
        hits += drav::chooseCreatureByLevel(1, [](std::int32_t t) { return t == 88 ? 3 : 30; }) == 88;
    EXPECT_GT(hits, 100);
}

}  // namespace
