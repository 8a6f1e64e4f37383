// Containers, panels, scrollers with inertia and clipping, and scroll bars.
#include <gtest/gtest.h>

#include "ui/UIScroller.h"
#include "ui/UIViewTestSupport.h"

namespace drav::test {
namespace {

// Sets only keyCode, like the helper in the options tests.
KeyboardResult key(std::int32_t code) {
    KeyboardResult k;
    k.keyCode = code;
    return k;
}

// Colours without an alpha byte become opaque (0x102030 becomes 0xFF102030), and the fill lands at
// the draw offset plus the panel position. An explicit zero alpha drops the fill, and a border the
// same colour as the fill drops the outline.
TEST(PanelTest, FillAndOutlineRules) {
    ViewFixture v(Files{{"UI/Views/P.json", R"({"Components": [
        {"Type": "UIPanel", "Name": "Both", "Pos": {"X": 1, "Y": 2}, "Size": {"X": 30, "Y": 40},
         "BackgroundColor": "0x102030", "BorderColor": "0xFFFFFF"},
        {"Type": "UIPanel", "Name": "Clear", "BackgroundColor": "0x00102030", "BorderColor": "0xFFFFFF"},
        {"Type": "UIPanel", "Name": "Same", "BackgroundColor": "0x102030", "BorderColor": "0x102030"},
        {"Type": "UIPanel", "Name": "Default"}]})"}});
    RecordingView& view = v.load("UI/Views/P.json");
    // Clears the recording, draws one component at offset (100, 100) and returns a copy of what it
    // drew.
    auto drawn = [&](const char* name) {
        v.platform().recording.ops.clear();
        view.findComponent(name)->draw(v.platform().canvas(), {100, 100});
        return v.platform().recording.ops;
    };
    auto both = drawn("Both");
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].kind, DrawOp::Fill);
    EXPECT_EQ(both[0].rect, Rect(101, 102, 30, 40));
    EXPECT_EQ(both[0].colour, 0xFF102030u);
    EXPECT_EQ(both[1].kind, DrawOp::Outline);
    auto clear = drawn("Clear");
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(clear[0].kind, DrawOp::Outline);
    auto same = drawn("Same");
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].kind, DrawOp::Fill);
    // By default a black fill and the theme's border.
    auto def = drawn("Default");
    ASSERT_EQ(def.size(), 2u);
    EXPECT_EQ(def[0].colour, 0xFF000000u);
    EXPECT_EQ(def[1].colour, v.engine().theme().componentBorderColor);
}

// A scroller at (100, 50), 200 x 100, with tall content.
class ScrollerTest : public ::testing::Test {
protected:
    // The three panels sit at content y 0, 90 and 300. After loading, the content height is set to
    // 1000, so the scroll range is 0..900. The bar is declared after the scroller, so its AttachTo
    // finds it.
    ScrollerTest()
        : v(Files{{"UI/Views/S.json", R"({"Components": [
            {"Type": "UIScroller", "Name": "S", "Focusable": true, "Pos": {"X": 100, "Y": 50},
             "Size": {"X": 200, "Y": 100}, "EnableKeyboardScrolling": true, "KeyboardScrollStep": {"X": 0, "Y": 15},
             "Components": [
                {"Type": "UIPanel", "Name": "Top", "Pos": {"X": 0, "Y": 0}, "Size": {"X": 50, "Y": 30}},
                {"Type": "UIPanel", "Name": "Edge", "Pos": {"X": 0, "Y": 90}, "Size": {"X": 50, "Y": 30}},
                {"Type": "UIPanel", "Name": "Below", "Pos": {"X": 0, "Y": 300}, "Size": {"X": 50, "Y": 30}}]},
            {"Type": "UIScrollBar", "Name": "Bar", "AttachTo": "S", "Pos": {"X": 300, "Y": 50},
             "Size": {"X": 10, "Y": 100}}]})"}}) {
        view = &v.load("UI/Views/S.json");
        s = view->findComponentAs<UIScroller>("S");
        s->contentSize = {200, 1000};
    }
    // Matches each recorded fill to a panel by width and by window position less the scroll. All
    // three panels are 50 wide at x 0, so the y coordinate tells them apart.
    std::vector<std::string> drawnPanels() {
        v.platform().recording.ops.clear();
        s->draw(v.platform().canvas(), {0, 0});
        std::vector<std::string> out;
        for (const auto& op : v.platform().recording.of(DrawOp::Fill)) {
            for (const char* n : {"Top", "Edge", "Below"}) {
                const UIComponent* c = view->findComponent(n);
                if (op.rect.w == c->width && op.rect.x == 100 + c->x && op.rect.y == 50 + c->y - s->scrollPixels().y)
                    out.push_back(n);
            }
        }
        return out;
    }

    ViewFixture v;
    RecordingView* view = nullptr;
    UIScroller* s = nullptr;
};

