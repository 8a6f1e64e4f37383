// Poison Cloud, Inferno, Bloodbath and Mass Wound.
#include "spells/CloudEffects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleField.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleTurnIds.h"
#include "battle/Damage.h"
#include "battle/SpecialAbilities.h"
#include "core/CoreIds.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "spells/BattleParticles.h"
#include "spells/BattleSpells.h"
#include "fx/SpellParticles.h"

namespace drav {

namespace fx {

namespace {

// This id selects the Mass Wound branch of bloodbathEffect; any other spell id is resolved as
// Bloodbath.
constexpr std::uint32_t kMassWound = crc32("Mass Wound");
constexpr std::uint32_t kInfernoSound = crc32("ApocWave");
constexpr std::uint32_t kVictimSound = crc32("Clop");
// Spared by a cloud (creatures at home in water hold their breath).
constexpr std::int32_t kPowerCloudImmune = gridid::kPowerSwimming;
// How long a cloud lasts and how often it may drift: the field's turn clock.
constexpr std::int32_t kCloudDriftInitiative = 15;


// Scheduler turns from a count that a huge duration could push past the int range.
std::int32_t cloudTurns(std::int32_t duration) {
    // The duration is scaled by a random factor from 10 to 19: duration 3 with factor 14 gives 42
    // turns. The product is worked out in double so a huge duration cannot overflow. Results that
    // are not positive, including NaN, give 0, and results of kLasting-1 or more are capped at
    // kLasting-1.
    const double turns = double(duration) * double(10 + std::rand() % 10);
    if (!(turns > 0.0)) return 0;
    return turns >= double(FieldEffect::kLasting - 1) ? FieldEffect::kLasting - 1 : std::int32_t(turns);
}

// ---- Poison Cloud ----------------------------------------------------------------------

// Every so often a cloud drifts to a free neighbouring cell that holds no cloud yet;
// once the cloud has left the field its puffs stop.
struct CloudDrift {
    // A raw pointer to the battle, so the battle must outlive this callback.
    Battle* battle;
    std::int32_t effectId;
    // Ids of the cloud's particle emitters, which are moved with it or ended when it is gone.
    std::vector<std::int32_t> emitters;

