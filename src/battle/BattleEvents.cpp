/*
 * Implements the concrete battle events. Fighter events look their fighters up by id in the battle
 * they are bound to, and finish at once, doing nothing, when the fighter, the battle or the map
 * view is gone. Most finish in one update; the arrow, the knockback, the summon fade and the
 * targeting and particle waits hold the queue across frames. A death check and a blocked knockback
 * insert follow-up events at the front of the queue, so these run next, before anything queued
 * earlier. ApplyDamage and later events of a sequence pass hit points lost through the
 * damageResults stack of BattleState.
 */
#include "battle/BattleEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleVision.h"
#include "battle/Fighter.h"
#include "core/Directions.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "fx/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "rpg/RpgIds.h"

namespace drav {

namespace {

// The sound played when a knocked-back fighter hits a wall or another fighter.
constexpr std::uint32_t kClopSound = crc32("Clop");
// Particle emitters with at least this many seconds left are lasting effects.
constexpr float kLastingEmitterSeconds = 100.0f;

// Null when there is no battle or the id is not found in it; callers treat that as nothing to do.
Fighter* fighterById(const Battle* battle, std::int32_t id) { return battle ? battle->findFighter(id) : nullptr; }

// Whether the fighter whose turn it is sees light on the cell: in its own vision,
// or the party's shared one during a computer turn after the first round. With
// nobody's turn there is nothing to decide by, and the cell counts as seen.
bool cellSeenByDecider(Battle& battle, IntVector2 cell) {
    Fighter* active = battle.activeFighter;
    if (!active) return true;
    // Computer-controlled fighters use the shared vision from round 1 on; in round 0, for player
    // fighters, or without a shared vision, the fighter's own vision is used.
    BattleVision* vision =
        active->aiControlled && battle.round != 0 && battle.sharedVision ? battle.sharedVision.get() : active->vision.get();
    // Without any vision object the cell counts as seen.
    return !vision || vision->lightAt(battle, cell) != 0;
}

std::string withName(std::uint32_t textId, const std::string& name) {
    return formatString(getStringTable().get(textId), name);
}

std::string nameOf(const Fighter& f) { return f.displayName(0, true, false); }

}  // namespace

// --- fighters ---------------------------------------------------------------------------

bool AnimateFighterBattleEvent::update(float) {
    // Saturates at 65535 instead of wrapping to 0, which would stop the animation while starts are
    // still unpaired.
    if (Fighter* f = fighterById(battle, fighterId))
        if (f->animationCounter < std::numeric_limits<std::uint16_t>::max()) ++f->animationCounter;
    return true;
}

bool UnanimateFighterBattleEvent::update(float) {
    // An unpaired stop leaves the counter at 0 rather than wrapping round to a
    // fighter drawn animated for ever.
    if (Fighter* f = fighterById(battle, fighterId))
        if (f->animationCounter > 0) --f->animationCounter;
    return true;
}

bool LoseAllMovesBattleEvent::update(float) {
    if (Fighter* f = fighterById(battle, fighterId)) {
        f->turn.movesLeft = 0;
        // Summed in 64 bits and capped at the int32 maximum, so a delay of 2147480000 becomes
        // 2147483647 instead of overflowing.
        f->turn.initiativeDelay = static_cast<std::int32_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(f->turn.initiativeDelay) + 10000,
                                   std::numeric_limits<std::int32_t>::max()));
    }
    return true;
}

bool UpdateFighterFacingBattleEvent::update(float) {
    if (Fighter* f = fighterById(battle, fighterId)) f->setFacing(useFacing ? facing : directionTowards(f->cell(), cell));
    return true;
}

// --- camera -------------------------------------------------------------------------

namespace {

// A one-cell margin: with the view's corner at (10, 5) and 20 columns, x from 11 to 28 counts as
// well inside. Without a map view nothing is inside, so centring goes ahead.
bool wellInsideView(const Battle& b, IntVector2 cell) {
    if (!b.mapView) return false;
    const IntVector2 t = b.mapView->camera.topLeft;
    return cell.x >= t.x + 1 && cell.x < t.x + b.mapView->columns - 1 && cell.y >= t.y + 1 &&
           cell.y < t.y + b.mapView->rows - 1;
}

}  // namespace

bool CenterViewBattleEvent::update(float) {
    if (!battle) return true;
    // Each test that applies can skip the centring; the event always finishes in one update.
    if (onlyIfOutsideMargin && wellInsideView(*battle, cell)) return true;
    if (onlyIfVisible && !cellSeenByDecider(*battle, cell)) return true;
    battle->centerViewOn(cell);
    return true;
}

