// The options list and the gauge.
#include <gtest/gtest.h>

#include "ui/UIOptions.h"
#include "ui/UIText.h"
#include "ui/UIViewTestSupport.h"

namespace drav::test {
namespace {

// Sets only keyCode and leaves every other field at its default, so the handlers see a plain key
// press.
KeyboardResult key(std::int32_t code) {
    KeyboardResult k;
    k.keyCode = code;
    return k;
}

// Supplies the English texts for the two toggle ids, so the toggle row shows "On" or "Off" as
// RowsShowTheirValues and ArrowsStepTheSelectedOption expect.
const char* kStrings = R"([
    {"Id": "OPTIONS_ON", "Text": {"en": "On"}},
    {"Id": "OPTIONS_OFF", "Text": {"en": "Off"}}
])";

// An options list 600 wide at (100, 50) in a 960 x 600 window; rows of 21.
class OptionsTest : public ::testing::Test {
protected:
    // The tests refer to rows by the indices they get here, in order of adding. The numbers differ
    // on purpose: row 2 starts at 5 with step 2 in 0..10, row 4 has eleven values 0..10, and row 5
    // has only the two values 0 and 1.
    OptionsTest()
        : v(Files{{"UI/Views/O.json", R"({"TabOrder": ["O"], "Components": [{"Type": "UIOptionsList", "Name": "O",
                "Focusable": true, "Pos": {"X": 100, "Y": 50}, "Size": {"X": 600, "Y": 300}}]})"}},
            {960, 600}, kStrings) {
        view = &v.load("UI/Views/O.json");
        list = view->findComponentAs<UIOptionsList>("O");
        list->addToggle("Sound", true);                     // row 0
        list->addGauge("Volume", 0.97f);                    // row 1
        list->addNumber("Speed", 5, 2, 0, 10);              // row 2
        list->addChoice("Size", {"Small", "Medium", "Large"}, 0);  // row 3
        list->addNumber("Fine", 0, 1, 0, 10);               // row 4
        list->addNumber("Pair", 0, 1, 0, 1);                // row 5
    }
    // Returns a reference, so a test can set a value directly, as the speed test does with number
    // = 9.
    UIOptionsList::Option& option(int i) { return list->options[std::size_t(i)]; }
    void press(std::int32_t code) { view->onKeyDown(key(code)); }
    // Moves the selection with arrow presses, so it goes through the same key handling a user
    // would. Each press is expected to move one row towards the target, and the targets used
    // always lie inside 0..5.
    void select(int row) {
        while (list->selectedRow < row) press(SDLK_DOWN);
        while (list->selectedRow > row) press(SDLK_UP);
    }
    // The list sits at (100, 50) and each row is 21 high, so adding 10 aims at the middle of the
    // row. For example, row 3 at the default x gives (120, 123).
    IntVector2 rowPoint(int row, int x = 20) { return {100 + x, 50 + row * 21 + 10}; }
    // The platform mouse is set before the press because the gauge reads its position from the
    // platform in update, not from the event.
    void mouseDown(IntVector2 p) {
        v.platform().mouse = p;
        view->onMousePress(p.x, p.y, kMouseLeft);
    }
    void mouseUp(IntVector2 p) {
        v.platform().mouse = p;
        view->onMouseRelease(p.x, p.y, kMouseLeft);
    }
    void click(int row) {
        mouseDown(rowPoint(row));
        mouseUp(rowPoint(row));
    }
    // Returns the first label named "Value" or "OnOffText" in the row, or "?" when there is none,
    // as on the gauge row.
    std::string valueText(int row) {
        for (const auto& c : list->rowAt(row)->children) {
            if (c->name == "Value" || c->name == "OnOffText") return static_cast<UILabel*>(c.get())->getText();
        }
        return "?";
    }
    // Returns the row's first gauge child, or nullptr when the row has no gauge.
    UIGauge* gauge(int row) {
        for (const auto& c : list->rowAt(row)->children) {
            if (auto* g = dynamic_cast<UIGauge*>(c.get())) return g;
        }
        return nullptr;
    }
    ViewFixture v;
    RecordingView* view = nullptr;
    UIOptionsList* list = nullptr;
};