// The largest offset is content minus view, 1000 - 100 = 900. Content smaller than the scroller
// allows no scrolling at all, and the bar then has length 0 and draws only its background.
TEST_F(ScrollerTest, ScrollingClampsToTheContent) {
    s->scrollTo(0, 2000);
    EXPECT_EQ(s->scrollOffset.y, 900.0f);
    s->scrollTo(-5, -5);
    EXPECT_EQ(s->scrollOffset, vec2(0.0f, 0.0f));
    s->contentSize = {100, 60};  // smaller than the scroller
    s->scrollTo(50, 50);
    EXPECT_EQ(s->scrollOffset, vec2(0.0f, 0.0f));
    auto* bar = view->findComponentAs<UIScrollBar>("Bar");
    bar->update(0.0f);
    EXPECT_EQ(bar->barLength, 0);
    v.platform().recording.ops.clear();
    bar->draw(v.platform().canvas(), {0, 0});
    EXPECT_EQ(v.platform().recording.of(DrawOp::Fill).size(), 1u);  // the background only
}

// A wheel of 35 at a point inside the scroller sets a velocity of -36.75. Ten seconds of 60 frames
// per second lower the offset by about 178, and the velocity decays to nearly zero.
TEST_F(ScrollerTest, AWheelNotchGlidesAbout178PixelsAt60Fps) {
    s->scrollTo(0, 500);
    view->onMouseWheel(150, 100, {0, 35});
    EXPECT_FLOAT_EQ(s->velocity.y, -36.75f);
    for (int frame = 0; frame < 600; ++frame) s->update(1.0f / 60.0f);
    EXPECT_NEAR(500.0f - s->scrollOffset.y, 178.0f, 1.0f);
    EXPECT_LT(std::abs(s->velocity.y), 0.001f);

    // Outside the scroller the wheel does nothing; any press stops the glide.
    view->onMouseWheel(10, 10, {0, 35});
    EXPECT_LT(std::abs(s->velocity.y), 0.001f);
    view->onMouseWheel(150, 100, {0, -35});
    view->onMousePress(150, 100, kMouseLeft);
    EXPECT_EQ(s->velocity, vec2(0.0f, 0.0f));
}

// Down and keypad 2 each scroll by the 15-pixel step, giving 30, and up takes it back to 15.
// Without focus, or with a zero step, the keys do nothing.
TEST_F(ScrollerTest, KeyboardStepsOnlyWithFocusAndAStep) {
    view->setFocus(nullptr);
    view->onKeyDown(key(SDLK_DOWN));
    EXPECT_EQ(s->scrollOffset.y, 0.0f);
    view->setFocus(s);
    view->onKeyDown(key(SDLK_DOWN));
    view->onKeyDown(key(SDLK_KP_2));
    EXPECT_EQ(s->scrollOffset.y, 30.0f);
    view->onKeyDown(key(SDLK_UP));
    EXPECT_EQ(s->scrollOffset.y, 15.0f);
    s->keyboardScrollStep = {};
    view->onKeyDown(key(SDLK_DOWN));
    EXPECT_EQ(s->scrollOffset.y, 15.0f);
}

