// The Hollow Hill as the packs have it: its people and creatures where the hill's
// text puts them, the ice and lava their battles are fought on, the spell books and
// scrolls of the two chests, the hermit's letter, and the hall that rumbles near the
// lich, run with the game's own bindings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/NewGame.h"
#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "support/TempDir.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "SampleWorldGameFixture.h"

namespace {

using drav::IntVector2;

constexpr std::int32_t kHill = 3;
constexpr std::int32_t kLetterGiven = 430;
constexpr std::int32_t kIce = 191, kLava = 221;

class HollowHillTest : public worldtest::SampleWorldGameTest {
protected:
    void SetUp() override {
        SampleWorldGameTest::SetUp();
        if (HasFatalFailure()) return;
        drav::changeLevel(kHill, false);
        drav::partyCell = {12, 14};
        ASSERT_EQ(drav::currentLevelId, kHill);
    }

    static const drav::CreatureGroup* groupOfTag(std::int32_t tag) {
        for (const drav::CreatureGroup& g : level().data.groups)
            if (g.used() && g.tag == tag) return &g;
        return nullptr;
    }

    // Whether a block lies among the 9 x 9 cells a battle next to the cell is built from.
    static bool inBattleGround(IntVector2 centre, std::int32_t block) {
        for (std::int32_t y = centre.y - 4; y <= centre.y + 4; ++y)
            for (std::int32_t x = centre.x - 4; x <= centre.x + 4; ++x)
                if (level().contains({x, y}) && level().blockAt({x, y}) == block) return true;
        return false;
    }

    static std::vector<std::uint32_t> spellsOnCell(IntVector2 cell) {
        std::vector<std::uint32_t> spells;
        for (const drav::GroundItem& g : level().data.groundItems)
            if (g.cell == cell && g.item.descriptor.content != 0) spells.push_back(g.item.descriptor.content);
        return spells;
    }

};

TEST_F(HollowHillTest, EveryoneStandsWhereTheHillPutsThem) {
    const struct {
        std::int32_t tag, type, hostility;
        IntVector2 cell;
    } expected[] = {
        {1, 100, drav::kGroupStanding, {3, 4}},   // Old Wendel, who carries the letter
        {2, 92, drav::kGroupFollower, {13, 11}},  // the stray hound
        {3, 34, drav::kGroupAmbusher, {30, 4}},   // the bog hag
        {4, 193, drav::kGroupAmbusher, {41, 9}},  // the lich
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.tag);
        const drav::CreatureGroup* g = groupOfTag(e.tag);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->representativeType, e.type);
        EXPECT_EQ(g->hostility, e.hostility);
        // The hound follows from the first step; the others wait to be met.
        if (e.hostility == drav::kGroupFollower) {
            EXPECT_NE(g->aware, 0);
        } else {
            EXPECT_EQ(g->cell(), e.cell);
        }
        // Every cell around a group must be reachable ground or rock, never the void.
        EXPECT_NE(level().blockAt(e.cell), 17);
    }
    // The hag's and the lich's fights are fought on ice and beside lava.
    for (const std::int32_t tag : {3, 4}) {
        SCOPED_TRACE(tag);
        const IntVector2 cell = groupOfTag(tag)->cell();
        EXPECT_TRUE(inBattleGround({cell.x - 1, cell.y}, kIce));
        EXPECT_TRUE(inBattleGround({cell.x - 1, cell.y}, kLava));
    }
}

TEST_F(HollowHillTest, TheChestsHoldSpellsToLearnAndCast) {
    const std::vector<std::uint32_t> hermit = spellsOnCell({5, 4});
    EXPECT_NE(std::find(hermit.begin(), hermit.end(), drav::crc32("Boulder")), hermit.end());
    EXPECT_NE(std::find(hermit.begin(), hermit.end(), drav::crc32("Fireball")), hermit.end());
    const std::vector<std::uint32_t> hoard = spellsOnCell({45, 9});
    for (const char* spell : {"Fireball", "Fire Storm", "Ice Storm", "Blizzard", "Heatburst", "Flame Wave", "Mass Heal",
                              "Mass Confusion", "Inferno", "Poison Cloud", "Mass Wound", "Bloodbath", "Greater Flare",
                              "Prismatic Spray"})
        EXPECT_NE(std::find(hoard.begin(), hoard.end(), drav::crc32(spell)), hoard.end()) << spell;
    EXPECT_EQ(level().blockAt({5, 4}), 44);   // closed chests
    EXPECT_EQ(level().blockAt({45, 9}), 44);
}

