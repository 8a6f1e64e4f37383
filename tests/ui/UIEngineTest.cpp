// The frame loop, the view stack and the translation of input events.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "core/GameFlags.h"
#include "script/LuaState.h"
#include "ui/ScreenLog.h"
#include "ui/UIFrameStats.h"
#include "ui/UITestSupport.h"

namespace drav::test {
namespace {

// A view that records what the engine does with it.
class ProbeView : public UIView {
public:
    ProbeView(UIEngine& engine, std::string label, std::vector<std::string>& log)
        : UIView(engine), label_(std::move(label)), log_(log) {
        name = label_;
    }
    ~ProbeView() override { log_.push_back("delete " + label_); }

    bool update(float dt) override {
        dts.push_back(dt);
        log_.push_back("update " + label_);
        if (onUpdate) onUpdate(dt);
        return passUpdates;
    }
    bool lateUpdate(float) override {
        log_.push_back("late " + label_);
        return passUpdates;
    }
    void draw(UICanvas&) override { log_.push_back("draw " + label_); }
    bool isTransparent() override { return transparent; }
    void activate() override {
        UIView::activate();
        log_.push_back("activate " + label_);
    }
    void onClose() override { log_.push_back("close " + label_); }
    void onKeyDown(const KeyboardResult& k) override { keysDown.push_back(k); }
    void onKeyUp(const KeyboardResult& k) override { keysUp.push_back(k); }
    void onTextInput(const std::string& t) override { texts.push_back(t); }
    void onMouseMove(std::int32_t x, std::int32_t y) override { log_.push_back("move " + pos(x, y)); }
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t b) override {
        log_.push_back("press " + pos(x, y) + " " + std::to_string(b));
    }
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t b) override {
        log_.push_back("release " + pos(x, y) + " " + std::to_string(b));
    }
    void onMouseWheel(std::int32_t x, std::int32_t y, IntVector2 d) override {
        log_.push_back("wheel " + pos(x, y) + " " + pos(d.x, d.y));
    }

    static std::string pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

    std::vector<float> dts;
    std::vector<KeyboardResult> keysDown, keysUp;
    std::vector<std::string> texts;
    std::function<void(float)> onUpdate;
    bool passUpdates = false;
    bool transparent = false;

private:
    std::string label_;
    std::vector<std::string>& log_;
};

class EngineTest : public ::testing::Test {
protected:
    ProbeView* push(const std::string& label) {
        auto v = std::make_unique<ProbeView>(engine(), label, log);
        ProbeView* raw = v.get();
        engine().pushView(std::move(v));
        return raw;
    }
    UIEngine& engine() { return *f.engine; }
    FakePlatform& platform() { return *f.platform; }
    // Ends the run at the update of the given frame (counted from 1 by the view).
    void quitAtFrame(ProbeView* v, int frame) {
        auto count = std::make_shared<int>(0);
        auto previous = v->onUpdate;
        v->onUpdate = [this, count, frame, previous](float dt) {
            if (previous) previous(dt);
            if (++*count == frame) engine().state->quitRequested = true;
        };
    }
    std::size_t countOf(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }

    std::vector<std::string> log;  // outlives the engine, whose views write to it
    EngineFixture f;
};

TEST_F(EngineTest, ReadsTheThemeAndSetsTheWindowSize) {
    const UITheme& t = engine().theme();
    EXPECT_EQ(t.textColor, 0xFFC0C0C0u);
    EXPECT_EQ(t.dimTextColor, 0xFF808080u);
    EXPECT_EQ(t.componentBorderColor, 0xFF0000FFu);
    EXPECT_EQ(t.selectionBarColor, 0xFF800000u);
    EXPECT_EQ(t.reserved, 20);
    EXPECT_EQ(t.defaultButtonHeight, 26);
    EXPECT_EQ(t.defaultComponentSpacing, 6);
    EXPECT_EQ(t.defaultMargin, 10);
    engine().runLua("assert(SW == 800 and SH == 600)");
}

