// The inventory screen's item commands (wield, take off, give, take, drop, eat,
// drink, read, use, zap, combine, unload, split, empty) and its item choices.
#include <algorithm>
#include <cstdlib>
#include <limits>

#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "battle/Fighter.h"
#include "bindings/PartyBindings.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemType.h"
#include "rpg/ItemUse.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "rpg/DerivedStats.h"
#include "spells/SpellDatabase.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "views/InventoryView.h"
#include "views/MessageBox.h"
#include "views/widgets/UIInventorySlots.h"
#include "world/Level.h"
#include "world/World.h"
#include "world/WorldActions.h"

namespace drav {

namespace {

// Looks up a game text by its string-table id.
const char* text(std::uint32_t id) { return getStringTable().get(id); }

// Characters whose intelligence attribute is below this cannot read; readSelected refuses them.
constexpr std::int32_t kIntelligenceToRead = 7;
// The effect id is the crc32 of the effect's name, matched against the character's effects.
constexpr std::uint32_t kBlindnessEffect = crc32("Blindness");
// The special power number that eatSelected refuses.
constexpr std::int32_t kPowerCannotEat = 28;
// Pre-attributes that already give a weapon its element.
constexpr std::uint32_t kFieryPreAttribute = 0xC7316342u;
constexpr std::uint32_t kIcyPreAttribute = 0xE7039EA1u;
constexpr std::uint32_t kShockingPreAttribute = 0xA26BABA3u;
// The identify service charges this price; it is checked when the service is offered and again on
// confirmation.
constexpr std::int32_t kIdentifyPrice = 2;
// Wands whose spell level is this or higher cannot be recharged. A wand whose spell is unknown
// counts as level 99.
constexpr std::int32_t kRechargeableLevels = 6;

// These three types go into quivers rather than equipment slots.
bool isAmmunition(std::int32_t type) {
    return type == kItemTypeArrows || type == kItemTypeBolts || type == kItemTypeDarts;
}

// Returns a reference to the counter in the inventory, so callers change it in place. Any type
// other than arrows or bolts maps to darts, so callers pass only ammunition.
std::int32_t& quiverOf(Inventory& inv, std::int32_t type) {
    return type == kItemTypeArrows ? inv.arrows : type == kItemTypeBolts ? inv.bolts : inv.darts;
}

// The party's purse grows, never past what it can hold.
void addMoney(std::int32_t amount) {
    PartyData& party = getParty();
    // The sum is computed in 64 bits and clamped to 0..INT32_MAX. A purse of 2147483000 plus 1000
    // stays at 2147483647, and a result below zero becomes 0.
    const std::int64_t total = std::int64_t(party.money) + amount;
    party.money = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(total, 0, std::numeric_limits<std::int32_t>::max()));
}

// A battle fighter pays for an action done at once: a light one (weapons, shields)
// costs a move (all of them with the experimental rules), anything else the turn.
void payInBattle(const Character& c, bool light) {
    // Out of battle the character has no fighter, so nothing is charged.
    Fighter* fighter = fighterOf(c);
    if (!fighter) return;
    if (light) {
        // A light action takes one move, never going below 0; with the experimental rules it takes
        // all moves. It also adds 2500 to the initiative delay. A heavy action takes all moves and
        // adds 10000.
        fighter->turn.movesLeft =
            config().experimentalCombatMechanics ? 0 : std::max(0, fighter->turn.movesLeft - 1);
        fighter->turn.initiativeDelay += 2500;
    } else {
        fighter->turn.movesLeft = 0;
        fighter->turn.initiativeDelay += 10000;
    }
}

// Taking from the ground is answered where the player looks next, in the words the
// map uses for a pick-up: in battle on the battle's message line, as a message of
// the fighter's turn (a line set at once would be gone with the next turn before it
// was drawn), otherwise in the map's message log, shown once the screen closes.
void reportPickUp(const Character& receiver, const Item& item) {
    // Coins are told by their number, as every text of the game counts money.
    const std::string text =
        item.type() == kItemTypeMoney
            ? formatText("%s picks up: %d gold pieces.", {receiver.name, item.descriptor.count})
            : formatStringTwoArgs("%s picks up: %s.", receiver.name, item.nameWithColorCoding());
    // In battle the text is queued on the battle's message line for 1.0; otherwise it goes to the
    // map's message log.
    if (Battle* battle = runningBattle())
        battle->queueMessage(text, 1.0);
    else
        MessageLog::instance().add(text, false, false);
}

std::int32_t rechargedCharges(std::int32_t spellLevel) {
    // The result is 10 minus the spell level plus a random 0..3. A level-3 spell gives 7 to 10
    // charges.
    return static_cast<std::int16_t>(std::rand() % 4 - spellLevel + 10);
}

}  // namespace

