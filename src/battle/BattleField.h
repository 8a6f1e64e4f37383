#pragma once
// The map a battle is fought on: a 54 x 54 grid of block ids (the same blocks as
// the world map; one world block becomes 6 x 6 battle cells), the items and
// corpses lying on it, what blocks sight and missiles, the field effects (fire,
// webs, walls, cages, clouds, flares) with the blood layers and the light sources,
// and a cache of which cells reach which.
//
// Two index orders live here, on purpose kept behind accessors: the block ids and
// sight classes are stored column by column (x * 54 + y), the line-of-fire grid
// row by row (y * width + x). Callers go through blockAt/sightClassAt/blocksMissiles.
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/Geometry.h"
#include "render/Sprite.h"
#include "rpg/GroundItem.h"

namespace drav {

class BlockDefinitions;
struct BlockDefinition;
class CustomSpriteRenderer;
class Fighter;
class LineOfSight;
class PathFinder;
class Texture;
class TiledTexture;

// Something lying on a battle cell that is not a block.
struct FieldEffect {
    // Turns left of an effect that never runs out.
    static constexpr std::int32_t kLasting = std::numeric_limits<std::int32_t>::max();

    using ColourFunction = std::function<void(Color32& colour, const FieldEffect& effect)>;
    using TurnStartFunction = std::function<void(Fighter& fighter, FieldEffect& effect)>;

    // Takes the next id of the process-wide effect counter.
    FieldEffect();

    std::int32_t id = 0;
    std::uint8_t alpha = 255;       // drawn with this opacity, only while above 0
    std::uint8_t drawOrder = 128;   // 20 for the bodies a death leaves
    std::shared_ptr<Texture> texture;  // drawn whole over the cell (bodies), or none
    std::int32_t emitterId = 0;     // particle emitter showing the effect, 0 none
    std::int32_t drawingKind = 0;   // 1: drawn with the sprite
    SpriteDef sprite;
    std::uint32_t spriteId = 0;     // numbered sprite the map drawing resolves, 0 none
    std::uint8_t sortGlobal = 128;
    std::uint8_t sortWithinRow = 128;
    IntVector2 pixelOffset{0, 0};
    ColourFunction colourFunction;  // tints the sprite each frame, or none
    std::uint32_t kind = 0;
    IntVector2 cell{-1, -1};
    std::int32_t turnsLeft = kLasting;  // scheduler turns
    std::int32_t growth = 0;        // flares: light radius still held back while building up
    std::int32_t strength = 0;      // webs
    TurnStartFunction onTurnStart;  // a fighter starts its turn on the cell, or none
};

struct LightSource {
    std::int32_t radius = 0;
    IntVector2 cell;
};

struct Corpse {
    IntVector2 cell;
    std::int32_t image = 17;
};

// The field's effects and what belongs with them.
struct FieldEffectSet {
    FieldEffectSet();
    ~FieldEffectSet();

    std::vector<std::unique_ptr<FieldEffect>> list;  // creation order
    std::unordered_map<std::uint64_t, bool> reachability;  // isReachable without fighters
    std::unique_ptr<TiledTexture> floorBlood;  // 1728 x 1728 pixels in 64 x 64 tiles
    std::unique_ptr<TiledTexture> wallBlood;
    std::vector<LightSource> lightSources;  // from blocks with a light radius
    std::vector<std::unique_ptr<CustomSpriteRenderer>> renderers;  // drawn with the map's sprites
};

class BattleField {
public:
    static constexpr std::int32_t kSize = 54;
    static constexpr std::int32_t kCellPixels = 32;
    static constexpr std::uint32_t kReachabilitySearchLimit = 2048;

    // Registers a countdown with the turn order: (initiative, callback returning
    // whether to stay). The battle installs its scheduler's timed callbacks here.
    using TimedCallbackSink = std::function<void(std::int32_t initiative, std::function<bool()> callback)>;

    // A field of the given size, which must be 54 x 54: anything else throws
    // std::invalid_argument. Every cell holds block 0.
    explicit BattleField(std::int32_t width = kSize, std::int32_t height = kSize);
    ~BattleField();
    BattleField(const BattleField&) = delete;
    BattleField& operator=(const BattleField&) = delete;

    // The block table the field reads (the game's when none is set; not owned).
    void setBlockTable(const BlockDefinitions* table) { blockTable_ = table; }
    const BlockDefinition& blockDefinition(std::int32_t blockId) const;

