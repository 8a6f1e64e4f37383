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
#include "views/GameScreenGlFixture.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace drav {
namespace {

class StormGlTest : public GameScreenGlTest {
protected:
    static void SetUpTestSuite() {
        GameScreenGlTest::SetUpTestSuite();
        getBlockDefinitions();
    }
    void SetUp() override {
        GameScreenGlTest::SetUp();
        if (HasFatalFailure()) return;
        setParty(std::make_unique<PartyData>());
        partyCell = {20, 15};
    }
    void TearDown() override {
        engine.reset();
        delete currentBattle;
        currentBattle = nullptr;
        battleRunning = false;
        characters.clear();
        // The map's off-screen pictures belong to this suite's window.
        uninstallBattleDrawing();
        setParty(nullptr);
        GameScreenGlTest::TearDown();
    }

    Fighter& addFighter(Battle& battle, IntVector2 cell, std::int32_t side) {
        auto c = std::make_unique<Character>();
        Character* ch = side == kSideParty ? &getParty().member(0) : c.get();
        ch->name = side == kSideParty ? "Aldric" : "goblin";
        ch->text2 = "a goblin";
        if (side == kSideParty) ch->flags |= kCharacterIsPartyMember;
        auto f = std::make_unique<Fighter>();
        f->character = ch;
        f->x = cell.x;
        f->y = cell.y;
        f->side = f->originalSide = side;
        f->aiControlled = side == kSideParty ? 0 : 1;
        f->image = std::make_unique<Texture>(32, 32);
        f->image->clearTo(side == kSideParty ? 0xFF2020D0u : 0xFF20C040u);
        characters.push_back(std::move(c));
        return battle.addFighter(std::move(f));
    }

    std::vector<std::unique_ptr<Character>> characters;
};

TEST_F(StormGlTest, TheStormsMotesGlowOverItsSquareOnly) {
    auto* battle = new Battle();
    currentBattle = battle;
    battleRunning = true;
    battle->worldOrigin = partyCell;
    for (IntVector2 c : battle->field.rect) battle->field.setBlock(c, 2);  // grass
    battle->field.updatePassability();
    Fighter& hero = addFighter(*battle, {27, 27}, kSideParty);
    addFighter(*battle, {30, 25}, kSideEnemy);
    addFighter(*battle, {31, 26}, kSideEnemy);
    auto owned = std::make_unique<BattleUIView>(*engine, battle);
    BattleUIView& view = *owned;
    engine->pushView(std::move(owned));
    KeyboardResult enter;
    enter.keyCode = 13;
    view.onKeyDown(enter);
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
