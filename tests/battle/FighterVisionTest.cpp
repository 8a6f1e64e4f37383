// Battle vision with and without light, and the fighter's queries that depend on it:
// hostility, sight, names in messages, being held by neighbours.
#include <gtest/gtest.h>

#include <algorithm>

#include "GridTestSupport.h"
#include "battle/BattleVision.h"
#include "world/Level.h"

namespace {

using namespace gridtest;
using drav::IntVector2;
namespace id = drav::gridid;

// Grid fixture with one helper: wallOff puts five wall cells in column 10, rows 3 to 7, so a
// viewer at (5, 5) loses its line to cells such as (20, 5) while far cells around the wall's ends,
// such as (40, 30), stay in view.
class VisionTest : public GridTest {
protected:
    // A short wall between (5, 5) and everything east of x = 10 on rows 3 to 7.
    void wallOff() { setBlocks({{10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}}, kWall); }
};

TEST_F(VisionTest, DaylightShowsWhatAViewerHasALineTo) {
    wallOff();
    drav::Fighter& eye = fighter("scout", {5, 5}, drav::kSideParty);
    eye.vision->update(battle());
    // In daylight a cell the viewer has a line to gets light 3 and display level 4, while the cell
    // behind the wall gets light 0 but display level 1, so display level tells an open cell out of
    // sight from one never seen.
    EXPECT_EQ(eye.vision->lightAt(battle(), {40, 30}), 3);
    EXPECT_EQ(eye.vision->displayLevel(battle(), {40, 30}), 4);
    EXPECT_EQ(eye.vision->lightAt(battle(), {20, 5}), 0);  // behind the wall
    EXPECT_EQ(eye.vision->displayLevel(battle(), {20, 5}), 1);

    // Blind, or lost in Reality Ripple, a fighter sees nothing at all.
    for (std::uint32_t effect : {id::kBlindnessEffect, id::kRealityRippleEffect}) {
        // Each effect is removed at the end of its pass, so the second pass checks Reality Ripple
        // on its own rather than both effects together.
        eye.character->addEffect(effect, 1, 60);
        eye.vision->update(battle());
        // With the effect the fighter counts as no viewer at all, so even the cell right beside it
        // gets no light.
        EXPECT_EQ(eye.vision->viewerCount, 0);
        EXPECT_EQ(eye.vision->lightAt(battle(), {6, 5}), 0);
        eye.character->removeEffect(effect);
    }
}

TEST_F(VisionTest, ADaylightBattleLeavesEnclosedCellsDark) {
    // Eight walls ring (30, 30), diagonals included, so no line from (25, 30) reaches it; daylight
    // does not light it, and its display level is 0 rather than the 1 of a cell hidden only by a
    // wall.
    setBlocks({{30, 29}, {29, 30}, {31, 30}, {30, 31}, {29, 29}, {31, 29}, {29, 31}, {31, 31}}, kWall);
    drav::Fighter& eye = fighter("scout", {25, 30}, drav::kSideParty);
    eye.vision->update(battle());
    EXPECT_EQ(eye.vision->storedLight({30, 30}), 0);
    EXPECT_EQ(eye.vision->displayLevel(battle(), {30, 30}), 0);
}

TEST_F(VisionTest, InTheDarkOnlyLitCellsAreSeen) {
    // Lighting 2 is the dark case: only the viewer's own light and placed light sources light
    // cells.
    battle().lighting = 2;
    drav::Fighter& eye = fighter("scout", {5, 5}, drav::kSideParty);
    eye.vision->update(battle());
    EXPECT_GT(eye.vision->lightAt(battle(), {6, 5}), 0);  // the viewer's own light
    EXPECT_EQ(eye.vision->lightAt(battle(), {45, 45}), 0);

    // A flare is a field effect with turns left; the far corner only shows its light 3 after the
    // next vision update.
    auto flare = std::make_unique<drav::FieldEffect>();
    flare->kind = id::kFlareKind;
    flare->turnsLeft = 10;
    field().addFieldEffect(std::move(flare), {45, 45});
    eye.vision->update(battle());
    EXPECT_EQ(eye.vision->lightAt(battle(), {45, 45}), 3);

    // A brazier's light reaches four battle cells per world cell of radius.
    setBlocks({{45, 10}}, kBrazier);
    // Placing a brazier block registers exactly one light source, radius 4 in battle cells: (44,
    // 10) at distance 1 is lit, (39, 10) at distance 6 is not.
    ASSERT_EQ(field().effects.lightSources.size(), 1u);
    EXPECT_EQ(field().effects.lightSources[0].radius, 4);
    eye.vision->update(battle());
    EXPECT_GT(eye.vision->lightAt(battle(), {44, 10}), 0);
    EXPECT_EQ(eye.vision->lightAt(battle(), {39, 10}), 0);
}

TEST_F(VisionTest, LightFallsOffWithDistance) {
    battle().lighting = 2;
    // A vision with no level and no fighters still takes lights added by hand.
    drav::BattleVision vision(nullptr, false, {0, 0});
    vision.update(battle());
    vision.addLight(battle(), {20, 20}, 5);
    // Radius 5 from (20, 20): light 3 out to distance 2, then 2 at distance 3 and 1 at distance 5;
    // (24, 24) lies about 5.66 away, outside the circle.
    EXPECT_EQ(vision.storedLight({20, 20}), 3);
    EXPECT_EQ(vision.storedLight({22, 20}), 3);
    EXPECT_EQ(vision.storedLight({23, 20}), 2);
    EXPECT_EQ(vision.storedLight({25, 20}), 1);
    EXPECT_EQ(vision.storedLight({24, 24}), 0);  // outside the circle
    // Light at the field's edge stays inside it.
    vision.addLight(battle(), {0, 0}, 5);
    // A source at the corner (0, 0) still gives its own cell full light, the circle being cut to
    // the field's cells.
    EXPECT_EQ(vision.storedLight({0, 0}), 3);
}

TEST_F(VisionTest, FlaresShineLessWhileGrowingAndBurningOut) {
    battle().lighting = 2;
    drav::BattleVision vision(nullptr, false, {0, 0});
    auto flare = std::make_unique<drav::FieldEffect>();
    flare->kind = id::kFlareKind;
    flare->turnsLeft = 10;
    drav::FieldEffect& f = field().addFieldEffect(std::move(flare), {30, 30});
    const IntVector2 six{36, 30};  // 6 cells away: lit by radius 7, not by 5
    struct Case {
        std::int32_t turns, growth, light;
    };
    // Each case sets turnsLeft and growth, then updates: growth 2 or a single turn left shrink the
    // lit radius below six cells, while growth 1 or two turns left still reach (36, 30).
    for (const Case c : {Case{10, 0, 1}, Case{10, 2, 0}, Case{10, 1, 1}, Case{2, 0, 1}, Case{1, 0, 0}}) {
        f.turnsLeft = c.turns;
        f.growth = c.growth;
        vision.update(battle());
        EXPECT_EQ(vision.storedLight(six), c.light) << c.turns << " turns, growth " << c.growth;
    }
    f.kind = id::kGreaterFlareKind;  // radius 10
    f.turnsLeft = 10;
    f.growth = 0;
    vision.update(battle());
    // At radius 10, six cells from the centre is near enough for full light 3.
    EXPECT_EQ(vision.storedLight(six), 3);
}

TEST_F(VisionTest, DivineLightLightsABattleThatNeedsIt) {
    // isLit is read live: at lighting 1 the priest's Divine Light lights the battle, but the same
    // effect leaves it unlit once lighting is 2.
    battle().lighting = 1;
    drav::Fighter& priest = fighter("priest", {5, 5}, drav::kSideParty);
    EXPECT_FALSE(battle().isLit());
    priest.character->addEffect(id::kDivineLightEffect, 1, 60);
    EXPECT_TRUE(battle().isLit());
    battle().lighting = 2;
    EXPECT_FALSE(battle().isLit());
}

TEST_F(VisionTest, UnexploredWorldBlocksStayHidden) {
    drav::Level level(20, 20);
    level.data.explored.assign(400, 0);
    // Only world block (3, 3) is marked explored, so of the two lit cells in sight only the one in
    // that block is shown.
    level.data.explored[level.indexOf({3, 3})] = 1;
    drav::BattleVision vision(&level, true, {3, 3});
    drav::Fighter& eye = fighter("scout", {2, 2}, drav::kSideParty);
    // The hand-built vision starts with no viewers; the scout is added by id.
    vision.fighterIds.push_back(eye.id);
    vision.update(battle());
    EXPECT_EQ(vision.displayLevel(battle(), {4, 4}), 4);  // world block (3, 3)
    EXPECT_EQ(vision.displayLevel(battle(), {8, 4}), 0);  // world block (4, 3): lit and in sight, unexplored
    // A fighter no longer in the battle ends the update: the cells stay dark.
    vision.fighterIds.insert(vision.fighterIds.begin(), 999999);
    vision.update(battle());
    // Display level drops from 4 to 1, the same as a cell behind a wall in daylight.
    EXPECT_EQ(vision.displayLevel(battle(), {4, 4}), 1);
}

TEST_F(VisionTest, TheSharedVisionTakesEveryFighterOfItsSides) {
    battle().sharedVision = std::make_unique<drav::BattleVision>(nullptr, false, IntVector2{0, 0});
    // Viewers are taken by side: both party fighters count and the enemy does not, so (25, 5)
    // behind the wall is lit through the fighter at (20, 5).
    battle().sharedVision->addSide(drav::kSideParty);
    wallOff();
    fighter("left", {5, 5}, drav::kSideParty);
    fighter("right", {20, 5}, drav::kSideParty);
    fighter("foe", {30, 5}, drav::kSideEnemy);
    battle().sharedVision->update(battle());
    EXPECT_EQ(battle().sharedVision->viewerCount, 2);
    EXPECT_EQ(battle().sharedVision->lightAt(battle(), {6, 5}), 3);
    EXPECT_EQ(battle().sharedVision->lightAt(battle(), {25, 5}), 3);
}

TEST_F(VisionTest, HostilityBySideAndRage) {
    struct Case {
        std::int32_t from, to;
        bool hostile;
    };
    // From the table: sides 1 and 4 are hostile to side 2 and it to them, 1 and 4 are not hostile
    // to each other, and no side is hostile to itself.
    for (const Case c : {Case{1, 2, true}, Case{2, 1, true}, Case{2, 4, true}, Case{4, 2, true}, Case{1, 4, false},
                         Case{4, 1, false}, Case{2, 2, false}, Case{1, 1, false}}) {
        drav::Fighter& a = fighter("a", {1, 1}, c.from);
        drav::Fighter& b = fighter("b", {2, 1}, c.to);
        EXPECT_EQ(a.isHostileTo(b), c.hostile) << c.from << " -> " << c.to;
        EXPECT_FALSE(a.isHostileTo(a));
    }
    drav::Fighter& berserk = fighter("berserk", {3, 3}, drav::kSideParty);
    drav::Fighter& friendly = fighter("friend", {4, 3}, drav::kSideAlly);
    // Blind Rage makes only its bearer hostile to friends; the friend stays friendly, and the
    // bearer never counts itself, in isHostileTo and hostileFighterIds alike.
    berserk.character->addEffect(id::kBlindRageEffect, 1, 20);
    EXPECT_TRUE(berserk.isHostileTo(friendly));
    EXPECT_FALSE(friendly.isHostileTo(berserk));
    EXPECT_FALSE(berserk.isHostileTo(berserk));
    const auto ids = battle().hostileFighterIds(berserk);
    EXPECT_NE(std::find(ids.begin(), ids.end(), friendly.id), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), berserk.id), ids.end());
}

