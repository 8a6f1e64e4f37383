// The saved-game chooser: what it lists, where it starts, its keys and buttons, and
// what continuing and deleting do to the list of saved games.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <vector>

#include "core/IniFile.h"
#include "core/StringTable.h"
#include "support/TempDir.h"
#include "ui/UIGameList.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIText.h"
#include "views/ContinueGameView.h"
#include "views/MessageBox.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"

namespace drav {
namespace {

using test::keyOf;
using test::TempDir;

// Slots 3, 5 and 17 are named, but only slot 3 has level, year and day figures. Slot 17 lies past
// the sixteen slots 0..15 and is not listed, and LastLoad selects slot 3 at start.
constexpr const char* kList =
    "[Games]\n3=Ravens\n5=Wolves\n17=Far\n[Levels]\n3=7\n[Year]\n3=2\n[Day]\n3=164\n[Other]\nLastLoad=3\n";

struct ChooserFixture {
    explicit ChooserFixture(const std::string& list = kList) {
        // An empty list string writes no file at all, which the no-list test relies on.
        if (!list.empty()) dir.write("sgames.cfg", list);
    }
    // Pushes a chooser over the list; the callback records the slots and answers `answer`.
    ContinueGameView& open() {
        auto view = std::make_unique<ContinueGameView>(f.ui(), [this](std::int32_t slot) {
            // The slot continued is noted before the load is tried.
            lastLoadSeen.push_back(IniFile(listPath()).getInt("Other", "LastLoad", -1));
            loads.push_back(slot);
            // The throw happens after the slot is recorded, so a throwing load still shows in
            // loads.
            if (throwOnLoad) throw std::runtime_error("the file is damaged");
            return answer;
        });
        // The paths are set before the push because the push activates the view, and the list
        // file's contents are seen by the tests right after opening.
        view->savedGamesList = listPath();
        view->saveFolder = dir.path().string() + "/";
        ContinueGameView& ref = *view;
        f.ui().pushView(std::move(view));  // not running: on the stack at once, activated
        return ref;
    }
    std::string listPath() const { return dir.file("sgames.cfg"); }
    // Message and confirmation boxes opened by the chooser end up here, above it.
    UIView* top() { return f.ui().views.back().get(); }

