// Missile spells' flights and breath.
#include "spells/MissileEffects.h"

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/MissileParticles.h"
#include "fx/SpellParticles.h"
#include "spells/BattleParticles.h"
#include "spells/BattleSpells.h"

namespace drav {

namespace fx {

namespace {

// Compares the id with the CRC-32 of each of the six names, computed again on every call; a match
// sends the missile down the dart path.
bool isDartOrBolt(std::uint32_t id) {
    for (const char* name : {"Cold Dart", "Shock Dart", "Fire Dart", "Cold Bolt", "Shock Bolt", "Firebolt"})
        if (crc32(name) == id) return true;
    return false;
}

// The flight time at a constant speed in pixels per second. It is used only when there is no
// particle system, so the caller still gets a duration.
float seconds(float distance, float speed) { return distance / speed; }

}  // namespace

// Works from cell centres in pixels; the straight-line distance is needed only for the times
// returned without particles. For example, 300 px in quick combat flies at 1300 px/s, which is
// about 0.23 s.
float makeBoltEffect(IntVector2 from, IntVector2 to, std::uint32_t spellId) {
    Battle* battle = runningBattle();
    if (!battle) return 0.0f;
    const vec2 a = spl::cellCentre(from), b = spl::cellCentre(to);
    const float fx = a.x, fy = a.y, tx = b.x, ty = b.y;
    const float distance = std::sqrt((tx - fx) * (tx - fx) + (ty - fy) * (ty - fy));
    ParticleSystem* system = spl::battleParticles(*battle);
    if (isDartOrBolt(spellId)) {
        // Quick combat doubles the speed both for the particle darts and for the time returned
        // without them.
        const float factor = battle->quickCombat ? 2.0f : 1.0f;
        if (system) return makeDartEffect(spellId, *system, factor, fx, fy, tx, ty);
        return seconds(distance, 650.0f * factor);
    }
    // Without particles, Boulder flies at 1000 px/s and Spore Bolt at 500 px/s; any other spell id
    // gives 0.
    if (spellId == crc32("Boulder")) return system ? makeBoulderEffect(*system, fx, fy, tx, ty) : seconds(distance, 1000.0f);
    if (spellId == crc32("Spore Bolt"))
        return system ? makeSporeBoltEffect(*system, fx, fy, tx, ty) : seconds(distance, 500.0f);
    return 0.0f;
}

float breathSeconds(float distance, std::uint32_t kind) { return distance / 32.0f * (kind == kFastBreath ? 0.19f : 0.25f); }

float makeBreathEffect(ParticleSystem* system, const Fighter& fighter, IntVector2 target, std::uint32_t kind) {
    const IntVector2 middle = spl::fighterCentre(fighter);
    const vec2 source{float(middle.x), float(middle.y)};
    const vec2 end = spl::cellCentre(target);
    const float dx = end.x - source.x, dy = end.y - source.y;
    const float lifetime = breathSeconds(std::sqrt(dx * dx + dy * dy), kind);
    // A lifetime that is zero (the target is at the source) or not a number gives 0. Without a
    // system the positive time is still returned.
    if (!(lifetime > 0.0f) || !system) return lifetime > 0.0f ? lifetime : 0.0f;
    const bool fast = kind == kFastBreath;
    Emitter e;
    e.emitRate = fast ? 1000.0f : 600.0f;
    e.lifetime = lifetime;
    e.position = source;
    // The emitter moves at a constant velocity, so it reaches the end exactly when its lifetime
    // ends.
    e.velocity = {dx / lifetime, dy / lifetime};
    SpriteDef light;
    // The sprite is looked up once and captured by value; when it is missing, particles keep their
    // default kind.
    const bool haveLight = spl::findSprite(*system, "Particles1/WhiteLight3x3", light);
    e.generator = [fast, light, haveLight](const Emitter& from) {
        Random& r = effectRandom();
        Particle p;
        p.position = from.position;
        // Red is centred on 225 and green on 128, each clamped to a byte before shifting; blue is
        // 0 and alpha is full.
        const auto red = std::uint32_t(std::clamp(225.0 + 30.0 * r.normal(), 0.0, 255.0));
        const auto green = std::uint32_t(std::clamp(128.0 + 15.0 * r.normal(), 0.0, 255.0));
        p.color = 0xFF000000u | red << 16 | green << 8;
        p.velocityDamp = 0.4f;
        if (haveLight) {
            p.kind = kParticleSprite;
            p.sprite = light;
        }
        // Each particle scatters with a normally distributed velocity. The fast kind lives 1.45 s
        // and the other 0.95 s, each with the matching fade.
        const float spread = fast ? 24.0f : 25.0f;
        p.velocity = {float(spread * r.normal()), float(spread * r.normal())};
        p.lifetime = fast ? 1.45f : 0.95f;
        p.alphaFunction = fast ? lateFade1_45 : lateFade0_95;
        return p;
    };
    system->addEmitter(std::move(e));
    return lifetime;
}

}  // namespace fx

void installMissileEffects() {
    // The services' bolt entry only forwards to makeBoltEffect.
    spellEffectServices().bolt = [](IntVector2 from, IntVector2 to, std::uint32_t spellId) {
        return fx::makeBoltEffect(from, to, spellId);
    };
}

}  // namespace drav
