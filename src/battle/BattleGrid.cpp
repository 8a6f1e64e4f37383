/*
 * Answers grid questions for the current battle: which fighter covers a cell, which fighters ring
 * a rectangle, whether a cell is free or explored, and where the nearest placeable cell lies. It
 * also picks creatures to summon by level and builds the step costs that path finding uses. A
 * function-local summon service, set from outside, carries out summons, and nothing is summoned
 * while it is empty. A per-thread table caches one fighter per cell, and every FighterCellIndex on
 * that thread shares it. Lookups and costs read the global currentBattle each time they run, not a
 * saved copy.
 */
#include "battle/BattleGrid.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "battle/Battle.h"
#include "battle/BattleGridIds.h"
#include "core/Directions.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "rpg/Character.h"
#include "rpg/NpcDatabase.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav {

namespace {

// Created on first use and empty until setSummonCreaturesService fills it; every caller tests it
// before calling.
SummonCreaturesService& summonService() {
    static SummonCreaturesService service;
    return service;
}

}  // namespace

// Negative window sizes count as 0, and the panel's height is taken off before rows are counted,
// so a window shorter than the panel shows no rows.
BattleMapView::BattleMapView(std::int32_t windowWidth, std::int32_t windowHeight) {
    const std::int32_t w = std::max(windowWidth, 0);
    const std::int32_t h = std::max(windowHeight, 0);
    columns = w / BattleField::kCellPixels;
    rows = h < kPanelHeight ? 0 : (h - kPanelHeight) / BattleField::kCellPixels;
}

BattleMapView::~BattleMapView() = default;

void BattleMapView::setParticleSystem(std::unique_ptr<fx::ParticleSystem> system) { camera.particles = std::move(system); }

// Centres the view on the cell, then clamps it to the grid. For 20 visible columns and cell.x 5, v
// is -5, so the view starts at 0. When the view is wider than the grid, the upper limit falls to 0
// as well.
void BattleMapView::centerOn(IntVector2 cell) {
    auto clampAxis = [](std::int32_t centre, std::int32_t visible) {
        const std::int32_t v = centre - visible / 2;
        if (v < 0) return 0;
        return std::min(v, std::max(BattleField::kSize - visible, 0));
    };
    camera.topLeft = {clampAxis(cell.x, columns), clampAxis(cell.y, rows)};
}

// Yields the current battle only when this field is its own field; for any other field it returns
// null.
Battle* battleOwning(const BattleField& field) {
    Battle* battle = currentBattle;
    return battle && &battle->field == &field ? battle : nullptr;
}

// Weights each type by 1 / (|3 * level - type level| + 1). For level 4 the target is 12, so a
// level-12 type weighs 1 and a level-10 type weighs 1/3. The clamp keeps whatever index
// weightedIndex gives inside the table.
std::int32_t chooseCreatureByLevel(std::int32_t level, const std::function<std::int32_t(std::int32_t)>& typeLevel) {
    std::vector<double> weights;
    for (std::int32_t type : kSummonByLevelTypes) {
        const std::int64_t gap = std::llabs(3ll * level - std::int64_t(typeLevel(type)));
        weights.push_back(1.0 / double(gap + 1));
    }
    const std::int32_t i = sharedRandom().weightedIndex(weights);
    return kSummonByLevelTypes[std::clamp(i, 0, std::int32_t(std::size(kSummonByLevelTypes)) - 1)];
}

void setSummonCreaturesService(SummonCreaturesService service) { summonService() = std::move(service); }

// Does nothing when no service has been set.
void summonCreatures(std::int32_t side, const std::vector<std::pair<std::int32_t, IntVector2>>& creatures) {
    if (summonService()) summonService()(side, creatures);
}

// ---- The battle's grid queries ----

Fighter* Battle::fighterAt(IntVector2 cell) const {
    // The fighter's own rectangle first: it rules out almost every fighter without
    // reaching into its character.
    for (const auto& [id, f] : fighters)
        if (f && f->rect().contains(cell) && f->present && f->inBattle()) return f.get();
    return nullptr;
}

std::vector<Fighter*> Battle::fightersAround(const Rect& own) const {
    // Scripts and every step ask this many times a turn: one walk over the fighters
    // picks the few that touch the ring (in map order, so each ring cell still gets the
    // first fighter covering it) instead of a walk per ring cell.
    std::vector<Fighter*> near;
    for (const auto& [id, f] : fighters) {
        if (!f) continue;
        const Rect r = f->rect();
        // This test keeps fighters whose rectangle reaches the ring one cell outside `own`. A
        // fighter starting exactly at own.x + own.w still passes, because it covers the ring's
        // right column.
        if (r.x > own.x + own.w || r.x + r.w < own.x || r.y > own.y + own.h || r.y + r.h < own.y) continue;
        if (f->present && f->inBattle()) near.push_back(f.get());
    }
    std::vector<Fighter*> found;
    for (RingWalker r(own); !r.done(); r.next()) {
        const auto at = std::find_if(near.begin(), near.end(), [&](const Fighter* f) { return f->rect().contains(r.cell()); });
        // There is one entry per ring cell, in RingWalker order, with null where no fighter
        // stands.
        found.push_back(at == near.end() ? nullptr : *at);
    }
    return found;
}