bool CenterViewToFighterBattleEvent::update(float) {
    const Fighter* f = fighterById(battle, fighterId);
    if (!f) return true;
    const IntVector2 cell = f->cell();
    if (onlyIfOutsideMargin && wellInsideView(*battle, cell)) return true;
    if (onlyIfVisible && !cellSeenByDecider(*battle, cell)) return true;
    // Even with onlyIfVisible off, a fighter the active fighter cannot see never moves the view.
    if (f->isUnseenByActiveFighter()) return true;
    battle->centerViewOn(cell);
    return true;
}

// --- waits ----------------------------------------------------------------------------

bool WaitUntilTargetingDoneBattleEvent::update(float) { return !battle || !battle->state.targetingOpen; }

bool particlesSettled(const fx::ParticleSystem& particles, std::set<std::uint32_t>& lastingEmitters) {
    for (const fx::Emitter& e : particles.emitters) {
        // One short-lived emitter is enough to keep waiting; emitters with 100 or more seconds
        // left are recorded as lasting.
        if (e.lifetime - e.age < kLastingEmitterSeconds) return false;
        lastingEmitters.insert(static_cast<std::uint32_t>(e.id));
    }
    // A particle passes only when its emitter is recorded as lasting. The set lives in the event
    // across frames, so particles of a lasting emitter that has since vanished still do not hold
    // up the wait.
    for (const fx::Particle& p : particles.particles)
        if (!lastingEmitters.count(static_cast<std::uint32_t>(p.emitterId))) return false;
    return true;
}

bool WaitUntilParticlesDoneBattleEvent::update(float) {
    // Without a particle system there is nothing to wait for.
    if (!battle || !battle->mapView || !battle->mapView->camera.particles) return true;
    return particlesSettled(*battle->mapView->camera.particles, lastingEmitters);
}

// --- messages and sounds ---------------------------------------------------------------

std::string MessageBattleEvent::shownText() const { return textFunction ? textFunction() : text; }

bool MessageBattleEvent::update(float) {
    // The text function is called when the event runs, not when it was queued.
    if (battle) battle->message = shownText();
    return true;
}

bool PlaySoundBattleEvent::update(float) {
    playSound(soundId);
    return true;
}

bool SpriteAnimationBattleEvent::update(float) {
    if (!battle || !battle->mapView || !battle->mapView->camera.particles) return true;
    fx::ParticleSystem& system = *battle->mapView->camera.particles;
    const std::vector<SpriteDef>* frames = system.spriteIndex().animation(animationId);
    // An unknown or empty animation shows nothing.
    if (!frames || frames->empty()) return true;
    fx::Particle p;
    p.kind = fx::kParticleAnimated;
    p.animationFrames = frames;
    p.sprite = frames->front();
    p.position = vec2(static_cast<float>(point.x), static_cast<float>(point.y));
    p.color = 0xFFFFFFFFu;
    p.lifetime = lifetime;
    system.addParticle(std::move(p));
    return true;
}

ShootArrowBattleEvent::ShootArrowBattleEvent(IntVector2 from, IntVector2 to) : from(from), to(to) {
    const double dx = static_cast<double>(to.x) - from.x, dy = static_cast<double>(to.y) - from.y;
    // Example: from (0, 0) to (300, 400) is 500 pixels, so 0.5 seconds. Equal ends give zero
    // flight time: the arrow ends on its first update and draws nothing.
    flightTime = static_cast<float>(std::sqrt(dx * dx + dy * dy) / 1000.0);
}

bool ShootArrowBattleEvent::update(float dt) {
    const float half = flightTime / 2.0f;
    const float before = elapsed;
    elapsed += dt;
    // True only in the frame that crosses the half-way mark, so the view is centred at most once
    // per arrow.
    if (before <= half && elapsed > half && battle) {
        // Half way the view turns to where the arrow lands, if that is seen and near
        // or beyond the view's edge.
        CenterViewBattleEvent follow({to.x / 32, to.y / 32}, true, true);
        follow.battle = battle;
        // Map pixels are divided by 32 into cells; the centring runs inline rather than being
        // queued, so it happens mid-flight.
        follow.update(0.0f);
    }
    return elapsed >= flightTime;
}

bool ShootArrowBattleEvent::segment(vec2& a, vec2& b) const {
    if (flightTime == 0.0f) return false;
    // Clamped so that an overshoot in the last frame draws the arrow at its target.
    const float t = std::clamp(elapsed / flightTime, 0.0f, 1.0f);
    const vec2 f(static_cast<float>(from.x), static_cast<float>(from.y));
    const vec2 e(static_cast<float>(to.x), static_cast<float>(to.y));
    const float dx = e.x - f.x, dy = e.y - f.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0.0f)) return false;
    const float ux = dx / len, uy = dy / len;
    const float px = f.x * (1.0f - t) + e.x * t, py = f.y * (1.0f - t) + e.y * t;
    // Centred on the interpolated point, reaching 3.5 pixels each way along the flight direction.
    a = vec2(px - 3.5f * ux, py - 3.5f * uy);
    b = vec2(px + 3.5f * ux, py + 3.5f * uy);
    return true;
}

