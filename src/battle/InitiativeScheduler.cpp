#include "battle/InitiativeScheduler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "battle/Battle.h"
#include "battle/Fighter.h"
#include "core/Config.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"

namespace drav {

namespace {

constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
// An entry at this time or later is never picked.
constexpr std::int32_t kUnreachableTime = 0xFFFFFF;
// Markers and callbacks come back after this much time in experimental mode.
constexpr std::int32_t kMarkerPeriod = 10000;
constexpr std::int32_t kMinimumPass = 2500;

// Tie-breaker numbers, never reset: only their order matters.
std::atomic<std::int32_t> nextSequence{0};

bool experimental() { return config().experimentalCombatMechanics; }

// Time arithmetic saturates: delays piled up by data (lost moves, long passes) must
// not wrap around and put a fighter first.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, kInt32Min, kInt32Max));
}

}  // namespace

std::int32_t fighterInitiative(const Fighter& fighter) {
    const Character* c = fighter.character;
    if (!c) return 0;
    if (experimental()) return c->quickness();
    return c->attribute(kDexterity) + (c->hasEffect(kHasteEffect) ? 3 : 0);
}

std::int32_t stepInitiativeDelay(std::int32_t quickness) {
    // Quickness stays positive in play; anything below 1 counts as 1 rather than
    // dividing by zero or giving a negative delay.
    std::int32_t q = std::max(quickness, 1);
    if (q < 50) q = 25 + static_cast<std::int32_t>(std::trunc(static_cast<double>(q - 1) / 49.0 * 25.0));
    return 250000 / q;
}

std::int32_t InitiativeScheduler::nextTime() const {
    if (entries_.empty()) return 1;
    return saturate(static_cast<std::int64_t>(timeRange(false).second) + 1);
}

SchedulerEntry* InitiativeScheduler::fighterEntry(std::int32_t fighterId) {
    for (SchedulerEntry& e : entries_)
        if (e.kind == kEntryFighter && e.id == fighterId) return &e;
    return nullptr;
}

void InitiativeScheduler::addFighter(const Fighter& fighter) { addFighter(fighter.id, fighterInitiative(fighter)); }

void InitiativeScheduler::addFighter(std::int32_t fighterId, std::int32_t initiative) {
    // One entry per fighter: only the first entry of a fighter is moved back when its
    // turn ends, so a second one would stay in front and hand it turn after turn.
    if (fighterEntry(fighterId)) return;
    SchedulerEntry e;
    e.id = fighterId;
    e.kind = kEntryFighter;
    e.time = nextTime();
    e.initiative = initiative;
    e.sequence = nextSequence.fetch_add(1);
    entries_.push_back(std::move(e));
}

void InitiativeScheduler::addTimedCallback(std::int32_t initiative, std::function<bool()> callback) {
    SchedulerEntry e;
    e.kind = kEntryTimedCallback;
    e.time = nextTime();
    e.initiative = initiative;
    e.sequence = nextSequence.fetch_add(1);
    e.callback = std::move(callback);
    entries_.push_back(std::move(e));
}

std::pair<std::int32_t, std::int32_t> InitiativeScheduler::timeRange(bool fightersOnly) const {
    if (entries_.empty()) return {0, 0};
    std::int32_t least = kInt32Max, greatest = kInt32Min;
    for (const SchedulerEntry& e : entries_) {
        if (fightersOnly && e.kind != kEntryFighter) continue;
        least = std::min(least, e.time);
        greatest = std::max(greatest, e.time);
    }
    return {least, greatest};
}

void InitiativeScheduler::start() {
    for (SchedulerEntry& e : entries_) e.time = saturate(-static_cast<std::int64_t>(e.initiative));
    const std::int32_t least = timeRange(false).first;
    for (SchedulerEntry& e : entries_) e.time = saturate(static_cast<std::int64_t>(e.time) - least);
    SchedulerEntry marker;
    marker.kind = kEntryRoundMarker;
    marker.time = nextTime();
    marker.initiative = 15;
    marker.sequence = nextSequence.fetch_add(1);
    entries_.push_back(std::move(marker));
}