TEST_F(VisionTest, AnInvisibleAttackerIsSeenWhereItStruckForTwoRounds) {
    battle().round = 4;
    drav::Fighter& hero = fighter("hero", {5, 5}, drav::kSideParty);
    drav::Fighter& shade = fighter("shade", {6, 5}, drav::kSideEnemy);
    shade.character->addEffect(id::kInvisibilityEffect, 1, 60);
    hero.vision->update(battle());
    EXPECT_FALSE(hero.canSee(shade));
    // The shade's cell is stamped with round 4; canSee accepts the stamp in rounds 4 and 5 and
    // drops it in round 6.
    hero.ai.sensedAt[shade.cell()] = 4;
    EXPECT_TRUE(hero.canSee(shade));
    battle().round = 5;
    EXPECT_TRUE(hero.canSee(shade));
    battle().round = 6;
    EXPECT_FALSE(hero.canSee(shade));
    hero.character->addEffect(id::kDetectInvisibleEffect, 1, 60);
    EXPECT_TRUE(hero.canSee(shade));

    // Aural Perception hears even what stands behind a wall.
    wallOff();
    drav::Fighter& hidden = fighter("lurker", {20, 5}, drav::kSideEnemy);
    hero.vision->update(battle());
    EXPECT_FALSE(hero.canSee(hidden));
    hero.character->addEffect(id::kAuralPerceptionEffect, 1, 60);
    EXPECT_TRUE(hero.canSee(hidden));
}