namespace {

// An entry counts only while its stamp equals `current`. Raising `current` therefore voids the
// whole table at once, with nothing cleared.
struct CellTable {
    static constexpr std::size_t kCells = std::size_t(kBattleGridSize) * std::size_t(kBattleGridSize);
    std::uint32_t current = 0;  // the stamp of the last fill
    std::array<std::uint32_t, kCells> stamps{};
    std::array<Fighter*, kCells> fighters{};
};

CellTable& cellTable() {
    // Per thread and shared by every index on that thread: a fill through one index leaves the
    // others' stamp_ stale, so they refill on their next lookup.
    thread_local CellTable table;
    return table;
}

}  // namespace

void FighterCellIndex::fill() const {
    CellTable& table = cellTable();
    if (++table.current == 0) {
        // The stamps wrapped: none written before may look current.
        table.stamps.fill(0);
        table.current = 1;
    }
    const std::uint32_t stamp = table.current;
    const Rect field{0, 0, kBattleGridSize, kBattleGridSize};
    // In map order, and a cell keeps the first fighter that covers it, as fighterAt
    // answers.
    for (const auto& [id, f] : battle_->fighters) {
        if (!f || !f->present || !f->inBattle()) continue;
        const Rect covered = f->rect().intersect(field);
        for (std::int32_t y = covered.y; y < covered.y + covered.h; ++y)
            for (std::int32_t x = covered.x; x < covered.x + covered.w; ++x) {
                const std::size_t i = std::size_t(y) * std::size_t(kBattleGridSize) + std::size_t(x);
                // A cell already stamped in this fill keeps the earlier fighter.
                if (table.stamps[i] == stamp) continue;
                table.stamps[i] = stamp;
                table.fighters[i] = f.get();
            }
    }
    stamp_ = stamp;
}

Fighter* FighterCellIndex::at(IntVector2 cell) const {
    // Cells off the grid have no slot in the table, so the battle's own search answers for them.
    if (cell.x < 0 || cell.y < 0 || cell.x >= kBattleGridSize || cell.y >= kBattleGridSize)
        return battle_->fighterAt(cell);
    const CellTable& table = cellTable();
    // A stamp of 0 means this index never filled. Otherwise the index refills only when another
    // fill has moved the stamp, so answers reflect the fighters as they stood at the last fill.
    if (stamp_ == 0 || stamp_ != table.current) fill();
    const std::size_t i = std::size_t(cell.y) * std::size_t(kBattleGridSize) + std::size_t(cell.x);
    return table.stamps[i] == stamp_ ? table.fighters[i] : nullptr;
}

bool Battle::isCellFree(IntVector2 cell, bool noFighter) const {
    if (!field.isFreeOfObstacles(cell)) return false;
    // With noFighter false, only obstacles count and fighters are ignored.
    return !(noFighter && fighterAt(cell));
}

bool Battle::isExploredCell(IntVector2 cell) const {
    if (!level) return true;
    // Each world block spans 6 cells, and the 9-block window starts 4 blocks before the origin.
    // With origin (10, 20), cell (13, 0) lies in world block (8, 16).
    const IntVector2 world{worldOrigin.x - 4 + cell.x / 6, worldOrigin.y - 4 + cell.y / 6};
    // Blocks outside the level count as unexplored; when there is no level at all, every cell
    // counts as explored.
    if (!level->contains(world)) return false;
    const std::size_t i = level->indexOf(world);
    return i < level->data.explored.size() && level->data.explored[i] != 0;
}

// The first try is the wanted cell itself, and later tries draw random cells across the field
// rectangle. The closest placeable cell by squared distance is kept, and an exact hit ends the
// search. If nothing fits, `cell` is left unchanged and the result is false. A wide fighter also
// needs the cell to its right.
bool Battle::nearestFreeCell(IntVector2& cell, bool manyTries, bool wide) const {
    auto placeable = [this](IntVector2 c) {
        const std::int32_t block = field.blockAt(c);
        return isCellFree(c, true) && block != gridid::kClosingRockBlock && block != gridid::kNoPlacementBlock &&
               isExploredCell(c);
    };
    const std::int32_t tries = manyTries ? 3200 : 1600;
    const IntVector2 wanted = cell;
    // Starts above any distance the grid can produce, so the first placeable cell always wins.
    std::int64_t best = std::numeric_limits<std::int32_t>::max();
    bool found = false;
    for (std::int32_t t = 0; t < tries; ++t) {
        IntVector2 c = wanted;
        if (t > 0) {
            Random& random = sharedRandom();
            c.x = random.drawInt24() % field.rect.w;
            c.y = random.drawInt24() % field.rect.h;
        }
        if (!placeable(c) || (wide && !placeable({c.x + 1, c.y}))) continue;
        const std::int64_t dx = c.x - wanted.x, dy = c.y - wanted.y;
        const std::int64_t d2 = dx * dx + dy * dy;
        if (d2 < best) {
            best = d2;
            cell = c;
            found = true;
            if (d2 == 0) return true;
        }
    }
    return found;
}

