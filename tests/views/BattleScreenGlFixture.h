#pragma once
// The battle screen in a real window: GameScreenGlTest with the block table, a fresh
// party at (20, 15), fighters made on demand, a grass field, and a tear-down that
// ends the battle and frees the map's pictures with the window they belong to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "render/Renderer.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "views/BattleView.h"
#include "views/GameScreenGlFixture.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace drav {

class BattleScreenGlTest : public GameScreenGlTest {
protected:
    static constexpr std::int32_t kGrass = 2;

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

    // A new battle at the party's cell, made the battle in progress (the tear-down
    // deletes it); its field is left for the test to lay.
    Battle& startBattle() {
        auto* battle = new Battle();
        currentBattle = battle;
        battleRunning = true;
        battle->worldOrigin = partyCell;
        return *battle;
    }
    // Grass everywhere.
    static void layGrass(Battle& battle) {
        for (IntVector2 c : battle.field.rect) battle.field.setBlock(c, kGrass);
        battle.field.updatePassability();
    }

    // A fighter of one colour at cell; the party's fighter is its first member.
    Fighter& addFighter(Battle& battle, const std::string& name, IntVector2 cell, std::int32_t side, Color32 colour) {
        auto c = std::make_unique<Character>();
        Character* ch = side == kSideParty ? &getParty().member(0) : c.get();
        ch->name = name;
        ch->text2 = "a " + name;
        if (side == kSideParty) ch->flags |= kCharacterIsPartyMember;
        auto f = std::make_unique<Fighter>();
        f->character = ch;
        f->x = cell.x;
        f->y = cell.y;
        f->side = f->originalSide = side;
        f->aiControlled = side == kSideParty ? 0 : 1;
        f->image = std::make_unique<Texture>(32, 32);
        f->image->clearTo(colour);
        characters.push_back(std::move(c));
        return battle.addFighter(std::move(f));
    }

    // The battle screen over battle, on top of the engine's views.
    BattleUIView& showBattle(Battle& battle) {
        auto owned = std::make_unique<BattleUIView>(*engine, &battle);
        BattleUIView& view = *owned;
        engine->pushView(std::move(owned));
        return view;
    }
    // An open meadow with a mage and a goblin five cells east of it, on the screen and
    // seen by the mage.
    BattleUIView& showMageAndGoblin(Fighter*& mage, Fighter*& goblin) {
        Battle& battle = startBattle();
        layGrass(battle);
        mage = &addFighter(battle, "Mage", {25, 27}, kSideParty, 0xFF2020D0u);
        goblin = &addFighter(battle, "goblin", {30, 27}, kSideEnemy, 0xFF20A040u);
        BattleUIView& view = showBattle(battle);
        mage->vision->update(battle);
        return view;
    }
    // The battle screen drawn on black and read back (the map's 960 x 544 pixels),
    // saved to the build folder as shot when one is named.
    std::vector<Color32> frame(BattleUIView& view, const char* shot = nullptr) {
        engine->platform().canvas().clear(0xFF000000u);
        view.draw(engine->platform().canvas());
        if (shot) window->saveScreenshot(Rect(0, 0, 960, 600), 960, 600, std::string(DRAV_BINARY_DIR) + "/" + shot);
        return Renderer::instance()->readPixels({}, Rect(0, 0, 960, 544));
    }

    // Pixels of the screen rectangle (x0..x1, y0..y1) that became clearly brighter.
    static int brighter(const std::vector<Color32>& before, const std::vector<Color32>& after, int x0, int y0, int x1,
                        int y1) {
        auto lum = [](Color32 c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF); };
        int n = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, 544); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, 960); ++x) {
                const std::size_t i = std::size_t(y) * 960 + std::size_t(x);
                n += lum(after[i]) > lum(before[i]) + 90;
            }
        return n;
    }

    // Enter on the battle screen: past the formation, to the first turn.
    static void pressEnter(BattleUIView& view) {
        KeyboardResult enter;
        enter.keyCode = 13;
        view.onKeyDown(enter);
    }

    std::vector<std::unique_ptr<Character>> characters;
};

}  // namespace drav
