// Prices, what shops buy, who bargains, hiring mercenaries and how the rules open
// the shop screens.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "WorldTestSupport.h"
#include "core/Crc32.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemType.h"
#include "rpg/Party.h"
#include "world/Level.h"
#include "world/Shops.h"
#include "world/World.h"

namespace drav {
namespace {

using worldtest::WorldTest;

// Each step of 50 skill points from 100 changes the factors. Above 100 the buy factor is
// 2/(1+steps)+1 and the sell factor is (1-1/(1+steps))*0.8+0.2. Below 100 they are 3+steps and
// 0.2/(1+steps). The price is cut to a whole coin and raised to at least 1.
TEST(TradePriceTest, BuyingAndSellingFactorsFollowTheTradingSkill) {
    const struct {
        std::int32_t skill, base, buy, sell;
    } cases[] = {
        {100, 10, 30, 2},     // at 100 the factors are 3 and 1/5
        {150, 10, 20, 6},     // one step of 50 above: 2/(1+1)+1 = 2, (1-1/2)*0.8+0.2 = 0.6
        {250, 100, 150, 80},  // three steps: 2/4+1 = 1.5, (1-1/4)*0.8+0.2 = 0.8
        {50, 100, 400, 10},   // one step below: 3+1 = 4, 0.2/(1+1) = 0.1
        {0, 100, 500, 6},     // two steps below: 3+2 = 5, 0.2/3 = 0.0666.. -> 6.66 cut to 6
        {75, 100, 350, 13},   // half a step below: 3.5, 0.2/1.5 -> 13.33 cut to 13
        {200, 7, 11, 5},      // 7 x 5/3 = 11.66 -> 11; 7 x ((1-1/3)*0.8+0.2) = 7 x 0.7333 = 5.13 -> 5
        {100, 0, 1, 1},       // nothing is ever free
        {100, 1, 3, 1},       // a fifth of a coin is still one coin
    };
    // Each row checks both directions, buying and selling, for the same skill and base.
    for (const auto& c : cases) {
        EXPECT_EQ(tradePrice(c.base, c.skill, true), c.buy) << "skill " << c.skill << " base " << c.base;
        // The last check below shows the buy price is capped at the int32 maximum rather than
        // overflowing.
        EXPECT_EQ(tradePrice(c.base, c.skill, false), c.sell) << "skill " << c.skill << " base " << c.base;
    }
    // A price a purse cannot hold stays at the largest one instead of wrapping round.
    EXPECT_EQ(tradePrice(std::numeric_limits<std::int32_t>::max(), 100, true), std::numeric_limits<std::int32_t>::max());
}

// The Character overload must give the same price as passing skillValue(kSkillTrading), that is
// the member's effective skill, not the raw skills entry.
TEST(TradePriceTest, UsesTheMembersEffectiveTradingSkill) {
    Character trader;
    trader.skills[kSkillTrading] = 150;
    const std::int32_t skill = trader.skillValue(kSkillTrading);
    EXPECT_EQ(tradePrice(1000, trader, true), tradePrice(1000, skill, true));
    EXPECT_EQ(tradePrice(1000, trader, false), tradePrice(1000, skill, false));
}

class ShopRulesTest : public WorldTest {
protected:
    // The item comes in by value, so the caller's item keeps its race. The race is stored as a
    // hash, and a shop's race list must hold the same hash for a match.
    static Item withRace(Item item, const char* race) {
        ItemDescriptor d = item.descriptor;
        d.race = crc32OfString(race);
        item.setDescriptor(d);
        return item;
    }
};

// A shop buys an item only if its type is listed. When a race list or tag list is set, the item
// must also match one entry of it. A cleared item is never bought.
TEST_F(ShopRulesTest, WillBuyByRaceTypeAndTag) {
    ShopDefinition anyWeapon;
    anyWeapon.buysItemsOfType = {kItemTypeWeapon};
    ShopDefinition elvenOnly = anyWeapon;
    elvenOnly.requiresRaceToBuy = {crc32("Elven")};
    ShopDefinition food;
    food.buysItemsOfType = {kItemTypeFood};
    food.requiresTagToBuy = {crc32("Nutrition")};
    Item emptied("Dagger");
    emptied.clear();

    const struct {
        const char* what;
        Item item;
        const ShopDefinition& shop;
        bool buys;
    } cases[] = {
        {"a weapon at a weapon shop", Item("Dagger"), anyWeapon, true},
        {"bread at a weapon shop", Item("Bread"), anyWeapon, false},
        {"an empty item", emptied, anyWeapon, false},
        {"a plain dagger where only elven goods sell", Item("Dagger"), elvenOnly, false},
        {"an elven dagger there", withRace(Item("Dagger"), "Elven"), elvenOnly, true},
        {"a dwarven dagger there", withRace(Item("Dagger"), "Dwarven"), elvenOnly, false},
        {"bread, which nourishes", Item("Bread"), food, true},
        {"food without the tag", Item("Honey cake"), food, false},
    };
    for (const auto& c : cases) EXPECT_EQ(shopWillBuy(c.item, c.shop), c.buys) << c.what;
}

// shopAccepts finds the shop by id in getWorld().shops. An item worth exactly minSellPrice passes,
// and one coin more in the minimum refuses it.
TEST_F(ShopRulesTest, AcceptsOnlyWhatIsWorthTheShopsMinimum) {
    ShopDefinition smith;
    smith.buysItemsOfType = {kItemTypeWeapon};
    const Item dagger("Dagger");
    smith.minSellPrice = dagger.value();
    getWorld().shops = {{1, smith}};
    EXPECT_TRUE(shopAccepts(1, dagger));
    getWorld().shops[1].minSellPrice = dagger.value() + 1;
    EXPECT_FALSE(shopAccepts(1, dagger));
    EXPECT_FALSE(shopAccepts(99, dagger)) << "a shop nobody defined buys nothing";
}

// With bargaining on, the living member with the highest trading skill is chosen, and a tie goes
// to the lower slot. With it off, or with everyone dead, the active member is chosen. An active
// member of -1 falls back to slot 0.
TEST_F(ShopRulesTest, TheBestLivingTraderBargainsElseTheActiveMember) {
    PartyData& party = getParty();
    for (int s = 0; s < kPartySlotCount; ++s) party.member(s).skills[kSkillTrading] = 100;
    party.member(2).skills[kSkillTrading] = 160;
    party.member(5).skills[kSkillTrading] = 160;  // as good, but later
    party.member(6).skills[kSkillTrading] = 250;
    party.member(6).deadOrAbsent = 1;  // the dead do not haggle
    party.members->activeMember = 4;
    EXPECT_EQ(&tradingMemberFor(party, true), &party.member(2));
    EXPECT_EQ(&tradingMemberFor(party, false), &party.member(4));
    for (int s = 0; s < kPartySlotCount; ++s) party.member(s).deadOrAbsent = 1;
    EXPECT_EQ(&tradingMemberFor(party, true), &party.member(4));
    party.members->activeMember = -1;
    EXPECT_EQ(&tradingMemberFor(party, false), &party.member(0));
}

TEST_F(ShopRulesTest, TheVillageShopsShowEachRule) {
    // Ids of the sample world's shops file.
    constexpr std::int32_t kSmith = 1, kStore = 2, kInn = 4, kTemple = 6;
    const struct {
        std::int32_t shop;
        Item item;
        bool buys;
        const char* why;
    } cases[] = {
        {kSmith, Item("Short sword"), true, "arms at the smith"},
        {kSmith, Item("Rags"), false, "worth less than the smith's minimum"},
        {kSmith, Item("Bread"), false, "no food at the smith"},
        {kStore, Item("Bread"), true, "the store buys anything"},
        {kStore, Item("Rags"), true, "even rags"},
        {kInn, Item("Bread"), true, "nourishing food at the inn"},
        {kInn, Item("Honey cake"), false, "food without the tag"},
        {kTemple, withRace(Item("Amulet"), "Elven"), true, "an elven amulet at the temple"},
        {kTemple, Item("Amulet"), false, "a plain amulet"},
        {kTemple, withRace(Item("Dagger"), "Elven"), false, "an elven dagger is no temple ware"},
    };
    for (const auto& c : cases) EXPECT_EQ(shopAccepts(c.shop, c.item), c.buys) << c.why;
    // The store pays more for goods than the smith, going by its larger buyPriceMultiplier.
    EXPECT_GT(getWorld().shops.at(kStore).buyPriceMultiplier, getWorld().shops.at(kSmith).buyPriceMultiplier);
}

// --- hiring -------------------------------------------------------------------------------------

class HiringTest : public WorldTest {
protected:
    // Five mercenaries are set up, each marked absent with a wage of 12.7 and two worn items. The
    // party time is fixed so the payment stamp can be checked.
    void SetUp() override {
        WorldTest::SetUp();
        for (int i = 0; i < 5; ++i) {
            auto m = std::make_unique<Character>();
            m->name = "Merc " + std::to_string(i);
            m->deadOrAbsent = 1;  // for hire, not yet with anyone
            m->setVariableDouble(kMercenaryWageProperty, 12.7);
            m->inventory.equipment[kSlotRightHand] = Item("Dagger");
            m->inventory.equipment[kSlotBody] = Item("Leather armour");
            stock.mercenaries.push_back(std::move(m));
        }
        getParty().time = 123456;
    }
    ShopStock stock;
};

// The wage is cut to 12, and the fee is six times that: 6 x 12 = 72. A character without the wage
// property costs 0 either way.
TEST_F(HiringTest, TheFeeIsSixDaysOfTheWholeWage) {
    const Character& m = *stock.mercenaries[0];
    EXPECT_EQ(mercenaryWage(m), 12);  // 12.7 is paid as 12
    EXPECT_EQ(mercenaryHiringFee(m), 72);
    Character unpaid;
    EXPECT_EQ(mercenaryWage(unpaid), 0);
    EXPECT_EQ(mercenaryHiringFee(unpaid), 0);
}

// With 71 coins, one short of the fee, nothing changes: money, stock, party and the gear's curse
// stay as they were.
TEST_F(HiringTest, APartyShortOfTheFeeHiresNobody) {
    PartyData& party = getParty();
    party.money = 71;
    EXPECT_EQ(hireMercenary(stock, 0, party), HireResult::CannotPay);
    EXPECT_EQ(party.money, 71);
    EXPECT_EQ(stock.mercenaries.size(), 5u);
    EXPECT_TRUE(party.hiredCharacters().empty());
    EXPECT_FALSE(stock.mercenaries[0]->inventory.equipment[kSlotRightHand].descriptor.cursed);
}

// Exactly the fee leaves 0 coins. The same Character object moves from the stock into the party,
// and it is marked present and stamped with the party time as its last payment.
TEST_F(HiringTest, AHiredMercenaryJoinsPaidWithItsGearCursedForGood) {
    PartyData& party = getParty();
    party.money = 72;
    Character* third = stock.mercenaries[2].get();
    ASSERT_EQ(hireMercenary(stock, 2, party), HireResult::Hired);
    EXPECT_EQ(party.money, 0);
    ASSERT_EQ(party.hiredCharacters().size(), 1u);
    EXPECT_EQ(party.hiredCharacters()[0].get(), third);
    EXPECT_EQ(third->deadOrAbsent, 0);
    EXPECT_EQ(third->propertyValue(kMercenaryLastPaymentProperty), 123456.0);
    for (int slot : {kSlotRightHand, kSlotBody}) {
        const Item& worn = third->inventory.equipment[static_cast<std::size_t>(slot)];
        EXPECT_TRUE(worn.descriptor.cursed) << slot;
        // Bit 0 of status[1] is the mark the test reads as a curse that cannot be lifted.
        EXPECT_TRUE(worn.status[1] & 1u) << "the curse cannot be lifted";
    }
    EXPECT_TRUE(third->inventory.equipment[kSlotHead].empty()) << "empty slots stay empty";
    // The later mercenaries move up: the third row now holds the next one.
    ASSERT_EQ(stock.mercenaries.size(), 4u);
    EXPECT_EQ(stock.mercenaries[2]->name, "Merc 3");
}

// The party is filled up to maxHiredCharacters before hiring is tried.
TEST_F(HiringTest, NoHireBeyondWhatThePartyCanKeep) {
    PartyData& party = getParty();
    party.money = 1000;
    auto& hired = party.hiredCharacters();
    while (static_cast<std::int32_t>(hired.size()) < maxHiredCharacters()) hired.push_back(std::make_unique<Character>());
    EXPECT_EQ(hireMercenary(stock, 0, party), HireResult::PartyFull);
    EXPECT_EQ(party.money, 1000);
    EXPECT_EQ(stock.mercenaries.size(), 5u);
    // The party is still full here, yet an index past the five mercenaries reports NoMercenary, so
    // the index is checked before the party's room.
    EXPECT_EQ(hireMercenary(stock, 9, party), HireResult::NoMercenary);
}

// --- opening a shop -----------------------------------------------------------------------------

class OpenShopTest : public WorldTest {
protected:
    // The screen callbacks are swapped for recorders, and the originals are kept to be restored in
    // TearDown. Shop 5 deals in mercenaries, member 3 is the best trader and member 1 is active.
    void SetUp() override {
        WorldTest::SetUp();
        saved = shopScreenServices();
        shopScreenServices().openTrading = [this](CreatureGroup& keeper, std::int32_t id, Character& member) {
            tradedWith = &keeper;
            tradingShop = id;
            trader = &member;
        };
        shopScreenServices().openHiring = [this](CreatureGroup& keeper, ShopStock& s) {
            tradedWith = &keeper;
            hiringStock = &s;
        };
        ShopDefinition smith;
        ShopDefinition dealer;
        dealer.mercenaryDealer = true;
        getWorld().shops = {{1, smith}, {5, dealer}};
        PartyData& party = getParty();
        party.member(3).skills[kSkillTrading] = 300;
        party.members->activeMember = 1;
    }
    void TearDown() override {
        shopScreenServices() = saved;
        WorldTest::TearDown();
    }
    ShopScreenServices saved;
    CreatureGroup keeper;
    CreatureGroup* tradedWith = nullptr;
    std::int32_t tradingShop = -1;
    Character* trader = nullptr;
    ShopStock* hiringStock = nullptr;
};

TEST_F(OpenShopTest, ADealerOpensHiringAndAnyOtherShopTrading) {
    // A dealer opens hiring on getWorld().stock[5], and the trading callback is never called, so
    // trader stays null.
    openShop(keeper, 5, 0);
    EXPECT_EQ(tradedWith, &keeper);
    EXPECT_EQ(hiringStock, &getWorld().stock[5]);
    EXPECT_EQ(trader, nullptr);

    // The third argument chooses who bargains: 1 takes the best trader and 0 takes the active
    // member.
    openShop(keeper, 1, 1);
    EXPECT_EQ(tradingShop, 1);
    EXPECT_EQ(trader, &getParty().member(3)) << "the best trader bargains";
    openShop(keeper, 1, 0);
    EXPECT_EQ(trader, &getParty().member(1)) << "else the active member";
}

TEST_F(OpenShopTest, AnUnknownShopOpensEmptyAndWithoutScreensNothingHappens) {
    // An unknown id still opens trading, but no stock entry is made for it.
    openShop(keeper, 42, 0);
    EXPECT_EQ(tradingShop, 42);
    EXPECT_EQ(getWorld().stock.count(42), 0u);
    // Without the screens neither shop opens: no stock is made or changed, the money
    // and the active member stay, and standard error names the missing screen.
    shopScreenServices() = ShopScreenServices{};
    tradedWith = nullptr;
    tradingShop = -1;
    const std::size_t stocks = getWorld().stock.size();
    const std::int32_t money = getParty().money;
    // Standard error is captured so the two messages can be checked.
    testing::internal::CaptureStderr();
    openShop(keeper, 1, 0);
    openShop(keeper, 5, 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Shop 1: the trading screen is not installed"), std::string::npos) << said;
    EXPECT_NE(said.find("Shop 5: the hiring screen is not installed"), std::string::npos) << said;
    // No stock was created for either shop while the screens were missing.
    EXPECT_EQ(getWorld().stock.size(), stocks);
    EXPECT_EQ(getWorld().stock.count(5), 0u);
    EXPECT_EQ(getParty().money, money);
    EXPECT_EQ(getParty().members->activeMember, 1);
    // The recorders were never called.
    EXPECT_EQ(tradedWith, nullptr);
    EXPECT_EQ(tradingShop, -1);
}

}  // namespace
}  // namespace drav