// Returns the slot for a worn item. It returns -1 when the player must pick a hand or ring finger,
// and -2 for items that cannot be worn. A two-handed weapon always goes to the right hand. A
// one-handed sword dropped on the left hand gives kSlotLeftHand; dropped on the head slot it gives
// -1.
std::int32_t equipmentSlotFor(const Item& item, std::int32_t droppedSlot) {
    switch (item.type()) {
        case kItemTypeHelmet: return kSlotHead;
        case kItemTypeAmulet: return kSlotAmulet;
        case kItemTypeCloak: return kSlotCloak;
        case kItemTypeArmour: return kSlotBody;
        case kItemTypeGauntlets: return kSlotGauntlets;
        case kItemTypeBoots: return kSlotBoots;
        case kItemTypeWeapon:
            if (item.requiresTwoHands()) return kSlotRightHand;
            [[fallthrough]];
        case kItemTypeShield:
            // Dropped elsewhere than on a hand, the hand is asked for.
            return droppedSlot == kSlotRightHand || droppedSlot == kSlotLeftHand ? droppedSlot : -1;
        case kItemTypeRing:
            return droppedSlot == kSlotRightRing || droppedSlot == kSlotLeftRing ? droppedSlot : -1;
        default: return -2;
    }
}

std::int32_t listKindForItemSpell(std::uint32_t spellId) {
    struct Pair {
        std::uint32_t spell;
        std::int32_t kind;
    };
    static constexpr Pair kSpells[] = {
        {crc32("Identify"), kListIdentifySpell},         {crc32("Uncurse"), kListUncurseSpell},
        {crc32("Recharge Wand"), kListRechargeSpell},    {crc32("Enchant Weapon"), kListEnchantWeaponSpell},
        {crc32("Enchant Item"), kListEnchantItemSpell},  {crc32("Duplicate Item"), kListDuplicateSpell},
        {crc32("Fire Weapon"), kListFireWeaponSpell},    {crc32("Ice Weapon"), kListIceWeaponSpell},
        {crc32("Shock Weapon"), kListShockWeaponSpell},
    };
    // A linear search over the nine item spells. Any other spell opens the normal list.
    for (const Pair& p : kSpells)
        if (p.spell == spellId) return p.kind;
    return kListNormal;
}

void openInventoryForItemSpell(UIEngine& engine, Character& caster, std::uint32_t spellId) {
    InventoryViewParams p;
    p.character = &caster;
    // The list kind decides what choosing an item does later, in applyPurpose.
    p.listKind = listKindForItemSpell(spellId);
    openInventoryView(engine, p);
}

void identifyItem(PartyData& party, Item& item) {
    // An item already empty is only cleared; the party learns nothing from it.
    if (item.empty()) {
        item.clear();
        return;
    }
    item.identified = true;
    party.learnItemKind(item);
}

// --- shared checks ----------------------------------------------------------------------------

bool InventoryView::checkMovesLeft() {
    // Outside battle any character may act. In battle a fighter with at least one move is needed;
    // otherwise the player is told and the command stops.
    if (!inBattle()) return true;
    const Fighter* fighter = character ? fighterOf(*character) : nullptr;
    if (fighter && fighter->turn.movesLeft >= 1) return true;
    message(text(invtext::kNoMovesLeft));
    return false;
}

bool InventoryView::listWithItem() const {
    // Item commands work only while the item list has the focus (focus 0) and the selected row is
    // within the entries.
    if (!character || focus != 0) return false;
    const std::int32_t row = itemList->selectedIndex;
    return row >= 0 && row < static_cast<std::int32_t>(entries.size());
}

bool InventoryView::deadCheck() {
    // Returns true when the command must stop: a dead or absent member acts on nothing, and the
    // player is told why.
    if (character && character->deadOrAbsent != 0) {
        message(text(invtext::kMemberDead));
        return true;
    }
    return false;
}

// Null outside battle. Commands use this to choose between a battle action and a world action.
Fighter* InventoryView::shownFighter() const { return character && inBattle() ? fighterOf(*character) : nullptr; }

bool InventoryView::arenaRefuses() {
    const Battle* battle = runningBattle();
    // Only an arena battle refuses; an ordinary battle or no battle lets the command go on.
    if (!battle || !battle->arenaBattle) return false;
    message(text(invtext::kNotInArena));
    return true;
}

// A spell that the item would cast, refused where it cannot be cast: in battle a
// spell kept out of battle, outside battle one that works only in battle.
bool InventoryView::itemSpellRefused(const Item& item) {
    const SpellDatabase& spells = SpellDatabase::instance();
    // An item with no spell content, or with a spell the database lacks, is never refused here.
    if (item.descriptor.content == 0 || !spells.contains(item.descriptor.content)) return false;
    const Spell& spell = spells.find(item.descriptor.content);
    if (inBattle() && spell.has(SpellFlag::NotInBattle)) {
        message(text(invtext::kNotUsableInBattle));
        return true;
    }
    if (!inBattle() && spell.battleOnly != 0) {
        message(text(invtext::kBattleOnly));
        return true;
    }
    return false;
}

// Closes the screen so that the queued battle or world action can run.
void InventoryView::afterItemAction() { close(); }

// --- wielding and taking off ------------------------------------------------------------------

