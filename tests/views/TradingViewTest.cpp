// Buying and selling on the inventory screen's shop page: the questions and their
// prices, what an answer moves, and the refusals.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "core/Crc32.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemType.h"
#include "rpg/Party.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/InventoryView.h"
#include "views/MessageBox.h"
#include "views/Trading.h"
#include "views/ViewsTestSupport.h"
#include "views/widgets/UIMenuHeader.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav {
namespace {

// Key of the smith in both world.shops and world.stock.
constexpr std::int32_t kSmith = 1;

// Sets both the character and the key code, for letters and digits typed as answers or commands;
// code() below sets only the key code, for keys such as Return.
KeyboardResult key(char c) {
    KeyboardResult k;
    k.character = c;
    k.keyCode = c;
    return k;
}

KeyboardResult code(std::int32_t keyCode) {
    KeyboardResult k;
    k.keyCode = keyCode;
    return k;
}

// Every test gets a full party whose member 0 trades at skill 100, a small level, one smith with
// known prices and a views fixture; openShopPage opens the shop page for member 0.
class TradingTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::loadSampleTables(true);
        // The sort type is shared configuration: it is set to 0 for the tests and the saved value
        // is put back in TearDown.
        savedSort = config().sortType;
        config().sortType = 0;
        PartyData& party = test::makeEqualParty();
        // The trader: effective Trading 100, so buying costs three times the value and
        // selling pays a fifth.
        Character& trader = party.member(0);
        // Adding the difference makes the effective skill exactly 100 whatever bonuses the member
        // already has; the assertion checks it.
        trader.skills[kSkillTrading] += 100 - trader.skillValue(kSkillTrading);
        ASSERT_EQ(trader.skillValue(kSkillTrading), 100);

        deleteWorld();
        World& world = getWorld();
        world.level = std::make_unique<Level>(10, 8);
        partyCell = {3, 3};
        ShopDefinition smith;
        // The smith takes only weapons and armour, charges 1.5 times the base price, pays half,
        // and refuses goods worth less than 5.
        smith.buysItemsOfType = {kItemTypeWeapon, kItemTypeArmour};
        smith.buyPriceMultiplier = 1.5;
        smith.sellPriceMultiplier = 0.5;
        smith.minSellPrice = 5;
        world.shops = {{kSmith, smith}};
        // Three daggers (worth 10 each) share a row; the short sword (30) has its own.
        world.stock[kSmith].items = {Item("Dagger"), Item("Dagger"), Item("Short sword"), Item("Dagger")};
        // Every price in the tests is worked from this value of 10.
        ASSERT_EQ(Item("Dagger").value(), 10);
        keeper.setName("Bram the smith");
        fixture = std::make_unique<test::ViewsFixture>();
    }
    void TearDown() override {
        // The screen was built on the fixture's UI, so it goes first.
        screen.reset();
        fixture.reset();
        deleteWorld();
        config().sortType = savedSort;
    }

    Character& member(int i) { return getParty().member(i); }
    std::vector<Item>& stock() { return getWorld().stock[kSmith].items; }

    // Replaces any earlier screen; refresh after activate fills the rows from the current stock
    // and inventory.
    InventoryView& openShopPage() {
        InventoryViewParams p;
        p.mode = 2;
        p.shopId = kSmith;
        p.shopkeeper = &keeper;
        p.tradingMember = &member(0);
        screen = std::make_unique<InventoryView>(fixture->ui(), p);
        screen->activate();
        screen->refresh();
        return *screen;
    }
    // Picks the first row whose label matches. FAIL only leaves this helper, so the calling test
    // keeps running and its later checks report the fault.
    void selectRow(const std::string& label) {
        for (std::size_t i = 0; i < screen->entries.size(); ++i)
            if (screen->entries[i].label() == label) {
                screen->setFocus(screen->itemList);
                screen->itemList->select(static_cast<std::int32_t>(i));
                return;
            }
        FAIL() << "no row " << label;
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& e : screen->entries) out.push_back(e.label());
        return out;
    }
    // The top view of the UI stack, or null when the stack is empty.
    UIView* top() const {
        auto& views = fixture->ui().views;
        return views.empty() ? nullptr : views.back().get();
    }
    // Empty when the top view is not a message box or has no MessageText label.
    std::string topText() const {
        auto* box = dynamic_cast<MessageBox*>(top());
        if (!box) return {};
        auto* label = box->findComponentAs<UILabel>("MessageText");
        return label ? label->getText() : std::string();
    }
    MultiChoiceQuestionBox* question() const { return dynamic_cast<MultiChoiceQuestionBox*>(top()); }
    // Presses the answer, then pops the box, so the next top() sees what follows it.
    void answer(char c) {
        MultiChoiceQuestionBox* box = question();
        ASSERT_NE(box, nullptr) << "no question asked";
        box->onKeyDown(key(c));
        fixture->ui().views.pop_back();
    }
    // Counts non-empty backpack items whose base id is the crc32 of the given name; stockCount
    // does the same over the shop's stock.
    std::int32_t backpackCount(const Character& c, const char* base) const {
        std::int32_t n = 0;
        for (const Item& i : c.inventory.backpack)
            if (!i.empty() && i.descriptor.baseId == crc32OfString(base)) ++n;
        return n;
    }
    std::int32_t stockCount(const char* base) {
        std::int32_t n = 0;
        for (const Item& i : stock())
            if (!i.empty() && i.descriptor.baseId == crc32OfString(base)) ++n;
        return n;
    }

    std::int32_t savedSort = 0;
    CreatureGroup keeper;
    std::unique_ptr<test::ViewsFixture> fixture;
    std::unique_ptr<InventoryView> screen;
};

