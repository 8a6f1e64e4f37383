// The map view of the exploration screen: which cells it shows, the cursor cell in
// both modes, and clicks that come with the press and repeat while the button is held.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <nlohmann/json.hpp>
#include <vector>

#include "rpg/Party.h"
#include "core/Crc32.h"
#include "rpg/CreatureType.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Race.h"
#include "views/widgets/UIGameView.h"
#include "world/Level.h"
#include "world/LevelInfos.h"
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

namespace drav {
namespace {

// The map of a small level drawn onto the recording canvas.
class MapViewDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        test::loadSampleTables(true);
        setParty(std::make_unique<PartyData>());
        getParty().members->activeMember = 0;
        getParty().member(0).mapSprite = SpriteDef{2, 64, 0, 32, 32};
        deleteWorld();
        getWorld().level = std::make_unique<Level>(30, 20);
        currentLevelId = 7001;
        getLevelInfos().get(7001).largeScale = false;
        partyCell = {10, 10};
        fixture.platform().sprites["Fog/Fog1"] = SpriteDef{5, 0, 0, 32, 32};
        view = std::make_unique<UIView>(fixture.ui());
        map = std::make_shared<UIGameView>(*view);
        map->setPosition({4, 6});
        map->setSize(320, 256);  // 10 x 8 cells
        map->centerOnParty();
    }
    void TearDown() override {
        deleteWorld();
        installNpcDatabase(nullptr);
    }
    Level& level() { return *getWorld().level; }
    void see(IntVector2 c, bool now) {
        level().data.explored[level().indexOf(c)] = 1;
        level().data.visible[level().indexOf(c)] = now ? 1 : 0;
    }
    std::vector<test::DrawOp> sprites() {
        auto& canvas = fixture.platform().recording;
        canvas.ops.clear();
        map->draw(canvas, {0, 0});
        return canvas.of(test::DrawOp::Sprite);
    }
    static std::vector<test::DrawOp> fogOf(const std::vector<test::DrawOp>& ops) {
        std::vector<test::DrawOp> out;
        for (const auto& op : ops)
            if (op.source == Rect(0, 0, 32, 32) && op.rect.w == 64) out.push_back(op);
        return out;
    }

    test::ViewsFixture fixture;
    std::unique_ptr<UIView> view;
    std::shared_ptr<UIGameView> map;
};

TEST_F(MapViewDrawing, FogCoversTheUnseenHalfAndTheUnknownWhole) {
    const Rect r = map->visibleTileRect();
    ASSERT_EQ(r, Rect(5, 6, 10, 8));
    see({6, 7}, true);
    see({7, 7}, false);
    see({8, 7}, true);
    level().setBlock({8, 7}, kVoidBlock);  // the void is never seen through
    const std::vector<FogCell> fog = computeFogCells(level(), r);
    EXPECT_EQ(fog.size(), 79u);  // every cell but the one in sight
    // Column by column.
    EXPECT_EQ(fog[0], (FogCell{0, 0, 255}));
    EXPECT_EQ(fog[1], (FogCell{0, 1, 255}));
    bool half = false;
    for (const FogCell& c : fog) {
        if (c.x == 1 && c.y == 1) FAIL() << "fog on a cell in sight";
        if (c.x == 2 && c.y == 1) {
            EXPECT_EQ(c.alpha, 128);
            half = true;
        }
        if (c.x == 3 && c.y == 1) {
            EXPECT_EQ(c.alpha, 255);
        }
    }
    EXPECT_TRUE(half);
    // Cells beyond the map are fogged, never read.
    const std::vector<FogCell> edge = computeFogCells(level(), Rect(25, 15, 10, 8));
    EXPECT_EQ(edge.size(), 80u);

    // Drawn: one fog sprite per fogged cell, half a cell up and left, with its alpha.
    const auto drawn = fogOf(sprites());
    ASSERT_EQ(drawn.size(), 79u);
    EXPECT_EQ(drawn[0].rect.x, 4 - 16);
    EXPECT_EQ(drawn[0].colour >> 24, 255u);
}

