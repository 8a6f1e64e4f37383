#pragma once
// Widgets that show or take text: the label, the button and the text field.
#include <cstdint>
#include <string>

#include "ui/UIComponent.h"

namespace drav {

class BitmapFont;

// Font metrics the text widgets need.
std::int32_t uiFontHeight(BitmapFont& font);
std::int32_t uiFontAdvance(BitmapFont& font, unsigned char c);
// The width of a text on one line, markup left out.
std::int32_t uiTextWidth(BitmapFont& font, const std::string& text);

// A text drawn with a bitmap font, optionally wrapped at spaces and aligned in its
// rectangle. Markup (colour tags and the like) takes no room.
class UILabel : public UIComponent {
public:
    static constexpr const char* kDefaultFont = "SmallFont";

    explicit UILabel(UIView& view);

    // "Text" (through the string table's translation), "Wrap", "LineHeight", "Font",
    // "TextColor", "VerticalAlignment", "HorizontalAlignment".
    void loadFromJson(const nlohmann::json& element) override;
    void draw(UICanvas& target, IntVector2 origin) override;

    void setText(const std::string& text);
    const std::string& getText() const { return text_; }
    // The font of that name; the line height follows it while it is 0.
    void setFont(const std::string& fontName);
    // The label's font, or "SmallFont" when none is set.
    BitmapFont& font() const;
    void setTextColor(Color32 colour);
    Color32 textColor() const { return textColor_; }
    void setVerticalAlignment(std::int32_t alignment);
    void setHorizontalAlignment(std::int32_t alignment);
    void setWrap(bool wrap);
    void setLineHeight(std::int32_t lineHeight);
    std::int32_t lineHeight() const { return lineHeight_; }
    // The height of the text as drawn: lines x line height when wrapped, else the
    // font's height.
    std::int32_t textHeight() const;
    // Inserts the line breaks of the wrapped text and counts the lines.
    void wrapText();
    const std::string& wrappedText() const { return wrappedText_; }
    std::int32_t lineCount() const { return lineCount_; }
    std::int32_t verticalAlignment() const { return verticalAlignment_; }
    std::int32_t horizontalAlignment() const { return horizontalAlignment_; }
    bool wraps() const { return wrap_; }

private:
    // The line height used for drawing: the set one, or the font's when none is set.
    std::int32_t effectiveLineHeight() const;

    bool wrap_ = false;
    bool needsLayout_ = true;
    std::int32_t lineHeight_ = 0;
    std::string text_;
    std::string wrappedText_;
    std::int32_t lineCount_ = 1;
    Color32 textColor_;
    std::int32_t verticalAlignment_ = 1;    // 0 top, 1 centre, 2 bottom
    std::int32_t horizontalAlignment_ = 0;  // 0 left, 1 centre, 2 right
    BitmapFont* font_ = nullptr;
};

// A framed, centred caption that reports clicks: to the view's onClick and to the
// function registered under kEventButtonClick.
class UIButton : public UIComponent {
public:
    explicit UIButton(UIView& view);

    // "Font", "Text" (a display text of that name when the string table has one).
    void loadFromJson(const nlohmann::json& element) override;
    void draw(UICanvas& target, IntVector2 origin) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;

    BitmapFont& font() const;

    std::string caption;
    std::string fontName = UILabel::kDefaultFont;
    bool held = false;
};

// A one-line text entry with a blinking caret. It takes text input while it has the
// focus. The text is UTF-8: the caret moves and deletes by whole characters, and the
// length limit (in bytes) never cuts a character in half.
class UITextField : public UIComponent {
public:
    explicit UITextField(UIView& view);
    ~UITextField() override;

    // "Font", "MaxChars".
    void loadFromJson(const nlohmann::json& element) override;
    void draw(UICanvas& target, IntVector2 origin) override;
    void update(float dt) override;
    void onFocusGained() override;
    void onFocusLost() override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    // Left, Right, Delete and Backspace.
    void onKeyDown(const KeyboardResult& key) override;
    // Inserts the typed characters at the caret, as many whole characters as the
    // length limit allows; characters the field's font has no glyph for (letters
    // beyond ASCII among them), control characters and broken UTF-8 are left out.
    // Texts given by setText (a name loaded from a save) are kept as they are.
    void onTextInput(const std::string& input) override;

    // Replaces the text (cut to the limit at a character boundary); the caret goes
    // to its end.
    void setText(const std::string& text);
    const std::string& getText() const { return text; }
    BitmapFont& font() const;

    std::int32_t cursor = 0;  // byte position, always at a character boundary
    std::int32_t maxChars = 2147483647;
    std::string text;
    Color32 textColor;
    Color32 borderColor;
    std::string fontName = UILabel::kDefaultFont;
    float blinkTime = 0.0f;
    bool caretVisible = false;

private:
    bool textInputActive_ = false;
};

// UTF-8 helpers of the text field.
// The byte position of the character boundary after / before pos.
std::size_t nextCharBoundary(const std::string& text, std::size_t pos);
std::size_t previousCharBoundary(const std::string& text, std::size_t pos);
// The whole, valid, printable characters of input, in order.
std::string cleanTextInput(const std::string& input);
// The characters of input that the font draws as themselves, in order.
std::string drawableTextInput(const std::string& input, const BitmapFont& font);
// The longest prefix of text made of whole characters that has at most maxBytes bytes.
std::string prefixWithinBytes(const std::string& text, std::size_t maxBytes);

}  // namespace drav
