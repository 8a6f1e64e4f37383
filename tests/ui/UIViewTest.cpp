// View files, expressions and colours, the component base, focus, hover, drag and drop.
#include <gtest/gtest.h>

#include "script/LuaState.h"
#include "ui/UIViewTestSupport.h"

namespace drav::test {
namespace {

using nlohmann::json;

// Tests for view files and the component base, run against a fake platform: each test builds a
// ViewFixture from an in-memory map of file paths to contents, loads a view, then drives it
// through onMousePress, onMouseMove, onKeyDown, update and the drag calls while reading back what
// RecordingView and the probe components logged. The script here defines globals that ValuesTest
// reads through Lua expressions: LEFT for numbers, COLOUR and NOT_A_COLOUR for colours. Values are
// checked first, then file errors, base keys, mouse presses and drags, focus and Tab order,
// includes with parent sizes, theme overrides, hover, drop and a covered view.
const char* kScript = R"(
LEFT = 10
COLOUR = "0x112233"
NOT_A_COLOUR = "red"
)";

// --- values of view files --------------------------------------------------------------

class ValuesTest : public ::testing::Test {
protected:
    // The view names the script, so expressions given to parseNumber and parseColor are evaluated
    // with its globals; the component is only used for parsing and is never added to the tree.
    ValuesTest()
        : v(Files{{"UI/Scripts/T.lua", kScript},
             {"UI/Views/T.json", R"({"Script": "UI/Scripts/T.lua", "Components": []})"}}) {
        view = &v.load("UI/Views/T.json");
        component = std::make_shared<UIComponent>(*view);
    }
    ViewFixture v;
    RecordingView* view = nullptr;
    std::shared_ptr<UIComponent> component;
};

TEST_F(ValuesTest, NumbersAreJsonNumbersOrLuaExpressions) {
    // PW and PH are set as Lua globals so the expressions below see 100 and 50.
    v.engine().runLua("PW=100\nPH=50");
    // JSON numbers are truncated toward zero (10.7 gives 10, -10.7 gives -10) and clamped to the
    // int32 range, so 4000000000 becomes 2147483647. Expression results are rounded instead,
    // halves away from zero: PW / 8 is 12.5 and gives 13, -PW / 8 gives -13, PW / 3 is 33.3 and
    // gives 33. SW and SH come from the fixture's 800 by 600 window, so SH - 20 is 580.
    struct Case {
        json value;
        std::int32_t expected;
    } cases[] = {
        {10.7, 10},        {-10.7, -10},      {42, 42},          {json(4000000000u), 2147483647},
        {"SH - 20", 580},  {"PW / 3", 33},    {"PW / 8", 13},    {"-PW / 8", -13},
        {"LEFT * 2", 20},  {"SW", 800},       {"PH", 50},
    };
    for (const auto& c : cases) EXPECT_EQ(component->parseNumber(c.value), c.expected) << c.value.dump();
    // Each kind of bad input throws its own type: a boolean fails inside the JSON library, "nil"
    // evaluates but is not a number, and "1 +" fails to parse in Lua.
    EXPECT_THROW(component->parseNumber(json(true)), json::type_error);
    EXPECT_THROW(component->parseNumber(json("nil")), std::runtime_error);  // not a number
    EXPECT_THROW(component->parseNumber(json("1 +")), lua::Error);
}

TEST_F(ValuesTest, ColoursAreHexTextsOrLuaExpressions) {
    // Six hex digits get an opaque FF alpha while eight keep theirs, even a zero alpha, so
    // 0x00112233 stays transparent. A doubled 0x prefix is accepted. A text that is not hex is
    // evaluated in Lua, so COLOUR and theme.TEXT_COLOR resolve, and a result that is no colour
    // (NOT_A_COLOUR holds "red") yields opaque white.
    struct Case {
        const char* text;
        Color32 expected;
    } cases[] = {
        {"0x112233", 0xFF112233u},   {"0x80112233", 0x80112233u},        {"0x0x112233", 0xFF112233u},
        {"COLOUR", 0xFF112233u},     {"theme.TEXT_COLOR", 0xFFC0C0C0u},  {"NOT_A_COLOUR", 0xFFFFFFFFu},
        {"0x00112233", 0x00112233u},
    };
    for (const auto& c : cases) EXPECT_EQ(component->parseColor(json(c.text)), c.expected) << c.text;
    // A colour must be a JSON string; a plain number throws even when its value would be a valid
    // colour.
    EXPECT_THROW(component->parseColor(json(0x112233)), json::type_error);
}

TEST(ViewFileTest, AnExpressionWithoutAScriptIsAClearError) {
    // There is no Script key, so "SH - 20" has nothing to evaluate it; the error must name the
    // file, the expression and the Script key so the author can find the cause.
    ViewFixture v(Files{{"UI/Views/T.json",
                    R"({"Components": [{"Type": "UIPanel", "Pos": {"X": 0, "Y": "SH - 20"}}]})"}});
    try {
        v.load("UI/Views/T.json");
        FAIL();
    } catch (const std::runtime_error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("UI/Views/T.json"), std::string::npos) << m;
        EXPECT_NE(m.find("SH - 20"), std::string::npos) << m;
        EXPECT_NE(m.find("Script"), std::string::npos) << m;
    }
}