void Battle::setCellBlock(IntVector2 cell, std::int32_t blockId) {
    field.setBlock(cell, blockId);
    // (The map's block layers are redrawn by the battle map drawing when it exists.)
}

void Battle::summonCreatureByLevel(IntVector2 cell, std::int32_t side, std::int32_t level) {
    // A type with no template counts as level 0.
    const std::int32_t type = chooseCreatureByLevel(level, [](std::int32_t t) {
        const Character* tmpl = getNpcDatabase().creatureTemplate(std::uint32_t(t));
        return tmpl ? tmpl->level : 0;
    });
    // Any side other than the enemy side summons for the allies.
    if (summonService()) summonService()(side == kSideEnemy ? kSideEnemy : kSideAlly, {{type, cell}});
}

std::vector<std::int32_t> Battle::hostileFighterIds(const Fighter& fighter) const {
    std::vector<std::int32_t> ids;
    // Fighters in the battle, in map order; `present` is not checked here.
    for (const auto& [id, f] : fighters)
        if (f && f->inBattle() && fighter.isHostileTo(*f)) ids.push_back(id);
    return ids;
}

// ---- A fighter on the grid ----

bool Fighter::isCurrentlyUnreachable() const {
    // True only when every ring cell holds an obstacle or a fighter; when no battle is running,
    // the answer is false.
    const Battle* battle = currentBattle;
    if (!battle) return false;
    for (RingWalker r(rect()); !r.done(); r.next())
        if (battle->isCellFree(r.cell(), true)) return false;
    return true;
}

// Powers, width and id are read once, when the function is made, while the battle, its field and
// its effects are read on every call. For example, a non-swimmer entering water under fire costs 3
// * 4 = 12, and ice with poison and fire costs 2 * 4 * 4 = 32.
PathFinder::CostFunction Fighter::makeStepCostFunction(IntVector2 goal, bool fightersDontBlock,
                                                       const FighterCellIndex* occupants) const {
    const Character* c = character;
    const bool swimmer = c && c->hasSpecialPower(gridid::kPowerSwimming);
    const bool immaterial = c && c->hasSpecialPower(gridid::kPowerImmaterial);
    const bool spider = c && c->hasSpecialPower(gridid::kPowerSpider);
    const bool wide = width >= 2;
    const std::int32_t selfId = id;
    const bool swimmersAshore = currentLevelId == gridid::kSwimmersAshoreLevel;
    auto cost = [=](const IntVector2& p) -> float {
        const Battle* battle = currentBattle;
        if (p.x < 0 || p.y < 0 || p.x > 53 || p.y > 53 || !battle) return PathFinder::kImpassable;
        // The goal costs 1 before any other check, so a path may end on a blocked or occupied goal
        // cell.
        if (p == goal) return 1.0f;
        const BattleField& field = battle->field;
        const std::int32_t block = field.blockAt(p);
        // Swimmers are held to water unless the level is the one that lets them ashore.
        if (swimmer && block != gridid::kWaterBlock && !swimmersAshore) return PathFinder::kImpassable;
        if (!immaterial && !battle->isCellFree(p, false)) return PathFinder::kImpassable;
        if (!fightersDontBlock) {
            // The cached index is used when one is given, which saves a walk over the fighters for
            // each cell.
            const Fighter* other = occupants ? occupants->at(p) : battle->fighterAt(p);
            if (other && other->id != selfId) return PathFinder::kImpassable;
        }
        float step = 1.0f;
        if (block == gridid::kWaterBlock && !swimmer) step = 3.0f;
        if (block == gridid::kIceBlock) step *= 2.0f;
        for (const auto& e : field.effects.list) {
            if (e->cell != p) continue;
            if ((e->kind == gridid::kWebKind && !spider && !immaterial) || e->kind == gridid::kPoisonCloudKind ||
                e->kind == gridid::kFireKind)
                step *= 4.0f;
        }
        return step;
    };
    if (!wide) return cost;
    // A two-wide fighter also stands on the cell to its right, so a step costs the dearer of the
    // two cells.
    return [cost](const IntVector2& p) { return std::max(cost(p), cost({p.x + 1, p.y})); };
}

}  // namespace drav