// Row 3 sits at y 63, which is 3 x 21, inside the list. The gauge is 100 x 21 and placed 300
// pixels into its row.
TEST_F(OptionsTest, RowsShowTheirValues) {
    EXPECT_EQ(list->selectedRow, 0);
    EXPECT_EQ(list->rowAt(3)->position(), IntVector2(0, 63));
    EXPECT_EQ(valueText(0), "On");
    EXPECT_EQ(valueText(2), "5");
    EXPECT_EQ(valueText(3), "Small");
    EXPECT_FLOAT_EQ(gauge(1)->value, 0.97f);
    EXPECT_EQ(gauge(1)->size(), IntVector2(100, 21));
    EXPECT_EQ(gauge(1)->position(), IntVector2(300, 0));
    // The selected row's texts are white, the others in the theme's text colour.
    auto* name0 = static_cast<UILabel*>(list->rowAt(0)->children[0].get());
    auto* name2 = static_cast<UILabel*>(list->rowAt(2)->children[0].get());
    EXPECT_EQ(name0->textColor(), 0xFFFFFFFFu);
    EXPECT_EQ(name2->textColor(), v.engine().theme().textColor);
}

// Row 1 starts at 0.97, so one step right clamps to 1.0, and the keypad 6 works like right. Thirty
// steps left reach 0.0, so each step is at least 1/30. The speed row goes from 5 to 7 with its
// step of 2, and from 9 it clamps to 10.
TEST_F(OptionsTest, ArrowsStepTheSelectedOption) {
    press(SDLK_LEFT);
    EXPECT_FALSE(option(0).on);
    EXPECT_EQ(valueText(0), "Off");
    press(SDLK_UP);  // stays on row 0
    EXPECT_EQ(list->selectedRow, 0);
    select(1);
    press(SDLK_RIGHT);
    EXPECT_FLOAT_EQ(option(1).level, 1.0f);
    press(SDLK_KP_6);
    EXPECT_FLOAT_EQ(option(1).level, 1.0f);
    EXPECT_FLOAT_EQ(gauge(1)->value, 1.0f);
    for (int i = 0; i < 30; ++i) press(SDLK_LEFT);
    EXPECT_FLOAT_EQ(option(1).level, 0.0f);
    select(2);
    press(SDLK_RIGHT);
    EXPECT_EQ(option(2).number, 7);
    // Setting the value directly does not update the label; the label is checked only after the
    // next press redraws it.
    option(2).number = 9;
    press(SDLK_RIGHT);
    EXPECT_EQ(option(2).number, 10);
    EXPECT_EQ(valueText(2), "10");
    select(5);
    press(SDLK_DOWN);  // the last row stays
    EXPECT_EQ(list->selectedRow, 5);
    // Row 5 starts at 5 x 21 = 105.
    EXPECT_EQ(list->selectionBar->position(), IntVector2(0, 105));
}

// A click on the selected row changes its value, while a click on any other row only selects it.
// The choice cycles 0, 1, 2 and wraps back to 0.
TEST_F(OptionsTest, ClicksSelectThenActivate) {
    click(0);  // the selected on/off option flips
    EXPECT_FALSE(option(0).on);
    click(3);  // an unselected row is only selected
    EXPECT_EQ(list->selectedRow, 3);
    EXPECT_EQ(option(3).number, 0);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        click(3);
        seen.push_back(option(3).number);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(valueText(3), "Small");
    click(4);
    click(4);  // a number with many values is not changed by clicks
    EXPECT_EQ(option(4).number, 0);
    click(5);
    click(5);  // a two-valued number cycles
    EXPECT_EQ(option(5).number, 1);
    click(5);
    EXPECT_EQ(option(5).number, 0);
    // Row 6 is at y 50 + 126 + 10 = 186. That is still inside the list, which is 300 high and ends
    // at 350, but below the six rows.
    click(6);  // inside the list, under its last row: nothing is selected or changed
    EXPECT_EQ(list->selectedRow, 5);
    EXPECT_EQ(list->selectionBar->position(), IntVector2(0, 105));
    EXPECT_EQ(option(5).number, 0);
}

