// The lightning spells and Mass Confusion: bolt geometry, strikes, damage, the chain's
// links and where it stops, and the order of confusion.
#include <algorithm>
#include <cmath>
#include <set>

#include "ElementalTestSupport.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "spells/LightningEffects.h"

using namespace drav;
using elementaltest::ElementalTest;

namespace {

// Fixture over ElementalTest. The geometry tests draw every bolt from (16, 16) along x, so a
// point's distance from y 16 is how far it bends.
class LightningTest : public ElementalTest {
protected:
    // Distance of a point from the straight line through y = 16 (bolts drawn along x).
    static float offLine(vec2 p) { return std::abs(p.y - 16.0f); }
};

TEST_F(LightningTest, BoltPathsBendEverySegmentButTheLast) {
    Random random(9);
    struct Case {
        int length;
        std::size_t points;
        bool bent;
    };
    // The 50 and 59 px bolts keep a fixed point count (17 and 20) and stay within 1 px of the
    // line. The 300 px bolt bends further but never by more than 60 px. A points value of 0 skips
    // the count check.
    for (const Case& c : {Case{50, 17, false}, Case{300, 0, true}, Case{59, 20, false}}) {
        SCOPED_TRACE(c.length);
        const auto path = fx::lightningPathPoints(random, {16, 16}, {16 + c.length, 16});
        if (c.points) { EXPECT_EQ(path.size(), c.points); }
        EXPECT_EQ(path.front().x, 16.0f);
        float most = 0.0f;
        for (vec2 p : path) most = std::max(most, offLine(p));
        EXPECT_EQ(most > 1.0f, c.bent);
        EXPECT_LE(most, 60.0f);
        // The last segment runs straight into the end.
        EXPECT_LE(std::hypot(path.back().x - (16.0f + c.length), path.back().y - 16.0f), 3.5f);
    }
    // A quick bolt covers 12000 px/s, so 50 / 12000 ≈ 0.0041667 s. A slow bolt is ten times slower
    // at 1200 px/s, so 50 / 1200 ≈ 0.041667 s. For the 192 px bolts below that gives 0.016 s and
    // 0.16 s.
    EXPECT_NEAR(fx::lightningBoltTime({0, 0}, {50, 0}, false), 0.0041667f, 1e-6);
    EXPECT_NEAR(fx::lightningBoltTime({0, 0}, {50, 0}, true), 0.041667f, 1e-5);
}

TEST_F(LightningTest, ABoltRevealsItsPointsInOrderAndFades) {
    fx::ParticleSystem& ps = attachParticles();
    // The returned time is the 0.1 s delay plus 300 px of slow flight: 0.1 + 300 / 1200 = 0.25 s.
    const float t = fx::lightningPath(ps, {16, 16}, 0.1f, {316, 16}, true);
    EXPECT_NEAR(t, 0.25f, 1e-5);
    ASSERT_EQ(ps.emitters.size(), 1u);
    const std::int32_t count = ps.emitters[0].fixedEmitCount;
    ps.update(0.05f);
    EXPECT_TRUE(ps.particles.empty());  // still waiting for its delay
    std::size_t emitted = 0;
    for (int frame = 0; frame < 8; ++frame) {
        ps.update(0.05f);
        // Once the emitter has been removed its full count is taken as emitted. Allowing one short
        // covers rounding of the last reveal.
        emitted = std::max(emitted, std::size_t(ps.emitters.empty() ? count : ps.emitters[0].emittedCount));
    }
    EXPECT_GE(emitted + 1, std::size_t(count));
    // Four more steps bring the total to 0.65 s, by which time every point has faded and the
    // emitter is gone.
    for (int frame = 0; frame < 4; ++frame) ps.update(0.05f);
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.emitters.empty());
    // Fade is 1 for any negative age and 0.5 at 0.035 s.
    EXPECT_FLOAT_EQ(fx::lightningPathFade(-1.0f), 1.0f);
    EXPECT_FLOAT_EQ(fx::lightningPathFade(0.035f), 0.5f);
}

