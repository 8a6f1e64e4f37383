// Timed effects: how much a cast adds, how a second cast extends, how effects
// run down, which ones expire and which removal hooks that triggers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "spells/EffectState.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"

using namespace drav;

namespace {

// Tests the timed-effect helpers on an EffectMap keyed by spell or effect id, whose EffectState
// values read here as {strength, seconds, flags}. timedEffectSeconds works out what a cast lasts,
// and addEffectSeconds and applyTimedSpellEffect put that time into the map. runDownEffects takes
// away elapsed time and reports what ran out, while expireEffects also removes the expired entries
// and calls a hook for each active spell among them. The last test covers the queries and
// eraseEffect, which removes an entry in any state but returns a spell only for an active one.
constexpr std::uint32_t kFireShield = crc32("Fire Shield");
constexpr std::uint32_t kConfuseMonster = crc32("Confuse Monster");
constexpr std::uint32_t kHaste = crc32("Haste");

TEST(TimedEffects, SecondsAddedPerCast) {
    struct Case {
        const char* what;
        int level;
        std::optional<float> multiplier;
        int min, max, random;
        std::int32_t expected;
    };
    // Every row fits seconds = effective level × (min + random mod (max − min + 1)), with the
    // level truncated after the multiplier and the result capped at INT_MAX. Examples: level 3
    // with 1801 mod 1801 = 0 gives 3 × 1800 = 5400; 2 × 4.0 = 8 and 8 × 120 = 960; 3 × 1.5 = 4.5
    // truncates to 4, and 4 × 10 = 40; a span of 50..49 is 0 wide and draws nothing, so 2 × 50 =
    // 100; for 10..5, 7 mod −4 is 3 in C++, so 13.
    const Case cases[] = {
        {"lowest draw", 3, std::nullopt, 1800, 3600, 0, 5400},
        {"highest draw", 3, std::nullopt, 1800, 3600, 1800, 10800},
        {"the draw wraps at the span", 3, std::nullopt, 1800, 3600, 1801, 5400},
        {"a caster without duration items", 2, 1.0f, 120, 160, 40, 320},
        {"two duration items: four times as long", 2, 4.0f, 120, 160, 0, 960},
        {"effective level is truncated", 3, 1.5f, 10, 10, 0, 40},
        {"min equals max", 5, std::nullopt, 20, 20, 12345, 100},
        {"an empty span draws nothing", 2, std::nullopt, 50, 49, 999, 100},
        {"a reversed span keeps a positive remainder", 1, std::nullopt, 10, 5, 7, 13},
        {"level 0", 0, std::nullopt, 1800, 3600, 77, 0},
        {"saturates instead of overflowing", 1000000, std::nullopt, 7200, 14400, 0, INT_MAX},
        {"a huge multiplier saturates too", 2, 1.0e30f, 60, 60, 0, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(timedEffectSeconds(c.level, c.multiplier, c.min, c.max, c.random), c.expected) << c.what;
}

TEST(TimedEffects, AddingCreatesExtendsOrReplaces) {
    EffectMap effects;
    // A missing id is created with strength 1, the given seconds and no flags.
    EffectState& fresh = addEffectSeconds(effects, kFireShield, 5400);
    EXPECT_EQ(fresh, (EffectState{1, 5400, 0}));

    addEffectSeconds(effects, kFireShield, 600);  // a second cast extends
    EXPECT_EQ(effects[kFireShield].seconds, 6000);

    effects[kHaste] = EffectState{0, -30, kEffectPermanent};  // ran out but kept by its flag
    addEffectSeconds(effects, kHaste, 900);
    EXPECT_EQ(effects[kHaste], (EffectState{1, 900, kEffectPermanent}));  // replaced, flags kept

    effects[kConfuseMonster] = EffectState{0, 0, 0};  // an inactive entry is switched on
    addEffectSeconds(effects, kConfuseMonster, 20);
    EXPECT_EQ(effects[kConfuseMonster], (EffectState{1, 20, 0}));

    // Extending saturates: INT_MAX − 5 plus 100 stops at INT_MAX instead of wrapping.
    effects[kFireShield].seconds = INT_MAX - 5;
    addEffectSeconds(effects, kFireShield, 100);
    EXPECT_EQ(effects[kFireShield].seconds, INT_MAX);
}

TEST(TimedEffects, ApplyingDrawsWithinTheRangeAndExtends) {
    // A fixed seed keeps the draws repeatable, but the checks stay ranges because only the bounds
    // follow from the formula above.
    std::srand(12345);
    EffectMap effects;
    applyTimedSpellEffect(effects, std::nullopt, 3, kFireShield, 1800, 3600);
    std::int32_t first = effects[kFireShield].seconds;
    EXPECT_GE(first, 5400);
    EXPECT_LE(first, 10800);
    EXPECT_EQ(effects[kFireShield].strength, 1);

    // Level 1 × 2.0 is effective level 2, so the extension is 2 × (1800..3600), which is
    // 3600..7200 and always even.
    applyTimedSpellEffect(effects, 2.0f, 1, kFireShield, 1800, 3600);  // effective level 2
    std::int32_t added = effects[kFireShield].seconds - first;
    EXPECT_GE(added, 3600);
    EXPECT_LE(added, 7200);
    EXPECT_EQ(added % 2, 0);
}

TEST(TimedEffects, RunningDown) {
    EffectMap effects;
    effects[kFireShield] = {1, 100, 0};
    effects[kHaste] = {1, 0, 0};  // 0 seconds never runs down
    effects[spellid::kPoisonEffect] = {3, 25, 0};
    effects[crc32("Holy Shield")] = {1, 15, kEffectFromEquipment};
    effects[crc32("Mana Shield")] = {1, 5, kEffectPermanent};

    // Every entry except the one at 0 loses 20 seconds. Fire Shield (100 → 80) and poison (25 → 5)
    // stay at 1 or more, so nothing is reported.
    std::vector<std::uint32_t> expired = runDownEffects(effects, 20);
    EXPECT_EQ(effects[kFireShield].seconds, 80);
    EXPECT_EQ(effects[kHaste].seconds, 0);
    EXPECT_EQ(effects[spellid::kPoisonEffect].seconds, 5);
    // Flagged entries run on below 1 but are never handed out for removal.
    EXPECT_EQ(effects[crc32("Holy Shield")].seconds, -5);
    EXPECT_EQ(effects[crc32("Mana Shield")].seconds, -15);
    EXPECT_TRUE(expired.empty());

    expired = runDownEffects(effects, 5);  // poison reaches exactly 0: below 1
    EXPECT_EQ(expired, std::vector<std::uint32_t>{spellid::kPoisonEffect});
    EXPECT_EQ(effects.size(), 5u);  // running down alone removes nothing
}

TEST(TimedEffects, ConfusionWearsOffFasterWithRecoveryItems) {
    EffectMap effects;
    effects[kConfuseMonster] = {1, 100, 0};
    effects[spellid::kConfusionEffect] = {1, 100, 0};
    effects[kFireShield] = {1, 100, 0};
    // The factor applies only to the two confusion ids, which lose 10 × 4 = 40 seconds, while Fire
    // Shield loses the plain 10.
    runDownEffects(effects, 10, 4);  // two recovery items
    EXPECT_EQ(effects[kConfuseMonster].seconds, 60);
    EXPECT_EQ(effects[spellid::kConfusionEffect].seconds, 60);
    EXPECT_EQ(effects[kFireShield].seconds, 90);
}

TEST(TimedEffects, ExpiryRemovesAndRunsTheSpellHooksOnlyForActiveSpells) {
    EffectMap effects;
    effects[kFireShield] = {1, 10, 0};
    effects[kHaste] = {0, 10, 0};                   // inactive: removed without hooks
    effects[spellid::kPoisonEffect] = {2, 10, 0};  // not a spell: removed without hooks
    effects[crc32("Bless")] = {1, 500, 0};

    std::vector<std::string> hooks;
    // Each entry runs down by 10. Fire Shield, Haste and poison reach 0 and are removed, and Bless
    // keeps 490. Only Fire Shield is both active and a spell, so the hook fires once.
    expireEffects(effects, 10, 1, [&](const Spell& s) { hooks.push_back(s.name); });
    EXPECT_EQ(hooks, std::vector<std::string>{"Fire Shield"});
    EXPECT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects.count(crc32("Bless")), 1u);
}

TEST(TimedEffects, AHookMayRestartAnEffectThatExpiresInTheSamePass) {
    // Like Rage leaving Tiredness behind when it runs out, while an old
    // Tiredness entry runs out at the same moment. Whichever the two ids' order,
    // the fresh effect stays and only the first hook runs.
    for (bool hookFirst : {true, false}) {
        std::uint32_t a = crc32("Rage"), b = crc32("Tiredness");
        // With hookFirst the hook's spell gets the lower id. The expected hook lists assume
        // entries are visited in ascending id order.
        if ((a < b) != hookFirst) std::swap(a, b);  // a: the spell whose hook restarts b
        EffectMap effects;
        effects[a] = {1, 10, 0};
        effects[b] = {1, 4, 0};
        std::vector<std::uint32_t> hooks;
        // With a first: all entries run down before any removal, so b is at 4 − 10 = −6 when a's
        // hook adds 25. Like Haste above, the spent value is replaced and b no longer expires.
        // With b first: b expires and is removed with its own hook, and then a's hook creates a
        // fresh b of 25 seconds.
        expireEffects(effects, 10, 1, [&](const Spell& s) {
            hooks.push_back(s.id);
            if (s.id == a) addEffectSeconds(effects, b, 25);
        });
        SCOPED_TRACE(hookFirst);
        EXPECT_EQ(effects.count(a), 0u);
        ASSERT_EQ(effects.count(b), 1u);
        EXPECT_EQ(effects[b], (EffectState{1, 25, 0}));
        EXPECT_EQ(hooks, (hookFirst ? std::vector<std::uint32_t>{a} : std::vector<std::uint32_t>{b, a}));
    }
}

TEST(TimedEffects, ErasingAndQueries) {
    EffectMap effects;
    effects[kFireShield] = {1, 10, 0};
    effects[kHaste] = {0, 10, 0};
    effects[spellid::kPoisonEffect] = {4, 10, 0};
    // effectStrength reports the stored strength, and 0 both for an inactive entry and for an
    // absent id.
    EXPECT_EQ(effectStrength(effects, spellid::kPoisonEffect), 4);
    EXPECT_EQ(effectStrength(effects, kHaste), 0);
    EXPECT_EQ(effectStrength(effects, crc32("Bless")), 0);
    // Only entries with nonzero strength are listed, so the inactive Haste is left out of the two
    // ids.
    std::vector<std::uint32_t> active = activeEffectIds(effects);
    EXPECT_EQ(active.size(), 2u);
    EXPECT_EQ(std::count(active.begin(), active.end(), kHaste), 0);

    // Only an active spell gives back its record. The entry is removed in every case, since the
    // map ends empty although the last three calls return null.
    const Spell* removed = eraseEffect(effects, kFireShield);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->name, "Fire Shield");
    EXPECT_EQ(eraseEffect(effects, kFireShield), nullptr);  // gone already
    EXPECT_EQ(eraseEffect(effects, kHaste), nullptr);       // was inactive
    EXPECT_EQ(eraseEffect(effects, spellid::kPoisonEffect), nullptr);
    EXPECT_TRUE(effects.empty());
}

}  // namespace