void ShootArrowBattleEvent::render(const RenderTarget& target) {
    Renderer* renderer = Renderer::instance();
    vec2 a, b;
    if (!renderer || !battle || !battle->mapView || !segment(a, b)) return;
    // The segment is in map pixels; the screen shows the map from the view's corner.
    const IntVector2 corner = battle->mapView->camera.topLeft;
    // The corner is in cells, turned into pixels at 32 per cell.
    const float sx = static_cast<float>(corner.x * 32), sy = static_cast<float>(corner.y * 32);
    const float points[4] = {a.x - sx, a.y - sy, b.x - sx, b.y - sy};
    renderer->drawLines(false, target, false, points, 2, kArrowColour);
}

// --- damage and death ----------------------------------------------------------------

bool ApplyDamageBattleEvent::update(float) {
    Fighter* target = fighterById(battle, targetId);
    if (!target || !target->character) return true;
    // Id 0 means no attacker; an attacker no longer in the battle also passes null.
    Fighter* attacker = attackerId != 0 ? fighterById(battle, attackerId) : nullptr;
    const std::int32_t dealt = target->character->takeDamage(attacker ? attacker->character : nullptr, damage);
    // The battle is non-null here because the target was found in it. The given text is shown only
    // when damage got through; otherwise the unharmed message names the target.
    if (showMessage) battle->message = dealt > 0 ? text : withName(kUnharmedText, nameOf(*target));
    // Pushed even without a message, so a later event of the sequence can pop it.
    battle->state.damageResults.push_back({dealt, targetId});
    return true;
}

bool CheckDeathBattleEvent::update(float) {
    Fighter* f = fighterById(battle, fighterId);
    // A character already out of the battle has had its death: checking again must
    // not kill it twice (kill counts, belongings, a second death message).
    if (!f || !f->character || f->character->deadOrAbsent != 0) return true;
    // A message is queued only when die reports a death.
    if (f->character->die(cause) && showMessage) {
        std::string message = text.empty() ? withName(kDefaultDeathText, nameOf(*f)) : text;
        // Indices 0 and 1: the message runs right after this event, then a wait of the battle's
        // message time, both ahead of everything queued earlier.
        battle->insertEvent(std::make_unique<MessageBattleEvent>(std::move(message)), 0);
        battle->insertEvent(std::make_unique<WaitBattleEvent>(static_cast<float>(battle->messageWaitSeconds())), 1);
    }
    return true;
}

bool BloodbathBattleEvent::update(float) {
    Fighter* f = fighterById(battle, fighterId);
    if (!f || !f->character) return true;
    const double amount = f->character->propertyValue(kLastDamageProperty);
    // Nothing is spilt when the last damage is zero or negative.
    if (amount > 0) f->spillBloodParticles(static_cast<float>(amount));
    return true;
}

bool InformOfEnemyMovementAtPositionBattleEvent::update(float) {
    if (Fighter* f = fighterById(battle, watcherId)) {
        f->ai.rememberedEnemyCells.insert(cell);
        f->ai.rememberedAt[cell] = battle->round;
    }
    return true;
}

AddItemBattleEvent::AddItemBattleEvent(const Item& item, IntVector2 cell)
    : item(std::make_unique<Item>(item)), cell(cell) {}
// Defined here, where Item is a complete type, as the unique_ptr's deleter needs.
AddItemBattleEvent::~AddItemBattleEvent() = default;

bool AddItemBattleEvent::update(float) {
    if (battle && item) battle->groundItems.emplace_back(*item, cell);
    return true;
}

std::int32_t knockbackCollisionDamage(std::int32_t pushedWeight, std::int32_t otherWeight) {
    // Kilograms to whole pounds, truncated: 90 kg gives 198, 45 kg gives 99.
    const auto pounds = [](std::int32_t kg) { return static_cast<std::int64_t>(static_cast<double>(kg) / 0.453); };
    // Only the pushed fighter's excess weight counts, between 0 and 1000 pounds.
    const std::int64_t w = std::clamp<std::int64_t>(pounds(pushedWeight) - pounds(otherWeight), 0, 1000);
    const std::int64_t o = w * 100 / 1000;
    // With those weights w is 99 and o is 9, so the damage is (0..100)*29/100 + 19, from 19 to 48.
    // An equal or lighter pusher deals 10 to 30; the cap allows at most 230.
    return static_cast<std::int32_t>((std::rand() % 101) * (o + 20) / 100 + o + 10);
}

