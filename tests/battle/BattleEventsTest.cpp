// The event family against real characters: damage, deaths, knockback, arrows, the
// camera and summons, in a running battle of the sample world's tables.
#include "battle/BattleEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleField.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "core/Config.h"
#include "core/TextUtil.h"
#include "rpg/PartyTestSupport.h"
#include "rpg/RpgIds.h"

namespace {

using namespace drav;

class BattleEventsTest : public partytest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        savedDelay_ = config().messageDelay;
        config().messageDelay = 1200;
        startBattle();
    }
    void TearDown() override {
        config().messageDelay = savedDelay_;
        GameTest::TearDown();
    }

    Character& creature(const char* name, int hp = 50, int weight = 50) {
        auto c = std::make_unique<Character>();
        c->name = name;
        c->text1 = std::string("the ") + name;
        c->setVariableDouble(kMaxHitPointBonusProperty, 1000);
        c->weight = weight;
        setHitPoints(*c, hp);
        characters_.push_back(std::move(c));
        return *characters_.back();
    }

    // Names of the queued events' classes, front first.
    std::vector<std::string> queue() const {
        std::vector<std::string> out;
        for (const auto& e : battle_->state.events) {
            if (auto* m = dynamic_cast<MessageBattleEvent*>(e.get()))
                out.push_back("message " + m->text);
            else if (auto* w = dynamic_cast<WaitBattleEvent*>(e.get()))
                out.push_back("wait " + std::to_string(static_cast<int>(w->duration * 1000 + 0.5f)));
            else if (dynamic_cast<PlaySoundBattleEvent*>(e.get()))
                out.push_back("sound");
            else if (dynamic_cast<ApplyDamageBattleEvent*>(e.get()))
                out.push_back("damage");
            else if (dynamic_cast<CustomBattleEvent*>(e.get()))
                out.push_back("custom");
            else if (auto* d = dynamic_cast<CheckDeathBattleEvent*>(e.get()))
                out.push_back("death check " + std::to_string(d->cause));
            else
                out.push_back("other");
        }
        return out;
    }

    // Runs the current event and the queue's front for one frame.
    bool frame(float dt) { return battle_->state.runEvents(dt); }

    std::vector<std::unique_ptr<Character>> characters_;
    std::int32_t savedDelay_ = 0;
};

TEST_F(BattleEventsTest, CheckDeathPutsItsMessageAndWaitBeforeEverythingQueued) {
    Character& c = creature("orc", 0);
    Fighter& f = addFighter(c, {3, 3});
    battle_->queueCheckDeathWithText(f.id, 3, true, "The orc bleeds to death.");
    battle_->queueCustom(std::function<void()>([] {}));
    battle_->queueCheckDeath(f.id, 7, true);  // a second check does not kill again
    // Running only the death check leaves its message and wait in front.
    battle_->state.currentEvent = std::move(battle_->state.events.front());
    battle_->state.events.erase(battle_->state.events.begin());
    ASSERT_TRUE(battle_->state.currentEvent->update(0.0f));
    battle_->state.currentEvent.reset();
    EXPECT_EQ(c.deadOrAbsent, 1);
    EXPECT_EQ(queue(), (std::vector<std::string>{"message The orc bleeds to death.", "wait 1200", "custom",
                                                 "death check 7"}));
    battle_->state.events.erase(battle_->state.events.begin(), battle_->state.events.begin() + 3);
    frame(0.0f);
    EXPECT_TRUE(battle_->state.events.empty());
    EXPECT_EQ(c.deathCause, 3);

    // A fighter with hit points left is untouched; without a text the default death
    // text names the fighter; quick combat shortens the wait.
    Character& alive = creature("elf", 10);
    Fighter& a = addFighter(alive, {4, 4});
    battle_->queueCheckDeath(a.id, 1, true);
    frame(0.0f);
    EXPECT_EQ(alive.deadOrAbsent, 0);
    Character& goner = creature("imp", 0);
    Fighter& g = addFighter(goner, {5, 4});
    battle_->quickCombat = true;
    battle_->queueCheckDeath(g.id, 1, true);
    battle_->queueCustom(std::function<void()>([] {}));
    battle_->state.currentEvent = std::move(battle_->state.events.front());
    battle_->state.events.erase(battle_->state.events.begin());
    battle_->state.currentEvent->update(0.0f);
    battle_->state.currentEvent.reset();
    EXPECT_EQ(queue(), (std::vector<std::string>{"message " + formatString(text(kDefaultDeathText), "imp"),
                                                 "wait 120", "custom"}));
}

