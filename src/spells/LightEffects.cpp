/*
 * Builds the sparks of elemental touches and weapon hits and the coloured rays of a gaze, and
 * queues the rules of the touch spells and Prismatic Spray. lightBurst and addLightRay are the two
 * particle builders; gazeRay fans many rays out of addLightRay, and prismaticSprayEffect uses
 * gazeRay for its picture before rolling its hexes. handsEffect and prismaticSprayEffect queue
 * sound, damage, messages and waits on the running battle, and draw only when that battle has a
 * particle system. installLightEffects hands these to the spell-effect and battle-spell services,
 * and installRaysEffects also installs the storm and summon effects.
 */
#include "spells/LightEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/Damage.h"
#include "battle/SpecialAbilities.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "spells/BattleParticles.h"
#include "spells/BattleSpellIds.h"
#include "spells/BattleSpells.h"
#include "spells/BattleSpellsInternal.h"
#include "spells/SpellDatabase.h"
#include "spells/StormEffects.h"
#include "spells/SummonEffects.h"

namespace drav {

namespace fx {

namespace {

// Seven ray colours, picked by randomRayColour from the remainder of a 24-bit draw.
constexpr std::array<Color32, 7> kRayColours = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u,
                                                0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFFFFu};

Color32 randomRayColour() { return kRayColours[std::size_t(effectRandom().drawInt24()) % kRayColours.size()]; }

enum class BurstColour { White, Frost, Spark, Flame };

struct BurstClass {
    float speed = 1.0f;
    BurstColour colour = BurstColour::White;
};

// Compares the id with the CRC32 of each listed name in turn; an id not in the table gets the
// defaults, speed 1 and white, and the two "Hit2" names fly a quarter faster.
BurstClass burstClass(std::uint32_t id) {
    static constexpr struct {
        const char* name;
        float speed;
        BurstColour colour;
    } kClasses[] = {
        {"IceHit2", 1.25f, BurstColour::Frost},      {"Ice Weapon", 1.0f, BurstColour::Frost},
        {"IceHit1", 1.0f, BurstColour::Frost},       {"Icy Hands", 1.0f, BurstColour::Frost},
        {"Shocky Hands", 1.0f, BurstColour::Spark},  {"FireHit2", 1.25f, BurstColour::Flame},
        {"Burning Hands", 1.0f, BurstColour::Flame}, {"Fire Weapon", 1.0f, BurstColour::Flame},
        {"FireHit1", 1.0f, BurstColour::Flame},
    };
    for (const auto& c : kClasses)
        if (crc32(c.name) == id) return {c.speed, c.colour};
    return {};
}

Color32 burstColour(BurstColour c) {
    switch (c) {
    case BurstColour::Frost: return randomFrostColor();
    case BurstColour::Spark: return randomSparkColor();
    case BurstColour::Flame: return randomFlameColor();
    case BurstColour::White: break;
    }
    return 0xFFFFFFFFu;
}

// Fades linearly to nothing over 0.04 s, the lifetime of a ray spark, so each spark is at full
// strength only when it is born.
float rayFade(float t) { return 1.0f - std::clamp(t / 0.04f, 0.0f, 1.0f); }

vec2 toVec(IntVector2 p) { return {float(p.x), float(p.y)}; }


}  // namespace

void lightBurst(ParticleSystem& system, std::uint32_t id, IntVector2 point) {
    // Strong bursts double the rate: over the 0.1 s lifetime that is about 52 sparks instead of
    // 26.
    const bool strong = id == crc32("IceHit2") || id == crc32("FireHit2");
    const BurstClass cls = burstClass(id);
    const SpriteDef small = spl::spriteOrNone(system, "Particles1/WhiteLight3x3");
    // Three of the five slots hold the small sprite, so about three sparks in five are 3x3, one in
    // five 8x8 and one in five 4x4.
    const std::array<SpriteDef, 5> sprites = {spl::spriteOrNone(system, "Particles1/WhiteLight8x8"),
                                              spl::spriteOrNone(system, "Particles1/WhiteLight4x4"), small, small, small};
    Emitter e;
    e.position = toVec(point);
    e.lifetime = 0.1f;
    e.emitRate = strong ? 520.0f : 260.0f;
    e.generator = [cls, sprites](const Emitter& from) {
        Random& r = effectRandom();
        Particle p;
        // Sparks scatter around the point with a normal spread of 3 pixels and fly off with a
        // normal spread of 22 pixels a second on each axis, scaled by the class speed.
        p.position = from.position + vec2(float(3.0 * r.normal()), float(3.0 * r.normal()));
        p.velocity = vec2(float(22.0 * r.normal()), float(22.0 * r.normal())) * cls.speed;
        p.lifetime = 0.7f;
        p.kind = kParticleSprite;
        p.sprite = sprites[std::size_t(r.drawInt24()) % sprites.size()];
        p.blendMode = kParticleBlendAdditive;
        p.color = burstColour(cls.colour);
        p.alphaFunction = &trailFade;
        return p;
    };
    system.addEmitter(std::move(e));
}

std::int32_t raySparkCount(float length) {
    // A negative length counts as zero, and the fraction is dropped before halving.
    const auto n = static_cast<std::uint32_t>(std::max(length, 0.0f));
    // Half the whole pixels, never below one: length 7.6 gives 7 pixels and 3 sparks, while
    // lengths 3 and 0 both give 1.
    return n / 2 >= 2 ? std::int32_t(n / 2) : 1;
}

// 0.04 s per 600 pixels, which is 15000 pixels a second: a 300-pixel ray takes 0.02 s.
float rayDuration(float length) { return length / 600.0f * 0.04f; }

Emitter& addLightRay(ParticleSystem& system, IntVector2 a, IntVector2 b, float delay, Color32 colour) {
    const vec2 from = toVec(a), to = toVec(b);
    const vec2 d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    const std::int32_t count = raySparkCount(length);
    // A ray onto its own start still shows its one spark, within a frame.
    const float duration = std::max(rayDuration(length), 0.001f);
    const SpriteDef sprite = spl::spriteOrNone(system, "Particles1/WhiteLight3x3");
    Emitter e;
    e.position = from;
    e.delay = delay;
    e.fixedEmitCount = count;
    // Half a spark more than the count: rounding must not lose the last one.
    e.emitRate = (float(count) + 0.5f) / duration;
    e.lifetime = duration;
    e.generator = [from, to, count, colour, sprite](const Emitter& em) {
        Random& r = effectRandom();
        // Spark n sits n / count of the way along, so the first is at a and the last is one step
        // short of b.
        const float f = float(em.emittedCount) / float(count);
        Particle p;
        p.position = from * (1.0f - f) + to * f;
        p.velocity = vec2(float(80.0 * r.normal()), float(80.0 * r.normal()));
        p.lifetime = 0.04f;
        p.color = colour;
        p.kind = kParticleSprite;
        p.sprite = sprite;
        p.blendMode = kParticleBlendAdditive;
        p.alphaFunction = &rayFade;
        return p;
    };
    return system.addEmitter(std::move(e));
}

void gazeRay(IntVector2 from, ParticleSystem& system, IntVector2 to) {
    Random& points = effectRandom();
    // Thirteen steps of two rays make 26 rays; step i aims at a random point within 24 - i pixels
    // of `to` and starts 0.05 * i s late, so the rays tighten from 24 to 12 pixels over 0.6 s.
    for (int i = 0; i <= 12; ++i)
        for (int k = 0; k < 2; ++k) {
            const vec2 p = points.pointInCircle(float(24 - i), float(to.x), float(to.y));
            addLightRay(system, from, {std::int32_t(p.x), std::int32_t(p.y)}, 0.05f * float(i), randomRayColour());
        }
    const SpriteDef sprite = spl::spriteOrNone(system, "Particles1/WhiteLight3x3");
    Emitter e;
    e.position = toVec(to);
    // The closing sparks start 0.05 s in and run for 0.65 s at 150 a second, about 97 of them,
    // slowed by a damping of 0.4; no blend mode or fade is set, so they keep the particle's
    // defaults.
    e.delay = 0.05f;
    e.emitRate = 150.0f;
    e.lifetime = 0.65f;
    e.generator = [sprite](const Emitter& em) {
        Random& r = effectRandom();
        Particle p;
        p.position = em.position;
        p.velocity = vec2(float(60.0 * r.normal()), float(60.0 * r.normal()));
        p.lifetime = 0.4f;
        p.velocityDamp = 0.4f;
        p.kind = kParticleSprite;
        p.sprite = sprite;
        p.color = randomRayColour();
        return p;
    };
    system.addEmitter(std::move(e));
}

void handsEffect(Fighter& caster, std::uint32_t spellId, IntVector2 cell, std::int32_t level) {
    Battle* b = runningBattle();
    if (!b) return;
    static constexpr struct {
        const char* spell;
        std::uint32_t sound;
        DamageKind kind;
        std::int32_t most;  // times the level; the least is 10 times it
        std::uint32_t text;
    } kTouches[] = {
        {"Shocky Hands", 0x31712F9Cu, DamageKind::Shock, 40, 0xD54DF8A9u},
        {"Burning Hands", 0x8778CC82u, DamageKind::Fire, 40, 0xE92E1747u},
        {"Injurious Touch", crc32("Clop"), DamageKind::Magic, 30, 0x49625AB6u},
        {"Icy Hands", 0xD6214918u, DamageKind::Cold, 40, 0x4F289B82u},
    };
    // Finds the spell by the CRC32 of each name; an id outside the four is not known, so it gets
    // no sound and no damage.
    const auto* touch = std::find_if(std::begin(kTouches), std::end(kTouches),
                                     [spellId](const auto& t) { return crc32(t.spell) == spellId; });
    const bool known = touch != std::end(kTouches);
    // Injurious Touch still deals damage on a hit, but throws no sparks.
    const bool injurious = spellId == crc32("Injurious Touch");
    ParticleSystem* particles = spl::battleParticles(*b);

    b->queueClearMessage();
    if (known) b->queuePlaySound(touch->sound);
    Fighter* target = b->fighterAt(cell);
    if (target && known) {
        // Damage is uniform between 10 and `most` times the level: Burning Hands at level 4 rolls
        // 40 to 160.
        const double amount = sharedRandom().uniformInt(10 * level, touch->most * level);
        b->queueApplyDamage(caster.id, target->id, Damage(touch->kind, amount), true,
                            bsp::withName(touch->text, *target));
        // The timer starts after the damage is queued, and the wait below is measured from it:
        // 0.05 s in quick combat, otherwise the configured message delay in milliseconds, so 1500
        // becomes 1.5 s.
        b->queueStartTimer();
        if (!injurious && particles) lightBurst(*particles, spellId, spl::fighterCentre(*target));
        b->queueWaitTimer(b->quickCombat ? 0.05f : float(config().messageDelay) / 1000.0f);
        b->queueCheckDeath(target->id, 0, true);
    } else if (particles) {
        // With no fighter at the cell, or with an unknown spell, only sparks appear, at the cell's
        // centre pixel: cell (2, 3) gives pixel (80, 112).
        lightBurst(*particles, spellId, {cell.x * 32 + 16, cell.y * 32 + 16});
    }
    // Queued on every path, so the next event waits until the sparks are gone.
    b->queueWaitUntilParticlesDone();
}

void prismaticSprayEffect(Fighter& caster, IntVector2 cell, std::int32_t level, bool noRays) {
    Battle* b = runningBattle();
    if (!b) return;
    // The target cell's centre in map pixels, at 32 pixels per cell.
    IntVector2 point{cell.x * 32 + 16, cell.y * 32 + 16};
    if (!noRays) {
        vec2 blocked{0, 0};
        // When the line of fire is blocked, the stop point comes back in cells and becomes the end
        // pixel; the hexes then fall on whatever fighter stands in that cell, not on the chosen
        // one.
        if (!b->field.traceLineOfFire(caster.cell(), cell, &blocked))
            point = {std::int32_t(blocked.x * 32.0f), std::int32_t(blocked.y * 32.0f)};
        b->queuePlaySound(SpellDatabase::instance().find(crc32("Prismatic Spray")).castSoundId);
        b->queueCenterView({point.x / 32, point.y / 32}, true, true);
        b->queueClearMessage();
        if (ParticleSystem* particles = spl::battleParticles(*b)) gazeRay(spl::fighterCentre(caster), *particles, point);
        b->queueWaitUntilParticlesDone();
    }
    Fighter* target = b->fighterAt({point.x / 32, point.y / 32});
    if (!target) return;
    static constexpr const char* kHexes[] = {"Paralysis",     "Stun Monster", "Confuse Monster",
                                             "Blink",         "Hallucination", "Weakness",
                                             "Blind Rage",    "Sleep",         "Blindness"};
    bool landed = false;
    // The variable is reset before the rolls and set to 1 when any hex lands, so it speaks only of
    // this spray; a caster with no character leaves it untouched.
    if (caster.character) caster.character->setProperty(kPrismaticLandedVariable, 0);
    // Three or four hexes, each drawn from the nine with replacement, so the same hex may be tried
    // twice.
    const int hexes = 3 + std::rand() % 2;
    for (int k = 0; k < hexes; ++k) {
        const char* hex = kHexes[std::rand() % 9];
        // Through the battle's spell service when installed (it is the same
        // resolution; a test may watch it), else directly.
        const auto& apply = battleSpellServices().applySpellToFighter;
        const std::uint32_t hexId = crc32OfString(hex);
        if (apply ? apply(*target, caster.side, hexId, false, level, false)
                  : applySpellToFighter(target, caster.side, hexId, false, level, false)) {
            landed = true;
            if (caster.character) caster.character->setProperty(kPrismaticLandedVariable, 1);
        }
    }
    // The resist message is queued, for 1 second, only when none of the hexes landed.
    if (!landed) b->queueMessage(bsp::replaceFirstName(bspellid::kResistsText, bsp::nameOf(*target)), 1.0);
}

}  // namespace fx

