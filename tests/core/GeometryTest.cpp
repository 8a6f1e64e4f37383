/*
 * Tests the grid helpers: direction codes with their rotation and key bindings, and Rect with its
 * containment, intersection and cell iteration. It also covers RingWalker for the cells just
 * outside a rect, the line walks between cells and points with their refusal callback, and small
 * float, colour, JSON and colour-jitter helpers. Each table pairs inputs with the exact result
 * required, including zero, negative and overflow-prone values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

#include "core/Directions.h"
#include "core/Geometry.h"
#include "core/JsonRead.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"

namespace {

using drav::IntVector2;
using drav::Rect;
using Cells = std::vector<IntVector2>;

// Direction codes sit like the digits of a numeric keypad, with y growing downward: {0,-1} is 8
// and {1,1} is 3. Only the signs of a delta count, so {-3,5} gives 1. A zero delta gives 2, the
// same as straight down.
TEST(Directions, FromDeltaAndTowards) {
    struct Case {
        IntVector2 delta;
        std::int32_t code;
    };
    const Case cases[] = {
        {{-1, -1}, 7}, {{0, -1}, 8}, {{1, -1}, 9}, {{-1, 0}, 4}, {{0, 0}, 2}, {{1, 0}, 6},
        {{-1, 1}, 1},  {{0, 1}, 2},  {{1, 1}, 3},  {{-3, 5}, 1}, {{10, -1}, 9}, {{0, -40}, 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drav::directionFromDelta(c.delta), c.code) << c.delta.x << "," << c.delta.y;
        const IntVector2 from{100, -100};
        EXPECT_EQ(drav::directionTowards(from, from + c.delta), c.code);
        const IntVector2 s = drav::stepSigns(from, from + c.delta);
        EXPECT_EQ(drav::directionFromDelta(s), c.code);
        EXPECT_TRUE(s.x >= -1 && s.x <= 1 && s.y >= -1 && s.y <= 1);
        // Every direction but "none" steps back along its own sign.
        if (c.delta != IntVector2{0, 0}) {
            EXPECT_EQ(drav::stepOfDirection(c.code), s);
        }
    }
    // The true differences here exceed the int32 range, yet the signs must still come out as
    // {1,-1}.
    EXPECT_EQ(drav::stepSigns({INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}), (IntVector2{1, -1}));
}

TEST(Directions, Rotations) {
    // Clockwise on the screen: 8 (up) -> 9 -> 6 -> 3 -> 2 -> 1 -> 4 -> 7.
    const std::int32_t ring[] = {8, 9, 6, 3, 2, 1, 4, 7};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(drav::rotateDirectionClockwise(ring[i]), ring[(i + 1) % 8]);
        EXPECT_EQ(drav::rotateDirectionCounterClockwise(ring[(i + 1) % 8]), ring[i]);
    }
    std::int32_t code = 8;
    for (int i = 0; i < 8; ++i) code = drav::rotateDirectionClockwise(code);
    EXPECT_EQ(code, 8);
    // Codes outside the ring, including 5 and 0, rotate to 0 in both directions.
    for (std::int32_t none : {5, 0, -1, 10, 1000}) {
        EXPECT_EQ(drav::rotateDirectionClockwise(none), 0) << none;
        EXPECT_EQ(drav::rotateDirectionCounterClockwise(none), 0) << none;
    }
}

TEST(Directions, MovementKeys) {
    EXPECT_EQ(drav::movementKeys().size(), 12u);
    for (const auto& [key, step] : drav::movementKeys()) EXPECT_EQ(drav::stepForKey(key), step) << key;
    struct Case {
        SDL_Keycode key;
        IntVector2 step;
    };
    const Case cases[] = {
        {SDLK_LEFT, {-1, 0}}, {SDLK_KP_9, {1, -1}}, {SDLK_KP_1, {-1, 1}}, {SDLK_DOWN, {0, 1}},
        {SDLK_KP_5, {0, 0}},  {SDLK_h, {0, 0}},     {SDLK_8, {0, 0}},     {SDLK_F1, {0, 0}},
        {SDLK_KP_ENTER, {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drav::stepForKey(c.key), c.step) << c.key;
        const bool moves = c.step != IntVector2{0, 0};
        // A key is in movementKeys exactly when it gives a nonzero step. Keypad 5, letters, the
        // digit row, F1 and keypad enter all give {0,0} and are absent.
        EXPECT_EQ(drav::movementKeys().count(c.key) != 0, moves) << c.key;
    }
}

TEST(Rect, ContainsAndIntersect) {
    // Rect is x, y, width, height and half-open. This one holds x from 5 to 7 and y from 7 to 8,
    // so {8,7} and {5,9} fall outside.
    const Rect r{5, 7, 3, 2};
    struct Case {
        IntVector2 p;
        bool inside;
    };
    const Case points[] = {{{5, 7}, true}, {{7, 8}, true}, {{8, 7}, false}, {{5, 9}, false}, {{4, 7}, false}, {{5, 6}, false}};
    for (const auto& c : points) EXPECT_EQ(r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;

    struct Pair {
        Rect a, b, result;
    };
    // Touching rects give a zero-width result on the shared edge. Disjoint rects give a zero-size
    // rect at the first one's corner, so for them the order of a and b changes the answer.
    const Pair pairs[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 2, 4, 4}, {10, 2, 0, 4}},  // touching edge
        {{0, 0, 10, 10}, {2, 3, 2, 2}, {2, 3, 2, 2}},    // inside
        {{3, 4, 2, 2}, {20, 20, 5, 5}, {3, 4, 0, 0}},    // disjoint: the first one's corner
        {{20, 20, 5, 5}, {3, 4, 2, 2}, {20, 20, 0, 0}},
    };
    for (const auto& c : pairs) EXPECT_EQ(c.a.intersect(c.b), c.result);
    // Here x + w passes INT32_MAX, yet intersecting the rect with itself must keep its x.
    const Rect huge{INT32_MAX - 5, 0, 100, 100};
    EXPECT_EQ(huge.intersect(huge).x, INT32_MAX - 5);
}

// Cells come row by row, x fastest. A zero or negative width or height gives no cells, even when
// both are negative and their product, 6, is positive.
TEST(Rect, CellWalk) {
    struct Case {
        Rect r;
        Cells cells;
    };
    const Case cases[] = {
        {{5, 7, 3, 2}, {{5, 7}, {6, 7}, {7, 7}, {5, 8}, {6, 8}, {7, 8}}},
        {{-1, -1, 1, 2}, {{-1, -1}, {-1, 0}}},
        {{0, 0, 0, 4}, {}},
        {{0, 0, 4, 0}, {}},
        {{0, 0, -2, -3}, {}},  // both negative: not 6 cells
    };
    for (const auto& c : cases) {
        Cells walked;
        for (IntVector2 cell : c.r) walked.push_back(cell);
        EXPECT_EQ(walked, c.cells) << c.r.x << "," << c.r.y << " " << c.r.w << "x" << c.r.h;
    }
    // end() of a non-empty rect sits at {x, y + h}, the first row past it. With zero width it is
    // {5,7} instead.
    EXPECT_EQ((Rect{5, 7, 3, 2}.end().cell()), (IntVector2{5, 9}));
    EXPECT_EQ((Rect{5, 7, 0, 2}.end().cell()), (IntVector2{5, 7}));
}

Cells ringOf(const Rect& r) {
    Cells cells;
    for (drav::RingWalker w(r); !w.done(); w.next()) {
        cells.push_back(w.cell());
        // The cap turns a walker that never reports done into a failed comparison instead of a
        // hung test.
        if (cells.size() > 10000) break;
    }
    return cells;
}

TEST(RingWalker, WalksTheRingClockwiseOnce) {
    // The ring starts at the outer top-left corner and runs clockwise on screen. For {10,20,1,1}
    // it goes from {9,19} round to {9,20}.
    EXPECT_EQ(ringOf({10, 20, 1, 1}),
              (Cells{{9, 19}, {10, 19}, {11, 19}, {11, 20}, {11, 21}, {10, 21}, {9, 21}, {9, 20}}));
    EXPECT_EQ(ringOf({0, 0, 2, 1}),
              (Cells{{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}}));
    const Rect sizes[] = {{3, 4, 5, 2}, {0, 0, 1, 7}, {-3, -3, 4, 4}, {0, 0, 0, 0}, {0, 0, 3, 0}, {0, 0, 0, 3}};
    for (const auto& r : sizes) {
        const Cells cells = ringOf(r);
        // A w by h rect has 2(w+2) + 2h ring cells, so a 1x1 rect has 6 + 2 = 8. The cells must be
        // distinct, lie outside the rect, and lie inside the rect grown by one on each side, zero
        // sizes included.
        EXPECT_EQ(cells.size(), std::size_t(2 * (r.w + 2) + 2 * r.h)) << r.w << "x" << r.h;
        std::set<IntVector2> unique(cells.begin(), cells.end());
        EXPECT_EQ(unique.size(), cells.size()) << r.w << "x" << r.h;
        for (const auto& c : cells) {
            EXPECT_FALSE(r.contains(c));
            EXPECT_TRUE((Rect{r.x - 1, r.y - 1, r.w + 2, r.h + 2}.contains(c)));
        }
    }
    // A negative size from bad data still ends.
    EXPECT_EQ(ringOf({0, 0, -4, -2}).size(), 4u);
}

using Visited = std::vector<IntVector2>;

// Runs walkLineBetweenCells, recording every cell it is shown and refusing the blocked ones.
// Returns the walk's result along with the cells in the order shown.
std::pair<bool, Visited> walk(IntVector2 from, IntVector2 to, const std::set<IntVector2>& blocked = {},
                              drav::vec2* out = nullptr) {
    Visited seen;
    const bool ok = drav::walkLineBetweenCells(from, to, out, [&](std::int32_t x, std::int32_t y) {
        seen.push_back({x, y});
        return blocked.count({x, y}) == 0;
    });
    return {ok, seen};
}

TEST(LineWalk, CellsBetweenCells) {
    struct Case {
        IntVector2 from, to;
        Visited seen;
    };
    // Each step shows its far cell and then its near cell, so {0,0} to {2,0} shows {1,0},{0,0} and
    // then {2,0},{1,0}. A walk of one cell shows that cell once.
    const Case cases[] = {
        {{3, 3}, {3, 3}, {{3, 3}}},
        {{3, 3}, {4, 3}, {{4, 3}, {3, 3}}},  // the farther cell first
        {{3, 3}, {4, 4}, {{4, 4}, {3, 3}}},  // diagonal through the shared corner
        {{0, 0}, {2, 0}, {{1, 0}, {0, 0}, {2, 0}, {1, 0}}},
        {{-2, -1}, {-1, -1}, {{-1, -1}, {-2, -1}}},  // negative cells are the cells they are
    };
    for (const auto& c : cases) {
        auto [ok, seen] = walk(c.from, c.to);
        EXPECT_TRUE(ok);
        EXPECT_EQ(seen, c.seen) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    }
}

TEST(LineWalk, LongLinesShowTheCellsOnTheLine) {
    const IntVector2 ends[][2] = {{{0, 0}, {10, 3}}, {{5, 5}, {-7, 2}}, {{0, 0}, {0, -9}}, {{2, 2}, {-6, -6}}};
    for (const auto& e : ends) {
        auto [ok, seen] = walk(e[0], e[1]);
        ASSERT_TRUE(ok);
        ASSERT_FALSE(seen.empty());
        // Every cell shown lies on the line (its centre within half a diagonal of it),
        // and there are no gaps: at least one cell per step along the longer axis.
        const double dx = e[1].x - e[0].x, dy = e[1].y - e[0].y;
        std::set<IntVector2> distinct(seen.begin(), seen.end());
        for (const auto& c : distinct) {
            // Perpendicular distance from the cell to the line through both ends: the cross
            // product divided by the line's length.
            const double off = std::fabs((c.x - e[0].x) * dy - (c.y - e[0].y) * dx) / std::hypot(dx, dy);
            EXPECT_LE(off, 0.7072) << c.x << "," << c.y;
        }
        // For {0,0} to {10,3} this asks for at least 11 distinct cells.
        EXPECT_GE(distinct.size(), std::size_t(std::max(std::fabs(dx), std::fabs(dy))) + 1);
        // The pairs advance from the start to the end.
        EXPECT_EQ(seen[1], e[0]);
        EXPECT_EQ(seen[seen.size() - 2], e[1]);
        EXPECT_NE(std::find(seen.begin(), seen.end(), e[0]), seen.end());
        EXPECT_NE(std::find(seen.begin(), seen.end(), e[1]), seen.end());
        const Rect box{std::min(e[0].x, e[1].x), std::min(e[0].y, e[1].y), std::abs(e[1].x - e[0].x) + 1,
                       std::abs(e[1].y - e[0].y) + 1};
        for (const auto& c : seen) EXPECT_TRUE(box.contains(c)) << c.x << "," << c.y;
    }
}

TEST(LineWalk, RefusedCellStopsTheWalkAndGivesTheMidpoint) {
    drav::vec2 out{-1.0f, -1.0f};
    // {2,0} is blocked on the way from {0,0} to {4,0}. The walk stops on it, reports false and
    // shows nothing beyond it.
    auto [ok, seen] = walk({0, 0}, {4, 0}, {{2, 0}}, &out);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (IntVector2{2, 0}));
    EXPECT_EQ(std::find(seen.begin(), seen.end(), IntVector2{4, 0}), seen.end());  // nothing past the refusal
    EXPECT_EQ(std::find(seen.begin(), seen.end(), IntVector2{3, 0}), seen.end());
    // The written point lies between the cells on either side of the refusal, with x from 1 to 3,
    // and y is 0.5, the middle of row 0.
    EXPECT_GE(out.x, 1.0f);
    EXPECT_LE(out.x, 3.0f);
    EXPECT_FLOAT_EQ(out.y, 0.5f);

    // A refused single cell writes no point.
    drav::vec2 untouched{7.0f, 7.0f};
    EXPECT_FALSE(walk({1, 1}, {1, 1}, {{1, 1}}, &untouched).first);
    EXPECT_EQ(untouched, (drav::vec2{7.0f, 7.0f}));

    // Points that are not numbers are refused without showing anything.
    int shown = 0;
    // A NaN coordinate fails before any cell reaches the callback.
    EXPECT_FALSE(drav::walkLineBetweenPoints({NAN, 0.0f}, {1.0f, 1.0f}, nullptr, [&](int, int) { return ++shown, true; }));
    EXPECT_EQ(shown, 0);
}

TEST(FloatAndColour, Helpers) {
    // angleOf takes y, then x. The expected values agree with atan2(y, x) moved into [0, 2π), so
    // -π/2 becomes 4.712.
    EXPECT_NEAR(drav::angleOf(-1.0f, 0.0f), 4.712f, 0.001f);
    EXPECT_NEAR(drav::angleOf(1.0f, 0.0f), 1.5708f, 0.001f);
    EXPECT_EQ(drav::angleOf(0.0f, 1.0f), 0.0f);
    for (float y : {-1.0f, -0.001f, 0.5f}) {
        for (float x : {-1.0f, 0.0f, 1.0f}) {
            const float a = drav::angleOf(y, x);
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 6.28318f);
        }
    }
    EXPECT_EQ(drav::ceilFloat(1.2f), 2.0f);
    // Rounding goes up toward positive infinity, so -1.2 gives -1.
    EXPECT_EQ(drav::ceilFloat(-1.2f), -1.0f);
    EXPECT_EQ(drav::absFloat(-3.5f), 3.5f);

    // Channels multiply as fractions of 255, alpha included, so white leaves a colour unchanged.
    EXPECT_EQ(drav::modulateColor32(0xFF123456u, 0xFFFFFFFFu), 0xFF123456u);
    EXPECT_EQ(drav::modulateColor32(0xFFFF6400u, 0x80808080u), 0x80803200u);  // 255*128 -> 128, 100*128 -> 50

    EXPECT_EQ(drav::readJsonIntVector2(drav::parseJson(R"({"X": 3, "Y": -4})")), (IntVector2{3, -4}));
    // A field that is missing or not a number reads as 0.
    EXPECT_EQ(drav::readJsonIntVector2(drav::parseJson(R"({"X": "a"})")), (IntVector2{0, 0}));
}

TEST(FloatAndColour, JitterColorClampsAndIsOpaque) {
    drav::effectsRandom().seed(77);
    // At the ends of the range the channels clamp instead of spilling into their
    // neighbours.
    for (int i = 0; i < 300; ++i) {
        const drav::Color32 black = drav::jitterColor(0x000000);
        const drav::Color32 white = drav::jitterColor(0xFFFFFF);
        EXPECT_EQ(black >> 24, 0xFFu);
        EXPECT_EQ(white >> 24, 0xFFu);
        for (int shift : {0, 8, 16}) {
            // Black channels must stay under 98 and white ones over 157, that is 14 * 7 from each
            // end.
            EXPECT_LT(int((black >> shift) & 0xFF), 14 * 7);
            EXPECT_GT(int((white >> shift) & 0xFF), 255 - 14 * 7);
        }
    }
    // Near the middle a jitter of 14 x N stays within a few deviations.
    for (int i = 0; i < 300; ++i) {
        const drav::Color32 c = drav::jitterColor(0x808080);
        for (int shift : {0, 8, 16}) {
            const int v = int((c >> shift) & 0xFF);
            EXPECT_TRUE(v > 128 - 14 * 7 && v < 128 + 14 * 7) << v;
        }
    }
    // Drawn from the effects' generator, never the rules': the same seed repeats the
    // colours, and the shared generator is left where it was.
    drav::Random rules(5), untouched(5);
    // With the rules generator installed, its next draw must still match an untouched one seeded
    // the same, so jitterColor took nothing from it.
    drav::setSharedRandom(&rules);
    drav::effectsRandom().seed(5);
    const drav::Color32 first[] = {drav::jitterColor(0x406080), drav::jitterColor(0x406080)};
    drav::effectsRandom().seed(5);
    EXPECT_EQ(drav::jitterColor(0x406080), first[0]);
    EXPECT_EQ(drav::jitterColor(0x406080), first[1]);
    EXPECT_EQ(rules.drawInt24(), untouched.drawInt24());
    // Cleared so that later tests do not draw from a generator that goes out of scope here.
    drav::setSharedRandom(nullptr);
}

}  // namespace
