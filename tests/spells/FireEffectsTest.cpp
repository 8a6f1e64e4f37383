// Heatburst and Flame Wave: who burns, in what order, for how much, and that the
// flames are gone when the spell is over.
#include <algorithm>
#include <map>
#include <set>

#include "ElementalTestSupport.h"
#include "core/Crc32.h"
#include "spells/FireEffects.h"

using namespace drav;
using elementaltest::ElementalTest;

namespace {

// Checks the fire effects against the event queue, read through trace() as short words, and
// against the battle map's particles. waveSteps puts a foe on each given cell, casts a Flame Wave
// from the mage at (10, 10) and turns the trace into the step at which each cell is first damaged,
// with one step per 0.05 s wait. The cases show a front three cells wide that moves one cell per
// step for seven steps: 6 and 4 run along x, 2 runs down the y axis, and 7 and 3 run diagonally.
// Heatburst damages every occupied neighbouring cell in a shuffled order.
class FireEffectsTest : public ElementalTest {
protected:
    // Hits per cell of a Flame Wave from (10, 10), with a foe on each cell given
    // and the step (1-7) at which each was first hit.
    std::map<IntVector2, int> waveSteps(std::int32_t direction, const std::vector<IntVector2>& cells) {
        std::map<std::int32_t, IntVector2> cellOf;
        // Fighter ids map back to cells so each damage word can be placed on the grid.
        for (IntVector2 c : cells) cellOf[foe("F", c).id] = c;
        // Drops anything queued before the cast so the trace holds only this wave.
        clearQueue();
        fx::flameWaveEffect(*mage, mage->cell(), direction, 1);
        std::map<IntVector2, int> steps;
        int step = 1;
        for (const std::string& word : trace()) {
            // Each 0.05 s wait closes a step, so damage queued before the first wait belongs to
            // step 1.
            if (word == "wait:0.050") ++step;
            if (word.rfind("damage:", 0) == 0) {
                const IntVector2 c = cellOf.at(std::stoi(word.substr(7)));
                // Only the first hit on a cell counts, so a cell struck again later keeps its
                // earliest step.
                if (!steps.count(c)) steps[c] = step;
            }
        }
        return steps;
    }
};

TEST_F(FireEffectsTest, FlameWaveBurnsItsFrontStepByStep) {
    struct Case {
        std::int32_t direction;
        std::vector<std::pair<IntVector2, int>> hit;  // cell, step
        std::vector<IntVector2> spared;
    };
    // Direction 6 worked through: step k covers x = 10 + k with y 9..11, so (14, 9) burns at step
    // 4 and (17, 10) at step 7. (18, 10) lies past the seventh step, (11, 12) is outside the width
    // and (9, 10) is behind the caster. For 7, step k covers (10 − k, 10 − k) and its two side
    // cells, so (4, 5) burns at step 6 and (10, 8) never does.
    const Case cases[] = {
        {6, {{{11, 9}, 1}, {{11, 11}, 1}, {{17, 10}, 7}, {{14, 9}, 4}}, {{18, 10}, {11, 12}, {9, 10}}},
        {4, {{{9, 10}, 1}, {{3, 11}, 7}}, {{2, 10}, {11, 10}}},
        {2, {{{9, 11}, 1}, {{11, 17}, 7}}, {{10, 18}, {12, 11}}},
        {7, {{{9, 9}, 1}, {{10, 9}, 1}, {{9, 10}, 1}, {{8, 8}, 2}, {{4, 5}, 6}}, {{11, 9}, {9, 11}, {10, 8}}},
        {3, {{{11, 11}, 1}, {{10, 11}, 1}, {{11, 10}, 1}, {{17, 17}, 7}}, {{12, 10}, {18, 18}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        std::vector<IntVector2> cells;
        for (const auto& [cell, step] : c.hit) cells.push_back(cell);
        cells.insert(cells.end(), c.spared.begin(), c.spared.end());
        const auto steps = waveSteps(c.direction, cells);
        for (const auto& [cell, step] : c.hit) {
            ASSERT_TRUE(steps.count(cell)) << cell.x << "," << cell.y;
            EXPECT_EQ(steps.at(cell), step) << cell.x << "," << cell.y;
        }
        for (IntVector2 cell : c.spared) EXPECT_FALSE(steps.count(cell)) << cell.x << "," << cell.y;
        const auto t = trace();
        EXPECT_EQ(std::count(t.begin(), t.end(), "wait:0.050"), 7);
        EXPECT_EQ(t.front(), "sound:DFE2E87B");
        EXPECT_EQ(t.back(), "particles");
        // Removes every fighter except the mage, so the next case's foes are the only ones on the
        // field.
        std::erase_if(battle().fighters, [this](const auto& entry) { return entry.second.get() != mage; });
    }
}

TEST_F(FireEffectsTest, FlameWaveHitsAWideFighterOncePerCoveredCellAndSparesItsCaster) {
    Fighter& wide = foe("Wide", {10, 11});
    wide.width = 2;  // on (10, 11) and (11, 11): two cells of the first front going down
    mage->width = 2;  // its own second cell (11, 10) lies on the front going east
    // Going down, the first front is (9, 11), (10, 11) and (11, 11), so the two-cell fighter is
    // damaged once for each cell it covers. At level 2 each fire hit lies between 100 and 300.
    fx::flameWaveEffect(*mage, mage->cell(), 2, 2);
    std::vector<std::string> firstStep;
    for (const std::string& w : trace()) {
        if (w == "wait:0.050") break;
        firstStep.push_back(w);
    }
    EXPECT_EQ(std::count(firstStep.begin(), firstStep.end(), "damage:" + std::to_string(wide.id)), 2);
    for (const auto* d : damages()) {
        EXPECT_GE(d->damage[DamageKind::Fire], 100.0);
        EXPECT_LE(d->damage[DamageKind::Fire], 300.0);
    }
    clearQueue();
    // Going east, the first front (11, 9..11) contains the mage's second cell, yet no damage event
    // names the caster.
    fx::flameWaveEffect(*mage, mage->cell(), 6, 1);
    for (const auto* d : damages()) EXPECT_NE(d->targetId, mage->id);
}

TEST_F(FireEffectsTest, FlameWaveWithoutADirectionCastsNothing) {
    fx::ParticleSystem& ps = attachParticles();
    foe("Near", {11, 10});
    // Direction 5 and the values outside 1..9 queue no events and spawn no particles.
    for (std::int32_t direction : {5, 0, 10, -1}) {
        fx::flameWaveEffect(*mage, mage->cell(), direction, 1);
        EXPECT_TRUE(battle().state.events.empty()) << direction;
        EXPECT_TRUE(ps.particles.empty()) << direction;
    }
}

TEST_F(FireEffectsTest, FlameWaveFlamesRunSixCellsAndVanish) {
    fx::ParticleSystem& ps = attachParticles();
    fx::flameWaveEffect(*mage, mage->cell(), 9, 1);
    // Direction 9 gives three flames moving at +640 on x and −640 on y, up and to the right. After
    // the queue drains, none are left.
    ASSERT_EQ(ps.particles.size(), 3u);
    for (const fx::Particle& p : ps.particles) {
        EXPECT_NEAR(p.velocity.x, 640.0f, 1e-3);
        EXPECT_NEAR(p.velocity.y, -640.0f, 1e-3);
    }
    drain();
    EXPECT_TRUE(ps.particles.empty());
}

TEST_F(FireEffectsTest, HeatburstBurnsEveryNeighbourInARandomOrder) {
    std::vector<std::int32_t> ids;
    for (IntVector2 c : {IntVector2{9, 9}, IntVector2{11, 9}, IntVector2{9, 11}, IntVector2{10, 11}})
        ids.push_back(foe("F", c).id);
    foe("Away", {12, 10});
    std::set<std::vector<std::int32_t>> orders;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::srand(seed);
        clearQueue();
        fx::heatburstEffect(*mage, 1);
        const auto t = trace();
        // Layout: sound and clear, then for each neighbour a 0.25 s wait, its damage and its death
        // check with cause 0, then the particle wait, giving 2 + 4 × 3 + 1 = 15 words. The foe at
        // (12, 10) is two cells away and never appears.
        ASSERT_EQ(t.size(), 2u + 4u * 3u + 1u) << ::testing::PrintToString(t);
        EXPECT_EQ(t[0], "sound:9045AD00");
        EXPECT_EQ(t[1], "clear");
        std::vector<std::int32_t> order;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(t[2 + 3 * i], "wait:0.250");
            const std::string& hit = t[3 + 3 * i];
            order.push_back(std::stoi(hit.substr(7)));
            EXPECT_EQ(t[4 + 3 * i], "death:" + hit.substr(7) + ":0");
        }
        EXPECT_EQ(t.back(), "particles");
        std::vector<std::int32_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        // This comparison assumes fighter ids grow in creation order. It shows that each neighbour
        // is hit exactly once.
        EXPECT_EQ(sorted, ids);
        orders.insert(order);
        for (const auto* d : damages()) {
            EXPECT_EQ(d->attackerId, mage->id);
            EXPECT_GE(d->damage[DamageKind::Fire], 50.0);
            EXPECT_LE(d->damage[DamageKind::Fire], 170.0);
        }
    }
    // Across eight seeds at least two orders appear, so the order depends on the std::rand seed.
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(FireEffectsTest, HeatburstAloneStillFlaresAndItsFlamesStayNearTheCaster) {
    fx::ParticleSystem& ps = attachParticles();
    mage->width = 2;  // its own second cell is no neighbour
    fx::heatburstEffect(*mage, 3);
    EXPECT_EQ(trace(), (std::vector<std::string>{"sound:9045AD00", "clear", "particles"}));
    // The caster's centre in pixels is cell 10 × 32 + half a cell = 336 on both axes.
    const float cx = 10 * 32 + 16, cy = cx;
    std::size_t most = 0;
    // For one second of 30 frames every flame stays within 80 pixels of that centre, and more than
    // 500 are alive at the peak.
    for (int frame = 0; frame < 30; ++frame) {
        ps.update(1.0f / 30.0f);
        most = std::max(most, ps.particles.size());
        for (const fx::Particle& p : ps.particles) {
            EXPECT_LT(std::abs(p.position.x - cx), 80.0f);
            EXPECT_LT(std::abs(p.position.y - cy), 80.0f);
        }
    }
    EXPECT_GT(most, 500u);
    drain();
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.emitters.empty());
}

}  // namespace
