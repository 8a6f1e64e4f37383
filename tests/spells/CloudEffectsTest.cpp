// Poison Cloud (creation, lengthening, drift, once-a-turn poison), Inferno (its disc,
// its pacing, its refusal beyond the field) and Bloodbath / Mass Wound (victims
// nearest first, kinds and ranges of harm, the blood burst).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "SpellEffectTestSupport.h"
#include "battle/BattleField.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleTurnIds.h"
#include "battle/Damage.h"
#include "core/Crc32.h"
#include "spells/CloudEffects.h"

using namespace drav;

namespace {

// Exercises the poison cloud, Inferno, and Bloodbath / Mass Wound effect functions on the
// SpellEffectTest battle. Queued events are compared as short words from queued(), then run either
// with drain() or with frame loops of particles().update and runEvents. Cloud drift is scheduled
// through the field's timedCallbacks hook. catchTimedCallbacks replaces that hook so each callback
// is stored with its initiative, and a test can then call it by hand as often as it needs. Random
// outcomes, such as cloud length, drift, choking and victims, are checked against ranges over many
// runs.
constexpr std::uint32_t kCloud = gridid::kPoisonCloudKind;

class CloudEffectsTest : public effecttest::SpellEffectTest {
protected:
    // Catches what the field hands the turn order, instead of the scheduler.
    void catchTimedCallbacks() {
        // The lambda writes into this fixture, so the capture must be installed before the effect
        // that registers the drift, and it is valid only while the fixture lives.
        field().timedCallbacks = [this](std::int32_t initiative, std::function<bool()> callback) {
            initiatives.push_back(initiative);
            callbacks.push_back(std::move(callback));
        };
    }
    // Parallel to callbacks: entry i holds the initiative that the i-th callback was registered
    // with.
    std::vector<std::int32_t> initiatives;
    std::vector<std::function<bool()>> callbacks;
};

// Twenty clouds on fresh cells of row 30 must each last 20 to 38 turns. A second cloud on an
// occupied cell returns the existing effect and raises its turns from 1 to at least 20, without
// adding puffs or a second drift. A cell off the field gives null.
TEST_F(CloudEffectsTest, CloudLastsByDurationAndASecondOneOnlyLengthensIt) {
    catchTimedCallbacks();
    for (int i = 0; i < 20; ++i) {
        FieldEffect* cloud = fx::poisonCloudEffect(battle(), {2 + i, 30}, 2);
        ASSERT_NE(cloud, nullptr);
        EXPECT_EQ(cloud->kind, kCloud);
        EXPECT_GE(cloud->turnsLeft, 20);
        EXPECT_LE(cloud->turnsLeft, 38);
        EXPECT_NE(cloud->emitterId, 1) << "the effect file's first emitter is recorded";
    }
    const std::size_t emitters = particles().emitters.size();
    const std::size_t registered = callbacks.size();
    FieldEffect* first = field().fieldEffectOfKind({2, 30}, kCloud);
    first->turnsLeft = 1;
    EXPECT_EQ(fx::poisonCloudEffect(battle(), {2, 30}, 2), first);
    EXPECT_GE(first->turnsLeft, 20);
    EXPECT_EQ(particles().emitters.size(), emitters) << "no new puffs";
    EXPECT_EQ(callbacks.size(), registered) << "no second drift";
    EXPECT_EQ(fx::poisonCloudEffect(battle(), {-1, 5}, 2), nullptr);
    // Through the battle's field-effect creation, as the spell lays it.
    EXPECT_NE(battle().createFieldEffect({40, 40}, kCloud, 1, 1.0f), nullptr);
}

TEST_F(CloudEffectsTest, CloudDriftsRarelyToAFreeUncloudedNeighbourAndItsPuffsFollow) {
    catchTimedCallbacks();
    FieldEffect* cloud = fx::poisonCloudEffect(battle(), {30, 30}, 5);
    ASSERT_NE(cloud, nullptr);
    ASSERT_FALSE(callbacks.empty());
    // The drift callback is registered at initiative 15.
    EXPECT_EQ(initiatives.back(), 15);
    const auto drift = callbacks.back();
    const std::int32_t emitterId = cloud->emitterId;
    int moves = 0;
    IntVector2 at = cloud->cell;
    // Over 3300 calls, a move chance of about 1 in 33 gives roughly 100 moves. Each move goes to
    // one of the eight neighbours, and the emitter follows to the new cell's centre, cell * 32 +
    // 16 (so cell 31 gives 1008).
    for (int i = 0; i < 3300; ++i) {
        ASSERT_TRUE(drift());
        if (cloud->cell == at) continue;
        ++moves;
        EXPECT_LE(std::abs(cloud->cell.x - at.x), 1);
        EXPECT_LE(std::abs(cloud->cell.y - at.y), 1);
        at = cloud->cell;
        const fx::Emitter* e = particles().emitters.find(emitterId);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->position.x, float(at.x * 32 + 16));
        EXPECT_EQ(e->position.y, float(at.y * 32 + 16));
    }
    EXPECT_GT(moves, 50);   // about one run in 33
    EXPECT_LT(moves, 160);