// A 5-pixel move does not start panning, but the 20-pixel move does. The offset then follows the
// whole distance from the press: 300 + 20 = 320, then 326. On release the velocity is 6, the size
// of the last move from 80 to 74.
TEST_F(ScrollerTest, PanningFollowsTheMouseAndFlings) {
    s->scrollTo(0, 300);
    v.platform().mouse = {150, 100};
    view->onMousePress(150, 100, kMouseLeft);
    EXPECT_TRUE(s->panPressed);
    v.platform().mouse = {150, 95};  // 5 pixels: not yet
    view->onMouseMove(150, 95);
    EXPECT_FALSE(s->panning);
    EXPECT_EQ(s->scrollOffset.y, 300.0f);
    v.platform().mouse = {150, 80};
    view->onMouseMove(150, 80);
    EXPECT_TRUE(s->panning);
    EXPECT_EQ(s->scrollOffset.y, 320.0f);
    v.platform().mouse = {150, 74};
    view->onMouseMove(150, 74);
    EXPECT_EQ(s->scrollOffset.y, 326.0f);
    s->update(1.0f / 60.0f);  // no glide while panning
    EXPECT_EQ(s->scrollOffset.y, 326.0f);
    view->onMouseRelease(150, 74, kMouseLeft);
    EXPECT_FALSE(s->panning);
    EXPECT_EQ(s->velocity.y, 6.0f);
}

// The visible part is content 0..100. Top (0..30) and Edge (90..120, partly visible) are drawn;
// Below (300..330) is not. After scrolling to 250 the visible part is 250..350, so only Below is
// drawn. The clip is popped again after each draw.
TEST_F(ScrollerTest, ChildrenBelowTheVisiblePartAreNotDrawnAndTheRestIsClipped) {
    EXPECT_EQ(drawnPanels(), (std::vector<std::string>{"Top", "Edge"}));
    for (const auto& op : v.platform().recording.ops) {
        EXPECT_TRUE(op.clipped);
        EXPECT_EQ(op.clip, Rect(100, 50, 200, 100));
    }
    EXPECT_EQ(v.platform().recording.clipDepth(), 0u);
    s->scrollTo(0, 250);
    EXPECT_EQ(drawnPanels(), (std::vector<std::string>{"Below"}));
}

// The inner scroller starts at window (250, 60) and is 100 wide, but the outer one ends at x 300.
// The intersected clip is therefore 50 wide, while its 40 height fits inside.
TEST_F(ScrollerTest, AScrollerInsideAnotherIsClippedByBoth) {
    auto inner = std::make_shared<UIScroller>(*view);
    inner->setPosition({150, 10});
    inner->setSize(100, 40);
    auto panel = std::make_shared<UIPanel>(*view);
    panel->setSize(100, 100);
    inner->addChild(panel);
    s->addChild(inner);
    v.platform().recording.ops.clear();
    s->draw(v.platform().canvas(), {0, 0});
    const auto fills = v.platform().recording.of(DrawOp::Fill);
    ASSERT_FALSE(fills.empty());
    // The inner scroller reaches past the outer one's right edge.
    EXPECT_EQ(fills.back().clip, Rect(250, 60, 50, 40));
    EXPECT_EQ(v.platform().recording.clipDepth(), 0u);
}

// Window y 75 is 25 into the scroller, and with the scroll at 380 that is content y 405, or 5 into
// the probe at 400. Window x 105 is likewise 5 into it.
TEST_F(ScrollerTest, ChildrenGetPointsInContentCoordinates) {
    auto probe = std::make_shared<ProbeComponent>(*view, v.log);
    probe->name = "P";
    probe->setPosition({0, 400});
    probe->setSize(50, 20);
    s->addChild(probe);
    s->scrollTo(0, 380);
    view->onMouseMove(105, 75);  // 25 pixels into the scroller: content y 405
    EXPECT_EQ(v.log.front(), "P enter 5,5");
    IntVector2 local;
    probe->windowToLocal(local, {105, 75});
    EXPECT_EQ(local, IntVector2(5, 5));
}

