#pragma once
// One living being of the game: a party member, a hired mercenary, a template of the
// entity table or a creature in a battle. A plain value type: default-constructed,
// copied (templates are copied into creatures, gladiators and mercenaries), moved
// and saved whole. The rules that compute with these fields live elsewhere; here are
// the fields, copy and move, and the small accessors of the property map, the
// effect map and the special-power sets.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>

#include "core/Geometry.h"
#include "render/Sprite.h"
#include "rpg/Inventory.h"
#include "rpg/Race.h"
#include "spells/EffectState.h"

namespace drav {

class CharacterClasses;
struct Damage;

// Bits of Character::flags.
inline constexpr std::uint32_t kCharacterIsPartyMember = 1;  // eats; set once at creation
inline constexpr std::uint32_t kCharacterDropFighter = 2;    // once dead, its fighter leaves the battle
inline constexpr std::uint32_t kCharacterBurdened = 4;       // carried weight above capacity
inline constexpr std::uint32_t kCharacterOverloaded = 8;     // above 1.5 times capacity

// The name of an empty party slot.
inline constexpr const char* kEmptySlotName = "#NOTHING";

class CharacterClasses;
struct CharacterClassDef;

class Character {
public:
    // Fields in declaration order, which is also the order of copy and move.
    std::int32_t size = 0;                       // body size value
    std::map<std::uint32_t, double> properties;  // named numbers by CRC-32 id; absent reads 0
    EffectMap effects;                           // by effect id; strength 0 counts as absent
    std::set<std::uint32_t> knownSpells;
    std::int32_t characterClass = 10;       // Generic
    std::uint16_t hitPointFraction = 65535;  // of the maximum; 65535 = full
    std::uint16_t manaFraction = 65535;
    SpriteDef defaultSprite;
    SpriteDef mapSprite;
    SpriteDef activeSprite;
    BitSet64 specialPowers = 0;           // the character's own
    BitSet64 equipmentSpecialPowers = 0;  // granted by what it wears
    std::uint32_t flags = 0;              // kCharacter... bits
    Color32 bloodColor = 0xFFC80000u;
    std::array<std::int32_t, kResistKindCount> resistBonus{};
    std::string name;  // "#NOTHING" marks an empty party slot
    std::string text2;
    std::string text1;
    // Body weight in kilograms. Starts at 0 rather than undefined: carrying capacity
    // reads it for every character, including ones nobody gave a weight.
    std::int32_t weight = 0;
    std::uint32_t deathVoice = 0;  // audio bank id overriding the race's; 0 = the race's
    std::uint32_t hurtVoice = 0;
    std::uint32_t entityId = 0;  // entity the character was made from; 0 for party members
    std::int32_t race = kGenericRace;
    std::int32_t alignment = 1;  // 0 Evil, 1 Neutral, 2 Lawful
    std::int64_t experience = 0;
    Inventory inventory;
    // Why the character died; 0 until a death sets it (never left undefined).
    std::int32_t deathCause = 0;
    std::array<std::int32_t, kAttributeCount> attributes{8, 8, 8, 8, 8, 8, 8, 8};
    std::string aiScript;  // battle script name
    std::int32_t combatTactic = 0;  // -10 most aggressive .. 10 most defensive
    std::int32_t level = 1;
    std::int32_t deadOrAbsent = 0;
    std::array<double, kSkillSlotCount> skills{};  // entry 15 is the preferred hand
    std::int32_t kills = 0;
    std::string killedBy;
    std::map<std::int32_t, std::int32_t> killCounts;  // by victim entity id
    double food = 100.0;
    double maxFood = 100.0;
    std::int32_t heightOffset = 20;

    Character() = default;
    Character(const Character&) = default;
    Character& operator=(const Character&) = default;
    // Maps and the spell set are exchanged with the source, which keeps valid empty
    // containers; strings are moved and the source's left empty; the inventory's
    // backpack is taken and its slots and ammunition copied; plain members are copied
    // (the source keeps them).
    Character(Character&& other) noexcept;
    // As the move constructor, after emptying this character's own maps. A self move
    // changes nothing.
    Character& moveAssign(Character&& other) noexcept;
    Character& operator=(Character&& other) noexcept { return moveAssign(std::move(other)); }
    ~Character() = default;