void InventoryView::equipSelected(bool refreshAfter, std::int32_t slot, std::int32_t droppedSlot) {
    Item* item = selectedItem();
    if (!item || item->empty() || !character) return;
    if (!checkMovesLeft()) return;
    Inventory& inv = character->inventory;
    const std::int32_t type = item->type();
    // Ammunition is not worn: it goes into the quiver of its type, up to kQuiverLimit.
    if (isAmmunition(type)) {
        std::int32_t& loaded = quiverOf(inv, type);
        const std::int32_t room = kQuiverLimit - loaded;
        // A full quiver takes nothing, and the command ends without a charge.
        if (room < 1) return;
        const std::int32_t count = item->descriptor.count;
        if (count > room) {
            ItemDescriptor d = item->descriptor;
            // What does not fit stays in the stack. With a limit L, a quiver holding L-10 and a
            // stack of 25, the quiver is filled and the stack keeps 25 + (L-10) - L = 15.
            d.count = count + loaded - kQuiverLimit;
            item->setDescriptor(d);
            loaded = kQuiverLimit;
        } else {
            item->clear();
            loaded += count;
        }
    } else {
        // An explicit slot, as the hand question passes back, skips the type lookup.
        if (slot < 0) slot = equipmentSlotFor(*item, droppedSlot);
        if (slot == -1) {
            // One hand or the other (or one ring finger or the other).
            const bool ring = type == kItemTypeRing;
            std::vector<std::string> labels = {text(invtext::kRightHandOption), text(invtext::kLeftHandOption)};
            // Asks for the hand or finger and comes back into this method with the chosen slot.
            // refreshAfter is true then, because this call has already returned.
            engine().pushView(std::make_unique<MultiChoiceQuestionBox>(
                engine(), std::vector<char>{'r', 'l'}, labels, text(invtext::kWhichHand), [this, ring](int answer) {
                    if (answer == 0) equipSelected(true, ring ? kSlotRightRing : kSlotRightHand);
                    if (answer == 1) equipSelected(true, ring ? kSlotLeftRing : kSlotLeftHand);
                }));
            return;
        }
        if (slot >= 0 && slot < kEquipmentSlotCount) {
            const Item& held = inv.equipment[static_cast<std::size_t>(slot)];
            // A cursed item already in the target slot cannot be taken off to make room.
            if (!held.empty() && held.descriptor.cursed) {
                message(text(invtext::kSlotHoldsCursed));
                return;
            }
            if (type == kItemTypeWeapon || type == kItemTypeShield) {
                // A two-handed weapon frees the other hand, and a weapon or shield beside
                // a two-handed one frees it: neither may take off a cursed item.
                const bool offHand = slot != kSlotRightHand;
                const Item& other = inv.equipment[offHand ? kSlotRightHand : kSlotLeftHand];
                // For example, a two-handed sword put into the right hand while the left holds a
                // shield displaces the shield. A dagger put into the left hand while the right
                // holds a two-handed axe displaces the axe.
                const bool displaces = !other.empty() && ((type == kItemTypeWeapon && item->requiresTwoHands()) ||
                                                          other.requiresTwoHands());
                if (displaces && other.descriptor.cursed) {
                    message(text(invtext::kSlotHoldsCursed));
                    return;
                }
                // wieldWeapon receives the hand as 0 (right) or 1 (off hand).
                wieldWeapon(*character, *item, offHand ? 1 : 0);
            } else {
                // The item is copied and cleared before the slot is filled. Whatever the slot held
                // goes back into the backpack through addItem.
                const Item copy = *item;
                item->clear();
                Item& target = inv.equipment[static_cast<std::size_t>(slot)];
                if (!target.empty()) {
                    const Item old = target;
                    target.clear();
                    character->addItem(old);
                }
                target = copy;
            }
        }
    }
    character->updateEncumbrance();
    character->refreshPermanentEffects();
    if (refreshAfter) refresh();
    // In battle, shields are charged as light actions and other worn items take the turn. Weapons
    // are not charged here.
    if (inBattle() && type != kItemTypeWeapon) payInBattle(*character, type == kItemTypeShield);
}

void InventoryView::unequipSelected(bool refreshAfter) {
    if (!character || !slots->list()) return;
    // The slot comes from the row selected in the equipment slots list.
    const std::int32_t s = slots->list()->selectedIndex;
    if (s < 0 || s >= kEquipmentSlotCount) return;
    Item& item = character->inventory.equipment[static_cast<std::size_t>(s)];
    if (item.empty() || !checkMovesLeft()) return;
    if (item.descriptor.cursed) {
        message(text(invtext::kCursedCannotRemove));
        return;
    }
    const Item copy = item;
    item.clear();
    // The backpack is compacted before the item is added back to it.
    Inventory::removeEmptyItems(character->inventory.backpack);
    character->addItem(copy);
    character->refreshPermanentEffects();
    // Taking off a weapon or shield costs a move; anything else costs the turn.
    if (inBattle()) payInBattle(*character, copy.type() == kItemTypeWeapon || copy.type() == kItemTypeShield);
    if (refreshAfter) refresh();
}

