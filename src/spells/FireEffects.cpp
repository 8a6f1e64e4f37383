/*
 * Heatburst and Flame Wave as queued battle events with optional particles, plus the keypad tables
 * they read. Heatburst gathers the fighters on the eight neighbours of the caster's cell, shuffles
 * them, and queues fire damage with a death check for each, spread over a second. Flame Wave turns
 * a direction into a step and a three-cell front. It then walks that front seven steps, queueing
 * damage against the fighters found on those cells when the spell is cast. Particle motion uses
 * the particle system's generator, while damage rolls use the shared one.
 */
#include "spells/FireEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "battle/Battle.h"
#include "battle/Damage.h"
#include "battle/Fighter.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "spells/ElementalEffects.h"

namespace drav::fx {

namespace {

constexpr std::uint32_t kFlameWave = crc32("Flame Wave");
constexpr std::uint32_t kHeatburstSound = 0x9045AD00u;
constexpr std::uint32_t kFlameWaveSound = 0xDFE2E87Bu;

// A flame dot that dies on leaving a square of about three cells around the centre.
Particle heatburstParticle(Random& random, IntVector2 centre, const Emitter& e) {
    Particle p;
    p.position = e.position;
    // Each axis gets 60 times a normal draw, in pixels per second.
    p.velocity = {float(60.0 * random.normal()), float(60.0 * random.normal())};
    p.velocityDamp = 0.35f;
    p.lifetime = 1.0f;
    p.color = randomFlameColor();
    p.kind = kParticleNoSprite;
    // About 96 pixels, three 32-pixel cells, jittered by 6 times a normal draw; the square is
    // centred on the caster's cell.
    const std::int32_t s = std::int32_t(6.0 * random.normal() + 96.0);
    p.clipRect = Rect{centre.x - s / 2, centre.y - s / 2, s, s};
    return p;
}

}  // namespace

// For example, 9 gives (1,-1), up and to the right, and 2 gives (0,1), down.
std::optional<IntVector2> keypadStep(std::int32_t direction) {
    switch (direction) {
        case 1: return IntVector2{-1, 1};
        case 2: return IntVector2{0, 1};
        case 3: return IntVector2{1, 1};
        case 4: return IntVector2{-1, 0};
        case 6: return IntVector2{1, 0};
        case 7: return IntVector2{-1, -1};
        case 8: return IntVector2{0, -1};
        case 9: return IntVector2{1, -1};
        default: return std::nullopt;
    }
}

// Each front lies across the step. For 9 the step is (1,-1), and at the first step the offsets
// give cells (1,-1), (0,-1) and (1,0): the diagonal cell and the two orthogonal cells beside it.
std::optional<std::array<IntVector2, 3>> flameWaveFront(std::int32_t direction) {
    using Front = std::array<IntVector2, 3>;
    switch (direction) {
        case 4:
        case 6: return Front{IntVector2{0, 0}, IntVector2{0, -1}, IntVector2{0, 1}};
        case 2:
        case 8: return Front{IntVector2{0, 0}, IntVector2{1, 0}, IntVector2{-1, 0}};
        case 7: return Front{IntVector2{0, 0}, IntVector2{1, 0}, IntVector2{0, 1}};
        case 9: return Front{IntVector2{0, 0}, IntVector2{-1, 0}, IntVector2{0, 1}};
        case 1: return Front{IntVector2{0, 0}, IntVector2{1, 0}, IntVector2{0, -1}};
        case 3: return Front{IntVector2{0, 0}, IntVector2{-1, 0}, IntVector2{0, -1}};
        default: return std::nullopt;
    }
}

void heatburstEffect(Fighter& caster, std::int32_t level) {
    Battle* bp = runningBattle();
    // With no running battle, nothing is drawn or queued.
    if (!bp) return;
    Battle& b = *bp;
    ParticleSystem* ps = elemental::battleParticles(b);
    const IntVector2 cell = caster.cell();
    const IntVector2 centre = elemental::cellCentre(cell);
    if (ps) {
        Random* random = &ps->context().random;
        Emitter e;
        // 5000 per second for 0.2 s is a burst of roughly a thousand dots.
        e.emitRate = 5000.0f;
        e.lifetime = 0.2f;
        e.position = {float(centre.x), float(centre.y)};
        e.generator = [random, centre](const Emitter& em) { return heatburstParticle(*random, centre, em); };
        ps->addEmitter(std::move(e));
    }

    // A fighter covering two of the cells is burnt twice; a wide caster's own second
    // cell is not a neighbour.
    std::vector<std::int32_t> victims;
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            Fighter* f = b.fighterAt({cell.x + dx, cell.y + dy});
            if (f && f != &caster) victims.push_back(f->id);
        }
    // A Fisher-Yates shuffle driven by std::rand(), so the hit order does not use the shared
    // generator.
    for (std::size_t n = victims.size(); n > 1; --n) std::swap(victims[n - 1], victims[std::size_t(std::rand()) % n]);

