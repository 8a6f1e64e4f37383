// A vision kept through a battle reuses what an update finds unchanged (the light,
// the answers of the sight tests): after every kind of change it must show exactly
// what a vision made afresh shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GridTestSupport.h"
#include "battle/BattleVision.h"

namespace {

using namespace gridtest;
using drav::IntVector2;
namespace id = drav::gridid;

class VisionReuseTest : public GridTest {
protected:
    // Every cell's display level and stored light as the vision gives them; asking
    // fills its sight cache, as drawing a frame does.
    static std::string picture(drav::BattleVision& vision, const drav::Battle& battle) {
        std::string out;
        for (std::int32_t y = 0; y < 54; ++y)
            for (std::int32_t x = 0; x < 54; ++x)
                out += char('0' + vision.displayLevel(battle, {x, y}) * 4 + vision.storedLight({x, y}));
        return out;
    }
    // A vision made now with the same eyes as the kept one.
    static drav::BattleVision freshLike(const drav::BattleVision& kept) {
        drav::BattleVision fresh(kept.level, kept.exploredOnly, kept.worldOrigin);
        fresh.fighterIds = kept.fighterIds;
        for (std::int32_t s = 0; s < kept.sideCount; ++s) fresh.addSide(kept.sides[std::size_t(s)]);
        return fresh;
    }
};

TEST_F(VisionReuseTest, AKeptVisionShowsWhatAFreshOneShowsAfterEveryChange) {
    drav::Fighter& eye = fighter("scout", {5, 5}, drav::kSideParty);
    drav::Fighter& friendly = fighter("friend", {8, 20}, drav::kSideParty);
    drav::Fighter& foe = fighter("foe", {40, 30}, drav::kSideEnemy);
    drav::BattleVision shared(nullptr, false, {0, 0});
    shared.addSide(drav::kSideParty);
    drav::FieldEffect* flare = nullptr;

    struct Step {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"nothing changed", [] {}},
        {"the scout steps east", [&] { eye.x = 6; }},
        // The same eyes, a new wall between them and the east: old answers are stale.
        {"a wall is raised", [&] { setBlocks({{10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}}, kWall); }},
        {"the wall is gone again", [&] { setBlocks({{10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}}, kFloor); }},
        {"an enemy moves (no eye of these visions)", [&] { foe.x = 38; }},
        {"night falls", [&] { battle().lighting = 2; }},
        {"the friend steps, carrying the party's light", [&] { friendly.y = 22; }},
        {"a fire burns", [&] {
             auto fire = std::make_unique<drav::FieldEffect>();
             fire->kind = id::kFireKind;
             fire->turnsLeft = 5;
             field().addFieldEffect(std::move(fire), {30, 30});
         }},
        {"a flare grows", [&] {
             auto f = std::make_unique<drav::FieldEffect>();
             f->kind = id::kFlareKind;
             f->turnsLeft = 10;
             f->growth = 3;
             flare = &field().addFieldEffect(std::move(f), {20, 40});
         }},
        {"the flare shines whole", [&] { flare->growth = 0; }},
        {"the foe lights a torch", [&] { foe.character->addEffect(id::kLightEffect, 1, 60); }},
        {"a brazier is built", [&] { setBlocks({{45, 10}}, kBrazier); }},
        {"the scout is blinded", [&] { eye.character->addEffect(id::kBlindnessEffect, 1, 60); }},
        {"the scout sees again", [&] { eye.character->removeEffect(id::kBlindnessEffect); }},
        {"daylight comes back", [&] { battle().lighting = 0; }},
        {"the scout walks back", [&] { eye.x = 5; }},
    };
    for (const Step& step : steps) {
        step.change();
        for (drav::BattleVision* kept : {eye.vision.get(), &shared}) {
            kept->update(battle());
            drav::BattleVision fresh = freshLike(*kept);
            fresh.update(battle());
            EXPECT_EQ(kept->viewerCount, fresh.viewerCount) << step.what;
            EXPECT_EQ(picture(*kept, battle()), picture(fresh, battle())) << step.what;
        }
    }
}

TEST_F(VisionReuseTest, AWallRaisedBetweenUpdatesCountsWhetherTheCellWasAskedBeforeOrNot) {
    drav::Fighter& eye = fighter("scout", {5, 5}, drav::kSideParty);
    drav::BattleVision& asked = *eye.vision;
    drav::BattleVision notAsked = freshLike(asked);
    asked.update(battle());
    notAsked.update(battle());
    EXPECT_EQ(asked.displayLevel(battle(), {20, 5}), 4);  // seen in daylight, and remembered
    // A wall goes up between the scout and that cell before either vision's next
    // update (a spell during another fighter's turn).
    setBlocks({{10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7}}, kWall);
    EXPECT_EQ(asked.displayLevel(battle(), {20, 5}), 1);
    EXPECT_EQ(picture(asked, battle()), picture(notAsked, battle()));
}

TEST_F(VisionReuseTest, LightAddedBetweenUpdatesAndClearingLeaveNothingBehind) {
    battle().lighting = 2;
    drav::Fighter& eye = fighter("scout", {5, 5}, drav::kSideParty);
    drav::BattleVision& vision = *eye.vision;
    vision.update(battle());
    const std::string before = picture(vision, battle());
    vision.addLight(battle(), {40, 40}, 6);
    EXPECT_EQ(vision.storedLight({40, 40}), 3);
    vision.update(battle());  // nothing changed: the update still drops that light
    EXPECT_EQ(vision.storedLight({40, 40}), 0);
    EXPECT_EQ(picture(vision, battle()), before);

    vision.clear();
    EXPECT_EQ(vision.storedLight({5, 5}), 0);
    vision.update(battle());
    EXPECT_EQ(picture(vision, battle()), before);
}

}  // namespace