// --- moving items between members and the ground ----------------------------------------------

bool InventoryView::receiverCanTake(const Character& receiver) {
    const float carried = receiver.inventory.totalWeight();
    // A member is overloaded when carrying at least 1.0 and more than twice the carrying capacity.
    // With capacity 50, a weight of 101 is refused and 100 is allowed.
    if (carried >= 1.0f && carried > 2.0f * float(receiver.carryingCapacity())) {
        message(formatString(text(invtext::kOverloaded), receiver.name));
        return false;
    }
    if (receiver.deadOrAbsent != 0) {
        message(formatString(text(invtext::kReceiverDead), receiver.name));
        return false;
    }
    return true;
}

void InventoryView::giveToMember(std::int32_t slot, bool refreshAfter) {
    if (inBattle() || focus != 0 || (mode == 2 && !character)) return;
    Item* item = selectedItem();
    PartyData& party = getParty();
    if (!item || item->empty() || slot < 0 || slot >= party.membersEnd()) return;
    Character& receiver = party.member(slot);
    // Giving to the item's own owner only shows a hint; nothing moves.
    if (character == &receiver) {
        // The receiver is chosen apart from the page shown, and starts as its owner:
        // say how to choose, instead of moving the item to the end of its own list.
        message(formatString("%s carries it already. Choose who receives it under \"Give to\" with Left and "
                             "Right, then press t.",
                             receiver.name.c_str()));
        return;
    }
    if (!receiverCanTake(receiver)) return;
    // The row is remembered so that the same position can be selected after the list is rebuilt.
    const std::int32_t row = itemList->selectedIndex;
    // A party member's gold goes to the common purse; anyone else keeps the coins.
    const bool toPurse = (receiver.flags & kCharacterIsPartyMember) != 0 && item->type() == kItemTypeMoney;
    // A null character means the list shows the ground, so the move is reported as a pick-up.
    if (!character) {
        reportPickUp(receiver, *item);  // from the ground page
    } else {
        // The item leaves the list at once: the log says where it went, in the words
        // a pick-up uses.
        const std::string given =
            item->type() == kItemTypeMoney
                ? formatText(toPurse ? "%s puts %d gold pieces in the party's purse." : "%s gives %d gold pieces to %s.",
                             {character->name, item->descriptor.count, receiver.name})
                : formatText("%s gives %s to %s.", {character->name, item->nameWithColorCoding(), receiver.name});
        MessageLog::instance().add(given, false, false);
    }
    // Coins given to a party member join the common purse instead of anyone's backpack; the stack
    // is then cleared.
    if (toPurse) {
        addMoney(item->descriptor.count);
        item->clear();
    } else {
        const Item copy = *item;
        item->clear();
        // The receiver's backpack is compacted before the copy is added.
        Inventory::removeEmptyItems(receiver.inventory.backpack);
        receiver.addItem(copy);
    }
    if (character) character->updateEncumbrance();
    if (refreshAfter) {
        refresh();
        selectRowClamped(row);
    }
}

void InventoryView::takeSelected() {
    if (focus != 0) return;
    Item* item = selectedItem();
    if (!item || item->empty()) return;
    PartyData& party = getParty();
    Character* receiver = nullptr;
    Fighter* fighter = nullptr;
    if (Battle* battle = runningBattle()) {
        // In battle the one whose turn it is picks up, and pays for it.
        fighter = battle->activeFighter;
        receiver = fighter ? fighter->character : nullptr;
        if (!receiver) return;
        if (fighter->turn.movesLeft < 1) {
            message(text(invtext::kNoMovesLeft));
            return;
        }
    } else {
        if (targetMember < 0 || targetMember >= party.membersEnd()) return;
        receiver = &party.member(targetMember);
    }
    // A refused pick-up costs nothing.
    if (!receiverCanTake(*receiver)) return;
    // The cost is taken only after receiverCanTake has accepted the pick-up: all moves, and 2500
    // added to the initiative delay.
    if (fighter) {
        fighter->turn.movesLeft = 0;
        fighter->turn.initiativeDelay += 2500;
    }
    const std::int32_t row = itemList->selectedIndex;
    // The report reads the item, so it must come before the item is cleared below.
    reportPickUp(*receiver, *item);
    // A party member's coins go to the purse, unless the item has the placeholder base; in that
    // case, as for non-members, the item itself is added.
    if ((receiver->flags & kCharacterIsPartyMember) != 0 && item->type() == kItemTypeMoney &&
        item->descriptor.baseId != kGenericPlaceholderBase)
        addMoney(item->descriptor.count);
    else
        receiver->addItem(*item);
    item->clear();
    refresh();
    selectRowClamped(row);
}

