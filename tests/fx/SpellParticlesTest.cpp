// The spell effects' shared kit: colour pickers, alpha curves, the light trail and
// burst of the ball spells, and the bouncing of chips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>

#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/Bouncer.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "render/SpriteIndex.h"

namespace drav::fx {
namespace {

// Fixture giving each test its own particle system, built over a sprite index made from nullptr.
class SpellParticlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both random sources get seed 7, so colour picks, light counts and positions repeat on
        // every run and the statistical bounds below, such as a peak of 440 ± 3, hold each time.
        effectRandom().seed(7);
        std::srand(7);
    }
    // Members initialise in declaration order, so sprites must stay above ps, which is built from
    // it.
    SpriteIndex sprites{nullptr};
    ParticleSystem ps{sprites};
};

// Color32 is read as ARGB: alpha in the top byte (checked by flame >> 24 below), then red, green
// and blue.
std::uint32_t red(Color32 c) { return (c >> 16) & 0xFFu; }
std::uint32_t green(Color32 c) { return (c >> 8) & 0xFFu; }
std::uint32_t blue(Color32 c) { return c & 0xFFu; }

TEST_F(SpellParticlesTest, PickersDrawOnlyTheirOwnColours) {
    std::set<Color32> sparks, frosts;
    double redSum = 0, greenSum = 0;
    // 400 picks are enough to draw every member of each small palette and to average the flame
    // channels.
    for (int i = 0; i < 400; ++i) {
        sparks.insert(randomSparkColor());
        frosts.insert(randomFrostColor());
        const Color32 flame = randomFlameColor();
        EXPECT_EQ(flame >> 24, 0xFFu);
        EXPECT_EQ(blue(flame), 0u);
        redSum += red(flame);
        greenSum += green(flame);
    }
    // Set equality demands two things: the pickers return only these colours, and each of them
    // turned up within the 400 picks.
    EXPECT_EQ(sparks, (std::set<Color32>{0xFF00FFFFu, 0xFF0000E2u, 0xFF0000FFu, 0xFFFFF600u, 0xFFFFFFFFu}));
    EXPECT_EQ(frosts, (std::set<Color32>{0xFF5AFFFFu, 0xFF80FFFFu, 0xFFFFFFFFu}));
    // Red is centred near 225 but clamped at 255, green near 128.
    EXPECT_NEAR(redSum / 400, 218.0, 8.0);
    EXPECT_NEAR(greenSum / 400, 128.0, 4.0);
}

// Each case samples a curve where its value is exactly known. For example, fade1To1_5 is 1 at t =
// 1, 0.5 at 1.25 and 0 by 2.
TEST_F(SpellParticlesTest, CurvesAtTheirKnees) {
    struct Case {
        // A plain function pointer, so every curve must be a free function taking and returning
        // float.
        float (*curve)(float);
        float t;
        float expected;
    };
    // The root fades reach 0.5 at three quarters of their span (0.495 of 0.66, 0.375 of 0.5),
    // where a linear fade would be at 0.25. trailFade and explosionFade rise to 1 and then fall
    // back to 0.
    const Case cases[] = {
        {fade1To1_5, 0.0f, 1.0f},     {fade1To1_5, 1.0f, 1.0f},      {fade1To1_5, 1.25f, 0.5f},
        {fade1To1_5, 2.0f, 0.0f},     {fade0_3To0_4, 0.35f, 0.5f},   {fade0_3To0_4, 0.5f, 0.0f},
        {fade0_6To0_8, 0.7f, 0.5f},   {fade0_7To1, 0.85f, 0.5f},     {fade0_7To1, 0.6f, 1.0f},
        {linearFade0_6, 0.0f, 1.0f},  {linearFade0_6, 0.3f, 0.5f},   {linearFade0_6, 0.9f, 0.0f},
        {rootFade0_66, 0.0f, 1.0f},   {rootFade0_66, 0.495f, 0.5f},  {rootFade0_66, 1.0f, 0.0f},
        {rootFade0_5, 0.375f, 0.5f},  {rootFade0_5, 0.6f, 0.0f},     {sineGlow, 0.5f, 0.4f},
        {sineGlow, 0.0f, 0.0f},       {lateFade1_45, 1.0f, 1.0f},    {lateFade1_45, 1.2325f, 0.5f},
        {lateFade1_45, 1.45f, 0.0f},  {lateFade0_95, 0.665f, 1.0f},  {lateFade0_95, 0.8075f, 0.5f},
        {trailFade, 0.0f, 0.0f},      {trailFade, 0.05f, 0.5f},      {trailFade, 0.3f, 1.0f},
        {trailFade, 0.6f, 0.5f},      {trailFade, 0.7f, 0.0f},       {explosionFade, 0.05f, 0.5f},
        {explosionFade, 0.6f, 1.0f},  {explosionFade, 0.7f, 0.5f},   {explosionFade, 0.8f, 0.0f},
    };
    // The 1e-3 tolerance absorbs float rounding, and the streamed t names the failing sample.
    for (const Case& c : cases) EXPECT_NEAR(c.curve(c.t), c.expected, 1e-3) << "t = " << c.t;
}