    b.queuePlaySound(kHeatburstSound);
    b.queueClearMessage();
    // Spreads the hits over about one second; with four victims each waits 0.25 s.
    const double gap = victims.empty() ? 0.0 : 1.0 / double(victims.size());
    for (std::int32_t id : victims) {
        // Rolled per victim when cast; level 2 gives 100 + (0..240), so 100 to 340. Unlike Flame
        // Wave, no caster multiplier applies.
        const std::int32_t amount = elemental::rollAmount(50 * level, 120 * level);
        b.queueWait(gap);
        b.queueApplyDamage(caster.id, id, Damage(DamageKind::Fire, amount), false, {});
        b.queueCheckDeathWithText(id, 0, false, {});
    }
    b.queueWaitUntilParticlesDone();
}

void flameWaveEffect(Fighter& caster, IntVector2 casterCell, std::int32_t direction, std::int32_t level) {
    Battle* bp = runningBattle();
    const std::optional<IntVector2> step = keypadStep(direction);
    const auto front = flameWaveFront(direction);
    // Direction 5 or any other bad direction queues nothing at all, not even the sound.
    if (!bp || !step || !front) return;
    Battle& b = *bp;
    const IntVector2 d = *step;
    ParticleSystem* ps = elemental::battleParticles(b);
    if (ps) {
        const SpriteDef flame{.textureIndex = 0, .x = 832, .y = 192, .w = 32, .h = 32};
        for (IntVector2 o : *front) {
            // Each flame starts one step ahead of the caster on its front offset.
            const IntVector2 c = elemental::cellCentre(casterCell + o + d);
            Particle p;
            p.position = {float(c.x), float(c.y)};
            // 640 px/s over 0.3 s is roughly 192 pixels, six cells; the step is not normalised, so
            // diagonal flames move faster.
            p.velocity = vec2{float(d.x), float(d.y)} * 640.0f;
            p.velocityDamp = 1.0f;
            p.lifetime = 0.3f;
            p.kind = kParticleSprite;
            p.sprite = flame;
            ps->addParticle(std::move(p));
        }
    }

    b.queuePlaySound(kFlameWaveSound);
    b.queueClearMessage();
    const float multiplier = elemental::damageMultiplier(&caster, kFlameWave);
    // Fighters are looked up now, at queue time. With direction 6 from (3,4), the first step
    // checks (4,4), (4,3) and (4,5); a fighter covering two front cells is hit twice.
    for (std::int32_t k = 1; k <= 7; ++k) {
        for (IntVector2 o : *front) {
            // The wave rises in front of the caster: its own cells (a wide caster's
            // second one) do not burn.
            Fighter* f = b.fighterAt(casterCell + o + IntVector2{d.x * k, d.y * k});
            if (!f || f == &caster) continue;
            // For example, level 1 with multiplier 1.5 turns 50..150 into 75..225.
            const double amount = double(elemental::rollAmount(50 * level, 100 * level)) * multiplier;
            b.queueApplyDamage(caster.id, f->id, Damage(DamageKind::Fire, amount), false, {});
            b.queueCheckDeathWithText(f->id, 0, false, {});
        }
        // Each step waits 0.05 s, including steps that hit no one, so the damage follows the
        // moving flames.
        b.queueWait(0.05);
    }
    b.queueWaitUntilParticlesDone();
}

}  // namespace drav::fx
