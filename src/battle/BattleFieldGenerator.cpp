#include "battle/BattleFieldGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "battle/Battle.h"
#include "battle/BattleField.h"
#include "battle/BattleGridIds.h"
#include "core/BinIO.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PerlinNoise.h"
#include "core/Random.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelInfos.h"
#include "world/World.h"

namespace drav {

namespace {

constexpr std::int32_t kSize = BattleField::kSize;
// An "OpenDoor" or "TableChairSet" block whose stand-in is again such a block is
// rebuilt at most this many times; deeper the stand-in's plain battle block is used.
constexpr int kMaxAreaRebuilds = 4;
// The NoiseLevels generator gives up searching for an "On" block after this many
// redraws over one call.
constexpr std::int64_t kNoiseLevelsRedrawLimit = 8388607;

// Malformed generator objects end here as std::runtime_error naming what was wrong.
[[noreturn]] void badField(const std::string& what) {
    throw std::runtime_error("Invalid \"BattleField\" object: " + what);
}

const nlohmann::json& requireKey(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) badField(std::string("missing \"") + key + "\"");
    return *it;
}

std::int32_t intOf(const nlohmann::json& v, const char* what) {
    if (!v.is_number()) badField(std::string("\"") + what + "\" must be a number");
    const double d = v.get<double>();
    // Checked as a double before the cast, since casting a non-finite or out-of-range double to
    // int32 is undefined; fractions are truncated toward zero, so 2.9 reads as 2.
    if (!std::isfinite(d) || d < -2147483648.0 || d > 2147483647.0) badField(std::string("\"") + what + "\" is out of range");
    return static_cast<std::int32_t>(d);
}

float floatOf(const nlohmann::json& v, const char* what) {
    if (!v.is_number()) badField(std::string("\"") + what + "\" must be a number");
    // No range or finiteness check here, unlike intOf.
    return v.get<float>();
}

std::vector<AddRandomlyEntry> readAddRandomly(const nlohmann::json& object) {
    std::vector<AddRandomlyEntry> out;
    const auto it = object.find("AddRandomly");
    // No "AddRandomly" key gives an empty list; once present, every entry must carry Block, On,
    // NMin and NMax.
    if (it == object.end()) return out;
    if (!it->is_array()) badField("\"AddRandomly\" must be an array");
    for (const auto& e : *it) {
        if (!e.is_object()) badField("an \"AddRandomly\" entry must be an object");
        AddRandomlyEntry a;
        a.block = intOf(requireKey(e, "Block"), "Block");
        a.on = intOf(requireKey(e, "On"), "On");
        a.minCount = intOf(requireKey(e, "NMin"), "NMin");
        a.maxCount = intOf(requireKey(e, "NMax"), "NMax");
        out.push_back(a);
    }
    return out;
}

// Puts the add-randomly blocks on the field. `redraws` counts the redraws of one
// call over all entries; null means no limit is kept (the caller made sure that
// every "On" block is on the field).
void putRandomly(BattleField& field, const std::vector<AddRandomlyEntry>& entries, Random& gen,
                 std::int64_t* redraws) {
    // One past the last column and row; with the field at (0, 0) both are 54.
    const std::int32_t w = field.rect.x + field.rect.w;
    const std::int32_t h = field.rect.y + field.rect.h;
    for (const AddRandomlyEntry& e : entries) {
        std::int64_t n = e.minCount;
        if (e.minCount != e.maxCount) {
            // The count is drawn between NMin and NMax inclusive: NMin 2 and NMax 5 give span 4
            // and 2 + draw % 4, so 2 to 5; NMax below NMin leaves span at most 0 and the count at
            // NMin.
            const std::int64_t span = std::int64_t(e.maxCount) - e.minCount + 1;
            n = span > 0 ? e.minCount + gen.drawInt24() % span : e.minCount;
        }
        // A zero or negative count places nothing and draws nothing further for the entry.
        if (n <= 0) continue;
        if (!redraws) {
            // Without a limit the search would never end when "On" lies nowhere.
            bool present = false;
            for (const IntVector2 c : field.rect) present = present || field.blockAt(c) == e.on;
            if (!present) continue;
        }
        for (std::int64_t k = 0; k < n; ++k) {
            IntVector2 c;
            for (;;) {
                // y is drawn before x; swapping them changes every placement for the same seed.
                c.y = h == 1 ? 0 : gen.drawInt24() % h;
                c.x = w == 1 ? 0 : gen.drawInt24() % w;
                if (field.blockAt(c) == e.on) break;
                // The count is shared over all entries of the call, so once it reaches the limit
                // every later search stops after its first draw.
                if (redraws && ++*redraws >= kNoiseLevelsRedrawLimit) break;
            }
            if (field.contains(c)) field.setBlock(c, e.block);
        }
    }
}

std::int32_t weightedBlock(const std::vector<std::pair<std::int32_t, double>>& entries, Random& gen) {
    if (entries.empty()) return 0;
    // A single entry returns without drawing, so it uses none of the generator's stream.
    if (entries.size() == 1) return entries.front().first;
    std::vector<double> weights;
    weights.reserve(entries.size());
    for (const auto& e : entries) weights.push_back(e.second);
    const std::int32_t i = gen.weightedIndex(weights);
    // The index is clamped so an out-of-range result from weightedIndex still picks a listed
    // block.
    return entries[std::size_t(std::clamp<std::int32_t>(i, 0, std::int32_t(entries.size()) - 1))].first;
}

const BlockDefinition& blockDef(const BattleField& field, std::int32_t id) { return field.blockDefinition(id); }

void buildArea(Battle& battle, IntVector2 origin, IntVector2 area, std::int32_t block, std::int32_t levelId,
               const Level* level, const IntVector2* worldCell, int depth);

// Every cell of the area gets the block.
void fillArea(BattleField& field, IntVector2 area, std::int32_t block) {
    for (std::int32_t v = 0; v < 6; ++v)
        for (std::int32_t u = 0; u < 6; ++u) field.setBlock({6 * area.x + u, 6 * area.y + v}, block);
}

void buildArea(Battle& battle, IntVector2 origin, IntVector2 area, std::int32_t block, std::int32_t levelId,
               const Level* level, const IntVector2* worldCell, int depth) {
    BattleField& field = battle.field;
    const BlockDefinition& def = blockDef(field, block);
    const BlockBattleData& data = def.battleData;
    // The seed mixes area, world origin and level, so the same area of the same place rebuilds
    // alike: area (2, 3) contributes 0x20003, XORed with the origin packed the same way and with
    // the level id.
    const std::uint32_t seed = ((std::uint32_t(area.x) << 16) | std::uint32_t(area.y)) ^
                               ((std::uint32_t(origin.x) << 16) | std::uint32_t(origin.y)) ^ std::uint32_t(levelId);
    Random r(seed);
    const auto cellOf = [&](std::int32_t u, std::int32_t v) { return IntVector2{6 * area.x + u, 6 * area.y + v}; };
    const bool rebuildAllowed = depth < kMaxAreaRebuilds;

    switch (data.kind) {
        case BlockBattleData::OneSpecialBlock: {
            // slot2 is the ground and slot1 the single special cell, placed at the centre (3, 3)
            // unless slot3 is 0; then std::rand places it, not the area's seeded generator.
            fillArea(field, area, data.slot2);
            IntVector2 special{3, 3};
            if (data.slot3 == 0) {
                special.y = std::rand() % 6;
                special.x = std::rand() % 6;
            }
            field.setBlock(cellOf(special.x, special.y), data.slot1);
            break;
        }
        case BlockBattleData::PutRandomly: {
            // r is left undrawn for the trap pass; both start from the same seed, so the trap
            // draws repeat this pass's first 36 draws.
            Random second(seed);
            for (std::int32_t v = 0; v < 6; ++v)
                for (std::int32_t u = 0; u < 6; ++u)
                    field.setBlock(cellOf(u, v), second.drawUnit() < data.probability ? data.slot1 : data.slot2);
            break;
        }
        case BlockBattleData::Matrix:
            for (std::int32_t v = 0; v < 6; ++v)
                for (std::int32_t u = 0; u < 6; ++u)
                    field.setBlock(cellOf(u, v), data.matrix ? (*data.matrix)[std::size_t(v * 6 + u)] : 0);
            break;
        case BlockBattleData::NoiseLevels: {
            // The noise is seeded by the level id alone and sampled at world-scale cell positions
            // (6 cells per world block plus the origin's offset), so adjacent areas sample
            // adjacent positions of one noise.
            const PerlinNoise noise{std::uint32_t(levelId)};
            for (std::int32_t v = 0; v < 6; ++v)
                for (std::int32_t u = 0; u < 6; ++u) {
                    const double n = noise.fractal(double(u + 6 * area.x + 6 * origin.x) * data.noiseScale,
                                                   double(v + 6 * area.y + 6 * origin.y) * data.noiseScale);
                    // Without thresholds, or when the value exceeds every threshold, the cell
                    // keeps what it held.
                    if (!data.noiseLevels) continue;
                    // List order decides: the first pair whose threshold is at least the value
                    // wins.
                    for (const auto& [b, threshold] : *data.noiseLevels)
                        if (n <= threshold) {
                            field.setBlock(cellOf(u, v), b);
                            break;
                        }
                }
            break;
        }
        case BlockBattleData::OpenDoor: {
            // Without a world cell the door area becomes slot1; with one, the surrounding 3 x 3
            // world blocks choose.
            std::int32_t candidate = data.slot1;
            if (level && worldCell) {
                std::map<std::int32_t, std::int32_t> counts;
                std::int32_t candidateSort = 0;
                for (std::int32_t y = worldCell->y - 1; y <= worldCell->y + 1; ++y)
                    for (std::int32_t x = worldCell->x - 1; x <= worldCell->x + 1; ++x) {
                        if (!level->contains({x, y})) continue;
                        const std::int32_t id = level->blockAt({x, y});
                        const std::int32_t count = ++counts[id];
                        const BlockDefinition& seen = blockDef(field, id);
                        if (seen.backgroundSprites.empty() || seen.blocks ||
                            seen.battleData.kind == BlockBattleData::OpenDoor)
                            continue;
                        const std::int32_t sort = seen.backgroundSprites.front().sortOrder.global;
                        const auto known = counts.find(candidate);
                        const std::int32_t candidateCount = known == counts.end() ? 0 : known->second;
                        // A higher global sort order of the first background sprite wins; at equal
                        // order a different block wins when it has now been seen more often than
                        // the candidate. The counts include every neighbour seen so far, skipped
                        // ones too.
                        if (sort > candidateSort || (sort == candidateSort && id != candidate && count > candidateCount)) {
                            candidate = id;
                            candidateSort = sort;
                        }
                    }
            }
            // The area is built again as the chosen block, one level deeper; at the limit only
            // that block's plain battle block fills it.
            if (rebuildAllowed) buildArea(battle, origin, area, candidate, levelId, level, worldCell, depth + 1);
            else fillArea(field, area, blockDef(field, candidate).battleBlockId);
            return;  // the rebuilt area brought its own traps
        }
        case BlockBattleData::TableChairSet: {
            // Without world context the chairs cannot be matched, so slot6 stands in for the whole
            // area.
            if (!level || !worldCell) {
                if (rebuildAllowed) buildArea(battle, origin, area, data.slot6, levelId, level, worldCell, depth + 1);
                else fillArea(field, area, data.slot6);
                return;
            }
            fillArea(field, area, data.slot6);
            // slot2 to slot5 are the chairs for west, east, north and south; a chair appears
            // beside the centre only when the world block in that direction is that same chair, so
            // a slot2 block west of the table's world cell puts slot2 at (2, 3).
            field.setBlock(cellOf(3, 3), data.slot1);
            const IntVector2 steps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            const std::int32_t chairs[4] = {data.slot2, data.slot3, data.slot4, data.slot5};
            for (int k = 0; k < 4; ++k) {
                const IntVector2 w = *worldCell + steps[k];
                if (level->contains(w) && level->blockAt(w) == chairs[k])
                    field.setBlock(cellOf(3 + steps[k].x, 3 + steps[k].y), chairs[k]);
            }
            break;
        }
        case BlockBattleData::Distribution: {
            static const std::vector<std::pair<std::int32_t, double>> none;
            const auto& entries = data.distribution ? data.distribution->entries : none;
            for (std::int32_t v = 0; v < 6; ++v)
                for (std::int32_t u = 0; u < 6; ++u) field.setBlock(cellOf(u, v), weightedBlock(entries, r));
            break;
        }
        case BlockBattleData::SingleBlock:
        default:
            fillArea(field, area, def.battleBlockId);
            break;
    }

    if (def.trapType != 0) {
        for (std::int32_t v = 0; v < 6; ++v)
            for (std::int32_t u = 0; u < 6; ++u) {
                // A draw is taken for every cell whether or not a trap lands, so trap positions
                // depend only on the seed and the area's earlier draws.
                const double f = r.drawUnit();
                if (double(def.trapProbability) > f) {
                    // Traps laid here never expire: lasting turns are set after creation,
                    // replacing whatever createFieldEffect set; a null result lays nothing.
                    if (FieldEffect* trap = battle.createFieldEffect(cellOf(u, v), def.trapType, 1, 1.0f))
                        trap->turnsLeft = FieldEffect::kLasting;
                }
            }
    }
}

}  // namespace

