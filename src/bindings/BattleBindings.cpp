/*
 * Registers the Lua globals that battle scripts call, grouped into families that
 * installBattleBindings hands to setFamilyRegistrar. Most functions find the running battle and
 * their fighters through requireBattle and requireFighter. These throw runtime_error with the
 * function's name, so a bad id or a call outside a battle becomes a script error. Calls named
 * queue... add events that the battle runs later, in order, which is why queued lambdas look
 * fighters up again by id. Other calls change fighters or print at once.
 */
#include "bindings/BattleBindings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/Damage.h"
#include "battle/FieldEffects.h"
#include "battle/Fighter.h"
#include "battle/FighterAI.h"
#include "battle/InitiativeScheduler.h"
#include "battle/ItemMagic.h"
#include "battle/SpecialAbilities.h"
#include "bindings/BindingSupport.h"
#include "bindings/FighterBindings.h"
#include "bindings/PartyBindings.h"
#include "bindings/UtilityBindings.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/RpgIds.h"
#include "script/CoreTypes.h"
#include "script/LuaFunction.h"
#include "script/ScriptHost.h"
#include "fx/MissileParticles.h"
#include "spells/BattleParticles.h"
#include "spells/MissileEffects.h"

namespace drav::lua {

namespace {

// Character property that bhGetQuickCombatTactic reads and truncates.
constexpr std::uint32_t kQuickCombatTacticProperty = 0x73322C8Bu;
constexpr std::uint32_t kGazeText = 0x7A46B1A7u;
constexpr std::uint32_t kJumpSound = 0x1C028EA7u;
constexpr std::uint32_t kInstrumentType = 21;
constexpr std::int32_t kWeaponType = 4;
// The level bhPoisonAttack always uses; the script's second argument is ignored.
constexpr std::int32_t kPoisonAttackLevel = 5;
// Distances at or beyond this count as "no enemy".
constexpr std::int32_t kFar = 100000;
// The most bleeding friends the bleeding-friend pick looks at.
constexpr std::size_t kMaxBleedingCandidates = 128;

// Read on each call, so a change of the setting applies from the next binding call on.
bool experimental() { return config().experimentalCombatMechanics; }

// Squared distance in int32, used where only comparisons matter; cells 3 and 4 apart give 25.
std::int32_t squaredDistance(IntVector2 a, IntVector2 b) {
    const std::int32_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// Straight-line distance as a float: cells 3 and 4 apart give 5.
float distance(IntVector2 a, IntVector2 b) {
    const float dx = float(a.x - b.x), dy = float(a.y - b.y);
    return std::sqrt(dx * dx + dy * dy);
}

// Throws, naming the binding and the fighter id, when the fighter has no character.
Character& characterOf(Fighter& f, const char* function) {
    if (!f.character) throw std::runtime_error(std::string(function) + ": fighter " + std::to_string(f.id) + " has no character");
    return *f.character;
}

// Only a filled slot whose base is not the generic placeholder and whose type is kWeaponType
// counts.
bool holdsWeapon(const Item& item) {
    return !item.empty() && item.descriptor.baseId != kGenericPlaceholderBase && item.type() == kWeaponType;
}

// The fighters in play: in the battle and active, in the battle's order.
template <class F>
void forEachInPlay(Battle& battle, F&& f) {
    // Skips null entries, fighters out of the battle and fighters not present.
    for (const auto& [id, fighter] : battle.fighters)
        if (fighter && fighter->inBattle() && fighter->present) f(*fighter);
}

std::string capitalName(const Fighter& f) { return f.displayName(0, true, false); }

// A creature of the type joins the battle for the side on the cell; its id.
std::int32_t spawnCreatureFor(Battle& battle, IntVector2 cell, std::int32_t side, std::int32_t type) {
    // Checked before spawning, so a bad type leaves the battle untouched.
    if (!isCreatureType(type))
        throw std::runtime_error("bhSpawnFighter: " + std::to_string(type) + " is not a creature type");
    return battle.spawnCreature(cell, side, type).id;
}
// ---- the bh helpers --------------------------------------------------------------------

void registerQueries(lua_State* L) {
    setGlobal(L, "bhGetQuickCombatTactic", [](std::int32_t id) {
        const Character& c = characterOf(requireFighter(id, "bhGetQuickCombatTactic"), "bhGetQuickCombatTactic");
        const double v = c.propertyValue(kQuickCombatTacticProperty);
        // Truncates toward zero: 3.9 gives 3 and -2.5 gives -2. A value that is not finite, or
        // whose size reaches 2147483647, gives 0.
        return std::isfinite(v) && std::fabs(v) < 2147483647.0 ? static_cast<std::int32_t>(std::trunc(v)) : 0;
    });
    setGlobal(L, "bhIsQuickCombatActive", [] { return requireBattle("bhIsQuickCombatActive").quickCombat; });
    setGlobal(L, "bhCanGuessWhereEnemiesAre", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhCanGuessWhereEnemiesAre");
        // True at once while the current target still exists; otherwise it depends on whether the
        // AI can guess an enemy position.
        if (f.ai.targetId != 0 && findBattleFighter(f.ai.targetId)) return true;
        return f.ai.guessEnemyPosition().has_value();
    });
    setGlobal(L, "bhGetFighterPosition", [](std::int32_t id) { return requireFighter(id, "bhGetFighterPosition").cell(); });
    setGlobal(L, "bhGetFighterAtPosition", [](const IntVector2& cell) {
        // 0 when no fighter stands on the cell.
        const Fighter* f = requireBattle("bhGetFighterAtPosition").fighterAt(cell);
        return f ? f->id : 0;
    });
    setGlobal(L, "bhGetDistanceBetweenFighters", [](std::int32_t a, std::int32_t b) {
        return distance(requireFighter(a, "bhGetDistanceBetweenFighters").cell(),
                        requireFighter(b, "bhGetDistanceBetweenFighters").cell());
    });
    // Throws when the fighter has no target id or its target is no longer in the battle.
    setGlobal(L, "bhGetDistanceToTarget", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhGetDistanceToTarget");
        const Fighter* target = f.ai.targetId != 0 ? findBattleFighter(f.ai.targetId) : nullptr;
        if (!target) throw std::runtime_error("bhGetDistanceToTarget: fighter " + std::to_string(id) + " has no target");
        return distance(f.cell(), target->cell());
    });
    setGlobal(L, "bhGetNearestEnemy", [](std::int32_t id, bool onlyVisible) {
        Fighter& f = requireFighter(id, "bhGetNearestEnemy");
        Battle& b = requireBattle("bhGetNearestEnemy");
        // kFar starts as the bound, so an enemy at a squared distance of 100000 or more is never
        // chosen and 0 comes back; strict < keeps the first of equally near enemies.
        std::int32_t best = 0, bestDistance = kFar;
        for (const std::int32_t other : b.hostileFighterIds(f)) {
            const Fighter* o = b.findFighter(other);
            if (!o || (onlyVisible && !f.canSee(*o))) continue;
            const std::int32_t d = squaredDistance(f.cell(), o->cell());
            if (d < bestDistance) best = other, bestDistance = d;
        }
        return best;
    });
    setGlobal(L, "bhGetSquaredDistanceToNearestEnemy", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhGetSquaredDistanceToNearestEnemy");
        Battle& b = requireBattle("bhGetSquaredDistanceToNearestEnemy");
        // Stays kFar when there is no enemy or none is nearer than that bound.
        std::int32_t best = kFar;
        for (const std::int32_t other : b.hostileFighterIds(f))
            if (const Fighter* o = b.findFighter(other)) best = std::min(best, squaredDistance(f.cell(), o->cell()));
        return best;
    });
    setGlobal(L, "bhHasNeighbouringEnemies", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhHasNeighbouringEnemies");
        return !requireBattle("bhHasNeighbouringEnemies").neighbouringEnemyIds(f, false).empty();
    });
    setGlobal(L, "bhHasNeighbouringConsciousEnemies", [](std::int32_t id) {
        return !requireFighter(id, "bhHasNeighbouringConsciousEnemies").neighbouringConsciousEnemies().empty();
    });
    setGlobal(L, "bhGetMoves", [](std::int32_t id) { return requireFighter(id, "bhGetMoves").turn.movesLeft; });
    setGlobal(L, "bhGetFightersWithinRadius", [](std::int32_t id, std::int32_t radius) {
        Fighter& f = requireFighter(id, "bhGetFightersWithinRadius");
        // The radius is squared in 64 bits; the fighter itself is listed when in play, since its
        // distance 0 never exceeds r².
        const std::int64_t r2 = std::int64_t{radius} * radius;
        std::vector<std::int32_t> ids;
        forEachInPlay(requireBattle("bhGetFightersWithinRadius"), [&](Fighter& o) {
            if (squaredDistance(f.cell(), o.cell()) <= r2) ids.push_back(o.id);
        });
        return ids;
    });
    setGlobal(L, "bhGetRandomNeighbouringEnemy", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhGetRandomNeighbouringEnemy");
        return requireBattle("bhGetRandomNeighbouringEnemy").randomNeighbouringEnemy(f, false);
    });
    setGlobal(L, "bhCheckTrap", [](const IntVector2& cell, std::int32_t kind) {
        return requireBattle("bhCheckTrap").field.fieldEffectOfKind(cell, static_cast<std::uint32_t>(kind)) != nullptr;
    });
    setGlobal(L, "bhIsAffectedBy", [](std::int32_t id, const std::string& effect) {
        const Character& c = characterOf(requireFighter(id, "bhIsAffectedBy"), "bhIsAffectedBy");
        // The effect is looked up by the crc32 of the exact name the script gives.
        return c.hasEffect(crc32(effect.c_str()));
    });
    setGlobal(L, "bhIsKnownToBeSpellCaster", [](std::int32_t id, std::int32_t other) {
        return requireFighter(id, "bhIsKnownToBeSpellCaster").ai.knownCasters.count(other) != 0;
    });
    setGlobal(L, "bhGetName", [](std::int32_t id, std::int32_t form, bool capitalise) {
        return requireFighter(id, "bhGetName").displayName(form, capitalise, false);
    });
}

