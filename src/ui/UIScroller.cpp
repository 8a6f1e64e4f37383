/*
 * Scrolls a container's content and shows that position on a bar. UIScroller keeps a float
 * scrollOffset and a per-frame velocity. Wheel, key and pan input change them, update adds the
 * velocity and decays it, and clampScroll keeps the offset inside the content after every change.
 * Drawing and hit testing use the truncated offset, so children are drawn shifted by it and get
 * pointer coordinates in content space. UIScrollBar holds a weak link to one scroller, recomputes
 * its thumb from that scroller's offset on each update, and writes the offset back through
 * scrollTo while the thumb is dragged.
 */
#include "ui/UIScroller.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIView.h"

namespace drav {

using nlohmann::json;

namespace {

// Pops the clip when the draw ends, also when a child's draw throws.
class ClipScope {
public:
    ClipScope(UICanvas& canvas, const Rect& rect) : canvas_(canvas) { canvas_.pushClip(rect); }
    ~ClipScope() { canvas_.popClip(); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    UICanvas& canvas_;
};

// Squares are taken in 64 bits so they cannot overflow. A move of (6, 8) gives exactly 100 and is
// not yet a pan; a move of (6, 9) gives 117 and is.
bool fartherThanTenPixels(IntVector2 a, IntVector2 b) {
    const std::int64_t dx = std::int64_t(a.x) - b.x;
    const std::int64_t dy = std::int64_t(a.y) - b.y;
    return dx * dx + dy * dy > 100;
}

}  // namespace

UIScroller::UIScroller(UIView& view) : UIContainer(view) {}

void UIScroller::loadFromJson(const json& element) {
    UIContainer::loadFromJson(element);
    keyboardScrolling = element.value("EnableKeyboardScrolling", false);
    mouseScrolling = element.value("EnableMouseScrolling", true);
    // When KeyboardScrollStep is present, both X and Y must be there, since at throws on a missing
    // key; when it is absent the step keeps its current value.
    if (auto it = element.find("KeyboardScrollStep"); it != element.end()) {
        keyboardScrollStep = {it->at("X").get<std::int32_t>(), it->at("Y").get<std::int32_t>()};
    }
}

IntVector2 UIScroller::scrollPixels() const {
    // Truncation, not rounding, so draw, press, release, wheel and toLocal all shift by the same
    // whole pixels.
    return {truncToInt32(scrollOffset.x), truncToInt32(scrollOffset.y)};
}

void UIScroller::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    // Each scroller clips to its own rectangle within any clip around it, so a
    // scroller inside another stays inside both.
    ClipScope clip(target, Rect(origin.x + x, origin.y + y, width, height));
    const IntVector2 s = scrollPixels();
    // Content is drawn from the scroller's position minus the offset, so at offset 30 the first
    // content row sits 30 pixels above the top edge and is clipped.
    drawChildren(target, origin + position() - s, true, s.y);
}

void UIScroller::update(float dt) {
    UIContainer::update(dt);
    // While panning, the mouse moves the content directly; inertia resumes only after release.
    if (panning) return;
    scrollOffset = scrollOffset + velocity;
    // The factor is 0.01^(3·dt): for dt = 1/3 s it is 0.01, and at 60 frames per second each frame
    // keeps about 0.79 of the velocity.
    velocity = velocity * std::pow(0.01f, 3.0f * dt);
    // Clamping stops the glide at either end of the content, but the velocity itself is left to
    // decay.
    clampScroll();
}

void UIScroller::onKeyDown(const KeyboardResult& key) {
    if (!keyboardScrolling || !hasFocus()) return;
    if (key.keyCode == SDLK_DOWN || key.keyCode == SDLK_KP_2) {
        // A key step cancels any glide, so the offset moves by exactly one step.
        velocity = {};
        scrollOffset.y += static_cast<float>(keyboardScrollStep.y);
        clampScroll();
    } else if (key.keyCode == SDLK_UP || key.keyCode == SDLK_KP_8) {
        velocity = {};
        scrollOffset.y -= static_cast<float>(keyboardScrollStep.y);
        clampScroll();
    }
}

void UIScroller::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    if (!visible) return;
    UIComponent::onMousePress(px, py, button);
    // Only presses inside the rectangle reach the children and arm a pan.
    if (!containsLocal(px, py)) return;
    const IntVector2 s = scrollPixels();
    pressChildren(px + s.x, py + s.y, button);
    // The anchor is in window coordinates, matching what onMouseMove compares it with.
    panAnchor = mouseWindowPosition();
    panPressed = true;
    velocity = {};
}

void UIScroller::onMouseMove(std::int32_t px, std::int32_t py) {
    UIComponent::onMouseMove(px, py);
    const IntVector2 m = mouseWindowPosition();
    // A press turns into a pan only beyond ten pixels, so a small jitter during a click on a child
    // does not scroll. Once started, the pan lasts until release.
    if (panPressed && mouseScrolling && fartherThanTenPixels(m, panAnchor)) panning = true;
    if (!panning) return;
    // The content moves against the mouse: dragging down 5 pixels lowers the offset by 5.
    const IntVector2 step = panAnchor - m;
    scrollOffset = scrollOffset + vec2(float(step.x), float(step.y));
    clampScroll();
    // The latest step is kept as the fling velocity handed over on release.
    lastPanDelta = {float(step.x), float(step.y)};
    panAnchor = m;
}