// ---- The generators ----

std::uint32_t discreteFieldSeed(IntVector2 o) {
    // Unsigned arithmetic wraps: origin (5, 7) gives 7 + 5120 - 4100 = 1027, and small origins
    // wrap to large seeds.
    return std::uint32_t(o.y) + 1024u * std::uint32_t(o.x) - 4100u;
}
// Origin (5, 7) gives 7 + 5000 = 5007.
std::uint32_t matrixFieldSeed(IntVector2 o) { return std::uint32_t(o.y) + 1000u * std::uint32_t(o.x); }

std::unique_ptr<BattleFieldGenerator> BattleFieldGenerator::create(const nlohmann::json& object) {
    if (!object.is_object()) badField("not an object");
    const auto type = object.find("Type");
    // A missing, non-string or unknown Type yields no generator rather than an error;
    // buildBattleField then fills block 0.
    if (type == object.end() || !type->is_string()) return nullptr;
    const std::string name = type->get<std::string>();
    if (name == "DiscreteRandom") {
        auto g = std::make_unique<DiscreteRandomBattleFieldGenerator>();
        const nlohmann::json& d = requireKey(object, "Distribution");
        if (!d.is_object()) badField("\"Distribution\" must be an object");
        for (auto it = d.begin(); it != d.end(); ++it) {
            char* end = nullptr;
            const long id = std::strtol(it.key().c_str(), &end, 10);
            // The key must be a whole decimal number from 0 to kMaxId; strtol's end pointer
            // rejects trailing text such as "12a".
            if (it.key().empty() || *end != '\0' || id < 0 || id > BlockDefinitions::kMaxId)
                badField("\"Distribution\" key \"" + it.key() + "\" is not a block id");
            g->distribution.emplace_back(std::int32_t(id), double(floatOf(it.value(), "Distribution")));
        }
        if (g->distribution.empty()) badField("\"Distribution\" is empty");
        return g;
    }
    if (name == "Swamp") return std::make_unique<SwampBattleFieldGenerator>();
    if (name == "BlockMatrix") {
        auto g = std::make_unique<BlockMatrixBattleFieldGenerator>();
        const nlohmann::json& b = requireKey(object, "Blocks");
        // 81 ids, one per area of the 9 x 9 grid, read row by row by generate.
        if (!b.is_array() || b.size() != 81) badField("\"Blocks\" must hold 81 block ids");
        for (const auto& v : b) g->blocks.push_back(intOf(v, "Blocks"));
        g->addRandomly = readAddRandomly(object);
        return g;
    }
    if (name == "NoiseLevels") {
        auto g = std::make_unique<NoiseLevelsBattleFieldGenerator>();
        const nlohmann::json& b = requireKey(object, "Blocks");
        // Flat pairs of threshold then block id, kept in order; the first threshold above a cell's
        // noise value decides its block.
        if (!b.is_array() || b.size() % 2 != 0) badField("\"Blocks\" must hold threshold and block pairs");
        for (std::size_t i = 0; i < b.size(); i += 2)
            g->levels.emplace_back(floatOf(b[i], "Blocks"), intOf(b[i + 1], "Blocks"));
        g->noiseScale = floatOf(requireKey(object, "NoiseScale"), "NoiseScale");
        g->addRandomly = readAddRandomly(object);
        return g;
    }
    return nullptr;
}

