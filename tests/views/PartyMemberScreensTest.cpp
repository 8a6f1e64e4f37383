// Making a party member: the attribute roll and its screen, the name screen (also
// renaming) and the portrait screen (also changing a member's figure).
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "core/StringTable.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "render/Texture.h"
#include "ui/UIContainer.h"
#include "ui/UIImages.h"
#include "ui/UIText.h"
#include "views/CharacterNameViews.h"
#include "views/RandomAttribsView.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"

namespace {

using drav::test::keyOf;


// Fixture that gives every test a fresh game party whose slots are named "Member 1" upward, and a
// UI fixture the screens push into; the name-screen cases rely on slot 0 starting as "Member 1".
class PartyMemberScreens : public ::testing::Test {
protected:
    // True when the action handed over: a screen now waits to replace this one, or a
    // question (whether to abandon the party) was put on top. Clears what it found.
    bool handsOver(const std::function<void()>& action) {
        drav::UIEngine& ui = fixture.ui();
        // Cleared before the action so a replacement left by an earlier step cannot make this call
        // report a hand-over.
        ui.state->replacementView.reset();
        // Counts are taken before the action so that only growth counts; a requested pop
        // (pendingPops) is not a hand-over.
        const std::size_t pushes = ui.state->pendingPushes.size();
        const std::size_t views = ui.views.size();
        action();
        // Any one of three signs is enough: a replacement view, a new pending push, or a view
        // pushed straight onto the stack such as the abandon-party question.
        const bool moved =
            ui.state->replacementView != nullptr || ui.state->pendingPushes.size() > pushes || ui.views.size() > views;
        // Reset again so the next check starts from nothing and the found screen is not kept alive
        // into the next case.
        ui.state->replacementView.reset();
        return moved;
    }

protected:
    void SetUp() override {
        // Tables are loaded before the party is made, so the party and the screens built on it see
        // the sample strings and races.
        drav::test::loadSampleTables();
        drav::setParty(std::make_unique<drav::PartyData>());
        // Taken after setParty so the pointer refers to the new party, not one from an earlier
        // test.
        party = &drav::getParty();
        for (int i = 0; i < drav::kPartySlotCount; ++i) party->member(i).name = "Member " + std::to_string(i + 1);
    }
    // soundHook is reached through the class, not an instance, so a hook set by one test would
    // outlive it and call a lambda whose captured locals are gone.
    void TearDown() override { drav::RandomAttribsView::soundHook() = nullptr; }

    // Slot 0 by default, the slot every screen in these tests is opened on unless a test says
    // otherwise.
    drav::Character& member(int i = 0) { return party->member(i); }

    drav::test::ViewsFixture fixture;
    drav::PartyData* party = nullptr;  // the game's, which the skills screen reads
};

// --- attributes --------------------------------------------------------------------------------

TEST(AttributeRoll, AddsFourWithDeviationOneAndThreeQuartersRoundingHalvesAwayFromZero) {
    struct Case {
        double z;
        std::int32_t addition;
    };
    // Each addition is 4 + 1.75 × z rounded half away from zero: z = 1 gives 5.75 → 6, z = -3
    // gives -1.25 → -1, z = -18/7 gives -0.5 → -1, z = -2/7 gives 3.5 → 4.
    const Case cases[] = {
        {0.0, 4},          {1.0, 6},            // 5.75
        {-1.0, 2},         {-3.0, -1},          // 2.25, -1.25
        {2.0 / 7.0, 5},                         // exactly 4.5 in single precision
        {-18.0 / 7.0, -1},                      // exactly -0.5
        {-2.0 / 7.0, 4},                        // 3.5
    };
    // The generator lambda hands these out in order, so the roll's additions line up with the
    // cases; the eighth draw exists only so the roll has enough.
    std::vector<double> draws;
    for (const Case& c : cases) draws.push_back(c.z);
    draws.push_back(0.0);  // eight draws per roll
    std::size_t next = 0;
    drav::AttributeRoll roll{};
    drav::rollAttributes(roll, [&] { return draws[next++]; });
    // Exactly eight draws taken: more would read past the vector, fewer would shift the results
    // against the cases.
    EXPECT_EQ(next, 8u);
    // Only the seven listed cases are checked; roll[7], from the padding draw, is not.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].z);
        EXPECT_EQ(roll[i], cases[i].addition);
    }
}

