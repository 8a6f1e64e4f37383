#pragma once
// Timed effects: what a spell (or a poison, a stun, a piece of equipment) leaves
// on a character for a while. A character keeps them in an effect map keyed by
// effect id (a spell's effect usually has the spell's own id). These are the
// rules on that map; the character wraps them with its equipment and its
// removal hooks.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace drav {

struct Spell;

// Flag bits of an effect. Either one keeps the effect from running out and from
// being dispelled.
inline constexpr std::int32_t kEffectFromEquipment = 1;
inline constexpr std::int32_t kEffectPermanent = 2;

struct EffectState {
    std::int16_t strength = 0;  // 0 = inactive (the entry may still exist); spell effects use 1
    std::int32_t seconds = 0;   // game seconds left; 0 never runs down
    std::int32_t flags = 0;     // kEffectFromEquipment, kEffectPermanent

    bool protectedFromExpiry() const { return (flags & (kEffectFromEquipment | kEffectPermanent)) != 0; }
    bool operator==(const EffectState&) const = default;
};

using EffectMap = std::map<std::uint32_t, EffectState>;

// Strength of an effect; 0 for an absent or inactive one.
std::int16_t effectStrength(const EffectMap& effects, std::uint32_t id);
// Ids of the effects with non-zero strength, in id order.
std::vector<std::uint32_t> activeEffectIds(const EffectMap& effects);

// Seconds one cast of a timed spell adds: (minSeconds + r) x the effective level,
// r being randomValue modulo (maxSeconds - minSeconds + 1), or 0 when that span is
// 0. With a caster, the effective level is the level times the caster's
// equipment duration multiplier, truncated; without one it is the level. The
// result saturates instead of overflowing.
std::int32_t timedEffectSeconds(int level, std::optional<float> casterDurationMultiplier, int minSeconds,
                                int maxSeconds, int randomValue);

// Gives the effect strength 1 and adds seconds to what it has left; a negative
// remainder (an expired-but-kept entry) is replaced instead. Flags stay.
EffectState& addEffectSeconds(EffectMap& effects, std::uint32_t id, std::int32_t seconds);

// One cast of a timed spell on an effect map: addEffectSeconds with
// timedEffectSeconds, r drawn with the C library's rand(). A second cast extends
// a running effect instead of restarting it.
void applyTimedSpellEffect(EffectMap& effects, std::optional<float> casterDurationMultiplier, int level,
                           std::uint32_t effectId, int minSeconds, int maxSeconds);

// Runs the effects down by elapsed game seconds (a battle turn counts 10).
// Entries with 0 seconds stay as they are. Confusion and Confuse Monster run down
// at confusionRate (1, doubled for each equipped item that speeds recovery),
// everything else at 1. Returns, in id order, the effects that fell below 1 and
// are not protected by a flag; the caller removes them by id, which runs the
// removal hooks. Protected entries keep running down but are never returned.
std::vector<std::uint32_t> runDownEffects(EffectMap& effects, std::int32_t elapsedSeconds,
                                          std::int32_t confusionRate = 1);

// Erases an effect. Answers the spell whose removal hooks must now run: the
// spell of that id when the entry existed with non-zero strength, else null.
const Spell* eraseEffect(EffectMap& effects, std::uint32_t id);

// Runs the effects down and removes the expired ones, calling onRemoved with
// each removed effect's spell (when eraseEffect answers one). The character's
// time upkeep is this with its own hooks.
void expireEffects(EffectMap& effects, std::int32_t elapsedSeconds, std::int32_t confusionRate,
                   const std::function<void(const Spell&)>& onRemoved);

}  // namespace drav
