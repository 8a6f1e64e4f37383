// The particle system's frame: spawning, movement, ageing, removal and drawing,
// with effects built in code and a recording canvas in place of the renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "FakeCanvas.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"

namespace drav::fx {
namespace {

using test::FakeCanvas;

SpriteDef spriteAt(std::uint32_t texture, int x, int y = 0, int w = 4, int h = 4) {
    SpriteDef s;
    s.textureIndex = texture;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    return s;
}

// A long-lived static-sprite particle at the emitter's position.
Particle plainParticle(const Emitter& e) {
    Particle p;
    p.position = e.position;
    p.lifetime = 100.0f;
    p.kind = kParticleSprite;
    p.sprite = spriteAt(1, 0);
    return p;
}

Emitter emitter(float rate, float lifetime, int fixedCount = 0, float delay = 0.0f) {
    Emitter e;
    e.emitRate = rate;
    e.lifetime = lifetime;
    e.fixedEmitCount = fixedCount;
    e.delay = delay;
    e.generator = plainParticle;
    return e;
}

class ParticleSystemTest : public ::testing::Test {
protected:
    SpriteIndex sprites{nullptr};
    ParticleSystem ps{sprites};
};

TEST_F(ParticleSystemTest, RateAccruesPerFrameAndTheEmitterEndsWithItsLifetime) {
    struct Case {
        int fixedCount;
        std::vector<std::size_t> particlesAfterFrame;
    };
    for (const Case& c : {Case{0, {1, 2, 3, 4}}, Case{3, {1, 2, 3, 3}}}) {
        SCOPED_TRACE(c.fixedCount);
        ParticleSystem sys(sprites);
        sys.addEmitter(emitter(4.0f, 1.0f, c.fixedCount));
        for (int frame = 0; frame < 4; ++frame) {
            sys.update(0.25f);
            EXPECT_EQ(sys.particles.size(), c.particlesAfterFrame[frame]) << "frame " << frame;
            // Removed in the fourth update, not before.
            EXPECT_EQ(sys.emitters.size(), frame < 3 ? 1u : 0u) << "frame " << frame;
        }
    }
}

TEST_F(ParticleSystemTest, ShortRemainingLifeAccruesOnlyForThatTime) {
    Emitter e = emitter(10.0f, 0.375f);
    e.velocity = {100.0f, 0.0f};
    ps.addEmitter(e);
    ps.update(0.25f);  // 2.5 owed: 2 particles, the emitter moves to 25
    EXPECT_EQ(ps.particles.size(), 2u);
    ps.update(0.25f);  // 0.125 s of life left: 0.5 + 1.25 owed, not 0.5 + 2.5
    EXPECT_EQ(ps.particles.size(), 3u);
    EXPECT_TRUE(ps.emitters.empty());
    EXPECT_FLOAT_EQ(ps.particles[2].position.x, 25.0f);  // spawned where the frame began
}

TEST_F(ParticleSystemTest, DelayedEmitterNeitherEmitsNorMovesNorAges) {
    Emitter e = emitter(8.0f, 1.0f, 0, 0.4f);
    e.velocity = {10.0f, 0.0f};
    Emitter& ref = ps.addEmitter(e);
    ps.update(0.25f);
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_EQ(ref.position.x, 0.0f);
    EXPECT_EQ(ref.age, 0.0f);
    EXPECT_EQ(ref.emitAccumulator, 0.0f);
    ps.update(0.25f);  // the delay has run out: a whole frame of activity
    EXPECT_EQ(ps.particles.size(), 2u);
    EXPECT_FLOAT_EQ(ref.position.x, 2.5f);
    EXPECT_FLOAT_EQ(ref.age, 0.25f);
}

TEST_F(ParticleSystemTest, EmittersTakeIdsFromTwoAndParticlesRememberTheirEmitter) {
    Emitter& a = ps.addEmitter(emitter(1.0f, 5.0f));
    Emitter& b = ps.addEmitter(emitter(1.0f, 5.0f));
    EXPECT_EQ(a.id, 2);
    EXPECT_EQ(b.id, 3);
    ps.update(1.0f);
    ASSERT_EQ(ps.particles.size(), 2u);
    EXPECT_EQ(ps.particles[0].emitterId, 2);
    EXPECT_EQ(ps.particles[1].emitterId, 3);

    // Serials come from one counter for every system.
    ParticleSystem other(sprites);
    const std::uint32_t next = peekParticleSerial();
    other.addParticle(Particle{});
    ps.addParticle(Particle{});
    EXPECT_EQ(other.particles.back().serial, next);
    EXPECT_EQ(ps.particles.back().serial, next + 1);
}

TEST_F(ParticleSystemTest, EmitterReferencesSurviveGrowthAndRemovalOfOthers) {
    ps.addEmitter(emitter(0.0f, 0.5f));  // dies in the first update below
    Emitter& kept = ps.addEmitter(emitter(0.0f, 10.0f));
    for (int i = 0; i < 1000; ++i) ps.addEmitter(emitter(0.0f, 0.5f));
    kept.velocity = {4.0f, 0.0f};
    ps.update(1.0f);
    ASSERT_EQ(ps.emitters.size(), 1u);
    EXPECT_TRUE(ps.emitters.contains(&kept));
    EXPECT_EQ(&ps.emitters[0], &kept);
    EXPECT_EQ(ps.emitters.find(kept.id), &kept);
    EXPECT_EQ(ps.emitters.find(2), nullptr);  // the first one is gone
    EXPECT_FLOAT_EQ(kept.position.x, 4.0f);
    kept.emitRate = 2.0f;  // still the system's emitter
    ps.update(1.0f);
    EXPECT_EQ(ps.particles.size(), 2u);
}

TEST_F(ParticleSystemTest, CopiedEmitterCopiesItsGenerator) {
    int calls = 0;
    Emitter e = emitter(1.0f, 1.0f);
    e.generator = [&calls](const Emitter& from) {
        ++calls;
        return plainParticle(from);
    };
    ps.addEmitter(e);
    ps.addEmitter(e);
    ps.update(1.0f);
    EXPECT_EQ(calls, 2);
}

TEST_F(ParticleSystemTest, MovementDampingAndAlpha) {
    Particle p;
    p.position = {10.0f, 20.0f};
    p.velocity = {8.0f, -4.0f};
    p.acceleration = {2.0f, 0.0f};
    p.velocityDamp = 0.25f;
    p.lifetime = 10.0f;
    p.color = 0x00336699u;
    ps.addParticle(std::move(p));
    ps.update(0.5f);
    const Particle& q = ps.particles[0];
    EXPECT_FLOAT_EQ(q.position.x, 14.0f);  // the old velocity moves it
    EXPECT_FLOAT_EQ(q.position.y, 18.0f);
    EXPECT_FLOAT_EQ(q.velocity.x, 9.0f * 0.5f);  // (8 + 2 x 0.5) x 0.25^0.5
    EXPECT_FLOAT_EQ(q.velocity.y, -4.0f * 0.5f);
    EXPECT_FLOAT_EQ(q.age, 0.5f);
    EXPECT_EQ(q.color, 0xFF336699u);  // no alpha function: opaque

    Particle f;
    f.lifetime = 10.0f;
    f.color = 0xFF000000u;
    f.age = 0.5f;
    f.alphaFunction = [](float age) { return age; };  // the age before this update
    ps.addParticle(std::move(f));
    Particle over;
    over.lifetime = 10.0f;
    over.alphaFunction = [](float) { return 3.0f; };  // curves may overshoot: clamped
    ps.addParticle(std::move(over));
    ps.update(0.25f);
    EXPECT_EQ(ps.particles[1].color >> 24, 127u);
    EXPECT_EQ(ps.particles[2].color >> 24, 255u);
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheirLifetime) {
    for (float lifetime : {0.0f, 0.5f, 0.75f}) {
        Particle p;
        p.lifetime = lifetime;
        ps.addParticle(std::move(p));
    }
    ps.update(0.5f);
    ASSERT_EQ(ps.particles.size(), 1u);
    EXPECT_EQ(ps.particles[0].lifetime, 0.75f);
    ps.update(0.25f);
    EXPECT_TRUE(ps.particles.empty());
}

TEST_F(ParticleSystemTest, KillRectangleEdgesCountAsInside) {
    struct Case {
        vec2 from;
        bool lives;
    };
    // Rectangle (10, 20, 30, 40): x 10..40, y 20..60. Each particle moves +1 x.
    const Case cases[] = {
        {{9.0f, 30.0f}, true},    // lands on the left edge
        {{39.0f, 20.0f}, true},   // lands on the right edge, top edge
        {{39.5f, 60.0f}, false},  // right of the rectangle
        {{20.0f, 60.5f}, false},  // below
        {{20.0f, 19.0f}, false},  // above
        {{8.0f, 30.0f}, false},   // still left of it
    };
    for (const Case& c : cases) {
        ParticleSystem sys(sprites);
        Particle p;
        p.position = c.from;
        p.velocity = {1.0f, 0.0f};
        p.velocityDamp = 1.0f;
        p.lifetime = 100.0f;
        p.clipRect = Rect(10, 20, 30, 40);
        sys.addParticle(std::move(p));
        sys.update(1.0f);
        EXPECT_EQ(sys.particles.size(), c.lives ? 1u : 0u) << c.from.x << "," << c.from.y;
    }
    // Width 0: no rectangle at all.
    Particle free;
    free.position = {-500.0f, -500.0f};
    free.lifetime = 100.0f;
    free.clipRect = Rect(0, 0, 0, 10);
    ps.addParticle(std::move(free));
    ps.update(1.0f);
    EXPECT_EQ(ps.particles.size(), 1u);
}

TEST_F(ParticleSystemTest, AnimationFrames) {
    const std::vector<SpriteDef> frames = {spriteAt(3, 0), spriteAt(3, 4), spriteAt(3, 8), spriteAt(3, 12)};
    auto animated = [&](float fps, bool randomOffset, std::uint32_t serial, float age, float lifetime = 10.0f) {
        Particle p;
        p.kind = kParticleAnimated;
        p.animationFrames = &frames;
        p.framesPerSecond = fps;
        p.randomFrameOffset = randomOffset;
        p.serial = serial;
        p.age = age;
        p.lifetime = lifetime;
        return p;
    };
    // By frames per second: whole frames shown, wrapping around.
    EXPECT_EQ(animationFrameIndex(animated(10.0f, false, 0, 0.29f), 4), 2u);
    EXPECT_EQ(animationFrameIndex(animated(10.0f, false, 0, 0.55f), 4), 1u);
    // The random offset is the xorshift of the serial: 1 -> 0x42021, 0x42021 mod 4 = 1.
    EXPECT_EQ(animationFrameIndex(animated(10.0f, true, 1, 0.0f), 4), 1u);
    EXPECT_EQ(animationFrameIndex(animated(10.0f, true, 1, 0.25f), 4), 3u);
    // Spread over the lifetime, rounded to the nearest frame, never past the last.
    EXPECT_EQ(animationFrameIndex(animated(0.0f, false, 0, 1.0f, 8.0f), 4), 1u);   // 0.5 -> 1
    EXPECT_EQ(animationFrameIndex(animated(0.0f, false, 0, 3.0f, 8.0f), 4), 2u);   // 1.5 -> 2
    EXPECT_EQ(animationFrameIndex(animated(0.0f, false, 0, 8.0f, 8.0f), 4), 3u);   // 4 -> last
    EXPECT_EQ(animationFrameIndex(animated(0.0f, false, 0, 1.0f, 0.0f), 4), 3u);   // no lifetime
    // A particle killed by its rectangle keeps a defined frame.
    EXPECT_LT(animationFrameIndex(animated(10.0f, true, 7, FLT_MAX), 4), 4u);

    // Through an update: age 0.3 after the frame at 10 frames per second shows frame 3.
    ps.addParticle(animated(10.0f, false, 0, 0.05f));
    ps.update(0.25f);
    EXPECT_EQ(ps.particles[0].sprite, frames[3]);

    // An animation the sprite index did not know: no frames, no crash, sprite kept.
    Particle unknown = animated(10.0f, false, 0, 0.0f);
    unknown.animationFrames = nullptr;
    unknown.sprite = spriteAt(9, 9);
    ps.addParticle(std::move(unknown));
    const std::vector<SpriteDef> none;
    Particle empty = animated(10.0f, false, 0, 0.0f);
    empty.animationFrames = &none;
    ps.addParticle(std::move(empty));
    ps.update(0.25f);
    EXPECT_EQ(ps.particles[1].sprite, spriteAt(9, 9));
}

TEST_F(ParticleSystemTest, ParticleWithoutSpriteBecomesAOnePixelWhiteSquare) {
    const std::uint32_t white = sprites.addTexture(kPlainWhiteTextureId);
    Particle p;
    p.lifetime = 1.0f;
    ps.addParticle(std::move(p));
    ps.update(0.1f);
    const Particle& q = ps.particles[0];
    EXPECT_EQ(q.kind, kParticleSprite);
    EXPECT_EQ(q.sprite, spriteAt(white, 0, 0, 8, 8));
    EXPECT_FLOAT_EQ(q.scale.x * float(q.sprite.w), 1.0f);
    EXPECT_FLOAT_EQ(q.scale.y * float(q.sprite.h), 1.0f);
}

class CountingUpdater : public ParticleUpdater {
public:
    CountingUpdater(int& calls_, int& destroyed_) : calls(calls_), destroyed(destroyed_) {}
    ~CountingUpdater() override { ++destroyed; }
    void update(Particle& p, float dt) override {
        ++calls;
        seenAge = p.age;
        p.rotation += dt;
    }
    int& calls;
    int& destroyed;
    float seenAge = -1.0f;
};

TEST_F(ParticleSystemTest, UpdaterRunsAfterMovementAndDiesWithItsParticle) {
    int calls = 0, destroyed = 0;
    Particle p;
    p.lifetime = 0.75f;
    p.updater = std::make_unique<CountingUpdater>(calls, destroyed);
    auto* updater = static_cast<CountingUpdater*>(p.updater.get());
    ps.addParticle(std::move(p));
    for (int i = 0; i < 50; ++i) ps.addParticle(Particle{});  // the list grows: the updater moves along
    ps.particles.back().lifetime = 10.0f;
    ps.update(0.5f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(updater->seenAge, 0.0f);  // before ageing
    EXPECT_EQ(destroyed, 0);
    ps.update(0.5f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(destroyed, 1);
}

// Updaters of one key, batched: records each batch it is handed.
class KeyedUpdater : public ParticleUpdater {
public:
    KeyedUpdater(const void* key, std::vector<std::vector<float>>& batches) : key_(key), batches_(batches) {}
    void update(Particle& p, float) override { batches_.push_back({p.position.x}); }
    const void* batchKey() const override { return key_; }
    void updateBatch(Particle* const* batch, std::size_t count, float) override {
        std::vector<float> xs;
        for (std::size_t i = 0; i < count; ++i) {
            // Each particle has moved already and has not aged yet.
            EXPECT_EQ(batch[i]->age, 0.0f);
            EXPECT_EQ(batch[i]->position.y, 1.0f);
            xs.push_back(batch[i]->position.x);
        }
        batches_.push_back(xs);
    }

private:
    const void* key_;
    std::vector<std::vector<float>>& batches_;
};

TEST_F(ParticleSystemTest, NeighboursSharingAnUpdaterKeyAreUpdatedTogetherInOrder) {
    std::vector<std::vector<float>> batches;
    const int keyA = 0, keyB = 0;
    auto add = [&](float x, const void* key) {
        Particle p;
        p.position = {x, 0.0f};
        p.velocity = {0.0f, 1.0f};
        p.velocityDamp = 1.0f;
        p.lifetime = 10.0f;
        if (key) p.updater = std::make_unique<KeyedUpdater>(key, batches);
        ps.addParticle(std::move(p));
    };
    add(0, &keyA);
    add(1, &keyA);
    add(2, &keyB);  // another key starts a batch
    add(3, nullptr);  // no updater: the run ends
    add(4, &keyB);
    for (int i = 5; i < 600; ++i) add(float(i), &keyB);  // a long run is cut into slices
    ps.update(1.0f);
    ASSERT_EQ(batches.size(), 5u);  // slices of 256: [0, 256), [256, 512), [512, 600)
    EXPECT_EQ(batches[0], (std::vector<float>{0, 1}));
    EXPECT_EQ(batches[1], (std::vector<float>{2}));
    EXPECT_EQ(batches[2].front(), 4.0f);
    EXPECT_EQ(batches[2].back(), 255.0f);
    EXPECT_EQ(batches[3].front(), 256.0f);
    EXPECT_EQ(batches[4].back(), 599.0f);
    std::size_t total = 0;
    for (const auto& b : batches) total += b.size();
    EXPECT_EQ(total, 599u);
    for (const Particle& p : ps.particles) EXPECT_EQ(p.age, 1.0f);
}

TEST_F(ParticleSystemTest, BrownianUpdaterWalksByStrength) {
    for (float strength : {0.0f, 50.0f}) {
        ParticleSystem sys(sprites);
        Particle p;
        p.position = {10.0f, 10.0f};
        p.lifetime = 100.0f;
        p.updater = std::make_unique<BrownianMotionParticleUpdater>(strength);
        sys.addParticle(std::move(p));
        float travelled = 0.0f;
        for (int i = 0; i < 20; ++i) {
            const vec2 before = sys.particles[0].position;
            sys.update(0.1f);
            const vec2 d = sys.particles[0].position - before;
            travelled += std::fabs(d.x) + std::fabs(d.y);
        }
        if (strength == 0.0f) {
            EXPECT_EQ(travelled, 0.0f);
        }
        else
            EXPECT_GT(travelled, 10.0f);  // 40 steps of 5 x |N(0, 1)|: about 160
    }
}

// An updater that adds a particle to its own system every update.
class SpawningUpdater : public ParticleUpdater {
public:
    explicit SpawningUpdater(ParticleSystem& s) : sys(s) {}
    void update(Particle& p, float) override {
        Particle child;
        child.lifetime = 5.0f;
        sys.addParticle(std::move(child));
        p.rotation = 1.0f;  // p must still be the particle being updated
    }
    ParticleSystem& sys;
};

TEST_F(ParticleSystemTest, ParticlesAddedByAnUpdaterJoinAfterTheWalk) {
    Particle p;
    p.lifetime = 5.0f;
    p.updater = std::make_unique<SpawningUpdater>(ps);
    ps.addParticle(std::move(p));
    ps.update(0.1f);
    ASSERT_EQ(ps.particles.size(), 2u);
    EXPECT_EQ(ps.particles[0].rotation, 1.0f);
    EXPECT_EQ(ps.particles[1].age, 0.0f);  // not updated in the frame it was added
    ps.update(0.1f);
    EXPECT_EQ(ps.particles.size(), 3u);
}

TEST_F(ParticleSystemTest, AbsurdRateEndsTheFrame) {
    ps.addEmitter(emitter(1e30f, 0.5f));
    ps.update(0.5f);
    EXPECT_EQ(ps.particles.size(), std::size_t(ParticleSystem::kMaxSpawnsPerUpdate));
    Emitter& nan = ps.addEmitter(emitter(std::nanf(""), 1.0f));
    ps.update(0.1f);
    EXPECT_TRUE(ps.emitters.contains(&nan));
}

TEST_F(ParticleSystemTest, EmitterWithoutGeneratorEmitsNothing) {
    Emitter e = emitter(10.0f, 1.0f);
    e.generator = nullptr;
    ps.addEmitter(e);
    EXPECT_NO_THROW(ps.update(0.5f));
    EXPECT_TRUE(ps.particles.empty());
}

// ---------------------------------------------------------------------------------
// Drawing

Particle drawable(SpriteDef sprite, vec2 position, std::int32_t blend = kParticleBlendAlpha) {
    Particle p;
    p.kind = kParticleSprite;
    p.sprite = sprite;
    p.position = position;
    p.blendMode = blend;
    p.lifetime = 100.0f;
    return p;
}

TEST_F(ParticleSystemTest, EqualSpritesAreDrawnInRunsOfAtMost1024) {
    for (int i = 0; i < 1500; ++i) ps.addParticle(drawable(spriteAt(1, 0), {float(i), 0.0f}));
    ps.update(0.01f);
    FakeCanvas canvas;
    ps.render(canvas, {0.0f, 0.0f});
    ASSERT_EQ(canvas.draws.size(), 2u);
    EXPECT_EQ(canvas.draws[0].count(), 1024);
    EXPECT_EQ(canvas.draws[1].count(), 476);
    EXPECT_EQ(canvas.draws[0].shader, kParticleShaderId);
    // The caller's shader is current again afterwards.
    EXPECT_EQ(canvas.shader, 0x1234u);
}

TEST_F(ParticleSystemTest, RunsBreakOnSpriteAndBlendAndSkipUndrawable) {
    ps.addParticle(drawable(spriteAt(2, 0), {0, 0}));
    ps.addParticle(drawable(spriteAt(1, 4), {0, 0}));
    ps.addParticle(drawable(spriteAt(1, 0), {0, 0}, kParticleBlendAdditive));
    ps.addParticle(drawable(spriteAt(1, 0), {0, 0}));
    ps.addParticle(drawable(spriteAt(1, 0), {0, 0}, kParticleBlendAdditive));
    Particle owned = drawable(spriteAt(1, 0), {0, 0});
    owned.kind = kParticleNotDrawn;
    ps.addParticle(std::move(owned));
    Particle invisible = drawable(spriteAt(7, 0), {0, 0});
    invisible.alphaFunction = [](float) { return 0.0f; };
    ps.addParticle(std::move(invisible));
    ps.update(0.01f);
    ps.addParticle(drawable(spriteAt(8, 0), {0, 0}));  // age 0: not drawn yet

    FakeCanvas canvas;
    ps.render(canvas, {0.0f, 0.0f});
    // Sorted by kind, then sprite; the two additive and the one blended particle of
    // sprite (1, 0) share a sprite but not a blend mode.
    std::vector<std::pair<SpriteDef, int>> runs;
    int total = 0;
    for (const auto& d : canvas.draws) {
        runs.emplace_back(d.sprite, d.blendMode);
        total += d.count();
    }
    EXPECT_EQ(total, 5);
    EXPECT_GE(canvas.draws.size(), 4u);
    for (const auto& d : canvas.draws) {
        EXPECT_NE(d.sprite, spriteAt(7, 0));
        EXPECT_NE(d.sprite, spriteAt(8, 0));
        EXPECT_LT(d.sprite.textureIndex, 3u);
    }
    EXPECT_EQ(canvas.draws.front().sprite.textureIndex, 1u);
    EXPECT_EQ(canvas.draws.back().sprite, spriteAt(2, 0));

    // After one more update the new particle is drawn too.
    ps.update(0.01f);
    FakeCanvas again;
    ps.render(again, {0.0f, 0.0f});
    int after = 0;
    for (const auto& d : again.draws) after += d.count();
    EXPECT_EQ(after, 6);
}

TEST_F(ParticleSystemTest, LaterParticlesJoinTheRunsOfEarlierOnes) {
    for (int i = 0; i < 3; ++i) ps.addParticle(drawable(spriteAt(1, 0), {0, 0}));
    for (int i = 0; i < 3; ++i) ps.addParticle(drawable(spriteAt(3, 0), {0, 0}));
    ps.update(0.01f);
    FakeCanvas first;
    ps.render(first, {0.0f, 0.0f});
    ASSERT_EQ(first.draws.size(), 2u);
    // New particles of a sprite in between and of the first sprite come at the end.
    for (int i = 0; i < 2; ++i) ps.addParticle(drawable(spriteAt(2, 0), {0, 0}));
    ps.addParticle(drawable(spriteAt(1, 0), {0, 0}));
    ps.update(0.01f);
    FakeCanvas second;
    ps.render(second, {0.0f, 0.0f});
    ASSERT_EQ(second.draws.size(), 3u);
    EXPECT_EQ(second.draws[0].sprite, spriteAt(1, 0));
    EXPECT_EQ(second.draws[0].count(), 4);
    EXPECT_EQ(second.draws[1].sprite, spriteAt(2, 0));
    EXPECT_EQ(second.draws[1].count(), 2);
    EXPECT_EQ(second.draws[2].sprite, spriteAt(3, 0));
    EXPECT_EQ(second.draws[2].count(), 3);
    EXPECT_EQ(ps.particles.size(), 9u);
}

TEST_F(ParticleSystemTest, InstanceMatricesPlaceScaleAndRotate) {
    Particle p = drawable(spriteAt(1, 0, 0, 8, 4), {100.0f, 50.0f});
    p.scale = {2.0f, 3.0f};
    p.color = 0x80112233u;
    ps.addParticle(std::move(p));
    Particle r = drawable(spriteAt(1, 8, 0, 8, 4), {0.0f, 0.0f});
    r.rotation = 1.5707964f;
    ps.addParticle(std::move(r));
    ps.update(0.01f);
    ps.particles[1].rotation = 1.5707964f;  // kept by the update; set again for clarity
    FakeCanvas canvas;
    ps.render(canvas, {30.0f, 20.0f});
    ASSERT_EQ(canvas.draws.size(), 2u);
    const auto& m = canvas.draws[0].matrices;
    EXPECT_FLOAT_EQ(m[0], 16.0f);
    EXPECT_FLOAT_EQ(m[5], 12.0f);
    EXPECT_EQ(m[1], 0.0f);
    EXPECT_EQ(m[4], 0.0f);
    EXPECT_FLOAT_EQ(m[12], 70.0f);
    EXPECT_FLOAT_EQ(m[13], 30.0f);
    EXPECT_EQ(m[10], 1.0f);
    EXPECT_EQ(m[15], 1.0f);
    EXPECT_EQ(canvas.draws[0].colours[0], 0xFF112233u);  // alpha from the update

    // A quarter turn of an 8 x 4 sprite: its 8-pixel side now runs along y.
    const auto& q = canvas.draws[1].matrices;
    EXPECT_NEAR(q[0], 0.0f, 1e-5f);
    EXPECT_NEAR(q[1], 8.0f, 1e-5f);
    EXPECT_NEAR(q[4], -4.0f, 1e-5f);
    EXPECT_NEAR(q[5], 0.0f, 1e-5f);
}

TEST_F(ParticleSystemTest, OnlyParticlesWhollyOutsideTheTargetAreLeftOut) {
    // An 8 x 4 sprite on a 100 x 50 target seen from (10, 20): a particle is kept
    // while any of its rectangle touches the target.
    struct Case {
        vec2 position;
        float rotation;
        bool drawn;
    };
    const Case cases[] = {
        {{60.0f, 45.0f}, 0.0f, true},     // in the middle
        {{6.5f, 45.0f}, 0.0f, true},      // reaching over the left edge by half a pixel
        {{5.5f, 45.0f}, 0.0f, false},     // half a pixel short of it
        {{114.0f, 45.0f}, 0.0f, true},    // its left side on the right edge
        {{114.5f, 45.0f}, 0.0f, false},
        {{60.0f, 18.5f}, 0.0f, true},     // its 4-pixel height reaches the top
        {{60.0f, 17.5f}, 0.0f, false},
        {{60.0f, 72.0f}, 0.0f, true},     // its top on the bottom edge
        {{60.0f, 72.5f}, 0.0f, false},
        {{60.0f, 16.0f}, 1.5707964f, true},   // turned upright it is 8 tall
        {{8.5f, 45.0f}, 1.5707964f, true},    // and 4 wide: over the left edge by half a pixel
        {{7.5f, 45.0f}, 1.5707964f, false},   // where its unturned self would still show
        {{7.5f, 15.0f}, 1.5707964f, false},   // above the target
    };
    for (const Case& c : cases) {
        Particle p = drawable(spriteAt(1, 0, 0, 8, 4), c.position);
        p.rotation = c.rotation;
        ps.addParticle(std::move(p));
    }
    ps.update(0.01f);
    FakeCanvas canvas;
    canvas.area = {100.0f, 50.0f};
    ps.render(canvas, {10.0f, 20.0f});
    std::vector<vec2> drawn;
    for (const auto& d : canvas.draws)
        for (int k = 0; k < d.count(); ++k) drawn.push_back({d.matrices[std::size_t(k) * 16 + 12] + 10.0f,
                                                            d.matrices[std::size_t(k) * 16 + 13] + 20.0f});
    for (const Case& c : cases) {
        const bool found = std::any_of(drawn.begin(), drawn.end(), [&](vec2 v) {
            return std::fabs(v.x - c.position.x) < 1e-4f && std::fabs(v.y - c.position.y) < 1e-4f;
        });
        EXPECT_EQ(found, c.drawn) << c.position.x << ", " << c.position.y << " turned " << c.rotation;
    }
    // A canvas that does not know its size gets every particle.
    FakeCanvas unknown;
    ps.render(unknown, {10.0f, 20.0f});
    int all = 0;
    for (const auto& d : unknown.draws) all += d.count();
    EXPECT_EQ(all, int(std::size(cases)));
}

TEST_F(ParticleSystemTest, TransparentParticlesInsideARunAreSkipped) {
    for (int i = 0; i < 6; ++i) {
        Particle p = drawable(spriteAt(1, 0), {float(i), 0.0f});
        if (i % 2) p.alphaFunction = [](float) { return 0.0f; };
        ps.addParticle(std::move(p));
    }
    ps.update(0.01f);
    FakeCanvas canvas;
    ps.render(canvas, {0.0f, 0.0f});
    ASSERT_EQ(canvas.draws.size(), 1u);
    ASSERT_EQ(canvas.draws[0].count(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(canvas.draws[0].matrices[std::size_t(k) * 16 + 12], float(2 * k));
        EXPECT_EQ(canvas.draws[0].colours[std::size_t(k)] >> 24, 0xFFu);
    }
}

TEST_F(ParticleSystemTest, NothingToDrawLeavesTheShaderAlone) {
    FakeCanvas canvas;
    ps.render(canvas, {0.0f, 0.0f});
    EXPECT_TRUE(canvas.shaderChanges.empty());
}

}  // namespace
}  // namespace drav::fx
