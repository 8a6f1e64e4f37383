#include "bindings/LevelBindings.h"

#include <memory>

#include "script/LuaFunction.h"
#include "script/ScriptHost.h"
#include "world/LevelChange.h"
#include "world/Stairs.h"
#include "world/World.h"
#include "world/WorldAction.h"

namespace drav::lua {

namespace {

class GoToLevelAction : public WorldAction {
public:
    GoToLevelAction(std::int32_t levelId, IntVector2 cell) : levelId_(levelId), cell_(cell) {}
    void execute() override {
        try {
            goToLevel(levelId_, cell_);
        } catch (const LevelChangeError& e) {
            showMessage(e.what());
        }
    }

private:
    std::int32_t levelId_;
    IntVector2 cell_;
};

}  // namespace

void requestGoToLevel(std::int32_t levelId, IntVector2 cell) {
    if (!hasWorld()) return;
    getWorld().pushAction(std::make_unique<GoToLevelAction>(levelId, cell));
}

void registerLevelBindings(lua_State* L) {
    setGlobal(L, "levGotoLevel", [](std::int32_t levelId, const IntVector2& cell) { requestGoToLevel(levelId, cell); });
}

void installLevelBindings() { setFamilyRegistrar(Family::Level, &registerLevelBindings); }

}  // namespace drav::lua