void DiscreteRandomBattleFieldGenerator::generate(Battle& battle) const {
    Random gen(discreteFieldSeed(battle.worldOrigin));
    BattleField& field = battle.field;
    // Cells are visited row by row; that order fixes which draw each cell gets for a seed.
    for (std::int32_t y = field.rect.y; y < field.rect.y + field.rect.h; ++y)
        for (std::int32_t x = field.rect.x; x < field.rect.x + field.rect.w; ++x)
            field.setBlock({x, y}, weightedBlock(distribution, gen));
}

void SwampBattleFieldGenerator::generate(Battle& battle) const {
    static const std::vector<std::pair<std::int32_t, double>> kDryGround = {{98, 100.0}, {476, 5.0}, {492, 5.0}, {499, 5.0}};
    Random gen(discreteFieldSeed(battle.worldOrigin));
    // The noise seed is fixed, so every swamp field shares one noise pattern; only the weighted
    // draws change with the origin.
    const PerlinNoise noise(5489u);
    BattleField& field = battle.field;
    for (std::int32_t y = field.rect.y; y < field.rect.y + field.rect.h; ++y)
        for (std::int32_t x = field.rect.x; x < field.rect.x + field.rect.w; ++x) {
            const double n = noise.fractal(x * 0.12, y * 0.12);
            // Bands by noise value: below 0.4 block 14, below 0.5 block 96, below 0.55 block 162,
            // above that a weighted draw; gen is drawn only in that last band.
            const std::int32_t block = n < 0.4 ? 14 : n < 0.5 ? 96 : n < 0.55 ? 162 : weightedBlock(kDryGround, gen);
            field.setBlock({x, y}, block);
        }
}