TEST_F(LightningTest, AZeroLengthBoltShowsOnePointAndTakesNoTime) {
    fx::ParticleSystem& ps = attachParticles();
    EXPECT_EQ(fx::lightningPath(ps, {48, 48}, 0.0f, {48, 48}, false), 0.0f);
    EXPECT_EQ(fx::lightningStrike(ps, {48, 48}, 0.0f, {48, 48}), 0.0f);
    // A bolt of zero time and length must still give a finite emit rate, and it must show at least
    // one point within 1 px of its single position.
    for (const fx::Emitter& e : ps.emitters) EXPECT_TRUE(std::isfinite(e.emitRate));
    ps.update(0.02f);
    EXPECT_GE(ps.particles.size(), 1u);
    for (const fx::Particle& p : ps.particles) {
        EXPECT_NEAR(p.position.x, 48.0f, 1.0f);
        EXPECT_NEAR(p.position.y, 48.0f, 1.0f);
    }
}

TEST_F(LightningTest, LightningAndItsBoltStrikeForTheirRanges) {
    Fighter& target = foe("Target", {16, 10});
    struct Case {
        const char* spell;
        double low, high;
        float wait;
    };
    // Level 2: Lightning 150-348, Lightning Bolt 100-178; 192 px quick or slow.
    for (const Case& c : {Case{"Lightning", 150, 348, 0.016f}, Case{"Lightning Bolt", 100, 178, 0.16f}}) {
        SCOPED_TRACE(c.spell);
        for (unsigned seed = 1; seed <= 20; ++seed) {
            std::srand(seed);
            clearQueue();
            spellEffectServices().lightning(*mage, crc32(c.spell), target.cell(), 2);
            char wait[32];
            std::snprintf(wait, sizeof wait, "wait:%.3f", double(c.wait));
            const std::string id = std::to_string(target.id);
            ASSERT_EQ(trace(), (std::vector<std::string>{"clear", "sound:03B82433", wait, "sound:31712F9C", "timer",
                                                         "damage:" + id, "timerWait", "death:" + id + ":0", "particles"}));
            const auto* d = damages().front();
            EXPECT_GE(d->damage[DamageKind::Shock], c.low);
            EXPECT_LE(d->damage[DamageKind::Shock], c.high);
            EXPECT_TRUE(d->showMessage);
        }
    }
    // After being struck, the target remembers the mage's cell as a place where an enemy stands.
    EXPECT_TRUE(target.ai.rememberedEnemyCells.count(mage->cell()));
}

TEST_F(LightningTest, ABlockedStrikeHitsTheObstacleAndNobody) {
    fx::ParticleSystem& ps = attachParticles();
    setBlocks({{13, 10}}, gridtest::kWall);
    foe("Behind", {16, 10});
    // The foe beside the wall at (13, 11) shows that the strike stops at the wall cell itself:
    // neither it nor the foe behind is damaged. The cast and strike sounds still play once each.
    foe("OnTheWall", {13, 11});
    fx::lightningEffect(mage, mage->cell(), {16, 10}, 3);
    const auto t = trace();
    EXPECT_TRUE(damages().empty());
    EXPECT_EQ(std::count(t.begin(), t.end(), "sound:03B82433"), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "sound:31712F9C"), 1);
    drain();
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.emitters.empty());
}

