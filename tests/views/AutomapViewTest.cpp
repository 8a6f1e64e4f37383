// The automap: which cells it draws in which colours, the ring on the party, the
// gate-travel cursor with its choice rules, scrolling of a large map, and closing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "render/Texture.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/AutomapView.h"
#include "views/ViewsTestSupport.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav {
namespace {

using test::keyOf;

constexpr std::int32_t kGrass = 2;  // free ground in the sample world
constexpr std::int32_t kWall = 6;   // stops the party

// Records every gate-travel choice.
struct Recorder : AutomapView::GateTravelCallback {
    void travelTo(const AutomapView::GateTravelChoice& choice) override {
        ++calls;
        last = choice;
    }
    int calls = 0;
    AutomapView::GateTravelChoice last;
};

class AutomapTest : public ::testing::Test {
protected:
    // The level is 6 x 4, with the wall set before the loop so that the loop can skip its cell.
    // Columns 0 to 2 are explored. open reads the level id of 1 and the party cell (1, 2) from
    // these globals.
    void SetUp() override {
        test::loadSampleTables();
        setParty(std::make_unique<PartyData>());
        deleteWorld();
        MessageLog::instance().clear();
        fixture = std::make_unique<test::ViewsFixture>();
        // A 6 x 4 level of grass with a wall at (2, 1); the left half is explored.
        getWorld().level = std::make_unique<Level>(6, 4);
        level().setBlock({2, 1}, kWall);
        for (std::int32_t y = 0; y < 4; ++y)
            for (std::int32_t x = 0; x < 6; ++x) {
                if (!(x == 2 && y == 1)) level().setBlock({x, y}, kGrass);
                level().data.explored[level().indexOf({x, y})] = x < 3 ? 1 : 0;
            }
        currentLevelId = 1;
        partyCell = {1, 2};
    }
    // Puts the level id back to -1 and empties the log so later tests see neither.
    void TearDown() override {
        fixture.reset();
        deleteWorld();
        currentLevelId = -1;
        MessageLog::instance().clear();
    }
    static Level& level() { return *getWorld().level; }
    // Builds the view from the current globals, so a test that changes the level, the level id or
    // the party cell before calling open sees its change.
    std::unique_ptr<AutomapView> open(std::int32_t mode, AutomapView::GateTravelCallback* callback = nullptr) {
        AutomapParams p;
        p.mode = mode;
        p.level = &level();
        p.position = partyCell;
        p.levelId = currentLevelId;
        p.callback = callback;
        return std::make_unique<AutomapView>(fixture->ui(), p);
    }
    UIEngine& ui() { return fixture->ui(); }

