#include "spells/HitEffects.h"

#include <cmath>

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

IntVector2 pixel(vec2 point) { return {std::int32_t(point.x), std::int32_t(point.y)}; }

// An image's pixels, or null when it has no surface to read.
const std::uint32_t* pixelsOf(const Texture& image) {
    return image.width() > 0 && image.height() > 0 ? image.pixels() : nullptr;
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
    if (!fighter.image) return;
    const Texture& image = *fighter.image;
    addDissolvingImage(system, pixelsOf(image), image.width(), image.height(), fighter.cell());
}

void installHitEffects() {
    HitParticleService hits;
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
    services.statusBurst = [](vec2 point, std::int32_t level) { makeImpactRings(pixel(point), float(level)); };
    services.deathBurst = [](Fighter& fighter) {
        if (ParticleSystem* system = battleParticleSystem()) makeSpriteDissolveEffect(*system, fighter);
    };
}

void uninstallHitEffects() {
    setHitParticleService({});
    SpellEffectServices& services = spellEffectServices();
    services.aura = nullptr;
    services.statusBurst = nullptr;
    services.deathBurst = nullptr;
}

}  // namespace drav::fx