TEST(ViewFileTest, BadFilesGiveErrorsNamingThem) {
    // Every message must begin with the path, a colon and a space, then contain the hint: the
    // empty text is reported as missing, an unknown Type is named, wrongly typed or incomplete
    // keys (Visible as 1, Pos without Y) at least name the file, an include names the absent file,
    // and a broken script mentions lua.
    struct Case {
        std::string text;
        std::string mentions;
    } cases[] = {
        {"", "missing"},
        {"{", "not valid JSON"},
        {R"({"Components": [{"Type": "UIWidgetOfOldTimes"}]})", "UIWidgetOfOldTimes"},
        {R"({"Components": [{"Type": "UIPanel", "Visible": 1}]})", "UI/Views/Bad.json"},
        {R"({"Components": [{"Type": "UIPanel", "Pos": {"X": 1}}]})", "UI/Views/Bad.json"},
        {R"({"Components": ["UI/Views/Missing.json"]})", "Missing.json"},
        {R"({"Script": "UI/Scripts/Broken.lua"})", "lua"},
    };
    for (const auto& c : cases) {
        // Broken.lua exists in every case, but only the last view names it as its Script.
        ViewFixture v(Files{{"UI/Views/Bad.json", c.text}, {"UI/Scripts/Broken.lua", "x = = 1"}});
        try {
            v.load("UI/Views/Bad.json");
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            const std::string m = e.what();
            EXPECT_EQ(m.rfind("UI/Views/Bad.json: ", 0), 0u) << m;
            EXPECT_NE(m.find(c.mentions), std::string::npos) << m;
        }
    }
}

// --- the base keys and the mouse -----------------------------------------------------------

TEST(ComponentTest, BaseKeys) {
    ViewFixture v(Files{{"UI/Views/T.json", R"({"Components": [
        {"Type": "UIList", "Name": "Plain"},
        {"Type": "UIList", "Name": "Focus", "Focusable": true, "Pos": {"X": 3, "Y": 4}, "Size": {"X": 50, "Y": 60}},
        {"Type": "UIPanel", "Name": "Mouse", "ShowMode": "Mouse"},
        {"Type": "UIPanel", "Name": "Classic", "ShowMode": "Classic"},
        {"Type": "UIPanel", "Name": "Hidden", "Visible": false}
    ]})"}});
    RecordingView& view = v.load("UI/Views/T.json");
    // A list makes itself focusable, but the file has the last word.
    EXPECT_FALSE(view.findComponent("Plain")->focusable);
    UIComponent* focus = view.findComponent("Focus");
    EXPECT_TRUE(focus->focusable);
    EXPECT_EQ(focus->position(), IntVector2(3, 4));
    EXPECT_EQ(focus->size(), IntVector2(50, 60));
    EXPECT_FALSE(view.findComponent("Mouse")->visible);
    EXPECT_TRUE(view.findComponent("Classic")->visible);
    EXPECT_FALSE(view.findComponent("Hidden")->visible);
}

