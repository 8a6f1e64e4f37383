// The turn cycle of a battle: sixteen steps run frame by frame, the start of a turn
// and its effects, the decision of a fighter, the end check and the Roots test.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "battle/Battle.h"
#include "battle/BattleAction.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleTurnIds.h"
#include "battle/BattleVision.h"
#include "battle/Damage.h"
#include "battle/Fighter.h"
#include "core/Config.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/TiledTexture.h"
#include "rpg/Character.h"
#include "rpg/Inventory.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"

namespace drav {

// Filled by checkEnd, which sets both flags to true and then clears them; stepAfterTurn reads them
// to choose the closing message. It is not touched while battle events are still pending.
BattleOutcome battleOutcome;

// One set of hooks shared by every fighter, built on the first call. Each hook may be empty, so
// every caller in this file checks it before calling.
FighterAiServices& fighterAiServices() {
    static FighterAiServices services;
    return services;
}

namespace {

std::string gameText(std::uint32_t id) { return getStringTable().get(id); }

// A null character has no effect and no power, so callers need no null test of their own.
bool has(const Character* c, std::uint32_t effect) { return c && c->hasEffect(effect); }
bool power(const Character* c, std::int32_t n) { return c && c->hasSpecialPower(n); }

void centreOn(Battle& battle, const Fighter& f) { battle.queueCenterViewToFighter(f.id, true, true); }

// A string-table text with the fighter's name (form, capitalised), factor 1.
void namedMessage(Battle& battle, std::uint32_t text, const Fighter& f, int form, bool capitalise,
                  double factor = 1.0) {
    battle.queueMessage(formatString(gameText(text), f.displayName(form, capitalise, false)), factor);
}

}  // namespace

// A null fighter is never accepted. A filter, when set, replaces the default test entirely;
// otherwise the fighter must be in battle, and also present unless includeAll_ is set.
bool FighterRange::accepts(const Fighter* f) const {
    if (!f) return false;
    if (filter_) return filter_(*f);
    return f->inBattle() && (includeAll_ || f->present != 0);
}

// --- the runner --------------------------------------------------------------------------

const BattleState::Step BattleState::kSteps[BattleState::kStepCount] = {
    &BattleState::stepNextFighter,   &BattleState::stepRunEvents, &BattleState::stepBeginTurn,
    &BattleState::stepRunEvents,     &BattleState::stepTurnEffects, &BattleState::stepRunEvents,
    &BattleState::stepDecide,        &BattleState::stepRunEvents, &BattleState::stepPerformAction,
    &BattleState::stepRunEvents,     &BattleState::stepMovesLeft, &BattleState::stepEndTurn,
    &BattleState::stepRunEvents,     &BattleState::stepAfterTurn, &BattleState::stepRunEvents,
    &BattleState::stepBattleOver,
};

// A step that returns true moves on to the next step, wrapping after the sixteenth. A step that
// returns false ends the frame and leaves the step unchanged, so it runs again on the next update.
void Battle::update(float dt) {
    // At most one turn starts in a frame: a round of fighters that cannot act and
    // queue nothing would otherwise spin inside one frame for ever.
    bool turnStarted = false;
    for (;;) {
        // A stale or corrupt index starts the cycle over at choosing the next fighter.
        if (state.step < 0 || state.step >= BattleState::kStepCount) state.step = 0;
        if (state.step == 0) {
            // Reaching step 0 a second time in one frame stops here, so the next turn begins on
            // the next update.
            if (turnStarted) return;
            turnStarted = true;
        }
        if (!(state.*BattleState::kSteps[state.step])(dt)) return;
        state.step = (state.step + 1) % BattleState::kStepCount;
    }
}

// The scheduler picks whose turn it is. Without a scheduler, or with nobody left to pick, the
// battle is finished here.
bool BattleState::stepNextFighter(float) {
    Battle& b = *owner;
    b.activeFighter = b.scheduler ? b.scheduler->next() : nullptr;
    // Nobody left to take a turn: the battle cannot go on, so it ends here.
    if (!b.activeFighter) {
        b.checkEnd();
        ended = true;
        // Set to 13, update then advances to 14. The pending events run there, and step 15 marks
        // the battle over, skipping the end-of-turn messages of stepAfterTurn.
        step = 13;
    }
    return true;
}

bool BattleState::stepBeginTurn(float) {
    if (Fighter* f = owner->activeFighter) f->startTurn();
    return true;
}

bool BattleState::stepTurnEffects(float) {
    if (Fighter* f = owner->activeFighter) owner->applyTurnStartEffects(*f);
    return true;
}

// Runs once per decision. For the player it returns false every frame, so it is asked again, until
// something ends the wait.
bool BattleState::stepDecide(float) {
    Battle& b = *owner;
    Fighter* f = b.activeFighter;
    if (!f) return true;
    Character* c = f->character;
    b.message.clear();
    // Taken before deciding, so stepPerformAction can tell whether the decision queued or spent
    // anything.
    movesBeforeDecision = f->turn.movesLeft;
    delayBeforeDecision = f->turn.initiativeDelay;
    if (f->aiControlled == 0 && !b.quickCombat) {
        waitingForPlayer = true;
        f->flags |= FighterFlag::AwaitingInput;
        // The wait ends when something is already queued, when an event is running, when the
        // fighter is gone or out of moves, or when the battle is decided.
        if (!f->turn.actions.empty() || !events.empty() || currentEvent || !c || c->deadOrAbsent != 0 ||
            f->turn.movesLeft <= 0 || b.checkEnd()) {
            waitingForPlayer = false;
            f->flags &= ~FighterFlag::AwaitingInput;
            return true;
        }
        return false;
    }
    // Quick combat switched on while the player was being asked: the pending wait is dropped and
    // the computer decides instead.
    if (b.quickCombat && waitingForPlayer) {
        waitingForPlayer = false;
        f->flags &= ~FighterFlag::AwaitingInput;
    }
    if (!c || c->deadOrAbsent != 0) return true;
    // A fighter without a script of its own gets the quick-combat script, if a provider is
    // installed.
    if (!f->script && fighterAiServices().giveQuickCombatScript) fighterAiServices().giveQuickCombatScript(*f);
    centreOn(b, *f);
    if (b.quickCombat)
        b.queueWaitUntilNextFrame();
    else
        b.queueWait(0.08);

    // Keep the remembered target while it is still a fair one, else choose anew.
    bool keep = false;
    if (f->ai.targetId != 0) {
        if (Fighter* t = b.findFighter(f->ai.targetId); t && t->character) {
            const Character* tc = t->character;
            keep = tc->deadOrAbsent == 0 && t->present && !has(tc, gridid::kInvisibilityEffect) &&
                   !has(tc, gridid::kRealityRippleEffect) && f->isHostileTo(*t) && f->canSee(*t) &&
                   (c->size != 0 || b.field.isReachable(f->cell(), t->cell(), true));
            if (keep) f->ai.rememberedAt[t->cell()] = b.round;
        }
    }
    if (!keep && fighterAiServices().chooseTarget) fighterAiServices().chooseTarget(*f);

    // Every hostile fighter this one can see is remembered with its cell and the current round.
    // These memories feed the AI's later choices.
    for (Fighter* other : b.fighterRange(false)) {
        if (f->isHostileTo(*other) && f->canSee(*other)) {
            f->ai.rememberedEnemyCells.insert(other->cell());
            f->ai.rememberedAt[other->cell()] = b.round;
        }
    }

    if (f->turn.movesLeft > 0) {
        // A script without a tick function decides nothing here. stepPerformAction then finds no
        // action and no change, and ends a computer fighter's turn.
        if (f->script) {
            // A failing decision passes the turn, even when it queued something
            // before it failed: asked again, it would most likely fail again.
            if (f->script->hasFunction("tick") && !b.callFighterScript(*f, "tick")) f->turn.movesLeft = 0;
        } else if (fighterAiServices().decide) {
            fighterAiServices().decide(*f);
        }
    }
    return true;
}

// Each queued action is executed in turn. Setting step to 6 makes update continue at 7, which runs
// the action's events, and then back here for the next action. An empty queue falls through to
// step 9.
bool BattleState::stepPerformAction(float) {
    Fighter* f = owner->activeFighter;
    if (!f) return true;
    if (std::unique_ptr<BattleAction> action = f->popAction()) {
        action->execute();
        action.reset();
        step = 6;
        return true;
    }
    // A computer decision that queued nothing and spent nothing would be asked
    // again and again without end: the fighter's turn is over instead. (The player
    // is simply asked again.)
    const bool computer = f->aiControlled != 0 || owner->quickCombat;
    // Both the moves and the delay unchanged since stepDecide means the decision did nothing.
    if (computer && f->turn.movesLeft == movesBeforeDecision && f->turn.initiativeDelay == delayBeforeDecision)
        f->turn.movesLeft = 0;
    return true;
}

// While moves are left and the battle goes on, step 5 leads update to step 6, so the fighter
// decides again. Otherwise the cycle goes on to end the turn.
bool BattleState::stepMovesLeft(float) {
    Fighter* f = owner->activeFighter;
    if (f && f->turn.movesLeft > 0 && f->inBattle() && f->present && !owner->checkEnd()) step = 5;
    return true;
}

bool BattleState::stepEndTurn(float) {
    Fighter* f = owner->activeFighter;
    // The hook runs only for a fighter still in battle.
    if (f && f->inBattle() && f->script && f->script->hasFunction("onEndTurn")) owner->callFighterScript(*f, "onEndTurn");
    return true;
}

bool BattleState::stepAfterTurn(float) {
    Battle& b = *owner;
    if (b.checkEnd()) {
        ended = true;
        // Whether a fighter of the side (now or before a charm) left the field.
        const auto someFled = [&b](std::int32_t side) {
            for (const auto& [id, f] : b.fighters)
                if (f && (f->side == side || f->originalSide == side) && (f->flags & FighterFlag::Fled)) return true;
            return false;
        };
        // A victory over enemies of whom some fled gets the fled text instead of the victory text.
        // A party that lost with some member fled gets its own text. A loss with nobody fled gets
        // no message here.
        if (battleOutcome.enemiesBeaten && !battleOutcome.partyDefeated) {
            b.queueMessage(gameText(someFled(kSideEnemy) ? turnid::kEnemiesFledText : turnid::kVictoryText), 1.25);
            b.queueWaitUntilParticlesDone();
        } else if (battleOutcome.partyDefeated && someFled(kSideParty)) {
            b.queueMessage(gameText(turnid::kPartyFledText), 1.25);
        }
        return true;
    }
    if (b.activeFighter && b.scheduler) b.scheduler->endTurn(*b.activeFighter);
    // 15 plus one wraps to 0, so the next fighter is chosen. The ended branch above returns with
    // step 13, which continues to 14 and 15.
    step = 15;
    return true;
}

// Returns false, so update stops here. Every later update calls this step again and changes
// nothing.
bool BattleState::stepBattleOver(float) {
    over = true;
    return false;
}

// --- the battle's side of it ----------------------------------------------------------------

bool Battle::checkEnd() {
    // While events are pending the battle is never judged over, and battleOutcome keeps its last
    // values.
    if (!state.events.empty()) return false;
    battleOutcome.partyDefeated = true;
    battleOutcome.enemiesBeaten = true;
    for (const Fighter* f : fighterRange(true)) {
        // A charmed enemy now fighting for the party still counts as an enemy through
        // originalSide, so the battle goes on while it stands. Only party slots count for the
        // party: allies alone cannot keep it from being defeated.
        if (f->side == kSideEnemy || f->originalSide == kSideEnemy) {
            battleOutcome.enemiesBeaten = false;
            break;
        }
    }
    for (const auto& [slot, f] : partyFighters()) {
        if (f->inBattle()) {
            battleOutcome.partyDefeated = false;
            break;
        }
    }
    return battleOutcome.partyDefeated || battleOutcome.enemiesBeaten;
}

// Pairs each of the first eight party slots with its fighter, keeping the slot number. Members
// without a fighter are left out. The result is empty when there is no party or no member list.
std::vector<std::pair<std::int32_t, Fighter*>> Battle::partyFighters() const {
    std::vector<std::pair<std::int32_t, Fighter*>> found;
    if (!hasParty() || !getParty().members) return found;
    auto& characters = getParty().members->characters;
    const std::size_t slots = std::min<std::size_t>(characters.size(), 8);
    for (std::size_t slot = 0; slot < slots; ++slot)
        if (Fighter* f = findFighterOfCharacter(&characters[slot])) found.emplace_back(std::int32_t(slot), f);
    return found;
}

// Returns false when the fighter has no script or when the call throws a std::exception. The
// failure text goes both to standard error and into the battle messages.
bool Battle::callFighterScript(Fighter& fighter, const char* function) {
    if (!fighter.script) return false;
    try {
        fighter.script->call(function, fighter.id);
        return true;
    } catch (const std::exception& e) {
        // Scripts come from the data packs: a failing one is reported and the battle
        // goes on without what it would have done.
        const std::string text = "Script " + fighter.script->path() + " failed in " + function + ": " + e.what();
        std::cerr << text << '\n';
        pushMessage(text);
        return false;
    }
}

void Battle::setTargetCells(const std::vector<IntVector2>& cells) {
    // Closing targeting and storing the cells together ends a cell choice in progress.
    state.targetingOpen = false;
    state.chosenCells = cells;
}

// Returns true when the fighter may move this turn. Being immaterial clears the roots outright.
// Otherwise an open-ended percent roll, plus a random value below the higher of the two attack
// damages, must exceed 100. For example, a roll of 80 with a best damage of 30 adds 0 to 29,
// reaching at most 109.
bool Battle::checkRoots(Fighter& f) {
    Character* c = f.character;
    if (!c || !c->hasEffect(turnid::kRootsEffect)) return true;
    if (c->hasSpecialPower(gridid::kPowerImmaterial)) {
        c->removeEffect(turnid::kRootsEffect);
        return true;
    }
    std::int32_t roll = sharedRandom().rollOpenEndedPercent(true);
    const std::int32_t m = std::max(c->attackDamage(0, false), c->attackDamage(1, false));
    if (m > 0) roll += std::rand() % m;
    centreOn(*this, f);
    if (roll > 100) {
        c->removeEffect(turnid::kRootsEffect);
        queueMessage(gameText(turnid::kBreaksRootsText), 1.0);
        return true;
    }
    namedMessage(*this, turnid::kHeldByRootsText, f, 1, false);
    // Held: every move of this turn is lost, through the event queue.
    queueLoseAllMoves(f.id);
    return false;
}

// Enemies are always run by the computer. Allies are too, unless the player-control property is
// present and nonzero. Every other fighter is run by the computer only in quick combat, or while
// it panics or is in blind rage.
void Battle::decideControl(Fighter& f) const {
    const Character* c = f.character;
    if (f.side == kSideEnemy) {
        f.aiControlled = 1;
    } else if (f.side == kSideAlly && !(c && c->hasProperty(turnid::kPlayerControlsAllyProperty) &&
                                         c->propertyValue(turnid::kPlayerControlsAllyProperty) != 0.0)) {
        f.aiControlled = 1;
    } else {
        f.aiControlled = quickCombat || has(c, turnid::kPanicEffect) || has(c, gridid::kBlindRageEffect) ? 1 : 0;
    }
}

// Without a current battle nothing happens. The AI hooks, vision and the onStartTurn script all
// run before the character's own changes below.
void Fighter::startTurn() {
    Battle* battle = currentBattle;
    if (!battle) return;
    if (fighterAiServices().refreshMemory) fighterAiServices().refreshMemory(*this);
    if (fighterAiServices().startTurn) fighterAiServices().startTurn(*this);
    if (vision) vision->update(*battle);
    if (script && script->hasFunction("onStartTurn")) battle->callFighterScript(*this, "onStartTurn");
    if (!character) return;
    Character& c = *character;
    const bool experimental = config().experimentalCombatMechanics;
    const Item& right = c.inventory.equipment[std::size_t(kSlotRightHand)];
    // A 5% chance per turn while the weapon with this base id is held in the right hand.
    if (!right.empty() && right.descriptor.baseId == turnid::kBlindRageWeaponBase && std::rand() % 100 < 5)
        c.addEffect(gridid::kBlindRageEffect, 1, 20);
    // Experimental mechanics add last turn's initiative delay to a pool property. Each full 1000
    // in the pool advances the character's time by one unit, and the rest is kept. For example, a
    // pool of 2350 advances time by 2 and keeps 350. Without these mechanics, each turn advances
    // time by 10.
    if (experimental) {
        c.setProperty(turnid::kInitiativePoolProperty,
                      c.getProperty(turnid::kInitiativePoolProperty) + turn.initiativeDelay);
        turn.initiativeDelay = 0;
    }
    flags &= ~(FighterFlag::EarnedExperience | FighterFlag::Held);
    if (!experimental) {
        c.advanceTime(10);
    } else if (const std::int32_t pool = c.getProperty(turnid::kInitiativePoolProperty); pool >= 1000) {
        c.advanceTime(pool / 1000);
        c.setProperty(turnid::kInitiativePoolProperty, pool % 1000);
    }
    // Computer-run turns rebuild the shared vision from scratch before deciding.
    if ((aiControlled != 0 || battle->quickCombat) && battle->sharedVision) {
        battle->sharedVision->clear();
        battle->sharedVision->update(*battle);
    }
    burnedThisTurn = 0;
    guarding = 0;
    c.setVariableBool(turnid::kTurnVariable, false);
}

// Sets this turn's moves from the character's move points, then lets each effect below take some
// or all of them away. A fighter without a character gets no moves at all.
void Battle::applyTurnStartEffects(Fighter& f) {
    if (!f.character) {
        f.turn.movesLeft = 0;
        return;
    }
    Character& c = *f.character;
    const bool experimental = config().experimentalCombatMechanics;

    f.turn.movesLeft = c.battleMovePoints();
    f.turn.initiativeDelay = 0;
    if (f.flags & FighterFlag::LoseMovesNextTurn) f.turn.movesLeft = 0;

    // A sleeper wakes when the roll is 0 to 10, so 11 times in 100.
    if (has(&c, gridid::kSleepEffect) && c.deadOrAbsent == 0 && std::rand() % 100 <= 10) {
        c.removeEffect(gridid::kSleepEffect);
        centreOn(*this, f);
        namedMessage(*this, turnid::kWokeUpText, f, 0, true);
    }

    // A fighter held this turn (frozen legs, paralysed, gone from the field, asleep,
    // stunned) has no moves, and nothing below gives it one back.
    const bool held = has(&c, turnid::kFrozenLegsEffect) || has(&c, gridid::kParalysisEffect) ||
                      has(&c, gridid::kRealityRippleEffect) || !f.canAct();
    if (held) f.turn.movesLeft = 0;

    f.checkHeldByNeighbours();

    if (f.bleeding > 0 && c.deadOrAbsent == 0) {
        queueBleeding(f);
        queueCheckDeathWithText(f.id, 3, true, formatString(gameText(turnid::kBledToDeathText), f.displayName(0, true, false)));
        const bool dropsShow = isCellFree(f.cell(), false) && field.blockAt(f.cell()) != gridid::kWaterBlock;
        // The drops on the floor are only drawn: the effects' generator places them.
        Random& drawn = effectsRandom();
        // Two draws are made for each drop before the show test, so the effects generator advances
        // by the same amount whether or not the drops are drawn. Each drop lands within 10 pixels
        // of the centre of the fighter's 32-pixel cell.
        for (std::int32_t i = 0; i < f.bleeding; ++i) {
            const float a = float(drawn.drawInt24() % 100000) / 99999.0f * 3.14159f * 2.0f;
            const float r = float(drawn.drawInt24() % 100000) / 99999.0f * 10.0f;
            if (!dropsShow || !field.effects.floorBlood) continue;
            const IntVector2 pixel{std::int32_t(float(f.x * 32) + 16.5f + r * std::cos(a)),
                                   std::int32_t(float(f.y * 32) + 16.5f + r * std::sin(a))};
            field.effects.floorBlood->setPixel(pixel, c.bloodColor);
        }
    }

    if (has(&c, turnid::kSlimeBreathEffect) && !power(&c, turnid::kPowerImmuneToAcidicSlime)) {
        centreOn(*this, f);
        Damage acid;
        // Acid damage of 15 to 24 goes into damage slot 6.
        acid.amounts[6] = std::rand() % 10 + 15;
        const std::string text = formatString(gameText(turnid::kAcidText), f.displayName(1, true, false));
        queueStartTimer();
        queueApplyDamage(0, f.id, acid, true, text);
        queueWaitTimerUntilDefaultMessageDelay();
        queueCheckDeath(f.id, 9, true);
        if (std::rand() % 3 == 0) {
            Character* cp = &c;
            // The move loss is queued behind the damage and happens only if the character is still
            // alive once the queue reaches it.
            queueBeginCondition([cp] { return cp->deadOrAbsent == 0; });
            centreOn(*this, f);
            queueLoseAllMoves(f.id);
            namedMessage(*this, turnid::kAcidLosesMovesText, f, 0, true);
            queueEndCondition();
        } else if (!held) {
            // Half the moves stay, and at least one: a fighter that had none (it stood
            // down) gets one to crawl out of the slime; a held one gets none.
            const std::int32_t moves = f.turn.movesLeft;
            // Traced without experimental mechanics: 7 moves keep 3; 0 moves give keep 1 and loss
            // -1, so 1 move. With experimental mechanics, any positive loss takes every move, so 7
            // moves become 0 and 0 moves stay 0.
            const std::int32_t keep = std::max(moves / 2, 1);
            const std::int32_t loss = moves - keep;
            if (!experimental)
                f.turn.movesLeft = std::max(moves - loss, 0);
            else if (loss > 0)
                f.turn.movesLeft = 0;
        }
    }

    // Poison ends sleep.
    if (has(&c, gridid::kPoisonEffect) && c.deadOrAbsent == 0) c.removeEffect(gridid::kSleepEffect);

    // One in three, and only for a fighter that still has moves.
    if (has(&c, turnid::kPanicEffect) && c.deadOrAbsent == 0 && std::rand() % 3 == 1 && f.turn.movesLeft > 0) {
        centreOn(*this, f);
        queueLoseAllMoves(f.id);
        namedMessage(*this, turnid::kPanicLosesMovesText, f, 0, true);
    }

    // Control is decided after the effects above, so a panic or blind rage gained in them already
    // counts this turn.
    decideControl(f);

    f.resolveCellEffectAtTurnStart();

    // Only a living player fighter with moves left, outside quick combat, gets the view and vision
    // brought to it.
    if (f.aiControlled == 0 && f.turn.movesLeft > 0 && c.deadOrAbsent == 0 && !quickCombat) {
        centerViewOn(f.cell());
        updateVision();
    }
    // A player's fighter whose turn is gone before it began (asleep, paralysed, frozen
    // legs): said, or the turn passes by without a word. Standing down is the
    // player's own choice and needs no word.
    if (f.aiControlled == 0 && f.turn.movesLeft <= 0 && c.deadOrAbsent == 0 && !quickCombat &&
        !(f.flags & FighterFlag::LoseMovesNextTurn) && (c.flags & kCharacterIsPartyMember)) {
        centreOn(*this, f);
        namedMessage(*this, turnid::kCannotActText, f, 0, true);
    }
}

}  // namespace drav
