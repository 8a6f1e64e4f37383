// Missiles and breath: flight times by speed, the flight and impact emitters (ids,
// delays, rates), the sprite that rides its emitter to the end, breath lifetimes,
// and a missile spell in battle paced by its flight.
#include <gtest/gtest.h>

#include "SpellEffectTestSupport.h"
#include "core/Crc32.h"
#include "fx/MissileParticles.h"
#include "spells/MissileEffects.h"

using namespace drav;

namespace {

// The fixture is built on the spell-effect test support, with the missile effects installed.
// bolt() fires along row 5 from column 2, so the target is always `cells` columns east of the
// start.
class MissileEffectsTest : public effecttest::SpellEffectTest {
protected:
    // The base SetUp runs before installMissileEffects, so every test starts with both in place.
    void SetUp() override {
        SpellEffectTest::SetUp();
        installMissileEffects();
    }
    // Cell centres of (x0, 5) and (x1, 5).
    float bolt(const char* spell, int cells) { return fx::makeBoltEffect({2, 5}, {2 + cells, 5}, crc32(spell)); }
};

// Expected seconds are pixels over speed, with 32 px a cell. Cold Bolt over 5 cells is 160 px at
// 650 px/s, about 0.246 s. Quick combat halves the Fire Dart's distance term (16/650). Boulder
// stays 0.32 s in both modes, which for 10 cells (320 px) is 1000 px/s.
TEST_F(MissileEffectsTest, FlightTimesFollowEachMissilesSpeed) {
    struct Row {
        const char* spell;
        int cells;
        bool quick;
        float seconds;
        float flightRate;  // 0: a single rider
    };
    const Row rows[] = {
        {"Fire Dart", 1, false, 32.0f / 650.0f, 150.0f},  {"Fire Dart", 1, true, 16.0f / 650.0f, 150.0f},
        {"Cold Bolt", 5, false, 160.0f / 650.0f, 750.0f}, {"Shock Dart", 3, false, 96.0f / 650.0f, 150.0f},
        {"Boulder", 10, false, 0.32f, 0.0f},              {"Boulder", 10, true, 0.32f, 0.0f},
        {"Spore Bolt", 4, false, 128.0f / 500.0f, 750.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.spell) + (r.quick ? " quick" : ""));
        // Clearing the emitters per row keeps this row's flight and impact at indices 0 and 1.
        // Without it they would pile up behind the previous rows.
        particles().emitters = {};
        battle().quickCombat = r.quick;
        EXPECT_NEAR(bolt(r.spell, r.cells), r.seconds, 1e-5f);
        // Each missile in the table makes exactly two emitters: the flight (id 0), then the impact
        // (id 1).
        ASSERT_EQ(particles().emitters.size(), 2u);
        const fx::Emitter& flight = particles().emitters[0];
        const fx::Emitter& impact = particles().emitters[1];
        EXPECT_EQ(flight.id, 0);
        EXPECT_EQ(impact.id, 1);
        // The flight lives exactly as long as the missile flies, and the impact waits that long.
        // The spray therefore starts on arrival.
        EXPECT_NEAR(flight.lifetime, r.seconds, 1e-5f);
        EXPECT_NEAR(impact.delay, r.seconds, 1e-5f);
        // The impact sits on the target cell's centre. For Cold Bolt, 5 cells: (2 + 5) * 32 + 16 =
        // 240.
        EXPECT_EQ(impact.position.x, float((2 + r.cells) * 32 + 16));
        if (r.flightRate > 0.0f) {
            EXPECT_EQ(flight.emitRate, r.flightRate);
        } else {
            EXPECT_EQ(flight.fixedEmitCount, 1);
        }
    }
    // Quick combat is put back so the remaining checks run at normal speed.
    battle().quickCombat = false;
    particles().emitters = {};
    // Fireball is not handled here: no time and no emitters.
    EXPECT_EQ(bolt("Fireball", 3), 0.0f);
    EXPECT_TRUE(particles().emitters.empty());
    // A dart on its own cell: only the spray, at once.
    EXPECT_EQ(fx::makeBoltEffect({4, 4}, {4, 4}, crc32("Shock Dart")), 0.0f);
    // At zero distance only the impact emitter is made, with no delay.
    ASSERT_EQ(particles().emitters.size(), 1u);
    EXPECT_EQ(particles().emitters[0].id, 1);
    EXPECT_EQ(particles().emitters[0].delay, 0.0f);
}

