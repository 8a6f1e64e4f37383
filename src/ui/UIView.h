#pragma once
// The base of every screen and dialog. A view owns a tree of components rooted in one
// container that covers the window, builds it from a view file (JSON under
// "UI/Views/"), may run a Lua script whose environment serves the file's expressions
// and may override the theme, keeps the keyboard focus and the Tab order, tracks
// which components the mouse hovers, runs drag and drop, and forwards the input the
// engine hands it to the component tree.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Geometry.h"
#include "ui/UITypes.h"

namespace drav {

class UICanvas;
class UIComponent;
class UIContainer;
class UIEngine;
namespace lua {
class ScriptEnvironment;
}

// A component pointer that turns null when the component is destroyed (components
// are owned by shared pointers; one made otherwise is tracked by its address alone).
class UIComponentRef {
public:
    UIComponentRef() = default;
    UIComponentRef(UIComponent* component);  // NOLINT: implicit on purpose
    UIComponent* get() const;
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const UIComponent* other) const { return get() == other; }

private:
    UIComponent* raw_ = nullptr;
    std::weak_ptr<UIComponent> weak_;
    bool shared_ = false;
};

struct UIViewState {
    UITheme theme;
    UIComponentRef dragged;
    IntVector2 dragStartMouse;
    IntVector2 dragStartPosition;
    // Where the dragged component is drawn from: the content origin of the container
    // that holds it, noted while that container draws.
    IntVector2 dragDrawOrigin;
    // Components under the mouse at the last two mouse moves.
    std::map<UIComponent*, std::weak_ptr<UIComponent>> previousHover;
    std::map<UIComponent*, std::weak_ptr<UIComponent>> currentHover;
};

class UIView {
public:
    explicit UIView(UIEngine& engine);
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;
    virtual ~UIView();

    // --- operations screens override ------------------------------------------
    // The root, then (during a drag) the dragged component once more, above everything.
    virtual void draw(UICanvas& target);
    // True lets the engine draw the view below as well.
    virtual bool isTransparent();
    // Returns true to let the view below update too.
    virtual bool update(float dt);
    virtual bool lateUpdate(float dt);
    virtual void onFocusChanged(UIComponent* component);
    virtual void onValueChanged(UIComponent* component);
    virtual void onItemActivated(const UIItemActivation& activation);
    virtual void onSelectionChanged(UIComponent* component);
    virtual void onDragEvent(const UIDragEvent& event);
    virtual void onClick(const UIClickEvent& click);
    // Tab moves the focus along the Tab order; then the root gets the key.
    virtual void onKeyDown(const KeyboardResult& key);
    virtual void onKeyUp(const KeyboardResult& key);
    // Points are window coordinates.
    virtual void onMouseMove(std::int32_t x, std::int32_t y);
    virtual void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button);
    virtual void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button);
    virtual void onTextInput(const std::string& text);
    virtual void onMouseWheel(std::int32_t x, std::int32_t y, IntVector2 delta);
    // Called when the view reaches the top of the engine's stack.
    virtual void activate();
    // Called before the engine deletes the view when it is closed.
    virtual void onClose();

    // --- view files ------------------------------------------------------------
    // Builds the view from a view file in the data packs. Any failure (missing or
    // invalid file, unknown "Type", a value of the wrong type, a Lua error) throws
    // std::runtime_error whose message begins with the path.
    void loadFromJson(const char* path);
    // Builds one element of a "Components" value into the container.
    void createComponentFromJson(UIContainer& container, const nlohmann::json& element);

    // --- the tree ------------------------------------------------------------------
    // The first component in pre-order whose name is exactly this, or null.
    UIComponent* findComponent(const std::string& name) const;
    template <class T>
    T* findComponentAs(const std::string& name) const {
        return dynamic_cast<T*>(findComponent(name));
    }
    // Shared ownership of a component of the tree (null when it is not in it).
    std::shared_ptr<UIComponent> findShared(const UIComponent* component) const;
    // All components in pre-order, the root first.
    std::vector<UIComponent*> getAllComponents() const;

    // --- focus ---------------------------------------------------------------------
    // Moves the focus (null clears it): the old component's onFocusLost, the new
    // one's onFocusGained, then onFocusChanged. Nothing when it does not change.
    void setFocus(UIComponent* component);
    UIComponent* focused() const { return focused_.get(); }

    // --- drag and drop -------------------------------------------------------------
    // Starts dragging the component; refused while a drag runs or the engine is busy.
    bool beginDrag(UIComponent* component);
    // Ends the drag: the component goes back and every component under the mouse
    // receives the drop.
    void endDrag(UIComponent* component);
    UIComponent* draggedComponent() const { return interaction->dragged.get(); }

    const UITheme& theme() const { return interaction->theme; }
    UIEngine& engine() const { return *engine_; }
    lua::ScriptEnvironment* scriptEnvironment() const { return script.get(); }
    // The file being loaded, or the file the view was loaded from (for messages).
    const std::string& sourcePath() const { return sourcePath_; }

    float timer = 0.0f;
    std::vector<std::string> tabOrder;
    std::unique_ptr<lua::ScriptEnvironment> script;
    std::shared_ptr<UIContainer> root;
    std::string name;
    std::unique_ptr<UIViewState> interaction;

private:
    void buildFromJson(const char* path);
    void visitHover(UIComponent& component, IntVector2 point);
    void dispatchDragOver(UIComponent& component, IntVector2 mouse);

    UIComponentRef focused_;
    UIEngine* engine_;
    std::string sourcePath_;
};

// Runs fn on the component and every descendant, in pre-order.
void forEachComponent(UIComponent& component, const std::function<void(UIComponent&)>& fn);

}  // namespace drav
