// Labels, buttons and text fields. The fake small font is 6 pixels a character, 10 high.
#include <gtest/gtest.h>

#include "ui/UIText.h"
#include "ui/UIViewTestSupport.h"

namespace drav::test {
namespace {

using nlohmann::json;

KeyboardResult key(std::int32_t code) {
    KeyboardResult k;
    k.keyCode = code;
    return k;
}

const char* kStrings = R"([
    {"Id": "GREETING", "Text": {"en": "Hello", "jp": "Konnichiwa"}},
    {"Id": "ONLY_EN", "Text": {"en": "English"}}
])";

class LabelTest : public ::testing::Test {
protected:
    LabelTest() : v(Files{{"UI/Views/E.json", "{}"}}, {800, 600}, kStrings) { view = &v.load("UI/Views/E.json"); }
    std::shared_ptr<UILabel> label(const json& element) {
        auto l = std::make_shared<UILabel>(*view);
        l->loadFromJson(element);
        return l;
    }
    std::vector<DrawOp> draw(UIComponent& c) {
        v.platform().recording.ops.clear();
        c.draw(v.platform().canvas(), {0, 0});
        return v.platform().recording.of(DrawOp::Text);
    }
    ViewFixture v;
    RecordingView* view = nullptr;
};

TEST_F(LabelTest, WrapsAtSpaces) {
    struct Case {
        const char* text;
        int width;
        const char* wrapped;
        int lines;
    } cases[] = {
        {"aaaa bbbb cccc", 40, "aaaa\nbbbb\ncccc", 3},
        {"aaaa bbbb cccc", 60, "aaaa bbbb\ncccc", 2},
        {"abcdefghijklmnop", 30, "abcdefghijklmnop", 1},  // no space: stays on one line
        {"<color=FFFF0000>ab</color> cd", 40, "<color=FFFF0000>ab</color> cd", 1},  // tags take no room
        {"one\ntwo three", 40, "one\ntwo\nthree", 3},
        {"ab <col", 12, "ab\n<col", 2},  // an unterminated tag ends the text
        {"", 10, "", 1},
    };
    for (const auto& c : cases) {
        auto l = label({{"Wrap", true}, {"Size", {{"X", c.width}, {"Y", 100}}}});
        l->setText(c.text);
        l->wrapText();
        EXPECT_EQ(l->wrappedText(), c.wrapped) << c.text;
        EXPECT_EQ(l->lineCount(), c.lines) << c.text;
    }
}

TEST_F(LabelTest, AlignmentAndHeights) {
    // Bottom-aligned, three wrapped lines of 12 in a label 50 high: drawn from y + 14.
    auto l = label({{"Text", "aaaa bbbb cccc"}, {"Wrap", true}, {"LineHeight", 12}, {"VerticalAlignment", "Bottom"},
                    {"Pos", {{"X", 5}, {"Y", 7}}}, {"Size", {{"X", 40}, {"Y", 50}}}, {"TextColor", "0x123456"}});
    auto ops = draw(*l);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].rect.y, 7 + 14);
    EXPECT_EQ(ops[0].text, "aaaa\nbbbb\ncccc");
    EXPECT_EQ(ops[0].lineHeight, 12);
    EXPECT_EQ(ops[0].colour, 0xFF123456u);
    EXPECT_EQ(l->textHeight(), 36);

    struct Case {
        const char* vertical;
        const char* horizontal;
        int x, y;
    } cases[] = {
        {"Top", "Left", 0, 0},
        {"Center", "Center", 100 / 2 - 24 / 2, 30 / 2 - 10 / 2},
        {"Bottom", "Right", 100 - 24, 30 - 10},
        {"Sideways", "Nowhere", 0, 30 / 2 - 10 / 2},  // unknown values keep the defaults
    };
    for (const auto& c : cases) {
        auto u = label({{"Text", "abcd"}, {"VerticalAlignment", c.vertical}, {"HorizontalAlignment", c.horizontal},
                        {"Size", {{"X", 100}, {"Y", 30}}}});
        auto o = draw(*u);
        ASSERT_EQ(o.size(), 1u);
        EXPECT_EQ(o[0].rect.x, c.x) << c.vertical << " " << c.horizontal;
        EXPECT_EQ(o[0].rect.y, c.y) << c.vertical << " " << c.horizontal;
    }
}

