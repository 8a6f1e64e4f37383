#include "bindings/ArenaBindings.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "battle/Arena.h"
#include "battle/BattleStartIds.h"
#include "bindings/BindingSupport.h"
#include "bindings/PartyBindings.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "script/LuaFunction.h"

namespace drav::lua {

void registerArenaBindings(lua_State* L) {
    // Seeds are whole numbers of any size a script writes; they wrap to 32 bits. The
    // factor must be a number a float can hold.
    setGlobal(L, "arnGenerateNextOpponent", [](std::int32_t templateType, std::int64_t seed, double factor) {
        if (!std::isfinite(factor) || std::fabs(factor) > 1000.0)
            throw std::runtime_error("arnGenerateNextOpponent: the strength factor " + std::to_string(factor) +
                                     " is out of range");
        Arena::generateNextOpponent(templateType, static_cast<std::uint32_t>(seed), static_cast<float>(factor));
    });
    setGlobal(L, "arnGetGeneratedOpponentName", []() -> std::string {
        const Character* opponent = Arena::generatedOpponent();
        if (!opponent) throw std::runtime_error("arnGetGeneratedOpponentName: no opponent has been generated yet");
        return opponent->name;
    });
    setGlobal(L, "arnAttemptToFight",
              [](std::int32_t opponentType, std::int32_t masterType, std::int32_t winsKey, std::int32_t stake,
                 std::int32_t conversationFlag) {
                  // A win is counted under the key, and every member is marked: neither may
                  // grow the party's records past what a save keeps.
                  PartyData& party = requireParty("arnAttemptToFight");
                  checkQuestDataRoom(gameScriptParty(), winsKey, "arnAttemptToFight");
                  for (int slot = 0; slot < party.membersEnd(); ++slot)
                      checkPropertyRoom(party.member(slot), startid::kArenaMemberProperty, "arnAttemptToFight",
                                        "the arena's mark");
                  Arena::attemptToFight(opponentType, masterType, winsKey, stake, conversationFlag);
                  return 0;
              });
}

}  // namespace drav::lua
