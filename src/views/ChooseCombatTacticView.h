#pragma once
// The combat tactic chooser: the arrow keys move a character's tactic a step at a
// time between -10 (most defensive) and 10 (most aggressive), in effect at once;
// Enter keeps the new value, Esc puts the old one back. Quick combat fights with it.
#include <cstdint>

#include "ui/UIView.h"

namespace drav {

class Character;

// Texts of the tactic label, by the tactic (string table).
inline constexpr std::uint32_t kTacticVeryDefensiveText = 0xCF2620C5u;  // below -5
inline constexpr std::uint32_t kTacticDefensiveText = 0xB8211053u;      // -5 to -1
inline constexpr std::uint32_t kTacticBalancedText = 0x562F717Fu;       // 0
inline constexpr std::uint32_t kTacticAggressiveText = 0x212841E9u;     // 1 to 10

class ChooseCombatTacticView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ChooseCombatTactic.json";

    ChooseCombatTacticView(UIEngine& engine, Character* character);

    // The labels for the character's tactic now.
    void refresh();
    void onKeyDown(const KeyboardResult& key) override;

    // The text of the tactic label for a tactic.
    static std::uint32_t tacticText(std::int32_t tactic);

    Character* character = nullptr;
    std::int32_t originalTactic = 0;
};

}  // namespace drav
