/*
 * Creates summoned creatures in a running battle and picks their types for summon spells.
 * summonEffect asks chooseSummons for count entries, each typed by drawType from the spell's
 * table. summonCreatures then places each entry at the nearest free cell, marks it and may move it
 * to act next. It also queues the message, sound, view move, summon event and a pause.
 * installSummonEffects hooks summonEffect into the spell services, using the spell level as the
 * creature count, and routes the generic creature service through summonCreatures without acting
 * first.
 */
#include "spells/SummonEffects.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/NpcDatabase.h"
#include "spells/BattleSpells.h"
#include "spells/BattleSpellsInternal.h"

namespace drav {

namespace {

// A table of a summon spell: either lists (common types, and rare types taken on
// one draw in 101) or weighted types.
struct SummonTable {
    // Matched by its CRC32 against the spell id.
    const char* spell;
    std::vector<std::int32_t> common;
    std::vector<std::int32_t> rare;
    std::vector<double> weights;  // empty for lists; else one per common type
};

// Built once, on the first call. In a list table an empty rare list falls back to common, and in a
// weighted table the rare list is never read.
const std::vector<SummonTable>& summonTables() {
    static const std::vector<SummonTable> tables = {
        {"Summon Golem", {282, 283}, {436}, {}},
        {"Summon Demon", {117, 507, 509}, {429}, {}},
        {"Summon Undead", {25, 26, 17, 128}, {149, 150, 193}, {}},
        // The elemental's rare roll calls the same four as its common one.
        {"Summon Elemental", {158, 160, 176, 188}, {158, 160, 176, 188}, {}},
        {"Summon Nocym", {192}, {192}, {}},
        {"Summon Minor Animal",
         {18, 187, 92, 81, 80, 65, 22, 363, 189, 67, 462},
         {},
         {1, 1, 1, 1, 1, 1, 1, 0.01, 0.01, 0.01, 0.01}},
        {"Summon Major Animal",
         {32, 58, 20, 53, 31, 462, 219, 221, 218, 465},
         {},
         {1, 1, 1, 1, 0.02, 0.02, 0.01, 0.01, 0.01, 0.005}},
        {"Summon Behemoth", {421, 422, 423, 424}, {}, {1, 1, 1, 1}},
    };
    return tables;
}

// Linear search that hashes each name on every call; an unknown spell gives null and so no
// summons.
const SummonTable* tableFor(std::uint32_t spellId) {
    for (const SummonTable& t : summonTables())
        if (crc32(t.spell) == spellId) return &t;
    return nullptr;
}

std::int32_t pick(const std::vector<std::int32_t>& list) {
    // A one-entry list skips the draw, so no random number is used.
    if (list.size() == 1) return list.front();
    return list[std::size_t(sharedRandom().drawInt24()) % list.size()];
}

std::int32_t drawType(const SummonTable& t) {
    if (!t.weights.empty()) {
        // A single weighted type needs no draw.
        if (t.common.size() == 1) return t.common.front();
        const std::int32_t i = sharedRandom().weightedIndex(t.weights);
        // The clamp keeps any index weightedIndex returns inside common. Minor Animal's weights
        // sum to 7.04; if draws follow the weights, each of its first seven types comes about
        // 14.2% of the time and each 0.01 type about 0.14%.
        return t.common[std::size_t(std::clamp<std::int32_t>(i, 0, std::int32_t(t.common.size()) - 1))];
    }
    // Only one residue out of 101 selects the rare list, about one summon in 101. An empty rare
    // list keeps the common pick.
    if (sharedRandom().drawInt24() % 101 == 66 && !t.rare.empty()) return pick(t.rare);
    return pick(t.common);
}

// A size of 2 or 3 asks nearestFreeCell for room for a larger body; an unknown type counts as
// small.
bool isLarge(std::int32_t type) {
    const Character* tmpl = getNpcDatabase().creatureTemplate(std::uint32_t(type));
    return tmpl && (tmpl->size == 2 || tmpl->size == 3);
}

}  // namespace

// Returns the ids of the creatures actually placed, in entry order. An entry with no free cell is
// dropped without a message.
std::vector<std::int32_t> summonCreatures(std::vector<SummonEntry> entries, std::int32_t side, bool actFirst) {
    std::vector<std::int32_t> ids;
    Battle* b = runningBattle();
    if (!b || entries.empty()) return ids;
    for (const SummonEntry& e : entries) {
        IntVector2 cell = e.cell;
        // cell is a copy, so nearestFreeCell may change it without touching the entry.
        if (!b->nearestFreeCell(cell, true, isLarge(e.type))) continue;
        Fighter& f = b->spawnCreature(cell, side, e.type);
        if (f.character) f.character->flags |= kCharacterDropFighter;
        // spawnCreature has put it in the turn order; actFirst only moves it forward.
        if (actFirst && b->scheduler) b->scheduler->actNext(f.id);
        ids.push_back(f.id);
    }
    if (ids.empty()) return ids;
    // Exactly one creature gets a message with its name; two or more get the plain many message.
    const Fighter* only = ids.size() == 1 ? b->findFighter(ids.front()) : nullptr;
    b->pushMessage(only ? formatString(bsp::text(kSummonedOneText), only->displayName(2, true, false))
                        : std::string(bsp::text(kSummonedManyText)));
    b->queueStartTimer();
    b->queuePlaySound(kSummonSound);
    // The view centres on the first entry's requested cell, not on where the creature was placed.
    b->queueCenterView(entries.front().cell, true, true);
    b->queueEvent(makeSummonCreaturesEvent(ids));
    // Quick combat pauses 0.05 s. Otherwise messageDelay is in milliseconds, so 1500 gives 1.5 s.
    b->queueWaitTimer(b->quickCombat ? 0.05f : float(config().messageDelay) / 1000.0f);
    return ids;
}

namespace fx {

std::vector<SummonEntry> chooseSummons(std::uint32_t spellId, IntVector2 target, std::int32_t count) {
    std::vector<SummonEntry> entries;
    const SummonTable* table = tableFor(spellId);
    // A target x of -1 means no cell was chosen. All entries share the target cell and are spread
    // later by nearestFreeCell.
    if (!table || target.x == -1) return entries;
    for (std::int32_t k = 0; k < count; ++k) entries.push_back({drawType(*table), target});
    return entries;
}

void summonEffect(std::uint32_t spellId, Fighter& caster, IntVector2 target, std::int32_t count) {
    std::vector<SummonEntry> entries = chooseSummons(spellId, target, count);
    // A cancelled target or nothing to call: no creature, no message.
    if (entries.empty()) return;
    // Party or ally casters summon allies; every other side summons enemies.
    const std::int32_t side = caster.side == kSideParty || caster.side == kSideAlly ? kSideAlly : kSideEnemy;
    // Only a caster whose entityId equals kQuickSummonerKind makes its summons act next.
    const bool actFirst = caster.character && caster.character->entityId == kQuickSummonerKind;
    summonCreatures(std::move(entries), side, actFirst);
}

}  // namespace fx

void installSummonEffects() {
    // The spell level is passed as the count, so level 3 calls three creatures.
    spellEffectServices().summon = [](Fighter& caster, IntVector2 cell, std::uint32_t spellId, std::int32_t level) {
        fx::summonEffect(spellId, caster, cell, level);
    };
    // This service names types and cells directly, skips the tables and never acts first.
    setSummonCreaturesService([](std::int32_t side, const std::vector<std::pair<std::int32_t, IntVector2>>& list) {
        std::vector<SummonEntry> entries;
        for (const auto& [type, cell] : list) entries.push_back({type, cell});
        summonCreatures(std::move(entries), side, false);
    });
}

}  // namespace drav
