#pragma once
// Battles whose fighters are steered by scripts: the sample world's packs with the
// tests' own scripts on top, every binding family installed, and a way to evaluate
// a Lua expression in the battle's own script state.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "TurnTestSupport.h"
#include "battle/BattleStart.h"
#include "battle/FighterAI.h"
#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "rpg/ItemDatabase.h"
#include "script/LuaState.h"
#include "support/TempDir.h"

namespace aitest {

class AiBattle : public turntest::TurnTest {
protected:
    void SetUp() override {
        TurnTest::SetUp();
        drav::PackWriter own;
        for (const auto& [path, text] : scripts()) own.add(path, text);
        const std::string ownPath = dir_.file("ai-tests.dat");
        own.writeTo(ownPath);
        std::vector<std::string> paths = drav::standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/");
        paths.push_back(ownPath);
        drav::setGamePack(std::make_shared<drav::Datapack>(paths));
        drav::ItemDatabase::discard();
        drav::lua::installGameBindings();
        // Creatures' belongings are made by item scripts, which read the party.
        drav::lua::setScriptParty(&drav::lua::gameScriptParty());
    }
    void TearDown() override {
        drav::lua::setScriptParty(nullptr);
        drav::setFighterScriptLoader(nullptr);
        drav::lua::uninstallGameBindings();
        TurnTest::TearDown();
    }

    // Scripts the test adds to the packs, by path.
    virtual std::map<std::string, std::string> scripts() const { return {}; }

    lua_State* L() { return drav::battleScriptHost(battle())->get(); }

    // Runs Lua statements in the battle's state; "" or the error text.
    std::string run(const std::string& code) {
        lua_State* s = L();
        const int top = lua_gettop(s);
        std::string error;
        if (luaL_loadstring(s, code.c_str()) != LUA_OK || lua_pcall(s, 0, 0, 0) != LUA_OK) {
            const char* m = lua_tostring(s, -1);
            error = m ? m : "?";
        }
        lua_settop(s, top);
        return error;
    }
    // The value of an expression as tostring gives it, or "error: <message>".
    std::string eval(const std::string& expr) {
        const std::string error = run("__result = tostring(" + expr + ")");
        if (!error.empty()) return "error: " + error;
        lua_State* s = L();
        lua_getglobal(s, "__result");
        std::string out = lua_tostring(s, -1) ? lua_tostring(s, -1) : "nil";
        lua_pop(s, 1);
        return out;
    }
    void setGlobalInt(const char* name, std::int64_t value) {
        lua_pushinteger(L(), value);
        lua_setglobal(L(), name);
    }

private:
    drav::test::TempDir dir_;
};

}  // namespace aitest
