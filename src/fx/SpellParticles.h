#pragma once
// Layer: engine (core, script, render, fx, ui). Includes only engine folders.
//
// The pieces that the code-built spell effects share: a random source of their own,
// the three colour pickers, the family of alpha curves, the light trail that a ball
// flies along and the burst it ends in, and the builders of hit and burst effects
// that need nothing but a particle system. The battle-facing wrappers (which find
// the current battle's particle system) live in spells/HitEffects.h.
//
// Everything here appends emitters or particles to a system and returns at once; the
// system animates and removes them. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Crc32.h"
#include "core/Geometry.h"

namespace drav {
class Random;
}  // namespace drav

namespace drav::fx {

struct Particle;
struct Emitter;
class ParticleSystem;
class ParticleUpdater;
class Bouncer;  // fx/Bouncer.h

// The ball spells, whose trails and bursts differ by spell.
namespace ballspell {
inline constexpr std::uint32_t kFireball = crc32("Fireball");
inline constexpr std::uint32_t kColdBall = crc32("Cold Ball");
inline constexpr std::uint32_t kAngledColdBall = crc32("Angled Cold Ball");
inline constexpr std::uint32_t kShockBall = crc32("Shock Ball");
}  // namespace ballspell

// A generator in the particle system's sense: makes one particle from its emitter.
using ParticleGenerator = std::function<Particle(const Emitter&)>;

// ---------------------------------------------------------------------------------
// Random source and colours

// The effects' own generator (effectsRandom()): every draw of what is only drawn comes
// from it, never from the rules' generators (sharedRandom(), the C library's rand()), so
// that the number of frames drawn never shifts the rules' dice.
Random& effectRandom();
// A draw of effectRandom() in [0, n); 0 when n is not positive.
std::int32_t effectRandomBelow(std::int32_t n);

// Orange-yellow flame: red 225 + 30N, then green 128 + 15N (clamped, truncated),
// blue 0, opaque.
Color32 randomFlameColor();
// One of cyan, deep blue, blue, yellow and white.
Color32 randomSparkColor();
// One of two pale blues and white.
Color32 randomFrostColor();

// ---------------------------------------------------------------------------------
// Alpha curves: opacity 0..1 by the particle's age t in seconds. "Fade a..b" is 1
// up to a, then falls linearly to 0 at b.

float fade1To1_5(float t);      // fade 1.0..1.5
float fade0_3To0_4(float t);    // fade 0.3..0.4
float fade0_6To0_8(float t);    // fade 0.6..0.8
float fade0_7To1(float t);      // fade 0.7..1.0
float linearFade0_6(float t);   // 1 - t/0.6, from full at birth
float rootFade0_66(float t);    // sqrt(1 - t/0.66)
float rootFade0_5(float t);     // sqrt(1 - 2t)
float sineGlow(float t);        // 0.4 sin(pi t): a soft pulse that never goes above 0.4
// Full for the first 70% of a life of `life` seconds, then linearly to 0 at its end.
float lateFade(float t, float life);
float lateFade1_45(float t);    // lateFade over 1.45 s
float lateFade0_95(float t);    // lateFade over 0.95 s

// A ball's light trail: in over 0.1 s, full until 0.5 s, out to 0 at 0.7 s.
float trailFade(float t);
// The explosion burst: in over 0.1 s, full until 0.6 s, out to 0 at 0.8 s.
float explosionFade(float t);

// ---------------------------------------------------------------------------------
// Light trail and explosion burst of the ball spells (white lights tinted by spell)

// The kind of explosion that poisons instead of burning; its burst is green.
inline constexpr std::uint32_t kPoisoningExplosion = 0xC266B997u;

// The colour of one light of a ball's trail (trail = true) or burst by the spell:
// frost for the cold balls, sparks for Shock Ball, flame for Fireball, green of
// varying brightness for the poisoning burst, white otherwise.
Color32 spellLightColor(std::uint32_t spellId, bool trail);

// Generators of trail and burst lights. Each looks the light sprites up once, now,
// and draws from the system's own random source.
ParticleGenerator trailParticle(ParticleSystem& system, std::uint32_t spellId);
ParticleGenerator explosionParticle(ParticleSystem& system, std::uint32_t spellId);

// Adds an emitter that flies from `from` to `to` (map pixels) at 450 px/s, shedding
// 180 lights a second, after `delay` seconds. Returns the flight time. The caller
// never passes from == to.
float spawnLightTrail(std::uint32_t spellId, ParticleSystem& system, float delay, vec2 from, vec2 to);
// Adds a 0.2 s burst of about 440 lights at the point. Always true: it serves as the
// one-frame update of the explosion's battle event.
bool spawnExplosionBurst(ParticleSystem& system, std::uint32_t spellId, vec2 point);

// ---------------------------------------------------------------------------------
// Hit and burst builders on a given system (points in map pixels)

// Chips thrown up from a hit on a stone-like fighter: amount / 3 of them, coloured
// from `colours` (must not be empty), bouncing on the row point.y. Nothing for an
// amount below 3.
void addGolemChips(ParticleSystem& system, IntVector2 point, const std::vector<Color32>& colours, int amount);
// A spray of blood of the colour from the bottom centre of a fighter `height` pixels
// tall: about 2.5 x amount drops, some of them droplet sprites for red or green blood.
void addColourSpray(ParticleSystem& system, IntVector2 point, int height, int amount, Color32 colour);
// Five staggered bursts of blue-white sparks around the point (a shield taking a hit).
void addHitSparks(ParticleSystem& system, IntVector2 point, float strength);
// Three staggered bursts of wandering purple sparkles around the point.
void addImpactRings(ParticleSystem& system, IntVector2 point, float strength);
// A short 0.6 s aura of coloured glows around the point.
void addSpellAura(ParticleSystem& system, IntVector2 point);
// The opaque pixels of an ARGB image (width x height, row by row) standing on a
// battle cell, falling as grains. Two grains per opaque pixel.
void addCrumblingImage(ParticleSystem& system, const std::uint32_t* pixels, int width, int height, IntVector2 cell);
// The opaque pixels of an ARGB image on a battle cell rising and fading over 1.5 s.
void addDissolvingImage(ParticleSystem& system, const std::uint32_t* pixels, int width, int height, IntVector2 cell);

}  // namespace drav::fx
