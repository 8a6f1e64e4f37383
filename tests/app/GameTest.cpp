// The start-up shell without a window: the loader threads and the main-menu loop.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include <atomic>
#include <map>
#include <mutex>
#include <algorithm>
#include <sstream>
#include <set>
#include <stdexcept>
#include <thread>

#include "app/Game.h"
#include "core/TextUtil.h"
#include "ui/UIEngine.h"
#include "ui/UITestSupport.h"

namespace drav {
namespace {

// The start-up list's shape: ten tasks on workers 0,1,0,0,1,2,3,1,0,0.
std::vector<LoaderTask> fakeStartupList(std::mutex& record, std::map<int, std::vector<int>>& ranBy,
                                        std::map<int, std::thread::id>& threadOf) {
    const int workers[] = {0, 1, 0, 0, 1, 2, 3, 1, 0, 0};
    std::vector<LoaderTask> tasks;
    for (int i = 0; i < 10; ++i) {
        const int number = i + 1;
        const int worker = workers[i];
        tasks.push_back({[&, number, worker] {
                             std::lock_guard<std::mutex> g(record);
                             ranBy[worker].push_back(number);
                             threadOf[number] = std::this_thread::get_id();
                         },
                         "Task " + std::to_string(number) + " done with a line long enough to tear if unlocked",
                         worker});
    }
    return tasks;
}

TEST(LoaderThreads, EachWorkerRunsItsTasksInListOrderOnItsOwnThread) {
    std::mutex record, log;
    std::map<int, std::vector<int>> ranBy;
    std::map<int, std::thread::id> threadOf;
    const auto tasks = fakeStartupList(record, ranBy, threadOf);

    testing::internal::CaptureStdout();
    runLoaderTasks(tasks, 4, log);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(ranBy[0], (std::vector<int>{1, 3, 4, 9, 10}));
    EXPECT_EQ(ranBy[1], (std::vector<int>{2, 5, 8}));
    EXPECT_EQ(ranBy[2], (std::vector<int>{6}));
    EXPECT_EQ(ranBy[3], (std::vector<int>{7}));
    // Tasks of one worker share a thread; different workers do not, and none is
    // the calling thread.
    EXPECT_EQ(threadOf[1], threadOf[10]);
    EXPECT_EQ(threadOf[2], threadOf[8]);
    std::set<std::thread::id> distinct{threadOf[1], threadOf[2], threadOf[6], threadOf[7], std::this_thread::get_id()};
    EXPECT_EQ(distinct.size(), 5u);

    // Every message exactly once, each a whole line.
    std::istringstream lines(out);
    std::string line;
    std::multiset<std::string> seen;
    while (std::getline(lines, line)) seen.insert(line);
    EXPECT_EQ(seen.size(), 10u);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(seen.count("Task " + std::to_string(i) + " done with a line long enough to tear if unlocked"), 1u)
            << out;
}

TEST(LoaderThreads, OneWorkerRunsEveryTaskInOrder) {
    std::mutex record, log;
    std::map<int, std::vector<int>> ranBy;
    std::map<int, std::thread::id> threadOf;
    const auto tasks = fakeStartupList(record, ranBy, threadOf);
    testing::internal::CaptureStdout();
    runLoaderTasks(tasks, 1, log);
    testing::internal::GetCapturedStdout();
    std::vector<int> all;
    for (auto& [w, list] : ranBy) all.insert(all.end(), list.begin(), list.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(LoaderThreads, AnErrorInATaskReachesTheCallerAfterEveryThreadHasEnded) {
    std::mutex log;
    std::atomic<bool> slowStarted{false};
    std::atomic<bool> slowFinished{false};
    std::atomic<int> afterFailure{0};
    std::vector<LoaderTask> tasks = {
        // Fails only once worker 1 is busy, so the caller has a running thread to wait for.
        {[&] {
             while (!slowStarted) std::this_thread::yield();
             throw std::runtime_error("Configs/audio.json: not valid JSON.");
         },
         "never printed", 0},
        {[&] {
             slowStarted = true;
             std::this_thread::sleep_for(std::chrono::milliseconds(50));
             slowFinished = true;
         },
         "slow done", 1},
        {[&] { ++afterFailure; }, "after the failure on the same worker", 0},
    };
    testing::internal::CaptureStdout();
    try {
        runLoaderTasks(tasks, 4, log);
        ADD_FAILURE() << "no exception reached the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Configs/audio.json: not valid JSON.");
    }
    const std::string out = testing::internal::GetCapturedStdout();
    // The caller regains control only once the other workers are done.
    EXPECT_TRUE(slowFinished);
    EXPECT_EQ(afterFailure, 0);
    EXPECT_EQ(out.find("never printed"), std::string::npos);
    EXPECT_NE(out.find("slow done"), std::string::npos);
}

TEST(LoaderThreads, ErrorsOfAnyTypeAreCarried) {
    std::mutex log;
    std::vector<LoaderTask> tasks = {{[] { throw 42; }, "", 2}};
    EXPECT_THROW(runLoaderTasks(tasks, 4, log), int);
    std::vector<LoaderTask> logic = {{[] { throw std::out_of_range("index 7 past the end"); }, "", 3}};
    EXPECT_THROW(runLoaderTasks(logic, 4, log), std::out_of_range);
}

TEST(LoaderThreads, AfterAFailureNoWorkerStartsAnotherTask) {
    std::mutex log;
    int ran = 0;
    std::vector<LoaderTask> tasks = {{[] { throw std::runtime_error("bad data"); }, "", 0},
                                     {[&] { ++ran; }, "", 1},
                                     {[&] { ++ran; }, "", 0}};
    LoaderErrors errors;
    runLoaderThread(0, tasks, 4, log, errors);
    EXPECT_TRUE(errors.failed());
    runLoaderThread(1, tasks, 4, log, errors);
    EXPECT_EQ(ran, 0);
    EXPECT_THROW(errors.rethrow(), std::runtime_error);
}

TEST(LoaderThreads, MainThreadTasksRunInOrderOnTheCallingThread) {
    std::mutex log;
    std::vector<std::thread::id> ids;
    std::vector<LoaderTask> tasks = {{[&] { ids.push_back(std::this_thread::get_id()); }, "Loaded fonts...", 0},
                                     {[&] { ids.push_back(std::this_thread::get_id()); }, "", 0}};
    testing::internal::CaptureStdout();
    runMainThreadTasks(tasks, log);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loaded fonts...\n");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], std::this_thread::get_id());
}

TEST(GameTasks, TheTenTasksKeepTheirWorkersAndMessages) {
    Game g;
    const auto tasks = g.workerTasks();
    // After them, on the two workers that finish first: the font images and the
    // first menu's pictures, then a share of the other pictures on each worker, none
    // with a line of its own.
    ASSERT_EQ(tasks.size(), 16u);
    EXPECT_EQ(tasks[10].worker, 2);
    EXPECT_EQ(tasks[11].worker, 3);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tasks[12 + std::size_t(i)].worker, i);
    for (std::size_t i = 10; i < tasks.size(); ++i) EXPECT_TRUE(tasks[i].message.empty()) << "task " << i + 1;
    const int workers[] = {0, 1, 0, 0, 1, 2, 3, 1, 0, 0};
    // Every task either says what the start-up line for it says, or nothing at all.
    const char* messages[] = {"Loaded block data...",
                              "Loaded item data...",
                              "Loaded audio banks...",
                              "Loaded race configurations...",
                              "Loaded character class configurations...",
                              "Loaded NPC configurations...",
                              "Loaded level DB...",
                              "Loaded various configurations...",
                              "Loaded string tables...",
                              "Initialized UI..."};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tasks[i].worker, workers[i]) << "task " << i + 1;
        if (!tasks[i].message.empty()) {
            EXPECT_EQ(tasks[i].message, messages[i]) << "task " << i + 1;
        }
    }
}

