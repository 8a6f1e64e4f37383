#pragma once
// Whose turn comes next in a battle. Every fighter, the round marker and the timed
// countdowns of field effects have a time to act; the least acts next, and after
// every pick all times are shifted so that the least becomes 0.
//
// Two modes, chosen by the ExperimentalCombatMechanics setting on every use:
// classic, a round-robin where a fighter that ended its turn goes behind everyone
// (initiative only orders the first round); experimental, where the time a fighter
// spent in its turn (moves, attacks, passing) pushes its next turn back.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace drav {

class Battle;
class Fighter;

inline constexpr std::int32_t kEntryFighter = 0;
inline constexpr std::int32_t kEntryRoundMarker = 1;
inline constexpr std::int32_t kEntryTimedCallback = 2;

struct SchedulerEntry {
    std::int32_t id = 0;    // fighter id; 0 for markers and callbacks
    std::int32_t kind = kEntryFighter;
    std::int32_t time = 0;  // relative to the last pick; the least acts next
    std::int32_t initiative = 0;  // read only by start
    std::int32_t sequence = 0;    // breaks ties between equal times (lower first)
    std::int32_t pickOrder = 0;   // the pick counter when last picked
    std::function<bool()> callback;  // timed callbacks: false removes the entry
};

class InitiativeScheduler {
public:
    explicit InitiativeScheduler(Battle* battle) : battle_(battle) {}

    // Appends the fighter behind every entry, with its initiative; a fighter that
    // already has an entry keeps it and gets no second one.
    void addFighter(const Fighter& fighter);
    void addFighter(std::int32_t fighterId, std::int32_t initiative);
    // Appends a countdown called whenever it comes up, until it returns false.
    void addTimedCallback(std::int32_t initiative, std::function<bool()> callback);
    // Orders the first round by initiative (highest first) and appends the round marker.
    void start();
    // The fighter whose turn comes next, after running the markers and callbacks that
    // come first. Null when no fighter can be picked (none left, or every entry out
    // of reach).
    Fighter* next();
    // Reschedules the fighter whose turn ended.
    void endTurn(const Fighter& fighter);
    // Adds to the fighter's turn delay so that, in experimental mode, its next turn
    // comes after the next other fighter's.
    void passTurn(Fighter& fighter);
    // The fighter acts next, before every other entry; false when it has no entry.
    bool actNext(std::int32_t fighterId);
    // The least and greatest time over all entries (or fighter entries only): (0, 0)
    // with no entries at all, (largest, smallest int32) when none is of the kind asked.
    std::pair<std::int32_t, std::int32_t> timeRange(bool fightersOnly) const;
    // Drops the entries of fighters that are gone or out of the battle.
    void removeDead();
    // Runs a marker or callback and reschedules it; false when a callback asked to go.
    bool runEntry(SchedulerEntry& entry);

    const std::vector<SchedulerEntry>& entries() const { return entries_; }
    std::int32_t elapsedTime() const { return elapsed_; }

private:
    std::int32_t nextTime() const;  // greatest time + 1 (1 with no entries)
    SchedulerEntry* fighterEntry(std::int32_t fighterId);

    Battle* battle_;
    std::vector<SchedulerEntry> entries_;
    std::int32_t pickCounter_ = 1;
    std::int32_t elapsed_ = 0;
};

// The initiative a fighter joins the scheduler with: the character's quickness in
// experimental mode, else its Dexterity (plus 3 while hasted).
std::int32_t fighterInitiative(const Fighter& fighter);

// The initiative delay of one step of movement in experimental mode: 250000 / q, a
// quickness below 50 counting as 25 to 49.
std::int32_t stepInitiativeDelay(std::int32_t quickness);

}  // namespace drav