TEST_F(TradingTest, TheShopPageListsTheStockUnderTheShopkeeper) {
    stock().push_back(Item("Dagger"));
    // The cleared item stays in the stock vector but as an empty slot, so the row still counts
    // three daggers.
    stock().back().clear();  // bought earlier
    openShopPage();
    EXPECT_EQ(rows(), (std::vector<std::string>{"(3) Dagger", "Short sword"}));
    EXPECT_EQ(screen->menuHeader->titleLabel->getText(), "Bram the smith");
}

TEST_F(TradingTest, BuyingOneOrAllOfARow) {
    // Dagger: 10 x 3 (Trading 100) x 1.5 (the shop) = 45.
    getParty().money = 200;
    openShopPage();
    selectRow("(3) Dagger");
    // Return on a stock row asks to buy; with 200 gold all three (135) are affordable, so the
    // answers are y, n and a.
    screen->onKeyDown(code(SDLK_RETURN));
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->hotkeys, (std::vector<char>{'y', 'n', 'a'}));
    EXPECT_EQ(topText(), "That costs 45 gold pieces. All 3 of them cost 135 gold pieces. Do you want to buy? (y/N/a)");
    answer('n');
    EXPECT_EQ(getParty().money, 200);
    EXPECT_EQ(stockCount("Dagger"), 3);

    screen->onKeyDown(code(SDLK_RETURN));
    // 200 - 45 = 155; one dagger moves to member 0's backpack and the row drops to (2).
    answer('y');
    EXPECT_EQ(getParty().money, 155);
    EXPECT_EQ(backpackCount(member(0), "Dagger"), 1);
    EXPECT_EQ(stockCount("Dagger"), 2);
    EXPECT_EQ(rows(), (std::vector<std::string>{"(2) Dagger", "Short sword"}));

    // Two left at 45: 90 of 155.
    selectRow("(2) Dagger");
    screen->onKeyDown(code(SDLK_RETURN));
    answer('a');
    EXPECT_EQ(getParty().money, 65);
    EXPECT_EQ(backpackCount(member(0), "Dagger"), 3);
    EXPECT_EQ(stockCount("Dagger"), 0);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Short sword"}));
}

// What changes hands counts toward the carrier's burden at once, a whole row too.
TEST_F(TradingTest, BuyingOrSellingAWholeRowChangesTheBurdenAtOnce) {
    constexpr std::uint32_t kLoaded = kCharacterBurdened | kCharacterOverloaded;
    Character& buyer = member(0);
    // Room for what the buyer carries and one more unit: three daggers are too much.
    const double room = std::ceil(buyer.inventory.totalWeight()) + 1.0;
    buyer.setVariableDouble(kCarryingCapacityBonusProperty, room - buyer.carryingCapacity());
    // The flags are recomputed after the capacity change so the starting state is unloaded.
    buyer.updateEncumbrance();
    ASSERT_EQ(buyer.flags & kLoaded, 0u);
    getParty().money = 1000;
    openShopPage();
    selectRow("(3) Dagger");
    screen->onKeyDown(code(SDLK_RETURN));
    answer('a');
    ASSERT_EQ(backpackCount(buyer, "Dagger"), 3);
    EXPECT_NE(buyer.flags & kLoaded, 0u);
    // Key 1 turns the page to member 0's inventory, where s sells the selected row.
    screen->onKeyDown(key('1'));
    selectRow("(3) Dagger");
    screen->onKeyDown(key('s'));
    answer('a');
    ASSERT_EQ(backpackCount(buyer, "Dagger"), 0);
    EXPECT_EQ(buyer.flags & kLoaded, 0u);
}

