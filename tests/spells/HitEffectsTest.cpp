// The particles of hits and short bursts on the battle map: how many each builder
// adds, how they look, how they leave, and the hits and spells that show them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/FieldEffects.h"
#include "battle/TurnTestSupport.h"
#include "spells/EffectQueueSupport.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "fx/Bouncer.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "render/SpriteIndex.h"
#include "render/Texture.h"
#include "spells/BattleSpells.h"
#include "spells/HitEffects.h"

using namespace drav;

namespace {

// Fixture over SpellBattleTest. SetUp installs the hit-effect hooks and gives the map a particle
// system. It also seeds both std::rand and the effects generator with 3, so builders that draw at
// random give the same counts on every run. TearDown removes the hooks before the base battle is
// torn down.
class HitEffectsTest : public effecttest::SpellBattleTest {
protected:
    void SetUp() override {
        SpellBattleTest::SetUp();
        fx::installHitEffects();
        attachParticles(sprites_);
        // Both generators are seeded because the exact particle counts asserted below hold only
        // for a fixed draw. A builder may take its numbers from either generator.
        std::srand(3);
        drav::effectsRandom().seed(3);  // what the effects draw repeats
    }
    void TearDown() override {
        fx::uninstallHitEffects();
        SpellBattleTest::TearDown();
    }


    // Steps the system until nothing is left (or the time runs out); seconds taken.
    float runDown(float limit, float dt = 0.02f) {
        float t = 0;
        while (t < limit && !(particles().particles.empty() && particles().emitters.empty())) {
            particles().update(dt);
            t += dt;
        }
        return t;
    }

    // Builds a w by h texture with every pixel set to fill. Only the alpha byte of fill decides
    // whether the crumble builders find any pixels to turn into grains: 0x00 gives none, 0xFF
    // gives all.
    static std::unique_ptr<Texture> image(int w, int h, Color32 fill) {
        auto t = std::make_unique<Texture>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) t->setPixel(x, y, fill);
        return t;
    }

private:
    // Sprite index built from nullptr and handed to attachParticles in SetUp. As a member it lives
    // as long as the fixture.
    SpriteIndex sprites_{nullptr};
};

// The rows show the chip count is the damage divided by three, rounded down: 2 gives 0, 3 gives 1
// and 30 gives 10.
TEST_F(HitEffectsTest, GolemChipsNumberAThirdOfTheDamageFlyUpAndBounceAway) {
    struct Row {
        int amount;
        std::size_t chips;
    };
    for (const Row& r : {Row{2, 0}, Row{3, 1}, Row{30, 10}}) {
        SCOPED_TRACE(r.amount);
        // Cleared for each row so that the size check counts only the chips from this call.
        particles().particles.clear();
        fx::golemHit({336, 352}, {0xFF808080u, 0xFF606060u}, r.amount);
        ASSERT_EQ(particles().particles.size(), r.chips);
        for (const fx::Particle& p : particles().particles) {
            // Chips start at y 336, the first of the two values, and never move downward at birth.
            // Each one bounces on a floor at 352, the second value, once or twice before it is
            // removed.
            EXPECT_FLOAT_EQ(p.position.y, 336.0f);
            EXPECT_LE(p.velocity.y, 0.0f);
            EXPECT_TRUE(p.color == 0xFF808080u || p.color == 0xFF606060u);
            const auto* bouncer = dynamic_cast<const fx::Bouncer*>(p.updater.get());
            ASSERT_NE(bouncer, nullptr);
            EXPECT_FLOAT_EQ(bouncer->floor, 352.0f);
            EXPECT_TRUE(bouncer->limit == 1 || bouncer->limit == 2);
        }
    }
    // Their thousand-second lifetime never ends them: the floor does, within seconds.
    EXPECT_LT(runDown(30.0f), 10.0f);
    EXPECT_TRUE(particles().particles.empty());
}

