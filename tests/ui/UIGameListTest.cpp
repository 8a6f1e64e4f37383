// The saved-game list: two columns of entries, their rows and texts, the selection
// with keys and mouse, and activation by pressing the selected entry again.
#include <gtest/gtest.h>

#include <SDL.h>

#include "render/Texture.h"
#include "ui/UIGameList.h"
#include "ui/UIImages.h"
#include "ui/UIText.h"
#include "ui/UIViewTestSupport.h"

namespace drav::test {
namespace {

KeyboardResult key(std::int32_t code) {
    KeyboardResult k;
    k.keyCode = code;
    return k;
}

const char* kStrings = R"([
    {"Id": "SAVEGAME_FREE_SLOT", "Text": {"en": "Free"}},
    {"Id": "SAVEGAME_FIGURE_LINE_1", "Text": {"en": "Level %d"}},
    {"Id": "SAVEGAME_FIGURE_LINE_2", "Text": {"en": "Year %d day %d %s %n"}}
])";

// A list 400 x 300 at (20, 10) with entries 60 high, in a view with the test theme
// (text C0C0C0, dim text 808080, selection bar 800000).
class GameListTest : public ::testing::Test {
protected:
    GameListTest()
        : v(Files{{"UI/Scripts/S.lua", "H = 60"},
                  {"UI/Views/G.json", R"({"Script": "UI/Scripts/S.lua", "Components": [
                      {"Type": "UIGameList", "Name": "G", "Focusable": true, "Pos": {"X": 20, "Y": 10},
                       "Size": {"X": 400, "Y": 300}, "ElementHeight": "H + 0.9"}]})"}},
            {800, 600}, kStrings) {
        view = &v.load("UI/Views/G.json");
        list = view->findComponentAs<UIGameList>("G");
        view->setFocus(list);
    }
    // n entries; those in `used` have names and figures.
    void fill(int n, std::initializer_list<int> used = {}) {
        std::vector<UIGameList::Entry> entries(static_cast<std::size_t>(n));
        for (int i : used) entries[static_cast<std::size_t>(i)] = {"Game " + std::to_string(i), i, 100 + i, 200 + i, {}};
        list->setEntries(std::move(entries));
    }
    void press(std::int32_t code) { view->onKeyDown(key(code)); }
    // Press and release on the middle of an entry's row, in window pixels.
    void click(int entry) {
        const IntVector2 p = list->entryPosition(entry) + IntVector2(20 + 30, 10 + 30);
        view->onMousePress(p.x, p.y, kMouseLeft);
        view->onMouseRelease(p.x, p.y, kMouseLeft);
    }
    ViewFixture v;
    RecordingView* view = nullptr;
    UIGameList* list = nullptr;
};

TEST_F(GameListTest, RowsOfUsedAndFreeSlots) {
    auto picture = std::make_shared<Texture>(8, 8);
    std::vector<UIGameList::Entry> entries(4);
    entries[1] = {"Ravens", 7, 2, 164, picture};
    entries[2] = {"Wolves", 3, 0, 5, {}};
    list->setEntries(std::move(entries));
    EXPECT_EQ(list->elementHeight, 60);  // the expression, truncated
    ASSERT_EQ(list->children.size(), 5u);  // the bar, then one row per entry
    EXPECT_EQ(list->children[0], list->selectionBar);
    EXPECT_EQ(list->selectionBar->size(), IntVector2(200, 60));

    // A free slot: the free-slot text only.
    auto free = list->rowLabels(0);
    ASSERT_EQ(free.size(), 1u);
    EXPECT_EQ(free[0]->getText(), "Free");
    EXPECT_EQ(free[0]->position(), IntVector2(16, 0));
    // A used slot with a screenshot: the picture, then the name and the figures beside it.
    UIContainer& row = *list->rows[1];
    auto* image = dynamic_cast<UILegacyImage*>(row.children[0].get());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->directTexture, picture);
    EXPECT_TRUE(image->stretch);
    EXPECT_EQ(image->size(), IntVector2(60, 60));
    auto used = list->rowLabels(1);
    ASSERT_EQ(used.size(), 3u);
    EXPECT_EQ(used[0]->getText(), "Ravens");
    EXPECT_EQ(used[0]->position(), IntVector2(76, 0));
    EXPECT_EQ(used[1]->getText(), "Level 7");
    EXPECT_EQ(used[1]->position(), IntVector2(76, 22));
    // The texts come from data: a directive without an argument stays as it is.
    EXPECT_EQ(used[2]->getText(), "Year 2 day 164 %s %n");
    EXPECT_EQ(used[2]->position(), IntVector2(76, 41));
    // Without a screenshot the texts start at 16.
    EXPECT_EQ(list->rowLabels(2)[0]->position(), IntVector2(16, 0));
}

TEST_F(GameListTest, TwoColumnsOfHalfTheEntries) {
    fill(10);
    EXPECT_EQ(list->rowsPerColumn(), 5);
    EXPECT_EQ(list->rows[4]->position(), IntVector2(0, 240));  // last of the left column
    EXPECT_EQ(list->rows[5]->position(), IntVector2(200, 0));  // first of the right
    // An odd count keeps every entry inside the two columns.
    fill(5);
    EXPECT_EQ(list->rowsPerColumn(), 3);
    EXPECT_EQ(list->rows[2]->position(), IntVector2(0, 120));
    EXPECT_EQ(list->rows[4]->position(), IntVector2(200, 60));
    fill(1);
    EXPECT_EQ(list->rows[0]->position(), IntVector2(0, 0));
}

