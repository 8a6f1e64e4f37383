// The list widget: rows, selection, keys, scrolling, highlighting, icons and row drags.
#include <gtest/gtest.h>

#include "ui/UIImages.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "ui/UIViewTestSupport.h"

namespace drav::test {
namespace {

// Builds a key event with only keyCode set.
KeyboardResult key(std::int32_t code) {
    KeyboardResult k;
    k.keyCode = code;
    return k;
}

// A list 120 x 100 at (50, 40) with rows of 20, in a view with the test theme.
class ListTest : public ::testing::Test {
protected:
    // The extra argument is spliced into the list's JSON object before its closing brace, so
    // subclasses can add keys. "ElementHeight" is an expression that evaluates to 20.
    explicit ListTest(const std::string& extra = "")
        : v(Files{{"UI/Scripts/S.lua", ""},
                  {"UI/Views/L.json", R"({"Script": "UI/Scripts/S.lua", "TabOrder": ["L"], "Components": [
                      {"Type": "UIList", "Name": "L", "Focusable": true, "Pos": {"X": 50, "Y": 40},
                       "Size": {"X": 120, "Y": 100}, "ElementHeight": "10 * 2", "TextLeftMargin": 4,
                       "AllowDragAndDrop": true)" + extra + R"(}]})"}}) {
        view = &v.load("UI/Views/L.json");
        list = view->findComponentAs<UIList>("L");
    }
    // Row i shows "Row i" and carries key i × 10.
    void fill(int n) {
        for (int i = 0; i < n; ++i) list->addItem("Row " + std::to_string(i), i * 10);
    }
    void press(std::int32_t code) { view->onKeyDown(key(code)); }
    // Aims at the middle of a row on screen. The list top is 40, each row is 20 high, and half a
    // row is 10, minus the current scroll. Row 2 unscrolled is at y 90.
    void clickRow(int index) {
        const int y = 40 + index * 20 + 10 - list->scrollPixels().y;
        v.platform().mouse = {60, y};
        view->onMousePress(60, y, kMouseLeft);
        view->onMouseRelease(60, y, kMouseLeft);
    }
    ViewFixture v;
    RecordingView* view = nullptr;
    UIList* list = nullptr;
};

TEST_F(ListTest, TheFirstItemIsSelectedAndRowsAreBuilt) {
    fill(3);
    // Adding to an empty list selects the first row. The view hears of that selection change once.
    EXPECT_EQ(list->selectedIndex, 0);
    EXPECT_EQ(view->selectionChanges, std::vector<UIComponent*>{list});
    EXPECT_EQ(list->elementHeight, 20);
    // The selection bar is always child 0, so row i is child i + 1.
    ASSERT_EQ(list->children.size(), 4u);  // the bar, then the rows
    EXPECT_EQ(list->children[0], list->settings->selectionBar);
    UIContainer* row = list->row(2);
    EXPECT_EQ(row->position(), IntVector2(0, 40));
    // Row 2 sits at 2 × 20 and is 116 wide inside the 120-wide list.
    EXPECT_EQ(row->size(), IntVector2(116, 20));
    EXPECT_EQ(row->tag, 2);
    EXPECT_TRUE(row->draggable);
    UILabel* label = list->rowLabel(2);
    EXPECT_EQ(label->getText(), "Row 2");
    EXPECT_EQ(label->position(), IntVector2(4, 0));
    // The content height is three rows of 20.
    EXPECT_EQ(list->contentSize, IntVector2(120, 60));
    // With the view's theme: normal rows in its text colour, the selected one white.
    EXPECT_EQ(label->textColor(), v.engine().theme().textColor);
    // The selected row's label is white, not the theme colour.
    EXPECT_EQ(list->rowLabel(0)->textColor(), 0xFFFFFFFFu);
    EXPECT_EQ(list->settings->selectionBar->backgroundColor, v.engine().theme().selectionBarColor);
    list->setItemText(2, "Renamed");
    EXPECT_EQ(list->rowLabel(2)->getText(), "Renamed");
    list->setItemProperty(1, "slot", "5");
    EXPECT_EQ(list->row(1)->getProperty("slot"), "5");
}

TEST_F(ListTest, ClickingSelectsThenActivates) {
    fill(3);
    clickRow(2);
    EXPECT_EQ(list->selectedIndex, 2);
    EXPECT_TRUE(view->activations.empty());
    clickRow(2);
    ASSERT_EQ(view->activations.size(), 1u);
    EXPECT_EQ(view->activations[0].index, 2);
    EXPECT_EQ(view->activations[0].component, list);
    list->enabled = false;
    // A disabled list ignores the click and keeps its selection.
    clickRow(0);
    EXPECT_EQ(list->selectedIndex, 2);
}

TEST_F(ListTest, KeysMoveAndScroll) {
    fill(10);
    // The list shows five rows of 20. Row 5 spans 100 to 120, so selecting it scrolls by 20 to
    // bring its bottom edge into view.
    for (int i = 0; i < 4; ++i) press(SDLK_DOWN);
    EXPECT_EQ(list->selectedIndex, 4);
    EXPECT_EQ(list->scrollOffset.y, 0.0f);
    press(SDLK_DOWN);
    EXPECT_EQ(list->selectedIndex, 5);
    EXPECT_EQ(list->scrollOffset.y, 20.0f);
    press(SDLK_END);
    EXPECT_EQ(list->selectedIndex, 9);
    // Ten rows make 200 pixels of content in a 100-pixel view, so the scroll is capped at 100.
    EXPECT_EQ(list->scrollOffset.y, 100.0f);
    press(SDLK_DOWN);  // no wrapping: nothing
    EXPECT_EQ(list->selectedIndex, 9);
    // Keypad 8 moves up like the Up key. From row 9 five presses reach row 4, whose top at 80
    // becomes the scroll.
    for (int i = 0; i < 5; ++i) press(SDLK_KP_8);
    EXPECT_EQ(list->selectedIndex, 4);
    EXPECT_EQ(list->scrollOffset.y, 80.0f);
    press(SDLK_HOME);
    EXPECT_EQ(list->selectedIndex, 0);
    EXPECT_EQ(list->scrollOffset.y, 0.0f);
    press(SDLK_UP);
    EXPECT_EQ(list->selectedIndex, 0);
    // Only a focused list takes keys.
    view->setFocus(nullptr);
    press(SDLK_DOWN);
    EXPECT_EQ(list->selectedIndex, 0);
}

TEST_F(ListTest, ScrollToSelectionCentresAHiddenRow) {
    fill(10);
    list->select(8);
    list->scrollToSelection();
    EXPECT_EQ(list->scrollOffset.y, 100.0f);  // 10 + 160 - 50 = 120, clamped to 100
    list->scrollTo(0, 20);
    list->select(3);
    list->scrollToSelection();  // partly visible: left alone
    EXPECT_EQ(list->scrollOffset.y, 20.0f);
    list->select(-1);
    EXPECT_EQ(list->selectedIndex, -1);
    // An index past the last row clears the selection rather than keeping the old one.
    list->select(42);  // out of range: nothing selected, nothing read past the rows
    EXPECT_EQ(list->selectedIndex, -1);
}

class WrappingListTest : public ListTest {
protected:
    // Adds "WrapSelection" to the same list.
    WrappingListTest() : ListTest(R"(, "WrapSelection": true)") {}
};

TEST_F(WrappingListTest, UpAndDownWrapAround) {
    fill(10);
    press(SDLK_END);
    EXPECT_EQ(list->scrollOffset.y, 100.0f);
    press(SDLK_DOWN);  // on to the first row, scrolled to the top
    EXPECT_EQ(list->selectedIndex, 0);
    EXPECT_EQ(list->scrollOffset.y, 0.0f);
    press(SDLK_UP);  // to the last row, without scrolling
    EXPECT_EQ(list->selectedIndex, 9);
    EXPECT_EQ(list->scrollOffset.y, 0.0f);
}

TEST_F(ListTest, TheSelectionBarFollowsTheFocus) {
    fill(3);
    list->select(1);
    UIPanel& bar = *list->settings->selectionBar;
    const Color32 barColour = v.engine().theme().selectionBarColor;
    list->lateUpdate(0.0f);  // focused: a filled bar
    EXPECT_TRUE(bar.visible);
    // The bar sits at the selected row's top, 1 × 20.
    EXPECT_EQ(bar.position(), IntVector2(0, 20));
    EXPECT_EQ(bar.backgroundColor, barColour);
    view->setFocus(nullptr);
    list->lateUpdate(0.0f);  // unfocused: an outline
    // Unfocused, the fill's alpha is zero and the bar colour moves to the border.
    EXPECT_EQ(bar.backgroundColor >> 24, 0u);
    EXPECT_EQ(bar.borderColor, barColour);
    // While the unfocused selection is still shown, the selected label stays white.
    EXPECT_EQ(list->rowLabel(1)->textColor(), 0xFFFFFFFFu);

    list->settings->showSelectionWhenUnfocused = false;
    list->lateUpdate(0.0f);
    EXPECT_EQ(list->rowLabel(1)->textColor(), v.engine().theme().textColor);
    v.platform().recording.ops.clear();
    bar.draw(v.platform().canvas(), {0, 0});
    // With the unfocused selection hidden, the bar draws nothing at all.
    EXPECT_TRUE(v.platform().recording.ops.empty());  // neither fill nor outline

    list->enabled = false;
    list->lateUpdate(0.0f);
    // A disabled list hides the bar entirely.
    EXPECT_FALSE(bar.visible);
}

TEST_F(ListTest, ClearingEmptiesTheListButKeepsItsContentSize) {
    fill(10);
    list->scrollTo(0, 50);
    list->clearChildren();
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_EQ(list->selectedIndex, -1);
    // Only the selection bar child remains.
    EXPECT_EQ(list->children.size(), 1u);
    // The content size and scroll offset keep their old values, ten rows' worth and 50, after the
    // rows are gone.
    EXPECT_EQ(list->contentSize, IntVector2(120, 200));
    EXPECT_EQ(list->scrollOffset.y, 50.0f);
    list->lateUpdate(0.0f);
    EXPECT_FALSE(list->settings->selectionBar->visible);  // nothing selected: no bar
    press(SDLK_END);  // keys on an empty list do nothing
    press(SDLK_DOWN);
    EXPECT_EQ(list->selectedIndex, -1);
}

TEST_F(ListTest, IconsAreScaledToTheRow) {
    fill(2);
    list->setItemIcon(1, SpriteDef{2, 0, 0, 32, 64});
    UIContainer* row = list->row(1);
    ASSERT_EQ(row->children.size(), 2u);
    auto* icon = dynamic_cast<UILegacyImage*>(row->children[1].get());
    ASSERT_NE(icon, nullptr);
    // A 32 x 64 icon is scaled to the row height of 20, keeping its 1:2 shape, so it becomes 10 x
    // 20. The label moves right to 4 + 5 + 10.
    EXPECT_EQ(icon->size(), IntVector2(10, 20));
    EXPECT_TRUE(icon->stretch);
    EXPECT_EQ(icon->position(), IntVector2(1, 0));
    EXPECT_EQ(list->rowLabel(1)->x, 4 + 5 + 10);
    list->setItemIcon(0, SpriteDef{2, 0, 0, 12, 8});  // small icons keep their size
    auto* small = dynamic_cast<UILegacyImage*>(list->row(0)->children[1].get());
    EXPECT_EQ(small->size(), IntVector2(12, 8));
    EXPECT_FALSE(small->stretch);
    // An icon smaller than the row keeps its size and is centred vertically: (20 - 8) / 2 = 6.
    EXPECT_EQ(small->position(), IntVector2(1, 6));
    ASSERT_NE(list->items[0]->icon, nullptr);
}

TEST_F(ListTest, RowsCanBeDragged) {
    fill(3);
    // A point inside row 1, which spans 60 to 80 on screen.
    const IntVector2 start{60, 40 + 20 + 5};
    v.platform().mouse = start;
    view->onMousePress(start.x, start.y, kMouseLeft);
    // A drag starts while the mouse is still over the row.
    v.platform().mouse = {75, 65};
    view->onMouseMove(75, 65);
    v.platform().mouse = {60, 120};
    // The second move takes the mouse off the row. Only one drag event has been recorded so far.
    view->onMouseMove(60, 120);
    UIContainer* row = list->row(1);
    EXPECT_TRUE(row->dragging);
    ASSERT_EQ(view->dragEvents.size(), 1u);
    EXPECT_EQ(view->dragEvents[0].dragged, row);
    list->lateUpdate(0.0f);
    // While a row is dragged the selection bar is hidden.
    EXPECT_FALSE(list->settings->selectionBar->visible);
    // The row is drawn once, by the view, above everything.
    v.platform().recording.ops.clear();
    view->draw(v.platform().canvas());
    // The dragged row's label is drawn exactly once in the whole view.
    EXPECT_EQ(v.platform().recording.texts("Row 1").size(), 1u);
    view->onMouseRelease(60, 120, kMouseLeft);
    ASSERT_EQ(view->dragEvents.size(), 3u);  // the start, drops on the root and the list
    EXPECT_EQ(view->dragEvents[2].target, list);
    // After the drop, the row is back at its slot at y 20.
    EXPECT_EQ(row->position(), IntVector2(0, 20));
}

TEST(ListThemeTest, AViewWithoutAScriptHasRedLists) {
    // The view file names no script, so the list is built without the test theme.
    ViewFixture v(Files{{"UI/Views/L.json", R"({"Components": [{"Type": "UIList", "Name": "L"}]})"}});
    RecordingView& view = v.load("UI/Views/L.json");
    auto* list = view.findComponentAs<UIList>("L");
    list->addItem("a", 0);
    list->addItem("b", 0);
    // Both the row text and the bar come out opaque red.
    EXPECT_EQ(list->rowLabel(1)->textColor(), 0xFFFF0000u);
    EXPECT_EQ(list->settings->selectionBar->backgroundColor, 0xFFFF0000u);
}

}  // namespace
}  // namespace drav::test
