#pragma once
// One combatant on the battle grid: a character with a place, a side, a turn record
// and, for fighters the game steers, a script. The battle owns its fighters; other
// code holds them by id or by a pointer from the battle's map.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/Geometry.h"

namespace drav {

class Character;
namespace lua {
class ScriptEnvironment;
}

// Per-turn state of a fighter.
struct FighterTurn {
    std::int32_t initiativeDelay = 0;  // initiative time added during the turn
    std::int32_t movesLeft = 0;
};

// What a fighter remembers of the others.
struct AiTargetMemory {
    // The six resistance values (Fire, Cold, Magic, Shock, Poison, Fear) of another
    // fighter, by its id, as far as this fighter has learnt them from its hits.
    std::map<std::int32_t, std::array<std::int32_t, 6>> knownResistances;

    void learnResistance(std::int32_t fighterId, int kind, std::int32_t value);

    // Cells where enemies were seen or heard moving, with the battle round of each.
    std::set<IntVector2> rememberedEnemyCells;
    std::map<IntVector2, std::int32_t> rememberedAt;
};

// Fighter sides.
inline constexpr std::int32_t kSideParty = 1;
inline constexpr std::int32_t kSideEnemy = 2;
inline constexpr std::int32_t kSideAlly = 4;

class Fighter {
public:
    // Takes the next fighter id (ids start at 1 and are never reused in a run).
    Fighter();
    ~Fighter();
    Fighter(const Fighter&) = delete;
    Fighter& operator=(const Fighter&) = delete;

    std::int32_t id = 0;
    Character* character = nullptr;  // not owned
    std::unique_ptr<lua::ScriptEnvironment> script;  // none for a fighter the player steers
    FighterTurn turn;
    AiTargetMemory ai;
    std::int32_t x = -1, y = -1;  // top-left cell; (-1, -1) until placed
    std::int32_t side = kSideEnemy;
    std::int32_t originalSide = kSideEnemy;
    std::int32_t bleeding = 0;  // each unit costs hit points at the fighter's turn start
    std::uint8_t present = 1;    // 0 while hidden
    std::int32_t facing = 4;     // keypad direction
    std::uint16_t animationCounter = 0;  // drawn animated while above 0
    std::uint32_t flags = 0;     // kFighter... bits

    IntVector2 cell() const { return {x, y}; }

    // The fighter's name for messages: form 0 the character's name, 1 its first
    // further text (the "the ..." form), 2 its second (the "a ..." form); capitalising
    // raises the first letter of forms 1 and 2. (What a fighter that the viewer
    // cannot see or a hallucinating viewer is shown comes with battle vision; until
    // then every fighter is named as if seen.)
    std::string displayName(int form, bool capitalise, bool ignoreVisibility) const;

    // The battle side of a death: the fighter loses its moves, its character counts
    // as dead and the script's "onDeath" runs with the fighter's id when it defines
    // one. (Afterlife summons and corpses come with the battle's death rules.)
    void die();

    // Blood where the fighter died, in the character's blood colour; none for a
    // character that does not bleed.
    void spillBlood();

    // Plays the hurt voice of the fighter's character (its own bank, else its race's).
    void playHurtVoice();
};

}  // namespace drav
