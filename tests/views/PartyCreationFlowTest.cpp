// Party creation's line of screens: the free saved-game slot, the party-name screen,
// the steps from member to member, abandoning, and the story at the end.
#include <gtest/gtest.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/StringTable.h"
#include "support/TempDir.h"
#include "rpg/CharacterClass.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/CharacterSkillsView.h"
#include "views/ChoosePartyNameView.h"
#include "views/MessageBox.h"
#include "views/PartyCreation.h"
#include "views/PartyCreationFlow.h"
#include "views/ChooseRaceView.h"
#include "views/CharacterStatsView.h"
#include "views/ShowStoryView.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"
#include "world/Level.h"
#include "world/SaveGame.h"
#include "world/SavedGames.h"
#include "world/World.h"

namespace drav {
namespace {

using test::keyOf;


// A saved-games list of its own for each test.
struct TempList {
    // The process id plus a counter gives each test its own file, even when test processes run at
    // once. Any leftover from an earlier run is removed first, so "no list yet" really starts
    // without a file.
    TempList() {
        static int counter = 0;
        path = (std::filesystem::temp_directory_path() /
                ("drav-sgames-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".cfg"))
                   .string();
        std::filesystem::remove(path);
    }
    ~TempList() { std::filesystem::remove(path); }
    void write(const std::string& text) const { std::ofstream(path, std::ios::binary) << text; }
    std::string path;
};

// Fills every slot from 0 to kSaveSlotCount - 1, so no slot is free.
std::string allSlotsUsed() {
    std::string text = "[Games]\n";
    for (int i = 0; i < kSaveSlotCount; ++i) text += std::to_string(i) + "=Party " + std::to_string(i) + "\n";
    return text;
}

// What a stand-in for a screen not built here says: its name.
template <class F>
std::string failureOf(F&& f) {
    // Only exceptions derived from std::exception are caught. When f returns normally the result
    // is an empty string.
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The free slot is the lowest index with no entry or with an empty value, and only in the [Games]
// section. With no file the free slot is 0, and with every slot filled the result is -1.
TEST(FreeSaveSlot, IsTheFirstSlotWithoutAGame) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        int slot;
    };
    const std::string full = allSlotsUsed();
    const Case cases[] = {
        {"no list yet", nullptr, 0},
        {"gap at 2", "[Games]\n0=Alpha\n1=Beta\n3=Gamma\n", 2},
        {"an empty value is free", "[Games]\n0=Alpha\n1=\n2=Gamma\n", 1},
        {"other sections do not count", "[Other]\n0=Alpha\n[Games]\n1=Beta\n", 0},
        {"all twenty taken", full.c_str(), -1},
    };
    for (const Case& c : cases) {
        // Labels each failure with the case name, since one loop runs them all.
        SCOPED_TRACE(c.name);
        TempList list;
        if (c.text) list.write(c.text);
        EXPECT_EQ(findFreeSaveSlot(list.path), c.slot);
        if (c.text) {  // only read
            std::ifstream in(list.path, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
        }
    }
}

// Single-character mode is saved, forced off for each test and restored afterwards. Without that,
// accepting a name would ask the single-character question first.
class PartyCreation : public ::testing::Test {
protected:
    void SetUp() override {
        setParty(std::make_unique<PartyData>());
        savedSingleMode_ = config().enableSingleCharacterMode;
        config().enableSingleCharacterMode = false;
    }
    void TearDown() override { config().enableSingleCharacterMode = savedSingleMode_; }

    UIEngine& ui() { return fixture.ui(); }
    static PartyData& party() { return getParty(); }

    // A list file is written only when text is given, so a default screen sees no list and finds
    // slot 0 free. The path must be set before activate, because activation already reads the
    // list.
    ChoosePartyNameView& nameScreen(const std::string& listText = "") {
        if (!listText.empty()) list.write(listText);
        nameView_ = std::make_unique<ChoosePartyNameView>(ui(), &party());
        nameView_->savedGamesList = list.path;
        nameView_->activate();
        return *nameView_;
    }
    UITextField& nameField() { return *nameView_->findComponentAs<UITextField>("PartyName"); }
    template <class T>
    T* topAs() {
        return dynamic_cast<T*>(ui().topView());
    }
    // Abandoning asks the whole ui to quit and close every view, with the kPartyCreationAbandoned
    // exit code.
    void expectAbandoned() {
        EXPECT_TRUE(ui().state->quitRequested);
        EXPECT_TRUE(ui().state->closeAllOnQuit);
        EXPECT_EQ(ui().state->exitCode, kPartyCreationAbandoned);
    }

    test::ViewsFixture fixture;
    TempList list;
    std::unique_ptr<ChoosePartyNameView> nameView_;

private:
    bool savedSingleMode_ = false;
};

TEST_F(PartyCreation, NameScreenShowsItsTitleAndTakesTypingAtOnce) {
    auto& view = nameScreen();
    EXPECT_EQ(view.findComponentAs<UIMenuHeader>("MenuHeader")->titleLabel->getText(), getStringTable().get(kPartyNameTitle));
    // Focus starts on the name field, so typing goes into it without a click.
    EXPECT_EQ(view.focused(), &nameField());
    EXPECT_TRUE(ui().views.empty());  // a free slot: nothing to say
}

TEST_F(PartyCreation, EscapeOnTheNameScreenAbandonsWithoutAQuestion) {
    auto& view = nameScreen();
    nameField().setText("Wanderers");
    view.onKeyDown(keyOf(SDLK_ESCAPE));
    expectAbandoned();
    EXPECT_TRUE(ui().views.empty());
}

// Neither Return nor keypad Enter does anything with an empty name: no quit, no box, no next
// screen, and no name set.
TEST_F(PartyCreation, EnterWithoutANameDoesNothing) {
    auto& view = nameScreen();
    view.onKeyDown(keyOf(SDLK_RETURN));
    view.onKeyDown(keyOf(SDLK_KP_ENTER));
    EXPECT_FALSE(ui().state->quitRequested);
    EXPECT_TRUE(ui().views.empty());
    EXPECT_EQ(ui().state->replacementView.get(), nullptr);
    EXPECT_EQ(party().partyNameText(), "");
}

// Slots 0 and 1 are taken, so the new party goes into slot 2 and the race screen is queued as the
// replacement.
TEST_F(PartyCreation, AcceptingSetsUpThePartyInTheFreeSlotAndAsksForTheFirstRace) {
    drav::test::loadSampleTables();  // the race screen lists the races
    auto& view = nameScreen("[Games]\n0=Alpha\n1=Beta\n");
    nameField().setText("Wanderers");
    view.onKeyDown(keyOf(SDLK_RETURN));
    EXPECT_NE(dynamic_cast<ChooseRaceView*>(ui().state->replacementView.get()), nullptr);
    EXPECT_EQ(party().saveSlot, 2);
    EXPECT_EQ(party().partyNameText(), "Wanderers");
    EXPECT_FALSE(party().isSingleCharacterParty());

    // A name longer than the record holds is cut, never written past it.
    nameField().maxChars = 100;
    // The field's own limit is raised so the text reaches the party record. The record keeps the
    // first 14 characters, "The Company of".
    nameField().setText("The Company of the Long Road");
    view.accept(false);
    EXPECT_EQ(party().partyNameText(), "The Company of");
}

// With the mode on, Enter first asks a yes/no question. 'y' makes a party of one, so the header
// counts "1 of 1".
TEST_F(PartyCreation, SingleCharacterModeAsksFirstAndAYesMakesAPartyOfOne) {
    drav::test::loadSampleTables();  // the race screen lists the races
    config().enableSingleCharacterMode = true;
    auto& view = nameScreen();
    nameField().setText("Loner");
    view.onKeyDown(keyOf(SDLK_RETURN));
    auto* question = topAs<ConfirmationBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findComponentAs<UILabel>("MessageText")->getText(),
              getStringTable().get(kSingleCharacterQuestion));
    question->onKeyDown(keyOf(SDLK_y, 'y'));
    EXPECT_NE(dynamic_cast<ChooseRaceView*>(ui().state->replacementView.get()), nullptr);
    EXPECT_TRUE(party().isSingleCharacterParty());
    EXPECT_EQ(partyCreationHeaderTitle(party(), 0), "New party: member 1 of 1");
}

// With no free slot the box appears as soon as the screen activates, and closing it abandons
// creation. After ui().reset() a forced accept sets no name and no next screen, and it shows a box
// again.
TEST_F(PartyCreation, WithEverySlotTakenTheScreenSaysSoAndClosingItAbandons) {
    auto& view = nameScreen(allSlotsUsed());
    auto* box = topAs<MessageBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->findComponentAs<UILabel>("MessageText")->getText(), getStringTable().get(kNoFreeSaveSlotText));
    EXPECT_FALSE(ui().state->quitRequested);
    box->onKeyDown(keyOf(SDLK_SPACE));
    expectAbandoned();