// --- the main-menu loop -----------------------------------------------------------

TEST(MainMenuResult, Decisions) {
    struct Case {
        std::int32_t result;
        MenuAction action;
        std::int32_t slot;
        std::int32_t selection;
    };
    const Case cases[] = {
        {5, MenuAction::Quit, 0, 5},
        {0, MenuAction::NewGame, 0, 0},
        {769, MenuAction::EnterLoadedGame, 3, 1},  // slot 3
        {1, MenuAction::EnterLoadedGame, 0, 1},    // slot 0
        {3, MenuAction::ShowMenu, 0, 3},
        {2, MenuAction::ShowMenu, 0, 2},
        {-3, MenuAction::ShowMenu, 0, 0},  // a cancelled party creation
        {-1, MenuAction::ShowMenu, 0, 0},
        {-255, MenuAction::ShowMenu, 0, 0},  // low byte 1, but negative: no slot
        {6, MenuAction::ShowMenu, 0, 0},
        {770, MenuAction::ShowMenu, 0, 0},
    };
    for (const Case& c : cases) {
        const MenuDecision d = decideMenuResult(c.result);
        EXPECT_EQ(d.action, c.action) << c.result;
        EXPECT_EQ(d.slot, c.slot) << c.result;
        EXPECT_EQ(d.selection, c.selection) << c.result;
    }
}

// A screen that ends its run after the given number of frames.
class FramesView : public UIView {
public:
    FramesView(UIEngine& engine, int frames) : UIView(engine), left_(frames) {}
    void draw(UICanvas&) override {
        if (--left_ == 0) engine().state->quitRequested = true;
    }

private:
    int left_;
};

