#pragma once
// Layer: rules. The things a fighter can do with one action of its turn. The battle
// screen's input modes and the fighter scripts build them and queue them on the
// acting fighter (Fighter::queueAction); the turn cycle executes the newest first.
#include <cstdint>
#include <memory>

#include "battle/BattleAction.h"
#include "battle/BattleScreenServices.h"
#include "core/Geometry.h"

namespace drav {

class Battle;
class Character;
class Item;

// One step onto a neighbouring cell. The path was planned by whoever queued it; the
// step itself does not test passability.
class FighterMovesToBattleAction : public BattleAction {
public:
    // The direction is the keypad direction from start to target, or the actor's
    // facing when the two are the same cell.
    FighterMovesToBattleAction(Fighter& actor, IntVector2 target, IntVector2 start);
    void execute() override;

    IntVector2 target;
    std::int32_t direction = 5;
};

// Eating and drinking take the item out of the inventory when the action is made:
// the action holds a copy and the source item is cleared.
class EatItemBattleAction : public BattleAction {
public:
    EatItemBattleAction(Fighter& actor, Item& source);
    ~EatItemBattleAction() override;
    void execute() override;

    std::unique_ptr<Item> item;
};

class DrinkItemBattleAction : public BattleAction {
public:
    DrinkItemBattleAction(Fighter& actor, Item& source);
    ~DrinkItemBattleAction() override;
    void execute() override;

    std::unique_ptr<Item> item;
};

// Reading, zapping and using act on the item where it lies in the inventory. When
// the item is no longer there by the time the action runs (moved, used up), the
// action does nothing.
class InventoryItemBattleAction : public BattleAction {
public:
    InventoryItemBattleAction(Fighter& actor, Item* item) : BattleAction(&actor), item(item) {}
    // The item, when it still lies (not empty) in the actor's inventory; else null.
    Item* itemInInventory() const;

    Item* item = nullptr;  // not owned
};

class ReadItemBattleAction : public InventoryItemBattleAction {
public:
    using InventoryItemBattleAction::InventoryItemBattleAction;
    void execute() override;
};

class ZapItemBattleAction : public InventoryItemBattleAction {
public:
    using InventoryItemBattleAction::InventoryItemBattleAction;
    void execute() override;
};

class UseItemBattleAction : public InventoryItemBattleAction {
public:
    using InventoryItemBattleAction::InventoryItemBattleAction;
    void execute() override;
};

// The fighter leaves the battle: no moves left, its character absent, marked fled.
class FleeBattleAction : public BattleAction {
public:
    explicit FleeBattleAction(Fighter& actor) : BattleAction(&actor) {}
    void execute() override;
};

// Throws an item from the backpack (Fighter::throwItem with a copy).
class ThrowItemBattleAction : public BattleAction {
public:
    ThrowItemBattleAction(Fighter& actor, const Item& item);
    ~ThrowItemBattleAction() override;
    void execute() override;

    std::unique_ptr<Item> item;
};

// What a targeting action asks the battle screen for.
struct TargetingRequest {
    TargetingParams params;
    IntVector2 startCell{0, 0};
    TargetingCallback callback;
};

// Asks the player for target cells through the battle screen's targeting mode; the
// battle's event step waits until the mode has closed. Without a battle screen the
// request is cancelled at once (the callback gets a cancelled result), so the wait
// can never hang.
class TargetingBattleAction : public BattleAction {
public:
    // The cursor starts on the actor's cell.
    TargetingBattleAction(Fighter& actor, const TargetingParams& params, TargetingCallback callback);
    TargetingBattleAction(Fighter& actor, const TargetingParams& params, TargetingCallback callback,
                          IntVector2 startCell);
    void execute() override;

    TargetingRequest request;
};

// Factories for the script bindings and the battle screen.
std::unique_ptr<BattleAction> makeReadItemBattleAction(Fighter& fighter, Item& item);
// The source item is cleared.
std::unique_ptr<BattleAction> makeDrinkItemBattleAction(Fighter& fighter, Item& item);

// The range of a throw from the backpack, in cells (below 1: too heavy to throw).
double throwRangeOf(const Character& thrower, const Item& item);
// Where a missile from one cell aimed at another comes down: the target when the
// line of fire is clear, else where it was stopped or the nearest free neighbour.
IntVector2 missileLandingCell(Battle& battle, IntVector2 from, IntVector2 target);

// A cancelled targeting result: the single cell (-1, -1).
TargetingResult cancelledTargeting();

}  // namespace drav
