// Melee blows, shots and their resolution.
//
// For now a blow only costs the attacker its moves and says so on the message
// line; hit resolution, damage and the after-effects replace this.
#include <algorithm>
#include <string>

#include "battle/Battle.h"
#include "battle/Fighter.h"

namespace drav {

void Battle::meleeAttack(Fighter& attacker, Fighter& defender) {
    attack(defender, attacker, 0, false, false, false);
}

void Battle::attack(Fighter& defender, Fighter& attacker, std::int32_t /*hand*/, bool /*thrown*/, bool /*dualWield*/,
                    bool /*stumbled*/) {
    attacker.turn.movesLeft = std::max(attacker.turn.movesLeft - 3, 0);
    attacker.turn.initiativeDelay += 10000;
    queueUpdateFighterFacing(attacker.id, defender.cell());
    queueMessage(attacker.displayName(0, true, false) + " attacks " + defender.displayName(1, false, false) + ".", 1.0);
}

void Fighter::fireRangedWeapon() {
    turn.movesLeft = 0;
    turn.initiativeDelay += 10000;
}

}  // namespace drav