    // The kit of a new party member (NewCharacter.cpp); the caller has set race, class
    // and attributes. Rolls the skills and the food maximum from race and class and
    // gives the class's equipment, backpack and spells and the weapon of the best
    // weapon skill. Throws std::runtime_error naming the class for a class the table
    // lacks or a backpack expression that cannot be evaluated.
    void giveStartingKit();
    void giveStartingKit(const RaceDatabase& races, const CharacterClasses& classes);
    // Generates each "InitialBackpack" expression of the class in order and puts the
    // items, identified, into the backpack; then removes the backpack's empty entries.
    static void giveClassStartingItems(Inventory& inventory, const CharacterClassDef& classDef);

    // Property map.
    // The value cut toward zero to an int; 0 when absent (no entry is made). Values
    // beyond the int range saturate, and a value that is not a number reads 0.
    std::int32_t getProperty(std::uint32_t id) const;
    // The value as stored; 0 when absent.
    double propertyValue(std::uint32_t id) const;
    // Present and non-zero.
    bool hasProperty(std::uint32_t id) const;
    void setProperty(std::uint32_t id, std::int32_t value) { properties[id] = value; }
    void setVariableDouble(std::uint32_t id, double value) { properties[id] = value; }
    // Values of 2^31 and above stay positive.
    void setVariableUInt(std::uint32_t id, std::uint32_t value) { properties[id] = static_cast<double>(value); }
    void setVariableBool(std::uint32_t id, bool value) { properties[id] = value ? 1.0 : 0.0; }
    void setVariableFloat(std::uint32_t id, float value) { properties[id] = static_cast<double>(value); }

    // Effect queries; an entry with strength 0 counts as absent.
    bool hasEffect(std::uint32_t id) const;
    bool hasEitherEffect(std::uint32_t a, std::uint32_t b) const { return hasEffect(a) || hasEffect(b); }
    std::int16_t effectStrength(std::uint32_t id) const;
    std::set<std::uint32_t> activeEffectIds() const;

    // Special powers: the character's own, its race's or its equipment's.
    void addSpecialPower(std::int32_t n) { setBit64(specialPowers, n); }
    bool hasSpecialPower(std::int32_t n) const;
    bool hasSpecialPower(std::int32_t n, const RaceDatabase& races) const;

    void setCombatTactic(std::int32_t t) { combatTactic = t < -10 ? -10 : t > 10 ? 10 : t; }
    // 1: text1, 2: text2, any other kind: the name.
    const std::string& titleText(std::int32_t kind) const;
    void setSprites(const SpriteDef& map, const SpriteDef& defaultSpr, const SpriteDef& active);

    // Voices: the character's own bank when set, else its race's.
    std::uint32_t deathVoiceId() const { return deathVoiceId(RaceDatabase::instance()); }
    std::uint32_t deathVoiceId(const RaceDatabase& races) const;
    std::uint32_t hurtVoiceId() const { return hurtVoiceId(RaceDatabase::instance()); }
    std::uint32_t hurtVoiceId(const RaceDatabase& races) const;
    // The race's melee hit sound, or none when the character has a hurt voice of its own.
    std::uint32_t meleeHitSound() const { return meleeHitSound(RaceDatabase::instance()); }
    std::uint32_t meleeHitSound(const RaceDatabase& races) const;
    // Plays a sample of deathVoiceId(), but only when the race has a death voice: a
    // race without one stays silent whatever the character's own voice.
    void playDeathVoice() const { playDeathVoice(RaceDatabase::instance()); }
    void playDeathVoice(const RaceDatabase& races) const;