    std::unique_ptr<test::ViewsFixture> fixture;
};

// The cell size is 133 pixels, so the map texture is 6 x 133 = 798 by 4 x 133 = 532.
TEST_F(AutomapTest, ExploredCellsInTheirBlocksColoursTheRestBlack) {
    auto view = open(AutomapView::kModeView);
    UIAutomapView& map = view->map();
    const IntVector2 s = map.cellSize();
    ASSERT_GT(s.x, 0);
    // 600 high window: (600 - 28 - 40) / 4 rows = 133 pixels a cell.
    EXPECT_EQ(s.x, (600 - 28 - 40) / 4);
    const Texture& t = map.mapTexture();
    EXPECT_EQ(t.width(), 6 * s.x);
    EXPECT_EQ(t.height(), 4 * s.y);
    const Color32 grass = getBlockDefinitions()[kGrass].mapColor;
    const Color32 wall = getBlockDefinitions()[kWall].mapColor;
    ASSERT_NE(grass, wall);
    // Returns the texture pixel at offset (dx, dy) inside cell (cx, cy).
    const auto at = [&](std::int32_t cx, std::int32_t cy, std::int32_t dx = 0, std::int32_t dy = 0) {
        return t.pixel(cx * s.x + dx, cy * s.y + dy);
    };
    EXPECT_EQ(at(0, 0), grass);
    EXPECT_EQ(at(1, 2, s.x - 1, s.y - 1), grass);  // the whole cell is filled
    EXPECT_EQ(at(2, 1), wall);
    // Unexplored cells are opaque black.
    EXPECT_EQ(at(3, 0), 0xFF000000u);  // unexplored
    EXPECT_EQ(at(5, 3, s.x - 1, s.y - 1), 0xFF000000u);
    // Centred below the header.
    EXPECT_EQ(map.position().x, 960 / 2 - 6 * s.x / 2);
    EXPECT_EQ(map.position().y, (600 - 28 - 40) / 2 - 4 * s.y / 2 + 28);
}

// The ring is clear at the centre and at the corner and at least 200 near 85 percent of the
// radius. The pulse starts at 0.85 x 255 = 216 (216.75 cut down) and rises by 0.45 s.
TEST_F(AutomapTest, TheRingIsBrightestAtEightyFivePercentAndPulses) {
    EXPECT_EQ(UIAutomapView::ringAlpha(18, 18), 0);  // the centre
    // A pixel whose centre is 0.85 x 18 from the texture's centre.
    EXPECT_GE(UIAutomapView::ringAlpha(18 + 15, 18), 200);
    EXPECT_EQ(UIAutomapView::ringAlpha(0, 0), 0);  // the corner, outside the ring
    EXPECT_EQ(UIAutomapView::pulseAlpha(0.0f), std::uint8_t(0.85 * 255));
    EXPECT_GT(UIAutomapView::pulseAlpha(0.45f), UIAutomapView::pulseAlpha(0.0f));
}

// Each of Tab, Escape, Return, space and keypad Enter closes the view-mode map once and leaves the
// level id alone. pendingPops is reset on each pass because the one engine counts across views.
TEST_F(AutomapTest, ViewModeMarksThePartyAndEveryClosingKeyCloses) {
    for (std::int32_t k : {SDLK_TAB, SDLK_ESCAPE, SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER}) {
        auto view = open(AutomapView::kModeView);
        EXPECT_EQ(view->map().cell, partyCell);
        EXPECT_FALSE(view->map().cursorMode);
        EXPECT_FALSE(view->findComponent("HelpLabel1")->visible);
        EXPECT_FALSE(view->findComponent("CommentLabel")->visible);
        ui().pendingPops = 0;
        view->onKeyDown(keyOf(k, k == SDLK_SPACE ? ' ' : 0));
        EXPECT_EQ(ui().pendingPops, 1) << k;
        EXPECT_EQ(currentLevelId, 1);
    }
    // The Tab that opened the map may still be repeating: it does not close it.
    auto view = open(AutomapView::kModeView);
    ui().pendingPops = 0;
    view->onKeyDown(keyOf(SDLK_TAB, 0, true));
    EXPECT_EQ(ui().pendingPops, 0);
}

// A 300 x 400 fully explored level is too big even at the smallest cell size, so the map scrolls
// and shows its scroll help. The party's row, 390, is near the bottom edge, so the scroll is held
// at the largest value that keeps the view inside the map.
TEST_F(AutomapTest, ALevelTooTallForTheScreenScrollsInsteadOfVanishing) {
    getWorld().level = std::make_unique<Level>(300, 400);
    level().data.explored.assign(level().data.explored.size(), 1);
    partyCell = {250, 390};
    auto view = open(AutomapView::kModeView);
    UIAutomapView& map = view->map();
    EXPECT_EQ(map.cellSize().x, AutomapView::kMinCellPixels);
    ASSERT_GT(map.mapSize().y, map.height);
    EXPECT_TRUE(view->findComponent("ScrollHelpLabel")->visible);
    // The party's cell is inside the shown window.
    const std::int32_t s = map.cellSize().y;
    EXPECT_LE(map.scroll.y, 390 * s);
    EXPECT_GE(map.scroll.y + map.height, 391 * s);
    EXPECT_EQ(map.scroll.y, map.mapSize().y - map.height);  // held at the bottom edge
    const IntVector2 before = map.scroll;
    // One Up scrolls by four cells. After 200 more, the scroll is clamped at 0, and no key here
    // closes the map.
    view->onKeyDown(keyOf(SDLK_UP));
    EXPECT_EQ(map.scroll.y, before.y - 4 * s);
    for (int i = 0; i < 200; ++i) view->onKeyDown(keyOf(SDLK_UP));
    EXPECT_EQ(map.scroll.y, 0);
    EXPECT_EQ(ui().pendingPops, 0);
}

// The gate-travel cursor shows in the free colour while on the party's explored grass cell. Moves
// onto the wall at (2, 1) and the unexplored cell at (3, 1) turn it to the blocked colour. There,
// both Enter keys refuse with a message box instead of calling back.
TEST_F(AutomapTest, GateTravelCursorIsWhiteOnlyOnExploredFreeCells) {
    Recorder recorder;
    auto view = open(AutomapView::kModeGateTravel, &recorder);
    UIAutomapView& map = view->map();
    EXPECT_TRUE(map.cursorMode);
    EXPECT_TRUE(view->findComponent("HelpLabel1")->visible);
    EXPECT_TRUE(view->findComponent("HelpLabel2")->visible);  // level 1 is not large-scale
    EXPECT_EQ(map.cursorColour(), UIAutomapView::kCursorFree);
    const IntVector2 s = map.cellSize();
    const Texture& cursor = map.cursorTexture();
    EXPECT_EQ(cursor.pixel(0, s.y * 2 - 1), UIAutomapView::kCursorFree);
    EXPECT_EQ(cursor.pixel(s.x * 2, 0), UIAutomapView::kCursorFree);
    EXPECT_EQ(cursor.pixel(s.x / 2 + s.x, s.y / 2 + 2 * s.y), 0u);  // the cell itself stays clear

    view->onKeyDown(keyOf(SDLK_UP));  // (1, 1)
    view->onKeyDown(keyOf(SDLK_RIGHT));  // (2, 1): the wall
    EXPECT_EQ(map.cell, (IntVector2{2, 1}));
    EXPECT_EQ(map.cursorColour(), UIAutomapView::kCursorBlocked);
    EXPECT_EQ(map.cursorTexture().pixel(0, s.y - 1), UIAutomapView::kCursorBlocked);
    view->onKeyDown(keyOf(SDLK_RETURN));
    EXPECT_EQ(recorder.calls, 0);
    EXPECT_EQ(ui().pendingPops, 0);
    ASSERT_EQ(ui().views.size(), 1u);
    auto* box = ui().views.back()->findComponentAs<UILabel>("MessageText");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getText(), getStringTable().get(kAutomapCannotGoThereText));

