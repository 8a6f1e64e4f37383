// The artificer's screen: what it offers on each page, the designed item, the price
// of an order and what an order does.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <memory>
#include <string>
#include <vector>

#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/ArtificerView.h"
#include "views/MessageBox.h"
#include "views/ViewsTestSupport.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav {
namespace {

// Builds a key event carrying only a key code and a character. Every other field keeps its
// default.
KeyboardResult code(std::int32_t keyCode, char c = 0) {
    KeyboardResult k;
    k.keyCode = keyCode;
    k.character = c;
    return k;
}

std::vector<std::string> rowsOf(const UIList& list) {
    std::vector<std::string> out;
    for (const auto& item : list.items) out.push_back(item->text);
    return out;
}

bool contains(const std::vector<std::string>& rows, const std::string& text) {
    for (const auto& r : rows)
        if (r == text) return true;
    return false;
}

// The trading skill is exactly 100, and every attribute is 12.
TEST(ArtificerPriceTest, GrowsWithValueAndBonus) {
    Character member;
    member.attributes.fill(12);
    // Adds the gap between the current skill value and 100. skillValue may include more than the
    // raw entry, so this makes the value read exactly 100.
    member.skills[kSkillTrading] += 100 - member.skillValue(kSkillTrading);
    ASSERT_EQ(member.skillValue(kSkillTrading), 100);
    // (1000 x 1.35 + 5000) + 2 x 3000 = 12350, bought at three times: 37050.
    EXPECT_EQ(artificerPrice(1000, 2, member), 37050);
    // 5000 for the work alone, three times over.
    EXPECT_EQ(artificerPrice(0, 0, member), 15000);
    // 10 x 1.35 = 13.5: (13.5 + 5000) cut to 5013, plus 27000, times three.
    EXPECT_EQ(artificerPrice(10, 9, member), 96039);
}

// The row text drops the leading "of " and capitalises what remains. "of" on its own gives an
// empty row.
TEST(ArtificerPriceTest, PostAttributeRowsDropTheirPrefix) {
    EXPECT_EQ(postAttributeRowText("of flames"), "Flames");
    EXPECT_EQ(postAttributeRowText("of the hunter"), "The hunter");
    EXPECT_EQ(postAttributeRowText("of"), "");
}

class ArtificerTest : public ::testing::Test {
protected:
    // Every party slot gets a name and attributes of 12. Slot 2 is the active member, who later
    // receives the order. The named maker lets the order message be found in the log.
    void SetUp() override {
        test::loadSampleTables(true);
        setParty(std::make_unique<PartyData>());
        PartyData& party = getParty();
        for (int i = 0; i < kPartySlotCount; ++i) {
            party.member(i).name = "Member " + std::to_string(i + 1);
            party.member(i).attributes.fill(12);
        }
        party.members->activeMember = 2;
        deleteWorld();
        getWorld().level = std::make_unique<Level>(10, 8);
        maker.setName("Odo the artificer");
        fixture = std::make_unique<test::ViewsFixture>();
        screen = std::make_unique<ArtificerView>(fixture->ui(), &maker);
    }
    void TearDown() override {
        screen.reset();
        fixture.reset();
        deleteWorld();
    }
    // Selects the first row whose text matches exactly, then runs lateUpdate with zero time so the
    // screen reacts to the new selection. If no row matches, the test fails.
    void choose(UIList* list, const std::string& text) {
        for (std::int32_t i = 0; i < list->itemCount(); ++i)
            if (list->items[static_cast<std::size_t>(i)]->text == text) {
                list->select(i);
                screen->lateUpdate(0.0f);
                return;
            }
        FAIL() << "no row " << text;
    }
    // Reads the label describing the item currently designed on the second page.
    std::string description() const { return screen->findComponentAs<UILabel>("ExamineItemLabel")->getText(); }
    // Opens the second page for a base item of the type row.
    void design(const char* typeRow, const char* base) {
        choose(screen->itemTypeList, typeRow);
        choose(screen->itemList, base);
        screen->onKeyDown(code(SDLK_RETURN));
        screen->lateUpdate(0.0f);
        ASSERT_EQ(screen->page, 1);
    }