TEST_F(PartyMemberScreens, AttributeRowsShowAttributePlusRollAtLeastOneInDisplayOrderAndEnterStoresThem) {
    // Index 2 (value 2) and index 6 (value 16) get rolls of -3 and -20, so their sums, -1 and -4,
    // fall below one and show as 1.
    member().attributes = {10, 11, 2, 13, 14, 15, 16, 17};
    drav::RandomAttribsView view(fixture.ui(), party, 0);
    // Set directly, skipping the random roll, so the shown values are known.
    view.roll = {1, -2, -3, 0, 5, 0, -20, 3};
    // Needed after assigning roll by hand; the labels do not follow the field on their own.
    view.refreshValues();
    // Rows: Strength, Constitution, Dexterity, Charisma, Intelligence, Wisdom,
    // WillPower, Learning.
    const std::vector<std::string> shown = {"11", "9", "1", "19", "13", "15", "1", "20"};
    for (std::size_t row = 0; row < shown.size(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(view.valueLabels[row]->getText(), shown[row]);
    }
    // Shown only: the member's attributes change on Enter.
    EXPECT_EQ(member().attributes[2], 2);
    EXPECT_TRUE(handsOver([&] { view.onKeyDown(keyOf(SDLK_RETURN)); }));
    // Stored in attribute index order, not row order, with the same floor of 1 applied.
    const std::array<std::int32_t, 8> stored = {11, 9, 1, 13, 19, 15, 1, 20};
    EXPECT_EQ(member().attributes, stored);
}

TEST_F(PartyMemberScreens, OnlyRollsAskedForWithSpacePlayTheRollSound) {
    std::vector<std::uint32_t> played;
    // The hook records the sound bank id instead of playing it, so the test can count sounds.
    drav::RandomAttribsView::soundHook() = [&](std::uint32_t bank) { played.push_back(bank); };
    drav::RandomAttribsView view(fixture.ui(), party, 0);
    // Opening the screen plays nothing, even though it has its own first roll.
    EXPECT_TRUE(played.empty());
    const auto before = member().attributes;
    // Each Space is one reroll and one sound; three presses give three entries with the same bank.
    for (int i = 0; i < 3; ++i) view.onKeyDown(keyOf(SDLK_SPACE, ' '));
    EXPECT_EQ(played, (std::vector<std::uint32_t>(3, drav::crc32("SkillReroll_ookJMlnC"))));
    // Rerolls change only the screen's roll; the member keeps its attributes until Enter.
    EXPECT_EQ(member().attributes, before);
    // Esc asks whether to abandon the party.
    EXPECT_TRUE(handsOver([&] { view.onKeyDown(keyOf(SDLK_ESCAPE)); }));
}

TEST_F(PartyMemberScreens, AttributeRowsGoWithoutIconsWhenTheGameHasNoIconStrip) {
    for (const bool strip : {false, true}) {
        SCOPED_TRACE(strip);
        // The strip texture is registered only on the second pass; the first pass has no strip at
        // all.
        if (strip) fixture.platform().textures[drav::kAttributeIconStrip] = std::make_unique<drav::Texture>(256, 32);
        drav::RandomAttribsView view(fixture.ui(), party, 0);
        const auto* area = view.findComponentAs<drav::UIContainer>("ContentArea");
        ASSERT_NE(area, nullptr);
        // Eight more children with the strip, one icon for each of the eight attribute rows.
        EXPECT_EQ(area->getChildren().size(), strip ? 32u : 24u);
        // Drawn in both passes so a screen without icons is shown to draw without failing.
        view.draw(fixture.platform().canvas());
    }
}

TEST_F(PartyMemberScreens, EveryAttributeHasANameAndADescription) {
    const auto& strings = drav::getStringTable();
    // Eight attributes, ATTRIB_0 to ATTRIB_7, each with a name key and a _DESCR key.
    for (int a = 0; a < 8; ++a) {
        for (const std::string& literal : {"ATTRIB_" + std::to_string(a), "ATTRIB_" + std::to_string(a) + "_DESCR"}) {
            SCOPED_TRACE(literal);
            // A key the table lacks comes back unchanged, so a differing result means the table
            // has it.
            EXPECT_NE(strings.translate(literal), literal);
        }
    }
}

// --- name --------------------------------------------------------------------------------------

TEST_F(PartyMemberScreens, NameScreenKeys) {
    struct Case {
        bool creation;
        std::string typed;
        std::int32_t key;
        std::string name;  // the member's name after the key
        std::int32_t pops;
        bool handsOver;  // asks for the next screen
    };
    const Case cases[] = {
        {true, "", SDLK_RETURN, "Member 1", 0, false},       // empty: nothing
        {false, "", SDLK_KP_ENTER, "Member 1", 0, false},
        {true, "Arin", SDLK_ESCAPE, "Member 1", 0, false},   // no way back while making a party
        {false, "Arin", SDLK_ESCAPE, "Member 1", 1, false},  // renaming: closes, name kept
        {false, "Arin", SDLK_RETURN, "Arin", 1, false},
        {true, "Arin", SDLK_RETURN, "Arin", 0, true},
    };
    // Each case starts from the same member and zero pops, so one case's result cannot leak into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + (c.creation ? " creation" : " renaming") + " key " + std::to_string(c.key));
        // name, text1 and text2 are all set and all checked, because the screen must keep the
        // three in step.
        member().name = member().text1 = member().text2 = "Member 1";
        fixture.ui().pendingPops = 0;
        drav::ChooseCharacterNameView view(fixture.ui(), c.creation, party, 0);
        // Setting the field directly stands for typing; the key under test is then the only input.
        view.nameField->setText(c.typed);
        EXPECT_EQ(handsOver([&] { view.onKeyDown(keyOf(c.key)); }), c.handsOver);
        EXPECT_EQ(member().name, c.name);
        EXPECT_EQ(member().text1, c.name);
        EXPECT_EQ(member().text2, c.name);
        // Only renaming closes the screen itself; while making a party, Enter hands over to the
        // next screen instead of popping.
        EXPECT_EQ(fixture.ui().pendingPops, c.pops);
    }
    // Leaves no pop from the last case counted once the test ends.
    fixture.ui().pendingPops = 0;
}

