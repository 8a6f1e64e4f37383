// Mass Heal in battle: who is healed and by how much, the messages, the sounds, the
// healing light and the waits.
#include <algorithm>
#include <cmath>

#include "ElementalTestSupport.h"
#include "core/Crc32.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "spells/SpellIds.h"

using namespace drav;
using elementaltest::ElementalTest;

namespace {

// Drives Mass Heal through the shared elemental battle. castBattleSpell or healingEffect queue one
// heal event per wounded friend, along with messages, sounds and waits, and drainCollecting then
// plays the queue while recording each new message. The tests read the queue as words, compare hit
// points after playing it, check the healing light's emitter and particles, and check that heals
// queued for a fighter who has since left or died do nothing.
class HealingEffectsTest : public ElementalTest {
protected:
    static std::int32_t hp(const Fighter& f) { return hitPoints(*f.character); }
    static std::int32_t maxHp(const Fighter& f) { return maxHitPoints(*f.character); }
    // The messages in the order they were shown, filled by drainCollecting.
    std::vector<std::string> messages;

    void drainCollecting() {
        std::string last;
        for (int i = 0; i < 20000 && !battle().state.idle(); ++i) {
            if (hasParticles()) particles().update(0.05f);
            battle().state.runEvents(0.05f);
            // A message is recorded only when it is not empty and differs from the last frame's,
            // so a message shown over many frames counts once.
            if (battle().message != last && !battle().message.empty()) messages.push_back(battle().message);
            last = battle().message;
        }
        ASSERT_TRUE(battle().state.idle());
    }
};

TEST_F(HealingEffectsTest, MassHealHealsWoundedFriendsWithinItsRange) {
    Fighter& friendOne = member(1, "Friend", {9, 10});
    Fighter& friendTwo = member(2, "Other", {11, 10});
    Fighter& enemy = foe("Foe", {14, 10});
    for (Fighter* f : {&friendOne, &friendTwo}) sturdy(*f);
    // The mage is missing 30 hit points, and the heal stops at the maximum.
    setHitPoints(*mage->character, maxHp(*mage) - 30);  // heals to its maximum only
    setHitPoints(*friendOne.character, 100);
    setHitPoints(*enemy.character, 100);
    battle().setTargetCells({});
    // At level 2 the wounded friend rises from 100 to 190..220, and the foe at (14, 10) keeps its
    // 100.
    castBattleSpell(mage, crc32("Mass Heal"), mage, 2);
    const auto t = trace();
    // Two wounded friends: the full one gets nothing queued.
    EXPECT_EQ(std::count(t.begin(), t.end(), "heal:" + std::to_string(mage->id)), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "heal:" + std::to_string(friendOne.id)), 1);
    EXPECT_EQ(std::count(t.begin(), t.end(), "heal:" + std::to_string(friendTwo.id)), 0);
    drainCollecting();
    EXPECT_EQ(hp(*mage), maxHp(*mage));
    EXPECT_GE(hp(friendOne), 190);
    EXPECT_LE(hp(friendOne), 220);
    EXPECT_EQ(hp(friendTwo), maxHp(friendTwo));
    EXPECT_EQ(hp(enemy), 100);
    // Healing more than one fighter shows the several-healed text at some point.
    EXPECT_NE(std::find(messages.begin(), messages.end(), getStringTable().get(spellid::kSeveralHealedText)),
              messages.end());
}

TEST_F(HealingEffectsTest, ALoneCasterIsNamedAndQuickCombatSkipsTheParticleWait) {
    for (bool quick : {false, true}) {
        SCOPED_TRACE(quick);
        battle().quickCombat = quick;
        clearQueue();
        setHitPoints(*mage->character, 50);
        fx::healingEffect(mage->character, 1);
        const auto t = trace();
        // A lone wounded caster gets a message, its heal, a centre, the sound, a custom event and
        // a 0.4 s wait. The particle wait is added only when quick combat is off.
        const std::vector<std::string> expected{"message", "heal:" + std::to_string(mage->id), "centre",
                                                "sound:08BD2EB2", "custom", "wait:0.400"};
        std::vector<std::string> want = expected;
        if (!quick) want.push_back("particles");
        EXPECT_EQ(t, want);
        messages.clear();
        drainCollecting();
        ASSERT_FALSE(messages.empty());
        // The first message names the mage through the healed-text format.
        EXPECT_EQ(messages.front(),
                  formatString(getStringTable().get(spellid::kHealedText), mage->displayName(0, true, false)));
    }
}

