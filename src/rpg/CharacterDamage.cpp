// Harm and death of a character: damage reduced kind by kind, the loss of hit
// points, death with its sounds, kill credit and the belongings left behind, and
// the way back.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "battle/Battle.h"
#include "battle/Damage.h"
#include "battle/FieldEffects.h"
#include "core/IntClamp.h"
#include "core/Crc32.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/Random.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "script/ScriptEnvironment.h"
#include "spells/SpellIds.h"
#include "world/World.h"

namespace drav {

namespace {

// The effects resurrection takes away, in the order it removes them.
constexpr std::uint32_t kResurrectionClears[] = {crc32("Haste"), kMagicArmourEffect, kHolyShieldEffect,
                                                  crc32("Levitation"), crc32("Bless"), crc32("Hallucination"),
                                                  crc32("Light")};

// The sound of a frozen body shattering (the same samples as Create Ice).
constexpr std::uint32_t kShatterSound = spellid::kSampleCreateIce;

// Where a dead character's things go: the battle's ground around its fighter, or the
// ground of the current level at the party's cell.
class DropPlace {
public:
    explicit DropPlace(const Character& c) {
        // The battle's ground is used only when the character has a fighter in the running battle.
        // Otherwise its things go to the current level at the party's cell, even while a battle
        // runs.
        if (Battle* battle = runningBattle())
            if (Fighter* fighter = battle->findFighterOfCharacter(&c)) {
                battle_ = battle;
                cell_ = fighter->cell();
                return;
            }
        // The level may be null; then exists() is false and nothing is dropped.
        level_ = getWorld().level.get();
        cell_ = partyCell;
    }

    bool exists() const { return battle_ || level_; }

