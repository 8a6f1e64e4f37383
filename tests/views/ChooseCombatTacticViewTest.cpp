// The combat tactic chooser: live steps within -10..10, Enter keeps, Esc restores,
// the labels and the low-skill warning.
#include <gtest/gtest.h>

#include <SDL.h>

#include "core/StringTable.h"
#include "rpg/Character.h"
#include "rpg/NewCharacter.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/ChooseCombatTacticView.h"
#include "views/ViewsTestSupport.h"

namespace drav {
namespace {

using test::keyOf;

// Each test gets the sample string tables, a views fixture and a default character whose tactic
// starts at 0. That 0 is what Escape restores after the four steps in the Escape test.
struct TacticTest : ::testing::Test {
    void SetUp() override { test::loadSampleTables(); }
    // Dereferences the lookup without a check, so a name that is absent or not a UILabel crashes
    // the test instead of failing it.
    std::string label(ChooseCombatTacticView& v, const char* name) {
        return v.findComponentAs<UILabel>(name)->getText();
    }
    // The warning is a component that exists from the start and is only shown or hidden.
    bool warned(ChooseCombatTacticView& v) { return v.findComponent("TooLowWeaponSkill")->visible; }
    test::ViewsFixture f;
    Character c;
};

TEST_F(TacticTest, LabelsFollowTheTactic) {
    c.combatTactic = 3;
    ChooseCombatTacticView v(f.ui(), &c);
    EXPECT_EQ(label(v, "CombatTacticDBModifierLabel"), "+3");
    // The weapon-skill label is -3 times the tactic, with its sign always written: 3 gives "-9",
    // and -10 gives "+30" in the next test.
    EXPECT_EQ(label(v, "CombatTacticWeaponSkillModifierLabel"), "-9");
    EXPECT_EQ(label(v, "CombatTacticLabel"), getStringTable().get(kTacticAggressiveText));
    struct Case {
        std::int32_t t;
        std::uint32_t text;
    };
    // Both ends of each band are checked: -10..-6 is very defensive, -5..-1 defensive, 0 balanced
    // and 1..10 aggressive.
    for (const Case k : {Case{-10, kTacticVeryDefensiveText}, Case{-6, kTacticVeryDefensiveText},
                         Case{-5, kTacticDefensiveText}, Case{-1, kTacticDefensiveText},
                         Case{0, kTacticBalancedText}, Case{1, kTacticAggressiveText}, Case{10, kTacticAggressiveText}})
        EXPECT_EQ(ChooseCombatTacticView::tacticText(k.t), k.text) << k.t;
    // Guards against an id that maps to no text, which the label check above would not catch for
    // the other three bands.
    for (std::uint32_t id : {kTacticVeryDefensiveText, kTacticDefensiveText, kTacticBalancedText, kTacticAggressiveText})
        EXPECT_TRUE(getStringTable().has(id)) << std::hex << id;
}

TEST_F(TacticTest, StepsAreLiveAndStopAtTheEnds) {
    c.combatTactic = 9;
    ChooseCombatTacticView v(f.ui(), &c);
    // Right and keypad 2 both raise the tactic; from 9 the first reaches the limit of 10 and the
    // second is clamped there.
    v.onKeyDown(keyOf(SDLK_RIGHT));
    EXPECT_EQ(c.combatTactic, 10);
    v.onKeyDown(keyOf(SDLK_KP_2));
    EXPECT_EQ(c.combatTactic, 10);
    EXPECT_EQ(label(v, "CombatTacticDBModifierLabel"), "+10");
    // Left and keypad 8 both lower it; from 10, twenty of the 25 presses reach -10 and the last
    // five are clamped.
    for (int i = 0; i < 25; ++i) v.onKeyDown(keyOf(i % 2 ? SDLK_LEFT : SDLK_KP_8));
    EXPECT_EQ(c.combatTactic, -10);
    EXPECT_EQ(label(v, "CombatTacticWeaponSkillModifierLabel"), "+30");
    v.onKeyDown(keyOf(SDLK_RETURN));
    EXPECT_EQ(f.ui().pendingPops, 1);
    EXPECT_EQ(c.combatTactic, -10);  // kept
}

TEST_F(TacticTest, EscapePutsTheOldTacticBack) {
    ChooseCombatTacticView v(f.ui(), &c);
    // Down also raises the tactic, one per press, and the character is changed on each press
    // rather than on Enter.
    for (int i = 0; i < 4; ++i) v.onKeyDown(keyOf(SDLK_DOWN));
    EXPECT_EQ(c.combatTactic, 4);
    v.onKeyDown(keyOf(SDLK_ESCAPE));
    EXPECT_EQ(c.combatTactic, 0);
    EXPECT_EQ(f.ui().pendingPops, 1);
}

TEST_F(TacticTest, TheWarningShowsForAWeakFighterOnlyWhileAggressive) {
    ChooseCombatTacticView weak(f.ui(), &c);  // no weapon skill at all
    EXPECT_FALSE(warned(weak));
    weak.onKeyDown(keyOf(SDLK_RIGHT));
    // One step to +1 makes a character with no weapon skill aggressive, which shows the warning;
    // stepping back to 0 hides it.
    EXPECT_TRUE(warned(weak));
    weak.onKeyDown(keyOf(SDLK_LEFT));
    EXPECT_FALSE(warned(weak));

    Character strong;
    // 300 in one weapon skill is enough that +1 gives no warning.
    strong.skills[kSkillMartialArts] = 300;
    ChooseCombatTacticView v(f.ui(), &strong);
    // Taken before the step, so the drop below compares one step of aggressive tactic against
    // balanced.
    const std::int32_t before = strong.meanWeaponSkill();
    v.onKeyDown(keyOf(SDLK_RIGHT));
    EXPECT_FALSE(warned(v));
    // The fight rules read the tactic from the character at once.
    EXPECT_LT(strong.meanWeaponSkill(), before);
}

}  // namespace
}  // namespace drav
