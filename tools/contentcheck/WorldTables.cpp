/*
 * Checks the block table and the level table of the packs, adding to faults and notes. The block
 * table is built through a sprite index over the shared game pack; if it is missing or cannot be
 * built, blocks stays null and arena block ids go unchecked, but the level checks still run. The
 * level table is then loaded, and each level's stairs, exits and arena noise blocks are checked
 * against the two tables. Level files and level scripts that are absent only add notes. A missing
 * or unreadable level table ends the check after its one fault.
 */
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "ContentCheck.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "render/SpriteIndex.h"
#include "world/BlockDefinitions.h"
#include "world/LevelInfos.h"

namespace contentcheck {

void checkWorldTables(const drav::Datapack& pack, std::vector<Fault>& faults, Notes& notes) {
    using drav::BlockDefinitions;
    using drav::LevelInfos;
    using nlohmann::json;

    // Block sprites resolve through a sprite index over the same packs, as in the game.
    std::unique_ptr<BlockDefinitions> blocks;
    // A missing block file is one fault; blocks stays null, so the arena block lists below are
    // skipped rather than each reported.
    if (!pack.contains(BlockDefinitions::kFileName)) {
        faults.push_back({BlockDefinitions::kFileName, "", "", "the file is missing"});
    } else {
        try {
            // gamePack returns the pack main registers with setGamePack; without one, the block
            // table cannot be built, and the throw turns that into the fault in the catch below.
            auto shared = drav::gamePack();
            if (!shared) throw std::runtime_error("no game pack is set");
            drav::SpriteIndex index(nullptr, shared);
            // resources.json is optional; when present, its table is loaded into the index before
            // the block definitions read their sprites, and a parse failure throws into the catch.
            if (pack.contains("Configs/resources.json"))
                index.loadResourceTable(drav::parseJson(pack.readText("Configs/resources.json")));
            // The two callbacks capture index by reference, so the block definitions read their
            // sprite definitions and animations through this index.
            blocks = std::make_unique<BlockDefinitions>(
                pack.readText(BlockDefinitions::kFileName), BlockDefinitions::kFileName,
                [&](const drav::SpriteDef& def, const json& v) { return drav::readSpriteDef(index, def, v); },
                [&](std::uint32_t id) { return index.animation(id); });
        } catch (const std::exception& e) {
            // Any throw while building leaves blocks null; the message alone says what failed, so
            // no file is given.
            faults.push_back({"", "", "", e.what()});
        }
    }

    // Without the level table there is nothing left to check, so this fault ends the check.
    if (!pack.contains(LevelInfos::kFileName)) {
        faults.push_back({LevelInfos::kFileName, "", "", "the file is missing"});
        return;
    }
    LevelInfos levels;
    try {
        levels.load(pack.readText(LevelInfos::kFileName));
    } catch (const std::exception& e) {
        faults.push_back({"", "", "", e.what()});
        return;
    }
    // Every level fault names the level table, the key, and the entry as "level <id>".
    auto fault = [&](std::uint32_t id, const char* key, const std::string& message) {
        faults.push_back({LevelInfos::kFileName, key, "level " + std::to_string(id), message});
    };
    for (const auto& [id, level] : levels.levels()) {
        // Stairs and edges must lead to levels of the table.
        if (level.down && !levels.contains(level.down->levelId))
            fault(id, "Down", "level " + std::to_string(level.down->levelId) + " is not defined");
        // down and up are optional; only a present link must name a defined level.
        if (level.up && !levels.contains(level.up->levelId))
            fault(id, "Up", "level " + std::to_string(level.up->levelId) + " is not defined");
        // Empty exit slots are skipped; each filled one must name a defined level.
        for (const auto& exit : level.exits)
            if (exit && !levels.contains(exit->levelId))
                fault(id, "ExitTo", "level " + std::to_string(exit->levelId) + " is not defined");
        // Both the ground and the wall block lists of every noise set are checked, and only when
        // the block table was built.
        for (const auto& set : level.arenaNoiseData)
            for (const auto* list : {&set->groundBlocks, &set->wallBlocks})
                for (std::int32_t b : *list)
                    if (blocks && !blocks->contains(b))
                        fault(id, "BattleArenaNoiseData", "block " + std::to_string(b) + " is not in the block table");
        // Level files and scripts are content of their own; until they are there, say so.
        if (!pack.contains(level.file))
            notes.lines.push_back(std::string(LevelInfos::kFileName) + ": level " + std::to_string(id) + ": \"" +
                                  level.file + "\" is not in the packs yet");
        // An empty script means the level has none, so only a named script is looked for under
        // Scripts/Levels/.
        if (!level.script.empty() && !pack.contains("Scripts/Levels/" + level.script))
            notes.lines.push_back(std::string(LevelInfos::kFileName) + ": level " + std::to_string(id) +
                                  ": \"Scripts/Levels/" + level.script + "\" is not in the packs yet");
    }
}

}  // namespace contentcheck
