#pragma once
// A small open-floor battle for the Blizzard, fire, healing and lightning effects: a
// mage of the party at (10, 10), foes placed per test, the effects installed. The
// queued events can be read as a list of short words, and played to the end with
// the battle map's particle system stepped alongside (when a test gives the battle
// one).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/SpecialAbilities.h"
#include "battle/TurnTestSupport.h"
#include "spells/EffectQueueSupport.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "rpg/DerivedStats.h"
#include "spells/BattleSpells.h"
#include "spells/HealingEffects.h"
#include "spells/ElementalEffects.h"

namespace elementaltest {

// One queued event as a short word: "sound:AAA54332", "wait:0.250", "damage:3",
// "death:3:0", "clear", "centre", "particles", "heal:3" ...
inline std::string describe(const drav::BattleEvent& e) {
    using namespace drav;
    char buf[64];
    if (auto* s = dynamic_cast<const PlaySoundBattleEvent*>(&e)) {
        std::snprintf(buf, sizeof buf, "sound:%08X", s->soundId);
        return buf;
    }
    if (auto* w = dynamic_cast<const WaitBattleEvent*>(&e)) {
        std::snprintf(buf, sizeof buf, "wait:%.3f", double(w->duration));
        return buf;
    }
    if (auto* d = dynamic_cast<const ApplyDamageBattleEvent*>(&e)) return "damage:" + std::to_string(d->targetId);
    if (auto* d = dynamic_cast<const CheckDeathBattleEvent*>(&e))
        return "death:" + std::to_string(d->fighterId) + ":" + std::to_string(d->cause);
    if (dynamic_cast<const ClearMessageBattleEvent*>(&e)) return "clear";
    if (dynamic_cast<const MessageBattleEvent*>(&e)) return "message";
    if (dynamic_cast<const CenterViewBattleEvent*>(&e)) return "centre";
    if (auto* c = dynamic_cast<const CenterViewToFighterBattleEvent*>(&e)) return "centreOn:" + std::to_string(c->fighterId);
    if (dynamic_cast<const WaitUntilParticlesDoneBattleEvent*>(&e)) return "particles";
    if (auto* i = dynamic_cast<const InformOfEnemyMovementAtPositionBattleEvent*>(&e))
        return "inform:" + std::to_string(i->watcherId);
    if (dynamic_cast<const UpdateFighterFacingBattleEvent*>(&e)) return "face";
    if (dynamic_cast<const StartTimerBattleEvent*>(&e)) return "timer";
    if (dynamic_cast<const WaitTimerUntilDefaultMessageDelayBattleEvent*>(&e)) return "timerWait";
    if (auto* h = dynamic_cast<const drav::spl::HealingBattleEvent*>(&e)) return "heal:" + std::to_string(h->fighterId);
    if (dynamic_cast<const CustomBattleEvent*>(&e)) return "custom";
    return "other";
}

class ElementalTest : public effecttest::SpellBattleTest {
protected:
    void SetUp() override {
        SpellBattleTest::SetUp();
        drav::installBattleSpellServices();
        drav::installElementalEffects();
        mage = &member(0, "Mage", {10, 10});
        sturdy(*mage);
        battle().activeFighter = mage;
        std::srand(5);
    }
    void TearDown() override {
        SpellBattleTest::TearDown();
    }

    static void sturdy(drav::Fighter& f) {
        f.character->attributes.fill(250);
        f.character->level = 10;
        setHitPoints(*f.character, drav::maxHitPoints(*f.character));
    }
    // A foe that survives any single effect here.
    drav::Fighter& foe(const std::string& name, drav::IntVector2 cell) {
        drav::Fighter& f = fighter(name, cell);
        sturdy(f);
        return f;
    }

    // Gives the battle a map view with a particle system over an empty sprite index
    // (lights are drawn as dots), seeded.
    using SpellBattleTest::attachParticles;
    drav::fx::ParticleSystem& attachParticles() {
        attachParticles(sprites_).context().random.seed(3);
        return particles();
    }
    bool hasParticles() const { return battle_->mapView && battle_->mapView->camera.particles; }

    std::vector<std::string> trace() const {
        std::vector<std::string> out;
        for (const auto& e : battle_->state.events) out.push_back(describe(*e));
        return out;
    }
    // The damage events queued, in order.
    std::vector<const drav::ApplyDamageBattleEvent*> damages() const {
        std::vector<const drav::ApplyDamageBattleEvent*> out;
        for (const auto& e : battle_->state.events)
            if (auto* d = dynamic_cast<const drav::ApplyDamageBattleEvent*>(e.get())) out.push_back(d);
        return out;
    }

    // Plays every queued event in frames of 50 ms, the particles stepped before each.
    void drain() {
        for (int i = 0; i < 20000 && !battle().state.idle(); ++i) {
            if (hasParticles()) particles().update(0.05f);
            battle().state.runEvents(0.05f);
        }
        ASSERT_TRUE(battle().state.idle());
    }
    void clearQueue() {
        battle().state.events.clear();
        battle().state.currentEvent.reset();
    }

    drav::Fighter* mage = nullptr;

private:
    // GridTest's battle, reached from const helpers.
    drav::SpriteIndex sprites_{nullptr};
};

}  // namespace elementaltest
