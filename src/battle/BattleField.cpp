/*
 * Holds the state of one battle map and answers its spatial questions. Block ids and sight classes
 * are stored column by column, and a row-by-row line-of-fire grid is rebuilt lazily once marked
 * dirty. A summed table of sight-blocking cells lets hasLineOfSight skip the walk across open
 * boxes, and a cache keeps obstacle-only path answers. updatePassability is the one step that
 * recomputes sight classes, the opaque table, light sources and the stamp, empties the
 * reachability cache and marks line of fire dirty, so block or wall changes must be followed by
 * it. Field effects live in a list in creation order; finite ones count down through scheduler
 * callbacks, and the last tick removes the effect and calls updatePassability.
 */
#include "battle/BattleField.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleVision.h"
#include "core/Directions.h"
#include "core/LineOfSight.h"
#include "core/PathFinder.h"
#include "render/SpriteLayer.h"
#include "render/TiledTexture.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "spells/HitEffects.h"
#include "world/BlockDefinitions.h"

namespace drav {

namespace {

// Shared by every field so effect ids stay distinct across fields; fetch_add hands concurrent
// constructions different ids.
std::atomic<std::int32_t> nextFieldEffectId{1};

constexpr std::int32_t kBloodLayerPixels = BattleField::kSize * BattleField::kCellPixels;  // 1728
constexpr std::int32_t kCountdownInitiative = 15;

std::string cellText(IntVector2 c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; }

// Packs the four coordinates as 16-bit fields, from.x lowest and to.y highest: (3, 5) to (10, 2)
// gives 3 | 5 << 16 | 10 << 32 | 2 << 48. Callers check both cells are inside first, so no
// coordinate is negative or above 53.
std::uint64_t reachabilityKey(IntVector2 from, IntVector2 to) {
    return std::uint64_t(std::uint16_t(from.x)) | std::uint64_t(std::uint16_t(from.y)) << 16 |
           std::uint64_t(std::uint16_t(to.x)) << 32 | std::uint64_t(std::uint16_t(to.y)) << 48;
}

// Effect kinds that make a cell unusable for movement and placement, as isFreeOfObstacles checks
// them.
bool blocksPlacement(std::uint32_t kind) {
    return kind == gridid::kWallKind || kind == gridid::kPetrifiedBodyKind || kind == gridid::kImprisonKind ||
           kind == gridid::kFrozenBodyKind;
}

}  // namespace

FieldEffect::FieldEffect() : id(nextFieldEffectId.fetch_add(1)) {}

FieldEffectSet::FieldEffectSet()
    : floorBlood(std::make_unique<TiledTexture>(IntVector2{kBloodLayerPixels, kBloodLayerPixels}, IntVector2{64, 64})),
      wallBlood(std::make_unique<TiledTexture>(IntVector2{kBloodLayerPixels, kBloodLayerPixels}, IntVector2{64, 64})) {}

FieldEffectSet::~FieldEffectSet() = default;

namespace {

// Stamps are handed out in one sequence over all fields, so that a field made where
// another was (the same address) never shows that one's stamp.
std::uint64_t lastPassabilityStamp = 0;

}  // namespace

BattleField::BattleField(std::int32_t width, std::int32_t height) {
    if (width != kSize || height != kSize)
        throw std::invalid_argument("A battle field is 54 x 54 cells, not " + std::to_string(width) + " x " +
                                    std::to_string(height));
    rect = Rect(0, 0, width, height);
    const std::size_t cells = std::size_t(width) * std::size_t(height);
    lineOfFire_.assign(cells, 0);
    sightClass_.assign(cells, 0);
    blocks_.assign(cells, 0);
    // A cell counts as opaque to the sight test unless its class is 1, so enclosed cells (class 2)
    // hide like walls.
    lineOfSight_ = std::make_unique<LineOfSight>(rect, [this](const IntVector2& c) { return sightClassAt(c) != 1; });
    // Every class is still 0 here, so until the first updatePassability nearly every box has
    // blockers and hasLineOfSight walks the line.
    countOpaqueCells();
    // Uniform cost until a search installs its own cost function; searchPath puts this one back
    // afterwards.
    pathFinder_ = std::make_unique<PathFinder>([](const IntVector2&) { return 1.0f; });
}

BattleField::~BattleField() = default;

std::uint64_t passabilityStamp(const BattleField& field) { return field.passabilityStamp_; }

const BlockDefinition& BattleField::blockDefinition(std::int32_t blockId) const {
    return (blockTable_ ? *blockTable_ : getBlockDefinitions()).at(blockId);
}

void BattleField::requireInside(IntVector2 cell, const char* what) const {
    if (!contains(cell))
        throw std::out_of_range(std::string(what) + ": cell " + cellText(cell) + " is outside the 54 x 54 battle field");
}

std::int32_t BattleField::blockAt(IntVector2 cell) const { return contains(cell) ? blocks_[columnIndex(cell)] : -1; }

void BattleField::setBlock(IntVector2 cell, std::int32_t blockId) {
    requireInside(cell, "Setting a battle block");
    blocks_[columnIndex(cell)] = blockId;
}

std::int32_t BattleField::sightClassAt(IntVector2 cell) const {
    return contains(cell) ? sightClass_[columnIndex(cell)] : 0;
}

// Rebuilt on demand, so many wall changes between shots cost one rebuild.
bool BattleField::blocksMissiles(IntVector2 cell) {
    if (!contains(cell)) return true;
    if (lineOfFireDirty) rebuildLineOfFireGrid();
    return lineOfFire_[rowIndex(cell)] != 0;
}

void BattleField::updatePassability() {
    for (IntVector2 c : rect) {
        const bool wall = fieldEffectOfKind(c, gridid::kWallKind) != nullptr;
        // Class 0 for blocks that cannot be seen over or cells holding a wall effect, 1 otherwise;
        // the pass below may then turn cells into 2.
        sightClass_[columnIndex(c)] = (!blockDefinition(blockAt(c)).canSeeOver || wall) ? 0 : 1;
    }
    // In place, row by row: a cell enclosed on all sides is hidden whatever it is.
    for (IntVector2 c : rect) {
        bool openNeighbour = false;
        for (std::int32_t dy = -1; dy <= 1 && !openNeighbour; ++dy)
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dy == 0) continue;
                const IntVector2 n{c.x + dx, c.y + dy};
                if (contains(n) && sightClass_[columnIndex(n)] == 1) {
                    openNeighbour = true;
                    break;
                }
            }
        // Because the pass writes into the same array, a cell already turned to 2 no longer counts
        // as an open neighbour for the cells after it.
        if (!openNeighbour) sightClass_[columnIndex(c)] = 2;
    }
    // The sight test's maps are cleared so none built from the old classes survive.
    lineOfSight_->clearMaps();
    countOpaqueCells();
    // A new value from the shared counter, never reused, so vision code comparing stamps notices
    // every change.
    passabilityStamp_ = ++lastPassabilityStamp;
    lineOfFireDirty = true;
    effects.reachability.clear();
    // Asks the map to shrink its bucket array back to a small size after a long battle may have
    // grown it.
    effects.reachability.rehash(8);
    effects.lightSources.clear();
    for (IntVector2 c : rect) {
        const float radius = blockDefinition(blockAt(c)).lightRadius;
        // The radius is kept as ceil(radius * 4): a block radius of 1.3 gives 6.
        if (radius > 0.0f) effects.lightSources.push_back({std::int32_t(std::ceil(radius * 4.0f)), c});
    }
}

