#include "battle/BattleEvent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "core/Config.h"

namespace {

using namespace drav;
using namespace std::chrono_literals;

// The clock the timers read in these tests: moved by hand.
BattleClockPoint fakeNow{};
BattleClockPoint fakeClock() { return fakeNow; }

// An event that notes its start, updates and finish, and is done after its frames.
class Probe : public BattleEvent {
public:
    Probe(std::vector<std::string>& log, std::string name, int frames = 1, std::function<void()> onUpdate = {})
        : log_(log), name_(std::move(name)), frames_(frames), onUpdate_(std::move(onUpdate)) {}
    void start() override { log_.push_back("start " + name_); }
    bool update(float) override {
        log_.push_back("update " + name_);
        if (onUpdate_) onUpdate_();
        return --frames_ <= 0;
    }
    void finish() override { log_.push_back("finish " + name_); }

private:
    std::vector<std::string>& log_;
    std::string name_;
    int frames_;
    std::function<void()> onUpdate_;
};

class EventRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedClock_ = setBattleClock(&fakeClock);
        savedStack_.swap(timerStack);
        savedDelay_ = config().messageDelay;
        config().messageDelay = 1200;
        fakeNow = BattleClockPoint{};
    }
    void TearDown() override {
        setBattleClock(savedClock_);
        timerStack.swap(savedStack_);
        config().messageDelay = savedDelay_;
    }

    // Runs frames of dt until the queue is drained (at most a limit); the frame count.
    int drain(float dt = 1.0f / 60.0f, int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame)
            if (battle_.state.runEvents(dt)) return frame;
        return -1;
    }

    std::size_t queued() const { return battle_.state.events.size(); }

    void probe(const std::string& name, int frames = 1, std::function<void()> onUpdate = {}) {
        battle_.queueEvent(std::make_unique<Probe>(log_, name, frames, std::move(onUpdate)));
    }

    Battle battle_;
    std::vector<std::string> log_;
    BattleClock savedClock_ = nullptr;
    std::vector<TimerStamp> savedStack_;
    std::int32_t savedDelay_ = 0;
};

// Which probes ran, in order, for sequences of probes and condition markers:
// "A" a probe, "[t" / "[f" a Begin whose predicate is true / false, "]" an End.
TEST_F(EventRunnerTest, ConditionalBlocksKeepOrDropTheirEvents) {
    const struct {
        const char* sequence;
        const char* ran;
    } cases[] = {
        {"[t A ] B", "A B"},
        {"[f A ] B", "B"},
        {"[f A [t C ] D ] E", "E"},
        {"[t A [f C ] D ] E", "A D E"},
        {"[t [t [f A ] ] ] B", "B"},
        {"A ] B", "A B"},  // an End on its own does nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sequence);
        std::vector<std::string> ran;
        std::string token;
        std::string seq = std::string(c.sequence) + " ";
        for (const char ch : seq) {
            if (ch != ' ') {
                token += ch;
                continue;
            }
            if (token == "[t" || token == "[f") {
                const bool value = token == "[t";
                battle_.queueBeginCondition([value] { return value; });
            } else if (token == "]") {
                battle_.queueEndCondition();
            } else {
                battle_.queueCustom(std::function<void()>([&ran, token] { ran.push_back(token); }));
            }
            token.clear();
        }
        EXPECT_EQ(drain(), 1);  // every event here finishes on its first update
        std::string joined;
        for (const auto& r : ran) joined += (joined.empty() ? "" : " ") + r;
        EXPECT_EQ(joined, c.ran);
        EXPECT_TRUE(battle_.state.idle());
    }
}

TEST_F(EventRunnerTest, PredicateIsAskedWhenTheBlockIsReachedAndSeesEarlierEvents) {
    bool targetAlive = true;
    probe("hit", 2, [&] { targetAlive = false; });
    battle_.queueBeginCondition([&] { return targetAlive; });
    probe("knockback");
    battle_.queueEndCondition();
    probe("after");
    EXPECT_FALSE(battle_.state.runEvents(0.1f));
    EXPECT_EQ(queued(), 4u);  // the block is still whole while "hit" runs
    EXPECT_TRUE(battle_.state.runEvents(0.1f));
    EXPECT_EQ(log_, (std::vector<std::string>{"start hit", "update hit", "update hit", "finish hit", "start after",
                                              "update after", "finish after"}));
}

TEST_F(EventRunnerTest, EventsRunOneAtATimeStartUpdateFinishAcrossFrames) {
    probe("A");
    probe("B", 3);
    probe("C");
    EXPECT_FALSE(battle_.state.runEvents(0.1f));
    EXPECT_EQ(queued(), 1u);
    EXPECT_FALSE(battle_.state.runEvents(0.1f));
    EXPECT_TRUE(battle_.state.runEvents(0.1f));
    EXPECT_EQ(log_, (std::vector<std::string>{"start A", "update A", "finish A", "start B", "update B", "update B",
                                              "update B", "finish B", "start C", "update C", "finish C"}));
    // An empty queue is drained at once, and stays so.
    EXPECT_TRUE(battle_.state.runEvents(0.1f));
}

TEST_F(EventRunnerTest, InstantEventsShareAFrameUntilAWaitForTheNextFrame) {
    for (int i = 0; i < 10; ++i) probe("x");
    EXPECT_EQ(drain(), 1);
    for (int i = 0; i < 5; ++i) probe("x");
    battle_.queueWaitUntilNextFrame();
    for (int i = 0; i < 5; ++i) probe("x");
    EXPECT_FALSE(battle_.state.runEvents(0.0f));
    EXPECT_EQ(queued(), 5u);
    EXPECT_TRUE(battle_.state.runEvents(0.0f));
}