TEST_F(VisionTest, NamesFollowWhatTheActiveFighterSees) {
    wallOff();
    drav::Fighter& hero = fighter("hero", {5, 5}, drav::kSideParty);
    drav::Fighter& orc = fighter("orc", {7, 5}, drav::kSideEnemy);
    drav::Fighter& lurker = fighter("lurker", {20, 5}, drav::kSideEnemy);
    // displayName judges sight from the active fighter, so the names follow the hero's vision.
    battle().activeFighter = &hero;
    hero.vision->update(battle());

    EXPECT_EQ(orc.displayName(0, false, false), "orc");
    EXPECT_EQ(orc.displayName(1, true, false), "The orc");
    EXPECT_EQ(orc.displayName(2, false, false), "a orc");
    EXPECT_EQ(lurker.displayName(0, false, false), text(id::kUnseenNameText));
    EXPECT_EQ(lurker.displayName(1, true, false), text(id::kUnseenNameCapitalText));
    // The third argument gives the real name even for an unseen fighter, as it does under
    // hallucination below.
    EXPECT_EQ(lurker.displayName(1, true, true), "The lurker");
    EXPECT_EQ(hero.displayName(0, false, false), "hero");  // a fighter always knows itself

    // Hallucination on the viewer replaces every name with a fixed text from a table indexed by
    // form, then by capital.
    hero.character->addEffect(id::kHallucinationEffect, 1, 60);
    for (int form = 0; form < 3; ++form)
        for (int capital = 0; capital < 2; ++capital)
            EXPECT_EQ(orc.displayName(form, capital != 0, false), text(id::kHallucinationNameTexts[form][capital]));
    EXPECT_EQ(orc.displayName(0, false, true), "orc");

    // Hidden from the field while it slides into place.
    hero.character->removeEffect(id::kHallucinationEffect);
    // With present at 0 the orc's name is hidden even though it stands in the hero's sight.
    orc.present = 0;
    EXPECT_EQ(orc.displayName(0, false, false), text(id::kUnseenNameText));
}

