#pragma once
// Battle events: the queued steps a battle plays out one after another (messages,
// waits, damage, deaths, animations). The battle's logic never waits itself: it
// queues a script of events and the runner plays it back at the pace of the frames.
//
// This header holds the event base, the runner's state, the conditional blocks, the
// timer pair and the plain waits; the rest of the family is in BattleEvents.h.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/TargetingParams.h"
#include "core/Geometry.h"

namespace drav {

class Battle;
class BattleEvent;
class BattleState;
struct RenderTarget;

using EventQueue = std::vector<std::unique_ptr<BattleEvent>>;

class BattleEvent {
public:
    // Belongs to the battle in progress when built; queueing it on a battle binds it
    // to that battle.
    BattleEvent();
    virtual ~BattleEvent() = default;
    BattleEvent(const BattleEvent&) = delete;
    BattleEvent& operator=(const BattleEvent&) = delete;

    // Advances by dt seconds; true when done.
    virtual bool update(float dt) = 0;
    // Draws over the battle map every frame while this is the current event.
    virtual void render(const RenderTarget& target);
    // Once, when an ordinary event leaves the queue.
    virtual void start();
    // Once, after update returned true, just before the event is freed.
    virtual void finish();
    // True only for the two markers of a conditional block.
    virtual bool isCondition() const;
    // Conditions only: may drop events from the queue (which no longer holds this one).
    virtual void evaluate(BattleState& runner, EventQueue& queue);

    Battle* battle = nullptr;
};

// What an ApplyDamage event leaves for later events of its sequence.
struct DamageResult {
    std::int32_t dealt = 0;
    std::int32_t targetId = 0;
};

// The running state of a battle: the event queue and its runner, and what the
// steps of the turn cycle share.
class BattleState {
public:
    explicit BattleState(Battle* owner = nullptr) : owner(owner) {}

    // Appends an event (binding it to the owning battle); the state owns it from now on.
    void pushEvent(std::unique_ptr<BattleEvent> event);
    // Inserts an event before that position of the queue (clamped to its end).
    void insertEvent(std::unique_ptr<BattleEvent> event, std::size_t index);

    // Plays the queue: takes the front event when none is current, evaluates
    // conditions, starts ordinary events, updates the current one with dt; a finished
    // event is freed and the next one runs in the same frame. True once the queue is
    // empty and nothing is current; false while an event needs more frames.
    bool runEvents(float dt);

    // The sixteen steps of the turn cycle (BattleTurn.cpp); each answers whether it
    // is done. Battle::update runs them in order, from `step`.
    bool stepNextFighter(float dt);
    bool stepRunEvents(float dt) { return runEvents(dt); }
    bool stepBeginTurn(float dt);
    bool stepTurnEffects(float dt);
    bool stepDecide(float dt);
    bool stepPerformAction(float dt);
    bool stepMovesLeft(float dt);
    bool stepEndTurn(float dt);
    bool stepAfterTurn(float dt);
    bool stepBattleOver(float dt);
    using Step = bool (BattleState::*)(float);
    static constexpr int kStepCount = 16;
    static const Step kSteps[kStepCount];
    // Set by a decision that queued no action and spent no moves (see stepPerformAction).
    std::int32_t movesBeforeDecision = 0;
    std::int32_t delayBeforeDecision = 0;

    // Nothing current and nothing queued.
    bool idle() const { return !currentEvent && events.empty(); }

    Battle* owner = nullptr;
    std::vector<DamageResult> damageResults;  // pushed by ApplyDamage, popped by later events
    EventQueue events;                        // oldest first
    std::int32_t step = 0;                    // the turn-cycle step to run next
    bool targetingOpen = false;               // the battle screen's targeting mode is open
    TargetingParams targetingRequest;
    std::vector<IntVector2> chosenCells;  // of the last targeting
    bool ended = false;
    bool over = false;
    bool waitingForPlayer = false;
    std::unique_ptr<BattleEvent> currentEvent;

private:
    void bind(BattleEvent& event) const;
};

// --- conditional blocks ------------------------------------------------------------

// Opens a block that ends at the matching EndEventCondition; blocks nest. The
// predicate is asked when the block reaches the front of the queue: true keeps the
// block's events, false drops the whole block.
class BeginEventCondition : public BattleEvent {
public:
    explicit BeginEventCondition(std::function<bool()> predicate) : predicate(std::move(predicate)) {}
    bool update(float) override { return true; }
    bool isCondition() const override { return true; }
    // Throws std::runtime_error when no matching End follows, std::bad_function_call
    // for an empty predicate.
    void evaluate(BattleState& runner, EventQueue& queue) override;

    std::function<bool()> predicate;
};

class EndEventCondition : public BattleEvent {
public:
    bool update(float) override { return true; }
    bool isCondition() const override { return true; }
};

// --- timers ----------------------------------------------------------------------------

using BattleClockPoint = std::chrono::steady_clock::time_point;

// One stamp of a StartTimer ... WaitTimer pair.
struct TimerStamp {
    BattleClockPoint start;
    BattleClockPoint stop;
};

// Shared by every battle: StartTimer pushes, WaitTimer pops. Pairs nest like brackets.
extern std::vector<TimerStamp> timerStack;

// The clock the timers read: the steady clock unless a test installs its own.
// Returns the clock that was installed before (null means the steady clock).
using BattleClock = BattleClockPoint (*)();
BattleClock setBattleClock(BattleClock clock);
BattleClockPoint battleClockNow();

// The pacing unit of the battle: the MessageDelay setting in seconds.
float messageDelaySeconds();

class StartTimerBattleEvent : public BattleEvent {
public:
    bool update(float dt) override;
};

// Makes the wall-clock time since the matching StartTimer at least its duration,
// whatever ran in between.
class WaitTimerBattleEvent : public BattleEvent {
public:
    explicit WaitTimerBattleEvent(float seconds) : duration(seconds) {}
    // With no StartTimer stamp on the stack there is nothing to measure from: the
    // wait then lasts its whole duration.
    bool update(float dt) override;

    float duration = 0.0f;
    float accumulated = 0.0f;
    float remaining = 0.0f;
    std::uint8_t firstUpdate = 1;
};

// A WaitTimer of the MessageDelay setting times a factor (no quick-combat reduction).
class WaitTimerUntilDefaultMessageDelayBattleEvent : public WaitTimerBattleEvent {
public:
    explicit WaitTimerUntilDefaultMessageDelayBattleEvent(float factor = 1.0f)
        : WaitTimerBattleEvent(messageDelaySeconds() * factor) {}
};

// --- waits ----------------------------------------------------------------------------

class WaitBattleEvent : public BattleEvent {
public:
    explicit WaitBattleEvent(float seconds) : duration(seconds) {}
    bool update(float dt) override;

    float accumulated = 0.0f;
    float duration = 0.0f;
};

// Delays what follows by exactly one frame.
class WaitUntilNextFrameBattleEvent : public BattleEvent {
public:
    bool update(float dt) override;

    std::uint8_t updatedOnce = 0;
};

std::unique_ptr<BattleEvent> makeStartTimerEvent();
std::unique_ptr<BattleEvent> makeWaitTimerUntilDefaultMessageDelayEvent(float factor = 1.0f);
std::unique_ptr<BattleEvent> makeBeginCondition(std::function<bool()> predicate);
std::unique_ptr<BattleEvent> makeEndCondition();

}  // namespace drav
