/*
 * Shows and edits one character's combat tactic. Each arrow step sets the tactic on the character
 * at once, and refresh redraws the labels from the character. originalTactic is captured at
 * construction and is what Esc restores.
 */
#include "views/ChooseCombatTacticView.h"

#include <SDL2/SDL_keycode.h>

#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/widgets/UIMenuHeader.h"

namespace drav {

std::uint32_t ChooseCombatTacticView::tacticText(std::int32_t t) {
    // A tactic of -6 or below is very defensive, -5 to -1 defensive, 0 balanced, and any positive
    // value aggressive.
    if (t < -5) return kTacticVeryDefensiveText;
    if (t < 0) return kTacticDefensiveText;
    if (t == 0) return kTacticBalancedText;
    return kTacticAggressiveText;
}

ChooseCombatTacticView::ChooseCombatTacticView(UIEngine& engine, Character* c)
    : UIView(engine), character(c), originalTactic(c ? c->combatTactic : 0) {
    loadFromJson(kLayout);
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader"); header && character)
        header->setCharacter(*character);
    refresh();
}

void ChooseCombatTacticView::refresh() {
    const std::int32_t t = character ? character->combatTactic : 0;
    if (auto* label = findComponentAs<UILabel>("CombatTacticLabel")) label->setText(getStringTable().get(tacticText(t)));
    // The defensive bonus modifier equals the tactic, and the weapon skill modifier is minus three
    // times it. Tactic 4 shows "+4" and "-12".
    if (auto* label = findComponentAs<UILabel>("CombatTacticDBModifierLabel"))
        label->setText(formatText("%+d", {static_cast<long long>(t)}));
    if (auto* label = findComponentAs<UILabel>("CombatTacticWeaponSkillModifierLabel"))
        label->setText(formatText("%+d", {static_cast<long long>(-3 * t)}));
    // The warning appears for an aggressive tactic when the mean weapon skill is 100 or below.
    if (UIComponent* warning = findComponent("TooLowWeaponSkill"))
        warning->visible = character && t >= 1 && character->meanWeaponSkill() - 100 <= 0;
}

void ChooseCombatTacticView::onKeyDown(const KeyboardResult& key) {
    UIView::onKeyDown(key);
    const std::int32_t k = key.keyCode;
    if (k == SDLK_ESCAPE) {
        if (character) character->setCombatTactic(originalTactic);
        ++engine().pendingPops;
        return;
    }
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        // Auto-repeated Enter events are ignored, so only a fresh press closes the screen.
        if (!key.repeat) ++engine().pendingPops;
        return;
    }
    if (!character) return;
    const std::int32_t t = character->combatTactic;
    if (k == SDLK_RIGHT || k == SDLK_DOWN || k == SDLK_KP_6 || k == SDLK_KP_2) {
        // Stepping only from 9 or below keeps the tactic at most 10; the labels are redrawn either
        // way.
        if (t <= 9) character->setCombatTactic(t + 1);
        refresh();
    } else if (k == SDLK_LEFT || k == SDLK_UP || k == SDLK_KP_4 || k == SDLK_KP_8) {
        if (t >= -9) character->setCombatTactic(t - 1);
        refresh();
    }
}

}  // namespace drav
