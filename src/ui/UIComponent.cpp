/*
 * Implements the base widget: reading the common view-file keys, coordinate conversion, string
 * properties, event callbacks and the default mouse handling. A press inside the rectangle takes
 * focus when focusable, records the mouse's window position and raises kEventPress; a move more
 * than 10 pixels from that point while still pressed asks the view to begin a drag; a release
 * inside after a press reports a click to the view, and a release after a drag ends the drag
 * first. Numbers and colours in view files may be literals or Lua expressions evaluated in the
 * view's script environment.
 */
#include "ui/UIComponent.h"

#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "ui/UIView.h"

namespace drav {

using nlohmann::json;

UIComponent::UIComponent(UIView& view) : view_(&view) {}

UIComponent::~UIComponent() = default;

void UIComponent::loadFromJson(const json& element) {
    if (auto it = element.find("Pos"); it != element.end()) {
        // Once "Pos" is present both coordinates are required; a missing one throws from at().
        const std::int32_t py = parseNumber(it->at("Y"));
        const std::int32_t px = parseNumber(it->at("X"));
        x = px;
        y = py;
    }
    if (auto it = element.find("Size"); it != element.end()) {
        const std::int32_t sy = parseNumber(it->at("Y"));
        const std::int32_t sx = parseNumber(it->at("X"));
        setSizeVec({sx, sy});
    }
    if (auto it = element.find("Name"); it != element.end()) name = it->get<std::string>();
    // A widget class may have made itself focusable; the file has the last word.
    focusable = element.value("Focusable", false);
    visible = element.value("Visible", true);
    // Read after "Visible", so "Mouse" hides the widget even when the file sets it visible.
    if (auto it = element.find("ShowMode"); it != element.end() && it->get<std::string>() == "Mouse") {
        visible = false;
    }
}

void UIComponent::setSize(std::int32_t w, std::int32_t h) {
    width = w;
    height = h;
}

void UIComponent::setSizeVec(IntVector2 s) {
    width = s.x;
    height = s.y;
}

// The base draws nothing and ignores these events; widgets override only what they need.
void UIComponent::draw(UICanvas&, IntVector2) {}
void UIComponent::update(float) {}
void UIComponent::lateUpdate(float) {}
void UIComponent::onFocusGained() {}
void UIComponent::onFocusLost() {}
void UIComponent::onMouseEnter(std::int32_t, std::int32_t) {}
void UIComponent::onMouseLeave() {}
void UIComponent::onKeyDown(const KeyboardResult&) {}
void UIComponent::onKeyUp(const KeyboardResult&) {}
void UIComponent::onTextInput(const std::string&) {}
void UIComponent::onMouseWheel(std::int32_t, std::int32_t, IntVector2) {}
void UIComponent::resetInputState(std::int32_t) {}
void UIComponent::onDrop(UIComponent*) {}
void UIComponent::onDragOver(IntVector2) {}

void UIComponent::onMouseMove(std::int32_t, std::int32_t) {
    // Only a pressed, draggable, visible and enabled component not yet dragging can start a drag.
    if (!pressed || !draggable || dragging || !visible || !enabled) return;
    const IntVector2 m = mouseWindowPosition();
    // The differences are 64-bit so squaring them cannot overflow; the test is on the squared
    // distance, so a move of (6, 8) is exactly 10 pixels and starts nothing, while (8, 7) gives
    // 113 and does.
    const std::int64_t dx = std::int64_t(m.x) - pressPoint.x;
    const std::int64_t dy = std::int64_t(m.y) - pressPoint.y;
    if (dx * dx + dy * dy <= 100) return;
    // dragging is set only when the view accepts the drag.
    if (view().beginDrag(this)) dragging = true;
}

void UIComponent::onMousePress(std::int32_t px, std::int32_t py, std::int32_t) {
    // Coordinates are local, so a press outside the rectangle or on a disabled widget is ignored
    // entirely.
    if (!containsLocal(px, py) || !enabled) return;
    if (focusable) view().setFocus(this);
    pressPoint = mouseWindowPosition();
    pressed = true;
    raise(kEventPress);
}

void UIComponent::onMouseRelease(std::int32_t px, std::int32_t py, std::int32_t) {
    // The drag ends wherever the release lands.
    if (dragging) {
        dragging = false;
        view().endDrag(this);
    }
    // A click needs the release inside after a press here; only then is pressed cleared.
    if (containsLocal(px, py) && pressed) {
        pressed = false;
        view().onClick({this, px, py});
    }
}

void UIComponent::toLocal(IntVector2& out, IntVector2 point) const { out = point - position(); }

IntVector2 UIComponent::getAbsolutePosition() const {
    IntVector2 p = position();
    // Adds the positions up the parent chain; unlike windowToLocal, no container's toLocal (a
    // scroll offset) is applied.
    for (const UIContainer* c = parent; c; c = c->parent) p = p + c->position();
    return p;
}

void UIComponent::windowToLocal(IntVector2& out, IntVector2 windowPoint) const {
    // Collects this component and its ancestors, then converts from the outermost down so each
    // one's toLocal applies in turn: window (100, 50) through a root at (10, 10) gives (90, 40),
    // then a child at (20, 5) gives (70, 35).
    std::vector<const UIComponent*> chain;
    for (const UIComponent* c = this; c; c = c->parent) chain.push_back(c);
    IntVector2 p = windowPoint;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        IntVector2 local;
        (*it)->toLocal(local, p);
        p = local;
    }
    out = p;
}

