/*
 * Gives a summon success bonus that depends on the caster's class and on whether any non-empty
 * backpack item has the totem's base id. Any spell whose database kind is not Summon gets 0.
 */
#include "spells/SummonBonus.h"

#include <algorithm>

#include "rpg/Character.h"
#include "spells/SpellDatabase.h"

namespace drav {

namespace {
constexpr std::int32_t kShamanClass = 9;
}

std::int32_t summonChanceBonus(const Character* caster, std::uint32_t spellId) {
    if (!caster || SpellDatabase::instance().find(spellId).kind != SpellKind::Summon) return 0;
    const auto& pack = caster->inventory.backpack;
    const bool totem = std::any_of(pack.begin(), pack.end(), [](const Item& item) {
        return !item.empty() && item.descriptor.baseId == kSummonersTotemBase;
    });
    if (caster->characterClass == kShamanClass) return totem ? 80 : 50;
    return totem ? 30 : 0;
}

}  // namespace drav
