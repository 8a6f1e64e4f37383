#include "ui/UIEngine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/GameFlags.h"
#include "script/LuaState.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "ui/ScreenLog.h"
#include "ui/SdlPlatform.h"
#include "ui/UIComponent.h"
#include "ui/UIFrameStats.h"
#include "ui/UIPlatform.h"
#include "ui/UIView.h"

namespace drav {

namespace {
UIEngine* gMainEngine = nullptr;
// Written by signal handlers: a lock-free atomic is safe there.
std::atomic<bool> gLeaveNow{false};
static_assert(std::atomic<bool>::is_always_lock_free);
// A window close came with the events being handled now (main thread only: one
// engine handles events at a time).
bool gCloseInBatch = false;
}  // namespace

UIEngine* mainUIEngine() { return gMainEngine; }
void setMainUIEngine(UIEngine* engine) { gMainEngine = engine; }

UIEngine::UIEngine() : UIEngine(std::make_unique<SdlPlatform>()) {}

UIEngine::UIEngine(std::unique_ptr<UIPlatform> platform)
    : state(std::make_unique<UIEngineState>()), platform_(std::move(platform)) {
    if (!platform_) throw std::invalid_argument("UIEngine needs a platform");
    registerComponentTypes();
    initLua();
}

UIEngine::~UIEngine() {
    if (gMainEngine == this) gMainEngine = nullptr;
    state.reset();
    for (auto& view : views) view.reset();
    views.clear();
}

void UIEngine::initLua() {
    state->luaState = lua::newHost();
    const IntVector2 window = windowSize();
    runLua("SW=" + std::to_string(window.x));
    runLua("SH=" + std::to_string(window.y));
    lua::ScriptEnvironment setup(kSetupScript, state->luaState);
    try {
        readTheme(setup, state->theme);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(kSetupScript) + ": the theme cannot be read: " + e.what());
    }
}

void UIEngine::readTheme(lua::ScriptEnvironment& environment, UITheme& theme) {
    auto colour = [&](const char* expression) {
        return themeColorFromString(evaluateUIStringExpression(environment, expression));
    };
    theme.textColor = colour("theme.TEXT_COLOR");
    theme.componentBorderColor = colour("theme.COMPONENT_BORDER_COLOR");
    theme.selectionBarColor = colour("theme.SELECTION_BAR_COLOR");
    theme.dimTextColor = colour("theme.DIM_TEXT_COLOR");
    theme.defaultButtonHeight = evaluateUIIntExpression(environment, "theme.DEFAULT_BUTTON_HEIGHT");
    theme.defaultComponentSpacing = evaluateUIIntExpression(environment, "theme.DEFAULT_COMPONENT_SPACING");
    theme.defaultMargin = evaluateUIIntExpression(environment, "theme.DEFAULT_MARGIN");
}

const lua::StatePtr& UIEngine::luaState() const { return state->luaState; }

void UIEngine::runLua(const std::string& chunk) { state->luaState->run(chunk); }

IntVector2 UIEngine::windowSize() const { return platform_->windowSize(); }

IntVector2 UIEngine::mousePosition() const { return platform_->mousePosition(); }

// --- the stack -------------------------------------------------------------------------

void UIEngine::pushView(std::unique_ptr<UIView> view, bool immediate) {
    if (!view) return;
    if (state->running && !immediate) {
        state->pendingPushes.push_back(std::move(view));
        return;
    }
    placeOnStack(std::move(view));
}

void UIEngine::placeOnStack(std::unique_ptr<UIView> view) {
    if (!views.empty()) resetTopInputState();
    views.push_back(std::move(view));
    views.back()->activate();
}

void UIEngine::resetTopInputState() {
    UIView* top = topView();
    if (!top) return;
    for (UIComponent* component : top->getAllComponents()) component->resetInputState(0);
}

UIView* UIEngine::findView(const std::string& wanted) const {
    for (const auto& view : views) {
        if (view->name == wanted) return view.get();
    }
    return nullptr;
}

bool UIEngine::isBusy() const {
    return state->replacementView || pendingPops > 0 || !state->pendingPushes.empty();
}