    void drop(const Item& item) const {
        // Empty items are skipped, so callers can pass whole slot arrays.
        if (item.empty()) return;
        if (battle_)
            battle_->groundItems.emplace_back(item, cell_);
        else if (level_)
            level_->addItem(item, cell_);
    }

private:
    Battle* battle_ = nullptr;
    Level* level_ = nullptr;
    IntVector2 cell_;
};

// One item of ammunition for a counter; none for a count that is not positive or a
// kind the item tables lack.
void collectAmmunition(const Inventory& inv, std::vector<Item>& out) {
    static constexpr const char* kKinds[3] = {kArrowsKey, kBoltsKey, kDartsKey};
    // Parallel to kKinds: arrows, bolts, darts.
    const std::int32_t counts[3] = {inv.arrows, inv.bolts, inv.darts};
    const ItemDatabase& db = ItemDatabase::instance();
    for (int i = 0; i < 3; ++i) {
        if (counts[i] <= 0) continue;
        const std::uint32_t base = crc32(kKinds[i]);
        if (!db.baseById(base)) continue;
        // One item per kind, made with the whole count.
        out.push_back(makeItemByBase(base, counts[i]));
    }
}

}  // namespace

std::int32_t Character::takeDamage(Character* attacker, Damage d) {
    Battle* battle = runningBattle();
    Fighter* victimFighter = battle ? battle->findFighterOfCharacter(this) : nullptr;
    Fighter* attackerFighter = battle && attacker ? battle->findFighterOfCharacter(attacker) : nullptr;

    // A resistance above 100 % counts as 100 %; a negative one adds damage.
    const auto resist = [&](DamageKind kind, int resistKind, bool shields) {
        double& amount = d[kind];
        // Skips zero, negative and NaN amounts alike.
        if (!(amount > 0)) return;
        const std::int32_t r = resistance(resistKind);
        amount *= 1.0f - std::min(static_cast<float>(r) / 100.0f, 1.0f);
        if (shields) {
            if (hasEffect(kHolyShieldEffect)) amount *= 0.95;
            if (hasEffect(kMagicArmourEffect)) amount *= 0.95;
        }
        if (victimFighter && attackerFighter) attackerFighter->ai.learnResistance(victimFighter->id, resistKind, r);
    };
    resist(DamageKind::Shock, kResistShock, true);
    resist(DamageKind::Fire, kResistFire, true);
    resist(DamageKind::Cold, kResistCold, true);
    resist(DamageKind::Poison, kResistPoison, false);

    // Magic ignores resistance; only the two shields cut it, so 10 becomes 10 × 0.85 × 0.93 ≈ 7.9.
    double& magic = d[DamageKind::Magic];
    if (magic > 0) {
        if (hasEffect(kHolyShieldEffect)) magic *= 0.85;
        if (hasEffect(kMagicArmourEffect)) magic *= 0.93;
    }

    // The three physical kinds are summed and then armour is subtracted. Example: 12 with AC 10
    // and a draw of 0.8 gives 12 − 8 = 4. A negative AC counts as 0, and the result is floored at
    // 0.
    double physical = d[DamageKind::Impaling] + d[DamageKind::Bashing] + d[DamageKind::Cutting];
    if (physical != 0) {
        const std::int32_t ac = armourClass();
        const double u = sharedRandom().uniformRealDouble(0.66, 1.0);
        physical -= u * std::max(ac, 0);
        if (physical <= 0) physical = 0;
    }

    double acid = d[DamageKind::Acid];
    if (hasSpecialPower(kPowerImmuneToAcidicSlime)) acid = 0;
    double bleeding = d[DamageKind::Bleeding];
    if (bleeding > 0 && hasSpecialPower(kPowerDoesNotBleed)) bleeding = 0;
    const double total = d[DamageKind::Shock] + d[DamageKind::Fire] + d[DamageKind::Cold] + d[DamageKind::Poison] +
                         physical + magic + acid + bleeding + d[DamageKind::Plain];
    // The total is rounded to whole hit points, so 27.08 + 4 rounds to 31.
    const double dmg = std::round(total);

    // Both values are recorded even when zero, so they always describe the latest hit.
    setVariableDouble(kLastDamageProperty, dmg);
    setVariableDouble(kLastPhysicalDamageProperty, physical);

    if (dmg > 0) {
        removeEffect(kSleepEffect);
        if (victimFighter && victimFighter->script && victimFighter->script->hasFunction("onDamaged"))
            victimFighter->script->call("onDamaged", victimFighter->id, truncToInt32(dmg));
        // Example: with a maximum of 60, heavy is trunc(19.8) = 19, so 20 damage plays the hurt
        // voice unless the character is petrified.
        const std::int32_t heavy = truncToInt32(static_cast<float>(maxHitPoints()) * 0.33f);
        if (dmg > heavy && victimFighter && !hasEffect(kPetrifyEffect)) victimFighter->playHurtVoice();
        loseHitPoints(truncToInt32(dmg));
        // Cold damage that leaves a size-0 body at 0 hit points or below marks it frozen. Any
        // later damaging hit resets the mark to 0, and die() reads it through hasProperty.
        const bool frozen = d[DamageKind::Cold] > 0 && hitPoints() <= 0 && size == 0;
        setVariableDouble(kFrozenProperty, frozen ? 1.0 : 0.0);
    }

    // Dividing happens only when the victim survives a damaging hit.
    if (battle && hitPoints() >= 1 && dmg > 0 && hasSpecialPower(kPowerDivides) && victimFighter)
        Divide(*victimFighter);

    if (hitPoints() < 1 && attackerFighter) {
        // The attacker's proxy killer id, when non-zero, takes the kill credit instead of the
        // attacker's fighter.
        std::uint32_t killer = static_cast<std::uint32_t>(attackerFighter->id);
        if (const double proxy = attacker->propertyValue(kProxyKillerIdProperty); proxy != 0)
            killer = static_cast<std::uint32_t>(static_cast<std::int64_t>(proxy));
        setVariableUInt(kKillerIdProperty, killer);
    } else {
        // Hard knocks make a character tougher.
        const std::int32_t m = maxHitPoints();
        double& toughness = skills[kToughnessSkill];
        if (dmg > m / 3)
            toughness += 0.2;
        else if (dmg > m / 5)
            toughness += 0.1;
        else if (dmg > m / 6)
            toughness += 0.05;
    }
    return truncToInt32(dmg);
}

void Character::loseHitPoints(std::int32_t amount) {
    // Example: mana 15 and 20 damage empties mana, ends the shield and costs 5 hit points. If mana
    // covers the whole amount, the shield stays and no hit points are lost.
    if (hasEffect(kManaShieldEffect)) {
        const std::int32_t mp = mana();
        if (mp >= amount) {
            changeMana(-amount);
            return;
        }
        manaFraction = 0;
        removeEffect(kManaShieldEffect);
        changeHitPoints(-(amount - mp));
        return;
    }
    changeHitPoints(-amount);
}

bool Character::die(std::int32_t cause) {
    // Only a character already below 1 hit point dies; takeDamage never calls this.
    if (hitPoints() >= 1) return false;
    Battle* battle = runningBattle();
    Fighter* fighter = battle ? battle->findFighterOfCharacter(this) : nullptr;
    const bool frozen = hasProperty(kFrozenProperty);
    const bool petrified = hasEffect(kPetrifyEffect);

    // A frozen body shatters and a petrified one is silent; any other body plays its death voice.
    if (frozen)
        playSound(kShatterSound);
    else if (!petrified)
        playDeathVoice();

    if (fighter) {
        fighter->die();
        if (!frozen && !petrified)
            fighter->spillBlood();
        else
            leaveBodyOnField(*fighter, frozen);
    }

    // Belongings are left before kill credit and before the dead state is set.
    dropBelongingsOnDeath();

    if (battle) {
        // The killer id is stored as a double by setVariableUInt and read back through int64; 0
        // means no killer.
        const auto killerId = static_cast<std::uint32_t>(static_cast<std::int64_t>(propertyValue(kKillerIdProperty)));
        Fighter* killer = killerId != 0 ? battle->findFighter(static_cast<std::int32_t>(killerId)) : nullptr;
        if (killer && killer->character) {
            killer->character->kills += 1;
            killer->character->killCounts[static_cast<std::int32_t>(entityId)] += 1;
            killedBy = killer->displayName(2, false, true);
        }
    }

    deathCause = cause;
    hitPointFraction = 0;
    deadOrAbsent = 1;
    return true;
}

void Character::dropBelongingsOnDeath() {
    const DropPlace place(*this);
    // With no battle and no level there is no ground to leave anything on.
    if (!place.exists()) return;
    World& world = getWorld();

    // A shopkeeper's stock is dropped and emptied before the party-member and NeverLeaveItems
    // checks.
    if (hasSpecialPower(kPowerShopkeeper)) {
        if (auto it = world.stock.find(getProperty(kShopIdProperty)); it != world.stock.end()) {
            for (const Item& item : it->second.items) place.drop(item);
            it->second.items.clear();
        }
    }

    if ((flags & kCharacterIsPartyMember) != 0) {
        // A party member's things stay together in one heap that can be picked up whole.
        std::vector<Item> belongings;
        for (const Item& item : inventory.backpack)
            if (!item.empty()) belongings.push_back(item);
        for (const Item& item : inventory.equipment)
            if (!item.empty()) belongings.push_back(item);
        collectAmmunition(inventory, belongings);
        // The inventory is emptied even when nothing was in it; an empty heap is never created.
        inventory.clear();
        if (belongings.empty()) return;
        Container& heap = world.createContainer();
        heap.items = std::move(belongings);
        heap.name = formatString(getStringTable().get(kBelongingsContainerText), name);
        Item container;
        ItemDescriptor d;
        d.baseId = kGenericPlaceholderBase;
        container.setDescriptor(d);
        container.identified = true;
        container.setStatus(kStatusContainer, true);
        // The tag links the placeholder item to the heap by its id.
        container.tag = static_cast<std::int16_t>(heap.id);
        place.drop(container);
        return;
    }

    // Here the inventory is kept, not cleared.
    if (hasSpecialPower(kPowerNeverLeaveItems)) return;
    const PartyData& party = getParty();
    const auto leave = [&](Item item) {
        if (item.empty()) return;
        // Each item is a copy: the enemy mark is cleared, and kinds the party knows are
        // identified.
        item.setStatus(kStatusFromLevelEnemy, false);
        if (party.isItemKindKnown(item)) item.identified = true;
        place.drop(item);
    };
    for (const Item& item : inventory.backpack) leave(item);
    for (const Item& item : inventory.equipment) leave(item);
    std::vector<Item> ammunition;
    collectAmmunition(inventory, ammunition);
    for (const Item& item : ammunition) place.drop(item);
    inventory.clear();
}

void Character::resurrect() {
    deadOrAbsent = 0;
    // With maxFood 100, food becomes 25.
    food = maxFood * 0.25;
    // Adding the full maximum clamps at the maximum, so hit points and mana end full whatever
    // fraction they had.
    changeHitPoints(maxHitPoints());
    changeMana(maxMana());
    // Active ones among these effects run their spells' removal hooks.
    for (std::uint32_t id : kResurrectionClears) removeEffect(id);
    // The killer of the last death is history; a later death must not credit it.
    properties.erase(kKillerIdProperty);
}

}  // namespace drav