TEST_F(SpellParticlesTest, TrailAcrossOneCellFliesItsTimeAndItsLightsOutliveIt) {
    // The path from (16,16) to (48,16) is 32 px long, so with no delay the returned flight time is
    // 32 / 450 ≈ 0.0711 s.
    const float flight = spawnLightTrail(crc32("Fireball"), ps, 0.0f, {16, 16}, {48, 16});
    EXPECT_NEAR(flight, 32.0f / 450.0f, 1e-4);
    ASSERT_EQ(ps.emitters.size(), 1u);
    // The emitter moves along the segment at full speed; y stays 0 because the path is horizontal.
    EXPECT_FLOAT_EQ(ps.emitters[0].velocity.x, 450.0f);
    EXPECT_FLOAT_EQ(ps.emitters[0].velocity.y, 0.0f);
    const float dt = 1.0f / 100.0f;
    float t = 0;
    std::size_t emitted = 0;
    // The loop stops once the emitter retires at the end of its flight. emitted then holds the
    // lights alive at that moment, and none has faded yet.
    while (!ps.emitters.empty()) {
        ps.update(dt);
        t += dt;
        emitted = ps.particles.size();
    }
    EXPECT_NEAR(emitted, 13.0, 1.0);  // 180/s over 0.0711 s
    for (const Particle& p : ps.particles) {
        EXPECT_EQ(p.blendMode, kParticleBlendAdditive);
        // This compares function pointers, so the lights must use trailFade itself.
        EXPECT_EQ(p.alphaFunction, &trailFade);
        EXPECT_EQ(blue(p.color), 0u);  // flame
    }
    // The last lights fade 0.7 s after they left, well after the flight ended.
    while (t < flight + 0.6f) {
        ps.update(dt);
        t += dt;
    }
    // At flight + 0.6 s the lights launched near the end of the flight are still alive. Twenty
    // more 0.01 s frames carry them past their 0.7 s life.
    EXPECT_FALSE(ps.particles.empty());
    for (int i = 0; i < 20; ++i) ps.update(dt);
    EXPECT_TRUE(ps.particles.empty());
}

TEST_F(SpellParticlesTest, DelayedTrailNeitherMovesNorEmitsBeforeItsDelay) {
    // The trail covers 320 px along x and starts after a 0.4 s delay.
    spawnLightTrail(crc32("Cold Ball"), ps, 0.4f, {0, 0}, {320, 0});
    // 39 frames of 0.01 s reach 0.39 s, just short of the delay. Until then the emitter keeps
    // position 0, age 0 and emits nothing.
    for (int i = 0; i < 39; ++i) ps.update(0.01f);
    ASSERT_EQ(ps.emitters.size(), 1u);
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_FLOAT_EQ(ps.emitters[0].position.x, 0.0f);
    EXPECT_FLOAT_EQ(ps.emitters[0].age, 0.0f);
    // Five more frames cross 0.4 s, so the emitter starts to move and emit.
    for (int i = 0; i < 5; ++i) ps.update(0.01f);
    EXPECT_FALSE(ps.particles.empty());
    EXPECT_GT(ps.emitters[0].position.x, 0.0f);
}

