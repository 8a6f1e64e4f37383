#pragma once
// The block table: what every block id of a level map means (walkable, see-through,
// water, light, sprites, battle ground, scripted behaviour), read once from
// "Configs/blocks.json". It is built on a start-up loader thread and only read
// afterwards.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Geometry.h"
#include "render/Sprite.h"

namespace drav {

// Flag bits of `BlockDefinition::flags`.
namespace BlockFlag {
constexpr std::uint16_t Deprecated = 1u << 0;
constexpr std::uint16_t CanContain = 1u << 1;       // items on it are not announced and do not decay
constexpr std::uint16_t IsLand = 1u << 2;
constexpr std::uint16_t HinderMovement = 1u << 3;
constexpr std::uint16_t BlocksEnemies = 1u << 4;    // "AIBlocking": "Enemies"
constexpr std::uint16_t BlocksFriends = 1u << 5;    // "AIBlocking": "Friends"
constexpr std::uint16_t BlocksFriendsInCities = 1u << 6;  // "AIBlocking": "FriendsInCities"
constexpr std::uint16_t HasReadableSign = 1u << 7;
constexpr std::uint16_t ItemsInaccessible = 1u << 8;
constexpr std::uint16_t Water = 1u << 9;
}  // namespace BlockFlag

// Drawing order of a block layer: by global, then cell row, then withinRow, then column.
struct SortOrder {
    std::uint8_t global = 128;
    std::uint8_t withinRow = 128;
    bool operator==(const SortOrder& o) const { return global == o.global && withinRow == o.withinRow; }
};

// One drawable layer of a block.
struct BlockSprite {
    SortOrder sortOrder{};
    SpriteDef sprite{};
    IntVector2 renderOffset{0, 0};
    // Frames of a sprite animation of the sprite index (owned by the index), or null.
    const std::vector<SpriteDef>* animation = nullptr;
    float framesPerSecond = 30.0f;
};

// Block ids with weights, drawn by weight (the "Distribution" battle ground).
struct WeightedIntChoice {
    std::vector<std::pair<std::int32_t, double>> entries;  // file order
};

// How the battle ground of a block is built; the battle-field builder interprets it.
struct BlockBattleData {
    enum Kind : std::int32_t {
        SingleBlock = 0,
        OneSpecialBlock = 1,
        PutRandomly = 2,
        Matrix = 3,
        NoiseLevels = 4,
        OpenDoor = 5,
        TableChairSet = 6,
        Distribution = 7,
    };
    static constexpr std::size_t kMatrixSize = 36;  // 6 x 6, row by row

    std::int32_t kind = SingleBlock;
    std::shared_ptr<const std::array<std::int32_t, kMatrixSize>> matrix;
    std::shared_ptr<const WeightedIntChoice> distribution;
    float noiseScale = 0.04f;
    std::shared_ptr<const std::vector<std::pair<std::int32_t, float>>> noiseLevels;
    // Meaning by kind: slot1 "Block"/"Fallback"/"Table"; slot2 "Other"/"LeftChair";
    // slot3 "Center" (0/1) / "RightChair"; slot4 "UpChair"; slot5 "DownChair"; slot6 "Floor".
    std::int32_t slot1 = 0, slot2 = 0, slot3 = 0, slot4 = 0, slot5 = 0, slot6 = 0;
    float probability = 0.0f;  // "PutRandomly" "P"
};

struct BlockDefinition {
    std::string walkOverText;
    std::string blockText;
    Color32 mapColor = 0xFF000000u;
    std::uint16_t flags = 0;
    std::vector<std::int32_t> variants;
    SpriteDef extraSprite{0, -1, -1, 32, 32};  // x == -1: none
    bool blocks = false;
    bool canSeeOver = false;
    std::int32_t battleBlockId = 0;
    std::int32_t canShootOver = 1;
    std::int16_t tag = 0;
    double walkOverTimeMul = 1.0;
    float mouseMovementPref = 1.0f;
    std::vector<BlockSprite> backgroundSprites;
    std::vector<BlockSprite> sprites;
    std::string script;
    std::set<std::uint32_t> tags;  // CRC-32 of each tag name
    std::uint32_t trapType = 0;
    float trapProbability = 0.0f;
    float lightRadius = 0.0f;
    BlockBattleData battleData;
    double randomEncounterProbability = 0.0;
    std::int32_t huntingModifier = 0;
    // The "Wilderness"."BattleField" object, kept as read for the battle-field
    // builder; null when the block has none.
    std::shared_ptr<const nlohmann::json> battleFieldGenerator;

    bool hasFlag(std::uint16_t bit) const { return (flags & bit) != 0; }
    bool hasTag(std::uint32_t tagId) const { return tags.count(tagId) != 0; }
    bool hasTag(const std::string& name) const;
    bool hasExtraSprite() const { return extraSprite.x != -1; }
};

class BlockDefinitions {
public:
    static constexpr std::size_t kDefaultSize = 1500;
    // Ids above this are refused: the table is a vector indexed by id.
    static constexpr std::int64_t kMaxId = 65535;
    static constexpr const char* kFileName = "Configs/blocks.json";

    // Looks up the frames of a sprite animation by the CRC-32 of its name (null: none).
    using AnimationLookup = std::function<const std::vector<SpriteDef>*(std::uint32_t id)>;
    // Reads a sprite value (a sprite name or an object).
    using SpriteReader = std::function<SpriteDef(const SpriteDef& def, const nlohmann::json& value)>;

    // An empty table of the default size (every id has the default definition).
    BlockDefinitions();
    // Reads the table from the text of a blocks file. Throws std::runtime_error naming
    // `fileName` on any error.
    BlockDefinitions(const std::string& jsonText, const std::string& fileName, SpriteReader readSprite,
                     AnimationLookup animations);

    std::size_t size() const { return blocks_.size(); }
    const BlockDefinition& operator[](std::size_t id) const { return blocks_[id]; }
    // The definition of an id, or the default definition for an id outside the table.
    const BlockDefinition& at(std::int64_t id) const;
    bool contains(std::int64_t id) const { return id >= 0 && std::uint64_t(id) < blocks_.size(); }

    // Applies a block object to the definition of an id (parents first).
    void parseBlock(const nlohmann::json& object, std::int32_t id);
    void readSortingLayers(const nlohmann::json& layers);
    void readSortOrder(const nlohmann::json& value, SortOrder& out) const;
    void readSpriteList(const nlohmann::json& list, std::vector<BlockSprite>& sprites);

private:
    void load(const nlohmann::json& doc);
    void applyKeys(const nlohmann::json& object, std::int32_t id, BlockDefinition& def);
    [[noreturn]] void fail(const std::string& what) const;

    std::vector<BlockDefinition> blocks_;
    std::string fileName_ = kFileName;
    SpriteReader readSprite_;
    AnimationLookup animations_;
    // Only while loading.
    std::map<std::uint32_t, SortOrder> layers_;
    std::map<std::int32_t, std::shared_ptr<const nlohmann::json>> objects_;
    std::vector<std::pair<std::int32_t, std::int32_t>> backgroundFrom_;
    std::vector<std::pair<std::int32_t, std::int32_t>> spriteFrom_;
    std::int32_t currentId_ = -1;
};

// The game's block table, read from the data packs on first use (sprite names go
// through the game's sprite index). Throws when the file is broken; a later call retries.
BlockDefinitions& getBlockDefinitions();

}  // namespace drav