    view->onKeyDown(keyOf(SDLK_RIGHT));  // (3, 1): free but unexplored
    EXPECT_EQ(map.cursorColour(), UIAutomapView::kCursorBlocked);
    view->onKeyDown(keyOf(SDLK_KP_ENTER));
    EXPECT_EQ(recorder.calls, 0);

    // The cursor never leaves the level.
    for (int i = 0; i < 10; ++i) view->onKeyDown(keyOf(SDLK_UP));
    EXPECT_EQ(map.cell, (IntVector2{3, 0}));
    EXPECT_EQ(view->cursorMemory[1], (IntVector2{3, 0}));

    // From (3, 0), Left reaches (2, 0), explored grass. Enter there calls back once with the level
    // and cell, not cancelled, and closes the map.
    view->onKeyDown(keyOf(SDLK_LEFT));  // (2, 0): explored grass
    view->onKeyDown(keyOf(SDLK_RETURN));
    ASSERT_EQ(recorder.calls, 1);
    EXPECT_FALSE(recorder.last.cancelled);
    EXPECT_EQ(recorder.last.levelId, 1);
    EXPECT_EQ(recorder.last.cell, (IntVector2{2, 0}));
    EXPECT_EQ(ui().pendingPops, 1);
}

// In gate-travel mode Tab does not close the map. Escape closes it without any choice reaching the
// callback.
TEST_F(AutomapTest, GateTravelClosesOnlyOnEscapeOrChoice) {
    Recorder recorder;
    auto view = open(AutomapView::kModeGateTravel, &recorder);
    view->onKeyDown(keyOf(SDLK_TAB));
    EXPECT_EQ(ui().pendingPops, 0);
    view->onKeyDown(keyOf(SDLK_ESCAPE));
    EXPECT_EQ(ui().pendingPops, 1);
    EXPECT_EQ(recorder.calls, 0);
}