TEST_F(LightningTest, TheChainRunsThroughAtMostFiveLinksNeverTheCaster) {
    // Seven foes around the target; the caster itself stands within reach.
    Fighter& first = foe("First", {14, 10});
    // The set holds every foe's cell and not the mage's, so a link found there would fail the
    // check below.
    std::set<IntVector2> foes{first.cell()};
    for (IntVector2 c : {IntVector2{12, 8}, IntVector2{15, 9}, IntVector2{16, 12}, IntVector2{13, 13}, IntVector2{18, 10},
                         IntVector2{19, 15}, IntVector2{11, 11}})
        foes.insert(foe("F", c).cell());
    // Over ten seeds the chain always has exactly five distinct links, starts at the target and
    // visits only foes, although eight foes are in reach.
    for (unsigned seed = 1; seed <= 10; ++seed) {
        std::srand(seed);
        const auto links = fx::chainLightningLinks(battle(), mage, first.cell());
        ASSERT_EQ(links.size(), 5u);
        EXPECT_EQ(links.front(), first.cell());
        std::set<IntVector2> unique(links.begin(), links.end());
        EXPECT_EQ(unique.size(), 5u);
        for (IntVector2 l : links) EXPECT_TRUE(foes.count(l));
    }
    // An empty target cell still starts the chain; nobody far away is a link.
    foe("Far", {30, 30});
    // An empty target cell makes a one-link chain, and a foe at (30, 30) is too far away to join
    // it.
    const auto links = fx::chainLightningLinks(battle(), mage, {40, 40});
    EXPECT_EQ(links, (std::vector<IntVector2>{{40, 40}}));
}

TEST_F(LightningTest, TheChainStopsAtABlockedHop) {
    Fighter& target = foe("Target", {14, 10});
    Fighter& open = foe("Open", {16, 12});
    // A foe walled in on every side: no hop reaches it.
    Fighter& walled = foe("Walled", {18, 8});
    // Eight walls close every neighbour of (18, 8), so no hop can reach the walled foe.
    setBlocks({{17, 7}, {18, 7}, {19, 7}, {17, 8}, {19, 8}, {17, 9}, {18, 9}, {19, 9}}, gridtest::kWall);
    bool sawBothOrders[2] = {false, false};
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::srand(seed);
        const auto links = fx::chainLightningLinks(battle(), mage, target.cell());
        ASSERT_EQ(links.size(), 3u);
        const bool walledSecond = links[1] == walled.cell();
        sawBothOrders[walledSecond ? 0 : 1] = true;
        // The same seed is used again so that the effect draws the same link order that was just
        // inspected.
        std::srand(seed);
        clearQueue();
        fx::chainLightningEffect(mage, mage->cell(), target.cell(), 1);
        std::set<std::int32_t> hit;
        for (const auto* d : damages()) hit.insert(d->targetId);
        EXPECT_TRUE(hit.count(target.id));
        EXPECT_FALSE(hit.count(walled.id));
        // After the blocked hop nothing more is struck.
        EXPECT_EQ(hit.count(open.id) == 1, !walledSecond);
        const auto t = trace();
        EXPECT_EQ(t.front(), "clear");
        EXPECT_EQ(t[t.size() - 2], "timerWait");
        EXPECT_EQ(t.back(), "particles");
    }
    EXPECT_TRUE(sawBothOrders[0] && sawBothOrders[1]);
}

TEST_F(LightningTest, ChainLightningDamagesEachLinkAndLeavesNoLightBehind) {
    fx::ParticleSystem& ps = attachParticles();
    Fighter& target = foe("Target", {14, 10});
    Fighter& next = foe("Next", {15, 13});
    const std::int32_t before = hitPoints(*target.character), nextBefore = hitPoints(*next.character);
    // A null caster is allowed; its damage events carry an attacker id of 0. At level 1 each link
    // takes 75 to 174 shock.
    fx::chainLightningEffect(nullptr, mage->cell(), target.cell(), 1);
    for (const auto* d : damages()) {
        EXPECT_EQ(d->attackerId, 0);
        EXPECT_GE(d->damage[DamageKind::Shock], 75.0);
        EXPECT_LE(d->damage[DamageKind::Shock], 174.0);
    }
    const auto t = trace();
    // The second link's death event is queued exactly once, with the suffix 8.
    EXPECT_EQ(std::count(t.begin(), t.end(), "death:" + std::to_string(next.id) + ":8"), 1);
    drain();
    EXPECT_LT(hitPoints(*target.character), before);
    EXPECT_LT(hitPoints(*next.character), nextBefore);
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.emitters.empty());
}