// 1 marks a cell missiles cannot pass: its block has canShootOver 0, or a wall effect lies on it;
// effects whose cell is outside the field are skipped.
void BattleField::rebuildLineOfFireGrid() {
    for (IntVector2 c : rect) lineOfFire_[rowIndex(c)] = blockDefinition(blockAt(c)).canShootOver == 0 ? 1 : 0;
    for (const auto& e : effects.list)
        if (e->kind == gridid::kWallKind && contains(e->cell)) lineOfFire_[rowIndex(e->cell)] = 1;
    lineOfFireDirty = false;
}

bool BattleField::traceLineOfFire(IntVector2 from, IntVector2 to, vec2* blockedAt) {
    if (lineOfFireDirty) rebuildLineOfFireGrid();
    // Cells outside the field stop the missile as blocking cells do.
    return walkLineBetweenCells(from, to, blockedAt, [this](std::int32_t x, std::int32_t y) {
        const IntVector2 c{x, y};
        return contains(c) && lineOfFire_[rowIndex(c)] == 0;
    });
}

// Builds a summed-area table: each entry is the entry above it plus the running count of its row,
// and the extra zero row and column let opaqueCellsIn subtract without edge cases.
void BattleField::countOpaqueCells() {
    const std::size_t stride = std::size_t(rect.w) + 1;
    opaqueSums_.assign(stride * (std::size_t(rect.h) + 1), 0);
    for (std::int32_t y = 0; y < rect.h; ++y) {
        std::int32_t row = 0;
        for (std::int32_t x = 0; x < rect.w; ++x) {
            row += sightClass_[columnIndex({x, y})] != 1 ? 1 : 0;
            const std::size_t at = std::size_t(y + 1) * stride + std::size_t(x + 1);
            opaqueSums_[at] = opaqueSums_[at - stride] + row;
        }
    }
}

