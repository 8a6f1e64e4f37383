#pragma once
// A running game for the party, upkeep and damage tests: the sample world's tables
// from a pack, a fresh party and world with a level to drop things on, an empty
// message log, no battle, and a seeded shared generator. Everything is put back
// after each test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "battle/Battle.h"
#include "core/Datapack.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "core/PackWriter.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "support/TempDir.h"
#include "world/World.h"

namespace partytest {

inline std::string sourceFile(const std::string& relative) {
    std::ifstream in(std::string(DRAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Fighter scripts of the tests: they note what the battle told them.
inline constexpr const char* kWatcherScript = "Scripts/Tests/Watcher.lua";
inline constexpr const char* kWatcherSource = R"(
damagedCalls = 0
function onDamaged(id, dmg) damagedCalls = damagedCalls + 1; lastId = id; lastDamage = dmg end
function onDeath(id) diedId = id end
)";

// The pack of the sample world's tables, made once per test program.
inline std::shared_ptr<drav::Datapack> samplePack() {
    static drav::test::TempDir dir;
    static std::shared_ptr<drav::Datapack> pack = [] {
        drav::PackWriter writer;
        for (const char* name : {"Configs/Races.json", "Configs/CharacterClasses.json", "Configs/Items.json",
                                 "Configs/ItemGen.json", "Configs/Strings.json", "Configs/creatures.json"})
            writer.add(name, sourceFile(std::string("content/") + name));
        writer.add(kWatcherScript, kWatcherSource);
        const std::string path = dir.file("sample.dat");
        writer.writeTo(path);
        return std::make_shared<drav::Datapack>(std::vector<std::string>{path});
    }();
    return pack;
}

class GameTest : public ::testing::Test {
protected:
    static constexpr drav::IntVector2 kPartyCell{12, 9};

    void SetUp() override {
        drav::setGamePack(samplePack());
        drav::ItemDatabase::discard();
        std::srand(7);
        random_ = std::make_unique<drav::Random>(1234u);
        drav::setSharedRandom(random_.get());
        drav::setParty(std::make_unique<drav::PartyData>());
        drav::deleteWorld();
        drav::getWorld().level = std::make_unique<drav::Level>(40, 30);
        drav::partyCell = kPartyCell;
        drav::currentLevelId = 1;
        drav::MessageLog::instance().clear();
        drav::leaveGameRequested = false;
        drav::battleRunning = false;
        drav::currentBattle = nullptr;
    }

    void TearDown() override {
        drav::battleRunning = false;
        drav::currentBattle = nullptr;
        battle_.reset();
        drav::leaveGameRequested = false;
        drav::MessageLog::instance().clear();
        drav::deleteWorld();
        drav::setParty(nullptr);
        drav::setSharedRandom(nullptr);
        drav::ItemDatabase::discard();
        drav::setGamePack(nullptr);
    }

    // A battle that is running from now until the test ends.
    drav::Battle& startBattle() {
        battle_ = std::make_unique<drav::Battle>();
        drav::currentBattle = battle_.get();
        drav::battleRunning = true;
        return *battle_;
    }

    // A fighter for a character, placed on a cell.
    drav::Fighter& addFighter(drav::Character& c, drav::IntVector2 cell, bool withScript = false) {
        auto f = std::make_unique<drav::Fighter>();
        f->character = &c;
        f->x = cell.x;
        f->y = cell.y;
        if (withScript) f->script = std::make_unique<drav::lua::ScriptEnvironment>(kWatcherScript, host());
        return battle_->addFighter(std::move(f));
    }

    drav::lua::StatePtr host() {
        if (!host_) host_ = drav::lua::newHost();
        return host_;
    }

    // Sets the current hit points (the maximum stays what the record gives).
    static void setHitPoints(drav::Character& c, int hp) {
        c.hitPointFraction = 65535;
        drav::changeHitPoints(c, hp - drav::hitPoints(c));
    }

    static std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (const auto& m : drav::MessageLog::instance().messages()) out.push_back(m.text);
        return out;
    }

    static std::string text(std::uint32_t id) { return drav::getStringTable().get(id); }

    std::unique_ptr<drav::Random> random_;
    std::unique_ptr<drav::Battle> battle_;
    drav::lua::StatePtr host_;
};

}  // namespace partytest
