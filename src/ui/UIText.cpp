/*
 * Implements the label, button and text-field widgets and the UTF-8 helpers they share. UILabel
 * marks itself for layout in every setter and only wraps lazily on the next draw, by turning the
 * last space or tab before the width into a newline. UIButton draws a centred caption and raises a
 * click when the press and the release both land on it. UITextField keeps a byte string and a byte
 * cursor, moves and deletes by whole UTF-8 characters, filters typed input to characters its font
 * can draw, and caps the length in bytes. Focus gains and losses start and stop the platform's
 * text input, with a flag so every start gets one stop, including in the destructor.
 */
#include "ui/UIText.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIView.h"

namespace drav {

using nlohmann::json;

// --- UILabel -----------------------------------------------------------------------------

UILabel::UILabel(UIView& view) : UIComponent(view), textColor_(view.theme().textColor) {}

void UILabel::loadFromJson(const json& element) {
    UIComponent::loadFromJson(element);
    if (auto it = element.find("Text"); it != element.end()) {
        setText(getStringTable().translate(it->get<std::string>()));
    }
    if (auto it = element.find("Wrap"); it != element.end()) setWrap(it->get<bool>());
    if (auto it = element.find("LineHeight"); it != element.end()) setLineHeight(parseNumber(*it));
    if (auto it = element.find("Font"); it != element.end()) setFont(it->get<std::string>());
    if (auto it = element.find("TextColor"); it != element.end()) setTextColor(parseColor(*it));
    if (auto it = element.find("VerticalAlignment"); it != element.end()) {
        const std::string& a = it->get_ref<const std::string&>();
        // The names map to the values 0, 1 and 2 that draw reads. Any other name leaves the
        // alignment as it was.
        if (a == "Top") setVerticalAlignment(0);
        else if (a == "Center") setVerticalAlignment(1);
        else if (a == "Bottom") setVerticalAlignment(2);
    }
    if (auto it = element.find("HorizontalAlignment"); it != element.end()) {
        const std::string& a = it->get_ref<const std::string&>();
        if (a == "Left") setHorizontalAlignment(0);
        else if (a == "Center") setHorizontalAlignment(1);
        else if (a == "Right") setHorizontalAlignment(2);
    }
}

void UILabel::setText(const std::string& text) {
    text_ = text;
    needsLayout_ = true;
}

void UILabel::setFont(const std::string& fontName) {
    // An unknown font name throws here. A label whose line height is still 0 adopts this font's
    // height. Because loadFromJson reads LineHeight before Font, an explicit line height is kept.
    font_ = &view().engine().platform().font(fontName);
    needsLayout_ = true;
    if (lineHeight_ == 0) lineHeight_ = uiFontHeight(*font_);
}

BitmapFont& UILabel::font() const {
    // Without setFont, the default font is looked up on every call.
    return font_ ? *font_ : view().engine().platform().font(kDefaultFont);
}

void UILabel::setTextColor(Color32 colour) {
    textColor_ = colour;
    needsLayout_ = true;
}

void UILabel::setVerticalAlignment(std::int32_t alignment) {
    verticalAlignment_ = alignment;
    needsLayout_ = true;
}

void UILabel::setHorizontalAlignment(std::int32_t alignment) {
    horizontalAlignment_ = alignment;
    needsLayout_ = true;
}

void UILabel::setWrap(bool wrap) {
    wrap_ = wrap;
    needsLayout_ = true;
}

void UILabel::setLineHeight(std::int32_t lineHeight) {
    lineHeight_ = lineHeight;
    needsLayout_ = true;
}

std::int32_t UILabel::effectiveLineHeight() const {
    // A label without a font of its own has no line height yet; its lines would all
    // land on one another.
    return lineHeight_ != 0 ? lineHeight_ : uiFontHeight(font());
}

std::int32_t UILabel::textHeight() const {
    // Only wrapped text counts its lines. Unwrapped text is measured as a single font-height line.
    return wrap_ ? lineCount_ * effectiveLineHeight() : uiFontHeight(font());
}

// Greedy wrapping at the width. x is the pen position on the current line, breakAt is the last
// space or tab on that line, and sinceBreak is the width of the word after it. A word wider than
// the line with no earlier break is left to overflow.
void UILabel::wrapText() {
    BitmapFont& f = font();
    const std::int32_t tabWidth = 8 * uiFontAdvance(f, ' ');
    // The copy keeps its length, because only single bytes are replaced, so indices into text_
    // stay valid for wrappedText_.
    wrappedText_ = text_;
    std::int32_t x = 0;
    std::int32_t sinceBreak = 0;
    std::size_t breakAt = std::string::npos;
    const std::size_t n = text_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Markup takes no room; an unterminated tag ends the text.
        while (i < n && text_[i] == '<') {
            const std::size_t close = text_.find('>', i);
            i = close == std::string::npos ? n : close + 1;
        }
        if (i >= n) break;
        const unsigned char c = static_cast<unsigned char>(text_[i]);
        if (c == ' ') {
            sinceBreak = 0;
            breakAt = i;
        } else if (c == '\n') {
            breakAt = std::string::npos;
            sinceBreak = 0;
            x = 0;
        } else if (c == '\t') {
            // This rounds x up to the next stop. With 4-pixel spaces the stops are 32 apart, so x
            // = 40 becomes 64, and an x already on a stop stays where it is.
            if (tabWidth > 0) x = (x + tabWidth - 1) / tabWidth * tabWidth;
            sinceBreak = 0;
            breakAt = i;
        } else {
            sinceBreak += uiFontAdvance(f, c);
        }
        // A tab has already advanced through the rounding; every other character adds its own
        // advance.
        if (c != '\t') x += uiFontAdvance(f, c);
        // The test comes after the advance. Example with width 50, 6-pixel characters and "aaaa
        // bbbb": the ninth character makes x = 54, the space at index 4 becomes a newline, and x
        // restarts at 24, the width of "bbbb".
        if (x >= width && breakAt != std::string::npos) {
            wrappedText_[breakAt] = '\n';
            x = sinceBreak;
        }
    }
    // The count includes newlines that were already in the source text.
    lineCount_ = 1 + static_cast<std::int32_t>(std::count(wrappedText_.begin(), wrappedText_.end(), '\n'));
}

