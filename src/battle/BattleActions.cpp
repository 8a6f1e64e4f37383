/*
 * Executes the fighter actions declared in BattleActions.h against the battle found through
 * currentBattle. A step moves the fighter and sets off its cell's reactions. Eating and drinking
 * act on a copy taken out of the inventory. Reading, zapping and using act on the item only while
 * it still lies in the inventory, and fleeing takes the fighter out. Throws work in two stages: a
 * TargetingBattleAction opens the battle screen's targeting mode while the battle waits. The
 * callback then gets the chosen cell, looks the thrower up again by id, and queues the flight, the
 * waits and the landing as battle events that play out in order.
 */
#include "battle/BattleActions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleTurnIds.h"
#include "battle/Fighter.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Directions.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "fx/MissileParticles.h"
#include "rpg/Character.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemUse.h"
#include "spells/BattleSpells.h"

namespace drav {

namespace {

// Looks the id up in the shared string table on each call; the text is not cached here.
std::string gameText(std::uint32_t id) { return getStringTable().get(id); }

// Pixels a second a thrown picture of speed 1 flies (the particle effects' projectile
// speed), so the waits of a throw end as its picture lands.
constexpr float kProjectilePixelsPerSecond = 450.0f;

// Seconds a picture takes between two cell centres, with cells 32 pixels square. From (0,0) to
// (3,4) the gaps are 96 and 128 pixels, 160 in a line. At speed 1.3 the rate is 585 pixels a
// second, about 0.27 s; at speed 4.0 it is 1800, about 0.09 s.
float flightSeconds(IntVector2 from, IntVector2 to, float speed) {
    const float dx = float(to.x - from.x) * 32.0f, dy = float(to.y - from.y) * 32.0f;
    return std::sqrt(dx * dx + dy * dy) / (kProjectilePixelsPerSecond * speed);
}

// Queues the flight of the item's picture from one cell's centre to the other's. It
// takes off when the event is reached, after the turn and the sound queued before it;
// without a battle screen (quick combat alone, headless runs) nothing is drawn and the
// caller's waits still pace the throw.
void queueProjectile(Battle& battle, const Item& item, IntVector2 from, IntVector2 to, float speed) {
    // A zero-length flight draws nothing, and flightSeconds gives 0 for it, so a caller's matching
    // wait is zero too.
    if (from == to) return;
    const ItemSpriteDef s = item.spriteDef();
    // An item without a texture (negative index) flies unseen, but the caller's waits still run.
    if (s.texture < 0) return;
    const SpriteDef sprite{std::uint32_t(s.texture), s.x, s.y, s.w, s.h};
    // The lambda holds the battle by reference and copies everything else. The map view and its
    // particles are looked for only when the queue reaches the event, so the flight starts then,
    // not when the throw was planned.
    battle.queueCustom(std::function<void()>([&battle, sprite, from, to, speed] {
        if (battle.mapView && battle.mapView->camera.particles)
            fx::makeProjectileEffect(sprite, from, to, *battle.mapView->camera.particles, speed);
    }));
}

// Either confusion effect counts; a null character is never confused.
bool isConfused(const Character* c) {
    return c && (c->hasEffect(gridid::kConfuseMonsterEffect) || c->hasEffect(gridid::kConfusionEffect));
}

// A confused thrower's aim wanders by up to one cell in each axis.
IntVector2 jitteredTarget(const Fighter& thrower, IntVector2 target) {
    if (!isConfused(thrower.character)) return target;
    // rand() % 3 - 1 gives -1, 0 or 1 for each axis independently, so an aim at (5,5) can become
    // any cell from (4,4) to (6,6).
    const std::int32_t dx = std::rand() % 3 - 1;
    const std::int32_t dy = std::rand() % 3 - 1;
    return {target.x + dx, target.y + dy};
}

}  // namespace

// The first cell's x of -1 is what fireRangedWeapon checks for to treat the chosen cells as
// cancelled.
TargetingResult cancelledTargeting() { return TargetingResult{{IntVector2{-1, -1}}}; }

// Where a missile aimed at the target comes down: the target itself when the line of
// fire is clear, else the point where it was stopped or, when that cell cannot hold
// an item, its nearest free neighbour (orthogonal before diagonal), north when none is.
IntVector2 missileLandingCell(Battle& battle, IntVector2 from, IntVector2 target) {
    vec2 blocked{0.0f, 0.0f};
    if (battle.field.traceLineOfFire(from, target, &blocked)) return target;
    // The stop point's fractions are cut off, giving the cell that holds it.
    const IntVector2 stop{std::int32_t(blocked.x), std::int32_t(blocked.y)};
    if (battle.isCellFree(stop, false)) return stop;
    // Going clockwise from north, orthogonal offsets have squared length 1 and diagonals 2. The
    // strict less-than keeps the first of equals, so free cells win in the order north, east,
    // south, west, then the diagonals. Example: with north blocked, a free north-east is taken at
    // distance 2, then replaced by a free east at 1.
    static constexpr IntVector2 kClockwise[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    IntVector2 best = stop + kClockwise[0];
    std::int32_t bestDistance = -1;
    for (const IntVector2& d : kClockwise) {
        const IntVector2 c = stop + d;
        if (!battle.isCellFree(c, false)) continue;
        const std::int32_t distance = d.x * d.x + d.y * d.y;
        if (bestDistance < 0 || distance < bestDistance) {
            best = c;
            bestDistance = distance;
        }
    }
    return best;
}

// --- moves ------------------------------------------------------------------------------

FighterMovesToBattleAction::FighterMovesToBattleAction(Fighter& actor, IntVector2 target, IntVector2 start)
    : BattleAction(&actor), target(target), direction(target == start ? actor.facing : directionTowards(start, target)) {}

void FighterMovesToBattleAction::execute() {
    Battle* battle = currentBattle;
    // Without a running battle or an actor the step does nothing.
    if (!actor || !battle) return;
    Fighter& a = *actor;
    // The position changes first, so guard attacks, ice and the cell effect all see the fighter on
    // its new cell.
    a.setPosition(target);
    if (const BattleMapView* view = battle->mapView.get()) {
        const IntVector2 t = view->camera.topLeft;
        // The view recentres once the fighter comes within four cells of an edge. With topLeft
        // (10,10) and 20 columns, x from 14 to 26 counts as inside.
        const bool inside = target.x >= t.x + 4 && target.x <= t.x + 4 + view->columns - 8 && target.y >= t.y + 4 &&
                            target.y <= t.y + 4 + view->rows - 8;
        if (!inside) battle->queueCenterViewToFighter(a.id, true, true);
    }
    a.triggerGuardAttacks();
    // On ice the fighter slides on in the direction the constructor worked out for this step.
    if (battle->field.blockAt(a.cell()) == gridid::kIceBlock) a.slipOnIce(direction);
    // Fighters with the attack-twice power skip the held-by-neighbours check after a step.
    if (!a.character || !a.character->hasSpecialPower(gridid::kPowerAttackTwice)) a.checkHeldByNeighbours();
    // The cell effect is resolved for whichever fighter's turn it is, which is the mover itself
    // when no fighter is active.
    Fighter* current = battle->activeFighter ? battle->activeFighter : &a;
    current->resolveCellEffectAtTurnStart();
    // The player's fighter spent its last move on this step: its turn ends here, which
    // the player would otherwise only notice when the next fighter starts.
    if (a.aiControlled == 0 && !battle->quickCombat && a.turn.movesLeft == 0 && a.inBattle() &&
        !config().experimentalCombatMechanics)
        battle->queueMessage(formatString(getStringTable().get(turnid::kNoMovesLeftText), a.displayName(0, true, false)),
                             0.5);
}

// --- items ------------------------------------------------------------------------------

EatItemBattleAction::EatItemBattleAction(Fighter& actor, Item& source)
    : BattleAction(&actor), item(std::make_unique<Item>(source)) {
    // The copy is taken and the source cleared at once, so the item has left the inventory while
    // the action waits in the queue.
    source.clear();
}
EatItemBattleAction::~EatItemBattleAction() = default;

void EatItemBattleAction::execute() {
    // Without an actor, character or item, the copy is simply not eaten.
    if (actor && actor->character && item) eatItem(*actor->character, *item, kEatAction);
}

DrinkItemBattleAction::DrinkItemBattleAction(Fighter& actor, Item& source)
    : BattleAction(&actor), item(std::make_unique<Item>(source)) {
    source.clear();
}
DrinkItemBattleAction::~DrinkItemBattleAction() = default;

void DrinkItemBattleAction::execute() {
    if (!actor || !actor->character || !item) return;
    // A potion that could not take effect was not drunk: it goes back to the backpack.
    if (!drinkPotion(*actor->character, *item)) actor->character->inventory.addToBackpack(*item);
}

// The item is matched by address, not by content. A slot emptied since the action was made, or a
// pointer to neither the backpack nor the equipment, gives null.
Item* InventoryItemBattleAction::itemInInventory() const {
    if (!actor || !actor->character || !item) return nullptr;
    Inventory& inventory = actor->character->inventory;
    for (Item& i : inventory.backpack)
        if (&i == item) return i.empty() ? nullptr : &i;
    for (Item& i : inventory.equipment)
        if (&i == item) return i.empty() ? nullptr : &i;
    return nullptr;
}

// Each of these runs only when itemInInventory finds the item, which also guarantees that the
// actor and its character are non-null.
void ReadItemBattleAction::execute() {
    if (Item* i = itemInInventory()) readItem(*actor->character, *i);
}

void ZapItemBattleAction::execute() {
    if (Item* i = itemInInventory()) zapItem(*actor->character, *i);
}

void UseItemBattleAction::execute() {
    if (Item* i = itemInInventory()) useItem(*i, *actor->character);
}

// Reading keeps a pointer to the slot and leaves the item in place; drinking, below, copies and
// clears it.
std::unique_ptr<BattleAction> makeReadItemBattleAction(Fighter& fighter, Item& item) {
    return std::make_unique<ReadItemBattleAction>(fighter, &item);
}

std::unique_ptr<BattleAction> makeDrinkItemBattleAction(Fighter& fighter, Item& item) {
    return std::make_unique<DrinkItemBattleAction>(fighter, item);
}

// --- fleeing ---------------------------------------------------------------------------

void FleeBattleAction::execute() {
    if (!actor) return;
    // Zeroing the moves ends the turn at once; the absent mark and the Fled flag record why.
    actor->turn.movesLeft = 0;
    if (actor->character) actor->character->deadOrAbsent = 1;
    actor->flags |= FighterFlag::Fled;
}

// --- targeting ----------------------------------------------------------------------------

TargetingBattleAction::TargetingBattleAction(Fighter& actor, const TargetingParams& params, TargetingCallback callback)
    : TargetingBattleAction(actor, params, std::move(callback), actor.cell()) {}

TargetingBattleAction::TargetingBattleAction(Fighter& actor, const TargetingParams& params, TargetingCallback callback,
                                             IntVector2 startCell)
    : BattleAction(&actor), request{params, startCell, std::move(callback)} {}

void TargetingBattleAction::execute() {
    Battle* battle = currentBattle;
    if (!battle || !actor) return;
    // The parameters and the open flag are set on the battle before the wait is queued; the wait
    // lasts until the mode has closed.
    battle->state.targetingRequest = request.params;
    battle->state.targetingOpen = true;
    battle->queueWaitUntilTargetingDone();
    // The mode calls back once with the choice; the battle then takes the cells.
    TargetingCallback callback = request.callback;
    auto answer = [battle, callback](const TargetingResult& result) {
        battle->setTargetCells(result.cells);
        if (callback) callback(result);
    };
    const auto& open = battleScreenServices().openTargeting;
    // A true result from openTargeting means the screen took the request and will call answer
    // itself.
    if (open && open(*actor, request.params, request.startCell, answer)) return;
    // No battle screen to ask: the request is cancelled at once, or the wait would
    // never end.
    answer(cancelledTargeting());
}

// --- throws -------------------------------------------------------------------------------

ThrowItemBattleAction::ThrowItemBattleAction(Fighter& actor, const Item& item)
    : BattleAction(&actor), item(std::make_unique<Item>(item)) {}
ThrowItemBattleAction::~ThrowItemBattleAction() = default;

void ThrowItemBattleAction::execute() {
    // The copy made at construction is thrown; throwItem copies it again into its callback.
    if (actor && item) actor->throwItem(*item);
}

// Range grows with strength and falls with weight, capped at 9. Strength 10 with weight 4: w = 5,
// 10 / 2.5 * 3 = 12, capped to 9. Strength 2 with weight 9: w = 10, giving 1.2. Weight 19: w = 20,
// giving 0.6, too heavy.
double throwRangeOf(const Character& thrower, const Item& item) {
    const double w = double(item.weight()) + 1.0;
    return std::min(double(thrower.attribute(turnid::kStrength)) / (w * 0.5) * 3.0, 9.0);
}

void Fighter::throwItem(const Item& item) {
    Battle* battle = currentBattle;
    if (!battle || !character) return;
    const double range = throwRangeOf(*character, item);
    // A throw out of range gives the item back with a message and queues no targeting, so no moves
    // are taken.
    if (range < 1.0) {
        character->addItem(item);
        battle->queueMessage(formatString(gameText(turnid::kTooHeavyToThrowText), character->name), 1.0);
        return;
    }
    battle->queueAnimateFighter(id);
    TargetingParams params;
    params.picksCell = true;
    params.shape = TargetShape::SingleCell;
    // The range is cut to whole cells: 1.2 becomes 1.
    params.range = std::int32_t(range);
    params.lineOfFire = true;
    params.cancelAllowed = true;
    params.confirmKey = 't';
    const std::int32_t throwerId = id;
    // The callback runs only after the targeting mode answers, so it keeps the thrower's id and a
    // copy of the item and looks the fighter up again. A thrower gone by then ends the throw.
    auto callback = [battle, throwerId, item](const TargetingResult& r) {
        Fighter* f = battle->findFighter(throwerId);
        if (!f) return;
        battle->queueUnanimateFighter(throwerId);
        // A cancelled or empty choice hands the item back to the character.
        if (r.isEmpty()) {
            if (f->character) f->character->addItem(item);
            return;
        }
        IntVector2 target = jitteredTarget(*f, r.cells.front());
        // The aim wanders first and the line of fire then decides the landing, so a confused throw
        // can also be stopped short.
        target = missileLandingCell(*battle, f->cell(), target);
        battle->queueLoseAllMoves(throwerId);
        battle->queueCenterView(f->cell(), true, true);
        battle->queueClearMessage();
        battle->queueUpdateFighterFacing(throwerId, target);
        queueProjectile(*battle, item, f->cell(), target, 1.3f);
        // The wait uses the projectile's own speed, so the item appears on the ground as its
        // picture lands.
        battle->queueWait(flightSeconds(f->cell(), target, 1.3f));
        battle->queueAddItem(item, target);
    };
    queueAction(std::make_unique<TargetingBattleAction>(*this, params, std::move(callback)));
}

void Fighter::queueThrowTargeting(std::int32_t hand) {
    Battle* battle = currentBattle;
    if (!battle || !character) return;
    // Hand 1 means the left hand; any other value means the right.
    const int slot = hand == 1 ? kSlotLeftHand : kSlotRightHand;
    const Item& weapon = character->inventory.equipment[std::size_t(slot)];
    if (weapon.empty()) return;
    const std::int32_t throwRange = weapon.throwRange();
    TargetingParams params;
    params.picksCell = true;
    params.shape = TargetShape::SingleCell;
    // A weapon throw range of 666 leaves params.range at its default instead of limiting the
    // throw.
    if (throwRange != 666) params.range = throwRange;
    params.lineOfFire = true;
    params.cancelAllowed = true;
    params.confirmKey = 't';
    const std::int32_t throwerId = id;
    // The weapon is read from the slot again when the callback runs, so a slot emptied in the
    // meantime ends the throw quietly.
    auto callback = [battle, throwerId, slot, hand](const TargetingResult& r) {
        Fighter* f = battle->findFighter(throwerId);
        if (!f || !f->character) return;
        battle->queueUnanimateFighter(throwerId);
        if (r.isEmpty()) return;
        const Item thrown = f->character->inventory.equipment[std::size_t(slot)];
        if (thrown.empty()) return;
        IntVector2 target = jitteredTarget(*f, r.cells.front());
        // A returning weapon is recognised by its post attribute or its base item. It is neither
        // dropped at the target nor taken from the hand.
        const bool returns = thrown.descriptor.postAttribute == turnid::kReturningPostAttribute ||
                             thrown.descriptor.baseId == turnid::kReturningWeaponBase;
        target = missileLandingCell(*battle, f->cell(), target);
        battle->queueCenterView(f->cell(), true, true);
        battle->queueUpdateFighterFacing(throwerId, target);
        battle->queueLoseAllMoves(throwerId);
        battle->queuePlaySound(turnid::kThrowSound);
        // A throw at one's own cell skips the flight. Otherwise the flight wait is split in two so
        // the view can recentre on the target halfway: 160 pixels at speed 4 gives two waits of
        // about 0.044 s.
        if (target != f->cell()) {
            queueProjectile(*battle, thrown, f->cell(), target, 4.0f);
            const float half = flightSeconds(f->cell(), target, 4.0f) * 0.5f;
            battle->queueWait(half);
            battle->queueCenterView(target, true, true);
            battle->queueWait(half);
        }
        // This wait lets the outbound picture finish before the blow is resolved.
        battle->queueWaitUntilParticlesDone();
        if (Fighter* victim = battle->fighterAt(target)) {
            // The blow goes through Battle::attack with thrown set, which queues its presentation
            // after the flight events.
            battle->attack(*victim, *f, hand, true, false, false);
        } else {
            battle->queueMessage(formatString(gameText(turnid::kMissesEveryoneText), f->displayName(0, true, false)),
                                 1.0);
        }
        // Fire weapons burst where they land: a Fireball's explosion (level 1) or a
        // Fire Storm (level 2), set off when the queue reaches the landing so the blast
        // follows the flight and the blow.
        if (const std::uint32_t base = thrown.descriptor.baseId;
            base == turnid::kExplodingWeaponBase || base == turnid::kStormWeaponBase) {
            battle->queueClearMessage();
            battle->queueCustom(std::function<void()>([base, target] {
                const SpellEffectServices& effects = spellEffectServices();
                // The explosion is centred on the landing cell's pixel centre: cell (3,5) becomes
                // (112,176).
                if (base == turnid::kExplodingWeaponBase) {
                    if (effects.explosion)
                        effects.explosion(nullptr, crc32("Fireball"),
                                          {float(target.x * 32 + 16), float(target.y * 32 + 16)}, 1);
                } else if (effects.storm) {
                    effects.storm(nullptr, crc32("Fire Storm"), 2, target);
                }
            }));
        }
        if (!returns) {
            battle->queueAddItem(thrown, target);
            // The hand slot is cleared only when the queue reaches this event, after the weapon
            // lies on the ground, with the thrower looked up again by id.
            battle->queueCustom(std::function<void()>([battle, throwerId, slot] {
                if (Fighter* g = battle->findFighter(throwerId); g && g->character)
                    g->character->inventory.equipment[std::size_t(slot)].clear();
            }));
        } else {
            // The weapon comes back: the final wait below lasts until it is home.
            queueProjectile(*battle, thrown, target, f->cell(), 4.0f);
        }
        battle->queueWaitUntilParticlesDone();
    };
    queueAction(std::make_unique<TargetingBattleAction>(*this, params, std::move(callback)));
    battle->queueAnimateFighter(id);
}

}  // namespace drav
