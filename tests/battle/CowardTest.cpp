// The sample world's kobold is a coward: left badly hurt by a blow it begs for
// mercy, and a blow that kills it leaves it nothing more to say. A blow reaches the
// creature's script before the hit points fall and before the death it causes is
// told, so a shout decided then could follow the kobold's own death line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FighterAITestSupport.h"
#include "battle/FighterAI.h"
#include "core/Crc32.h"
#include "rpg/CreatureType.h"
#include "battle/Damage.h"
#include "rpg/NpcDatabase.h"

namespace {

using namespace drav;

constexpr std::int32_t kKobold = 14;

class Coward : public aitest::AiBattle {
protected:
    void SetUp() override {
        AiBattle::SetUp();
        installFighterAi();
        CreatureDatabase::instance();
        // Long enough that every message stays on the battle's line for a frame.
        config().messageDelay = 1000;
    }
};

TEST_F(Coward, BegsForMercyOnlyWhileItLives) {
    const struct {
        double before, after;  // of the kobold's maximum hit points; after <= 0: the blow kills
        int shouts;
    } rows[] = {
        {1.0, -0.2, 0},  // from full to dead at one blow
        {0.5, -0.2, 0},  // already badly hurt, then killed
        {1.0, 0.3, 1},   // left alive and badly hurt: one plea, however many turns follow
        {1.0, 0.8, 0},   // only scratched
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.before << " -> " << row.after);
        startBattle();
        battle().field.setBlockTable(&gridtest::blockTable());
        for (IntVector2 c : battle().field.rect) battle().field.setBlock(c, gridtest::kFloor);
        battle().field.updatePassability();
        Fighter& m = member(0, "Member", {11, 10});
        *m.character = getNpcDatabase().createNpc(crc32OfString("Bandit"));
        m.character->name = m.character->text1 = m.character->text2 = "Member";
        m.character->flags |= kCharacterIsPartyMember;
        Fighter& k = battle().spawnCreature({12, 10}, kSideEnemy, kKobold);
        ASSERT_TRUE(k.script);
        Character& kobold = *k.character;
        const int most = kobold.maxHitPoints();
        ASSERT_GE(most, 10);
        kobold.hitPointFraction = static_cast<std::uint16_t>(std::lround(65535 * row.before));
        const int blow = kobold.hitPoints() - static_cast<int>(std::lround(most * row.after));
        startTurnOrder();

        // The member's blow, as a melee hit queues it: the damage, then its death check.
        battle().queueApplyDamage(m.id, k.id, Damage(DamageKind::Plain, blow), true, "Member hits the kobold.");
        battle().queueCheckDeath(k.id, 0, true);

        std::vector<std::string> lines;
        std::string line;
        for (int frame = 0; frame < 4000 && !battle().state.over && battle().round < 3; ++frame) {
            // The member only watches: its player passes every turn.
            if (battle().activeFighter == &m) m.turn.movesLeft = 0;
            battle().update(0.05f);
            if (battle().message != line) lines.push_back(line = battle().message);
        }
        const bool dies = row.after <= 0;
        EXPECT_EQ(kobold.hitPoints() <= 0, dies);
        if (!dies) {
            EXPECT_GE(battle().round, 2) << "the kobold never had its turn";
        }

        int deathLines = 0, shouts = 0;
        std::string told;
        for (const std::string& l : lines) {
            deathLines += l.find("Kobold dies!") != std::string::npos;
            shouts += l.find("Kobold shouts: 'Mercy!'") != std::string::npos;
            told += "\n  " + l;
        }
        EXPECT_EQ(deathLines, dies ? 1 : 0) << told;
        EXPECT_EQ(shouts, row.shouts) << told;
    }
}

}  // namespace
