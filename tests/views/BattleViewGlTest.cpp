// The battle screen over a fixed battle, drawn into a real window with the game's
// renderer, fonts and pictures (from the packs the build wrote). The screenshot goes
// to the build folder as battle_view.png.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "BattleScreenGlFixture.h"
#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "render/Gl.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "render/Window.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/SdlPlatform.h"
#include "ui/UIEngine.h"
#include "views/BattleModes.h"
#include "views/BattleView.h"
#include "views/widgets/GameWidgets.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace drav {
namespace {

constexpr std::int32_t kTree = 10;
constexpr Color32 kHeroColour = 0xFFD02020u;
constexpr Color32 kGoblinColour = 0xFF20C040u;

class BattleViewGlTest : public BattleScreenGlTest {
protected:
    // A meadow with a few trees; the party's world cell is the battle's centre. The
    // hero waits for the player's command.
    BattleUIView& openBattle() {
        Battle* battle = &startBattle();
        for (std::int32_t y = 0; y < BattleField::kSize; ++y)
            for (std::int32_t x = 0; x < BattleField::kSize; ++x)
                battle->field.setBlock({x, y}, (x * 7 + y * 3) % 13 == 0 && (x < 24 || x > 33) ? kTree : kGrass);
        battle->field.updatePassability();
        hero = &addFighter(*battle, "Aldric", {27, 27}, kSideParty, kHeroColour);
        goblin = &addFighter(*battle, "goblin", {30, 27}, kSideEnemy, kGoblinColour);
        goblin->facing = 4;
        hero->turn.movesLeft = 3;

        BattleUIView& view = showBattle(*battle);
        // Formation made the hero current; the battle then waits for the player's command.
        EXPECT_EQ(battle->activeFighter, hero);
        pressEnter(view);
        hero->flags |= FighterFlag::AwaitingInput;
        battle->state.waitingForPlayer = true;
        hero->vision->update(*battle);
        return view;
    }
    std::vector<Color32> frame(BattleUIView& view) {
        engine->platform().canvas().clear(0xFF000000u);
        view.draw(engine->platform().canvas());
        return Renderer::instance()->readPixels({}, Rect(0, 0, 960, 544));
    }

    Fighter* hero = nullptr;
    Fighter* goblin = nullptr;
};


TEST_F(BattleViewGlTest, FightersTheActiveMarkerAndThePanelAreDrawnWhereExpected) {
    BattleUIView& view = openBattle();
    Battle* battle = view.battle;
    Fighter& hero = *this->hero;
    Fighter& goblin = *this->goblin;
    engine->platform().canvas().clear(0xFF000000u);
    view.draw(engine->platform().canvas());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(Renderer::instance()->clipActive());
    window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, std::string(DRAV_BINARY_DIR) + "/battle_view.png");

    auto pixel = [&](int x, int y) { return Renderer::instance()->readPixels({}, Rect(x, y, 1, 1)).at(0) | 0xFF000000u; };
    const IntVector2 tl = battle->mapView->camera.topLeft;
    auto cellPixel = [&](IntVector2 cell, int dx, int dy) { return pixel((cell.x - tl.x) * 32 + dx, (cell.y - tl.y) * 32 + dy); };
    // The bodies fill their cells.
    EXPECT_EQ(cellPixel(hero.cell(), 16, 12), kHeroColour);
    EXPECT_EQ(cellPixel(goblin.cell(), 10, 24), kGoblinColour);
    // The active marker's bright corner over the hero.
    EXPECT_EQ(cellPixel(hero.cell(), 2, 0), 0xFFFFF080u);
    // The panel under the map: the hero's full hit-point bar and the name's text.
    const std::int32_t H = battle->mapView->rows * 32;
    EXPECT_EQ(pixel(230, H + 10), 0xFF00D600u);
    int lit = 0;
    for (int x = 4; x < 60; ++x)
        for (int y = H + 4; y < H + 16; ++y) lit += pixel(x, y) != 0xFF000000u;
    EXPECT_GT(lit, 20);
}

TEST_F(BattleViewGlTest, DazedEyesDistortTheMapButStillShowIt) {
    BattleUIView& view = openBattle();
    const std::vector<Color32> plain = frame(view);
    for (const std::uint32_t effect : {crc32("Hallucination"), crc32("Blur Vision")}) {
        hero->character->addEffect(effect, 1, 60);
        const std::vector<Color32> dazed = frame(view);
        hero->character->removeEffect(effect);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        std::size_t changed = 0, dark = 0;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            changed += plain[i] != dazed[i];
            dark += (dazed[i] & 0xFFFFFFu) == 0;
        }
        EXPECT_GT(changed, plain.size() / 10) << std::hex << effect;
        EXPECT_LT(dark, plain.size() / 10) << std::hex << effect;
    }
    if (HasFailure()) window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, std::string(DRAV_BINARY_DIR) + "/battle_dazed.png");
    // Sight comes back with the effect gone.
    EXPECT_EQ(frame(view), plain);
}

}  // namespace
}  // namespace drav
