// Balls and explosions in a small battle on an open floor: what they queue (sounds,
// view moves, waits, damage, death checks), what they add to the map's particle
// system, and what is left when the queue has played out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/TurnTestSupport.h"
#include "spells/EffectQueueSupport.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "render/SpriteIndex.h"
#include "rpg/DerivedStats.h"
#include "spells/BallEffects.h"
#include "spells/BattleSpells.h"
#include "spells/HitEffects.h"

using namespace drav;

namespace {

// Spell ids are the crc32 of the spell's name, the same key the ball and explosion code is called
// with, so each row or call below picks its spell by name.
constexpr std::uint32_t kFireball = crc32("Fireball");
constexpr std::uint32_t kColdBall = crc32("Cold Ball");
constexpr std::uint32_t kShockBall = crc32("Shock Ball");
constexpr std::uint32_t kAngledColdBall = crc32("Angled Cold Ball");

// Takes a cell to the pixel centre of its 32-pixel square, so {10, 10} gives (336, 336); the trail
// emitter's position is compared against this.
vec2 centreOf(IntVector2 c) { return {float(c.x * 32 + 16), float(c.y * 32 + 16)}; }
// Gives the same centre as centreOf in whole pixels, the form battleExplosion takes for the blast
// point; {20, 20} gives (656, 656).
IntVector2 pixelOf(IntVector2 c) { return {c.x * 32 + 16, c.y * 32 + 16}; }

class BallEffectsTest : public effecttest::SpellBattleTest {
protected:
    void SetUp() override {
        SpellBattleTest::SetUp();
        fx::installBallEffects();
        attachParticles(sprites_);
        // Seeds the particle system's own generator, the shared generator and the C rand with 5,
        // so damage rolls and burst layouts come out the same on every run.
        particles().context().random.seed(5);
        sharedRandom().seed(5);
        std::srand(5);
        // The caster is party member 0 on (10, 10), four cells west of the usual target cell (14,
        // 10), so a blast there does not reach it.
        mage = &member(0, "Mage", {10, 10});
    }
    void TearDown() override {
        SpellBattleTest::TearDown();
    }


    template <class T>
    std::vector<const T*> queuedOf() const {
        std::vector<const T*> out;
        // Reads the queue in order without running anything, so a test can inspect what a call
        // queued before drain plays it.
        for (const auto& e : const_cast<BallEffectsTest*>(this)->battle().state.events)
            if (const T* t = dynamic_cast<const T*>(e.get())) out.push_back(t);
        return out;
    }

    // Plays the queue with the particle system stepping alongside (as the screen
    // does); the frames it took.
    int drain() {
        // The cap of 20000 frames at 0.02 s is 400 simulated seconds; a queue still busy after
        // that fails the EXPECT below instead of hanging.
        int frames = 0;
        for (; frames < 20000 && !battle().state.idle(); ++frames) {
            // Particles step before events in each frame, so a WaitUntilParticlesDone event sees
            // the burst age. The step is skipped once the camera has no particle system, which is
            // the case in WithoutAParticleSystemTheBlastStillHurts.
            if (battle().mapView && battle().mapView->camera.particles) particles().update(0.02f);
            battle().state.runEvents(0.02f);
        }
        EXPECT_TRUE(battle().state.idle());
        return frames;
    }

    Fighter& foe(const char* name, IntVector2 cell) {
        Fighter& f = fighter(name, cell);
        // With all attributes at 200 and hit points refilled to the new maximum, no death check
        // removes a fighter partway through a test.
        f.character->attributes.fill(200);  // survives every blast
        setHitPoints(*f.character, maxHitPoints(*f.character));
        return f;
    }

