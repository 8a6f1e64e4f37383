// The mercenary hiring screen: the list and the account of the selected mercenary,
// hiring and its refusal, and the selection after a hire.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <memory>
#include <string>

#include "core/Datapack.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/Race.h"
#include "rpg/Character.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/ArtificerView.h"
#include "views/GameMainView.h"
#include "views/MercenaryView.h"
#include "views/MessageBox.h"
#include "views/ViewsTestSupport.h"
#include "rpg/CreatureType.h"
#include "ui/UIImages.h"
#include "views/widgets/UIMenuHeader.h"
#include "world/Level.h"
#include "world/Shops.h"

namespace drav {
namespace {

// Hiring starts the clock that the exploration screen's wage collection reads.
static_assert(kMercenaryLastPaymentProperty == kMercenaryLastPaidProperty);

// Builds a key press for the screens' onKeyDown. When keyCode is left at 0 the character doubles
// as the key code, so key('h') sends 'h' as both, while key(0, SDLK_ESCAPE) sends a key with no
// character.
KeyboardResult key(char c, std::int32_t keyCode = 0) {
    KeyboardResult k;
    k.character = c;
    k.keyCode = keyCode ? keyCode : c;
    return k;
}

// Five mercenaries, Merc 0 to Merc 4, at levels 5 to 9. Each has a wage of 12.7, a short sword in
// the right hand and leather armour on the body. The tests later shrink stock and refill the list,
// and they check stock after hires.
class HiringScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::loadSampleTables(true);
        setParty(std::make_unique<PartyData>());
        for (int i = 0; i < 5; ++i) {
            auto m = std::make_unique<Character>();
            m->name = "Merc " + std::to_string(i);
            m->level = 5 + i;
            m->setVariableDouble(kMercenaryWageProperty, 12.7);
            m->inventory.equipment[kSlotRightHand] = Item("Short sword");
            m->inventory.equipment[kSlotBody] = Item("Leather armour");
            stock.mercenaries.push_back(std::move(m));
        }
        dealer.setName("Korrin the broker");
        fixture = std::make_unique<test::ViewsFixture>();
        screen = std::make_unique<HireMercenaryView>(fixture->ui(), &dealer, stock);
    }
    // The screen was built on the fixture's ui, so it is destroyed before the fixture.
    void TearDown() override {
        screen.reset();
        fixture.reset();
    }
    std::string labelText(const char* name) const { return screen->findComponentAs<UILabel>(name)->getText(); }
    bool visible(const char* name) const { return screen->findComponent(name)->visible; }
    // Gives an empty string when no view is queued or the top view is not a MessageBox, so a
    // missing refusal fails the comparison instead of crashing.
    std::string topMessage() const {
        auto& views = fixture->ui().views;
        auto* box = views.empty() ? nullptr : dynamic_cast<MessageBox*>(views.back().get());
        return box ? box->findComponentAs<UILabel>("MessageText")->getText() : std::string();
    }
    // The tests read the detail labels only after this lateUpdate pass, which follows each
    // selection.
    void select(std::int32_t row) {
        screen->mercenaryList->select(row);
        screen->lateUpdate(0.0f);
    }

    ShopStock stock;
    CreatureGroup dealer;
    std::unique_ptr<test::ViewsFixture> fixture;
    std::unique_ptr<HireMercenaryView> screen;
};

TEST_F(HiringScreenTest, ListsTheMercenariesAndDescribesTheSelectedOne) {
    ASSERT_EQ(screen->mercenaryList->itemCount(), 5);
    // Row 1 is Merc 1, built with level 5 + 1 = 6, hence "%level" 6 below.
    select(1);
    EXPECT_EQ(labelText("MercenaryName"), "Merc 1");
    const StringTable& s = getStringTable();
    // Wage 12.7 shows as 12; six days of it, 72, hire the mercenary.
    const std::string expected = replacePlaceholders(s.get(mercenarytext::kLevelRaceClass),
                                                     {{"%level", "6"},
                                                      {"%race", RaceDatabase::instance().race(stock.mercenaries[1]->race).name},
                                                      {"%class", toLowerCopy(classNameByValue(stock.mercenaries[1]->characterClass))}}) +
                                 "\n" + formatText(s.get(mercenarytext::kWage), {12}) + "\n" +
                                 formatText(s.get(mercenarytext::kFee), {72}) + "\n" +
                                 formatText(s.get(mercenarytext::kWeapon), {"Short sword"}) + "\n" +
                                 formatText(s.get(mercenarytext::kArmour), {"Leather armour"}) + "\n";
    EXPECT_EQ(labelText("MercenaryDescription"), expected);
    // Also checks the fee on its own, so a wrong wage rounding shows even if the string table
    // changes.
    EXPECT_NE(labelText("MercenaryDescription").find("72"), std::string::npos);
}