void BlockMatrixBattleFieldGenerator::generate(Battle& battle) const {
    Random gen(matrixFieldSeed(battle.worldOrigin));
    for (std::int32_t j = 0; j < 9; ++j)
        for (std::int32_t i = 0; i < 9; ++i)
            buildArea(battle, battle.worldOrigin, {i, j}, blocks[std::size_t(9 * j + i)], currentLevelId, nullptr,
                      nullptr, 0);
    // No redraw limit: putRandomly first checks that each On block is present.
    putRandomly(battle.field, addRandomly, gen, nullptr);
}

void NoiseLevelsBattleFieldGenerator::generate(Battle& battle) const {
    const std::uint32_t seed = matrixFieldSeed(battle.worldOrigin);
    Random gen(seed);
    // Noise and random draws share the seed but are separate streams.
    const PerlinNoise noise(seed);
    BattleField& field = battle.field;
    for (std::int32_t y = field.rect.y; y < field.rect.y + field.rect.h; ++y)
        for (std::int32_t x = field.rect.x; x < field.rect.x + field.rect.w; ++x) {
            const double v = noise.fractal(double(x) * noiseScale, double(y) * noiseScale);
            // Strict comparison here, unlike the <= in buildArea's noise areas; a value at or
            // above every threshold leaves the cell unchanged.
            for (const auto& [threshold, block] : levels)
                if (v < threshold) {
                    field.setBlock({x, y}, block);
                    break;
                }
        }
    std::int64_t redraws = 0;
    // One redraw budget for all entries of this field.
    putRandomly(field, addRandomly, gen, &redraws);
}

