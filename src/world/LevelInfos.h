#pragma once
// The level table: per level id its level file and script, its map rules (overland,
// city, always bright), step length, stairs and map-edge exits, and the noise
// parameters of its battle arenas; read once from "Configs/Levels.json".
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace drav {

// The string table's standard question before leaving a level by its edge
// ("LEVEL_EXIT_CONFIRM_lOhnkIkG").
constexpr std::uint32_t kDefaultExitConfirmationText = 0x1063B38Fu;

struct BattleArenaNoiseData {
    std::string name;
    std::vector<std::int32_t> groundBlocks;
    std::vector<std::int32_t> wallBlocks;
    std::map<std::int32_t, std::int32_t> rocks;
    float ditherRadius = 2.0f;
    float noiseScale = 0.025f;
    float noiseStrength = 0.4f;
};

struct StairsLink {
    std::uint32_t levelId = 0;
    // Place the party on the matching stairs of the target level.
    bool findStairs = false;
};

struct LevelExit {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t levelId = 0;
    std::uint32_t confirmationText = kDefaultExitConfirmationText;
    bool disableConfirmation = false;
};

struct LevelInfo {
    std::string file;
    std::string script;  // under "Scripts/Levels/"; empty: the base level script
    std::uint32_t id = 0;
    bool largeScale = false;
    bool alwaysBright = false;
    bool isCity = false;
    bool creaturesGoToSleep = false;
    bool disableGateTravel = false;
    std::int32_t randomItemsMin = 0;
    std::int32_t randomItemsMax = 0;
    std::int32_t minStepSeconds = 5;
    std::int32_t maxStepSeconds = 6;
    std::vector<std::shared_ptr<const BattleArenaNoiseData>> arenaNoiseData;
    std::shared_ptr<const StairsLink> down;
    std::shared_ptr<const StairsLink> up;
    // By keypad direction minus one: 0 down-left, 1 down, 2 down-right, 3 left,
    // 4 no direction, 5 right, 6 up-left, 7 up, 8 up-right.
    std::array<std::shared_ptr<const LevelExit>, 9> exits;

    // The exit of a keypad direction (1 to 9), or null.
    const LevelExit* exitFor(int keypadDirection) const {
        if (keypadDirection < 1 || keypadDirection > 9) return nullptr;
        return exits[std::size_t(keypadDirection - 1)].get();
    }
};

class LevelInfos {
public:
    static constexpr const char* kFileName = "Configs/Levels.json";

    // An empty table.
    LevelInfos() = default;
    // Reads the table from the text of a levels file. Throws std::runtime_error naming
    // `fileName` on any error.
    LevelInfos(const std::string& jsonText, const std::string& fileName = kFileName);

    void load(const std::string& jsonText, const std::string& fileName = kFileName);

    // The level of an id; an id not in the table gets a default entry added (main thread).
    LevelInfo& get(std::uint32_t id);
    // The level of an id, or null; never adds.
    const LevelInfo* find(std::uint32_t id) const;
    bool contains(std::uint32_t id) const { return levels_.count(id) != 0; }
    const std::map<std::uint32_t, LevelInfo>& levels() const { return levels_; }

private:
    static std::string describe(const nlohmann::json& level, std::size_t index);
    std::map<std::uint32_t, LevelInfo> levels_;
};

// The game's level table, read from the data packs on first use. Throws when the
// file is broken; a later call retries.
LevelInfos& getLevelInfos();

}  // namespace drav