    // Derived statistics (DerivedStats.cpp), computed from the record, the equipment,
    // the effects and the tables on every call; nothing is cached. The forms without
    // a table argument read the process-wide race and class tables.
    //
    // Effective attribute 0..7 (others get only the equipment terms); at least 1.
    std::int32_t attribute(std::int32_t index) const;
    std::int32_t skillValue(std::int32_t skill) const;
    // Resistance of a kind 0..5 in percent: at most 100, possibly negative; 0 for
    // another kind.
    std::int32_t resistance(std::int32_t kind) const;
    std::int32_t resistance(std::int32_t kind, const RaceDatabase& races) const;
    std::int32_t visibilityRadius() const;
    std::int32_t visibilityRadius(const RaceDatabase& races) const;
    std::int32_t armourClass() const;
    std::int32_t defensiveBonus() const;
    // Pounds; at least 1.
    std::int32_t carryingCapacity() const;
    // Puts the item into the backpack and recomputes the encumbrance bits.
    bool addItem(const Item& item);
    // Burdened above the capacity, overloaded above 1.5 times it.
    void updateEncumbrance();
    // The effects the character's special powers and equipment grant (ItemUse.cpp):
    // powers give permanent effects; worn items give effects kept while worn and
    // their bestowed powers. An effect of an item no longer worn stays with strength
    // 0 unless time is left on it.
    void refreshPermanentEffects();
    std::int32_t maxHitPoints() const;
    std::int32_t maxHitPoints(const CharacterClasses& classes) const;
    std::int32_t maxMana() const;
    std::int32_t hitPoints() const;
    std::int32_t hitPoints(const CharacterClasses& classes) const;
    std::int32_t mana() const;
    // Adds a delta, clamped to 0..maximum, and stores it as a fraction of the maximum.
    void changeHitPoints(std::int32_t delta);
    void changeHitPoints(std::int32_t delta, const CharacterClasses& classes);
    void changeMana(std::int32_t delta);
    // Hand 0 right, 1 left.
    std::int32_t handWeaponSkill(std::int32_t hand) const;
    std::int32_t wieldedWeaponSkill(std::int32_t hand) const;
    std::int32_t meanWeaponSkill() const;
    std::int32_t weaponSkillValue(std::int32_t weaponKind) const;
    // The right-hand weapon, else the left-hand one, else null.
    const Item* wieldedWeapon() const;
    std::int32_t wieldedWeaponKind() const;
    bool wieldsTwoWeapons() const;
    bool wieldsRangedWeapon() const;
    std::int32_t ammunitionForWieldedWeapon() const;
    std::int32_t experienceToNextLevel() const;
    double foodFraction() const;

    // Combat and spell numbers (CombatNumbers.cpp).
    std::int32_t quickness() const;
    std::int32_t quickness(const RaceDatabase& races) const;
    std::int32_t battleMovePoints() const;
    std::int32_t battleMovePoints(const RaceDatabase& races) const;
    // Hand 0 right, 1 left; at least 1, but 0 for a hand that holds a shield.
    std::int32_t attackDamage(std::int32_t hand, bool thrown) const;
    std::int32_t spellManaCost(std::uint32_t spellId, std::int32_t level) const;
    float spellSuccessChance(std::uint32_t spellId, std::int32_t level, bool brewing, bool scribing) const;
    float spellDamageMultiplier(std::uint32_t spellId) const;
    float equipmentSpellDurationMultiplier() const;
    // A draw of the shared generator: true when the poison is resisted.
    bool resistsPoison(float chance) const;
    bool resistsPoison(float chance, const RaceDatabase& races) const;
    bool isHallucinating() const;
    // Effects and the passing of time (CharacterUpkeep.cpp).
    // Sets the effect's strength and adds the seconds to what it has left (a negative
    // remainder is replaced); flags stay. Returns the seconds it now has.
    std::int32_t addEffect(std::uint32_t id, std::int16_t strength, std::int32_t seconds);
    // Erases the effect; when it was active and a spell has its id, the spell's
    // removal hooks run (with the character, then in a battle with its fighter).
    void removeEffect(std::uint32_t id);
    // The upkeep of elapsed game seconds: items age, effects run out, three values
    // decay, poison hurts, mana and hit points come back, food is eaten, and the
    // encumbrance bits are refreshed.
    void advanceTime(std::int32_t seconds);
    // Eating for elapsed seconds, hunger messages and starvation.
    void foodUpkeep(std::int32_t seconds);

    // Harm and death (CharacterDamage.cpp).
    // Reduces each kind of damage its own way and takes the rest; returns the hit
    // points lost. Never kills by itself: the caller runs die().
    std::int32_t takeDamage(Character* attacker, Damage damage);
    // Hit points lost, taken from mana first while a Mana Shield holds.
    void loseHitPoints(std::int32_t amount);
    // With fewer than 1 hit point: the character dies of the cause, leaving its
    // belongings behind; returns true. Otherwise nothing happens and false.
    bool die(std::int32_t cause);
    void dropBelongingsOnDeath();
    // Back from the dead with full hit points and mana and a quarter of its food.
    void resurrect();

    // The save record (SaveRecords.cpp). The reader throws std::runtime_error on a bad
    // record and then leaves the character as it was.
    void write(std::ostream& out) const;
    std::istream& read(std::istream& in);
};

}  // namespace drav
