// The skills screen: which skills it lists, level-up points and raises, training
// prices and purchases, when it closes, and switching members.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "battle/Battle.h"
#include "core/Datapack.h"
#include "core/Random.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/UIList.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/CharacterSkillsView.h"
#include "views/MessageBox.h"
#include "views/ViewsTestSupport.h"

namespace {

using drav::CharacterSkillsView;
using drav::test::keyOf;

// Each test starts from a new party whose eight or more slots all carry names, with member 0 in
// class 0. The class table is process-wide, so the level-up increments the tests edit are copied
// here and put back in TearDown.
class SkillsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        drav::test::loadSampleTables(true);  // a new member's kit comes from the item tables
        // A new PartyData for each test keeps money, skills, attributes and effects from leaking
        // between tests.
        drav::setParty(std::make_unique<drav::PartyData>());
        // battleRunning is global, and one test sets it to freeze the member keys, so every test
        // starts outside battle.
        drav::battleRunning = false;
        // The member-switching tests expect ',' from slot 0 to wrap to slot 7, so every slot gets
        // a name here.
        for (int i = 0; i < drav::kPartySlotCount; ++i) party().member(i).name = "Member " + std::to_string(i + 1);
        hero().characterClass = 0;
        // Copied after class 0 is chosen and the tables are loaded, so TearDown restores the
        // values this test began with.
        savedIncrements_ = classDef().levelUpSkillIncrements;
    }
    void TearDown() override {
        // Without this, an increment set by one test, such as 0 for Sword, would change the raises
        // and labels of the tests after it.
        classDef().levelUpSkillIncrements = savedIncrements_;
        drav::battleRunning = false;
    }

    static drav::PartyData& party() { return drav::getParty(); }
    static drav::Character& hero() { return party().member(0); }
    // Class 0 of the shared class table, the class every hero gets in SetUp; .at throws if the
    // table has no class 0.
    static drav::CharacterClassDef& classDef() { return drav::CharacterClasses::instance().classes.at(0); }

    // Sets the base skill so that the effective value is 100 + shown.
    static void setShownValue(drav::Character& c, std::int32_t skill, std::int32_t shown) {
        // With the base at 0, skillValue gives only what attributes, race and effects add, for
        // example 30.
        c.skills[static_cast<std::size_t>(skill)] = 0;
        const std::int32_t base = c.skillValue(skill);
        // With shown 10 and an added 30, the base becomes 10 + 100 - 30 = 80, so skillValue gives
        // 110. The base is read under the effects in force now, so a later effect can still move
        // the value.
        c.skills[static_cast<std::size_t>(skill)] = shown + 100 - base;
    }

    CharacterSkillsView& open(std::int32_t kind, drav::Character& c = hero()) {
        // Replacing view_ destroys the screen opened before it, so references returned by an
        // earlier open must not be used after this.
        view_ = std::make_unique<CharacterSkillsView>(fixture.ui(), &c, kind);
        return *view_;
    }
    std::string label(const char* name) { return view_->findComponentAs<drav::UILabel>(name)->getText(); }
    // keyOf pairs the key code with the typed character; printable keys such as ',' or 'z' pass
    // both, and special keys pass only the code.
    void press(std::int32_t code, char character = 0) { view_->onKeyDown(keyOf(code, character)); }
    // Keeps only the skill ids in row order, so a test can compare which skills a list holds
    // without comparing their texts.
    static std::vector<std::int32_t> skillsOf(const std::vector<CharacterSkillsView::Row>& rows) {
        std::vector<std::int32_t> out;
        for (const auto& r : rows) out.push_back(r.skill);
        return out;
    }

    drav::test::ViewsFixture fixture;
    std::unique_ptr<CharacterSkillsView> view_;

private:
    std::array<std::int32_t, drav::kSkillSlotCount> savedIncrements_{};
};

