#pragma once
// The interface engine: the stack of screens, the program's one main loop, the
// translation of input events into calls on the top screen, drawing and frame pacing.
// It also owns the component registry through which view files create widgets, the
// Lua state that runs interface scripts and view expressions, and the theme read from
// "UI/EngineSetup.lua".
//
// Views close, open and replace one another only at the end of a frame: a screen
// adds one to pendingPops to close itself, queues a view with pushView, or sets the
// state's replacementView. While any of these is pending the engine is busy: input
// events are dropped and nothing is drawn.
#include <SDL.h>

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

class UIComponent;
class UIPlatform;
class UIView;
namespace lua {
class State;
class ScriptEnvironment;
using StatePtr = std::shared_ptr<State>;
}  // namespace lua

using UIComponentFactory = std::function<std::shared_ptr<UIComponent>(UIView&, const nlohmann::json&)>;

// The factory for a component type that is made on the view and then loaded from
// its element.
template <class T>
UIComponentFactory componentFactoryOf() {
    return [](UIView& view, const nlohmann::json& element) -> std::shared_ptr<UIComponent> {
        auto component = std::make_shared<T>(view);
        component->loadFromJson(element);
        return component;
    };
}

class UIEngine;
// Widgets defined above the engine (the game's own) are not known here; their code
// adds an installer once at start-up, and every engine made after that registers
// their types too. Adding the same installer again changes nothing.
using UIComponentTypeInstaller = void (*)(UIEngine&);
void addComponentTypeInstaller(UIComponentTypeInstaller installer);

// The engine the game's screens are pushed on while the game runs, installed by the
// shell (null before and after, and in tests that install none). Rules and screens
// that must open a screen on their own reach the engine through this.
UIEngine* mainUIEngine();
void setMainUIEngine(UIEngine* engine);

struct UIEngineState {
    lua::StatePtr luaState;
    std::map<std::string, UIComponentFactory> componentFactories;
    bool quitRequested = false;
    bool running = false;
    bool closeAllOnQuit = false;
    std::int32_t exitCode = 0;
    std::unique_ptr<UIView> replacementView;
    std::vector<std::unique_ptr<UIView>> pendingPushes;
    UITheme theme;

    // Keys held down, by key code: whether Ctrl and Shift were held when each went down.
    struct KeyState {
        bool pressed = false;
        bool ctrl = false;
        bool shift = false;
    };
    std::map<std::int32_t, KeyState> keyStates;

    // The screen that took the last mouse press. The second press of a double click
    // whose first press went to another screen (a chooser that loaded a game on the
    // first click, a box the first click closed) is no click on the new screen: it is
    // dropped, and so is its release (droppedButton, 0 when none).
    const UIView* lastPressView = nullptr;
    std::uint8_t droppedButton = 0;

    // Closing the window (see UIEngine::handleWindowClose). onWindowClose, when set,
    // takes a close by asking the player (true), or answers false when it cannot ask
    // now: the close then stays pending and is offered again every frame.
    std::function<bool()> onWindowClose;
    // Leaving at once (a second close, a termination signal). When empty the process
    // ends with status 0 on the spot: no destructor runs, so nothing is saved.
    std::function<void()> leaveNow;
    bool closePending = false;
    bool closeAsked = false;
    // Set when a close ended the program's loop: the shell ends the program instead
    // of showing the next screen. reset() leaves it set.
    bool programQuitRequested = false;
    // Run once after the next frame has been shown (see UIEngine::afterPresent).
    std::vector<std::function<void()>> afterPresent;
    // The top view last written to the screen log (ui/ScreenLog.h), and its name.
    const UIView* loggedTop = nullptr;
    std::string loggedTopName;
};

class UIEngine {
public:
    // The frame rate used when the settings ask for none (0 or less).
    static constexpr std::int32_t kFallbackFps = 60;
    // The largest update step a frame hands the screens (1/30 s).
    static constexpr float kMaxTimeStep = 1.0f / 30.0f;
    // Window pixels per mouse-wheel notch.
    static constexpr std::int32_t kWheelStep = 35;
    static constexpr const char* kSetupScript = "UI/EngineSetup.lua";