void UIScroller::onMouseRelease(std::int32_t px, std::int32_t py, std::int32_t button) {
    if (visible) {
        // The scroller's own click is tested in its own coordinates; its children
        // get the point in content coordinates.
        UIComponent::onMouseRelease(px, py, button);
        const IntVector2 s = scrollPixels();
        releaseChildren(px + s.x, py + s.y, button);
    }
    // The pan state is cleared even for a hidden scroller, so a release always ends a pan.
    panPressed = false;
    if (panning) {
        panning = false;
        velocity = velocity + lastPanDelta;  // the content keeps moving and slows down
    }
}

void UIScroller::onMouseWheel(std::int32_t px, std::int32_t py, IntVector2 delta) {
    const IntVector2 s = scrollPixels();
    UIContainer::onMouseWheel(px + s.x, py + s.y, delta);
    // The scroller takes the wheel itself only inside its rectangle and only when no press or pan
    // is in progress.
    if (containsLocal(px, py) && !panning && !panPressed) {
        // The velocity is set, not added: delta.y = 1 gives -1.05 pixels per frame, which moves
        // the view up and then decays in update.
        velocity = {-float(delta.x) * 1.05f, -float(delta.y) * 1.05f};
    }
}

void UIScroller::toLocal(IntVector2& out, IntVector2 point) const { out = point + scrollPixels() - position(); }

void UIScroller::scrollTo(std::int32_t sx, std::int32_t sy) { scrollToVec(float(sx), float(sy)); }

void UIScroller::scrollToVec(float sx, float sy) {
    scrollOffset = {sx, sy};
    velocity = {};
    clampScroll();
}

void UIScroller::clampScroll() {
    // The largest offset is the content size minus the visible size, floored at 0. Content 500
    // high in a 200-high scroller allows 0 to 300.
    const float maxX = float(std::max<std::int64_t>(0, std::int64_t(contentSize.x) - width));
    const float maxY = float(std::max<std::int64_t>(0, std::int64_t(contentSize.y) - height));
    // NaN (from a broken velocity) becomes 0 as well.
    scrollOffset.x = std::isnan(scrollOffset.x) ? 0.0f : std::clamp(scrollOffset.x, 0.0f, maxX);
    scrollOffset.y = std::isnan(scrollOffset.y) ? 0.0f : std::clamp(scrollOffset.y, 0.0f, maxY);
}

// --- UIScrollBar -------------------------------------------------------------------

UIScrollBar::UIScrollBar(UIView& view) : UIComponent(view) {}

void UIScrollBar::loadFromJson(const json& element) {
    UIComponent::loadFromJson(element);
    if (auto it = element.find("AttachTo"); it != element.end()) {
        // A missing name, or a component that is not a scroller, leaves the bar unattached.
        UIComponent* found = view().findComponent(it->get<std::string>());
        if (dynamic_cast<UIScroller*>(found)) {
            attached_ = std::dynamic_pointer_cast<UIScroller>(view().findShared(found));
        }
    }
    if (auto it = element.find("BackgroundColor"); it != element.end()) backgroundColor = parseColor(*it);
    if (auto it = element.find("BarColor"); it != element.end()) barColor = parseColor(*it);
}

void UIScrollBar::update(float) {
    UIScroller* s = attached();
    if (!s) return;
    const std::int64_t range = std::int64_t(s->contentSize.y) - s->height;
    // When nothing can scroll, a zero length hides the thumb in draw.
    if (range <= 0) {
        barLength = 0;
        return;
    }
    // The thumb is the track scaled by the visible fraction. A 100-pixel bar on a 200-high
    // scroller with 500 of content gives 40.
    barLength = roundToInt32(double(height) * s->height / s->contentSize.y);
    const double t = std::clamp(double(s->scrollOffset.y) / double(range), 0.0, 1.0);
    // Offset 150 of a range of 300 gives t = 0.5, so the thumb sits at 0.5 × (100 − 40) = 30.
    barPosition = roundToInt32(t * (height - barLength));
}

void UIScrollBar::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    target.fillRect(Rect(origin.x + x, origin.y + y, width, height), backgroundColor);
    if (attached() && barLength != 0) {
        target.fillRect(Rect(origin.x + x, origin.y + y + barPosition, width, barLength), barColor);
    }
}

void UIScrollBar::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    UIScroller* s = attached();
    if (!visible || !s) return;
    UIComponent::onMousePress(px, py, button);
    if (!containsLocal(px, py)) return;
    pressPointLocal = {px, py};
    // The press point and offset are kept so that each move is measured from the press, not
    // accumulated.
    pressScroll = s->scrollOffset;
    draggingBar = true;
}

void UIScrollBar::onMouseMove(std::int32_t, std::int32_t py) {
    // The bar is dragged by hand; it never starts a component drag.
    UIScroller* s = attached();
    if (!draggingBar || !s) return;
    const std::int32_t freeLength = height - barLength;
    if (freeLength <= 0) return;  // a bar filling its track cannot move
    const double range = std::max<double>(0.0, double(s->contentSize.y) - s->height);
    // Pointer travel is scaled from the free track to the scroll range. With 60 free pixels and a
    // range of 300, moving 12 pixels adds 60; scrollTo then clamps the result.
    const double sy = pressScroll.y + double(py - pressPointLocal.y) / freeLength * range;
    s->scrollTo(truncToInt32(pressScroll.x), truncToInt32(sy));
}

void UIScrollBar::onMouseRelease(std::int32_t, std::int32_t, std::int32_t) { draggingBar = false; }

}  // namespace drav