TEST(EngineSetupTest, ThemeColourTexts) {
    struct Case {
        const char* text;
        Color32 expected;
    } cases[] = {
        {"C0C0C0", 0xFFC0C0C0u},      // six characters: opaque
        {"0xC0C0C0", 0xFFC0C0C0u},    // "0x" and six digits: opaque
        {"0x40C0C0C0", 0x40C0C0C0u},  // eight digits keep their alpha
        {"40C0C0C0", 0x40C0C0C0u},
        {"zz", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(themeColorFromString(c.text), c.expected) << c.text;
}

TEST(EngineSetupTest, AMissingOrBrokenSetupScriptIsAnErrorNamingIt) {
    for (const char* script : {"theme = {", ""}) {
        PackScope pack(std::map<std::string, std::string>{{"UI/EngineSetup.lua", script}, {"Other.txt", "x"}});
        try {
            UIEngine engine(std::make_unique<FakePlatform>());
            FAIL() << "no error for \"" << script << "\"";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("EngineSetup.lua"), std::string::npos) << e.what();
        }
    }
}

TEST(EngineSetupTest, TheGameEngineStartsWithoutAWindowOrRenderer) {
    // It is made on a loader thread during start-up, before anything is drawn.
    PackScope pack(std::map<std::string, std::string>{{"UI/EngineSetup.lua", kTestEngineSetup}});
    UIEngine engine;
    EXPECT_EQ(engine.theme().defaultMargin, 10);
    EXPECT_THROW(engine.platform().font("SmallFont"), std::runtime_error);  // no fonts wired yet
}

TEST_F(EngineTest, FramesArePacedAndTheTimeStepIsClamped) {
    ProbeView* a = push("A");
    // Frames take 5 ms, then 50 ms, then 5 ms.
    const std::int64_t work[] = {5000, 50000, 5000};
    auto frame = std::make_shared<int>(0);
    a->onUpdate = [this, frame, &work](float) {
        platform().now += work[*frame];
        if (++*frame == 3) engine().state->quitRequested = true;
    };
    EXPECT_EQ(engine().run(60), 0);
    ASSERT_EQ(a->dts.size(), 3u);
    EXPECT_EQ(a->dts[0], 0.0f);  // the first frame
    EXPECT_NEAR(a->dts[1], 1.0f / 60.0f, 1e-5f);
    EXPECT_EQ(a->dts[2], 0.033333335f);  // the slow frame's step, clamped
    // Only the 5 ms frame slept, for the rest of its 1/60 s; the quitting frame ends at once.
    EXPECT_EQ(platform().sleeps, std::vector<std::int64_t>{11666});
    EXPECT_NEAR(engine().time, 1.0f / 60.0f + 0.033333335f, 1e-5f);
}

TEST_F(EngineTest, AFrameRateOfZeroOrLessStillPaces) {
    for (int fps : {0, -5}) {
        platform().sleeps.clear();
        log.clear();
        ProbeView* a = push("A");
        quitAtFrame(a, 3);
        engine().state->closeAllOnQuit = true;
        engine().run(fps);
        // Three frames ran, the view closed with the run, and each wait was 1/60 s.
        EXPECT_EQ(countOf("update A"), 3) << "fps " << fps;
        EXPECT_EQ(countOf("delete A"), 1) << "fps " << fps;
        EXPECT_TRUE(engine().views.empty()) << "fps " << fps;
        EXPECT_EQ(platform().sleeps, (std::vector<std::int64_t>{16666, 16666})) << "fps " << fps;
    }
}

TEST_F(EngineTest, SleepsThatOverrunAreTakenOutOfTheNextFrame) {
    // Every sleep lasts a millisecond longer than asked: the frames still come 1/60 s
    // apart on average instead of drifting slow.
    platform().oversleep = 1000;
    ProbeView* a = push("A");
    quitAtFrame(a, 61);
    const std::int64_t start = platform().now;
    engine().run(60);
    ASSERT_EQ(platform().sleeps.size(), 60u);
    EXPECT_EQ(platform().sleeps[0], 16666);
    EXPECT_EQ(platform().sleeps[1], 15666);
    EXPECT_EQ(platform().sleeps.back(), 15666);
    EXPECT_EQ(platform().now - start, 60 * 16666 + 1000);
}

TEST_F(EngineTest, AQueuedViewArrivesAtTheNextFrameWithTimeStepZero) {
    ProbeView* a = push("A");
    ProbeView* b = nullptr;
    auto frame = std::make_shared<int>(0);
    a->onUpdate = [&, frame](float) {
        if (++*frame == 2) {
            auto v = std::make_unique<ProbeView>(engine(), "B", log);
            b = v.get();
            b->onUpdate = [&](float) { engine().state->quitRequested = true; };
            engine().pushView(std::move(v));
            EXPECT_TRUE(engine().isBusy());
        }
    };
    engine().run(60);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->dts, std::vector<float>{0.0f});
    // Frame 1 drew A; frame 2 (push pending) and frame 3 (quit pending) drew nothing.
    EXPECT_EQ(countOf("draw A"), 1u);
    EXPECT_EQ(platform().presents, 1);
    EXPECT_EQ(countOf("activate B"), 1u);
    EXPECT_EQ(engine().views.size(), 2u);  // a quit without close-all keeps the stack
}

