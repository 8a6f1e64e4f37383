#pragma once
// A container whose content can be larger than its rectangle: scrolled by keyboard,
// mouse wheel and mouse panning with inertia, drawn clipped to its rectangle; and the
// scroll bar that shows and drags one scroller's vertical position.
#include <memory>

#include "ui/UIContainer.h"

namespace drav {

class UIScroller : public UIContainer {
public:
    explicit UIScroller(UIView& view);

    // "EnableKeyboardScrolling", "EnableMouseScrolling", "KeyboardScrollStep".
    void loadFromJson(const nlohmann::json& element) override;
    void draw(UICanvas& target, IntVector2 origin) override;
    // Children first; then, unless the user is panning, the content glides on by
    // its velocity, which falls to 1 % per third of a second.
    void update(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;
    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, IntVector2 delta) override;
    void toLocal(IntVector2& out, IntVector2 point) const override;

    // Set the scroll offset, stop the inertia, clamp.
    void scrollTo(std::int32_t sx, std::int32_t sy);
    void scrollToVec(float sx, float sy);
    // Keeps the offset within [0, content - size] on each axis.
    void clampScroll();
    // The offset as drawing and hit testing use it (truncated).
    IntVector2 scrollPixels() const;

    IntVector2 contentSize;
    vec2 scrollOffset;
    vec2 lastPanDelta;
    vec2 velocity;  // pixels per frame
    bool panning = false;
    bool panPressed = false;
    bool mouseScrolling = true;
    bool keyboardScrolling = false;
    IntVector2 panAnchor;
    IntVector2 keyboardScrollStep;
};

class UIScrollBar : public UIComponent {
public:
    explicit UIScrollBar(UIView& view);

    // "AttachTo" (a scroller loaded earlier in the same view), "BackgroundColor",
    // "BarColor".
    void loadFromJson(const nlohmann::json& element) override;
    void draw(UICanvas& target, IntVector2 origin) override;
    void update(float dt) override;
    void onMouseMove(std::int32_t x, std::int32_t y) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;

    void attach(const std::shared_ptr<UIScroller>& scroller) { attached_ = scroller; }
    // The scroller shown, or null (also once it is gone).
    UIScroller* attached() const { return attached_.lock().get(); }

    Color32 backgroundColor = 0xFF3C0000u;
    Color32 barColor = 0xFFC80000u;
    std::int32_t barLength = 0;
    std::int32_t barPosition = 0;
    bool draggingBar = false;
    IntVector2 pressPointLocal;
    vec2 pressScroll;

private:
    std::weak_ptr<UIScroller> attached_;
};

}  // namespace drav