void UILabel::draw(UICanvas& target, IntVector2 origin) {
    if (!visible || text_.empty()) return;
    // Layout runs once after a change; unwrapped text needs none.
    if (needsLayout_) {
        if (wrap_) wrapText();
        needsLayout_ = false;
    }
    BitmapFont& f = font();
    std::int32_t dy = 0;
    // Centring uses a single font height even for wrapped text, while bottom alignment uses the
    // full textHeight.
    if (verticalAlignment_ == 1) dy = height / 2 - uiFontHeight(f) / 2;
    else if (verticalAlignment_ == 2) dy = height - textHeight();
    if (wrap_) {
        // Wrapped text always starts at the left edge; horizontal alignment applies only to
        // unwrapped text.
        target.drawText(f, wrappedText_.c_str(), origin.x + x, origin.y + y + dy, textColor_, effectiveLineHeight());
        return;
    }
    std::int32_t dx = 0;
    // A 100-wide label with 40-pixel text gets dx = 50 − 20 = 30 when centred and 60 when
    // right-aligned.
    if (horizontalAlignment_ == 1) dx = width / 2 - uiTextWidth(f, text_) / 2;
    else if (horizontalAlignment_ == 2) dx = width - uiTextWidth(f, text_);
    target.drawText(f, text_.c_str(), origin.x + x + dx, origin.y + y + dy, textColor_, effectiveLineHeight());
}

// --- UIButton -------------------------------------------------------------------------------

UIButton::UIButton(UIView& view) : UIComponent(view) {}

void UIButton::loadFromJson(const json& element) {
    UIComponent::loadFromJson(element);
    if (auto it = element.find("Font"); it != element.end()) fontName = it->get<std::string>();
    if (auto it = element.find("Text"); it != element.end()) {
        const std::string& source = it->get_ref<const std::string&>();
        const StringTable& table = getStringTable();
        const std::uint32_t id = crc32OfString(source);
        // The lookup uses the checksum of the source text, and the source itself is used when the
        // table has no entry.
        caption = table.has(id) ? table.get(id) : source;
    }
}

BitmapFont& UIButton::font() const { return view().engine().platform().font(fontName); }

void UIButton::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const Rect r(origin.x + x, origin.y + y, width, height);
    constexpr Color32 kHalfTransparent = 0x80FFFFFFu;
    Color32 fill = held ? 0xFF3C0000u : 0xFF000000u;
    Color32 outline = view().theme().componentBorderColor;
    Color32 captionColour = hasFocus() ? 0xFFFFFFFFu : view().theme().textColor;
    // A disabled button modulates fill, outline and caption by a half-transparent white.
    if (!enabled) {
        fill = modulateColor32(fill, kHalfTransparent);
        outline = modulateColor32(outline, kHalfTransparent);
        captionColour = modulateColor32(captionColour, kHalfTransparent);
    }
    target.fillRect(r, fill);
    target.drawRect(r, outline);
    BitmapFont& f = font();
    const std::int32_t fh = uiFontHeight(f);
    target.drawText(f, caption.c_str(), r.x + width / 2 - uiTextWidth(f, caption) / 2, r.y + height / 2 - fh / 2,
                    captionColour, fh);
}

void UIButton::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    // A disabled button ignores presses, so it never becomes held and cannot raise a click.
    if (!enabled) return;
    UIComponent::onMousePress(px, py, button);
    if (visible && containsLocal(px, py)) held = true;
}