bool KnockbackBattleEvent::update(float dt) {
    // A push of zero cells ends at once.
    if (cells == 0) return true;
    Fighter* f = fighterById(battle, fighterId);
    if (!f) return true;
    countdown -= dt;
    // Until the countdown runs out, the push holds the queue without moving.
    if (countdown > 0.0f) return remaining <= 0;

    const IntVector2 next = f->cell() + IntVector2{dx, dy};
    // The first update steps at once, because the countdown starts at 0.
    if (battle->isCellFree(next, true)) {
        f->setPosition(next);
        remaining -= 1;
        // A web costs an extra cell: a 3-cell push that enters a web at its first step moves only
        // 2 cells.
        if (battle->field.fieldEffectOfKind(next, gridid::kWebKind)) remaining -= 1;
    } else {
        // A blocked cell ends the push. The follow-ups go in at indices 0 to 3 so that they run in
        // this order right after this event: sound, damage, blood, death check.
        remaining = 0;
        battle->insertEvent(std::make_unique<PlaySoundBattleEvent>(kClopSound), 0);
        Fighter* other = battle->fighterAt(next);
        // Only a wall, not a fighter, gets blood splashed on it.
        if (!other) f->splashBloodOnWall(next);
        if (other && other->character && f->character) {
            Damage bash;
            bash[DamageKind::Bashing] = knockbackCollisionDamage(f->character->weight, other->character->weight);
            // Attacker 0 and no message: the bash is dealt by no fighter.
            battle->insertEvent(std::make_unique<ApplyDamageBattleEvent>(0, other->id, bash, false, std::string()), 1);
            Battle* b = battle;
            const std::int32_t otherId = other->id;
            // Pops the result pushed by the ApplyDamage just before it and spills blood for the
            // hit points lost. The battle and the id are captured by value, and the fighter is
            // looked up again when the closure runs.
            battle->insertEvent(std::make_unique<CustomBattleEvent>(std::function<bool(float)>([b, otherId](float) {
                                    if (b->state.damageResults.empty()) return true;
                                    const DamageResult r = b->state.damageResults.back();
                                    b->state.damageResults.pop_back();
                                    if (r.dealt > 0)
                                        if (Fighter* o = b->findFighter(otherId)) o->spillBloodParticles(static_cast<float>(r.dealt));
                                    return true;
                                })),
                                2);
            // Set before the death check runs, so that a death of cause 12 here has its text.
            other->character->setVariableUInt(kKnockbackDeathTextVariable, kKnockbackDeathText);
            battle->insertEvent(
                std::make_unique<CheckDeathBattleEvent>(other->id, kDeathByKnockback, false, std::string()), 3);
        }
    }
    // Each step slows the slide: the intervals added are 0.023, 0.02645 and so on seconds.
    stepInterval *= 1.15f;
    countdown += stepInterval;
    return remaining <= 0;
}

SummonCreaturesBattleEvent::SummonCreaturesBattleEvent(std::vector<std::int32_t> ids) : fighterIds(std::move(ids)) {
    // The battle here is the one current at construction, set by the base constructor; the flag
    // keeps the fighters hidden until the fade completes.
    for (const std::int32_t id : fighterIds)
        if (Fighter* f = fighterById(battle, id)) f->flags |= kFighterSummonPending;
}

bool SummonCreaturesBattleEvent::update(float dt) {
    // With none of its fighters left in the battle there is nothing to fade in.
    if (std::none_of(fighterIds.begin(), fighterIds.end(), [this](std::int32_t id) { return fighterById(battle, id); }))
        return true;
    // Quick combat shortens the fade to 0.1 seconds from 0.75.
    const float fade = battle && battle->quickCombat ? 0.1f : 0.75f;
    elapsed += dt;
    // After 0.25 seconds of a 0.75-second fade, t is 1/3.
    const float t = std::clamp(elapsed / fade, 0.0f, 1.0f);
    const bool done = elapsed >= fade;
    for (const std::int32_t id : fighterIds) {
        Fighter* f = fighterById(battle, id);
        if (!f) continue;
        if (f->character) f->character->setVariableFloat(kSummonFadeInVariable, t);
        // The pending flag is cleared only in the last frame, when t is 1.
        if (done) f->flags &= ~kFighterSummonPending;
    }
    return done;
}

bool CustomBattleEvent::update(float dt) {
    // An action takes precedence over a per-frame function and always finishes in one update.
    if (action) {
        action();
        return true;
    }
    return perFrame(dt);
}

std::unique_ptr<BattleEvent> makeKnockbackEvent(std::int32_t fighterId, IntVector2 step, std::int32_t cells) {
    return std::make_unique<KnockbackBattleEvent>(fighterId, step, cells);
}

std::unique_ptr<BattleEvent> makeSummonCreaturesEvent(std::vector<std::int32_t> fighterIds) {
    return std::make_unique<SummonCreaturesBattleEvent>(std::move(fighterIds));
}

}  // namespace drav
