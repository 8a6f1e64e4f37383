#pragma once
// The small families every script may use: the script utilities (include, strGet and
// two settings), distances and a weighted draw, sounds, sprites, and the quest data.
#include "script/Lua.h"

namespace drav {
struct SpriteDef;
}

namespace drav::lua {

template <class T>
struct UsertypeName;
template <>
struct UsertypeName<SpriteDef> {
    static constexpr const char* value = "SpriteDef";
};

// The usertype SpriteDef: spriteId (the texture index), x, y, w, h.
void registerSpriteType(lua_State* L);
// include, gsGetBattleMessageDelay, gsEnableExperimentalCombatMechanics, strGet.
void registerScriptUtilities(lua_State* L);
// getDistanceBetween, getSquaredDistanceBetween, rndDiscreteIntegerDistribution.
void registerMathBindings(lua_State* L);
// sndPlaySample.
void registerSoundBindings(lua_State* L);
// gfxGetSpriteId, gfxGetSpriteFromAtlas.
void registerGraphicsBindings(lua_State* L);
// quSetQuestData, quGetQuestData.
void registerQuestBindings(lua_State* L);

}  // namespace drav::lua
