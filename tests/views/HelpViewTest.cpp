// The help screen: how a topic's text is put together, and its keys.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "ui/UIScroller.h"
#include "ui/UIText.h"
#include "views/HelpView.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"

namespace drav {
namespace {

using test::keyOf;

// Builds its own string table so the rule for joining pages is checked apart from the game's data.
// Topic 4 has a title but comes after a gap at topic 3, so the expected count of 3 shows that
// counting stops at the first missing title.
TEST(Help, TopicTextJoinsPagesUpToTheFirstMissingOne) {
    // Topic 0 has pages 0, 1 and 3; topic 1 only a page 1; topic 2 one page.
    const StringTable strings(R"([
        {"Id": "HELP_TOPIC_0", "Text": {"en": "Zero"}},
        {"Id": "HELP_TOPIC_1", "Text": {"en": "One"}},
        {"Id": "HELP_TOPIC_2", "Text": {"en": "Two"}},
        {"Id": "HELP_TOPIC_4", "Text": {"en": "Four, after a gap"}},
        {"Id": "HELP_TEXT_0_0", "Text": {"en": "first"}},
        {"Id": "HELP_TEXT_0_1", "Text": {"en": "second"}},
        {"Id": "HELP_TEXT_0_3", "Text": {"en": "after a gap"}},
        {"Id": "HELP_TEXT_1_1", "Text": {"en": "no first page"}},
        {"Id": "HELP_TEXT_2_0", "Text": {"en": "only"}}
    ])",
                                "test strings");
    // Topic 0 joins pages 0 and 1 with a blank line and stops there, because page 2 is missing, so
    // page 3 is never reached. Topic 1 is empty because its page 0 is missing, even though page 1
    // exists. Topics 3 and -1 have no pages at all.
    const std::pair<std::int32_t, const char*> cases[] = {
        {0, "first\n\nsecond"}, {1, ""}, {2, "only"}, {3, ""}, {-1, ""},
    };
    for (const auto& [topic, text] : cases) EXPECT_EQ(helpTopicText(strings, topic), text) << topic;
    EXPECT_EQ(helpTopicCount(strings), 3);
    EXPECT_EQ(helpTopicTitle(strings, 1), "One");
}

TEST(Help, OpensOnTheTopicAndChangesTopicsWithinTheList) {
    test::ViewsFixture f;
    const StringTable& strings = getStringTable();
    // The view is opened on topic 4, but nothing is shown until the first lateUpdate. Until then
    // topicShown() stays -1, and that first call returns false.
    HelpView help(f.ui(), 4);
    const std::int32_t count = help.topicCount();
    ASSERT_GE(count, 6);
    EXPECT_EQ(help.findComponentAs<UILabel>("Instructions")->getText(), strings.get(kHelpInstructions));
    EXPECT_EQ(help.topicShown(), -1);
    EXPECT_FALSE(help.lateUpdate(0.0f));
    EXPECT_EQ(help.topicShown(), 4);
    EXPECT_EQ(help.findComponentAs<UILabel>("HelpText")->getText(), helpTopicText(strings, 4));
    EXPECT_NE(helpTopicText(strings, 4).find("\n\n"), std::string::npos);

    // Right and keypad 6 each move one topic on, and Left and keypad 4 one topic back. Every step
    // takes effect only at the lateUpdate that follows the key.
    const std::pair<SDL_Keycode, std::int32_t> steps[] = {
        {SDLK_RIGHT, 5}, {SDLK_KP_6, 6}, {SDLK_LEFT, 5}, {SDLK_KP_4, 4},
    };
    for (const auto& [key, topic] : steps) {
        help.onKeyDown(keyOf(key));
        help.lateUpdate(0.0f);
        EXPECT_EQ(help.topicShown(), topic) << key;
    }
    // The ends of the list hold.
    help.findComponentAs<UIList>("TopicList")->select(count - 1);
    help.lateUpdate(0.0f);
    // Right on the last topic keeps the last topic, and further down Left on the first keeps topic
    // 0. Neither end wraps around, and neither press closes the view.
    help.onKeyDown(keyOf(SDLK_RIGHT));
    help.lateUpdate(0.0f);
    EXPECT_EQ(help.topicShown(), count - 1);
    help.findComponentAs<UIList>("TopicList")->select(0);
    help.lateUpdate(0.0f);
    help.onKeyDown(keyOf(SDLK_LEFT));
    help.lateUpdate(0.0f);
    EXPECT_EQ(help.topicShown(), 0);
    EXPECT_EQ(f.ui().pendingPops, 0);

    // A topic the help does not have opens the first.
    HelpView beyond(f.ui(), count);
    // A starting topic equal to the count is one past the end, so after its first lateUpdate the
    // view falls back to topic 0.
    beyond.lateUpdate(0.0f);
    EXPECT_EQ(beyond.topicShown(), 0);
}

