// Flare and Greater Flare: the light's field effect, its glow and the pulses of the
// cast.
#include "spells/FlareEffects.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/Battle.h"
#include "battle/BattleField.h"
#include "battle/BattleGridIds.h"
#include "core/Random.h"
#include "spells/BattleParticles.h"
#include "spells/BattleSpells.h"
#include "spells/Spell.h"
#include "spells/SpellDatabase.h"

namespace drav {

namespace spl {

// Fades a flare's particle with its field effect (see FlareEffects.h).
class FlareParticleUpdater : public fx::ParticleUpdater {
public:
    // Keeps a pointer to the field rather than a copy, so the battle field must outlive the
    // particles; the wrapped updater may be null.
    FlareParticleUpdater(std::unique_ptr<fx::ParticleUpdater> wrapped, const BattleField& field, std::int32_t effectId)
        : wrapped_(std::move(wrapped)), field_(&field), effectId_(effectId) {}

    void update(fx::Particle& particle, float dt) override {
        if (wrapped_) wrapped_->update(particle, dt);
        float target = 0.0f;
        // With 3 or more turns left the target is 1, with 2 it is 0.67, with 1 it is 0.33, and
        // once the effect is gone it is 0.
        if (const FieldEffect* e = field_->fieldEffectById(effectId_))
            target = std::clamp(float(e->turnsLeft) / 3.0f, 0.0f, 1.0f);
        // An exponential approach that closes 90% of the gap per second whatever the frame rate;
        // dt = 1 moves intensity 0.9 of the way.
        intensity_ += (1.0f - std::pow(0.1f, dt)) * (target - intensity_);
        // Ageing the particle to its lifetime kills it once the fade is nearly done.
        if (intensity_ < 0.001f) particle.age = particle.lifetime;
        // The alpha wavers between 0.8 and 1.0 times intensity.
        const float alpha = (0.1f * std::sin(particle.age) + 0.9f) * intensity_ * 255.0f;
        const auto byte = std::uint32_t(std::clamp(alpha, 0.0f, 255.0f));
        // Keeps the RGB bytes and replaces only the top byte with the alpha.
        particle.color = (particle.color & 0x00FFFFFFu) | (byte << 24);
    }

private:
    std::unique_ptr<fx::ParticleUpdater> wrapped_;
    const BattleField* field_;
    std::int32_t effectId_;
    // Each particle gets its own updater, so each starts at full intensity and eases toward the
    // target.
    float intensity_ = 1.0f;
};

}  // namespace spl

namespace fx {

namespace {

bool isFlare(std::uint32_t spellId) { return spellId == gridid::kFlareKind || spellId == gridid::kGreaterFlareKind; }

}  // namespace

FieldEffect* createFlareFieldEffect(Battle& battle, std::uint32_t spellId, IntVector2 cell, std::int32_t level) {
    if (!isFlare(spellId) || !battle.field.contains(cell)) return nullptr;
    // For example, level 2 with draw % 5 == 3 gives 2 x 8 = 16 turns.
    const std::int32_t turns = level * (5 + sharedRandom().drawInt24() % 5);
    if (FieldEffect* old = battle.field.fieldEffectOfKind(cell, spellId)) {
        old->turnsLeft = std::max(old->turnsLeft, turns);
        // A recast only extends the light; returning null makes flareEffect skip the pulses.
        return nullptr;
    }
    auto effect = std::make_unique<FieldEffect>();
    effect->kind = spellId;
    effect->turnsLeft = turns;
    // The pulse counter flareEffect counts down: 6 for Flare, 9 for Greater Flare.
    effect->growth = spellId == gridid::kFlareKind ? 6 : 9;
    // Kept when the battle has no particle system or the file yields no emitters.
    effect->emitterId = 1;
    // Read now, because the effect is moved into the field below.
    const std::int32_t effectId = effect->id;
    if (ParticleSystem* system = spl::battleParticles(battle)) {
        const char* file = spellId == gridid::kFlareKind ? "ParticleFX/Flare.json" : "ParticleFX/GreaterFlare.json";
        const vec2 centre{float(cell.x * 32 + 16), float(cell.y * 32 + 16)};
        const std::vector<Emitter*> made = system->loadEffect(file, centre);
        if (!made.empty()) {
            Emitter& first = *made.front();
            const BattleField* field = &battle.field;
            // Only the first emitter's particles get the fading updater.
            first.generator = [inner = first.generator, field, effectId](const Emitter& e) {
                Particle p = inner ? inner(e) : Particle();
                p.updater = std::make_unique<spl::FlareParticleUpdater>(std::move(p.updater), *field, effectId);
                return p;
            };
            effect->emitterId = first.id;
        }
    }
    battle.field.addFieldEffect(std::move(effect), cell);
    // Looked up again by id because the unique_ptr now belongs to the field.
    return battle.field.fieldEffectById(effectId);
}

void flareEffect(Battle& battle, std::uint32_t spellId, IntVector2 cell, std::int32_t level) {
    const Spell& spell = SpellDatabase::instance().find(spellId);
    FieldEffect* light = createFlareFieldEffect(battle, spellId, cell, level);
    battle.queueClearMessage();
    battle.queuePlaySound(spell.castSoundId);
    if (light) {
        Battle* b = &battle;
        const std::int32_t effectId = light->id;
        // Each pulse looks with the light held back by the counter, then lets it grow
        // by one; the last look sees it whole.
        for (std::int32_t pulse = 0; pulse <= light->growth; ++pulse) {
            // Captures the battle and the id rather than the FieldEffect, so a light already
            // removed is skipped.
            battle.queueCustom(std::function<void()>([b, effectId] {
                b->updateVision();
                if (FieldEffect* e = b->field.fieldEffectById(effectId)) e->growth -= 1;
            }));
            battle.queueWait(0.02);
        }
        battle.queueCustom(std::function<void()>([b] { b->updateVision(); }));
    }
    // This wait comes even when a recast only extended the light.
    battle.queueWait(0.3);
}

}  // namespace fx

void installFlareEffects() {
    spellEffectServices().flare = [](std::uint32_t spellId, IntVector2 cell, std::int32_t level) {
        // With no running battle the service does nothing.
        if (Battle* b = runningBattle()) fx::flareEffect(*b, spellId, cell, level);
    };
}

}  // namespace drav