// The purse decides the answers: 135 covers all three at 45, 134 and 45 cover one only, and 44
// gets a refusal with no question.
TEST_F(TradingTest, WhatThePurseAllowsDecidesTheQuestion) {
    const struct {
        std::int32_t money;
        std::string expected;
        std::size_t answers;  // 0: a message, no question
    } cases[] = {
        {135, "That costs 45 gold pieces. All 3 of them cost 135 gold pieces. Do you want to buy? (y/N/a)", 3},
        {134, "That costs 45 gold pieces. Do you want to buy it? (y/N)", 2},  // enough for two only
        {45, "That costs 45 gold pieces. Do you want to buy it? (y/N)", 2},
        {44, "It costs 45 gold pieces. You don't have that much.", 0},
    };
    openShopPage();
    for (const auto& c : cases) {
        getParty().money = c.money;
        selectRow("(3) Dagger");
        screen->onKeyDown(code(SDLK_RETURN));
        EXPECT_EQ(topText(), c.expected) << c.money;
        EXPECT_EQ(question() ? question()->hotkeys.size() : 0u, c.answers) << c.money;
        // Both a question and a refusal stay on the stack, so each case pops it before the next.
        fixture->ui().views.pop_back();
    }
}

TEST_F(TradingTest, ADropOnAPortraitBuysForThatMemberWhoMustBeAbleToCarryIt) {
    getParty().money = 1000;
    openShopPage();
    selectRow("Short sword");
    // Buying for member 4, as a drop on that portrait does, still charges 135 from the party
    // purse.
    screen->buyItem(4);
    answer('y');
    EXPECT_EQ(backpackCount(member(4), "Short sword"), 1);
    EXPECT_EQ(getParty().money, 1000 - 135);  // 30 x 3 x 1.5

    selectRow("(3) Dagger");
    // A dead or absent member is refused with kMemberDead before any question.
    member(5).deadOrAbsent = 1;
    screen->buyItem(5);
    EXPECT_EQ(topText(), getStringTable().get(invtext::kMemberDead));
    fixture->ui().views.pop_back();

    Character& mule = member(6);
    // Two hundred leather armours load the mule past twice its capacity; the refusal names the
    // member and the purse stays at 865.
    for (int i = 0; i < 200; ++i) mule.inventory.addToBackpack(Item("Leather armour"));
    ASSERT_GT(mule.inventory.totalWeight(), 2.0f * static_cast<float>(mule.carryingCapacity()));
    screen->buyItem(6);
    EXPECT_EQ(topText(), formatString(getStringTable().get(invtext::kOverloaded), mule.name));
    fixture->ui().views.pop_back();
    EXPECT_EQ(getParty().money, 1000 - 135);
}

TEST_F(TradingTest, SellingOneOrAllAndTheItemsLeaveTheGame) {
    // A dagger sells for trunc(0.5 x (10 / 5)) = 1; a short sword for trunc(0.5 x 6) = 3.
    getParty().money = 0;
    for (int i = 0; i < 3; ++i) member(0).inventory.addToBackpack(Item("Short sword"));
    openShopPage();
    // The assertion below checks that key 1 makes member 0 the page's character.
    screen->onKeyDown(key('1'));
    ASSERT_EQ(screen->character, &member(0));
    selectRow("(3) Short sword");
    screen->onKeyDown(key('s'));
    // Three short swords at 3 each: one for 3, all for 9.
    EXPECT_EQ(topText(), "I'd pay 3 gold pieces for that... or 9 gold pieces for all 3 of them. Okay? (y/N/a)");
    answer('y');
    EXPECT_EQ(getParty().money, 3);
    EXPECT_EQ(backpackCount(member(0), "Short sword"), 2);
    selectRow("(2) Short sword");
    screen->onKeyDown(key('s'));
    // The last two fetch 6 more, bringing the purse to 9.
    answer('a');
    EXPECT_EQ(getParty().money, 9);
    EXPECT_EQ(backpackCount(member(0), "Short sword"), 0);
    EXPECT_EQ(stockCount("Short sword"), 1) << "the shop's stock does not grow";

    // Added straight to the backpack, so refresh is needed for the new row to appear.
    member(0).inventory.addToBackpack(Item("Leather armour"));
    screen->refresh();
    selectRow("Leather armour");
    screen->onKeyDown(key('s'));
    EXPECT_EQ(topText(), "I'd pay 4 gold pieces for that... Okay? (y/N)");  // trunc(0.5 x 8)
    answer('n');
    EXPECT_EQ(getParty().money, 9);
    EXPECT_EQ(backpackCount(member(0), "Leather armour"), 1);
}

