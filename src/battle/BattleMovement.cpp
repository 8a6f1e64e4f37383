// Movement in battle: planning and paying for a step, one step with its checks,
// acting on a cell, guards, drowning, leaving the field, the wake and attack
// commands and the neighbours a fighter can strike.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleTurnIds.h"
#include "battle/Fighter.h"
#include "core/Config.h"
#include "core/Directions.h"
#include "core/PathFinder.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Inventory.h"

namespace drav {

namespace {

// Moves a fighter one step at a time in battle and handles the actions next to moving. planMove
// searches a path with a step-cost function backed by an index of who stands where. It charges the
// step either from moves left or from initiative delay, and queues the move action only when the
// step cell can be entered. moveTowards wraps planMove with roots, cage escape and random walks
// from confusion or blindness, plus a random-neighbour retry for computer fighters. actTowardsCell
// chooses between a melee attack and moving. Queued callbacks look fighters up again by id rather
// than keeping pointers.
std::string gameText(std::uint32_t id) { return getStringTable().get(id); }
// False for a null character, like the two helpers below it.
bool has(const Character* c, std::uint32_t effect) { return c && c->hasEffect(effect); }
bool power(const Character* c, std::int32_t n) { return c && c->hasSpecialPower(n); }
// Any cost below kImpassable counts as a cell that can be entered.
bool finite(float cost) { return cost < PathFinder::kImpassable; }

// Passed as the goal when a cell is judged on its own rather than for a search; it lies outside
// the 0 to 53 grid range checked in actTowardsCell.
constexpr IntVector2 kOutsideGrid{-1, -1};
// The eight cells at distance one, row by row from the upper left.
constexpr IntVector2 kNeighbours[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

bool confused(const Character* c) {
    return has(c, gridid::kConfuseMonsterEffect) || has(c, gridid::kConfusionEffect);
}

// Only the right-hand slot is looked at; a ranged weapon there rules out melee in actTowardsCell
// and queueAttackTargetingForCurrent.
bool holdsRangedWeapon(const Character* c) {
    if (!c) return false;
    const Item& right = c->inventory.equipment[std::size_t(kSlotRightHand)];
    return isWeaponItem(right) && isRangedWeaponKind(right.weaponKind());
}

}  // namespace

// Returns false with no battle, no character or no path. Otherwise it returns true even when the
// step is blocked, because the step has already been paid for; faceStep also queues turning
// towards the step cell.
bool Fighter::planMove(IntVector2 goal, bool faceStep) {
    Battle* battle = currentBattle;
    if (!battle || !character) return false;
    const IntVector2 p = cell();
    // Nobody moves until the step is chosen: the search asks one index of who stands
    // where instead of walking every fighter for every cell it looks at.
    const FighterCellIndex occupants(*battle);
    const PathFinder::CostFunction cost = makeStepCostFunction(goal, false, &occupants);
    // A goal with no enterable neighbour gets a search budget of 32 instead of 1024, so a
    // walled-in goal fails quickly.
    bool enterable = false;
    for (const IntVector2& d : kNeighbours) enterable = enterable || finite(cost(goal + d));
    // One finder serves every step: a new one would allocate and clear its buffers
    // for each step of each fighter. Its cost function holds on to this call's
    // index, so it is let go of before returning.
    thread_local PathFinder finder(nullptr);
    thread_local PathFinder::Path path;
    finder.setCostFunction(cost);
    const bool found = finder.findPath(p, goal, path, enterable ? 1024u : 32u);
    finder.setCostFunction(nullptr);
    if (!found || path.cells.empty()) return false;
    // The step taken is the last cell of the path, so the path runs from the goal end back towards
    // the fighter.
    const IntVector2 s = path.cells.back();
    if (faceStep) battle->queueUpdateFighterFacing(id, s);

    // A step that cannot be taken (a friend stands there) is paid all the same, by
    // the player's fighter as by the computer's; the player is told why it stayed.
    const bool byPlayer = aiControlled == 0 && !battle->quickCombat;
    // The cell is judged again with no goal, so the step is tested as a plain cell apart from the
    // goal-aware cost the search used.
    const bool canStep = finite(makeStepCostFunction(kOutsideGrid, false, &occupants)(s));
    if (!canStep && byPlayer)
        battle->queueMessage(formatString(gameText(turnid::kStepBlockedText), displayName(0, true, false)), 0.5);

    Character& c = *character;
    std::int32_t stepCost = 1;
    const bool fromWater = battle->field.blockAt(p) == gridid::kWaterBlock;
    const bool toWater = battle->field.blockAt(s) == gridid::kWaterBlock;
    if ((fromWater || toWater) && !c.hasSpecialPower(gridid::kPowerSwimming)) {
        // Leaving or entering water may cost two moves. For example, skill 250 gives (250 - 100) /
        // 300 = 0.5, so the chance is 0.5 when both cells are water and 0.25 when only one is.
        // Skill 100 or less gives 1.0 (or 0.5), and skill 400 or more gives 0.
        double chance = 1.0 - std::clamp((c.skillValue(turnid::kSwimmingSkill) - 100) / 300.0, 0.0, 1.0);
        if (!(fromWater && toWater)) chance *= 0.5;
        if (chance > sharedRandom().uniformRealDouble(0.0, 1.0)) stepCost = 2;
    }
    // The extra cost only matters under the classic rules, so the message is given only there.
    if (stepCost == 2 && byPlayer && !config().experimentalCombatMechanics)
        battle->queueMessage(formatString(gameText(turnid::kWadingCostText), displayName(0, true, false)), 0.5);

    if (!config().experimentalCombatMechanics) {
        // Moves left never drop below zero, even when a two-move step is paid with one move left.
        turn.movesLeft = std::max(turn.movesLeft - stepCost, 0);
    } else {
        // Under the experimental rules every step ends the turn's moves, and the step is paid in
        // initiative delay instead; a held fighter pays a flat 10000.
        turn.movesLeft = 0;
        if (flags & FighterFlag::Held) {
            turn.initiativeDelay += 10000;
        } else {
            std::int32_t q = c.quickness();
            if (isInWater() && !c.hasSpecialPower(turnid::kPowerWaterBreathing) &&
                !c.hasSpecialPower(gridid::kPowerSwimming) && !c.hasSpecialPower(gridid::kPowerFlying)) {
                // Quickness is scaled by 0.25 at skill 100 or less and rises towards 1.0 with
                // skill. For example, 150 gives e = 50, 1 - 1/2 = 0.5, and 0.5 * 0.75 + 0.25 =
                // 0.625. Unlike the step cost, this uses the cell the fighter stands in now.
                const double e = std::max(c.skillValue(turnid::kSwimmingSkill) - 100, 0);
                const double factor = (1.0 - 1.0 / (e / 50.0 + 1.0)) * 0.75 + 0.25;
                q = std::int32_t(q * factor);
                std::printf("Swimming skill %f gives quickness mul of %f\n", e, factor);
            }
            turn.initiativeDelay += stepInitiativeDelay(q);
        }
    }

    // A blocked step has been paid for above but queues no movement.
    if (canStep) queueAction(std::make_unique<FighterMovesToBattleAction>(*this, s, p));
    return true;
}

// Nothing happens while checkRoots says the fighter is held. Confusion always forces a random
// step, and blindness without target sensing forces one 60 times in 100.
void Fighter::moveTowards(bool randomWalk, IntVector2 goal, bool faceStep) {
    Battle* battle = currentBattle;
    if (!battle || !character) return;
    Character& c = *character;
    if (!battle->checkRoots(*this)) return;

    bool walk = randomWalk || confused(&c);
    if (!walk && has(&c, gridid::kBlindnessEffect) && !power(&c, gridid::kPowerSensesTargets))
        walk = std::rand() % 100 < 60;

    if (FieldEffect* cage = battle->field.fieldEffectOfKind(cell(), gridid::kImprisonKind);
        cage && !power(&c, gridid::kPowerImmaterial)) {
        // Breaking the cage takes a random number below the larger of the two attack damages, plus
        // an open-ended percent roll, of at least 145. A lower roll ends the turn's moves; a
        // success goes on to move in this same call.
        const std::int32_t w = std::max(c.attackDamage(1, false), c.attackDamage(0, false));
        const std::int32_t roll = (w > 0 ? std::rand() % w : 0) + sharedRandom().rollOpenEndedPercent(true);
        if (roll < 145) {
            turn.movesLeft = 0;
            return;
        }
        battle->queueCenterViewToFighter(id, true, true);
        // The cage is captured by id, so the queued removal does not hold a pointer to the field
        // effect.
        const std::int32_t cageId = cage->id;
        battle->queueCustom(std::function<void()>([battle, cageId] { battle->field.removeFieldEffect(cageId); }));
        battle->queueMessage(displayName(0, true, false) + " destroys the cage!", 1.0);
    }

    // Blind rage only picks a new target through the AI service when one is installed; the goal
    // given to this call stays as it is.
    if (has(&c, gridid::kBlindRageEffect) && fighterAiServices().chooseTarget) fighterAiServices().chooseTarget(*this);

    // A random passable neighbour (a wide body needs the cell to its right too).
    auto randomGoal = [&](IntVector2& chosen) {
        const PathFinder::CostFunction cost = makeStepCostFunction(kOutsideGrid, false);
        const bool wide = c.size != 0 && c.size != 1;
        std::vector<IntVector2> candidates;
        for (const IntVector2& d : kNeighbours) {
            const IntVector2 n = cell() + d;
            if (finite(cost(n)) && (!wide || finite(cost({n.x + 1, n.y})))) candidates.push_back(n);
        }
        if (candidates.empty()) return false;
        chosen = candidates[std::size_t(std::rand()) % candidates.size()];
        return true;
    };

    // A random walk with nowhere to go, or whose plan fails, ends the turn's moves.
    if (walk && !randomGoal(goal)) {
        turn.movesLeft = 0;
        return;
    }
    if (planMove(goal, faceStep)) return;
    if (walk) {
        turn.movesLeft = 0;
        return;
    }
    // Only a computer fighter whose planned move failed tries one random neighbour; the player's
    // fighter keeps its moves so the player can choose again.
    if (aiControlled != 0 && !(randomGoal(goal) && planMove(goal, faceStep))) turn.movesLeft = 0;
}

// Returns 0 only when it hands over to moveTowards. It returns 1 after an attack, for a cell
// outside 0 to 53 on either axis, or when the cell cannot be entered.
std::int32_t Fighter::actTowardsCell(IntVector2 target, bool faceStep, bool attackAnyone) {
    Battle* battle = currentBattle;
    if (!battle || !character) return 1;
    if (target.x < 0 || target.y < 0 || target.x > 53 || target.y > 53) return 1;
    const Character* c = character;
    Fighter* other = battle->fighterAt(target);
    // Another fighter is attacked when attackAnyone is set, when it is on the enemy side, or when
    // the attacker is blind, hallucinating, frenzied or fearless. With a ranged weapon in hand it
    // is never attacked here, and the code falls through to moving.
    if (other && other != this && !holdsRangedWeapon(c) &&
        (attackAnyone || other->side == kSideEnemy || has(c, gridid::kBlindnessEffect) ||
         has(c, gridid::kHallucinationEffect) || has(c, kFrenzyEffect) || has(c, kFearlessnessEffect))) {
        battle->meleeAttack(*this, *other);
        return 1;
    }
    // Fighters do not close the cell here: a friend standing there is walked towards.
    if (finite(makeStepCostFunction(kOutsideGrid, true)(target)) || has(c, gridid::kBlindnessEffect)) {
        moveTowards(false, target, faceStep);
        return 0;
    }
    // A wall or water the player walked into: nothing is spent, and the player hears why.
    if (aiControlled == 0 && !battle->quickCombat && !other)
        battle->queueMessage(formatString(gameText(turnid::kStepBlockedText), displayName(0, true, false)), 0.5);
    return 1;
}

// Acts on the cell straight ahead without forcing an attack on a friend, so a friend there is
// walked towards rather than struck.
std::int32_t Fighter::stepForward() { return actTowardsCell(cell() + facingStep(facing), false, false); }

// Marks the character absent and the fighter Fled. At the end, clearPartyBattleEffects brings fled
// party members back, and gatherLoot keeps fled enemies in their group.
void Fighter::exitBattlefield() {
    Battle* battle = currentBattle;
    if (battle)
        battle->queueMessage(formatString(gameText(turnid::kLeavesFieldText), displayName(0, true, false)), 1.0);
    turn.movesLeft = 0;
    if (character) character->deadOrAbsent = 1;
    flags |= FighterFlag::Fled;
}

// A dead, absent or invisible mover sets off no guards. Only guards at distance one from the cell
// the mover starts in strike, and clearing guarding means each guard strikes at most once; the
// passes repeat until one strikes nobody.
void Fighter::triggerGuardAttacks() {
    Battle* battle = currentBattle;
    if (!battle || !character || character->deadOrAbsent != 0 || has(character, gridid::kInvisibilityEffect)) return;
    const IntVector2 start = cell();
    const std::int32_t moverId = id;
    for (bool struck = true; struck;) {
        struck = false;
        for (const auto& [gid, g] : battle->fighters) {
            if (!g || g.get() == this || !g->guarding || !g->inBattle() || !g->isHostileTo(*this) || !g->canAct() ||
                confused(g->character))
                continue;
            if (std::max(std::abs(g->x - start.x), std::abs(g->y - start.y)) != 1) continue;
            g->guarding = 0;
            struck = true;
            // Each guard attack runs only if the mover still exists and still stands on its
            // starting cell when the queue gets there. An earlier blow that kills or moves it
            // therefore cancels the later ones.
            battle->queueBeginCondition([battle, moverId, start] {
                const Fighter* m = battle->findFighter(moverId);
                return m && m->cell() == start;
            });
            battle->queueCenterView(start, true, true);
            battle->queueWait(0.1);
            battle->meleeAttack(*g, *this);
            battle->queueEndCondition();
        }
    }
}

// Every path returns true. Fighters that swim, breathe water or fly are skipped.
bool Fighter::checkDrowning() {
    Battle* battle = currentBattle;
    const Character* c = character;
    if (!battle || !c || c->hasSpecialPower(gridid::kPowerSwimming) ||
        c->hasSpecialPower(turnid::kPowerWaterBreathing) || c->hasSpecialPower(gridid::kPowerFlying))
        return true;
    const double e = std::max(c->skillValue(turnid::kSwimmingSkill) - 100, 0);
    // The chance of drowning is 0.7 / (1.0175^e + 1). Skill 100 or less gives 0.35, and skill 200
    // gives about 0.105. Drowning here costs all of the fighter's moves.
    if (0.7 / (std::pow(1.0175, e) + 1.0) > sharedRandom().uniformRealDouble(0.0, 1.0)) {
        battle->queueCenterView(cell(), true, true);
        battle->queueMessage(formatString(gameText(turnid::kDrownsText), displayName(0, true, false)), 1.0);
        battle->queueLoseAllMoves(id);
    }
    return true;
}

void Fighter::wakeUp(IntVector2 target) {
    Battle* battle = currentBattle;
    if (!battle) return;
    Fighter* t = battle->fighterAt(target);
    // A failed request, with nobody there or nobody asleep, costs the waker nothing.
    if (!t || !t->character) {
        battle->queueMessage("There's nothing there!", 1.0);
        return;
    }
    const std::string name = t->displayName(0, true, false);
    if (!t->character->hasEffect(gridid::kSleepEffect)) {
        battle->queueMessage(formatString(gameText(turnid::kNotAsleepText), name), 1.0);
        return;
    }
    // Wakes the sleeper 40 times in 100 (values 0 to 39). Success and failure both cost one move
    // and 2500 initiative delay.
    if (std::rand() % 100 > 39) {
        battle->queueMessage(formatString(gameText(turnid::kSleepsOnText), name), 1.0);
    } else {
        t->character->removeEffect(gridid::kSleepEffect);
        battle->queueMessage(formatString(gameText(turnid::kWokeUpText), name), 1.0);
    }
    loseMoves(1);
    turn.initiativeDelay += 2500;
}

// fightersAround is given the fighter's whole rectangle, so a wide body finds neighbours along
// both cells. Only fighters it can see are listed, and friends are listed too when includeFriends
// is set.
std::vector<std::int32_t> Battle::neighbouringEnemyIds(const Fighter& fighter, bool includeFriends) const {
    std::vector<std::int32_t> ids;
    for (const Fighter* other : fightersAround(fighter.rect()))
        if (other && other != &fighter && (includeFriends || fighter.isHostileTo(*other)) && fighter.canSee(*other))
            ids.push_back(other->id);
    return ids;
}

// Returns 0 when nothing is adjacent. The uniform pick also counts friends, because uniform is
// passed as includeFriends. Otherwise a charmed fighter weighs 0.1 against 1.0; with two targets
// and the first charmed, the first is chosen with chance 0.1 / 1.1, about 0.09.
std::int32_t Battle::randomNeighbouringEnemy(const Fighter& fighter, bool uniform) const {
    const std::vector<std::int32_t> ids = neighbouringEnemyIds(fighter, uniform);
    if (ids.empty()) return 0;
    Random& random = sharedRandom();
    if (uniform) return ids[std::size_t(random.uniformInt(0, std::int32_t(ids.size()) - 1))];
    if (ids.size() == 1) return ids.front();
    std::vector<double> weights;
    for (const std::int32_t id : ids) {
        const Fighter* f = findFighter(id);
        weights.push_back(f && has(f->character, turnid::kCharmEffect) ? 0.1 : 1.0);
    }
    if (ids.size() == 2) return weights[0] / (weights[0] + weights[1]) > random.uniformRealDouble(0.0, 1.0) ? ids[0] : ids[1];
    const std::int32_t index = random.weightedIndex(weights);
    // The clamp keeps the index from weightedIndex inside the list.
    return ids[std::size_t(std::clamp<std::int32_t>(index, 0, std::int32_t(ids.size()) - 1))];
}

void Battle::queueTargetingForCurrent() {
    Fighter* current = activeFighter;
    if (!current) return;
    TargetingParams params;
    params.picksCell = true;
    params.shape = TargetShape::Adjacent;
    params.promptTextId = turnid::kWakePrompt;
    const std::int32_t currentId = current->id;
    // The callback finds the waker again by id, because it may be gone by the time targeting ends.
    // A cancel or an empty result does nothing.
    current->queueAction(std::make_unique<TargetingBattleAction>(*current, params, [this, currentId](const TargetingResult& r) {
        if (r.isEmpty()) return;
        if (Fighter* f = findFighter(currentId)) f->wakeUp(r.cells.front());
    }));
}

void Battle::queueAttackTargetingForCurrent() {
    Fighter* current = activeFighter;
    if (!current) return;
    // A ranged weapon in the right hand stops the attack before any targeting is offered.
    if (holdsRangedWeapon(current->character)) {
        queueMessage(formatString(gameText(turnid::kCannotMeleeWithRangedText), current->displayName(0, true, false)),
                     1.0);
        return;
    }
    TargetingParams params;
    params.picksCell = true;
    params.shape = TargetShape::Adjacent;
    params.promptTextId = turnid::kAttackPrompt;
    const std::int32_t currentId = current->id;
    current->queueAction(std::make_unique<TargetingBattleAction>(*current, params, [this, currentId](const TargetingResult& r) {
        if (r.isEmpty()) return;
        Fighter* f = findFighter(currentId);
        if (!f) return;
        // A cell with a fighter is attacked whoever stands there, with the attacker turned towards
        // it. An empty cell gets only a message and costs nothing.
        if (fighterAt(r.cells.front()))
            f->actTowardsCell(r.cells.front(), true, true);
        else
            queueMessage(gameText(turnid::kNobodyThereText), 1.0);
    }));
}

}  // namespace drav