// One focusable 50 by 20 component at (100, 100) under the root, counting kEventPress callbacks;
// each helper sets the platform's mouse to the same point it passes to the view so both agree.
class MouseTest : public ::testing::Test {
protected:
    MouseTest() : v(Files{{"UI/Views/Empty.json", "{}"}}) {
        view = &v.load("UI/Views/Empty.json");
        c = std::make_shared<UIComponent>(*view);
        c->setPosition({100, 100});
        c->setSize(50, 20);
        c->focusable = true;
        c->callbacks[kEventPress] = [this](UIComponent*) { ++presses; };
        view->root->addChild(c);
    }
    void press(int x, int y) {
        v.platform().mouse = {x, y};
        view->onMousePress(x, y, kMouseLeft);
    }
    void release(int x, int y) {
        v.platform().mouse = {x, y};
        view->onMouseRelease(x, y, kMouseLeft);
    }
    void move(int x, int y) {
        v.platform().mouse = {x, y};
        view->onMouseMove(x, y);
    }
    std::vector<UIClickEvent> clicksOn(UIComponent* component) const {
        std::vector<UIClickEvent> out;
        for (const auto& click : view->clicks) if (click.component == component) out.push_back(click);
        return out;
    }
    ViewFixture v;
    RecordingView* view = nullptr;
    std::shared_ptr<UIComponent> c;
    int presses = 0;
};

TEST_F(MouseTest, PressFocusesAndAClickNeedsAReleaseInside) {
    press(110, 105);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(view->focused(), c.get());
    EXPECT_EQ(c->pressPoint, IntVector2(110, 105));
    release(300, 300);  // released outside: no click, still pressed
    EXPECT_TRUE(clicksOn(c.get()).empty());
    EXPECT_TRUE(c->pressed);
    release(120, 110);  // a later release inside clicks without a new press
    const auto clicks = clicksOn(c.get());
    ASSERT_EQ(clicks.size(), 1u);
    // Click coordinates are local: a release at (120, 110) on a component at (100, 100) gives (20,
    // 10).
    EXPECT_EQ(clicks[0].x, 20);
    EXPECT_EQ(clicks[0].y, 10);
    EXPECT_FALSE(c->pressed);
}

// A disabled component skips the press callback and focus, but a release over one still marked
// pressed clicks; pressed is set by hand to show that.
TEST_F(MouseTest, ADisabledComponentIgnoresPressesButNotReleases) {
    c->enabled = false;
    press(110, 105);
    EXPECT_EQ(presses, 0);
    EXPECT_EQ(view->focused(), nullptr);
    c->pressed = true;
    release(110, 105);
    EXPECT_EQ(clicksOn(c.get()).size(), 1u);
}

TEST_F(MouseTest, AHiddenComponentCannotBePressed) {
    c->visible = false;
    press(110, 105);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(c->pressed);
}

TEST_F(MouseTest, ADragStartsAfterMoreThanTenPixels) {
    c->draggable = true;
    c->name = "Dragged";
    press(110, 105);
    // Distance is measured from the press point: 120 - 110 is 10, which is not enough, while 121
    // makes 11.
    move(120, 105);  // 10 pixels
    EXPECT_FALSE(c->dragging);
    move(121, 105);  // 11 pixels
    EXPECT_TRUE(c->dragging);
    ASSERT_EQ(view->dragEvents.size(), 1u);
    EXPECT_TRUE(view->dragEvents[0].began);
    EXPECT_EQ(view->dragEvents[0].dragged, c.get());
    // The view moves it with the mouse from where the drag started, and puts it
    // back on the drop.
    move(141, 125);
    // The view moves the dragged component during update: the drag began at (121, 105) and the
    // mouse is now at (141, 125), so the offset (20, 20) is added to the start position (100,
    // 100), giving (120, 120).
    view->update(0.0f);
    EXPECT_EQ(c->position(), IntVector2(120, 120));
    release(141, 125);
    EXPECT_FALSE(c->dragging);
    EXPECT_EQ(c->position(), IntVector2(100, 100));
    ASSERT_EQ(view->dragEvents.size(), 2u);
    EXPECT_FALSE(view->dragEvents[1].began);
    // The end event carries a serial one above the begin event's.
    EXPECT_EQ(view->dragEvents[1].serial, view->dragEvents[0].serial + 1);
    // The mouse was over the root only.
    EXPECT_EQ(view->dragEvents[1].target, view->root.get());
}

