// A ball in flight and its explosion on the battle screen, drawn into a real window
// with the game's renderer and pictures: the lights show where the ball is at a
// fixed time and around the point it exploded at. The frames go to the build
// folder as ball_flight.png and ball_explosion.png.
#include <gtest/gtest.h>

#include <memory>

#include "BattleScreenGlFixture.h"
#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "fx/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "spells/BallEffects.h"
#include "views/BattleView.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace drav {
namespace {

class BallEffectsGlTest : public BattleScreenGlTest {
protected:
    void SetUp() override {
        BattleScreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        installBattleDrawing(*sprites);
    }
    // An open meadow with the mage and a goblin five cells east of it.
    BattleUIView& openBattle() { return showMageAndGoblin(mage, goblin); }

    Fighter* mage = nullptr;
    Fighter* goblin = nullptr;
};

TEST_F(BallEffectsGlTest, TheBallShowsOnItsWayAndTheExplosionAroundItsPoint) {
    BattleUIView& view = openBattle();
    Battle& battle = *view.battle;
    ASSERT_TRUE(battle.mapView->camera.particles) << "the battle screen gives its map a particle system";
    fx::ParticleSystem& particles = *battle.mapView->camera.particles;
    const std::vector<Color32> calm = frame(view);
    const IntVector2 tl = battle.mapView->camera.topLeft;
    auto screenX = [&](float mapX) { return int(mapX) - tl.x * 32; };
    auto screenY = [&](float mapY) { return int(mapY) - tl.y * 32; };

    // 0.2 s into the flight of 160 px the ball is 90 px east of the mage's centre.
    fx::ballEffect(*mage, crc32("Fireball"), mage->cell(), goblin->cell(), 1);
    for (int i = 0; i < 10; ++i) particles.update(0.02f);
    const std::vector<Color32> flight = frame(view, "ball_flight.png");
    const float headX = 25 * 32 + 16 + 90.0f, rowY = 27 * 32 + 16;
    const int sx = screenX(headX), sy = screenY(rowY);
    EXPECT_GT(brighter(calm, flight, screenX(25 * 32 + 16), sy - 10, sx + 8, sy + 10), 40);
    EXPECT_EQ(brighter(calm, flight, sx + 40, sy - 10, sx + 200, sy + 10), 0) << "nothing ahead of the ball";
    EXPECT_EQ(brighter(calm, flight, sx - 100, sy - 120, sx + 100, sy - 60), 0) << "nothing far off its line";

    // Let the flight end and the queued burst go off; 0.3 s later it fills the cells
    // around the goblin.
    particles.emitters = {};
    particles.particles.clear();
    for (int i = 0; i < 400 && particles.emitters.empty(); ++i) battle.state.runEvents(0.02f);
    ASSERT_EQ(particles.emitters.size(), 1u) << "the explosion's burst";
    for (int i = 0; i < 15; ++i) particles.update(0.02f);
    const std::vector<Color32> blast = frame(view, "ball_explosion.png");
    const int gx = screenX(30 * 32 + 16), gy = screenY(27 * 32 + 16);
    EXPECT_GT(brighter(calm, blast, gx - 48, gy - 48, gx + 48, gy + 48), 400);
    EXPECT_EQ(brighter(calm, blast, gx - 300, gy - 48, gx - 150, gy + 48), 0) << "nothing back at the mage";
}

}  // namespace
}  // namespace drav
