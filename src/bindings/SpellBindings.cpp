/*
 * Gives battle scripts the bh... functions for a fighter's mana and spells. Fighters are looked up
 * by id in the running battle. requireFighter turns a missing battle or fighter into a script
 * error naming the function, while bhSpellAttack looks its target up quietly. Spell names become
 * ids with crc32Update from 0. A name no spell has is reported through knownSpell, and the call
 * goes on with the fallback its message names. Casting goes through castSpell or castBattleSpell,
 * and explosions through the spell effect service.
 */
#include "bindings/SpellBindings.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "battle/Battle.h"
#include "bindings/BindingSupport.h"
#include "core/Crc32.h"
#include "rpg/Character.h"
#include "script/CoreTypes.h"
#include "script/LuaFunction.h"
#include "script/ScriptEnvironment.h"
#include "spells/BattleSpells.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"

namespace drav::lua {

namespace {

Fighter* findFighter(std::int32_t id) {
    Battle* battle = runningBattle();
    return battle ? battle->findFighter(id) : nullptr;
}

// The fighter of an id in the current battle, with its character; a script error
// naming the function otherwise.
Fighter& requireFighter(std::int32_t id, const char* function) {
    // The battle is checked first, so the error can tell no battle from a bad id; a fighter
    // without a character counts as not found.
    if (!runningBattle()) throw std::runtime_error(std::string(function) + ": there is no battle");
    Fighter* f = findFighter(id);
    if (!f || !f->character)
        throw std::runtime_error(std::string(function) + ": no fighter has the id " + std::to_string(id));
    return *f;
}

std::uint32_t spellId(const std::string& name) { return crc32Update(0, name); }

// False, after reporting it, for a name no spell has.
bool knownSpell(lua_State* L, const char* function, const std::string& name, const char* consequence) {
    if (isSpellName(name)) return true;
    reportUnknownName(L, function, "spell", name, consequence);
    return false;
}

}  // namespace

void registerBattleSpellBindings(lua_State* L) {
    setGlobal(L, "bhGetMP", [](std::int32_t id) {
        const Character& c = *requireFighter(id, "bhGetMP").character;
        // Mana lives as a 16-bit fraction of the maximum. A fraction of zero gives 0 exactly;
        // otherwise it is scaled and rounded, so a fraction of 32768 with a maximum of 40 gives
        // 20.
        if (c.manaFraction == 0) return std::int32_t{0};
        return static_cast<std::int32_t>(std::lround(static_cast<float>(c.manaFraction) / 65535.0f *
                                                     static_cast<float>(c.maxMana())));
    });
    setGlobal(L, "bhSetManaMultiplier", [](std::int32_t id, std::int32_t multiplier) {
        requireFighter(id, "bhSetManaMultiplier").manaMultiplier = multiplier;
    });
    // A misspelt spell name is reported and the script goes on: the two table reads
    // answer with the first spell, as a lookup of an unknown id does; nothing is cast.
    setGlobal(L, "bhKnowsSpell", [](lua_State* S, std::int32_t id, const std::string& name) {
        const Character& c = *requireFighter(id, "bhKnowsSpell").character;
        // && stops at an unknown name, so its id is never looked up among the known spells.
        return knownSpell(S, "bhKnowsSpell", name, "the answer is false") && c.knownSpells.count(spellId(name)) != 0;
    });
    setGlobal(L, "bhGetSpellHardness", [](lua_State* S, const std::string& name) {
        knownSpell(S, "bhGetSpellHardness", name, "the first spell's hardness is read");
        return SpellDatabase::instance().find(spellId(name)).hardness;
    });
    setGlobal(L, "bhGetRequiredMana", [](lua_State* S, const std::string& name) {
        knownSpell(S, "bhGetRequiredMana", name, "the first spell's mana is read");
        return SpellDatabase::instance().find(spellId(name)).manaPerLevel;
    });
    setGlobal(L, "bhGetSpellCastSuccessProbability", [](lua_State* S, std::int32_t id, const std::string& name,
                                                        std::int32_t level) {
        const Character& c = *requireFighter(id, "bhGetSpellCastSuccessProbability").character;
        if (!knownSpell(S, "bhGetSpellCastSuccessProbability", name, "the chance is 0")) return 0.0;
        return static_cast<double>(c.spellSuccessChance(spellId(name), level, false, false));
    });
    setGlobal(L, "bhCastSpell", [](lua_State* S, std::int32_t id) {
        Fighter& f = requireFighter(id, "bhCastSpell");
        if (!f.script) throw std::runtime_error("bhCastSpell: the fighter has no script to choose a spell");
        // The fighter's own script chooses the spell through its chooseSpell function, called with
        // the fighter's id; the fighter's mana multiplier goes into the cast.
        const std::string name = f.script->call<std::string>("chooseSpell", id);
        if (!knownSpell(S, "bhCastSpell", name, "nothing is cast")) return;
        castSpell(f.character, spellId(name), f.manaMultiplier, false);
    });
    setGlobal(L, "bhSpellAttack", [](lua_State* S, std::int32_t targetId, const std::string& name, std::int32_t level,
                                     std::int32_t casterId) {
        Fighter* target = findFighter(targetId);
        // A target not in the battle, or no battle at all, ends the call quietly, before the
        // caster is checked.
        if (!target) return;
        Fighter& caster = requireFighter(casterId, "bhSpellAttack");
        if (!knownSpell(S, "bhSpellAttack", name, "nothing is cast")) return;
        castBattleSpell(&caster, spellId(name), target, level);
    });
    setGlobal(L, "bhExplosion", [](std::int32_t casterId, const IntVector2& cell, std::int64_t spell,
                                   std::int32_t level) {
        if (!runningBattle()) throw std::runtime_error("bhExplosion: there is no battle");
        // Caster id 0 means no caster.
        Fighter* caster = casterId != 0 ? findFighter(casterId) : nullptr;
        // Cells are 32 units wide and the point is the cell's centre: cell (3, 5) gives (112,
        // 176).
        const vec2 point(static_cast<float>(cell.x * 32 + 16), static_cast<float>(cell.y * 32 + 16));
        // Without an explosion service nothing happens; the spell is passed on as its low 32 bits.
        if (const auto& explode = spellEffectServices().explosion)
            explode(caster, static_cast<std::uint32_t>(spell), point, level);
    });
}

}  // namespace drav::lua