// ---- Areas, noise passes and the whole grid ----

void buildBlockArea(Battle& battle, IntVector2 origin, IntVector2 area, std::int32_t block, std::int32_t levelId,
                    const Level* level, const IntVector2* worldCell) {
    // Only areas of the 9 x 9 grid are built; anything else is ignored.
    if (area.x < 0 || area.y < 0 || area.x > 8 || area.y > 8) return;
    buildArea(battle, origin, area, block, levelId, level, worldCell, 0);
}

std::vector<IntVector2> ditherNeighbourhood(float radius) {
    std::vector<IntVector2> out;
    // A negative or non-finite radius gives only the centre.
    if (!std::isfinite(radius) || radius < 0.0f) return {{0, 0}};
    // The loop bound is capped at 54, the field's size, while the distance test still uses the
    // real radius.
    const std::int32_t r = std::int32_t(std::ceil(std::min(radius, 54.0f)));
    const float limit = radius * radius;
    for (std::int32_t dy = -r; dy <= r; ++dy)
        for (std::int32_t dx = -r; dx <= r; ++dx)
            if (float(dx * dx + dy * dy) <= limit) out.push_back({dx, dy});
    return out;
}

void applyArenaNoise(const BattleArenaNoiseData& pass, BattleField& field, std::uint32_t seed, IntVector2 partyCell) {
    const PerlinNoise noise(seed);
    // A row-by-row copy of the blocks before the pass, so cells changed earlier in the pass do not
    // sway their neighbours' counts.
    std::vector<std::int32_t> old(std::size_t(kSize * kSize));
    for (const IntVector2 c : field.rect) old[std::size_t(c.y * kSize + c.x)] = field.blockAt(c);
    const auto oldAt = [&](IntVector2 c) { return old[std::size_t(c.y * kSize + c.x)]; };
    const std::set<std::int32_t> walls(pass.wallBlocks.begin(), pass.wallBlocks.end());
    const std::set<std::int32_t> ground(pass.groundBlocks.begin(), pass.groundBlocks.end());
    const std::vector<IntVector2> neighbourhood = ditherNeighbourhood(pass.ditherRadius);

    for (std::int32_t y = field.rect.y; y < field.rect.y + field.rect.h; ++y)
        for (std::int32_t x = field.rect.x; x < field.rect.x + field.rect.w; ++x) {
            const IntVector2 c{x, y};
            const std::int32_t current = field.blockAt(c);
            // Only cells holding one of the pass's wall or ground blocks are reworked.
            if (!walls.count(current) && !ground.count(current)) continue;
            std::map<std::int32_t, std::int32_t> counts;
            std::int32_t wallCount = 0, total = 0;
            for (const IntVector2 d : neighbourhood) {
                const IntVector2 n = c + d;
                if (!field.contains(n)) continue;
                const std::int32_t id = oldAt(n);
                ++counts[id];
                ++total;
                if (walls.count(id)) ++wallCount;
            }
            std::int32_t bestWall = 0, bestWallCount = 0, bestGround = 0, bestGroundCount = 0;
            for (const auto& [id, count] : counts) {  // ascending ids: ties keep the smaller
                if (walls.count(id) && count > bestWallCount) bestWall = id, bestWallCount = count;
                if (ground.count(id) && count > bestGroundCount) bestGround = id, bestGroundCount = count;
            }
            // Cells without both a wall and a ground block nearby stay as they are.
            if (bestWallCount == 0 || bestGroundCount == 0) continue;
            const double n = noise.fractal((x + 6.0 * partyCell.x) * pass.noiseScale, (y + 6.0 * partyCell.y) * pass.noiseScale);
            // The wall share of the neighbourhood plus 2 * noiseStrength * n - noiseStrength: with
            // 6 of 9 neighbours walls and n at 0.5 the noise term is 0, v is 0.67, and the cell
            // becomes the commonest wall.
            const double v = double(wallCount) / double(total) + (2.0 * pass.noiseStrength * n - pass.noiseStrength);
            if (v > 0.55) {
                field.setBlock(c, bestWall);
            } else if (v <= 0.45) {
                field.setBlock(c, bestGround);
            } else {
                // The band from 0.45 to 0.55 becomes the rock mapped from the commonest ground, or
                // that ground when the pass maps none.
                const auto rock = pass.rocks.find(bestGround);
                field.setBlock(c, rock != pass.rocks.end() ? rock->second : bestGround);
            }
        }
}

