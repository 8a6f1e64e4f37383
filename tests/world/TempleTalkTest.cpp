// Father Cadoc's talk script as the packs hold it: healing costs the candles' price and
// is refused to an empty purse; praying for the dead asks the player to pick a fallen
// member, and is not offered when nobody has fallen.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "bindings/PartyBindings.h"
#include "bindings/ScriptServices.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "SampleWorldGameFixture.h"

namespace {

class TempleTalkTest : public worldtest::SampleWorldGameTest {
protected:
    void SetUp() override {
        worldtest::SampleWorldGameTest::SetUp();
        for (int slot = 0; slot < 8; ++slot) drav::getParty().member(slot).name = "Member" + std::to_string(slot);
        drav::lua::scriptScreenServices().askChooseMember = [this](bool, const std::string& prompt, auto test, auto choice) {
            prompt_ = prompt;
            test_ = std::move(test);
            choice_ = std::move(choice);
        };
        // Made once the packs are open and the bindings installed.
        host_ = drav::lua::newHost();
        talk_ = std::make_unique<drav::lua::ScriptEnvironment>("Configs/Talk/Temple.lua", host_);
        talk_->call<std::int32_t>("init", std::string("Temple"), 1, 0);
    }
    void TearDown() override {
        drav::lua::scriptScreenServices().askChooseMember = nullptr;
        talk_.reset();
        host_.reset();
        worldtest::SampleWorldGameTest::TearDown();
    }

    std::int32_t say(std::int32_t node) { return talk_->call<std::int32_t>("onConversation", node); }

    std::shared_ptr<drav::lua::State> host_;
    std::unique_ptr<drav::lua::ScriptEnvironment> talk_;
    std::string prompt_;
    std::function<bool(unsigned)> test_;
    std::function<void(bool, unsigned)> choice_;
};

TEST_F(TempleTalkTest, HealingCostsTheCandlesAndNeedsThePrice) {
    drav::Character& hurt = drav::getParty().member(1);
    hurt.hitPointFraction = 6553;  // a tenth of its hit points
    drav::getParty().money = 14;
    EXPECT_EQ(say(31), 51);
    EXPECT_EQ(drav::getParty().money, 14);
    EXPECT_LT(hurt.hitPoints(), hurt.maxHitPoints());

    drav::getParty().money = 20;
    EXPECT_EQ(say(31), 31);
    EXPECT_EQ(drav::getParty().money, 5);
    EXPECT_EQ(hurt.hitPoints(), hurt.maxHitPoints());
}

TEST_F(TempleTalkTest, PrayerForTheDeadLetsThePlayerPickAFallenMember) {
    EXPECT_EQ(say(41), 61);  // nobody has fallen
    EXPECT_FALSE(choice_);

    drav::getParty().member(3).deadOrAbsent = 1;
    const std::int32_t money = drav::getParty().money;
    EXPECT_EQ(say(41), 41);
    ASSERT_TRUE(test_ && choice_);
    EXPECT_NE(prompt_.find("Pray for whom?"), std::string::npos);
    EXPECT_TRUE(test_(3));
    EXPECT_FALSE(test_(2));
    choice_(true, 3);
    EXPECT_EQ(drav::getParty().member(3).deadOrAbsent, 0);
    EXPECT_EQ(drav::getParty().money, money);  // the dead cost nothing
}

}  // namespace
