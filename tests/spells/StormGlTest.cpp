// A Fire Storm on the battle screen, drawn into a real window with the game's
// renderer and pictures (from the packs the build wrote): a fifth of a second in, its
// glowing motes fill the struck square and nothing of it shows elsewhere. The
// screenshot goes to the build folder as fire_storm.png.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "fx/SpellParticles.h"
#include "render/Gl.h"
#include "rpg/Party.h"
#include "spells/BattleSpells.h"
#include "spells/LightEffects.h"
#include "spells/StormEffects.h"
#include "views/BattleView.h"
#include "views/BattleScreenGlFixture.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace drav {
namespace {

using StormGlTest = BattleScreenGlTest;

TEST_F(StormGlTest, TheStormsMotesGlowOverItsSquareOnly) {
    Battle* battle = &startBattle();
    layGrass(*battle);
    Fighter& hero = addFighter(*battle, "Aldric", {27, 27}, kSideParty, 0xFF2020D0u);
    addFighter(*battle, "goblin", {30, 25}, kSideEnemy, 0xFF20C040u);
    addFighter(*battle, "goblin", {31, 26}, kSideEnemy, 0xFF20C040u);
    BattleUIView& view = showBattle(*battle);
    pressEnter(view);
    battle->activeFighter = &hero;
    hero.vision->update(*battle);
    battle->mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*sprites));
    battle->mapView->centerOn({27, 27});

    fx::effectRandom().seed(5);
    fx::stormEffect(&hero, crc32("Fire Storm"), {31, 26}, 1);

    UICanvas& canvas = engine->platform().canvas();
    // Flame-lit pixels: much more red than blue.
    auto flameCount = [&](IntVector2 fromCell, IntVector2 toCell) {
        const IntVector2 tl = battle->mapView->camera.topLeft;
        const Rect r((fromCell.x - tl.x) * 32, (fromCell.y - tl.y) * 32, (toCell.x - fromCell.x + 1) * 32,
                     (toCell.y - fromCell.y + 1) * 32);
        int n = 0;
        for (Color32 c : Renderer::instance()->readPixels({}, r)) {
            const int red = int(c >> 16 & 0xFF), blue = int(c & 0xFF);
            n += red > 200 && blue < 120;
        }
        return n;
    };
    // The inside of the square (28..33, 23..28) and a square as large away from it,
    // before the motes come and a fifth of a second after.
    const IntVector2 in0{29, 24}, in1{32, 27}, out0{18, 18}, out1{23, 23};
    canvas.clear(0xFF000000u);
    view.draw(canvas);
    const int insideBefore = flameCount(in0, in1), outsideBefore = flameCount(out0, out1);

    // The view, the sound and the message go by; then the custom event sends the motes.
    for (int i = 0; i < 4; ++i) battle->state.runEvents(0.0f);
    fx::ParticleSystem& particles = *battle->mapView->camera.particles;
    ASSERT_EQ(particles.emitters.size(), 1u);
    for (int i = 0; i < 12; ++i) particles.update(1.0f / 60.0f);
    canvas.clear(0xFF000000u);
    view.draw(canvas);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, std::string(DRAV_BINARY_DIR) + "/fire_storm.png");
    EXPECT_GT(flameCount(in0, in1), insideBefore + 400);
    EXPECT_EQ(flameCount(out0, out1), outsideBefore);
}

}  // namespace
}  // namespace drav