TEST_F(HollowHillTest, OldWendelGivesHisLetterOnce) {
    auto host = drav::lua::newHost();
    drav::lua::ScriptEnvironment talk("Configs/Talk/OldMan.lua", host);
    auto letters = [] {
        int n = 0;
        for (const drav::Character& c : drav::getParty().members->characters)
            for (const drav::Item& item : c.inventory.backpack)
                if (!item.empty() && item.descriptor.baseId == drav::crc32("Letter")) ++n;
        return n;
    };
    EXPECT_EQ(talk.call<std::int32_t>("init", std::string("OldMan"), 1, 0), 1);
    EXPECT_EQ(talk.call<std::int32_t>("onConversation", 11), 11);
    EXPECT_EQ(letters(), 1);
    EXPECT_EQ(drav::lua::gameScriptParty().questData(kLetterGiven), 1);
    // Asked again he only reminds the party of it.
    EXPECT_EQ(talk.call<std::int32_t>("onConversation", 11), 31);
    EXPECT_EQ(letters(), 1);
}

TEST_F(HollowHillTest, TheDeepHallRumblesOnceNearTheLich) {
    ASSERT_TRUE(level().script && level().script->hasFunction("rumble"));
    auto rumble = [](IntVector2 cell) { return level().script->call<bool>("rumble", cell); };
    EXPECT_FALSE(rumble({13, 10}));  // by the fire bowl: far off
    EXPECT_FALSE(rumble({32, 9}));   // in the passage, before the hall
    EXPECT_TRUE(rumble({36, 9}));    // the first step into the hall
    EXPECT_FALSE(rumble({38, 9}));   // once is enough
    // A new visit shakes it again; with the lich gone it stays quiet.
    level().script->call("onEnter", false, 0);
    for (drav::CreatureGroup& g : level().data.groups)
        if (g.used() && g.tag == 4) g.representativeType = 0;
    EXPECT_FALSE(rumble({36, 9}));
}

TEST_F(HollowHillTest, BeatingTheLichIsRememberedAndWendelThanksTheParty) {
    for (drav::CreatureGroup& g : level().data.groups)
        if (g.used() && g.tag == 4) {
            g.memberCount = 0;
            g.representativeType = 0;
        }
    level().script->call("onBattleFinished", true);
    EXPECT_EQ(drav::lua::gameScriptParty().questData(431), 1);
    auto host = drav::lua::newHost();
    drav::lua::ScriptEnvironment talk("Configs/Talk/OldMan.lua", host);
    EXPECT_EQ(talk.call<std::int32_t>("init", std::string("OldMan"), 1, 0), 41);
}

TEST_F(HollowHillTest, TheHoundFollowsThePartyOutOfTheHill) {
    // At the foot of the hillside below the mouth, the hound beside the party.
    drav::partyCell = {12, 22};
    for (drav::CreatureGroup& g : level().data.groups)
        if (g.used() && g.tag == 2) g.x = 13, g.y = 21;
    drav::onPartyStep(12, 23);  // off the map down the hillside
    ASSERT_TRUE(yes_) << "no question before leaving the hill";
    auto yes = std::move(yes_);
    yes();
    drav::getWorld().runActions();
    ASSERT_EQ(drav::currentLevelId, 0);
    ASSERT_EQ(drav::partyCell, IntVector2(51, 12));
    const drav::CreatureGroup* hound = nullptr;
    for (const drav::CreatureGroup& g : level().data.groups)
        if (g.used() && g.representativeType == 92 && g.hostility == drav::kGroupFollower) hound = &g;
    ASSERT_NE(hound, nullptr) << "the hound stayed in the hill";
    EXPECT_LE(std::abs(hound->x - 51), 1);
    EXPECT_LE(std::abs(hound->y - 12), 1);
}

}  // namespace