TEST_F(EngineTest, UpdatesGoDownTheStackWhileViewsReturnTrue) {
    ProbeView* a = push("A");
    ProbeView* b = push("B");
    ProbeView* c = push("C");
    a->passUpdates = true;
    b->passUpdates = true;
    c->passUpdates = false;
    quitAtFrame(c, 1);
    engine().run(60);
    EXPECT_EQ(countOf("update C"), 1u);
    EXPECT_EQ(countOf("update B"), 0u);

    log.clear();
    c->passUpdates = true;
    quitAtFrame(c, 1);
    engine().run(60);
    const std::vector<std::string> updates(log.begin(), log.begin() + 3);
    EXPECT_EQ(updates, (std::vector<std::string>{"update C", "update B", "update A"}));
    EXPECT_EQ(countOf("late A"), 1u);
}

TEST_F(EngineTest, DrawsFromTheLowestOpaqueViewUp) {
    struct Case {
        std::vector<bool> transparent;  // bottom first
        std::vector<std::string> drawn;
    } cases[] = {
        {{false, true}, {"draw V0", "draw V1"}},
        {{false, true, true}, {"draw V0", "draw V1", "draw V2"}},
        {{false, false, true}, {"draw V1", "draw V2"}},
        {{true, true, true}, {"draw V0", "draw V1", "draw V2"}},
        {{false, false}, {"draw V1"}},
    };
    for (const auto& c : cases) {
        engine().reset();
        for (std::size_t i = 0; i < c.transparent.size(); ++i) push("V" + std::to_string(i))->transparent = c.transparent[i];
        log.clear();
        engine().render();
        EXPECT_EQ(log, c.drawn);
    }
}

TEST_F(EngineTest, PopsCloseThenDeleteAndTheLastPopEndsTheRun) {
    push("A");
    ProbeView* b = push("B");
    auto frame = std::make_shared<int>(0);
    b->onUpdate = [&, frame](float) {
        if (++*frame == 1) {
            engine().pendingPops = 5;  // more than there are views
            engine().state->exitCode = 7;
        }
    };
    log.clear();
    EXPECT_EQ(engine().run(60), 7);
    EXPECT_TRUE(engine().views.empty());
    const std::vector<std::string> expected{"update B", "late B", "close B", "delete B", "close A", "delete A"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(engine().pendingPops, 0);
    EXPECT_FALSE(engine().state->running);
}

TEST_F(EngineTest, AReplacedViewIsDeletedWithoutClose) {
    ProbeView* a = push("A");
    ProbeView* b = nullptr;
    a->onUpdate = [&](float) {
        auto v = std::make_unique<ProbeView>(engine(), "B", log);
        b = v.get();
        b->onUpdate = [&](float) { engine().state->quitRequested = true; };
        engine().state->replacementView = std::move(v);
    };
    engine().run(60);
    EXPECT_EQ(countOf("close A"), 0u);
    EXPECT_EQ(countOf("delete A"), 1u);
    EXPECT_EQ(countOf("activate B"), 1u);
    ASSERT_EQ(engine().views.size(), 1u);
    EXPECT_EQ(engine().views[0].get(), b);
    EXPECT_EQ(b->dts.size(), 1u);
}

// A screen that fails in its frame after it queued others (a level script that asked
// for an item choice, then raised an error) ends the game; the reset before the next
// screen drops what it queued, so the menu comes up alone and nothing queued is ever
// shown, activated or answered.
TEST_F(EngineTest, AResetDropsTheViewsStillOnTheirWay) {
    ProbeView* game = push("Game");
    game->onUpdate = [&](float) {
        push("Choice");
        engine().state->replacementView = std::make_unique<ProbeView>(engine(), "Replacement", log);
        throw std::runtime_error("a script error");
    };
    EXPECT_THROW(engine().run(60), std::runtime_error);
    engine().reset();
    // Asserted: a screen left on its way would come up over the menu and keep it from
    // ever updating, so the run below would never end.
    ASSERT_EQ(countOf("delete Choice"), 1u);
    ASSERT_EQ(countOf("delete Replacement"), 1u);
    ASSERT_FALSE(engine().isBusy());

    ProbeView* menu = push("Menu");
    quitAtFrame(menu, 2);
    engine().run(60);
    ASSERT_EQ(engine().views.size(), 1u);
    EXPECT_EQ(engine().views[0].get(), menu);
    EXPECT_EQ(countOf("activate Choice"), 0u);
    EXPECT_EQ(countOf("activate Replacement"), 0u);
}

// Every key and mouse button the player presses is an action of its own; what follows
// from one (a release, a move, typed text) is not.
TEST_F(EngineTest, KeysAndButtonsPressedCountAsThePlayersActions) {
    push("A");
    const std::uint64_t before = playerActionSerial;
    platform().keyDown(SDLK_DOWN);
    platform().keyDown(SDLK_DOWN, true);
    platform().keyUp(SDLK_DOWN);
    platform().button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2);
    platform().button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 2);
    platform().motion(3, 4);
    platform().text("x");
    engine().handleEvents();
    EXPECT_EQ(playerActionSerial - before, 3u);
}

