#pragma once
// Modal boxes any screen pushes to tell the player something or ask a question. The
// screen below stays visible but gets neither input nor updates while a box is on
// top. Each box answers once, through its callback, and then closes itself (at the
// end of the frame, so a callback may push further screens).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/UIView.h"

namespace drav {

// A text; any key, or its OK button, closes it.
class MessageBox : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/MessageBox.json";

    MessageBox(UIEngine& engine, const std::string& text);
    MessageBox(UIEngine& engine, const std::string& text, std::function<void()> onClosed);

    bool isTransparent() override { return true; }
    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;

    std::function<void()> closeCallback;

protected:
    // Builds a box from another layout of the same shape ("MessageText",
    // "Background" and its buttons).
    MessageBox(UIEngine& engine, const char* layout, const std::string& text);
    // Closes the box once; later calls (a second key in the same frame) do nothing.
    // Returns false when it had closed already.
    bool close();

private:
    void layOut(const std::string& text);
    bool closed_ = false;
};

// A yes/no question. Only a lower-case 'y' (or the yes button) agrees; 'n', Enter,
// Space and Escape (or the no button) decline, so no key pressed by habit agrees.
class ConfirmationBox : public MessageBox {
public:
    static constexpr const char* kLayout = "UI/Views/MessageBoxYesNo.json";

    ConfirmationBox(UIEngine& engine, const std::string& text, std::function<void(bool)> onAnswer);

    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;

    std::function<void(bool)> answerCallback;

private:
    void answer(bool yes);
};

// A question with several answers, each chosen by its hotkey (or by a button named
// "Button<index>" when the layout has one); Escape answers -1. The question text
// names the answers: the labels are not shown.
class MultiChoiceQuestionBox : public MessageBox {
public:
    static constexpr const char* kLayout = "UI/Views/MessageBoxChoice.json";

    MultiChoiceQuestionBox(UIEngine& engine, std::vector<char> hotkeys, const std::vector<std::string>& labels,
                           const std::string& text, std::function<void(int)> onAnswer);

    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;

    std::function<void(int)> answerCallback;
    std::vector<char> hotkeys;

private:
    void answer(int index);
};

// Pushes a MessageBox with the text (queued while the engine's loop runs).
void pushMessageBox(UIEngine& engine, const std::string& text);

}  // namespace drav