bool buildBattleField(Battle& battle, IntVector2 origin, const BattleFieldSource& source) {
    BattleField& field = battle.field;
    const std::uint32_t gSeed = std::uint32_t(origin.y) ^ source.partySeed ^ std::uint32_t(origin.x) ^
                                std::uint32_t(source.levelId);
    // Used only for placing ground items below; its seed mixes origin, party seed and level id.
    Random g(gSeed);
    bool custom = false;

    if (source.largeScale) {
        const Level* level = source.level;
        // The hook is asked only on large-scale levels whose script defines it.
        if (level && level->script && level->script->hasFunction("getCustomBattleArena")) {
            // A failing hook or a broken arena file is reported and the battle is
            // fought on the block's own ground instead.
            try {
                const auto first = level->script->call<lua::Object>("getCustomBattleArena", origin).tryAs<std::string>();
                // A non-empty name leads to a second call, whose string is loaded when it gives
                // one, else the first name.
                if (first && !first->empty()) {
                    const auto second =
                        level->script->call<lua::Object>("getCustomBattleArena", origin).tryAs<std::string>();
                    loadArenaFile(second.value_or(*first), field);
                    custom = true;
                }
            } catch (const std::exception& e) {
                std::cerr << "Level script " << level->scriptName << ": custom battle arena: " << e.what() << '\n';
            }
        }
        if (!custom) {
            // Without a level the block is taken as -1, and a negative block falls back to block
            // 0's definition.
            const std::int32_t under = level ? level->blockAt(origin) : -1;
            const BlockDefinition& def = blockDef(field, under < 0 ? 0 : under);
            std::unique_ptr<BattleFieldGenerator> generator;
            // A block without generator JSON, or one create turns down, leaves every cell at block
            // 0.
            if (def.battleFieldGenerator) generator = BattleFieldGenerator::create(*def.battleFieldGenerator);
            if (generator) {
                generator->generate(battle);
            } else {
                for (const IntVector2 c : field.rect) field.setBlock(c, 0);
            }
        }
    } else {
        for (std::int32_t j = 0; j < 9; ++j)
            for (std::int32_t i = 0; i < 9; ++i) {
                // The 9 x 9 world blocks centred on the origin, offsets -4 to 4, map to areas 0 to
                // 8.
                const IntVector2 w{origin.x + i - 4, origin.y + j - 4};
                const bool inside = source.level && source.level->contains(w);
                // Outside the level the area becomes closing rock and gets no world cell, so door
                // and table areas fall back.
                const std::int32_t block = inside ? source.level->blockAt(w) : gridid::kClosingRockBlock;
                buildArea(battle, origin, {i, j}, block, source.levelId, source.level, inside ? &w : nullptr, 0);
            }
    }

    // Noise passes never touch a custom arena.
    if (!custom && source.noisePasses) {
        std::set<std::uint32_t> applied;
        std::uint32_t k = 0;
        for (const auto& pass : *source.noisePasses) {
            if (!pass) continue;
            const std::uint32_t nameId = crc32OfString(pass->name);
            // A named pass runs once even when listed twice (names compared by CRC-32); unnamed
            // passes all run.
            if (!pass->name.empty() && applied.count(nameId)) continue;
            if (!pass->name.empty()) applied.insert(nameId);
            // k counts the passes run and gives each its own seed: the first gets levelId ^
            // partySeed, the second 1 ^ levelId ^ partySeed.
            applyArenaNoise(*pass, field, k ^ std::uint32_t(source.levelId) ^ source.partySeed, source.partyCell);
            ++k;
        }
    }

    for (std::int32_t y = field.rect.y; y < field.rect.y + field.rect.h; ++y)
        for (std::int32_t x = field.rect.x; x < field.rect.x + field.rect.w; ++x) {
            const BlockDefinition& def = blockDef(field, field.blockAt({x, y}));
            const std::int32_t n = std::int32_t(def.variants.size());
            if (n < 1) continue;
            // n + 1 outcomes, the last keeping the block: with 3 variants each variant and the
            // original have a chance of 1 in 4. The draw uses std::rand, not the field's seeds.
            const std::int32_t d = std::rand() % (n + 1);
            if (d < n) field.setBlock({x, y}, def.variants[std::size_t(d)]);
        }

    Level* items = source.itemLevel;
    // Items come in only for small-scale fields, and only when the party's world cell is explored.
    if (!source.largeScale && items && items->contains(origin) && items->data.explored[items->indexOf(origin)] != 0) {
        for (GroundItem& gi : items->data.groundItems) {
            if (gi.item.empty()) continue;
            // Only items within the 9 x 9 world blocks the field shows.
            if (std::abs(gi.cell.x - origin.x) > 4 || std::abs(gi.cell.y - origin.y) > 4) continue;
            if (!items->contains(gi.cell)) continue;
            // Items on blocks flagged CanContain stay on the world map.
            if (blockDef(field, items->blockAt(gi.cell)).hasFlag(BlockFlag::CanContain)) continue;
            IntVector2 cell;
            // Up to 1002 draws for a free cell in the item's 6 x 6 area; if none is free the last
            // drawn cell is used.
            for (int tries = 0; tries <= 1001; ++tries) {
                const std::int32_t a = g.drawInt24() % 6;
                const std::int32_t b = g.drawInt24() % 6;
                // a picks the row and b the column inside the area: an item one world block east
                // of the origin lands at x 30 to 35.
                cell = {(gi.cell.x - origin.x + 4) * 6 + b, (gi.cell.y - origin.y + 4) * 6 + a};
                if (battle.isCellFree(cell, false)) break;
            }
            battle.groundItems.emplace_back(gi.item, cell);
            // The world copy is emptied so the item exists only in the battle; empty items are
            // skipped on the next build.
            gi.item = Item();
        }
    }
    // True only when an arena file was loaded.
    return custom;
}

