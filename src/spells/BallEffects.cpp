/*
 * Plays the ball spells and their explosions on the running battle. A straight or angled ball
 * draws its light trail at once and queues the flight sound, the view moves and waits that last as
 * long as the trail, then calls battleExplosion at the point where the flight ended. The explosion
 * queues its sound and burst. It then queues, for each fighter in the 3 x 3 cells around it, a
 * share of a 0.9 s wait and either a poisoning or damage with a death check. installBallEffects
 * routes the battle spells' services here, and uninstallBallEffects clears them.
 */
#include "spells/BallEffects.h"

#include <cmath>
#include <memory>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/Damage.h"
#include "battle/Fighter.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "rpg/Character.h"
#include "spells/BattleParticles.h"
#include "spells/BattleSpells.h"
#include "spells/ElementalEffects.h"
#include "spells/HitEffects.h"

namespace drav::fx {

namespace {

using namespace ballspell;

// Map pixels per cell, matching the 32 used by spl::cellCentre.
constexpr float kCell = 32.0f;
// Pixels per second, used to time a flight when no particle system draws it.
constexpr float kTrailSpeed = 450.0f;


// Truncates toward zero, so pixel (100, 40) lies in cell (3, 1).
IntVector2 cellOfPixel(vec2 p) { return {std::int32_t(p.x / kCell), std::int32_t(p.y / kCell)}; }

// Where a flight from one cell to the other ends: the other cell's centre, or the
// point where the line of fire is stopped. True when it was stopped.
bool flightEnd(Battle& battle, IntVector2 from, IntVector2 to, vec2& end) {
    end = spl::cellCentre(to);
    vec2 blockedAt;
    // A clear line ends at the target's centre; otherwise blockedAt, given in cell units, is
    // scaled to pixels.
    if (battle.field.traceLineOfFire(from, to, &blockedAt)) return false;
    end = blockedAt * kCell;
    return true;
}

// Adds the trail when there is a map to draw it on; the flight takes its time
// either way. A flight of no length (stopped where it began) takes none.
float flyTrail(std::uint32_t spellId, float delay, vec2 from, vec2 to) {
    const vec2 span = to - from;
    const float distance = std::sqrt(span.x * span.x + span.y * span.y);
    // The negated test also turns a NaN distance into no time.
    if (!(distance > 0.0f)) return 0.0f;
    if (ParticleSystem* system = battleParticleSystem()) return spawnLightTrail(spellId, *system, delay, from, to);
    // Without particles the flight still takes time: a 225-pixel flight gives 0.5 s.
    return distance / kTrailSpeed;
}

// Keeps pixel units; callers give this to battleExplosion, which divides by 32 itself.
IntVector2 truncated(vec2 p) { return {std::int32_t(p.x), std::int32_t(p.y)}; }

// The damage kind a ball's explosion burns with; none for other spells.
bool damageKindOf(std::uint32_t spellId, DamageKind& kind) {
    // On false, kind is left as the caller set it.
    if (spellId == kShockBall) kind = DamageKind::Shock;
    else if (spellId == kFireball) kind = DamageKind::Fire;
    else if (spellId == kColdBall || spellId == kAngledColdBall) kind = DamageKind::Cold;
    else return false;
    return true;
}

}  // namespace

void ballEffect(Fighter& caster, std::uint32_t spellId, IntVector2 from, IntVector2 to, std::int32_t level) {
    Battle* battle = runningBattle();
    if (!battle) return;
    // Preset so that equal cells explode at the target's centre with no flight.
    vec2 end = spl::cellCentre(to);
    if (from != to) {
        const vec2 start = spl::cellCentre(from);
        flightEnd(*battle, from, to, end);
        const float t = flyTrail(spellId, 0.0f, start, end);
        battle->queuePlaySound(kBallFlightSound);
        battle->queueCenterView(from, true, true);
        // The flight time is split: the view rests on the start for half of it, then moves to the
        // target for the rest.
        battle->queueWait(t / 2.0f);
        battle->queueCenterView(to, true, true);
        battle->queueWait(t / 2.0f);
    }
    battleExplosion(&caster, spellId, truncated(end), level);
}

void angledBallEffect(Fighter& caster, std::uint32_t spellId, IntVector2 from, IntVector2 bend, IntVector2 to,
                      std::int32_t level) {
    // A bend at either end is a straight ball, with its sound and explosion handled there.
    if (bend == from || bend == to) return ballEffect(caster, spellId, from, to, level);
    Battle* battle = runningBattle();
    if (!battle) return;
    battle->queuePlaySound(kBallFlightSound);

    vec2 end;
    const bool blocked = flightEnd(*battle, from, bend, end);
    const float t1 = flyTrail(spellId, 0.0f, spl::cellCentre(from), end);
    battle->queueCenterView(from, true, true);
    battle->queueWait(t1 / 2.0f);
    battle->queueCenterView(cellOfPixel(end), true, true);
    battle->queueWait(t1 / 2.0f);
    // When the first leg is stopped, the second is skipped and the explosion happens at the stop
    // point.
    if (!blocked) {
        const vec2 start = end;
        flightEnd(*battle, bend, to, end);
        // Delayed by t1 so the second trail starts when the first one ends.
        const float t2 = flyTrail(spellId, t1, start, end);
        battle->queueWait(t2 / 2.0f);
        battle->queueCenterView(cellOfPixel(end), true, true);
        battle->queueWait(t2 / 2.0f);
    }
    battleExplosion(&caster, spellId, truncated(end), level);
}

void battleExplosion(Fighter* caster, std::uint32_t spellId, IntVector2 point, std::int32_t level) {
    Battle* battle = runningBattle();
    if (!battle) return;
    battle->queuePlaySound(kExplosionSound);
    const vec2 burstAt{float(point.x), float(point.y)};
    // Runs when the queue reaches it, so the burst appears after the explosion sound.
    battle->queueCustom(std::function<bool(float)>([spellId, burstAt](float) {
        if (ParticleSystem* system = battleParticleSystem()) return spawnExplosionBurst(*system, spellId, burstAt);
        return true;
    }));

    // Cell of the pixel, e.g. (170, 70) gives (5, 2).
    const IntVector2 centre{point.x / 32, point.y / 32};
    std::vector<Fighter*> caught;
    for (Fighter* f : battle->fighterRange(false))
        if (std::abs(f->x - centre.x) <= 1 && std::abs(f->y - centre.y) <= 1) caught.push_back(f);

    const std::int32_t casterId = caster ? caster->id : 0;
    // Three fighters caught means a 0.3 s wait before each one.
    const double wait = caught.empty() ? 0.0 : 0.9 / double(caught.size());
    DamageKind kind = DamageKind::Plain;
    const bool harms = damageKindOf(spellId, kind);
    for (Fighter* f : caught) {
        battle->queueWait(wait);
        const std::int32_t id = f->id;
        if (spellId == kPoisoningExplosion) {
            Battle* b = battle;
            // The fighter is looked up by id when the event runs, so one that is gone by then is
            // skipped.
            battle->queueCustom(std::function<bool(float)>([b, id](float) {
                if (Fighter* target = b->findFighter(id)) b->poisonFighter(5, *target, false);
                return true;
            }));
            continue;
        }
        const double factor = f->cell() == centre ? 1.0 : 0.5;
        // Level 3 gives 150 plus draw() modulo 46; level 0 gives 0 and takes no draw.
        double base = 50.0 * double(level);
        if (level != 0) {
            const std::int64_t span = 15 * std::int64_t(level) + 1;
            base += double(std::int64_t(elemental::draw()) % span);
        }
        Damage damage;
        // Other spells still queue an empty Damage and a death check.
        if (harms) {
            double amount = base * factor;
            if (caster && caster->character) amount *= double(caster->character->spellDamageMultiplier(spellId));
            damage[kind] = amount;
        }
        if (caster) {
            // The struck fighter remembers the caster's cell and the round it was hit.
            f->ai.rememberedEnemyCells.insert(caster->cell());
            f->ai.rememberedAt[caster->cell()] = battle->round;
        }
        Battle* b = battle;
        // The damage and death check apply only if the fighter still exists and is in battle at
        // that point in the queue.
        battle->queueBeginCondition([b, id] {
            const Fighter* target = b->findFighter(id);
            return target && target->inBattle();
        });
        battle->queueApplyDamage(casterId, id, damage, false, std::string());
        battle->queueCheckDeath(id, caster ? 0 : 8, false);
        battle->queueEndCondition();
    }
    battle->queueWaitUntilParticlesDone();
}

void installBallEffects() {
    SpellEffectServices& services = spellEffectServices();
    services.ball = [](Fighter& caster, IntVector2 cell, std::uint32_t spellId, std::int32_t level) {
        ballEffect(caster, spellId, caster.cell(), cell, level);
    };
    services.angledBall = [](Fighter& caster, IntVector2 bend, IntVector2 end, std::int32_t level) {
        // Always flies as kAngledColdBall, whatever spell called it.
        angledBallEffect(caster, kAngledColdBall, caster.cell(), bend, end, level);
    };
    services.explosion = [](Fighter* caster, std::uint32_t spellId, vec2 point, std::int32_t level) {
        // The point arrives in float pixels and is truncated before the explosion.
        battleExplosion(caster, spellId, truncated(point), level);
    };
}

void uninstallBallEffects() {
    SpellEffectServices& services = spellEffectServices();
    services.ball = nullptr;
    services.angledBall = nullptr;
    services.explosion = nullptr;
}

}  // namespace drav::fx
