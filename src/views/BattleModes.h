#pragma once
// The input modes of the battle screen: the formation before the first turn, the
// command keys of the active fighter, target choice, the look-around cursor and the
// prompts in the message lines.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleScreenServices.h"
#include "battle/TargetingParams.h"
#include "core/Geometry.h"
#include "render/Sprite.h"
#include "views/BattleView.h"

namespace drav {

class Fighter;

// Texts of the battle screen's prompts and refusals (string table).
inline constexpr std::uint32_t kLookAroundText = 0x77210cc0u;
inline constexpr std::uint32_t kQuitGameQuestionText = 0xf9cf8f8u;
inline constexpr std::uint32_t kStandDownQuestionText = 0x298c18e9u;
inline constexpr std::uint32_t kGuardConfusedText = 0x15f5b796u;
inline constexpr std::uint32_t kGuardBlindText = 0x7878cd5bu;
inline constexpr std::uint32_t kGuardRangedText = 0x2a668819u;
inline constexpr std::uint32_t kAdjacentTargetText = 0x1f01557du;
inline constexpr std::uint32_t kComputerControlQuestionText = 0xf17def37u;
inline constexpr std::uint32_t kComputerControlKindText = 0xab6f5935u;
inline constexpr std::uint32_t kNoMissileWeaponText = 0xf662eb12u;
inline constexpr std::uint32_t kNoArrowsText = 0xe0e8df8bu;
inline constexpr std::uint32_t kNoBoltsText = 0x6f6c9114u;
inline constexpr std::uint32_t kNoDartsText = 0x164b9dfdu;
inline constexpr std::uint32_t kEnemyTooCloseToShootText = 0x886bd782u;
inline constexpr std::uint32_t kAimPromptText = 0xab72d8b2u;
inline constexpr std::uint32_t kAimPromptExtraText = 0xc0f8543bu;
inline constexpr std::uint32_t kNothingToThrowText = 0xf931af04u;
inline constexpr std::uint32_t kEnemyTooCloseToThrowText = 0x64b9d3b1u;
inline constexpr std::uint32_t kWhichHandThrowText = 0xca7a63fbu;
inline constexpr std::uint32_t kFleeQuestionText = 0xe87251eu;
inline constexpr std::uint32_t kNoSpellsInArenaText = 0x6013408eu;
inline constexpr std::uint32_t kNoSpellsText = 0xc38af190u;
// Character properties the commands write.
inline constexpr std::uint32_t kQuickCombatOffensiveProperty = 0x73322c8bu;
inline constexpr std::uint32_t kSpellPowerLevelProperty = 0xe0998dc0u;
inline constexpr std::uint32_t kLastSpellCastProperty = 0x5801d46du;

inline constexpr std::int32_t kKeypadEnter = 0x40000058;

// --- prompts --------------------------------------------------------------------

class ConfirmActionBattleUIMode : public BattleUIMode {
public:
    struct Impl {
        bool escapeMeansYes = false;
        std::string prompt;
        std::string extra;
        std::function<void(bool)> answer;
        std::function<bool(const KeyboardResult&)> keyCallback;
        bool keyForm = false;
    };

    // Yes/no: 'y' (or Escape when it means yes) answers true, 'n' (or Escape) false.
    ConfirmActionBattleUIMode(BattleUIView& screen, const std::string& prompt, bool escapeMeansYes,
                              std::function<void(bool)> answer);
    // Keys: the callback judges each key; true closes the prompt.
    ConfirmActionBattleUIMode(BattleUIView& screen, const std::string& prompt,
                              std::function<bool(const KeyboardResult&)> keyCallback);
    ConfirmActionBattleUIMode(BattleUIView& screen, const std::string& prompt, const std::string& extra,
                              std::function<bool(const KeyboardResult&)> keyCallback);

    void enter() override;
    void leave() override;
    void onKey(const KeyboardResult& key) override;

    BattleUIView* screen;
    std::unique_ptr<Impl> impl;
};

// --- look around ----------------------------------------------------------------

class LookAroundBattleUIMode : public BattleUIMode {
public:
    LookAroundBattleUIMode(Battle* battle, BattleUIView& screen, Fighter* viewer, IntVector2 cursor);