void buildBattleField(IntVector2 origin) {
    Battle* battle = currentBattle;
    if (!battle) return;
    BattleFieldSource source;
    Level* level = hasWorld() ? getWorld().level.get() : nullptr;
    source.level = level;
    source.itemLevel = level;
    source.levelId = currentLevelId;
    source.partySeed = getParty().seed;
    source.partyCell = partyCell;
    // Negative level ids have no level info, which gives a small-scale field without noise passes.
    const LevelInfo* info = currentLevelId >= 0 ? getLevelInfos().find(std::uint32_t(currentLevelId)) : nullptr;
    source.largeScale = info && info->largeScale;
    source.noisePasses = info ? &info->arenaNoiseData : nullptr;
    buildBattleField(*battle, origin, source);
}

// ---- Arena files and the default field ----

void loadArenaBytes(const std::string& bytes, const std::string& fileName, BattleField& field) {
    std::istringstream in(bytes);
    // Header: an int32 that is skipped, width, height, then a name whose length is capped by the
    // file size.
    std::int32_t unused = 0, w = 0, h = 0;
    std::string name;
    if (!binio::readInt32(in, unused) || !binio::readInt32(in, w) || !binio::readInt32(in, h) ||
        !binio::readString(in, name, bytes.size()))
        throw std::runtime_error("Arena file " + fileName + " is too short for its header.");
    // Sizes are clamped to 0 to 54; cells past the stored width or height keep their blocks. A 54
    // x 54 file holds 2916 ids.
    w = std::clamp(w, 0, kSize);
    h = std::clamp(h, 0, kSize);
    std::vector<std::uint16_t> ids(std::size_t(w) * std::size_t(h));
    for (std::uint16_t& id : ids)
        if (!binio::readInt16(in, id)) throw std::runtime_error("Arena file " + fileName + " is shorter than its size says.");
    // Read whole before anything changes, so a broken file leaves the field as it was.
    std::size_t k = 0;
    // Ids are laid row by row: the k-th id goes to (k % w, k / w).
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) field.setBlock({x, y}, std::int32_t(ids[k++]));
}

