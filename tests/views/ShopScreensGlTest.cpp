// The shop screens drawn into a real window with the game's renderer, fonts and
// pictures (from the packs the build wrote): the trading page, the hiring screen and
// the artificer's second page. The screenshots go to the build folder.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>
#include <string>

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
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/SdlPlatform.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "views/ArtificerView.h"
#include "views/InventoryView.h"
#include "views/MercenaryView.h"
#include "views/widgets/GameWidgets.h"
#include "world/Level.h"
#include "world/Shops.h"
#include "world/World.h"

namespace drav {
namespace {

// Builds on the GL fixture a party of three named members with portraits, 2500 gold, an empty 10 x
// 10 level and a named shopkeeper; each test then builds one screen on the fixture's engine and
// passes it to drawAndSave.
class ShopScreensGlTest : public GameScreenGlTest {
protected:
    // The item database is discarded once per suite, before the base class tears down its own
    // suite state.
    static void TearDownTestSuite() {
        ItemDatabase::discard();
        GameScreenGlTest::TearDownTestSuite();
    }
    void SetUp() override {
        GameScreenGlTest::SetUp();
        // If the base SetUp failed fatally, the engine and sprites may be missing, so the party is
        // not built.
        if (HasFatalFailure()) return;
        setParty(std::make_unique<PartyData>());
        PartyData& party = getParty();
        const char* names[3] = {"Aldric", "Brenna", "Corwin"};
        // Slots 0 to 2 get the three names; every further slot up to kPartySlotCount gets the
        // empty-slot name and is marked dead or absent.
        for (int i = 0; i < kPartySlotCount; ++i) {
            Character& c = party.member(i);
            c.name = i < 3 ? names[i] : kEmptySlotName;
            c.deadOrAbsent = i >= 3;
            // Member 1 gets the dwarf portrait and the rest the human one; the same sprite fills
            // all three of the character's sprite slots.
            const SpriteDef face = sprites->sprite(i == 1 ? "Portraits/DwarfF1" : "Portraits/HumanM1");
            c.setSprites(face, face, face);
        }
        party.money = 2500;
        deleteWorld();
        getWorld().level = std::make_unique<Level>(10, 10);
        keeper.setName("Bram the smith");
    }
    void TearDown() override {
        // The engine is released before the base teardown and before the world and party are
        // dropped.
        engine.reset();
        GameScreenGlTest::TearDown();
        deleteWorld();
        setParty(nullptr);
    }
    // Two frames of the screen, then its picture.
    void drawAndSave(UIView& view, const char* file) {
        // Each frame runs update, lateUpdate, clear and draw, so the screenshot holds the state
        // after the second frame's update.
        for (int frame = 0; frame < 2; ++frame) {
            view.update(1.0f / 60.0f);
            view.lateUpdate(1.0f / 60.0f);
            engine->platform().canvas().clear(0xFF000000u);
            view.draw(engine->platform().canvas());
        }
        // Any GL error raised while drawing fails the test before the picture is saved.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, std::string(DRAV_BINARY_DIR) + "/" + file);
    }

    // The one shopkeeper handed to all three screens; its name is set in SetUp.
    CreatureGroup keeper;
};


TEST_F(ShopScreensGlTest, TheShopScreensDraw) {
    World& world = getWorld();
    ShopDefinition smith;
    world.shops = {{1, smith}};
    // Five items but four rows expected below: the two daggers share a row.
    world.stock[1].items = {Item("Dagger"), Item("Dagger"), Item("Short sword"), Item("Helm"), Item("Buckler")};
    InventoryViewParams p;
    // Mode 2 is the shop page, the same mode the trading tests open it with.
    p.mode = 2;
    p.shopId = 1;
    p.shopkeeper = &keeper;
    p.tradingMember = &getParty().member(0);
    InventoryView trading(*engine, p);
    trading.activate();
    drawAndSave(trading, "shop_trading.png");
    EXPECT_EQ(trading.entries.size(), 4u);

    ShopStock stock;
    // Three hirelings copied from members 0, 1 and 0 (i % 2), named A to C, at levels 4 to 6 with
    // wages 10.5, 11.5 and 12.5.
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_unique<Character>(getParty().member(i % 2));
        m->name = std::string("Hired blade ") + char('A' + i);
        m->level = 4 + i;
        m->setVariableDouble(kMercenaryWageProperty, 10.5 + i);
        m->inventory.equipment[kSlotRightHand] = Item("Short sword");
        m->inventory.equipment[kSlotBody] = Item("Leather armour");
        stock.mercenaries.push_back(std::move(m));
    }
    HireMercenaryView hiring(*engine, &keeper, stock);
    drawAndSave(hiring, "shop_hiring.png");
    EXPECT_TRUE(hiring.findComponent("MercenaryDescription")->visible);

    ArtificerView artificer(*engine, &keeper);
    // lateUpdate runs after each choice so the view takes it in before the next list is used;
    // Enter on the chosen item turns to page 1, where the third material is picked.
    artificer.itemTypeList->select(0);
    artificer.lateUpdate(0.0f);
    artificer.itemList->select(0);
    KeyboardResult enter;
    enter.keyCode = SDLK_RETURN;
    artificer.onKeyDown(enter);
    artificer.lateUpdate(0.0f);
    artificer.itemMaterialList->select(2);
    drawAndSave(artificer, "shop_artificer.png");
    EXPECT_EQ(artificer.page, 1);
}

}  // namespace
}  // namespace drav