// The press is at x 100 in the row, and the mouse then moves one pixel at a time to 200. Each 25
// pixels crossed adds one step of 1.
TEST_F(OptionsTest, SidewaysDragsStepOncePer25Pixels) {
    select(4);
    mouseDown(rowPoint(4, 100));
    for (int x = 101; x <= 200; ++x) {
        v.platform().mouse = rowPoint(4, x);
        view->onMouseMove(rowPoint(4, x).x, rowPoint(4, x).y);
    }
    EXPECT_EQ(option(4).number, 4);  // at 125, 150, 175 and 200
    // This one move of 50 pixels back steps the value only once, from 4 to 3.
    v.platform().mouse = rowPoint(4, 150);
    view->onMouseMove(rowPoint(4, 150).x, rowPoint(4, 150).y);
    EXPECT_EQ(option(4).number, 3);
    mouseUp(rowPoint(4, 150));
    v.platform().mouse = rowPoint(4, 300);
    view->onMouseMove(rowPoint(4, 300).x, rowPoint(4, 300).y);
    EXPECT_EQ(option(4).number, 3);  // no drag after the release
}

// The gauge spans window x 400..499 (100 + 300), so onGauge is 50 pixels into it. The first press
// only selects the row; a press on the already selected row starts the drag.
TEST_F(OptionsTest, AGaugeFollowsOnlyADragStartedOnItsSelectedRow) {
    UIGauge* g = gauge(1);
    const IntVector2 onGauge{100 + 300 + 50, 50 + 21 + 5};  // 50 pixels into the gauge
    mouseDown(onGauge);  // selects the row: the gauge does not follow
    EXPECT_EQ(list->selectedRow, 1);
    EXPECT_FALSE(g->draggingValue);
    mouseUp(onGauge);
    mouseDown(onGauge);
    EXPECT_TRUE(g->draggingValue);
    // The value comes from the platform mouse at update time, not from the press event.
    view->update(0.0f);
    EXPECT_FLOAT_EQ(g->value, 0.5f);  // (50 - 1) / (100 - 2)
    EXPECT_FLOAT_EQ(option(1).level, g->value);
    EXPECT_EQ(view->valueChanges.back(), g);
    // Past either end the value stays in 0..1.
    v.platform().mouse = {100 + 300 + 500, onGauge.y};
    view->update(0.0f);
    EXPECT_FLOAT_EQ(g->value, 1.0f);
    v.platform().mouse = {0, onGauge.y};
    view->update(0.0f);
    EXPECT_FLOAT_EQ(g->value, 0.0f);
    mouseUp(onGauge);
    EXPECT_FALSE(g->draggingValue);
}

// The level is filled inside a 1-pixel border, 98 by 19. Its width is value x 98 rounded to the
// nearest whole pixel: 0.505 gives 49.49, which becomes 49, and 0.51 gives 49.98, which becomes
// 50.
TEST_F(OptionsTest, GaugeDrawing) {
    UIGauge* g = gauge(1);
    struct Case {
        float value;
        int fill;
    } cases[] = {{0.0f, 0}, {1.0f, 98}, {0.5f, 49}, {0.505f, 49}, {0.51f, 50}};
    for (const auto& c : cases) {
        g->value = c.value;
        v.platform().recording.ops.clear();
        g->draw(v.platform().canvas(), {0, 0});
        const auto fills = v.platform().recording.of(DrawOp::Fill);
        // The first fill is the background and the second is the level, which is why fills[1] is
        // checked.
        ASSERT_EQ(fills.size(), 2u);
        EXPECT_EQ(fills[1].rect, Rect(301, 1, c.fill, 19)) << c.value;
    }
    const auto lines = v.platform().recording.of(DrawOp::Lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<float>{300, 0, 399, 0, 399, 20, 300, 20}));
    EXPECT_EQ(lines[0].colour, 0xFFC8C8C8u);
    // A gauge without room for a track has no division by zero.
    g->setSize(2, 10);
    g->interactive = true;
    g->draggingValue = true;
    g->update(0.0f);
    EXPECT_TRUE(g->value == 0.0f || g->value == 1.0f);
}

}  // namespace
}  // namespace drav::test
