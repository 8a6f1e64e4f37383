/*
 * Mass Heal in battle, and the rising light shown for heals. With no battle running, healingEffect
 * falls back to the map-level healing. In battle it takes the fighters not hostile to the caster
 * and announces them. For each wounded one with a character it queues a HealingBattleEvent with
 * the rolled amount, a view centre, a sound and a step that spawns the light when a particle
 * system exists. HealingBattleEvent finds its fighter by id when it runs, so the heal lands only
 * on someone still present and alive.
 */
#include "spells/HealingEffects.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "battle/Battle.h"
#include "battle/Fighter.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "rpg/Character.h"
#include "spells/SpellCasting.h"
#include "spells/SpellIds.h"
#include "spells/ElementalEffects.h"

namespace drav::spl {

HealingBattleEvent::HealingBattleEvent(const Fighter& fighter, std::int32_t amount)
    : fighterId(fighter.id), amount(amount) {}

bool HealingBattleEvent::update(float) {
    // One that died or left the battle while the heal was on its way gains nothing.
    Fighter* f = battle ? battle->findFighter(fighterId) : nullptr;
    if (f && f->character && f->inBattle() && f->character->deadOrAbsent == 0) f->character->changeHitPoints(amount);
    return true;
}

}  // namespace drav::spl

namespace drav::fx {

namespace {

constexpr std::uint32_t kHealSound = 0x08BD2EB2u;

// Any hitPointFraction below 65535 counts as wounded.
bool wounded(const Character& c) { return c.hitPointFraction < 65535; }

}  // namespace

float healingLightFade(float age) {
    // Rises linearly over the first 0.2 s and falls to 0 at 0.8 s, the particle lifetime; age 0.5
    // gives 1 - 0.3 / 0.6 = 0.5.
    const float v = age < 0.2f ? age / 0.2f : 1.0f - (age - 0.2f) / 0.6f;
    return std::clamp(v, 0.0f, 1.0f);
}

void spawnHealingLight(ParticleSystem& system, IntVector2 point, float amount) {
    // For example, amount 140 gives (140 / 17.5)^0.75 = 8^0.75, about 4.76, so about 190 particles
    // per second for 0.4 s. Zero or negative amounts give a rate of 0.
    const float s = std::pow(std::max(amount, 0.0f) / 17.5f, 0.75f);
    Random* random = &system.context().random;
    const SpriteDef big = elemental::sprite(system, "Particles1/WhiteLight8x8");
    const SpriteDef small = elemental::sprite(system, "Particles1/WhiteLight4x4");
    Emitter e;
    e.emitRate = 40.0f * s;
    e.lifetime = 0.4f;
    e.position = {float(point.x), float(point.y)};
    e.generator = [random, s, big, small](const Emitter& em) {
        Particle p;
        const auto n = [random] { return float(random->normal()); };
        p.position = em.position + vec2{5.0f * n(), 5.0f * n()};
        p.velocity.x = (s + 13.0f) * n();
        p.velocity.y = -4.0f - s + (s + 13.0f) * n();
        // Screen y grows downward, so the -190 mean acceleration makes the light rise; spread and
        // lift grow with s.
        p.acceleration = {0.0f, 30.0f * n() - 190.0f};
        p.lifetime = 0.8f;
        p.sprite = random->drawInt24() % 2 == 0 ? big : small;
        p.kind = elemental::spriteKind(p.sprite);
        p.blendMode = kParticleBlendAdditive;
        p.alphaFunction = healingLightFade;
        return p;
    };
    system.addEmitter(std::move(e));
}

void healingEffect(Character* caster, std::int32_t level) {
    Battle* bp = runningBattle();
    if (!bp) {
        // Outside battle the map-level healing handles the whole spell.
        drav::healingEffect(caster, level);
        return;
    }
    Battle& b = *bp;
    Fighter* self = b.findFighterOfCharacter(caster);
    // A caster with no fighter in this battle heals no one.
    if (!self) return;

    std::vector<Fighter*> friends;
    for (Fighter* f : b.fighterRange(false))
        if (!self->isHostileTo(*f)) friends.push_back(f);
    // A single friend's message is pushed at once; several friends get one queued message.
    if (friends.size() == 1)
        b.pushMessage(formatString(getStringTable().get(spellid::kHealedText), friends.front()->displayName(0, true, false)));
    else if (friends.size() > 1)
        b.queueMessageText(getStringTable().get(spellid::kSeveralHealedText));

    int healed = 0;
    for (Fighter* f : friends) {
        // Skipped fighters do not advance the counter, so the sound timing counts only those
        // healed.
        if (!f->character || !wounded(*f->character)) continue;
        const std::int32_t amount = elemental::rollAmount(45 * level, 15 * level);
        b.queueEvent(std::make_unique<spl::HealingBattleEvent>(*f, amount));
        b.queueCenterView(f->cell(), true, true);
        // The sound plays for the 1st, 5th, 9th ... fighter healed.
        if (healed % 4 == 0) b.queuePlaySound(kHealSound);
        const IntVector2 centre = elemental::fighterCentre(*f);
        Battle* battle = &b;
        // The particle system is looked up when the step runs, so a battle without one shows
        // nothing.
        b.queueCustom(std::function<bool(float)>([battle, centre, amount](float) {
            if (ParticleSystem* system = elemental::battleParticles(*battle)) spawnHealingLight(*system, centre, float(amount));
            return true;
        }));
        b.queueWait(0.4);
        ++healed;
    }
    // Quick combat does not wait for the particles.
    if (!friends.empty() && !b.quickCombat) b.queueWaitUntilParticlesDone();
}

}  // namespace drav::fx