// What a fighter has learnt of the others' resistances and immunities.
void registerKnowledge(lua_State* L) {
    setGlobal(L, "bhKnowsResistance", [](std::int32_t id, std::int32_t other, std::int32_t kind) {
        Fighter& f = requireFighter(id, "bhKnowsResistance");
        // A fighter always knows its own resistances.
        if (other == id) return true;
        // Resistances are learnt all six at once, so an entry for the other fighter
        // covers every kind there is.
        return kind >= 0 && kind < 6 && f.ai.knownResistances.count(other) != 0;
    });
    setGlobal(L, "bhKnowsOtherFighterToBeImmune", [](std::int32_t id, std::int32_t other, const std::string& damage) {
        Fighter& f = requireFighter(id, "bhKnowsOtherFighterToBeImmune");
        const auto it = f.ai.knownImmunities.find(other);
        if (it == f.ai.knownImmunities.end() || !it->second.count(crc32(damage.c_str()))) return false;
        const Fighter* o = findBattleFighter(other);
        // Prints a line to standard output each time it answers true, naming the other fighter or
        // giving its raw id when it is no longer found.
        std::printf("%s knows immunity of %s against %s\n", capitalName(f).c_str(),
                    o ? capitalName(*o).c_str() : std::to_string(other).c_str(), damage.c_str());
        return true;
    });
    setGlobal(L, "bhGetKnownResistance", [](std::int32_t id, std::int32_t other, std::int32_t kind) {
        Fighter& f = requireFighter(id, "bhGetKnownResistance");
        // For itself the real resistance is read, which throws when there is no character.
        if (other == id) return characterOf(f, "bhGetKnownResistance").resistance(kind);
        // operator[] adds an all-zero entry for a fighter not yet known, after which
        // bhKnowsResistance reports that fighter as known; kinds outside 0 to 5 give 0.
        std::array<std::int32_t, 6>& known = f.ai.knownResistances[other];
        return kind >= 0 && kind < 6 ? known[std::size_t(kind)] : 0;
    });
}

