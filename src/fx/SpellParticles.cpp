/*
 * Builds the particles of code-driven spell effects. Each builder either hands finished particles
 * to the system with addParticle, or adds an Emitter whose generator lambda the system calls once
 * per particle it emits. Generators capture everything they need by value, such as sprites looked
 * up once when the builder runs, colour classes or strength. Opacity comes from the plain
 * alpha-curve functions below, stored as function pointers in each particle. Random draws go
 * through effectRandom, except in the ball lights, which draw from the system context's generator.
 */
#include "fx/SpellParticles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "core/Crc32.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "fx/Bouncer.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "render/Texture.h"

namespace drav::fx {

namespace {

using namespace ballspell;

// The glows of the spell aura; their file names are data of the resource table.
constexpr std::uint32_t kAuraGlowRare = 0x9C2E3C70u;
constexpr std::uint32_t kAuraGlowCommon = 0xAA85618Fu;

// Pixels per second. spawnLightTrail derives both the emitter's velocity and its lifetime from
// this value, so the emitter stops at the target.
constexpr float kTrailSpeed = 450.0f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Stays 1 before `from`, then falls linearly to 0 at `to`. For example, fadeOut(0.65, 0.6, 0.8)
// gives 1 - 0.05 / 0.2 = 0.75. `from` and `to` must differ.
float fadeOut(float t, float from, float to) { return 1.0f - clamp01((t - from) / (to - from)); }

// Clamps first, then truncates: 270.4 gives 255, -3 gives 0 and 200.9 gives 200.
std::uint32_t clampChannel(double v) { return std::uint32_t(std::clamp(v, 0.0, 255.0)); }

// A sprite by name, or an empty one when the picture is missing (a world without
// the particle sheet still plays its effects, just without these lights).
SpriteDef spriteOrEmpty(SpriteIndex& index, const char* name) {
    // Any std::exception from the lookup yields a default SpriteDef, with width 0 and texture 0.
    try {
        return index.sprite(name);
    } catch (const std::exception&) {
        return {};
    }
}

// The lights a trail or burst particle picks from: the 3 x 3 light is three times
// as likely as each of the others.
std::array<SpriteDef, 5> lightSprites(SpriteIndex& index) {
    // Looked up once and placed in three of the five slots, so a uniform pick over the slots
    // chooses it 3 times in 5 and each larger light 1 time in 5.
    const SpriteDef small = spriteOrEmpty(index, "Particles1/WhiteLight3x3");
    return {spriteOrEmpty(index, "Particles1/WhiteLight8x8"), spriteOrEmpty(index, "Particles1/WhiteLight4x4"), small,
            small, small};
}

// Trail lights drift slowly (normal spread of 19 px/s), live 0.7 s and use trailFade. Burst lights
// scatter at a 55 px/s spread, live 0.8 s and use explosionFade. The lambda keeps a raw pointer to
// the system, so it must not run after that system is gone.
ParticleGenerator lightGenerator(ParticleSystem& system, std::uint32_t spellId, bool trail) {
    return [sys = &system, spellId, trail, sprites = lightSprites(system.spriteIndex())](const Emitter& e) {
        Random& random = sys->context().random;
        Particle p;
        p.position.x = e.position.x + 3.0f * float(random.normal());
        p.position.y = e.position.y + 3.0f * float(random.normal());
        const float speed = trail ? 19.0f : 55.0f;
        p.velocity.x = speed * float(random.normal());
        p.velocity.y = speed * float(random.normal());
        p.lifetime = trail ? 0.7f : 0.8f;
        p.kind = kParticleSprite;
        // A 24-bit draw modulo 5 selects one of the slots filled above.
        p.sprite = sprites[std::size_t(random.drawInt24()) % sprites.size()];
        p.blendMode = kParticleBlendAdditive;
        p.alphaFunction = trail ? &trailFade : &explosionFade;
        // The colour is drawn again for every particle, so flame, frost and spark lights vary one
        // by one.
        p.color = spellLightColor(spellId, trail);
        return p;
    };
}

}  // namespace

Random& effectRandom() { return effectsRandom(); }

// The 24-bit draw modulo n. For example, with n = 3 a draw of 10 gives 1. A zero or negative n
// returns 0 without drawing.
std::int32_t effectRandomBelow(std::int32_t n) { return n > 0 ? effectsRandom().drawInt24() % n : 0; }

Color32 randomFlameColor() {
    Random& r = effectRandom();
    // A normal draw of 1.2 gives 225 + 36 = 261, which clamps to 255. Green then scatters around
    // 128 with a spread of 15, and blue stays 0.
    const std::uint32_t red = clampChannel(225.0 + 30.0 * r.normal());
    const std::uint32_t green = clampChannel(128.0 + 15.0 * r.normal());
    // Red goes into bits 16-23 and green into bits 8-15, with the alpha byte fully set.
    return 0xFF000000u | red << 16 | green << 8;
}

Color32 randomSparkColor() {
    static constexpr Color32 kColours[] = {0xFF00FFFFu, 0xFF0000E2u, 0xFF0000FFu, 0xFFFFF600u, 0xFFFFFFFFu};
    // Picks one of the five entries by a 24-bit draw modulo 5.
    return kColours[std::uint32_t(effectRandom().drawInt24()) % 5u];
}

Color32 randomFrostColor() {
    static constexpr Color32 kColours[] = {0xFF5AFFFFu, 0xFF80FFFFu, 0xFFFFFFFFu};
    return kColours[std::uint32_t(effectRandom().drawInt24()) % 3u];
}

float fade1To1_5(float t) { return fadeOut(t, 1.0f, 1.5f); }
float fade0_3To0_4(float t) { return fadeOut(t, 0.3f, 0.4f); }
float fade0_6To0_8(float t) { return fadeOut(t, 0.6f, 0.8f); }
float fade0_7To1(float t) { return fadeOut(t, 0.7f, 1.0f); }
// Unlike the fade a..b curves, this one starts falling at birth and reaches 0 at 0.6 s.
float linearFade0_6(float t) { return 1.0f - clamp01(t / 0.6f); }
float rootFade0_66(float t) { return std::sqrt(1.0f - clamp01(t / 0.66f)); }
// Reaches 0 at 0.5 s. At t = 0.375 it gives sqrt(1 - 0.75) = 0.5.
float rootFade0_5(float t) { return std::sqrt(1.0f - clamp01(2.0f * t)); }
// The pulse is not clamped. It peaks at 0.4 at t = 0.5 and is back at 0 at t = 1.
float sineGlow(float t) { return 0.4f * std::sin(3.14159f * t); }

float lateFade(float t, float life) {
    const float u = clamp01(t / life);
    // With a life of 1.45 s and t = 1.305, u is 0.9, so the result is 1 - 0.2 / 0.3, about 0.33.
    return u <= 0.7f ? 1.0f : 1.0f - clamp01((u - 0.7f) / 0.3f);
}
float lateFade1_45(float t) { return lateFade(t, 1.45f); }
float lateFade0_95(float t) { return lateFade(t, 0.95f); }

float trailFade(float t) {
    // Ramps in from 0 over the first 0.1 s: t = 0.05 gives 0.5. Later, t = 0.6 gives 0.5 on the
    // way out.
    if (t < 0.1f) return clamp01(t / 0.1f);
    return t > 0.5f ? fadeOut(t, 0.5f, 0.7f) : 1.0f;
}

float explosionFade(float t) {
    if (t < 0.1f) return clamp01(t / 0.1f);
    return t > 0.6f ? fadeOut(t, 0.6f, 0.8f) : 1.0f;
}

Color32 spellLightColor(std::uint32_t spellId, bool trail) {
    // The cold spells are checked first. The trail flag only matters for the poisoning id: its
    // trail lights fall through to white, while its burst sets green alone to 128..255, with red
    // and blue at 0.
    if (spellId == kColdBall || spellId == kAngledColdBall) return randomFrostColor();
    if (spellId == kShockBall) return randomSparkColor();
    if (spellId == kFireball) return randomFlameColor();
    if (!trail && spellId == kPoisoningExplosion) return 0xFF000000u | std::uint32_t(128 + effectRandomBelow(128)) << 8;
    return 0xFFFFFFFFu;
}

ParticleGenerator trailParticle(ParticleSystem& system, std::uint32_t spellId) {
    return lightGenerator(system, spellId, true);
}

ParticleGenerator explosionParticle(ParticleSystem& system, std::uint32_t spellId) {
    return lightGenerator(system, spellId, false);
}

float spawnLightTrail(std::uint32_t spellId, ParticleSystem& system, float delay, vec2 from, vec2 to) {
    const vec2 span = to - from;
    // For a span of (300, 400), the distance is 500. The emitter velocity is then (270, 360) and
    // its lifetime 500 / 450, about 1.11 s, which sheds about 200 lights at 180 per second.
    const float distance = std::sqrt(span.x * span.x + span.y * span.y);
    Emitter e;
    e.delay = delay;
    e.emitRate = 180.0f;
    e.position = from;
    e.velocity = span * (kTrailSpeed / distance);
    e.lifetime = distance / kTrailSpeed;
    e.generator = trailParticle(system, spellId);
    system.addEmitter(std::move(e));
    // The flight time excludes `delay`, so the arrival time is delay plus this value.
    return distance / kTrailSpeed;
}

bool spawnExplosionBurst(ParticleSystem& system, std::uint32_t spellId, vec2 point) {
    Emitter e;
    // 2200 lights per second over 0.2 s gives about 440 lights. The emitter has no velocity, so
    // all of them start around the point.
    e.emitRate = 2200.0f;
    e.position = point;
    e.lifetime = 0.2f;
    e.generator = explosionParticle(system, spellId);
    system.addEmitter(std::move(e));
    return true;
}

// Y grows downward: chips start with negative y velocity under positive gravity. Each update at or
// below the floor row flips the vertical speed and halves it. The counter is tested before it is
// raised, so with limit 1 the third floor contact ages the particle to its lifetime. Horizontal
// speed is left unchanged.
void Bouncer::update(Particle& particle, float /*dt*/) {
    if (particle.position.y >= floor) {
        particle.velocity.y *= -0.5f;
        if (bounces > limit) particle.age = particle.lifetime;
        ++bounces;
    }
}

void addGolemChips(ParticleSystem& system, IntVector2 point, const std::vector<Color32>& colours, int amount) {
    // Integer division: an amount of 10 gives 3 chips, and 2 gives none.
    const int n = amount / 3;
    if (n < 1 || colours.empty()) return;
    const SpriteDef chip = spriteOrEmpty(system.spriteIndex(), "Particles1/WhiteLight3x3");
    // The spread grows with the square root of the amount. An amount of 100 gives s = 10, kx = 5
    // and ky = 10, so the horizontal spread is 40 px/s and the upward spread 80 px/s.
    const float s = std::sqrt(float(amount));
    const float kx = s / 10.0f + 4.0f;
    const float ky = s / 5.0f + 8.0f;
    Random& random = effectRandom();
    for (int i = 0; i < n; ++i) {
        Particle p;
        p.kind = kParticleSprite;
        p.sprite = chip;
        // Starts 16 px above the hit, so the chip falls back onto row point.y, which is the
        // Bouncer's floor.
        p.position = {float(point.x), float(point.y - 16)};
        p.velocity.x = 8.0f * kx * float(random.normal());
        // The fabs and the minus sign make every launch go upward.
        p.velocity.y = -8.0f * std::fabs(ky * float(random.normal()));
        p.acceleration = {0.0f, 240.0f};
        // A lifetime of 1000 s means the Bouncer, not age, ends the chip.
        p.lifetime = 1000.0f;
        p.velocityDamp = 1.0f;
        p.color = colours[std::size_t(effectRandomBelow(std::int32_t(colours.size())))];
        // Built from the hit row and a limit of 1 or 2.
        p.updater = std::make_unique<Bouncer>(float(point.y), unsigned(1 + effectRandomBelow(2)));
        system.addParticle(std::move(p));
    }
}

void addColourSpray(ParticleSystem& system, IntVector2 point, int height, int amount, Color32 colour) {
    const int r = int((colour >> 16) & 0xFFu), g = int((colour >> 8) & 0xFFu), b = int(colour & 0xFFu);
    // A channel counts as dominant when it is more than twice each of the other two. For example,
    // r = 200, g = 30, b = 20 gives class 1 (red). Class 2 is green, and anything else is 0.
    const int colourClass = (r > 2 * g && r > 2 * b) ? 1 : (g > 2 * r && g > 2 * b) ? 2 : 0;
    Emitter e;
    // amount * 5 / 2 drops spread over the 0.066 s life. For amount 10, that is 25 / 0.066, about
    // 379 per second, so about 25 drops.
    e.emitRate = float(amount * 5 / 2) / 0.066f;
    e.lifetime = 0.066f;
    e.position = {float(point.x), float(point.y - height / 2)};
    // A negative amount counts as 0 here, so the velocity spread never takes the root of a
    // negative.
    const float root = std::sqrt(float(std::max(amount, 0)));
    e.generator = [colourClass, root, colour, point](const Emitter& em) {
        static constexpr IntVector2 kRedDrops[] = {{1744, 31}, {1748, 31}, {1752, 31}, {1744, 35},
                                                   {1748, 35}, {1752, 35}, {1744, 39}, {1748, 39}};
        static constexpr IntVector2 kGreenDrops[] = {{1756, 30}, {1760, 30}, {1764, 30},
                                                     {1756, 34}, {1760, 34}, {1764, 34}};
        Random& random = effectRandom();
        Particle p;
        p.position.x = em.position.x + 3.0f * float(random.normal());
        p.position.y = em.position.y + 3.0f * float(random.normal());
        p.velocity.x = float(random.normal()) * 37.0f * (root / 15.0f + 0.5f);
        // The spread grows with the square root of the amount, plus a fixed 70 px/s upward bias
        // against the 320.81 px/s² gravity.
        p.velocity.y = float(random.normal()) * 6.5f * root - 70.0f;
        p.acceleration = {0.0f, 320.81f};
        p.lifetime = 10.0f;
        p.velocityDamp = 1.0f;
        // A 256-pixel square centred on point.x, with its bottom edge on point.y.
        p.clipRect = {point.x - 128, point.y - 256, 256, 256};
        // Only the RGB bits are passed on.
        p.color = jitterColor(std::int32_t(colour & 0xFFFFFFu));
        // For red or green blood, about one drop in nine becomes a sprite.
        if (colourClass != 0 && effectRandomBelow(9) == 5) {
            // Picks one of eight or six fixed 4 x 4 cells of texture 0. The colour becomes opaque
            // white instead of the jittered blood colour.
            const IntVector2 cell = colourClass == 1 ? kRedDrops[effectRandomBelow(8)] : kGreenDrops[effectRandomBelow(6)];
            p.kind = kParticleSprite;
            p.color = 0xFFFFFFFFu;
            p.sprite = SpriteDef{.textureIndex = 0, .x = cell.x, .y = cell.y, .w = 4, .h = 4};
        }
        return p;
    };
    system.addEmitter(std::move(e));
}

void addHitSparks(ParticleSystem& system, IntVector2 point, float strength) {
    for (int i = 0; i < 5; ++i) {
        Emitter e;
        e.emitRate = 120.0f * strength;
        // The five emitters start at 0, 0.075, 0.15, 0.225 and 0.3 s. Each emits 120 * strength *
        // 0.2 = 24 * strength sparks, each from a random point within 16 px of the hit.
        e.delay = 0.075f * float(i);
        e.lifetime = 0.2f;
        e.position = effectRandom().pointInCircle(16.0f, float(point.x), float(point.y));
        e.generator = [strength](const Emitter& em) {
            Random& random = effectRandom();
            Particle p;
            p.position = em.position;
            p.velocity.x = 25.0f * strength * float(random.normal());
            p.velocity.y = 25.0f * strength * float(random.normal());
            p.lifetime = 0.5f;
            p.alphaFunction = &rootFade0_5;
            // Red and green are independent draws in 0..254, and blue is always full.
            const std::uint32_t green = std::uint32_t(effectRandomBelow(255));
            const std::uint32_t red = std::uint32_t(effectRandomBelow(255));
            p.color = 0xFF0000FFu | red << 16 | green << 8;
            return p;
        };
        system.addEmitter(std::move(e));
    }
}

void addImpactRings(ParticleSystem& system, IntVector2 point, float strength) {
    // Strength 4 gives 300 per second, so 60 sparkles per emitter and 180 in total. A negative
    // strength gives a rate of 0.
    const float rate = 150.0f * std::sqrt(std::max(strength, 0.0f));
    const SpriteDef sparkle = spriteOrEmpty(system.spriteIndex(), "Particles1/Sparkle5x5");
    for (int i = 0; i < 3; ++i) {
        Emitter e;
        e.emitRate = rate;
        e.delay = 0.06f * float(i);
        e.lifetime = 0.2f;
        e.position = effectRandom().pointInCircle(8.0f, float(point.x), float(point.y));
        e.generator = [sparkle](const Emitter& em) {
            Particle p;
            p.position = em.position;
            // Alternates by the emitter's emittedCount: even counts draw the sparkle sprite, and
            // odd counts keep the default kind.
            if (em.emittedCount % 2 == 0) {
                p.kind = kParticleSprite;
                p.sprite = sparkle;
            }
            p.lifetime = 0.66f;
            p.alphaFunction = &rootFade0_66;
            const std::uint32_t tone = std::uint32_t(200 + effectRandomBelow(56));
            // The same tone of 200..255 goes into red and blue, with green at 0.
            p.color = 0xFF000000u | tone << 16 | tone;
            // Each particle gets an updater of its own.
            p.updater = std::make_unique<BrownianMotionParticleUpdater>(120.0f);
            return p;
        };
        system.addEmitter(std::move(e));
    }
}

void addSpellAura(ParticleSystem& system, IntVector2 point) {
    // The two glows as whole-texture sprites; a world without them shows dots.
    auto glow = [&system](std::uint32_t nameId) {
        SpriteDef s;
        try {
            SpriteIndex& index = system.spriteIndex();
            // When the name is found, the sprite covers the whole texture from (0, 0). Otherwise,
            // or on an exception, it stays empty with width 0.
            if (auto id = index.findTextureId(nameId)) {
                const Texture& t = index.texture(*id);
                s.textureIndex = *id;
                s.w = t.width();
                s.h = t.height();
            }
        } catch (const std::exception&) {
            s = {};
        }
        return s;
    };
    Emitter e;
    e.emitRate = 45.0f;
    e.lifetime = 0.6f;
    e.position = {float(point.x), float(point.y)};
    // Both glows are resolved once, when the aura is added, and captured by value.
    e.generator = [rare = glow(kAuraGlowRare), common = glow(kAuraGlowCommon)](const Emitter& em) {
        static constexpr Color32 kColours[] = {0xFFFF0000u, 0xFF0000FFu, 0xFFFF00FFu};
        Random& random = effectRandom();
        Particle p;
        p.position.x = em.position.x + 13.0f * float(random.normal());
        p.position.y = em.position.y + 13.0f * float(random.normal());
        p.velocity.x = 13.0f * float(random.normal());
        p.velocity.y = 13.0f * float(random.normal());
        p.lifetime = 0.6f;
        // 21 of the 101 possible remainders (0..20) choose the rare glow, so about 21% of the
        // glows are rare.
        const SpriteDef& sprite = random.drawInt24() % 101 <= 20 ? rare : common;
        if (sprite.w > 0) {
            p.kind = kParticleSprite;
            p.sprite = sprite;
        }
        p.alphaFunction = &sineGlow;
        p.color = kColours[random.drawInt24() % 3];
        return p;
    };
    system.addEmitter(std::move(e));
}

void addCrumblingImage(ParticleSystem& system, const std::uint32_t* pixels, int width, int height, IntVector2 cell) {
    if (!pixels) return;
    Random& random = effectRandom();
    // The kill box spans three cells: from one cell left of `cell` to one right, on the cell's own
    // 32-pixel row. Cell (2, 3) gives x 32..128 and y 96..128.
    const Rect kill{cell.x * 32 - 32, cell.y * 32, 96, 32};
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const std::uint32_t colour = pixels[std::size_t(r) * std::size_t(width) + std::size_t(c)];
            // Pixels whose alpha byte is 0 are skipped.
            if ((colour >> 24) == 0) continue;
            for (int k = 0; k < 2; ++k) {
                Particle p;
                p.position = {float(cell.x * 32 + c), float(cell.y * 32 + r)};
                // The two grains start at the same pixel but drift sideways at different uniform
                // speeds within ±14 px/s, then fall under 26.81 px/s² gravity.
                p.velocity = {random.uniformReal(-14.0f, 14.0f), 0.0f};
                p.acceleration = {0.0f, 26.81f};
                p.velocityDamp = 1.0f;
                p.lifetime = 5.0f;
                p.color = colour;
                p.clipRect = kill;
                system.addParticle(std::move(p));
            }
        }
    }
}

void addDissolvingImage(ParticleSystem& system, const std::uint32_t* pixels, int width, int height, IntVector2 cell) {
    if (!pixels) return;
    Random& random = effectRandom();
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const std::uint32_t colour = pixels[std::size_t(r) * std::size_t(width) + std::size_t(c)];
            if ((colour >> 24) == 0) continue;
            // Each opaque pixel gives 1 or 2 particles.
            const int count = 1 + random.drawInt24() % 2;
            for (int k = 0; k < count; ++k) {
                Particle p;
                p.position = {float(cell.x * 32 + c), float(cell.y * 32 + r)};
                p.velocity.x = 23.8f * float(random.normal());
                // The minus sign and fabs keep every particle rising. The speed is |18.5N + 45|,
                // mostly around 45 px/s.
                p.velocity.y = -std::fabs(18.5f * float(random.normal()) + 45.0f);
                p.velocityDamp = 1.0f;
                p.lifetime = 1.5f;
                p.alphaFunction = &fade1To1_5;
                p.color = colour;
                system.addParticle(std::move(p));
            }
        }
    }
}

}  // namespace drav::fx
