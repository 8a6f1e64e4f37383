#pragma once
// Layer: rules. How the spell effects reach the particles of the battle map: the
// battle screen hands the map view a particle system; without a screen (quick combat
// on its own, headless runs) there is none, and the effects still queue their rules
// but add no particles.
#include <exception>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"

namespace drav::spl {

inline fx::ParticleSystem* battleParticles(const Battle& battle) {
    return battle.mapView ? battle.mapView->camera.particles.get() : nullptr;
}

// The centre of a cell, and of a fighter's rectangle, in map pixels.
inline vec2 cellCentre(IntVector2 c) { return {float(c.x * 32 + 16), float(c.y * 32 + 16)}; }
inline IntVector2 fighterCentre(const Fighter& f) { return {f.x * 32 + f.width * 16, f.y * 32 + f.height * 16}; }

// A sprite by name, or nothing when the packs lack it (the caller then draws a dot):
// a missing picture must not end a spell half way through its events.
inline bool findSprite(fx::ParticleSystem& system, const std::string& name, SpriteDef& out) {
    try {
        out = system.spriteIndex().sprite(name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
// The same as a value: an empty sprite (width 0, drawn as a dot) when it is missing.
inline SpriteDef spriteOrNone(fx::ParticleSystem& system, const std::string& name) {
    SpriteDef sprite;
    findSprite(system, name, sprite);
    return sprite;
}

}  // namespace drav::spl
