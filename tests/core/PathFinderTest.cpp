#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "core/PathFinder.h"

namespace {

using drav::IntVector2;
using drav::PathFinder;
constexpr float kWall = PathFinder::kImpassable;

// A rectangular map of per-cell costs; everything off the map is impassable.
struct CostGrid {
    std::int32_t x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<float> cost;

    CostGrid(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height, float fill = 1.0f)
        : x0(x), y0(y), w(width), h(height), cost(std::size_t(width) * height, fill) {}

    bool inside(const IntVector2& c) const { return c.x >= x0 && c.x < x0 + w && c.y >= y0 && c.y < y0 + h; }
    float& at(const IntVector2& c) { return cost[std::size_t(c.y - y0) * w + (c.x - x0)]; }
    float operator()(const IntVector2& c) const {
        return inside(c) ? cost[std::size_t(c.y - y0) * w + (c.x - x0)] : kWall;
    }
    PathFinder::CostFunction fn() const {
        return [this](const IntVector2& c) { return (*this)(c); };
    }
};

std::string show(const std::vector<IntVector2>& cells) {
    std::string s;
    for (const auto& c : cells) s += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
    return s;
}

// Checks that a path is a chain of single steps from the start, stored end
// first, and returns what it costs to walk.
float walkCost(const CostGrid& grid, const PathFinder::Path& path) {
    float total = 0;
    IntVector2 prev = path.start;
    for (auto it = path.cells.rbegin(); it != path.cells.rend(); ++it) {
        const int dx = std::abs(it->x - prev.x), dy = std::abs(it->y - prev.y);
        EXPECT_TRUE(dx <= 1 && dy <= 1 && (dx | dy) != 0) << "not a step: " << show(path.cells);
        EXPECT_LT(grid(*it), kWall) << "entered an impassable cell: " << show(path.cells);
        total += grid(*it);
        prev = *it;
    }
    return total;
}

TEST(PathFinder, StartEqualToGoalIsAnEmptyPath) {
    int calls = 0;
    PathFinder finder([&](const IntVector2&) {
        ++calls;
        return 1.0f;
    });
    PathFinder::Path path;
    path.cells = {{9, 9}};  // leftovers from an earlier use are cleared
    EXPECT_TRUE(finder.findPath({4, 5}, {4, 5}, path, 100));
    EXPECT_TRUE(path.cells.empty());
    EXPECT_EQ(path.start, IntVector2(4, 5));
    EXPECT_EQ(path.goal, IntVector2(4, 5));
    EXPECT_EQ(calls, 0);
}

TEST(PathFinder, OpenGridTakesTheDiagonalStoredGoalFirst) {
    CostGrid grid(0, 0, 8, 8);
    PathFinder finder(grid.fn());
    PathFinder::Path path;
    ASSERT_TRUE(finder.findPath({0, 0}, {3, 3}, path, 2048));
    EXPECT_EQ(path.cells, (std::vector<IntVector2>{{3, 3}, {2, 2}, {1, 1}}));
    EXPECT_EQ(path.start, IntVector2(0, 0));
    EXPECT_EQ(path.goal, IntVector2(3, 3));
}

TEST(PathFinder, TiesFollowTheNeighbourOrder) {
    // Two cells away with the straight middle cell walled: both diagonal
    // detours cost the same, and the one earlier in the order (0,-1), (1,0),
    // (-1,0), (0,1), (1,-1), (1,1), (-1,1), (-1,-1) wins.
    struct Case {
        IntVector2 goal, wall, firstStep;
    };
    const Case cases[] = {
        {{7, 5}, {6, 5}, {6, 4}},  // right: (1,-1) before (1,1)
        {{5, 7}, {5, 6}, {6, 6}},  // down: (1,1) before (-1,1)
        {{3, 5}, {4, 5}, {4, 6}},  // left: (-1,1) before (-1,-1)
        {{5, 3}, {5, 4}, {6, 4}},  // up: (1,-1) before (-1,-1)
        {{7, 5}, {9, 9}, {6, 5}},  // nothing walled: the straight step
    };
    for (const Case& c : cases) {
        CostGrid grid(0, 0, 11, 11);
        grid.at(c.wall) = kWall;
        PathFinder finder(grid.fn());
        PathFinder::Path path;
        ASSERT_TRUE(finder.findPath({5, 5}, c.goal, path, 2048));
        EXPECT_EQ(path.cells, (std::vector<IntVector2>{c.goal, c.firstStep})) << show(path.cells);
    }
}

TEST(PathFinder, ImpassableCellsAreNeverEnteredEvenAsTheGoal) {
    // A wall across the map with one gap: the path must use the gap.
    CostGrid grid(0, 0, 9, 9);
    for (int y = 0; y < 9; ++y) grid.at({4, y}) = kWall;
    grid.at({4, 7}) = 1.0f;
    PathFinder finder(grid.fn());
    PathFinder::Path path;
    ASSERT_TRUE(finder.findPath({1, 1}, {7, 1}, path, 2048));
    walkCost(grid, path);
    EXPECT_NE(std::find(path.cells.begin(), path.cells.end(), IntVector2(4, 7)), path.cells.end());

    // The goal itself impassable: never reached, never entered.
    grid.at({7, 1}) = kWall;
    EXPECT_FALSE(finder.findPath({1, 1}, {7, 1}, path, 2048));
    EXPECT_EQ(std::find(path.cells.begin(), path.cells.end(), IntVector2(7, 1)), path.cells.end());
    walkCost(grid, path);
}

TEST(PathFinder, NonFiniteCostsCloseACell) {
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        PathFinder finder([bad](const IntVector2& c) { return c == IntVector2(1, 0) ? bad : 1.0f; });
        PathFinder::Path path;
        EXPECT_FALSE(finder.findPath({0, 0}, {1, 0}, path, 100)) << bad;
        EXPECT_TRUE(path.cells.empty() || path.cells.front() != IntVector2(1, 0));
    }
}

