/*
 * Tests the global message queue and the text-cutting helper. The fixture installs a string table
 * and a hint-flag source that points at its own partyFlag, and clears the singleton before and
 * after each test. The tests check that messages come out in order and that the one-time hint is
 * inserted once and spends the flag. They also check that taking the oldest message does not move
 * the others, and that clearing empties the queue. cutForReading keeps the start of long text and
 * reports its full size.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CoreIds.h"
#include "core/MessageLog.h"
#include "core/TextUtil.h"
#include "core/StringTable.h"

namespace {

using drav::MessageLog;

class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A table whose hint text is found by its id, whatever the key name is.
        auto table = std::make_unique<drav::StringTable>("[]", "test");
        // The hint text is read before the table is handed over, so drain's results can be matched
        // against it.
        hintText = table->get(drav::kOneTimeHintText);
        drav::setStringTable(std::move(table));
        // The log is a process-wide singleton, so leftovers from an earlier test are cleared
        // first.
        MessageLog::clearIfCreated();
        MessageLog::setHintFlagSource([this] { return &partyFlag; });
    }
    void TearDown() override {
        // The source is reset before clearing so the log no longer holds a lambda capturing this
        // fixture once it is destroyed.
        MessageLog::setHintFlagSource({});
        MessageLog::clearIfCreated();
        drav::setStringTable(nullptr);
    }
    std::vector<MessageLog::Message> drain() {
        std::vector<MessageLog::Message> out;
        auto& log = MessageLog::instance();
        while (!log.empty()) out.push_back(log.popFront());
        return out;
    }
    bool partyFlag = false;
    std::string hintText;
};

TEST_F(MessageLogTest, KeepsOrder) {
    auto& log = MessageLog::instance();
    log.add("one", false, false);
    log.add("two", false, true);
    log.add("three", false, false);
    const auto messages = drain();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "one");
    EXPECT_EQ(messages[1].text, "two");
    EXPECT_TRUE(messages[1].waitForKey);
    EXPECT_EQ(messages[2].text, "three");
    // Taking from an empty log returns a message with empty text.
    EXPECT_EQ(log.popFront().text, "");  // empty: an empty message, not a crash
}

TEST_F(MessageLogTest, HintFollowsTheFirstFlaggedMessageOnce) {
    // Three messages with the given flags, then the queue as {text, hint, wait}.
    struct Flags {
        bool hint, wait;
    };
    struct Case {
        bool partyFlag;
        Flags flags[3];
        std::vector<std::string> queue;
    };
    const std::string H = "<hint>";
    // The hint follows the first message whose hint or wait flag is set, and appears at most once.
    // In case three only m2 waits, so the hint comes after m2. With partyFlag false no hint is
    // added at all.
    const Case cases[] = {
        {true, {{false, true}, {false, true}, {true, false}}, {"m0", H, "m1", "m2"}},
        {true, {{true, false}, {true, true}, {false, false}}, {"m0", H, "m1", "m2"}},
        {true, {{false, false}, {false, false}, {false, true}}, {"m0", "m1", "m2", H}},
        {true, {{false, false}, {false, false}, {false, false}}, {"m0", "m1", "m2"}},
        {false, {{true, true}, {false, true}, {true, false}}, {"m0", "m1", "m2"}},
    };
    // The log is not cleared between cases; drain empties it each time.
    for (const auto& c : cases) {
        partyFlag = c.partyFlag;
        auto& log = MessageLog::instance();
        for (int i = 0; i < 3; ++i) log.add("m" + std::to_string(i), c.flags[i].hint, c.flags[i].wait);
        std::vector<std::string> texts;
        for (const auto& m : drain()) {
            if (m.text == hintText) {
                texts.push_back(H);
                EXPECT_TRUE(m.hintTrigger);
                EXPECT_FALSE(m.waitForKey);  // the hint itself never waits
            } else {
                texts.push_back(m.text);
            }
        }
        EXPECT_EQ(texts, c.queue);
        const bool spent = texts.size() == 4;
        // A fourth entry means the hint was inserted, and the log must then have set partyFlag
        // back to false.
        EXPECT_EQ(partyFlag, c.partyFlag && !spent);
    }
}

TEST_F(MessageLogTest, NoPartyMeansNoHint) {
    MessageLog::setHintFlagSource({});
    MessageLog::instance().add("flagged", true, true);
    EXPECT_EQ(drain().size(), 1u);
    // A source that returns a null pointer is treated like having no source: no hint is added.
    MessageLog::setHintFlagSource([] { return static_cast<bool*>(nullptr); });
    MessageLog::instance().add("flagged", true, true);
    EXPECT_EQ(drain().size(), 1u);
}

// A script can leave hundreds of thousands of messages in one call. Taking the oldest
// out must not move the ones behind it (moving them all at each take makes emptying
// the log cost the square of its length).
TEST_F(MessageLogTest, TakingTheOldestLeavesTheOthersInPlace) {
    auto& log = MessageLog::instance();
    constexpr int kCount = 1000;
    // partyFlag stays false here, so no hint is inserted and the queue holds exactly kCount
    // messages.
    for (int i = 0; i < kCount; ++i) log.add("m" + std::to_string(i), i % 3 == 1, i % 5 == 2);
    std::vector<const MessageLog::Message*> places;
    for (const MessageLog::Message& m : log.messages()) places.push_back(&m);
    for (int i = 0; i < kCount; ++i) {
        // The front's address must still be the one recorded before anything was taken.
        ASSERT_EQ(&log.messages().front(), places[static_cast<std::size_t>(i)]) << "after " << i << " taken";
        const MessageLog::Message m = log.popFront();
        EXPECT_EQ(m.text, "m" + std::to_string(i));
        EXPECT_EQ(m.hintTrigger, i % 3 == 1);
        EXPECT_EQ(m.waitForKey, i % 5 == 2);
    }
    EXPECT_TRUE(log.empty());
}

TEST(CutForReading, LongTextsKeepTheirBeginningAndSayTheyWereCut) {
    // The two bytes form a single character, so the cut may not split them.
    const std::string ae = "\xC3\xA6";  // a two-byte character
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"short", "short"},
        {"exactly10!", "exactly10!"},
        {"eleven long", "eleven lon... (the message was cut: 11 bytes)"},
        // The limit falls inside a character: the whole character goes.
        {"123456789" + ae + "z", "123456789... (the message was cut: 12 bytes)"},
    };
    // With a limit of 10, "eleven long" keeps 10 bytes plus a note giving its full 11. In the last
    // case the tenth byte falls inside the two-byte character, so only 9 bytes remain and the note
    // reports 12.
    for (const auto& c : cases) EXPECT_EQ(drav::cutForReading(c.text, 10), c.shown) << c.text;
}

TEST_F(MessageLogTest, ClearingEmptiesTheQueue) {
    MessageLog::clearIfCreated();
    MessageLog::instance().add("a", false, false);
    // A second clear empties a queue that already holds a message.
    MessageLog::clearIfCreated();
    EXPECT_TRUE(MessageLog::instance().empty());
}

}  // namespace