TEST(Help, UpAndDownScrollByALineWithinTheText) {
    // With a 300-pixel-high window the scroller is shorter than the text, so the scroll limits
    // below can actually be reached.
    test::ViewsFixture f(IntVector2{960, 300});  // a low window, so every text scrolls
    HelpView help(f.ui(), 0);
    help.lateUpdate(0.0f);
    auto* scroller = help.findComponentAs<UIScroller>("TextScroller");
    auto* text = help.findComponentAs<UILabel>("HelpText");
    const std::int32_t line = text->lineHeight();
    ASSERT_GT(line, 0);
    // The content must be taller than the visible area by more than two lines, or the two Down
    // presses below would hit the end early. Its height is the text height plus the label's top
    // offset counted twice.
    ASSERT_GT(scroller->contentSize.y, scroller->height + 2 * line);
    EXPECT_EQ(scroller->contentSize.y, text->textHeight() + 2 * text->y);

    // Up at the top stays at 0. Down and keypad 2 each scroll one line height down, so two presses
    // reach 2 * line, and keypad 8 scrolls one line back.
    help.onKeyDown(keyOf(SDLK_UP));
    EXPECT_EQ(scroller->scrollPixels().y, 0);
    help.onKeyDown(keyOf(SDLK_DOWN));
    help.onKeyDown(keyOf(SDLK_KP_2));
    EXPECT_EQ(scroller->scrollPixels().y, 2 * line);
    help.onKeyDown(keyOf(SDLK_KP_8));
    EXPECT_EQ(scroller->scrollPixels().y, line);
    // 500 presses go far past the end, and the scroll clamps at the content height minus the
    // visible height.
    for (int i = 0; i < 500; ++i) help.onKeyDown(keyOf(SDLK_DOWN));
    EXPECT_EQ(scroller->scrollPixels().y, scroller->contentSize.y - scroller->height);
    // Another topic starts at the top.
    help.onKeyDown(keyOf(SDLK_RIGHT));
    // Moving to another topic resets the scroll to the top once the lateUpdate runs.
    help.lateUpdate(0.0f);
    EXPECT_EQ(scroller->scrollPixels().y, 0);

    // Two Escapes in a row give only one pending pop, so a second press while closing asks for no
    // second close.
    help.onKeyDown(keyOf(SDLK_ESCAPE));
    help.onKeyDown(keyOf(SDLK_ESCAPE));
    EXPECT_EQ(f.ui().pendingPops, 1);
}

TEST(Help, TheGamesTopicsAllHaveTextAndTheStoryHasFivePages) {
    test::ViewsFixture f;
    const StringTable& strings = getStringTable();
    const std::int32_t count = helpTopicCount(strings);
    // Every topic that helpTopicCount reports must have text: an empty page 0 would end a topic at
    // once.
    for (std::int32_t t = 0; t < count; ++t) EXPECT_FALSE(helpTopicText(strings, t).empty()) << t;
    // The story told at the end of party creation is topic 1, one page per box.
    for (std::int32_t page = 0; page < 5; ++page)
        EXPECT_TRUE(strings.has(crc32OfString("HELP_TEXT_1_" + std::to_string(page)))) << page;
    // Page 5 is missing, so the story has exactly pages 0 to 4.
    EXPECT_FALSE(strings.has(crc32OfString("HELP_TEXT_1_5")));
    EXPECT_TRUE(strings.has(kHelpTitle));
}

}  // namespace
}  // namespace drav
