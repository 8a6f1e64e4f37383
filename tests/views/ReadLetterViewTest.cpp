// The letter screen shows the text its item's kind names and closes on a key.
#include <gtest/gtest.h>

#include <SDL.h>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/JsonRead.h"
#include "core/StringTable.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "ui/UIText.h"
#include "views/ReadLetterView.h"
#include "views/ViewsTestSupport.h"
#include "views/widgets/UIMenuHeader.h"

namespace {

using drav::test::contentFile;
using drav::test::keyOf;

// The sample items and two letters of different kinds that carry the same text.
class LetterScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample items are read as JSON so the two letters can be added before the database is
        // built.
        auto items = drav::parseJson(contentFile("Configs/Items.json"));
        for (const char* name : {"Sealed letter", "Torn letter"})
            items["BaseItemData"].push_back({{"Name", name},
                                             {"ItemType", "Generic"},
                                             {"Weight", 0},
                                             {"Price", 1},
                                             {"Goodness", 0},
                                             {"Rarity", 0},
                                             {"ActionTexts", {{"OnRead", "END_TEXT_1"}}}});
        // The database is built from the edited JSON text and installed for the screen to look
        // items up.
        drav::ItemDatabase::install(
            std::make_unique<drav::ItemDatabase>(items.dump(), contentFile("Configs/ItemGen.json")));
    }
    // Discarded so later tests do not see the added letters.
    void TearDown() override { drav::ItemDatabase::discard(); }

    drav::test::ViewsFixture fixture;
};

TEST_F(LetterScreen, ShowsTheTextItsKindNamesAndClosesOnAKey) {
    // The expected text is looked up by the crc32 of the key the letters name under OnRead.
    const std::string text = drav::getStringTable().get(drav::crc32("END_TEXT_1"));
    for (const char* name : {"Sealed letter", "Torn letter"}) {
        // Reset each pass so the pop count belongs to this letter alone.
        fixture.ui().pendingPops = 0;
        drav::ReadLetterView view(fixture.ui(), drav::Item(name));
        EXPECT_EQ(view.findComponentAs<drav::UILabel>("LetterText")->getText(), text) << name;
        EXPECT_EQ(view.findComponentAs<drav::UIMenuHeader>("MenuHeader")->titleLabel->getText(), "Reading");
        // The third argument marks a key repeat, which the screen ignores.
        view.onKeyDown(keyOf(SDLK_a, 'a', true));
        EXPECT_EQ(fixture.ui().pendingPops, 0) << "a repeat of the key that opened it";
        // A fresh press of any key closes the screen with one pop.
        view.onKeyDown(keyOf(SDLK_a, 'a'));
        EXPECT_EQ(fixture.ui().pendingPops, 1);
    }
}

}  // namespace
