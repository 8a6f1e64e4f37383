// The sample world's green slime divides when a blow leaves it alive. The computer,
// fighting for the whole party, must fight every half to its own end: each half is a
// fighter of its own, dies of what hits it, and the battle is won only when the last
// half is dead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "FighterAITestSupport.h"
#include "battle/FighterAI.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "rpg/CreatureType.h"
#include "rpg/NpcDatabase.h"
#include "spells/BattleSpells.h"

namespace {

using namespace drav;

constexpr std::int32_t kGreenSlime = 29;
// Death causes: a blow, bleeding, and a body thrown against the fighter by a blow.
constexpr std::int32_t kDeathByBlow = 0, kDeathByBleeding = 3, kDeathByKnockback = 12;

class DividedSlime : public aitest::AiBattle {
protected:
    void SetUp() override {
        AiBattle::SetUp();
        installFighterAi();
        CreatureDatabase::instance();
        installBattleSpellsAndEffects();
        // Long enough that every message stays on the battle's line for a frame.
        config().messageDelay = 1000;
    }
    void TearDown() override {
        setSharedRandom(nullptr);
        AiBattle::TearDown();
    }

    // A fresh battle: four armed members, all played by the computer, around one
    // slime made as a battle makes a group's creature.
    void lineUp() {
        startBattle();
        battle().field.setBlockTable(&gridtest::blockTable());
        for (IntVector2 c : battle().field.rect) battle().field.setBlock(c, gridtest::kFloor);
        battle().field.updatePassability();
        const char* kinds[] = {"Bandit", "Orc Warrior", "Brigand Leader", "Bandit"};
        const IntVector2 cells[] = {{11, 10}, {12, 11}, {11, 9}, {12, 9}};
        for (int k = 0; k < 4; ++k) {
            const std::string name = "Member " + std::to_string(k);
            Fighter& m = member(k, name, cells[k]);
            *m.character = getNpcDatabase().createNpc(crc32OfString(kinds[k]));
            m.character->name = m.character->text1 = m.character->text2 = name;
            m.character->flags |= kCharacterIsPartyMember;
            m.aiControlled = 1;
        }
        battle().spawnCreature({12, 10}, kSideEnemy, kGreenSlime);
        battle().quickCombat = true;
        startTurnOrder();
    }

    int slimeCount() const {
        int n = 0;
        for (const auto& [id, f] : battle_->fighters) n += f->creatureType == kGreenSlime;
        return n;
    }
};

TEST_F(DividedSlime, TheComputerFightsEveryHalfToItsOwnDeath) {
    int divided = 0, thrownAgainst = 0;
    for (unsigned seed = 1; seed <= 64; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::srand(seed);
        Random rules(seed);
        setSharedRandom(&rules);
        lineUp();

        std::map<std::int32_t, bool> dead;  // by slime fighter id
        int deathLines = 0;
        std::string line;
        for (int frame = 0; frame < 40000 && !battle().state.over; ++frame) {
            battle().update(0.05f);
            if (battle().message != line) {
                line = battle().message;
                if (line.find("dies!") != std::string::npos || line.find("to death") != std::string::npos) ++deathLines;
                // Won only once every half is dead.
                if (line.find("Victory") != std::string::npos)
                    for (const auto& [id, f] : battle().fighters)
                        if (f->creatureType == kGreenSlime) EXPECT_NE(f->character->deadOrAbsent, 0) << "half " << id;
            }
            for (const auto& [id, f] : battle().fighters)
                if (f->creatureType == kGreenSlime) dead[id] = f->character->deadOrAbsent != 0;
        }
        ASSERT_TRUE(battle().state.over);
        ASSERT_TRUE(battleOutcome.enemiesBeaten);
        const int halves = slimeCount();
        divided += halves > 1;

        // Each half died of its own: of a blow, told on the battle's line and credited
        // to the member who dealt it; of its bleeding, told; or of a body thrown
        // against it, which is silent and credited to nobody. So every death in the
        // battle has its own line except those of a thrown body (a member's included).
        int told = 0, byBlow = 0;
        for (const auto& [id, f] : battle().fighters) {
            told += f->character->deadOrAbsent != 0 && f->character->deathCause != kDeathByKnockback;
            if (f->creatureType != kGreenSlime) continue;
            EXPECT_TRUE(dead[id]) << "half " << id;
            const std::int32_t cause = f->character->deathCause;
            EXPECT_TRUE(cause == kDeathByBlow || cause == kDeathByBleeding || cause == kDeathByKnockback) << cause;
            byBlow += cause == kDeathByBlow;
            thrownAgainst += cause == kDeathByKnockback;
        }
        EXPECT_EQ(deathLines, told);
        int kills = 0;
        for (const auto& [slot, f] : battle().partyFighters()) kills += f->character->kills;
        EXPECT_EQ(kills, byBlow);

        setSharedRandom(nullptr);
    }
    EXPECT_GT(divided, 32) << "the slime hardly ever divided";
    // A killing blow may throw a half against its other half, and the knock may kill
    // that one first: both are gone at one blow, and only the struck half's death is told.
    EXPECT_GE(thrownAgainst, 1);
}

}  // namespace
