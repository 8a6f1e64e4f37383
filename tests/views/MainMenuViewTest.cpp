// The main menu on the fake platform: keys, mouse rules, drawing, the embers.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "app/Game.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "ui/UIText.h"
#include "views/ContinueGameView.h"
#include "views/CreditsView.h"
#include "views/GameOptionsView.h"
#include "views/HelpView.h"
#include "views/MainMenuView.h"
#include "views/MessageBox.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"
#include "support/TempDir.h"
#include "world/LevelChange.h"

namespace drav {
namespace {

using test::keyOf;

struct MenuFixture : test::ViewsFixture {
    SpriteIndex sprites{nullptr};
};

TEST(MainMenu, ShowsTheVersionAndStartsOnAnEntryItHas) {
    MenuFixture f;
    MainMenuView menu(f.ui(), 3, f.sprites);
    EXPECT_EQ(menu.findComponentAs<UILabel>("VersionLabel")->getText(), "Version 2.1055");  // four decimals, unlike the credits
    EXPECT_EQ(menu.selected, 3);
    for (std::int32_t odd : {-3, 6, 769}) EXPECT_EQ(MainMenuView(f.ui(), odd, f.sprites).selected, 0) << odd;
}

TEST(MainMenu, KeysMoveTheSelectionRound) {
    MenuFixture f;
    MainMenuView menu(f.ui(), 0, f.sprites);
    menu.onKeyDown(keyOf(SDLK_UP));
    EXPECT_EQ(menu.selected, 5);
    menu.onKeyDown(keyOf(SDLK_DOWN));
    EXPECT_EQ(menu.selected, 0);
    menu.onKeyDown(keyOf(SDLK_KP_2));
    menu.onKeyDown(keyOf(SDLK_KP_2));
    EXPECT_EQ(menu.selected, 2);
    menu.onKeyDown(keyOf(SDLK_KP_8));
    EXPECT_EQ(menu.selected, 1);
    menu.onKeyDown(keyOf(SDLK_j, 'j'));  // no letter commands here
    EXPECT_EQ(menu.selected, 1);
}

TEST(MainMenu, ActivationEndsTheLoopOrOpensAScreen) {
    for (SDL_Keycode key : {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER}) {
        MenuFixture f;
        MainMenuView menu(f.ui(), 5, f.sprites);
        menu.onKeyDown(keyOf(key));
        EXPECT_TRUE(f.ui().state->quitRequested);
        EXPECT_TRUE(f.ui().state->closeAllOnQuit);
        EXPECT_EQ(f.ui().state->exitCode, 5);
    }
    MenuFixture f;
    MainMenuView menu(f.ui(), 3, f.sprites);
    menu.activateSelection();
    EXPECT_FALSE(f.ui().state->quitRequested);
    ASSERT_EQ(f.ui().views.size(), 1u);
    EXPECT_NE(dynamic_cast<CreditsView*>(f.ui().views.back().get()), nullptr);
    menu.selected = 2;
    menu.activateSelection();
    EXPECT_NE(dynamic_cast<GameOptionsView*>(f.ui().views.back().get()), nullptr);
    menu.selected = 4;
    menu.activateSelection();
    auto* help = dynamic_cast<HelpView*>(f.ui().views.back().get());
    ASSERT_NE(help, nullptr);
    help->lateUpdate(0.0f);
    EXPECT_EQ(help->topicShown(), 0);
    EXPECT_FALSE(f.ui().state->quitRequested);
    // Continue opens the saved-game chooser over the menu.
    menu.selected = 1;
    menu.activateSelection();
    EXPECT_FALSE(f.ui().state->quitRequested);
    auto* chooser = dynamic_cast<ContinueGameView*>(f.ui().views.back().get());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->loadCallback);
    // A new game ends the menu's loop with 0; the shell starts party creation.
    menu.selected = 0;
    menu.activateSelection();
    EXPECT_TRUE(f.ui().state->quitRequested);
    EXPECT_TRUE(f.ui().state->closeAllOnQuit);
    EXPECT_EQ(f.ui().state->exitCode, 0);
}

TEST(MainMenu, MouseRules) {
    MenuFixture f;  // 960 x 600: rows start at y 210, the column is x 281..679
    MainMenuView menu(f.ui(), 4, f.sprites);
    // Outside the column: nothing.
    menu.onMousePress(480 + 200, 210 + 5, 0);
    EXPECT_EQ(menu.selected, 4);
    menu.onMousePress(480 - 199, 210 + 2 * 46 + 5, 2);  // any button
    EXPECT_EQ(menu.selected, 2);
    // 30 pixels above the first row still selects it (truncation toward zero) ...
    menu.onMousePress(480, 210 - 30, 0);
    EXPECT_EQ(menu.selected, 0);
    // ... far below the last row gives the last.
    menu.onMousePress(480, 590, 0);
    EXPECT_EQ(menu.selected, 5);
    // A release outside the column, or on another row, activates nothing.
    menu.onMouseRelease(480 + 250, 590, 0);
    menu.onMouseRelease(480, 210 + 46, 0);
    EXPECT_FALSE(f.ui().state->quitRequested);
    // A release on the selected row (not clamped) activates it.
    menu.onMouseRelease(480, 210 + 5 * 46 + 10, 0);
    EXPECT_TRUE(f.ui().state->quitRequested);
    EXPECT_EQ(f.ui().state->exitCode, 5);
}

TEST(MainMenu, DrawsThePictureAndTheSelectedRowHighlighted) {
    MenuFixture f;
    MainMenuView menu(f.ui(), 2, f.sprites);
    auto& canvas = f.platform().recording;
    canvas.ops.clear();
    menu.draw(canvas);
    const Texture* plain = f.platform().textures[kMainMenuPicture].get();
    const Texture* lit = f.platform().textures[kMainMenuLitPicture].get();
    int seen = 0;
    for (const auto& op : canvas.of(test::DrawOp::Sprite)) {
        if (op.texture == plain) {
            EXPECT_EQ(op.rect, Rect(367, 210, 226, 276));
            ++seen;
        } else if (op.texture == lit) {
            EXPECT_EQ(op.source, Rect(0, 92, 226, 46));
            EXPECT_EQ(op.rect, Rect(367, 210 + 92, 226, 46));
            ++seen;
        }
    }
    EXPECT_EQ(seen, 2);
    f.platform().textures.erase(kMainMenuLitPicture);
    try {
        menu.draw(canvas);
        ADD_FAILURE() << "drew without its picture";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Requested resource type is wrong.");
    }
}

TEST(MainMenu, EmbersNineInTenDieAtOnceTheRestFallAndFade) {
    MenuFixture f;
    MainMenuView menu(f.ui(), 0, f.sprites);
    ASSERT_EQ(menu.emberPoints.size(), 4u);
    EXPECT_EQ(menu.particles->emitters.size(), 4u);
    EXPECT_FLOAT_EQ(menu.emberPoints[0].x, 322.0f);  // the 960 x 600 picture fills the window as it is
    EXPECT_FLOAT_EQ(menu.emberPoints[3].y, 142.0f);
    std::srand(7);
    Random random(11);
    int live = 0;
    bool leftward = false, rightward = false;
    for (int i = 0; i < 2000; ++i) {
        const fx::Particle p = MainMenuView::makeEmber(vec2{10.0f, 20.0f}, random, 0.5f, SpriteDef{1, 4, 4, 3, 3});
        if (p.lifetime == 0.0f) continue;
        ++live;
        EXPECT_FLOAT_EQ(p.position.x, 10.0f);
        EXPECT_FLOAT_EQ(p.position.y, 20.0f);
        // Thrown sideways (2 z s, a normal z) with no upward start, then pulled down at 90 s.
        EXPECT_FLOAT_EQ(p.velocity.y, 0.0f);
        EXPECT_LT(std::fabs(p.velocity.x), 2.0f * 0.5f * 6.0f);
        leftward = leftward || p.velocity.x < 0.0f;
        rightward = rightward || p.velocity.x > 0.0f;
        EXPECT_FLOAT_EQ(p.acceleration.x, 0.0f);
        EXPECT_FLOAT_EQ(p.acceleration.y, 45.0f);
        EXPECT_FLOAT_EQ(p.velocityDamp, 0.9f);
        EXPECT_EQ(p.color, 0xFFFF0000u);
        EXPECT_EQ(p.blendMode, fx::kParticleBlendAlpha);
        EXPECT_EQ(p.kind, fx::kParticleSprite);
        EXPECT_FLOAT_EQ(p.lifetime, 4.25f);
        ASSERT_NE(p.alphaFunction, nullptr);
        EXPECT_FLOAT_EQ(p.alphaFunction(0.0f), 1.0f);
        EXPECT_FLOAT_EQ(p.alphaFunction(3.75f), 1.0f);
        EXPECT_FLOAT_EQ(p.alphaFunction(4.0f), 0.5f);
        EXPECT_FLOAT_EQ(p.alphaFunction(4.25f), 0.0f);
        EXPECT_FLOAT_EQ(p.alphaFunction(5.0f), 0.0f);
    }
    EXPECT_TRUE(leftward);
    EXPECT_TRUE(rightward);
    EXPECT_GT(live, 140);
    EXPECT_LT(live, 260);
    // A minute of the menu keeps only the live embers: about 3.6 a second per brazier.
    for (int i = 0; i < 600; ++i) menu.update(0.1f);
    EXPECT_LT(menu.particles->particles.size(), 4u * 4u * 6u);
    EXPECT_GT(menu.particles->particles.size(), 0u);
}

TEST(MainMenu, ASavedGameThatCannotBeLoadedIsReportedAndTheMenuStays) {
    MenuFixture f;
    MainMenuView menu(f.ui(), 1, f.sprites);
    // A slot whose game file is not a save: the answer is no, with the reason.
    test::TempDir saves;
    saves.write("Savegame.g3", "not a saved game");
    setLevelStateFolder(saves.path().string() + "/");
    EXPECT_FALSE(menu.loadSavedGame(3));
    setLevelStateFolder("");
    EXPECT_FALSE(f.ui().state->quitRequested);
    auto* box = dynamic_cast<MessageBox*>(f.ui().views.back().get());
    ASSERT_NE(box, nullptr);
    const std::string text = box->findComponentAs<UILabel>("MessageText")->getText();
    EXPECT_EQ(text.rfind(getStringTable().get(kLoadGameFailedText), 0), 0u) << text;
    EXPECT_NE(text.find("Savegame.g3"), std::string::npos) << text;
}

}  // namespace
}  // namespace drav