TEST_F(MouseTest, NoDragStartsWhileTheEngineIsBusy) {
    c->draggable = true;
    press(110, 105);
    // A pending view pop makes the engine busy; the count is put back to zero before the checks so
    // the fixture is left as it was.
    v.engine().pendingPops = 1;
    move(140, 105);
    v.engine().pendingPops = 0;
    EXPECT_FALSE(c->dragging);
    EXPECT_TRUE(view->dragEvents.empty());
}

TEST_F(MouseTest, PositionsAndProperties) {
    auto inner = std::make_shared<UIComponent>(*view);
    inner->setPosition({5, 6});
    // c is no container; put inner into a container of its own at c's place.
    auto box = std::make_shared<UIContainer>(*view);
    box->setPosition({100, 100});
    box->addChild(inner);
    view->root->addChild(box);
    // The box at (100, 100) plus inner's (5, 6) gives (105, 106); the window point (110, 110)
    // minus that gives (5, 4).
    EXPECT_EQ(inner->getAbsolutePosition(), IntVector2(105, 106));
    IntVector2 local;
    inner->windowToLocal(local, {110, 110});
    EXPECT_EQ(local, IntVector2(5, 4));
    // An unset property reads as the empty string, and setting it a second time replaces the
    // earlier value.
    EXPECT_EQ(inner->getProperty("slot"), "");
    inner->setProperty("slot", "3");
    inner->setProperty("slot", "4");
    EXPECT_EQ(inner->getProperty("slot"), "4");
}

// --- the tree, focus and Tab ---------------------------------------------------------------

const char* kTabView = R"({
    "TabOrder": ["A", "B", "C"],
    "Components": [
        {"Type": "Probe", "Name": "A"},
        {"Type": "Probe", "Name": "Outside"},
        {"Type": "UIContainer", "Components": [{"Type": "Probe", "Name": "B"}, {"Type": "Probe", "Name": "C"}]}
    ]})";

// Builds a key event that carries only the key code; every other field keeps its default.
KeyboardResult key(std::int32_t code) {
    KeyboardResult k;
    k.keyCode = code;
    return k;
}

TEST(TabTest, TabCyclesThroughTheTabOrder) {
    ViewFixture v(Files{{"UI/Views/T.json", kTabView}});
    RecordingView& view = v.load("UI/Views/T.json");
    // On load the first TabOrder entry gets the focus, which is why the probe log starts with A
    // gaining it and then losing it at the first Tab.
    EXPECT_EQ(view.focused(), view.findComponent("A"));
    std::vector<std::string> seen;
    for (int i = 0; i < 3; ++i) {
        view.onKeyDown(key(SDLK_TAB));
        seen.push_back(view.focused()->name);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(v.log.front(), "A gained");
    EXPECT_EQ(v.log[1], "A lost");

    // From a component outside the order, Tab goes to the second entry.
    view.setFocus(view.findComponent("Outside"));
    view.onKeyDown(key(SDLK_TAB));
    EXPECT_EQ(view.focused()->name, "B");
}

TEST(TabTest, OneEntryKeepsTheFocusQuietly) {
    ViewFixture v(Files{{"UI/Views/T.json", R"({"TabOrder": ["A"], "Components": [{"Type": "Probe", "Name": "A"}]})"}});
    RecordingView& view = v.load("UI/Views/T.json");
    v.log.clear();
    // With a single entry Tab lands on the component already focused, so neither the probe log nor
    // focusChanges grows.
    const auto changes = view.focusChanges.size();
    view.onKeyDown(key(SDLK_TAB));
    EXPECT_EQ(view.focused()->name, "A");
    EXPECT_TRUE(v.log.empty());
    EXPECT_EQ(view.focusChanges.size(), changes);
}

TEST(ViewFileTest, IncludesAndParentSizes) {
    // Components may be an object; its entries are built in key order 1, 2, 3, as the names list
    // confirms. A string entry includes another file whose top level is an array. PW is the width
    // of the enclosing container: 800 from the window at the top, 300 and 100 inside the two
    // containers, and 300 again for Sibling once the nested container is done.
    ViewFixture v(Files{
        {"UI/Scripts/S.lua", ""},
        {"UI/Views/T.json", R"({
            "Name": "Test", "Script": "UI/Scripts/S.lua",
            "Components": {
                "1": "UI/Views/Part.json",
                "2": {"Type": "UIContainer", "Size": {"X": 300, "Y": 200}, "Components": [
                        {"Type": "Probe", "Name": "Inner", "SeePW": "PW"},
                        {"Type": "UIContainer", "Size": {"X": 100, "Y": 50}, "Components": [
                            {"Type": "Probe", "Name": "Deep", "SeePW": "PW"}]},
                        {"Type": "Probe", "Name": "Sibling", "SeePW": "PW"}]},
                "3": {"Type": "Probe", "Name": "Top", "SeePW": "PW"}
            }})"},
        {"UI/Views/Part.json", R"([{"Type": "Probe", "Name": "Included", "SeePW": "PW",
                                    "Components": [{"Type": "Probe", "Name": "NotBuilt"}]}])"},
    });
    RecordingView& view = v.load("UI/Views/T.json");
    EXPECT_EQ(view.name, "Test");
    auto seen = [&](const char* n) { return static_cast<ProbeComponent*>(view.findComponent(n))->seenPW; };
    EXPECT_EQ(seen("Included"), 800);
    EXPECT_EQ(view.findComponent("NotBuilt"), nullptr);  // an include builds no nested components
    EXPECT_EQ(seen("Inner"), 300);
    EXPECT_EQ(seen("Deep"), 100);
    EXPECT_EQ(seen("Sibling"), 300);
    EXPECT_EQ(seen("Top"), 800);
    // Pre-order, the root first.
    std::vector<std::string> names;
    // The empty-name check leaves out the root and the unnamed containers.
    for (UIComponent* c : view.getAllComponents()) if (!c->name.empty()) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Included", "Inner", "Deep", "Sibling", "Top"}));
    EXPECT_EQ(view.getAllComponents().front(), view.root.get());
}