std::int32_t BattleField::opaqueCellsIn(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const {
    const std::size_t stride = std::size_t(rect.w) + 1;
    auto sum = [&](std::int32_t x, std::int32_t y) { return opaqueSums_[std::size_t(y) * stride + std::size_t(x)]; };
    // Inclusion-exclusion: for the box (2, 2) to (4, 3) it takes the total up to (4, 3), removes
    // the strips left of x 2 and above y 2, and adds back their overlap removed twice. The corners
    // must lie inside the field, or the lookups leave the table.
    return sum(x1 + 1, y1 + 1) - sum(x0, y1 + 1) - sum(x1 + 1, y0) + sum(x0, y0);
}

bool BattleField::hasLineOfSight(IntVector2 from, IntVector2 to) const {
    if (!contains(from) || !contains(to)) return false;
    // Every cell the sight test walks lies in the box the two cells span, and the
    // target's own cell never hides it: with nothing else in the box that blocks
    // sight, the answer is yes without walking. Battles are fought mostly in the open,
    // and every fighter asks about every enemy at each step.
    const std::int32_t blockers = opaqueCellsIn(std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x),
                                                 std::max(from.y, to.y)) -
                                  (sightClass_[columnIndex(to)] != 1 ? 1 : 0);
    // The start cell does count, so a fighter standing on an opaque cell always takes the walk.
    if (blockers == 0) return true;
    return lineOfSight_->isVisible(from, to, false);
}

bool BattleField::isFreeOfObstacles(IntVector2 cell) const {
    if (!contains(cell)) return false;
    const std::int32_t block = blockAt(cell);
    // The closing rock is refused by id before its definition is read.
    if (block == gridid::kClosingRockBlock || blockDefinition(block).blocks) return false;
    for (const auto& e : effects.list)
        if (e->cell == cell && blocksPlacement(e->kind)) return false;
    return true;
}

bool BattleField::searchPath(IntVector2 from, IntVector2 to, bool fightersBlock) {
    // A field no battle owns searches as if no fighter stood anywhere, since the index is then
    // never made.
    const Battle* battle = fightersBlock ? battleOwning(*this) : nullptr;
    // The fighters stand still during the search: their cells are looked up in one
    // index, made on the first question.
    std::optional<FighterCellIndex> occupants;
    if (battle) occupants.emplace(*battle);
    // Skipped for neighbouring cells: a single step needs no free cell around either end.
    if (fightersBlock && std::max(std::abs(from.x - to.x), std::abs(from.y - to.y)) > 1) {
        // A way in or out must pass a cell next to the goal and one next to the start.
        // In a crowded melee a fighter is often ringed by others, and the search
        // would otherwise spend its whole limit finding that out.
        auto ringed = [&](IntVector2 centre) {
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const IntVector2 c{centre.x + dx, centre.y + dy};
                    // A cell outside the field is never free, so a start at an edge needs fewer
                    // taken neighbours to count as ringed.
                    if ((dx != 0 || dy != 0) && isFreeOfObstacles(c) && !(occupants && occupants->at(c))) return false;
                }
            return true;
        };
        if (ringed(to) || ringed(from)) return false;
    }
    pathFinder_->setCostFunction([this, to, fightersBlock, &occupants](const IntVector2& c) {
        if (fightersBlock) {
            // The goal is enterable even when a fighter or obstacle stands on it, so a path up to
            // an occupied cell still counts.
            if (c == to) return 1.0f;
            const bool free = isFreeOfObstacles(c) && !(occupants && occupants->at(c));
            return free ? 1.0f : PathFinder::kImpassable;
        }
        return isFreeOfObstacles(c) ? 1.0f : PathFinder::kImpassable;
    });
    PathFinder::Path path;
    pathFinder_->findPath(from, to, path, kReachabilitySearchLimit);
    // The index dies with this call; the finder keeps nothing that points at it.
    pathFinder_->setCostFunction([](const IntVector2&) { return 1.0f; });
    // Success only when the returned path's first cell is the goal; an empty path, or one whose
    // first cell is another, counts as unreachable.
    return !path.cells.empty() && path.cells.front() == to;
}

