// The level, shop and party functions that the sample world's scripts do not call,
// through the world's own script host: what each changes in the game, and a
// misspelt name reported with the script and line while the script goes on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bindings/BindingsTestSupport.h"
#include "core/Crc32.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "script/ScriptEnvironment.h"
#include "world/Level.h"

namespace {

using bindingstest::BindingWorld;
using bindingstest::Case;

constexpr std::int32_t kTownGuard = 99;  // creature type of the sample world, a citizen
constexpr std::int32_t kMonster = 40;

class WorldScriptFunctions : public BindingWorld {
protected:
    std::vector<std::pair<std::string, std::string>> files() const override {
        return {{"Scripts/Levels/Asker.lua",
                 "chosen = nil\n"
                 "function ask(answer) levScriptedItemAction(CRC32('PROMPT'), function(item)\n"
                 "  chosen = item.fullName\n"
                 "  return answer\n"
                 "end) end\n"
                 "function skill() return ptyGetCharacterSkill(0, 'Swordd') end\n"
                 "function power() local p = ptyHasCharacterSpecialPower(0, 'Flyng') return 'went on' end\n"
                 "loadInterface('PartyCharacters_lnLkkKJg')\n"}};
    }
    void SetUp() override {
        BindingWorld::SetUp();
        for (int slot = 0; slot < drav::kPartySlotCount; ++slot)
            drav::getParty().member(slot).name = "Member" + std::to_string(slot);
    }
    std::string addGroup(std::int32_t type, drav::IntVector2 cell) {
        return eval("return levAddCreatureGroup(IntVector2.new(" + std::to_string(cell.x) + ", " +
                    std::to_string(cell.y) + "), {" + std::to_string(type) + "}, 1, false)");
    }
};

TEST_F(WorldScriptFunctions, CreatureGroupsAndGuards) {
    const std::string guards = addGroup(kTownGuard, {2, 2});
    const std::string beast = addGroup(kMonster, {5, 4});
    drav::CreatureGroup* guardGroup = level().groupAt({2, 2});
    drav::CreatureGroup* beastGroup = level().groupAt({5, 4});
    ASSERT_TRUE(guardGroup && beastGroup);
    guardGroup->hostility = 0;
    beastGroup->hostility = 0;

    EXPECT_EQ(eval("return levGetCreatureGroupRepresentativeCreatureId(" + guards + ")"), "99");
    EXPECT_EQ(eval("return levGetCreatureGroupRepresentativeNPCId(" + guards + ") == CRC32('Town Guard')"), "true");
    EXPECT_EQ(eval("return levGetCreatureGroupRepresentativeNPCId(" + beast + ") == CRC32('Wolf')"), "true");
    EXPECT_EQ(eval("return levGetCreatureGroupRepresentativeCreatureId(12345)"), "0");

    EXPECT_EQ(eval("levSetCreatureGroupMoveToTarget(" + guards + ", IntVector2.new(6, 1)) return 0"), "0");
    EXPECT_TRUE(guardGroup->moveTo);
    EXPECT_EQ(guardGroup->moveTarget, drav::IntVector2(6, 1));
    EXPECT_FALSE(beastGroup->moveTo);

    // Angry guards hunt the party; beasts are no citizens and stay as they were.
    EXPECT_EQ(eval("levMakeGuardsAngry() return levGetGuardsAngryStatus()"), "1");
    EXPECT_EQ(guardGroup->hostility, drav::kGroupHunter);
    EXPECT_EQ(beastGroup->hostility, 0);

    // Every group led by that creature goes, the others stay.
    addGroup(kMonster, {6, 5});
    EXPECT_EQ(eval("return #levGetCreatureGroups()"), "3");
    EXPECT_EQ(eval("levRemoveCreatureGroupByCreatureId(40) return #levGetCreatureGroups()"), "1");
    EXPECT_EQ(level().groupAt({2, 2}), guardGroup);
}

TEST_F(WorldScriptFunctions, ShopsAreRestockedToTheirSize) {
    drav::World& world = drav::getWorld();
    world.stock[1].items.clear();
    EXPECT_EQ(eval("wdUpdateShopItems(1) return 0"), "0");
    EXPECT_EQ(world.stock[1].items.size(), 14u);  // the smith's MaxItems
    // A shop id no shop has is an error, not a new empty shop.
    EXPECT_NE(errorOf("wdUpdateShopItems(4242)").find("wdUpdateShopItems: no shop has the id 4242"), std::string::npos);
    EXPECT_EQ(world.shops.count(4242), 0u);
}

TEST_F(WorldScriptFunctions, AScriptedItemActionHandsTheChosenItemToTheScript) {
    drav::Level own(4, 4);
    own.loadScript("Asker.lua", drav::getWorld().scriptHost());
    std::uint32_t prompt = 0;
    std::function<bool(const drav::lua::LuaItemWrapper&)> chosen;
    drav::lua::scriptScreenServices().chooseItem = [&](std::uint32_t id, auto callback) {
        prompt = id;
        chosen = std::move(callback);
    };
    drav::lua::LuaItemWrapper item;
    item.fullName = "Rusty key";
    // The script's answer says whether the item is used up: anything but nil and false is yes.
    const struct {
        const char* answer;
        std::function<void(drav::lua::ScriptEnvironment&)> ask;
        bool usedUp;
    } answers[] = {
        {"true", [](auto& s) { s.call("ask", true); }, true},
        {"1", [](auto& s) { s.call("ask", 1); }, true},
        {"false", [](auto& s) { s.call("ask", false); }, false},
        {"nil", [](auto& s) { s.call("ask"); }, false},
    };
    for (const auto& a : answers) {
        chosen = nullptr;
        a.ask(*own.script);
        EXPECT_EQ(prompt, drav::crc32("PROMPT"));
        ASSERT_TRUE(chosen);
        EXPECT_EQ(chosen(item), a.usedUp) << a.answer;
        EXPECT_EQ(own.script->get("chosen").as<std::string>(), "Rusty key");
    }
    drav::lua::scriptScreenServices().chooseItem = nullptr;
    EXPECT_NE(errorOf("levScriptedItemAction(1, function() end)").find("no screen to choose an item on"),
              std::string::npos);
}

TEST_F(WorldScriptFunctions, ResurrectionLetsThePlayerPickADeadMember) {
    drav::PartyData& party = drav::getParty();
    party.member(2).deadOrAbsent = 1;
    std::function<bool(unsigned)> test;
    std::function<void(bool, unsigned)> choice;
    bool cancelable = false;
    drav::lua::scriptScreenServices().askChooseMember = [&](bool c, const std::string&, auto t, auto ch) {
        cancelable = c;
        test = std::move(t);
        choice = std::move(ch);
    };
    ASSERT_EQ(eval("ptyResurrect(0) return 0"), "0");
    ASSERT_TRUE(test && choice);
    EXPECT_TRUE(cancelable);
    EXPECT_TRUE(test(2));
    EXPECT_FALSE(test(1));  // the living cannot be chosen
    choice(false, 2);       // cancelled: nothing happens
    EXPECT_EQ(party.member(2).deadOrAbsent, 1);
    choice(true, 2);
    EXPECT_EQ(party.member(2).deadOrAbsent, 0);
    EXPECT_EQ(party.member(2).hitPoints(), party.member(2).maxHitPoints());
    ASSERT_FALSE(drav::MessageLog::instance().empty());
    EXPECT_EQ(drav::MessageLog::instance().messages().back().text, "Member2 is resurrected.");
}

TEST_F(WorldScriptFunctions, PoisonRollsAndPowersOfMembers) {
    drav::Character& c = drav::getParty().member(0);
    c.specialPowers |= std::uint64_t{1} << 9;  // Flying
    const Case cases[] = {
        // No chance at all is always resisted; a certain one never below full resistance.
        {"return tostring(ptyAttemptPoisonResist(0, 0))", "true"},
        {"return tostring(ptyAttemptPoisonResist(0, 1000))", "false"},
        {"return tostring(ptyHasCharacterSpecialPower(0, 'Flying'))", "true"},
        {"return tostring(ptyHasCharacterSpecialPower(1, 'Flying'))", "false"},
    };
    for (const Case& k : cases) EXPECT_EQ(eval(k.body), k.expected) << k.body;
}

TEST_F(WorldScriptFunctions, AMisspeltNameIsReportedWithTheScriptAndLineAndTheScriptGoesOn) {
    drav::Level own(4, 4);
    own.loadScript("Asker.lua", drav::getWorld().scriptHost());
    drav::getParty().member(0).specialPowers = 0;  // so that power 0, "Attack Twice", is no
    testing::internal::CaptureStderr();
    EXPECT_EQ(own.script->call<std::string>("power"), "went on");
    // The skill a name the table lacks counts as.
    EXPECT_EQ(own.script->call<double>("skill"), drav::getParty().member(0).skillValue(21));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("script 'Scripts/Levels/Asker.lua', line 7: ptyHasCharacterSpecialPower: no special power is "
                       "named 'Flyng'"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("line 6: ptyGetCharacterSkill: no skill is named 'Swordd'"), std::string::npos) << err;
    // The player sees it in the message log too.
    bool logged = false;
    for (const auto& m : drav::MessageLog::instance().messages())
        logged = logged || m.text.find("no special power is named 'Flyng'") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The cellars' stash uses the on-demand interfaces: the finder's name, the ring's
// name in its colour, and a poison roll against the mould.
TEST_F(WorldScriptFunctions, TheCellarsStashIsFoundOnceAndItsMouldMayPoison) {
    const std::uint32_t poison = drav::crc32("Poison");
    for (const bool resists : {true, false}) {
        SCOPED_TRACE(resists ? "resists" : "does not resist");
        drav::getParty().questData.erase(203);
        drav::Character& finder = drav::getParty().member(2);
        finder.effects.erase(poison);
        finder.resistBonus[drav::resistKindByName("Poison")] = resists ? 1000 : -1000;
        drav::Level cellars(48, 48);
        cellars.loadScript("Cellars.lua", drav::getWorld().scriptHost());
        drav::MessageLog::instance().clear();
        EXPECT_FALSE(cellars.script->callBoolWithIntPositionString("onSearch", 2, {20, 33}, ""));
        EXPECT_TRUE(cellars.script->callBoolWithIntPositionString("onSearch", 2, {21, 33}, ""));
        EXPECT_EQ(drav::getParty().questData[203], 1);
        ASSERT_FALSE(drav::MessageLog::instance().empty());
        const std::string found = drav::MessageLog::instance().messages()[0].text;
        EXPECT_EQ(found.rfind("Member2 pulls a loose stone from the wall.", 0), 0u) << found;
        EXPECT_NE(found.find("Brass ring"), std::string::npos) << found;
        EXPECT_EQ(finder.effectStrength(poison) != 0, !resists);
        // Found once only.
        EXPECT_FALSE(cellars.script->callBoolWithIntPositionString("onSearch", 2, {21, 33}, ""));
    }
    int rings = 0;
    for (int slot = 0; slot < drav::kPartySlotCount; ++slot)
        for (const drav::Item& item : drav::getParty().member(slot).inventory.backpack)
            rings += !item.empty() && item.descriptor.baseId == drav::crc32("Brass ring");
    EXPECT_EQ(rings, 2);
}

// The village asks the entity table for its watch's alignment: the lawful watch
// remembers a party that fought in its streets.
TEST_F(WorldScriptFunctions, TheVillagesLawfulWatchRemembersAFight) {
    drav::Level village(10, 10);
    village.loadScript("Village.lua", drav::getWorld().scriptHost());
    drav::MessageLog::instance().clear();
    village.script->call("onEnter", false, 600);
    EXPECT_TRUE(drav::MessageLog::instance().empty());
    drav::getParty().levelVisits[drav::currentLevelId].alarm = 1;
    village.script->call("onEnter", false, 600);
    ASSERT_EQ(drav::MessageLog::instance().size(), 1u);
    EXPECT_EQ(drav::MessageLog::instance().messages()[0].text.rfind("The watch has not forgotten you.", 0), 0u);
}

// After a lost fight in Hrodna's ring the harbour tells whether the fighter fell or
// left the ring: the talk counts the living as the fighter goes in.
TEST_F(WorldScriptFunctions, TheHarbourTellsWhetherTheRingsLoserFellOrLeft) {
    drav::Level harbour(10, 10);
    harbour.loadScript("Buglurji.lua", drav::getWorld().scriptHost());
    const int living = std::stoi(eval("return #ptyGetPlayerCharactersAlive()"));
    ASSERT_GT(living, 1);
    drav::getParty().questData[422] = living;
    auto said = [&](bool beaten) {
        drav::MessageLog::instance().clear();
        harbour.script->call("onBattleFinished", beaten);
        return drav::MessageLog::instance().empty() ? std::string() : drav::MessageLog::instance().messages()[0].text;
    };
    EXPECT_EQ(said(true), "");  // a win is Hrodna's to speak of
    EXPECT_EQ(said(false).rfind("Your fighter leaves the ring beaten", 0), 0u) << said(false);
    drav::getParty().member(1).deadOrAbsent = 1;
    EXPECT_EQ(said(false).rfind("Your fighter does not get up.", 0), 0u) << said(false);
    EXPECT_NE(said(false).find("Father Cadoc"), std::string::npos);
}

}  // namespace
