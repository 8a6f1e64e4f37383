// The party panels of the exploration screen: the frame of the active member, the
// bars, the tombstone and the status letters.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Crc32.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "views/widgets/UIPartyWidgets.h"
#include "views/ViewsTestSupport.h"

namespace drav {
namespace {

// The panel sits at (10, 20), is 96 × 125 and shows slot 1 ("Member 2") while slot 0 is active, so
// it draws in the plain, not the active, colours unless a test changes activeMember.
class PartyPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::loadSampleTables();
        setParty(std::make_unique<PartyData>());
        for (int i = 0; i < kPartySlotCount; ++i) getParty().member(i).name = "Member " + std::to_string(i + 1);
        getParty().members->activeMember = 0;
        view = std::make_unique<UIView>(fixture.ui());
        panel = std::make_shared<UIPCPanel>(*view);
        panel->setPosition({10, 20});
        panel->setSize(96, 125);
        panel->memberIndex = 1;
    }
    // Ops are cleared first and the panel is drawn at offset {0, 0}, so the rects are the panel's
    // own positions.
    std::vector<test::DrawOp> drawn() {
        canvas().ops.clear();
        panel->draw(canvas(), {0, 0});
        return canvas().ops;
    }
    test::RecordingCanvas& canvas() { return fixture.platform().recording; }
    // Slot 1, the same slot as panel->memberIndex.
    Character& member() { return getParty().member(1); }

    test::ViewsFixture fixture;
    std::unique_ptr<UIView> view;
    std::shared_ptr<UIPCPanel> panel;
};

TEST(PartyPanelColours, HitPointBarThresholds) {
    // Below 0.33 is red, from 0.33 up to below 0.66 yellow, and from 0.66 green; 0.329 and 0.659
    // pin the edges.
    EXPECT_EQ(hitPointBarColour(0.0), 0xFFFF0000u);
    EXPECT_EQ(hitPointBarColour(0.329), 0xFFFF0000u);
    EXPECT_EQ(hitPointBarColour(0.33), 0xFFFFF620u);
    EXPECT_EQ(hitPointBarColour(0.659), 0xFFFFF620u);
    EXPECT_EQ(hitPointBarColour(0.66), 0xFF00D600u);
    EXPECT_EQ(hitPointBarColour(1.0), 0xFF00D600u);
}

TEST_F(PartyPanelTest, ALivingMemberWithoutSpellsHasOneBar) {
    member().food = member().maxFood * 0.5;
    member().hitPointFraction = 32768;  // half: yellow
    const auto ops = drawn();
    // Panel fill and frame in the plain colours: not the active member.
    ASSERT_GE(ops.size(), 2u);
    EXPECT_EQ(ops[0].kind, test::DrawOp::Fill);
    EXPECT_EQ(ops[0].colour, 0xFF000000u);
    EXPECT_EQ(ops[1].colour, view->theme().componentBorderColor);
    // Exactly one fill in the yellow that hitPointBarColour gives for a half, so the half-full
    // food adds no second bar in that colour.
    int bars = 0;
    for (const auto& op : ops)
        if (op.kind == test::DrawOp::Fill && op.colour == 0xFFFFF620u) {
            ++bars;
            EXPECT_EQ(op.rect, Rect(15, 20 + 78 + 1, 43, 4));  // (96 - 10) * 0.5, bar height 6 - 2
        }
    EXPECT_EQ(bars, 1);
    // With knownSpells empty nothing is drawn in the mana colour.
    for (const auto& op : ops) EXPECT_NE(op.colour, 0xFF0000E2u) << "a mana bar without spells";
    // The name, centred, and the portrait.
    bool named = false;
    for (const auto& op : ops)
        if (op.kind == test::DrawOp::Text && op.text == "Member 2") {
            named = true;
            // In integer arithmetic 125 × 6 / 125 is 6, so the name's top is at y = 26.
            EXPECT_EQ(op.rect.y, 20 + 125 * 6 / 125);
        }
    EXPECT_TRUE(named);
}

TEST_F(PartyPanelTest, TheDeadGetATombstoneAndOnlyD) {
    // The spell and the burden flag are set too, to show that death hides both the mana bar and
    // the B letter.
    member().deadOrAbsent = 1;
    member().knownSpells.insert(crc32("Heal"));
    member().flags |= kCharacterBurdened;
    const auto ops = drawn();
    int sprites = 0;
    for (const auto& op : ops) {
        // Every bar is a fill 4 high, so no such fill may appear for the dead.
        EXPECT_NE(op.kind == test::DrawOp::Fill && op.rect.h == 4, true) << "a bar for the dead";
        if (op.kind == test::DrawOp::Sprite) {
            ++sprites;
            EXPECT_EQ(op.source, Rect(256, 160, 32, 32));
            // Centred: panel x 10, plus half the width 48, minus half the 32-wide stone gives 42.
            EXPECT_EQ(op.rect.x, 10 + 48 - 16);
        }
    }
    EXPECT_EQ(sprites, 1);
    EXPECT_EQ((panelStatusLetters(member())), (std::vector<PanelStatusLetter>{{'D', 0xFF656565u}}));
    // A golem gets a different stone, from the next 32-pixel cell at x = 288.
    member().race = kRaceGolem;
    for (const auto& op : drawn())
        if (op.kind == test::DrawOp::Sprite) {
            EXPECT_EQ(op.source, Rect(288, 160, 32, 32));
        }
}

TEST_F(PartyPanelTest, StatusLetters) {
    Character c;
    c.maxFood = 100.0;
    c.food = 5.0;
    c.flags = kCharacterOverloaded;
    c.addEffect(kEnfeebledEffect, 1, 60);
    // Order matters: starvation S, then E for the enfeebled effect, then B and ! from the
    // overloaded flag.
    EXPECT_EQ(panelStatusLetters(c), (std::vector<PanelStatusLetter>{
                                         {'S', 0xFFFF0000u}, {'E', 0xFF808080u}, {'B', 0xFF717171u}, {'!', 0xFF717171u}}));
    // At 95 of 100 food S stays but takes another colour.
    c.food = 95.0;
    c.flags = kCharacterBurdened | kCharacterOverloaded;  // burdened wins
    c.removeEffect(kEnfeebledEffect);
    EXPECT_EQ(panelStatusLetters(c), (std::vector<PanelStatusLetter>{{'S', 0xFFCECECEu}, {'B', 0xFF717171u}}));
}

TEST_F(PartyPanelTest, TheActiveMembersFramePulsesWhileChoosing) {
    // Slot 1 active: the frame takes selectionBarColor with no pulse yet.
    getParty().members->activeMember = 1;
    auto ops = drawn();
    EXPECT_EQ(ops[1].colour, view->theme().selectionBarColor);
    panel->highlightMode = 1;
    view->timer = 0.5f;  // sin(1.5) x 0.5 + 1.5: about 1.9987
    ops = drawn();
    const Color32 bar = view->theme().selectionBarColor;  // 0x800000 opaque
    // Only the red channel of the bar colour is scaled and capped at 255; green and blue are
    // expected to be zero.
    const Color32 expected = 0xFF000000u | std::uint32_t(std::min(255.0f, float((bar >> 16) & 0xFF) * 1.99875f)) << 16;
    EXPECT_EQ(ops[1].colour, expected);
    EXPECT_EQ(ops[0].colour, 0xFF1E1E1Eu);  // 0.06 x 1.99875 of 255, cut
}

}  // namespace
}  // namespace drav
