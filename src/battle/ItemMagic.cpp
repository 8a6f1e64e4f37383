#include "battle/ItemMagic.h"

#include <cstdlib>
#include <string>

#include "battle/Battle.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "world/World.h"

namespace drav {

void useItemMagicEffect(Character* user, Item* instrument) {
    if (!user || !instrument || instrument->empty()) return;
    if (const BaseItem* base = ItemDatabase::instance().baseOf(*instrument); base && base->useSound != 0)
        playSound(base->useSound);
    user->changeMana(-(std::rand() % 5));
    const char* format = getStringTable().get(kInstrumentPlayedText);
    Battle* battle = battleRunning ? currentBattle : nullptr;
    if (!battle) {
        showMessage(formatString(format, user->name));
        return;
    }
    const Fighter* current = battle->activeFighter;
    const std::string who = current ? current->displayName(0, true, false) : user->name;
    battle->queueMessage(formatString(format, who), 1.0);
}

}  // namespace drav