TEST_F(HitEffectsTest, BloodSprayShowsDropletSpritesOnlyForRedOrGreenBlood) {
    struct Row {
        Color32 colour;
        bool droplets;
    };
    for (const Row& r : {Row{0xFFC00000u, true}, Row{0xFF00B000u, true}, Row{0xFF808080u, false}}) {
        SCOPED_TRACE(r.colour);
        particles().particles.clear();
        // The spray is a single emitter placed 4 px above y 336. Its particles come from updating
        // the system, not from the call itself.
        fx::makeColourSpray(particles(), {336, 352}, 40, 200, r.colour);
        ASSERT_EQ(particles().emitters.size(), 1u);
        EXPECT_FLOAT_EQ(particles().emitters[0].position.y, 332.0f);
        particles().update(0.1f);
        // After 0.1 s the 200-point spray has spawned about 500 particles; the tolerance of 2
        // allows for rounding in the emit rate.
        EXPECT_NEAR(double(particles().particles.size()), 500.0, 2.0);
        std::size_t drops = 0;
        for (const fx::Particle& p : particles().particles)
            if (p.sprite.textureIndex == 0 && p.sprite.x >= 1744 && p.sprite.w == 4) ++drops;
        EXPECT_EQ(drops > 0, r.droplets);
        // Drops fall out of their square below the fighter's feet.
        EXPECT_LT(runDown(20.0f), 10.0f);
    }
    // A scratch of 1: 2 / 0.066 per second over 0.066 s.
    fx::makeColourSpray(particles(), {336, 352}, 40, 1, 0xFFC00000u);
    for (int i = 0; i < 10; ++i) particles().update(0.01f);
    EXPECT_GE(particles().particles.size(), 1u);
    EXPECT_LE(particles().particles.size(), 2u);
}

TEST_F(HitEffectsTest, SparksRingsAndAuraAddTheirEmittersAndFadeOut) {
    fx::makeHitSparks(particles(), {336, 336}, 2.0f);
    // The spark burst is five emitters. The fifth starts 0.3 s late with a strength of 2, yet the
    // whole burst still plays out within 2 seconds.
    EXPECT_EQ(particles().emitters.size(), 5u);
    EXPECT_FLOAT_EQ(particles().emitters[4].delay, 0.3f);
    EXPECT_LT(runDown(5.0f), 2.0f);

    // With strength 0, thirty steps of 0.02 s (0.6 s) are enough for all three emitters to expire
    // without emitting anything.
    fx::makeImpactRings({336, 336}, 0.0f);  // no strength: three emitters that never emit
    EXPECT_EQ(particles().emitters.size(), 3u);
    for (int i = 0; i < 30; ++i) particles().update(0.02f);
    EXPECT_TRUE(particles().particles.empty());
    EXPECT_TRUE(particles().emitters.empty());

    fx::makeImpactRings({336, 336}, 4.0f);
    particles().update(0.1f);
    for (const fx::Particle& p : particles().particles) {
        // The green byte is zero and the red byte equals the blue byte, so 0xFF800080 would pass
        // but 0xFF808080 would not.
        EXPECT_EQ((p.color >> 8) & 0xFFu, 0u);  // purple: no green
        EXPECT_EQ((p.color >> 16) & 0xFFu, p.color & 0xFFu);
    }
    EXPECT_FALSE(particles().particles.empty());
    EXPECT_LT(runDown(5.0f), 2.0f);

    fx::makeSpellAura({336, 336});
    particles().update(0.3f);
    EXPECT_FALSE(particles().particles.empty());
    EXPECT_LT(runDown(5.0f), 2.0f);
}

