// Fire Storm and Ice Storm in a small seeded battle with a particle system of its
// own: the cells struck, the pacing, the damage, the webs, and the motes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "battle/BattleField.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/SpecialAbilities.h"
#include "battle/TurnTestSupport.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "rpg/ItemDatabase.h"
#include "rpg/PartyTestSupport.h"
#include "spells/BattleSpells.h"
#include "spells/EffectQueueSupport.h"
#include "spells/LightEffects.h"
#include "spells/StormEffects.h"

using namespace drav;

namespace {

constexpr std::uint32_t S(const char* name) { return crc32(name); }

class StormEffectsTest : public effecttest::RaysBattleTest {
protected:
    void SetUp() override {
        RaysBattleTest::SetUp();
        mage = &activeMage({2, 2});
    }

    void web(IntVector2 cell) {
        auto e = std::make_unique<FieldEffect>();
        e->kind = gridid::kWebKind;
        field().addFieldEffect(std::move(e), cell);
    }
    bool webAt(IntVector2 cell) { return field().fieldEffectOfKind(cell, gridid::kWebKind) != nullptr; }

    void drain() {
        for (int i = 0; i < 4000 && !battle().state.idle(); ++i) {
            battle().state.runEvents(0.02f);
            particles().update(0.02f);
        }
        ASSERT_TRUE(battle().state.idle());
    }