    bool contains(IntVector2 cell) const { return rect.contains(cell); }
    // Block id of a cell; -1 outside the field.
    std::int32_t blockAt(IntVector2 cell) const;
    // Stores a block id. Throws std::out_of_range for a cell outside the field.
    // Passability is not recomputed: callers changing blocks call updatePassability.
    void setBlock(IntVector2 cell, std::int32_t blockId);
    // 0 blocks sight, 1 open, 2 enclosed; 0 outside the field.
    std::int32_t sightClassAt(IntVector2 cell) const;
    // Whether a missile cannot pass the cell (the grid is rebuilt first when dirty);
    // true outside the field.
    bool blocksMissiles(IntVector2 cell);

    // Sight classes, caches and light sources after walls or blocks changed.
    void updatePassability();
    void rebuildLineOfFireGrid();
    // True when a missile flies from one cell centre to the other; otherwise false
    // with the point (in cells) where it was stopped.
    bool traceLineOfFire(IntVector2 from, IntVector2 to, vec2* blockedAt);
    bool hasLineOfSight(IntVector2 from, IntVector2 to) const;
    // Whether a path leads from one cell to the other; with fightersBlock the
    // fighters of the battle owning this field stand in the way (not cached).
    bool isReachable(IntVector2 from, IntVector2 to, bool fightersBlock);
    // The same without fighters and without the cache: a fresh search, for scripts
    // that ask right after the field changed.
    bool isReachableUncached(IntVector2 from, IntVector2 to);
    // The cell is inside, its block neither blocks movement nor is the closing rock,
    // and no wall, body or cage lies on it (fighters are not looked at).
    bool isFreeOfObstacles(IntVector2 cell) const;

    // A dead fighter's corpse: its cell and image (17 unless its character's
    // corpse-image property says otherwise).
    void addCorpse(const Fighter& fighter);

    // Field effects.
    // Stores the effect on the cell; a finite one gets a countdown (initiative 15)
    // through the timed-callback sink; during a fighter's turn the battle's vision
    // is updated. Throws std::out_of_range for a cell outside the field.
    FieldEffect& addFieldEffect(std::unique_ptr<FieldEffect> effect, IntVector2 cell);
    FieldEffect* fieldEffectAt(IntVector2 cell) const;
    FieldEffect* fieldEffectOfKind(IntVector2 cell, std::uint32_t kind) const;
    FieldEffect* fieldEffectById(std::int32_t id) const;
    bool removeFieldEffect(std::int32_t id);
    // One scheduler turn of the effect's countdown; false when it is gone (or
    // lasting) and its callback should be dropped.
    bool countDownFieldEffect(std::int32_t id);

    Rect rect;
    bool lineOfFireDirty = true;
    std::vector<GroundItem> items;
    std::vector<Corpse> corpses;
    FieldEffectSet effects;
    TimedCallbackSink timedCallbacks;

private:
    std::size_t columnIndex(IntVector2 c) const { return std::size_t(c.x) * std::size_t(rect.h) + std::size_t(c.y); }
    std::size_t rowIndex(IntVector2 c) const { return std::size_t(c.y) * std::size_t(rect.w) + std::size_t(c.x); }
    void requireInside(IntVector2 cell, const char* what) const;
    bool searchPath(IntVector2 from, IntVector2 to, bool fightersBlock);
    void countOpaqueCells();
    // Cells that block sight in the box from (x0, y0) to (x1, y1), both corners included.
    std::int32_t opaqueCellsIn(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) const;

    const BlockDefinitions* blockTable_ = nullptr;
    std::vector<std::uint8_t> lineOfFire_;  // row by row
    std::vector<std::int32_t> sightClass_;  // column by column
    // Running counts of the cells that block sight: entry (x + 1, y + 1), row by row
    // over a grid one wider and higher, counts those with both coordinates at most
    // (x, y).
    std::vector<std::int32_t> opaqueSums_;
    std::vector<std::int32_t> blocks_;      // column by column
    std::unique_ptr<LineOfSight> lineOfSight_;
    // Changes with every updatePassability (0 before the first); read through
    // passabilityStamp, which every sight question of battle vision asks.
    std::uint64_t passabilityStamp_ = 0;
    friend std::uint64_t passabilityStamp(const BattleField& field);
    std::unique_ptr<PathFinder> pathFinder_;
};

}  // namespace drav