// Axe (shown 0) and Kicking (shown -3) must never be listed, whatever the kind. Kinds 0 and 2 show
// all three lists, while 3, 4 and 5 fill only one list each, and with fewer skills: kind 3 lists
// Sword but not Shield, and kind 5 lists Magic but not Alchemy.
TEST_F(SkillsScreen, ListsOnlySkillsAboveOneHundredInTheListsOfItsKind) {
    using namespace drav;
    setShownValue(hero(), kSkillSword, 1);
    setShownValue(hero(), kSkillAxe, 0);
    setShownValue(hero(), kSkillShield, 5);
    setShownValue(hero(), kSkillToughness, 2);
    setShownValue(hero(), kSkillKicking, -3);
    setShownValue(hero(), kSkillMagic, 7);
    setShownValue(hero(), kSkillAlchemy, 4);
    struct Case {
        std::int32_t kind;
        std::vector<std::int32_t> weapons, misc, magic;
    };
    const Case cases[] = {
        {0, {kSkillSword, kSkillShield}, {kSkillToughness}, {kSkillMagic, kSkillAlchemy}},
        {2, {kSkillSword, kSkillShield}, {kSkillToughness}, {kSkillMagic, kSkillAlchemy}},
        {3, {kSkillSword}, {}, {}},
        {4, {}, {kSkillToughness}, {}},
        {5, {}, {}, {kSkillMagic}},
    };
    for (const Case& c : cases) {
        // Puts the kind into any failure message, since all five cases share the same EXPECT
        // lines.
        SCOPED_TRACE(c.kind);
        auto& view = open(c.kind);
        EXPECT_EQ(skillsOf(view.rows[0]), c.weapons);
        EXPECT_EQ(skillsOf(view.rows[1]), c.misc);
        EXPECT_EQ(skillsOf(view.rows[2]), c.magic);
        // The on-screen list widget must hold exactly as many items as the weapons rows behind it.
        EXPECT_EQ(view.lists[0]->itemCount(), static_cast<std::int32_t>(c.weapons.size()));
    }
    // The value stands in a column of its own; training rows always offer +1.
    EXPECT_EQ(open(0).rows[0][0].text, "Sword<setx=170>1");
    // Training with kind 3 adds " (+1)" after the value, while kind 0 shows the bare value.
    EXPECT_EQ(open(3).rows[0][0].text, "Sword<setx=170>1 (+1)");
}

// The cases fit Learning / 3 + 7 with integer division: 14 gives 4 + 7 = 11, 8 gives 9, 1 gives 7
// and 30 gives 17.
TEST_F(SkillsScreen, LevelUpPointsComeFromLearning) {
    const std::pair<std::int32_t, std::int32_t> cases[] = {{14, 11}, {8, 9}, {1, 7}, {30, 17}};
    for (const auto& [learning, points] : cases) {
        hero().attributes[drav::kLearning] = learning;
        auto& view = open(2);
        // The count is read both from the field and from the label the screen draws, so a refresh
        // that skips the label is caught.
        EXPECT_EQ(view.upgradePoints, points) << learning;
        EXPECT_EQ(label("UpgradePointsAvailable"), "Upgrade points left: " + std::to_string(points));
    }
}

// Learning 14 gives 11 points. Each Enter adds Sword's increment of 2, so three raises take 110 to
// 116 and the points to 8; after the third raise the row loses its "(+2)" suffix.
TEST_F(SkillsScreen, ASkillRisesThreeTimesAtMostAndLosesItsSuffix) {
    hero().attributes[drav::kLearning] = 14;
    classDef().levelUpSkillIncrements[drav::kSkillSword] = 2;
    setShownValue(hero(), drav::kSkillSword, 10);
    auto& view = open(2);
    EXPECT_EQ(view.rows[0][0].text, "Sword<setx=170>10 (+2)");
    for (int i = 0; i < 3; ++i) press(SDLK_RETURN);
    EXPECT_EQ(hero().skillValue(drav::kSkillSword), 116);
    EXPECT_EQ(view.upgradePoints, 8);
    EXPECT_EQ(view.rows[0][0].text, "Sword<setx=170>16");
    // A fourth press on the row does nothing.
    press(SDLK_SPACE);
    EXPECT_EQ(hero().skillValue(drav::kSkillSword), 116);
    EXPECT_EQ(view.upgradePoints, 8);
}

