// The ship passage screen: rows, the highlight on the chart, fares and the keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include "rpg/Party.h"
#include "ui/UIContainer.h"
#include "ui/UIText.h"
#include "views/TravelView.h"
#include "views/ViewsTestSupport.h"
#include "world/ShipTravel.h"
#include "world/World.h"

namespace drav {
namespace {

using test::keyOf;

// The chart is 1024 x 640; the window of 960 x 600 shows it whole at 15/16.
struct TravelFixture : test::ViewsFixture {
    TravelFixture()
        : test::ViewsFixture({960, 600}, {{TravelView::kLayout, test::contentFile(TravelView::kLayout)}}) {
        platform().textures[crc32OfString("Textures/IslesMap.png")] = std::make_unique<Texture>(1024, 640);
    }
};

class TravelViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldLevel_ = currentLevelId;
        setParty(std::make_unique<PartyData>());
        messageBuffer().clear();
    }
    void TearDown() override {
        currentLevelId = oldLevel_;
        messageBuffer().clear();
        setParty(nullptr);
    }
    std::int32_t oldLevel_ = 0;
};

std::string labelText(const TravelView& view, const char* name) {
    return view.findComponentAs<UILabel>(name)->getText();
}

TEST_F(TravelViewTest, OpensOnTheHarbourItIsInAndCyclesThroughTheRows) {
    TravelFixture f;
    currentLevelId = 34;
    TravelView view(f.ui());
    EXPECT_EQ(view.state.selectedRow, 2);
    EXPECT_EQ(labelText(view, "DestinationLabel"), "Fort Glomwon at Dravimoor Isle");
    // The keys are told on the chart itself, as the map screens tell theirs.
    const std::string keys = labelText(view, "KeysLabel");
    for (const char* key : {"Arrow keys", "Enter", "Esc"}) EXPECT_NE(keys.find(key), std::string::npos) << key;
    // Each harbour is named under its spot whichever is framed: Fort Glomwon's spot is
    // (588, 301) to (664, 322) on the chart, (551.25, 282.2) to (622.5, 301.9) in the
    // window at 15/16; the tag starts 4 pixels below.
    const char* towns[] = {"Dukhada", "Buglurji", "Fort Glomwon", "Anhsirk Town"};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(labelText(view, ("HarbourName" + std::to_string(row)).c_str()), towns[row]);
    const UIComponent* tag = view.findComponent("HarbourName2");
    EXPECT_EQ(tag->y, 305);
    EXPECT_NEAR(tag->x + tag->width / 2, (551 + 622) / 2, 1);
    EXPECT_EQ(labelText(view, "TravelPrice"), "You are in this harbour.");
    const UIComponent* selection = view.findComponent("Selection");
    // (588, 301) to (664, 322) on the chart.
    EXPECT_EQ(selection->position(), (IntVector2{551, 282}));
    EXPECT_EQ(selection->width, 71);
    EXPECT_EQ(selection->height, 19);

    view.onKeyDown(keyOf(SDLK_RETURN, '\r'));  // the harbour it is in: nothing
    EXPECT_EQ(f.ui().pendingPops, 0);

    const struct {
        std::int32_t key;
        std::int32_t row;
        const char* price;
    } steps[] = {
        {SDLK_RIGHT, 3, "Passage: 1200 gold"}, {SDLK_RIGHT, 0, "Passage: 800 gold"},
        {SDLK_KP_2, 1, "Passage: 200 gold"},   {SDLK_LEFT, 0, "Passage: 800 gold"},
        {SDLK_UP, 3, "Passage: 1200 gold"},    {SDLK_KP_8, 2, "You are in this harbour."},
        {SDLK_a, 2, "You are in this harbour."},
    };
    for (const auto& s : steps) {
        view.onKeyDown(keyOf(s.key));
        EXPECT_EQ(view.state.selectedRow, s.row) << s.key;
        EXPECT_EQ(labelText(view, "TravelPrice"), s.price) << s.key;
        EXPECT_EQ(labelText(view, "DestinationLabel"), travelDestinations[std::size_t(s.row)].name) << s.key;
    }
    EXPECT_EQ(f.ui().pendingPops, 0);
    view.onKeyDown(keyOf(SDLK_ESCAPE));
    EXPECT_EQ(f.ui().pendingPops, 1);
}

// A click through the component tree (the root fills the window): each component under
// the mouse reports it to the screen, and one click must still be one step.
void clickAt(TravelView& view, IntVector2 p) {
    view.root->onMousePress(p.x, p.y, SDL_BUTTON_LEFT);
    view.root->onMouseRelease(p.x, p.y, SDL_BUTTON_LEFT);
}

TEST_F(TravelViewTest, AClickFramesAHarbourAndASecondOneSailsThere) {
    TravelFixture f;
    currentLevelId = 4;  // Buglurji
    getParty().money = 100;
    TravelView view(f.ui());
    ASSERT_EQ(view.state.selectedRow, 1);
    clickAt(view, {5, 590});  // open sea: nothing
    EXPECT_EQ(view.state.selectedRow, 1);
    // Fort Glomwon's name tag, then its spot.
    const UIComponent* tag = view.findComponent("HarbourTag2");
    clickAt(view, {tag->x + 3, tag->y + 3});
    EXPECT_EQ(view.state.selectedRow, 2);
    EXPECT_EQ(labelText(view, "TravelPrice"), "Passage: 200 gold");
    EXPECT_EQ(f.ui().pendingPops, 0);
    clickAt(view, {560, 290});
    EXPECT_EQ(f.ui().pendingPops, 1);
    EXPECT_EQ(messageBuffer(), "You don't have enough money! ");
    clickAt(view, {560, 290});  // closing: nothing more
    EXPECT_EQ(f.ui().pendingPops, 1);
}

TEST_F(TravelViewTest, ThePriceIsTheFareFromTheHarbourItIsIn) {
    TravelFixture f;
    currentLevelId = 31;
    TravelView view(f.ui());
    EXPECT_EQ(view.state.selectedRow, 3);
    view.onKeyDown(keyOf(SDLK_DOWN));
    view.onKeyDown(keyOf(SDLK_DOWN));
    EXPECT_EQ(travelDestinations[std::size_t(view.state.selectedRow)].level, 4);
    EXPECT_EQ(labelText(view, "TravelPrice"), "Passage: 1300 gold");
}

TEST_F(TravelViewTest, APassageTheWorldRefusesStillClosesTheScreen) {
    TravelFixture f;
    currentLevelId = 4;
    getParty().money = 100;
    TravelView view(f.ui());
    view.onKeyDown(keyOf(SDLK_RIGHT));  // Fort Glomwon, 200 gold
    view.onKeyDown(keyOf(SDLK_SPACE, ' '));
    EXPECT_EQ(f.ui().pendingPops, 1);
    EXPECT_EQ(messageBuffer(), "You don't have enough money! ");
    EXPECT_EQ(getParty().money, 100);
    EXPECT_EQ(currentLevelId, 4);
    view.onKeyDown(keyOf(SDLK_RETURN, '\r'));  // closing: nothing more
    EXPECT_EQ(f.ui().pendingPops, 1);
}

}  // namespace
}  // namespace drav