TEST_F(SpellParticlesTest, LightsTakeTheSpellsColours) {
    struct Case {
        const char* spell;
        std::uint32_t id;
        bool trail;
        std::set<Color32> allowed;  // empty: check only with the predicate below
    };
    const std::set<Color32> frost{0xFF5AFFFFu, 0xFF80FFFFu, 0xFFFFFFFFu};
    const std::set<Color32> spark{0xFF00FFFFu, 0xFF0000E2u, 0xFF0000FFu, 0xFFFFF600u, 0xFFFFFFFFu};
    // Unknown ids, and the poisoning id used as a trail, both expect plain white lights.
    const Case cases[] = {
        {"cold ball burst", crc32("Cold Ball"), false, frost},
        {"angled cold ball trail", crc32("Angled Cold Ball"), true, frost},
        {"shock ball burst", crc32("Shock Ball"), false, spark},
        {"unknown trail", 0x12345678u, true, {0xFFFFFFFFu}},
        {"unknown burst", 0x12345678u, false, {0xFFFFFFFFu}},
        {"poisoning trail", kPoisoningExplosion, true, {0xFFFFFFFFu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        ParticleSystem sys(sprites);
        if (c.trail)
            spawnLightTrail(c.id, sys, 0.0f, {0, 0}, {300, 0});
        else
            spawnExplosionBurst(sys, c.id, {100, 100});
        sys.update(0.1f);
        ASSERT_FALSE(sys.particles.empty());
        // The alpha byte belongs to the fade curve.
        for (const Particle& p : sys.particles)
            EXPECT_TRUE(c.allowed.count(p.color | 0xFF000000u)) << std::hex << p.color;
    }
    // The poisoning burst is green of varying brightness.
    spawnExplosionBurst(ps, kPoisoningExplosion, {100, 100});
    ps.update(0.1f);
    std::set<std::uint32_t> greens;
    for (const Particle& p : ps.particles) {
        // The mask covers only red and blue, which must both be zero; alpha is ignored.
        EXPECT_EQ(p.color & 0x00FF00FFu, 0u);
        EXPECT_GE(green(p.color), 128u);
        greens.insert(green(p.color));
    }
    // More than ten distinct greens rule out a single fixed shade.
    EXPECT_GT(greens.size(), 10u);
}

TEST_F(SpellParticlesTest, BurstEmitsAbout440LightsAtThePointThatAllFadeBy08Seconds) {
    EXPECT_TRUE(spawnExplosionBurst(ps, crc32("Fireball"), {200, 120}));
    std::size_t peak = 0;
    // 25 frames cover 0.25 s. peak keeps the largest number of lights alive at once.
    for (int i = 0; i < 25; ++i) {
        ps.update(0.01f);
        peak = std::max(peak, ps.particles.size());
    }
    EXPECT_NEAR(double(peak), 440.0, 3.0);
    double meanX = 0;
    for (const Particle& p : ps.particles) meanX += p.position.x;
    // A mean x near 200 shows the lights spread evenly around the burst point.
    EXPECT_NEAR(meanX / double(ps.particles.size()), 200.0, 3.0);
    // After 1.05 s in total, both the lights and the emitters must be gone.
    for (int i = 0; i < 80; ++i) ps.update(0.01f);
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.emitters.empty());
}

TEST_F(SpellParticlesTest, BouncerRemovesAChipOnItsLimitPlusSecondFrameOnTheFloor) {
    for (unsigned limit : {1u, 2u}) {
        SCOPED_TRACE(limit);
        ParticleSystem sys(sprites);
        Particle p;
        // y = 100 equals the floor height given to the Bouncer below.
        p.position = {0.0f, 100.0f};  // already on the floor
        p.velocity = {0.0f, 10.0f};
        p.velocityDamp = 1.0f;
        p.lifetime = 1000.0f;
        p.updater = std::make_unique<Bouncer>(100.0f, limit);
        sys.addParticle(std::move(p));
        // Held on the floor, falling, every frame.
        for (unsigned frame = 1; frame <= limit + 1; ++frame) {
            sys.particles[0].position.y = 100.0f;
            sys.particles[0].velocity.y = 10.0f;
            sys.update(0.001f);
            ASSERT_EQ(sys.particles.size(), 1u) << "frame " << frame;
        }
        sys.particles[0].position.y = 100.0f;
        sys.particles[0].velocity.y = 10.0f;
        sys.update(0.001f);
        EXPECT_TRUE(sys.particles.empty());
    }
}

TEST_F(SpellParticlesTest, BouncerHalvesAndReversesTheFallOnlyAtTheFloor) {
    Particle p;
    p.position = {0.0f, 50.0f};
    p.velocity = {0.0f, 40.0f};
    Bouncer b(100.0f, 2);
    // At y = 50 the chip is above the floor at 100, so its speed and the bounce count stay
    // unchanged.
    b.update(p, 0.01f);
    EXPECT_FLOAT_EQ(p.velocity.y, 40.0f);
    EXPECT_EQ(b.bounces, 0u);
    // Past the floor, a fall of 40 becomes -20: halved and reversed, and counted as one bounce.
    p.position.y = 101.0f;
    b.update(p, 0.01f);
    EXPECT_FLOAT_EQ(p.velocity.y, -20.0f);
    EXPECT_EQ(b.bounces, 1u);
}

}  // namespace
}  // namespace drav::fx