// The bound is the row's own, also while another skill may still take the point.
TEST_F(SkillsScreen, AFourthRaiseIsRefusedWhileAnotherSkillCanStillRise) {
    // Axe stays listed with room to rise, so the points still have a taker; the limit of three
    // raises must still hold for Sword itself.
    hero().attributes[drav::kLearning] = 14;
    classDef().levelUpSkillIncrements[drav::kSkillSword] = 2;
    classDef().levelUpSkillIncrements[drav::kSkillAxe] = 1;
    setShownValue(hero(), drav::kSkillSword, 10);
    setShownValue(hero(), drav::kSkillAxe, 10);
    auto& view = open(2);
    ASSERT_EQ(view.rows[0][0].skill, drav::kSkillSword);
    for (int i = 0; i < 4; ++i) press(SDLK_RETURN);
    EXPECT_EQ(hero().skillValue(drav::kSkillSword), 116);
    EXPECT_EQ(view.upgradePoints, 8);
    // No pop: with Axe still able to rise and 8 points left, the level-up screen stays open.
    EXPECT_EQ(fixture.ui().pendingPops, 0);
}

// An increment of 0 leaves no suffix on the row, yet a press still spends one of the 11 points and
// the value stays at 110.
TEST_F(SkillsScreen, AnIncrementOfZeroStillCostsAPoint) {
    hero().attributes[drav::kLearning] = 14;
    classDef().levelUpSkillIncrements[drav::kSkillSword] = 0;
    setShownValue(hero(), drav::kSkillSword, 10);
    auto& view = open(2);
    EXPECT_EQ(view.rows[0][0].text, "Sword<setx=170>10");
    press(SDLK_KP_ENTER);
    EXPECT_EQ(view.upgradePoints, 10);
    EXPECT_EQ(hero().skillValue(drav::kSkillSword), 110);
}

TEST_F(SkillsScreen, LevelUpClosesOnlyOnceEveryPointIsSpent) {
    setShownValue(hero(), drav::kSkillSword, 10);
    auto& view = open(2);
    // Forcing the count to 1 needs refresh, so the label and help line are drawn again from the
    // new count.
    view.upgradePoints = 1;
    view.refresh(&hero());
    auto& ui = fixture.ui();
    // Esc cannot leave a level-up while a listed skill can still take the point.
    press(SDLK_ESCAPE);
    EXPECT_EQ(ui.pendingPops, 0);
    press(SDLK_SPACE);
    EXPECT_EQ(view.upgradePoints, 0);
    EXPECT_EQ(ui.pendingPops, 0);
    // With every point spent, the help line changes, but Esc stays ignored and only Space or Enter
    // closes the screen.
    EXPECT_EQ(label("LevelUpHelp"), "Every point is spent. Press Space or Enter to go on.");
    press(SDLK_ESCAPE);
    EXPECT_EQ(ui.pendingPops, 0);
    press(SDLK_SPACE);
    // The second Space, with no points left, is what closes the screen, giving exactly one pending
    // pop.
    EXPECT_EQ(ui.pendingPops, 1);
}