TEST_F(EngineTest, QuitKeepsOrClosesTheStack) {
    ProbeView* a = push("A");
    quitAtFrame(a, 1);
    engine().state->exitCode = 3;
    EXPECT_EQ(engine().run(60), 3);
    EXPECT_EQ(engine().views.size(), 1u);
    EXPECT_FALSE(engine().state->quitRequested);

    // The next run carries on with the same view, and may close everything.
    ProbeView* b = push("B");  // not running: pushed at once
    EXPECT_EQ(engine().views.size(), 2u);
    quitAtFrame(b, 2);
    engine().state->closeAllOnQuit = true;
    log.clear();
    engine().run(60);
    EXPECT_TRUE(engine().views.empty());
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
              (std::vector<std::string>{"close B", "delete B", "close A", "delete A"}));
}

TEST_F(EngineTest, RunWithNothingToShowEndsAtOnce) {
    engine().state->exitCode = 4;
    EXPECT_EQ(engine().run(60), 4);
    EXPECT_TRUE(platform().sleeps.empty());
}

// --- closing the window ---------------------------------------------------------

void closeWindow(FakePlatform& p) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    p.events.push_back(e);
}

TEST(EngineCloseTest, ACloseWithNoOneToAskEndsEveryLoopOfTheProgram) {
    for (Uint32 type : {Uint32(SDL_WINDOWEVENT), Uint32(SDL_QUIT)}) {
        // Before the engine: the views it deletes at the end still write here.
        std::vector<std::string> events;
        EngineFixture fixture;
        UIEngine& e = *fixture.engine;
        int leftAtOnce = 0;
        e.state->leaveNow = [&] { ++leftAtOnce; };
        e.pushView(std::make_unique<ProbeView>(e, "Menu", events));
        if (type == SDL_QUIT) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            fixture.platform->events.push_back(quit);
        } else {
            closeWindow(*fixture.platform);
        }
        e.state->exitCode = 7;
        e.run(60);
        EXPECT_TRUE(e.state->programQuitRequested) << type;
        EXPECT_EQ(fixture.platform->presents, 0) << type;  // the closing frame draws nothing
        // The next screen's loop ends before its first frame, even after a reset.
        e.reset();
        e.pushView(std::make_unique<ProbeView>(e, "Next", events));
        e.run(60);
        EXPECT_EQ(std::count(events.begin(), events.end(), "update Next"), 0) << type;
        EXPECT_EQ(leftAtOnce, 0) << type;
    }
}