    TempDir dir;
    test::ViewsFixture f;
    std::vector<std::int32_t> loads;
    std::vector<std::int32_t> lastLoadSeen;
    bool answer = false;
    bool throwOnLoad = false;
};

bool enabled(ContinueGameView& view, const char* name) { return view.findComponent(name)->enabled; }

TEST(ContinueGame, ListsTheSixteenSlotsAndStartsOnTheGameContinuedLast) {
    ChooserFixture c;
    ContinueGameView& view = c.open();
    EXPECT_EQ(view.findComponentAs<UIMenuHeader>("MenuHeader")->titleLabel->getText(), "Continue Game");
    UIGameList& list = *view.gameList();
    ASSERT_EQ(list.entryCount(), 16);  // slot 17 is not listed
    EXPECT_EQ(list.entries[3].name, "Ravens");
    // The level, year and day of slot 3 become figures 7, 2 and 164. Slot 5 has no level entry,
    // yet shows 1.
    EXPECT_EQ(list.entries[3].figure1, 7);
    EXPECT_EQ(list.entries[3].figure2, 2);
    EXPECT_EQ(list.entries[3].figure3, 164);
    EXPECT_EQ(list.entries[5].figure1, 1);
    EXPECT_TRUE(list.entries[0].name.empty());
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(view.focused(), &list);
    EXPECT_TRUE(enabled(view, "ContinueButton"));
    EXPECT_TRUE(enabled(view, "DeleteButton"));
    // A free slot disables both buttons, and Enter there does nothing.
    view.onKeyDown(keyOf(SDLK_UP));
    EXPECT_EQ(list.selected, 2);
    EXPECT_FALSE(enabled(view, "ContinueButton"));
    EXPECT_FALSE(enabled(view, "DeleteButton"));
    // The second argument is the character code, here the carriage return for Enter and 127 for
    // Delete.
    view.onKeyDown(keyOf(SDLK_RETURN, 13));
    view.onKeyDown(keyOf(SDLK_DELETE, 127));
    EXPECT_TRUE(c.loads.empty());
    EXPECT_EQ(c.top(), &view);
    EXPECT_EQ(c.f.ui().pendingPops, 0);
}

TEST(ContinueGame, StartsOnTheRecordedSlotEvenWhenItIsFree) {
    struct Case {
        const char* list;
        std::int32_t selected;
    };
    // LastLoad selects its slot even when that slot is free (7). Out-of-range, negative and
    // non-numeric values, and a file that is not readable as a list, all fall back to slot 0.
    const Case cases[] = {
        {"[Other]\nLastLoad=7\n", 7},  {"[Other]\nLastLoad=17\n", 0}, {"[Other]\nLastLoad=-2\n", 0},
        {"[Other]\nLastLoad=x\n", 0},  {"garbage\x01\xff", 0},
    };
    for (const Case& k : cases) {
        ChooserFixture c(k.list);
        EXPECT_EQ(c.open().gameList()->selected, k.selected) << k.list;
    }
}

TEST(ContinueGame, WithoutAListEverySlotIsFreeAndNothingIsWritten) {
    ChooserFixture c("");
    ContinueGameView& view = c.open();
    UIGameList& list = *view.gameList();
    ASSERT_EQ(list.entryCount(), 16);
    for (std::int32_t i = 0; i < 16; ++i) {
        ASSERT_EQ(list.rowLabels(i).size(), 1u);
        // Every free slot shows a single label with the free-slot text and no figure lines.
        EXPECT_EQ(list.rowLabels(i)[0]->getText(), getStringTable().get(crc32("SAVEGAME_FREE_SLOT")));
    }
    view.onKeyDown(keyOf(SDLK_RETURN, 13));
    view.onKeyDown(keyOf(SDLK_BACKSPACE, 8));
    view.onClick({view.findComponent("ContinueButton"), 1, 1});
    EXPECT_TRUE(c.loads.empty());
    EXPECT_EQ(c.top(), &view);
    // The list file still does not exist afterwards, so neither Enter, Backspace nor the button
    // created one.
    EXPECT_FALSE(std::filesystem::exists(c.listPath()));
}

TEST(ContinueGame, ContinuingNotesTheSlotThenAsksTheCallback) {
    const std::int32_t keys[] = {SDLK_RETURN, SDLK_SPACE, SDLK_KP_ENTER};
    for (std::int32_t k : keys) {
        ChooserFixture c;
        ContinueGameView& view = c.open();
        view.gameList()->setSelected(5);
        // A load that fails keeps the chooser, but the slot is noted all the same.
        view.onKeyDown(keyOf(k));
        // With answer false, the load is tried once, slot 5 is already on disk as LastLoad, and
        // the chooser stays with no pop.
        EXPECT_EQ(c.loads, std::vector<std::int32_t>{5}) << k;
        EXPECT_EQ(c.lastLoadSeen, std::vector<std::int32_t>{5}) << k;
        EXPECT_EQ(c.f.ui().pendingPops, 0) << k;
        // A load that succeeds closes it, once.
        c.answer = true;
        view.onKeyDown(keyOf(k));
        // The second press after a successful load is ignored: loads grows from 1 to 2, not 3, and
        // one pop is pending.
        view.onKeyDown(keyOf(k));
        EXPECT_EQ(c.loads.size(), 2u) << k;
        EXPECT_EQ(c.f.ui().pendingPops, 1) << k;
    }
}

TEST(ContinueGame, TheButtonAndTheListContinueToo) {
    ChooserFixture c;
    c.answer = true;
    ContinueGameView& view = c.open();
    // Activating row 3 loads that row; the button in the second fixture loads the selected row,
    // which is 3 because of LastLoad.
    view.onItemActivated({view.gameList(), 3});
    EXPECT_EQ(c.loads, std::vector<std::int32_t>{3});
    ChooserFixture d;
    ContinueGameView& other = d.open();
    other.onClick({other.findComponent("ContinueButton"), 1, 1});
    EXPECT_EQ(d.loads, std::vector<std::int32_t>{3});
}

TEST(ContinueGame, ARepeatingKeyDoesNothing) {
    ChooserFixture c;
    ContinueGameView& view = c.open();
    // The third argument marks the key as a repeat; repeats are ignored even for Escape, which
    // would otherwise close the chooser.
    for (std::int32_t k : {SDLK_RETURN, SDLK_DELETE, SDLK_ESCAPE}) view.onKeyDown(keyOf(k, 0, true));
    EXPECT_TRUE(c.loads.empty());
    EXPECT_EQ(c.top(), &view);
    EXPECT_EQ(c.f.ui().pendingPops, 0);
}

TEST(ContinueGame, ALoadThatThrowsIsReportedAndTheChooserStays) {
    ChooserFixture c;
    c.throwOnLoad = true;
    ContinueGameView& view = c.open();
    view.onKeyDown(keyOf(SDLK_RETURN, 13));
    auto* box = dynamic_cast<MessageBox*>(c.top());
    ASSERT_NE(box, nullptr);
    // The message box shows the exception's own text.
    EXPECT_NE(box->findComponentAs<UILabel>("MessageText")->getText().find("the file is damaged"), std::string::npos);
    EXPECT_EQ(c.f.ui().pendingPops, 0);
    // The failed load leaves the list file untouched, and slot 3 is still named.
    EXPECT_EQ(IniFile(c.listPath()).get("Games", "3", ""), "Ravens");
}

// Games on disk that the list does not name are not hidden without a word: the
// chooser tries to list them again from their own saves and tells the player what it
// found, once per opening (here a file that cannot be read as a game).
TEST(ContinueGame, GamesOnDiskTheListDoesNotNameAreToldOf) {
    ChooserFixture c;
    // A save file for slot 0, which the list leaves free, is what the chooser reports.
    c.dir.write("Savegame.g0", "not a game");
    ContinueGameView& view = c.open();
    auto* box = dynamic_cast<MessageBox*>(c.top());
    ASSERT_NE(box, nullptr);
    const std::string told = box->findComponentAs<UILabel>("MessageText")->getText();
    EXPECT_NE(told.find("The saved game in slot 0 is missing from the list of saved games"), std::string::npos) << told;
    EXPECT_EQ(view.gameList()->entries[3].name, "Ravens");
    // After the box is removed and the chooser is activated again, no second box appears.
    c.f.ui().views.pop_back();
    view.activate();
    EXPECT_EQ(c.top(), &view);
}

TEST(ContinueGame, DeletingAsksFirstAndRemovesOnlyTheName) {
    for (std::int32_t k : {SDLK_DELETE, SDLK_BACKSPACE}) {
        ChooserFixture c;
        ContinueGameView& view = c.open();
        // The save file exists so the test can check that deleting leaves it on disk.
        c.dir.write("Savegame.g3", "game");
        // No: nothing changes.
        view.onKeyDown(keyOf(k));
        auto* question = dynamic_cast<ConfirmationBox*>(c.top());
        ASSERT_NE(question, nullptr) << k;
        EXPECT_EQ(question->findComponentAs<UILabel>("MessageText")->getText(),
                  getStringTable().get(kDeleteSavedGameQuestion));
        // Enter on the question answers no, and the list keeps slot 3's name.
        question->onKeyDown(keyOf(SDLK_RETURN, 13));
        EXPECT_EQ(IniFile(c.listPath()).get("Games", "3", ""), "Ravens");
        // Yes: slot 3 is free and stays selected; its figures and files stay.
        view.onKeyDown(keyOf(k));
        // 'y' answers yes; only the Games entry for slot 3 goes, and its Levels entry of 7
        // remains.
        dynamic_cast<ConfirmationBox*>(c.top())->onKeyDown(keyOf('y', 'y'));
        const IniFile after(c.listPath());
        EXPECT_EQ(after.get("Games", "3", "(none)"), "(none)");
        EXPECT_EQ(after.get("Games", "5", ""), "Wolves");
        EXPECT_EQ(after.getInt("Levels", "3", 0), 7);
        EXPECT_TRUE(std::filesystem::exists(c.dir.file("Savegame.g3")));
        EXPECT_TRUE(view.gameList()->entries[3].name.empty());
        EXPECT_EQ(view.gameList()->selected, 3);
        EXPECT_FALSE(enabled(view, "ContinueButton"));
        EXPECT_TRUE(c.loads.empty());
    }
}

TEST(ContinueGame, EscapeAndBackClose) {
    ChooserFixture c;
    ContinueGameView& view = c.open();
    view.onKeyDown(keyOf(SDLK_ESCAPE, 27));
    // Escape and then Back on the same chooser still leave one pending pop.
    view.onClick({view.findComponent("BackButton"), 1, 1});
    EXPECT_EQ(c.f.ui().pendingPops, 1);
    ChooserFixture d;
    ContinueGameView& other = d.open();
    other.onClick({other.findComponent("BackButton"), 1, 1});
    EXPECT_EQ(d.f.ui().pendingPops, 1);
    EXPECT_TRUE(d.loads.empty());
}

TEST(ContinueGame, ShowsAScreenshotWhenItCanBeRead) {
    ChooserFixture c;
    // Slot 3: a real picture; slot 5: a file that is no picture at all.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    // A 4×4 PNG is written for slot 3; IMG_SavePNG returns 0 on success.
    ASSERT_EQ(IMG_SavePNG(surface, c.dir.file("Savegame3.png").c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
    c.dir.write("Savegame5.png", "not a picture");
    c.dir.write("Savegame0.png", "a free slot shows no picture");
    ContinueGameView& view = c.open();
    const UIGameList& list = *view.gameList();
    ASSERT_NE(list.entries[3].screenshot, nullptr);
    EXPECT_EQ(list.entries[3].screenshot->width(), 4);
    // The loaded screenshot keeps the picture's width of 4 and gets filter mode 1.
    EXPECT_EQ(list.entries[3].screenshot->filter(), 1);
    EXPECT_EQ(list.entries[5].screenshot, nullptr);
    EXPECT_EQ(list.entries[5].name, "Wolves");
    // Slot 0 is free, so its picture file is not shown even though it exists.
    EXPECT_EQ(list.entries[0].screenshot, nullptr);
}

TEST(ContinueGame, TheTextsExist) {
    test::ViewsFixture f;
    // The free-slot text and the two figure-line texts are looked up by the CRC-32 of their names.
    for (const std::uint32_t id : {kContinueGameTitle, kDeleteSavedGameQuestion, crc32("SAVEGAME_FREE_SLOT"),
                                   crc32("SAVEGAME_FIGURE_LINE_1"), crc32("SAVEGAME_FIGURE_LINE_2")})
        EXPECT_TRUE(getStringTable().has(id)) << std::hex << id;
}

}  // namespace
}  // namespace drav
