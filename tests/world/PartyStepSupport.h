#pragma once
// A small running game for the step and bump tests: a 10 x 8 level of grass with a
// block table of the few kinds the rules test, a level entry with step seconds and
// no exits, a party of one living member on (4, 4), an empty message buffer and log,
// seeded generators, and a yes/no prompt that records what it was asked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "core/PackWriter.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "support/TempDir.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelInfos.h"
#include "world/PartyBump.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "world/WorldEvent.h"
#include "world/WorldIds.h"

namespace steptest {

// Block ids of the test table.
inline constexpr std::int32_t kGrass = 2;
inline constexpr std::int32_t kWall = 6;
inline constexpr std::int32_t kWater = 14;
inline constexpr std::int32_t kLockedDoor = 39;
inline constexpr std::int32_t kLockedChest = 43;
inline constexpr std::int32_t kVoid = 17;
inline constexpr std::int32_t kClosedDoor = 40;
inline constexpr std::int32_t kOpenDoor = 41;
inline constexpr std::int32_t kClosedChest = 44;
inline constexpr std::int32_t kOpenChest = 45;
inline constexpr std::int32_t kSecretDoor = 48;
inline constexpr std::int32_t kFoundDoor = 50;
inline constexpr std::int32_t kScripted = 60;
inline constexpr std::int32_t kSlow = 61;
inline constexpr std::int32_t kMoss = 62;
inline constexpr std::int32_t kSign = 86;

inline constexpr const char* kBlocksJson = R"({
  "SortingLayers": {},
  "Blocks": [
    {"Id": 2, "CanSeeOver": true},
    {"Id": 6, "Blocks": true, "BlockText": "A solid wall."},
    {"Id": 14, "CanSeeOver": true},
    {"Id": 17},
    {"Id": 39, "Blocks": true, "Tag": 3},
    {"Id": 40, "Blocks": true, "Tag": 1},
    {"Id": 43, "CanSeeOver": true, "Tag": 7, "CanContain": true},
    {"Id": 41, "CanSeeOver": true, "Tag": 2},
    {"Id": 44, "CanSeeOver": true, "Tag": 8, "CanContain": true},
    {"Id": 45, "CanSeeOver": true, "Tag": 9, "CanContain": true},
    {"Id": 48, "Blocks": true, "Tag": 4},
    {"Id": 50, "Blocks": true, "Tag": 1},
    {"Id": 60, "CanSeeOver": true, "Script": "altar"},
    {"Id": 61, "CanSeeOver": true, "WalkOverTimeMul": 1.5},
    {"Id": 62, "CanSeeOver": true, "WalkOverText": "Soft moss."},
    {"Id": 86, "Blocks": true},
    {"Id": 526, "CanSeeOver": true}
  ]
})";

inline constexpr std::uint32_t kLevelId = 900;
inline constexpr const char* kHookScript = "HookTest.lua";
inline constexpr const char* kHookSource = R"(
function onWalkOverBlock(p, s) walked = s; walkedX = p.x end
function onPartySteppedTo(p) stepped = (stepped or 0) + 1 end
function onLevelBoundReached(p) return boundAnswer end
function onStayOverBlock(p, s) stayed = s end
function onDetection(p, s) detected = (detected or 0) + 1 end
function onPartyBumpedTo(p) bumped = (bumped or 0) + 1; return bumpAnswer end
function onSearch(slot, p, s) searched = slot; return searchAnswer end
function onUseKey(item, p) return keyAnswer or 0 end
)";
// A level script that answers none of the hooks.
inline constexpr const char* kBareScript = "BareTest.lua";
inline constexpr const char* kBareSource = "loaded = true\n";

// The sample world's packs with the test scripts on top, opened once per program.
inline std::shared_ptr<drav::Datapack> testPack() {
    static drav::test::TempDir dir;
    static std::shared_ptr<drav::Datapack> pack = [] {
        drav::PackWriter writer;
        writer.add(std::string("Scripts/Levels/") + kHookScript, kHookSource);
        writer.add(std::string("Scripts/Levels/") + kBareScript, kBareSource);
        std::vector<std::string> paths = drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/");
        // The tests install tables of their own; the game's getters still read the
        // sample world's files first, so a build without them gets stand-ins.
        const drav::Datapack sample(paths);
        if (!sample.contains("Configs/blocks.json")) writer.add("Configs/blocks.json", kBlocksJson);
        if (!sample.contains("Configs/Levels.json"))
            writer.add("Configs/Levels.json", R"({"BattleArenaNoiseData": {}, "Levels": []})");
        const std::string path = dir.file("steptests.dat");
        writer.writeTo(path);
        paths.push_back(path);
        return std::make_shared<drav::Datapack>(paths);
    }();
    return pack;
}

