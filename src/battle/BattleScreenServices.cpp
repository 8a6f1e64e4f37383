/*
 * Keeps one process-wide set of screen services, made on first use.
 */
#include "battle/BattleScreenServices.h"

namespace drav {

BattleScreenServices& battleScreenServices() {
    static BattleScreenServices services;
    return services;
}

}  // namespace drav