void installLightEffects() {
    SpellEffectServices& s = spellEffectServices();
    // The spell-effect service takes the cell before the spell id; the lambda swaps them for
    // handsEffect.
    s.hands = [](Fighter& caster, IntVector2 cell, std::uint32_t spellId, std::int32_t level) {
        fx::handsEffect(caster, spellId, cell, level);
    };
    s.prismaticSpray = [](Fighter& caster, IntVector2 cell, std::int32_t level) {
        fx::prismaticSprayEffect(caster, cell, level, false);
    };
    BattleSpellServices& a = battleSpellServices();
    // A weapon's spray carries the hexes without the rays.
    a.prismaticSpray = [](Fighter& caster, IntVector2 cell, std::int32_t level) {
        fx::prismaticSprayEffect(caster, cell, level, true);
    };
    // The effect name is hashed at call time, so the names in lightBurst's table pick its colour;
    // a null name, no battle or no particle system draws nothing.
    a.lightBurst = [](const char* effect, vec2 point) {
        Battle* b = runningBattle();
        fx::ParticleSystem* particles = b ? spl::battleParticles(*b) : nullptr;
        if (particles && effect)
            fx::lightBurst(*particles, crc32OfString(effect), {std::int32_t(point.x), std::int32_t(point.y)});
    };
    // Both points are truncated to whole pixels before the rays are built.
    a.gazeRay = [](vec2 from, vec2 to) {
        Battle* b = runningBattle();
        fx::ParticleSystem* particles = b ? spl::battleParticles(*b) : nullptr;
        if (particles)
            fx::gazeRay({std::int32_t(from.x), std::int32_t(from.y)}, *particles,
                        {std::int32_t(to.x), std::int32_t(to.y)});
    };
}

void installRaysEffects() {
    installLightEffects();
    installStormEffects();
    installSummonEffects();
}

}  // namespace drav