    // Accepting with no slot free (the box got past) sets nothing up.
    ui().reset();
    nameField().setText("Late");
    view.accept(false);
    EXPECT_EQ(party().partyNameText(), "");
    EXPECT_EQ(ui().state->replacementView.get(), nullptr);
    EXPECT_NE(topAs<MessageBox>(), nullptr);
}

// A whole saved game of the party `name` in the slot of the folder; the running party
// and world are fresh again afterwards.
void saveGameIn(const std::string& folder, std::uint16_t slot, const std::string& name) {
    // The player's cell and level id are kept so they can be restored after the save. The saved
    // world is a 12 by 10 level with the party at (2, 3) on level 1.
    const IntVector2 cell = partyCell;
    const std::int32_t levelId = currentLevelId;
    auto saved = std::make_unique<PartyData>();
    saved->setupNewParty(slot, name, false);
    setParty(std::move(saved));
    deleteWorld();
    getWorld().level = std::make_unique<Level>(12, 10);
    partyCell = {2, 3};
    currentLevelId = 1;
    std::string error;
    EXPECT_TRUE(saveGameTo(folder, &error)) << error;
    deleteWorld();
    setParty(std::make_unique<PartyData>());
    partyCell = cell;
    currentLevelId = levelId;
}

// Games on disk that the list of saved games has lost (a list cut short or replaced, a
// game stopped between its first save and its listing) are listed again when the name
// screen opens, before a slot is sought for the new party, and the player is told of
// them once.
TEST_F(PartyCreation, TheNameScreenListsLostGamesAgainBeforeSeekingASlotAndSaysSoOnce) {
    drav::test::loadSampleTables();  // a saved level is read with the block table
    test::TempDir saves;
    const std::string folder = saves.path().string() + "/";
    const std::string listPath = folder + "sgames.cfg";
    saveGameIn(folder, 0, "Moorwalkers");
    const std::string told = "The saved game \"Moorwalkers\" in slot 0 was missing from the list of saved games; it "
                             "is listed again under the name its own save holds.";
    const auto boxText = [&] {
        auto* box = topAs<MessageBox>();
        return box ? box->findComponentAs<UILabel>("MessageText")->getText() : std::string("(no box)");
    };

    // Every other slot taken: the lost game is listed first, and the box says both.
    std::string others = "[Games]\n";
    for (int i = 1; i < kSaveSlotCount; ++i) others += std::to_string(i) + "=Party " + std::to_string(i) + "\n";
    saves.write("sgames.cfg", others);
    auto view = std::make_unique<ChoosePartyNameView>(ui(), &party());
    view->savedGamesList = listPath;
    view->activate();
    EXPECT_EQ(SavedGames(listPath).entry(0).name, "Moorwalkers");
    EXPECT_EQ(boxText(), told + "\n" + std::string(getStringTable().get(kNoFreeSaveSlotText)));

    // With slots free: told in a box of its own, and only at the first activation
    // (the screen is activated again when the box closes).
    ui().reset();
    saves.write("sgames.cfg", "[Games]\n1=Ravens\n");
    view = std::make_unique<ChoosePartyNameView>(ui(), &party());
    view->savedGamesList = listPath;
    view->activate();
    EXPECT_EQ(SavedGames(listPath).entry(0).name, "Moorwalkers");
    EXPECT_EQ(boxText(), told);
    ui().reset();
    std::filesystem::remove(listPath);
    view->activate();
    EXPECT_TRUE(ui().views.empty());
    EXPECT_FALSE(SavedGames(listPath).entry(0).used());
}

TEST_F(PartyCreation, HeaderNamesTheMemberAndThePartySize) {
    // A default party has 8 members, and the title counts from 1, so index 7 reads "8 of 8".
    EXPECT_EQ(partyCreationHeaderTitle(party(), 0), "New party: member 1 of 8");
    EXPECT_EQ(partyCreationHeaderTitle(party(), 7), "New party: member 8 of 8");
}

// Finishing the last member (index 7) leads to the story, and an earlier member leads to the race
// screen for the next one. Restarting a member also goes to the race screen. For a
// single-character party, member 0 is the last, so finishing it goes to the story.
TEST_F(PartyCreation, FinishingAMemberGoesOnToTheNextOrToTheStory) {
    drav::test::loadSampleTables();  // the race screen lists the races
    startNextPartyMember(ui(), party().member(7));
    EXPECT_NE(dynamic_cast<ShowStoryView*>(ui().state->replacementView.get()), nullptr);
    startNextPartyMember(ui(), party().member(6));
    EXPECT_NE(dynamic_cast<ChooseRaceView*>(ui().state->replacementView.get()), nullptr);
    restartPartyMember(ui(), party().member(3));
    EXPECT_NE(dynamic_cast<ChooseRaceView*>(ui().state->replacementView.get()), nullptr);
    // A character outside the party is a fault, not some other member's turn.
    Character stranger;
    EXPECT_THROW(startNextPartyMember(ui(), stranger), std::logic_error);

    party().setupNewParty(0, "Loner", true);
    ui().state->replacementView.reset();
    startNextPartyMember(ui(), party().member(0));
    EXPECT_NE(dynamic_cast<ShowStoryView*>(ui().state->replacementView.get()), nullptr);
}

TEST_F(PartyCreation, ReplacingDropsAReplacementAlreadyWaiting) {
    // Only the replacement queued last is kept: the first story view is dropped and the second
    // waits.
    replaceTopView(ui(), makeShowStoryView(ui()));
    auto fresh = makeShowStoryView(ui());
    UIView* second = fresh.get();
    replaceTopView(ui(), std::move(fresh));
    EXPECT_EQ(ui().state->replacementView.get(), second);
}

// 'n' leaves creation running, and a second question answered with 'y' abandons it.
TEST_F(PartyCreation, AbandoningAsksFirstAndOnlyYesAbandons) {
    askAbandonPartyCreation(ui());
    auto* question = topAs<ConfirmationBox>();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->findComponentAs<UILabel>("MessageText")->getText(),
              getStringTable().get(kAbandonCreationQuestion));
    question->onKeyDown(keyOf(SDLK_n, 'n'));
    EXPECT_FALSE(ui().state->quitRequested);

