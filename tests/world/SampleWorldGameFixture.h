#pragma once
// A new game in the sample world as the build's packs make it, with the game's script
// bindings: the level scripts and quests run as they do in play. Questions a script
// asks (open the door? leave the level?) are kept, not answered: yes_ holds the last
// one's answer for a test that wants to give it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/NewGame.h"
#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Datapack.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "rpg/Party.h"
#include "support/TempDir.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/PartyStep.h"
#include "world/World.h"
#include "SampleWorldTablesSupport.h"

namespace worldtest {

class SampleWorldGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test is a game of its own, begun by the player's keys: the level changes
        // a test makes never count against the bound of one action of an earlier test.
        ++drav::playerActionSerial;
        // The packs are built before the tests: a missing table is a broken build.
        ASSERT_TRUE(tables_.install()) << "the build's packs hold no level table";
        drav::lua::installGameBindings();
        drav::setLevelStateFolder(saves_.path().string() + "/");
        drav::setYesNoPrompt([this](const std::string& text, bool, std::function<void()> onYes) {
            questions_.push_back(text);
            yes_ = std::move(onYes);
        });
        installed_ = true;
        drav::startNewGame(true);
        drav::lua::setScriptParty(&drav::lua::gameScriptParty());
    }

    void TearDown() override {
        if (!installed_) return;
        drav::setYesNoPrompt(nullptr);
        drav::lua::setScriptParty(nullptr);
        drav::lua::uninstallGameBindings();
        tables_.restore();
        drav::deleteWorld();
        drav::setParty(nullptr);
        drav::setLevelStateFolder("");
        drav::levelStateFileWritten.clear();
        drav::setGamePack(nullptr);
        drav::MessageLog::instance().clear();
    }

    static drav::Level& level() { return *drav::getWorld().level; }

    SampleWorldTables tables_;
    drav::test::TempDir saves_;
    std::function<void()> yes_;
    std::vector<std::string> questions_;
    bool installed_ = false;
};

}  // namespace worldtest
