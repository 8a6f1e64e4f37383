// The party, quest, maths, sound, graphics and utility functions over a small world:
// tables of calls with their results, the on-demand interfaces, and bad arguments.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bindings/BindingsTestSupport.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "rpg/Character.h"
#include "core/MessageLog.h"
#include "script/ScriptEnvironment.h"

namespace {

using bindingstest::BindingWorld;
using bindingstest::Case;

class PartyAndUtilityBindingsTest : public BindingWorld {
protected:
    std::vector<std::pair<std::string, std::string>> files() const override {
        return {{"Scripts/Shared.lua", "sharedValue = 41\nfunction shared() return sharedValue + 1 end\n"},
                {"Scripts/Broken.lua", "local x = \n\nerror('broken on purpose')\n"},
                {"Scripts/Includer.lua", "include('Scripts/Shared.lua')\ninclude('Scripts/Missing.lua')\n"}};
    }
    void SetUp() override {
        BindingWorld::SetUp();
        drav::PartyData& party = drav::getParty();
        party.money = 120;
        // 3 days, 14 hours and 5 seconds make 259200 + 50400 + 5 = 309605, which is the timestamp
        // and hour 14 that PartyCallsGiveTheirResults expects.
        party.time = 3 * 86400 + 14 * 3600 + 5;
        party.seed = 99;
        // Levels run from 1 in slot 0 up to 8 in slot 7, so the highest level belongs to slot 7,
        // which is dead.
        for (int slot = 0; slot < drav::kPartySlotCount; ++slot) {
            drav::Character& c = party.member(slot);
            c.name = "Member" + std::to_string(slot);
            c.level = slot + 1;
        }
        // The two dead members drop out of the alive list and out of experience rewards. They stay
        // slots that the calls can still address.
        party.member(3).deadOrAbsent = 1;
        party.member(7).deadOrAbsent = 1;
    }
};

TEST_F(PartyAndUtilityBindingsTest, PartyCallsGiveTheirResults) {
    // Each body runs in order against the same party, so later rows see earlier changes. Money
    // goes 120 + 5 = 125, the trinket added in one row is consumed in the next, and key 54 reads 2
    // while the unset key 55 reads 0, giving "20".
    const Case cases[] = {
        {"return ptyGetMaxLevel()", "8"},  // the dead are active members too
        {"return table.concat(ptyGetPlayerCharactersAlive(), ',')", "0,1,2,4,5,6"},
        {"ptySetMoney(ptyGetMoney() + 5) return ptyGetMoney()", "125"},
        {"return ptyGetTimeStamp() .. ' ' .. ptyGetHour() .. ' ' .. ptyGetRandomSeed()", "309605 14 99"},
        {"ptyAddQuest('Lost Ring') ptyAddQuest('Old Well') ptyRemoveQuest('Old Well') return 0", "0"},
        {"return tostring(ptyIsCharacterAffectedBy(1, 'Poison'))", "false"},
        {"ptySetCharacterProperty(2, 77, 1.5) return 0", "0"},
        {"return tostring(ptyCheckDeath(3, 'x'))", "false"},  // already dead
        {"return tostring(ptyHasUniqueItem(CRC32('Odd trinket')))", "false"},
        {"local i = ptyAddToInventory('Odd trinket', 'Odd trinket', 0)"
         " return i.fullName .. tostring(i.position) .. tostring(ptyHasUniqueItem(CRC32('Odd trinket')))"
         " .. ptyCountUniqueItems(CRC32('Odd trinket'))",
         "Odd trinket(0,0)true1"},
        {"ptyConsumeUniqueItem(CRC32('Odd trinket')) return ptyCountUniqueItems(CRC32('Odd trinket'))", "0"},
        {"quSetQuestData(54, 2) return quGetQuestData(54) .. quGetQuestData(55)", "20"},
    };
    // The body is printed on failure because a table row has no name of its own.
    for (const Case& c : cases) EXPECT_EQ(eval(c.body), c.expected) << c.body;
    // The key that was only read has not been added to the quest data.
    EXPECT_EQ(drav::getParty().questData.count(55), 0u);
    // Old Well was added and then removed, so only the first quest is left.
    EXPECT_EQ(drav::getParty().members->questNames, (std::set<std::string>{"Lost Ring"}));
    EXPECT_EQ(drav::getParty().member(2).propertyValue(77), 1.5);
}

// A quest's reward reaches every living member (members 3 and 7 are dead) and says so;
// an amount no quest would pay is an error that changes nothing.
TEST_F(PartyAndUtilityBindingsTest, QuestExperienceGoesToTheLivingMembers) {
    drav::PartyData& party = drav::getParty();
    // Member 2 starts with 1000 so the check shows the reward is added to what is there, not set
    // in its place.
    party.member(2).experience = 1000;
    drav::MessageLog::instance().clear();
    eval("ptyAddExperience(300) return 0");
    for (int slot = 0; slot < drav::kPartySlotCount; ++slot) {
        const bool dead = slot == 3 || slot == 7;
        // Slot 2 ends at 1300, the other living slots at 300, and slots 3 and 7 stay at 0.
        EXPECT_EQ(party.member(slot).experience, (slot == 2 ? 1000 : 0) + (dead ? 0 : 300)) << slot;
    }
    // One message covers the whole party, not one per member.
    ASSERT_EQ(drav::MessageLog::instance().messages().size(), 1u);
    EXPECT_EQ(drav::MessageLog::instance().messages().front().text, "Every member of the party gains 300 experience.");
    // Both amounts lie just outside 0 to 1000000 and must be rejected with the same message.
    for (const char* bad : {"ptyAddExperience(-1)", "ptyAddExperience(1000001)"})
        EXPECT_NE(errorOf(bad).find("ptyAddExperience: the amount must be 0 to 1000000"), std::string::npos) << bad;
    // Member 0 still has 300, so neither rejected call added anything.
    EXPECT_EQ(party.member(0).experience, 300);
}

TEST_F(PartyAndUtilityBindingsTest, ItemsForADeadActiveMemberGoToTheFirstLivingOne) {
    // Makes the active member one of the dead slots, so the items must be sent elsewhere.
    drav::getParty().members->activeMember = 3;
    // ptyAddToInventory already places one trinket, and ptyAddItemToInventory places the returned
    // one again, so member 0 should end with two.
    eval("ptyAddItemToInventory(ptyAddToInventory('Odd trinket', 'Odd trinket', 0)) return 0");
    int found = 0;
    for (const drav::Item& item : drav::getParty().member(0).inventory.backpack)
        if (!item.empty() && item.descriptor.baseId == drav::crc32("Odd trinket")) ++found;
    EXPECT_EQ(found, 2);
}

TEST_F(PartyAndUtilityBindingsTest, HealingAndDamage) {
    drav::Character& c = drav::getParty().member(1);
    // With no hit points the fraction checks below would prove nothing.
    ASSERT_GT(c.maxHitPoints(), 0);
    // The member starts far from full health and poisoned, so both the heal and the cure can be
    // seen.
    c.hitPointFraction = 1000;
    c.addEffect(drav::crc32("Poison"), 3, 100);
    drav::Character& dead = drav::getParty().member(2);
    // A second member is dead at zero to show that healing passes them by.
    dead.deadOrAbsent = 1;
    dead.hitPointFraction = 0;
    eval("ptyReceiveHealing() return 0");
    EXPECT_EQ(c.hitPointFraction, 65535);
    EXPECT_EQ(c.effectStrength(drav::crc32("Poison")), 0);
    EXPECT_EQ(dead.hitPointFraction, 0) << "healing does not reach the dead";
    // The Damage fields read back as Lua floats, hence "5.0".
    EXPECT_EQ(eval("local d = Damage.new() d.burning = 3 d.bashing = 2 return d.burning + d.bashing"), "5.0");
    const std::int32_t before = c.hitPoints();
    const std::string dealt = eval("local d = Damage.new() d.burning = 4 return ptyApplyDamage(1, d)");
    // The number the script returns must match the hit points actually lost.
    EXPECT_EQ(before - c.hitPoints(), std::stoi(dealt));
}

TEST_F(PartyAndUtilityBindingsTest, InterfacesLoadOnRequestAndUnknownOnesAreErrors) {
    // Before loadInterface the character functions do not exist as globals.
    EXPECT_EQ(eval("return tostring(ptyGetCharacterName)"), "nil");
    eval(std::string("loadInterface('") + drav::lua::kPartyCharacterInterfaceName + "') loadInterface('" +
         drav::lua::kPoisonResistanceInterfaceName + "') return 0");
    // The second ptySetCharacterEffect call's strength 3 is what is read back, while its duration
    // is added to the first one's.
    const Case cases[] = {
        {"return ptyGetCharacterName(4)", "Member4"},
        {"ptySetCharacterEffect(4, 555, 2, 30) ptySetCharacterEffect(4, 555, 3, 10) return ptyGetCharacterEffect(4, 555)",
         "3"},
        {"return ptyGetCharacterAttribute(4, 0) > 0", "true"},
        {"return type(ptyGetCharacterSkill(4, 'Swimming'))", "number"},
        {"return tostring(cetAttemptPoisonResistance({isPC = false, index = 0}, 1.0))", "false"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.body), c.expected) << c.body;
    EXPECT_EQ(drav::getParty().member(4).effects.at(555).seconds, 40) << "a new duration adds to what is left";

    // Each error must name the bad value or the expected type.
    EXPECT_NE(errorOf("loadInterface('NoSuchThing')").find("no script interface named 'NoSuchThing'"),
              std::string::npos);
    EXPECT_NE(errorOf("ptyGetCharacterName(8)").find("8 is not a party slot"), std::string::npos);
    EXPECT_NE(errorOf("ptyGetCharacterAttribute(0, 9)").find("not an attribute"), std::string::npos);
    EXPECT_NE(errorOf("ptyApplyDamage(0, 5)").find("(Damage expected, got number)"), std::string::npos);
}

TEST_F(PartyAndUtilityBindingsTest, MathsSoundAndGraphics) {
    // A 3-4-5 triangle gives 5.0 as a float and 25 as an integer. A key of weight 0 is still
    // picked when it is the only key, but loses to any weighted key. Unknown sprites give 0 each
    // time, hence "00".
    const Case cases[] = {
        {"return getDistanceBetween(IntVector2.new(0, 0), IntVector2.new(3, 4))", "5.0"},
        {"return getSquaredDistanceBetween(IntVector2.new(0, 0), IntVector2.new(3, 4))", "25"},
        {"return rndDiscreteIntegerDistribution({[7] = 0})", "7"},
        {"return rndDiscreteIntegerDistribution({[1] = 0, [2] = 5})", "2"},
        {"sndPlaySample('No such bank') return 0", "0"},
        {"return gfxGetSpriteId('NoSuchTexture') .. gfxGetSpriteId('NoSuchTexture')", "00"},
        {"local s = gfxGetSpriteFromAtlas('UI/ArrowDown') return s.w > 0", "true"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.body), c.expected) << c.body;
    int twos = 0;
    // The weights 1:3 should give about 300 twos in 400 draws. The band from 240 to 360 leaves
    // room for chance.
    for (int i = 0; i < 400; ++i) twos += eval("return rndDiscreteIntegerDistribution({[1] = 1, [2] = 3})") == "2";
    EXPECT_GT(twos, 240);
    EXPECT_LT(twos, 360);
    EXPECT_NE(errorOf("rndDiscreteIntegerDistribution({})").find("empty"), std::string::npos);
    // The choice's own generator takes its seed from the fixed seeds of a replayed
    // game, so the same seed repeats the same picks, whichever way the table was built
    // (these two are walked in different orders).
    const char* built[] = {"local t = {} for k = 1, 40 do t[k * 7] = k end return rndDiscreteIntegerDistribution(t)",
                           "local t = {} for k = 40, 1, -1 do t[k * 7] = k end return rndDiscreteIntegerDistribution(t)"};
    std::vector<std::string> picks[2];
    for (int b = 0; b < 2; ++b) {
        // Each table is drawn from the same fixed seed 31, so the two lists can be compared pick
        // for pick.
        drav::fixRandomSeeds(31u);
        for (int i = 0; i < 8; ++i) picks[b].push_back(eval(built[b]));
    }
    // Unfixes the seeds so later draws are not pinned to 31.
    drav::fixRandomSeeds(std::nullopt);
    EXPECT_EQ(picks[1], picks[0]);
    // The eight picks must vary, otherwise equal lists would prove nothing.
    EXPECT_NE(std::set<std::string>(picks[0].begin(), picks[0].end()).size(), 1u) << "the picks do not vary";
    EXPECT_NE(errorOf("getDistanceBetween(1, 2)").find("IntVector2 expected"), std::string::npos);
    EXPECT_NE(errorOf("gfxGetSpriteFromAtlas('NoSheet/Nothing')"), "");
}

TEST_F(PartyAndUtilityBindingsTest, IncludeRunsInTheCallersEnvironment) {
    // Loading Includer runs Shared in this script's own environment, so shared() returns 41 + 1 =
    // 42. Includer's second include names a file the world does not have, yet the script still
    // loads.
    drav::lua::ScriptEnvironment includer("Scripts/Includer.lua", drav::getWorld().scriptHost());
    EXPECT_EQ(includer.call<std::int32_t>("shared"), 42);
    // eval runs in a different environment from the includer's.
    EXPECT_EQ(eval("return tostring(sharedValue)"), "nil") << "the included globals stay in the script";
    const std::string error = errorOf("include('Scripts/Broken.lua')");
    EXPECT_NE(error.find("Scripts/Broken.lua:3: broken on purpose"), std::string::npos) << error;
}

TEST_F(PartyAndUtilityBindingsTest, SettingsAndTexts) {
    // An unknown text id comes back as "ERR" rather than as an error.
    EXPECT_EQ(eval("return strGet('NoSuchTextId')"), "ERR");
    EXPECT_EQ(eval("return type(gsGetBattleMessageDelay()) .. tostring(gsEnableExperimentalCombatMechanics())"),
              "numberfalse");
    EXPECT_NE(errorOf("strGet({})").find("string expected"), std::string::npos);
}

}  // namespace