    // Hemmed in by walls and other clouds it stays.
    const IntVector2 c = cloud->cell;
    // Walls on four neighbours and clouds on the other four leave no free, unclouded cell, so 500
    // more drift calls must leave the cloud where it is.
    setBlocks({{c.x - 1, c.y - 1}, {c.x, c.y - 1}, {c.x + 1, c.y - 1}, {c.x - 1, c.y}}, gridtest::kWall);
    for (IntVector2 n : {IntVector2{c.x + 1, c.y}, {c.x - 1, c.y + 1}, {c.x, c.y + 1}, {c.x + 1, c.y + 1}})
        ASSERT_NE(fx::poisonCloudEffect(battle(), n, 5), nullptr);
    for (int i = 0; i < 500; ++i) ASSERT_TRUE(drift());
    EXPECT_EQ(cloud->cell, c);

    // Gone from the field: the drift ends and the puffs stop.
    field().removeFieldEffect(cloud->id);
    // Once the effect is removed, the callback returns false, which ends the drift, and the
    // emitter is gone after one particle update.
    EXPECT_FALSE(drift());
    particles().update(0.02f);
    EXPECT_EQ(particles().emitters.find(emitterId), nullptr);
}

TEST_F(CloudEffectsTest, CloudPoisonsOncePerTurnAndSparesTheImmune) {
    catchTimedCallbacks();
    ASSERT_NE(fx::poisonCloudEffect(battle(), foe->cell(), 3), nullptr);
    Character& c = *foe->character;

    // Immune (special power 15): nothing at all.
    c.addSpecialPower(gridid::kPowerSwimming);
    // The immune fighter gets no events and is not even marked as handled for the turn.
    foe->resolveCellEffectAtTurnStart();
    EXPECT_TRUE(battle().state.events.empty());
    EXPECT_FALSE(c.hasProperty(turnid::kTurnVariable));
    c.specialPowers = 0;

    // Each of 30 turns starts clean, with the turn flag false and the poison removed. The first
    // resolve either poisons at strength 3, when the first event is custom, or only reports
    // resistance. A second resolve in the same turn adds nothing. More than four events means a
    // choke, whose fourth-from-last event centres the view, and over 30 turns a choke must occur
    // at least once but not every time.
    int choked = 0, tries = 0;
    for (; tries < 30; ++tries) {
        c.setVariableBool(turnid::kTurnVariable, false);  // a new turn
        c.removeEffect(gridid::kPoisonEffect);
        battle().state.events.clear();
        foe->resolveCellEffectAtTurnStart();
        EXPECT_TRUE(c.hasProperty(turnid::kTurnVariable));
        const auto first = queued();
        foe->resolveCellEffectAtTurnStart();  // the same turn: the cloud has done its work
        EXPECT_EQ(queued().size(), first.size());
        // Poisoned unless it resisted (then only the message), choking at times:
        // the view turns to it, a message, its wait, and the turn is lost.
        const bool poisoned = first.front() == "custom";
        if (first.size() > 4) {
            ++choked;
            EXPECT_EQ(first[first.size() - 4], "centre");
        }
        drain();
        EXPECT_EQ(c.effectStrength(gridid::kPoisonEffect), poisoned ? 3 : 0);
    }
    EXPECT_GT(choked, 0);
    EXPECT_LT(choked, tries);
}