// Level 0 offers no switch and hides its help. Even with the second-level quest key set, space
// leaves both the current and the shown level at 0.
TEST_F(AutomapTest, ALargeScaleLevelOffersNoSwitch) {
    currentLevelId = 0;
    auto view = open(AutomapView::kModeGateTravel);
    EXPECT_FALSE(view->levelSwitchOffered);
    EXPECT_FALSE(view->findComponent("HelpLabel2")->visible);
    getParty().questData[AutomapView::kGateSecondLevelKey] = 1;
    view->onKeyDown(keyOf(SDLK_SPACE, ' '));
    EXPECT_EQ(currentLevelId, 0);
    EXPECT_EQ(view->shownLevelId, 0);
}

// On level 39, starting gate travel only logs the forbidden text and opens no view. On level 1 it
// logs nothing and pushes a gate-travel automap wired to the GTCallback instance.
TEST_F(AutomapTest, GateTravelIsRefusedWhereTheLevelForbidsIt) {
    currentLevelId = 39;
    startGateTravel(ui());
    ASSERT_EQ(MessageLog::instance().messages().size(), 1u);
    EXPECT_EQ(MessageLog::instance().messages().front().text, getStringTable().get(kGateTravelForbiddenText));
    EXPECT_TRUE(ui().views.empty());

    currentLevelId = 1;
    MessageLog::instance().clear();
    startGateTravel(ui());
    EXPECT_TRUE(MessageLog::instance().messages().empty());
    ASSERT_EQ(ui().views.size(), 1u);
    auto* map = dynamic_cast<AutomapView*>(ui().views.back().get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mode, AutomapView::kModeGateTravel);
    EXPECT_EQ(map->callback, &legacy::GTCallback::instance());
}

// The engine is null, so travelTo runs without one. A cancelled choice leaves the party where it
// was. An accepted one moves the party to (0, 3), marks that cell visible and logs the arrival
// text.
TEST_F(AutomapTest, TheGateCarriesThePartyToTheChosenCell) {
    legacy::GTCallback::instance().engine = nullptr;
    legacy::GTCallback::instance().travelTo({true, 1, {0, 0}});
    EXPECT_EQ(partyCell, (IntVector2{1, 2}));
    legacy::GTCallback::instance().travelTo({false, 1, {0, 3}});
    EXPECT_EQ(partyCell, (IntVector2{0, 3}));
    EXPECT_TRUE(level().data.visible[level().indexOf({0, 3})]);
    ASSERT_FALSE(MessageLog::instance().messages().empty());
    EXPECT_EQ(MessageLog::instance().messages().back().text, getStringTable().get(kGateTravelArrivedText));
}

// Each text the automap and gate travel use must have an entry in the string table. The id is
// printed in hex on failure.
TEST_F(AutomapTest, EveryTextHasAnEntry) {
    for (std::uint32_t id : {kAutomapTitle, kAutomapGateTravelTitle, kAutomapCannotGoThereText,
                             kGateTravelForbiddenText, kGateTravelArrivedText})
        EXPECT_TRUE(getStringTable().has(id)) << std::hex << id;
}

}  // namespace
}  // namespace drav