TEST_F(EventRunnerTest, InsertedEventsRunNextInTheOrderOfTheirPositions) {
    probe("A", 1, [&] {
        battle_.insertEvent(std::make_unique<Probe>(log_, "I0"), 0);
        battle_.insertEvent(std::make_unique<Probe>(log_, "I1"), 1);
        battle_.queueEvent(std::make_unique<Probe>(log_, "Last"));
    });
    probe("B");
    drain();
    std::vector<std::string> updates;
    for (const auto& l : log_)
        if (l.rfind("update ", 0) == 0) updates.push_back(l.substr(7));
    EXPECT_EQ(updates, (std::vector<std::string>{"A", "I0", "I1", "B", "Last"}));
}

TEST_F(EventRunnerTest, TimerPairsWaitForWallClockTimeWhateverRanBetween) {
    // A 0.3 s animation between: 0.7 s more are waited, counted in frame time.
    battle_.queueStartTimer();
    probe("animation", 1, [] { fakeNow += 300ms; });
    battle_.queueWaitTimer(1.0f);
    probe("after");
    EXPECT_FALSE(battle_.state.runEvents(0.0f));
    EXPECT_FALSE(battle_.state.runEvents(0.5f));
    EXPECT_TRUE(battle_.state.runEvents(0.25f));
    EXPECT_TRUE(timerStack.empty());

    // A 2 s animation: the wait is over on its first update.
    battle_.queueStartTimer();
    probe("long", 1, [] { fakeNow += 2s; });
    battle_.queueWaitTimer(1.0f);
    EXPECT_TRUE(battle_.state.runEvents(0.0f));

    // Pairs nest like brackets: the inner pair pops its own stamp.
    battle_.queueStartTimer();
    battle_.queueStartTimer();
    probe("inner", 1, [] { fakeNow += 500ms; });
    battle_.queueWaitTimer(0.5f);
    probe("outer", 1, [] { fakeNow += 500ms; });
    battle_.queueWaitTimer(1.0f);
    EXPECT_TRUE(battle_.state.runEvents(0.0f));
    EXPECT_TRUE(timerStack.empty());
}

TEST_F(EventRunnerTest, WaitsCountFrameTimeAndFollowTheMessageDelay) {
    battle_.queueWait(0.0f);
    EXPECT_TRUE(battle_.state.runEvents(0.0f));

    battle_.queueStartTimer();
    battle_.queueWaitTimerUntilDefaultMessageDelay();
    EXPECT_FALSE(battle_.state.runEvents(0.0f));
    EXPECT_FALSE(battle_.state.runEvents(1.1f));
    EXPECT_TRUE(battle_.state.runEvents(0.2f));

    // A message waits MessageDelay x factor, a tenth of it in quick combat; factor 0
    // queues no wait.
    battle_.queueMessage("Hello", 1.25);
    ASSERT_EQ(queued(), 2u);
    auto* wait = dynamic_cast<WaitBattleEvent*>(battle_.state.events[1].get());
    ASSERT_NE(wait, nullptr);
    EXPECT_FLOAT_EQ(wait->duration, 1.5f);
    battle_.state.events.clear();
    battle_.quickCombat = true;
    battle_.queueMessage("Quick", 1.0);
    EXPECT_FLOAT_EQ(dynamic_cast<WaitBattleEvent*>(battle_.state.events[1].get())->duration, 0.12f);
    battle_.queueMessage("Silent", 0.0);
    EXPECT_EQ(queued(), 3u);
    drain();
    EXPECT_EQ(battle_.message, "Silent");
    battle_.queueMessageFunction([] { return std::string("made when shown"); }, 0.0);
    battle_.queueClearMessage();
    EXPECT_FALSE(battle_.message.empty());
    drain();
    EXPECT_TRUE(battle_.message.empty());
}

TEST_F(EventRunnerTest, BadSequencesGiveClearErrorsOrDefinedWaits) {
    // A block without its end fails when it is reached, not when it is queued.
    probe("before");
    battle_.queueBeginCondition([] { return true; });
    probe("orphan");
    try {
        drain();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "BeginEventCondition has no corresponding EndEventCondition");
    }
    EXPECT_EQ(log_, (std::vector<std::string>{"start before", "update before", "finish before"}));
    battle_.state.events.clear();
    EXPECT_TRUE(battle_.state.runEvents(0.0f));  // the failed marker is let go; nothing else runs

    // Empty predicate and empty custom event: bad_function_call.
    battle_.queueBeginCondition({});
    battle_.queueEndCondition();
    EXPECT_THROW(drain(), std::bad_function_call);
    battle_.state.currentEvent.reset();
    battle_.state.events.clear();
    battle_.queueCustom(std::function<void()>());
    EXPECT_THROW(drain(), std::bad_function_call);
    battle_.state.currentEvent.reset();

    // A wait for a timer nobody started waits its whole duration.
    ASSERT_TRUE(timerStack.empty());
    battle_.queueWaitTimer(0.5f);
    EXPECT_FALSE(battle_.state.runEvents(0.0f));
    EXPECT_FALSE(battle_.state.runEvents(0.4f));
    EXPECT_TRUE(battle_.state.runEvents(0.1f));

    // A null event pushed by mistake is skipped, never run.
    battle_.state.events.push_back(nullptr);
    probe("after null");
    EXPECT_TRUE(battle_.state.runEvents(0.0f));
}

TEST_F(EventRunnerTest, EventsBuiltOutsideABattleRunInTheBattleTheyAreQueuedOn) {
    ASSERT_EQ(currentBattle, nullptr);
    auto message = std::make_unique<MessageBattleEvent>(std::string("bound"));
    EXPECT_EQ(message->battle, nullptr);
    battle_.queueEvent(std::move(message));
    drain();
    EXPECT_EQ(battle_.message, "bound");
}

}  // namespace