TEST_F(BattleEventsTest, ApplyDamageReportsWhatWasDealtAndNamesAnUnharmedTarget) {
    Character& c = creature("troll", 40);
    Fighter& f = addFighter(c, {3, 3});
    battle_->queueApplyDamage(0, f.id, Damage(DamageKind::Plain, 15), true, "The troll is hit.");
    battle_->queueApplyDamage(0, f.id, Damage(), true, "never shown");
    battle_->queueApplyDamage(0, 999, Damage(DamageKind::Plain, 15), true, "nobody");
    EXPECT_TRUE(frame(0.0f));
    EXPECT_EQ(hitPoints(c), 25);
    ASSERT_EQ(battle_->state.damageResults.size(), 2u);  // the missing fighter adds none
    EXPECT_EQ(battle_->state.damageResults[0].dealt, 15);
    EXPECT_EQ(battle_->state.damageResults[0].targetId, f.id);
    EXPECT_EQ(battle_->state.damageResults[1].dealt, 0);
    EXPECT_EQ(battle_->message, formatString(text(kUnharmedText), "troll"));
}

TEST_F(BattleEventsTest, EventsOfAMissingFighterAreDoneAtOnce) {
    constexpr std::int32_t nobody = 424242;
    battle_->queueAnimateFighter(nobody);
    battle_->queueUnanimateFighter(nobody);
    battle_->queueLoseAllMoves(nobody);
    battle_->queueUpdateFighterFacing(nobody, IntVector2{1, 1});
    battle_->queueCenterViewToFighter(nobody, false, false);
    battle_->queueCheckDeath(nobody, 1, true);
    battle_->queueEvent(std::make_unique<BloodbathBattleEvent>(nobody));
    battle_->queueEvent(std::make_unique<InformOfEnemyMovementAtPositionBattleEvent>(nobody, IntVector2{1, 1}));
    battle_->queueEvent(makeKnockbackEvent(nobody, {1, 0}, 3));
    battle_->queueEvent(makeSummonCreaturesEvent({nobody}));
    EXPECT_TRUE(frame(0.0f));
}

TEST_F(BattleEventsTest, FighterEventsChangeTheFighterWhenTheyRun) {
    Character& c = creature("gnome");
    Fighter& f = addFighter(c, {10, 10});
    f.turn.movesLeft = 7;
    battle_->round = 3;
    battle_->queueAnimateFighter(f.id);
    battle_->queueLoseAllMoves(f.id);
    battle_->queueUpdateFighterFacing(f.id, IntVector2{10, 5});
    battle_->queueEvent(std::make_unique<InformOfEnemyMovementAtPositionBattleEvent>(f.id, IntVector2{2, 2}));
    EXPECT_EQ(f.animationCounter, 0);  // nothing happens while queued
    frame(0.0f);
    EXPECT_EQ(f.animationCounter, 1);
    EXPECT_EQ(f.turn.movesLeft, 0);
    EXPECT_EQ(f.turn.initiativeDelay, 10000);
    EXPECT_EQ(f.facing, 8);
    EXPECT_EQ(f.ai.rememberedAt[IntVector2(2, 2)], 3);
    battle_->queueUnanimateFighter(f.id);
    battle_->queueUnanimateFighter(f.id);  // unpaired: stays at 0
    battle_->queueUpdateFighterFacing(f.id, 3);
    frame(0.0f);
    EXPECT_EQ(f.animationCounter, 0);
    EXPECT_EQ(f.facing, 3);

    // Bleeding costs what the counter says when the event runs.
    const int before = hitPoints(c);
    battle_->queueBleeding(f);
    f.bleeding = 4;
    frame(0.0f);
    EXPECT_EQ(hitPoints(c), before - 4);
}