TEST_F(GameListTest, KeysMoveAlongAndAcrossTheColumns) {
    fill(10);
    struct Step {
        std::int32_t key;
        std::int32_t expected;
    };
    const Step steps[] = {
        {SDLK_UP, 0},      {SDLK_DOWN, 1},  {SDLK_KP_2, 2},  {SDLK_DOWN, 3},  {SDLK_RIGHT, 8}, {SDLK_RIGHT, 8},
        {SDLK_LEFT, 3},    {SDLK_LEFT, 3},  {SDLK_KP_6, 8},  {SDLK_KP_4, 3},  {SDLK_END, 9},   {SDLK_DOWN, 9},
        {SDLK_KP_8, 8},    {SDLK_HOME, 0},  {SDLK_DOWN, 1},  {'x', 1},
    };
    for (const Step& s : steps) {
        press(s.key);
        EXPECT_EQ(list->selected, s.expected) << "key " << s.key;
    }
    EXPECT_EQ(list->selectionBar->position(), list->entryPosition(1));
    // Without the focus the list ignores the keys.
    view->setFocus(nullptr);
    press(SDLK_DOWN);
    EXPECT_EQ(list->selected, 1);
}

TEST_F(GameListTest, SelectionColoursTheRowsAndTellsTheView) {
    fill(4, {1, 2});
    view->selectionChanges.clear();
    list->setSelected(2);
    EXPECT_EQ(view->selectionChanges, std::vector<UIComponent*>{list});
    for (UILabel* l : list->rowLabels(2)) EXPECT_EQ(l->textColor(), 0xFFFFFFFFu);
    for (UILabel* l : list->rowLabels(1)) EXPECT_EQ(l->textColor(), 0xFFC0C0C0u);
    for (UILabel* l : list->rowLabels(0)) EXPECT_EQ(l->textColor(), 0xFF808080u);
    EXPECT_EQ(list->selectionBar->position(), IntVector2(200, 0));
    // An index outside the entries selects the nearest one, never a row that is not there.
    list->setSelected(99);
    EXPECT_EQ(list->selected, 3);
    list->setSelected(-7);
    EXPECT_EQ(list->selected, 0);
    // No entries: nothing selected, keys do nothing.
    list->setEntries({});
    EXPECT_EQ(list->selected, -1);
    EXPECT_FALSE(list->selectionBar->visible);
    press(SDLK_END);
    press(SDLK_DOWN);
    EXPECT_EQ(list->selected, -1);
}

TEST_F(GameListTest, PressingTheSelectedEntryAgainActivatesIt) {
    fill(6);
    click(4);  // first press on another entry only selects it
    EXPECT_EQ(list->selected, 4);
    EXPECT_TRUE(view->activations.empty());
    click(4);
    ASSERT_EQ(view->activations.size(), 1u);
    EXPECT_EQ(view->activations[0].component, list);
    EXPECT_EQ(view->activations[0].index, 4);
    // Pressed on the selected entry but released on another: nothing.
    const IntVector2 a = list->entryPosition(4) + IntVector2(50, 40);
    const IntVector2 b = list->entryPosition(1) + IntVector2(50, 40);
    view->onMousePress(a.x, a.y, kMouseLeft);
    view->onMouseRelease(b.x, b.y, kMouseLeft);
    EXPECT_EQ(view->activations.size(), 1u);
    // Pressed outside the list and released over the selected entry: not a choice.
    view->onMousePress(700, 500, kMouseLeft);
    view->onMouseRelease(a.x, a.y, kMouseLeft);
    EXPECT_EQ(view->activations.size(), 1u);
    EXPECT_EQ(list->selected, 4);
    // Nor when released on the list under its entries.
    view->onMousePress(700, 500, kMouseLeft);
    view->onMouseRelease(20 + 50, 10 + 250, kMouseLeft);
    EXPECT_EQ(view->activations.size(), 1u);
    // A second release without a press activates nothing either.
    click(4);
    view->onMouseRelease(a.x, a.y, kMouseLeft);
    EXPECT_EQ(view->activations.size(), 2u);
}

TEST(GameList, ElementHeightMustBeAnExpressionText) {
    ViewFixture v(Files{{"UI/Scripts/S.lua", ""},
                        {"UI/Views/N.json", R"({"Script": "UI/Scripts/S.lua", "Components": [
                            {"Type": "UIGameList", "Name": "G", "ElementHeight": 60}]})"},
                        {"UI/Views/E.json", R"({"Script": "UI/Scripts/S.lua", "Components": [
                            {"Type": "UIGameList", "Name": "G"}]})"}});
    try {
        v.load("UI/Views/N.json");
        FAIL() << "a number was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("UI/Views/N.json"), std::string::npos) << e.what();
    }
    EXPECT_EQ(v.load("UI/Views/E.json").findComponentAs<UIGameList>("G")->elementHeight, 0);
}

}  // namespace
}  // namespace drav::test