    // The game's engine on an SdlPlatform over the main window. Its content lookups
    // start unset: the game fills them (SdlPlatform::content, Content::from) once its
    // fonts and sprite index exist, before the first view is loaded.
    UIEngine();
    // An engine on the given platform (tests pass their own). Builds the state,
    // registers the components, prepares the Lua state with SW and SH, runs
    // "UI/EngineSetup.lua" and reads the theme; a Lua error there throws drav::lua::Error.
    explicit UIEngine(std::unique_ptr<UIPlatform> platform);
    UIEngine(const UIEngine&) = delete;
    UIEngine& operator=(const UIEngine&) = delete;
    // Deletes the views still on the stack, bottom first, without onClose.
    ~UIEngine();

    // The main loop; returns the exit code once the stack is empty or a quit was
    // requested. A frame rate of 0 or less paces at kFallbackFps.
    std::int32_t run(std::int32_t fps);
    // Puts the view on the stack: at the end of the frame while the loop runs (unless
    // immediate), else at once. Either way it receives activate when it gets there.
    void pushView(std::unique_ptr<UIView> view, bool immediate = false);
    // The first view from the bottom with exactly this name, or null.
    UIView* findView(const std::string& name) const;
    // True while a replacement, a pop or a push is pending.
    bool isBusy() const;
    // One frame's drawing: the top view and the transparent ones below it.
    void render();
    // Runs `done` once, right after the frame being drawn is on screen (timing marks
    // that must include the buffer swap).
    void afterPresent(std::function<void()> done);
    // One frame's input: every pending event to the top view.
    void handleEvents();
    // A new component of the registered type, loaded from the element. An unknown
    // type throws std::runtime_error naming it.
    std::shared_ptr<UIComponent> createComponent(const char* typeName, UIView& view, const nlohmann::json& element);
    // Adds (or replaces) a component type that view files can name in "Type".
    void registerComponentType(const std::string& typeName, UIComponentFactory factory);
    // Resets the engine for a new game: every view is deleted without onClose, and so
    // are the views still waiting to be pushed and a pending replacement; pendingPops
    // and time become 0, the quit request and the exit code are cleared.
    void reset();

    const lua::StatePtr& luaState() const;
    // Runs a Lua chunk in the interface state (errors throw drav::lua::Error).
    void runLua(const std::string& chunk);
    UIPlatform& platform() const { return *platform_; }
    IntVector2 windowSize() const;
    IntVector2 mousePosition() const;
    const UITheme& theme() const { return state->theme; }
    UIView* topView() const { return views.empty() ? nullptr : views.back().get(); }

    // A close of the window (the window manager's close button, or a request to
    // quit from the system). With no onWindowClose the program's loop ends: every
    // loop of this engine returns at once with programQuitRequested set. A second
    // close while the first is pending or its question unanswered leaves at once.
    void handleWindowClose();
    // The player has answered the question a close asked with "no": the next close
    // asks again instead of leaving at once.
    void windowCloseAnswered();
    // Asks every engine loop to leave at once at its next frame (see leaveNow in the
    // state). Safe to call from a signal handler.
    static void requestLeaveNow();
    static bool leaveNowRequested();

    // Reads the seven theme values from a script environment into a theme.
    static void readTheme(lua::ScriptEnvironment& environment, UITheme& theme);

    std::int32_t pendingPops = 0;
    std::int32_t fps = 0;
    float time = 0.0f;
    std::vector<std::unique_ptr<UIView>> views;
    std::unique_ptr<UIEngineState> state;

private:
    void registerComponentTypes();
    void initLua();
    // Offers a pending close to onWindowClose (or ends the loop when there is none).
    void offerWindowClose();
    // Leaves through state->leaveNow, or ends the process; the loop then ends.
    void leaveAtOnce();
    // Pushes at once: covers the top view (its components' input state is reset).
    void placeOnStack(std::unique_ptr<UIView> view);
    void resetTopInputState();
    void walk(bool late, float dt);
    void closeTop();
    // Writes the top view's name to the screen log when the top has changed.
    void logTopChange();
    void handleEvent(const SDL_Event& event, UIView* rememberedTop);
    KeyboardResult keyResult(std::int32_t keyCode, const UIEngineState::KeyState& entry, bool ctrl, bool shift,
                             bool repeat) const;
    bool ctrlHeld() const;
    bool shiftHeld() const;

    std::unique_ptr<UIPlatform> platform_;
};

}  // namespace drav
