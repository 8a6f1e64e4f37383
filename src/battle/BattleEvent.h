#pragma once
// Battle events: the queued steps a battle plays out one after another (messages,
// waits, damage, deaths). Game code outside the battle only queues them; the
// battle's turn cycle runs them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/Damage.h"

namespace drav {

class BattleEvent {
public:
    virtual ~BattleEvent() = default;
};

// Starts the battle's message timer; a following wait measures from here.
class StartTimerEvent : public BattleEvent {};

// Shows a text on the battle's message line.
class MessageEvent : public BattleEvent {
public:
    explicit MessageEvent(std::string text) : text(std::move(text)) {}
    std::string text;
};

// Waits until the MessageDelay setting has passed since the timer started.
class WaitUntilDefaultMessageDelayEvent : public BattleEvent {};

// Waits a number of seconds.
class WaitEvent : public BattleEvent {
public:
    explicit WaitEvent(double seconds) : seconds(seconds) {}
    double seconds = 0.0;
};

// Takes a fighter's remaining moves and adds 10000 to its initiative delay.
class LoseAllMovesEvent : public BattleEvent {
public:
    explicit LoseAllMovesEvent(std::int32_t fighterId) : fighterId(fighterId) {}
    std::int32_t fighterId = 0;
};

// A fighter takes damage (with no attacker); the text, when not empty, is shown.
class ApplyDamageEvent : public BattleEvent {
public:
    ApplyDamageEvent(const Damage& damage, std::string text) : damage(damage), text(std::move(text)) {}
    Damage damage;
    std::string text;
    std::int32_t fighterId = 0;  // who takes it; 0 until the queuing code says
};

// After the damage before it: the fighter's character dies of the cause when its
// hit points are gone.
class CheckDeathEvent : public BattleEvent {
public:
    CheckDeathEvent(std::int32_t fighterId, std::int32_t cause, bool flag)
        : fighterId(fighterId), cause(cause), flag(flag) {}
    std::int32_t fighterId = 0;
    std::int32_t cause = 0;
    bool flag = false;
};

std::unique_ptr<BattleEvent> makeStartTimerEvent();
std::unique_ptr<BattleEvent> makeMessageEventFromString(const std::string& text);
std::unique_ptr<BattleEvent> makeWaitTimerUntilDefaultMessageDelayEvent();
std::unique_ptr<ApplyDamageEvent> makeApplyDamageEventWithText(const Damage& damage, const std::string& text);

// The running state of a battle: its queue of events, oldest first.
class BattleState {
public:
    // Appends an event; the state owns it from now on.
    void pushEvent(std::unique_ptr<BattleEvent> event) { events.push_back(std::move(event)); }

    std::vector<std::unique_ptr<BattleEvent>> events;
};

}  // namespace drav