TEST_F(BattleEventsTest, KnockbackSlidesSlowingDownAndStopsAtWebsAndWalls) {
    Character& c = creature("goblin");
    Fighter& f = addFighter(c, {10, 10});
    auto event = std::make_unique<KnockbackBattleEvent>(f.id, IntVector2{1, 0}, 3);
    KnockbackBattleEvent& k = *event;
    battle_->queueEvent(std::move(event));
    EXPECT_FALSE(frame(0.001f));  // the first step comes on the first update
    EXPECT_EQ(f.x, 11);
    EXPECT_FALSE(frame(0.020f));  // the next after 0.023 s
    EXPECT_EQ(f.x, 11);
    EXPECT_FALSE(frame(0.003f));
    EXPECT_EQ(f.x, 12);
    EXPECT_FLOAT_EQ(k.stepInterval, 0.02f * 1.15f * 1.15f);
    EXPECT_TRUE(frame(0.03f));
    EXPECT_EQ(f.x, 13);

    // Entering a web costs one more cell of the push.
    auto web = std::make_unique<FieldEffect>();
    web->kind = gridid::kWebKind;
    battle_->field.addFieldEffect(std::move(web), {14, 10});
    battle_->queueEvent(makeKnockbackEvent(f.id, {1, 0}, 3));
    for (int i = 0; i < 20 && !frame(0.05f); ++i) {
    }
    EXPECT_EQ(f.x, 15);

    // The field's edge stops it at once, with a thud and no damage.
    f.x = kBattleGridSize - 1;
    battle_->queueEvent(makeKnockbackEvent(f.id, {1, 0}, 3));
    battle_->queueCustom(std::function<void()>([] {}));
    battle_->state.runEvents(0.0f);
    EXPECT_EQ(f.x, kBattleGridSize - 1);
    EXPECT_TRUE(battle_->state.events.empty());
}

TEST_F(BattleEventsTest, KnockbackIntoAFighterHurtsItByTheWeights) {
    Character& pushed = creature("ogre", 50, 500);
    Character& struck = creature("kobold", 5, 20);
    Fighter& p = addFighter(pushed, {10, 10});
    Fighter& s = addFighter(struck, {11, 10});
    battle_->queueEvent(makeKnockbackEvent(p.id, {1, 0}, 2));
    battle_->queueCustom(std::function<void()>([] {}));
    battle_->state.currentEvent = std::move(battle_->state.events.front());
    battle_->state.events.erase(battle_->state.events.begin());
    EXPECT_TRUE(battle_->state.currentEvent->update(0.0f));
    battle_->state.currentEvent.reset();
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(queue(), (std::vector<std::string>{"sound", "damage", "custom", "death check 12", "custom"}));
    EXPECT_EQ(struck.propertyValue(kKnockbackDeathTextVariable), static_cast<double>(kKnockbackDeathText));
    EXPECT_TRUE(frame(0.0f));  // the crushed fighter's death holds nothing up
    EXPECT_EQ(struck.deadOrAbsent, 1);  // at least 10 damage against 5 hit points
    EXPECT_EQ(struck.deathCause, kDeathByKnockback);
    EXPECT_TRUE(battle_->state.damageResults.empty());  // the custom step took it
    (void)s;

    // The damage range: 10 to 30 against a heavier fighter, 110 to 230 from a
    // fighter 1000 pounds heavier.
    int low = 1000, high = 0, heavyLow = 1000, heavyHigh = 0;
    for (int i = 0; i < 2000; ++i) {
        const int light = knockbackCollisionDamage(20, 500);
        low = std::min(low, light);
        high = std::max(high, light);
        const int heavy = knockbackCollisionDamage(1000, 0);
        heavyLow = std::min(heavyLow, heavy);
        heavyHigh = std::max(heavyHigh, heavy);
    }
    EXPECT_EQ(low, 10);
    EXPECT_EQ(high, 30);
    EXPECT_EQ(heavyLow, 110);
    EXPECT_EQ(heavyHigh, 230);
}

// A blow that kills throws its victim's body against another fighter. When the body
// kills that one too, it dies silently: no line and no wait of its own, only the
// thrown fighter's death is told, whether the one it struck dies or not.
TEST_F(BattleEventsTest, KnockbackThatKillsAFighterDoesSoWithoutALine) {
    struct Case {
        int struckHitPoints;
        bool dies;
    };
    int row = 10;
    for (const Case c : {Case{5, true}, Case{500, false}}) {
        SCOPED_TRACE(c.struckHitPoints);
        Character& thrown = creature("ogre", 0, 500);  // struck down by the blow that threw it
        Character& struck = creature("kobold", c.struckHitPoints, 20);
        Fighter& t = addFighter(thrown, {10, row});
        Fighter& s = addFighter(struck, {11, row});
        row += 2;
        battle_->message.clear();
        battle_->queueEvent(makeKnockbackEvent(t.id, {1, 0}, 2));
        battle_->queueCheckDeath(t.id, 0, true);  // the blow's own death check comes after
        const std::string ogreDies = formatString(text(kDefaultDeathText), "ogre");

        // One frame without time runs the push, the crush and its death check: only the
        // thrown fighter's own death line and wait hold the queue.
        EXPECT_FALSE(frame(0.0f));
        EXPECT_EQ(battle_->message, ogreDies);
        EXPECT_EQ(struck.deadOrAbsent, c.dies ? 1 : 0);
        EXPECT_LT(hitPoints(struck), c.struckHitPoints);
        if (c.dies) EXPECT_EQ(struck.deathCause, kDeathByKnockback);
        EXPECT_EQ(queue(), std::vector<std::string>{});
        EXPECT_TRUE(frame(2.0f));
        EXPECT_EQ(battle_->message, ogreDies);
        EXPECT_EQ(thrown.deadOrAbsent, 1);
        (void)s;
    }
}