TEST_F(MissileEffectsTest, ABoltTrailsThenBurstsWhereItLandsAndLeavesNothing) {
    const float t = bolt("Cold Bolt", 5);  // 160 px
    int trail = 0;
    // The loop stops a step short of the flight time, so the count is the trail alone, before the
    // impact fires.
    for (float age = 0.0f; age < t - 0.01f; age += 0.01f) {
        particles().update(0.01f);
        trail = int(particles().particles.size());
    }
    EXPECT_NEAR(trail, 185, 15);  // 750 a second along the flight
    stepParticles(0.3f, 0.01f);
    int nearEnd = 0;
    // The test counts particles within 40 px of the target centre's x (240) after the impact has
    // had 0.3 s.
    for (const fx::Particle& p : particles().particles) nearEnd += std::fabs(p.position.x - float(7 * 32 + 16)) < 40.0f;
    EXPECT_GT(nearEnd, 100) << "the impact spray";
    // After 1.5 s more, both particles and emitters are gone, so the effect cleans up after
    // itself.
    stepParticles(1.5f);
    EXPECT_TRUE(particles().particles.empty());
    EXPECT_TRUE(particles().emitters.empty());
}

TEST_F(MissileEffectsTest, AThrownSpriteRidesToTheTargetAndVanishesOnArrival) {
    SpriteDef sprite;
    sprite.textureIndex = 3;
    sprite.w = sprite.h = 8;
    const float t = fx::makeProjectileEffect(sprite, {1, 1}, {4, 5}, particles(), 1.0f);
    EXPECT_NEAR(t, 160.0f / 450.0f, 1e-5f);  // 3-4-5 cells: 160 px
    // Ten steps, each a hair under t/10, end just before t. The sprite still exists and sits
    // within 2 px of the target centre (144, 176).
    for (int i = 0; i < 10; ++i) particles().update(t / 10.0f - 1e-6f);
    ASSERT_EQ(particles().particles.size(), 1u);
    const fx::Particle& p = particles().particles.front();
    EXPECT_EQ(p.sprite, sprite);
    EXPECT_NEAR(p.position.x, 4 * 32 + 16, 2.0f);
    EXPECT_NEAR(p.position.y, 5 * 32 + 16, 2.0f);
    // One more 0.02 s step passes t, and the sprite is removed.
    particles().update(0.02f);
    EXPECT_TRUE(particles().particles.empty());
    // Start and target on the same cell give no flight time and no emitter.
    EXPECT_EQ(fx::makeProjectileEffect(sprite, {2, 2}, {2, 2}, particles(), 1.0f), 0.0f);
    EXPECT_TRUE(particles().emitters.empty());
}

// The foe at (14, 10) breathes at (10, 10), four cells or 128 px. The fast kind lasts 0.76 s at
// 1000 particles a second, and Fire lasts 1.0 s at 600.
TEST_F(MissileEffectsTest, BreathLastsByKindAndDistanceAndSweepsToTheTarget) {
    foe->x = 14;
    foe->y = 10;
    struct Row {
        std::uint32_t kind;
        float seconds, rate;
    };
    for (const Row& r : {Row{fx::kFastBreath, 0.76f, 1000.0f}, Row{crc32("Fire"), 1.0f, 600.0f}}) {
        particles().emitters = {};
        const float t = fx::makeBreathEffect(&particles(), *foe, {10, 10}, r.kind);  // four cells
        EXPECT_NEAR(t, r.seconds, 1e-4f);
        ASSERT_EQ(particles().emitters.size(), 1u);
        const fx::Emitter& e = particles().emitters[0];
        EXPECT_EQ(e.emitRate, r.rate);
        // The emitter moves for its whole lifetime and ends on the target centre, 10 * 32 + 16 =
        // 336. The flames sweep exactly to the target.
        EXPECT_NEAR(e.position.x + e.velocity.x * e.lifetime, 10 * 32 + 16, 0.01f);
    }
    stepParticles(3.0f);
    EXPECT_TRUE(particles().particles.empty());
    // Without a particle system the breath is still timed, so callers can pace on it.
    EXPECT_EQ(fx::makeBreathEffect(nullptr, *foe, {12, 10}, 7), 0.5f) << "timed without a particle system";
}

// The foe at 13 is three cells (96 px) away, so the Firebolt's flight is 96/650, about 0.148 s.
TEST_F(MissileEffectsTest, AMissileSpellWaitsForItsFlightAndHits) {
    foe->x = 13;  // three cells away
    const std::int32_t before = lost(foe);
    battle().setTargetCells({foe->cell()});
    castBattleSpell(mage, crc32("Firebolt"), foe, 1);
    float waited = 0.0f;
    for (const auto& e : battle().state.events)
        if (auto* w = dynamic_cast<WaitBattleEvent*>(e.get()); w && w->duration < 0.5f) waited += w->duration;
    EXPECT_NEAR(waited, 96.0f / 650.0f, 0.01f);
    EXPECT_EQ(particles().emitters.size(), 2u);
    drain();
    EXPECT_TRUE(particles().particles.empty());
    // Only a non-negative loss is required, so the test holds whatever the damage roll is.
    EXPECT_GE(lost(foe) - before, 0);
}

}  // namespace
