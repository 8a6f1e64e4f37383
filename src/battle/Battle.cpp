/*
 * Holds the running battle: fighters owned by id in a map, the turn scheduler, the field and an
 * event queue kept in state. Nearly every queue method only wraps its arguments in an event object
 * and appends it through queueEvent. The work happens later, when the queue runs, so values such
 * as bleeding are read at that time. Two globals, battleRunning and currentBattle, say whether a
 * battle is live and which one.
 */
#include "battle/Battle.h"

#include <algorithm>

#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "core/Config.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"

namespace drav {

// runningBattle answers null unless both globals agree, so setting currentBattle alone does not
// expose a battle.
bool battleRunning = false;
Battle* currentBattle = nullptr;

// The scheduler and the field's callback keep this pointer, which the deleted copy operations keep
// from being duplicated into a copy.
Battle::Battle() : scheduler(std::make_unique<InitiativeScheduler>(this)), mapView(std::make_unique<BattleMapView>()) {
    // The field's countdowns (webs, fires, clouds) take their turns in the turn order.
    field.timedCallbacks = [this](std::int32_t initiative, std::function<bool()> callback) {
        scheduler->addTimedCallback(initiative, std::move(callback));
    };
}
Battle::~Battle() = default;

Fighter& Battle::addFighter(std::unique_ptr<Fighter> fighter) {
    // The reference is taken before the move, because fighter is empty afterwards. A fighter
    // already stored under the same id is destroyed.
    Fighter& f = *fighter;
    fighters[f.id] = std::move(fighter);
    return f;
}

// Matching is by pointer identity in a walk over every fighter, so an equal but separate Character
// record does not match. A null argument returns null at once.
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

void Battle::beginRound() {
    // Ids are gathered first and erased afterwards, since erasing during the range-for would break
    // its iteration.
    std::vector<std::int32_t> gone;
    for (const auto& [id, f] : fighters) {
        const Character* c = f ? f->character : nullptr;
        // A fighter leaves only when its character is dead or absent and carries
        // kCharacterDropFighter. Other dead fighters stay in the map.
        if (c && c->deadOrAbsent != 0 && (c->flags & kCharacterDropFighter) != 0) gone.push_back(id);
    }
    for (const std::int32_t id : gone) {
        // activeFighter is cleared before the erase, so it never points at a destroyed fighter.
        if (activeFighter && activeFighter->id == id) activeFighter = nullptr;
        fighters.erase(id);
    }
    ++round;
}

void Battle::centerViewOn(IntVector2 cell) {
    if (mapView) mapView->centerOn(cell);
}

void Battle::queueEvent(std::unique_ptr<BattleEvent> event) { state.pushEvent(std::move(event)); }

void Battle::insertEvent(std::unique_ptr<BattleEvent> event, std::size_t index) {
    state.insertEvent(std::move(event), index);
}

double Battle::messageWaitSeconds() const {
    const float seconds = messageDelaySeconds();
    // For example, a 0.8 second delay becomes 0.08 seconds in quick combat.
    return quickCombat ? seconds * 0.1f : seconds;
}

void Battle::queueMessage(const std::string& text, double waitFactor) {
    pushMessage(text);
    // The message is queued before its wait, so the wait follows it. For example, a 0.5 second
    // delay with factor 2 waits 1 second. A factor of zero or less queues no wait.
    if (waitFactor > 0.0) queueWait(static_cast<float>(messageWaitSeconds()) * static_cast<float>(waitFactor));
}

void Battle::queueMessageFunction(std::function<std::string()> text, double waitFactor) {
    pushMessageFunction(std::move(text));
    if (waitFactor > 0.0) queueWait(static_cast<float>(messageWaitSeconds()) * static_cast<float>(waitFactor));
}

void Battle::pushMessage(const std::string& text) { queueEvent(std::make_unique<MessageBattleEvent>(text)); }

void Battle::pushMessageFunction(std::function<std::string()> text) {
    queueEvent(std::make_unique<MessageBattleEvent>(std::move(text)));
}

void Battle::queueClearMessage() { queueEvent(std::make_unique<ClearMessageBattleEvent>()); }

// The seconds are narrowed to float for the event.
void Battle::queueWait(double seconds) { queueEvent(std::make_unique<WaitBattleEvent>(static_cast<float>(seconds))); }
void Battle::queueWaitUntilNextFrame() { queueEvent(std::make_unique<WaitUntilNextFrameBattleEvent>()); }
void Battle::queueWaitUntilParticlesDone() { queueEvent(std::make_unique<WaitUntilParticlesDoneBattleEvent>()); }
void Battle::queueWaitUntilTargetingDone() { queueEvent(std::make_unique<WaitUntilTargetingDoneBattleEvent>()); }
void Battle::queueStartTimer() { queueEvent(std::make_unique<StartTimerBattleEvent>()); }
void Battle::queueWaitTimer(float seconds) { queueEvent(std::make_unique<WaitTimerBattleEvent>(seconds)); }
// This is the same as a message-delay wait with factor 1.
void Battle::queueWaitTimerUntilDefaultMessageDelay() { queueMessageDelayWait(1.0f); }
void Battle::queueMessageDelayWait(float factor) {
    queueEvent(std::make_unique<WaitTimerUntilDefaultMessageDelayBattleEvent>(factor));
}

// Each begin is meant to be matched by a later queueEndCondition that closes the block.
void Battle::queueBeginCondition(std::function<bool()> predicate) {
    queueEvent(std::make_unique<BeginEventCondition>(std::move(predicate)));
}
void Battle::queueEndCondition() { queueEvent(std::make_unique<EndEventCondition>()); }

void Battle::queueAnimateFighter(std::int32_t fighterId) {
    queueEvent(std::make_unique<AnimateFighterBattleEvent>(fighterId));
}
void Battle::queueUnanimateFighter(std::int32_t fighterId) {
    queueEvent(std::make_unique<UnanimateFighterBattleEvent>(fighterId));
}
void Battle::queueLoseAllMoves(std::int32_t fighterId) {
    queueEvent(std::make_unique<LoseAllMovesBattleEvent>(fighterId));
}
void Battle::queueUpdateFighterFacing(std::int32_t fighterId, IntVector2 cell) {
    queueEvent(std::make_unique<UpdateFighterFacingBattleEvent>(fighterId, cell));
}
void Battle::queueUpdateFighterFacing(std::int32_t fighterId, std::int32_t facing) {
    queueEvent(std::make_unique<UpdateFighterFacingBattleEvent>(fighterId, facing));
}
void Battle::queueCenterView(IntVector2 cell, bool onlyIfOutsideMargin, bool onlyIfVisible) {
    queueEvent(std::make_unique<CenterViewBattleEvent>(cell, onlyIfOutsideMargin, onlyIfVisible));
}
void Battle::queueCenterViewToFighter(std::int32_t fighterId, bool onlyIfOutsideMargin, bool onlyIfVisible) {
    queueEvent(std::make_unique<CenterViewToFighterBattleEvent>(fighterId, onlyIfOutsideMargin, onlyIfVisible));
}

void Battle::queuePlaySound(std::uint32_t soundId) { queueEvent(std::make_unique<PlaySoundBattleEvent>(soundId)); }
void Battle::queueSpriteAnimation(std::uint32_t animationId, IntVector2 point, float lifetime) {
    queueEvent(std::make_unique<SpriteAnimationBattleEvent>(animationId, point, lifetime));
}
void Battle::queueShootArrow(IntVector2 fromPixel, IntVector2 toPixel) {
    queueEvent(std::make_unique<ShootArrowBattleEvent>(fromPixel, toPixel));
}
void Battle::queueAddItem(const Item& item, IntVector2 cell) {
    queueEvent(std::make_unique<AddItemBattleEvent>(item, cell));
}

void Battle::queueApplyDamage(std::int32_t attackerId, std::int32_t targetId, const Damage& damage, bool showMessage,
                              const std::string& text) {
    queueEvent(std::make_unique<ApplyDamageBattleEvent>(attackerId, targetId, damage, showMessage, text));
}

void Battle::queueCheckDeath(std::int32_t fighterId, std::int32_t cause, bool showMessage) {
    queueEvent(std::make_unique<CheckDeathBattleEvent>(fighterId, cause, showMessage));
}

void Battle::queueCheckDeathWithText(std::int32_t fighterId, std::int32_t cause, bool showMessage,
                                     const std::string& text) {
    queueEvent(std::make_unique<CheckDeathBattleEvent>(fighterId, cause, showMessage, text));
}

void Battle::queueBleeding(const Fighter& fighter) {
    const std::int32_t id = fighter.id;
    // The lambda captures the id, not the fighter. It looks the fighter up when the event runs, so
    // a fighter removed meanwhile is skipped, and the bleeding counter is the one current at that
    // moment.
    queueCustom(std::function<void()>([this, id] {
        Fighter* f = findFighter(id);
        if (f && f->character) f->character->loseHitPoints(f->bleeding);
    }));
}

void Battle::queueCustom(std::function<void()> action) {
    queueEvent(std::make_unique<CustomBattleEvent>(std::move(action)));
}
// This overload takes a per-frame function that receives a float each frame.
void Battle::queueCustom(std::function<bool(float)> perFrame) {
    queueEvent(std::make_unique<CustomBattleEvent>(std::move(perFrame)));
}

}  // namespace drav
