// A creature's magical gaze draws its fan of rays from its centre to the target's,
// at once, before the wait for the particles; without a battle screen the gaze
// plays out all the same; and the target then suffers the gaze's spell unless it
// resists it.
#include <gtest/gtest.h>

#include <memory>

#include "battle/BattleGrid.h"
#include "battle/FighterAITestSupport.h"
#include "battle/SpecialAbilities.h"
#include "core/Crc32.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "rpg/DerivedStats.h"
#include "spells/BattleSpells.h"
#include "spells/LightEffects.h"

namespace {

using drav::IntVector2;

class GazeBinding : public aitest::AiBattle {
protected:
    void SetUp() override {
        AiBattle::SetUp();
        savedEffects_ = drav::spellEffectServices();
        savedSpells_ = drav::battleSpellServices();
        drav::installBattleSpellServices();
        drav::installRaysEffects();
        basilisk = &fighter("Basilisk", {10, 10});
        basilisk->width = 2;
        hero = &member(0, "Hero", {14, 12});
        battle().activeFighter = basilisk;
        setGlobalInt("basilisk", basilisk->id);
        setGlobalInt("hero", hero->id);
    }
    void TearDown() override {
        drav::spellEffectServices() = savedEffects_;
        drav::battleSpellServices() = savedSpells_;
        drav::setSummonCreaturesService({});
        AiBattle::TearDown();
    }

    drav::Fighter* basilisk = nullptr;
    drav::Fighter* hero = nullptr;

private:
    drav::SpellEffectServices savedEffects_;
    drav::BattleSpellServices savedSpells_;
};

TEST_F(GazeBinding, TheGazeFansItsRaysFromCentreToCentre) {
    drav::SpriteIndex sprites(nullptr, partytest::samplePack());
    battle().mapView->setParticleSystem(std::make_unique<drav::fx::ParticleSystem>(sprites));
    ASSERT_EQ(run("bhMagicalGaze(basilisk, " + std::to_string(drav::crc32("Sleep")) + ", hero)"), "");
    drav::fx::ParticleSystem& particles = *battle().mapView->camera.particles;
    ASSERT_EQ(particles.emitters.size(), 27u);  // 26 rays and the closing burst
    EXPECT_EQ(particles.emitters[0].position, drav::vec2(10 * 32 + 32, 10 * 32 + 16));
    EXPECT_EQ(particles.emitters[26].position, drav::vec2(14 * 32 + 16, 12 * 32 + 16));
    for (int frame = 0; frame < 400 && !battle().state.idle(); ++frame) {
        battle().state.runEvents(0.05f);
        particles.update(0.05f);
    }
    EXPECT_TRUE(battle().state.idle());
    EXPECT_TRUE(particles.emitters.empty());
    battle().mapView->setParticleSystem(nullptr);
}

TEST_F(GazeBinding, WithoutAScreenTheGazeStillPlaysOut) {
    ASSERT_EQ(run("bhMagicalGaze(basilisk, " + std::to_string(drav::crc32("Sleep")) + ", hero)"), "");
    for (int frame = 0; frame < 400 && !battle().state.idle(); ++frame) battle().state.runEvents(0.05f);
    EXPECT_TRUE(battle().state.idle());
}

// The gaze of Sleep puts a target that never resists to sleep for the spell's two to
// four hours, once the gaze has played out; a target that always resists stays
// awake, and the gazing creature itself is never touched.
TEST_F(GazeBinding, TheTargetFallsUnderTheGazesSpellUnlessItResists) {
    const std::uint32_t sleep = drav::crc32("Sleep");
    for (const auto& [bonus, asleep] : {std::pair{-1000, true}, std::pair{1000, false}}) {
        SCOPED_TRACE(bonus);
        hero->character->effects.clear();
        hero->character->resistBonus[drav::kResistMagic] = bonus;
        ASSERT_EQ(run("bhMagicalGaze(basilisk, " + std::to_string(sleep) + ", hero)"), "");
        for (int frame = 0; frame < 400 && !battle().state.idle(); ++frame) battle().state.runEvents(0.05f);
        ASSERT_TRUE(battle().state.idle());
        EXPECT_EQ(hero->character->hasEffect(sleep), asleep);
        if (asleep) {
            EXPECT_GE(hero->character->effects[sleep].seconds, 7200);
            EXPECT_LE(hero->character->effects[sleep].seconds, 14400);
        }
        EXPECT_FALSE(basilisk->character->hasEffect(sleep));
    }
}

}  // namespace
