// Missiles built in code: projectile sprites, darts and bolts, Boulder, Spore Bolt.
#include "fx/MissileParticles.h"

#include <cmath>
#include <cstdlib>

#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "render/SpriteIndex.h"

namespace drav::fx {

namespace {

// A straight-line flight: start point, velocity in pixels per second and the time it takes.
struct Flight {
    vec2 from, velocity;
    float seconds = 0.0f;
};

// Constant speed from one point to the other; no flight for equal points.
bool flight(float fromX, float fromY, float toX, float toY, float speed, Flight& out) {
    // Example: from (0,0) to (30,40) at 450 gives length 50, velocity (270,360) and 0.111 s.
    const float dx = toX - fromX, dy = toY - fromY;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written with negations so that a NaN length or speed also means no flight.
    if (!(length > 0.0f) || !(speed > 0.0f)) return false;
    out.from = {fromX, fromY};
    out.velocity = {dx / length * speed, dy / length * speed};
    out.seconds = length / speed;
    return true;
}

// Adds the emitter and gives it the missile's fixed id (0 flight, 1 impact).
void addWithId(ParticleSystem& system, Emitter e, std::int32_t id) { system.addEmitter(std::move(e)).id = id; }

// A single sprite riding its emitter for the whole flight.
void addRider(ParticleSystem& system, const SpriteDef& sprite, const Flight& f) {
    // The emitter moves along the flight and lives for its duration.
    Emitter e;
    e.emitRate = 1000.0f;
    e.fixedEmitCount = 1;
    e.position = f.from;
    e.velocity = f.velocity;
    e.lifetime = f.seconds;
    // The particle gets the flight's own start, velocity and lifetime, so it travels the same path
    // and ends when the flight does.
    e.generator = [sprite, f](const Emitter&) {
        Particle p;
        p.position = f.from;
        p.velocity = f.velocity;
        p.velocityDamp = 1.0f;
        p.lifetime = f.seconds;
        p.color = 0xFFFFFFFFu;
        p.kind = kParticleSprite;
        p.sprite = sprite;
        return p;
    };
    addWithId(system, std::move(e), 0);
}

// Two independent normal samples scaled alike, used as a random blob of velocities.
vec2 normalPair(Random& r, float scale) { return {float(scale * r.normal()), float(scale * r.normal())}; }

constexpr Color32 kSporeColours[5] = {0xFF00FF00u, 0x8000FF00u, 0xC000FF00u, 0xC064FF64u, 0xFF00C000u};

}  // namespace

// Speed is 450 pixels per second times speedFactor; returns the flight time, or 0 with nothing
// added when the points are equal or the speed is not positive.
float makeProjectileTrail(const SpriteDef& sprite, ParticleSystem& system, float speedFactor, float fromX, float fromY,
                          float toX, float toY) {
    Flight f;
    if (!flight(fromX, fromY, toX, toY, 450.0f * speedFactor, f)) return 0.0f;
    addRider(system, sprite, f);
    return f.seconds;
}

// Converts cells to the pixel centres of 32-pixel cells: cell (2,3) becomes (80,112).
float makeProjectileEffect(const SpriteDef& sprite, IntVector2 from, IntVector2 to, ParticleSystem& system,
                           float speedFactor) {
    return makeProjectileTrail(sprite, system, speedFactor, float(from.x * 32 + 16), float(from.y * 32 + 16),
                               float(to.x * 32 + 16), float(to.y * 32 + 16));
}

float makeDartEffect(std::uint32_t spellId, ParticleSystem& system, float speedFactor, float fromX, float fromY,
                     float toX, float toY) {
    // The spell is recognised by comparing its id with crc32 of each spell name; an id matching
    // none returns 0 and adds no emitters.
    Color32 (*colour)() = nullptr;
    bool bolt = false;
    if (spellId == crc32("Cold Dart") || spellId == crc32("Cold Bolt")) colour = randomFrostColor;
    if (spellId == crc32("Shock Dart") || spellId == crc32("Shock Bolt")) colour = randomSparkColor;
    if (spellId == crc32("Fire Dart") || spellId == crc32("Firebolt")) colour = randomFlameColor;
    if (!colour) return 0.0f;
    bolt = spellId == crc32("Cold Bolt") || spellId == crc32("Shock Bolt") || spellId == crc32("Firebolt");
    // Bolts get wider trail and impact spreads and denser emission than darts.
    const float spread = bolt ? 25.0f : 13.0f;
    const float impactSpread = bolt ? 43.0f : 35.0f;

    float seconds = 0.0f;
    Flight f;
    // When the flight fails, seconds stays 0 and only the impact below is added, with no delay.
    if (flight(fromX, fromY, toX, toY, 650.0f * speedFactor, f)) {
        seconds = f.seconds;
        Emitter e;
        e.emitRate = bolt ? 750.0f : 150.0f;
        e.position = f.from;
        e.velocity = f.velocity;
        e.lifetime = f.seconds;
        // Each trail particle starts at the emitter's current position with a random velocity plus
        // a tenth of the emitter's, so the trail drifts slightly forward.
        e.generator = [spread, colour](const Emitter& from) {
            Random& r = effectRandom();
            Particle p;
            p.position = from.position;
            const vec2 n = normalPair(r, spread);
            p.velocity = {n.x + 0.1f * from.velocity.x, n.y + 0.1f * from.velocity.y};
            p.velocityDamp = 0.35f;
            p.lifetime = 0.6f;
            p.color = colour();
            p.alphaFunction = linearFade0_6;
            return p;
        };
        addWithId(system, std::move(e), 0);
    }
    Emitter impact;
    impact.position = {toX, toY};
    // The impact waits for the flight time, so it starts as the missile arrives.
    impact.delay = seconds;
    impact.lifetime = 0.25f;
    impact.emitRate = bolt ? 750.0f : 450.0f;
    impact.generator = [impactSpread, colour, bolt](const Emitter& from) {
        Particle p;
        p.position = from.position;
        p.velocity = normalPair(effectRandom(), impactSpread);
        p.color = colour();
        p.lifetime = bolt ? 0.8f : 0.4f;
        p.alphaFunction = bolt ? fade0_6To0_8 : fade0_3To0_4;
        p.velocityDamp = 0.4f;
        return p;
    };
    addWithId(system, std::move(impact), 1);
    return seconds;
}

// Speed is a fixed 1000 pixels per second, not scaled by a speed factor.
float makeBoulderEffect(ParticleSystem& system, float fromX, float fromY, float toX, float toY) {
    Flight f;
    if (!flight(fromX, fromY, toX, toY, 1000.0f, f)) return 0.0f;
    SpriteDef rock;
    // If the boulder texture is not found, textureIndex keeps its default value.
    if (const auto texture = system.spriteIndex().findTextureId(kBoulderTexture)) rock.textureIndex = *texture;
    rock.w = 7;
    rock.h = 7;
    addRider(system, rock, f);
    Emitter chips;
    chips.position = {toX, toY};
    chips.delay = f.seconds;
    chips.emitRate = 200.0f;
    chips.lifetime = 0.05f;
    // Chips reuse the 7x7 rock sprite, scattered from the target with random velocities.
    chips.generator = [rock](const Emitter& from) {
        Particle p;
        p.position = from.position;
        p.velocity = normalPair(effectRandom(), 45.0f);
        p.lifetime = 0.4f;
        p.color = 0xFFFFFFFFu;
        p.kind = kParticleSprite;
        p.sprite = rock;
        p.alphaFunction = fade0_3To0_4;
        p.velocityDamp = 0.4f;
        return p;
    };
    addWithId(system, std::move(chips), 1);
    return f.seconds;
}

// Follows the dart pattern at a fixed 500 pixels per second with green colours, but returns early,
// without a burst, when the flight fails.
float makeSporeBoltEffect(ParticleSystem& system, float fromX, float fromY, float toX, float toY) {
    Flight f;
    if (!flight(fromX, fromY, toX, toY, 500.0f, f)) return 0.0f;
    Emitter e;
    e.emitRate = 750.0f;
    e.position = f.from;
    e.velocity = f.velocity;
    e.lifetime = f.seconds;
    e.generator = [](const Emitter& from) {
        Particle p;
        p.position = from.position;
        const vec2 n = normalPair(effectRandom(), 25.0f);
        p.velocity = {n.x + 0.1f * from.velocity.x, n.y + 0.1f * from.velocity.y};
        p.velocityDamp = 0.35f;
        p.lifetime = 0.6f;
        // Each particle picks one of the five colours at random.
        p.color = kSporeColours[effectRandomBelow(5)];
        p.alphaFunction = linearFade0_6;
        return p;
    };
    addWithId(system, std::move(e), 0);
    Emitter burst;
    burst.position = {toX, toY};
    burst.delay = f.seconds;
    burst.emitRate = 750.0f;
    burst.lifetime = 0.25f;
    burst.generator = [](const Emitter& from) {
        Particle p;
        p.position = from.position;
        p.velocity = normalPair(effectRandom(), 43.0f);
        p.lifetime = 1.0f;
        p.color = kSporeColours[effectRandomBelow(5)];
        p.alphaFunction = fade0_7To1;
        p.velocityDamp = 0.4f;
        return p;
    };
    addWithId(system, std::move(burst), 1);
    return f.seconds;
}

}  // namespace drav::fx