TEST_F(EngineTest, AHandlerAsksWhenItCanAndASecondCloseLeavesAtOnce) {
    ProbeView* a = push("Game");
    int offers = 0, leftAtOnce = 0;
    bool canAsk = false;
    engine().state->onWindowClose = [&] {
        ++offers;
        return canAsk;
    };
    engine().state->leaveNow = [&] { ++leftAtOnce; };
    auto frame = std::make_shared<int>(0);
    a->onUpdate = [&, frame](float) {
        switch (++*frame) {
            case 1:
                closeWindow(platform());  // cannot be asked yet: pending
                break;
            case 3:
                canAsk = true;  // the next offer is taken
                break;
            case 5:
                engine().windowCloseAnswered();  // the player said no
                closeWindow(platform());         // asked again, no leaving
                break;
            case 6:
                closeWindow(platform());  // a second close before the answer
                break;
            case 8:
                engine().state->quitRequested = true;
                break;
        }
    };
    engine().run(60);
    // Offered at the close (frame 1) and again each frame until taken (frame 4), then
    // once more after the answer (frame 5).
    EXPECT_EQ(offers, 5);
    EXPECT_EQ(leftAtOnce, 1);
    EXPECT_TRUE(engine().state->programQuitRequested);
    EXPECT_EQ(*frame, 6);  // leaving ends the loop at once
}

TEST_F(EngineTest, AQuitThatComesWithTheWindowsCloseIsTheSameClose) {
    push("Game");
    int offers = 0, leftAtOnce = 0;
    engine().state->onWindowClose = [&] {
        ++offers;
        return true;
    };
    engine().state->leaveNow = [&] { ++leftAtOnce; };
    closeWindow(platform());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    platform().events.push_back(quit);
    engine().handleEvents();
    EXPECT_EQ(offers, 1);
    EXPECT_EQ(leftAtOnce, 0);
}

TEST_F(EngineTest, ATerminationRequestLeavesAtTheNextFrame) {
    ProbeView* a = push("A");
    int leftAtOnce = 0;
    engine().state->leaveNow = [&] { ++leftAtOnce; };
    auto frame = std::make_shared<int>(0);
    a->onUpdate = [&, frame](float) {
        if (++*frame == 2) UIEngine::requestLeaveNow();  // as the signal handler does
        if (*frame == 10) engine().state->quitRequested = true;
    };
    engine().run(60);
    EXPECT_EQ(*frame, 2);
    EXPECT_EQ(leftAtOnce, 1);
    EXPECT_FALSE(UIEngine::leaveNowRequested());  // taken, not left for the next loop
}

// An opening is the work from the frame whose input built the screen to the first
// frame that draws it; frames that change nothing report nothing.
TEST(OpeningClockTest, SumsTheFramesFromRequestToFirstDraw) {
    OpeningClock clock;
    int menu = 0, inventory = 0, box = 0;
    struct Frame {
        const void* top;
        bool pending, drew;
        std::int64_t work, expected;
    };
    const Frame frames[] = {
        {&menu, false, true, 5000, 5000},        // the first frame shows the first screen
        {&menu, false, true, 4000, -1},          // nothing changed
        {&menu, true, false, 30000, -1},         // a key builds the inventory and queues it
        {&inventory, false, true, 12000, 42000}, // placed and drawn: 30 + 12 ms
        {&inventory, false, true, 3000, -1},
        {&menu, false, false, 2000, -1},         // Escape pops it: the menu is on top, undrawn
        {&menu, false, true, 7000, 9000},        // the uncovered menu drawn
        {&menu, true, false, 1000, -1},          // a box queued...
        {&box, true, false, 2000, -1},           // ...and another screen queued over it at once
        {&box, false, true, 500, 3500},
        {&box, true, false, 100, -1},            // replaced by a box at the same address
        {&box, false, true, 200, 300},
    };
    for (std::size_t i = 0; i < std::size(frames); ++i) {
        const Frame& f = frames[i];
        EXPECT_EQ(clock.frame(f.top, f.pending, f.drew, f.work), f.expected) << "frame " << i;
    }
}

TEST(FrameStatsTest, PercentilesByNearestRank) {
    FrameStats stats;
    for (int i = 1; i <= 100; ++i) stats.record("Battle", i * 1000);  // 1..100 ms
    stats.record("Menu", 2500);
    const FrameStats::Percentiles b = stats.percentiles("Battle");
    EXPECT_EQ(b.frames, 100u);
    EXPECT_DOUBLE_EQ(b.p50, 50.0);
    EXPECT_DOUBLE_EQ(b.p95, 95.0);
    EXPECT_DOUBLE_EQ(b.p99, 99.0);
    const FrameStats::Percentiles m = stats.percentiles("Menu");
    EXPECT_DOUBLE_EQ(m.p50, 2.5);
    EXPECT_DOUBLE_EQ(m.p99, 2.5);
    EXPECT_EQ(stats.percentiles("None").frames, 0u);

    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    stats.print(out);
    std::rewind(out);
    char line[256];
    std::string text;
    while (std::fgets(line, sizeof line, out)) text += line;
    std::fclose(out);
    EXPECT_EQ(text,
              "Frame times of Battle: p50 50.00 ms, p95 95.00 ms, p99 99.00 ms over 100 frames\n"
              "Frame times of Menu: p50 2.50 ms, p95 2.50 ms, p99 2.50 ms over 1 frames\n");
}

