// What the party sees: the sight radius, walls, light sources and daylight.
#include <gtest/gtest.h>

#include "world/LevelTestSupport.h"

namespace {

using namespace drav;
using namespace drav::test;

TEST(FieldOfViewRadius, ByConditions) {
    struct Case {
        const char* what;
        SightConditions s;
        std::int32_t radius;
    };
    // From the labels: 1 on the overland at hours 19 and 5, 5 there by day, 7 with party light 4,
    // 2 in a dark dungeon, and 22 in a lit town or with divine light at any hour.
    const Case cases[] = {
        {"overland at night", {19, true, true, 0, false}, 1},
        {"overland before dawn", {5, true, true, 0, false}, 1},
        {"overland by day, outdoors", {12, true, true, 0, false}, 5},
        {"overland by day, not in daylight, party light", {12, true, false, 4, false}, 7},
        {"town in daylight", {12, false, true, 0, false}, 22},
        {"dark dungeon", {12, false, false, 0, false}, 2},
        {"dark dungeon with light 4", {12, false, false, 4, false}, 7},
        {"divine light", {3, false, false, 0, true}, 22},
        {"divine light on the overland at night", {22, true, false, 0, true}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sightRadius(c.s), c.radius);
    }
}

class FieldOfViewTest : public ::testing::Test {
protected:
    // dark() defaults to hour 2. visible and explored read the level's per-cell bytes through
    // indexOf.
    static SightConditions dark(std::int32_t hour = 2) { return {hour, false, false, 0, false}; }
    static SightConditions daylight() { return {12, false, true, 0, false}; }
    static bool visible(const Level& l, IntVector2 c) { return l.data.visible[l.indexOf(c)] != 0; }
    static bool explored(const Level& l, IntVector2 c) { return l.data.explored[l.indexOf(c)] != 0; }
    LevelWorld world;
};

TEST_F(FieldOfViewTest, WallsHideWhatLiesBehindThem) {
    auto level = walledLevel(30, 11);
    // A column of wall at x = 15, from row 1 to row 9.
    for (std::int32_t y = 1; y < 10; ++y) level->setBlock({15, y}, kWall);
    level->updateFieldOfView({5, 5}, std::nullopt, daylight());
    EXPECT_TRUE(visible(*level, {14, 5}));
    EXPECT_TRUE(visible(*level, {15, 5}));  // the wall itself is seen
    EXPECT_FALSE(visible(*level, {20, 5}));
    // A see-over block lets sight pass.
    level->setBlock({15, 5}, kNoFriends);
    level->updateFieldOfView({5, 5}, std::nullopt, daylight());
    EXPECT_TRUE(visible(*level, {20, 5}));
    // Seen cells stay explored when the view moves on.
    level->updateFieldOfView({25, 5}, std::nullopt, dark());
    EXPECT_FALSE(visible(*level, {14, 5}));
    EXPECT_TRUE(explored(*level, {14, 5}));
}

TEST_F(FieldOfViewTest, DarkRadiusAndLitCellsFarAway) {
    auto level = walledLevel(30, 11);
    level->setBlock({15, 5}, kTorch);
    // In the dark the radius is 2: from x = 4, x = 6 is seen and x = 7 is not.
    level->updateFieldOfView({4, 5}, std::nullopt, dark());
    EXPECT_TRUE(visible(*level, {6, 5}));
    EXPECT_FALSE(visible(*level, {7, 5}));
    // The torch lights itself and what it sees within squared distance below 6.25.
    EXPECT_TRUE(visible(*level, {15, 5}));
    EXPECT_TRUE(visible(*level, {17, 5}));
    EXPECT_TRUE(visible(*level, {14, 4}));
    EXPECT_FALSE(visible(*level, {18, 5}));
    EXPECT_EQ(level->cells[level->indexOf({16, 7})].light, 255);  // 1 + 4 = 5 < 6.25
    EXPECT_EQ(level->cells[level->indexOf({17, 7})].light, 0);    // 4 + 4 = 8
    // A wall between hides the lit cells.
    for (std::int32_t y = 1; y < 10; ++y) level->setBlock({10, y}, kWall);
    // The light map is rebuilt explicitly after the wall is added, before the view is updated.
    level->updateLightMap(2);
    level->updateFieldOfView({4, 5}, std::nullopt, dark());
    EXPECT_FALSE(visible(*level, {15, 5}));
}

TEST_F(FieldOfViewTest, LightMapIsRebuiltOnlyWhenTheHourChanges) {
    auto level = walledLevel(12, 12);
    level->cells[level->indexOf({3, 3})].flags |= LevelCell::kOutdoor;
    // The light map is tied to an hour. A second update at hour 18 keeps a hand-set mark. Moving
    // to hour 19 rebuilds the map, clearing the mark and darkening the outdoor cell.
    level->updateFieldOfView({6, 6}, std::nullopt, dark(18));
    EXPECT_EQ(level->data.lightMapHour, 18);
    EXPECT_EQ(level->cells[level->indexOf({3, 3})].light, 255);  // hour 18 is still day
    level->cells[level->indexOf({8, 8})].light = 255;            // a mark the rebuild would clear
    level->updateFieldOfView({6, 6}, std::nullopt, dark(18));
    EXPECT_EQ(level->cells[level->indexOf({8, 8})].light, 255);
    level->updateFieldOfView({6, 6}, std::nullopt, dark(19));
    EXPECT_EQ(level->data.lightMapHour, 19);
    EXPECT_EQ(level->cells[level->indexOf({8, 8})].light, 0);
    EXPECT_EQ(level->cells[level->indexOf({3, 3})].light, 0);  // night
}

TEST_F(FieldOfViewTest, ClipRectangleLimitsOnlyTheWideRadii) {
    auto level = walledLevel(40, 40);
    const Rect clip(10, 10, 10, 10);
    // The daylight radius is 22, yet {25, 15} stays hidden behind the clip while {19, 15} is seen.
    level->updateFieldOfView({15, 15}, clip, daylight());
    EXPECT_TRUE(visible(*level, {19, 15}));
    EXPECT_FALSE(visible(*level, {25, 15}));
    // Radius 7 from party light is not clipped.
    level->updateFieldOfView({18, 15}, clip, {12, false, false, 4, false});
    // {22, 15} lies three columns further than the cell the clip hid before, and it is still seen.
    EXPECT_TRUE(visible(*level, {22, 15}));
}

}  // namespace
