// A Lightning Bolt drawn on the battle screen at fixed times: the bolt lights the
// cells between the caster and its target while it grows, the flash lights the
// target when it lands, and the rest of the map stays as it was. The screenshots go
// to the build folder as lightning_bolt.png and lightning_flash.png.
#include <gtest/gtest.h>

#include <memory>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "fx/ParticleSystem.h"
#include "render/Gl.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "spells/LightningEffects.h"
#include "views/BattleView.h"
#include "views/BattleScreenGlFixture.h"
#include "world/BlockDefinitions.h"

namespace drav {
namespace {

class LightningEffectsGlTest : public BattleScreenGlTest {
protected:
    // An open meadow with the mage at (27, 27) and a goblin six cells east; the map
    // is given a particle system before the screen opens.
    BattleUIView& openBattle() {
        Battle* battle = &startBattle();
        layGrass(*battle);
        mage = &addFighter(*battle, "Mage", {27, 27}, kSideParty, 0xFF802020u);
        goblin = &addFighter(*battle, "Goblin", {33, 27}, kSideEnemy, 0xFF208040u);
        battle->mapView = std::make_unique<BattleMapView>();
        battle->mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*sprites));
        BattleUIView& view = showBattle(*battle);
        if (!battle->mapView->camera.particles)
            battle->mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*sprites));
        battle->mapView->camera.particles->context().random.seed(4);
        // Past the formation, the mage waits for the player; the view shows both.
        pressEnter(view);
        mage->flags |= FighterFlag::AwaitingInput;
        battle->state.waitingForPlayer = true;
        mage->vision->update(*battle);
        battle->centerViewOn({30, 27});
        return view;
    }
    std::vector<Color32> frame(BattleUIView& view) {
        engine->platform().canvas().clear(0xFF000000u);
        view.draw(engine->platform().canvas());
        return Renderer::instance()->readPixels({}, Rect(0, 0, 960, 544));
    }
    static int brightness(Color32 c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); }

    // Pixels that got clearly brighter inside and outside a rectangle of the screen.
    struct Lit {
        int inside = 0;
        int outside = 0;
    };
    static Lit brighter(const std::vector<Color32>& before, const std::vector<Color32>& after, Rect area) {
        Lit lit;
        for (int y = 0; y < 544; ++y)
            for (int x = 0; x < 960; ++x) {
                const std::size_t i = std::size_t(y) * 960 + std::size_t(x);
                if (brightness(after[i]) <= brightness(before[i]) + 60) continue;
                (area.contains({x, y}) ? lit.inside : lit.outside)++;
            }
        return lit;
    }

    Fighter* mage = nullptr;
    Fighter* goblin = nullptr;
};

TEST_F(LightningEffectsGlTest, TheBoltGrowsTowardsItsTargetAndFlashesThere) {
    BattleUIView& view = openBattle();
    Battle& battle = *view.battle;
    fx::ParticleSystem& ps = *battle.mapView->camera.particles;
    const std::vector<Color32> before = frame(view);
    const IntVector2 tl = battle.mapView->camera.topLeft;
    const auto screen = [&](IntVector2 cell) { return IntVector2{(cell.x - tl.x) * 32, (cell.y - tl.y) * 32}; };
    const IntVector2 from = screen(mage->cell()), to = screen(goblin->cell());

    // A slow bolt over 192 px takes 0.16 s; at 0.1 s it has grown past the middle.
    fx::lightningBoltEffect(mage, mage->cell(), goblin->cell(), 1);
    for (int i = 0; i < 10; ++i) ps.update(0.01f);
    const std::vector<Color32> bolt = frame(view);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, std::string(DRAV_BINARY_DIR) + "/lightning_bolt.png");
    // Between the two fighters, within the bends' reach of their row.
    const Lit boltLit = brighter(before, bolt, Rect(from.x, from.y - 64, to.x - from.x + 48, 160));
    EXPECT_GT(boltLit.inside, 40);
    EXPECT_EQ(boltLit.outside, 0);
    // Not yet at the goblin.
    const Lit atGoblin = brighter(before, bolt, Rect(to.x, to.y, 32, 32));
    EXPECT_EQ(atGoblin.inside, 0);

    // At 0.2 s the flash burns over the goblin while the later two bolts still grow.
    for (int i = 0; i < 10; ++i) ps.update(0.01f);
    const std::vector<Color32> flash = frame(view);
    window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, std::string(DRAV_BINARY_DIR) + "/lightning_flash.png");
    EXPECT_GT(brighter(before, flash, Rect(to.x - 8, to.y - 8, 48, 48)).inside, 20);
    EXPECT_EQ(brighter(before, flash, Rect(from.x, from.y - 64, to.x - from.x + 48, 160)).outside, 0);

    // Played out, nothing is left to draw.
    for (int i = 0; i < 100; ++i) ps.update(0.01f);
    EXPECT_TRUE(ps.particles.empty());
    EXPECT_EQ(frame(view), before);
}

}  // namespace
}  // namespace drav
