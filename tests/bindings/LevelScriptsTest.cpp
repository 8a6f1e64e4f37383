// Every level script of the sample world loads and answers its hooks through the
// real bindings; the scripts that greet a first visit say so once, on the first
// visit only.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "bindings/BindingsTestSupport.h"
#include "script/ScriptEnvironment.h"

namespace {

using bindingstest::BindingWorld;

TEST_F(BindingWorld, EveryLevelScriptOfTheSampleWorldRunsItsHooks) {
    const std::filesystem::path folder = std::filesystem::path(DRAV_SOURCE_DIR) / "content/Scripts/Levels";
    const std::set<std::string> greeters{"Village.lua", "Cellars.lua", "Watchtower.lua", "Chapel.lua", "Dukhada.lua",
                                         "Hollow.lua", "Overland.lua"};
    // Where the party stands when it arrives; the vale greets it on the village's mark,
    // where every way out of the village leads.
    const std::map<std::string, drav::IntVector2> arrivals{{"Overland.lua", {20, 15}}};
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".lua") continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        ++scripts;
        drav::Level level(10, 10);
        const auto arrival = arrivals.find(name);
        drav::partyCell = arrival == arrivals.end() ? drav::IntVector2{0, 0} : arrival->second;
        ASSERT_NO_THROW(level.loadScript(name, drav::getWorld().scriptHost()));
        drav::lua::ScriptEnvironment& script = *level.script;
        drav::MessageLog::instance().clear();
        if (script.hasFunction("onLoaded")) {
            EXPECT_NO_THROW(script.call("onLoaded"));
        }
        if (script.hasFunction("onEnter")) {
            EXPECT_NO_THROW(script.call("onEnter", true, 0));
            EXPECT_EQ(drav::MessageLog::instance().size(), greeters.count(name) ? 1u : 0u);
            if (greeters.count(name)) {
                EXPECT_FALSE(drav::MessageLog::instance().messages()[0].text.empty());
            }
            drav::MessageLog::instance().clear();
            EXPECT_NO_THROW(script.call("onEnter", false, 3600));
            EXPECT_TRUE(drav::MessageLog::instance().empty()) << "a second visit is not greeted";
        }
        if (script.hasFunction("onSearch")) {
            EXPECT_FALSE(script.callBoolWithIntPositionString("onSearch", 0, {2, 2}, ""));
        }
        if (script.hasFunction("shouldForceRandomEncounter")) {
            EXPECT_FALSE(script.call<bool>("shouldForceRandomEncounter", drav::IntVector2(2, 2)));
        }
    }
    EXPECT_GE(scripts, 5);
}

}  // namespace