void loadArenaFile(const std::string& name, BattleField& field) {
    // Arena files are looked up as Levels/<name>.arena in the game's data pack; a missing pack or
    // file throws.
    const std::string path = "Levels/" + name + ".arena";
    auto pack = gamePack();
    if (!pack || !pack->contains(path)) throw std::runtime_error("Arena file " + path + " is not in the data packs.");
    const std::vector<std::uint8_t> raw = pack->readBytes(path);
    loadArenaBytes(std::string(raw.begin(), raw.end()), path, field);
}

void fillDefaultBattleField(BattleField& field) {
    // Closing rock everywhere first, then an 18 x 18 floor from 18 to 35 and a wall ring at 17 and
    // 36.
    for (const IntVector2 c : field.rect) field.setBlock(c, gridid::kClosingRockBlock);
    static const std::int32_t kFloorVariants[6] = {142, 143, 144, 145, 146, 147};
    for (std::int32_t y = 18; y < 36; ++y)
        for (std::int32_t x = 18; x < 36; ++x) {
            field.setBlock({x, y}, 33);
            // About one floor cell in ten, by std::rand, has its block 33 replaced by one of six
            // variant blocks.
            if (std::rand() % 10 == 0) field.setBlock({x, y}, kFloorVariants[std::rand() % 6]);
        }
    // The four loops cover the 20 x 20 ring: the top row 17 to 36, the right column down to 36,
    // the bottom back to 17, the left column up to 18, setting each corner once.
    for (std::int32_t x = 17; x <= 36; ++x) field.setBlock({x, 17}, 67);
    for (std::int32_t y = 18; y <= 36; ++y) field.setBlock({36, y}, 67);
    for (std::int32_t x = 35; x >= 17; --x) field.setBlock({x, 36}, 67);
    for (std::int32_t y = 35; y >= 18; --y) field.setBlock({17, y}, 67);
    // Set last, so the gate replaces whatever was at kArenaGateCell.
    field.setBlock(kArenaGateCell, 291);
}

void fillDefaultBattleField() {
    // Does nothing when no battle is current.
    if (currentBattle) fillDefaultBattleField(currentBattle->field);
}

}  // namespace drav
