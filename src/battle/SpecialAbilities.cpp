/*
 * Target picking and spell application for spell-like effects in battle. collectAbilityTargets
 * walks the running battle's fighters once. Each routine then applies its spell to one, some or
 * all of the result through the single shared BattleSpellServices. Each routine returns false when
 * it finds no target or its service is unset, except castMassHeal, which falls back to
 * healingEffect and always returns true.
 */
#include "battle/SpecialAbilities.h"

#include <cstdlib>

#include "battle/Battle.h"
#include "battle/Fighter.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "rpg/Character.h"
#include "spells/SpellCasting.h"

namespace drav {

namespace {

// Ids of the spells these routines cast themselves rather than take from the caller.
constexpr std::uint32_t kHasteSpell = crc32("Haste");
constexpr std::uint32_t kMassWoundSpell = crc32("Mass Wound");

bool always(const Fighter&) { return true; }

// Callers must pass a non-empty list; each caller checks for an empty list first.
Fighter* uniformPick(const std::vector<Fighter*>& targets) {
    return targets[std::size_t(std::rand()) % targets.size()];
}

}  // namespace

BattleSpellServices& battleSpellServices() {
    // A function-local static: one instance for the whole program, built on first use.
    static BattleSpellServices services;
    return services;
}

std::vector<Fighter*> collectAbilityTargets(const AbilityTargetFilter& filter, const Fighter* user) {
    std::vector<Fighter*> found;
    Battle* battle = runningBattle();
    if (!battle || !user) return found;
    for (const auto& [id, f] : battle->fighters) {
        if (!f || !f->present || !f->inBattle() || !user->canSee(*f)) continue;
        const bool hostile = user->isHostileTo(*f);
        // The draw is taken for every seen fighter before the accept and side tests, so
        // sharedRandom advances once per seen fighter whatever the filter.
        const double u = sharedRandom().drawUnit();
        if (double(filter.chance) > u && filter.accept(*f) && (hostile ? filter.hostile : filter.friendly))
            found.push_back(f.get());
    }
    return found;
}

bool hexRandomEnemy(std::uint32_t spellId, Character* user, std::int32_t level) {
    const Fighter* self = user ? fighterOf(*user) : nullptr;
    const auto targets = collectAbilityTargets({false, true, 1.0f, always}, self);
    auto& apply = battleSpellServices().applySpellToFighter;
    if (targets.empty() || !apply) return false;
    // Reports whether the spell landed on the one enemy picked at random.
    return apply(*uniformPick(targets), self->side, spellId, true, level, false);
}

bool hasteVisibleFriends(Character* user, float chance) {
    const Fighter* self = user ? fighterOf(*user) : nullptr;
    const auto targets = collectAbilityTargets({true, false, chance, always}, self);
    auto& cast = battleSpellServices().castBattleSpell;
    if (targets.empty() || !cast) return false;
    // Every target is hasted at level 1; the result is true once any target was found.
    for (Fighter* target : targets) cast(user, kHasteSpell, *target, 1);
    return true;
}

bool healRandomWoundedFriend(std::uint32_t spellId, Character* user, std::int32_t level) {
    const Fighter* self = user ? fighterOf(*user) : nullptr;
    // Wounded by the stored fraction: a friend whose rounded hit points look full
    // may still lack a little.
    const auto wounded = [](const Fighter& f) { return f.character && f.character->hitPointFraction < 65535; };
    const auto targets = collectAbilityTargets({true, false, 1.0f, wounded}, self);
    auto& apply = battleSpellServices().applySpellAtCell;
    if (targets.empty() || !apply) return false;
    // The heal goes to the chosen friend's cell, not to the fighter itself.
    apply(uniformPick(targets)->cell(), spellId, level);
    return true;
}

bool castOnRandomEnemy(std::uint32_t spellId, Character* user, std::int32_t level) {
    const Fighter* self = user ? fighterOf(*user) : nullptr;
    const auto targets = collectAbilityTargets({false, true, 1.0f, always}, self);
    auto& cast = battleSpellServices().castBattleSpell;
    if (targets.empty() || !cast) return false;
    cast(user, spellId, *uniformPick(targets), level);
    return true;
}

bool castMassWound(Character* user, std::int32_t level) {
    Battle* battle = runningBattle();
    Fighter* self = user ? fighterOf(*user) : nullptr;
    auto& bloodbath = battleSpellServices().bloodbath;
    if (!battle || !self || !bloodbath) return false;
    bloodbath(*battle, *self, kMassWoundSpell, level);
    return true;
}

bool hexFirstSusceptibleEnemy(std::uint32_t spellId, Character* user, std::int32_t level, float chance) {
    const Fighter* self = user ? fighterOf(*user) : nullptr;
    const auto targets = collectAbilityTargets({false, true, chance, always}, self);
    auto& apply = battleSpellServices().applySpellToFighter;
    if (!apply) return false;
    // Tries enemies in battle order, each having passed its chance draw, and stops at the first
    // one the spell lands on.
    for (Fighter* target : targets)
        if (apply(*target, self->side, spellId, true, level, false)) return true;
    return false;
}

bool castMassHeal(Character* user, std::int32_t level) {
    if (auto& heal = battleSpellServices().massHeal) {
        heal(user, level);
        return true;
    }
    healingEffect(user, level);
    return true;
}

}  // namespace drav