void UIButton::onMouseRelease(std::int32_t px, std::int32_t py, std::int32_t button) {
    // The shared reference keeps the button alive to the end of this call, even if a handler drops
    // the view's reference to it.
    const std::shared_ptr<UIComponent> keepAlive = weak_from_this().lock();
    UIComponent::onMouseRelease(px, py, button);
    const bool wasHeld = held;
    held = false;
    // A click needs a held press and a release inside. held is cleared before the event is raised.
    if (wasHeld && containsLocal(px, py)) raise(kEventButtonClick);
}

// --- UTF-8 ------------------------------------------------------------------------------------

namespace {

// Continuation bytes have the form 10xxxxxx.
bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid character starting at pos, or 0 when the bytes there do
// not form one (a stray continuation byte, a truncated or overlong sequence).
std::size_t validCharLength(const std::string& s, std::size_t pos) {
    const unsigned char c = static_cast<unsigned char>(s[pos]);
    std::size_t len;
    std::uint32_t cp;
    // ASCII is one byte. Otherwise the lead byte's high bits give a length of 2, 3 or 4, and its
    // low bits start the code point.
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the string is invalid.
    if (pos + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(s[pos + k]);
        if (!isContinuation(cc)) return 0;
        cp = cp << 6 | (cc & 0x3F);
    }
    static constexpr std::uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values above U+10FFFF and surrogates. For example, C0 80 decodes to
    // 0 and is refused, because two-byte forms start at 0x80.
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

// Skips one byte and then any continuation bytes, without validating. Any position at or past the
// end returns the size.
std::size_t nextCharBoundary(const std::string& text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    ++pos;
    while (pos < text.size() && isContinuation(static_cast<unsigned char>(text[pos]))) ++pos;
    return pos;
}

// Steps back over continuation bytes to the byte that starts the character; a position past the
// end counts as the end.
std::size_t previousCharBoundary(const std::string& text, std::size_t pos) {
    if (pos == 0) return 0;
    pos = std::min(pos, text.size());
    --pos;
    while (pos > 0 && isContinuation(static_cast<unsigned char>(text[pos]))) --pos;
    return pos;
}

// The whole UTF-8 characters of the input that `keep` accepts (given the first byte
// and the character's length); malformed bytes are dropped.
template <class Keep>
std::string keptCharacters(const std::string& input, Keep keep) {
    std::string out;
    for (std::size_t i = 0; i < input.size();) {
        const std::size_t len = validCharLength(input, i);
        // Malformed bytes are dropped one at a time, so a valid character that follows them is
        // still found.
        if (len == 0) {
            ++i;
            continue;
        }
        if (keep(static_cast<unsigned char>(input[i]), len)) out.append(input, i, len);
        i += len;
    }
    return out;
}

std::string cleanTextInput(const std::string& input) {
    // Keeps every multi-byte character and every single byte from space upward except DEL, so
    // control characters such as tab and newline are dropped.
    return keptCharacters(input, [](unsigned char c, std::size_t len) { return len > 1 || (c >= 0x20 && c != 0x7F); });
}

std::string prefixWithinBytes(const std::string& text, std::size_t maxBytes) {
    // Cuts at the last character boundary that fits. With a 5-byte limit, "ab" followed by a
    // 4-byte character yields "ab".
    if (text.size() <= maxBytes) return text;
    std::size_t end = 0;
    for (;;) {
        const std::size_t next = nextCharBoundary(text, end);
        if (next > maxBytes || next == end) break;
        end = next;
    }
    return text.substr(0, end);
}

// --- UITextField --------------------------------------------------------------------------------

UITextField::UITextField(UIView& view)
    : UIComponent(view), textColor(view.theme().textColor), borderColor(view.theme().componentBorderColor) {}

UITextField::~UITextField() {
    // Pairs with a startTextInput from an earlier focus gain, so destroying a focused field does
    // not leave text input running.
    if (textInputActive_) view().engine().platform().stopTextInput();
}

void UITextField::loadFromJson(const json& element) {
    UIComponent::loadFromJson(element);
    if (auto it = element.find("Font"); it != element.end()) fontName = it->get<std::string>();
    if (auto it = element.find("MaxChars"); it != element.end()) maxChars = std::max(0, it->get<std::int32_t>());
}

BitmapFont& UITextField::font() const { return view().engine().platform().font(fontName); }

void UITextField::setText(const std::string& newText) {
    // The text is trimmed to maxChars bytes on a character boundary, and the cursor goes to its
    // end.
    text = prefixWithinBytes(newText, static_cast<std::size_t>(std::max(0, maxChars)));
    cursor = static_cast<std::int32_t>(text.size());
}

void UITextField::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const Rect r(origin.x + x, origin.y + y, width, height);
    target.fillRect(r, 0xFF000000u);
    target.drawRect(r, borderColor);
    BitmapFont& f = font();
    const std::int32_t tx = r.x + 3;
    const std::int32_t ty = r.y + height / 2 - uiFontHeight(f) / 2;
    const std::int32_t lh = uiFontHeight(f);
    if (!hasFocus()) {
        target.drawText(f, text.c_str(), tx, ty, textColor, lh);
        return;
    }
    // The cursor is clamped into the text. The caret goes at the width drawText reports for the
    // part before it.
    const std::size_t split = std::min<std::size_t>(std::max(0, cursor), text.size());
    const std::string before = text.substr(0, split);
    const std::int32_t w = target.drawText(f, before.c_str(), tx, ty, textColor, lh);
    if (caretVisible) target.fillRect(Rect(tx + w, r.y + 2, 1, height - 4), textColor);
    target.drawText(f, text.c_str() + split, tx + w, ty, textColor, lh);
}

void UITextField::update(float dt) {
    // Kept below 4 s: 4 x 3.5 blinks is a whole number of on-off pairs.
    blinkTime = std::fmod(blinkTime + dt, 4.0f);
    // blinkTime × 3.5 counts half-periods of about 0.29 s. The caret shows on even half-periods,
    // and only while the field has focus.
    caretVisible = hasFocus() && static_cast<std::int32_t>(blinkTime * 3.5f) % 2 == 0;
}

void UITextField::onFocusGained() {
    // The flag makes repeated focus gains start text input only once, and the loss stop it only
    // once.
    if (!textInputActive_) view().engine().platform().startTextInput();
    textInputActive_ = true;
}

void UITextField::onFocusLost() {
    if (textInputActive_) view().engine().platform().stopTextInput();
    textInputActive_ = false;
}

void UITextField::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    // A press outside returns before the base handler sees it.
    if (!containsLocal(px, py)) return;
    UIComponent::onMousePress(px, py, button);
    // A click gives the field the focus even when it is not in the Tab order.
    if (!hasFocus()) view().setFocus(this);
}