TEST_F(LightningTest, MassConfusionVisitsVisibleFoesNearestFirst) {
    // Aural Perception and the vision updates let the mage see all three foes. The friend standing
    // nearby is never visited.
    mage->character->addEffect(crc32("Aural Perception"), 1, -1);  // sees everybody
    Fighter& far = foe("Far", {20, 10});
    Fighter& near = foe("Near", {12, 10});
    Fighter& middle = foe("Middle", {15, 12});
    member(1, "Friend", {9, 10});
    for (const auto& [id, f] : battle().fighters) f->vision->update(battle());
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        battle().quickCombat = quick;
        clearQueue();
        std::srand(1);
        fx::massConfusionEffect(battle(), *mage, 1);
        std::vector<std::int32_t> order;
        for (const std::string& w : trace())
            if (w.rfind("centreOn:", 0) == 0) order.push_back(std::stoi(w.substr(9)));
        // Each foe is kept 23 times in 25: the order of those kept is by distance.
        std::vector<std::int32_t> expected;
        // Nearest first means Near at (12, 10), then Middle at (15, 12), then Far at (20, 10),
        // counting only the foes the spell actually visited.
        for (const Fighter* f : {&near, &middle, &far})
            if (std::find(order.begin(), order.end(), f->id) != order.end()) expected.push_back(f->id);
        EXPECT_EQ(order, expected);
        EXPECT_FALSE(order.empty());
        const auto t = trace();
        // Normal combat ends with a particle wait and quick combat omits it. The gap per visited
        // foe is 0.25 s, or 0.05 s in quick combat.
        EXPECT_EQ(t.back() == "particles", !quick);
        const char* gap = quick ? "wait:0.050" : "wait:0.250";
        EXPECT_EQ(std::count(t.begin(), t.end(), gap), std::ptrdiff_t(order.size()));
    }
}

TEST_F(LightningTest, MassConfusionWithNobodyInSightQueuesOnlyTheParticleWait) {
    // Without Aural Perception or any foes the spell finds nobody. Normal combat still queues the
    // final particle wait; quick combat queues nothing.
    fx::massConfusionEffect(battle(), *mage, 1);
    EXPECT_EQ(trace(), (std::vector<std::string>{"particles"}));
    clearQueue();
    battle().quickCombat = true;
    fx::massConfusionEffect(battle(), *mage, 1);
    EXPECT_TRUE(trace().empty());
}

}  // namespace

namespace {

TEST_F(LightningTest, MassConfusionRingsRiseOnEachFoeItReaches) {
    fx::ParticleSystem& ps = attachParticles();
    mage->character->addEffect(crc32("Aural Perception"), 1, -1);
    Fighter& target = foe("Target", {13, 10});
    // A resist bonus of -1000 makes the confusion land on the target, so its rings appear.
    target.character->resistBonus.fill(-1000);
    for (const auto& [id, f] : battle().fighters) f->vision->update(battle());
    std::srand(2);
    spellEffectServices().massConfusion(*mage, 2);
    ASSERT_FALSE(battle().state.events.empty());
    // The rings are made while events run, so the queue is stepped up to 100 times until emitters
    // appear. All three must sit within 8.5 px of the target centre (432, 336).
    for (int i = 0; i < 100 && ps.emitters.empty(); ++i) battle().state.runEvents(0.01f);
    ASSERT_EQ(ps.emitters.size(), 3u);
    for (const fx::Emitter& e : ps.emitters) {
        EXPECT_NEAR(e.position.x, 13 * 32 + 16, 8.5f);
        EXPECT_NEAR(e.position.y, 10 * 32 + 16, 8.5f);
    }
    drain();
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_TRUE(ps.emitters.empty());
}

}  // namespace