// Merc 2's fee is 72, the same as every mercenary here because all share the 12.7 wage. With 71
// gold the hire is refused with a message box and stock keeps all five. With exactly 72 the hire
// goes through and leaves 0.
TEST_F(HiringScreenTest, HKeyHiresForTheFeeOrIsRefused) {
    select(2);
    getParty().money = 71;
    screen->onKeyDown(key('h'));
    EXPECT_EQ(topMessage(), getStringTable().get(mercenarytext::kCannotPay));
    // Removes the refusal box by hand so the next hire starts with no view queued.
    fixture->ui().views.pop_back();
    EXPECT_EQ(stock.mercenaries.size(), 5u);

    getParty().money = 72;
    Character* hired = stock.mercenaries[2].get();
    screen->onKeyDown(key('h'));
    EXPECT_EQ(getParty().money, 0);
    ASSERT_EQ(getParty().hiredCharacters().size(), 1u);
    EXPECT_EQ(getParty().hiredCharacters()[0].get(), hired);
    ASSERT_FALSE(MessageLog::instance().messages().empty());
    EXPECT_EQ(MessageLog::instance().messages().back().text,
              formatText("%s joins the party for %d gold pieces and will be paid %d gold pieces a day.",
                         {hired->name, std::int32_t(72), mercenaryWage(*hired)}));
    // The third row stays selected and now shows the next mercenary.
    EXPECT_EQ(screen->mercenaryList->itemCount(), 4);
    // The list shifted up one after the hire, so the unchanged index 2 now holds Merc 3.
    EXPECT_EQ(screen->mercenaryList->selectedIndex, 2);
    EXPECT_EQ(labelText("MercenaryName"), "Merc 3");
    // A hired mercenary's right-hand weapon is expected to carry the cursed flag.
    EXPECT_TRUE(hired->inventory.equipment[kSlotRightHand].descriptor.cursed);
}

// Selecting index 4 and hiring leaves 4 rows (0 to 3). The selection can't stay at 4, so it moves
// to 3, which is Merc 3, and the details stay shown.
TEST_F(HiringScreenTest, HiringFromTheLastRowShowsTheRowBeforeIt) {
    select(4);
    getParty().money = 500;
    screen->onKeyDown(key('h'));
    ASSERT_EQ(screen->mercenaryList->itemCount(), 4);
    EXPECT_EQ(screen->mercenaryList->selectedIndex, 3);
    EXPECT_TRUE(visible("MercenaryName"));
    EXPECT_EQ(labelText("MercenaryName"), "Merc 3");
}

// Cuts the stock to Merc 0 and refills the list from it. With 500 gold one hire costs 72 and
// leaves 428. A second 'h' on the empty list changes nothing, and Escape queues one pop.
TEST_F(HiringScreenTest, HiringTheLastMercenaryHidesTheDetails) {
    stock.mercenaries.resize(1);
    screen->fillList();
    select(0);
    getParty().money = 500;
    EXPECT_TRUE(visible("MercenaryName"));
    screen->onKeyDown(key('h'));
    EXPECT_EQ(screen->mercenaryList->itemCount(), 0);
    for (const char* field : {"MercenaryImage", "MercenaryName", "MercenaryDescription"}) EXPECT_FALSE(visible(field));
    screen->onKeyDown(key('h'));  // nobody left: nothing happens
    EXPECT_EQ(getParty().money, 500 - 72);

    screen->onKeyDown(key(0, SDLK_ESCAPE));
    EXPECT_EQ(fixture->ui().pendingPops, 1);
}

}  // namespace
// The dealer's and the artificer's screens are headed by the group's portrait: the
// picture of its representative creature's entity.
TEST_F(HiringScreenTest, TheDealersAndTheArtificersHeadersShowTheGroupsPortrait) {
    // The current pack is kept so the standard data pack can be swapped in for this test and put
    // back at the end.
    const auto previous = gamePack();
    setGamePack(std::make_shared<Datapack>(standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/")));
    CreatureDatabase::instance();
    dealer.representativeType = 10;  // the sample world's goblin
    const SpriteDef portrait = dealer.getPortrait();
    // A positive width shows a sprite was found for the representative type.
    EXPECT_GT(portrait.w, 0);
    // Both screens are checked in one loop, with each screen's name attached to any failure
    // message.
    std::vector<std::unique_ptr<UIView>> screens;
    screens.push_back(std::make_unique<HireMercenaryView>(fixture->ui(), &dealer, stock));
    screens.push_back(std::make_unique<ArtificerView>(fixture->ui(), &dealer));
    for (const auto& screen : screens) {
        auto* header = screen->findComponentAs<UIMenuHeader>("MenuHeader");
        ASSERT_TRUE(header && header->portrait) << screen->name;
        EXPECT_TRUE(header->portrait->visible) << screen->name;
        EXPECT_TRUE(header->portrait->sprite == portrait) << screen->name;
    }
    setGamePack(previous);
}

}  // namespace drav
