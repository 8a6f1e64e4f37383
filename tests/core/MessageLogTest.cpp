#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/CoreIds.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"

namespace {

using drav::MessageLog;

class MessageLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A table whose hint text is found by its id, whatever the key name is.
        auto table = std::make_unique<drav::StringTable>("[]", "test");
        hintText = table->get(drav::kOneTimeHintText);
        drav::setStringTable(std::move(table));
        MessageLog::clearIfCreated();
        MessageLog::setHintFlagSource([this] { return &partyFlag; });
    }
    void TearDown() override {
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
    const Case cases[] = {
        {true, {{false, true}, {false, true}, {true, false}}, {"m0", H, "m1", "m2"}},
        {true, {{true, false}, {true, true}, {false, false}}, {"m0", H, "m1", "m2"}},
        {true, {{false, false}, {false, false}, {false, true}}, {"m0", "m1", "m2", H}},
        {true, {{false, false}, {false, false}, {false, false}}, {"m0", "m1", "m2"}},
        {false, {{true, true}, {false, true}, {true, false}}, {"m0", "m1", "m2"}},
    };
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
        EXPECT_EQ(partyFlag, c.partyFlag && !spent);
    }
}

TEST_F(MessageLogTest, NoPartyMeansNoHint) {
    MessageLog::setHintFlagSource({});
    MessageLog::instance().add("flagged", true, true);
    EXPECT_EQ(drain().size(), 1u);
    MessageLog::setHintFlagSource([] { return static_cast<bool*>(nullptr); });
    MessageLog::instance().add("flagged", true, true);
    EXPECT_EQ(drain().size(), 1u);
}

TEST_F(MessageLogTest, ClearingEmptiesTheQueue) {
    MessageLog::clearIfCreated();
    MessageLog::instance().add("a", false, false);
    MessageLog::clearIfCreated();
    EXPECT_TRUE(MessageLog::instance().empty());
}

}  // namespace