void InventoryView::dropSelected() {
    if (!listWithItem()) return;
    Item* item = selectedItem();
    const std::int32_t row = itemList->selectedIndex;
    if (Battle* battle = runningBattle()) {
        Fighter* fighter = shownFighter();
        if (!fighter || fighter->turn.movesLeft <= 0) {
            message(text(invtext::kNoMovesLeft));
            return;
        }
        // Dropping costs one move, or all moves with the experimental rules, and adds 1666 to the
        // initiative delay. The item lands on the battle ground at the fighter's cell.
        fighter->turn.movesLeft = config().experimentalCombatMechanics ? 0 : std::max(0, fighter->turn.movesLeft - 1);
        fighter->turn.initiativeDelay += 1666;
        battle->groundItems.emplace_back(*item, fighter->cell());
        item->clear();
    } else {
        // Outside battle the item goes onto the level at the party's cell. Without a world or
        // level nothing is dropped.
        Level* level = hasWorld() ? getWorld().level.get() : nullptr;
        if (!level) return;
        const Item copy = *item;
        item->clear();
        level->addItem(copy, partyCell);
    }
    // listWithItem has already made sure there is a character.
    character->updateEncumbrance();
    buildItemList();
    updateHeader();
    selectRowClamped(row);
}

void InventoryView::throwSelected() {
    // Throwing is a battle action only.
    if (!inBattle() || !listWithItem()) return;
    Fighter* fighter = shownFighter();
    if (!fighter || fighter->turn.movesLeft <= 0) {
        message(text(invtext::kNoMovesLeft));
        return;
    }
    Item* item = selectedItem();
    // The item flies from the action's own copy; a cancelled aim puts it back.
    fighter->queueAction(std::make_unique<ThrowItemBattleAction>(*fighter, *item));
    item->clear();
    character->updateEncumbrance();
    afterItemAction();
}

// --- using ------------------------------------------------------------------------------------

void InventoryView::useSelected() {
    // The checks run in order: a usable row, a living member, then a move left. Each failing check
    // shows its own message.
    if (!listWithItem() || deadCheck() || !checkMovesLeft()) return;
    if (arenaRefuses()) return;
    Item* item = selectedItem();
    if (!item->allowsAction(kActionUse)) {
        message(text(invtext::kCannotUse));
        return;
    }
    // The action receives a pointer to the backpack item, which stays in place until the action
    // runs.
    if (Fighter* fighter = shownFighter())
        fighter->queueAction(std::make_unique<UseItemBattleAction>(*fighter, item));
    else
        getWorld().pushAction(std::make_unique<UseItemWorldAction>(character, item));
    afterItemAction();
}

void InventoryView::zapSelected() {
    if (!listWithItem() || deadCheck() || !checkMovesLeft()) return;
    Item* item = selectedItem();
    // Books cannot be zapped in battle; the player gets the no-moves message.
    if (inBattle() && item->type() == kItemTypeBook) {
        message(text(invtext::kNoMovesLeft));
        return;
    }
    if (arenaRefuses()) return;
    if (!item->allowsAction(kActionZap)) {
        message(text(invtext::kCannotZap));
        return;
    }
    if (item->type() == kItemTypeWand) {
        if (itemSpellRefused(*item)) return;
        const BaseItem* base = ItemDatabase::instance().baseOf(*item);
        // A wand's charges are kept in tag. At 0 or below it is empty, unless its base item has
        // endless charges.
        if (item->tag <= 0 && !(base && base->endlessCharges())) {
            message(text(invtext::kWandEmpty));
            return;
        }
    }
    if (Fighter* fighter = shownFighter())
        fighter->queueAction(std::make_unique<ZapItemBattleAction>(*fighter, item));
    else
        getWorld().pushAction(std::make_unique<ZapItemWorldAction>(character, item));
    afterItemAction();
}

void InventoryView::readSelected() {
    if (!listWithItem() || deadCheck() || !checkMovesLeft()) return;
    Item* item = selectedItem();
    // Books cannot be read in battle; the player gets the no-moves message.
    if (inBattle() && item->type() == kItemTypeBook) {
        message(text(invtext::kNoMovesLeft));
        return;
    }
    if (arenaRefuses()) return;
    // Reading needs intelligence of at least 7 and no Blindness effect.
    if (character->attribute(kIntelligence) < kIntelligenceToRead) {
        message(formatString(text(invtext::kTooDullToRead), character->name));
        return;
    }
    if (character->hasEffect(kBlindnessEffect)) {
        message(text(invtext::kBlind));
        return;
    }
    if (!item->allowsAction(kActionRead)) {
        message(text(invtext::kCannotRead));
        return;
    }
    // Only scrolls are checked for a spell that cannot be cast here.
    if (item->type() == kItemTypeScroll && itemSpellRefused(*item)) return;
    if (Fighter* fighter = shownFighter())
        fighter->queueAction(makeReadItemBattleAction(*fighter, *item));
    else
        getWorld().pushAction(std::make_unique<ReadItemWorldAction>(character, item));
    afterItemAction();
}

