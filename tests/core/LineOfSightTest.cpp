#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/LineOfSight.h"

namespace {

using drav::GridRay;
using drav::IntVector2;
using drav::LineOfSight;
using drav::Rect;
using drav::vec2;

// A grid of blocking cells with a count of how often each was asked about.
struct Walls {
    std::int32_t w, h;
    std::vector<char> blocked;
    std::map<std::pair<int, int>, int> asked;

    Walls(std::int32_t width, std::int32_t height) : w(width), h(height), blocked(std::size_t(width) * height, 0) {}
    void set(IntVector2 c, bool b = true) { blocked[std::size_t(c.y) * w + c.x] = b; }
    LineOfSight::BlockedTest fn() {
        return [this](const IntVector2& c) {
            ++asked[{c.x, c.y}];
            return blocked[std::size_t(c.y) * w + c.x] != 0;
        };
    }
};

std::string str(IntVector2 c) { return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"; }

TEST(GridRay, VisitsTheCellsTheSegmentCrosses) {
    struct Case {
        vec2 p, q;
        std::vector<IntVector2> cells;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {2.5f, 0.5f}, {{0, 0}, {1, 0}, {2, 0}}},
        {{2.5f, 2.5f}, {2.5f, 0.2f}, {{2, 2}, {2, 1}, {2, 0}}},
        // Through an exact corner the step along x comes first.
        {{0.5f, 0.5f}, {1.5f, 1.5f}, {{0, 0}, {1, 0}, {1, 1}}},
        {{1.5f, 1.5f}, {0.5f, 0.5f}, {{1, 1}, {0, 1}, {0, 0}}},
        // Shallow: along x, one step down only at the end.
        {{0.5f, 0.5f}, {3.9f, 1.1f}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}},
        {{0.5f, 0.5f}, {0.7f, 0.9f}, {{0, 0}}},
    };
    for (const Case& c : cases) {
        GridRay ray(c.p, c.q);
        std::vector<IntVector2> got;
        while (!ray.done()) got.push_back(ray.advance());
        std::string s;
        for (auto v : got) s += str(v);
        EXPECT_EQ(got, c.cells) << s;
    }
}

TEST(LineOfSight, AngularExtentIsTheCellsSilhouette) {
    // Outside the row to the right, the extent runs from the smallest to the
    // largest angle of the cell's four corners seen from the viewer's centre.
    const IntVector2 v(10, 10);
    for (int dy = -4; dy <= 4; ++dy) {
        for (int dx = -4; dx <= 4; ++dx) {
            if (dy == 0 && dx >= 0) continue;
            const auto [s, e] = LineOfSight::angularExtent(v, {v.x + dx, v.y + dy});
            float lo = 100, hi = -100;
            for (float cx : {dx - 0.5f, dx + 0.5f})
                for (float cy : {dy - 0.5f, dy + 0.5f}) {
                    float a = std::atan2(cy, cx);
                    if (a < 0) a += 6.28318f;
                    lo = std::min(lo, a);
                    hi = std::max(hi, a);
                }
            EXPECT_FLOAT_EQ(s, lo) << dx << "," << dy;
            EXPECT_FLOAT_EQ(e, hi) << dx << "," << dy;
        }
    }
    // Straight to the right the silhouette wraps around angle 0.
    const auto [s, e] = LineOfSight::angularExtent(v, {13, 10});
    EXPECT_NEAR(s, std::atan2(0.5f, 2.5f), 1e-6);
    EXPECT_NEAR(e, 6.28318f - std::atan2(0.5f, 2.5f), 1e-5);
    EXPECT_EQ(LineOfSight::angularExtent(v, v), std::make_pair(0.0f, 0.0f));
}

TEST(LineOfSight, NeighboursSeeEachOtherEvenWhenBothBlock) {
    Walls walls(5, 5);
    std::fill(walls.blocked.begin(), walls.blocked.end(), 1);
    LineOfSight los({0, 0, 5, 5}, walls.fn());
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) EXPECT_TRUE(los.isVisible({2, 2}, {2 + dx, 2 + dy}, false)) << dx << dy;
    EXPECT_TRUE(walls.asked.empty());
}

