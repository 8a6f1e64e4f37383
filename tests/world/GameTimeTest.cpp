// Game time: the clock, the shop tick, the daily and yearly updates and the level
// script's clock.
#include <gtest/gtest.h>

#include "WorldTestSupport.h"
#include "core/Crc32.h"
#include "rpg/Character.h"
#include "script/ScriptEnvironment.h"

namespace drav {
namespace {

using worldtest::WorldTest;

// The Age property key is the CRC-32 of "Age", computed at compile time.
constexpr std::uint32_t kAge = crc32("Age");
constexpr std::uint32_t kDay = kSecondsPerDay;
constexpr std::uint32_t kYear = kSecondsPerYear;

class GameTimeTest : public WorldTest {
protected:
    void SetUp() override {
        // Without a hireling the flag stays put (see DaysWithHirelingsCountOnlyWithHirelings), so
        // days() would read 0 in every case.
        WorldTest::SetUp();
        // Days are counted through the hireling flag, which grows by one a day.
        getParty().members->hired.push_back(std::make_unique<Character>());
    }
    std::int32_t days() { return getParty().flag(kDaysWithHirelingsFlag); }
};

TEST_F(GameTimeTest, DaysAndYearsAreCountedAtTheirBoundaries) {
    const struct {
        const char* what;
        std::uint32_t start;
        std::uint32_t seconds;
        std::int32_t days;
        std::int32_t years;
    } cases[] = {
        {"within a day", 10 * 3600, 3600, 0, 0},
        {"up to midnight", kDay - 6, 5, 0, 0},
        {"across midnight", kDay - 6, 6, 1, 0},
        {"three days", 100, 3 * kDay, 3, 0},
        {"new year", kYear - 10, 20, 1, 1},
        {"two years", kYear - 10, 2 * kYear, 730, 2},
        {"across the clock's wrap", 0xFFFFFFFFu - 5, 10, 0, 0},  // no flood of days
    };
    for (const auto& c : cases) {
        getParty().time = c.start;
        getParty().setFlag(kDaysWithHirelingsFlag, 0);
        // Age is erased and the flag zeroed, so each case counts from zero.
        getParty().member(0).properties.erase(kAge);
        advanceTime(c.seconds, false);
        EXPECT_EQ(getParty().time, static_cast<std::uint32_t>(std::uint64_t(c.start) + c.seconds)) << c.what;
        EXPECT_EQ(days(), c.days) << c.what;
        EXPECT_EQ(getParty().member(0).getProperty(kAge), c.years) << c.what;
    }
}

TEST_F(GameTimeTest, EveryoneAgesButNotBeyondTheCap) {
    PartyData& party = getParty();
    // A party of one. Slot 3 at the cap and slot 4 one below it both end at kMaxAge, while slot 7,
    // which has no age set, reaches 1.
    party.setupNewParty(0, "Solo", true);
    party.member(0).setProperty(kAge, 20);
    party.member(3).setProperty(kAge, kMaxAge);
    party.member(4).setProperty(kAge, kMaxAge - 1);
    party.time = kYear - 1;
    advanceTime(1, false);
    EXPECT_EQ(party.member(0).getProperty(kAge), 21);
    EXPECT_EQ(party.member(7).getProperty(kAge), 1);  // slots outside a party of one age too
    EXPECT_EQ(party.member(3).getProperty(kAge), kMaxAge);
    EXPECT_EQ(party.member(4).getProperty(kAge), kMaxAge);
}

TEST_F(GameTimeTest, TheShopsRestockOnlyOnceMoreThanFiveMinutesHaveBuiltUp) {
    World& world = getWorld();
    world.shops = {{1, specialShop(10, {"Rope"})}};
    world.shops[1].p = 1.0f;
    // 300 seconds build up without a restock. The next second makes 301, which runs the tick,
    // stocks one item and resets the counter to 0.
    advanceTime(300, false);
    EXPECT_EQ(world.runtime->secondsSinceTick, 300u);
    EXPECT_TRUE(world.stock[1].items.empty());
    advanceTime(1, false);
    EXPECT_EQ(world.runtime->secondsSinceTick, 0u);
    EXPECT_EQ(world.stock[1].items.size(), 1u);
}

TEST_F(GameTimeTest, TheStoryCounterRunsOnlyWhereAndWhileItShould) {
    const struct {
        const char* what;
        std::int32_t counter;
        std::int32_t stage;
        std::int32_t level;
        std::int32_t expected;
        bool levelOneVisited;
    } cases[] = {
        {"not started", 0, 0, 1, 0, true},
        {"running", 5, 0, 1, 6, true},
        {"last day", 29, 0, 1, 30, false},
        {"over", 30, 0, 1, 30, true},
        {"story moved on", 5, 7, 1, 5, true},
        {"level 114", 29, 0, 114, 29, true},
        {"level 115", 29, 0, 115, 29, true},
        {"level 116", 29, 0, 116, 29, true},
        {"level 117", 29, 0, 117, 30, false},
    };
    for (const auto& c : cases) {
        PartyData& party = getParty();
        party.setFlag(kStoryDayCounterFlag, c.counter);
        party.setFlag(kStoryStageFlag, c.stage);
        // Reset to true in every case, so a clearing shows up.
        party.levelVisits[1].visited = true;
        currentLevelId = c.level;
        dailyUpdate();
        EXPECT_EQ(party.flag(kStoryDayCounterFlag), c.expected) << c.what;
        EXPECT_EQ(party.levelVisits[1].visited, c.levelOneVisited) << c.what;
    }
}

TEST_F(GameTimeTest, DaysWithHirelingsCountOnlyWithHirelings) {
    // One day with a hireling adds one. After the hirelings are removed, another day adds nothing.
    dailyUpdate();
    EXPECT_EQ(days(), 1);
    getParty().members->hired.clear();
    dailyUpdate();
    EXPECT_EQ(days(), 1);
}

TEST_F(GameTimeTest, GroundItemsAndTheLevelScriptHearOfTheTime) {
    World& world = getWorld();
    world.level = std::make_unique<Level>(10, 10);
    world.level->script = std::make_unique<lua::ScriptEnvironment>(worldtest::kClockScript, world.scriptHost());
    Item blade("Long sword");
    blade.setStatus(kStatusFireWeapon, true);
    world.level->addItem(blade, {1, 1});
    partyResting = true;
    // The fire status is gone from the ground item. The script's clock was called once, with all
    // 100000 seconds and the resting flag.
    advanceTime(100000, false);  // far beyond any enchantment's life
    EXPECT_FALSE(world.level->data.groundItems[0].item.hasStatus(kStatusFireWeapon));
    EXPECT_EQ(world.level->script->call<int>("callCount"), 1);
    EXPECT_EQ(world.level->script->call<int>("seconds"), 100000);
    EXPECT_TRUE(world.level->script->call<bool>("resting"));

    // A script without "advance", and a level without a script, are left alone.
    world.level->script = std::make_unique<lua::ScriptEnvironment>(worldtest::kSilentScript, world.scriptHost());
    EXPECT_NO_THROW(advanceTime(6, false));
    world.level->script.reset();
    EXPECT_NO_THROW(advanceTime(6, false));
}

}  // namespace
}  // namespace drav
