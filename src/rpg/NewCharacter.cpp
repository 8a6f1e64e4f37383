// A new party member's skills, food, equipment, backpack and spells, rolled from its
// race and class (Character::giveStartingKit).
#include "rpg/NewCharacter.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Random.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/Inventory.h"
#include "rpg/Item.h"
#include "rpg/ItemGenerator.h"
#include "rpg/Race.h"

namespace drav {

namespace {

// The spell lists of a new character; one of several is chosen with the C library's
// rand() modulo the count, over the list in its order.
constexpr std::array<const char*, 3> kDarts{"Fire Dart", "Cold Dart", "Shock Dart"};
constexpr std::array<const char*, 3> kShields{"Fire Shield", "Cold Shield", "Shock Shield"};
constexpr std::array<const char*, 5> kMagic150{"Burning Hands", "Icy Hands", "Shocky Hands", "Confuse Monster",
                                               "Magic Armour"};
constexpr std::array<const char*, 3> kMagic180{"Create Fire", "Create Ice", "Slow Monster"};
constexpr std::array<const char*, 2> kPrayer100{"Heal Minor Wounds", "Light"};
constexpr std::array<const char*, 3> kPrayer150{"Cure Bleeding", "Create Web", "Poison Cloud"};
constexpr std::array<const char*, 3> kPrayer180{"Cause Minor Wound", "Weakness", "Dispel"};
// A shaman learns both spells of kShamanFixed and one spell from each of its two choice lists,
// whatever its skills. Every other class goes by the Magic and Prayer thresholds in step 8.
constexpr std::array<const char*, 2> kShamanFixed{"Heal Minor Wounds", "Summon Minor Animal"};
constexpr std::array<const char*, 3> kShamanFirstChoice{"Cure Bleeding", "Light", "Poison Cloud"};
constexpr std::array<const char*, 2> kShamanSecondChoice{"Magic Armour", "Burning Hands"};

// The pick is rand() % N over the list in order. For example, with the three darts a rand() of 7
// gives 7 % 3 = 1, so Cold Dart. The set stores the CRC-32 of the name, so a spell already known
// adds nothing.
template <std::size_t N>
void learnOneOf(std::set<std::uint32_t>& spells, const std::array<const char*, N>& list) {
    spells.insert(crc32OfString(list[static_cast<std::size_t>(std::rand()) % N]));
}

// Inserts every name of the list, each as the CRC-32 of its text.
template <std::size_t N>
void learnAll(std::set<std::uint32_t>& spells, const std::array<const char*, N>& list) {
    for (const char* name : list) spells.insert(crc32OfString(name));
}

// Answers 0 to n-1 for a positive n. For example, randBelow(40) lies in 0..39 and randBelow(5) +
// 15 lies in 15..19.
std::int32_t randBelow(std::int32_t n) { return std::rand() % n; }

// The skill slot of a class bonus, or none for a number outside the skill array.
bool isSkillSlot(std::int32_t s) { return s >= 0 && s < kSkillSlotCount; }

// Falls back to the number as text, so an error message still names the class when the class name
// table has no name for it.
std::string className(std::int32_t value) {
    const std::string name = classNameByValue(value);
    return name.empty() ? std::to_string(value) : name;
}

}  // namespace

// The case labels are the weapon skill numbers of kStartingWeaponSkills. The golem flag only
// changes skill 24's weapon, and skills 6 and 39 both give the dagger.
std::string_view startingWeaponName(std::int32_t skill, bool golem) {
    switch (skill) {
        case 20: return "Short sword";
        case 24: return golem ? "Maul" : "Flail";
        case 21: return "Hand axe";
        case 23: return "Battleaxe";
        case 22: return "2-h sword";
        case 19: return "Staff";
        case 27: return "Spear";
        case 25: return "Short bow";
        case 26: return "Crossbow";
        case 6:
        case 39: return "Dagger";
        default: return {};
    }
}

// Each backpack expression goes through one generator. An expression that yields an empty item is
// skipped, and each kept item is marked identified. The final sweep drops any empty items left in
// the backpack.
void Character::giveClassStartingItems(Inventory& inventory, const CharacterClassDef& classDef) {
    ItemGenerator generator;
    for (const std::string& expression : classDef.initialBackpack) {
        Item item = generator.generateFromExpression(expression);
        if (item.empty()) continue;
        item.identified = true;
        inventory.addToBackpack(item);
    }
    Inventory::removeEmptyItems(inventory.backpack);
}

void Character::giveStartingKit() { giveStartingKit(RaceDatabase::instance(), CharacterClasses::instance()); }

// The class lookup turns the out_of_range thrown by at into an error that names the class file and
// the class. This happens before the character's spells, inventory or skills are touched.
void Character::giveStartingKit(const RaceDatabase& races, const CharacterClasses& classes) {
    const Race& raceRecord = races.race(race);
    const CharacterClassDef* classRecord = nullptr;
    try {
        classRecord = &classes.at(characterClass);
    } catch (const std::out_of_range&) {
        throw std::runtime_error(std::string(CharacterClasses::kFileName) + ": there is no class \"" +
                                 className(characterClass) + "\" for a new character");
    }

    // 1. A clean slate.
    knownSpells.clear();
    // Clearing first means that calling giveStartingKit again rolls a fresh kit instead of adding
    // to the old one.
    inventory.clear();

    // 2. Skills: the race's base plus a normal roll around 45, then the class bonuses.
    Random& random = sharedRandom();
    for (std::int32_t s : kRolledSkills) {
        const float z = static_cast<float>(random.normal());
        // Each normal draw z is scaled by 5.75 around 45 and rounded. For example, z = 1.0 gives
        // 50.75, which rounds to 51, so a race base of 20 ends at 71. The trunc after round leaves
        // finite values as they are.
        const float roll = std::trunc(std::round(z * 5.75f + 45.0f));
        skills[static_cast<std::size_t>(s)] = raceRecord.skills[static_cast<std::size_t>(s)] + static_cast<double>(roll);
    }
    // Class bonuses are added on top of the rolled values. A bonus whose skill number lies outside
    // the skill array is ignored rather than written past it.
    for (const auto& [skill, bonus] : classRecord->skillBonuses)
        if (isSkillSlot(skill)) skills[static_cast<std::size_t>(skill)] += bonus;

    // 3. Orc shamans are closer to the spirits.
    if (characterClass == kClassShaman && race == kRaceOrc) {
        // Adds 15 to 19 to each of the two skills, each with its own draw.
        skills[kSkillMagic] += randBelow(5) + 15;
        skills[kSkillPrayer] += randBelow(5) + 15;
    }

    // 4. Appetite.
    maxFood = static_cast<double>(raceRecord.maxFood - 20 + randBelow(40));

    // 5. Equipment: the only candidate of a slot, or one drawn by weight.
    for (const auto& [slot, choices] : classRecord->initialItems) {
        // A slot number outside the equipment array, or a slot with no candidates, is skipped and
        // keeps what the clear left there.
        if (slot < 0 || slot >= kEquipmentSlotCount || choices.items.empty()) continue;
        std::size_t pick = 0;
        if (choices.items.size() > 1) {
            // The weights are padded with zeros up to the item count, or cut down to it. An item
            // without a weight therefore gets weight 0, and surplus weights are dropped.
            std::vector<double> weights = choices.weights;
            weights.resize(choices.items.size(), 0.0);
            pick = static_cast<std::size_t>(random.weightedIndex(weights));
        }
        inventory.equipment[static_cast<std::size_t>(slot)] = choices.items[pick];
    }

    // 6. The class's backpack.
    try {
        giveClassStartingItems(inventory, *classRecord);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string(CharacterClasses::kFileName) + ": class \"" + className(characterClass) +
                                 "\": \"InitialBackpack\": " + e.what());
    }