TEST_F(LabelTest, ALabelWithoutAFontOfItsOwnStillSpacesItsLines) {
    auto l = label({{"Text", "aaaa bbbb"}, {"Wrap", true}, {"Size", {{"X", 40}, {"Y", 50}}}});
    auto ops = draw(*l);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].lineHeight, 10);
    EXPECT_EQ(l->textHeight(), 20);
    // A font set later brings its own line height.
    auto m = label({{"Text", "x"}, {"Font", "MainFont"}});
    EXPECT_EQ(m->lineHeight(), 12);
}

TEST_F(LabelTest, TextsGoThroughTheStringTable) {
    EXPECT_EQ(label({{"Text", "GREETING"}})->getText(), "Hello");
    EXPECT_EQ(label({{"Text", "Just words"}})->getText(), "Just words");
    EXPECT_EQ(label({{"TextColor", "0x00FF00"}})->textColor(), 0xFF00FF00u);
    EXPECT_EQ(label(json::object())->textColor(), v.engine().theme().textColor);

    // In another language a label has no English fallback; a button has.
    getStringTable().setLanguage(StringTable::kJapanese);
    EXPECT_EQ(label({{"Text", "GREETING"}})->getText(), "Konnichiwa");
    EXPECT_EQ(label({{"Text", "ONLY_EN"}})->getText(), "ONLY_EN");
    UIButton button(*view);
    button.loadFromJson({{"Text", "ONLY_EN"}});
    EXPECT_EQ(button.caption, "English");
    button.loadFromJson({{"Text", "Not a key"}});
    EXPECT_EQ(button.caption, "Not a key");
    getStringTable().setLanguage(StringTable::kEnglish);
}

// --- buttons ---------------------------------------------------------------------------------

class ButtonTest : public LabelTest {
protected:
    ButtonTest() {
        b = std::make_shared<UIButton>(*view);
        b->loadFromJson({{"Text", "OK"}, {"Pos", {{"X", 100}, {"Y", 100}}}, {"Size", {{"X", 60}, {"Y", 20}}}});
        b->callbacks[kEventButtonClick] = [this](UIComponent*) { ++clicked; };
        view->root->addChild(b);
    }
    void press(int x, int y) {
        v.platform().mouse = {x, y};
        view->onMousePress(x, y, kMouseLeft);
    }
    void release(int x, int y) {
        v.platform().mouse = {x, y};
        view->onMouseRelease(x, y, kMouseLeft);
    }
    std::size_t viewClicks() const {
        return std::count_if(view->clicks.begin(), view->clicks.end(),
                             [&](const UIClickEvent& c) { return c.component == b.get(); });
    }
    std::shared_ptr<UIButton> b;
    int clicked = 0;
};

TEST_F(ButtonTest, AClickInsideReportsTwice) {
    press(110, 110);
    EXPECT_TRUE(b->held);
    release(111, 111);
    EXPECT_EQ(viewClicks(), 1u);
    EXPECT_EQ(clicked, 1);
    EXPECT_FALSE(b->held);
}

TEST_F(ButtonTest, PressMoveOutRelease) {
    press(110, 110);
    release(300, 300);
    EXPECT_EQ(viewClicks(), 0u);
    EXPECT_EQ(clicked, 0);
    EXPECT_FALSE(b->held);
    // A later release inside clicks for the view (the press is still noted) but the
    // button's own click needs it held.
    release(110, 110);
    EXPECT_EQ(viewClicks(), 1u);
    EXPECT_EQ(clicked, 0);
}

