// Flare and Greater Flare: the light's field effect (created or lengthened), the
// pulses in which it grows, and its glow fading once the light is gone.
#include <gtest/gtest.h>

#include "SpellEffectTestSupport.h"
#include "battle/BattleField.h"
#include "battle/BattleGridIds.h"
#include "core/Crc32.h"
#include "spells/FlareEffects.h"

using namespace drav;

namespace {

// Tests the flare field effects on the battle field. createFlareFieldEffect makes or lengthens a
// light of the spell's kind on a cell, flareEffect queues the cast's sound and growth pulses, and
// the particle glow follows the light's remaining turns. Lights of Flare and Greater Flare are
// kept apart even on the same cell.
constexpr std::uint32_t kFlare = crc32("Flare");
constexpr std::uint32_t kGreater = crc32("Greater Flare");

class FlareEffectsTest : public effecttest::SpellEffectTest {};

TEST_F(FlareEffectsTest, TurnsFollowTheLevelAndOnlyFlaresMakeALight) {
    struct Row {
        std::uint32_t spell;
        std::int32_t level, low, high;
        std::int32_t pulses;
    };
    // Duration is a multiple of the level: Flare at level 1 lasts 5..9 turns and Greater Flare at
    // level 3 lasts 15..27. Growth starts at 6 and 9 pulses. Twenty cells give twenty separate
    // draws.
    for (const Row& r : {Row{kFlare, 1, 5, 9, 6}, Row{kGreater, 3, 15, 27, 9}}) {
        for (int i = 0; i < 20; ++i) {
            const IntVector2 cell{1 + i, 3};
            FieldEffect* e = fx::createFlareFieldEffect(battle(), r.spell, cell, r.level);
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->kind, r.spell);
            EXPECT_EQ(e->cell, cell);
            EXPECT_GE(e->turnsLeft, r.low);
            EXPECT_LE(e->turnsLeft, r.high);
            EXPECT_EQ(e->turnsLeft % r.level, 0);
            EXPECT_EQ(e->growth, r.pulses);
            EXPECT_NE(e->emitterId, 1) << "the effect file's first emitter is recorded";
        }
    }
    // Any other spell id makes no light and returns null.
    EXPECT_EQ(fx::createFlareFieldEffect(battle(), crc32("Fireball"), {5, 5}, 1), nullptr);
}

TEST_F(FlareEffectsTest, ASecondCastLengthensTheLightAndAFlareOfTheOtherSpellStandsApart) {
    FieldEffect* first = fx::createFlareFieldEffect(battle(), kGreater, {6, 6}, 1);
    ASSERT_NE(first, nullptr);
    first->turnsLeft = 2;
    // Same spell on the same cell: no new effect is made, and the 2 turns left give way to a
    // level-2 draw of at least 10. Against the 500 turns left, a shorter draw changes nothing.
    EXPECT_EQ(fx::createFlareFieldEffect(battle(), kGreater, {6, 6}, 2), nullptr);
    EXPECT_GE(first->turnsLeft, 10) << "the longer duration wins";
    first->turnsLeft = 500;
    EXPECT_EQ(fx::createFlareFieldEffect(battle(), kGreater, {6, 6}, 1), nullptr);
    EXPECT_EQ(first->turnsLeft, 500);
    // A Flare on a cell already lit by a Greater Flare gets its own effect, so two lights share
    // (6, 6).
    EXPECT_NE(fx::createFlareFieldEffect(battle(), kFlare, {6, 6}, 1), nullptr);
    std::size_t lights = 0;
    for (const auto& e : field().effects.list) lights += e->cell == IntVector2{6, 6};
    EXPECT_EQ(lights, 2u);
}

TEST_F(FlareEffectsTest, CastQueuesSoundThenAPulsePerStepAndTheLightEndsWhole) {
    struct Row {
        std::uint32_t spell;
        int pulses;
    };
    for (const Row& r : {Row{kFlare, 7}, Row{kGreater, 10}}) {
        battle().state.events.clear();
        fx::flareEffect(battle(), r.spell, {20, 20}, 1);
        const auto events = queued();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events[0], "other");  // the message line is cleared
        EXPECT_EQ(events[1].rfind("sound", 0), 0u);
        // The custom count is one more than the pulse count. After draining, growth 6 (or 9) has
        // dropped by one for each wait and ends at −1.
        EXPECT_EQ(count(events, "wait 0.02"), r.pulses);
        EXPECT_EQ(count(events, "custom"), r.pulses + 1);
        EXPECT_EQ(events.back(), "wait 0.30");
        drain();
        const FieldEffect* light = field().fieldEffectOfKind({20, 20}, r.spell);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->growth, -1) << "every pulse took one off, the light shows its whole radius";
    }
    // Again on a lit cell: only the sound and the final wait.
    battle().state.events.clear();
    fx::flareEffect(battle(), kFlare, {20, 20}, 1);
    const std::vector<std::string> again = queued();
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2], "wait 0.30");
}

TEST_F(FlareEffectsTest, GlowStaysWhileTheLightLastsAndFadesAwayAfterIt) {
    FieldEffect* light = fx::createFlareFieldEffect(battle(), kFlare, {8, 8}, 1);
    ASSERT_NE(light, nullptr);
    const std::int32_t id = light->id;
    stepParticles(1.0f);
    ASSERT_FALSE(particles().particles.empty());
    // The top byte of the colour is the glow's alpha, and at full light it is at least 0xD0.
    for (const fx::Particle& p : particles().particles) EXPECT_GE(p.color >> 24, 0xD0u) << "full light";
    // With one turn left the glow eases toward a third within seconds.
    light->turnsLeft = 1;
    particles().update(1.0f);  // a frame of a whole second closes 90 % of the gap
    for (const fx::Particle& p : particles().particles) {
        // Dividing out the flicker factor 0.1 sin(age) + 0.9 leaves the eased intensity, expected
        // to be 1 − 0.9 × (1 − 1/3) = 0.4.
        const float intensity = float(p.color >> 24) / 255.0f / (0.1f * std::sin(p.age) + 0.9f);
        EXPECT_NEAR(intensity, 1.0f - 0.9f * (1.0f - 1.0f / 3.0f), 0.02f);
    }
    // Once the field effect is removed, the glow's emitter goes too and every particle dies within
    // four seconds.
    field().removeFieldEffect(id);
    stepParticles(4.0f);
    EXPECT_TRUE(particles().particles.empty()) << "the glow is gone within a few seconds";
    EXPECT_TRUE(particles().emitters.empty());
}

TEST_F(FlareEffectsTest, TheSpellInBattleLightsTheChosenCell) {
    battle().setTargetCells({{12, 12}});
    // Cast at level 2 on the single target cell, the light takes its turns from the level-2 range,
    // so at least 10.
    castBattleSpell(mage, kGreater, nullptr, 2);
    drain();
    const FieldEffect* light = field().fieldEffectOfKind({12, 12}, kGreater);
    ASSERT_NE(light, nullptr);
    EXPECT_GE(light->turnsLeft, 10);
}

}  // namespace
