// A script from a pack, loaded the way level and fighter scripts are and called
// through their hooks. Whatever the text does ends at worst in a script error: no
// crash, no hang (the instruction bound holds for long library calls too) and no
// exhausted memory (the host's cap), and the host answers the next script as before.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bindings/GameBindings.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "support/FuzzSupport.h"

namespace {

// Takes the game pack away again however the run ends.
struct GamePackScope {
    explicit GamePackScope(std::shared_ptr<drav::Datapack> pack) { drav::setGamePack(std::move(pack)); }
    ~GamePackScope() { drav::setGamePack(nullptr); }
};

constexpr const char* kPath = "Scripts/Levels/Fuzz.lua";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Small bounds keep every run short; the game's own are far larger.
    static const bool bounded = [] {
        drav::lua::setInstructionLimit(200'000);
        drav::lua::setMemoryLimit(std::size_t{24} << 20);
        drav::lua::installGameBindings();
        return true;
    }();
    (void)bounded;
    static const drav::fuzz::ScratchFile file("drav-fuzz-script");
    static const drav::lua::StatePtr host = drav::lua::newHost();

    drav::PackWriter writer;
    writer.add(kPath, std::string(drav::fuzz::asText(data, size)));
    file.write(writer.build());
    GamePackScope scope(std::make_shared<drav::Datapack>(std::vector<std::string>{file.path()}));

    try {
        drav::lua::ScriptEnvironment script(kPath, host);
        // The hooks of level and fighter scripts, each with arguments of its kind.
        auto hook = [&](const char* name, auto&&... args) {
            if (!script.hasFunction(name)) return;
            try {
                script.call(name, args...);
            } catch (const drav::lua::Error&) {
            }
        };
        hook("onLoaded");
        hook("onEnter", true, 0);
        hook("onPartySteppedTo", drav::IntVector2(3, 4));
        hook("tick", 1);
        hook("chooseSpell", 1);
    } catch (const drav::lua::Error&) {
    }
    // Nothing the script did keeps the host from working.
    host->run("__fuzzCheck = 6 * 7");
    DRAV_FUZZ_CHECK(drav::lua::globals(host->get()).get<int>("__fuzzCheck") == 42);
    DRAV_FUZZ_CHECK(host->memoryUsed() <= host->memoryLimit());
    return 0;
}