TEST_F(ButtonTest, Drawing) {
    b->draw(v.platform().canvas(), {0, 0});
    auto& rec = v.platform().recording;
    ASSERT_EQ(rec.ops.size(), 3u);
    EXPECT_EQ(rec.ops[0].kind, DrawOp::Fill);
    EXPECT_EQ(rec.ops[0].colour, 0xFF000000u);
    EXPECT_EQ(rec.ops[0].rect, Rect(100, 100, 60, 20));
    EXPECT_EQ(rec.ops[1].colour, v.engine().theme().componentBorderColor);
    EXPECT_EQ(rec.ops[2].text, "OK");
    EXPECT_EQ(rec.ops[2].rect, Rect(100 + 30 - 6, 100 + 10 - 5, 0, 0));
    EXPECT_EQ(rec.ops[2].colour, v.engine().theme().textColor);

    view->setFocus(b.get());
    b->held = true;
    rec.ops.clear();
    b->draw(v.platform().canvas(), {0, 0});
    EXPECT_EQ(rec.ops[0].colour, 0xFF3C0000u);
    EXPECT_EQ(rec.ops[2].colour, 0xFFFFFFFFu);

    // Disabled: half transparent, and presses are ignored.
    b->held = false;
    b->enabled = false;
    view->setFocus(nullptr);
    rec.ops.clear();
    b->draw(v.platform().canvas(), {0, 0});
    EXPECT_EQ(rec.ops[0].colour, 0x80000000u);
    EXPECT_EQ(rec.ops[1].colour, 0x800000FFu);
    EXPECT_EQ(rec.ops[2].colour, 0x80C0C0C0u);
    press(110, 110);
    EXPECT_FALSE(b->held);
    EXPECT_FALSE(b->pressed);
}

// --- text fields ---------------------------------------------------------------------------------

class TextFieldTest : public LabelTest {
protected:
    TextFieldTest() {
        field = std::make_shared<UITextField>(*view);
        field->loadFromJson({{"MaxChars", 8}, {"Pos", {{"X", 10}, {"Y", 10}}}, {"Size", {{"X", 100}, {"Y", 20}}}});
        view->root->addChild(field);
        view->setFocus(field.get());
    }
    void type(const std::string& s) { view->onTextInput(s); }
    void press(std::int32_t code) { view->onKeyDown(key(code)); }
    std::shared_ptr<UITextField> field;
};

TEST_F(TextFieldTest, EditingKeys) {
    type("a");
    type("b");
    type("c");
    EXPECT_EQ(field->text, "abc");
    EXPECT_EQ(field->cursor, 3);
    press(SDLK_BACKSPACE);
    EXPECT_EQ(field->text, "ab");
    EXPECT_EQ(field->cursor, 2);
    press(SDLK_LEFT);
    press(SDLK_DELETE);
    EXPECT_EQ(field->text, "a");
    EXPECT_EQ(field->cursor, 1);
    press(SDLK_RIGHT);  // at the end already
    EXPECT_EQ(field->cursor, 1);
    press(SDLK_LEFT);
    press(SDLK_LEFT);
    EXPECT_EQ(field->cursor, 0);
    press(SDLK_BACKSPACE);  // nothing before the cursor
    EXPECT_EQ(field->text, "a");
    type("x");
    EXPECT_EQ(field->text, "xa");
    EXPECT_EQ(field->cursor, 1);
}

TEST_F(TextFieldTest, TheMaximumLength) {
    type("abcdefgh");
    EXPECT_EQ(field->text, "abcdefgh");
    type("i");  // a ninth character is refused
    EXPECT_EQ(field->text, "abcdefgh");
    field->setText("");
    type("abcdefghijkl");  // a long paste is cut to the limit
    EXPECT_EQ(field->text, "abcdefgh");
    EXPECT_EQ(field->cursor, 8);
}

TEST_F(TextFieldTest, MultiByteCharactersAreEditedWhole) {
    // A name loaded from an older save may hold letters the fonts lack: it is kept
    // and edited character by character.
    const std::string e = "\xC3\xA9";          // é, two bytes
    const std::string snow = "\xE2\x98\x83";   // ☃, three bytes
    field->setText("a" + e + snow);
    EXPECT_EQ(field->text, "a" + e + snow);
    EXPECT_EQ(field->cursor, 6);
    press(SDLK_LEFT);
    EXPECT_EQ(field->cursor, 3);
    press(SDLK_LEFT);
    EXPECT_EQ(field->cursor, 1);
    press(SDLK_DELETE);
    EXPECT_EQ(field->text, "a" + snow);
    press(SDLK_RIGHT);
    EXPECT_EQ(field->cursor, 4);
    press(SDLK_BACKSPACE);
    EXPECT_EQ(field->text, "a");
    EXPECT_EQ(field->cursor, 1);

    // The byte limit never cuts a character in half.
    field->setText("abcdef" + snow);  // 9 bytes given: cut before the snowman
    EXPECT_EQ(field->text, "abcdef");
}