void registerActions(lua_State* L) {
    setGlobal(L, "bhApproachTarget", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhApproachTarget");
        // The fighter is made its own AI owner before the goal is read.
        f.ai.ownerId = f.id;
        const IntVector2 goal = f.ai.targetPosition();
        // Already at the goal, it makes the same move that bhWalkToRandomPosition makes.
        if (goal == f.cell())
            f.moveTowards(true, f.cell(), true);
        else
            f.moveTowards(false, goal, true);
    });
    setGlobal(L, "bhWalkToRandomPosition", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhWalkToRandomPosition");
        f.moveTowards(true, f.cell(), true);
    });
    setGlobal(L, "bhPlayMusic", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhPlayMusic");
        Character& c = characterOf(f, "bhPlayMusic");
        Item* best = nullptr;
        // Starting at -100 means an instrument of goodness -100 or less is never chosen; among
        // equals the first in the backpack wins.
        std::int32_t bestGoodness = -100;
        for (Item& item : c.inventory.backpack) {
            if (item.empty() || item.type() != std::int32_t(kInstrumentType)) continue;
            const std::int32_t g = item.goodness();
            if (g > bestGoodness) best = &item, bestGoodness = g;
        }
        if (!best) throw std::runtime_error("bhPlayMusic: " + capitalName(f) + " carries no instrument");
        useItemMagicEffect(&c, best);
        // Taking 1000 clears any count up to 1000 in classic mode and all moves in experimental
        // mode; useItemMagicEffect has also queued the loss of all moves.
        takeMoves(f, 1000);
    });
    setGlobal(L, "bhShoutWords", [](std::int32_t id, const std::string& words, std::int32_t ms) {
        Fighter& f = requireFighter(id, "bhShoutWords");
        Battle& b = requireBattle("bhShoutWords");
        // Centring, message and a wait of ms / 1000 seconds are queued, so later events follow
        // only after the pause: 1500 gives 1.5 s.
        b.queueCenterViewToFighter(f.id, true, true);
        b.queueMessage(capitalName(f) + " shouts: '" + words + "'", 1.0);
        b.queueWait(double(ms) / 1000.0);
    });
    setGlobal(L, "bhGuard", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhGuard");
        const Character* c = f.character;
        // A confused fighter loses its moves instead of guarding.
        if (c && (c->hasEffect(crc32("Confusion")) || c->hasEffect(crc32("Confuse Monster"))))
            takeMoves(f, 1000);
        else
            f.guard();
    });
    // Plain increments and decrements with no clamping; calls made in pairs leave the counter
    // where it was.
    setGlobal(L, "bhAnimateFighter", [](std::int32_t id) { ++requireFighter(id, "bhAnimateFighter").animationCounter; });
    setGlobal(L, "bhUnanimateFighter", [](std::int32_t id) { --requireFighter(id, "bhUnanimateFighter").animationCounter; });
    setGlobal(L, "bhSuicide", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhSuicide");
        Character& c = characterOf(f, "bhSuicide");
        // Hit points are lowered by the full maximum before die() runs.
        c.changeHitPoints(-c.maxHitPoints());
        f.die();
    });
    setGlobal(L, "bhUnwieldActiveWeapon", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhUnwieldActiveWeapon");
        Inventory& inv = characterOf(f, "bhUnwieldActiveWeapon").inventory;
        // The right hand is checked first and only the first weapon found is unwielded; the
        // backpack-room check throws before any move is taken or the item is moved.
        for (const int slot : {kSlotRightHand, kSlotLeftHand}) {
            Item& item = inv.equipment[std::size_t(slot)];
            if (!holdsWeapon(item)) continue;
            checkBackpackRoom(characterOf(f, "bhUnwieldActiveWeapon"), "bhUnwieldActiveWeapon");
            takeMoves(f, 1);
            inv.addToBackpack(item);
            item.clear();
            return;
        }
    });
    setGlobal(L, "bhMeleeAttackRandomEnemy", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhMeleeAttackRandomEnemy");
        Battle& b = requireBattle("bhMeleeAttackRandomEnemy");
        // With nobody next to it the fighter has nothing to strike: nothing happens.
        if (Fighter* enemy = b.findFighter(b.randomNeighbouringEnemy(f, false))) b.meleeAttack(f, *enemy);
    });
    setGlobal(L, "bhRemoveFromBattleField", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhRemoveFromBattleField");
        Battle& b = requireBattle("bhRemoveFromBattleField");
        // The loss of moves and the marking run as queued events in that order; the custom event
        // finds the fighter again by id and does nothing if it is gone by then.
        b.queueLoseAllMoves(f.id);
        b.queueCustom([&b, fighterId = f.id] {
            if (Fighter* gone = b.findFighter(fighterId); gone && gone->character) gone->character->deadOrAbsent = 1;
        });
    });
    setGlobal(L, "bhPassTurn", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhPassTurn");
        // Moves are cleared in both modes; only in experimental mode does the scheduler also push
        // the next turn back.
        f.turn.movesLeft = 0;
        Battle& b = requireBattle("bhPassTurn");
        if (experimental() && b.scheduler) b.scheduler->passTurn(f);
    });
    setGlobal(L, "bhDecreaseMoves", [](std::int32_t id, std::int32_t n) {
        Fighter& f = requireFighter(id, "bhDecreaseMoves");
        if (experimental()) {
            // Experimental mode: any positive n ends the turn, and n of 0 or less changes nothing.
            if (n > 0) f.turn.movesLeft = 0;
            return;
        }
        // Classic mode: subtracted in 64 bits and clamped to 0 .. INT32_MAX, so with 5 moves, n =
        // 8 gives 0 and n = -3 gives 8.
        const std::int64_t left = std::int64_t{f.turn.movesLeft} - n;
        f.turn.movesLeft = left < 0 ? 0 : left > INT32_MAX ? INT32_MAX : std::int32_t(left);
    });
    setGlobal(L, "bhPoisonAttack", [](std::int32_t id, std::int32_t) {
        Fighter& f = requireFighter(id, "bhPoisonAttack");
        requireBattle("bhPoisonAttack").poisonFighter(kPoisonAttackLevel, f, true);
    });
    setGlobal(L, "bhChangeImage", [](std::int32_t id, const SpriteDef& sprite) {
        Fighter& f = requireFighter(id, "bhChangeImage");
        characterOf(f, "bhChangeImage").defaultSprite = sprite;
        // Textures are rebuilt so the new sprite shows at once.
        f.buildTextures();
    });
    setGlobal(L, "bhDrawRandomPixelsToFighterImage",
              [](std::int32_t id, std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t, std::int32_t count) {
                  Fighter& f = requireFighter(id, "bhDrawRandomPixelsToFighterImage");
                  if (!f.image) return;
                  // An opaque colour from the low byte of each part: r = 300 gives 44.
                  const Color32 colour = 0xFF000000u | std::uint32_t(r & 255) << 16 | std::uint32_t(g & 255) << 8 |
                                         std::uint32_t(b & 255);
                  Texture& image = *f.image;
                  for (std::int32_t k = 0; k < count; ++k) {
                      int x = 0, y = 0;
                      bool found = false;
                      // Up to 65536 random probes for a pixel whose alpha byte is nonzero; when
                      // none is found, the remaining pixels are not drawn.
                      for (int probe = 0; probe < 65536 && !found; ++probe) {
                          x = image.width() > 0 ? std::rand() % image.width() : 0;
                          y = image.height() > 0 ? std::rand() % image.height() : 0;
                          found = x < image.width() && y < image.height() && (image.pixel(x, y) >> 24) != 0;
                      }
                      if (!found) return;
                      image.blendPixel(x, y, colour);
                      // The same spot on the animation image is blended only where that image is
                      // also not transparent.
                      if (Texture* second = f.animationImage.get();
                          second && x < second->width() && y < second->height() && (second->pixel(x, y) >> 24) != 0)
                          second->blendPixel(x, y, colour);
                  }
              });
}

