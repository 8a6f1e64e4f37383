// Battles in the sample world: the hostile groups of its levels fight on grids built
// from the ground around them, the vale's standing stones give their own arena, and
// the vale's encounter table makes groups.
#include <gtest/gtest.h>

#include <cstdlib>

#include "battle/Battle.h"
#include "battle/BattleFieldGenerator.h"
#include "battle/BattleStart.h"
#include "battle/BattleVision.h"
#include "rpg/CreatureType.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "rpg/PartyTestSupport.h"
#include "script/ScriptEnvironment.h"
#include "world/EnemyGroups.h"
#include "world/Level.h"
#include "world/LevelFile.h"
#include "world/World.h"

namespace {

using namespace drav;

class BattleSampleWorldTest : public partytest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        CreatureDatabase::instance();
        for (int slot = 0; slot < 8; ++slot) {
            Character& c = getParty().member(slot);
            c.name = slot < 3 ? "Member" + std::to_string(slot) : kEmptySlotName;
            c.deadOrAbsent = slot < 3 ? 0 : 1;
        }
    }
    void TearDown() override {
        endBattle();
        if (hasWorld() && getWorld().level) getWorld().level->script.reset();
        GameTest::TearDown();
    }

    Level& enter(const char* file, std::int32_t id) {
        getWorld().level = loadLevelFile(file, true, LevelFileForm::LevelFile);
        currentLevelId = id;
        Level& level = *getWorld().level;
        std::fill(level.data.explored.begin(), level.data.explored.end(), 1);
        return level;
    }
};

// Underground the party sees only what its own eyes light (about nine cells for a
// human); enemies placed further off stood unseen, and a new party could find no one
// to strike. The creatures of the dark places begin their fights within that light.
TEST_F(BattleSampleWorldTest, InTheDarkPlacesTheEnemiesBeginWithinThePartysLight) {
    const struct {
        const char* file;
        std::int32_t id;
    } levels[] = {{"Levels/cellars.al3", 39}, {"Levels/cave.al3", 3}, {"Levels/chapel.al3", 107}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.file);
        Level& level = enter(l.file, l.id);
        int fought = 0;
        for (CreatureGroup& g : level.data.groups) {
            if (!g.used() || (g.hostility != kGroupHunter && g.hostility != kGroupAmbusher)) continue;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const IntVector2 c{g.x + dx, g.y + dy};
                    if ((dx || dy) && level.contains(c) && !level.groupAt(c) && level.canGroupEnter(g, c)) {
                        partyCell = c;
                        found = true;
                    }
                }
            if (!found) continue;  // a group walled in where no party can stand beside it
            ++fought;
            const CreatureGroup saved = g;
            int enemies = 0, seen = 0;
            for (unsigned seed = 1; seed <= 8; ++seed) {
                g = saved;
                std::srand(seed);
                Battle& b = drav::startBattle(g, false, 1, approachDirection(partyCell, g.cell()));
                ASSERT_FALSE(b.isLit());
                b.sharedVision->update(b);
                int seenHere = 0;
                for (const auto& [id, f] : b.fighters) {
                    if (f->side != kSideEnemy) continue;
                    ++enemies;
                    if (b.sharedVision->lightAt(b, f->cell()) > 0) ++seenHere;
                }
                EXPECT_GE(seenHere, 1) << "group of type " << saved.representativeType << ", seed " << seed;
                seen += seenHere;
                endBattle();
            }
            g = saved;
            // Nearly every enemy, in every fight: the light is a circle, the placement a draw.
            EXPECT_GE(seen * 10, enemies * 9) << "group of type " << saved.representativeType << ": " << seen
                                              << " of " << enemies << " seen";
        }
        EXPECT_GE(fought, 1);
    }
}

