/*
 * Lua globals that let battle scripts read and drive one fighter: its ranged weapon and
 * projectiles, its character's stats, skills, properties and effects, fleeing or leaving the
 * field, stepping out of water, using backpack items, and a sprite effect on a cell. Each binding
 * finds the fighter by id with requireFighter, and its character through characterOf, which throws
 * when the fighter has none. Visible actions are mostly queued on the Battle (view centring,
 * messages, animation) or on the fighter (queueAction), so they play out after the script call
 * returns. Calls that grow a saved record (a property, an effect, a backpack item) check for room
 * first, so a refusal throws before anything has changed.
 */
#include "bindings/FighterBindings.h"

#include "bindings/BindingSupport.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "battle/BattleEvents.h"
#include "battle/Fighter.h"
#include "bindings/BattleBindings.h"
#include "bindings/PartyBindings.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "rpg/ItemUse.h"
#include "rpg/RpgIds.h"
#include "script/CoreTypes.h"
#include "script/LuaFunction.h"

namespace drav::lua {

namespace {

// The block id that waterAvoidance compares field.blockAt against: a cell of this block never
// counts as dry.
constexpr std::int32_t kWaterBlock = 14;
constexpr std::int32_t kGridLast = 53;  // the last cell of the battle grid on each axis

// Item types and weapon kinds the functions name.
constexpr std::int32_t kGenericType = 15;
constexpr std::int32_t kWeaponType = 4;
constexpr std::int32_t kArrowsType = 10;
constexpr std::int32_t kBoltsType = 11;
constexpr std::int32_t kScrollType = 13;
constexpr std::int32_t kDartsType = 27;
constexpr std::int32_t kBowKind = 5;
constexpr std::int32_t kCrossbowKind = 6;
constexpr std::int32_t kBlowpipeKind = 11;
// Each projectile count tops out here; tryFillQuiver moves only the shortfall, e.g. 14 arrows held
// leaves room for 6.
constexpr std::int32_t kQuiverSize = 20;

// Power numbers handed to hasSpecialPower; any one of these three means water does not disturb the
// fighter, and the flying one also makes bhIsFlying true.
constexpr std::int32_t kPowerWaterBreathing = 4;
constexpr std::int32_t kPowerFlying = 9;
constexpr std::int32_t kPowerSwimming = 15;
// Skill number handed to skillValue; bhIsDisturbedByWater needs a value above 200, so a value of
// exactly 200 still counts as disturbed.
constexpr std::int32_t kSwimmingSkill = 3;

// String table ids that namedText formats with the fighter's display name for the battle messages
// below.
constexpr std::uint32_t kRefillQuiverText = 0x31CC9F65u;
constexpr std::uint32_t kWieldText = 0x23147E50u;
constexpr std::uint32_t kReadScrollText = 0x3C3583D4u;
constexpr std::uint32_t kDrinkText = 0xA868C47Fu;

// Turns a fighter without a character into a script error naming the function and the fighter id,
// so that every caller can use the reference without a null check.
Character& characterOf(Fighter& f, const char* function) {
    if (!f.character) throw std::runtime_error(std::string(function) + ": fighter " + std::to_string(f.id) + " has no character");
    return *f.character;
}

// A cleared entry and one holding the generic placeholder base both count as empty, and entryType
// gives them kGenericType, so asking bhGetBackpack for type 15 lists them too.
bool isEmptyEntry(const Item& item) { return item.empty() || item.descriptor.baseId == kGenericPlaceholderBase; }
bool holdsWeapon(const Item& item) { return !isEmptyEntry(item) && item.type() == kWeaponType; }
std::int32_t entryType(const Item& item) { return isEmptyEntry(item) ? kGenericType : item.type(); }

std::string namedText(std::uint32_t id, const Fighter& f) {
    return formatString(getStringTable().get(id), f.displayName(0, true, false));
}

// Kept squared so comparisons need no root; cells 3 and 4 apart on the two axes give 25.
std::int32_t squaredDistance(IntVector2 a, IntVector2 b) {
    const std::int32_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// ---- fleeing --------------------------------------------------------------------------

// The neighbour order the flee cell is looked for in.
constexpr IntVector2 kFleeNeighbours[8] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
// Keypad directions 1..9 (y grows downwards), without 5, in the order water is left by.
constexpr std::pair<std::int32_t, IntVector2> kWaterDirections[8] = {
    {1, {-1, 1}}, {2, {0, 1}}, {3, {1, 1}}, {4, {-1, 0}}, {6, {1, 0}}, {7, {-1, -1}}, {8, {0, -1}}, {9, {1, -1}}};

// The cell that best combines distance from the threat with an easy step: against
// one other fighter when given, else against every enemy.
IntVector2 fleeCell(const Fighter& f, const Fighter* from) {
    // The battle error always names "flee", whichever of the four flee bindings made the call.
    Battle& b = requireBattle("flee");
    // Costs are measured from the current cell; FLT_MAX marks a cell the fighter cannot step to,
    // and score gives such a cell 0.
    const auto cost = f.makeStepCostFunction(f.cell(), false);
    std::vector<IntVector2> threats;
    if (from) {
        threats.push_back(from->cell());
    } else {
        // Without a given threat, every hostile id the battle reports counts, and ids with no
        // fighter are skipped; with no threats at all, measure answers 100000 for every cell.
        for (const std::int32_t id : b.hostileFighterIds(f))
            if (const Fighter* o = b.findFighter(id)) threats.push_back(o->cell());
    }
    auto measure = [&](IntVector2 cell) {
        std::int32_t best = 100000;
        for (const IntVector2 t : threats) best = std::min(best, squaredDistance(cell, t));
        return best;
    };
    // Distance to the nearest threat divided by the step's cost: a cell 4 away costing 2 scores
    // 2.0, while a cell 3 away costing 1 scores 3.0 and wins.
    auto score = [&](IntVector2 cell) {
        const float c = cost(cell);
        return c == FLT_MAX ? 0.0f : std::sqrt(float(measure(cell))) / c;
    };
    // Staying is the baseline; a neighbour replaces it only with a strictly higher score, so ties
    // keep the current cell, or the earlier neighbour in kFleeNeighbours order.
    IntVector2 best = f.cell();
    float bestScore = score(best);
    for (const IntVector2 step : kFleeNeighbours) {
        const IntVector2 cell{f.x + step.x, f.y + step.y};
        // Only the eight adjacent cells are weighed, and any cell the battle reports as not free
        // is passed over.
        if (!b.isCellFree(cell, true)) continue;
        const float s = score(cell);
        if (s > bestScore) best = cell, bestScore = s;
    }
    return best;
}

// When no neighbour beats staying, the fighter spends moves instead of stepping; bhCanFlee and
// bhCanFleeFrom run the same fleeCell, so they answer false exactly when this would not step.
void flee(Fighter& f, const Fighter* from) {
    const IntVector2 cell = fleeCell(f, from);
    if (cell == f.cell())
        takeMoves(f, 100000);
    else
        f.moveTowards(false, cell, true);
}

// Looks for the neighbour step with a dry, steppable cell nearest to it; only enemies that are in
// the battle, present, hostile and seen by the fighter are weighed.
bool waterAvoidance(Fighter& f) {
    Battle& b = requireBattle("bhWaterAvoidance");
    const auto cost = f.makeStepCostFunction(f.cell(), false);
    std::vector<IntVector2> enemies;
    for (const auto& [id, o] : b.fighters)
        if (o && o->inBattle() && o->present && f.isHostileTo(*o) && f.canSee(*o)) enemies.push_back(o->cell());
    auto nearestEnemy = [&](IntVector2 cell) {
        std::int32_t best = 100000;
        for (const IntVector2 e : enemies) best = std::min(best, squaredDistance(cell, e));
        return best;
    };
    // A step that brings the fighter nearer to its nearest seen enemy than it is now is skipped;
    // with no seen enemy every cell measures 100000, so no step is skipped.
    const std::int32_t base = nearestEnemy(f.cell());
    std::int32_t bestDistance = 1000;
    IntVector2 bestStep{0, 0};
    for (const auto& [direction, step] : kWaterDirections) {
        const IntVector2 n{f.x + step.x, f.y + step.y};
        if (nearestEnemy(n) < base) continue;
        // Searches the 7 by 7 square around the neighbour, whose farthest cell is only 18 away
        // squared, so 1000 means nothing dry was found; a dry cell two to the right gives 4.
        std::int32_t dry = 1000;
        for (std::int32_t y = n.y - 3; y <= n.y + 3 && dry > 0; ++y)
            for (std::int32_t x = n.x - 3; x <= n.x + 3 && dry > 0; ++x) {
                const IntVector2 c{x, y};
                if (cost(c) < FLT_MAX && b.field.blockAt(c) != kWaterBlock) dry = std::min(dry, squaredDistance(n, c));
            }
        // The strict comparison keeps the earlier direction in kWaterDirections order on ties, and
        // 0 means the neighbour itself is dry, so the search stops there.
        if (dry < bestDistance) {
            bestDistance = dry;
            bestStep = step;
            if (dry == 0) break;
        }
    }
    // Still 1000 only when every direction was skipped or found nothing dry; then the fighter does
    // not move and the binding answers false.
    if (bestDistance >= 1000) return false;
    // The move goes to the adjacent cell of the chosen direction, not to the dry cell that was
    // found beyond it.
    f.moveTowards(false, {f.x + bestStep.x, f.y + bestStep.y}, true);
    return true;
}

// ---- the backpack ----------------------------------------------------------------------

bool tryFillQuiver(Fighter& f) {
    Character& c = characterOf(f, "bhTryFillQuiver");
    Inventory& inv = c.inventory;
    const Item& right = inv.equipment[std::size_t(kSlotRightHand)];
    const Item& left = inv.equipment[std::size_t(kSlotLeftHand)];
    // The right hand's weapon is used, else the left's; with no weapon, or any kind other than
    // crossbow or blowpipe, arrows are looked for.
    const Item* weapon = holdsWeapon(right) ? &right : holdsWeapon(left) ? &left : nullptr;
    const std::int32_t kind = weapon ? weapon->weaponKind() : -1;
    std::int32_t type = kArrowsType;
    const char* base = "Arrows";
    std::int32_t* count = &inv.arrows;
    if (kind == kCrossbowKind) type = kBoltsType, base = "Bolts", count = &inv.bolts;
    if (kind == kBlowpipeKind) type = kDartsType, base = "Darts", count = &inv.darts;
    const std::int32_t room = kQuiverSize - *count;
    // A full quiver takes nothing and the fighter keeps its moves.
    if (room <= 0) return false;
    // Only the first entry of the right type is used: a stack of 30 with room 6 is replaced in
    // place by a new stack of 24, while a stack of 5 is cleared and all 5 go in, so the backpack
    // never grows.
    for (Item& entry : inv.backpack) {
        if (entryType(entry) != type) continue;
        const std::int32_t held = entry.descriptor.count;
        std::int32_t taken = held;
        if (held > room) {
            taken = room;
            entry = makeItemByBase(crc32(base), held - room);
        } else {
            entry.clear();
        }
        *count += taken;
        // Refilling costs the fighter all its remaining moves; the view, animation and message are
        // queued around that.
        Battle& b = requireBattle("bhTryFillQuiver");
        b.queueCenterViewToFighter(f.id, true, true);
        b.queueLoseAllMoves(f.id);
        b.queueAnimateFighter(f.id);
        b.queueMessage(namedText(kRefillQuiverText, f), 1.0);
        b.queueUnanimateFighter(f.id);
        return true;
    }
    return false;
}

// The first backpack entry that is the item the text names (count aside).
Item* findInBackpack(Character& c, const Item& wanted) {
    // Empty entries are skipped, so a name that yields only a placeholder item never matches
    // anything.
    for (Item& entry : c.inventory.backpack)
        if (!isEmptyEntry(entry) && entry.matches(wanted)) return &entry;
    return nullptr;
}

}  // namespace

// These ranged bindings look at the right hand only, unlike tryFillQuiver, which also falls back
// to the left hand.
void registerRangedWeaponBindings(lua_State* L) {
    setGlobal(L, "bhIsUsingRangedWeapon", [](std::int32_t id) {
        const Item right = characterOf(requireFighter(id, "bhIsUsingRangedWeapon"), "bhIsUsingRangedWeapon")
                               .inventory.equipment[std::size_t(kSlotRightHand)];
        if (!holdsWeapon(right)) return false;
        const std::int32_t kind = right.weaponKind();
        return kind == kBowKind || kind == kCrossbowKind || kind == kBlowpipeKind;
    });
    setGlobal(L, "bhFireRangedWeapon", [](std::int32_t id) { requireFighter(id, "bhFireRangedWeapon").fireRangedWeapon(); });
    setGlobal(L, "bhGetRangedAttackRange", [](std::int32_t id) {
        const Item& right = characterOf(requireFighter(id, "bhGetRangedAttackRange"), "bhGetRangedAttackRange")
                                .inventory.equipment[std::size_t(kSlotRightHand)];
        // Any non-empty right-hand item reports its own range, weapon or not.
        return isEmptyEntry(right) ? 0 : right.rangedAttackRange();
    });
    setGlobal(L, "bhGetAvailableProjectiles", [](std::int32_t id) {
        const Inventory& inv =
            characterOf(requireFighter(id, "bhGetAvailableProjectiles"), "bhGetAvailableProjectiles").inventory;
        const Item& right = inv.equipment[std::size_t(kSlotRightHand)];
        // Answers the count of the projectile the right-hand weapon shoots; 0 for an empty hand, a
        // non-weapon, or any other weapon kind.
        if (!holdsWeapon(right)) return 0;
        switch (right.weaponKind()) {
            case kBowKind: return inv.arrows;
            case kCrossbowKind: return inv.bolts;
            case kBlowpipeKind: return inv.darts;
            default: return 0;
        }
    });
}

void registerFighterCharacterBindings(lua_State* L) {
    // A misspelt power or skill is reported; the answer is then that of power 0 or
    // skill 21, which the name tables give for a name they lack.
    setGlobal(L, "bhHasCharacterSpecialPower", [](lua_State* S, std::int32_t id, const std::string& power) {
        const Character& c = characterOf(requireFighter(id, "bhHasCharacterSpecialPower"), "bhHasCharacterSpecialPower");
        if (!isSpecialPowerName(power))
            reportUnknownName(S, "bhHasCharacterSpecialPower", "special power", power, "power 0 is asked for");
        return c.hasSpecialPower(specialPowerByName(power));
    });
    setGlobal(L, "bhIsDead", [](std::int32_t id) {
        // Unlike the other bindings, this one never throws: an unknown id or a fighter with no
        // character counts as dead, and so do a nonzero deadOrAbsent and zero current hit points.
        const Fighter* f = findBattleFighter(id);
        return !(f && f->character && f->character->deadOrAbsent == 0 && f->currentHitPoints() != 0);
    });
    setGlobal(L, "bhGetRace", [](std::int32_t id) {
        return raceNameByValue(characterOf(requireFighter(id, "bhGetRace"), "bhGetRace").race);
    });
    setGlobal(L, "bhGetCharacterAttribute", [](std::int32_t id, std::int32_t index) {
        return characterOf(requireFighter(id, "bhGetCharacterAttribute"), "bhGetCharacterAttribute").attribute(index);
    });
    setGlobal(L, "bhGetEntityProperty", [](std::int32_t id, std::int32_t key) {
        const Character& c = characterOf(requireFighter(id, "bhGetEntityProperty"), "bhGetEntityProperty");
        return static_cast<float>(c.propertyValue(static_cast<std::uint32_t>(key)));
    });
    setGlobal(L, "bhSetEntityProperty", [](std::int32_t id, std::int32_t key, double value) {
        Character& c = characterOf(requireFighter(id, "bhSetEntityProperty"), "bhSetEntityProperty");
        const auto property = static_cast<std::uint32_t>(key);
        // Throws before writing once the member holds all the properties a script may add; the
        // value is stored as given, while reads hand it back as a float.
        checkPropertyRoom(c, property, "bhSetEntityProperty");
        c.properties[property] = value;
    });
    setGlobal(L, "bhGetResistance", [](std::int32_t id, std::int32_t kind) {
        return characterOf(requireFighter(id, "bhGetResistance"), "bhGetResistance").resistance(kind);
    });
    setGlobal(L, "bhGetRelativeHP", [](std::int32_t id) {
        // Scales the 0 to 65535 fraction to 0 to 1, e.g. 32768 gives about 0.5.
        return float(characterOf(requireFighter(id, "bhGetRelativeHP"), "bhGetRelativeHP").hitPointFraction) / 65535.0f;
    });
    setGlobal(L, "bhGetSkill", [](lua_State* S, std::int32_t id, const std::string& skill) {
        const Character& c = characterOf(requireFighter(id, "bhGetSkill"), "bhGetSkill");
        if (!isSkillName(skill)) reportUnknownName(S, "bhGetSkill", "skill", skill, "it counts as skill 21");
        return c.skillValue(skillByName(skill));
    });
    setGlobal(L, "bhChangeHP", [](std::int32_t id, std::int32_t delta) {
        characterOf(requireFighter(id, "bhChangeHP"), "bhChangeHP").changeHitPoints(delta);
    });
    setGlobal(L, "bhIsFlying", [](std::int32_t id) {
        const Character& c = characterOf(requireFighter(id, "bhIsFlying"), "bhIsFlying");
        return c.effectStrength(crc32("Levitation")) != 0 || c.hasSpecialPower(kPowerFlying);
    });
    setGlobal(L, "bhIsDisturbedByWater", [](std::int32_t id) {
        const Character& c = characterOf(requireFighter(id, "bhIsDisturbedByWater"), "bhIsDisturbedByWater");
        if (c.effectStrength(crc32("Levitation")) != 0) return false;
        for (const std::int32_t power : {kPowerFlying, kPowerWaterBreathing, kPowerSwimming})
            if (c.hasSpecialPower(power)) return false;
        return !(c.skillValue(kSwimmingSkill) > 200);
    });
    setGlobal(L, "bhGetAttackDamage", [](std::int32_t id, std::int32_t hand) {
        return characterOf(requireFighter(id, "bhGetAttackDamage"), "bhGetAttackDamage").attackDamage(hand, false);
    });
    setGlobal(L, "bhSetEffect", [](std::int32_t id, const std::string& effect, std::int32_t strength,
                                   std::int32_t duration) {
        Character& c = characterOf(requireFighter(id, "bhSetEffect"), "bhSetEffect");
        // The id is the crc32 of whatever name is passed; unlike skills and powers, an unknown
        // effect name is not reported.
        const std::uint32_t effectId = crc32(effect.c_str());
        checkEffectRoom(c, effectId, "bhSetEffect");
        EffectState& e = c.effects[effectId];
        // Keeps the low 16 bits read as signed: 70000 becomes 4464, and 65535 becomes -1.
        e.strength = static_cast<std::int16_t>(static_cast<std::uint16_t>(strength & 0xFFFF));
        // A negative remaining time is replaced by the duration, while otherwise the duration is
        // added: 10 seconds left plus 5 gives 15.
        e.seconds = e.seconds >= 0 ? e.seconds + duration : duration;
    });
}

void registerFleeBindings(lua_State* L) {
    setGlobal(L, "bhCanFlee", [](std::int32_t id) {
        const Fighter& f = requireFighter(id, "bhCanFlee");
        return !(fleeCell(f, nullptr) == f.cell());
    });
    setGlobal(L, "bhFlee", [](std::int32_t id) { flee(requireFighter(id, "bhFlee"), nullptr); });
    // An id with no fighter in the battle makes findBattleFighter give null, so the fighter flees
    // from every enemy instead.
    setGlobal(L, "bhCanFleeFrom", [](std::int32_t id, std::int32_t other) {
        const Fighter& f = requireFighter(id, "bhCanFleeFrom");
        return !(fleeCell(f, findBattleFighter(other)) == f.cell());
    });
    setGlobal(L, "bhFleeFrom", [](std::int32_t id, std::int32_t other) {
        flee(requireFighter(id, "bhFleeFrom"), findBattleFighter(other));
    });
    setGlobal(L, "bhExitBattleField", [](std::int32_t id) { requireFighter(id, "bhExitBattleField").exitBattlefield(); });
    setGlobal(L, "bhCanExitBattleField", [](std::int32_t id) {
        const Fighter& f = requireFighter(id, "bhCanExitBattleField");
        // True only on the outer ring of the grid, at 0 or kGridLast on either axis.
        return f.x == 0 || f.y == 0 || f.x == kGridLast || f.y == kGridLast;
    });
    setGlobal(L, "bhWaterAvoidance", [](std::int32_t id, bool enabled) {
        Fighter& f = requireFighter(id, "bhWaterAvoidance");
        // Disabled, it answers false without searching or moving.
        return enabled && waterAvoidance(f);
    });
}

void registerFighterItemBindings(lua_State* L) {
    setGlobal(L, "bhHasItemInBackpack", [](std::int32_t id, const std::string& name) {
        const Character& c = characterOf(requireFighter(id, "bhHasItemInBackpack"), "bhHasItemInBackpack");
        return Item::containsMatching(c.inventory.backpack, Item(name));
    });
    setGlobal(L, "bhGetWeaponType", [](const std::string& name) {
        const Item item(name);
        // A name that does not give a weapon answers 0 rather than a kind.
        return holdsWeapon(item) ? item.weaponKind() : 0;
    });
    setGlobal(L, "bhGetWeaponDamage", [](const std::string& name) { return Item(name).weaponDamage(); });
    setGlobal(L, "bhGetWeaponSkill", [](std::int32_t id, std::int32_t kind) {
        return characterOf(requireFighter(id, "bhGetWeaponSkill"), "bhGetWeaponSkill").weaponSkillValue(kind);
    });
    // The second argument is accepted and ignored.
    setGlobal(L, "bhTryFillQuiver", [](std::int32_t id, std::int32_t) { return tryFillQuiver(requireFighter(id, "bhTryFillQuiver")); });
    setGlobal(L, "bhWieldWeapon", [](std::int32_t id, const std::string& name) {
        Fighter& f = requireFighter(id, "bhWieldWeapon");
        Character& c = characterOf(f, "bhWieldWeapon");
        const Item wanted(name);
        // Matched by identified name, not by matches(); only the first matching entry is wielded,
        // and a name the backpack lacks does nothing.
        const std::string wantedName = wanted.identifiedName;
        for (Item& entry : c.inventory.backpack) {
            if (isEmptyEntry(entry) || wantedName != entry.identifiedName) continue;
            // The weapon leaves the backpack and what wielding takes out of the hands
            // goes into it: the backpack grows only when both hands are emptied into it
            // (a two-handed weapon, or a two-handed item beside it); a swap of one item
            // for another keeps its count.
            if (itemsWieldingPutsAway(c.inventory, entry, 0) > 1) checkBackpackRoom(c, "bhWieldWeapon");
            wieldWeapon(c, entry, 0);
            Battle& b = requireBattle("bhWieldWeapon");
            // The message is shown at once rather than queued, and a wait as long as its reading
            // time is queued after it.
            b.pushMessage(namedText(kWieldText, f));
            b.queueWait(b.messageWaitSeconds());
            return;
        }
    });
    setGlobal(L, "bhGetBackpack", [](std::int32_t id, std::int32_t type) {
        const Character& c = characterOf(requireFighter(id, "bhGetBackpack"), "bhGetBackpack");
        std::vector<std::string> names;
        for (const Item& entry : c.inventory.backpack)
            if (entryType(entry) == type) names.emplace_back(isEmptyEntry(entry) ? "" : entry.identifiedName);
        return names;
    });
    setGlobal(L, "bhReadItem", [](std::int32_t id, const std::string& name) {
        Fighter& f = requireFighter(id, "bhReadItem");
        Battle& b = requireBattle("bhReadItem");
        const Item wanted(name);
        b.queueCenterViewToFighter(f.id, true, true);
        // The view centring, and for a scroll the message, are queued even when the backpack lacks
        // the item; only the read action depends on finding it.
        if (!isEmptyEntry(wanted) && wanted.type() == kScrollType) b.queueMessage(namedText(kReadScrollText, f), 1.0);
        if (Item* entry = findInBackpack(characterOf(f, "bhReadItem"), wanted))
            f.queueAction(makeReadItemBattleAction(f, *entry));
    });
    setGlobal(L, "bhQuaffItem", [](std::int32_t id, const std::string& name) {
        Fighter& f = requireFighter(id, "bhQuaffItem");
        Battle& b = requireBattle("bhQuaffItem");
        const Item wanted(name);
        b.queueCenterViewToFighter(f.id, true, true);
        // The drink message is queued whether or not the item is then found in the backpack.
        b.queueMessage(namedText(kDrinkText, f), 1.0);
        if (Item* entry = findInBackpack(characterOf(f, "bhQuaffItem"), wanted))
            f.queueAction(makeDrinkItemBattleAction(f, *entry));
    });
    setGlobal(L, "itmHasTag", [](const LuaItemWrapper& item, const std::string& tag) {
        // The item is rebuilt from its full name, and the tag is looked up by the crc32 of its
        // text.
        return Item(item.fullName).hasTag(crc32(tag.c_str()));
    });
}

// Registered under whatever name the caller passes, though a missing battle is reported as
// fxSpriteAnimationFX.
void bindSpriteAnimationFx(lua_State* L, const char* name) {
    setGlobal(L, name, [](const IntVector2& cell, const std::string& animation, double lifetime) {
        Battle& b = requireBattle("fxSpriteAnimationFX");
        // Played at once, not queued; an animation the sprite index lacks shows nothing.
        SpriteAnimationBattleEvent event(crc32(animation.c_str()), {cell.x * 32 + 16, cell.y * 32 + 16},
                                         static_cast<float>(lifetime));
        event.battle = &b;
        event.update(0.0f);
    });
}

}  // namespace drav::lua