TEST_F(EngineTest, KeysBecomeKeyboardResults) {
    ProbeView* a = push("A");
    // Shift+a, Ctrl+s, then a key released after Shift was let go.
    platform().heldKeys = {SDL_SCANCODE_LSHIFT};
    platform().keyDown(SDLK_a);
    engine().handleEvents();
    platform().heldKeys = {SDL_SCANCODE_RCTRL};
    platform().keyDown(SDLK_s, true);
    engine().handleEvents();
    platform().heldKeys = {};
    platform().keyUp(SDLK_a);
    platform().keyDown(SDLK_UP);
    platform().keyDown(SDLK_F1);
    engine().handleEvents();

    ASSERT_EQ(a->keysDown.size(), 4u);
    EXPECT_EQ(a->keysDown[0].character, 'A');
    EXPECT_TRUE(a->keysDown[0].shift);
    EXPECT_FALSE(a->keysDown[0].ctrl);
    EXPECT_EQ(a->keysDown[1].character, 's');
    EXPECT_TRUE(a->keysDown[1].ctrl);
    EXPECT_TRUE(a->keysDown[1].repeat);
    ASSERT_EQ(a->keysUp.size(), 1u);
    EXPECT_EQ(a->keysUp[0].character, 'A');
    EXPECT_TRUE(a->keysUp[0].shift);
    EXPECT_EQ(a->keysUp[0].keyCode, SDLK_a);
    // Navigation and function keys type no character (their code's low byte would).
    EXPECT_EQ(a->keysDown[2].keyCode, SDLK_UP);
    EXPECT_EQ(a->keysDown[2].character, 0);
    EXPECT_EQ(a->keysDown[3].character, 0);
    EXPECT_EQ(engine().state->keyStates.count(SDLK_a), 0u);
    EXPECT_EQ(engine().state->keyStates.count(SDLK_s), 1u);
}

TEST_F(EngineTest, CtrlTypedQuicklyStillCountsFromTheEventsOwnModifiers) {
    ProbeView* a = push("A");
    // Ctrl down, Q down, Q up, Ctrl up all in one frame: the keyboard state read while
    // the Q is handled already shows Ctrl released; the event itself knows better.
    platform().heldKeys = {};
    platform().keyDown(SDLK_q);
    platform().events.back().key.keysym.mod = KMOD_LCTRL;
    platform().keyUp(SDLK_q);
    engine().handleEvents();
    ASSERT_EQ(a->keysDown.size(), 1u);
    EXPECT_TRUE(a->keysDown[0].ctrl);
    EXPECT_FALSE(a->keysDown[0].shift);
}

TEST_F(EngineTest, MouseButtonsAndTheWheel) {
    push("A");
    platform().mouse = {40, 50};
    platform().button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2);
    platform().button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 3, 4);
    platform().button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 5, 6);
    platform().button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 7, 8);
    platform().motion(9, 10);
    platform().wheel(0, 1);
    platform().text("h\xC3\xA9");
    engine().handleEvents();
    const std::vector<std::string> expected{"press 1,2 0",   "release 3,4 2", "press 5,6 1",
                                            "press 7,8 1",   "move 9,10",     "wheel 40,50 0,35"};
    EXPECT_EQ(log.size() >= expected.size(), true);
    EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()), expected);
    EXPECT_EQ(static_cast<ProbeView*>(engine().topView())->texts, std::vector<std::string>{"h\xC3\xA9"});
}

