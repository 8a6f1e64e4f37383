#pragma once
// The arena functions of the arena master's conversation: generate the next
// gladiator, name it in the dialogue, and start the fight.
#include "script/Lua.h"

namespace drav::lua {

// arnGenerateNextOpponent(templateType, seed, factor),
// arnGetGeneratedOpponentName() and arnAttemptToFight(opponentType, masterType,
// winsKey, stake, conversationFlag).
void registerArenaBindings(lua_State* L);

}  // namespace drav::lua