// Points that no listed skill can take must not keep the screen open for ever, and the
// help line says how many are given up by going on.
TEST_F(SkillsScreen, LevelUpWithPointsNoSkillCanTakeSaysSoAndCloses) {
    // The screen shows a skill less 100, so the threshold is said in what it shows.
    const std::string lost = " (a skill of 0 or less is not listed). Space or Enter goes on without ";
    struct Case {
        const char* what;
        bool swordListed;
        std::int32_t points;  // at the start; 0: as Learning gives them
        std::int32_t key;
        std::string help;
    };
    // Learning 14 gives 11 points. One point left uses the singular wording "the last point … it".
    // With Sword listed, its three raises spend 3 of the 11 points and leave 8.
    const Case cases[] = {
        {"nothing listed, Space", false, 0, SDLK_SPACE, "No skill listed here can take the 11 points left" + lost + "them."},
        {"nothing listed, Esc", false, 0, SDLK_ESCAPE, "No skill listed here can take the 11 points left" + lost + "them."},
        {"nothing listed, one point, Enter", false, 1, SDLK_RETURN, "No skill listed here can take the last point" + lost + "it."},
        {"only skill raised three times, Enter", true, 0, SDLK_RETURN, "No skill listed here can take the 8 points left" + lost + "them."},
        {"only skill raised three times, Esc", true, 0, SDLK_ESCAPE, "No skill listed here can take the 8 points left" + lost + "them."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture's UI lives through the whole loop, so each case counts its own pop from
        // zero.
        fixture.ui().pendingPops = 0;
        // The bases are zeroed again, because the previous case may have raised Sword and left its
        // value above 100.
        hero().skills.fill(0);
        hero().attributes[drav::kLearning] = 14;
        if (c.swordListed) setShownValue(hero(), drav::kSkillSword, 10);
        auto& view = open(2);
        // A count of 0 keeps the number that Learning gives; any other count replaces it and
        // redraws the screen.
        if (c.points > 0) {
            view.upgradePoints = c.points;
            view.refresh(&hero());
        }
        if (c.swordListed) {
            // Three raises use up Sword's limit while points remain. This must not close the
            // screen by itself.
            for (int i = 0; i < 3; ++i) press(SDLK_SPACE);
            EXPECT_EQ(fixture.ui().pendingPops, 0);
        }
        // Points must remain, or the help line would be the "Every point is spent" text instead of
        // the one under test.
        ASSERT_GT(view.upgradePoints, 0);
        EXPECT_EQ(label("LevelUpHelp"), c.help);
        // In this state Esc, Space and Enter all close the screen, unlike a level-up with a skill
        // that can still take points.
        press(c.key);
        EXPECT_EQ(fixture.ui().pendingPops, 1);
    }
}

// An ill member's halved attributes leave most skills at 100 or less, so they are not
// listed: the one skill still listed takes its three raises, and the points it cannot
// take are named as given up, not as spent.
TEST_F(SkillsScreen, ASickMemberAtALevelUpIsToldOfThePointsNoListedSkillCanTake) {
    using namespace drav;
    // Every attribute is set to 16, and Axe, Toughness and Magic to shown 5 while the member is
    // still well. The Sick effect then halves the attributes, and each of these falls to 100 or
    // less (asserted).
    hero().skills.fill(0);
    hero().attributes.fill(16);
    setShownValue(hero(), kSkillAxe, 5);
    setShownValue(hero(), kSkillToughness, 5);
    setShownValue(hero(), kSkillMagic, 5);
    hero().addEffect(kSickCondition, 1, 3600);
    ASSERT_TRUE(hero().hasEffect(kSickCondition));
    for (std::int32_t skill : {kSkillAxe, kSkillToughness, kSkillMagic}) ASSERT_LE(hero().skillValue(skill), 100) << skill;
    classDef().levelUpSkillIncrements[kSkillSword] = 2;
    // Sword is set after the effect, so its shown 10 is measured under the halved attributes and
    // stays listed.
    setShownValue(hero(), kSkillSword, 10);

    auto& view = open(2);
    // Learning 16 halved is 8, and 8 / 3 + 7 = 9 points.
    EXPECT_EQ(view.upgradePoints, 16 / 2 / 3 + 7);  // the halved Learning's points
    EXPECT_EQ(skillsOf(view.rows[0]), std::vector<std::int32_t>{kSkillSword});
    EXPECT_TRUE(view.rows[1].empty());
    EXPECT_TRUE(view.rows[2].empty());
    // While Sword can still rise, the help line asks the player to spend every point.
    EXPECT_NE(label("LevelUpHelp").find("Spend every point"), std::string::npos);
    for (int i = 0; i < 3; ++i) press(SDLK_RETURN);
    EXPECT_EQ(hero().skillValue(kSkillSword), 116);
    // Three raises of 2 take Sword from 110 to 116 and spend 3 of the 9 points, leaving 6.
    EXPECT_EQ(view.upgradePoints, 6);
    EXPECT_EQ(label("UpgradePointsAvailable"), "Upgrade points left: 6");
    EXPECT_EQ(label("LevelUpHelp"), "No skill listed here can take the 6 points left (a skill of 0 or less is "
                                    "not listed). Space or Enter goes on without them.");
    EXPECT_EQ(fixture.ui().pendingPops, 0);
    // Space goes on, giving up the 6 points without changing Sword.
    press(SDLK_SPACE);
    EXPECT_EQ(fixture.ui().pendingPops, 1);
    EXPECT_EQ(hero().skillValue(kSkillSword), 116);
}

// Sword and Axe fill the weapons list, Magic the magic list, and the miscellaneous list is empty.
TEST_F(SkillsScreen, SelectionStaysWithinTheListsThatHaveRows) {
    using namespace drav;
    setShownValue(hero(), kSkillSword, 5);
    setShownValue(hero(), kSkillAxe, 5);
    setShownValue(hero(), kSkillMagic, 5);
    auto& view = open(2);
    press(SDLK_DOWN);
    press(SDLK_DOWN);  // the last row keeps the selection
    EXPECT_EQ(view.selectedRow, 1);
    press(SDLK_RIGHT);  // over the empty miscellaneous list, to the first magic row
    EXPECT_EQ(view.selectedList, 2);
    EXPECT_EQ(view.selectedRow, 0);
    // The keypad 6 moves like the Right arrow. With no list after magic, the selection, the
    // widget's index and the focus all stay on magic row 0.
    press(SDLK_KP_6);  // past the magic list: stays
    EXPECT_EQ(view.selectedList, 2);
    EXPECT_EQ(view.lists[2]->selectedIndex, 0);
    EXPECT_EQ(view.focused(), view.lists[2]);
    press(SDLK_SPACE);
    // The press raises the selected Magic row from 105, which shows that the selection really
    // moved there.
    EXPECT_EQ(hero().skillValue(kSkillMagic), 106);
}

TEST_F(SkillsScreen, TrainingPrices) {
    // The argument is the shown value, not the effective one: shown 10 costs 938, the price that
    // the purchase test below expects.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 810}, {10, 938}, {50, 1665}};
    for (const auto& [value, price] : cases) EXPECT_EQ(CharacterSkillsView::trainingPrice(value), price) << value;
}

// With 1000 gold, training Sword at shown 10 costs 938 and leaves 62. The next price, at shown 11,
// is 950, which the party cannot pay.
TEST_F(SkillsScreen, TrainingTakesThePriceOrRefusesWhenThePartyCannotPay) {
    setShownValue(hero(), drav::kSkillSword, 10);
    party().money = 1000;
    auto& view = open(3);
    EXPECT_EQ(label("UpgradePointsAvailable"), "Training this skill costs 938 gold.");
    press(SDLK_SPACE);
    EXPECT_EQ(party().money, 62);
    EXPECT_EQ(hero().skillValue(drav::kSkillSword), 111);
    EXPECT_EQ(view.rows[0][0].text, "Sword<setx=170>11 (+1)");
    press(SDLK_SPACE);  // 950 now
    EXPECT_EQ(party().money, 62);
    EXPECT_EQ(hero().skillValue(drav::kSkillSword), 111);
    // The refused purchase opens no further screen: views plus pending pushes stay at one.
    EXPECT_EQ(fixture.ui().views.size() + fixture.ui().state->pendingPushes.size(), 1u);
    press(SDLK_ESCAPE);
    // Esc still leaves a training screen after a purchase was refused.
    EXPECT_EQ(fixture.ui().pendingPops, 1);
}

// Money equal to the price is enough, so the purse may drop to exactly 0.
TEST_F(SkillsScreen, TrainingMayTakeTheWholePurse) {
    setShownValue(hero(), drav::kSkillSword, 10);
    party().money = 938;
    open(3);
    press(SDLK_SPACE);
    EXPECT_EQ(party().money, 0);
    EXPECT_EQ(hero().skillValue(drav::kSkillSword), 111);
}

// The fresh party has no magic above 100, so kind 5 selects no list (-1) and says there is nothing
// to teach.
TEST_F(SkillsScreen, TrainingWithNothingToTeach) {
    party().money = 100000;
    auto& view = open(5);
    EXPECT_EQ(view.selectedList, -1);
    EXPECT_EQ(label("UpgradePointsAvailable"), "There is nothing here this character could be taught.");
    // With nothing selected, Enter takes no money.
    press(SDLK_RETURN);
    EXPECT_EQ(party().money, 100000);
    press(SDLK_ESCAPE);
    EXPECT_EQ(fixture.ui().pendingPops, 1);
}

// Slot 2 is dead or absent, yet '3' still shows it. ',' and Left step back, '.' and keypad 6 step
// forward, both wrapping between 0 and 7. Each switch also makes the slot the party's active
// member.
TEST_F(SkillsScreen, MemberKeysShowEverySlotButNotDuringABattle) {
    party().member(2).deadOrAbsent = 1;
    auto& view = open(0);
    struct Step {
        std::int32_t code;
        char character;
        std::int32_t slot;
    };
    const Step steps[] = {{'3', '3', 2}, {',', ',', 1}, {SDLK_LEFT, 0, 0}, {',', ',', 7}, {'.', '.', 0}, {SDLK_KP_6, 0, 1}};
    for (const Step& s : steps) {
        press(s.code, s.character);
        EXPECT_EQ(view.character, &party().member(s.slot)) << s.character;
        EXPECT_EQ(party().members->activeMember, s.slot);
    }
    // A click on a portrait of the header's row.
    auto* header = view.findComponentAs<drav::UIMenuHeader>("MenuHeader");
    // The click lands 5 pixels into the portrait of the given slot, with portraits taken as 32
    // pixels apart from the header's middle.
    auto clickPortrait = [&](std::int32_t slot) { header->onMousePress(header->width / 2 + 32 * slot + 5, 5, 0); };
    clickPortrait(5);
    EXPECT_EQ(view.character, &party().member(5));
    EXPECT_EQ(header->selectedMember, 5);

    // While a battle runs, neither a member key nor a portrait click may change whose skills are
    // shown.
    drav::battleRunning = true;
    press('2', '2');
    clickPortrait(6);
    EXPECT_EQ(view.character, &party().member(5));
}

TEST_F(SkillsScreen, ViewClosesOnEscOrZ) {
    // Each key opens a fresh screen with the pop count set back to zero, so each key alone must
    // give exactly one pop.
    for (const auto& [code, character] : {std::pair<std::int32_t, char>{SDLK_ESCAPE, 0}, {'z', 'z'}}) {
        fixture.ui().pendingPops = 0;
        open(0);
        press(code, character);
        EXPECT_EQ(fixture.ui().pendingPops, 1);
    }
}

}  // namespace

