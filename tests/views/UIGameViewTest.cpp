// The map view of the exploration screen: which cells it shows, the cursor cell in
// both modes, and clicks that come with the press and repeat while the button is held.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "rpg/Party.h"
#include "ui/UIGameView.h"
#include "views/ViewsTestSupport.h"
#include "world/World.h"

namespace drav {
namespace {

TEST(MapViewRect, CentresAndClampsAtTheMapEdges) {
    struct Case {
        IntVector2 center, pixels, map;
        Rect expected;
    };
    for (const Case& c : {
             Case{{5, 5}, {640, 480}, {100, 100}, Rect(0, 0, 20, 15)},
             Case{{95, 50}, {640, 480}, {100, 100}, Rect(80, 43, 20, 15)},
             Case{{50, 97}, {640, 480}, {100, 100}, Rect(40, 85, 20, 15)},
             // Pixel sizes that are not whole cells show the whole cells only.
             Case{{50, 50}, {660, 500}, {100, 100}, Rect(40, 43, 20, 15)},
             // A map smaller than the view is clamped at its top-left only.
             Case{{2, 2}, {640, 480}, {10, 10}, Rect(0, 0, 20, 15)},
         }) {
        EXPECT_EQ(visibleTileRectFor(c.center, c.pixels, c.map), c.expected) << c.center.x << "," << c.center.y;
    }
}

TEST(MapViewCursor, DirectionModePicksTheBestNeighbour) {
    const IntVector2 p{5, 5};  // party cell centre at pixel (176, 176)
    struct Case {
        IntVector2 mouse, expected;
    };
    for (const Case& c : {
             Case{{176, 10}, {5, 4}},    // straight above: north
             Case{{176, 400}, {5, 6}},   // below: south
             Case{{10, 176}, {4, 5}},    // west
             Case{{300, 300}, {6, 6}},   // south-east
             Case{{180, 170}, {6, 4}},   // a little up and right: north-east
         }) {
        EXPECT_EQ(directionCursorCell(p, c.mouse), c.expected) << c.mouse.x << "," << c.mouse.y;
    }
    // On the centre there is no direction.
    EXPECT_EQ(directionCursorCell(p, {176, 176}), p);
}

// A view that counts the map's clicks.
class ClickView : public UIView {
public:
    using UIView::UIView;
    void onClick(const UIClickEvent& click) override { clicks.push_back({click.x, click.y}); }
    std::vector<IntVector2> clicks;
};

class MapViewInput : public ::testing::Test {
protected:
    void SetUp() override {
        setParty(std::make_unique<PartyData>());
        deleteWorld();
        getWorld().level = std::make_unique<Level>(100, 100);
        partyCell = {40, 30};
        view = std::make_unique<ClickView>(fixture.ui());
        map = std::make_shared<UIGameView>(*view);
        map->setSize(544, 416);
    }
    void TearDown() override { deleteWorld(); }

    test::ViewsFixture fixture;
    std::unique_ptr<ClickView> view;
    std::shared_ptr<UIGameView> map;
};

TEST_F(MapViewInput, APressClicksAtOnceAndHoldingRepeats) {
    map->onMouseMove(100, 50);
    map->onMousePress(100, 50, kMouseLeft);
    ASSERT_EQ(view->clicks.size(), 1u);
    EXPECT_EQ(view->clicks[0], (IntVector2{100, 50}));
    view->timer += 0.05f;
    map->update(0.05f);
    EXPECT_EQ(view->clicks.size(), 1u);
    view->timer += 0.05f;
    map->update(0.05f);
    EXPECT_EQ(view->clicks.size(), 2u);
    // The mouse left the map: no repeats.
    map->onMouseLeave();
    view->timer += 0.5f;
    map->update(0.5f);
    EXPECT_EQ(view->clicks.size(), 2u);
    // Releasing re-centres on the party and stops the repeats.
    map->onMouseMove(100, 50);
    map->onMouseRelease(100, 50, kMouseLeft);
    EXPECT_EQ(map->state.center, (IntVector2{40, 30}));
    view->timer += 0.5f;
    map->update(0.5f);
    EXPECT_EQ(view->clicks.size(), 2u);
    // A press outside the map raises nothing.
    map->onMousePress(600, 10, kMouseLeft);
    EXPECT_EQ(view->clicks.size(), 2u);
}

TEST_F(MapViewInput, APressInDirectionModeNeverRepeats) {
    map->state.cursorMode = 1;
    map->onMouseMove(100, 50);
    map->onMousePress(100, 50, kMouseLeft);
    view->timer += 1.0f;
    map->update(1.0f);
    EXPECT_EQ(view->clicks.size(), 1u);
}

TEST_F(MapViewInput, TheCursorCellFollowsTheMouseOrPointsFromTheParty) {
    map->centerOnParty();
    const Rect r = map->visibleTileRect();
    EXPECT_EQ(r, Rect(32, 24, 17, 13));
    map->onMouseMove(70, 40);
    map->lateUpdate(0.0f);
    EXPECT_EQ(map->state.cursorCell, (IntVector2{32 + 2, 24 + 1}));
    // Direction mode: the party is at (8, 6) of the rectangle; the mouse is straight above it.
    map->state.cursorMode = 1;
    map->onMouseMove(8 * 32 + 16, 10);
    map->lateUpdate(0.0f);
    EXPECT_EQ(map->state.cursorCell, (IntVector2{40, 29}));
    // Right on the party's centre the cursor stays.
    map->onMouseMove(8 * 32 + 16, 6 * 32 + 16);
    map->lateUpdate(0.0f);
    EXPECT_EQ(map->state.cursorCell, (IntVector2{40, 29}));
    // A key or a covering screen hides the cursor.
    map->onKeyDown(KeyboardResult{});
    EXPECT_FALSE(map->state.mouseInside);
    map->onMouseMove(1, 1);
    map->state.buttonHeld = true;
    map->resetInputState(0);
    EXPECT_FALSE(map->state.buttonHeld);
    EXPECT_FALSE(map->state.mouseInside);
}

}  // namespace
}  // namespace drav
