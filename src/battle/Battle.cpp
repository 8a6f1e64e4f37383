#include "battle/Battle.h"

#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "core/Config.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"

namespace drav {

bool battleRunning = false;
Battle* currentBattle = nullptr;

Battle::Battle() = default;
Battle::~Battle() = default;

Fighter& Battle::addFighter(std::unique_ptr<Fighter> fighter) {
    Fighter& f = *fighter;
    fighters[f.id] = std::move(fighter);
    return f;
}

Fighter* Battle::findFighterOfCharacter(const Character* character) const {
    if (!character) return nullptr;
    for (const auto& [id, f] : fighters)
        if (f && f->character == character) return f.get();
    return nullptr;
}

Fighter* Battle::findFighter(std::int32_t id) const {
    const auto it = fighters.find(id);
    return it == fighters.end() ? nullptr : it->second.get();
}

void Battle::queueMessage(const std::string& text, double waitFactor) {
    pushMessage(text);
    if (waitFactor > 0.0) queueWait(messageWaitSeconds() * waitFactor);
}

void Battle::pushMessage(const std::string& text) { state.pushEvent(makeMessageEventFromString(text)); }

void Battle::queueWait(double seconds) { state.pushEvent(std::make_unique<WaitEvent>(seconds)); }

double Battle::messageWaitSeconds() const {
    const double seconds = config().messageDelay / 1000.0;
    return quickCombat ? seconds * 0.1 : seconds;
}

void Battle::queueLoseAllMoves(std::int32_t fighterId) {
    state.pushEvent(std::make_unique<LoseAllMovesEvent>(fighterId));
}

void Battle::queueCheckDeath(std::int32_t fighterId, std::int32_t cause, bool flag) {
    state.pushEvent(std::make_unique<CheckDeathEvent>(fighterId, cause, flag));
}

void Divide(Fighter& fighter) {
    Battle* battle = currentBattle;
    Character* original = fighter.character;
    if (!battle || !original || original->deadOrAbsent != 0) return;
    const IntVector2 here = fighter.cell();
    const IntVector2 steps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const IntVector2& step : steps) {
        const IntVector2 cell = here + step;
        if (cell.x < 0 || cell.y < 0 || cell.x >= kBattleGridSize || cell.y >= kBattleGridSize ||
            battle->fighterAt(cell))
            continue;
        auto half = std::make_unique<Character>(*original);
        // The new half carries nothing: what the creature had is not doubled. Only
        // the active effects go over, with their time and flags.
        half->inventory = Inventory();
        half->effects.clear();
        for (const auto& [id, state] : original->effects)
            if (state.strength != 0) half->effects.emplace(id, state);
        const std::int32_t hp = hitPoints(*original);
        changeHitPoints(*original, -(hp / 2));
        const std::int32_t kept = hitPoints(*original);
        half->hitPointFraction = 0;
        changeHitPoints(*half, kept);
        auto newFighter = std::make_unique<Fighter>();
        newFighter->character = half.get();
        newFighter->side = fighter.side;
        newFighter->originalSide = fighter.originalSide;
        newFighter->x = cell.x;
        newFighter->y = cell.y;
        battle->spawnedCharacters.push_back(std::move(half));
        battle->addFighter(std::move(newFighter));
        return;
    }
}

}  // namespace drav