// The green slime divides when a blow leaves it alive. Met only at random on the
// roads, a player hardly ever saw it: one lies in wait beside the south road, on the
// errand's way from the village's mark down to the bandits' camp, where a step along
// the road may meet it.
TEST_F(BattleSampleWorldTest, TheErrandsSouthRoadPassesAGreenSlimeThatDivides) {
    constexpr std::int32_t kGreenSlime = 29;
    constexpr std::int32_t kSouthRoad = 20, kVillageMarkRow = 15, kCampRow = 26;
    constexpr std::int32_t kRoadBlock = 3;
    Level& level = enter("Levels/overland.al3", 0);
    int slimes = 0;
    for (CreatureGroup& g : level.data.groups) {
        if (!g.used() || g.representativeType != kGreenSlime) continue;
        ++slimes;
        EXPECT_EQ(g.hostility, kGroupHunter);
        // A road cell beside it, as lookForEncounter counts neighbours (diagonals too).
        IntVector2 road{-1, -1};
        for (std::int32_t y = kVillageMarkRow + 1; y <= kCampRow; ++y) {
            const std::int32_t dx = g.x - kSouthRoad, dy = g.y - y;
            if (dx * dx + dy * dy >= 1 && dx * dx + dy * dy <= 2 && level.blockAt({kSouthRoad, y}) == kRoadBlock)
                road = {kSouthRoad, y};
        }
        ASSERT_GE(road.x, 0) << "the slime at " << g.x << "," << g.y << " is not beside the south road";
        partyCell = road;
        Battle& b = drav::startBattle(g, false, 0, approachDirection(partyCell, g.cell()));
        int dividers = 0;
        for (const auto& [id, f] : b.fighters)
            if (f->side == kSideEnemy && f->character && f->character->hasSpecialPower(kPowerDivides)) ++dividers;
        EXPECT_EQ(dividers, g.memberCount);
        endBattle();
    }
    EXPECT_GE(slimes, 1) << "no green slime on the errand's road";
}

TEST_F(BattleSampleWorldTest, EveryHostileGroupOfTheLevelsFightsOnFreeGround) {
    const struct {
        const char* file;
        std::int32_t id;
    } levels[] = {{"Levels/cellars.al3", 39}, {"Levels/watchtower.al3", 35}, {"Levels/overland.al3", 0}};
    for (const auto& l : levels) {
        SCOPED_TRACE(l.file);
        Level& level = enter(l.file, l.id);
        int hostile = 0;
        for (CreatureGroup& g : level.data.groups) {
            if (!g.used() || (g.hostility != kGroupHunter && g.hostility != kGroupAmbusher)) continue;
            ++hostile;
            // The party comes from the first open neighbour.
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const IntVector2 c{g.x + dx, g.y + dy};
                    if ((dx || dy) && level.contains(c) && !level.groupAt(c) && level.canGroupEnter(g, c)) {
                        partyCell = c;
                        found = true;
                    }
                }
            ASSERT_TRUE(found);
            const std::int32_t members = g.memberCount;
            Battle& b = drav::startBattle(g, false, 0, approachDirection(partyCell, g.cell()));
            std::int32_t enemies = 0;
            for (const auto& [id, f] : b.fighters) {
                EXPECT_TRUE(b.field.isFreeOfObstacles(f->cell())) << f->x << "," << f->y;
                if (f->side == kSideEnemy) ++enemies;
            }
            EXPECT_EQ(enemies, members);
            EXPECT_EQ(b.partyFighters().size(), 3u);
            endBattle();
        }
        EXPECT_GE(hostile, 1);
    }
}

TEST_F(BattleSampleWorldTest, TheStandingStonesGiveTheirOwnArenaAndTheValeMakesEncounters) {
    Level& level = enter("Levels/overland.al3", 0);
    level.loadScript("Overland.lua", getWorld().scriptHost());
    CreatureGroup& g = *level.freeGroupSlot();
    g.addMember(15);
    g.representativeType = 15;
    g.hostility = kGroupHunter;
    partyCell = {34, 36};
    g.x = 35;
    g.y = 36;
    Battle& b = drav::startBattle(g, false, 0, 6);
    EXPECT_EQ(b.field.blockAt({27, 27}), 29);  // trampled earth inside the ring
    std::int32_t stones = 0;
    // Stones, some of them cracked by the variant pass.
    for (const IntVector2 c : b.field.rect) stones += b.field.blockAt(c) == 6 || b.field.blockAt(c) == 68;
    EXPECT_GE(stones, 16);  // sixteen stones round the ring
    endBattle();

    for (const std::int32_t block : {2, 15, 16, 19}) {
        for (int i = 0; i < 8; ++i) {
            const auto table = level.script->call<lua::Table>("onRandomEncounter", block, partyCell);
            ASSERT_TRUE(buildEncounterGroup(table)) << block;
            EXPECT_GT(encounterGroup().memberCount, 0);
        }
    }
}

TEST_F(BattleSampleWorldTest, TheArenasDefaultFieldIsOpenFloorInsideItsWalls) {
    enter("Levels/village.al3", 1);
    Battle& b = startBattle();
    fillDefaultBattleField(b.field);
    b.field.updatePassability();
    for (const IntVector2 c : {IntVector2{18, 18}, IntVector2{35, 35}, IntVector2{20, 30}}) {
        EXPECT_TRUE(b.field.isFreeOfObstacles(c));
        EXPECT_TRUE(b.field.isReachable({27, 27}, c, false));
    }
    EXPECT_FALSE(b.field.isFreeOfObstacles({17, 20}));
    EXPECT_FALSE(b.field.isFreeOfObstacles({10, 10}));
}

}  // namespace
