// The race and class choosers: which rows they offer, what the race and class
// steps write into the member, and that Enter leads on to the next step.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Datapack.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/ItemDatabase.h"
#include "rpg/NewCharacter.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "rpg/RaceFigures.h"
#include "ui/UIImages.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/CharacterNameViews.h"
#include "views/ChooseRaceView.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"

namespace {

using drav::test::keyOf;

// Sets bit c for each class number, so {1, 3} gives 0b1010 (10). A number of 16 or more shifts
// past the 16 bits and is dropped by the cast.
constexpr std::uint16_t bits(std::initializer_list<int> classes) {
    std::uint16_t set = 0;
    for (int c : classes) set = static_cast<std::uint16_t>(set | (1u << c));
    return set;
}

// Attribute i is base + i, so a mix-up between attributes shows as a wrong value. The single
// figure entry gives the copied default, active and map sprites distinct rectangles.
drav::Race raceWith(std::int32_t attributeBase) {
    drav::Race race;
    for (int i = 0; i < drav::kAttributeCount; ++i) race.attributes[static_cast<std::size_t>(i)] = attributeBase + i;
    race.ageMin = 20;
    race.ageMax = 40;
    race.weightExpectedValue = 70;
    race.weightStdDev = 5;
    race.sprites.push_back({drav::SpriteDef{1, 0, 0, 32, 32}, drav::SpriteDef{1, 0, 32, 32, 32},
                            drav::SpriteDef{1, 32, 0, 16, 16}});
    return race;
}

TEST(ClassChoices, FollowTheFixedOrderLessTheClassesTheRaceMayNotTake) {
    struct Case {
        std::uint16_t disabled;
        std::vector<std::int32_t> offered;
    };
    // The offered list keeps the fixed order 0, 6, 3, 1, 2, 4, 5, 8, 9, 7 and only removes
    // disabled classes. Bit 10 names no class in that order, so it removes nothing, and a full
    // mask leaves no rows.
    const Case cases[] = {
        {0, {0, 6, 3, 1, 2, 4, 5, 8, 9, 7}},
        {bits({1, 3}), {0, 6, 2, 4, 5, 8, 9, 7}},
        {bits({0, 7, 10}), {6, 3, 1, 2, 4, 5, 8, 9}},
        {0xFFFF, {}},
    };
    for (const Case& c : cases) {
        drav::Race race;
        race.disabledClasses = c.disabled;
        EXPECT_EQ(drav::classChoicesFor(race), c.offered) << c.disabled;
    }
}

TEST(DisabledClassesLine, NamesTheClassesInValueOrderOrSaysThereAreNone) {
    drav::test::ViewsFixture fixture;  // the real string table
    const drav::StringTable& strings = drav::getStringTable();
    const std::string format = strings.get(drav::kDisabledClassesText);
    // Both texts must differ from "ERR" before the comparisons mean anything; otherwise the
    // expected and actual lines could both be built from that same text.
    ASSERT_NE(format, "ERR");
    ASSERT_NE(std::string(strings.get(drav::kNoDisabledClassText)), "ERR");
    drav::Race race;
    EXPECT_EQ(drav::disabledClassesLine(race), drav::formatText(format, {strings.get(drav::kNoDisabledClassText)}));
    // The bits are given as {3, 1}, yet the line reads "Mage, Thief". Names come in ascending
    // class value, since only the mask is kept.
    race.disabledClasses = bits({3, 1});
    EXPECT_EQ(drav::disabledClassesLine(race), drav::formatText(format, {"Mage, Thief"}));
}

TEST(RaceChoice, SetsAttributesFromTheRaceAloneSoAMemberMadeAgainKeepsNothing) {
    drav::Random random(7u);
    const drav::Race race = raceWith(10);
    drav::Character member;
    // Each mode is applied twice to the same member; the second result equals the first, so
    // attributes are set and not added to.
    for (bool single : {false, true}) {
        for (int time = 0; time < 2; ++time) {
            drav::applyRaceChoice(member, 0, race, single, random);
            for (int i = 0; i < drav::kAttributeCount; ++i)
                EXPECT_EQ(member.attributes[static_cast<std::size_t>(i)], 10 + i + 6 + (single ? 15 : 0));
            EXPECT_EQ(member.defaultSprite, race.sprites[0].defaultSprite);
            EXPECT_EQ(member.activeSprite, race.sprites[0].activeSprite);
            EXPECT_EQ(member.mapSprite, race.sprites[0].mapSprite);
            const double age = member.properties[drav::kCharacterAgeProperty];
            EXPECT_GE(age, 20);
            EXPECT_LE(age, 40);
            EXPECT_GE(member.heightOffset, 0);
            // The height offset is drawn from 0 up to but not including 40.
            EXPECT_LT(member.heightOffset, 40);
        }
    }
}

TEST(RaceChoice, GolemIsAlwaysEvilWithSkillFifteenTwoAndEqualAgesGiveThatAge) {
    drav::Random random(3u);
    drav::Race race = raceWith(5);
    race.ageMin = race.ageMax = 120;
    // Reseeding the C library generator with twelve seeds shows that race 3's alignment of 0 and
    // preferred-hand skill of 2 do not come from std::rand.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::srand(seed);
        drav::Character golem;
        drav::applyRaceChoice(golem, 3, race, false, random);
        EXPECT_EQ(golem.race, 3);
        EXPECT_EQ(golem.alignment, 0);
        EXPECT_EQ(golem.skills[drav::kSkillPreferredHand], 2.0);
        // With ageMin equal to ageMax, the drawn age can only be that value, 120.
        EXPECT_EQ(golem.properties[drav::kCharacterAgeProperty], 120);
    }
    // Another race keeps the skill and draws its alignment.
    drav::Character elf;
    drav::applyRaceChoice(elf, 2, race, false, random);
    EXPECT_EQ(elf.skills[drav::kSkillPreferredHand], 0.0);
}

