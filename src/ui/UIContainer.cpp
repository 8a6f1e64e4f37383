/*
 * Implements containers, which own their children through shared pointers and pass drawing,
 * updates and input on to them with coordinates shifted by each child's position, and the panel
 * widget that fills and outlines its rectangle. Each forwarding loop walks a copy of the child
 * list, because a child's handler may add or remove children while it runs. A child's parent
 * pointer is set when it is added and cleared on removal or destruction of the container, but only
 * while it still points here.
 */
#include "ui/UIContainer.h"

#include <nlohmann/json.hpp>

#include "ui/UIPlatform.h"
#include "ui/UIView.h"

namespace drav {

using nlohmann::json;

UIContainer::~UIContainer() {
    // Children kept alive elsewhere must not point back at a container that is gone.
    for (auto& child : children) {
        if (child && child->parent == this) child->parent = nullptr;
    }
}

void UIContainer::clearChildren() {
    std::vector<std::shared_ptr<UIComponent>> old;
    // Swapping empties the list before any child is released, so the old children are dropped only
    // when this function returns.
    old.swap(children);
    for (auto& child : old) {
        // A child that another container has since taken keeps its new parent.
        if (child && child->parent == this) child->parent = nullptr;
    }
}

void UIContainer::addChild(std::shared_ptr<UIComponent> child) {
    if (!child) return;
    child->parent = this;
    children.push_back(std::move(child));
}

void UIContainer::drawChildren(UICanvas& target, IntVector2 contentOrigin, bool cullToScroll, std::int32_t scrollY) {
    UIComponent* dragged = view().draggedComponent();
    const auto list = children;  // a draw may change the tree
    for (const auto& child : list) {
        if (child->dragging || child.get() == dragged) {
            // The view draws it above everything, from our content origin.
            if (child.get() == dragged) view().interaction->dragDrawOrigin = contentOrigin;
            continue;
        }
        if (cullToScroll) {
            // Culling replaces the visibility check: a child is drawn when it overlaps the
            // scrolled band, e.g. with scrollY 100 and height 200 a child 30 high is drawn for y
            // from 70 to 300.
            if (child->y < scrollY - child->height || child->y > scrollY + height) continue;
        } else if (!child->visible) {
            continue;
        }
        child->draw(target, contentOrigin);
    }
}

void UIContainer::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    // No scroll offset here: children draw from this container's position.
    drawChildren(target, origin + position(), false, 0);
}

void UIContainer::update(float dt) {
    const auto list = children;
    for (const auto& child : list) child->update(dt);
}

void UIContainer::lateUpdate(float dt) {
    const auto list = children;
    for (const auto& child : list) child->lateUpdate(dt);
}

void UIContainer::pressChildren(std::int32_t px, std::int32_t py, std::int32_t button) {
    const auto list = children;
    for (const auto& child : list) {
        // A hidden widget cannot be clicked.
        if (!child->visible) continue;
        // Hidden children get no press; the point is shifted into each child's local coordinates.
        child->onMousePress(px - child->x, py - child->y, button);
    }
}

void UIContainer::releaseChildren(std::int32_t px, std::int32_t py, std::int32_t button) {
    const auto list = children;
    // Every child hears the release, hidden ones and those outside the point too, so each can
    // clear its own press or drag state.
    for (const auto& child : list) child->onMouseRelease(px - child->x, py - child->y, button);
}

void UIContainer::onMousePress(std::int32_t px, std::int32_t py, std::int32_t button) {
    // The container handles the press itself first (focus, kEventPress), then passes it to
    // children only when the point lies inside it.
    if (!visible || !enabled) return;
    UIComponent::onMousePress(px, py, button);
    if (containsLocal(px, py)) pressChildren(px, py, button);
}

void UIContainer::onMouseRelease(std::int32_t px, std::int32_t py, std::int32_t button) {
    if (!visible) return;
    // Unlike a press, a release is not held back by a disabled container.
    UIComponent::onMouseRelease(px, py, button);
    releaseChildren(px, py, button);
}

void UIContainer::onKeyDown(const KeyboardResult& key) {
    if (!visible) return;
    const auto list = children;
    // Keys reach every child whatever the focus; each child decides whether to act.
    for (const auto& child : list) child->onKeyDown(key);
}

void UIContainer::onKeyUp(const KeyboardResult& key) {
    if (!visible) return;
    const auto list = children;
    for (const auto& child : list) child->onKeyUp(key);
}

void UIContainer::onMouseWheel(std::int32_t px, std::int32_t py, IntVector2 delta) {
    if (!visible) return;
    const auto list = children;
    // The wheel goes to every child with the point in its local coordinates, inside it or not.
    for (const auto& child : list) child->onMouseWheel(px - child->x, py - child->y, delta);
}

// --- UIPanel -------------------------------------------------------------------

UIPanel::UIPanel(UIView& view) : UIComponent(view), borderColor(view.theme().componentBorderColor) {}

void UIPanel::loadFromJson(const json& element) {
    UIComponent::loadFromJson(element);
    // A colour is replaced only when its key is present; the border otherwise keeps the theme's
    // default set in the constructor.
    if (auto it = element.find("BorderColor"); it != element.end()) borderColor = parseColor(*it);
    if (auto it = element.find("BackgroundColor"); it != element.end()) backgroundColor = parseColor(*it);
}

void UIPanel::draw(UICanvas& target, IntVector2 origin) {
    if (!visible) return;
    const Rect r(origin.x + x, origin.y + y, width, height);
    // A colour whose top byte is zero is not drawn; the border is also skipped when it equals the
    // background, where it could not be seen.
    if ((backgroundColor >> 24) != 0) target.fillRect(r, backgroundColor);
    if ((borderColor >> 24) != 0 && borderColor != backgroundColor) target.drawRect(r, borderColor);
}

}  // namespace drav
