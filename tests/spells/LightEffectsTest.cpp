// Light bursts, rays, touch spells and Prismatic Spray in a small seeded battle with
// a particle system of its own (no window: sprites that cannot be drawn become
// plain dots). Particles are stepped with a fixed frame time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "battle/SpecialAbilities.h"
#include "battle/TurnTestSupport.h"
#include "core/Crc32.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "spells/BattleSpellIds.h"
#include "spells/BattleSpells.h"
#include "spells/EffectQueueSupport.h"
#include "spells/LightEffects.h"

using namespace drav;

namespace {

// Spell ids are the CRC-32 of the spell name. S is a short form used with addEffect, handsEffect
// and castBattleSpell.
constexpr std::uint32_t S(const char* name) { return crc32(name); }

// Fixture with the active mage at (10, 10) and a foe in the next cell east. Aural Perception is
// added before the vision update; without it the foe would not be seen, and the hit messages would
// not name it.
class LightEffectsTest : public effecttest::RaysBattleTest {
protected:
    void SetUp() override {
        RaysBattleTest::SetUp();
        mage = &activeMage({10, 10});
        foe = &fighter("Foe", {11, 10});
        mage->character->addEffect(S("Aural Perception"), 1, -1);  // the party sees the foe by name
        for (Fighter* f : {mage, foe}) f->vision->update(battle());
    }

    // Steps the particles until nothing is left (at most the seconds given); the
    // number of particles they spawned in that time.
    std::uint32_t settle(float seconds = 3.0f) {
        const std::uint32_t before = fx::peekParticleSerial();
        for (float t = 0; t < seconds && !(particles().emitters.empty() && particles().particles.empty()); t += 0.01f)
            particles().update(0.01f);
        return fx::peekParticleSerial() - before;
    }