TEST(ViewFileTest, AViewScriptMayChangeTheTheme) {
    ViewFixture v(Files{
        {"UI/Scripts/Own.lua", R"(theme = {TEXT_COLOR = "0x010203", DIM_TEXT_COLOR = "0x040506",
            COMPONENT_BORDER_COLOR = "0x070809", SELECTION_BAR_COLOR = "0x0A0B0C",
            DEFAULT_BUTTON_HEIGHT = 30, DEFAULT_COMPONENT_SPACING = 4, DEFAULT_MARGIN = 2.5})"},
        {"UI/Views/Own.json", R"({"Script": "UI/Scripts/Own.lua"})"},
        {"UI/Views/Plain.json", R"({})"},
    });
    // A view without a script shares the engine's theme; Own's script overrides the theme for that
    // view only, and 2.5 for DEFAULT_MARGIN rounds to 3 while the engine keeps its C0C0C0 text
    // colour.
    EXPECT_EQ(v.load("UI/Views/Plain.json").theme(), v.engine().theme());
    const UITheme& own = v.load("UI/Views/Own.json").theme();
    EXPECT_EQ(own.textColor, 0xFF010203u);
    EXPECT_EQ(own.selectionBarColor, 0xFF0A0B0Cu);
    EXPECT_EQ(own.defaultButtonHeight, 30);
    EXPECT_EQ(own.defaultMargin, 3);
    EXPECT_EQ(v.engine().theme().textColor, 0xFFC0C0C0u);
}

// --- hover ---------------------------------------------------------------------------------