TEST_F(EngineTest, EventsAreDroppedWhileBusy) {
    ProbeView* a = push("A");
    engine().state->running = true;
    engine().pushView(std::make_unique<ProbeView>(engine(), "B", log));  // queued
    platform().keyDown(SDLK_x);
    platform().motion(1, 1);
    engine().handleEvents();
    EXPECT_TRUE(a->keysDown.empty());
    EXPECT_EQ(countOf("move 1,1"), 0u);
    EXPECT_EQ(engine().state->keyStates.count(SDLK_x), 1u);  // the key state still follows

    // While a pop is pending even the key state is left alone.
    engine().state->pendingPushes.clear();
    engine().state->running = false;
    engine().pendingPops = 1;
    platform().keyUp(SDLK_x);
    engine().handleEvents();
    EXPECT_EQ(engine().state->keyStates.count(SDLK_x), 1u);
    EXPECT_TRUE(a->keysUp.empty());
    engine().pendingPops = 0;
}

// A double click whose first click went to the screen below (it closed, or loaded a
// game) does not click the screen that came up: its press and release are dropped.
// On one screen a double click reaches it whole.
TEST_F(EngineTest, TheSecondClickOfADoubleClickStaysWithItsScreen) {
    push("A");
    auto click = [&](int clicks) {
        platform().button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 5, 5);
        platform().events.back().button.clicks = Uint8(clicks);
        platform().button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 5, 5);
        platform().events.back().button.clicks = Uint8(clicks);
        engine().handleEvents();
    };
    click(1);
    click(2);
    EXPECT_EQ(countOf("press 5,5 0"), 2u);
    EXPECT_EQ(countOf("release 5,5 0"), 2u);
    push("B");
    click(2);  // the double click began on A
    EXPECT_EQ(countOf("press 5,5 0"), 2u);
    EXPECT_EQ(countOf("release 5,5 0"), 2u);
    click(3);  // and the third of a triple click too
    EXPECT_EQ(countOf("press 5,5 0"), 2u);
    click(1);  // a new click on B is B's
    click(2);
    EXPECT_EQ(countOf("press 5,5 0"), 4u);
    EXPECT_EQ(countOf("release 5,5 0"), 4u);
}

TEST_F(EngineTest, FindViewAndImmediatePush) {
    push("Main");
    engine().state->running = true;
    auto v = std::make_unique<ProbeView>(engine(), "Box", log);
    engine().pushView(std::move(v), true);
    engine().state->running = false;
    EXPECT_EQ(engine().views.size(), 2u);
    EXPECT_EQ(engine().findView("Box"), engine().views[1].get());
    EXPECT_EQ(engine().findView("Main"), engine().views[0].get());
    EXPECT_EQ(engine().findView("Mai"), nullptr);
    EXPECT_EQ(countOf("activate Box"), 1u);
}

}  // namespace
}  // namespace drav::test

namespace drav::test {
namespace {

// Sends the screen log to a string for one test and gives the old stream back.
class ScreenLogCapture {
public:
    ScreenLogCapture() : previous_(setScreenLogStream(&out)) {}
    ~ScreenLogCapture() { setScreenLogStream(previous_); }
    std::ostringstream out;

private:
    std::ostream* previous_;
};

TEST_F(EngineTest, TheScreenLogNamesEachNewTopViewOnce) {
    ScreenLogCapture capture;
    ProbeView* a = push("A");
    auto frame = std::make_shared<int>(0);
    a->onUpdate = [&, frame](float) {
        ++*frame;
        if (*frame == 2) {
            auto v = std::make_unique<ProbeView>(engine(), "", log);
            auto updates = std::make_shared<int>(0);
            v->onUpdate = [&, updates](float) {
                if (++*updates == 2) engine().pendingPops = 1;
            };
            engine().pushView(std::move(v));
        }
        if (*frame == 6) engine().state->quitRequested = true;
    };
    engine().run(60);
    EXPECT_EQ(capture.out.str(), "screen: A\nscreen: (unnamed)\nscreen: A\n");
}

TEST(ScreenLogTest, OneLinePerEntryAndNothingWhileOff) {
    ScreenLogCapture capture;
    screenLog("battle", "Two\nlines\r");
    EXPECT_EQ(capture.out.str(), "battle: Two lines \n");
    std::ostringstream elsewhere;
    setScreenLogStream(nullptr);
    screenLog("battle", "unseen");
    EXPECT_EQ(setScreenLogStream(&elsewhere), nullptr);
    EXPECT_EQ(capture.out.str(), "battle: Two lines \n");
}

}  // namespace
}  // namespace drav::test