    CreatureGroup maker;
    std::unique_ptr<test::ViewsFixture> fixture;
    std::unique_ptr<ArtificerView> screen;
};

// The type list offers four types in a fixed order, and the item list stays empty until a type is
// chosen. Weapons leave out items excluded by their tag, unique items, items of other types and
// items without the artificer tag.
TEST_F(ArtificerTest, TheFirstPageOffersTaggedBaseItemsOfTheChosenType) {
    const StringTable& s = getStringTable();
    EXPECT_EQ(rowsOf(*screen->itemTypeList),
              (std::vector<std::string>{s.get(crc32("ITEM_TYPE_4")), s.get(crc32("ITEM_TYPE_3")),
                                        s.get(crc32("ITEM_TYPE_5")), s.get(crc32("ITEM_TYPE_9"))}));
    EXPECT_EQ(screen->itemList->itemCount(), 0) << "no type chosen yet";
    EXPECT_TRUE(screen->findComponent("ContentArea_0")->visible);
    EXPECT_FALSE(screen->findComponent("ContentArea_1")->visible);

    choose(screen->itemTypeList, s.get(crc32("ITEM_TYPE_4")));
    const std::vector<std::string> weapons = rowsOf(*screen->itemList);
    EXPECT_TRUE(contains(weapons, "Short sword"));
    EXPECT_FALSE(contains(weapons, "Cudgel")) << "excluded by its tag";
    EXPECT_FALSE(contains(weapons, "Blade of the fen king")) << "unique";
    EXPECT_FALSE(contains(weapons, "Leather armour"));
    EXPECT_FALSE(contains(weapons, "Crossbow")) << "no artificer tag";

    choose(screen->itemTypeList, s.get(crc32("ITEM_TYPE_3")));
    EXPECT_TRUE(contains(rowsOf(*screen->itemList), "Leather armour"));
    EXPECT_FALSE(contains(rowsOf(*screen->itemList), "Short sword"));
}

// Enter on the list of kinds goes on to that kind's items, then to the design.
TEST_F(ArtificerTest, EnterGoesFromTheKindToItsItemsAndThenToTheDesign) {
    // Enter with no kind selected keeps focus on the kind list. After a kind is chosen, Enter
    // stays on page 0 but moves focus to the item list with row 0 selected. A third Enter opens
    // page 1, designing that row's base item.
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(screen->focused(), screen->itemTypeList) << "no kind chosen: nowhere to go";
    choose(screen->itemTypeList, getStringTable().get(crc32("ITEM_TYPE_5")));
    screen->onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(screen->page, 0);
    EXPECT_EQ(screen->focused(), screen->itemList);
    EXPECT_EQ(screen->itemList->selectedIndex, 0);
    screen->onKeyDown(code(SDLK_RETURN));
    screen->lateUpdate(0.0f);
    EXPECT_EQ(screen->page, 1);
    EXPECT_EQ(screen->item.descriptor.baseId,
              static_cast<std::uint32_t>(screen->itemList->items[0]->value));
}

// The bonus list has ten rows, and row 3 reads "+3", so the rows run from +0. The material and
// post-attribute lists each start with a "none" row. Post-attributes are filtered by what the
// dagger is.
TEST_F(ArtificerTest, TheSecondPageOffersWhatFitsAndDescribesTheDesign) {
    design(getStringTable().get(crc32("ITEM_TYPE_4")), "Dagger");
    EXPECT_FALSE(screen->findComponent("ContentArea_0")->visible);
    EXPECT_TRUE(screen->findComponent("ContentArea_1")->visible);
    EXPECT_EQ(screen->focused(), screen->itemBonusList);
    EXPECT_EQ(screen->itemBonusList->itemCount(), 10);
    EXPECT_EQ(screen->itemBonusList->items[3]->text, "+3");
    const std::vector<std::string> materials = rowsOf(*screen->itemMaterialList);
    ASSERT_FALSE(materials.empty());
    EXPECT_EQ(materials[0], getStringTable().translate(std::string("ARTIFICER_VIEW_ITEM_NORMAL")));
    EXPECT_TRUE(contains(materials, "Steel"));
    EXPECT_EQ(rowsOf(*screen->itemPostAttribList)[0], getStringTable().get(artificertext::kNoAttribute));
    // A dagger is pointed, so it may be "of impaling"; it is no ranged weapon.
    EXPECT_TRUE(contains(rowsOf(*screen->itemPostAttribList), "Impaling"));
    EXPECT_FALSE(contains(rowsOf(*screen->itemPostAttribList), "The hunter"));
    EXPECT_FALSE(contains(rowsOf(*screen->itemPostAttribList), "Warding")) << "not for weapons";

    const std::string plain = description();
    EXPECT_FALSE(plain.empty());
    choose(screen->itemMaterialList, "Steel");
    EXPECT_EQ(screen->item.descriptor.material, crc32("Steel"));
    // The description must change as soon as a material is chosen, with no Enter pressed.
    EXPECT_NE(description(), plain) << "the description follows the choice at once";
    choose(screen->itemBonusList, "+2");
    EXPECT_EQ(screen->item.descriptor.bonus, 2);
    choose(screen->itemPostAttribList, "Impaling");
    EXPECT_EQ(screen->item.descriptor.postAttribute, crc32("of impaling"));
}

// The price is worked out for member 2, the active one.
TEST_F(ArtificerTest, AnOrderIsPaidGoesToTheActiveMemberAndTakesTime) {
    design(getStringTable().get(crc32("ITEM_TYPE_5")), "Buckler");
    const std::int32_t price =
        artificerPrice(screen->item.value(), screen->item.descriptor.bonus, getParty().member(2));
    // With money one short of the price, the screen shows a plain message rather than a
    // confirmation box. The test pops that message itself before trying again.
    getParty().money = price - 1;
    screen->onKeyDown(code(SDLK_RETURN));
    auto& views = fixture->ui().views;
    ASSERT_FALSE(views.empty());
    EXPECT_EQ(dynamic_cast<ConfirmationBox*>(views.back().get()), nullptr) << "only a message";
    views.pop_back();

    // With five to spare, the confirmation box appears. Answering 'y' takes exactly the price,
    // gives the buckler to member 2, adds kArtificerOrderTurns to the turns to pass and logs a
    // message naming the maker.
    getParty().money = price + 5;
    const std::int32_t turns = getWorld().turnsToPass;
    screen->onKeyDown(code(SDLK_RETURN));
    auto* box = dynamic_cast<ConfirmationBox*>(views.back().get());
    ASSERT_NE(box, nullptr);
    box->onKeyDown(code(SDLK_y, 'y'));
    EXPECT_EQ(getParty().money, 5);
    bool got = false;
    for (const Item& i : getParty().member(2).inventory.backpack) got = got || i.descriptor.baseId == crc32("Buckler");
    EXPECT_TRUE(got) << "the active member receives it";
    EXPECT_EQ(getWorld().turnsToPass, turns + kArtificerOrderTurns);
    EXPECT_GE(fixture->ui().pendingPops, 1);
    EXPECT_NE(MessageLog::instance().messages().back().text.find("Odo the artificer"), std::string::npos);
}

}  // namespace
}  // namespace drav
