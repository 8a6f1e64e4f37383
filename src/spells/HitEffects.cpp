/*
 * Builds the battle map's particles for hits and for landed spells, and plugs them into the
 * hit-particle and spell-effect services that the rules call. Each builder and each service lambda
 * looks up the running battle's particle system at the moment it runs, so the services can be
 * installed before any battle exists, and with no system they add nothing. Most builders pass
 * straight through to the shared particle helpers; the teleport is built here from two emitters.
 * installHitEffects fills the services and uninstallHitEffects empties them again.
 */
#include "spells/HitEffects.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/Fighter.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "render/Texture.h"
#include "spells/BattleParticles.h"
#include "spells/BattleSpells.h"

namespace drav::fx {

namespace {

// Truncates toward zero, so a point at x = 10.9 lands on pixel 10 and one at x = -0.5 on pixel 0.
IntVector2 pixel(vec2 point) { return {std::int32_t(point.x), std::int32_t(point.y)}; }

// An image's pixels, or null when it has no surface to read.
const std::uint32_t* pixelsOf(const Texture& image) {
    // A zero width or height gives null pixels, while the width and height passed alongside still
    // go through to the particle helper unchanged.
    return image.width() > 0 && image.height() > 0 ? image.pixels() : nullptr;
}

// A teleport mote is the pack's small light sprite, or a plain 3x3 square without it.
void drawAsLight(Particle& p, const SpriteDef& light) {
    // A width above zero marks a sprite the pack provides; otherwise the particle keeps its
    // default kind and is only scaled to 3 by 3.
    if (light.w > 0) {
        p.kind = kParticleSprite;
        p.sprite = light;
    } else {
        p.scale = {3.0f, 3.0f};
    }
}

}  // namespace

ParticleSystem* battleParticleSystem() {
    Battle* battle = runningBattle();
    return battle ? spl::battleParticles(*battle) : nullptr;
}

void golemHit(const IntVector2& point, const std::vector<Color32>& colours, int amount) {
    if (ParticleSystem* system = battleParticleSystem()) addGolemChips(*system, point, colours, amount);
}

void makeColourSpray(ParticleSystem& system, const IntVector2& point, int height, int amount, Color32 colour) {
    addColourSpray(system, point, height, amount, colour);
}

void makeHitSparks(ParticleSystem& system, const IntVector2& point, float strength) {
    addHitSparks(system, point, strength);
}

void makeImpactRings(const IntVector2& point, float strength) {
    if (ParticleSystem* system = battleParticleSystem()) addImpactRings(*system, point, strength);
}

void makeSpellAura(const IntVector2& point) {
    if (ParticleSystem* system = battleParticleSystem()) addSpellAura(*system, point);
}

void makeSpriteCrumbleEffect(const Texture& image, const IntVector2& cell) {
    if (ParticleSystem* system = battleParticleSystem())
        addCrumblingImage(*system, pixelsOf(image), image.width(), image.height(), cell);
}

void makeSpriteDissolveEffect(ParticleSystem& system, const Fighter& fighter) {
    // A fighter with no image dissolves nothing.
    if (!fighter.image) return;
    const Texture& image = *fighter.image;
    addDissolvingImage(system, pixelsOf(image), image.width(), image.height(), fighter.cell());
}

void teleportEffect(const IntVector2& cell) {
    ParticleSystem* system = battleParticleSystem();
    if (!system) return;
    const SpriteDef light = spl::spriteOrNone(*system, "Particles1/WhiteLight4x4");
    const vec2 centre = spl::cellCentre(cell);
    // A cold shimmer rising off the cell: motes born on a ring around the fighter
    // drift upwards and fade, while the ring draws in.
    Emitter column;
    column.emitRate = 160.0f;
    column.lifetime = 0.45f;
    column.position = centre;
    column.generator = [light](const Emitter& em) {
        Random& random = effectRandom();
        Particle p;
        // The ring's radius falls linearly from full size to 40 percent over the emitter's 0.45 s
        // life: at age 0.225 s it is 0.7 of 13 by 5 pixels, an ellipse centred 6 pixels below the
        // cell centre.
        const float shrink = 1.0f - std::clamp(em.age / 0.45f, 0.0f, 1.0f) * 0.6f;
        const float angle = float(random.drawUnit()) * 6.2831853f;
        p.position = {em.position.x + std::cos(angle) * 13.0f * shrink,
                      em.position.y + 6.0f + std::sin(angle) * 5.0f * shrink};
        // Motes climb at 80 to 110 pixels a second with a small sideways spread; about 72 leave
        // over 0.45 s at 160 a second, and on average one in four is white.
        p.velocity = {4.0f * float(random.normal()), -80.0f - 30.0f * float(random.drawUnit())};
        p.velocityDamp = 0.7f;
        p.lifetime = 0.6f;
        p.alphaFunction = &linearFade0_6;
        p.blendMode = kParticleBlendAdditive;
        p.color = random.drawInt24() % 4 == 0 ? 0xFFFFFFFFu : 0xFF4A86FFu;
        drawAsLight(p, light);
        return p;
    };
    system->addEmitter(std::move(column));

    // A flash at the start: a handful of sparks thrown out of the cell's middle.
    Emitter flash;
    flash.emitRate = 2000.0f;
    // The fixed count caps the flash at 24 sparks; at 2000 a second they all leave within about
    // 0.012 s, well inside the 0.1 s lifetime.
    flash.fixedEmitCount = 24;
    flash.lifetime = 0.1f;
    flash.position = centre;
    flash.generator = [light](const Emitter& em) {
        Particle p;
        // The emitted count spaces the 24 sparks evenly round a full turn, 15 degrees apart, each
        // thrown outwards at 45 pixels a second.
        const float angle = float(em.emittedCount) / 24.0f * 6.2831853f;
        p.position = em.position;
        p.velocity = {std::cos(angle) * 45.0f, std::sin(angle) * 45.0f};
        p.lifetime = 0.35f;
        p.alphaFunction = &rootFade0_5;
        p.blendMode = kParticleBlendAdditive;
        p.color = 0xFFB0E8FFu;
        drawAsLight(p, light);
        return p;
    };
    system->addEmitter(std::move(flash));
}

void spellParticleFile(const std::string& file, vec2 point) {
    ParticleSystem* system = battleParticleSystem();
    // With no battle map or no file name, nothing is loaded and nothing is reported.
    if (!system || file.empty()) return;
    // The file is data from the packs: a broken one costs its picture, not the battle.
    try {
        system->loadEffect(file, point);
    } catch (const std::exception& e) {
        std::cerr << "Particle effect " << file << " could not be shown: " << e.what() << '\n';
    }
}

void installHitEffects() {
    HitParticleService hits;
    // Each service truncates its float point to whole pixels and its float amount to an integer: a
    // golem amount of 7.9 reaches golemHit as 7.
    hits.sparks = [](vec2 point, std::int32_t strength) {
        if (ParticleSystem* system = battleParticleSystem()) makeHitSparks(*system, pixel(point), float(strength));
    };
    hits.golemPieces = [](vec2 point, const std::vector<Color32>& colours, float amount) {
        golemHit(pixel(point), colours, std::int32_t(amount));
    };
    hits.colourSpray = [](vec2 point, std::int32_t height, float amount, Color32 colour) {
        if (ParticleSystem* system = battleParticleSystem())
            makeColourSpray(*system, pixel(point), height, std::int32_t(amount), colour);
    };
    setHitParticleService(std::move(hits));

    SpellEffectServices& services = spellEffectServices();
    services.aura = [](vec2 point) { makeSpellAura(pixel(point)); };
    // The spell level is passed as the ring strength.
    services.statusBurst = [](vec2 point, std::int32_t level) { makeImpactRings(pixel(point), float(level)); };
    services.deathBurst = [](Fighter& fighter) {
        if (ParticleSystem* system = battleParticleSystem()) makeSpriteDissolveEffect(*system, fighter);
    };
    services.teleport = [](IntVector2 cell) { teleportEffect(cell); };
    services.particleFile = [](const std::string& file, vec2 point) { spellParticleFile(file, point); };
}

void uninstallHitEffects() {
    // Sets every service filled by installHitEffects back to empty.
    setHitParticleService({});
    SpellEffectServices& services = spellEffectServices();
    services.aura = nullptr;
    services.statusBurst = nullptr;
    services.deathBurst = nullptr;
    services.teleport = nullptr;
    services.particleFile = nullptr;
}

}  // namespace drav::fx
