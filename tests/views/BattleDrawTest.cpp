// Drawing the battle map and its fighters onto a recording canvas: fog by what the
// active fighter sees, the marks over fighters, blindness, and the information panel.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/BattleDraw.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "battle/GridTestSupport.h"
#include "core/Config.h"
#include "render/Texture.h"
#include "ui/UITestSupport.h"
#include "views/ViewsTestSupport.h"

namespace {

using drav::IntVector2;
using drav::Rect;
using drav::test::DrawOp;
using namespace gridtest;
namespace id = drav::gridid;

// Sheet numbers given to the fake platform in SetUp, so spritesOf can tell fog quads (sheet 5)
// from fighter marks (sheet 6) by the texture each sheet resolves to.
constexpr std::uint32_t kFogSheet = 5;
constexpr std::uint32_t kBattleSheet = 6;

// Fixture for drawing one battle frame into the fake platform's recording. SetUp must run first,
// because it registers every sprite the drawing code looks up by name and builds the map view it
// draws into.
class BattleDrawTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        drav::test::loadSampleTables();
        // All four fog images share one 32 x 32 cell of the fog sheet, so the tests can compare
        // fog only by where it is placed and its alpha, never by which image was picked.
        for (int k = 1; k <= 4; ++k) platform.sprites["Fog/Fog" + std::to_string(k)] = drav::SpriteDef{kFogSheet, 0, 0, 32, 32};
        for (int d = 1; d <= 9; ++d) {
            // Direction 5 is skipped, so no angle sprite is registered for it.
            if (d == 5) continue;
            // Facing arrows are 8 x 8 at source row 0 and active markers are 32 x 32 at source row
            // 40, both at x = d * 10. markAt relies on that source y to tell the two kinds apart.
            platform.sprites["Battle1/FighterAngle" + std::to_string(d)] = drav::SpriteDef{kBattleSheet, d * 10, 0, 8, 8};
            platform.sprites["Battle1/ActiveFighterAngle" + std::to_string(d)] = drav::SpriteDef{kBattleSheet, d * 10, 40, 32, 32};
        }
        // A 30 x 16 cell view whose top-left is (10, 10).
        battle().mapView = std::make_unique<drav::BattleMapView>(960, 16 * 32 + 56);
        // With the top-left at (10, 10), a world cell's view cell is its coordinates minus 10, and
        // its screen pixel is that times 32, as every expectation below computes.
        battle().mapView->camera.topLeft = {10, 10};
    }

    drav::Fighter& withImage(drav::Fighter& f) {
        // A solid 32 x 32 picture, so a fighter's body shows up as one sprite op whose source is
        // the whole image.
        f.image = std::make_unique<drav::Texture>(32, 32);
        f.image->clearTo(0xFF3060C0u);
        return f;
    }

    std::vector<DrawOp> draw() {
        // Cleared first so each call returns the ops of exactly one frame. The last argument,
        // 0.0f, is passed as is to refresh_arena.
        platform.recording.ops.clear();
        drav::refresh_arena(battle(), platform.recording, platform, 0.0f);
        return platform.recording.ops;
    }

    // Keeps only sprite ops drawn from the given sheet's texture, matched by pointer.
    std::vector<DrawOp> spritesOf(const std::vector<DrawOp>& ops, std::uint32_t sheet) {
        std::vector<DrawOp> out;
        for (const DrawOp& op : ops)
            if (op.kind == DrawOp::Sprite && op.texture == &platform.spriteTexture(sheet)) out.push_back(op);
        return out;
    }

    // A 960 x 600 screen, wide enough for the 30 columns of the map view.
    drav::test::FakePlatform platform{{960, 600}};
};

// The fog over a cell, found by the centre of its quad.
const DrawOp* fogAt(const std::vector<DrawOp>& fog, IntVector2 viewCell) {
    // A fog quad is 64 pixels wide and centred on its cell. So its x plus 32 equals the cell
    // centre: view cell (20, 10) has centre 656, which matches a quad at x = 624.
    for (const DrawOp& op : fog)
        if (op.rect.x + 32 == viewCell.x * 32 + 16 && op.rect.y + 32 == viewCell.y * 32 + 16) return &op;
    return nullptr;
}

