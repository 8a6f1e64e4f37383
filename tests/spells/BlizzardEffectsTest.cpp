// Blizzard: the ice block's schedule, the choice of shard targets, the events it
// queues and what it leaves behind.
#include <algorithm>
#include <cmath>
#include <set>

#include "ElementalTestSupport.h"
#include "core/Crc32.h"
#include "spells/BlizzardEffects.h"

using namespace drav;
using elementaltest::ElementalTest;

namespace {

// Checks the Blizzard spell through the ElementalTest fixture, which this class leaves unchanged.
// blizzardProjectile turns a start point and a list of targets into an arrival schedule sorted by
// time, and adds emitters when it is given a particle system. chooseBlizzardTargets picks the
// impact cell and the shard cells around it. blizzardEffect queues the whole cast, which is read
// back through trace() and damages(). Where randomness or an option is involved, a test loops over
// seeds or modes, so each expectation must hold in every run.
class BlizzardTest : public ElementalTest {};

TEST_F(BlizzardTest, ArrivalsAreSortedByTimeAndTiesKeepTargetOrder) {
    // Block 350 px (0.5 s); shards 250 px (0.5 s) and twice 100 px (0.2 s).
    const IntVector2 from{16, 16}, impact{366, 16};
    const std::vector<IntVector2> targets{impact, {366, 266}, {466, 16}, {266, 16}};
    // The schedule must not depend on whether a particle system is passed.
    for (bool withParticles : {false, true}) {
        SCOPED_TRACE(withParticles);
        fx::ParticleSystem* ps = withParticles ? &attachParticles() : nullptr;
        const auto schedule = fx::blizzardProjectile(ps, from, targets);
        ASSERT_EQ(schedule.size(), 4u);
        const std::pair<int, float> expected[] = {{0, 0.5f}, {2, 0.7f}, {3, 0.7f}, {1, 1.0f}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(schedule[i].target, expected[i].first) << i;
            EXPECT_NEAR(schedule[i].time, expected[i].second, 1e-5) << i;
        }
    }
    // The block (from the file, or its stand-in), the burst and three shards.
    fx::ParticleSystem& ps = particles();
    // Only the run with particles added emitters, so all five counted here come from it.
    ASSERT_EQ(ps.emitters.size(), 5u);
    const fx::Emitter& block = ps.emitters[0];
    EXPECT_NEAR(block.velocity.x, 700.0f, 1e-3);
    EXPECT_NEAR(block.lifetime, 0.5f, 1e-5);
    // Each emitter after the block waits out the block's 0.5 s flight before it starts.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_NEAR(ps.emitters[i].delay, 0.5f, 1e-5) << i;
    // Index 2 is the shard for target 1, at (366, 266) straight below the impact, so all 500 px/s
    // of its speed is along +y.
    EXPECT_NEAR(ps.emitters[2].velocity.y, 500.0f, 1e-3);  // the first shard flies down
}

// A flight of zero length gives a time of exactly 0 rather than a division by zero. The second
// target, 64 px away, arrives at 64/500 = 0.128 s.
TEST_F(BlizzardTest, ABlockThrownAtItsOwnCellBurstsAtOnceWithoutNaN) {
    fx::ParticleSystem& ps = attachParticles();
    const auto schedule = fx::blizzardProjectile(&ps, {336, 336}, {{336, 336}, {400, 336}});
    ASSERT_EQ(schedule.size(), 2u);
    EXPECT_EQ(schedule[0].time, 0.0f);
    EXPECT_NEAR(schedule[1].time, 64.0f / 500.0f, 1e-5);
    // Forty steps of 0.05 s cover 2 s, enough for every particle and emitter to expire, and each
    // position is checked for being finite along the way.
    for (int i = 0; i < 40; ++i) {
        ps.update(0.05f);
        for (const fx::Particle& p : ps.particles) ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
    }
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.emitters.empty());

    // Cast at the caster's own cell, the whole spell plays out.
    Fighter& near = foe("Near", {11, 10});
    // Trace entry 4 is the block's flight wait, which is zero here, yet the fighter next to the
    // caster is still hit.
    fx::blizzardEffect(mage, mage->cell(), mage->cell(), 1);
    const auto t = trace();
    ASSERT_GE(t.size(), 5u);
    EXPECT_EQ(t[4], "wait:0.000");
    bool nearHit = false;
    for (const auto* d : damages()) nearHit |= d->targetId == near.id;
    EXPECT_TRUE(nearHit);
    drain();
    EXPECT_TRUE(ps.particles.empty());
}

// For each set of foes, all twelve std::srand seeds must give a shard count within low..high, no
// repeated cell and no shard on the centre fighter. Where shards are expected, the first-scanned
// foe must come first.
TEST_F(BlizzardTest, ShardTargetsAreTheFightersAroundTheImpact) {
    struct Case {
        const char* what;
        std::vector<IntVector2> cells;  // foes, the first found in the scan first
        std::size_t low, high;          // shard targets
    };
    // Impact at (20, 10); (24, 10) is at distance 4, (23, 13) beyond it.
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"five", {{18, 8}, {20, 9}, {24, 10}, {19, 12}, {21, 12}}, 5, 5},
        {"eight", {{18, 8}, {20, 8}, {19, 9}, {21, 9}, {17, 10}, {22, 10}, {19, 11}, {20, 12}}, 5, 7},
        {"out of reach", {{23, 13}, {15, 10}, {20, 15}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Fighter*> foes;
        for (IntVector2 cell : c.cells) foes.push_back(&foe("F", cell));
        Fighter& onImpact = foe("Centre", {20, 10});
        for (unsigned seed = 1; seed <= 12; ++seed) {
            std::srand(seed);
            const fx::BlizzardTargets t = fx::chooseBlizzardTargets(battle(), mage->cell(), {20, 10});
            EXPECT_EQ(t.impact, (IntVector2{20, 10}));
            EXPECT_GE(t.shardCells.size(), c.low);
            EXPECT_LE(t.shardCells.size(), c.high);
            std::set<IntVector2> unique(t.shardCells.begin(), t.shardCells.end());
            EXPECT_EQ(unique.size(), t.shardCells.size());
            EXPECT_EQ(unique.count(onImpact.cell()), 0u);  // hit by the block, never by a shard
            if (!t.shardCells.empty() && c.cells.size() > 0 && c.low > 0) { EXPECT_EQ(t.shardCells.front(), c.cells.front()); }
        }
        // Erasing this case's fighters keeps them out of the next case.
        for (Fighter* f : foes) battle().fighters.erase(f->id);
        battle().fighters.erase(onImpact.id);
    }
}