TEST_F(HealingEffectsTest, TheSoundPlaysForTheFirstAndEveryFourthHealed) {
    for (int slot = 1; slot < 6; ++slot) {
        Fighter& f = member(slot, "Friend" + std::to_string(slot), {9, 5 + slot});
        sturdy(f);
        setHitPoints(*f.character, 10);
    }
    setHitPoints(*mage->character, 10);
    fx::healingEffect(mage->character, 1);
    const auto t = trace();
    std::vector<int> soundAfterHeal;  // the ordinal of the heal each sound follows
    int heals = 0;
    for (const std::string& w : t) {
        if (w.rfind("heal:", 0) == 0) ++heals;
        // Records how many heals came before each sound. With six wounded fighters, sounds follow
        // heals 1 and 5: the first heal and then four heals later.
        if (w == "sound:08BD2EB2") soundAfterHeal.push_back(heals);
    }
    EXPECT_EQ(heals, 6);
    EXPECT_EQ(soundAfterHeal, (std::vector<int>{1, 5}));
}

TEST_F(HealingEffectsTest, HealingLightGrowsWithTheAmountAndRisesAway) {
    fx::ParticleSystem& ps = attachParticles();
    struct Case {
        float amount;
        float rate;
    };
    // 40 particles a second times (amount / 17.5) ^ 0.75: 40 x 2 ^ 0.75 for a heal of
    // 35, 40 x 6.857 ^ 0.75 for 120.
    for (const Case& c : {Case{35.0f, 67.2717f}, Case{120.0f, 169.4991f}}) {
        SCOPED_TRACE(c.amount);
        fx::spawnHealingLight(ps, {100, 200}, c.amount);
        ASSERT_EQ(ps.emitters.size(), 1u);
        EXPECT_NEAR(ps.emitters[0].emitRate, c.rate, 0.01f);
        EXPECT_FLOAT_EQ(ps.emitters[0].lifetime, 0.4f);
        double risen = 0.0;
        std::size_t seen = 0;
        for (int frame = 0; frame < 12; ++frame) {
            ps.update(0.05f);
            // At frame 9, half a second in, the emitter stopped at 0.4 s. A count near rate × 0.4
            // means nothing emitted has died yet.
            if (frame == 9) {
                seen = ps.particles.size();
                for (const fx::Particle& p : ps.particles) risen += 200.0 - p.position.y;
            }
        }
        EXPECT_NEAR(double(seen), c.rate * 0.4, 2.0);
        EXPECT_GT(risen / double(seen), 4.0);  // on average above the start: the lights rise
        // One more second clears both the particles and the spent emitter, so the next case starts
        // from an empty system.
        for (int frame = 0; frame < 20; ++frame) ps.update(0.05f);
        EXPECT_TRUE(ps.particles.empty());
        EXPECT_TRUE(ps.emitters.empty());
    }
    EXPECT_FLOAT_EQ(fx::healingLightFade(0.1f), 0.5f);
    EXPECT_FLOAT_EQ(fx::healingLightFade(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(fx::healingLightFade(0.9f), 0.0f);
}

TEST_F(HealingEffectsTest, AFriendThatLeftOrDiedBeforeItsHealGainsNothing) {
    Fighter& gone = member(1, "Gone", {9, 10});
    Fighter& fallen = member(2, "Fallen", {9, 11});
    for (Fighter* f : {&gone, &fallen}) {
        sturdy(*f);
        setHitPoints(*f->character, 20);
    }
    // Both heals are queued here. Only afterwards is one fighter taken out of the battle and the
    // other marked dead or absent.
    fx::healingEffect(mage->character, 1);
    // The character pointer is read before the erase, and the gone reference is not used after it.
    Character* goneCharacter = gone.character;
    battle().fighters.erase(gone.id);
    fallen.character->deadOrAbsent = 1;
    drainCollecting();
    // Both stay at 20 hit points: the queued heals give nothing to a fighter that is no longer in
    // the battle or is marked dead.
    EXPECT_EQ(hitPoints(*goneCharacter), 20);
    EXPECT_EQ(hitPoints(*fallen.character), 20);
}

}  // namespace
