// The message, confirmation and multiple-choice boxes.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "core/TextUtil.h"
#include "views/MessageBox.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"
#include "ui/UIText.h"

namespace drav {
namespace {

using test::keyOf;

// Only the typed character decides agreement. The key code 'y' with character 'Y' gives no answer.
// n, Return, Space, Escape and keypad Enter all answer no. q and F1 give no answer. Every answered
// key also queues exactly one pop.
TEST(ConfirmationBox, OnlyALowerCaseYAgrees) {
    struct Case {
        std::int32_t code;
        char character;
        int expected;  // -1: no answer
    };
    const Case cases[] = {
        {'y', 'y', 1},           {'n', 'n', 0},          {SDLK_RETURN, 13, 0},    {SDLK_SPACE, ' ', 0},
        {SDLK_ESCAPE, 27, 0},    {SDLK_KP_ENTER, 0, 0},  {'y', 'Y', -1},          {'q', 'q', -1},
        {SDLK_F1, 0, -1},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh fixture so pendingPops counts only that case's pop.
        test::ViewsFixture f;
        int answers = 0;
        int answer = -1;
        ConfirmationBox box(f.ui(), "Leave the game?", [&](bool yes) {
            ++answers;
            answer = yes ? 1 : 0;
        });
        box.onKeyDown(keyOf(c.code, c.character));
        EXPECT_EQ(answer, c.expected) << "key " << c.code;
        EXPECT_EQ(answers, c.expected == -1 ? 0 : 1) << "key " << c.code;
        EXPECT_EQ(f.ui().pendingPops, c.expected == -1 ? 0 : 1) << "key " << c.code;
    }
}

// Return answers no and closes the box. The 'y' that follows in the same frame is ignored, so the
// callback runs once with false and only one pop is queued.
TEST(ConfirmationBox, AnswersOnceWhenTwoKeysArriveInOneFrame) {
    test::ViewsFixture f;
    std::vector<bool> answers;
    ConfirmationBox box(f.ui(), "Sell it?", [&](bool yes) { answers.push_back(yes); });
    box.onKeyDown(keyOf(SDLK_RETURN, 13));
    box.onKeyDown(keyOf('y', 'y'));
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_EQ(f.ui().pendingPops, 1);
}

// A click on the OK button answers yes and a click on the No button answers no. A click on the
// message label gives no answer. The answers vector shows the two boxes in order.
TEST(ConfirmationBox, ButtonsAnswerByTheirNames) {
    test::ViewsFixture f;
    std::vector<bool> answers;
    ConfirmationBox yes(f.ui(), "Sure?", [&](bool a) { answers.push_back(a); });
    yes.onClick(UIClickEvent{yes.findComponent("OkButton_jkmnHklc"), 1, 1});
    ConfirmationBox no(f.ui(), "Sure?", [&](bool a) { answers.push_back(a); });
    no.onClick(UIClickEvent{no.findComponent("MessageText"), 1, 1});  // not a button: nothing
    no.onClick(UIClickEvent{no.findComponent("NoButton_lmohkmOF"), 1, 1});
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
}

// The hotkeys b, s and l map to indices 0, 1 and 2. x and Return give no answer, s gives 1, Escape
// gives -1, and a click on a button named "Button2" gives 2. A fresh box is made for each answer.
TEST(MultiChoiceQuestionBox, HotkeysButtonsAndEscape) {
    test::ViewsFixture f;
    std::vector<int> answers;
    auto make = [&] {
        return std::make_unique<MultiChoiceQuestionBox>(f.ui(), std::vector<char>{'b', 's', 'l'},
                                                        std::vector<std::string>{"Buy", "Sell", "Leave"},
                                                        "(B)uy, (S)ell or (L)eave?",
                                                        [&](int i) { answers.push_back(i); });
    };
    auto box = make();
    box->onKeyDown(keyOf('x', 'x'));
    box->onKeyDown(keyOf(SDLK_RETURN, 13));
    EXPECT_TRUE(answers.empty());
    box->onKeyDown(keyOf('s', 's'));
    box = make();
    box->onKeyDown(keyOf(SDLK_ESCAPE, 27));
    box = make();
    // A loose button is used because the click handler goes by the clicked component's name, not
    // by where the button came from.
    UIButton button(*box);
    button.name = "Button2";
    box->onClick(UIClickEvent{&button, 0, 0});
    EXPECT_EQ(answers, (std::vector<int>{1, -1, 2}));
}

// A repeat of a key held from an earlier screen does not close the box. After Shift and Return the
// count is 1, so the callback runs only once and one pop is queued.
TEST(MessageBox, AnyKeyClosesItAndCallsTheCallbackOnce) {
    test::ViewsFixture f;
    int calls = 0;
    MessageBox box(f.ui(), "The door is locked.", [&] { ++calls; });
    EXPECT_TRUE(box.isTransparent());
    box.onKeyDown(keyOf(SDLK_a, 'a', /*repeat=*/true));  // still held from before: ignored
    EXPECT_EQ(calls, 0);
    box.onKeyDown(keyOf(SDLK_LSHIFT, 0));
    box.onKeyDown(keyOf(SDLK_RETURN, 13));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.ui().pendingPops, 1);
}

// Sixty "moor " words make 300 characters, which must wrap. The frame adds 10 on each side of the
// text height. Both are centred on y 300 and the label on x 480. For example, h = 60 gives a frame
// 80 high at y 260 and the label at y 270.
TEST(MessageBox, ALongTextWrapsAndTheFrameFitsItCentred) {
    test::ViewsFixture f;
    std::string words;
    for (int i = 0; i < 60; ++i) words += "moor ";
    MessageBox box(f.ui(), words);
    auto* label = box.findComponentAs<UILabel>("MessageText");
    UIComponent* background = box.findComponent("Background");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_GT(label->lineCount(), 1);
    const std::int32_t h = label->textHeight();
    EXPECT_EQ(h, label->lineCount() * label->lineHeight());
    EXPECT_EQ(background->height, h + 20);
    EXPECT_EQ(background->y, 300 - (h + 20) / 2);
    EXPECT_EQ(label->y, 300 - h / 2);
    EXPECT_EQ(label->x, 480 - label->width / 2);
}

// The path contains no spaces, so wrapping has to break inside words. Each wrapped line is
// measured against the label width, and the frame has to stay within 0 to 960.
TEST(MessageBox, ALongPathWithoutSpacesIsBrokenToFitTheBox) {
    test::ViewsFixture f;
    std::string path = "Cannot read /home/player/";
    for (int i = 0; i < 40; ++i) path += "Dravimoor/Saved/";
    path += "Savegame.g3: it is cut short.";
    MessageBox box(f.ui(), path);
    auto* label = box.findComponentAs<UILabel>("MessageText");
    UIComponent* background = box.findComponent("Background");
    ASSERT_NE(label, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_GT(label->lineCount(), 3);
    std::size_t start = 0;
    const std::string& lines = label->wrappedText();
    // Using <= also measures the text after the last '\n'. min turns npos into the string end, and
    // start then passes size() and stops the loop.
    while (start <= lines.size()) {
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        EXPECT_LE(uiTextWidth(label->font(), lines.substr(start, end - start)), label->width)
            << lines.substr(start, end - start);
        start = end + 1;
    }
    EXPECT_GE(background->x, 0);
    EXPECT_LE(background->x + background->width, 960);
}

// A failing script can raise an error of many megabytes: the box shows its beginning,
// where the script's file and line are, and says that the rest was cut.
TEST(MessageBox, AHugeTextIsCutAndSaysSo) {
    test::ViewsFixture f;
    const std::string head = "Scripts/Levels/Village.lua:3: ";
    // 40 << 20 adds 41943040 'x' bytes to the 30-byte head, so the note reports 41943070 bytes.
    const std::string text = head + std::string(std::size_t{40} << 20, 'x');
    MessageBox box(f.ui(), text);
    std::string shown = box.findComponentAs<UILabel>("MessageText")->getText();
    std::erase(shown, '\n');  // the breaks put into the long run
    const std::string note = "... (the message was cut: " + std::to_string(text.size()) + " bytes)";
    EXPECT_EQ(shown.substr(0, head.size()), head);
    ASSERT_GE(shown.size(), note.size());
    EXPECT_EQ(shown.substr(shown.size() - note.size()), note);
    // The kept text is at most kReadableTextLength, with the note added after it.
    EXPECT_LE(shown.size(), kReadableTextLength + note.size());
}

// pushMessageBox queues the box on the ui's views rather than showing it at once.
TEST(MessageBox, PushMessageBoxQueuesABoxWithTheText) {
    test::ViewsFixture f;
    pushMessageBox(f.ui(), "Saved.");
    ASSERT_EQ(f.ui().views.size(), 1u);
    auto* box = dynamic_cast<MessageBox*>(f.ui().views.back().get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findComponentAs<UILabel>("MessageText")->getText(), "Saved.");
}

}  // namespace
}  // namespace drav