TEST_F(BattleDrawTest, FogFollowsWhatTheActiveFighterSees) {
    // An enclosed cell at (30, 20), a wall shading (20, 15) from the viewer.
    setBlocks({{30, 19}, {29, 20}, {31, 20}, {30, 21}, {29, 19}, {31, 19}, {29, 21}, {31, 21}}, kWall);
    // A three-cell wall at column 16 lies between the scout at (12, 15) and the cell (20, 15) on
    // the same row.
    setBlocks({{16, 15}, {16, 14}, {16, 16}}, kWall);
    drav::Fighter& eye = withImage(fighter("scout", {12, 15}, drav::kSideParty));
    battle().activeFighter = &eye;
    // The fog reads the active fighter's vision, so it has to be updated after the walls are laid
    // and before drawing.
    eye.vision->update(battle());

    const auto fog = spritesOf(draw(), kFogSheet);
    // In daylight and in sight: no fog at all.
    EXPECT_EQ(fogAt(fog, {13 - 10, 15 - 10}), nullptr);
    // Hidden: full fog.
    const DrawOp* hidden = fogAt(fog, {30 - 10, 20 - 10});
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->colour >> 24, 0xFFu);
    EXPECT_EQ(hidden->rect.w, 64);
    // Known but behind the wall: the out-of-sight fog.
    const DrawOp* shaded = fogAt(fog, {20 - 10, 15 - 10});
    ASSERT_NE(shaded, nullptr);
    EXPECT_EQ(shaded->colour >> 24, 0xB4u);

    // The fog images alternate by column.
    EXPECT_EQ(drav::fogAlphaForDisplayLevel(2), 0x8C);
    EXPECT_EQ(drav::fogAlphaForDisplayLevel(3), 0x64);
    EXPECT_EQ(drav::fogAlphaForDisplayLevel(4), 0);
}

TEST_F(BattleDrawTest, ABlindPlayerSeesABlackMapButABlindComputerFighterChangesNothing) {
    drav::Fighter& eye = withImage(fighter("scout", {12, 15}, drav::kSideParty));
    battle().activeFighter = &eye;
    eye.vision->update(battle());
    // The op count with sight serves as a baseline. It is checked at the end to prove the seeing
    // frame drew more than the single fill.
    const std::size_t seeing = draw().size();
    eye.character->addEffect(id::kBlindnessEffect, 1, 60);
    const auto blind = draw();
    // Blindness on a player-controlled active fighter replaces the whole frame with one opaque
    // black fill.
    ASSERT_EQ(blind.size(), 1u);
    EXPECT_EQ(blind[0].kind, DrawOp::Fill);
    EXPECT_EQ(blind[0].colour, 0xFF000000u);

    // The same blind fighter, once computer-controlled, gets the full frame drawn again.
    eye.aiControlled = 1;
    EXPECT_GT(draw().size(), 1u);
    EXPECT_GT(seeing, 1u);
}