    Fighter* mage = nullptr;
    Fighter* foe = nullptr;
};

TEST_F(LightEffectsTest, ARayShowsOneSparkPerTwoPixelsOverItsFlight) {
    const struct {
        IntVector2 to;
        std::int32_t sparks;
        float seconds;
    } rows[] = {{{103, 100}, 1, 0.0002f}, {{700, 100}, 300, 0.04f}, {{100, 132}, 16, 0.0021333f}, {{100, 100}, 1, 0.0f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.sparks);
        fx::Emitter& e = fx::addLightRay(particles(), {100, 100}, r.to, 0.0f, 0xFFFF0000u);
        EXPECT_EQ(e.fixedEmitCount, r.sparks);
        EXPECT_NEAR(e.lifetime, std::max(r.seconds, 0.001f), 1e-5);
        particles().update(0.01f);
        // Sparks appear one after another from the start, in the ray's colour: a
        // hundredth of a second shows a quarter of the long ray.
        float furthest = 0.0f;
        for (const fx::Particle& p : particles().particles) {
            EXPECT_EQ(p.color & 0xFFFFFFu, 0xFF0000u);
            // Each ray runs along a single axis, so the sum of the x and y offsets from the start
            // serves as the distance travelled.
            furthest = std::max(furthest, p.position.x - 100.0f + p.position.y - 100.0f);
        }
        if (r.sparks == 300) {
            // A 0.01 s step is a quarter of the 0.04 s flight, so a quarter of 300 sparks (75)
            // exist. The furthest spark lies near a quarter of 600 px, which is 150.
            EXPECT_EQ(particles().particles.size(), 75u);
            EXPECT_GT(furthest, 120.0f);
            EXPECT_LT(furthest, 180.0f);
        }
        // The sparks alive now plus those spawned while settling must equal the fixed count, so
        // each spark is emitted exactly once and none are lost or added.
        EXPECT_EQ(particles().particles.size() + settle(), std::size_t(r.sparks));
        EXPECT_TRUE(particles().particles.empty());
        EXPECT_TRUE(particles().emitters.empty());
    }
}

TEST_F(LightEffectsTest, ADelayedRayWaitsBeforeItsFirstSpark) {
    fx::addLightRay(particles(), {0, 0}, {64, 0}, 0.3f, 0xFFFFFFFFu);
    // Twenty-nine steps reach 0.29 s, still short of the 0.3 s delay. After that the 64 px ray
    // spawns 64 / 2 = 32 sparks.
    for (int i = 0; i < 29; ++i) particles().update(0.01f);
    EXPECT_TRUE(particles().particles.empty());
    EXPECT_EQ(settle(), 32u);
}

TEST_F(LightEffectsTest, LightBurstsTakeTheirElementsColourAndStrength) {
    const std::set<Color32> frost = {0x5AFFFFu, 0x80FFFFu, 0xFFFFFFu};
    const std::set<Color32> spark = {0x00FFFFu, 0x0000E2u, 0x0000FFu, 0xFFF600u, 0xFFFFFFu};
    // A colour counts as flame when its blue byte is zero and its red byte is above 60. Every
    // colour is checked with its alpha masked off.
    const auto isFlame = [](Color32 c) { return (c & 0xFF) == 0 && (c >> 16 & 0xFF) > 60; };
    const struct {
        const char* id;
        int low, high;  // sparks
        std::function<bool(Color32)> colour;
    } rows[] = {
        {"IceHit2", 48, 53, [&](Color32 c) { return frost.count(c) > 0; }},
        {"Icy Hands", 24, 27, [&](Color32 c) { return frost.count(c) > 0; }},
        {"Shocky Hands", 24, 27, [&](Color32 c) { return spark.count(c) > 0; }},
        {"FireHit2", 48, 53, isFlame},
        {"Fire Weapon", 24, 27, isFlame},
        {"Injurious Touch", 24, 27, [](Color32 c) { return c == 0xFFFFFFu; }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.id);
        fx::lightBurst(particles(), crc32OfString(r.id), {200, 120});
        for (int i = 0; i < 12; ++i) particles().update(0.01f);
        const std::size_t n = particles().particles.size();
        EXPECT_GE(int(n), r.low);
        EXPECT_LE(int(n), r.high);
        for (const fx::Particle& p : particles().particles) {
            EXPECT_TRUE(r.colour(p.color & 0xFFFFFFu)) << std::hex << p.color;
            EXPECT_EQ(p.blendMode, fx::kParticleBlendAdditive);
            EXPECT_LT(std::abs(p.position.x - 200.0f), 40.0f);
        }
        settle();
        EXPECT_TRUE(particles().particles.empty());
    }
}

TEST_F(LightEffectsTest, AGazeIsTwentySixRaysThenABurstAndLeavesNothing) {
    fx::gazeRay({100, 100}, particles(), {400, 100});
    ASSERT_EQ(particles().emitters.size(), 27u);
    for (std::size_t i = 0; i < 26; ++i) {
        const fx::Emitter& ray = particles().emitters[i];
        // The rays come in pairs: i / 2 is integer division, so the delays run 0, 0, 0.05, 0.05
        // and so on up to 0.6 s for the last pair.
        EXPECT_NEAR(ray.delay, 0.05f * float(i / 2), 1e-6);
        EXPECT_EQ(ray.position, vec2(100, 100));
        // Each ray ends within 24 - i pixels of the target: about 300 px, 150 sparks.
        EXPECT_GE(ray.fixedEmitCount, 138);
        EXPECT_LE(ray.fixedEmitCount, 162);
    }
    // The twenty-seventh emitter is the burst at the target, not at the caster.
    const fx::Emitter& burst = particles().emitters[26];
    EXPECT_EQ(burst.position, vec2(400, 100));
    EXPECT_FLOAT_EQ(burst.delay, 0.05f);
    EXPECT_FLOAT_EQ(burst.emitRate, 150.0f);
    EXPECT_FLOAT_EQ(burst.lifetime, 0.65f);
    settle();
    EXPECT_TRUE(particles().particles.empty());
    EXPECT_TRUE(particles().emitters.empty());
}

TEST_F(LightEffectsTest, TouchSpellsStrikeTheNeighbourWithTheirElement) {
    // The expected wait entry is built from the helper's own formatting of 0.1 s, so it matches
    // however the helper writes the seconds.
    const std::string wait = "waittimer:" + effecttest::seconds(0.1f);
    const struct {
        const char* spell;
        const char* sound;
        DamageKind kind;
        double most;  // at level 2; the least is 20
        bool sparks;
    } rows[] = {
        {"Shocky Hands", "sound:31712F9C", DamageKind::Shock, 80, true},
        {"Burning Hands", "sound:8778CC82", DamageKind::Fire, 80, true},
        {"Icy Hands", "sound:D6214918", DamageKind::Cold, 80, true},
        {"Injurious Touch", "sound:5B481CDF", DamageKind::Magic, 60, false},  // "Clop"
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.spell);
        // Twenty casts per spell cover enough damage rolls to check both bounds: at level 2 the
        // least is 20 and the most is 80, or 60 for Injurious Touch.
        for (int cast = 0; cast < 20; ++cast) {
            battle().state.events.clear();
            fx::handsEffect(*mage, S(r.spell), foe->cell(), 2);
            ASSERT_EQ(effecttest::queued(battle()), (std::vector<std::string>{"clear", r.sound, "damage", "timer",
                                                                               wait, "death", "particles"}));
            auto& hit = dynamic_cast<ApplyDamageBattleEvent&>(*battle().state.events[2]);
            EXPECT_EQ(hit.attackerId, mage->id);
            EXPECT_EQ(hit.targetId, foe->id);
            EXPECT_TRUE(hit.showMessage);
            EXPECT_NE(hit.text.find("Foe"), std::string::npos) << hit.text;
            // Each touch deals only its own kind of damage; every other kind must be exactly zero.
            for (std::size_t k = 0; k < kDamageKindCount; ++k)
                if (k != std::size_t(r.kind)) { EXPECT_EQ(hit.damage[DamageKind(k)], 0.0); }
            EXPECT_GE(hit.damage[r.kind], 20.0);
            EXPECT_LE(hit.damage[r.kind], r.most);
            // The three elemental touches leave spark emitters on a hit, but Injurious Touch
            // leaves none.
            EXPECT_EQ(!particles().emitters.empty(), r.sparks);
            settle();
        }
    }
}