TEST_F(TradingTest, AnItemTheShopTakesNeverSellsForNothing) {
    // A dagger (10) at skill 100 fetches max(1, 10 / 5) = 2, halved by the smith: 1.
    // A poor trader (skill 50) gets max(1, 10 x 0.1) = 1, and half of that would be
    // a sale for 0 gold: the shop pays one coin instead.
    struct Case {
        std::int32_t skill;
        const char* question;
    };
    for (const Case& c : {Case{100, "I'd pay 1 gold piece for that... Okay? (y/N)"},
                          Case{50, "I'd pay 1 gold piece for that... Okay? (y/N)"}}) {
        Character& trader = member(0);
        // Each pass sets the skill, clears the backpack, resets the purse and reopens the page, so
        // the two cases do not share state.
        trader.skills[kSkillTrading] += c.skill - trader.skillValue(kSkillTrading);
        trader.inventory.backpack.clear();
        trader.inventory.addToBackpack(Item("Dagger"));
        getParty().money = 0;
        openShopPage();
        screen->onKeyDown(key('1'));
        selectRow("Dagger");
        screen->onKeyDown(key('s'));
        EXPECT_EQ(topText(), c.question) << "skill " << c.skill;
        answer('y');
        EXPECT_EQ(getParty().money, 1) << "skill " << c.skill;
        EXPECT_EQ(backpackCount(trader, "Dagger"), 0);
    }
}

// A cursed short sword gets its own message; a cudgel below the raised minimum and bread, which is
// neither weapon nor armour, get the plain refusal.
TEST_F(TradingTest, TheShopRefusesCursedCheapAndForeignGoods) {
    Item cursed("Short sword");
    ItemDescriptor d = cursed.descriptor;
    d.cursed = 1;
    cursed.setDescriptor(d);
    member(0).inventory.addToBackpack(cursed);
    member(0).inventory.addToBackpack(Item("Cudgel"));  // worth 5, below the minimum of 6
    member(0).inventory.addToBackpack(Item("Dagger"));
    member(0).inventory.addToBackpack(Item("Bread"));
    // Raised from 5 to 6 so the cudgel, worth 5, falls below it.
    getWorld().shops[kSmith].minSellPrice = 6;
    openShopPage();
    screen->onKeyDown(key('1'));
    const std::string cursedText = getStringTable().get(tradetext::kCursedItem);
    const std::string refused = getStringTable().get(tradetext::kNotBought);
    const struct {
        const char* row;
        std::string expected;
    } cases[] = {{"Short sword", cursedText}, {"Cudgel", refused}, {"Bread", refused}};
    for (const auto& c : cases) {
        screen->setFocus(screen->itemList);
        // Clearing the selection first lets the assertion catch a row that is not found; rows are
        // matched by base id rather than by label.
        screen->itemList->select(-1);
        for (std::size_t i = 0; i < screen->entries.size(); ++i)
            if (screen->entries[i].items.front()->descriptor.baseId == crc32OfString(c.row))
                screen->itemList->select(static_cast<std::int32_t>(i));
        ASSERT_GE(screen->itemList->selectedIndex, 0) << c.row;
        screen->onKeyDown(key('s'));
        EXPECT_EQ(topText(), c.expected) << c.row;
        // Pops only when a message was shown.
        if (!fixture->ui().views.empty()) fixture->ui().views.pop_back();
    }
}

TEST_F(TradingTest, TheShopsStockIsNotThePartysToEmpty) {
    // A sack for sale with a dagger inside: emptying it would spill the dagger for free.
    Item sack("Leather sack");
    // The sack's tag 7 links it to the container with id 7 in the world, which holds the dagger.
    sack.setStatus(kStatusContainer, true);
    sack.tag = 7;
    Container inside;
    inside.id = 7;
    inside.items = {Item("Dagger")};
    getWorld().containers[7] = inside;
    stock() = {sack};
    openShopPage();
    // Selected by its own label, since the test does not fix how the sack's row reads.
    selectRow(screen->entries.at(0).label());
    // After E, the sack stays in stock, its container still exists and nothing lands on the
    // ground.
    screen->onKeyDown(key('E'));
    EXPECT_FALSE(stock()[0].empty());
    EXPECT_EQ(getWorld().containers.count(7), 1u);
    EXPECT_TRUE(getWorld().level->data.groundItems.empty());
}

}  // namespace
}  // namespace drav