TEST(LineOfSight, StraightLinesTestTheViewerButNotTheTarget) {
    struct Case {
        IntVector2 viewer, target;
        std::vector<IntVector2> blockers;
        bool visible;
    };
    const Case cases[] = {
        {{1, 4}, {7, 4}, {}, true},
        {{1, 4}, {7, 4}, {{4, 4}}, false},
        {{1, 4}, {7, 4}, {{7, 4}}, true},  // a blocking target is itself seen
        {{1, 4}, {3, 4}, {{1, 4}}, false},  // a blocking viewer sees nothing two cells away
        {{7, 4}, {1, 4}, {{7, 4}}, false},
        {{4, 1}, {4, 7}, {{4, 1}}, false},
        {{4, 7}, {4, 1}, {{4, 4}}, false},
        {{4, 7}, {4, 1}, {{4, 1}, {3, 4}, {5, 4}}, true},  // beside the column does not matter
    };
    for (const Case& c : cases) {
        Walls walls(9, 9);
        for (auto b : c.blockers) walls.set(b);
        LineOfSight los({0, 0, 9, 9}, walls.fn());
        EXPECT_EQ(los.isVisible(c.viewer, c.target, false), c.visible) << str(c.viewer) << "->" << str(c.target);
    }
}

TEST(LineOfSight, BlockersOffTheLinesCutTheWindowFromItsEdges) {
    struct Case {
        IntVector2 target;
        std::vector<IntVector2> blockers;
        bool visible;
    };
    const Case cases[] = {
        {{2, 2}, {}, true},
        {{2, 2}, {{1, 1}}, false},  // the blocker covers the whole window
        // Two blockers meeting at a corner on the line of sight shut the
        // window to nothing, which still counts as open.
        {{2, 2}, {{1, 0}, {0, 1}}, true},
        {{3, 1}, {{1, 0}}, false},
        {{4, 2}, {{3, 1}}, true},  // narrowed from below, still open
        {{4, 2}, {{3, 2}}, true},  // narrowed from above, still open
        {{4, 2}, {{3, 1}, {3, 2}}, false},  // cut from both edges
        {{4, 2}, {{2, 1}}, false},
        {{4, 2}, {{0, 3}, {4, 0}}, true},  // off the rays entirely
    };
    for (const Case& c : cases) {
        Walls walls(8, 8);
        for (auto b : c.blockers) walls.set(b);
        LineOfSight los({0, 0, 8, 8}, walls.fn());
        EXPECT_EQ(los.isVisible({0, 0}, c.target, false), c.visible) << str(c.target) << " " << c.blockers.size();
        // Mirrored into the other three quadrants the answer is the same.
        Walls mirrored(8, 8);
        for (auto b : c.blockers) mirrored.set({7 - b.x, 7 - b.y});
        LineOfSight back({0, 0, 8, 8}, mirrored.fn());
        EXPECT_EQ(back.isVisible({7, 7}, {7 - c.target.x, 7 - c.target.y}, false), c.visible) << str(c.target);
    }
}

TEST(LineOfSight, NothingOutsideTheGridIsSeen) {
    Walls walls(6, 6);
    LineOfSight los({0, 0, 6, 6}, walls.fn());
    for (IntVector2 t : {IntVector2(6, 2), IntVector2(-1, 2), IntVector2(2, 6), IntVector2(2, -1)})
        EXPECT_FALSE(los.isVisible({5, 2}, t, false)) << str(t);
    EXPECT_FALSE(los.isVisible({-1, -1}, {-1, -1}, false));
    EXPECT_FALSE(los.isVisible({-1, 0}, {0, 0}, false));
    EXPECT_TRUE(los.isBlocked({6, 0}));
    EXPECT_TRUE(walls.asked.empty());
}

TEST(LineOfSight, CacheKeepsAnswersUntilClearedThenMatchesAFreshObject) {
    std::mt19937 rng(77);
    Walls walls(30, 30);
    for (auto& b : walls.blocked) b = rng() % 4 == 0;
    LineOfSight los({0, 0, 30, 30}, walls.fn());
    std::vector<std::pair<IntVector2, IntVector2>> pairs;
    for (int i = 0; i < 300; ++i)
        pairs.push_back({{int(rng() % 30), int(rng() % 30)}, {int(rng() % 30), int(rng() % 30)}});
    std::vector<bool> before;
    for (auto [a, b] : pairs) before.push_back(los.isVisible(a, b, false));
    for (auto& [cell, n] : walls.asked) EXPECT_EQ(n, 1) << cell.first << "," << cell.second;

    // Change the grid: without clearing, the cached answers stand.
    for (auto& b : walls.blocked) b = !b;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(los.isVisible(pairs[i].first, pairs[i].second, false), before[i]) << i;

    // Cleared, every answer is what a new object over the new grid gives.
    Walls copy = walls;
    LineOfSight fresh({0, 0, 30, 30}, copy.fn());
    int changed = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto [a, b] = pairs[i];
        const bool expected = fresh.isVisible(a, b, false);
        EXPECT_EQ(los.isVisible(a, b, true), expected) << i;
        changed += expected != before[i];
    }
    EXPECT_GT(changed, 0);
    los.clearMaps();
    for (std::size_t i = 0; i < pairs.size(); ++i)
        EXPECT_EQ(los.isVisible(pairs[i].first, pairs[i].second, false), fresh.isVisible(pairs[i].first, pairs[i].second, false));
}