// A fully transparent image gives no grains. A solid 32 by 32 image gives 32 × 32 × 2 = 2048
// grains.
TEST_F(HitEffectsTest, ImagesCrumbleTwoGrainsAPixelAndDissolveOneOrTwo) {
    const auto clear = image(32, 32, 0x00FFFFFFu);
    fx::makeSpriteCrumbleEffect(*clear, {5, 5});
    EXPECT_TRUE(particles().particles.empty());

    const auto solid = image(32, 32, 0xFF406080u);
    fx::makeSpriteCrumbleEffect(*solid, {5, 5});
    EXPECT_EQ(particles().particles.size(), 2048u);
    // Index 2 is the first grain of pixel 1 in the top row. Its x of 161 is cell 5 × 32 plus pixel
    // column 1.
    EXPECT_FLOAT_EQ(particles().particles[2].position.x, 161.0f);  // row by row, two per pixel
    // Grains leave the cell's row within seconds.
    EXPECT_LT(runDown(6.0f), 5.0f);

    // An 8 by 4 image has 32 pixels, so the dissolve makes between one and two particles per
    // pixel, and every one of them rises.
    Fighter& f = fighter("Ghost", {4, 4});
    f.image = image(8, 4, 0xFFFFFFFFu);
    fx::makeSpriteDissolveEffect(particles(), f);
    EXPECT_GE(particles().particles.size(), 32u);
    EXPECT_LE(particles().particles.size(), 64u);
    for (const fx::Particle& p : particles().particles) EXPECT_LT(p.velocity.y, 0.0f);
    EXPECT_LT(runDown(3.0f), 1.6f);
}

// Leaving the body with the flag set adds exactly one field effect. Counting it down until it
// reports false runs it out, and the 4 by 4 image then crumbles into 16 × 2 = 32 grains.
TEST_F(HitEffectsTest, AFrozenStatueCrumblesWhenItsTurnsRunOut) {
    Fighter& f = fighter("Frozen", {6, 6});
    f.image = image(4, 4, 0xFFFFFFFFu);
    leaveBodyOnField(f, true);
    ASSERT_EQ(field().effects.list.size(), 1u);
    const std::int32_t id = field().effects.list.front()->id;
    while (field().countDownFieldEffect(id)) {
    }
    EXPECT_EQ(particles().particles.size(), 32u);
}

// spillBloodParticles chooses the effect by the fighter. A mana shield gives the five-emitter
// sparks. The golem race gives chips, 30 / 3 = 10 of them. Anyone else gives the single-emitter
// spray.
TEST_F(HitEffectsTest, HitsShowSparksChipsOrBloodByTheFighter) {
    Fighter& shielded = fighter("Shielded", {3, 3});
    shielded.character->addEffect(gridid::kManaShieldEffect, 1, -1);
    shielded.spillBloodParticles(30.0f);
    EXPECT_EQ(particles().emitters.size(), 5u);
    // Each case is run down before the next so that its counts start from an empty system.
    runDown(5.0f);

    Fighter& golem = fighter("Golem", {5, 3});
    golem.character->race = gridid::kGolemRace;
    golem.image = image(8, 8, 0xFF777777u);
    golem.spillBloodParticles(30.0f);
    EXPECT_EQ(particles().particles.size(), 10u);
    runDown(30.0f);

    Fighter& bleeder = fighter("Bleeder", {7, 3});
    bleeder.spillBloodParticles(30.0f);
    EXPECT_EQ(particles().emitters.size(), 1u);
    runDown(30.0f);

    // Without the map's particle system a hit shows nothing and breaks nothing.
    battle().mapView->camera.particles.reset();
    bleeder.spillBloodParticles(30.0f);
    golem.spillBloodParticles(30.0f);
    shielded.spillBloodParticles(30.0f);
}

// The three services are filled in by installHitEffects in SetUp. The aura adds one emitter and
// the status burst three more, making four. The death burst dissolves a 2 by 2 image into at least
// one particle per pixel.
TEST_F(HitEffectsTest, LandedSpellsShowAuraSparklesAndDissolveThroughTheServices) {
    ASSERT_TRUE(spellEffectServices().aura);
    ASSERT_TRUE(spellEffectServices().statusBurst);
    ASSERT_TRUE(spellEffectServices().deathBurst);
    spellEffectServices().aura({100, 100});
    EXPECT_EQ(particles().emitters.size(), 1u);
    spellEffectServices().statusBurst({100, 100}, 2);
    EXPECT_EQ(particles().emitters.size(), 4u);
    Fighter& f = fighter("Doomed", {2, 2});
    f.image = image(2, 2, 0xFFFFFFFFu);
    spellEffectServices().deathBurst(f);
    EXPECT_GE(particles().particles.size(), 4u);
    runDown(5.0f);
    EXPECT_TRUE(particles().particles.empty());
}

}  // namespace
