/*
 * Resolves the Blizzard spell on the battle's event queue. chooseBlizzardTargets finds where the
 * ice block lands and which nearby fighters get shards, at most seven of them. blizzardProjectile
 * builds the particle emitters at once and returns when each target is reached, sorted by time.
 * blizzardEffect turns that schedule into waits, sounds and cold damage. The emitters run as soon
 * as they are added while the hits wait on the queue, so the schedule's times are what keep the
 * pictures and the damage in step.
 */
#include "spells/BlizzardEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <set>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/Damage.h"
#include "battle/Fighter.h"
#include "core/Crc32.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "spells/BallEffects.h"
#include "spells/ElementalEffects.h"
#include "fx/SpellParticles.h"

namespace drav::fx {

namespace {

constexpr std::uint32_t kBlizzard = crc32("Blizzard");
constexpr std::uint32_t kHitSound = crc32("Clop");
constexpr const char* kProjectileFile = "ParticleFX/Blizzard_Projectile.json";
// Each trail and burst light picks one of these three at random through effectRandomBelow(3).
constexpr Color32 kColdColours[3] = {0xFF5AFFFFu, 0xFF80FFFFu, 0xFFFFFFFFu};
constexpr float kBlockSpeed = 700.0f;
constexpr float kShardSpeed = 500.0f;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

vec2 toVec(IntVector2 p) { return {float(p.x), float(p.y)}; }

float length(vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// The lights of the ice block and of every shard: pale, slow to drift, a little of
// the emitter's own speed carried along.
std::function<Particle(const Emitter&)> trailParticle(ParticleSystem& system) {
    // The generator keeps a pointer to the system's random source, so the system must outlive the
    // emitters that use it. The spread is normal with a deviation of 25 px/s, plus a tenth of the
    // emitter's velocity: the block at 700 px/s adds 70 px/s along its path.
    Random* random = &system.context().random;
    const SpriteDef light = elemental::sprite(system, "Particles1/WhiteLight3x3");
    return [random, light](const Emitter& e) {
        Particle p;
        p.position = e.position;
        p.velocity = vec2{float(25.0 * random->normal()), float(25.0 * random->normal())} + e.velocity * 0.1f;
        p.velocityDamp = 0.35f;
        // This lifetime matches blizzardTrailFade, which reaches zero at 0.6 s.
        p.lifetime = 0.6f;
        p.kind = elemental::spriteKind(light);
        p.sprite = light;
        p.color = kColdColours[effectRandomBelow(3)];
        p.alphaFunction = blizzardTrailFade;
        return p;
    };
}

// The burst where the block lands: frost lights and, one in twenty, an ice shard.
std::function<Particle(const Emitter&)> burstParticle(ParticleSystem& system) {
    Random* random = &system.context().random;
    const SpriteDef light = elemental::sprite(system, "Particles1/WhiteLight3x3");
    // The shard is a fixed 10x8 region of texture 0, so it needs no sprite lookup.
    const SpriteDef shard{.textureIndex = 0, .x = 1844, .y = 212, .w = 10, .h = 8};
    return [random, light, shard](const Emitter& e) {
        Particle p;
        p.position = e.position;
        p.velocity = {float(100.0 * random->normal()), float(100.0 * random->normal())};
        p.velocityDamp = 0.55f;
        p.lifetime = 0.5f;
        p.alphaFunction = blizzardBurstFade;
        // About one draw in twenty shows the white shard sprite instead of a coloured light.
        if (effectRandomBelow(20) == 0) {
            p.color = 0xFFFFFFFFu;
            p.sprite = shard;
            p.kind = kParticleSprite;
        } else {
            p.color = kColdColours[effectRandomBelow(3)];
            p.sprite = light;
            p.kind = elemental::spriteKind(light);
        }
        return p;
    };
}

// The first emitter of the projectile file; a file that cannot be read is reported
// and the block flies with lights of its own instead.
Emitter* projectileEmitter(ParticleSystem& system, vec2 from) {
    // Both a thrown exception and an empty result fall through to the fallback emitter, so the
    // spell goes on without the file.
    try {
        std::vector<Emitter*> made = system.loadEffect(kProjectileFile, from);
        if (!made.empty()) return made.front();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Blizzard: %s: %s\n", kProjectileFile, e.what());
    }
    // The caller sets the fallback's velocity, lifetime and generator exactly as it does for a
    // loaded emitter.
    Emitter e;
    e.emitRate = 220.0f;
    e.position = from;
    return &system.addEmitter(std::move(e));
}

}  // namespace

// Alpha falls linearly from 1 at age 0 to 0 at 0.6 s, for example 0.75 at 0.15 s, and stays at 0
// afterwards.
float blizzardTrailFade(float age) { return 1.0f - clamp01(age / 0.6f); }

// Alpha stays full until 0.3 s, then falls to 0 at 0.5 s, the burst lights' lifetime; at 0.4 s it
// is 0.5.
float blizzardBurstFade(float age) { return 1.0f - clamp01((age - 0.3f) / 0.2f); }

std::vector<BlizzardArrival> blizzardProjectile(ParticleSystem* system, IntVector2 from,
                                                const std::vector<IntVector2>& targets) {
    std::vector<BlizzardArrival> schedule;
    // blizzardEffect always passes at least the impact point, so it never gets this empty
    // schedule.
    if (targets.empty()) return schedule;
    const vec2 start = toVec(from);
    const vec2 p0 = toVec(targets[0]);
    const float d0 = length(p0 - start);
    // Thrown at its own cell the block has no way to go: it bursts at once.
    const float t0 = d0 / kBlockSpeed;
    // The distance check avoids a division by zero in the velocity; the burst and the arrival at
    // t0 still happen.
    if (system && d0 > 0.0f) {
        Emitter* block = projectileEmitter(*system, start);
        block->velocity = (p0 - start) * (kBlockSpeed / d0);
        // The block emits only for its flight time, so its trail ends at the impact point.
        block->lifetime = t0;
        block->generator = trailParticle(*system);
    }
    schedule.push_back({0, t0});
    if (system) {
        Emitter burst;
        // The burst waits for the block to arrive, then emits at 900 per second for 0.4 s, about
        // 360 lights.
        burst.delay = t0;
        burst.emitRate = 900.0f;
        burst.lifetime = 0.4f;
        burst.position = p0;
        burst.generator = burstParticle(*system);
        system->addEmitter(std::move(burst));
    }
    // Shards start from the impact point, not from the caster, so each one arrives at t0 plus its
    // own flight time.
    for (std::size_t i = 1; i < targets.size(); ++i) {
        const vec2 pi = toVec(targets[i]);
        const float di = length(pi - p0);
        const float ti = di / kShardSpeed;
        if (system && di > 0.0f) {
            Emitter shard;
            shard.delay = t0;
            shard.emitRate = 750.0f;
            shard.velocity = (pi - p0) * (kShardSpeed / di);
            shard.lifetime = ti;
            shard.position = p0;
            shard.generator = trailParticle(*system);
            system->addEmitter(std::move(shard));
        }
        // The arrival's index points back into targets; a shard at zero distance gets no emitter
        // but still has an arrival at t0.
        schedule.push_back({std::int32_t(i), t0 + ti});
    }
    // The impact arrives at t0 and every shard arrives at t0 or later, so the stable sort keeps
    // index 0 first. blizzardEffect relies on this when it uses front() as the block's flight.
    std::stable_sort(schedule.begin(), schedule.end(),
                     [](const BlizzardArrival& a, const BlizzardArrival& b) { return a.time < b.time; });
    return schedule;
}

BlizzardTargets chooseBlizzardTargets(Battle& battle, IntVector2 casterCell, IntVector2 targetCell) {
    BlizzardTargets out;
    out.impact = targetCell;
    vec2 stop;
    // A blocked line of fire gives the stop point, which is floored to the cell where the ice
    // lands.
    if (!battle.field.traceLineOfFire(casterCell, targetCell, &stop))
        out.impact = {std::int32_t(std::floor(stop.x)), std::int32_t(std::floor(stop.y))};
    const IntVector2 i = out.impact;
    // Fighter ids already met, so a fighter that covers several cells gets only one shard, at the
    // first of its cells found.
    std::set<std::int32_t> met;
    // The scan covers a 9x9 square in row order and keeps cells with dx²+dy² ≤ 16: (4,0) is kept
    // and (3,3) is not. The impact cell itself is skipped because target 0 already hits it.
    for (std::int32_t dy = -4; dy <= 4; ++dy)
        for (std::int32_t dx = -4; dx <= 4; ++dx) {
            if ((dx == 0 && dy == 0) || dx * dx + dy * dy > 16) continue;
            const IntVector2 c{i.x + dx, i.y + dy};
            Fighter* f = battle.fighterAt(c);
            if (f && met.insert(f->id).second) out.shardCells.push_back(c);
        }
    // k is 5, 6 or 7; when no more than k fighters are found, all of them are kept in scan order.
    const std::size_t k = std::size_t(std::rand() % 3 + 5);
    if (out.shardCells.size() > k) {
        // The first one met keeps its place; the others are shuffled.
        for (std::size_t n = out.shardCells.size() - 1; n > 1; --n) {
            const std::size_t j = 1 + std::size_t(std::rand()) % n;
            std::swap(out.shardCells[n], out.shardCells[j]);
        }
        out.shardCells.resize(k);
    }
    return out;
}

void blizzardEffect(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level) {
    Battle* bp = runningBattle();
    if (!bp) return;
    Battle& b = *bp;
    const BlizzardTargets chosen = chooseBlizzardTargets(b, casterCell, targetCell);
    // Index 0 is the impact and the shard cells follow in chosen order, all as pixel centres; the
    // schedule's target indices point into this vector.
    std::vector<IntVector2> targets{elemental::cellCentre(chosen.impact)};
    for (IntVector2 c : chosen.shardCells) targets.push_back(elemental::cellCentre(c));

    // When this is null, blizzardProjectile only works out the times, and the hits still happen.
    ParticleSystem* ps = elemental::battleParticles(b);
    const std::vector<BlizzardArrival> schedule = blizzardProjectile(ps, elemental::cellCentre(casterCell), targets);

    if (caster) b.queueUpdateFighterFacing(caster->id, chosen.impact);
    b.queueClearMessage();
    b.queueCenterView(casterCell, true, true);
    b.queuePlaySound(kBallFlightSound);
    b.queueWait(schedule.front().time);
    b.queueCenterView(chosen.impact, true, true);
    b.queuePlaySound(kExplosionSound);

    const float multiplier = elemental::damageMultiplier(caster, kBlizzard);
    const std::int32_t attacker = caster ? caster->id : 0;
    float previous = schedule.front().time;
    for (std::size_t n = 0; n < schedule.size(); ++n) {
        const BlizzardArrival& a = schedule[n];
        // Waits are queued as differences, so each hit falls when its shard arrives. previous
        // starts at the block's arrival, so the impact entry needs no wait.
        if (n > 0 && a.time - previous > 0.0f) b.queueWait(a.time - previous);
        previous = a.time;
        b.queuePlaySound(kHitSound);
        const IntVector2 point = targets[std::size_t(a.target)];
        // Whoever stands there now is hit; a fighter who walks in later is not.
        Fighter* target = b.fighterAt({point.x / 32, point.y / 32});
        if (!target) continue;
        // The damage is (150 to 349) × level × multiplier: a roll of 200 at level 3 with a
        // multiplier of 1 gives 1050 cold.
        const double amount = double((std::rand() % 200 + 150) * level) * multiplier;
        b.queueApplyDamage(attacker, target->id, Damage(DamageKind::Cold, amount), false, {});
        b.queueEvent(std::make_unique<InformOfEnemyMovementAtPositionBattleEvent>(target->id, casterCell));
        // The death check follows each hit, so a fighter killed here falls when its own shard
        // arrives.
        b.queueCheckDeath(target->id, 0, false);
    }
    // Quick combat skips the extra half-second pause, but both modes wait for the particles to
    // finish.
    if (!b.quickCombat) b.queueWait(0.5);
    b.queueWaitUntilParticlesDone();
}

}  // namespace drav::fx
