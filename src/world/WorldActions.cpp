/*
 * The party's map actions as the world runs them: each execute() changes the level, a character or
 * an item, shows or logs what happened, and adds the game turns it costs to the world's
 * turnsToPass through passTurns. Opening, closing, kicking, searching, picking pockets and
 * attacking hand over to the rules shared with walking into a cell, while lock picking, keys,
 * talking, crafting and repair keep their rules here. Item actions either find their item again
 * through CarriedItem or own a copy of it. A key is tried only through the installed direction
 * prompt, which makes a UseKeyWorldAction for the chosen cell.
 */
#include "world/WorldActions.h"

#include <cstdlib>
#include <random>

#include "bindings/PartyBindings.h"
#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "spells/SpellCasting.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/CreatureType.h"
#include "rpg/DerivedStats.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemType.h"
#include "rpg/ItemUse.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/PartyBump.h"
#include "world/World.h"
#include "world/WorldEvent.h"
#include "world/WorldIds.h"

namespace drav {

namespace {

// The turns pile up in the world and pass after the action returns; crafting asks for 60, repair
// for 300.
void passTurns(std::int32_t n) { getWorld().turnsToPass += n; }

const char* text(std::uint32_t id) { return getStringTable().get(id); }

void logText(const std::string& message) { MessageLog::instance().add(message, false, false); }

// The last used group slot on the cell whose creature is the mimic.
CreatureGroup* mimicAt(Level& level, IntVector2 cell) {
    // The loop does not stop at a match, so when several mimic groups share the cell the one in
    // the highest slot is returned.
    CreatureGroup* mimic = nullptr;
    for (CreatureGroup& g : level.data.groups)
        if (g.used() && g.cell() == cell && g.representativeType == kMimicCreatureType) mimic = &g;
    return mimic;
}

// The locked doors whose sprite starts at one of these sheet positions are harder to pick.
bool isSturdyLock(const BlockDefinition& def) {
    struct Pos {
        std::int32_t x, y;
    };
    static constexpr Pos kSturdy[6] = {{1824, 448}, {1856, 448}, {1920, 448}, {1824, 384}, {1856, 384}, {1888, 384}};
    // A definition without sprites has no sheet position to compare, so it counts as an ordinary
    // lock; only the first sprite is checked.
    if (def.sprites.empty()) return false;
    const SpriteDef& first = def.sprites.front().sprite;
    for (const Pos& p : kSturdy)
        if (first.x == p.x && first.y == p.y) return true;
    return false;
}

bool hasScriptFunction(Level* level, const char* name) { return level && level->script && level->script->hasFunction(name); }

const Character* creatureTemplate(std::int32_t creatureType) {
    // A lookup that throws is turned into null, so talking treats that creature as unmarked
    // instead of failing.
    if (creatureType <= 0) return nullptr;
    try {
        return getNpcDatabase().creatureTemplate(static_cast<std::uint32_t>(creatureType));
    } catch (const std::exception&) {
        return nullptr;  // a creature without a readable entity has no marks
    }
}

bool hasConversation(std::int32_t creatureType) {
    if (!isCreatureType(creatureType)) return false;
    try {
        // Called only for the exception it may throw: a database that cannot be loaded means no
        // creature has a conversation.
        CreatureDatabase::instance();
    } catch (const std::exception&) {
        return false;
    }
    return !creatureTypes[static_cast<std::size_t>(creatureType)].conversation.empty();
}

}  // namespace

std::int32_t bestLockPickGoodness(const Character& member) {
    const Item* best = nullptr;
    for (const Item& item : member.inventory.backpack) {
        // Empty slots and placeholder items are skipped; the strict > keeps the first of several
        // picks with equal goodness.
        if (item.empty() || item.descriptor.baseId == kGenericPlaceholderBase) continue;
        if (item.type() != kItemTypeLockpicks) continue;
        if (!best || item.goodness() > best->goodness()) best = &item;
    }
    return best ? best->goodness() : 0;
}

std::int64_t craftExperience(const Character& member, std::int32_t base, std::int32_t spread, std::int32_t bootsBase,
                             std::int32_t bootsSpread, std::int32_t least) {
    // The result lies between base and base + spread - 1; spread and bootsSpread must be positive,
    // since rand() % 0 is undefined. For a lock (25, 25, 6, 6, 25) the total ranges from 25 up to
    // 49 + 11 + 25 = 85.
    std::int64_t xp = std::rand() % spread + base;
    const Item& boots = member.inventory.equipment[kSlotBoots];
    if (!boots.empty() && boots.descriptor.baseId == kLuckyBootsBase) xp += std::rand() % bootsSpread + bootsBase;
    // A pointer comparison: the bonus goes only to the character leastExperiencedMember returns.
    if (leastExperiencedMember() == &member) xp += least;
    return xp;
}

bool keyFitsLockTag(const std::string& tagText, std::int16_t keyTag) {
    const std::string lower = toLowerCopy(tagText);
    // rfind at position 0 tests for the prefix; "#LockTag7" fits a key of tag 7, and a tag of -1
    // would need "#locktag-1".
    if (lower.rfind("#lockt", 0) != 0) return false;
    return lower == "#locktag" + std::to_string(keyTag);
}

void OpenWorldAction::execute() {
    // Without an actor nothing happens and no turn passes.
    if (actor_) openAt(*actor_, cell_);
}

void CloseWorldAction::execute() { closeAt(cell_.x, cell_.y); }

void KickWorldAction::execute() { kickAt(cell_.x, cell_.y); }

void SearchWorldAction::execute() { searchAt(cell_.x, cell_.y); }

void PickPocketWorldAction::execute() { pickPocket(cell_.x, cell_.y); }

void AttackWorldAction::execute() { attackGroupAt(cell_.x, cell_.y); }

void PickLockWorldAction::execute() {
    World& world = getWorld();
    Level* level = world.level.get();
    if (!level || !actor_) return;
    const std::int32_t q = bestLockPickGoodness(*actor_);
    // A mimic on the cell is woken instead of its lock being picked, for one turn.
    if (CreatureGroup* mimic = mimicAt(*level, cell_)) {
        passTurns(1);
        triggerMimic(*mimic);
        return;
    }
    // A cell outside the level costs no turn.
    if (!level->contains(cell_)) {
        showMessage(text(kNoLockThereText));
        return;
    }
    const std::int32_t r = sharedRandom().rollOpenEndedPercent(true);
    // Skill 200 gives 50; with a roll of 60 and a pick of goodness 10 (50) the score is 160, which
    // beats 150 on an ordinary lock. A sturdy door takes 400 off, so the same attempt fails there.
    std::int32_t score = actor_->skillValue(kSkillLockpicks) / 4 + r + 5 * q;
    const std::int32_t block = level->blockAt(cell_);
    const BlockDefinition& def = getBlockDefinitions().at(block);
    const auto succeed = [&] {
        playSound(kDoorOpenSound);
        // The locked block is replaced by the block two ids further on, the same step a fitting
        // key takes.
        level->setBlock(cell_, block + 2);
        actor_->experience += craftExperience(*actor_, 25, 25, 6, 6, 25);
        showMessage(formatString(text(kLockPickedText), actor_->name));
    };
    switch (def.tag) {
        case kTagLockedDoor: {
            if (isSturdyLock(def)) score -= kSturdyLockPenalty;
            const bool picked = score > kLockPickThreshold;
            if (picked)
                succeed();
            else
                showMessage(formatString(text(kLockPickFailedText), actor_->name));
            // The level script hears of every attempt on a door, whether it worked or not; chests
            // have no hook.
            if (hasScriptFunction(level, "onPartyPickedLock"))
                level->script->call("onPartyPickedLock", cell_, picked);
            passTurns(1);
            return;
        }
        case kTagLockedChest:
            if (score > kLockPickThreshold)
                succeed();
            else
                showMessage(formatString(text(kLockPickFailedText), actor_->name));
            passTurns(1);
            return;
        case kTagClosedChest:
            showMessage(text(kChestNotLockedText));
            passTurns(1);
            return;
        case kTagClosedCoffin:
            showMessage(text(kCoffinNotLockedText));
            passTurns(1);
            return;
        case kTagClosedDoor:
            showMessage(text(kDoorNotLockedText));
            passTurns(1);
            return;
        // Only the lock-bearing tags above cost a turn; anything else is free.
        default:
            showMessage(text(kNoLockThereText));
            return;
    }
}

void UseKeyWorldAction::execute() {
    World& world = getWorld();
    Level* level = world.level.get();
    if (!level || !key_ || key_->empty()) return;
    // A cell off the level gets tag 0, which ends in the nothing-to-unlock message.
    const std::int32_t tag = level->contains(cell_) ? getBlockDefinitions().at(level->blockAt(cell_)).tag : 0;
    bool matched = false;
    for (const PositionTag& t : level->tags) {
        // A tag counts only when it lies on this cell, the cell holds a locked door and its text
        // names the key's tag.
        if (!(t.position == cell_) || tag != kTagLockedDoor || !keyFitsLockTag(t.text, key_->tag)) continue;
        // Unlocking changes the block: only the first matching tag can do it.
        if (!matched) {
            level->setBlock(cell_, level->blockAt(cell_) + 2);
            logText(text(kKeyUnlockedText));
            passTurns(1);
        }
        matched = true;
    }
    if (matched) return;
    // The script's answer decides: 0 goes on to the default messages, 2 uses up the key and ends
    // the action, any other non-zero value just ends it. The script may have changed the level, so
    // it is fetched again.
    if (hasScriptFunction(level, "onUseKey")) {
        const std::int64_t answer =
            level->script->call<std::int64_t>("onUseKey", lua::LuaItemWrapper(*key_, cell_), cell_);
        if (answer == 2) key_->clear();
        if (answer != 0) return;
        level = world.level.get();
        if (!level) return;
    }
    // A lock that no tag fits costs a turn; trying a key where there is no lock does not.
    if (tag == kTagLockedDoor || tag == kTagLockedChest) {
        logText(text(kKeyDoesNotFitText));
        passTurns(1);
    } else {
        logText(text(kNothingToUnlockText));
    }
}

void TalkWorldAction::execute() {
    Level* level = getWorld().level.get();
    if (!level) return;
    // The first awake group in use on the cell answers; its slot and id go with the conversation
    // event.
    for (std::size_t slot = 0; slot < level->data.groups.size(); ++slot) {
        CreatureGroup& g = level->data.groups[slot];
        if (!g.used() || g.sleeping || !(g.cell() == cell_)) continue;
        const Character* npc = creatureTemplate(g.representativeType);
        // A marked creature is passed over and the search goes on to the next group on the same
        // cell.
        if (npc && npc->propertyValue(kIgnoredByTalkProperty) == 1.0) continue;
        if (hasConversation(g.representativeType))
            postConversationEvent(std::int32_t(slot), std::int32_t(g.id), 1);
        else
            logText(text(g.memberCount == 1 ? kTalkNoAnswerOneText : kTalkNoAnswerManyText));
        return;
    }
    logText(text(kTalkNobodyThereText));
}

void CastSpellWorldAction::execute() { castSpell(caster_, spellId_, powerLevel_, alternate_); }

void craftSpellItem(Character& actor, std::uint32_t spellId, bool potion) {
    // The blank is found by matching against a freshly made item of that name.
    Item* blank = Item::findMatching(actor.inventory.backpack, Item(potion ? "Empty potion" : "Empty scroll"));
    if (blank) {
        const float chance = actor.spellSuccessChance(spellId, 1, potion, !potion);
        const double u = sharedRandom().uniformRealDouble(0.0, 1.0);
        // With a chance of 0.7 a draw of 0.5 succeeds; a failed draw destroys the blank.
        if (u <= chance) {
            *blank = potion ? Item::makePotion(spellId) : Item::makeScroll(spellId);
            getParty().learnItemKind(*blank);
            actor.experience += craftExperience(actor, 50, 100, 12, 25, 50);
            logText(formatString(potion ? "%s succesfully created the potion." : "%s succesfully created the scroll.",
                                 actor.name));
        } else {
            logText(formatString(potion ? "%s failed to create the potion." : "%s failed to create the scroll.",
                                 actor.name));
            blank->clear();
        }
    }
    // The hour of work passes even when no blank was found.
    passTurns(60);
}

void PerformAlchemyWorldAction::execute() {
    if (actor_) craftSpellItem(*actor_, spellId_, true);
}

void PerformScribingWorldAction::execute() {
    if (actor_) craftSpellItem(*actor_, spellId_, false);
}

// --- item actions --------------------------------------------------------------------------

namespace {

DirectionActionPrompt& directionActionPrompt() {
    // Built on first use, and empty until setDirectionActionPrompt fills it.
    static DirectionActionPrompt prompt;
    return prompt;
}

}  // namespace

void setDirectionActionPrompt(DirectionActionPrompt prompt) { directionActionPrompt() = std::move(prompt); }

// Items are matched by address, equipment first: only a pointer into this owner's own inventory is
// found; any other leaves found_ false, so get() returns null.
CarriedItem::CarriedItem(Character* owner, const Item* item) : owner_(owner) {
    if (!owner || !item) return;
    Inventory& inv = owner->inventory;
    for (std::size_t s = 0; s < inv.equipment.size(); ++s)
        if (&inv.equipment[s] == item) {
            slot_ = static_cast<std::int32_t>(s);
            found_ = true;
            return;
        }
    for (std::size_t i = 0; i < inv.backpack.size(); ++i)
        if (&inv.backpack[i] == item) {
            index_ = i;
            found_ = true;
            return;
        }
}

Item* CarriedItem::get() const {
    if (!found_ || !owner_) return nullptr;
    Inventory& inv = owner_->inventory;
    // An equipment slot always resolves; a backpack index is only checked against the current
    // size, so a shorter backpack gives null.
    if (slot_ >= 0) return &inv.equipment[static_cast<std::size_t>(slot_)];
    return index_ < inv.backpack.size() ? &inv.backpack[index_] : nullptr;
}

EatItemWorldAction::EatItemWorldAction(Character* actor, const Item& item)
    : actor_(actor), item_(std::make_unique<Item>(item)) {}
EatItemWorldAction::~EatItemWorldAction() = default;

void EatItemWorldAction::execute() {
    if (!actor_ || item_->empty()) return;
    // eatItem works on the owned copy; whatever it leaves of the item goes back into the eater's
    // backpack.
    eatItem(*actor_, *item_, kEatAction);
    // What is left of food that can be eaten twice is not thrown away.
    if (!item_->empty()) {
        actor_->addItem(*item_);
        item_->clear();
    }
}

DrinkItemWorldAction::DrinkItemWorldAction(Character* actor, const Item& item)
    : actor_(actor), item_(std::make_unique<Item>(item)) {}
DrinkItemWorldAction::~DrinkItemWorldAction() = default;

void DrinkItemWorldAction::execute() {
    // Unlike eating, drinking puts nothing back and asks for no turns here.
    if (actor_ && !item_->empty()) drinkPotion(*actor_, *item_);
}

void ReadItemWorldAction::execute() {
    Item* item = item_.get();
    if (!item || item->empty()) return;
    // get() returning an item means the owner is set.
    readItem(*item_.owner(), *item);
    passTurns(1);
}

void ZapItemWorldAction::execute() {
    Item* item = item_.get();
    if (!item || item->empty()) return;
    zapItem(*item_.owner(), *item);
    passTurns(1);
}

void UseItemWorldAction::execute() {
    Item* item = item_.get();
    if (!item || item->empty()) return;
    Character* actor = item_.owner();
    // The lambda captures the item pointer found now, so the key tried later is this one; without
    // an installed prompt the key is not tried and no turn passes.
    if (item->type() == kItemTypeKey && item->descriptor.baseId != kGenericPlaceholderBase) {
        const DirectionActionPrompt& ask = directionActionPrompt();
        if (!ask) return;
        ask(text(kUseKeyDirectionText), [actor, item](IntVector2 cell) -> std::unique_ptr<WorldAction> {
            return std::make_unique<UseKeyWorldAction>(actor, item, cell);
        });
        return;
    }
    // Other items are used at once, with no turn asked for here.
    useItem(*item, *actor);
}

void repairItem(Character& repairer, Item& item, std::int32_t roll) {
    // A roll of 80 with Blacksmith 160 gives 80 + 30 = 110, which repairs the item for 150
    // experience; at skill 100 only an open-ended roll above 100 succeeds.
    const auto v = static_cast<std::int32_t>(double(roll) + (double(repairer.skillValue(kSkillBlacksmith)) - 100.0) * 0.5);
    if (v > 100) {
        item.setStatus(kStatusBroken, false);
        logText(formatString("%s is repaired.", item.displayName()));
        repairer.experience += 150;
    } else {
        logText(formatString("%s failed to repair the item.", repairer.name));
    }
}

void RepairItemWorldAction::execute() {
    Item* item = item_.get();
    // The 300 turns pass even when the item is gone or the repair fails.
    if (repairer_ && item && !item->empty()) repairItem(*repairer_, *item, sharedRandom().rollOpenEndedPercent(true));
    passTurns(300);
}

}  // namespace drav