// The attacks with a presentation of their own. The breath and the thrown object's
// flight are drawn at once on the battle map and pace the events queued after them;
// the gaze ray is drawn by the spell visual effects through their service.
void registerSpecialAttacks(lua_State* L) {
    setGlobal(L, "bhBreath", [](std::int32_t id, std::int32_t targetId, std::int32_t kind, const Damage& damage) {
        Fighter& f = requireFighter(id, "bhBreath");
        Fighter& target = requireFighter(targetId, "bhBreath");
        Battle& b = requireBattle("bhBreath");
        b.queueMessage(capitalName(f) + " breathes.", 0.0);
        b.queueAnimateFighter(f.id);
        b.queueCenterViewToFighter(f.id, true, true);
        // The effect's flight time paces the queue: half while centred on the breather and half on
        // the target; the damage and death check follow the whole flight.
        const double flight = fx::makeBreathEffect(spl::battleParticles(b), f, target.cell(), std::uint32_t(kind));
        b.queueWait(flight / 2);
        b.queueUnanimateFighter(f.id);
        b.queueCenterView(target.cell(), true, true);
        b.queueWait(flight / 2);
        b.queueLoseAllMoves(f.id);
        b.queueApplyDamage(f.id, target.id, damage, false, "");
        b.queueCheckDeath(target.id, 0, false);
        // Queued last, so later events wait until the breath particles are done.
        b.queueWaitUntilParticlesDone();
    });
    setGlobal(L, "bhJump", [](std::int32_t id, const IntVector2& wanted) {
        Fighter& f = requireFighter(id, "bhJump");
        Battle& b = requireBattle("bhJump");
        IntVector2 cell = wanted;
        // Each search either finds a free cell or gives up; a field without one
        // keeps the cell asked for rather than searching for ever.
        for (int tries = 0; tries < 8 && !b.isCellFree(cell, true); ++tries)
            if (!b.nearestFreeCell(cell, false, false)) break;
        // The view follows the jump only when the party sees the jumper, tested when the event
        // runs.
        b.queueBeginCondition([&b, fighterId = f.id] {
            const Fighter* jumper = b.findFighter(fighterId);
            return jumper && jumper->isSeenByParty();
        });
        b.queueCenterView(cell, true, true);
        b.queueEndCondition();
        b.queueWait(b.quickCombat ? 0.05 : 0.2);
        b.queuePlaySound(kJumpSound);
        // The move itself is a queued event after the sound, looked up by id in case the jumper is
        // gone by then.
        b.queueCustom([&b, fighterId = f.id, cell] {
            if (Fighter* jumper = b.findFighter(fighterId)) jumper->setPosition(cell);
        });
        b.queueWait(b.quickCombat ? 0.05 : 0.3);
    });
    setGlobal(L, "bhThrow", [](lua_State* S, const SpriteDef& sprite, const IntVector2& from, const IntVector2& to,
                               const Function& callback) {
        Battle& b = requireBattle("bhThrow");
        b.queueCenterView(from, true, true);
        b.queueClearMessage();
        double flight = 0.0;
        // Without a particle system, or when both cells are the same, the flight stays 0 and both
        // waits are empty.
        if (fx::ParticleSystem* system = spl::battleParticles(b); system && from != to)
            flight = fx::makeProjectileEffect(sprite, from, to, *system, 1.0f);
        b.queueWait(flight * 0.5);
        b.queueCenterView(to, true, true);
        b.queueWait(flight * 0.5);
        b.queueWaitUntilParticlesDone();
        // The script callback is kept in a shared_ptr so the copyable queued lambda can hold it;
        // it runs after the particles are done.
        auto call = std::make_shared<DeferredScriptCall>(S, callback);
        b.queueCustom([call] { (*call)(); });
    });
    setGlobal(L, "bhMagicalGaze", [](std::int32_t attackerId, std::int32_t spellId, std::int32_t targetId) {
        Fighter& attacker = requireFighter(attackerId, "bhMagicalGaze");
        Fighter& target = requireFighter(targetId, "bhMagicalGaze");
        Battle& b = requireBattle("bhMagicalGaze");
        std::string text = getStringTable().get(kGazeText);
        // A text without its placeholders is a fault of the data: the script hears of it.
        const auto src = text.find("%src");
        if (src == std::string::npos) throw std::runtime_error("bhMagicalGaze: the gaze text lacks %src");
        // Only the first %src, and then the first %trg, are replaced, each by a capitalised name.
        text.replace(src, 4, capitalName(attacker));
        const auto trg = text.find("%trg");
        if (trg == std::string::npos) throw std::runtime_error("bhMagicalGaze: the gaze text lacks %trg");
        text.replace(trg, 4, capitalName(target));
        b.queueCenterViewToFighter(attacker.id, true, true);
        b.queueAnimateFighter(attacker.id);
        b.pushMessage(text);
        // The ray is drawn at once when the gaze service is set.
        if (auto& ray = battleSpellServices().gazeRay) ray(attacker.pixelCenter(), target.pixelCenter());
        b.queueWaitUntilParticlesDone();
        // Applied at level 1 with its resist message; nothing happens when the service is unset.
        if (auto& apply = battleSpellServices().applySpellToFighter)
            apply(target, attacker.side, static_cast<std::uint32_t>(spellId), false, 1, true);
        b.queueUnanimateFighter(attacker.id);
        // The death check is queued after the spell and is announced.
        b.queueCheckDeath(target.id, 0, true);
    });
}