    // 7. Rules of a few classes.
    if (characterClass == kClassBarbarian) {
        // Gives zero to five extra items. randBelow(3) yields 0, 1 or 2 and only 2 gives a
        // bandage, so each item is food with chance 2 in 3.
        const std::int32_t extra = randBelow(6);
        for (std::int32_t i = 0; i < extra; ++i) {
            const bool food = randBelow(3) != 2;
            addItem(food ? makeRandomFood() : Item(kBandageName));
        }
    } else if (characterClass == kClassMonk) {
        // The monk's and shaman's fixed pieces overwrite whatever step 5 drew for those slots.
        inventory.equipment[kSlotBody] = Item("Leather armour");
        inventory.equipment[kSlotGauntlets] = Item("Gloves");
        inventory.equipment[kSlotCloak] = Item("Cloak");
    } else if (characterClass == kClassShaman) {
        inventory.equipment[kSlotBody] = Item("Rags");
        inventory.equipment[kSlotLeftRing] = Item("Brass ring");
    }

    // 8. Spells by the effective Magic and Prayer skills.
    const std::int32_t magic = skillValue(kSkillMagic);
    const std::int32_t prayer = skillValue(kSkillPrayer);
    // The thresholds use skillValue, the effective skill, not the raw skills array. They are
    // strict: a Magic of exactly 100 learns no dart or shield, while 101 learns one of each.
    if (characterClass == kClassShaman) {
        learnAll(knownSpells, kShamanFixed);
        learnOneOf(knownSpells, kShamanFirstChoice);
        learnOneOf(knownSpells, kShamanSecondChoice);
    } else {
        if (magic > 100) {
            learnOneOf(knownSpells, kDarts);
            learnOneOf(knownSpells, kShields);
        }
        if (magic > 150) learnOneOf(knownSpells, kMagic150);
        if (magic > 180) learnOneOf(knownSpells, kMagic180);
        if (prayer > 100) learnAll(knownSpells, kPrayer100);
        if (prayer > 150) learnOneOf(knownSpells, kPrayer150);
        if (prayer > 180) learnOneOf(knownSpells, kPrayer180);
    }