    void enter() override;
    void leave() override;
    void onKey(const KeyboardResult& key) override;
    void drawOverlay(UICanvas& target) override;
    void drawInfo(UICanvas& target) override;

    BattleUIView* screen;
    Fighter* viewer;
    IntVector2 cursor;
    IntVector2 savedCentre;
    std::string savedMessage;  // the message line as the mode found it
};

std::unique_ptr<BattleUIMode> makeLookAroundBattleUIMode(Battle* battle, BattleUIView& screen, Fighter* viewer,
                                                         IntVector2 cursor);

// --- formation ------------------------------------------------------------------

class SetCombatFormationBattleUIMode : public BattleUIMode {
public:
    SetCombatFormationBattleUIMode(Battle* battle, BattleUIView& screen);

    void enter() override;
    void leave() override;
    void onKey(const KeyboardResult& key) override;
    void onMouseButton(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void drawOverlay(UICanvas& target) override;
    float cellCost(const IntVector2& cell) override;
    void onCellChosen(const IntVector2& cell) override;

    // The battle begins: the command mode takes this mode's place.
    void finish();
    void nextFighter();
    void makeCurrent(Fighter& fighter);

    std::vector<std::int32_t> fighterIds;  // in placement order
    BattleUIView* screen;
    Rect square;  // the deployment square, in cells
};

// --- commands -------------------------------------------------------------------

class CombatUIMode : public BattleUIMode {
public:
    struct Impl {};
    CombatUIMode(Battle* battle, BattleUIView& screen);

    void enter() override {}
    void leave() override {}
    void onKey(const KeyboardResult& key) override;
    void update(float dt) override;
    void drawInfo(UICanvas& target) override;
    float cellCost(const IntVector2& cell) override;
    void onCellChosen(const IntVector2& cell) override;

    void confirmQuitGame();
    void confirmStandDown();
    void confirmComputerControl();
    void confirmFlee(Fighter& fighter);
    void throwItem(Fighter& fighter);
    void fireMissile(Fighter& fighter);
    void aimedAttack(Fighter& fighter);
    void openSpellChooser(Fighter& fighter);
    // The checks a shot passes first; false when one refused it (with its message).
    bool missileChecks(Fighter& fighter);

    std::unique_ptr<Impl> impl;
    BattleUIView* screen;
};

std::unique_ptr<BattleUIMode> makeCombatUIMode(Battle* battle, BattleUIView& screen);
// The shot of the fighter's missile weapon: a target choice (a second 'f' confirms)
// queued on the fighter, whose choice fires the weapon.
void queueMissileShot(Battle& battle, Fighter& fighter);

// --- targeting ------------------------------------------------------------------

struct TargetingModeParams {
    BattleUIView* screen = nullptr;
    Fighter* source = nullptr;
    TargetingParams params;
    TargetingCallback callback;
    IntVector2 startCell{-1, -1};  // x = -1: the source fighter's cell
};

class TargetingBattleUIViewMode : public BattleUIMode {
public:
    struct Impl {
        TargetingParams params;
        SpriteDef cursorSprite;  // texture index 0: none
        Fighter* source = nullptr;
        IntVector2 cursor;
        std::int32_t facing = 0;
        IntVector2 spriteOffset;
        BattleUIView* screen = nullptr;
        TargetingCallback callback;
    };

    explicit TargetingBattleUIViewMode(TargetingModeParams params);
    ~TargetingBattleUIViewMode() override;

    void enter() override;
    void leave() override;
    void onKey(const KeyboardResult& key) override;
    void drawOverlay(UICanvas& target) override;
    void drawInfo(UICanvas& target) override;

    void updatePrompt();
    // The cells a choice at the cursor covers, in the order the shape gives.
    std::vector<IntVector2> resultCells() const;

    std::unique_ptr<Impl> impl;

private:
    void finishWith(std::vector<IntVector2> cells);
};

// The name of the cursor sprite of a shape and its offset; empty for none.
const char* targetCursorSpriteName(TargetShape shape, IntVector2* offset);

}  // namespace drav