// ---- battle events and the field ----------------------------------------------------

void registerEvents(lua_State* L) {
    setGlobal(L, "btlAddEventApplyDamage", [](std::int32_t attacker, std::int32_t target, const Damage& damage,
                                              bool showMessage, const std::string& text) {
        requireBattle("btlAddEventApplyDamage").queueApplyDamage(attacker, target, damage, showMessage, text);
    });
    // Unlike the other btlAddEvent functions, this one calls pushMessage rather than a queue
    // method.
    setGlobal(L, "btlAddEventShowMessage", [](const std::string& text) { requireBattle("btlAddEventShowMessage").pushMessage(text); });
    setGlobal(L, "btlAddEventPlaySFX", [](std::int32_t sample) {
        requireBattle("btlAddEventPlaySFX").queuePlaySound(static_cast<std::uint32_t>(sample));
    });
    setGlobal(L, "btlAddEventStartTimer", [] { requireBattle("btlAddEventStartTimer").queueStartTimer(); });
    setGlobal(L, "btlAddEventWaitTimer", [](float seconds) { requireBattle("btlAddEventWaitTimer").queueWaitTimer(seconds); });
    setGlobal(L, "btlAddEventAnimateFighter", [](std::int32_t id) { requireBattle("btlAddEventAnimateFighter").queueAnimateFighter(id); });
    setGlobal(L, "btlAddEventWait", [](float seconds) { requireBattle("btlAddEventWait").queueWait(seconds); });
    setGlobal(L, "btlAddEventLoseMoves", [](std::int32_t id) { requireBattle("btlAddEventLoseMoves").queueLoseAllMoves(id); });
    setGlobal(L, "btlAddEventUnanimateFighter", [](std::int32_t id) {
        requireBattle("btlAddEventUnanimateFighter").queueUnanimateFighter(id);
    });
    // Scripts name no killer: whatever the cause text, the death is nobody's kill.
    setGlobal(L, "btlAddEventCheckDeath", [](std::int32_t id, const std::string&, bool announce) {
        requireBattle("btlAddEventCheckDeath").queueCheckDeathWithText(id, 0, announce, "");
    });
}

