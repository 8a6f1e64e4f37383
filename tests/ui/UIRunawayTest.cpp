// A view's script or expression stuck in a loop is stopped with an error naming the
// script, and the view's script goes on working afterwards; a clip is popped however
// a draw ends.
#include <gtest/gtest.h>

#include "script/LuaState.h"
#include "script/ScriptEnvironment.h"
#include "ui/UIViewTestSupport.h"

namespace drav::test {
namespace {

using nlohmann::json;

class LowInstructionLimit {
public:
    LowInstructionLimit() : saved_(lua::instructionLimit()) { lua::setInstructionLimit(200'000); }
    ~LowInstructionLimit() { lua::setInstructionLimit(saved_); }

private:
    std::int64_t saved_;
};

TEST(UIRunawayTest, ExpressionsAndScriptFunctionsAreStopped) {
    LowInstructionLimit limit;
    ViewFixture v(Files{{"UI/Scripts/Spin.lua", "LEFT = 10\nfunction onShow() while true do end end\n"},
                        {"UI/Views/T.json", R"({"Script": "UI/Scripts/Spin.lua", "Components": []})"}});
    RecordingView& view = v.load("UI/Views/T.json");
    auto component = std::make_shared<UIComponent>(view);

    try {
        component->parseNumber(json("(function() while true do end end)()"));
        FAIL() << "the expression was not stopped";
    } catch (const lua::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find(lua::kRunawayMessage), std::string::npos) << m;
        EXPECT_NE(m.find("UI/Scripts/Spin.lua"), std::string::npos) << m;
    }
    try {
        view.scriptEnvironment()->call("onShow");
        FAIL() << "the script function was not stopped";
    } catch (const lua::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("function 'onShow' of script 'UI/Scripts/Spin.lua'"), std::string::npos) << m;
    }
    EXPECT_EQ(component->parseNumber(json("LEFT * 2")), 20);
}

}  // namespace
}  // namespace drav::test

namespace drav::test {
namespace {

TEST(UIClipScopeTest, AThrowingDrawLeavesNoClipBehind) {
    RecordingCanvas canvas({800, 600});
    try {
        const UIClipScope clip(canvas, Rect(10, 10, 100, 100));
        throw std::runtime_error("the map draw failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(canvas.clipDepth(), 0u);
}

}  // namespace
}  // namespace drav::test
