#include "battle/BattleEvent.h"

namespace drav {

std::unique_ptr<BattleEvent> makeStartTimerEvent() { return std::make_unique<StartTimerEvent>(); }

std::unique_ptr<BattleEvent> makeMessageEventFromString(const std::string& text) {
    return std::make_unique<MessageEvent>(text);
}

std::unique_ptr<BattleEvent> makeWaitTimerUntilDefaultMessageDelayEvent() {
    return std::make_unique<WaitUntilDefaultMessageDelayEvent>();
}

std::unique_ptr<ApplyDamageEvent> makeApplyDamageEventWithText(const Damage& damage, const std::string& text) {
    return std::make_unique<ApplyDamageEvent>(damage, text);
}

}  // namespace drav