bool BattleField::isReachable(IntVector2 from, IntVector2 to, bool fightersBlock) {
    if (!contains(from) || !contains(to)) return false;
    // Answers that depend on where fighters stand are never cached, since fighters move between
    // questions.
    if (fightersBlock) return searchPath(from, to, true);
    const std::uint64_t key = reachabilityKey(from, to);
    // Answers stay until updatePassability empties the cache; a change made without it is not seen
    // here, which isReachableUncached gets round.
    if (auto it = effects.reachability.find(key); it != effects.reachability.end()) return it->second;
    const bool reached = searchPath(from, to, false);
    effects.reachability.emplace(key, reached);
    return reached;
}

bool BattleField::isReachableUncached(IntVector2 from, IntVector2 to) {
    return contains(from) && contains(to) && searchPath(from, to, false);
}

void BattleField::addCorpse(const Fighter& fighter) {
    Corpse corpse{fighter.cell(), 17};
    if (fighter.character) {
        // The property comes as a double; it is cast only when finite and within int32 range, and
        // a value whose integer part is 0 keeps image 17.
        const double image = fighter.character->propertyValue(gridid::kCorpseImageProperty);
        if (std::isfinite(image) && std::abs(image) < 2147483647.0 && std::int32_t(image) != 0)
            corpse.image = std::int32_t(image);
    }
    corpses.push_back(corpse);
}

FieldEffect& BattleField::addFieldEffect(std::unique_ptr<FieldEffect> effect, IntVector2 cell) {
    if (!effect) throw std::invalid_argument("Adding a field effect: no effect given");
    requireInside(cell, "Adding a field effect");
    effect->cell = cell;
    // Taken before the move: moving the unique_ptr into the list leaves the object where it is, so
    // the reference stays valid while the effect is listed.
    FieldEffect& stored = *effect;
    effects.list.push_back(std::move(effect));
    // Lasting effects get no countdown, and nothing is registered when no sink is installed.
    if (stored.turnsLeft < FieldEffect::kLasting && timedCallbacks) {
        const std::int32_t id = stored.id;
        // The callback holds the id, not the pointer, so once the effect is removed the lookup
        // fails and the callback asks to be dropped.
        timedCallbacks(kCountdownInitiative, [this, id] { return countDownFieldEffect(id); });
    }
    // Vision is refreshed only while a fighter is active.
    if (Battle* battle = battleOwning(*this); battle && battle->activeFighter) battle->updateVision();
    return stored;
}

FieldEffect* BattleField::fieldEffectAt(IntVector2 cell) const {
    for (const auto& e : effects.list)
        if (e->cell == cell) return e.get();
    return nullptr;
}

FieldEffect* BattleField::fieldEffectOfKind(IntVector2 cell, std::uint32_t kind) const {
    for (const auto& e : effects.list)
        if (e->cell == cell && e->kind == kind) return e.get();
    return nullptr;
}

FieldEffect* BattleField::fieldEffectById(std::int32_t id) const {
    for (const auto& e : effects.list)
        if (e->id == id) return e.get();
    return nullptr;
}

bool BattleField::removeFieldEffect(std::int32_t id) {
    for (auto it = effects.list.begin(); it != effects.list.end(); ++it)
        if ((*it)->id == id) {
            effects.list.erase(it);
            return true;
        }
    return false;
}

bool BattleField::countDownFieldEffect(std::int32_t id) {
    FieldEffect* effect = fieldEffectById(id);
    if (!effect || effect->turnsLeft == FieldEffect::kLasting) return false;
    effect->turnsLeft -= 1;
    // With turnsLeft 3 the calls return true, true, and the third removes the effect: it goes once
    // the count drops below 1.
    if (effect->turnsLeft >= 1) return true;
    // A frozen body is made invisible and the shared vision rebuilt, then its crumble effect
    // starts from its texture.
    if (effect->kind == gridid::kFrozenBodyKind) {
        effect->alpha = 0;
        if (Battle* battle = battleOwning(*this); battle && battle->sharedVision) {
            battle->sharedVision->clear();
            battle->sharedVision->update(*battle);
        }
        // The statue crumbles into grains of its own picture.
        if (effect->texture) fx::makeSpriteCrumbleEffect(*effect->texture, effect->cell);
    }
    // Removal can change sight (walls) or which cells are free (walls, bodies, cages), so
    // passability is recomputed for every expiring effect.
    removeFieldEffect(id);
    updatePassability();
    return false;
}

}  // namespace drav