void InventoryView::drinkSelected() {
    // No up-front move check: only the battle branch needs a move, and it checks for itself.
    if (!listWithItem() || deadCheck()) return;
    if (arenaRefuses()) return;
    Item* item = selectedItem();
    if (!item->allowsAction(kActionDrink)) {
        message("You can't drink this item.");
        return;
    }
    if (inBattle()) {
        Fighter* fighter = shownFighter();
        if (!fighter || fighter->turn.movesLeft <= 0) {
            message(text(invtext::kNoMovesLeft));
            return;
        }
        // The action takes the potion out of the backpack; one that could not take
        // effect comes back when the action runs.
        fighter->queueAction(makeDrinkItemBattleAction(*fighter, *item));
    } else {
        // Outside battle the potion is copied out of the backpack and cleared before the world
        // action gets the copy.
        const Item copy = *item;
        item->clear();
        getWorld().pushAction(std::make_unique<DrinkItemWorldAction>(character, copy));
    }
    character->updateEncumbrance();
    afterItemAction();
}

void InventoryView::eatSelected() {
    if (!listWithItem() || deadCheck()) return;
    Item* item = selectedItem();
    if (!item->allowsAction(kActionEat)) {
        message(text(invtext::kCannotEat));
        return;
    }
    if (character->hasSpecialPower(kPowerCannotEat)) {
        message(text(invtext::kMemberCannotEat));
        return;
    }
    if (inBattle()) {
        // A meal takes longer than a turn; only the magic foods are eaten in battle.
        const BaseItem* base = ItemDatabase::instance().baseOf(*item);
        Fighter* fighter = shownFighter();
        // In battle, a base item with the nutrition tag is refused with the no-moves message. So
        // is a member who has no fighter or no moves left.
        if ((base && base->Tags.count(kNutritionTag) != 0) || !fighter || fighter->turn.movesLeft <= 0) {
            message(text(invtext::kNoMovesLeft));
            return;
        }
        fighter->queueAction(std::make_unique<EatItemBattleAction>(*fighter, *item));
    } else {
        // Outside battle the food leaves the backpack at once; the world action eats the copy.
        const Item copy = *item;
        item->clear();
        getWorld().pushAction(std::make_unique<EatItemWorldAction>(character, copy));
    }
    character->updateEncumbrance();
    afterItemAction();
}

// --- ammunition, stacks and containers --------------------------------------------------------

void InventoryView::combineAmmunition() {
    if (!character || deadCheck()) return;
    std::int32_t sums[3] = {0, 0, 0};
    // Every arrow, bolt and dart stack in the backpack is emptied into a per-kind total;
    // placeholder-base items are skipped.
    for (Item& item : character->inventory.backpack) {
        if (item.empty() || item.descriptor.baseId == kGenericPlaceholderBase) continue;
        const std::int32_t t = item.type();
        const int k = t == kItemTypeArrows ? 0 : t == kItemTypeBolts ? 1 : t == kItemTypeDarts ? 2 : -1;
        if (k < 0) continue;
        sums[k] += item.descriptor.count;
        item.clear();
    }
    static constexpr std::uint32_t kBases[3] = {crc32("Arrows"), crc32("Bolts"), crc32("Darts")};
    for (int k = 0; k < 3; ++k)
        if (sums[k] > 0) character->addItem(makeItemByBase(kBases[k], sums[k]));
    // The message appears only when no ammunition was found. A single stack is still rebuilt.
    if (sums[0] == 0 && sums[1] == 0 && sums[2] == 0)
        message(text(invtext::kNothingToCombine));
    else
        refresh();
}

void InventoryView::unloadQuivers() {
    if (!character || deadCheck()) return;
    Inventory& inv = character->inventory;
    static constexpr std::uint32_t kBases[3] = {crc32("Arrows"), crc32("Bolts"), crc32("Darts")};
    std::int32_t* counts[3] = {&inv.arrows, &inv.bolts, &inv.darts};
    // Each quiver that holds anything becomes a backpack stack of that size. The counter is zeroed
    // before the stack is added.
    for (int k = 0; k < 3; ++k) {
        if (*counts[k] <= 0) continue;
        const std::int32_t n = *counts[k];
        *counts[k] = 0;
        character->addItem(makeItemByBase(kBases[k], n));
    }
    refresh();
}

void InventoryView::splitOrEmptySelected() {
    Item* item = selectedItem();
    if (!item || item->empty()) return;
    if (deadCheck()) return;
    const BaseItem* base = ItemDatabase::instance().baseOf(*item);
    // A countable stack of at least 2 on a member's page is split into two halves, the larger one
    // second. 7 becomes 3 and 4.
    if (character && base && base->countable() && item->descriptor.count >= 2) {
        const std::int32_t n = item->descriptor.count;
        Item first = *item;
        Item second = *item;
        ItemDescriptor d = item->descriptor;
        d.count = n / 2;
        first.setDescriptor(d);
        d.count = n - n / 2;
        second.setDescriptor(d);
        item->clear();
        character->addItem(first);
        character->addItem(second);
        refresh();
    } else if (item->isContainer()) {
        // On the ground page (no character) the contents go onto the ground; on a member's page
        // they go into the backpack.
        emptyContainer(character != nullptr, *item);
        refresh();
    } else {
        message(text(invtext::kNothingToSplit));
    }
}

