// The exploration screen over a small level, drawn into a real window with the
// game's renderer, fonts and pictures (from the packs the build wrote). The
// screenshot goes to the build folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include <nlohmann/json.hpp>

#include "GameScreenGlFixture.h"
#include "core/Datapack.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "render/Gl.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "render/Window.h"
#include "rpg/CharacterClass.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/SdlPlatform.h"
#include "ui/UIEngine.h"
#include "views/widgets/UIGameView.h"
#include "views/widgets/UIPartyWidgets.h"
#include "ui/UIText.h"
#include "views/GameMainView.h"
#include "views/widgets/GameWidgets.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav {
namespace {

class GameMainViewGlTest : public GameScreenGlTest {
protected:
    void TearDown() override {
        engine.reset();
        GameScreenGlTest::TearDown();
        deleteWorld();
    }

};


TEST_F(GameMainViewGlTest, TheScreenOverASmallLevelDrawsAFrame) {
    // A party of four, one of them dead, in the middle of a 40 x 30 level of which it
    // has explored a square and sees a smaller one.
    setParty(std::make_unique<PartyData>());
    PartyData& party = getParty();
    const char* names[4] = {"Aldric", "Brenna", "Corwin", "Dara"};
    const char* faces[4] = {"Portraits/HumanM1", "Portraits/DwarfF1", "Portraits/ElfM1", "Portraits/HumanF2"};
    for (int i = 0; i < kPartySlotCount; ++i) {
        Character& c = party.member(i);
        c.name = i < 4 ? names[i] : kEmptySlotName;
        c.deadOrAbsent = i >= 4 || i == 2;
        if (i < 4) c.setSprites(sprites->sprite(faces[i]), sprites->sprite(faces[i]), sprites->sprite(faces[i]));
        c.hitPointFraction = std::uint16_t(65535 / (i + 1));
    }
    party.members->activeMember = 0;
    party.time = 3600 * 13 + 61;

    deleteWorld();
    getWorld().level = std::make_unique<Level>(40, 30);
    Level& level = *getWorld().level;
    partyCell = {20, 15};
    // Open ground with a few trees and a pond, the party wading at its edge.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) level.setBlock({x, y}, (x * 7 + y * 3) % 11 == 0 ? 10 : 2);
    for (int y = 14; y <= 17; ++y)
        for (int x = 20; x <= 23; ++x) level.setBlock({x, y}, 14);
    for (int y = 10; y <= 20; ++y)
        for (int x = 14; x <= 26; ++x) {
            const std::size_t i = level.indexOf({x, y});
            level.data.explored[i] = 1;
            level.data.visible[i] = std::abs(x - 20) <= 3 && std::abs(y - 15) <= 3;
        }

    auto owned = std::make_unique<GameMainView>(*engine);
    GameMainView& view = *owned;
    engine->pushView(std::move(owned));
    view.mapView->centerOnParty();
    view.mapView->onMouseMove(100, 100);
    showMessage("The wind carries the smell of peat across the moor.");
    for (int frame = 0; frame < 2; ++frame) {
        view.update(1.0f / 60.0f);
        view.lateUpdate(1.0f / 60.0f);
        engine->platform().canvas().clear(0xFF000000u);
        view.draw(engine->platform().canvas());
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(Renderer::instance()->clipActive());
    window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, std::string(DRAV_BINARY_DIR) + "/main_view.png");

    // The fog layer: clear over what the party sees, half over the rest it explored,
    // whole over the unknown.
    auto& fog = *view.mapView->state.fogTexture;
    const Rect r = view.mapView->visibleTileRect();
    auto fogAlpha = [&](int cx, int cy) {
        const int px = (cx - r.x) * 32 + 16, py = (cy - r.y) * 32 + 16;
        return Renderer::instance()->readPixels(RenderTarget::of(fog), Rect(px, py, 1, 1)).at(0) >> 24;
    };
    EXPECT_EQ(fogAlpha(20, 15), 0u);
    EXPECT_NEAR(double(fogAlpha(15, 11)), 128.0, 2.0);
    EXPECT_EQ(fogAlpha(r.x, r.y), 255u);

    // The party panels' frames: the active member's in the selection colour.
    const Color32 border = view.theme().componentBorderColor | 0xFF000000u;
    const Color32 selection = view.theme().selectionBarColor | 0xFF000000u;
    auto pixel = [&](int x, int y) { return Renderer::instance()->readPixels({}, Rect(x, y, 1, 1)).at(0) | 0xFF000000u; };
    const IntVector2 panels = view.partyPanelContainer->position();
    EXPECT_EQ(pixel(panels.x + 40, panels.y), selection);
    EXPECT_EQ(pixel(panels.x + 96 + 40, panels.y), border);
    // The map's frame.
    EXPECT_EQ(pixel(view.mapView->x - 1, view.mapView->y + 100), border);
    // The clock shows the party's time.
    EXPECT_EQ(view.timeLabel->getText(), "13:01:01");
    // The first turn handed the message to the message line.
    EXPECT_EQ(view.messageLabel->getText(), "The wind carries the smell of peat across the moor. ");
}

}  // namespace
}  // namespace drav