void UIEngine::closeTop() {
    // Taken off the stack before it is deleted, so that nothing reaches a view that
    // is half gone.
    views.back()->onClose();
    std::unique_ptr<UIView> view = std::move(views.back());
    views.pop_back();
    view.reset();
}

void UIEngine::reset() {
    pendingPops = 0;
    time = 0.0f;
    state->quitRequested = false;
    state->exitCode = 0;
    // Screens still on their way belong to what is being left too: a game ended by a
    // script's error must not bring up, over the next screen, the item choice or
    // question the stopped script asked for, nor run its answer on the ended game.
    state->pendingPushes.clear();
    state->replacementView.reset();
    while (!views.empty()) {
        std::unique_ptr<UIView> view = std::move(views.back());
        views.pop_back();
    }
}

// --- the main loop ---------------------------------------------------------------------

void UIEngine::walk(bool late, float dt) {
    if (views.empty()) return;
    std::size_t i = views.size() - 1;
    for (;;) {
        UIView* view = views[i].get();
        const bool goOn = late ? view->lateUpdate(dt) : view->update(dt);
        if (!goOn || i == 0 || i >= views.size()) break;
        --i;
    }
}

std::int32_t UIEngine::run(std::int32_t requestedFps) {
    fps = requestedFps;
    // A frame rate of 0 or less would mean an endless (or undefined) sleep per frame.
    const std::int64_t framesPerSecond = requestedFps > 0 ? requestedFps : kFallbackFps;
    const std::int64_t frameMicroseconds = 1000000 / framesPerSecond;
    std::int64_t deadline = -1;
    FrameStats* stats = processFrameStats();
    OpeningClock openingClock;
    state->running = true;
    struct RunningFlag {
        bool& flag;
        ~RunningFlag() { flag = false; }
    } runningFlag{state->running};

    float dt = 0.0f;
    for (;;) {
        // 1. Views queued during the last frame reach the stack; they start with a
        //    time step of 0.
        if (!state->pendingPushes.empty()) {
            dt = 0.0f;
            while (!state->pendingPushes.empty()) {
                std::unique_ptr<UIView> view = std::move(state->pendingPushes.front());
                state->pendingPushes.erase(state->pendingPushes.begin());
                placeOnStack(std::move(view));
            }
        }
        // With no view and nothing on the way there is nothing to run: a loop
        // waiting here could never be ended.
        if (views.empty() && !state->replacementView && !state->quitRequested) {
            pendingPops = 0;
            return state->exitCode;
        }

        const std::int64_t frameStart = platform_->nowMicroseconds();
        if (gLeaveNow.exchange(false)) leaveAtOnce();
        // A close that could not be asked about last frame is offered again.
        if (state->closePending && !state->quitRequested) offerWindowClose();
        if (state->programQuitRequested) {
            pendingPops = 0;
            state->quitRequested = false;
            return state->exitCode;
        }
        if (!views.empty()) {
            walk(false, dt);
            time += dt;
        }
        handleEvents();
        walk(true, dt);

        // A frame with anything pending draws nothing.
        const bool draws =
            pendingPops == 0 && !state->replacementView && !state->quitRequested && state->pendingPushes.empty();
        if (draws) render();

        if (pendingPops > 0) {
            while (pendingPops > 0 && !views.empty()) {
                --pendingPops;
                closeTop();
            }
            pendingPops = 0;  // pops beyond the last view close nothing
            if (views.empty()) return state->exitCode;
        }
        if (state->replacementView) {
            std::unique_ptr<UIView> replacement = std::move(state->replacementView);
            if (!views.empty()) {
                views.back().reset();
                views.back() = std::move(replacement);
            } else {
                views.push_back(std::move(replacement));
            }
            views.back()->activate();
        }
        if (state->quitRequested) {
            pendingPops = 0;
            state->quitRequested = false;
            if (state->closeAllOnQuit) {
                while (!views.empty()) closeTop();
            }
            return state->exitCode;
        }

        logTopChange();
        const std::int64_t workEnd = platform_->nowMicroseconds();
        if (stats && topView()) {
            stats->record(topView()->name, workEnd - frameStart);
            const std::int64_t opening =
                openingClock.frame(topView(), isBusy(), draws && !views.empty(), workEnd - frameStart);
            if (opening >= 0) {
                std::fprintf(stderr, "Opened %s in %.2f ms\n", topView()->name.c_str(), double(opening) / 1000.0);
            }
        }
        // Pace the frame: sleep until its deadline. Deadlines follow one another a
        // frame apart, so a sleep that overran (as sleeps do) is taken out of the
        // next one instead of slowing the game down; a frame late by more than a
        // whole frame starts the count again rather than rushing to catch up.
        deadline = deadline < 0 ? frameStart + frameMicroseconds : deadline + frameMicroseconds;
        if (workEnd - deadline > frameMicroseconds) deadline = workEnd;
        if (workEnd < deadline) platform_->sleepMicroseconds(deadline - workEnd);
        const double elapsed = double(platform_->nowMicroseconds() - frameStart) / 1000000.0;
        dt = std::min(static_cast<float>(elapsed), kMaxTimeStep);
    }
}