TEST(HoverTest, EnterMoveAndLeave) {
    ViewFixture v(Files{{"UI/Views/T.json", R"({"Components": [
        {"Type": "Probe", "Name": "Box", "Pos": {"X": 100, "Y": 100}, "Size": {"X": 200, "Y": 100}, "Components": [
            {"Type": "Probe", "Name": "Child", "Pos": {"X": 10, "Y": 10}, "Size": {"X": 50, "Y": 20}},
            {"Type": "Probe", "Name": "Off", "Pos": {"X": 100, "Y": 10}, "Size": {"X": 50, "Y": 20}}]}]})"}});
    RecordingView& view = v.load("UI/Views/T.json");
    UIComponent* off = view.findComponent("Off");
    off->enabled = false;

    // Enter and move go parent first, each probe reporting coordinates relative to itself: (115,
    // 115) minus Box at (100, 100) gives 15,15, and minus Child at (10, 10) gives 5,5.
    view.onMouseMove(115, 115);
    EXPECT_EQ(v.log, (std::vector<std::string>{"Box enter 15,15", "Box move 15,15", "Child enter 5,5",
                                               "Child move 5,5"}));
    v.log.clear();
    view.onMouseMove(150, 150);  // onto the box's free area
    EXPECT_EQ(v.log, (std::vector<std::string>{"Box move 50,50", "Child leave"}));
    v.log.clear();
    // Box-local (105, 15) lies inside Off, but Off is disabled, so only Box hears the move.
    view.onMouseMove(205, 115);  // over the disabled child
    EXPECT_EQ(v.log, (std::vector<std::string>{"Box move 105,15"}));

    // A hovered child that is hidden gets its leave at the next move.
    view.onMouseMove(115, 115);
    v.log.clear();
    view.findComponent("Child")->visible = false;
    view.onMouseMove(116, 115);
    EXPECT_EQ(v.log, (std::vector<std::string>{"Box move 16,15", "Child leave"}));

    // One that left the tree gets none.
    view.findComponent("Child")->visible = true;
    view.onMouseMove(115, 115);
    v.log.clear();
    // Clearing the children directly takes Child out of the tree, so no leave is sent to it.
    static_cast<UIContainer*>(view.findComponent("Box"))->children.clear();
    view.onMouseMove(116, 115);
    EXPECT_EQ(v.log, (std::vector<std::string>{"Box move 16,15"}));
}

TEST(DropTest, EveryComponentUnderTheMouseGetsTheDrop) {
    ViewFixture v(Files{{"UI/Views/T.json", R"({"Components": [
        {"Type": "Probe", "Name": "Slot", "Pos": {"X": 100, "Y": 100}, "Size": {"X": 50, "Y": 50}, "Components": [
            {"Type": "Probe", "Name": "Inner", "Pos": {"X": 0, "Y": 0}, "Size": {"X": 10, "Y": 10}}]},
        {"Type": "Probe", "Name": "Item", "Pos": {"X": 400, "Y": 400}, "Size": {"X": 20, "Y": 20}}]})"}});
    RecordingView& view = v.load("UI/Views/T.json");
    UIComponent* item = view.findComponent("Item");
    // beginDrag returns false while another drag is running.
    ASSERT_TRUE(view.beginDrag(item));
    EXPECT_FALSE(view.beginDrag(view.findComponent("Slot")));  // one drag at a time
    v.platform().mouse = {105, 105};
    v.log.clear();
    view.update(0.0f);
    // While dragging, update reports over to every component under the mouse, outer first, in
    // window coordinates.
    EXPECT_EQ(v.log, (std::vector<std::string>{"Slot over 105,105", "Inner over 105,105"}));
    v.log.clear();
    view.endDrag(item);
    EXPECT_EQ(v.log, (std::vector<std::string>{"Slot drop Item", "Inner drop Item"}));
    // After the begin at index 0, the drop adds events up to index 3: the one at 1 targets the
    // root and the one at 3 Inner, and both carry one serial; the item then returns to where it
    // started.
    ASSERT_EQ(view.dragEvents.size(), 4u);
    EXPECT_EQ(view.dragEvents[1].target, view.root.get());
    EXPECT_EQ(view.dragEvents[3].target, view.findComponent("Inner"));
    EXPECT_EQ(view.dragEvents[1].serial, view.dragEvents[3].serial);
    EXPECT_EQ(item->position(), IntVector2(400, 400));

    // Dropped outside the window: no drop at all.
    ASSERT_TRUE(view.beginDrag(item));
    v.platform().mouse = {-5, 20};
    v.log.clear();
    view.endDrag(item);
    EXPECT_TRUE(v.log.empty());
    // The count rises from 4 to 5 by the new begin alone, so a release outside the window records
    // no drag event as well as no drop.
    EXPECT_EQ(view.dragEvents.size(), 5u);
}

TEST(ViewTest, ACoveredViewHasItsInputStateReset) {
    ViewFixture v(Files{{"UI/Views/T.json", R"({"Components": [{"Type": "Probe", "Name": "P"}]})"}});
    v.load("UI/Views/T.json");
    v.log.clear();
    // Pushing a new view over the loaded one makes the covered view's probe log a reset.
    v.engine().pushView(std::make_unique<RecordingView>(v.engine()));
    EXPECT_EQ(v.log, std::vector<std::string>{"P reset"});
}

}  // namespace
}  // namespace drav::test