TEST(LineOfSight, RadiusZeroSeesOnlyTheCentre) {
    Walls walls(5, 5);
    LineOfSight los({0, 0, 5, 5}, walls.fn());
    std::vector<IntVector2> seen;
    los.computeVisibleAround({2, 2}, 0, [&](const IntVector2& c) { seen.push_back(c); });
    EXPECT_EQ(seen, std::vector<IntVector2>{IntVector2(2, 2)});
}

TEST(LineOfSight, AreaReportsEachVisibleCellOnceAndHidesTheAxesBehindBlockers) {
    std::mt19937 rng(5);
    Walls walls(21, 21);
    for (auto& b : walls.blocked) b = rng() % 6 == 0;
    const IntVector2 c(10, 10);
    // The centre and its four straight neighbours open, so each diagonal
    // neighbour is beside two axes.
    for (IntVector2 o : {IntVector2(0, 0), IntVector2(1, 0), IntVector2(-1, 0), IntVector2(0, 1), IntVector2(0, -1)})
        walls.set(c + o, false);
    walls.set({13, 10});  // right of the centre, three cells away
    for (int x = 11; x < 13; ++x) walls.set({x, 10}, false);
    LineOfSight los({0, 0, 21, 21}, walls.fn());
    std::vector<IntVector2> seen;
    los.computeVisibleAround(c, 8, [&](const IntVector2& v) { seen.push_back(v); });

    std::set<IntVector2> unique(seen.begin(), seen.end());
    EXPECT_EQ(unique.size(), seen.size()) << "a cell was reported twice";
    for (auto& [cell, n] : walls.asked) EXPECT_EQ(n, 1) << cell.first << "," << cell.second;
    EXPECT_TRUE(unique.count(c));
    EXPECT_TRUE(unique.count({13, 10})) << "the blocker ending an axis is seen";
    for (int x = 14; x <= 18; ++x) {
        EXPECT_EQ(los.result({x, 10}), LineOfSight::kHiddenOnAxis) << x;
        EXPECT_FALSE(unique.count({x, 10})) << x;
    }
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x) {
            const IntVector2 v(x, y);
            EXPECT_EQ(unique.count(v) == 1, los.result(v) == LineOfSight::kVisible) << str(v);
        }
}

TEST(LineOfSight, AreaOffTheAxesIsWhatSingleQuestionsAnswer) {
    // Off the centre's axes and the cells beside them, an area holds exactly
    // the cells within the radius that a fresh object sees one at a time.
    // One object serves several centres and radii in turn.
    std::mt19937 rng(11);
    Walls walls(25, 19);
    for (auto& b : walls.blocked) b = rng() % 5 == 0;
    LineOfSight los({0, 0, 25, 19}, walls.fn());
    struct Case {
        IntVector2 centre;
        int radius;
    };
    for (const Case& c : {Case{{12, 9}, 6}, Case{{1, 17}, 30}, Case{{20, 3}, 9}, Case{{12, 9}, 12}}) {
        std::set<IntVector2> seen;
        los.computeVisibleAround(c.centre, c.radius, [&](const IntVector2& v) { seen.insert(v); });
        LineOfSight single({0, 0, 25, 19}, walls.fn());
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 25; ++x) {
                const int dx = x - c.centre.x, dy = y - c.centre.y;
                if (std::abs(dx) <= 1 || std::abs(dy) <= 1) continue;
                const bool expected = dx * dx + dy * dy <= c.radius * c.radius && single.isVisible(c.centre, {x, y}, false);
                EXPECT_EQ(seen.count({x, y}) == 1, expected) << str(c.centre) << " r" << c.radius << " " << x << "," << y;
            }
    }
}

}  // namespace