void UIEngine::logTopChange() {
    if (!screenLogStream()) return;
    const UIView* top = topView();
    // Compared in place: this runs every frame while the log is on.
    if (top == state->loggedTop && (!top || top->name == state->loggedTopName)) return;
    state->loggedTop = top;
    state->loggedTopName = top ? top->name : std::string();
    screenLog("screen", !top ? "(none)" : top->name.empty() ? "(unnamed)" : std::string_view(top->name));
}

void UIEngine::render() {
    UICanvas& canvas = platform_->canvas();
    canvas.clear(0xFF000000u);
    if (views.empty()) return;
    std::size_t first = views.size() - 1;
    while (first > 0 && views[first]->isTransparent()) --first;
    for (std::size_t i = first; i < views.size(); ++i) views[i]->draw(canvas);
    platform_->present();
    std::vector<std::function<void()>> done;
    done.swap(state->afterPresent);
    for (auto& f : done)
        if (f) f();
}

void UIEngine::afterPresent(std::function<void()> done) { state->afterPresent.push_back(std::move(done)); }

// --- input -------------------------------------------------------------------------------

bool UIEngine::ctrlHeld() const {
    return platform_->isKeyHeld(SDL_SCANCODE_LCTRL) || platform_->isKeyHeld(SDL_SCANCODE_RCTRL);
}

bool UIEngine::shiftHeld() const {
    return platform_->isKeyHeld(SDL_SCANCODE_LSHIFT) || platform_->isKeyHeld(SDL_SCANCODE_RSHIFT);
}

KeyboardResult UIEngine::keyResult(std::int32_t keyCode, const UIEngineState::KeyState& entry, bool ctrl, bool shift,
                                   bool repeat) const {
    KeyboardResult r;
    r.character = characterForKey(keyCode, entry.shift);
    r.keyCode = keyCode;
    r.ctrl = ctrl;
    r.shift = shift;
    r.repeat = repeat;
    return r;
}

void UIEngine::handleEvents() {
    UIView* rememberedTop = topView();
    gCloseInBatch = false;
    SDL_Event event;
    while (platform_->pollEvent(event)) handleEvent(event, rememberedTop);
}