namespace {

TEST_F(SkillsScreen, CreationSpaceRollsTheSkillsAgainAndOtherKeysLeadOn) {
    // A fixed seed makes the roll repeatable. The shared pointer is cleared before the test ends,
    // so no later test reaches this stack-local generator.
    drav::Random random(99u);
    drav::setSharedRandom(&random);
    // With all bases zero, nothing is listed before the roll, so the first Space shows the rows it
    // creates.
    hero().characterClass = drav::kGenericClass;  // no starting kit to find in the item tables
    hero().skills.fill(0);
    hero().attributes.fill(20);  // strong enough that rolled skills pass 100
    auto& view = open(1);
    EXPECT_TRUE(view.rows[0].empty());
    press(SDLK_SPACE);
    std::size_t listed = 0;
    for (const auto& list : view.rows) {
        // Every listed row must show the rolled effective value less 100.
        for (const auto& row : list) EXPECT_EQ(row.value, hero().skillValue(row.skill) - 100);
        listed += list.size();
    }
    EXPECT_GT(listed, 0u);
    drav::setSharedRandom(nullptr);

    std::string called;
    auto& links = CharacterSkillsView::links();
    // links() is shared by all screens of this kind, so its callbacks are saved here and put back
    // after the keys are tried.
    const auto saved = links;
    links.openStats = [&](drav::UIEngine&, drav::Character&, bool creation) { called = creation ? "stats creation" : "stats"; };
    links.startNextPartyMember = [&](drav::UIEngine&) { called = "next"; };
    links.restartPartyMember = [&](drav::UIEngine&) { called = "restart"; };
    links.askAbandonPartyCreation = [&](drav::UIEngine&) { called = "abandon"; };
    const std::tuple<std::int32_t, char, const char*> keys[] = {
        {SDLK_RETURN, 0, "next"}, {SDLK_KP_ENTER, 0, "next"}, {'r', 'r', "restart"},
        {SDLK_ESCAPE, 0, "abandon"}, {'x', 'x', "stats creation"}};
    for (const auto& [code, character, expected] : keys) {
        called.clear();
        press(code, character);
        EXPECT_EQ(called, expected);
    }
    links = saved;
    // Each of these keys hands over to the next party-creation step and never pops this screen
    // itself.
    EXPECT_EQ(fixture.ui().pendingPops, 0);
}

}  // namespace
