#pragma once
// The queue of messages for the player: game code appends, the exploration screen
// empties it once per turn into its message line. The first message that asks for it
// after the party's one-time hint flag was set is followed by a fixed hint text.
// Main thread only.
#include <cstddef>
#include <deque>
#include <functional>
#include <string>

namespace drav {

class MessageLog {
public:
    struct Message {
        std::string text;
        // Shows nothing different; it only asks for the one-time hint.
        bool hintTrigger = false;
        // The screen waits for Enter, Space or keypad Enter after a flush holding
        // such a message; it also asks for the one-time hint.
        bool waitForKey = false;
    };

    // Where the log finds the party's one-time hint flag: a function answering a
    // pointer to the current party's flag, or null while there is no party.
    using HintFlagSource = std::function<bool*()>;

    // The process-wide log, created empty on first use.
    static MessageLog& instance();
    // Empties the log when it exists; does not create it.
    static void clearIfCreated();
    // Installs the source of the party's hint flag (the party sets this up); an empty
    // function means no party, so no hint is ever added.
    static void setHintFlagSource(HintFlagSource source);

    // Appends the message. When either flag is set and the party's hint flag is set,
    // the flag is cleared and the hint text follows as a message with the hint
    // trigger set and waitForKey clear.
    void add(std::string text, bool hintTrigger, bool waitForKey);
    // Takes the oldest message out. An empty log answers an empty message. The others
    // stay where they are: a script may leave hundreds of thousands of messages, and
    // emptying the log one by one must cost no more than its length.
    Message popFront();

    bool empty() const { return messages_.empty(); }
    std::size_t size() const { return messages_.size(); }
    void clear() { messages_.clear(); }
    const std::deque<Message>& messages() const { return messages_; }

private:
    MessageLog() = default;

    std::deque<Message> messages_;
};

}  // namespace drav
