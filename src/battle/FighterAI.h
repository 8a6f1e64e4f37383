#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// The engine side of the fighters the game steers: their scripts live in one Lua
// state of the battle, get called at fixed moments of the turn cycle and act
// through the battle script functions.
#include <memory>
#include <string>

namespace drav {

class Battle;
class Fighter;
namespace lua {
class State;
}

// The scripts every party member falls back on in quick combat.
inline constexpr const char* kQuickCombatFighterScript = "Scripts/QuickCombat/Fighter.lua";
inline constexpr const char* kQuickCombatSpellCasterScript = "Scripts/QuickCombat/SpellCaster.lua";
inline constexpr const char* kMercenaryScript = "Scripts/Creatures/Mercenary.lua";

// The Lua state the battle's fighter scripts share, made (with the battle-only
// function fxSpriteAnimationFX) on first use.
std::shared_ptr<lua::State> battleScriptHost(Battle& battle);

// Plugs the AI into the turn cycle's services (quick-combat scripts, target choice,
// the turn-start sharing of sightings) and the battle start's script loading.
void installFighterAi();

// Reports a fighter script that failed or was stopped: the script's name and the
// hook on standard error and the battle's message line. The battle goes on.
void reportFighterScriptFailure(const Fighter& fighter, const std::string& hook, const std::string& what);

}  // namespace drav
