#include "world/GameTime.h"

#include <algorithm>
#include <limits>

#include "core/Crc32.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "world/World.h"

namespace drav {

bool partyResting = false;

namespace {

constexpr std::uint32_t kAgeProperty = crc32("Age");
// Levels where the story's day counter stands still.
constexpr std::int32_t kTimelessLevels[] = {114, 115, 116};
// The level the story's day counter sends back to its level file.
constexpr std::int32_t kStoryLevel = 1;
constexpr std::int32_t kStoryDays = 30;

// A character's upkeep takes a signed count; a longer span goes in pieces.
void upkeep(Character& c, std::uint32_t seconds) {
    std::uint32_t left = seconds;
    do {
        const std::uint32_t step = std::min<std::uint32_t>(left, std::numeric_limits<std::int32_t>::max());
        c.advanceTime(static_cast<std::int32_t>(step));
        left -= step;
    } while (left > 0);
}

}  // namespace

void advanceTime(std::uint32_t seconds, bool withParty) {
    PartyData& party = getParty();
    World& world = getWorld();

    // Days and years are counted on the unwrapped sum, so an advance across the
    // clock's wrap still crosses the right number of midnights (and never billions).
    const std::uint64_t t0 = party.time;
    const std::uint64_t t1 = t0 + seconds;
    party.time = static_cast<std::uint32_t>(t1);

    std::uint32_t& sinceTick = world.runtime->secondsSinceTick;
    sinceTick = seconds > std::numeric_limits<std::uint32_t>::max() - sinceTick ? std::numeric_limits<std::uint32_t>::max()
                                                                                 : sinceTick + seconds;
    if (sinceTick > kShopTickSeconds) {
        const std::uint32_t elapsed = sinceTick;
        sinceTick = 0;
        world.tick(elapsed);
    }

    if (withParty) {
        for (int slot = 0; slot < party.membersEnd(); ++slot) upkeep(party.member(slot), seconds);
        for (const auto& hired : party.hiredCharacters())
            if (hired) upkeep(*hired, seconds);
    }

    if (Level* level = world.level.get())
        for (GroundItem& g : level->data.groundItems)
            if (!g.item.empty()) g.item.wearOffStatus(static_cast<float>(seconds));

    for (std::uint64_t day = t0 / kSecondsPerDay; day < t1 / kSecondsPerDay; ++day) dailyUpdate();

    for (std::uint64_t year = t0 / kSecondsPerYear; year < t1 / kSecondsPerYear; ++year) {
        for (int slot = 0; slot < kPartySlotCount; ++slot) {
            Character& c = party.member(slot);
            const std::int32_t age = c.getProperty(kAgeProperty);
            if (age < kMaxAge) c.setProperty(kAgeProperty, age + 1);
        }
    }

    if (Level* level = world.level.get())
        if (level->script && level->script->hasFunction("advance"))
            level->script->call("advance", static_cast<std::int64_t>(seconds), partyResting);
}

void dailyUpdate() {
    PartyData& party = getParty();
    const std::int32_t days = party.flag(kStoryDayCounterFlag);
    const bool timeless = std::find(std::begin(kTimelessLevels), std::end(kTimelessLevels), currentLevelId) !=
                          std::end(kTimelessLevels);
    if (days >= 1 && days < kStoryDays && !timeless && party.flag(kStoryStageFlag) < 7) {
        party.setFlag(kStoryDayCounterFlag, days + 1);
        // The story has moved on: the next visit loads the story level afresh from its
        // level file (the level change picks the changed file by the counter).
        if (days + 1 == kStoryDays) {
            const auto visit = party.levelVisits.find(kStoryLevel);
            if (visit != party.levelVisits.end()) visit->second.visited = false;
        }
    }
    if (!party.hiredCharacters().empty())
        party.setFlag(kDaysWithHirelingsFlag, party.flag(kDaysWithHirelingsFlag) + 1);
}

}  // namespace drav