TEST(FrameSlices, OneAfterEachFrameFromTheThirdUntilDoneOverLaterRunsToo) {
    test::EngineFixture f;
    UIEngine& engine = *f.engine;
    std::vector<int> ranAfter;  // the frame each slice followed
    int left = 6;
    afterEachFrameUntilDone(engine, 2, [&] {
        ranAfter.push_back(f.platform->presents);
        return --left > 0;
    });
    // A player quick to choose: the menu's run ends after four frames, slices still to do.
    engine.pushView(std::make_unique<FramesView>(engine, 4));
    engine.run(60);
    EXPECT_EQ(ranAfter, (std::vector<int>{3, 4}));
    // The next screen's frames carry on with them until none is left, then run no more.
    engine.reset();
    engine.pushView(std::make_unique<FramesView>(engine, 10));
    engine.run(60);
    EXPECT_EQ(ranAfter, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(f.platform->presents, 14);
}

TEST(MainMenuLoop, DispatchesEachAnswerAndStartsTheNextMenuOnTheRightEntry) {
    // The menu answers, in turn: a loaded game of slot 3, a negative code, credits
    // left open (3), a new game, quit.
    std::vector<std::int32_t> answers = {769, -3, 3, 0, 5};
    std::vector<std::int32_t> shownOn;
    std::vector<std::string> calls;
    MainMenuHooks hooks;
    hooks.showMenu = [&](std::int32_t selection) {
        shownOn.push_back(selection);
        const std::int32_t a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    hooks.newGame = [&] { calls.push_back("new"); };
    hooks.enterLoadedGame = [&](std::int32_t slot) { calls.push_back("enter " + std::to_string(slot)); };
    runMainMenuLoop(hooks);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(shownOn, (std::vector<std::int32_t>{0, 1, 0, 3, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"enter 3", "new"}));
}

}  // namespace
}  // namespace drav

namespace drav {
namespace {

// A menu whose runs follow a script: a number is the menu's answer, "throw" an error
// raised by a screen it opened.
struct ScriptedMenu {
    std::vector<std::string> runs;
    std::vector<std::string> reported;
    MainMenuHooks hooks() {
        MainMenuHooks h;
        h.showMenu = [this](std::int32_t) -> std::int32_t {
            const std::string run = runs.front();
            runs.erase(runs.begin());
            if (run == "throw") throw std::runtime_error("Resource not found: UI/Views/Help.json");
            return std::stoi(run);
        };
        h.newGame = [] { throw std::runtime_error("the game failed"); };
        h.enterLoadedGame = [](std::int32_t) {};
        h.reportError = [this](std::string_view m) { reported.emplace_back(m); };
        return h;
    }
};

TEST(MainMenuLoop, AFailingScreenOrGameIsReportedAndTheMenuComesBack) {
    ScriptedMenu menu{{"throw", "2", "throw", "0", "5"}, {}};
    runMainMenuLoop(menu.hooks());
    EXPECT_TRUE(menu.runs.empty());
    EXPECT_EQ(menu.reported, (std::vector<std::string>{"Resource not found: UI/Views/Help.json",
                                                       "Resource not found: UI/Views/Help.json", "the game failed"}));
}

TEST(MainMenuLoop, OnlyFailuresInARowEndTheLoop) {
    ScriptedMenu menu{{"throw", "2", "throw", "2", "throw", "2", "5"}, {}};
    EXPECT_NO_THROW(runMainMenuLoop(menu.hooks()));
    EXPECT_TRUE(menu.runs.empty());
    EXPECT_EQ(menu.reported.size(), 3u);
}

TEST(MainMenuLoop, AMenuThatKeepsFailingEndsTheLoopWithItsError) {
    ScriptedMenu menu{{"throw", "throw", "throw", "5"}, {}};
    EXPECT_THROW(runMainMenuLoop(menu.hooks()), std::runtime_error);
    EXPECT_EQ(menu.reported.size(), std::size_t(kMenuFailuresBeforeGivingUp - 1));
    EXPECT_EQ(menu.runs, std::vector<std::string>{"5"});

    // Without anyone to report to, the first error leaves the loop.
    ScriptedMenu silent{{"throw", "5"}, {}};
    MainMenuHooks hooks = silent.hooks();
    hooks.reportError = nullptr;
    EXPECT_THROW(runMainMenuLoop(hooks), std::runtime_error);
}

}  // namespace
}  // namespace drav