TEST_F(BattleDrawTest, PartyFightersGetMarkerAndBarsEnemiesGetArrowAndStatusSquares) {
    drav::Fighter& hero = withImage(fighter("hero", {12, 15}, drav::kSideParty));
    hero.character->flags |= drav::kCharacterIsPartyMember;
    // AwaitingInput is the flag under test for the active marker; markAt looks it up by its source
    // row 40.
    hero.flags |= drav::FighterFlag::AwaitingInput;
    hero.facing = 6;
    drav::Fighter& orc = withImage(fighter("orc", {14, 15}, drav::kSideEnemy));
    orc.facing = 4;
    orc.character->hitPointFraction = 30000;
    // The wounded and bleeding values are given so that the orc's status squares appear (see the
    // wounded and bleeding checks below).
    orc.bleeding = 2;
    battle().activeFighter = &hero;
    hero.vision->update(battle());

    const auto ops = draw();
    const auto marks = spritesOf(ops, kBattleSheet);
    const IntVector2 heroAt{(12 - 10) * 32, (15 - 10) * 32};
    const IntVector2 orcAt{(14 - 10) * 32, (15 - 10) * 32};
    // Counts marks whose destination corner is the fighter's cell and whose source row picks the
    // kind: 40 for the active marker, 0 for a facing arrow.
    auto markAt = [&](IntVector2 at, std::int32_t srcY) {
        return std::count_if(marks.begin(), marks.end(), [&](const DrawOp& op) {
            return op.rect.x == at.x && op.rect.y == at.y && op.source.y == srcY;
        });
    };
    EXPECT_EQ(markAt(heroAt, 40), 1);  // the active marker
    EXPECT_EQ(markAt(heroAt, 0), 0);   // no facing arrow for the party
    EXPECT_EQ(markAt(orcAt, 0), 1);    // the enemy's arrow
    // Both bodies are drawn where their cells are.
    for (const IntVector2 at : {heroAt, orcAt})
        EXPECT_TRUE(std::any_of(ops.begin(), ops.end(), [&](const DrawOp& op) {
            // The body fills the cell exactly, and its source is the whole 32 x 32 picture.
            return op.kind == DrawOp::Sprite && op.rect == Rect(at.x, at.y, 32, 32) && op.source == Rect(0, 0, 32, 32);
        }));
    auto fillAt = [&](const Rect& r) {
        return std::find_if(ops.begin(), ops.end(), [&](const DrawOp& op) { return op.kind == DrawOp::Fill && op.rect == r; });
    };
    // The hero's full green hit-point bar, a marker row higher than without one.
    const auto bar = fillAt(Rect(heroAt.x + 1, heroAt.y + 29, 30, 2));
    ASSERT_NE(bar, ops.end());
    EXPECT_EQ(bar->colour, 0xFF00D600u);
    // The orc: wounded, then bleeding.
    const auto wounded = fillAt(Rect(orcAt.x, orcAt.y, 4, 4));
    ASSERT_NE(wounded, ops.end());
    EXPECT_EQ(wounded->colour, 0xFFCEC600u);
    const auto bleeding = fillAt(Rect(orcAt.x + 4, orcAt.y, 4, 4));
    ASSERT_NE(bleeding, ops.end());
    EXPECT_EQ(bleeding->colour, 0xFFE20000u);
}

TEST_F(BattleDrawTest, AStunnedFighterIsDrawnFaded) {
    drav::Fighter& hero = withImage(fighter("hero", {12, 15}, drav::kSideParty));
    drav::Fighter& orc = withImage(fighter("orc", {13, 15}));
    orc.character->addEffect(id::kStunMonsterEffect, 1, 60);
    battle().activeFighter = &hero;
    hero.vision->update(battle());
    const auto ops = draw();
    const auto body = std::find_if(ops.begin(), ops.end(), [&](const DrawOp& op) {
        return op.kind == DrawOp::Sprite && op.texture == orc.image.get();
    });
    ASSERT_NE(body, ops.end());
    // A stunned fighter's body keeps its picture but is drawn with alpha 160.
    EXPECT_EQ(body->colour >> 24, 160u);
}

TEST_F(BattleDrawTest, WoundWordingBoundaries) {
    // Each threshold is pinned on both sides: 75.5 and 25.5 fall in the upper band, while exactly
    // 75 and 25 fall in the lower one.
    const std::pair<double, const char*> cases[] = {
        {100.0, "%s (not wounded)"},        {75.5, "%s (slightly wounded)"},   {75.0, "%s (moderately wounded)"},
        {25.5, "%s (severely wounded)"},    {25.0, "%s (critically wounded)"}, {5.0, "%s (almost dead)"},
    };
    for (const auto& [percent, wording] : cases) EXPECT_STREQ(drav::woundWording(percent), wording) << percent;
}

TEST_F(BattleDrawTest, ThePanelNamesTheEnemyWithItsWoundsOrAWeirdCreature) {
    drav::Fighter& hero = withImage(fighter("hero", {12, 15}, drav::kSideParty));
    drav::Fighter& orc = withImage(fighter("goblin", {13, 15}));
    battle().activeFighter = &hero;
    hero.vision->update(battle());
    // The information panel sits below the map, so its first text line is at y = rows * 32 + 4.
    const std::int32_t H = battle().mapView->rows * 32;
    auto panelText = [&] {
        platform.recording.ops.clear();
        drav::drawFighterInfo(battle(), orc, platform.recording, platform);
        for (const DrawOp& op : platform.recording.ops)
            if (op.kind == DrawOp::Text && op.rect.x == 4 && op.rect.y == H + 4) return op.text;
        return std::string();
    };
    EXPECT_EQ(panelText(), "a goblin (not wounded)");
    // Hallucination on the viewing hero, not on the goblin, is what hides the enemy's name and
    // wounds.
    hero.character->addEffect(id::kHallucinationEffect, 1, 60);
    EXPECT_EQ(panelText(), "a weird creature");
}

}  // namespace
