#pragma once
// Layer: rules. Creatures called into a running battle: the summon spells' choice of
// creature types (fixed lists with a rare extra, or weighted tables), and the
// placing of any list of creatures on the field with the message, sound, view and
// fade-in that show them. The battle's own summons (creatures that split or call
// others, summoning weapons) use the placing as well.
#include <cstdint>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class Fighter;

// One creature to place: its index in the creature table and the cell it is wanted on.
struct SummonEntry {
    std::int32_t type = 0;
    IntVector2 cell{0, 0};
};

inline constexpr std::uint32_t kSummonSound = 0xE4A5D03Eu;
inline constexpr std::uint32_t kSummonedOneText = 0xB0B440C3u;   // %s: the creature
inline constexpr std::uint32_t kSummonedManyText = 0x481AFF2Du;
// Casters made from this entity have their summons act at once.
inline constexpr std::uint32_t kQuickSummonerKind = 0xAE10B73Cu;

// Places each creature on its cell, or on the free cell nearest to it (a large
// creature needs the cell to its right too), on the side; each is marked as
// summoned (it leaves no loot) and joins the turn order, at its front with
// actFirst (a later one ahead of an earlier one). A creature for which no free cell
// is found stays away. Then queues the message, a sound, the view on the first
// entry's cell, the fade-in and a pause. Returns the new fighters' ids; with none
// placed (or no battle, or no entries) nothing is queued.
std::vector<std::int32_t> summonCreatures(std::vector<SummonEntry> entries, std::int32_t side, bool actFirst);

namespace fx {

// The creatures a summon spell calls: count entries on the target cell, types drawn
// from the spell's table. Empty for a cancelled target (x = -1), a count below 1 or
// a spell that summons nothing.
std::vector<SummonEntry> chooseSummons(std::uint32_t spellId, IntVector2 target, std::int32_t count);

// A summon spell of the caster at the target: the creatures of chooseSummons fight
// for the caster's friends (allies for the party's side) or with its own side.
void summonEffect(std::uint32_t spellId, Fighter& caster, IntVector2 target, std::int32_t count);

}  // namespace fx

// Fills the summon spell effect and the battle's summoning service.
void installSummonEffects();

}  // namespace drav