void registerField(lua_State* L) {
    setGlobal(L, "bhGetAllFighters", [] {
        std::vector<std::int32_t> ids;
        forEachInPlay(requireBattle("bhGetAllFighters"), [&](Fighter& f) { ids.push_back(f.id); });
        return ids;
    });
    setGlobal(L, "bhSpawnFighter", [](std::int32_t type, std::int32_t side, const IntVector2& wanted) {
        Battle& b = requireBattle("bhSpawnFighter");
        IntVector2 cell = wanted;
        // The wanted cell is tried first; the nearest free cell is searched only when it is taken,
        // and the error names the cell asked for.
        if (!b.isCellFree(cell, true) && !b.nearestFreeCell(cell, true, false))
            throw std::runtime_error("bhSpawnFighter: no free cell near " + cellText(wanted));
        return spawnCreatureFor(b, cell, side, type);
    });
    setGlobal(L, "bhGetCorpseCount", [] { return std::int32_t(requireBattle("bhGetCorpseCount").field.corpses.size()); });
    setGlobal(L, "bhIsWater", [](const IntVector2& cell) {
        const Battle& b = requireBattle("bhIsWater");
        // The containment test comes first, so blockAt is asked only about cells of the field.
        return b.field.contains(cell) && b.field.blockAt(cell) == 14;
    });
    setGlobal(L, "bhIsFighterCurrentlyUnreachable", [](std::int32_t id) {
        return requireFighter(id, "bhIsFighterCurrentlyUnreachable").isCurrentlyUnreachable();
    });
    setGlobal(L, "bhIsBattleFieldPositionFree", [](const IntVector2& cell) {
        return requireBattle("bhIsBattleFieldPositionFree").isCellFree(cell, true);
    });
    setGlobal(L, "bhCreateTrap", [](std::int32_t kind, const IntVector2& cell) {
        // Always created with the fixed arguments 1 and 1.0, whatever the kind.
        requireBattle("bhCreateTrap").createFieldEffect(cell, static_cast<std::uint32_t>(kind), 1, 1.0f);
    });
    setGlobal(L, "bhPathExists", [](const IntVector2& from, const IntVector2& to) {
        return requireBattle("bhPathExists").field.isReachableUncached(from, to);
    });
}

}  // namespace

