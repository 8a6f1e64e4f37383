#pragma once
// Filling the 54 x 54 battle grid with the terrain around an encounter: the 9 x 9
// world blocks around the battle's world origin each become a 6 x 6 square of
// battle cells by their block's battle data; an overland block builds the whole
// grid with its generator; a level script may name a hand-made arena file instead;
// arena fights use a fixed walled square. Everything that should come out the same
// when the same battle starts again draws from generators seeded by the place.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Geometry.h"

namespace drav {

class Battle;
class BattleField;
class Level;
struct BlockDefinition;
struct BattleArenaNoiseData;

// One "AddRandomly" entry: n of `block` (n from min to max) put on cells holding `on`.
struct AddRandomlyEntry {
    std::int32_t block = 0;
    std::int32_t on = 0;
    std::int32_t minCount = 0;
    std::int32_t maxCount = 0;
};

// A block's whole-grid generator, made from its "Wilderness"."BattleField" object.
class BattleFieldGenerator {
public:
    virtual ~BattleFieldGenerator() = default;
    // Fills the battle's field rectangle for the battle's world origin.
    virtual void generate(Battle& battle) const = 0;
    // The generator the object's "Type" names ("DiscreteRandom", "Swamp",
    // "BlockMatrix", "NoiseLevels"); null for any other type. A key the type needs
    // that is missing or of the wrong form throws std::runtime_error saying which.
    static std::unique_ptr<BattleFieldGenerator> create(const nlohmann::json& object);
};

class DiscreteRandomBattleFieldGenerator : public BattleFieldGenerator {
public:
    std::vector<std::pair<std::int32_t, double>> distribution;  // keys in text order
    void generate(Battle& battle) const override;
};

class SwampBattleFieldGenerator : public BattleFieldGenerator {
public:
    void generate(Battle& battle) const override;
};

class BlockMatrixBattleFieldGenerator : public BattleFieldGenerator {
public:
    std::vector<std::int32_t> blocks;  // 81, row by row
    std::vector<AddRandomlyEntry> addRandomly;
    void generate(Battle& battle) const override;
};

class NoiseLevelsBattleFieldGenerator : public BattleFieldGenerator {
public:
    std::vector<std::pair<float, std::int32_t>> levels;  // (threshold, block)
    float noiseScale = 0.1f;
    std::vector<AddRandomlyEntry> addRandomly;
    void generate(Battle& battle) const override;
};

// Seeds of the generators for a world origin (unsigned 32-bit arithmetic).
std::uint32_t discreteFieldSeed(IntVector2 origin);  // DiscreteRandom and Swamp
std::uint32_t matrixFieldSeed(IntVector2 origin);    // BlockMatrix and NoiseLevels

// What the grid builder reads of the world; buildBattleField takes it from the
// running game.
struct BattleFieldSource {
    const Level* level = nullptr;  // null: every cell outside the level (block 17)
    std::int32_t levelId = 0;
    std::uint32_t partySeed = 0;
    IntVector2 partyCell{0, 0};
    bool largeScale = false;
    const std::vector<std::shared_ptr<const BattleArenaNoiseData>>* noisePasses = nullptr;
    // Takes the level's ground items near the origin onto the field (and off the level).
    Level* itemLevel = nullptr;
};

// Builds the current battle's grid around the world origin from the running game.
void buildBattleField(IntVector2 origin);
// The same from explicit inputs. Returns true when a custom arena was loaded.
bool buildBattleField(Battle& battle, IntVector2 origin, const BattleFieldSource& source);

// Fills the 6 x 6 area (i, j) of the 9 x 9 window with block `block`; `level` and
// `worldCell` are absent (null) when a generator calls it.
void buildBlockArea(Battle& battle, IntVector2 origin, IntVector2 area, std::int32_t block, std::int32_t levelId,
                    const Level* level, const IntVector2* worldCell);

// One noise pass over the grid: walls and ground are smoothed into each other.
void applyArenaNoise(const BattleArenaNoiseData& pass, BattleField& field, std::uint32_t seed, IntVector2 partyCell);
// The cells within the dither radius of (0, 0), as offsets, in row order.
std::vector<IntVector2> ditherNeighbourhood(float radius);

// A hand-made arena: "Levels/" + name + ".arena" from the data packs. Throws
// std::runtime_error naming the file when it is missing or shorter than its header
// says; sizes above 54 are cut to 54 and negative sizes count as 0.
void loadArenaFile(const std::string& name, BattleField& field);
// The same from the file's bytes (`fileName` names it in errors).
void loadArenaBytes(const std::string& bytes, const std::string& fileName, BattleField& field);

// The arena's walled square of floor with its one gate, on the current battle (or
// on the given field).
void fillDefaultBattleField();
void fillDefaultBattleField(BattleField& field);

// The cell of the arena's gate and the ring of walls around its floor.
inline constexpr IntVector2 kArenaGateCell{27, 36};

}  // namespace drav