void InventoryView::emptyContainer(bool toMember, Item& item) {
    // The container's id is read from tag before the item is cleared; the item is cleared even
    // when no container with that id exists.
    const std::int32_t id = item.tag;
    item.clear();
    World& world = getWorld();
    const auto found = world.containers.find(id);
    if (found == world.containers.end()) return;
    // The contents are copied before the entry is erased; the iterator is no longer valid after
    // the erase.
    const std::vector<Item> contents = found->second.items;
    world.containers.erase(found);
    Level* level = world.level.get();
    for (const Item& inside : contents) {
        // Contents go to the backpack when a member is the receiver. Otherwise they go onto the
        // battle ground or the level, at the view's cell.
        if (toMember && character) {
            character->inventory.addToBackpack(inside);
        } else if (Battle* battle = runningBattle()) {
            battle->groundItems.emplace_back(inside, cell);
        } else if (level) {
            level->addItem(inside, cell);
        }
    }
    if (toMember && character) character->updateEncumbrance();
}

// --- item choices -------------------------------------------------------------------------------

void InventoryView::backToNormal() {
    // After a spell choice the same screen goes back to the normal list, rebuilt.
    params.listKind = kListNormal;
    refresh();
}

// Returns false when the selected item does not fit this kind of choice, with nothing done.
// Returns true when the choice was handled, even if only a message was shown.
bool InventoryView::applyPurpose() {
    Item* item = selectedItem();
    if (!item) return false;
    PartyData& party = getParty();
    const bool weapon = item->type() == kItemTypeWeapon;
    switch (params.listKind) {
        case kListIdentifySpell:
            if (item->identified) return false;
            identifyItem(party, *item);
            backToNormal();
            return true;
        case kListScripted: {
            const Item copy = *item;
            bool taken = false;
            if (params.callback) {
                try {
                    // The script receives a wrapped copy. The real item is cleared only when the
                    // script returns true; an exception leaves it where it is.
                    taken = params.callback(lua::LuaItemWrapper(copy, {0, 0}));
                } catch (const std::exception& e) {
                    // A failing script is reported; the item stays where it is.
                    message(std::string("A script failed while choosing an item: ") + e.what());
                }
            }
            if (taken) item->clear();
            close();
            return true;
        }
        case kListEnchantWeaponSpell:
            if (!weapon) return false;
            item->setStatus(kStatusEnchantWeapon, true);
            backToNormal();
            return true;
        case kListDuplicateSpell:
            // The duplicate is added to the member's backpack; the original stays.
            if (character) character->addItem(Item(*item));
            backToNormal();
            return true;
        case kListEnchantItemSpell:
            if (ItemDatabase::instance().canBeEnchanted(*item)) {
                ItemDescriptor d = item->descriptor;
                // The bonus is raised by one through setDescriptor. An item that cannot be
                // enchanted only gets a message, and the list stays.
                d.bonus = static_cast<std::int16_t>(d.bonus + 1);
                item->setDescriptor(d);
                backToNormal();
            } else {
                message(text(invtext::kCannotEnchant));
            }
            return true;
        case kListFireWeaponSpell:
        case kListIceWeaponSpell:
        case kListShockWeaponSpell: {
            if (!weapon) return false;
            const std::int32_t kind = params.listKind;
            const std::uint32_t already = kind == kListFireWeaponSpell  ? kFieryPreAttribute
                                          : kind == kListIceWeaponSpell ? kIcyPreAttribute
                                                                        : kShockingPreAttribute;
            // If the weapon's pre-attribute already gives this element, its statuses are left
            // alone. Otherwise the chosen element's status is set and the other two are cleared.
            // The list goes back to normal either way.
            if (item->descriptor.preAttribute != already) {
                item->setStatus(kStatusFireWeapon, kind == kListFireWeaponSpell);
                item->setStatus(kStatusIceWeapon, kind == kListIceWeaponSpell);
                item->setStatus(kStatusShockWeapon, kind == kListShockWeaponSpell);
            }
            backToNormal();
            return true;
        }
        case kListUncurseSpell:
            if (item->empty() || !item->descriptor.cursed) {
                message(text(invtext::kNotCursed));
            } else if ((item->status[1] & 1) != 0) {
                message(text(invtext::kCurseStays));
                backToNormal();
            } else {
                item->descriptor.cursed = 0;
                backToNormal();
            }
            return true;
        case kListEnchantService: {
            if (!ItemDatabase::instance().canBeEnchanted(*item)) {
                message(text(invtext::kCannotEnchant));
                return true;
            }
            Item better = *item;
            ItemDescriptor d = better.descriptor;
            d.bonus = static_cast<std::int16_t>(d.bonus + 1);
            better.setDescriptor(d);
            // The price is four times the rise in value plus 6000, clamped to the int32 range. A
            // value going from 1000 to 1200 costs 200 × 4 + 6000 = 6800.
            const std::int64_t price64 = (std::int64_t(better.value()) - item->value()) * 4 + 6000;
            const auto price = static_cast<std::int32_t>(std::clamp<std::int64_t>(price64, 0, std::numeric_limits<std::int32_t>::max()));
            if (party.money < price) {
                message(formatString(text(invtext::kEnchantTooDear), price));
            } else {
                // The confirmation box answers later, through completeEnchantService, with this
                // price and the item's address.
                engine().pushView(std::make_unique<ConfirmationBox>(
                    engine(), formatString(text(invtext::kEnchantQuestion), price),
                    [this, price, item](bool yes) { completeEnchantService(yes, price, item); }));
            }
            return true;
        }
        case kListIdentifyService:
            if (item->identified) return false;
            if (party.money < kIdentifyPrice) {
                message(formatString(text(invtext::kIdentifyTooDear), kIdentifyPrice));
            } else {
                engine().pushView(std::make_unique<ConfirmationBox>(
                    engine(), formatString(text(invtext::kIdentifyQuestion), kIdentifyPrice),
                    [this, item](bool yes) { completeIdentifyService(yes, item); }));
            }
            return true;
        case kListRepairService: {
            if (!item->hasStatus(kStatusBroken)) {
                message(text(invtext::kNotBroken));
                return true;
            }
            // The price is a tenth of the value plus 50. A value of 730 costs 73 + 50 = 123.
            const std::int32_t price = item->value() / 10 + 50;
            if (party.money < price) {
                message(formatString(text(invtext::kRepairTooDear), price));
            } else {
                engine().pushView(std::make_unique<ConfirmationBox>(
                    engine(), formatString(text(invtext::kRepairQuestion), price),
                    [this, price, item](bool yes) { completeRepairService(yes, price, item); }));
            }
            return true;
        }
        case kListRepairByMember: {
            if (!item->hasStatus(kStatusBroken)) {
                message(text(invtext::kNotBroken));
                return true;
            }
            // The repairing member's slot comes from a party flag. Without a valid slot, or on the
            // ground page, nothing happens.
            const std::int32_t repairerSlot = party.flag(kRepairerSlotFlag);
            if (!character || repairerSlot < 0 || repairerSlot >= party.membersEnd()) return true;
            getWorld().pushAction(
                std::make_unique<RepairItemWorldAction>(&party.member(repairerSlot), character, item));
            close();
            return true;
        }
        case kListRechargeService:
        case kListRechargeSpell: {
            if (item->type() != kItemTypeWand) return false;
            const SpellDatabase& spells = SpellDatabase::instance();
            // A wand whose spell the database lacks counts as level 99, so it cannot be recharged.
            const std::int32_t level =
                spells.contains(item->descriptor.content) ? spells.find(item->descriptor.content).level : 99;
            if (level >= kRechargeableLevels) {
                message(text(invtext::kCannotRecharge));
                return true;
            }
            // The spell recharges at once and for free; the service asks the price first.
            if (params.listKind == kListRechargeSpell) {
                item->tag = static_cast<std::int16_t>(rechargedCharges(level));
                backToNormal();
                return true;
            }
            const std::int32_t cost = item->rechargeCost();
            if (party.money < cost) {
                message(formatString(text(invtext::kRechargeTooDear), cost));
            } else {
                engine().pushView(std::make_unique<ConfirmationBox>(
                    engine(), formatString(text(invtext::kRechargeQuestion), cost),
                    [this, cost, item, level](bool yes) { completeRechargeService(yes, cost, item, level); }));
            }
            return true;
        }
        default: return false;
    }
}