TEST(RaceChoice, ARaceWithoutFiguresLeavesTheMembersSprites) {
    drav::Random random(1u);
    drav::Race race = raceWith(5);
    race.sprites.clear();
    drav::Character member;
    member.defaultSprite = drav::SpriteDef{2, 4, 4, 8, 8};
    drav::applyRaceChoice(member, 0, race, false, random);
    // An empty figure list leaves whatever sprites the member already had.
    EXPECT_EQ(member.defaultSprite, (drav::SpriteDef{2, 4, 4, 8, 8}));
}

class Choosers : public ::testing::Test {
protected:
    // Sample tables are loaded with the flag set, and a fresh party is set up for every test. The
    // race database is a shared singleton the tests edit, so its races are copied here and written
    // back in TearDown.
    void SetUp() override {
        drav::test::loadSampleTables(true);
        savedRaces_ = drav::RaceDatabase::instance().races;
        drav::setParty(std::make_unique<drav::PartyData>());
        party().setupNewParty(0, "Testers", false);
    }
    void TearDown() override { drav::RaceDatabase::instance().races = savedRaces_; }

    static drav::PartyData& party() { return drav::getParty(); }
    static std::array<drav::Race, drav::kRaceCount>& races() { return drav::RaceDatabase::instance().races; }
    template <class View>
    std::string label(View& view, const char* name) {
        // The template keyword is needed because the view type is a template parameter.
        return view.template findComponentAs<drav::UILabel>(name)->getText();
    }
    // Enter, and the step it leads to: a screen not built yet answers with an error
    // naming it; otherwise the screen waits as the engine's replacement.
    template <class Next>
    void expectEnterLeadsTo(drav::UIView& view, const char* pendingName) {
        std::string pending;
        try {
            // Only runtime_error is caught; any other exception leaves the helper and fails the
            // test.
            view.onKeyDown(keyOf(SDLK_RETURN));
        } catch (const std::runtime_error& e) {
            pending = e.what();
        }
        // An empty error text counts as no error, and the replacement view is then checked
        // instead.
        if (!pending.empty()) {
            EXPECT_NE(pending.find("not part of this build yet"), std::string::npos) << pending;
            EXPECT_NE(pending.find(pendingName), std::string::npos) << pending;
        } else {
            // The check passes for any view derived from Next; passing UIView only checks that
            // some replacement was queued.
            EXPECT_NE(dynamic_cast<Next*>(fixture.ui().state->replacementView.get()), nullptr);
        }
    }