void UIComponent::setProperty(const std::string& key, const std::string& value) {
    // The map is made on the first set, so components without properties hold only a null pointer.
    if (!properties) properties = std::make_unique<std::map<std::string, std::string>>();
    (*properties)[key] = value;
}

std::string UIComponent::getProperty(const std::string& key) const {
    // A missing map and a missing key both give an empty string.
    if (!properties) return {};
    auto it = properties->find(key);
    return it == properties->end() ? std::string() : it->second;
}

void UIComponent::raise(std::int32_t eventNumber) {
    auto it = callbacks.find(eventNumber);
    // No entry, or an empty function, means the event does nothing.
    if (it == callbacks.end() || !it->second) return;
    // The function may rebuild the tree this component lives in: keep both the
    // function and the component alive until it returns.
    const Callback fn = it->second;
    // weak_from_this is empty for a component not owned by a shared_ptr; then nothing is kept
    // alive.
    const std::shared_ptr<UIComponent> keepAlive = weak_from_this().lock();
    fn(this);
}

namespace {

lua::ScriptEnvironment& scriptFor(const UIView& view, const std::string& expression) {
    lua::ScriptEnvironment* env = view.scriptEnvironment();
    if (!env) {
        throw std::runtime_error("the value \"" + expression +
                                 "\" is a Lua expression, but the view has no \"Script\" to evaluate it in");
    }
    return *env;
}

}  // namespace

std::int32_t UIComponent::parseNumber(const json& value) const {
    // Each JSON number kind goes through double and is truncated, so 3.9 gives 3; the text "3.9"
    // is a Lua expression and rounds to 4. Any other JSON type throws from get_ref.
    if (value.is_number_unsigned()) return truncToInt32(static_cast<double>(value.get<std::uint64_t>()));
    if (value.is_number_integer()) return truncToInt32(static_cast<double>(value.get<std::int64_t>()));
    if (value.is_number_float()) return truncToInt32(value.get<double>());
    const std::string& text = value.get_ref<const std::string&>();  // type error for anything else
    return roundToInt32(evaluateUIExpression(scriptFor(view(), text), text));
}

Color32 UIComponent::parseColor(const json& value) const {
    const std::string& text = value.get_ref<const std::string&>();
    // A literal starting with "0x" is parsed directly; anything else is evaluated as a Lua string
    // expression whose result must itself start with "0x".
    if (text.rfind("0x", 0) == 0) return hexColorFromString(text);
    const std::string result = evaluateUIStringExpression(scriptFor(view(), text), text);
    if (result.rfind("0x", 0) == 0) return hexColorFromString(result);
    return 0xFFFFFFFFu;
}

bool UIComponent::hasFocus() const { return view().focused() == this; }

// The engine's mouse position, in window coordinates.
IntVector2 UIComponent::mouseWindowPosition() const { return view().engine().mousePosition(); }

}  // namespace drav