// ---- shared --------------------------------------------------------------------------

Battle& requireBattle(const char* function) {
    if (Battle* b = runningBattle()) return *b;
    throw std::runtime_error(std::string(function) + ": no battle is running");
}

// Null, rather than an error, outside a battle or for an unknown id, for the queries that answer
// false then.
Fighter* findBattleFighter(std::int32_t id) {
    Battle* b = runningBattle();
    return b ? b->findFighter(id) : nullptr;
}

Fighter& requireFighter(std::int32_t id, const char* function) {
    if (Fighter* f = requireBattle(function).findFighter(id)) return *f;
    throw std::runtime_error(std::string(function) + ": no fighter with id " + std::to_string(id));
}

void takeMoves(Fighter& f, std::int32_t n) {
    // Classic mode subtracts with a floor of 0: 3 moves less 1 leave 2, and less 5 leave 0.
    f.turn.movesLeft = experimental() || f.turn.movesLeft <= n ? 0 : f.turn.movesLeft - n;
}

std::int32_t pickRandomInjuredFriend(const Fighter& fighter) {
    Battle* b = runningBattle();
    // 0, meaning no fighter, outside a battle or when no friend qualifies.
    if (!b) return 0;
    std::vector<std::int32_t> ids;
    std::vector<double> weights;
    forEachInPlay(*b, [&](Fighter& o) {
        if (!o.character) return;
        const double health = double(o.character->hitPointFraction) / 65535.0;
        // Health is the stored fraction over 65535. Friends at 95 % or more, hostile fighters and
        // unseen fighters are skipped. The fighter itself counts when it sees itself and is not
        // hostile to itself.
        if (health >= 0.95 || fighter.isHostileTo(o) || !fighter.canSee(o)) return;
        ids.push_back(o.id);
        // A friend at 0 hit points is the most urgent of all, not a division by zero.
        weights.push_back(1.0 / std::max(health, 1.0 / 65535.0));
    });
    if (ids.empty()) return 0;
    // Weights are inverse health, so a friend at 10 % is five times as likely as one at 50 % (10
    // against 2); a single candidate skips the draw.
    if (ids.size() == 1) return ids.front();
    return ids[std::size_t(sharedRandom().weightedIndex(weights))];
}

std::int32_t pickRandomBleedingFriend(const Fighter& fighter) {
    Battle* b = runningBattle();
    if (!b) return 0;
    std::vector<std::int32_t> ids;
    forEachInPlay(*b, [&](Fighter& o) {
        // Only friends bleeding more than 3 count, at most the first 128 in battle order, and one
        // is picked uniformly; 0 when there are none.
        if (ids.size() < kMaxBleedingCandidates && o.bleeding > 3 && !fighter.isHostileTo(o) && fighter.canSee(o))
            ids.push_back(o.id);
    });
    return ids.empty() ? 0 : ids[std::size_t(std::rand()) % ids.size()];
}