struct Question {
    std::string text;
    bool defaultYes = false;
    std::function<void()> onYes;
};

class StepTest : public ::testing::Test {
protected:
    void SetUp() override {
        drav::setGamePack(testPack());
        std::srand(7);
        random_ = std::make_unique<drav::Random>(1234u);
        drav::setSharedRandom(random_.get());
        // The game's tables as they are (a test program without packs may have none).
        try {
            savedBlocks_ = std::make_unique<drav::BlockDefinitions>(drav::getBlockDefinitions());
        } catch (const std::exception&) {
            savedBlocks_ = std::make_unique<drav::BlockDefinitions>();
        }
        try {
            savedLevels_ = drav::getLevelInfos();
        } catch (const std::exception&) {
            savedLevels_ = drav::LevelInfos();
        }
        drav::getBlockDefinitions() = drav::BlockDefinitions(kBlocksJson, "test blocks", nullptr, nullptr);
        drav::LevelInfo& info = drav::getLevelInfos().get(kLevelId);
        info = drav::LevelInfo{};
        info.id = kLevelId;
        info.minStepSeconds = 5;
        info.maxStepSeconds = 6;

        drav::setParty(std::make_unique<drav::PartyData>());
        drav::PartyData& party = drav::getParty();
        for (int slot = 0; slot < drav::kPartySlotCount; ++slot) party.member(slot).deadOrAbsent = 1;
        party.member(0).deadOrAbsent = 0;
        party.member(0).name = "Ayla";
        party.members->activeMember = 0;

        drav::deleteWorld();
        drav::WorldEventQueue::install(nullptr);
        drav::getWorld().level = std::make_unique<drav::Level>(10, 8);
        drav::currentLevelId = static_cast<std::int32_t>(kLevelId);
        for (auto& c : level().cells) c.block = kGrass;
        level().recountBlocks();
        party.setPartyPosition({4, 4});

        drav::flushMessageBuffer();
        drav::MessageLog::instance().clear();
        drav::leaveGameRequested = false;
        questions.clear();
        drav::setYesNoPrompt([this](const std::string& text, bool defaultYes, std::function<void()> onYes) {
            questions.push_back({text, defaultYes, std::move(onYes)});
        });
    }

    void TearDown() override {
        drav::setYesNoPrompt(nullptr);
        drav::flushMessageBuffer();
        drav::MessageLog::instance().clear();
        drav::deleteWorld();
        drav::WorldEventQueue::install(nullptr);
        drav::setParty(nullptr);
        drav::setSharedRandom(nullptr);
        drav::getBlockDefinitions() = std::move(*savedBlocks_);
        drav::getLevelInfos() = std::move(savedLevels_);
        drav::setGamePack(nullptr);
    }

    static drav::Level& level() { return *drav::getWorld().level; }
    static drav::LevelInfo& info() { return drav::getLevelInfos().get(kLevelId); }
    static void put(std::int32_t x, std::int32_t y, std::int32_t block) { level().setBlock({x, y}, block); }
    static std::int32_t at(std::int32_t x, std::int32_t y) { return level().blockAt({x, y}); }

    // Gives the level one of the test scripts.
    void useScript(const char* name) {
        if (!host_) host_ = drav::lua::newHost();
        level().loadScript(name, host_);
    }
    drav::lua::Object scriptValue(const char* name) { return level().script->get(name); }
    void setScriptValue(const char* name, bool value) {
        level().script->environment().set(name, value);
    }

    static std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (const auto& m : drav::MessageLog::instance().messages()) out.push_back(m.text);
        return out;
    }
    static std::string text(std::uint32_t id) { return drav::getStringTable().get(id); }

    // Sets a skill of a member so that its value is `target`; false when no raw value
    // gives it.
    static bool setSkillValue(drav::Character& c, int skill, std::int32_t target) {
        for (double raw = 0; raw < 3000; raw += 1) {
            c.skills[static_cast<std::size_t>(skill)] = raw;
            if (c.skillValue(skill) == target) return true;
        }
        return false;
    }
    // The next open-ended roll of the shared generator, without drawing it.
    std::int32_t nextRoll() const {
        drav::Random twin = *random_;
        return twin.rollOpenEndedPercent(true);
    }

    // Puts an item of a base on the ground.
    static void drop(const std::string& name, drav::IntVector2 cell) { level().addItem(drav::Item(name), cell); }

    std::unique_ptr<drav::BlockDefinitions> savedBlocks_;
    drav::LevelInfos savedLevels_;
    std::vector<Question> questions;
    std::unique_ptr<drav::Random> random_;
    drav::lua::StatePtr host_;
};

}  // namespace steptest