    Fighter* mage = nullptr;

private:
    // The fixture holds this instead of SetUp holding it as a local, so it exists for the whole
    // test after it is handed to attachParticles.
    SpriteIndex sprites_{nullptr};
};

TEST_F(BallEffectsTest, ExplosionStrikesTheNineCellsFullAtTheCentreHalfAroundInTenthsOfAWait) {
    struct Row {
        std::uint32_t spell;
        DamageKind kind;
        std::int32_t level;
    };
    // Damage per level runs from 50 to 65 at the centre and half that around it. Fireball at level
    // 2 gives the centre 100 to 130 and the corner and edge 50 to 65.
    const Row rows[] = {{kFireball, DamageKind::Fire, 2}, {kShockBall, DamageKind::Shock, 1},
                        {kColdBall, DamageKind::Cold, 3}, {kAngledColdBall, DamageKind::Cold, 1}};
    Fighter& centre = foe("Centre", {20, 20});
    Fighter& corner = foe("Corner", {21, 21});
    Fighter& edge = foe("Edge", {19, 20});
    // Two cells east of the blast, so it is outside the nine cells.
    Fighter& outside = foe("Outside", {22, 20});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        // Each row starts from an empty queue so that it counts only its own events; the events of
        // the row before are dropped unplayed.
        battle().state.events.clear();
        fx::battleExplosion(nullptr, r.spell, pixelOf({20, 20}), r.level);
        const auto waits = queuedOf<WaitBattleEvent>();
        ASSERT_EQ(waits.size(), 3u);  // three of the four fighters are caught
        for (const WaitBattleEvent* w : waits) EXPECT_FLOAT_EQ(w->duration, 0.3f);
        const auto hits = queuedOf<ApplyDamageBattleEvent>();
        ASSERT_EQ(hits.size(), 3u);
        for (const ApplyDamageBattleEvent* hit : hits) {
            EXPECT_NE(hit->targetId, outside.id);
            // With no caster, the hits carry attacker 0 and the death checks carry cause 8.
            // ExplosionPlaysOut checks that a real caster gives its id and cause 0.
            EXPECT_EQ(hit->attackerId, 0);
            const double full = hit->targetId == centre.id ? 1.0 : 0.5;
            const double amount = hit->damage[r.kind];
            EXPECT_GE(amount, 50.0 * r.level * full);
            EXPECT_LE(amount, 65.0 * r.level * full);
            double total = 0;
            // Summing every damage kind proves that nothing beyond the spell's own kind was added.
            for (double a : hit->damage.amounts) total += a;
            EXPECT_DOUBLE_EQ(total, amount) << "only the spell's own kind";
        }
        for (const CheckDeathBattleEvent* check : queuedOf<CheckDeathBattleEvent>()) EXPECT_EQ(check->cause, 8);
        // Sound first, the burst next, the wait for the lights last.
        const auto& events = battle().state.events;
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(dynamic_cast<const PlaySoundBattleEvent&>(*events[0]).soundId, fx::kExplosionSound);
        EXPECT_NE(dynamic_cast<const CustomBattleEvent*>(events[1].get()), nullptr);
        EXPECT_NE(dynamic_cast<const WaitUntilParticlesDoneBattleEvent*>(events.back().get()), nullptr);
    }
    (void)corner;
    (void)edge;
}

TEST_F(BallEffectsTest, ExplosionPlaysOutItsBurstAndDamageAndLeavesNothingBehind) {
    Fighter& target = foe("Target", {20, 20});
    const std::int32_t before = hitPoints(*target.character);
    // (21, 21) is diagonal to the blast centre, inside the nine cells.
    mage->x = 21;  // the caster next to the blast is caught as well
    mage->y = 21;
    fx::battleExplosion(mage, kFireball, pixelOf({20, 20}), 1);
    // The caster's cell is remembered by the target at once.
    EXPECT_TRUE(target.ai.rememberedEnemyCells.count(mage->cell()));
    for (const ApplyDamageBattleEvent* hit : queuedOf<ApplyDamageBattleEvent>()) EXPECT_EQ(hit->attackerId, mage->id);
    for (const CheckDeathBattleEvent* check : queuedOf<CheckDeathBattleEvent>()) EXPECT_EQ(check->cause, 0);

    std::size_t peak = 0;
    // This is drain written out by hand so the particle count can be sampled each frame for its
    // peak.
    for (int i = 0; i < 20000 && !battle().state.idle(); ++i) {
        particles().update(0.02f);
        battle().state.runEvents(0.02f);
        peak = std::max(peak, particles().particles.size());
    }
    ASSERT_TRUE(battle().state.idle());
    EXPECT_GT(peak, 400u);  // the burst of about 440 lights
    EXPECT_LT(hitPoints(*target.character), before);
    // When the queue is idle the burst has fully died out, because the last event waits for the
    // particles.
    EXPECT_TRUE(particles().particles.empty());
    EXPECT_TRUE(particles().emitters.empty());
}

TEST_F(BallEffectsTest, ExplosionOfAnUnknownSpellHarmsNobodyAndAFighterGoneBeforeItsTurnIsSkipped) {
    Fighter& a = foe("A", {20, 20});
    Fighter& b = foe("B", {20, 21});
    // An id that matches no spell still queues hits, but every amount in them is zero.
    fx::battleExplosion(nullptr, 0x12345678u, pixelOf({20, 20}), 4);
    for (const ApplyDamageBattleEvent* hit : queuedOf<ApplyDamageBattleEvent>())
        for (double amount : hit->damage.amounts) EXPECT_EQ(amount, 0.0);
    battle().state.events.clear();

    const std::int32_t hpA = hitPoints(*a.character), hpB = hitPoints(*b.character);
    fx::battleExplosion(nullptr, kFireball, pixelOf({20, 20}), 1);
    // The flag is set after the hits are queued and before they play, so B's queued hit is skipped
    // when its turn comes.
    b.character->deadOrAbsent = 1;  // left the battle before the blast reached it
    drain();
    EXPECT_LT(hitPoints(*a.character), hpA);
    EXPECT_EQ(hitPoints(*b.character), hpB);
}