TEST_F(PartyMemberScreens, NameFieldStartsEmptyWhenMakingAndWithTheNameWhenRenaming) {
    member(2).name = "Sorrel";
    drav::ChooseCharacterNameView creating(fixture.ui(), true, party, 2);
    EXPECT_EQ(creating.nameField->getText(), "");
    drav::ChooseCharacterNameView renaming(fixture.ui(), false, party, 2);
    EXPECT_EQ(renaming.nameField->getText(), "Sorrel");
    // The cursor sits at 6, the length of "Sorrel", so typing goes on at the end of the name.
    EXPECT_EQ(renaming.nameField->cursor, 6);
}

// --- portrait ----------------------------------------------------------------------------------

class PortraitScreen : public PartyMemberScreens {
protected:
    // Race 0 gets three figure sets on texture 7, set k at x = k × 32, with rows y = 0 for
    // default, 32 for active and 64 for map sprites.
    void SetUp() override {
        PartyMemberScreens::SetUp();
        race_ = &drav::RaceDatabase::instance().races[0];
        // The race database is one shared instance, so its sprites are saved here and put back in
        // TearDown.
        saved_ = race_->sprites;
        race_->sprites.clear();
        for (std::uint32_t k = 0; k < 3; ++k) {
            drav::RaceSprite set;
            set.defaultSprite = {7, static_cast<std::int32_t>(k) * 32, 0, 32, 32};
            set.activeSprite = {7, static_cast<std::int32_t>(k) * 32, 32, 32, 32};
            set.mapSprite = {7, static_cast<std::int32_t>(k) * 32, 64, 32, 32};
            race_->sprites.push_back(set);
        }
        // Race 0 makes the screen offer the three sets built above.
        member().race = 0;
    }
    void TearDown() override {
        race_->sprites = saved_;
        // Portrait tests leave pops behind; zeroing them keeps later tests from seeing them.
        fixture.ui().pendingPops = 0;
        PartyMemberScreens::TearDown();
    }

    drav::Race* race_ = nullptr;
    std::vector<drav::RaceSprite> saved_;
};

