#pragma once
// Battle events: the queued steps a battle plays out one after another (messages,
// waits, damage, deaths). Game code outside the battle only queues them; the
// battle's turn cycle runs them.
#include <memory>
#include <string>
#include <vector>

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

std::unique_ptr<BattleEvent> makeStartTimerEvent();
std::unique_ptr<BattleEvent> makeMessageEventFromString(const std::string& text);
std::unique_ptr<BattleEvent> makeWaitTimerUntilDefaultMessageDelayEvent();

// The running state of a battle: its queue of events, oldest first.
class BattleState {
public:
    // Appends an event; the state owns it from now on.
    void pushEvent(std::unique_ptr<BattleEvent> event) { events.push_back(std::move(event)); }

    std::vector<std::unique_ptr<BattleEvent>> events;
};

}  // namespace drav