TEST_F(BallEffectsTest, PoisoningExplosionPoisonsAtStrengthFiveAndKeepsAStrongerPoison) {
    Fighter& clean = foe("Clean", {20, 20});
    Fighter& sick = foe("Sick", {21, 20});
    // Sick starts with poison of strength 7 for 600 seconds, stronger than the 5 the explosion
    // gives.
    sick.character->addEffect(gridid::kPoisonEffect, 7, 600);
    for (Fighter* f : {&clean, &sick}) f->character->resistBonus[kResistPoison] = -1000;  // never resists
    const std::int32_t hp = hitPoints(*clean.character);
    fx::battleExplosion(nullptr, fx::kPoisoningExplosion, pixelOf({20, 20}), 3);
    // This explosion queues no damage events at all, so hit points can change only through the
    // poison.
    EXPECT_TRUE(queuedOf<ApplyDamageBattleEvent>().empty());
    drain();
    EXPECT_EQ(clean.character->effectStrength(gridid::kPoisonEffect), 5);
    EXPECT_EQ(sick.character->effectStrength(gridid::kPoisonEffect), 7);
    EXPECT_EQ(hitPoints(*clean.character), hp);
}

TEST_F(BallEffectsTest, WithoutAParticleSystemTheBlastStillHurts) {
    // Dropping the camera's particle system means drain also stops stepping particles, so only the
    // event path is left to deal damage.
    battle().mapView->camera.particles.reset();
    Fighter& target = foe("Target", {14, 10});
    const std::int32_t hp = hitPoints(*target.character);
    fx::ballEffect(*mage, kColdBall, mage->cell(), target.cell(), 2);
    drain();
    EXPECT_LT(hitPoints(*target.character), hp);
}

TEST_F(BallEffectsTest, BallFliesItsTrailWithSoundViewAndTwoHalfWaitsThenExplodes) {
    foe("Target", {14, 10});
    fx::ballEffect(*mage, kFireball, {10, 10}, {14, 10}, 1);
    // The ball travels four cells, 4 × 32 = 128 pixels, at 450 pixels per second, so the flight
    // takes about 0.284 s, split into two waits of about 0.142 s.
    const float flight = 128.0f / 450.0f;
    ASSERT_EQ(particles().emitters.size(), 1u);
    const fx::Emitter& trail = particles().emitters[0];
    EXPECT_FLOAT_EQ(trail.position.x, centreOf({10, 10}).x);
    EXPECT_FLOAT_EQ(trail.velocity.x, 450.0f);
    EXPECT_NEAR(trail.lifetime, flight, 1e-5);

    const auto& e = battle().state.events;
    ASSERT_GE(e.size(), 6u);
    EXPECT_EQ(dynamic_cast<const PlaySoundBattleEvent&>(*e[0]).soundId, fx::kBallFlightSound);
    EXPECT_EQ(dynamic_cast<const CenterViewBattleEvent&>(*e[1]).cell, (IntVector2{10, 10}));
    EXPECT_NEAR(dynamic_cast<const WaitBattleEvent&>(*e[2]).duration, flight / 2, 1e-5);
    EXPECT_EQ(dynamic_cast<const CenterViewBattleEvent&>(*e[3]).cell, (IntVector2{14, 10}));
    EXPECT_NEAR(dynamic_cast<const WaitBattleEvent&>(*e[4]).duration, flight / 2, 1e-5);
    EXPECT_EQ(dynamic_cast<const PlaySoundBattleEvent&>(*e[5]).soundId, fx::kExplosionSound);
    // Only the target on (14, 10) is within the blast; the mage on (10, 10) is four cells away.
    EXPECT_EQ(queuedOf<ApplyDamageBattleEvent>().size(), 1u);
    drain();
    EXPECT_TRUE(particles().particles.empty());
}

TEST_F(BallEffectsTest, BallOnItsOwnCellExplodesWithoutFlight) {
    fx::ballEffect(*mage, kFireball, {10, 10}, {10, 10}, 1);
    // A ball with the same start and end cells adds no trail emitter, and its queue opens with the
    // explosion sound instead of the flight sound.
    EXPECT_TRUE(particles().emitters.empty());
    EXPECT_EQ(dynamic_cast<const PlaySoundBattleEvent&>(*battle().state.events[0]).soundId, fx::kExplosionSound);
    // The caster is caught in its own blast.
    ASSERT_EQ(queuedOf<ApplyDamageBattleEvent>().size(), 1u);
    EXPECT_EQ(queuedOf<ApplyDamageBattleEvent>()[0]->targetId, mage->id);
}