void InitiativeScheduler::removeDead() {
    std::vector<std::int32_t> gone;
    for (const SchedulerEntry& e : entries_) {
        if (e.kind != kEntryFighter) continue;
        const Fighter* f = battle_ ? battle_->findFighter(e.id) : nullptr;
        if (!f || !f->character || f->character->deadOrAbsent != 0) gone.push_back(e.id);
    }
    for (const std::int32_t id : gone) {
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [id](const SchedulerEntry& e) { return e.kind == kEntryFighter && e.id == id; });
        if (it != entries_.end()) entries_.erase(it);
    }
}

bool InitiativeScheduler::runEntry(SchedulerEntry& entry) {
    if (entry.kind == kEntryRoundMarker) {
        if (battle_) battle_->beginRound();
    } else if (entry.kind == kEntryTimedCallback) {
        if (!entry.callback || !entry.callback()) return false;
    }
    entry.time = experimental() ? kMarkerPeriod : nextTime();
    return true;
}

Fighter* InitiativeScheduler::next() {
    for (;;) {
        removeDead();
        // Markers and callbacks alone would come round for ever: with no fighter
        // left there is nobody whose turn could come.
        if (std::none_of(entries_.begin(), entries_.end(),
                         [](const SchedulerEntry& e) { return e.kind == kEntryFighter; }))
            return nullptr;

        std::size_t picked = entries_.size();
        std::int32_t bestTime = kUnreachableTime, bestSequence = 0;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const SchedulerEntry& e = entries_[i];
            if (e.time < bestTime || (e.time == bestTime && e.sequence < bestSequence)) {
                picked = i;
                bestTime = e.time;
                bestSequence = e.sequence;
            }
        }

        const std::int32_t least = timeRange(false).first;
        for (SchedulerEntry& e : entries_) e.time = saturate(static_cast<std::int64_t>(e.time) - least);
        if (experimental())
            elapsed_ = saturate(static_cast<std::int64_t>(elapsed_) + std::llabs(static_cast<std::int64_t>(least)));

        if (picked == entries_.size()) return nullptr;
        SchedulerEntry& entry = entries_[picked];
        entry.pickOrder = pickCounter_++;
        if (entry.kind == kEntryFighter) return battle_ ? battle_->findFighter(entry.id) : nullptr;

        // A callback may add entries (a new countdown): find this one again by its
        // sequence number afterwards instead of trusting the reference.
        const std::int32_t sequence = entry.sequence;
        SchedulerEntry running = std::move(entry);
        const bool keep = runEntry(running);
        const auto it = std::find_if(entries_.begin(), entries_.end(),
                                     [sequence](const SchedulerEntry& e) { return e.sequence == sequence; });
        if (it == entries_.end()) continue;
        if (keep)
            *it = std::move(running);
        else
            entries_.erase(it);
    }
}

void InitiativeScheduler::endTurn(const Fighter& fighter) {
    removeDead();
    if (!fighter.character || fighter.character->deadOrAbsent != 0) return;
    SchedulerEntry* e = fighterEntry(fighter.id);
    if (!e) return;
    if (experimental())
        e->time = saturate(static_cast<std::int64_t>(e->time) + fighter.turn.initiativeDelay);
    else
        e->time = nextTime();
}

void InitiativeScheduler::passTurn(Fighter& fighter) {
    SchedulerEntry* e = fighterEntry(fighter.id);
    if (!e) return;
    const std::int32_t t = e->time;
    e->time = kInt32Max;
    const std::int32_t least = timeRange(true).first;
    e->time = t;
    // Alone on the field the fighter has nobody to wait for: the least delay.
    std::int64_t d = least == kInt32Max ? kMinimumPass : static_cast<std::int64_t>(least) - t + 1;
    if (d < kMinimumPass) d = kMinimumPass;
    fighter.turn.initiativeDelay = saturate(fighter.turn.initiativeDelay + d);
}

bool InitiativeScheduler::actNext(std::int32_t fighterId) {
    const std::int32_t least = timeRange(false).first;
    SchedulerEntry* e = fighterEntry(fighterId);
    if (!e) return false;
    e->time = saturate(static_cast<std::int64_t>(least) - 1);
    return true;
}

}  // namespace drav