// The bar length is view times track over content, 100 x 100 / 1000 = 10. It is drawn at the track
// top plus its position, 50 + 45 = 95.
TEST_F(ScrollerTest, TheScrollBarShowsAndDragsThePosition) {
    auto* bar = view->findComponentAs<UIScrollBar>("Bar");
    ASSERT_EQ(bar->attached(), s);
    bar->update(0.0f);
    EXPECT_EQ(bar->barLength, 10);  // 100 x 100 / 1000
    EXPECT_EQ(bar->barPosition, 0);
    s->scrollTo(0, 450);
    bar->update(0.0f);
    EXPECT_EQ(bar->barPosition, 45);  // half of the free 90 pixels
    v.platform().recording.ops.clear();
    bar->draw(v.platform().canvas(), {0, 0});
    const auto fills = v.platform().recording.of(DrawOp::Fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1].rect, Rect(300, 95, 10, 10));
    EXPECT_EQ(fills[1].colour, 0xFFC80000u);

    // Dragging the bar by its whole free length moves the content from top to bottom.
    s->scrollTo(0, 0);
    bar->update(0.0f);
    // The press is in bar coordinates. The 90-pixel move spans the whole free track (100 - 10), so
    // it maps to the full 900 of scrolling. After the release, moves no longer scroll.
    bar->onMousePress(5, 2, kMouseLeft);
    bar->onMouseMove(5, 2 + 90);
    EXPECT_EQ(s->scrollOffset.y, 900.0f);
    bar->onMouseRelease(5, 92, kMouseLeft);
    bar->onMouseMove(5, 10);
    EXPECT_EQ(s->scrollOffset.y, 900.0f);
}

// The bar is listed before the scroller, so its AttachTo finds nothing and the bar draws only its
// background.
TEST(ScrollBarTest, AttachedToAScrollerLoadedLaterItStaysUnattached) {
    ViewFixture v(Files{{"UI/Views/S.json", R"({"Components": [
        {"Type": "UIScrollBar", "Name": "Bar", "AttachTo": "S", "Size": {"X": 10, "Y": 100},
         "BackgroundColor": "0x203040"},
        {"Type": "UIScroller", "Name": "S", "Size": {"X": 200, "Y": 100}}]})"}});
    RecordingView& view = v.load("UI/Views/S.json");
    auto* bar = view.findComponentAs<UIScrollBar>("Bar");
    EXPECT_EQ(bar->attached(), nullptr);
    bar->update(0.0f);
    bar->draw(v.platform().canvas(), {0, 0});
    const auto fills = v.platform().recording.of(DrawOp::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].colour, 0xFF203040u);
    // A bar filling its whole track cannot be dragged (no division by zero).
    auto* s = view.findComponentAs<UIScroller>("S");
    s->contentSize = {200, 100000};
    bar->attach(std::dynamic_pointer_cast<UIScroller>(view.findShared(s)));
    // A zero height leaves the bar no free track, and draggingBar is forced on to reach the drag
    // path directly.
    bar->setSize(10, 0);
    bar->update(0.0f);
    bar->onMousePress(0, 0, kMouseLeft);
    bar->draggingBar = true;
    bar->onMouseMove(0, 50);
    EXPECT_EQ(s->scrollOffset.y, 0.0f);
}

// A hidden container draws nothing, and a press inside its area does not reach its children.
TEST(ContainerTest, HiddenContainersPassNothingOn) {
    ViewFixture v(Files{{"UI/Views/C.json", R"({"Components": [
        {"Type": "UIContainer", "Name": "Box", "Size": {"X": 100, "Y": 100}, "Components": [
            {"Type": "UIPanel", "Name": "Inside", "Size": {"X": 10, "Y": 10}}]}]})"}});
    RecordingView& view = v.load("UI/Views/C.json");
    view.findComponent("Box")->visible = false;
    view.draw(v.platform().canvas());
    EXPECT_TRUE(v.platform().recording.of(DrawOp::Fill).empty());
    view.onMousePress(5, 5, kMouseLeft);
    EXPECT_FALSE(view.findComponent("Inside")->pressed);
}

}  // namespace
}  // namespace drav::test