void UITextField::onKeyDown(const KeyboardResult& key) {
    if (!visible || !hasFocus()) return;
    // The cursor is a byte index, clamped before use. The arrow keys move it by whole UTF-8
    // characters.
    const std::size_t pos = std::min<std::size_t>(std::max(0, cursor), text.size());
    switch (key.keyCode) {
        case SDLK_RIGHT:
            cursor = static_cast<std::int32_t>(nextCharBoundary(text, pos));
            break;
        case SDLK_LEFT:
            cursor = static_cast<std::int32_t>(previousCharBoundary(text, pos));
            break;
        case SDLK_DELETE:
            // Delete removes the whole character after the cursor, and the cursor stays where it
            // is.
            if (pos < text.size()) text.erase(pos, nextCharBoundary(text, pos) - pos);
            break;
        case SDLK_BACKSPACE:
            // Backspace removes the whole character before the cursor and moves the cursor to
            // where that character began.
            if (pos > 0) {
                const std::size_t start = previousCharBoundary(text, pos);
                text.erase(start, pos - start);
                cursor = static_cast<std::int32_t>(start);
            }
            break;
        default:
            break;
    }
}

std::string drawableTextInput(const std::string& input, const BitmapFont& font) {
    // The fonts draw single-byte printable characters only; anything else would show
    // as a stand-in, so it is refused here rather than turned into '?' later.
    return keptCharacters(input, [&font](unsigned char c, std::size_t len) {
        return len == 1 && c >= 0x20 && c <= 0x7E && font.advance(c) > 0;
    });
}

void UITextField::onTextInput(const std::string& input) {
    const std::size_t limit = static_cast<std::size_t>(std::max(0, maxChars));
    // A full field ignores input. Otherwise the filtered text is cut to the free bytes: with
    // maxChars 10, text of 8 bytes and input "abc", only "ab" is inserted.
    if (text.size() >= limit) return;
    const std::string insert = prefixWithinBytes(drawableTextInput(input, font()), limit - text.size());
    if (insert.empty()) return;
    const std::size_t pos = std::min<std::size_t>(std::max(0, cursor), text.size());
    text.insert(pos, insert);
    // The cursor ends up after the inserted text.
    cursor = static_cast<std::int32_t>(pos + insert.size());
}

}  // namespace drav

namespace drav {

std::int32_t uiFontHeight(BitmapFont& font) { return font.height(); }

// Bytes above 126 take no width in wrapping; all others use the font's advance.
std::int32_t uiFontAdvance(BitmapFont& font, unsigned char c) { return c > 126 ? 0 : font.advance(c); }

std::int32_t uiTextWidth(BitmapFont& font, const std::string& text) { return font.textWidth(text.c_str()); }

}  // namespace drav
