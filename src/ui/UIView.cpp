/*
 * Implements the base view: building its component tree from a JSON view file, passing the
 * engine's input down that tree, focus and Tab order, mouse hover tracking, and drag and drop.
 * loadFromJson is expected before the input and drawing calls, which do nothing while there is no
 * root. The build order matters: the root container sized to the window comes first, then the
 * view's script, which may overwrite the theme copied in the constructor before any widget reads
 * it, then the components, and last the focus on the first Tab entry. Focus and the dragged
 * component are held through UIComponentRef, so a destroyed component reads as null rather than
 * dangling.
 */
#include "ui/UIView.h"

#include <cstdio>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "script/ScriptEnvironment.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"

namespace drav {

using nlohmann::json;

// --- UIComponentRef ------------------------------------------------------------------

UIComponentRef::UIComponentRef(UIComponent* component) : raw_(component) {
    if (component) {
        // weak_from_this gives an empty weak pointer when no shared_ptr owns the component;
        // shared_ records whether expiry can be detected at all.
        weak_ = component->weak_from_this();
        shared_ = !weak_.expired();
    }
}

UIComponent* UIComponentRef::get() const {
    if (!raw_) return nullptr;
    // Only shared-owned components can turn null; a component not owned by a shared_ptr is
    // returned by its address for as long as the ref holds it.
    if (shared_ && weak_.expired()) return nullptr;
    return raw_;
}

// --- tree walks ------------------------------------------------------------------

void forEachComponent(UIComponent& component, const std::function<void(UIComponent&)>& fn) {
    fn(component);
    if (auto* container = dynamic_cast<UIContainer*>(&component)) {
        // Iterates a copy so that fn may add or remove children of this container without
        // invalidating the loop.
        const auto children = container->children;
        for (const auto& child : children) forEachComponent(*child, fn);
    }
}

namespace {

// Pre-order list of owning pointers, used where a component must be kept alive or matched by
// address (findShared, endDrag).
void collectShared(const std::shared_ptr<UIComponent>& component, std::vector<std::shared_ptr<UIComponent>>& out) {
    out.push_back(component);
    if (auto* container = dynamic_cast<UIContainer*>(component.get())) {
        for (const auto& child : container->children) collectShared(child, out);
    }
}

// One counter for the whole program: drag starts and drops are numbered in order.
std::int32_t gDragSerial = 0;

std::string readPackText(const std::string& path) {
    const std::shared_ptr<Datapack> pack = gamePack();
    // With no game pack the text is empty, which parseFile reports as a missing file.
    return pack ? pack->readText(path) : std::string();
}

json parseFile(const std::string& path) {
    const std::string text = readPackText(path);
    // A file of zero bytes is treated exactly like a missing one.
    if (text.empty()) throw std::runtime_error("the file " + path + " is missing or empty");
    try {
        return drav::parseJson(text);
    } catch (const json::exception& e) {
        // loadFromJson adds the view's own path in front of this message, so an include error
        // names both files.
        throw std::runtime_error("the file " + path + " is not valid JSON: " + e.what());
    }
}

// The elements of a "Components" value: an array's elements, an object's values in
// key order, any other value itself.
std::vector<const json*> elementsOf(const json& value) {
    std::vector<const json*> out;
    if (value.is_array() || value.is_object()) {
        for (const auto& element : value) out.push_back(&element);
    } else {
        // A lone string becomes one element, so "Components": "Other.json" is read as a single
        // include.
        out.push_back(&value);
    }
    return out;
}

}  // namespace

// --- UIView ------------------------------------------------------------------------

UIView::UIView(UIEngine& engine) : interaction(std::make_unique<UIViewState>()), engine_(&engine) {
    // A copy of the engine theme; buildFromJson may overwrite it from the view's script.
    interaction->theme = engine.theme();
}

UIView::~UIView() {
    // References are cleared first, then the tree is released while the interaction state and the
    // script still exist.
    interaction->dragged = nullptr;
    focused_ = nullptr;
    root.reset();
    interaction.reset();
    script.reset();
}

void UIView::draw(UICanvas& target) {
    if (!root) return;
    root->draw(target, {0, 0});
    // Drawn a second time after the whole tree, so the dragged component appears above everything
    // else.
    if (UIComponent* dragged = interaction->dragged.get()) dragged->draw(target, interaction->dragDrawOrigin);
}

bool UIView::isTransparent() { return false; }

bool UIView::update(float dt) {
    // The timer runs even while the view has no root; activate resets it.
    timer += dt;
    if (!root) return false;
    root->update(dt);
    if (UIComponent* dragged = interaction->dragged.get()) {
        const IntVector2 mouse = engine().mousePosition();
        // Keeps the grab offset: start position (100,50), start mouse (110,60) and mouse now
        // (130,70) place the component at (120,60).
        dragged->setPosition(mouse + interaction->dragStartPosition - interaction->dragStartMouse);
        dispatchDragOver(*root, mouse);
    }
    // False keeps the views below from updating.
    return false;
}

bool UIView::lateUpdate(float dt) {
    if (root) root->lateUpdate(dt);
    return false;
}

void UIView::onFocusChanged(UIComponent*) {}
void UIView::onValueChanged(UIComponent*) {}
void UIView::onItemActivated(const UIItemActivation&) {}
void UIView::onSelectionChanged(UIComponent*) {}
void UIView::onDragEvent(const UIDragEvent&) {}
void UIView::onClick(const UIClickEvent&) {}

void UIView::onKeyDown(const KeyboardResult& key) {
    if (key.keyCode == SDLK_TAB && !tabOrder.empty()) {
        const UIComponent* current = focused();
        // Stays 1 when the focused component is not in the Tab order, so Tab then goes to the
        // second entry; the first one already got the focus at load.
        std::size_t next = 1;
        for (std::size_t i = 0; i < tabOrder.size(); ++i) {
            // An entry whose name is not found stands for "nothing", which matches
            // when nothing is focused.
            if (findComponent(tabOrder[i]) == current) {
                next = i + 1;
                break;
            }
        }
        // Wraps around: with three entries and the third focused, next is 3 and becomes 0.
        if (next >= tabOrder.size()) next = 0;
        // An entry whose name matches no component clears the focus.
        setFocus(findComponent(tabOrder[next]));
    }
    // The root receives the key even when it was Tab.
    if (root) root->onKeyDown(key);
}

void UIView::onKeyUp(const KeyboardResult& key) {
    if (root) root->onKeyUp(key);
}

void UIView::onMouseMove(std::int32_t mx, std::int32_t my) {
    if (!root) return;
    interaction->previousHover.clear();
    // After the swap, previousHover holds the last move's set and currentHover starts empty, to be
    // refilled by visitHover.
    std::swap(interaction->previousHover, interaction->currentHover);
    // Holds the root alive while hover handlers run, even if one of them replaces the view's root.
    const std::shared_ptr<UIContainer> keepRoot = root;
    visitHover(*root, {mx, my});

    std::set<UIComponent*> inTree;
    if (root) forEachComponent(*root, [&](UIComponent& c) { inTree.insert(&c); });
    // Only components hovered last time and not this time get onMouseLeave.
    for (const auto& [raw, weak] : interaction->previousHover) {
        if (interaction->currentHover.count(raw)) continue;
        const std::shared_ptr<UIComponent> component = weak.lock();
        // Components that left the tree since the last move get no leave.
        if (component && inTree.count(component.get())) component->onMouseLeave();
    }
}

void UIView::visitHover(UIComponent& component, IntVector2 point) {
    // A disabled or hidden component hides its whole subtree from the mouse.
    if (!component.enabled || !component.visible) return;
    // Keeps the component alive during its own handlers; the lock is empty for components not
    // owned by a shared_ptr.
    const std::shared_ptr<UIComponent> keep = component.weak_from_this().lock();
    interaction->currentHover[&component] = component.weak_from_this();
    // Enter fires only on the first move that finds the component under the mouse; every move
    // fires onMouseMove.
    if (!interaction->previousHover.count(&component)) component.onMouseEnter(point.x, point.y);
    component.onMouseMove(point.x, point.y);
    if (auto* container = dynamic_cast<UIContainer*>(&component)) {
        const auto children = container->children;
        for (const auto& child : children) {
            // Child rectangles are in the container's local coordinates, like point; overlapping
            // children are all visited.
            const Rect r(child->x, child->y, child->width, child->height);
            if (!r.contains(point)) continue;
            IntVector2 local;
            child->toLocal(local, point);
            visitHover(*child, local);
        }
    }
}

void UIView::onMousePress(std::int32_t mx, std::int32_t my, std::int32_t button) {
    if (!root) return;
    const std::shared_ptr<UIContainer> keep = root;
    // The tree works in root-local coordinates, so the root's position is subtracted from the
    // window point.
    keep->onMousePress(mx - keep->x, my - keep->y, button);
}

void UIView::onMouseRelease(std::int32_t mx, std::int32_t my, std::int32_t button) {
    if (!root) return;
    const std::shared_ptr<UIContainer> keep = root;
    keep->onMouseRelease(mx - keep->x, my - keep->y, button);
}

void UIView::onTextInput(const std::string& text) {
    // Text goes only to the focused component, not down the tree.
    if (UIComponent* component = focused()) component->onTextInput(text);
}

void UIView::onMouseWheel(std::int32_t mx, std::int32_t my, IntVector2 delta) {
    if (!root) return;
    const std::shared_ptr<UIContainer> keep = root;
    keep->onMouseWheel(mx - keep->x, my - keep->y, delta);
}

void UIView::activate() { timer = 0.0f; }

void UIView::onClose() {}

// --- view files --------------------------------------------------------------------

void UIView::loadFromJson(const char* path) {
    // Set before the build so sourcePath() names the file while it is still loading; a null path
    // becomes empty.
    sourcePath_ = path ? path : "";
    try {
        buildFromJson(sourcePath_.c_str());
    } catch (const std::exception& e) {
        throw std::runtime_error(sourcePath_ + ": " + e.what());
    }
}

void UIView::buildFromJson(const char* path) {
    const IntVector2 window = engine().windowSize();
    // Any earlier tree is replaced by a new root sized to the window at load time.
    root = std::make_shared<UIContainer>(*this);
    root->x = 0;
    root->y = 0;
    root->setSize(window.x, window.y);

    const json document = parseFile(path);
    if (!document.is_object()) throw std::runtime_error("a view file must hold a JSON object");

    if (auto it = document.find("TabOrder"); it != document.end()) {
        // Each entry must be a string; any other value throws a JSON exception, which loadFromJson
        // turns into a path-prefixed runtime_error.
        for (const auto& entry : *it) tabOrder.push_back(entry.get<std::string>());
    }
    if (auto it = document.find("Name"); it != document.end()) name = it->get<std::string>();
    if (auto it = document.find("Script"); it != document.end()) {
        // The script is set up before the components so that their expressions and the theme they
        // read come from it.
        auto environment = std::make_unique<lua::ScriptEnvironment>(it->get<std::string>(), engine().luaState());
        script = std::move(environment);
        UIEngine::readTheme(*script, interaction->theme);
    }
    if (auto it = document.find("Components"); it != document.end()) {
        for (const json* element : elementsOf(*it)) createComponentFromJson(*root, *element);
    }
    if (!tabOrder.empty()) {
        // Done after every component exists; a first entry naming no component leaves the focus
        // unset.
        if (UIComponent* first = findComponent(tabOrder.front())) setFocus(first);
    }
}

void UIView::createComponentFromJson(UIContainer& container, const json& element) {
    char chunk[64];
    // Sets Lua globals PW and PH to the parent's size, e.g. "PW=640\nPH=480", before every
    // element, because nested elements change them to their own container's size.
    std::snprintf(chunk, sizeof chunk, "PW=%d\nPH=%d", int(container.width), int(container.height));
    engine().runLua(chunk);

    if (element.is_string()) {
        // An include: the file's elements go into this container as they are; they
        // do not build nested "Components" of their own.
        const std::string includePath = element.get<std::string>();
        const json included = parseFile(includePath);
        for (const json* inner : elementsOf(included)) {
            if (!inner->is_object()) {
                throw std::runtime_error("the included file " + includePath + " holds an element that is no object");
            }
            // A missing "Type" throws from at().
            const std::string type = inner->at("Type").get<std::string>();
            container.addChild(engine().createComponent(type.c_str(), *this, *inner));
        }
        return;
    }
    if (!element.is_object()) throw std::runtime_error("a component element must be an object or a file name");
    const std::string type = element.at("Type").get<std::string>();
    std::shared_ptr<UIComponent> component = engine().createComponent(type.c_str(), *this, element);
    container.addChild(component);
    // Nested "Components" are built only for containers; on any other component they are ignored.
    if (auto* inner = dynamic_cast<UIContainer*>(component.get())) {
        if (auto it = element.find("Components"); it != element.end()) {
            for (const json* child : elementsOf(*it)) createComponentFromJson(*inner, *child);
        }
    }
}

// --- the tree ------------------------------------------------------------------------

UIComponent* UIView::findComponent(const std::string& wanted) const {
    if (!root) return nullptr;
    // Children are pushed in reverse so they pop in order, giving the same pre-order as
    // forEachComponent.
    std::vector<UIComponent*> stack{root.get()};
    while (!stack.empty()) {
        UIComponent* c = stack.back();
        stack.pop_back();
        if (c->name == wanted) return c;
        if (auto* container = dynamic_cast<UIContainer*>(c)) {
            for (auto it = container->children.rbegin(); it != container->children.rend(); ++it) {
                stack.push_back(it->get());
            }
        }
    }
    return nullptr;
}

std::shared_ptr<UIComponent> UIView::findShared(const UIComponent* component) const {
    if (!root || !component) return nullptr;
    std::vector<std::shared_ptr<UIComponent>> all;
    // Walks the whole tree on every call to find the owner of this address.
    collectShared(root, all);
    for (auto& c : all) {
        if (c.get() == component) return c;
    }
    return nullptr;
}

std::vector<UIComponent*> UIView::getAllComponents() const {
    std::vector<UIComponent*> out;
    if (root) forEachComponent(*root, [&](UIComponent& c) { out.push_back(&c); });
    return out;
}

// --- focus -----------------------------------------------------------------------------

void UIView::setFocus(UIComponent* component) {
    UIComponent* old = focused();
    if (old == component) return;
    // Stored before the handlers run, so they already see the new focus; clearing the focus calls
    // no onFocusChanged.
    focused_ = component;
    if (old) old->onFocusLost();
    if (component) {
        component->onFocusGained();
        onFocusChanged(component);
    }
}

// --- drag and drop ---------------------------------------------------------------------

bool UIView::beginDrag(UIComponent* component) {
    // Also refuses a null component; the dragged ref being set means a drag is running.
    if (!component || interaction->dragged || engine().isBusy()) return false;
    interaction->dragged = component;
    interaction->dragStartMouse = engine().mousePosition();
    interaction->dragStartPosition = component->position();
    // The serial is taken after use, so every start and every drop gets its own number.
    onDragEvent({gDragSerial++, true, component, nullptr});
    return true;
}

void UIView::endDrag(UIComponent* component) {
    // Cleared first so update stops moving the component, even when the argument is null.
    interaction->dragged = nullptr;
    if (!component) return;
    // The component always returns to where the drag began; the drop only reports targets.
    component->setPosition(interaction->dragStartPosition);
    // The serial is used up even when the drop lands outside the window.
    const std::int32_t serial = gDragSerial++;
    const IntVector2 mouse = engine().mousePosition();
    const IntVector2 window = engine().windowSize();
    // A drop outside the window reaches no target.
    if (!Rect(0, 0, window.x, window.y).contains(mouse) || !root) return;
    std::vector<std::shared_ptr<UIComponent>> all;
    collectShared(root, all);
    // Every component whose absolute rectangle holds the mouse gets the drop and its own
    // onDragEvent with the same serial, in pre-order, from the root down.
    for (const auto& target : all) {
        const IntVector2 p = target->getAbsolutePosition();
        if (!Rect(p.x, p.y, target->width, target->height).contains(mouse)) continue;
        target->onDrop(component);
        onDragEvent({serial, false, component, target.get()});
    }
}

void UIView::dispatchDragOver(UIComponent& component, IntVector2 mouse) {
    // Called on the root at every update during a drag; descendants only when their rectangle,
    // made absolute from the container's position, holds the mouse, with no check of enabled or
    // visible.
    component.onDragOver(mouse);
    auto* container = dynamic_cast<UIContainer*>(&component);
    if (!container) return;
    const IntVector2 base = container->getAbsolutePosition();
    const auto children = container->children;
    for (const auto& child : children) {
        const Rect r(base.x + child->x, base.y + child->y, child->width, child->height);
        if (r.contains(mouse)) dispatchDragOver(*child, mouse);
    }
}

}  // namespace drav
