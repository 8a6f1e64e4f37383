// The credits and game-cleared screens.
#include <gtest/gtest.h>

#include <SDL.h>

#include "core/StringTable.h"
#include "ui/UIText.h"
#include "views/CreditsView.h"
#include "views/GameClearView.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"

namespace drav {
namespace {

using test::keyOf;

// creditsWithVersion replaces only the first exact "%VERSION" token with the three-decimal
// version; text without the token comes back unchanged.
TEST(Credits, VersionFilledIn) {
    EXPECT_EQ(creditsWithVersion("Version %VERSION"), "Version 2.105");
    EXPECT_EQ(creditsWithVersion("no version here"), "no version here");
    // Only one replacement per call, so the second token stays as written.
    EXPECT_EQ(creditsWithVersion("%VERSION and %VERSION"), "2.105 and %VERSION");
    // A token missing its last letter does not match and is left alone.
    EXPECT_EQ(creditsWithVersion("%VERSIO"), "%VERSIO");
}

TEST(Credits, ShowsTheTextAndClosesOnAnyKeyOrTheBackButton) {
    test::ViewsFixture f;
    CreditsView credits(f.ui());
    const std::string text = credits.findComponentAs<UILabel>("CreditsText")->getText();
    EXPECT_NE(text.find("Version 2.105"), std::string::npos) << text;
    EXPECT_EQ(text.find("2.1055"), std::string::npos) << text;  // three decimals, not the menu's four
    EXPECT_EQ(text.find("%VERSION"), std::string::npos);
    EXPECT_EQ(credits.findComponentAs<UILabel>("MenuHeader")->getText(), "Credits");

    // A click on the text itself does not close the screen; only the back button pops it.
    credits.onClick(UIClickEvent{credits.findComponent("CreditsText"), 0, 0});
    EXPECT_EQ(f.ui().pendingPops, 0);
    credits.onClick(UIClickEvent{credits.findComponent("BackButton"), 0, 0});
    EXPECT_EQ(f.ui().pendingPops, 1);
    // Reset the counter so the pop from the key is counted on its own.
    f.ui().pendingPops = 0;
    // F5 has no character, yet it still closes the screen.
    credits.onKeyDown(keyOf(SDLK_F5, 0));
    EXPECT_EQ(f.ui().pendingPops, 1);
}

TEST(GameClear, PagesAfterAPauseOnePerKeyThenCloses) {
    test::ViewsFixture f;
    GameClearView view(f.ui());
    auto* story = view.findComponentAs<UILabel>("StoryText");
    ASSERT_NE(story, nullptr);
    // After one second the opening pause is still running, so a key does nothing yet.
    view.update(1.0f);
    view.onKeyDown(keyOf(SDLK_SPACE, ' '));  // too early: nothing
    EXPECT_EQ(view.page, -1);
    // A total of exactly 1.5 s is still inside the pause; the first page needs more than that.
    view.update(0.5f);  // exactly 1.5 s: not yet
    EXPECT_EQ(view.page, -1);
    EXPECT_FALSE(view.update(0.01f));
    EXPECT_EQ(view.page, 0);
    EXPECT_EQ(story->getText(), getStringTable().get(crc32("END_TEXT_0")));
    // Each of keys one to four turns one page with no pop.
    for (int i = 1; i <= 4; ++i) {
        view.onKeyDown(keyOf(SDLK_SPACE, ' '));
        EXPECT_EQ(view.page, i);
        EXPECT_EQ(story->getText(), getStringTable().get(crc32OfString("END_TEXT_" + std::to_string(i))));
        EXPECT_EQ(f.ui().pendingPops, 0);
    }
    // With page 4 shown, the next key pops the view instead of paging.
    view.onKeyDown(keyOf(SDLK_SPACE, ' '));  // the fifth key after the first page
    EXPECT_EQ(f.ui().pendingPops, 1);
    // Another key after closing does not add a second pop.
    view.onKeyDown(keyOf(SDLK_SPACE, ' '));
    EXPECT_EQ(f.ui().pendingPops, 1);
}

TEST(GameClear, EveryPageHasAText) {
    test::ViewsFixture f;
    // Every page index below kPageCount must have its "END_TEXT_<i>" string in the table.
    for (int i = 0; i < GameClearView::kPageCount; ++i)
        EXPECT_TRUE(getStringTable().has(crc32OfString("END_TEXT_" + std::to_string(i)))) << i;
    EXPECT_TRUE(getStringTable().has(kCreditsText));
    EXPECT_TRUE(getStringTable().has(kLoadGameFailedText));
}

}  // namespace
}  // namespace drav