TEST_F(PortraitScreen, OpensOnTheSetWhoseDefaultSpriteTheMemberHas) {
    struct Case {
        drav::SpriteDef memberDefault;
        std::int32_t selected;
    };
    // Every field of the default sprite must match: {7, 32, 0, 32, 32} is set 1's default, while
    // height 31 or texture 8 matches nothing and the screen falls back to set 0.
    const Case cases[] = {
        {{7, 32, 0, 32, 32}, 1},
        {{7, 64, 0, 32, 32}, 2},
        {{7, 64, 0, 32, 31}, 0},  // differs in one value only: no match
        {{8, 32, 0, 32, 32}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        member().defaultSprite = c.memberDefault;
        drav::ChoosePlayerCharacterImageView view(fixture.ui(), party, 0, false);
        EXPECT_EQ(view.imageList->selectedKey(), c.selected);
        // An image's tag is its set index; only the selected one shows its active sprite, the
        // others their default.
        for (auto* image : view.imageList->images()) {
            const auto& set = race_->sprites[static_cast<std::size_t>(image->tag)];
            EXPECT_EQ(image->sprite, image->tag == c.selected ? set.activeSprite : set.defaultSprite);
        }
    }
}

TEST_F(PortraitScreen, MovingTheSelectionSwapsTheSpritesOnTheNextFrameAndEnterTakesAllThreeOfTheSet) {
    // Matches set 0's default, so the screen opens on set 0.
    member().defaultSprite = {7, 0, 0, 32, 32};
    const drav::SpriteDef oldMap = member().mapSprite;
    drav::ChoosePlayerCharacterImageView view(fixture.ui(), party, 0, false);
    view.imageList->select(2);
    // The sprites swap only in lateUpdate, so select alone would leave image 0 active and image 2
    // plain.
    view.lateUpdate(0.0f);
    const auto images = view.imageList->images();
    EXPECT_EQ(images[0]->sprite, race_->sprites[0].defaultSprite);
    EXPECT_EQ(images[2]->sprite, race_->sprites[2].activeSprite);

    // Esc leaves the member as it was.
    view.onKeyDown(keyOf(SDLK_ESCAPE));
    EXPECT_EQ(member().mapSprite, oldMap);
    EXPECT_EQ(fixture.ui().pendingPops, 1);

    // Enter copies default, map and active sprites of the selected set 2 and requests a second
    // pop.
    view.onKeyDown(keyOf(SDLK_RETURN));
    EXPECT_EQ(member().defaultSprite, race_->sprites[2].defaultSprite);
    EXPECT_EQ(member().mapSprite, race_->sprites[2].mapSprite);
    EXPECT_EQ(member().activeSprite, race_->sprites[2].activeSprite);
    EXPECT_EQ(fixture.ui().pendingPops, 2);
}

TEST_F(PortraitScreen, WhileMakingAPartyEnterGoesOnAndEscAsksFirst) {
    // The last argument marks party making, where both keys hand over instead of popping.
    drav::ChoosePlayerCharacterImageView view(fixture.ui(), party, 0, true);
    view.imageList->select(1);
    EXPECT_TRUE(handsOver([&] { view.onKeyDown(keyOf(SDLK_ESCAPE)); }));
    // Esc asked first and did not take set 1 for the member.
    EXPECT_NE(member().defaultSprite, race_->sprites[1].defaultSprite);
    EXPECT_TRUE(handsOver([&] { view.onKeyDown(keyOf(SDLK_RETURN)); }));
    EXPECT_EQ(member().activeSprite, race_->sprites[1].activeSprite);
    // While making a party neither key pops; the next screen or the question replaces this one.
    EXPECT_EQ(fixture.ui().pendingPops, 0);
}

TEST_F(PortraitScreen, ARaceWithoutFiguresLeavesTheMemberItsOwn) {
    // With no sets there is nothing to pick, so Enter must leave the member's sprites untouched.
    race_->sprites.clear();
    member().defaultSprite = {3, 1, 2, 3, 4};
    drav::ChoosePlayerCharacterImageView view(fixture.ui(), party, 0, false);
    view.onKeyDown(keyOf(SDLK_RETURN));
    EXPECT_EQ(member().defaultSprite, (drav::SpriteDef{3, 1, 2, 3, 4}));
    // Enter still closes the screen even though nothing was chosen.
    EXPECT_EQ(fixture.ui().pendingPops, 1);
}

}  // namespace
