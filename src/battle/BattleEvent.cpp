/*
 * Runs a battle's event queue and implements the base event, the conditional-block markers, the
 * timer pair and the plain waits. BattleState::runEvents moves the front event into currentEvent
 * and binds it to the owning battle. It then lets a condition prune the queue, or starts an
 * ordinary event, and updates the event each frame until it reports done. StartTimer and WaitTimer
 * share the global timerStack, so a WaitTimer measures from the most recent open StartTimer. The
 * clock they read can be swapped with setBattleClock.
 */
#include "battle/BattleEvent.h"

#include <algorithm>
#include <stdexcept>

#include "battle/Battle.h"
#include "core/Config.h"

namespace drav {

// Global rather than per battle: a StartTimer queued in one battle pairs with the next WaitTimer
// run in any battle.
std::vector<TimerStamp> timerStack;

namespace {

// Null selects std::chrono::steady_clock in battleClockNow.
BattleClock installedClock = nullptr;

}  // namespace

BattleClock setBattleClock(BattleClock clock) {
    const BattleClock before = installedClock;
    installedClock = clock;
    return before;
}

BattleClockPoint battleClockNow() { return installedClock ? installedClock() : std::chrono::steady_clock::now(); }

// The setting is divided by 1000 to give seconds: 750 becomes 0.75.
float messageDelaySeconds() { return static_cast<float>(config().messageDelay) / 1000.0f; }

// --- the base -------------------------------------------------------------------------

BattleEvent::BattleEvent() : battle(currentBattle) {}
void BattleEvent::render(const RenderTarget&) {}
void BattleEvent::start() {}
void BattleEvent::finish() {}
bool BattleEvent::isCondition() const { return false; }
void BattleEvent::evaluate(BattleState&, EventQueue&) {}

// --- the runner -----------------------------------------------------------------------

void BattleState::bind(BattleEvent& event) const {
    // With no owner, the event keeps the battle that was current when it was built.
    if (owner) event.battle = owner;
}

void BattleState::pushEvent(std::unique_ptr<BattleEvent> event) {
    // A null event is dropped rather than queued.
    if (!event) return;
    bind(*event);
    events.push_back(std::move(event));
}

void BattleState::insertEvent(std::unique_ptr<BattleEvent> event, std::size_t index) {
    if (!event) return;
    bind(*event);
    // An index past the end appends: with 3 queued, index 7 becomes 3. Index 0 runs the event
    // next, after the current one but ahead of everything queued.
    index = std::min(index, events.size());
    events.insert(events.begin() + static_cast<std::ptrdiff_t>(index), std::move(event));
}

bool BattleState::runEvents(float dt) {
    // Loops so that events finishing in a single update chain within one frame; it stops only on
    // an empty queue or an event that needs more frames.
    for (;;) {
        if (!currentEvent) {
            if (events.empty()) return true;
            currentEvent = std::move(events.front());
            events.erase(events.begin());
            if (!currentEvent) continue;  // a null slot someone queued: nothing to run
            bind(*currentEvent);
            // Condition markers are evaluated instead of started; their update returns true at
            // once, so a block's markers take no frame time.
            if (currentEvent->isCondition())
                currentEvent->evaluate(*this, events);
            else
                currentEvent->start();
        }
        // The event stays current and is updated again with the next frame's dt.
        if (!currentEvent->update(dt)) return false;
        // Finish may queue more; the event is freed only after it returned.
        currentEvent->finish();
        currentEvent.reset();
    }
}

// --- conditions -----------------------------------------------------------------------

void BeginEventCondition::evaluate(BattleState&, EventQueue& queue) {
    // The queue no longer holds this Begin, so the search starts at the block's first event; depth
    // counts Begins opened inside the block.
    std::size_t depth = 0;
    for (std::size_t p = 0; p < queue.size(); ++p) {
        BattleEvent* e = queue[p].get();
        if (dynamic_cast<BeginEventCondition*>(e)) {
            ++depth;
        } else if (dynamic_cast<EndEventCondition*>(e)) {
            if (depth > 0) {
                --depth;
                continue;
            }
            // Example: with [A, Begin, B, End, C, End, D] the inner Begin raises depth to 1, its
            // End lowers it to 0, and the End at index 5 matches. True erases only that End,
            // leaving [A, Begin, B, End, C, D]; false erases indices 0 to 5, leaving [D].
            if (predicate())
                queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(p));
            else
                queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(p) + 1);
            return;
        }
    }
    throw std::runtime_error("BeginEventCondition has no corresponding EndEventCondition");
}

// --- timers ---------------------------------------------------------------------------

bool StartTimerBattleEvent::update(float) {
    const BattleClockPoint now = battleClockNow();
    // Stop equals start until the matching WaitTimer overwrites it.
    timerStack.push_back({now, now});
    return true;
}

bool WaitTimerBattleEvent::update(float dt) {
    // All measuring happens on the first update; that frame's dt is not added to accumulated.
    if (firstUpdate) {
        firstUpdate = 0;
        if (timerStack.empty()) {
            remaining = std::max(duration, 0.0f);
        } else {
            TimerStamp& top = timerStack.back();
            top.stop = battleClockNow();
            const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(top.stop - top.start).count();
            // Whole microseconds as an unsigned 32-bit count: a clock that went
            // backwards reads as a very long time, so the wait is over.
            const auto micros = static_cast<std::uint32_t>(nanos / 1000);
            // Example: a duration of 1.0 with the stamp taken 0.4 seconds ago leaves 0.6 seconds,
            // counted down by later frames' dt.
            const double elapsed = static_cast<double>(micros) / 1000000.0;
            remaining = static_cast<float>(std::max(static_cast<double>(duration) - elapsed, 0.0));
            // Popping keeps pairs nested like brackets: the innermost open StartTimer belongs to
            // this wait.
            timerStack.pop_back();
        }
        // A wait already covered by the elapsed time ends in the same frame.
        return remaining < 0.0001f;
    }
    accumulated += dt;
    return accumulated >= remaining;
}

// --- waits ----------------------------------------------------------------------------

bool WaitBattleEvent::update(float dt) {
    accumulated += dt;
    return accumulated >= duration;
}

bool WaitUntilNextFrameBattleEvent::update(float) {
    // False on the first update and true on the second, so what follows runs one frame later.
    if (updatedOnce) return true;
    updatedOnce = 1;
    return false;
}

std::unique_ptr<BattleEvent> makeStartTimerEvent() { return std::make_unique<StartTimerBattleEvent>(); }

// The MessageDelay setting is read when the event is built, not when it runs.
std::unique_ptr<BattleEvent> makeWaitTimerUntilDefaultMessageDelayEvent(float factor) {
    return std::make_unique<WaitTimerUntilDefaultMessageDelayBattleEvent>(factor);
}

std::unique_ptr<BattleEvent> makeBeginCondition(std::function<bool()> predicate) {
    return std::make_unique<BeginEventCondition>(std::move(predicate));
}

std::unique_ptr<BattleEvent> makeEndCondition() { return std::make_unique<EndEventCondition>(); }

}  // namespace drav
