#pragma once
// A small world for the binding tests: the sample world's packs behind a block
// table of the test's own, a party, a world whose current level is an 8 x 6 map,
// every binding family installed, and a fresh world-event queue and message log.
// Everything process-wide is put back after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "bindings/ScriptServices.h"
#include "core/Datapack.h"
#include "core/MessageLog.h"
#include "core/PackWriter.h"
#include "rpg/Party.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/WorldEvent.h"
#include "world/World.h"

namespace bindingstest {

// Block 2 floor (see-through), 5 a door tagged "Door", 7 a wall, 9 a tagged wall.
inline constexpr const char* kBlocksJson = R"({
  "SortingLayers": {},
  "Blocks": [
    {"Id": 2, "CanSeeOver": true},
    {"Id": 5, "CanSeeOver": true, "Tags": ["Door"]},
    {"Id": 7, "Blocks": true},
    {"Id": 9, "Tags": ["Door", "Stone"]}
  ]
})";

class BindingWorld : public ::testing::Test {
protected:
    void SetUp() override {
        drav::PackWriter own;
        for (const auto& [path, text] : files()) own.add(path, text);
        const std::string ownPath = packs_.file("own.dat");
        own.writeTo(ownPath);
        std::vector<std::string> paths{ownPath};
        for (const std::string& p : drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/")) paths.push_back(p);
        drav::setGamePack(std::make_shared<drav::Datapack>(paths));
        savedBlocks_ = std::make_unique<drav::BlockDefinitions>(drav::getBlockDefinitions());
        drav::getBlockDefinitions() = drav::BlockDefinitions(kBlocksJson, "blocks.json", nullptr, nullptr);

        drav::lua::installGameBindings();
        drav::setParty(std::make_unique<drav::PartyData>());
        drav::lua::setScriptParty(&drav::lua::gameScriptParty());
        drav::deleteWorld();
        drav::WorldEventQueue::install(std::make_unique<drav::WorldEventQueue>());
        drav::MessageLog::instance().clear();
        savedLevelId_ = drav::currentLevelId;
        savedCell_ = drav::partyCell;
        drav::currentLevelId = 7;
        drav::partyCell = {0, 0};

        auto level = std::make_unique<drav::Level>(8, 6);
        for (auto& c : level->cells) c.block = 2;
        level->recountBlocks();
        level->setBlock({1, 1}, 5);
        level->setBlock({3, 2}, 7);
        level->setBlock({4, 4}, 5);
        level->setBlock({6, 0}, 9);
        level->name = "Test Hollow";
        drav::getWorld().level = std::move(level);
    }

    void TearDown() override {
        drav::lua::scriptScreenServices() = drav::lua::ScriptScreenServices{};
        drav::deleteWorld();
        drav::WorldEventQueue::install(nullptr);
        drav::MessageLog::instance().clear();
        drav::lua::setScriptParty(nullptr);
        drav::setParty(nullptr);
        drav::lua::uninstallGameBindings();
        if (savedBlocks_) drav::getBlockDefinitions() = std::move(*savedBlocks_);
        drav::setGamePack(nullptr);
        drav::currentLevelId = savedLevelId_;
        drav::partyCell = savedCell_;
    }

    // Files of the test's own pack (in front of the sample world's).
    virtual std::vector<std::pair<std::string, std::string>> files() const { return {}; }

    static drav::Level& level() { return *drav::getWorld().level; }
    static drav::lua::State& host() { return *drav::getWorld().scriptHost(); }

    // Runs the Lua statements as a function body in the world's host and gives back
    // tostring of what it returns.
    static std::string eval(const std::string& body) {
        host().run("__result = tostring((function() " + body + " end)())");
        return drav::lua::globals(host().get()).get<std::string>("__result");
    }
    // The Lua error message of the statements, or "" when they run.
    static std::string errorOf(const std::string& body) {
        try {
            host().run(body);
        } catch (const drav::lua::Error& e) {
            return e.luaMessage();
        }
        return "";
    }

    drav::test::TempDir packs_;

private:
    std::unique_ptr<drav::BlockDefinitions> savedBlocks_;
    std::int32_t savedLevelId_ = 0;
    drav::IntVector2 savedCell_;
};

struct Case {
    const char* body;      // Lua statements ending in a return
    const char* expected;  // tostring of the result
};

}  // namespace bindingstest
