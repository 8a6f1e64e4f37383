// The statistics screen: which weapon rows a character's hands give, the body and age
// values, the movement row, and its keys when looking at a member and while making
// the party.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/Fighter.h"
#include "core/Config.h"
#include "core/Datapack.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/UIContainer.h"
#include "views/CharacterSkillsView.h"
#include "views/CharacterStatsView.h"
#include "views/ChooseCombatTacticView.h"
#include "ui/UIText.h"
#include "views/widgets/UIMenuHeader.h"
#include "views/PartyCreation.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"

namespace {

using drav::CharacterStatsView;
using drav::test::keyOf;

// The race, class and item tables of the sample world's packs. Races and classes are
// kept by the process once read; the item tables are installed for each test.
const drav::Datapack& samplePack() {
    // Built on the first call only, as a function-local static, so the pack files are read once
    // per test process and every test's item database is built from the same data.
    static const drav::Datapack pack(drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/"));
    return pack;
}

// Each test installs a new item database and party and turns the experimental combat rules off.
// TearDown destroys the view before it discards the database.
class StatsScreen : public ::testing::Test {
protected:
    void SetUp() override {
        drav::test::loadSampleTables();
        drav::ItemDatabase::install(std::make_unique<drav::ItemDatabase>(samplePack()));
        drav::setParty(std::make_unique<drav::PartyData>());
        drav::battleRunning = false;
        // The config is global: this setting decides between a movement-points row and a quickness
        // row, and what the battle header shows.
        drav::config().experimentalCombatMechanics = false;
        for (int i = 0; i < drav::kPartySlotCount; ++i) party().member(i).name = "Member " + std::to_string(i + 1);
    }
    void TearDown() override {
        view_.reset();
        drav::ItemDatabase::discard();
        drav::config().experimentalCombatMechanics = false;
    }

    static drav::PartyData& party() { return drav::getParty(); }
    static drav::Character& hero() { return party().member(0); }

    // An empty name leaves that hand as it is, so hold(c, "", "Dagger") fills only the left hand.
    static void hold(drav::Character& c, const std::string& right, const std::string& left = "") {
        if (!right.empty()) c.inventory.equipment[drav::kSlotRightHand] = drav::Item(right);
        if (!left.empty()) c.inventory.equipment[drav::kSlotLeftHand] = drav::Item(left);
    }

    CharacterStatsView& open(std::int32_t kind, drav::Character& c = hero()) {
        view_ = std::make_unique<CharacterStatsView>(fixture.ui(), &c, kind);
        return *view_;
    }
    std::string valueOf(std::uint32_t labelId) {
        const CharacterStatsView::Row* row = view_->findRow(labelId);
        // A missing row turns into a text that fails the comparison, instead of a null pointer
        // being dereferenced.
        return row ? row->value : "<no row>";
    }
    void press(std::int32_t code, char character = 0) { view_->onKeyDown(keyOf(code, character)); }

    drav::test::ViewsFixture fixture;
    std::unique_ptr<CharacterStatsView> view_;
};

TEST_F(StatsScreen, DamageRangeIsHalfToOneAndAHalfTimes) {
    // The range is damage / 2 to damage × 1.5, both rounded down: 7 gives 3 to 10 (10.5 rounded
    // down), 1 gives 0 to 1 and 10 gives 5 to 15.
    const std::pair<std::int32_t, const char*> cases[] = {{7, "3-10"}, {1, "0-1"}, {0, "0-0"}, {10, "5-15"}};
    for (const auto& [damage, text] : cases) EXPECT_EQ(CharacterStatsView::damageRange(damage), text) << damage;
}

// The expected values come from attackDamage itself, so this checks which rows appear, in which
// order, and from which hand, not the damage numbers. Two melee weapons give a row for each hand,
// a dagger adds a thrown row for its own hand, and a right-hand bow fills the missile row.
TEST_F(StatsScreen, WeaponRowsFollowWhatTheHandsHold) {
    using namespace drav;
    // A row's value: "-", or the range of the hand's damage (thrown or not).
    struct Expect {
        std::uint32_t label;
        std::int32_t hand;  // -1: "-"
        bool thrown;
    };
    struct Case {
        const char* what;
        const char* right;
        const char* left;
        std::vector<Expect> rows;
    };
    const Case cases[] = {
        {"two swords", "Long sword", "Short sword",
         {{kStatsRightHandLabel, 0, false}, {kStatsLeftHandLabel, 1, false}}},
        {"sword and dagger: only the dagger is thrown", "Long sword", "Dagger",
         {{kStatsRightHandLabel, 0, false}, {kStatsLeftHandLabel, 1, false}, {kStatsLeftThrownLabel, 1, true}}},
        {"dagger and sword", "Dagger", "Long sword",
         {{kStatsRightHandLabel, 0, false}, {kStatsLeftHandLabel, 1, false}, {kStatsRightThrownLabel, 0, true}}},
        {"bow in the right hand", "Short bow", "",
         {{kStatsMeleeLabel, -1, false}, {kStatsMissileLabel, 0, false}, {kStatsThrownLabel, -1, false}}},
        {"bow in the left hand counts as melee", "", "Short bow",
         {{kStatsMeleeLabel, 1, false}, {kStatsMissileLabel, -1, false}, {kStatsThrownLabel, -1, false}}},
        {"a dagger alone in the left hand", "", "Dagger",
         {{kStatsMeleeLabel, 1, false}, {kStatsMissileLabel, -1, false}, {kStatsThrownLabel, 1, true}}},
        {"a sword and a shield", "Long sword", "Buckler",
         {{kStatsMeleeLabel, 0, false}, {kStatsMissileLabel, -1, false}, {kStatsThrownLabel, -1, false}}},
        // Without a right-hand weapon the left hand's numbers count, fists too.
        {"empty hands fight with the fists", "", "",
         {{kStatsMeleeLabel, 1, false}, {kStatsMissileLabel, -1, false}, {kStatsThrownLabel, -1, false}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        // A standalone Character outside the party, so the party's members are untouched by the
        // equipment cases.
        Character c;
        c.attributes.fill(14);
        // hold writes only the hands a case names; each case starts from a new Character, so no
        // earlier case's weapon stays in a hand.
        hold(c, t.right, t.left);
        std::vector<CharacterStatsView::WeaponRow> expected;
        for (const Expect& e : t.rows)
            expected.emplace_back(e.label, e.hand < 0 ? std::string("-")
                                                      : CharacterStatsView::damageRange(c.attackDamage(e.hand, e.thrown)));
        EXPECT_EQ(CharacterStatsView::weaponRows(c), expected);
    }
}

TEST_F(StatsScreen, BodyAndAgeValues) {
    using drav::kRaceHalfling;
    struct Height {
        std::int32_t race, variation, feet;
    };
    // Each case pairs a race id and height variation with the whole feet expected: a halfling with
    // 20 gives 3, a golem with 10 gives 8, and race -1 with 0 gives 6.
    const Height heights[] = {{kRaceHalfling, 20, 3}, {0, 20, 7}, {drav::kRaceGolem, 10, 8}, {13, 20, 7}, {-1, 0, 6}};
    for (const Height& h : heights)
        EXPECT_EQ(CharacterStatsView::heightInFeet(h.race, h.variation), h.feet) << h.race << " " << h.variation;

    // 70 × 2.2 = 154, and a weight of 0 stays 0.
    EXPECT_EQ(CharacterStatsView::weightInPounds(70), 154);
    EXPECT_EQ(CharacterStatsView::weightInPounds(0), 0);

    drav::Character c;
    EXPECT_EQ(CharacterStatsView::ageText(c), "0");
    c.setVariableDouble(drav::kCharacterAgeProperty, 34.7);
    // A fractional age of 34.7 is cut down to 34, not rounded to 35.
    EXPECT_EQ(CharacterStatsView::ageText(c), "34");
    c.setProperty(drav::kCharacterAgeProperty, 15000);
    EXPECT_EQ(CharacterStatsView::ageText(c), "???");
}

TEST_F(StatsScreen, RowsShowTheCharacter) {
    using namespace drav;
    Character& c = hero();
    c.race = kRaceHalfling;
    c.heightOffset = 20;
    c.weight = 70;
    c.alignment = kAlignmentLawful;
    c.setProperty(kCharacterAgeProperty, 15000);
    // A preferred-hand value of 1.0 reads as left-handed; 0.5 below is a value that gives no hand
    // row at all.
    c.skills[kSkillPreferredHand] = 1.0;
    auto& view = open(CharacterStatsView::kViewStats);
    // The first eight rows are the attributes, from Strength to Learning.
    ASSERT_GE(view.rows.size(), 8u);
    EXPECT_EQ(view.rows[0].label, "Strength");
    EXPECT_EQ(view.rows[7].label, "Learning");
    EXPECT_EQ(valueOf(kStatsWeightLabel), "154 pounds");
    EXPECT_EQ(valueOf(kStatsHeightLabel), "3 feet");
    EXPECT_EQ(valueOf(kStatsAgeLabel), "???");
    EXPECT_EQ(valueOf(kStatsAlignmentLabel), "Lawful");
    EXPECT_EQ(valueOf(kStatsHandLabel), "Left-handed");
    // The expected fire resistance is read from the character, so only the "%" format is fixed
    // here.
    EXPECT_EQ(valueOf(kStatsFireResistLabel), std::to_string(c.resistance(kResistFire)) + "%");
    // Each row is a label and a value label; the status label comes last.
    EXPECT_EQ(view.rowsContainer->getChildren().size(), 2 * view.rows.size() + 1);
    // The help lines belong to party creation only.
    EXPECT_FALSE(view.findComponent("PartyGenHelp1")->visible);
    // Opening a member's statistics leaves member 0 as the party's active member.
    EXPECT_EQ(party().members->activeMember, 0);

    // A handedness the rules do not know gives no row.
    c.skills[kSkillPreferredHand] = 0.5;
    view.refresh(&c);
    EXPECT_EQ(view.findRow(kStatsHandLabel), nullptr);
}

// With the experimental combat rules off, the screen shows movement points and no quickness. With
// them on, after a refresh, it shows quickness in place of movement points.
TEST_F(StatsScreen, MovementRowFollowsTheCombatSetting) {
    using namespace drav;
    open(CharacterStatsView::kViewStats);
    EXPECT_EQ(valueOf(kStatsMovePointsLabel), std::to_string(hero().battleMovePoints()));
    EXPECT_EQ(view_->findRow(kStatsQuicknessLabel), nullptr);
    config().experimentalCombatMechanics = true;
    // The config is read when rows are built, so the change needs a refresh to show.
    view_->refresh(&hero());
    EXPECT_EQ(valueOf(kStatsQuicknessLabel), std::to_string(hero().quickness()));
    EXPECT_EQ(view_->findRow(kStatsMovePointsLabel), nullptr);
}

TEST_F(StatsScreen, ViewingKeysSwitchMembersAndLeave) {
    auto& view = open(CharacterStatsView::kViewStats);
    // ',' from member 0 wraps back to member 7, and Right steps on from 7 back to 0.
    press(',', ',');
    EXPECT_EQ(view.character, &party().member(7));
    press(SDLK_RIGHT);
    EXPECT_EQ(view.character, &party().member(0));
    press('3', '3');
    EXPECT_EQ(view.character, &party().member(2));

    press('z', 'z');
    // 'z' replaces this screen with the skills screen for the member now shown, instead of pushing
    // it on top.
    auto* skills = dynamic_cast<drav::CharacterSkillsView*>(fixture.ui().state->replacementView.get());
    ASSERT_NE(skills, nullptr);
    EXPECT_EQ(skills->kind, drav::CharacterSkillsView::kViewSkills);
    EXPECT_EQ(skills->character, &party().member(2));

    press('x', 'x');
    press(SDLK_ESCAPE);
    // 'x' and Esc each ask for a pop, so two are pending.
    EXPECT_EQ(fixture.ui().pendingPops, 2);
}

// Slot 1 is marked empty by its name. The previous and next keys and '5' then all leave the screen
// on member 0.
TEST_F(StatsScreen, APartyOfOneKeepsItsMember) {
    party().member(1).name = drav::kEmptySlotName;
    auto& view = open(CharacterStatsView::kViewStats);
    for (char key : {',', '.', '5'}) view.onKeyDown(keyOf(key, key));
    EXPECT_EQ(view.character, &hero());
}

TEST_F(StatsScreen, CreationKeysAskForTheNextStep) {
    // Each hands over to a step of party creation: a screen waiting to replace this
    // one, or the question whether to abandon.
    struct Case {
        const char* what;
        std::int32_t code;
        char character;
    };
    const Case cases[] = {{"Enter", SDLK_RETURN, 0},
                          {"keypad Enter", SDLK_KP_ENTER, 0},
                          {"r", 'r', 'r'},
                          {"Esc", SDLK_ESCAPE, 0},
                          {"z", 'z', 'z'}};
    // Each key must hand over in one of three ways: a replacement screen, a queued push or a new
    // view. The counts are taken before the press, and a replacement left by the last case is
    // cleared, so only this press counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open(CharacterStatsView::kCreation);
        fixture.ui().state->replacementView.reset();
        const std::size_t pushes = fixture.ui().state->pendingPushes.size();
        const std::size_t views = fixture.ui().views.size();
        press(c.code, c.character);
        const bool handedOver = fixture.ui().state->replacementView != nullptr ||
                                fixture.ui().state->pendingPushes.size() > pushes ||
                                fixture.ui().views.size() > views;
        EXPECT_TRUE(handedOver) << "no step of party creation was asked for";
    }
}

// In creation, ',', '.', '4', 'i' and 'x' neither switch members, open the inventory nor close the
// screen.
TEST_F(StatsScreen, CreationIgnoresMemberKeysAndInventory) {
    bool inventoryOpened = false;
    CharacterStatsView::links().openInventory = [&](drav::UIEngine&, drav::Character&) { inventoryOpened = true; };
    auto& view = open(CharacterStatsView::kCreation);
    EXPECT_TRUE(view.findComponent("PartyGenHelp1")->visible);
    for (char key : {',', '.', '4', 'i', 'x'}) EXPECT_NO_THROW(view.onKeyDown(keyOf(key, key))) << key;
    EXPECT_EQ(view.character, &hero());
    EXPECT_FALSE(inventoryOpened);
    EXPECT_EQ(fixture.ui().pendingPops, 0);

    // 'i' on the plain statistics screen does call the inventory link. The link is cleared
    // afterwards because links() is shared by every such screen.
    open(CharacterStatsView::kViewStats).onKeyDown(keyOf('i', 'i'));
    EXPECT_TRUE(inventoryOpened);
    CharacterStatsView::links().openInventory = nullptr;
}

TEST_F(StatsScreen, TheCreationLineMakesThisScreen) {
    // The party-creation factory must give this very screen class in its creation kind.
    auto view = drav::makeCharacterStatsView(fixture.ui(), hero(), CharacterStatsView::kCreation);
    auto* stats = dynamic_cast<CharacterStatsView*>(view.get());
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats->kind, CharacterStatsView::kCreation);
    // A kind of 2 makes the constructor throw std::runtime_error.
    EXPECT_THROW(CharacterStatsView(fixture.ui(), &hero(), 2), std::runtime_error);
}

// The screens a fighter opens on its turn (statistics, skills, tactic) tell in their
// header how many moves it has left; outside battle, or with the experimental combat
// rules, the header names the member only.
TEST_F(StatsScreen, InBattleTheMemberScreensTellTheMovesLeft) {
    using namespace drav;
    // One fighter for the hero with 3 moves left; currentBattle points at this stack battle and is
    // cleared at the end of the test.
    Battle battle;
    auto owned = std::make_unique<Fighter>();
    owned->character = &hero();
    owned->turn.movesLeft = 3;
    battle.addFighter(std::move(owned));
    currentBattle = &battle;
    // The screens are built anew on each call, so every header reflects the battle flag and config
    // in force at that moment.
    const auto titles = [this] {
        std::vector<std::string> out;
        std::vector<std::unique_ptr<UIView>> screens;
        screens.push_back(std::make_unique<CharacterStatsView>(fixture.ui(), &hero(), CharacterStatsView::kViewStats));
        screens.push_back(std::make_unique<CharacterSkillsView>(fixture.ui(), &hero(), 0));
        screens.push_back(std::make_unique<ChooseCombatTacticView>(fixture.ui(), &hero()));
        for (const auto& screen : screens) {
            auto* header = screen->findComponentAs<UIMenuHeader>("MenuHeader");
            out.push_back(header && header->titleLabel ? header->titleLabel->getText() : "<no header>");
        }
        return out;
    };
    const auto endsWith = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    battleRunning = true;
    // In battle with the standard rules, each of the three headers ends with the moves left, here
    // ") Mo: 3".
    for (const std::string& t : titles()) EXPECT_TRUE(endsWith(t, ") Mo: 3")) << t;
    config().experimentalCombatMechanics = true;
    // With the experimental rules the moves part is dropped even in battle, and the title ends at
    // ")".
    for (const std::string& t : titles()) EXPECT_TRUE(endsWith(t, ")")) << t;
    config().experimentalCombatMechanics = false;
    battleRunning = false;
    for (const std::string& t : titles()) EXPECT_TRUE(endsWith(t, ")")) << t;
    // Clears the global pointer before the battle on the stack is destroyed.
    currentBattle = nullptr;
}

}  // namespace