void InventoryView::completeEnchantService(bool yes, std::int32_t price, Item* item) {
    // Money is checked again because it may have changed while the question was open. A refusal
    // changes nothing.
    if (!yes || !item || getParty().money < price) return;
    ItemDescriptor d = item->descriptor;
    d.bonus = static_cast<std::int16_t>(d.bonus + 1);
    item->setDescriptor(d);
    getParty().money -= price;
    refresh();
}

void InventoryView::completeIdentifyService(bool yes, Item* item) {
    // Identification happens first, then the price is paid.
    if (!yes || !item || getParty().money < kIdentifyPrice) return;
    identifyItem(getParty(), *item);
    getParty().money -= kIdentifyPrice;
    refresh();
}

void InventoryView::completeRepairService(bool yes, std::int32_t price, Item* item) {
    if (!yes || !item || getParty().money < price) return;
    // The broken status is cleared, then the price is paid.
    item->setStatus(kStatusBroken, false);
    getParty().money -= price;
    refresh();
}

void InventoryView::completeRechargeService(bool yes, std::int32_t price, Item* item, std::int32_t spellLevel) {
    if (!yes || !item || getParty().money < price) return;
    // The charges are drawn the same way as by the spell, for the level found when the service was
    // offered.
    item->tag = static_cast<std::int16_t>(rechargedCharges(spellLevel));
    getParty().money -= price;
    refresh();
}

}  // namespace drav