    Fighter* mage = nullptr;
};

TEST_F(StormEffectsTest, TheSquareIsStruckFighterByFighterAndWebByWeb) {
    // The storm at (20, 20) covers cells 17..22 on both axes.
    Fighter& big = fighter("Giant", {18, 17});
    big.width = 2;
    big.height = 2;
    Fighter& small = fighter("Rat", {22, 22});
    for (Fighter* f : {&big, &small}) {
        f->character->attributes.fill(200);  // lives through the storm
        setHitPoints(*f->character, maxHitPoints(*f->character));
    }
    Fighter& outside = fighter("Outside", {23, 20});
    web({17, 17});  // an empty webbed cell before the giant
    web({19, 18});  // under the giant, met already
    web({22, 22});  // under the rat
    EXPECT_EQ(fx::stormStruckCells({20, 20}),
              (std::vector<IntVector2>{{17, 17}, {18, 17}, {19, 18}, {22, 22}}));

    fx::stormEffect(mage, S("Fire Storm"), {20, 20}, 2);
    // Four cells listed: a wait of 0.8 / 5 before each; strikes on the giant's first
    // cell and the rat's.
    const std::string wait = "wait:" + effecttest::seconds(0.16f);
    const std::vector<std::string> strike = {wait, "begin", "damage", "death", "end", "custom"};
    std::vector<std::string> expected = {"centre", "sound:C02E47EA", "clear", "custom", wait};
    expected.insert(expected.end(), strike.begin(), strike.end());
    expected.push_back(wait);
    expected.insert(expected.end(), strike.begin(), strike.end());
    expected.push_back("particles");
    EXPECT_EQ(effecttest::queued(battle()), expected);

    for (const auto& e : battle().state.events)
        if (auto* hit = dynamic_cast<ApplyDamageBattleEvent*>(e.get())) {
            EXPECT_EQ(hit->attackerId, mage->id);
            EXPECT_FALSE(hit->showMessage);
            const double mult = mage->character->spellDamageMultiplier(S("Fire Storm"));
            EXPECT_GE(hit->damage[DamageKind::Fire], 90 * mult);
            EXPECT_LE(hit->damage[DamageKind::Fire], 178 * mult);
            EXPECT_EQ(hit->damage[DamageKind::Cold], 0.0);
        }
    EXPECT_TRUE(particles().emitters.empty());  // the motes come when the queue gets there
    const std::int32_t giantBefore = hitPoints(*big.character), ratBefore = hitPoints(*small.character);
    drain();
    EXPECT_LT(hitPoints(*big.character), giantBefore);
    EXPECT_LT(hitPoints(*small.character), ratBefore);
    EXPECT_TRUE(webAt({17, 17}));   // nobody stood there
    EXPECT_FALSE(webAt({22, 22}));  // burnt from under the rat
    EXPECT_EQ(hitPoints(*outside.character), maxHitPoints(*outside.character));
    EXPECT_TRUE(particles().emitters.empty());
    EXPECT_TRUE(particles().particles.empty());
}

TEST_F(StormEffectsTest, AnElementPostAttributeRaisesItsOwnStormsDamageByItsFactor) {
    // The sample world's item tables, for the ring the mage wears.
    const std::shared_ptr<Datapack> savedPack = gamePack();
    setGamePack(partytest::samplePack());
    ItemDatabase::discard();
    Fighter& target = fighter("Giant", {20, 20});
    target.character->attributes.fill(200);
    // The first hit on the giant of a storm cast with the C library's rolls seeded alike.
    const auto hitOf = [&](std::uint32_t spellId, DamageKind kind) -> double {
        const std::size_t before = battle().state.events.size();
        std::srand(41);
        fx::stormEffect(mage, spellId, {20, 20}, 2);
        for (std::size_t i = before; i < battle().state.events.size(); ++i)
            if (auto* hit = dynamic_cast<ApplyDamageBattleEvent*>(battle().state.events[i].get()))
                return hit->damage[kind];
        ADD_FAILURE() << "the storm struck nobody";
        return 0.0;
    };
    const struct {
        std::uint32_t postAttribute;  // by the number the rules give it
        const char* spell;
        DamageKind kind;
        const char* otherSpell;
        DamageKind otherKind;
    } cases[] = {{0xFEE61F97u, "Fire Storm", DamageKind::Fire, "Ice Storm", DamageKind::Cold},
                 {0x4A34AA39u, "Ice Storm", DamageKind::Cold, "Fire Storm", DamageKind::Fire}};
    for (const auto& t : cases) {
        Item& ring = mage->character->inventory.equipment[kSlotLeftRing];
        ring = Item("+2 Gold ring");
        const double plain = hitOf(crc32OfString(t.spell), t.kind);
        const double plainOther = hitOf(crc32OfString(t.otherSpell), t.otherKind);
        ring.descriptor.postAttribute = t.postAttribute;
        // Raised by 1.1 + 0.05 x the ring's goodness (its bonus and the post-attribute's).
        const double factor = double(1.1f + 0.05f * float(ring.goodness()));
        EXPECT_GT(factor, 1.1);
        EXPECT_NEAR(hitOf(crc32OfString(t.spell), t.kind), plain * factor, 1e-3 * plain) << t.spell;
        EXPECT_DOUBLE_EQ(hitOf(crc32OfString(t.otherSpell), t.otherKind), plainOther) << t.otherSpell;
        ring = Item();
    }
    ItemDatabase::discard();
    setGamePack(savedPack);
}

TEST_F(StormEffectsTest, AnEmptySquareStillSwirlsAndAFighterGoneEarlyIsSpared) {
    fx::stormEffect(nullptr, S("Ice Storm"), {30, 30}, 1);
    EXPECT_EQ(effecttest::queued(battle()),
              (std::vector<std::string>{"centre", "sound:9045AD00", "clear", "custom", "particles"}));
    battle().state.runEvents(0.0f);
    battle().state.runEvents(0.0f);
    ASSERT_EQ(particles().emitters.size(), 1u);
    drain();

    Fighter& a = fighter("Gone", {29, 29});
    Fighter& b = fighter("Stays", {30, 29});
    fx::stormEffect(nullptr, S("Ice Storm"), {30, 30}, 1);
    for (const auto& e : battle().state.events)
        if (auto* hit = dynamic_cast<ApplyDamageBattleEvent*>(e.get())) {
            EXPECT_EQ(hit->attackerId, 0);  // an item's storm: nobody to blame
            EXPECT_GE(hit->damage[DamageKind::Cold], 45.0);
            EXPECT_LE(hit->damage[DamageKind::Cold], 89.0);
        }
    a.character->deadOrAbsent = 1;  // left the battle before the storm came to it
    const std::int32_t aBefore = hitPoints(*a.character), bBefore = hitPoints(*b.character);
    drain();
    EXPECT_EQ(hitPoints(*a.character), aBefore);
    EXPECT_LT(hitPoints(*b.character), bBefore);
}

TEST_F(StormEffectsTest, MotesFillTheSquareCirclingTheirSpawnPointsAndFade) {
    fx::addStormMotes(particles(), S("Fire Storm"), {20, 20});
    for (int i = 0; i < 35; ++i) particles().update(0.01f);
    const std::size_t n = particles().particles.size();
    EXPECT_GT(n, 1350u);
    EXPECT_LT(n, 1500u);
    for (const fx::Particle& p : particles().particles) {
        auto* storm = dynamic_cast<fx::StormParticleUpdater*>(p.updater.get());
        ASSERT_TRUE(storm);
        EXPECT_GE(storm->centreX, 20 * 32 - 96.0f);
        EXPECT_LE(storm->centreX, 20 * 32 + 96.0f);
        EXPECT_GE(storm->radius, 16.0f);
        EXPECT_LT(storm->radius, 32.0f);
        EXPECT_GE(storm->angularSpeed, 1.0f);
        EXPECT_LT(storm->angularSpeed, 20.0f);
        const float dx = p.position.x - storm->centreX, dy = p.position.y - storm->centreY;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), storm->radius, 0.01f);
        EXPECT_EQ(p.color & 0xFF, 0u);  // flame: no blue
        EXPECT_EQ(p.blendMode, fx::kParticleBlendAdditive);
    }
    // The last motes are born at 0.3 s and live 0.6 s.
    for (int i = 0; i < 60; ++i) particles().update(0.01f);
    EXPECT_TRUE(particles().particles.empty());
    EXPECT_TRUE(particles().emitters.empty());
}

TEST_F(StormEffectsTest, TheDispatcherCastsTheStormWithoutAScreenToo) {
    battle().mapView->setParticleSystem(nullptr);
    Fighter& foe = fighter("Foe", {12, 12});
    const std::int32_t before = hitPoints(*foe.character);
    battle().setTargetCells({{12, 12}});
    castBattleSpell(mage, S("Fire Storm"), nullptr, 1);
    for (int i = 0; i < 2000 && !battle().state.idle(); ++i) battle().state.runEvents(0.05f);
    EXPECT_LT(hitPoints(*foe.character), before);
}

}  // namespace