void UIEngine::handleEvent(const SDL_Event& event, UIView* rememberedTop) {
    // A close is never dropped, whatever the screens are doing.
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
        // An SDL that reports the last window's close as a quit too sends both
        // together: one close, not two.
        if (event.type == SDL_QUIT && gCloseInBatch) return;
        gCloseInBatch = event.type != SDL_QUIT;
        handleWindowClose();
        return;
    }
    if (pendingPops != 0) return;
    switch (event.type) {
        case SDL_KEYDOWN: {
            ++playerActionSerial;
            const std::int32_t key = event.key.keysym.sym;
            UIEngineState::KeyState& entry = state->keyStates[key];
            entry.pressed = true;
            // The event's own modifiers first: when several key events arrive in one
            // frame the keyboard state already shows how they ended (Ctrl+Q typed
            // quickly would read as a plain Q).
            entry.ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0 || ctrlHeld();
            entry.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0 || shiftHeld();
            const KeyboardResult r = keyResult(key, entry, entry.ctrl, entry.shift, event.key.repeat != 0);
            if (!isBusy() && rememberedTop) rememberedTop->onKeyDown(r);
            break;
        }
        case SDL_KEYUP: {
            const std::int32_t key = event.key.keysym.sym;
            const UIEngineState::KeyState entry = state->keyStates[key];
            // Shift let go before the key still counts: the key went down shifted.
            const KeyboardResult r =
                keyResult(key, entry, entry.ctrl || ctrlHeld(), entry.shift || shiftHeld(), event.key.repeat != 0);
            state->keyStates.erase(key);
            if (!isBusy() && rememberedTop) rememberedTop->onKeyUp(r);
            break;
        }
        case SDL_TEXTINPUT:
            if (!isBusy() && rememberedTop) {
                rememberedTop->onTextInput(std::string(event.text.text, strnlen(event.text.text, sizeof event.text.text)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (!isBusy() && topView()) topView()->onMouseMove(event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (isBusy() || !topView()) break;
            const std::int32_t button = event.button.button == SDL_BUTTON_LEFT    ? kMouseLeft
                                        : event.button.button == SDL_BUTTON_RIGHT ? kMouseRight
                                                                                  : kMouseOther;
            if (event.type == SDL_MOUSEBUTTONDOWN) {
                ++playerActionSerial;
                if (event.button.clicks >= 2 && topView() != state->lastPressView) {
                    state->droppedButton = event.button.button;
                    break;
                }
                state->lastPressView = topView();
                topView()->onMousePress(event.button.x, event.button.y, button);
            } else {
                if (state->droppedButton != 0 && state->droppedButton == event.button.button) {
                    state->droppedButton = 0;
                    break;
                }
                topView()->onMouseRelease(event.button.x, event.button.y, button);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (isBusy() || !topView()) break;
            const IntVector2 mouse = platform_->mousePosition();
            topView()->onMouseWheel(mouse.x, mouse.y, {kWheelStep * event.wheel.x, kWheelStep * event.wheel.y});
            break;
        }
        default:
            break;
    }
}

// --- closing ------------------------------------------------------------------------------

void UIEngine::handleWindowClose() {
    // The player insists (or the first close could not be asked about yet).
    if (state->closePending || state->closeAsked) {
        leaveAtOnce();
        return;
    }
    offerWindowClose();
}

void UIEngine::offerWindowClose() {
    state->closePending = false;
    if (state->onWindowClose) {
        if (state->onWindowClose())
            state->closeAsked = true;
        else
            state->closePending = true;
        return;
    }
    state->programQuitRequested = true;
    state->quitRequested = true;
}

void UIEngine::windowCloseAnswered() {
    state->closeAsked = false;
    state->closePending = false;
}

void UIEngine::leaveAtOnce() {
    if (state->leaveNow) {
        state->leaveNow();
    } else {
        printProcessFrameStats();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
    }
    state->programQuitRequested = true;
    state->quitRequested = true;
}

void UIEngine::requestLeaveNow() { gLeaveNow.store(true); }

bool UIEngine::leaveNowRequested() { return gLeaveNow.load(); }

// --- components -----------------------------------------------------------------------------

void UIEngine::registerComponentType(const std::string& typeName, UIComponentFactory factory) {
    state->componentFactories[typeName] = std::move(factory);
}

std::shared_ptr<UIComponent> UIEngine::createComponent(const char* typeName, UIView& view,
                                                       const nlohmann::json& element) {
    const std::string type = typeName ? typeName : "";
    auto it = state->componentFactories.find(type);
    if (it == state->componentFactories.end() || !it->second) {
        throw std::runtime_error("unknown component type \"" + type + "\"");
    }
    std::shared_ptr<UIComponent> component = it->second(view, element);
    if (!component) throw std::runtime_error("the component type \"" + type + "\" made no component");
    return component;
}

}  // namespace drav
