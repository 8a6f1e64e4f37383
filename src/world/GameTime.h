#pragma once
// Game time: one unsigned count of seconds in the party record. Everything that makes
// time pass in the world goes through advanceTime.
#include <cstdint>

namespace drav {

inline constexpr std::uint32_t kSecondsPerDay = 86400;
inline constexpr std::uint32_t kSecondsPerYear = 365u * kSecondsPerDay;
// The shops restock once more than this many seconds have built up.
inline constexpr std::uint32_t kShopTickSeconds = 300;
// Characters stop ageing at this "Age".
inline constexpr std::int32_t kMaxAge = 15000;
// Party flags the daily update keeps: a story's day counter, the story's stage, and
// the days spent with hired characters.
inline constexpr std::int32_t kStoryDayCounterFlag = 62;
inline constexpr std::int32_t kStoryStageFlag = 61;
inline constexpr std::int32_t kDaysWithHirelingsFlag = 100;

// Whether the party is resting (set by the rest commands); handed to the level
// script's "advance".
extern bool partyResting;

// Game time passes: the party's clock moves on; the shops restock when more than 300
// seconds have built up; with the party, each active member and then each hired
// character has its upkeep; temporary states of items on the ground wear off; the
// daily update runs once per midnight crossed and everyone ages a year per new year;
// last the level script's "advance" (seconds, resting) runs when the script has one.
// The clock wraps after about 136 game years; days and years are still counted across
// the wrap.
void advanceTime(std::uint32_t seconds, bool withParty);

// The once-a-day rules: the story's day counter and the days with hired characters.
void dailyUpdate();

}  // namespace drav
