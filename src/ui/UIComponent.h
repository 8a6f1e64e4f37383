#pragma once
// The base of every widget: one rectangle of a screen with its visibility, focus and
// press state, the keys every widget reads from a view file, and the default mouse
// behaviour (press with focus, click, the start of a drag).
//
// Components are owned through shared pointers by their container; each knows the
// view it belongs to and reports to it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/Geometry.h"
#include "ui/UITypes.h"

namespace drav {

class UICanvas;
class UIContainer;
class UIView;
namespace lua {
class ScriptEnvironment;
}

class UIComponent : public std::enable_shared_from_this<UIComponent> {
public:
    using Callback = std::function<void(UIComponent*)>;

    explicit UIComponent(UIView& view);
    UIComponent(const UIComponent&) = delete;
    UIComponent& operator=(const UIComponent&) = delete;
    virtual ~UIComponent();

    // --- operations widgets override ------------------------------------------
    // Reads the base keys: "Pos", "Size", "Name", "Focusable", "Visible", "ShowMode".
    virtual void loadFromJson(const nlohmann::json& element);
    virtual void setSize(std::int32_t w, std::int32_t h);
    virtual void setSizeVec(IntVector2 size);
    // Draws at origin + position; origin is the parent's content origin in window pixels.
    virtual void draw(UICanvas& target, IntVector2 origin);
    virtual void update(float dt);
    virtual void lateUpdate(float dt);
    virtual void onFocusGained();
    virtual void onFocusLost();
    // Points are in local coordinates: (0, 0) is the top-left corner.
    virtual void onMouseEnter(std::int32_t x, std::int32_t y);
    virtual void onMouseLeave();
    virtual void onMouseMove(std::int32_t x, std::int32_t y);
    virtual void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button);
    virtual void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button);
    virtual void onKeyDown(const KeyboardResult& key);
    virtual void onKeyUp(const KeyboardResult& key);
    virtual void onTextInput(const std::string& text);
    virtual void onMouseWheel(std::int32_t x, std::int32_t y, IntVector2 delta);
    // Called on every component of a view when another view is pushed over it.
    virtual void resetInputState(std::int32_t reason);
    virtual void onDrop(UIComponent* dragged);
    // The mouse position in window coordinates while something is dragged over.
    virtual void onDragOver(IntVector2 mouse);
    // A point of the parent's content coordinates in local coordinates.
    virtual void toLocal(IntVector2& out, IntVector2 point) const;

    // --- geometry ------------------------------------------------------------
    IntVector2 position() const { return {x, y}; }
    void setPosition(IntVector2 p) {
        x = p.x;
        y = p.y;
    }
    IntVector2 size() const { return {width, height}; }
    bool containsLocal(std::int32_t px, std::int32_t py) const {
        return px >= 0 && py >= 0 && px < width && py < height;
    }
    // The position plus those of all ancestors (scroll offsets not applied).
    IntVector2 getAbsolutePosition() const;
    // A window point in local coordinates, scroll offsets included.
    void windowToLocal(IntVector2& out, IntVector2 windowPoint) const;

    // --- properties, callbacks -----------------------------------------------
    void setProperty(const std::string& key, const std::string& value);
    std::string getProperty(const std::string& key) const;
    // Calls the function registered under the event number, if any.
    void raise(std::int32_t eventNumber);

    // --- values of view files ------------------------------------------------
    // A JSON number (a fraction is cut off) or a Lua expression text evaluated in
    // the view's script, rounded to the nearest integer.
    std::int32_t parseNumber(const nlohmann::json& value) const;
    // A colour text: "0x..." hexadecimal, or a Lua expression giving one (anything
    // else gives opaque white).
    Color32 parseColor(const nlohmann::json& value) const;

    UIView& view() const { return *view_; }
    // True when this component has its view's focus.
    bool hasFocus() const;

    UIContainer* parent = nullptr;
    std::int32_t tag = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool visible = true;
    bool pressed = false;
    std::string name;
    bool focusable = false;
    bool enabled = true;
    bool draggable = false;
    bool dragging = false;
    IntVector2 pressPoint;
    std::unique_ptr<std::map<std::string, std::string>> properties;
    std::map<std::int32_t, Callback> callbacks;

protected:
    // The mouse's window position now.
    IntVector2 mouseWindowPosition() const;

private:
    UIView* view_;
};

// Lua expressions of view files, evaluated in a script environment: the text is
// run as "return <text>" with the environment's table as its globals, so that it
// sees the script's own names first and then the host's globals (SW, SH, PW, PH).
// Failures throw drav::lua::Error; a result of the wrong type throws std::runtime_error.
float evaluateUIExpression(lua::ScriptEnvironment& environment, const std::string& expression);
std::int32_t evaluateUIIntExpression(lua::ScriptEnvironment& environment, const std::string& expression);
std::string evaluateUIStringExpression(lua::ScriptEnvironment& environment, const std::string& expression);

}  // namespace drav