    drav::test::ViewsFixture fixture;

private:
    std::array<drav::Race, drav::kRaceCount> savedRaces_;
};

TEST_F(Choosers, RaceListOffersPlayableRacesInOrderAndTheFirstFrameShowsTheFirst) {
    // Only races 2, 7 and 11 are playable. Rows come out in ascending race index, not the order
    // they were enabled in.
    for (auto& race : races()) race.allowPC = false;
    for (int r : {7, 2, 11}) races()[static_cast<std::size_t>(r)].allowPC = true;
    races()[2].disabledClasses = bits({1, 3});
    drav::ChooseRaceView view(fixture.ui(), party(), 2);
    EXPECT_EQ(view.rowRaces, (std::vector<std::int32_t>{2, 7, 11}));
    ASSERT_EQ(view.racesList->itemCount(), 3);
    // The shown race and its labels are filled in by a frame update, not by the constructor, so
    // one update runs before they are read.
    view.lateUpdate(0.0f);
    EXPECT_EQ(view.shownRace, 2);
    EXPECT_EQ(label(view, "RaceNameLabel"), races()[2].name);
    EXPECT_EQ(label(view, "RaceDescriptionLabel"), races()[2].description);
    // Race 2 disables classes 1 and 3, which the disabled-classes label names as "Mage, Thief".
    EXPECT_NE(label(view, "DisabledCharacterClassesLabel").find("Mage, Thief"), std::string::npos);
    EXPECT_EQ(view.raceImage->sprite, races()[2].partyGenGfx);
    // Down moves the selection, and the next update shows race 7.
    view.onKeyDown(keyOf(SDLK_DOWN));
    view.lateUpdate(0.0f);
    EXPECT_EQ(view.shownRace, 7);
    EXPECT_EQ(label(view, "RaceNameLabel"), races()[7].name);
}

TEST_F(Choosers, RaceEnterFixesTheRaceAndAsksForTheClassChooser) {
    for (auto& race : races()) race.allowPC = false;
    races()[4].allowPC = true;
    drav::ChooseRaceView view(fixture.ui(), party(), 1);
    expectEnterLeadsTo<drav::ChooseClassView>(view, "party creation");
    // Enter writes race 4 into member 1, the member the chooser was built for, and gives it the
    // non-single bonus of 6 on each attribute.
    EXPECT_EQ(party().member(1).race, 4);
    EXPECT_EQ(party().member(1).attributes[0], races()[4].attributes[0] + 6);
}

TEST_F(Choosers, ClassListLeavesOutDisabledClassesAndEnterAddsTheBonuses) {
    drav::Character& member = party().member(0);
    member.race = 6;
    // Disabling 0 and 3 removes them from the fixed order, leaving 6, 1, 2, 4, 5, 8, 9, 7; class 6
    // becomes the first row and the one shown.
    races()[6].disabledClasses = bits({0, 3});
    drav::ChooseClassView view(fixture.ui(), party(), 0);
    EXPECT_EQ(view.rowClasses, (std::vector<std::int32_t>{6, 1, 2, 4, 5, 8, 9, 7}));
    ASSERT_EQ(view.classesList->itemCount(), 8);
    view.lateUpdate(0.0f);
    const drav::CharacterClassDef& barbarian = drav::CharacterClasses::instance().at(6);
    EXPECT_EQ(view.shownClass, 6);
    EXPECT_EQ(label(view, "ClassDescriptionLabel"), drav::getStringTable().get(barbarian.descriptionTextId));
    EXPECT_EQ(view.classImage->sprite, barbarian.partyGenGfx);

    // Every attribute starts at 10, so after Enter each one must be exactly 10 plus the class
    // bonus for that attribute.
    member.attributes.fill(10);
    expectEnterLeadsTo<drav::UIView>(view, "RandomAttribs");
    EXPECT_EQ(member.characterClass, 6);
    for (int i = 0; i < drav::kAttributeCount; ++i)
        EXPECT_EQ(member.attributes[static_cast<std::size_t>(i)], 10 + barbarian.attributeBonuses[static_cast<std::size_t>(i)]);
}