TEST_F(BallEffectsTest, BlockedBallExplodesAtTheWallAndSparesWhatIsBehindIt) {
    Fighter& behind = foe("Behind", {16, 10});
    // The wall sits three cells east of the mage, between it and Behind on (16, 10).
    setBlocks({{13, 10}}, gridtest::kWall);
    fx::ballEffect(*mage, kFireball, {10, 10}, {16, 10}, 1);
    ASSERT_EQ(particles().emitters.size(), 1u);
    const fx::Emitter& trail = particles().emitters[0];
    // The trail's lifetime times its speed gives the pixels flown. A value between 32 and 96 puts
    // the stop past the first cell and no farther than the wall's cell.
    const float flown = trail.lifetime * 450.0f;
    EXPECT_GT(flown, 32.0f);
    EXPECT_LE(flown, 3.0f * 32.0f);  // stopped at the wall's cell
    // A blast centred at or before (13, 10) reaches at most x = 14, so Behind on x = 16 is never
    // among the hits.
    for (const ApplyDamageBattleEvent* hit : queuedOf<ApplyDamageBattleEvent>()) EXPECT_NE(hit->targetId, behind.id);
    // The queue is played out so the particles and events of this test do not outlive it.
    drain();
}

TEST_F(BallEffectsTest, AngledBallBendsOrFallsBackToAStraightBall) {
    struct Row {
        const char* name;
        IntVector2 bend, to;
        std::vector<IntVector2> walls;
        std::size_t trails;
        bool delayedSecond;
        std::size_t flightSounds;
    };
    const Row rows[] = {
        {"bends", {14, 10}, {14, 14}, {}, 2, true, 1},
        {"bend on the caster", {10, 10}, {14, 14}, {}, 1, false, 1},
        {"bend on the end", {14, 14}, {14, 14}, {}, 1, false, 1},
        {"first leg blocked", {14, 10}, {14, 14}, {{12, 10}}, 1, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        battle().state.events.clear();
        // Clearing the events and emitters keeps each row's counts to the trails and sounds that
        // row's cast made.
        particles().emitters = {};
        // Resets (12, 10) to floor first, because the previous row may have left a wall there.
        setBlocks({{12, 10}}, gridtest::kFloor);
        for (IntVector2 wall : r.walls) setBlocks({wall}, gridtest::kWall);
        Fighter& end = foe("End", r.to);
        fx::angledBallEffect(*mage, kAngledColdBall, mage->cell(), r.bend, r.to, 1);
        ASSERT_EQ(particles().emitters.size(), r.trails);
        // The second leg starts when the first leg's trail ends, giving one continuous flight.
        if (r.delayedSecond) { EXPECT_NEAR(particles().emitters[1].delay, particles().emitters[0].lifetime, 1e-5); }
        std::size_t sounds = 0;
        bool endHit = false;
        // The rows expect a single flight sound whether the ball bends, falls back to a straight
        // ball or is blocked.
        for (const PlaySoundBattleEvent* s : queuedOf<PlaySoundBattleEvent>()) sounds += s->soundId == fx::kBallFlightSound;
        for (const ApplyDamageBattleEvent* hit : queuedOf<ApplyDamageBattleEvent>()) endHit |= hit->targetId == end.id;
        EXPECT_EQ(sounds, r.flightSounds);
        // Only the row with a wall on the first leg spares End; in every other row the ball
        // reaches (14, 14).
        EXPECT_EQ(endHit, r.walls.empty());
        end.character->deadOrAbsent = 1;  // out of the next rows' way
    }
}

TEST_F(BallEffectsTest, TheServicesCarryTheSpells) {
    Fighter& target = foe("Target", {14, 10});
    const std::int32_t hp = hitPoints(*target.character);
    // The services were filled by installBallEffects in SetUp. ball takes the caster, the target
    // cell, the spell id and the level.
    spellEffectServices().ball(*mage, target.cell(), kShockBall, 1);
    drain();
    EXPECT_LT(hitPoints(*target.character), hp);

    // The explosion service takes the float pixel centre, unlike battleExplosion. With no caster,
    // only the target on (14, 10) is hit.
    spellEffectServices().explosion(nullptr, kFireball, centreOf({14, 10}), 1);
    EXPECT_EQ(queuedOf<ApplyDamageBattleEvent>().size(), 1u);
    drain();

    fx::uninstallBallEffects();
    // After uninstall each entry tests false, so no ball, angled ball or explosion service is left
    // for later tests.
    EXPECT_FALSE(spellEffectServices().ball);
    EXPECT_FALSE(spellEffectServices().angledBall);
    EXPECT_FALSE(spellEffectServices().explosion);
}

}  // namespace
