/*
 * Draws lightning as chains of short-lived sparks along a jagged path, and queues the rules of
 * Lightning, Lightning Bolt, Chain Lightning and Mass Confusion on the running battle.
 * lightningPathPoints builds the jagged path, lightningPath emits one bolt along it, and strike
 * stacks three bolts and a flash. strikeOne and chainLightningEffect use the time a bolt takes to
 * queue the wait before its impact sound and damage; with no particle system they still queue
 * everything, taking that time from lightningBoltTime. Mass Confusion queues one deferred hex per
 * chosen enemy, found by id when its turn comes.
 */
#include "spells/LightningEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/Damage.h"
#include "battle/Fighter.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "render/SpriteIndex.h"
#include "spells/BattleSpells.h"
#include "spells/ElementalEffects.h"

namespace drav::fx {

namespace {

constexpr std::uint32_t kLightning = crc32("Lightning");
constexpr std::uint32_t kMassConfusion = crc32("Mass Confusion");
constexpr std::uint32_t kCastSound = crc32("Lightning");
constexpr std::uint32_t kImpactSound = 0x31712F9Cu;
constexpr std::uint32_t kFlashAnimation = crc32("Lightning");
constexpr std::uint32_t kLightningHitText = 0x4A7615ECu;  // %s: the target
constexpr std::uint32_t kBoltHitText = 0x6677AB21u;       // %s: the target

float length(vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
vec2 toVec(IntVector2 p) { return {float(p.x), float(p.y)}; }
IntVector2 cellOf(IntVector2 pixel) { return {pixel.x / 32, pixel.y / 32}; }
IntVector2 blockedPixel(vec2 stop) { return {std::int32_t(stop.x * 32.0f), std::int32_t(stop.y * 32.0f)}; }

void addFlash(ParticleSystem& system, IntVector2 at, float delay) {
    const std::vector<SpriteDef>* frames = system.spriteIndex().animation(kFlashAnimation);
    if (!frames || frames->empty()) return;  // a world without the picture shows the bolts alone
    Emitter e;
    // One flash particle, sent out at once by the high rate, plays the animation for 0.2 s.
    e.fixedEmitCount = 1;
    e.emitRate = 10000.0f;
    e.lifetime = 0.5f;
    e.delay = delay;
    e.position = toVec(at);
    e.generator = [frames](const Emitter& em) {
        Particle p;
        p.position = em.position;
        p.velocity = {0.0f, 0.0f};
        p.lifetime = 0.2f;
        p.kind = kParticleAnimated;
        p.animationFrames = frames;
        p.sprite = frames->front();
        p.blendMode = kParticleBlendAdditive;
        return p;
    };
    system.addEmitter(std::move(e));
}

// Lightning and Lightning Bolt differ in the strike, the damage roll and the text.
void strikeOne(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level, bool slow) {
    Battle* bp = runningBattle();
    if (!bp) return;
    Battle& b = *bp;
    ParticleSystem* ps = elemental::battleParticles(b);
    const IntVector2 start = elemental::cellCentre(casterCell);
    vec2 stop;
    // The stop point comes back in cells and blockedPixel scales it by 32; a blocked bolt hits no
    // fighter.
    const bool clear = b.field.traceLineOfFire(casterCell, targetCell, &stop);
    const IntVector2 end = clear ? elemental::cellCentre(targetCell) : blockedPixel(stop);
    // Both ways give the same time, since lightningPath also returns lightningBoltTime, so the
    // wait is the same with or without a battle screen.
    float t = lightningBoltTime(start, end, slow);
    if (ps) t = slow ? lightningBoltStrike(*ps, start, end) : lightningStrike(*ps, start, 0.0f, end);

    b.queueClearMessage();
    b.queuePlaySound(kCastSound);
    b.queueWait(t);
    b.queuePlaySound(kImpactSound);
    Fighter* target = clear ? b.fighterAt(cellOf(end)) : nullptr;
    if (target) {
        // Lightning Bolt rolls 50 to 89 times the level and Lightning 75 to 174: at level 3 that
        // is 150 to 267 or 225 to 522, before the caster's multiplier.
        double amount = slow ? double(level * (std::rand() % 40 + 50)) : double(level * (std::rand() % 100 + 75));
        if (caster) {
            amount *= elemental::damageMultiplier(caster, kLightning);
            target->ai.rememberEnemyAt(casterCell);
        }
        const std::string text =
            formatString(getStringTable().get(slow ? kBoltHitText : kLightningHitText), target->displayName(0, true, false));
        b.queueStartTimer();
        // A null caster is queued as attacker id 0.
        b.queueApplyDamage(caster ? caster->id : 0, target->id, Damage(DamageKind::Shock, amount), true, text);
        b.queueWaitTimerUntilDefaultMessageDelay();
        b.queueCheckDeath(target->id, 0, true);
    }
    b.queueWaitUntilParticlesDone();
}

}  // namespace

// A negative age, for a particle not yet started, shows it fully; after that it fades linearly
// over 0.07 s, the spark's lifetime.
float lightningPathFade(float age) { return age < 0.0f ? 1.0f : 1.0f - std::clamp(age / 0.07f, 0.0f, 1.0f); }

float lightningBoltTime(IntVector2 from, IntVector2 to, bool slow) {
    // A bolt covers 600 pixels in 0.5 s when slow and in 0.05 s otherwise: 300 pixels take 0.25 s
    // or 0.025 s.
    return length(toVec(to) - toVec(from)) / 600.0f * (slow ? 0.5f : 0.05f);
}

std::vector<vec2> lightningPathPoints(Random& random, IntVector2 fromPixel, IntVector2 toPixel) {
    const vec2 from = toVec(fromPixel);
    const vec2 delta = toVec(toPixel) - from;
    // One segment per 60 pixels, at least one: 300 pixels give 5 segments of about 60 pixels each.
    const std::int32_t n = std::max<std::int32_t>(1, std::int32_t(length(delta) / 60.0f));
    std::vector<vec2> path{from};
    for (std::int32_t i = 1; i <= n; ++i) {
        // Every bend starts from the straight line, so the bends do not add up.
        vec2 q = from + delta * (float(i) / float(n));
        const vec2 p = path.back();
        // The last point is never moved, so the path heads back to `to`; inner points move up to
        // 60 pixels sideways, across the line from the previous point.
        if (i < n) {
            const vec2 pq = q - p;
            const float l = length(pq);
            if (l > 0.0f) {
                const vec2 side{-pq.y / l, pq.x / l};
                q = q + side * random.uniformReal(-60.0f, 60.0f);
            }
        }
        // Points are laid every 3 pixels from the previous point towards q, and each segment's end
        // is left for the next one, so a segment under 3 pixels adds nothing and the last point
        // stops one step short of `to`.
        const std::int32_t k = std::int32_t(length(q - p) / 3.0f);
        for (std::int32_t j = 0; j < k; ++j) path.push_back(p + (q - p) * (float(j) / float(k)));
    }
    return path;
}

float lightningPath(ParticleSystem& system, IntVector2 from, float delay, IntVector2 to, bool slow) {
    // The path is shared, so every copy of the generator reads the same points for as long as the
    // emitter holds it.
    auto path = std::make_shared<const std::vector<vec2>>(lightningPathPoints(system.context().random, from, to));
    const float life = lightningBoltTime(from, to, slow);
    const SpriteDef light = elemental::sprite(system, "Particles1/WhiteLight3x3");
    Random* random = &system.context().random;
    Emitter e;
    e.fixedEmitCount = std::int32_t(path->size());
    e.delay = delay;
    e.position = toVec(from);
    // A bolt of no length still shows its one point, in the frame it starts.
    e.lifetime = life > 0.0f ? life : 0.001f;
    // All path points come out over the bolt's time, in order from the start, so the bolt grows
    // along the path; the clamp keeps the index within the path.
    e.emitRate = float(path->size()) / e.lifetime;
    e.generator = [path, light, random](const Emitter& em) {
        Particle p;
        const std::size_t index = std::min<std::size_t>(std::size_t(em.emittedCount), path->size() - 1);
        p.position = (*path)[index];
        p.velocity = {float(8.0 * random->normal()), float(8.0 * random->normal())};
        p.lifetime = 0.07f;
        p.kind = elemental::spriteKind(light);
        p.sprite = light;
        p.blendMode = kParticleBlendAdditive;
        p.alphaFunction = lightningPathFade;
        return p;
    };
    system.addEmitter(std::move(e));
    return life;
}

namespace {

// Three bolts 0.033 s apart and a flash where the first one ends.
float strike(ParticleSystem& system, IntVector2 from, float delay, IntVector2 to, bool slow) {
    // Each call draws a fresh random path, so the three bolts differ; the flash comes where the
    // first bolt finishes, and only the first bolt's time is returned.
    const float t = lightningPath(system, from, delay, to, slow);
    lightningPath(system, from, delay + 0.033f, to, slow);
    lightningPath(system, from, delay + 0.064f, to, slow);
    addFlash(system, to, t + delay);
    return t;
}

}  // namespace

float lightningStrike(ParticleSystem& system, IntVector2 from, float delay, IntVector2 to) {
    return strike(system, from, delay, to, false);
}

float lightningBoltStrike(ParticleSystem& system, IntVector2 from, IntVector2 to) {
    return strike(system, from, 0.0f, to, true);
}

void lightningEffect(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level) {
    strikeOne(caster, casterCell, targetCell, level, false);
}

void lightningBoltEffect(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level) {
    strikeOne(caster, casterCell, targetCell, level, true);
}

std::vector<IntVector2> chainLightningLinks(Battle& battle, const Fighter* caster, IntVector2 targetCell) {
    // The chosen cell always heads the chain, even when it is empty; its fighter's id is taken
    // first so the scan below skips it.
    std::vector<IntVector2> chain{targetCell};
    std::set<std::int32_t> chosen;
    if (Fighter* first = battle.fighterAt(targetCell)) chosen.insert(first->id);
    // Scans the 13 by 13 cells around the target row by row, adding each other fighter once by id,
    // friend or foe, but never the caster.
    for (std::int32_t dy = -6; dy <= 6; ++dy)
        for (std::int32_t dx = -6; dx <= 6; ++dx) {
            Fighter* f = battle.fighterAt({targetCell.x + dx, targetCell.y + dy});
            if (!f || f == caster || !chosen.insert(f->id).second) continue;
            chain.push_back(f->cell());
        }
    // Shuffles every link after the first, so the target stays in front.
    for (std::size_t n = chain.size() - 1; n > 1; --n) std::swap(chain[n], chain[1 + std::size_t(std::rand()) % n]);
    // Keeps at most five links: the target and four others.
    if (chain.size() >= 6) chain.resize(5);
    return chain;
}

void chainLightningEffect(Fighter* caster, IntVector2 casterCell, IntVector2 targetCell, std::int32_t level) {
    Battle* bp = runningBattle();
    if (!bp) return;
    Battle& b = *bp;
    ParticleSystem* ps = elemental::battleParticles(b);
    b.queueClearMessage();
    b.queuePlaySound(kCastSound);
    b.queueStartTimer();
    const std::vector<IntVector2> chain = chainLightningLinks(b, caster, targetCell);
    const float multiplier = elemental::damageMultiplier(caster, kLightning);
    IntVector2 prev = elemental::cellCentre(casterCell);
    float delay = 0.0f;
    for (IntVector2 link : chain) {
        vec2 stop;
        // Each link starts where the previous one hit, and the first starts from the caster's
        // centre.
        if (!b.field.traceLineOfFire(cellOf(prev), link, &stop)) {
            // The chain strikes what stands in its way and ends there.
            if (ps) lightningStrike(*ps, prev, delay, blockedPixel(stop));
            break;
        }
        const IntVector2 end = elemental::cellCentre(link);
        const float t = ps ? lightningStrike(*ps, prev, delay, end) : lightningBoltTime(prev, end, false);
        // Each link rolls its own 75 to 174 times the level, scaled by a multiplier fetched once
        // for the whole chain.
        const double amount = double(level * (std::rand() % 100 + 75)) * multiplier;
        // The queue waits each link's travel time before its impact, and the running delay
        // schedules the particles the same way, so picture and sound stay in step.
        b.queueWait(t);
        b.queuePlaySound(kImpactSound);
        if (Fighter* f = b.fighterAt(link)) {
            if (caster) f->ai.rememberEnemyAt(casterCell);
            // Chain damage is queued without a message text.
            b.queueApplyDamage(caster ? caster->id : 0, f->id, Damage(DamageKind::Shock, amount), false, {});
            b.queueCheckDeath(f->id, caster ? 0 : 8, false);
        }
        delay += t;
        prev = end;
    }
    b.queueWaitTimerUntilDefaultMessageDelay();
    b.queueWaitUntilParticlesDone();
}

void massConfusionEffect(Battle& battle, Fighter& caster, std::int32_t level) {
    std::vector<Fighter*> candidates;
    for (Fighter* f : battle.fighterRange(false))
        if (caster.isHostileTo(*f) && caster.canSee(*f) && std::rand() % 25 > 1) candidates.push_back(f);
    const IntVector2 c = caster.cell();
    const auto distance = [c](const Fighter* f) {
        const std::int32_t dx = f->x - c.x, dy = f->y - c.y;
        return dx * dx + dy * dy;
    };
    // Nearest first by squared cell distance; the stable sort keeps fighterRange order among equal
    // distances.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Fighter* a, const Fighter* b) { return distance(a) < distance(b); });
    const std::int32_t side = caster.side;
    Battle* b = &battle;
    for (Fighter* f : candidates) {
        const std::int32_t id = f->id;
        battle.queueCenterViewToFighter(id, true, true);
        // The fighter is found by id when the event runs, so one that died or left earlier is
        // skipped; its centre is read before the spell is applied.
        battle.queueCustom(std::function<void()>([b, id, side, level] {
            Fighter* target = b->findFighter(id);
            if (!target) return;
            const IntVector2 centre = elemental::fighterCentre(*target);
            applySpellToFighter(target, side, kMassConfusion, false, level, false);
            if (ParticleSystem* ps = elemental::battleParticles(*b)) addImpactRings(*ps, centre, float(level));
        }));
        // Each target gets 0.25 s, or 0.05 s in quick combat.
        battle.queueWait(battle.quickCombat ? 0.05 : 0.25);
    }
    if (!battle.quickCombat) battle.queueWaitUntilParticlesDone();
}

}  // namespace drav::fx