void registerBattleHelperBindings(lua_State* L) {
    registerScriptUtilities(L);
    registerQueries(L);
    registerKnowledge(L);
    registerActions(L);
    registerSpecialAttacks(L);
}

void registerBattleEventBindings(lua_State* L) {
    registerEvents(L);
    registerField(L);
}

void registerBattleTargetBindings(lua_State* L) {
    // Returns the stored target id even when that fighter is gone, unlike bhHasTarget.
    setGlobal(L, "bhGetTarget", [](std::int32_t id) { return requireFighter(id, "bhGetTarget").ai.targetId; });
    setGlobal(L, "bhHasTarget", [](std::int32_t id) {
        const Fighter* f = findBattleFighter(id);
        // True only when a target id is set and that fighter still exists.
        return f && f->ai.targetId != 0 && findBattleFighter(f->ai.targetId) != nullptr;
    });
    setGlobal(L, "bhIsAwareOf", [](std::int32_t id, std::int32_t other) {
        const Fighter* f = findBattleFighter(id);
        const Fighter* o = findBattleFighter(other);
        // False outside a battle or when either id is unknown, instead of an error.
        return f && o && f->canSee(*o);
    });
    setGlobal(L, "bhGetVisibleEnemyCount", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhGetVisibleEnemyCount");
        std::int32_t n = 0;
        // Each bool adds 0 or 1; only enemies the fighter sees count.
        forEachInPlay(requireBattle("bhGetVisibleEnemyCount"), [&](Fighter& o) { n += f.isHostileTo(o) && f.canSee(o); });
        return n;
    });
    setGlobal(L, "bhGetRandomInjuredFriend", [](std::int32_t id) {
        return pickRandomInjuredFriend(requireFighter(id, "bhGetRandomInjuredFriend"));
    });
    setGlobal(L, "bhGetRandomBleedingFriend", [](std::int32_t id) {
        return pickRandomBleedingFriend(requireFighter(id, "bhGetRandomBleedingFriend"));
    });
    setGlobal(L, "bhHasLineOfFire", [](const IntVector2& from, const IntVector2& to) {
        return requireBattle("bhHasLineOfFire").field.traceLineOfFire(from, to, nullptr);
    });
    setGlobal(L, "bhHasLineOfSight", [](const IntVector2& from, const IntVector2& to) {
        return requireBattle("bhHasLineOfSight").field.hasLineOfSight(from, to);
    });
}

void registerBattleSideBindings(lua_State* L) {
    setGlobal(L, "bhAreEnemies", [](std::int32_t id, std::int32_t other) {
        const Fighter* f = findBattleFighter(id);
        // False when either fighter cannot be found.
        const Fighter* o = findBattleFighter(other);
        return f && o && f->isHostileTo(*o);
    });
    setGlobal(L, "bhAreOriginallyOnSameSide", [](std::int32_t id, std::int32_t other) {
        // Compares originalSide, not the current side.
        return requireFighter(id, "bhAreOriginallyOnSameSide").originalSide ==
               requireFighter(other, "bhAreOriginallyOnSameSide").originalSide;
    });
    setGlobal(L, "bhGetNumberOfAlliesAlive", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhGetNumberOfAlliesAlive");
        std::int32_t n = 0;
        // Excludes the fighter itself and counts only allies it sees.
        forEachInPlay(requireBattle("bhGetNumberOfAlliesAlive"),
                      [&](Fighter& o) { n += o.id != f.id && !f.isHostileTo(o) && f.canSee(o); });
        return n;
    });
    setGlobal(L, "bhGetNumberOfEnemiesAlive", [](std::int32_t id) {
        Fighter& f = requireFighter(id, "bhGetNumberOfEnemiesAlive");
        std::int32_t n = 0;
        // Counts only enemies the fighter sees, so unseen living enemies are left out.
        forEachInPlay(requireBattle("bhGetNumberOfEnemiesAlive"), [&](Fighter& o) { n += f.isHostileTo(o) && f.canSee(o); });
        return n;
    });
}

void installBattleBindings() {
    // Each family is given the function that registers its globals.
    setFamilyRegistrar(Family::BattleTarget, &registerBattleTargetBindings);
    setFamilyRegistrar(Family::BattleHelper, &registerBattleHelperBindings);
    setFamilyRegistrar(Family::Flee, &registerFleeBindings);
    setFamilyRegistrar(Family::RangedWeapon, &registerRangedWeaponBindings);
    setFamilyRegistrar(Family::FighterCharacter, &registerFighterCharacterBindings);
    setFamilyRegistrar(Family::FighterItem, &registerFighterItemBindings);
    setFamilyRegistrar(Family::BattleSide, &registerBattleSideBindings);
    setFamilyRegistrar(Family::BattleEvent, &registerBattleEventBindings);
}

}  // namespace drav::lua