TEST_F(VisionTest, AnAbleNeighbourHoldsAFighterThatIsNotOutmatched) {
    drav::Fighter& runner = fighter("runner", {10, 10}, drav::kSideParty);
    drav::Fighter& guard = fighter("guard", {11, 11}, drav::kSideEnemy);
    runner.turn.movesLeft = 5;
    runner.checkHeldByNeighbours();
    // One adjacent conscious enemy cuts five moves to one; with one left nothing changes.
    EXPECT_EQ(runner.turn.movesLeft, 1);

    runner.turn.movesLeft = 1;
    runner.checkHeldByNeighbours();
    EXPECT_EQ(runner.turn.movesLeft, 1);

    // A paralysed guard no longer counts as a neighbour, so the five moves stay.
    guard.character->addEffect(id::kParalysisEffect, 1, 60);
    EXPECT_TRUE(runner.neighbouringConsciousEnemies().empty());
    runner.turn.movesLeft = 5;
    runner.checkHeldByNeighbours();
    EXPECT_EQ(runner.turn.movesLeft, 5);
}

TEST_F(VisionTest, SmallQueriesOfTheFighter) {
    drav::Fighter& f = fighter("fencer", {3, 3}, drav::kSideParty);
    const std::int32_t plain = f.initiative();
    f.character->addEffect(id::kHasteEffect, 1, 60);
    // Haste adds exactly 3 to initiative.
    EXPECT_EQ(f.initiative(), plain + 3);

    f.character->hitPointFraction = 0;
    EXPECT_EQ(f.currentHitPoints(), 0);

    struct Turn {
        std::int32_t direction;
        std::uint8_t mirroredAfter;
    };
    // From the table, directions 6, 8, 2 and 3 leave mirrored set and 7, 5 and 1 clear it; the
    // mixed order checks each direction from the state the previous one left.
    for (const Turn t : {Turn{6, 1}, Turn{8, 1}, Turn{2, 1}, Turn{7, 0}, Turn{5, 0}, Turn{3, 1}, Turn{1, 0}}) {
        f.setFacing(t.direction);
        EXPECT_EQ(f.turn.mirrored, t.mirroredAfter) << t.direction;
    }
    EXPECT_EQ(f.pixelCenter(), (drav::vec2{112.0f, 112.0f}));
    f.turn.tints[1] = 0xFF808080u;
    EXPECT_EQ(f.tintColor(), 0xFF808080u);

    drav::Fighter& next = fighter("next", {4, 4});
    // Ids start above 0 and grow with each new fighter, and the AI's owner id defaults to the
    // fighter's own id.
    EXPECT_GT(f.id, 0);
    EXPECT_GT(next.id, f.id);
    EXPECT_EQ(next.ai.ownerId, next.id);
}

}  // namespace
