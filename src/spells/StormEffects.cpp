/*
 * Plays Fire Storm and Ice Storm in battle and queues their damage. stormEffect queues a view
 * move, a sound and a custom step that adds the mote emitter from addStormMotes. It then walks the
 * cells from stormStruckCells, queuing a wait for each cell. For each fighter met for the first
 * time it also queues a guarded damage and death check, followed by removal of any web in that
 * cell. Each mote spins on a circle round its spawn point through StormParticleUpdater and fades
 * by moteFade. installStormEffects hooks stormEffect into the spell effect services, reordering
 * its arguments.
 */
#include "spells/StormEffects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/Damage.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/SpellParticles.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "spells/BattleParticles.h"
#include "spells/BattleSpells.h"
#include "spells/SpellDatabase.h"

namespace drav {

namespace fx {

namespace {

// In over 0.1 s, full until 0.4 s, out to nothing at 0.6 s (the mote's life).
float moteFade(float t) {
    // t = 0.05 gives 0.5, and the clamp keeps a negative t at 0.
    if (t < 0.1f) return std::clamp(t / 0.1f, 0.0f, 1.0f);
    // t = 0.5 gives 1 - 0.5 = 0.5, and from 0.6 on the value stays 0.
    if (t > 0.4f) return 1.0f - std::clamp((t - 0.4f) / 0.2f, 0.0f, 1.0f);
    return 1.0f;
}

}  // namespace

// Position is recomputed from the total time rather than stepped: after 0.5 s at 4 rad/s the mote
// sits at angle 2 rad on its circle, whatever dt steps led there.
void StormParticleUpdater::update(Particle& particle, float dt) {
    elapsed += dt;
    particle.position = vec2(centreX + radius * std::cos(elapsed * angularSpeed),
                             centreY + radius * std::sin(elapsed * angularSpeed));
}

// Outside a running battle nothing is struck. The met set makes a fighter on several cells count
// once, at its first cell in row order. A cell with a web is added even with no fighter or with a
// fighter already met, so the list may hold more cells than fighters.
std::vector<IntVector2> stormStruckCells(IntVector2 target) {
    std::vector<IntVector2> cells;
    Battle* b = runningBattle();
    if (!b) return cells;
    std::set<std::int32_t> met;
    for (std::int32_t y = target.y - 3; y <= target.y + 2; ++y)
        for (std::int32_t x = target.x - 3; x <= target.x + 2; ++x) {
            const IntVector2 cell{x, y};
            const Fighter* f = b->fighterAt(cell);
            if ((f && met.insert(f->id).second) ||
                (b->field.contains(cell) && b->field.fieldEffectOfKind(cell, gridid::kWebKind)))
                cells.push_back(cell);
        }
    return cells;
}

void addStormMotes(ParticleSystem& system, std::uint32_t spellId, IntVector2 target) {
    // Top-left pixel of the 192-pixel mote square: target (10, 5) gives (224, 64), so motes land
    // between x 224 and 416 and between y 64 and 256.
    const std::int32_t left = target.x * 32 - 96, top = target.y * 32 - 96;
    // A missing picture draws a plain dot rather than no storm.
    const SpriteDef four = spl::spriteOrNone(system, "Particles1/WhiteLight4x4");
    const SpriteDef three = spl::spriteOrNone(system, "Particles1/WhiteLight3x3");
    // Sprites are drawn by index modulo 4, so about one mote in four uses the 4x4 light and three
    // in four use the 3x3.
    const std::array<SpriteDef, 4> sprites = {four, three, three, three};
    const bool fire = spellId == crc32("Fire Storm");
    Emitter e;
    e.position = vec2(float(target.x * 32), float(target.y * 32));
    e.emitRate = 4800.0f;
    // Spawning stops after 0.3 s, and each mote lives 0.6 s, so the last ones fade out about 0.9 s
    // after the start.
    e.lifetime = 0.3f;
    e.generator = [left, top, sprites, fire](const Emitter&) {
        Random& r = effectRandom();
        Particle p;
        p.position = vec2(float(r.uniformInt(left, left + 192)), float(r.uniformInt(top, top + 192)));
        p.lifetime = 0.6f;
        p.kind = kParticleSprite;
        p.sprite = sprites[std::size_t(r.drawInt24()) % sprites.size()];
        p.blendMode = kParticleBlendAdditive;
        p.alphaFunction = &moteFade;
        // Circle radius of 16 to 32 px, centred on the spawn point, turning at 1 to 20 rad/s.
        p.updater = std::make_unique<StormParticleUpdater>(r.uniformReal(16.0f, 32.0f), p.position.x, p.position.y,
                                                           r.uniformReal(1.0f, 20.0f));
        p.color = fire ? randomFlameColor() : randomFrostColor();
        return p;
    };
    system.addEmitter(std::move(e));
}

void stormEffect(Fighter* caster, std::uint32_t spellId, IntVector2 target, std::int32_t level) {
    Battle* b = runningBattle();
    if (!b) return;
    const Spell& spell = SpellDatabase::instance().find(spellId);
    const bool fire = spell.id == crc32("Fire Storm");
    // These steps are queued, and the battle plays them in order later. The motes are added only
    // when the queue reaches the custom step, and are skipped if the battle has no particle system
    // then.
    b->queueCenterView(target, true, true);
    b->queuePlaySound(spell.stormSoundId);
    b->queueClearMessage();
    Battle* bb = b;
    const std::uint32_t sid = spell.id;
    b->queueCustom(std::function<void()>([bb, sid, target] {
        if (ParticleSystem* system = spl::battleParticles(*bb)) addStormMotes(*system, sid, target);
    }));

    const std::vector<IntVector2> cells = stormStruckCells(target);
    // The 0.8 s of strikes is split into one more slice than there are cells: 3 cells give waits
    // of 0.2 s. With no cells the loop queues no wait.
    const double interval = 0.8 / double(cells.size() + 1);
    // 0 stands for no attacker when the storm has no caster.
    const std::int32_t casterId = caster ? caster->id : 0;
    std::set<std::int32_t> struck;
    for (const IntVector2 cell : cells) {
        b->queueWait(interval);
        // Fighters are looked up now, at queue time. A web-only cell, or a fighter already struck,
        // gets only its wait and no web removal.
        Fighter* f = b->fighterAt(cell);
        if (!f || !struck.insert(f->id).second) continue;
        // Base damage is 45 to 89 per level: level 3 gives 135 to 267, then it is scaled by the
        // caster's multiplier for this spell.
        double amount = double((45 + std::rand() % 45) * level);
        if (caster && caster->character) amount *= caster->character->spellDamageMultiplier(sid);
        const std::int32_t fid = f->id;
        // The condition is checked by id when the queue runs. A target killed or removed by an
        // earlier queued step therefore takes no damage and gets no death check.
        b->queueBeginCondition([bb, fid] {
            const Fighter* g = bb->findFighter(fid);
            return g && g->character && g->character->deadOrAbsent == 0;
        });
        b->queueApplyDamage(casterId, fid, Damage(fire ? DamageKind::Fire : DamageKind::Cold, amount), false, "");
        b->queueCheckDeath(fid, 0, true);
        b->queueEndCondition();
        // Queued outside the condition, so the web under the target goes even if the target died
        // before its strike.
        b->queueCustom(std::function<void()>([bb, cell] {
            if (FieldEffect* web = bb->field.fieldEffectOfKind(cell, gridid::kWebKind))
                bb->field.removeFieldEffect(web->id);
        }));
    }
    // Holds the queue until the motes have finished, so the next action does not start over the
    // storm.
    b->queueWaitUntilParticlesDone();
}

}  // namespace fx

void installStormEffects() {
    // Storm requests arrive as (caster, spell, level, cell) and are passed on in stormEffect's
    // order.
    spellEffectServices().storm = [](Fighter* caster, std::uint32_t spellId, std::int32_t level, IntVector2 cell) {
        fx::stormEffect(caster, spellId, cell, level);
    };
}

}  // namespace drav
