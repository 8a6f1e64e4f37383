#pragma once
// The sample world's packs as the build makes them, installed as the game's pack with
// their level and block tables; restore() puts back the tables that were there before.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "world/BlockDefinitions.h"
#include "world/LevelInfos.h"
#include "world/World.h"

namespace worldtest {

class SampleWorldTables {
public:
    // False, with nothing installed, when the build's packs hold no level table.
    bool install() {
        auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/"));
        if (!pack->contains("Configs/Levels.json")) return false;
        drav::setGamePack(pack);
        savedLevels_ = drav::getLevelInfos();
        savedBlocks_ = drav::getBlockDefinitions();
        drav::getLevelInfos() = drav::LevelInfos(pack->readText(drav::LevelInfos::kFileName));
        drav::getBlockDefinitions() = drav::BlockDefinitions(
            pack->readText(drav::BlockDefinitions::kFileName), drav::BlockDefinitions::kFileName,
            [](const drav::SpriteDef& def, const nlohmann::json&) { return def; },
            [](std::uint32_t) -> const std::vector<drav::SpriteDef>* { return nullptr; });
        return true;
    }

    void restore() {
        drav::getLevelInfos() = std::move(savedLevels_);
        drav::getBlockDefinitions() = std::move(savedBlocks_);
    }

private:
    drav::LevelInfos savedLevels_;
    drav::BlockDefinitions savedBlocks_;
};

}  // namespace worldtest