TEST(PathFinder, EnclosedGoalLeadsToTheNearestExploredCell) {
    CostGrid grid(0, 0, 12, 12);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) grid.at({7 + dx, 7 + dy}) = kWall;
    PathFinder finder(grid.fn());
    PathFinder::Path path;
    EXPECT_FALSE(finder.findPath({1, 1}, {7, 7}, path, 100000));
    // (7,5), (5,7), (9,7) and (7,9) are all two cells from the goal; the
    // first of them row by row is chosen.
    ASSERT_FALSE(path.cells.empty());
    EXPECT_EQ(path.cells.front(), IntVector2(7, 5));
    EXPECT_EQ(path.cells.size(), 6u);
    walkCost(grid, path);

    // A start walled in on its own: nothing explored but the start itself.
    CostGrid closed(0, 0, 5, 5, kWall);
    closed.at({2, 2}) = 1.0f;
    finder.setCostFunction(closed.fn());
    EXPECT_FALSE(finder.findPath({2, 2}, {4, 4}, path, 100000));
    EXPECT_TRUE(path.cells.empty());
    EXPECT_EQ(finder.expansions(), 1u);
}

TEST(PathFinder, ExpansionLimitStopsAtTheOpenCellNearestTheGoal) {
    CostGrid grid(0, 0, 40, 40);
    PathFinder finder(grid.fn());
    PathFinder::Path path;
    struct Case {
        IntVector2 goal;
        std::uint32_t limit;
        bool reached;
        std::vector<IntVector2> cells;
    };
    const Case cases[] = {
        {{30, 10}, 0, false, {}},          // only the start is open
        {{30, 10}, 1, false, {{11, 10}}},  // the start expanded: its nearest neighbour
        {{11, 10}, 1, false, {{11, 10}}},  // the goal is open but not popped yet
        {{11, 10}, 2, true, {{11, 10}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(finder.findPath({10, 10}, c.goal, path, c.limit), c.reached) << c.limit;
        EXPECT_EQ(path.cells, c.cells) << c.limit << ": " << show(path.cells);
        EXPECT_LE(finder.expansions(), c.limit);
    }
    // A long search stops after exactly the limit.
    EXPECT_FALSE(finder.findPath({0, 0}, {39, 39}, path, 10));
    EXPECT_EQ(finder.expansions(), 10u);
    walkCost(grid, path);
}

TEST(PathFinder, NegativeCoordinatesAreSearchedNormally) {
    CostGrid grid(-20, -20, 40, 40);
    for (int y = -20; y < 15; ++y) grid.at({0, y}) = kWall;  // open only at the bottom
    PathFinder finder(grid.fn());
    PathFinder::Path path;
    ASSERT_TRUE(finder.findPath({-5, -5}, {5, -5}, path, 100000));
    EXPECT_EQ(path.cells.front(), IntVector2(5, -5));
    // Down to row 15 and back: 20 steps each way, the crossing shared.
    EXPECT_FLOAT_EQ(walkCost(grid, path), 40.0f);
}

// Shortest costs from the start by Dijkstra, for checking the search.
std::vector<double> dijkstra(const CostGrid& grid, IntVector2 start) {
    std::vector<double> dist(grid.cost.size(), std::numeric_limits<double>::infinity());
    auto index = [&](IntVector2 c) { return std::size_t(c.y - grid.y0) * grid.w + (c.x - grid.x0); };
    using Item = std::pair<double, std::size_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
    dist[index(start)] = 0;
    open.push({0, index(start)});
    while (!open.empty()) {
        auto [d, i] = open.top();
        open.pop();
        if (d > dist[i]) continue;
        const IntVector2 c(grid.x0 + std::int32_t(i % grid.w), grid.y0 + std::int32_t(i / grid.w));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const IntVector2 n(c.x + dx, c.y + dy);
                if ((dx == 0 && dy == 0) || !grid.inside(n) || grid(n) == kWall) continue;
                const double nd = d + grid(n);
                if (nd < dist[index(n)]) {
                    dist[index(n)] = nd;
                    open.push({nd, index(n)});
                }
            }
    }
    return dist;
}

TEST(PathFinder, FindsShortestPathsAcrossManySearchesWithOneFinder) {
    // Random costs of 1 to 4 (the heuristic stays exact enough for optimal
    // paths) and a quarter of walls. One finder serves every map, in turn, so
    // nothing may leak from one search into the next: maps at negative
    // coordinates, a map larger than the finder's first window, searches
    // far off to the side.
    std::mt19937 rng(20240611);
    const CostGrid shapes[] = {CostGrid(0, 0, 54, 54), CostGrid(-70, -40, 90, 60), CostGrid(0, 0, 160, 160),
                               CostGrid(5000, -9000, 40, 40)};
    PathFinder finder([](const IntVector2&) { return 1.0f; });
    PathFinder::Path path;
    int reached = 0, unreachable = 0;
    for (int round = 0; round < 3; ++round) {
        for (CostGrid grid : shapes) {
            for (float& c : grid.cost) c = (rng() % 4 == 0) ? kWall : float(1 + rng() % 4);
            finder.setCostFunction(grid.fn());
            for (int i = 0; i < 12; ++i) {
                auto pick = [&] {
                    for (;;) {
                        const IntVector2 c(grid.x0 + std::int32_t(rng() % grid.w),
                                           grid.y0 + std::int32_t(rng() % grid.h));
                        if (grid(c) != kWall) return c;
                    }
                };
                const IntVector2 start = pick(), goal = pick();
                const std::vector<double> dist = dijkstra(grid, start);
                const double best = dist[std::size_t(goal.y - grid.y0) * grid.w + (goal.x - grid.x0)];
                const bool found = finder.findPath(start, goal, path, 0xFFFFFFFFu);
                ASSERT_EQ(found, std::isfinite(best)) << grid.x0 << "," << grid.y0 << " round " << round;
                const float cost = walkCost(grid, path);
                if (found) {
                    ++reached;
                    EXPECT_EQ(path.cells.front(), goal);
                    EXPECT_NEAR(cost, best, 1e-3);
                } else {
                    ++unreachable;
                }
            }
        }
    }
    EXPECT_GT(reached, 0);
}

TEST(PathFinder, FindersShareNothing) {
    // One finder's cost function runs a whole search of another: were any
    // buffers shared, the outer search would be corrupted.
    CostGrid grid(0, 0, 20, 20);
    for (int y = 2; y < 20; ++y) grid.at({10, y}) = kWall;
    PathFinder inner(grid.fn());
    PathFinder::Path innerPath;
    PathFinder outer([&](const IntVector2& c) {
        inner.findPath({19 - c.x, 19 - c.y}, {0, 0}, innerPath, 64);
        return grid(c);
    });
    PathFinder::Path outerPath, reference;
    ASSERT_TRUE(outer.findPath({2, 18}, {18, 18}, outerPath, 100000));
    PathFinder alone(grid.fn());
    ASSERT_TRUE(alone.findPath({2, 18}, {18, 18}, reference, 100000));
    EXPECT_EQ(outerPath.cells, reference.cells);
}

TEST(PathFinder, SetCostFunctionAppliesToLaterSearches) {
    CostGrid open(0, 0, 10, 10), walled(0, 0, 10, 10);
    walled.at({1, 0}) = walled.at({1, 1}) = kWall;
    PathFinder finder(open.fn());
    PathFinder::Path path;
    ASSERT_TRUE(finder.findPath({0, 0}, {2, 0}, path, 100));
    EXPECT_EQ(path.cells.back(), IntVector2(1, 0));
    finder.setCostFunction(walled.fn());
    ASSERT_TRUE(finder.findPath({0, 0}, {2, 0}, path, 100));
    EXPECT_EQ(path.cells.size(), 4u);  // round the wall through row 2
    walkCost(walled, path);
}

}  // namespace
