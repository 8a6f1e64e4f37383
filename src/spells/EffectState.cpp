/*
 * Applies the rules of a character's effect map: strength lookups, the seconds a timed cast adds
 * and how they pile up, and the run-down that turns spent entries into removals. A cast goes
 * through applyTimedSpellEffect, where timedEffectSeconds feeds addEffectSeconds. Upkeep goes
 * through expireEffects: runDownEffects collects the expired ids, each one is checked again, and
 * eraseEffect names the spell whose hooks must run. Second counts are computed in 64 bits and
 * clamped back by saturate, so large levels or elapsed times never wrap.
 */
#include "spells/EffectState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/Crc32.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"

namespace drav {
namespace {

// Clamps a 64-bit intermediate into the int32 range; for example, 3,000,000,000 becomes
// 2147483647.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Entries under this id run down at confusionRate, the same as the Confusion effect id.
constexpr std::uint32_t kConfuseMonster = crc32("Confuse Monster");

}  // namespace

// Uses find rather than operator[], so a lookup never inserts an entry.
std::int16_t effectStrength(const EffectMap& effects, std::uint32_t id) {
    auto it = effects.find(id);
    return it == effects.end() ? std::int16_t{0} : it->second.strength;
}

// A std::map iterates in ascending id order; zero-strength entries stay in the map but are
// skipped.
std::vector<std::uint32_t> activeEffectIds(const EffectMap& effects) {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, state] : effects)
        if (state.strength != 0) ids.push_back(id);
    return ids;
}

std::int32_t timedEffectSeconds(int level, std::optional<float> casterDurationMultiplier, int minSeconds,
                                int maxSeconds, int randomValue) {
    // Kept in 64 bits so the product at the return can pass the int32 range before it saturates;
    // for example, level 3 with multiplier 1.5 gives 4.5, truncated to 4, and -2.7 gives -2.
    std::int64_t effectiveLevel = level;
    if (casterDurationMultiplier) {
        // Truncated toward zero; a product beyond the int range saturates rather
        // than converting with undefined behaviour.
        float product = static_cast<float>(level) * *casterDurationMultiplier;
        if (std::isnan(product))
            effectiveLevel = 0;
        else if (product >= 2147483647.0f)
            effectiveLevel = std::numeric_limits<std::int32_t>::max();
        else if (product <= -2147483648.0f)
            effectiveLevel = std::numeric_limits<std::int32_t>::min();
        else
            effectiveLevel = static_cast<std::int64_t>(product);
    }
    // Computed in 64 bits, so min INT_MIN with max INT_MAX gives a span of 2^32 without overflow;
    // the span is 0 only when maxSeconds is minSeconds - 1.
    std::int64_t span = static_cast<std::int64_t>(maxSeconds) - minSeconds + 1;
    std::int64_t r = span == 0 ? 0 : randomValue % span;  // a reversed range gives a remainder of the dividend's sign
    // With min 10, max 19 and randomValue 123, the span is 10 and r is 3, so each level gives 13
    // seconds; level 2 gives 26.
    return saturate((minSeconds + r) * effectiveLevel);
}

EffectState& addEffectSeconds(EffectMap& effects, std::uint32_t id, std::int32_t seconds) {
    // operator[] creates a zeroed entry for a new id, so the first cast sets seconds to 0 +
    // seconds.
    EffectState& e = effects[id];
    e.strength = 1;
    e.seconds = e.seconds < 0 ? seconds : saturate(std::int64_t{e.seconds} + seconds);
    return e;
}

void applyTimedSpellEffect(EffectMap& effects, std::optional<float> casterDurationMultiplier, int level,
                           std::uint32_t effectId, int minSeconds, int maxSeconds) {
    addEffectSeconds(effects, effectId,
                     timedEffectSeconds(level, casterDurationMultiplier, minSeconds, maxSeconds, std::rand()));
}

std::vector<std::uint32_t> runDownEffects(EffectMap& effects, std::int32_t elapsedSeconds,
                                          std::int32_t confusionRate) {
    std::vector<std::uint32_t> expired;
    for (auto& [id, e] : effects) {
        if (e.seconds == 0) continue;
        // The rate is 64-bit so elapsed x rate cannot overflow; one turn (10 seconds) at rate 4
        // takes off 40.
        std::int64_t rate = (id == spellid::kConfusionEffect || id == kConfuseMonster) ? confusionRate : 1;
        e.seconds = saturate(std::int64_t{e.seconds} - std::int64_t{elapsedSeconds} * rate);
        // An unprotected entry left negative is reported again on every later call until it is
        // removed.
        if (e.seconds < 1 && !e.protectedFromExpiry()) expired.push_back(id);
    }
    return expired;
}

const Spell* eraseEffect(EffectMap& effects, std::uint32_t id) {
    auto it = effects.find(id);
    if (it == effects.end()) return nullptr;
    // Read before erase, which invalidates the iterator.
    bool wasActive = it->second.strength != 0;
    effects.erase(it);
    const SpellDatabase& table = SpellDatabase::instance();
    if (!wasActive || !table.contains(id)) return nullptr;
    // Points into the database singleton, not into the erased entry.
    return &table.find(id);
}

void expireEffects(EffectMap& effects, std::int32_t elapsedSeconds, std::int32_t confusionRate,
                   const std::function<void(const Spell&)>& onRemoved) {
    // The ids are collected first, so hooks that change the map cannot disturb this loop; an empty
    // onRemoved still erases.
    for (std::uint32_t id : runDownEffects(effects, elapsedSeconds, confusionRate)) {
        // An earlier hook may have removed this entry, or started it afresh
        // (Rage leaves Tiredness behind): only a still-expired entry goes.
        auto it = effects.find(id);
        if (it == effects.end() || it->second.seconds >= 1 || it->second.protectedFromExpiry()) continue;
        if (const Spell* spell = eraseEffect(effects, id); spell && onRemoved) onRemoved(*spell);
    }
}

}  // namespace drav