    // 9. The weapon of the best weapon skill (the first of equals), unless bare hands
    //    are better still.
    std::int32_t best = kStartingWeaponSkills[0];
    // The strict > keeps the earlier skill on a tie, so the array order decides. For example,
    // equal skills 20 and 21 leave best at 20.
    for (std::int32_t s : kStartingWeaponSkills)
        if (skills[static_cast<std::size_t>(s)] > skills[static_cast<std::size_t>(best)]) best = s;
    std::string weapon;
    // A mage always gets kMageWeaponName, whatever its weapon or martial arts skills.
    if (characterClass == kClassMage) {
        weapon = kMageWeaponName;
    } else if (skills[kSkillMartialArts] > skills[static_cast<std::size_t>(best)]) {
        // Bare hands win, so both hands are emptied and weapon stays empty, so step 11 adds
        // nothing.
        inventory.equipment[kSlotRightHand].clear();
        inventory.equipment[kSlotLeftHand].clear();
    } else {
        weapon = std::string(startingWeaponName(best, race == kRaceGolem));
        // The weapons of these five skills take both hands, so the left hand is emptied below. The
        // bow and crossbow skills also get kStartingAmmunition of the matching ammunition, both in
        // the backpack and in the inventory's counter.
        const bool twoHanded = best == 23 || best == 22 || best == 19 || best == 25 || best == 26;
        if (best == 25) {
            inventory.addToBackpack(makeItemByBase(crc32OfString(kArrowsName), kStartingAmmunition));
            inventory.arrows = kStartingAmmunition;
        } else if (best == 26) {
            inventory.addToBackpack(makeItemByBase(crc32OfString(kBoltsName), kStartingAmmunition));
            inventory.bolts = kStartingAmmunition;
        }
        if (twoHanded) inventory.equipment[kSlotLeftHand].clear();
    }

    // 10. A new character knows its own things.
    for (Item& item : inventory.backpack)
        if (!item.empty()) item.identified = true;
    // Empty backpack entries are removed after the marking. Equipment slots cannot be removed, so
    // an empty slot is cleared instead.
    Inventory::removeEmptyItems(inventory.backpack);
    for (Item& item : inventory.equipment) {
        if (item.empty()) {
            item.clear();
        } else {
            item.identified = true;
        }
    }

    // 11. The weapon goes into the right hand; a left-handed character holds a
    //     one-handed weapon in the left.
    if (!weapon.empty()) {
        // The starting weapon replaces whatever step 5 put into the right hand.
        inventory.equipment[kSlotRightHand] = Item(weapon);
        const Item& held = inventory.equipment[kSlotRightHand];
        // Only a one-handed weapon is swapped, and only when the preferred hand skill is exactly
        // 1.0. The swap also moves the left hand's item, if any, into the right hand.
        if (!held.requiresTwoHands() && skills[kSkillPreferredHand] == 1.0)
            std::swap(inventory.equipment[kSlotRightHand], inventory.equipment[kSlotLeftHand]);
    }

    // A new character sets out unhurt and rested.
    hitPointFraction = 65535;
    manaFraction = 65535;
}

}  // namespace drav