// A calling chosen, the member wears that calling's figure of its race, and the
// figure chooser opens on it: eight members made by Enter alone do not all look alike.
TEST_F(Choosers, TheClassChoiceGivesTheCallingsFigureAndTheChooserStartsThere) {
    struct Case {
        std::int32_t race;
        const char* className;
        const char* figure;
        std::int32_t key;  // the figure's place in the race's list
    };
    for (const Case& c : {Case{0, "Mage", "Humans/MageM", 2}, Case{0, "Shaman", "Humans/ShamanM", 18},
                          Case{3, "Ranger", "Golems/RangerM", 2}, Case{0, "Fighter", "Humans/FighterM", 0}}) {
        SCOPED_TRACE(c.figure);
        drav::Character& member = party().member(0);
        const drav::Race& race = races()[static_cast<std::size_t>(c.race)];
        ASSERT_GT(race.sprites.size(), static_cast<std::size_t>(c.key));
        // Checks the sample data first, so a failure below points at the class choice and not at a
        // figure list that changed.
        ASSERT_EQ(drav::raceFigureName(race.sprites[static_cast<std::size_t>(c.key)].defaultSprite), c.figure);
        member.race = c.race;
        // The member starts on the race's first figure, so wearing the calling's figure afterwards
        // shows the class choice moved it.
        member.setSprites(race.sprites[0].mapSprite, race.sprites[0].defaultSprite, race.sprites[0].activeSprite);
        const auto value = drav::lookupClassNameTable(c.className);
        ASSERT_TRUE(value.has_value());
        // What Enter on the class list does before the starting kit.
        drav::applyClassChoice(member, *value, drav::CharacterClasses::instance().at(*value));
        const drav::RaceSprite& figure = race.sprites[static_cast<std::size_t>(c.key)];
        EXPECT_EQ(member.defaultSprite, figure.defaultSprite);
        EXPECT_EQ(member.activeSprite, figure.activeSprite);
        EXPECT_EQ(member.mapSprite, figure.mapSprite);
        drav::ChoosePlayerCharacterImageView chooser(fixture.ui(), &party(), 0, true);
        // The figure chooser, built for member 0 with the flag set, selects the key of the figure
        // the member now wears.
        EXPECT_EQ(chooser.imageList->selectedKey(), c.key);
    }
}

TEST_F(Choosers, EnterWithoutRowsDoesNothing) {
    for (auto& race : races()) race.allowPC = false;
    drav::ChooseRaceView raceView(fixture.ui(), party(), 0);
    EXPECT_EQ(raceView.racesList->itemCount(), 0);
    raceView.lateUpdate(0.0f);
    EXPECT_NO_THROW(raceView.onKeyDown(keyOf(SDLK_RETURN)));
    // With no playable race, Enter neither throws nor sets a race, so the member keeps the generic
    // race.
    EXPECT_EQ(party().member(0).race, drav::kGenericRace);

    party().member(0).race = 5;
    // A mask of 0xFFFF disables every class, so race 5 offers no classes.
    races()[5].disabledClasses = 0xFFFF;
    drav::ChooseClassView classView(fixture.ui(), party(), 0);
    EXPECT_EQ(classView.classesList->itemCount(), 0);
    classView.lateUpdate(0.0f);
    EXPECT_NO_THROW(classView.onKeyDown(keyOf(SDLK_KP_ENTER)));
    EXPECT_EQ(party().member(0).characterClass, drav::kGenericClass);
    // An empty class list queues no next screen either.
    EXPECT_EQ(fixture.ui().state->replacementView, nullptr);
}

}  // namespace