namespace {

TEST(StartupErrorBox, LongTextsAreWrappedToFitTheScreen) {
    const std::string path = "/home/player/games/" + std::string(100, 'd') + "/data/DravimoorGFX.dat";
    const struct {
        std::string text;
        std::size_t columns;
        std::string wrapped;
    } cases[] = {
        {"short stays", 20, "short stays"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"line\nbreaks kept", 6, "line\nbreaks\nkept"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},
    };
    for (const auto& c : cases) EXPECT_EQ(drav::wrapForMessageBox(c.text, c.columns), c.wrapped) << c.text;
    // Every line of a long message with a long path fits, and nothing but line
    // breaks is added.
    const std::string message = "Data pack " + path + " is damaged: entry count 42 is larger than the file.";
    const std::string wrapped = drav::wrapForMessageBox(message, 72);
    std::size_t start = 0;
    for (std::size_t end; (end = wrapped.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 72u);
    EXPECT_LE(wrapped.size() - start, 72u);
    std::string joined = wrapped;
    for (char& ch : joined)
        if (ch == '\n') ch = ' ';
    std::string original = message;
    std::erase(joined, ' ');
    std::erase(original, ' ');
    EXPECT_EQ(joined, original);
}

TEST(StartupErrorBox, PackProblemsComeBeforeTheErrorTheyCaused) {
    EXPECT_EQ(drav::startupErrorText("Resource not found: Fonts/MainFont.pcx",
                                     {"Data pack a.dat is missing.", "Data pack b.dat is damaged: its header is cut short."}),
              "Data pack a.dat is missing.\nData pack b.dat is damaged: its header is cut short.\n"
              "Resource not found: Fonts/MainFont.pcx");
    EXPECT_EQ(drav::startupErrorText("Syntax error in config.json.", {}), "Syntax error in config.json.");
}

// A failing script can raise an error of many megabytes (a level script's own, or
// one that ends the game): the box and standard error get its beginning, where the
// script's file and line are, and a note that the rest was cut.
TEST(StartupErrorBox, AHugeErrorIsShownCutWithANoteSayingSo) {
    const std::string head = "lua: error: Scripts/Levels/Village.lua:3: ";
    const std::string error = head + std::string(std::size_t{40} << 20, 'x') + "\nstack traceback:\n\t[C]: in ?";
    const std::string shown = head + std::string(drav::kReadableTextLength - head.size(), 'x') +
                              "... (the message was cut: " + std::to_string(error.size()) + " bytes)";

    // No display to show the box on: it fails at once, and standard error has the text.
    struct NoDisplay {
        const char* names[2] = {"DISPLAY", "WAYLAND_DISPLAY"};
        std::string saved[2];
        bool had[2] = {false, false};
        NoDisplay() {
            for (int i = 0; i < 2; ++i)
                if (const char* v = std::getenv(names[i])) had[i] = true, saved[i] = v;
            for (const char* n : names) ::unsetenv(n);
        }
        ~NoDisplay() {
            for (int i = 0; i < 2; ++i)
                if (had[i]) ::setenv(names[i], saved[i].c_str(), 1);
        }
    } noDisplay;
    testing::internal::CaptureStderr();
    drav::showStartupError(error);
    const std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_LE(printed.size(), shown.size() + 1) << "printed whole";
    EXPECT_EQ(printed, shown + "\n");

    // A failed start-up shows the packs' problems, then the error cut the same way.
    const std::string text = drav::startupErrorText(error, {"Data pack a.dat is missing."});
    ASSERT_LE(text.size(), shown.size() + 100) << "not cut";
    EXPECT_EQ(text, "Data pack a.dat is missing.\n" + shown);
}

}  // namespace

namespace {

// A game stuck in one frame (a driver or a library call that never returns) never
// takes the first termination signal's request: the second ends it, killed by that
// signal. The stuck frame is a child process that installs the game's handler, says
// when it has seen the first request, and then goes on without ever answering it.
TEST(TerminationSignals, ASecondSignalEndsAGameThatDoesNotAnswerTheFirst) {
    for (const int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signo));
        int toParent[2];
        ASSERT_EQ(::pipe(toParent), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(toParent[0]);
            // If the second signal does not end it, this does (and the test fails):
            // a bound, not a timing.
            ::alarm(60);
            drav::installTerminationHandler();
            drav::signalsLeaveAtNextFrame(true);
            bool told = false;
            if (::write(toParent[1], "r", 1) != 1) ::_exit(3);
            for (;;) {
                if (!told && drav::UIEngine::leaveNowRequested()) {
                    told = true;
                    if (::write(toParent[1], "1", 1) != 1) ::_exit(3);
                }
            }
        }
        ::close(toParent[1]);
        char seen = 0;
        ASSERT_EQ(::read(toParent[0], &seen, 1), 1);
        ASSERT_EQ(seen, 'r');
        ASSERT_EQ(::kill(child, signo), 0);
        ASSERT_EQ(::read(toParent[0], &seen, 1), 1);
        ASSERT_EQ(seen, '1');  // asked to leave at the next frame, as ever
        ASSERT_EQ(::kill(child, signo), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(toParent[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signo) << strsignal(WTERMSIG(status));
    }
}

}  // namespace