TEST_F(MapViewDrawing, GroundItemsOnlyWhereTheBlockShowsThem) {
    GroundItem g;
    g.item = Item::fromBaseId(crc32("Potion"));
    ASSERT_FALSE(g.item.empty());
    g.sprite = ItemSpriteDef{3, 8, 8, 16, 16};
    g.cell = {7, 8};
    g.pixelOffset = {5, 6};
    level().data.groundItems.push_back(g);
    GroundItem hidden = g;
    hidden.cell = {40, 8};  // outside the map
    level().data.groundItems.push_back(hidden);
    int items = 0;
    for (const auto& op : sprites())
        if (op.source == Rect(8, 8, 16, 16)) {
            ++items;
            EXPECT_EQ(op.rect.x, 4 + (7 - 5) * 32 + 5);
            EXPECT_EQ(op.rect.y, 6 + (8 - 6) * 32 + 6);
            EXPECT_EQ(op.clip, Rect(4, 6, 320, 256));
        }
    EXPECT_EQ(items, 1);
}

TEST_F(MapViewDrawing, ThePartyFacesTheWayItStepped) {
    auto party = [&] {
        for (const auto& op : sprites())
            if (op.source == Rect(64, 0, 32, 32)) return op;
        ADD_FAILURE() << "no party drawn";
        return test::DrawOp(test::DrawOp::Sprite);
    };
    EXPECT_EQ(party().rect.x, 4 + (10 - 5) * 32);
    EXPECT_EQ(party().rect.y, 6 + (10 - 6) * 32);
    getParty().members->activeMember = -1;
    for (const auto& op : sprites()) EXPECT_NE(op.source, Rect(64, 0, 32, 32));
}

TEST_F(MapViewDrawing, TheCursorPulsesOnItsCell) {
    map->onMouseMove(40, 70);
    map->lateUpdate(0.0f);
    view->timer = 0.0f;
    auto& canvas = fixture.platform().recording;
    canvas.ops.clear();
    map->draw(canvas, {0, 0});
    const auto fills = canvas.of(test::DrawOp::Fill);
    const auto outlines = canvas.of(test::DrawOp::Outline);
    ASSERT_EQ(fills.size(), 1u);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(fills[0].rect, Rect(4 + 32, 6 + 64, 32, 32));
    EXPECT_EQ(fills[0].colour, 0x0FFFFFFFu);     // alpha 15 at t = 0
    EXPECT_EQ(outlines[0].colour, 0x96FFFFFFu);  // alpha 150
    map->onMouseLeave();
    canvas.ops.clear();
    map->draw(canvas, {0, 0});
    EXPECT_TRUE(canvas.of(test::DrawOp::Fill).empty());
}

TEST_F(MapViewDrawing, CreatureGroupsInSightUnlessTheLevelIsLargeScale) {
    // One entity, a bog wraith, drawn half see-through.
    NpcDatabaseSources sources;
    sources.readFile = [](const std::string& path) -> std::string {
        if (path == kEntityIndexFile) return R"({"Index": {"Bog wraith": "Wraiths"}})";
        if (path == std::string(kEntityFolder) + "Wraiths.json")
            return R"({"NPC": [{"Id": "Bog wraith", "Graphics": "x", "Properties": {"MapAlpha": 128}}]})";
        return "";
    };
    sources.races = &RaceDatabase::instance();
    sources.creatureEntity = [](std::uint32_t) { return 0u; };
    sources.readSprite = [](const SpriteDef&, const nlohmann::json&) { return SpriteDef{4, 96, 32, 32, 32}; };
    installNpcDatabase(std::make_unique<NpcDatabase>(sources));
    const std::int32_t type = 321;
    const CreatureType saved = creatureTypes[type];
    creatureTypes[type].entityId = crc32("Bog wraith");
    ASSERT_NE(getNpcDatabase().definition(crc32("Bog wraith")), nullptr);

    CreatureGroup& awake = level().data.groups[0];
    awake.representativeType = type;
    awake.x = 9;
    awake.y = 9;
    see({9, 9}, true);
    CreatureGroup& unseen = level().data.groups[1];
    unseen = awake;
    unseen.x = 11;
    see({11, 9}, false);
    CreatureGroup& asleep = level().data.groups[2];
    asleep = awake;
    asleep.y = 8;
    asleep.sleeping = true;
    see({9, 8}, true);

    auto groups = [&] {
        std::vector<test::DrawOp> out;
        for (const auto& op : sprites())
            if (op.source.x == 96 && op.source.y == 32) out.push_back(op);  // the figure at rest
        return out;
    };
    const auto drawn = groups();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].rect.x, 4 + (9 - 5) * 32);
    EXPECT_EQ(drawn[0].colour, 0x80FFFFFFu);
    getLevelInfos().get(7001).largeScale = true;
    EXPECT_TRUE(groups().empty());
    creatureTypes[type] = saved;
}

}  // namespace
}  // namespace drav