TEST_F(BattleEventsTest, ArrowsFlyAtAThousandPixelsASecondAndTheViewFollowsHalfWay) {
    battle_->mapView->camera.topLeft = {0, 0};
    battle_->mapView->columns = 10;
    battle_->mapView->rows = 10;
    ShootArrowBattleEvent still({50, 50}, {50, 50});
    still.battle = battle_.get();
    EXPECT_TRUE(still.update(0.0f));
    vec2 a, b;
    EXPECT_FALSE(still.segment(a, b));

    // 320 pixels to the right, ending on cell (12, 1): outside the view.
    ShootArrowBattleEvent arrow({80, 48}, {400, 48});
    arrow.battle = battle_.get();
    EXPECT_FLOAT_EQ(arrow.flightTime, 0.32f);
    EXPECT_FALSE(arrow.update(0.15f));
    EXPECT_EQ(battle_->mapView->camera.topLeft, IntVector2(0, 0));
    ASSERT_TRUE(arrow.segment(a, b));
    EXPECT_NEAR(b.x - a.x, 7.0f, 1e-4f);
    EXPECT_NEAR(a.x, 80 + 320 * 0.15f / 0.32f - 3.5f, 1e-3f);
    EXPECT_FALSE(arrow.update(0.02f));
    EXPECT_EQ(battle_->mapView->camera.topLeft, IntVector2(7, 0));
    battle_->mapView->camera.topLeft = {0, 0};
    EXPECT_TRUE(arrow.update(0.2f));  // past half once: no second recentring
    EXPECT_EQ(battle_->mapView->camera.topLeft, IntVector2(0, 0));
}

TEST_F(BattleEventsTest, CenterViewLeavesCellsWellInsideTheView) {
    battle_->mapView->columns = 10;
    battle_->mapView->rows = 8;
    battle_->mapView->camera.topLeft = {20, 20};
    battle_->queueCenterView({21, 21}, true, true);  // one cell inside the edge
    frame(0.0f);
    EXPECT_EQ(battle_->mapView->camera.topLeft, IntVector2(20, 20));
    battle_->queueCenterView({20, 21}, true, true);  // on the edge
    frame(0.0f);
    EXPECT_EQ(battle_->mapView->camera.topLeft, IntVector2(15, 17));
    battle_->queueCenterView({53, 0}, false, false);  // kept inside the field
    frame(0.0f);
    EXPECT_EQ(battle_->mapView->camera.topLeft, IntVector2(44, 0));
}

TEST_F(BattleEventsTest, SummonedFightersFadeInAndShowAtTheEnd) {
    Character& c = creature("wisp");
    Fighter& f = addFighter(c, {5, 5});
    battle_->quickCombat = true;
    battle_->queueEvent(makeSummonCreaturesEvent({f.id}));
    EXPECT_NE(f.flags & kFighterSummonPending, 0u);
    EXPECT_FALSE(frame(0.05f));
    EXPECT_NEAR(c.propertyValue(kSummonFadeInVariable), 0.5, 1e-6);
    EXPECT_NE(f.flags & kFighterSummonPending, 0u);
    EXPECT_TRUE(frame(0.05f));
    EXPECT_EQ(f.flags & kFighterSummonPending, 0u);
    EXPECT_DOUBLE_EQ(c.propertyValue(kSummonFadeInVariable), 1.0);
}

TEST_F(BattleEventsTest, ItemsQueuedOnTheFieldLieThereOnceTheEventRuns) {
    Item dagger;
    battle_->queueAddItem(dagger, {7, 8});
    EXPECT_TRUE(battle_->groundItems.empty());
    frame(0.0f);
    ASSERT_EQ(battle_->groundItems.size(), 1u);
    EXPECT_EQ(battle_->groundItems[0].cell, IntVector2(7, 8));
}

}  // namespace
