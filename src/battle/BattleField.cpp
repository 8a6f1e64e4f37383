#include "battle/BattleField.h"

namespace drav {

void BattleField::addFieldEffect(std::unique_ptr<FieldEffect> effect, IntVector2 cell) {
    if (!effect) return;
    effect->cell = cell;
    effects.push_back(std::move(effect));
}

}  // namespace drav
