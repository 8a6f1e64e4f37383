#include "bindings/UtilityBindings.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/BindingSupport.h"
#include "bindings/PartyBindings.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "render/Sprite.h"
#include "render/SpriteIndex.h"
#include "rpg/Race.h"
#include "script/CoreTypes.h"
#include "script/LuaUsertype.h"

namespace drav::lua {

namespace {

// The texture name whose id scripts still use for the atlas that took its place.
constexpr std::uint32_t kRetiredTextureName = 0x1546A86Eu;
constexpr std::uint32_t kRetiredTextureReplacement = 0x2DE0DBD6u;

ScriptParty& requireScriptParty(const char* function) {
    if (ScriptParty* party = scriptParty()) return *party;
    throw std::runtime_error(std::string(function) + ": there is no party");
}

// Runs a pack file as if its text stood in the calling script: its globals land in
// that script's environment (the globals when no script is running). A missing file
// runs nothing. Errors carry the included file's name and line.
void includeFile(lua_State* L, const std::string& path) {
    std::string text;
    if (auto pack = gamePack(); pack && pack->contains(path)) text = pack->readText(path);
    if (text.empty()) return;
    const lua_Integer number = activeScriptNumber(L);
    detail::StackGuard guard(L);
    detail::ensureStack(L, 5);
    lua_pushcfunction(L, &detail::messageHandler);
    const int handler = lua_gettop(L);
    const std::string chunkName = "@" + path;
    detail::loadText(L, text.data(), text.size(), chunkName.c_str());
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushliteral(L, "environments");
    bool found = false;
    if (lua_rawget(L, -2) == LUA_TTABLE && number > 0) found = lua_rawgeti(L, -1, number) == LUA_TTABLE;
    if (found) {
        lua_replace(L, -3);  // the environment takes the globals' place
        lua_pop(L, 1);
    } else {
        lua_settop(L, handler + 2);  // keep the chunk and the globals
    }
    // A text chunk's only upvalue is its _ENV.
    lua_setupvalue(L, handler + 1, 1);
    detail::protectedCallAt(L, handler, 0, 0);
}

}  // namespace

void registerSpriteType(lua_State* L) {
    Usertype<SpriteDef>(L)
        .constructors<SpriteDef()>()
        .field("spriteId", &SpriteDef::textureIndex)
        .field("x", &SpriteDef::x)
        .field("y", &SpriteDef::y)
        .field("w", &SpriteDef::w)
        .field("h", &SpriteDef::h);
}

void registerScriptUtilities(lua_State* L) {
    setGlobal(L, "include", &includeFile);
    setGlobal(L, "gsGetBattleMessageDelay", [] { return static_cast<float>(config().messageDelay) / 1000.0f; });
    setGlobal(L, "gsEnableExperimentalCombatMechanics", [] { return config().experimentalCombatMechanics; });
    setGlobal(L, "strGet", [](const std::string& id) {
        const char* text = getStringTable().get(crc32OfString(id));
        return std::string(text ? text : "");
    });
}

void registerMathBindings(lua_State* L) {
    setGlobal(L, "getDistanceBetween", [](const IntVector2& a, const IntVector2& b) {
        const float dx = static_cast<float>(a.x) - static_cast<float>(b.x);
        const float dy = static_cast<float>(a.y) - static_cast<float>(b.y);
        return std::sqrt(dx * dx + dy * dy);
    });
    setGlobal(L, "getSquaredDistanceBetween", [](const IntVector2& a, const IntVector2& b) {
        const std::int64_t dx = std::int64_t{a.x} - b.x, dy = std::int64_t{a.y} - b.y;
        return dx * dx + dy * dy;
    });
    // Drawn from a generator of its own, so the draw never disturbs the game's
    // sequence; its seed comes from the device, or from the fixed seeds of a replayed
    // game. The keys are taken in ascending order: the order Lua walks a table in
    // depends on how the table was built and changed, so the same weights could
    // otherwise pick differently under the same seed.
    setGlobal(L, "rndDiscreteIntegerDistribution", [](const Table& weights) {
        std::vector<std::pair<std::int32_t, double>> entries;
        weights.forEach([&](const Object& key, const Object& value) {
            entries.emplace_back(key.as<std::int32_t>(), static_cast<float>(value.as<double>()));
        });
        if (entries.empty()) throw std::runtime_error("rndDiscreteIntegerDistribution: the table of weights is empty");
        if (entries.size() == 1) return entries.front().first;
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<double> w;
        for (const auto& e : entries) w.push_back(e.second);
        Random random;
        return entries[static_cast<std::size_t>(random.weightedIndex(w))].first;
    });
}

void registerSoundBindings(lua_State* L) {
    setGlobal(L, "sndPlaySample", [](const std::string& bank) { playSound(crc32Update(0, bank)); });
}

void registerGraphicsBindings(lua_State* L) {
    setGlobal(L, "gfxGetSpriteId", [](const std::string& texture) {
        const std::uint32_t id = crc32Update(0, texture);
        SpriteIndex& index = tableSpriteIndex();
        return index.textureId(id == kRetiredTextureName ? kRetiredTextureReplacement : id);
    });
    setGlobal(L, "gfxGetSpriteFromAtlas", [](const std::string& name) { return tableSpriteIndex().sprite(name); });
}

void registerQuestBindings(lua_State* L) {
    setGlobal(L, "quSetQuestData", [](std::int32_t key, std::int32_t value) {
        ScriptParty& party = requireScriptParty("quSetQuestData");
        checkQuestDataRoom(party, key, "quSetQuestData");
        party.setQuestData(key, value);
    });
    setGlobal(L, "quGetQuestData",
              [](std::int32_t key) { return requireScriptParty("quGetQuestData").questData(key); });
}

}  // namespace drav::lua
