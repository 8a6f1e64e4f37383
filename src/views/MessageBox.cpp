#include "views/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "core/Crc32.h"
#include "core/TextUtil.h"
#include "ui/ScreenLog.h"
#include "ui/UIComponent.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

bool isNamed(const UIComponent* component, std::uint32_t id) {
    return component && crc32OfString(component->name) == id;
}

}  // namespace

MessageBox::MessageBox(UIEngine& engine, const std::string& text) : MessageBox(engine, kLayout, text) {}

MessageBox::MessageBox(UIEngine& engine, const std::string& text, std::function<void()> onClosed)
    : MessageBox(engine, kLayout, text) {
    closeCallback = std::move(onClosed);
}

MessageBox::MessageBox(UIEngine& engine, const char* layout, const std::string& text) : UIView(engine) {
    loadFromJson(layout);
    // A text far past what anyone reads (a script's error of megabytes) is cut, and
    // the box says so.
    const std::string shown = cutForReading(text);
    layOut(shown);
    screenLog("box", shown);  // what the box says, for a bug report or a script reading the log
}

namespace {

// The text with a line break put into every run without a space that is wider than
// the width (a long file path), so that wrapping keeps each line inside the box.
std::string breakLongRuns(const std::string& text, BitmapFont& font, std::int32_t width) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    std::int32_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {  // markup takes no room
            const std::size_t close = text.find('>', i);
            const std::size_t end = close == std::string::npos ? text.size() : close + 1;
            out.append(text, i, end - i);
            i = end - 1;
            continue;
        }
        if (c == ' ' || c == '\n' || c == '\t') {
            run = 0;
        } else {
            const std::int32_t advance = uiFontAdvance(font, static_cast<unsigned char>(c));
            if (run > 0 && run + advance > width) {
                out += '\n';
                run = 0;
            }
            run += advance;
        }
        out += c;
    }
    return out;
}

}  // namespace

void MessageBox::layOut(const std::string& text) {
    const IntVector2 window = engine().windowSize();
    auto* label = findComponentAs<UILabel>("MessageText");
    UIComponent* background = findComponent("Background");
    std::int32_t textHeight = 0;
    if (label) {
        // The box never grows past the window: the text is narrowed to fit, long runs
        // without a space are broken, and wrapping does the rest.
        constexpr std::int32_t kMargin = 20;
        const std::int32_t room = std::max<std::int32_t>(kMargin, window.x - 4 * kMargin);
        if (label->width > room) label->setSize(room, label->height);
        label->setText(breakLongRuns(text, label->font(), std::max<std::int32_t>(kMargin, label->width - 8)));
        label->wrapText();
        textHeight = label->textHeight();
        label->x = window.x / 2 - label->width / 2;
        label->y = window.y / 2 - textHeight / 2;
        if (background && background->width > label->width + 2 * kMargin) {
            background->setSize(label->width + 2 * kMargin, background->height);
            background->x = window.x / 2 - background->width / 2;
        }
    }
    if (background) {
        background->setSize(background->width, textHeight + 20);
        background->y = window.y / 2 - background->height / 2;
    }
    // Buttons stand in a row just under the frame, centred.
    std::vector<UIComponent*> buttons;
    for (UIComponent* c : getAllComponents())
        if (dynamic_cast<UIButton*>(c)) buttons.push_back(c);
    if (!buttons.empty()) {
        constexpr std::int32_t kGap = 8;
        std::int32_t total = -kGap;
        for (UIComponent* b : buttons) total += b->width + kGap;
        std::int32_t x = window.x / 2 - total / 2;
        const std::int32_t y =
            background ? background->y + background->height + 4 : window.y / 2 + textHeight / 2 + 14;
        for (UIComponent* b : buttons) {
            b->x = x;
            b->y = y;
            x += b->width + kGap;
        }
    }
}

bool MessageBox::close() {
    if (closed_) return false;
    closed_ = true;
    ++engine().pendingPops;
    return true;
}

void MessageBox::onKeyDown(const KeyboardResult& key) {
    // A key held down since before the box came must not close it by repeating.
    if (key.repeat || closed_) return;
    if (closeCallback) closeCallback();
    close();
}

void MessageBox::onClick(const UIClickEvent& click) {
    if (closed_ || !isNamed(click.component, kMessageBoxOkButton)) return;
    if (closeCallback) closeCallback();
    close();
}

void pushMessageBox(UIEngine& engine, const std::string& text) {
    engine.pushView(std::make_unique<MessageBox>(engine, text));
}

// --- confirmation ---------------------------------------------------------------

ConfirmationBox::ConfirmationBox(UIEngine& engine, const std::string& text, std::function<void(bool)> onAnswer)
    : MessageBox(engine, kLayout, text), answerCallback(std::move(onAnswer)) {}

void ConfirmationBox::answer(bool yes) {
    // One answer per box, even when two keys arrive in one frame.
    if (!close()) return;
    if (answerCallback) answerCallback(yes);
}

void ConfirmationBox::onKeyDown(const KeyboardResult& key) {
    if (key.repeat) return;
    if (key.character == 'y') {
        answer(true);
        return;
    }
    switch (key.keyCode) {
        case SDLK_RETURN:
        case SDLK_ESCAPE:
        case SDLK_SPACE:
        case SDLK_KP_ENTER:
            answer(false);
            return;
        default:
            break;
    }
    if (key.character == 'n') answer(false);
}

void ConfirmationBox::onClick(const UIClickEvent& click) {
    if (isNamed(click.component, kMessageBoxOkButton))
        answer(true);
    else if (isNamed(click.component, kMessageBoxNoButton))
        answer(false);
}

// --- multiple choice ------------------------------------------------------------

MultiChoiceQuestionBox::MultiChoiceQuestionBox(UIEngine& engine, std::vector<char> keys,
                                               const std::vector<std::string>& labels, const std::string& text,
                                               std::function<void(int)> onAnswer)
    : MessageBox(engine, kLayout, text), answerCallback(std::move(onAnswer)), hotkeys(std::move(keys)) {
    (void)labels;
}

void MultiChoiceQuestionBox::answer(int index) {
    if (!close()) return;
    if (answerCallback) answerCallback(index);
}

void MultiChoiceQuestionBox::onKeyDown(const KeyboardResult& key) {
    if (key.repeat) return;
    if (key.keyCode == SDLK_ESCAPE) {
        answer(-1);
        return;
    }
    if (key.character == 0) return;
    const auto it = std::find(hotkeys.begin(), hotkeys.end(), key.character);
    if (it != hotkeys.end()) answer(int(it - hotkeys.begin()));
}

void MultiChoiceQuestionBox::onClick(const UIClickEvent& click) {
    if (!click.component) return;
    const std::uint32_t id = crc32OfString(click.component->name);
    for (std::size_t i = 0; i < hotkeys.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Button%u", unsigned(i));
        if (crc32OfString(name) == id) {
            answer(int(i));
            return;
        }
    }
}

}  // namespace drav