TEST_F(LightEffectsTest, ATouchOnAnEmptyCellOnlySoundsAndSparks) {
    fx::handsEffect(*mage, S("Injurious Touch"), {10, 11}, 3);
    // With no fighter in the cell there is no damage, timer or death event. The single emitter
    // sits at the cell centre: 10 × 32 + 16 = 336 and 11 × 32 + 16 = 368.
    EXPECT_EQ(effecttest::queued(battle()), (std::vector<std::string>{"clear", "sound:5B481CDF", "particles"}));
    ASSERT_EQ(particles().emitters.size(), 1u);
    EXPECT_EQ(particles().emitters[0].position, vec2(10 * 32 + 16, 11 * 32 + 16));
    particles().update(0.05f);
    for (const fx::Particle& p : particles().particles) EXPECT_EQ(p.color & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(LightEffectsTest, TheDispatchedTouchHurtsAndPlaysOutWithoutAScreen) {
    // With the particle system removed, the dispatched spell must still queue and resolve its
    // damage. Up to 2000 runs of 0.05 s, 100 seconds of battle time, are allowed for the queue to
    // go idle.
    battle().mapView->setParticleSystem(nullptr);
    const std::int32_t before = hitPoints(*foe->character);
    battle().setTargetCells({foe->cell()});
    castBattleSpell(mage, S("Burning Hands"), nullptr, 1);
    for (int i = 0; i < 2000 && !battle().state.idle(); ++i) battle().state.runEvents(0.05f);
    EXPECT_TRUE(battle().state.idle());
    EXPECT_LT(hitPoints(*foe->character), before);
}

// A spy in place of the battle's hostile spell resolution.
struct HexSpy {
    std::vector<std::uint32_t> hexes;
    bool lands = false;
};

TEST_F(LightEffectsTest, PrismaticSprayTriesThreeOrFourOfItsNineHexes) {
    auto spy = std::make_shared<HexSpy>();
    // The replacement also checks each call: the target must be the foe, the side the party and
    // the level the 3 passed to the spray.
    battleSpellServices().applySpellToFighter = [spy, this](Fighter& target, std::int32_t side, std::uint32_t spell,
                                                            bool, std::int32_t level, bool) {
        EXPECT_EQ(&target, foe);
        EXPECT_EQ(side, kSideParty);
        EXPECT_EQ(level, 3);
        spy->hexes.push_back(spell);
        return spy->lands;
    };
    std::set<std::uint32_t> nine;
    for (const char* h : {"Paralysis", "Stun Monster", "Confuse Monster", "Blink", "Hallucination", "Weakness",
                          "Blind Rage", "Sleep", "Blindness"})
        nine.insert(crc32OfString(h));
    std::map<std::size_t, int> counts;
    std::set<std::uint32_t> seen;
    // Two hundred casts alternate between landing and resisting. The counts map, keyed by how many
    // hexes one cast tried, must hold only 3 and 4, each more than 60 times, and all nine hexes
    // must turn up.
    for (int cast = 0; cast < 200; ++cast) {
        spy->hexes.clear();
        spy->lands = cast % 2 == 0;
        battle().state.events.clear();
        fx::prismaticSprayEffect(*mage, foe->cell(), 3, true);
        ++counts[spy->hexes.size()];
        for (std::uint32_t h : spy->hexes) {
            EXPECT_TRUE(nine.count(h));
            seen.insert(h);
        }
        // The landed property is rewritten on every cast, to 1 when the spy reports a landing and
        // 0 otherwise.
        EXPECT_EQ(mage->character->getProperty(fx::kPrismaticLandedVariable), spy->lands ? 1 : 0);
        // Without rays nothing is drawn or played; nothing landing says so.
        EXPECT_TRUE(particles().emitters.empty());
        // A landed spray queues nothing. A resisted one queues a message naming the foe first.
        if (spy->lands) {
            EXPECT_TRUE(battle().state.events.empty());
        } else {
            ASSERT_EQ(effecttest::queued(battle()).front(), "message");
            EXPECT_EQ(dynamic_cast<MessageBattleEvent&>(*battle().state.events.front()).shownText(),
                      "Foe resists the spell!");
        }
    }
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[3], 60);
    EXPECT_GT(counts[4], 60);
    EXPECT_EQ(seen, nine);
}

TEST_F(LightEffectsTest, PrismaticSprayRaysStopAtAWall) {
    auto spy = std::make_shared<HexSpy>();
    battleSpellServices().applySpellToFighter = [spy](Fighter&, std::int32_t, std::uint32_t spell, bool, std::int32_t,
                                                      bool) {
        spy->hexes.push_back(spell);
        return true;
    };
    // The foe moves to x 16, so the wall at x 13 stands between it and the mage at x 10.
    foe->x = 16;
    setBlocks({{13, 9}, {13, 10}, {13, 11}}, gridtest::kWall);
    fx::prismaticSprayEffect(*mage, foe->cell(), 1, false);
    EXPECT_TRUE(spy->hexes.empty());  // behind the wall
    ASSERT_EQ(particles().emitters.size(), 27u);
    const vec2 end = particles().emitters[26].position;
    // The rays stop at the wall, so their final burst lies between 12 × 32 = 384 and 14 × 32 = 448
    // px, short of the foe.
    EXPECT_GE(end.x, 12 * 32.0f);
    EXPECT_LE(end.x, 14 * 32.0f);
    EXPECT_EQ(effecttest::queued(battle()),
              (std::vector<std::string>{"sound:EC23541A", "centre", "clear", "particles"}));

    // In the open the rays reach the foe, and the dispatcher casts it with rays.
    setBlocks({{13, 9}, {13, 10}, {13, 11}}, gridtest::kFloor);
    // Settling removes the emitters from the blocked cast, so index 26 below is the burst of the
    // new cast. That burst sits at the foe's centre, 16 × 32 + 16 = 528.
    settle();
    battle().state.events.clear();
    battle().setTargetCells({foe->cell()});
    castBattleSpell(mage, S("Prismatic Spray"), nullptr, 1);
    EXPECT_GE(spy->hexes.size(), 3u);
    EXPECT_EQ(particles().emitters[26].position, vec2(16 * 32 + 16, 10 * 32 + 16));
}

TEST_F(LightEffectsTest, TheGazeServiceDrawsIntoTheBattlesParticles) {
    // The gaze service adds the same 27 emitters as gazeRay, and lightBurst adds one more. Once
    // the particle system is removed, a further gaze must simply return.
    battleSpellServices().gazeRay(mage->pixelCenter(), foe->pixelCenter());
    EXPECT_EQ(particles().emitters.size(), 27u);
    battleSpellServices().lightBurst("FireHit2", vec2(50, 50));
    EXPECT_EQ(particles().emitters.size(), 28u);
    battle().mapView->setParticleSystem(nullptr);
    battleSpellServices().gazeRay(mage->pixelCenter(), foe->pixelCenter());  // no screen: nothing, no crash
}

}  // namespace
