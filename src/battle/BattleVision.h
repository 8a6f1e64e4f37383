#pragma once
// Which battle cells a viewer (or a group of viewers) sees, and how brightly they
// are lit. A cell is shown when it is lit and some viewer has a line of sight to
// it: in daylight every open cell is lit, in the dark only the cells near light
// sources and near the viewers themselves. Each fighter has its own vision; the
// battle has one more for the whole party.
#include <array>
#include <cstdint>
#include <vector>

#include "core/Geometry.h"

namespace drav {

class Battle;
class BattleField;
class Level;

class BattleVision {
public:
    static constexpr std::int32_t kMaxViewers = 32;
    static constexpr std::int32_t kMaxSides = 4;

    struct Viewer {
        IntVector2 cell;
        std::int32_t radius = 0;
    };

    // For the world window whose top-left world block is worldOrigin (the battle's
    // world origin - (4, 4)); with exploredOnly, cells of world blocks the party has
    // not explored on the level are never shown (a null level counts as explored).
    BattleVision(const Level* level, bool exploredOnly, IntVector2 worldOrigin);

    // Recomputes light and viewers over the battle's fighters and field.
    void update(const Battle& battle);
    // Zeroes the light and the sight cache.
    void clear();

    // 0 to 3: the light of a cell that is inside, lit and seen by a viewer; else 0.
    std::int32_t lightAt(const Battle& battle, IntVector2 cell);
    // 0 hidden, 1 known but not seen, 2 to 4 seen with light 1 to 3.
    std::int32_t displayLevel(const Battle& battle, IntVector2 cell);
    // Whether any viewer has a line of sight to the cell.
    bool anyViewerSees(const Battle& battle, IntVector2 cell) const;
    // Lights the cells around a centre: 3 within r - 2.1, 2 within r - 1.1, else 1.
    void addLight(const Battle& battle, IntVector2 centre, std::int32_t radius);
    // The light level stored for a cell (without the sight test); 0 outside.
    std::int32_t storedLight(IntVector2 cell) const;
    bool exploredAt(IntVector2 cell) const;

    // Adds a side all of whose fighters are viewers (at most four sides).
    void addSide(std::int32_t side);

    std::vector<std::uint8_t> cells;       // row by row: light low nibble, sight cache high nibble
    std::vector<std::int32_t> fighterIds;  // fighters whose eyes this vision uses
    std::int32_t viewerCount = 0;
    std::array<Viewer, kMaxViewers> viewers{};
    std::int32_t sideCount = 0;
    std::array<std::int32_t, kMaxSides> sides{};
    std::int32_t width = 54, height = 54;
    Rect rect{0, 0, 54, 54};
    IntVector2 worldOrigin;
    const Level* level = nullptr;
    bool exploredOnly = false;

private:
    std::size_t indexOf(IntVector2 c) const { return std::size_t(c.y) * std::size_t(width) + std::size_t(c.x); }
    void addViewer(IntVector2 cell, std::int32_t radius);

    // One light of an update: a centre and its radius.
    struct LightRecord {
        IntVector2 cell;
        std::int32_t radius = 0;
        bool operator==(const LightRecord&) const = default;
    };
    // What the last update saw and the light it computed from that. An update that
    // sees the same lights and walls reuses the light; one that sees the same eyes and
    // walls keeps the answers of the sight tests made so far.
    struct Memo {
        bool valid = false;
        const Battle* battle = nullptr;
        std::uint64_t fieldStamp = 0;  // the field's passability as of the update
        bool lit = false;
        std::vector<LightRecord> lights;
        std::int32_t viewerCount = 0;
        std::array<Viewer, kMaxViewers> viewers{};
        std::vector<std::uint8_t> light;  // the light nibble of every cell
        std::vector<std::uint8_t> sight;  // the sight nibbles put aside by clear()
        bool cleared = false;             // clear() came since the last update
    };
    Memo memo_;
    std::vector<LightRecord> lights_;  // scratch of update
    // Light was added to the cells outside an update since the last one: the cells no
    // longer hold just what that update made.
    bool lightAddedSince_ = false;
    // The walls the sight answers in the cells were worked out against: answers made
    // before a wall changed are dropped when the next question comes, so that an
    // answer never depends on whether it was asked before or after the change.
    std::uint64_t sightStamp_ = 0;
};

// A number that changes with every BattleField::updatePassability of the field (0
// before its first): its sight classes, and so every line of sight over it, can
// only have changed when this did. Defined with the field.
std::uint64_t passabilityStamp(const BattleField& field);

}  // namespace drav