    // Returns false only once the cloud is no longer on the field; while it stays, the result is
    // true whether or not it moved.
    bool operator()() const {
        ParticleSystem* system = spl::battleParticles(*battle);
        FieldEffect* cloud = battle->field.fieldEffectById(effectId);
        if (!cloud) {
            if (system)
                for (std::int32_t id : emitters)
                    if (Emitter* e = system->emitters.find(id)) e->lifetime = e->age;
            return false;
        }
        // On average a drift is tried on only one call in 33.
        if (std::rand() % 33 != 0) return true;
        static constexpr IntVector2 kAround[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
        std::vector<IntVector2> free;
        for (const IntVector2& d : kAround) {
            const IntVector2 c = cloud->cell + d;
            // A drift needs a cell that isCellFree accepts and that holds no poison cloud, so
            // drifting never puts two clouds on one cell.
            if (battle->isCellFree(c, false) && !battle->field.fieldEffectOfKind(c, gridid::kPoisonCloudKind))
                free.push_back(c);
        }
        // A cloud with no free neighbour stays where it is.
        if (free.empty()) return true;
        const IntVector2 to = free[std::size_t(std::rand()) % free.size()];
        if (system)
            for (std::int32_t id : emitters)
                if (Emitter* e = system->emitters.find(id)) e->position = spl::cellCentre(to);
        cloud->cell = to;
        return true;
    }
};

// ---- Inferno ---------------------------------------------------------------------------

constexpr Color32 kInfernoColours[4] = {0xFFE65000u, 0xFFC24400u, 0xFFFFFF00u, 0xFFFF0000u};

// Flames fade from 0.7 s to 1.1 s and reach zero at the end of their lifetime; at 0.9 s alpha is
// 0.5.
float infernoFlameFade(float t) { return 1.0f - std::clamp((t - 0.7f) / 0.4f, 0.0f, 1.0f); }

void addInfernoFlames(ParticleSystem& system, IntVector2 target) {
    Emitter e;
    // The emitter runs at 3000 per second for 0.6 s, about 1800 particles. Draws above 0.94, about
    // 6%, become flame sprites; the rest are dots in one of kInfernoColours.
    e.emitRate = 3000.0f;
    e.lifetime = 0.6f;
    e.position = spl::cellCentre(target);
    const SpriteDef flame{.textureIndex = 0, .x = 2016, .y = 512, .w = 32, .h = 32};
    e.generator = [flame](const Emitter& from) {
        Random& r = effectRandom();
        Particle p;
        p.position = from.position;
        p.velocity = {float(160.0 * r.normal()), float(160.0 * r.normal())};
        p.lifetime = 1.1f;
        if (r.drawUnit() > 0.94) {
            p.kind = kParticleSprite;
            p.sprite = flame;
            p.color = 0xFFFFFFFFu;
            p.alphaFunction = infernoFlameFade;
        } else {
            p.color = kInfernoColours[effectRandomBelow(4)];
        }
        return p;
    };
    system.addEmitter(std::move(e));
}

// ---- Bloodbath -------------------------------------------------------------------------

void addBloodBurst(ParticleSystem& system, const Fighter& target) {
    // The point is the bottom centre of the fighter's footprint in pixels: a one-cell-wide fighter
    // at (2,3) gives (80, 127).
    const vec2 point{float(target.x * 32 + target.width * 16), float(target.y * 32 + 31)};
    // Without a character, or with a height of zero or less, the height falls back to 32.
    std::int32_t h = target.character ? target.character->getProperty(gridid::kVisibleHeightProperty) : 0;
    if (h <= 0) h = 32;
    const std::int32_t a = h / 2;
    const Color32 blood = target.character ? target.character->bloodColor : 0xFFC80000u;
    SpriteDef drop;
    const bool haveDrop = spl::findSprite(system, "Particles1/WhiteLight4x4", drop);
    Emitter e;
    // The emitter runs at 8000 per second for 0.05 s, a short spurt of about 400 drops.
    e.emitRate = 8000.0f;
    e.lifetime = 0.05f;
    // The spurt starts a quarter of the height above the feet: a height of 64 gives a = 32, so 16
    // px up.
    e.position = {point.x, point.y - float(a / 2)};
    e.generator = [point, blood, drop, haveDrop](const Emitter& from) {
        Random& r = effectRandom();
        Particle p;
        p.position = {from.position.x + float(3.0 * r.normal()), from.position.y + float(3.0 * r.normal())};
        // The vertical speed is always upward because of fabs, and the 200.81 px/s² pull brings
        // each drop back down in an arc.
        p.velocity = {float(30.0 * r.normal()), -float(std::fabs(60.0 * r.normal()))};
        p.acceleration = {0.0f, 200.81f};
        p.velocityDamp = 0.95f;
        p.lifetime = 5.0f;
        // The clip box spans 128 px either side of the point and 256 px above it, so drops that
        // fall below the feet line are cut off.
        p.clipRect = {std::int32_t(point.x) - 128, std::int32_t(point.y) - 256, 256, 256};
        // The top byte of the colour is masked off before jitterColor varies it.
        p.color = jitterColor(std::int32_t(blood & 0xFFFFFFu));
        // About one drop in ten uses the sprite, but only when the sprite was found.
        if (r.drawUnit() < 0.1 && haveDrop) {
            p.kind = kParticleSprite;
            p.sprite = drop;
        }
        return p;
    };
    system.addEmitter(std::move(e));
}

}  // namespace

// The result is the 5x5 square (25 cells) in row order plus 12 rim cells, three on each side, 37
// in all, roughly a disc of radius 3. Nothing here checks that the cells lie on the field.
std::vector<IntVector2> infernoCells(IntVector2 t) {
    std::vector<IntVector2> cells;
    cells.reserve(37);
    for (std::int32_t y = t.y - 2; y <= t.y + 2; ++y)
        for (std::int32_t x = t.x - 2; x <= t.x + 2; ++x) cells.push_back({x, y});
    static constexpr IntVector2 kRim[12] = {{-3, 0}, {3, 0},  {-3, -1}, {3, -1}, {-3, 1}, {3, 1},
                                            {0, -3}, {0, 3},  {-1, -3}, {-1, 3}, {1, -3}, {1, 3}};
    for (const IntVector2& d : kRim) cells.push_back(t + d);
    return cells;
}

FieldEffect* poisonCloudEffect(Battle& battle, IntVector2 cell, std::int32_t duration) {
    // For a cell off the field, nothing is created and the result is null.
    if (!battle.field.contains(cell)) return nullptr;
    const std::int32_t turns = cloudTurns(duration);
    // A cloud already on the cell keeps the longer of its remaining turns and the new count; no
    // second cloud, emitters or drift callback are added.
    if (FieldEffect* cloud = battle.field.fieldEffectOfKind(cell, gridid::kPoisonCloudKind)) {
        cloud->turnsLeft = std::max(cloud->turnsLeft, turns);
        return cloud;
    }
    auto effect = std::make_unique<FieldEffect>();
    effect->kind = gridid::kPoisonCloudKind;
    effect->turnsLeft = turns;
    // The emitter id stays 1 when there is no particle system or the effect file yields no
    // emitters.
    effect->emitterId = 1;
    Battle* b = &battle;
    effect->onTurnStart = [b](Fighter& fighter, FieldEffect&) { poisonCloudTouches(*b, fighter); };
    std::vector<std::int32_t> emitters;
    if (ParticleSystem* system = spl::battleParticles(battle)) {
        for (Emitter* e : system->loadEffect("ParticleFX/PoisonCloud.json", spl::cellCentre(cell))) emitters.push_back(e->id);
        if (!emitters.empty()) effect->emitterId = emitters.front();
    }
    // The id is read before the effect is moved into the field, because the pointer is empty after
    // the move; the cloud is then found by id.
    const std::int32_t effectId = effect->id;
    battle.field.addFieldEffect(std::move(effect), cell);
    // Without timedCallbacks on the field, the cloud never drifts.
    if (battle.field.timedCallbacks)
        battle.field.timedCallbacks(kCloudDriftInitiative, CloudDrift{b, effectId, std::move(emitters)});
    return battle.field.fieldEffectById(effectId);
}

void poisonCloudTouches(Battle& battle, Fighter& fighter) {
    Character* c = fighter.character;
    // Only a fighter with a character that stands on a poison cloud is touched.
    if (!c || !battle.field.fieldEffectOfKind(fighter.cell(), gridid::kPoisonCloudKind)) return;
    // The turn variable marks a fighter already touched, so further calls while it is set do
    // nothing; fighters with kPowerCloudImmune are spared.
    if (c->hasSpecialPower(kPowerCloudImmune) || c->hasProperty(turnid::kTurnVariable)) return;
    c->setVariableBool(turnid::kTurnVariable, true);
    // Poison of strength 3 is always applied; the choking message and the loss of all moves come
    // only when resistsPoison(0.5f) fails.
    battle.poisonFighter(3, fighter, true);
    if (!c->resistsPoison(0.5f)) {
        battle.queueCenterViewToFighter(fighter.id, true, true);
        battle.queueMessage(formatString(getStringTable().get(kPoisonCloudChokeText), fighter.displayName(0, true, false)),
                            1.0);
        battle.queueLoseAllMoves(fighter.id);
    }
}

void infernoEffect(IntVector2 target, std::int32_t level, Battle& battle, Fighter& caster) {
    std::vector<IntVector2> cells = infernoCells(target);
    // A Fisher–Yates shuffle sets the fire's spread in random order; each cell is still visited
    // once.
    for (std::size_t i = cells.size() - 1; i > 0; --i) std::swap(cells[i], cells[std::size_t(std::rand()) % (i + 1)]);
    battle.queuePlaySound(kInfernoSound);
    if (ParticleSystem* system = spl::battleParticles(battle)) addInfernoFlames(*system, target);
    battle.queueCenterView(target, false, true);
    Battle* b = &battle;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const IntVector2 cell = cells[k];
        // A 0.03 s wait before every odd-numbered cell gives 18 waits over the 37 cells, about
        // 0.54 s.
        if (k % 2 == 1) battle.queueWait(0.03);
        battle.queueCustom(std::function<void()>([b, cell, level] {
            // The fire field effect is created when the event runs, not when it is queued.
            b->createFieldEffect(cell, gridid::kFireKind, level, 1.0f);
        }));
        if (Fighter* victim = battle.fighterAt(cell)) {
            // The damage is (130 to 229) × level: a roll of 150 at level 2 deals 300 fire.
            const double amount = double(130 + std::rand() % 100) * double(level);
            battle.queueApplyDamage(caster.id, victim->id, Damage(DamageKind::Fire, amount), false, std::string());
            battle.queueCheckDeath(victim->id, 0, true);
        }
    }
    battle.queueWaitUntilParticlesDone();
}

void bloodbathEffect(Battle& battle, Fighter& caster, std::uint32_t spellId, std::int32_t level) {
    const bool wound = spellId == kMassWound;
    std::vector<std::int32_t> victims;
    for (Fighter* f : battle.fighterRange(false)) {
        if (!caster.isHostileTo(*f)) continue;
        if (!wound && f->character && f->character->hasSpecialPower(gridid::kPowerDoesNotBleed)) continue;
        // Only fighters the caster is hostile to are considered; Bloodbath skips those that do not
        // bleed and Mass Wound does not. Each fighter left is chosen with a chance of 8 in 10.
        if (std::rand() % 10 < 8) victims.push_back(f->id);
    }
    auto distance = [&](std::int32_t id) {
        const Fighter* f = battle.findFighter(id);
        const IntVector2 d = f->cell() - caster.cell();
        return d.x * d.x + d.y * d.y;
    };
    // Fighters are ordered by squared distance from the caster, nearest first, and ties keep their
    // range order.
    std::stable_sort(victims.begin(), victims.end(), [&](std::int32_t a, std::int32_t b) { return distance(a) < distance(b); });
    Battle* b = &battle;
    for (std::int32_t id : victims) {
        Fighter* f = battle.findFighter(id);
        if (!f) continue;
        battle.queuePlaySound(kVictimSound);
        battle.queueCenterView(f->cell(), true, true);
        if (!wound)
            battle.queueCustom(std::function<void()>([b, id] {
                ParticleSystem* system = spl::battleParticles(*b);
                if (const Fighter* target = b->findFighter(id); target && system) addBloodBurst(*system, *target);
            }));
        // A single 24-bit draw sets both amounts. With u = 100 at level 2, Mass Wound deals (10 +
        // 7) × 2 = 34 magic and Bloodbath deals (30 + 29) × 2 = 118 bleeding.
        const std::int32_t u = sharedRandom().drawInt24();
        const Damage damage = wound ? Damage(DamageKind::Magic, double(level) * double(10 + u % 31))
                                    : Damage(DamageKind::Bleeding, double(level) * double(30 + u % 71));
        battle.queueApplyDamage(caster.id, id, damage, false, std::string());
        battle.queueCheckDeath(id, 0, true);
        battle.queueWait(0.08);
    }
    // The wait for particles is queued only when at least one fighter was chosen.
    if (!victims.empty()) battle.queueWaitUntilParticlesDone();
}

}  // namespace fx

void installCloudEffects() {
    spellEffectServices().inferno = [](Fighter& caster, IntVector2 cell, std::int32_t level) {
        // Outside a running battle, Inferno does nothing.
        if (Battle* b = runningBattle()) fx::infernoEffect(cell, level, *b, caster);
    };
    battleSpellServices().bloodbath = [](Battle& battle, Fighter& caster, std::uint32_t spellId, std::int32_t level) {
        fx::bloodbathEffect(battle, caster, spellId, level);
    };
}

}  // namespace drav