// Cells with dx² + dy² ≤ 10 around the centre number 7 + 2·7 + 2·5 + 2·3 = 37. The 5 × 5 square
// comes first, from (8, 8) to cells[24] = (12, 12), followed by the twelve rim cells at distance
// 3.
TEST_F(CloudEffectsTest, InfernoCellsAreTheDiscOfRadiusThree) {
    const auto cells = fx::infernoCells({10, 10});
    ASSERT_EQ(cells.size(), 37u);
    EXPECT_EQ(cells.front(), IntVector2(8, 8));
    EXPECT_EQ(cells[24], IntVector2(12, 12));
    std::vector<IntVector2> sorted = cells;
    std::sort(sorted.begin(), sorted.end(), [](IntVector2 a, IntVector2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "no cell twice";
    for (IntVector2 c : cells) {
        const int d2 = (c.x - 10) * (c.x - 10) + (c.y - 10) * (c.y - 10);
        EXPECT_LE(d2, 10) << c.x << "," << c.y;
    }
}

// The foe at (21, 20) stands inside the disc. One custom event per cell and 18 waits of 0.03 s
// pace the burning, the foe is damaged and checked for death once, and the queue ends by waiting
// for particles. Frames of 0.02 s then run until the queue is idle, capped at 10000. Particles
// peak near 1800 and are all gone at the end, leaving a fire effect on each of the 37 cells.
TEST_F(CloudEffectsTest, InfernoBurnsTheDiscStepByStepAndHurtsWhoStandsThere) {
    foe->x = 21;
    foe->y = 20;
    fx::infernoEffect({20, 20}, 2, battle(), *mage);
    const auto events = queued();
    EXPECT_EQ(events.front(), "sound " + [] {
        char b[16];
        std::snprintf(b, sizeof b, "%08X", unsigned(crc32("ApocWave")));
        return std::string(b);
    }());
    EXPECT_EQ(events[1], "centre");
    EXPECT_EQ(count(events, "custom"), 37);
    EXPECT_EQ(count(events, "wait 0.03"), 18);
    EXPECT_EQ(count(events, "damage " + std::to_string(foe->id)), 1);
    EXPECT_EQ(count(events, "death " + std::to_string(foe->id)), 1);
    EXPECT_EQ(events.back(), "particles");
    EXPECT_EQ(particles().emitters.size(), 1u) << "the flames start at once";
    std::size_t most = 0;
    int frames = 0;
    while (!battle().state.idle() && frames++ < 10000) {
        particles().update(0.02f);
        most = std::max(most, particles().particles.size());
        battle().state.runEvents(0.02f);
    }
    EXPECT_NEAR(double(most), 1800.0, 100.0);
    EXPECT_TRUE(particles().particles.empty()) << "the queue waited for the flames";
    EXPECT_TRUE(particles().emitters.empty());
    int fires = 0;
    for (IntVector2 c : fx::infernoCells({20, 20})) fires += field().fieldEffectOfKind(c, gridid::kFireKind) != nullptr;
    EXPECT_EQ(fires, 37);
    EXPECT_GT(lost(foe), 0);
    EXPECT_EQ(lost(mage), 0);
}

// At (0, 0) only 13 of the 37 cells lie on the field, yet all 18 waits remain, so the pace does
// not shrink with the clipped disc.
TEST_F(CloudEffectsTest, InfernoAtTheFieldsCornerBurnsOnlyInsideAndKeepsItsPace) {
    fx::infernoEffect({0, 0}, 1, battle(), *mage);
    EXPECT_EQ(count(queued(), "wait 0.03"), 18);
    drain();
    int fires = 0;
    for (const auto& e : field().effects.list) fires += e->kind == gridid::kFireKind;
    EXPECT_EQ(fires, 13);  // 9 of the square and 4 of the rim lie inside
}

// Each spell is cast at level 2, so the per-hit bounds double: Bloodbath does 60 to 200 bleeding
// with a blood burst, Mass Wound 20 to 80 magic without one. Victims come in non-decreasing
// squared distance from the caster, the friendly fighter is never hit, and each victim gets one
// sound and one 0.08 s wait.
TEST_F(CloudEffectsTest, BloodbathAndMassWoundStrikeNearestFirst) {
    struct Row {
        const char* spell;
        DamageKind kind;
        double low, high;  // per level
        bool burst;
    };
    for (const Row& r : {Row{"Bloodbath", DamageKind::Bleeding, 30, 100, true},
                         Row{"Mass Wound", DamageKind::Magic, 10, 40, false}}) {
        SCOPED_TRACE(r.spell);
        std::vector<Fighter*> foes = {foe};
        // Eight extra foes at (30 − 2i, 12 + i) for i = 0..7 spread out the distances.
        for (int i = 0; i < 8; ++i) foes.push_back(&fighter("Far" + std::to_string(i), {30 - 2 * i, 12 + i}));
        Fighter& friendly = member(1, "Friend", {11, 10});
        for (Fighter* f : foes) prepare(*f);
        battle().state.events.clear();
        fx::bloodbathEffect(battle(), *mage, crc32(r.spell), 2);
        std::vector<int> order;
        int previous = -1;
        for (const auto& e : battle().state.events) {
            auto* d = dynamic_cast<ApplyDamageBattleEvent*>(e.get());
            if (!d) continue;
            ASSERT_NE(d->targetId, friendly.id);
            const Fighter* t = battle().findFighter(d->targetId);
            const int d2 = (t->x - mage->x) * (t->x - mage->x) + (t->y - mage->y) * (t->y - mage->y);
            EXPECT_GE(d2, previous);
            previous = d2;
            EXPECT_GE(d->damage[r.kind], r.low * 2);
            EXPECT_LE(d->damage[r.kind], r.high * 2);
            order.push_back(d->targetId);
        }
        EXPECT_GE(order.size(), 4u);  // each kept with 8 in 10
        const auto events = queued();
        EXPECT_EQ(countPrefix(events, "sound"), int(order.size()));
        EXPECT_EQ(count(events, "wait 0.08"), int(order.size()));
        EXPECT_EQ(events.back(), "particles");
        bool sawBurst = false;
        while (!battle().state.idle()) {
            particles().update(0.02f);
            sawBurst = sawBurst || !particles().particles.empty();
            battle().state.runEvents(0.02f);
        }
        EXPECT_EQ(sawBurst, r.burst);
        EXPECT_TRUE(particles().particles.empty());
        // The eight added fighters are erased by id; for the fixture's own foe, -1 is passed
        // instead.
        for (Fighter* f : foes) battle().fighters.erase(f == foe ? -1 : f->id);
    }
}

// When the only foe cannot bleed, ten Bloodbath casts queue nothing at all, while Mass Wound must
// still wound it in at least one of ten casts.
TEST_F(CloudEffectsTest, BloodbathSparesTheBloodlessAndQueuesNothingWithoutVictims) {
    foe->character->addSpecialPower(gridid::kPowerDoesNotBleed);
    for (int i = 0; i < 10; ++i) fx::bloodbathEffect(battle(), *mage, crc32("Bloodbath"), 1);
    EXPECT_TRUE(battle().state.events.empty());
    int wounded = 0;
    for (int i = 0; i < 10; ++i) {
        battle().state.events.clear();
        fx::bloodbathEffect(battle(), *mage, crc32("Mass Wound"), 1);
        wounded += !battle().state.events.empty();
    }
    EXPECT_GT(wounded, 0) << "Mass Wound does not ask for blood";
}

// Casting Inferno through castBattleSpell at target (20, 20) reaches infernoEffect: 37 custom
// events are queued and, after draining, the foe has lost hit points.
TEST_F(CloudEffectsTest, SpellsInBattleReachTheirEffects) {
    foe->x = 21;
    foe->y = 20;
    battle().setTargetCells({{20, 20}});
    castBattleSpell(mage, crc32("Inferno"), nullptr, 1);
    EXPECT_EQ(count(queued(), "custom"), 37);
    drain();
    EXPECT_GT(lost(foe), 0);
}

}  // namespace