TEST_F(TextFieldTest, OnlyCharactersTheFontDrawsCanBeTyped) {
    // What is typed is what every screen shows: a letter the font cannot draw is
    // refused at the key, the rest of the input goes in.
    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {
        {"\xC3\x86rin", "rin"},            // Ærin
        {"Jos\xC3\xA9", "Jos"},            // José
        {"\xE2\x98\x83", ""},             // a snowman
        {"\xF0\x9F\x98\x80!", "!"},       // an emoji, four bytes
        {"A b~", "A b~"},                  // printable ASCII, space and tilde included
    };
    for (const auto& c : cases) {
        field->setText("");
        type(c.typed);
        EXPECT_EQ(field->text, c.kept) << c.typed;
        EXPECT_EQ(field->cursor, static_cast<std::int32_t>(std::string(c.kept).size())) << c.typed;
    }
    // A font that lacks a character refuses it too.
    class NoZ : public FakeFont {
    public:
        NoZ() : FakeFont(6, 10) {}
        int advance(std::uint32_t code) const override { return code == 'z' ? 0 : FakeFont::advance(code); }
    } noZ;
    EXPECT_EQ(drawableTextInput("lazy", noZ), "lay");
}

TEST_F(TextFieldTest, ControlCharactersAndBrokenInputAreLeftOut) {
    type("a\nb\t\x7F");
    EXPECT_EQ(field->text, "ab");
    type("\xC3");          // half of a character
    type("\x80" "c");      // a stray continuation byte
    type("\xC0\xAF" "d");  // an overlong form
    EXPECT_EQ(field->text, "abcd");
    EXPECT_EQ(field->cursor, 4);
    EXPECT_EQ(cleanTextInput("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(cleanTextInput("\xED\xA0\x80"), "");  // a surrogate half
}

TEST_F(TextFieldTest, FocusStartsAndStopsTextInput) {
    FakePlatform& p = v.platform();
    EXPECT_TRUE(p.textInputOn);
    view->setFocus(nullptr);
    EXPECT_FALSE(p.textInputOn);
    type("a");
    EXPECT_EQ(field->text, "");  // the view hands text to the focused component only
    // A click gives the field the focus although it is not focusable.
    EXPECT_FALSE(field->focusable);
    p.mouse = {20, 20};
    view->onMousePress(20, 20, kMouseLeft);
    EXPECT_EQ(view->focused(), field.get());
    EXPECT_TRUE(p.textInputOn);
    ASSERT_FALSE(view->focusChanges.empty());
    EXPECT_EQ(view->focusChanges.back(), field.get());
    // Hidden, it takes no keys.
    type("bc");
    field->visible = false;
    press(SDLK_BACKSPACE);
    EXPECT_EQ(field->text, "bc");
    // Destroying a focused field ends text input.
    view->root->clearChildren();
    field.reset();
    EXPECT_FALSE(p.textInputOn);
}

TEST_F(TextFieldTest, TheCaretBlinksOnlyWhileFocused) {
    type("ab");
    press(SDLK_LEFT);
    field->update(0.0f);
    EXPECT_TRUE(field->caretVisible);
    v.platform().recording.ops.clear();
    field->draw(v.platform().canvas(), {0, 0});
    auto& rec = v.platform().recording;
    const auto texts = rec.of(DrawOp::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "a");
    EXPECT_EQ(texts[1].text, "b");
    EXPECT_EQ(texts[1].rect.x, 10 + 3 + 6);
    const auto fills = rec.of(DrawOp::Fill);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[1].rect, Rect(10 + 3 + 6, 12, 1, 16));
    field->update(0.3f);  // 0.3 x 3.5 = 1.05: off
    EXPECT_FALSE(field->caretVisible);
    field->update(0.3f);
    EXPECT_TRUE(field->caretVisible);

    view->setFocus(nullptr);
    field->update(0.3f);
    EXPECT_FALSE(field->caretVisible);
    rec.ops.clear();
    field->draw(v.platform().canvas(), {0, 0});
    EXPECT_EQ(rec.of(DrawOp::Fill).size(), 1u);
    EXPECT_EQ(rec.of(DrawOp::Text).size(), 1u);
}

}  // namespace
}  // namespace drav::test