    askAbandonPartyCreation(ui());
    topAs<ConfirmationBox>()->onKeyDown(keyOf(SDLK_y, 'y'));
    expectAbandoned();
}

// Member 7 is the last, so Return on its creation skills screen goes to the story. 'r' restarts it
// at the race screen and 'x' goes to the stats screen. Escape only asks the abandon question, so
// nothing quits yet.
TEST_F(PartyCreation, SkillsScreenKeysLeadIntoTheLineForItsOwnCharacter) {
    drav::test::loadSampleTables();
    installPartyCreationLinks();
    ui().pushView(std::make_unique<CharacterSkillsView>(ui(), &party().member(7), CharacterSkillsView::kCreation));
    auto* skills = topAs<CharacterSkillsView>();
    ASSERT_NE(skills, nullptr);
    skills->onKeyDown(keyOf(SDLK_RETURN));
    EXPECT_NE(dynamic_cast<ShowStoryView*>(ui().state->replacementView.get()), nullptr);
    skills->onKeyDown(keyOf(SDLK_r, 'r'));
    EXPECT_NE(dynamic_cast<ChooseRaceView*>(ui().state->replacementView.get()), nullptr);
    skills->onKeyDown(keyOf(SDLK_x, 'x'));
    EXPECT_NE(dynamic_cast<CharacterStatsView*>(ui().state->replacementView.get()), nullptr);
    skills->onKeyDown(keyOf(SDLK_ESCAPE));
    EXPECT_NE(topAs<ConfirmationBox>(), nullptr);
    EXPECT_FALSE(ui().state->quitRequested);
}

// Each page opens on the second 0.05 s step, not the first. While a page is open even a full
// second adds no view. The box is closed and the pops are cleared by hand, so the next page's
// timing starts fresh.
TEST_F(PartyCreation, StoryShowsFivePagesEachAMomentAfterTheLastClosedThenEndsTheLoop) {
    ui().pushView(makeShowStoryView(ui()));
    auto* story = topAs<ShowStoryView>();
    ASSERT_NE(story, nullptr);
    for (int page = 0; page < ShowStoryView::kPageCount; ++page) {
        SCOPED_TRACE(page);
        story->lateUpdate(0.05f);
        EXPECT_EQ(ui().topView(), story);  // not yet
        story->lateUpdate(0.05f);
        auto* box = topAs<MessageBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->findComponentAs<UILabel>("MessageText")->getText(),
                  getStringTable().get(crc32OfString("HELP_TEXT_1_" + std::to_string(page))));
        // Nothing moves on while the page is open.
        story->lateUpdate(1.0f);
        EXPECT_EQ(ui().views.size(), 2u);
        box->onKeyDown(keyOf(SDLK_SPACE));
        ui().views.pop_back();
        ui().pendingPops = 0;
    }
    EXPECT_FALSE(ui().state->quitRequested);
    // Another step after the last page is closed opens no new box. Instead it ends the loop with
    // kStoryFinished.
    story->lateUpdate(0.08f);
    EXPECT_EQ(ui().views.size(), 1u);
    EXPECT_TRUE(ui().state->quitRequested);
    EXPECT_TRUE(ui().state->closeAllOnQuit);
    EXPECT_EQ(ui().state->exitCode, ShowStoryView::kStoryFinished);
}

}  // namespace
}  // namespace drav
