#pragma once
// The screen of a tactical battle ("BattleUI"). It owns no rules: every frame it lets
// its top input mode advance the battle, draws the battle map, the current battle
// event and the mode's cursors, and hands keys and clicks to the top mode. Input is a
// stack of modes: the formation before the first turn, the command keys of the
// active fighter at the bottom afterwards, and target choices, prompts and the
// look-around cursor pushed over it. Only the top mode gets input, updates and draws.
#include <array>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "ui/UIView.h"

namespace drav {

class Battle;
class SpriteIndex;
class UILabel;
class UIContainer;

class BattleUIMode {
public:
    explicit BattleUIMode(Battle* battle) : battle(battle) {}
    virtual ~BattleUIMode() = default;
    BattleUIMode(const BattleUIMode&) = delete;
    BattleUIMode& operator=(const BattleUIMode&) = delete;

    // The mode became the top of the stack (pushed, uncovered or put in by a replacement).
    virtual void enter() = 0;
    // The mode stops being the top.
    virtual void leave() = 0;
    virtual void onKey(const KeyboardResult& key) = 0;
    // Window pixels; button 0 left, 1 middle (or other), 2 right.
    virtual void onMouseButton(std::int32_t x, std::int32_t y, std::int32_t button);
    virtual void update(float dt);
    // After the map, before the screen's widgets.
    virtual void drawOverlay(UICanvas& target);
    // After the widgets, on top of everything.
    virtual void drawInfo(UICanvas& target);
    virtual bool allowsMapDrag();
    virtual bool allowsClickToMove();
    // FLT_MAX: not walkable.
    virtual float cellCost(const IntVector2& cell);
    virtual void onCellChosen(const IntVector2& cell);

    Battle* battle;
};

class BattleUIView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/Battle.json";
    static constexpr const char* kViewName = "BattleUI";

    struct Impl {
        float lastFrameTime = 0.0f;
        bool dragActive = false;
        IntVector2 dragStartCentre;
        IntVector2 dragStartMouse;
        std::vector<std::unique_ptr<BattleUIMode>> modes;  // the last is the top
        bool hoveredValid = false;
        IntVector2 hoveredCell;
        UIContainer* formationComponents = nullptr;
        UILabel* mainMessageLabel = nullptr;
        UILabel* extraMessageLabel = nullptr;
        std::string shownBattleMessage;  // the battle's message last copied to the label
        bool endHandled = false;
        // The turn last written to the screen log: fighter id (-1: none), moves left, round.
        std::array<std::int64_t, 3> loggedTurn{-1, 0, 0};
    };

    // Loads the layout (a layout without the three named widgets throws
    // std::runtime_error naming the file), empties the message line and pushes the
    // formation mode. The caller pushes the screen on the engine.
    BattleUIView(UIEngine& engine, Battle* battle);
    ~BattleUIView() override;

    // The current top leaves (when there is one); the new mode is appended and enters.
    void pushMode(std::unique_ptr<BattleUIMode> mode);
    // The top leaves and is destroyed; the uncovered mode (if any) enters. A mode may
    // call this from its own onKey and must not touch its members afterwards.
    void popMode();
    // The top leaves, is destroyed and replaced in place by the new mode, which enters.
    void replaceTopMode(std::unique_ptr<BattleUIMode> mode);
    BattleUIMode* topMode() const;
    std::size_t modeCount() const;

    void draw(UICanvas& target) override;
    bool update(float dt) override;
    bool lateUpdate(float dt) override;
    void onKeyDown(const KeyboardResult& key) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onClose() override;

    UILabel& mainMessageLabel() const { return *impl->mainMessageLabel; }
    UILabel& extraMessageLabel() const { return *impl->extraMessageLabel; }
    UIContainer& formationComponents() const { return *impl->formationComponents; }

    // The window's close button during the battle: asks at once whether to quit the
    // game (the battle waits meanwhile), as Ctrl+Q does; a yes leaves the game, and
    // answered hears the answer. Returns false when the question cannot be asked now
    // (another screen or a prompt is up): the close then waits for its turn.
    bool askToLeave(std::function<void(bool)> answered);

    void dragScroll(IntVector2 mouse);
    void trackHoveredCell(IntVector2 mouse);
    void walkToHoveredCell();
    // Writes the fighter whose command the battle now waits for to the screen log.
    void logWaitingFighter();

    Battle* battle;
    std::unique_ptr<Impl> impl;
};

// Battle pictures come from the game's sprite index: the fighters' sheets and the
// numbered sprites of field effects. Installed once the index exists.
void installBattleDrawing(SpriteIndex& sprites);
void uninstallBattleDrawing();
// A battle that starts opens this screen on the main engine.
void installBattleScreenServices();
void uninstallBattleScreenServices();

// The open battle screen on the main engine, or null.
BattleUIView* findBattleScreen();

}  // namespace drav
