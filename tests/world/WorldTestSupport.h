#pragma once
// A running game for the world tests: the sample world's packs as the build makes
// them plus a pack of test scripts, a fresh party and world, a seeded shared
// generator and the C generator seeded. Everything is put back after each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "core/GameFlags.h"
#include "core/PackWriter.h"
#include "core/Random.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "support/TempDir.h"
#include "world/GameTime.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace worldtest {

// Level scripts of the tests.
inline constexpr const char* kClockScript = "Scripts/Tests/Clock.lua";
inline constexpr const char* kClockSource = R"(
calls = 0
function advance(seconds, resting) calls = calls + 1; lastSeconds = seconds; lastResting = resting end
function callCount() return calls end
function seconds() return lastSeconds end
function resting() return lastResting end
)";
inline constexpr const char* kSilentScript = "Scripts/Tests/Silent.lua";
inline constexpr const char* kSilentSource = "function onEnter() end\n";

inline std::shared_ptr<drav::Datapack> samplePack() {
    static drav::test::TempDir dir;
    static std::shared_ptr<drav::Datapack> pack = [] {
        drav::PackWriter writer;
        writer.add(kClockScript, kClockSource);
        writer.add(kSilentScript, kSilentSource);
        const std::string path = dir.file("tests.dat");
        writer.writeTo(path);
        std::vector<std::string> paths = drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/");
        paths.push_back(path);
        return std::make_shared<drav::Datapack>(paths);
    }();
    return pack;
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        drav::setGamePack(samplePack());
        std::srand(7);
        random_ = std::make_unique<drav::Random>(1234u);
        drav::setSharedRandom(random_.get());
        drav::setParty(std::make_unique<drav::PartyData>());
        drav::deleteWorld();
        drav::WorldEventQueue::install(nullptr);
        drav::currentLevelId = 1;
        drav::leaveGameRequested = false;
        drav::partyResting = false;
    }

    void TearDown() override {
        drav::World::setGameTurn(nullptr);
        drav::leaveGameRequested = false;
        drav::partyResting = false;
        drav::WorldEventQueue::install(nullptr);
        drav::deleteWorld();
        drav::setParty(nullptr);
        drav::setSharedRandom(nullptr);
        drav::setGamePack(nullptr);
    }

    // A shop of special items only (each entry one of the names), with a stock size.
    static drav::ShopDefinition specialShop(std::int32_t maxItems, std::vector<std::string> names) {
        drav::ShopDefinition shop;
        shop.maxItems = maxItems;
        for (auto& n : names) {
            shop.specialItemNames.push_back(n);
            shop.specialItemRarities.push_back(1.0);
        }
        return shop;
    }

    std::unique_ptr<drav::Random> random_;
};

}  // namespace worldtest
