/*
 * Keeps the process-wide log and the hint-flag source in function-local statics, each created on
 * its first call. add appends a message and, when the message carries either flag, clears the
 * party's set one-time hint flag and appends the hint text through a recursive add. popFront then
 * drains the deque from the front.
 */
#include "core/MessageLog.h"

#include <memory>

#include "core/CoreIds.h"
#include "core/StringTable.h"

namespace drav {

namespace {

std::unique_ptr<MessageLog>& logSlot() {
    static std::unique_ptr<MessageLog> log;
    return log;
}

MessageLog::HintFlagSource& hintFlagSource() {
    static MessageLog::HintFlagSource source;
    return source;
}

}  // namespace

MessageLog& MessageLog::instance() {
    auto& slot = logSlot();
    if (!slot) slot.reset(new MessageLog());
    return *slot;
}

void MessageLog::clearIfCreated() {
    if (auto& slot = logSlot()) slot->clear();
}

void MessageLog::setHintFlagSource(HintFlagSource source) { hintFlagSource() = std::move(source); }

void MessageLog::add(std::string text, bool hintTrigger, bool waitForKey) {
    messages_.push_back({std::move(text), hintTrigger, waitForKey});
    if (!hintTrigger && !waitForKey) return;
    const auto& source = hintFlagSource();
    bool* flag = source ? source() : nullptr;
    if (!flag || !*flag) return;
    *flag = false;
    // The recursive call has hintTrigger set, but the flag it would read was just cleared, so only
    // one hint text is added.
    add(getStringTable().get(kOneTimeHintText), true, false);
}

MessageLog::Message MessageLog::popFront() {
    if (messages_.empty()) return {};
    Message front = std::move(messages_.front());
    messages_.pop_front();
    return front;
}


}  // namespace drav
