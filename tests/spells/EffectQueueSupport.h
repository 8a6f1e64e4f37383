#pragma once
// What the spell effect tests share: a small battle whose spell and effect services
// are given back after each test, a particle system for its map, and the battle's
// event queue as short words, so a test can compare an effect's order of events
// with what it should be: "clear", "message", "sound:<hex id>", "centre", "timer",
// "waittimer:<seconds>", "wait:<seconds>", "damage", "death", "particles", "custom",
// "begin", "end", "summon", or "other".
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/SpecialAbilities.h"
#include "battle/TurnTestSupport.h"
#include "battle/BattleGrid.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "rpg/PartyTestSupport.h"
#include "spells/BattleSpells.h"
#include "spells/LightEffects.h"

namespace effecttest {

// TurnTest's battle, with the spell effect and battle spell services saved before
// each test and restored after it (a test installs the effects it needs), and the
// map's particle system dropped before the battle goes.
class SpellBattleTest : public turntest::TurnTest {
protected:
    void SetUp() override {
        TurnTest::SetUp();
        savedEffects_ = drav::spellEffectServices();
        savedSpells_ = drav::battleSpellServices();
    }
    void TearDown() override {
        if (battle().mapView) battle().mapView->camera.particles.reset();
        drav::spellEffectServices() = savedEffects_;
        drav::battleSpellServices() = savedSpells_;
        TurnTest::TearDown();
    }

    // Gives the battle a map view (if it has none) with a particle system over sprites.
    drav::fx::ParticleSystem& attachParticles(drav::SpriteIndex& sprites) {
        if (!battle().mapView) battle().mapView = std::make_unique<drav::BattleMapView>();
        battle().mapView->setParticleSystem(std::make_unique<drav::fx::ParticleSystem>(sprites));
        return particles();
    }
    drav::fx::ParticleSystem& particles() { return *battle().mapView->camera.particles; }

private:
    drav::SpellEffectServices savedEffects_;
    drav::BattleSpellServices savedSpells_;
};

// SpellBattleTest with the battle spells and the ray effects installed, and a
// particle system over the sample world's sprites; the summons service is cleared
// afterwards.
class RaysBattleTest : public SpellBattleTest {
protected:
    void SetUp() override {
        SpellBattleTest::SetUp();
        drav::installBattleSpellServices();
        drav::installRaysEffects();
        sprites_ = std::make_unique<drav::SpriteIndex>(nullptr, partytest::samplePack());
        attachParticles(*sprites_);
    }
    void TearDown() override {
        drav::setSummonCreaturesService({});
        SpellBattleTest::TearDown();
    }

    // The party's mage at cell, made the active fighter.
    drav::Fighter& activeMage(drav::IntVector2 cell) {
        drav::Fighter& mage = member(0, "Mage", cell);
        battle().activeFighter = &mage;
        return mage;
    }

private:
    std::unique_ptr<drav::SpriteIndex> sprites_;
};

inline std::string seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(s));
    return buf;
}

inline std::string describe(const drav::BattleEvent& e) {
    using namespace drav;
    if (dynamic_cast<const ClearMessageBattleEvent*>(&e)) return "clear";
    if (dynamic_cast<const MessageBattleEvent*>(&e)) return "message";
    if (auto* s = dynamic_cast<const PlaySoundBattleEvent*>(&e)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "sound:%08X", s->soundId);
        return buf;
    }
    if (dynamic_cast<const CenterViewBattleEvent*>(&e)) return "centre";
    if (dynamic_cast<const StartTimerBattleEvent*>(&e)) return "timer";
    if (auto* w = dynamic_cast<const WaitTimerBattleEvent*>(&e)) return "waittimer:" + seconds(w->duration);
    if (auto* w = dynamic_cast<const WaitBattleEvent*>(&e)) return "wait:" + seconds(w->duration);
    if (dynamic_cast<const ApplyDamageBattleEvent*>(&e)) return "damage";
    if (dynamic_cast<const CheckDeathBattleEvent*>(&e)) return "death";
    if (dynamic_cast<const WaitUntilParticlesDoneBattleEvent*>(&e)) return "particles";
    if (dynamic_cast<const CustomBattleEvent*>(&e)) return "custom";
    if (dynamic_cast<const BeginEventCondition*>(&e)) return "begin";
    if (dynamic_cast<const EndEventCondition*>(&e)) return "end";
    if (dynamic_cast<const SummonCreaturesBattleEvent*>(&e)) return "summon";
    return "other";
}

inline std::vector<std::string> queued(const drav::Battle& b) {
    std::vector<std::string> out;
    for (const auto& e : b.state.events) out.push_back(describe(*e));
    return out;
}

}  // namespace effecttest