// The wall at (16, 10) cuts the line toward (22, 10), so the impact falls at x 15 or 16 on row 10
// and the shard search is centred there. Beside at (15, 11) is found; Far, at the original target,
// is not.
TEST_F(BlizzardTest, ABlockedLineMovesTheImpactAndTheSearch) {
    setBlocks({{16, 10}}, gridtest::kWall);
    Fighter& beside = foe("Beside", {15, 11});
    foe("Far", {22, 10});
    const fx::BlizzardTargets t = fx::chooseBlizzardTargets(battle(), mage->cell(), {22, 10});
    EXPECT_EQ(t.impact.y, 10);
    EXPECT_GE(t.impact.x, 15);
    EXPECT_LE(t.impact.x, 16);
    ASSERT_EQ(t.shardCells.size(), 1u);
    EXPECT_EQ(t.shardCells.front(), beside.cell());
}

// Runs once in normal and once in quick combat; the checks differ only in whether a 0.5 s wait
// comes just before the final particles event.
TEST_F(BlizzardTest, EventsPlayFlightBurstAndEveryHitInOrder) {
    const IntVector2 impact{16, 10};
    Fighter& centre = foe("Centre", impact);
    Fighter& side = foe("Side", {16, 12});
    constexpr std::int32_t kLevel = 3;
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        battle().quickCombat = quick;
        clearQueue();
        fx::blizzardEffect(mage, mage->cell(), impact, kLevel);
        const auto t = trace();
        // 192 px / 700 px/s = 0.2743 s, which prints with three decimals as 0.274.
        const std::vector<std::string> head{"face",       "clear",  "centre",        "sound:AAA54332",
                                            "wait:0.274", "centre", "sound:F366E3BF"};
        // The block arrives first: 192 px at 700 px/s, and the fighter on the impact
        // cell is its target.
        ASSERT_GE(t.size(), 17u) << ::testing::PrintToString(t);
        for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(t[i], head[i]) << i;
        char clop[16];
        // Formats the Clop sound id the way the trace prints sounds, as eight uppercase hex
        // digits.
        std::snprintf(clop, sizeof clop, "sound:%08X", crc32("Clop"));
        EXPECT_EQ(t[7], clop);
        EXPECT_EQ(t[8], "damage:" + std::to_string(centre.id));
        EXPECT_EQ(t[9], "inform:" + std::to_string(centre.id));
        EXPECT_EQ(t[10], "death:" + std::to_string(centre.id) + ":0");
        EXPECT_EQ(t[11], "wait:0.128");  // the shard's 64 px at 500 px/s
        EXPECT_EQ(t[12], clop);
        EXPECT_EQ(t[13], "damage:" + std::to_string(side.id));
        EXPECT_EQ(t.back(), "particles");
        EXPECT_EQ(t[t.size() - 2] == "wait:0.500", !quick);
        // Each hit, from the block or a shard, is credited to the mage and is cold only: 450 to
        // 1047 at level 3.
        for (const auto* d : damages()) {
            EXPECT_EQ(d->attackerId, mage->id);
            EXPECT_GE(d->damage[DamageKind::Cold], 450.0);
            EXPECT_LE(d->damage[DamageKind::Cold], 1047.0);
            EXPECT_EQ(d->damage[DamageKind::Fire], 0.0);
        }
    }
}

// With a null caster no facing event is queued, and with no fighters placed no damage is queued
// either, yet one Clop sound still plays.
TEST_F(BlizzardTest, AShardCellEmptyAtTheCastGetsItsSoundButNoDamage) {
    fx::blizzardEffect(nullptr, mage->cell(), {16, 10}, 1);
    EXPECT_TRUE(damages().empty());
    const auto t = trace();
    EXPECT_EQ(std::count(t.begin(), t.end(), "face"), 0);  // no caster to turn
    char clop[16];
    std::snprintf(clop, sizeof clop, "sound:%08X", crc32("Clop"));
    EXPECT_EQ(std::count(t.begin(), t.end(), clop), 1);
}

// The full path through castBattleSpell with a chosen target cell. Both the fighter on that cell
// and the one at (17, 12) lose hit points, and draining the queue leaves no particles or emitters.
TEST_F(BlizzardTest, TheCastDamagesAndLeavesNothingBehind) {
    fx::ParticleSystem& ps = attachParticles();
    Fighter& target = foe("Target", {16, 10});
    Fighter& other = foe("Other", {17, 12});
    const std::int32_t before = hitPoints(*target.character), otherBefore = hitPoints(*other.character);
    battle().setTargetCells({target.cell()});
    castBattleSpell(mage, crc32("Blizzard"), nullptr, 1);
    EXPECT_FALSE(ps.emitters.empty());
    drain();
    EXPECT_LT(hitPoints(*target.character), before);
    EXPECT_LT(hitPoints(*other.character), otherBefore);
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.emitters.empty());
}

}  // namespace
