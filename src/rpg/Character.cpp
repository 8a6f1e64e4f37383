/*
 * Implements Character's move operations and its lookups of properties, effects, special powers,
 * titles and voices. The moves copy plain fields and take the containers and strings, leaving the
 * source's strings, maps and backpack empty. Voice and special-power lookups fall back to the race
 * entry in a RaceDatabase when the character's own value is zero or unset.
 */
#include "rpg/Character.h"

#include <cmath>
#include <limits>
#include <utility>

#include "core/IntClamp.h"
#include "core/Sound.h"

namespace drav {

namespace {

// Takes a string and leaves the source empty (a moved-from string need not be).
void takeString(std::string& to, std::string& from) {
    to = std::move(from);
    from.clear();
}

// The inventory's move: the backpack's storage is taken, the slots and ammunition
// copied.
void takeInventory(Inventory& to, Inventory& from) {
    // The backpack is cleared after the move so that the source is known to end up empty.
    to.backpack = std::move(from.backpack);
    from.backpack.clear();
    to.equipment = from.equipment;
    to.arrows = from.arrows;
    to.bolts = from.bolts;
    to.darts = from.darts;
}

}  // namespace

Character::Character(Character&& o) noexcept
    : size(o.size),
      characterClass(o.characterClass),
      hitPointFraction(o.hitPointFraction),
      manaFraction(o.manaFraction),
      defaultSprite(o.defaultSprite),
      mapSprite(o.mapSprite),
      activeSprite(o.activeSprite),
      specialPowers(o.specialPowers),
      equipmentSpecialPowers(o.equipmentSpecialPowers),
      flags(o.flags),
      bloodColor(o.bloodColor),
      resistBonus(o.resistBonus),
      weight(o.weight),
      deathVoice(o.deathVoice),
      hurtVoice(o.hurtVoice),
      entityId(o.entityId),
      race(o.race),
      alignment(o.alignment),
      experience(o.experience),
      inventory(std::move(o.inventory)),
      deathCause(o.deathCause),
      attributes(o.attributes),
      combatTactic(o.combatTactic),
      level(o.level),
      deadOrAbsent(o.deadOrAbsent),
      skills(o.skills),
      kills(o.kills),
      food(o.food),
      maxFood(o.maxFood),
      heightOffset(o.heightOffset) {
    // Swapping into the freshly constructed, empty containers leaves the source's containers
    // empty.
    properties.swap(o.properties);
    effects.swap(o.effects);
    knownSpells.swap(o.knownSpells);
    // The inventory was moved in the initialiser list, and this clear guarantees that the source's
    // backpack is empty afterwards.
    o.inventory.backpack.clear();
    takeString(name, o.name);
    takeString(text2, o.text2);
    takeString(text1, o.text1);
    takeString(aiScript, o.aiScript);
    takeString(killedBy, o.killedBy);
    killCounts.swap(o.killCounts);
}

Character& Character::moveAssign(Character&& o) noexcept {
    // Self-move returns early; otherwise the clear-then-swap steps below would empty the object's
    // own containers.
    if (this == &o) return *this;
    size = o.size;
    // Clearing before the swap discards this object's old entries, so the source is left empty
    // rather than holding them.
    properties.clear();
    properties.swap(o.properties);
    effects.clear();
    effects.swap(o.effects);
    knownSpells.clear();
    knownSpells.swap(o.knownSpells);
    characterClass = o.characterClass;
    hitPointFraction = o.hitPointFraction;
    manaFraction = o.manaFraction;
    defaultSprite = o.defaultSprite;
    mapSprite = o.mapSprite;
    activeSprite = o.activeSprite;
    specialPowers = o.specialPowers;
    equipmentSpecialPowers = o.equipmentSpecialPowers;
    flags = o.flags;
    bloodColor = o.bloodColor;
    resistBonus = o.resistBonus;
    takeString(name, o.name);
    takeString(text2, o.text2);
    takeString(text1, o.text1);
    weight = o.weight;
    deathVoice = o.deathVoice;
    hurtVoice = o.hurtVoice;
    entityId = o.entityId;
    race = o.race;
    alignment = o.alignment;
    experience = o.experience;
    takeInventory(inventory, o.inventory);
    deathCause = o.deathCause;
    attributes = o.attributes;
    takeString(aiScript, o.aiScript);
    combatTactic = o.combatTactic;
    level = o.level;
    deadOrAbsent = o.deadOrAbsent;
    skills = o.skills;
    kills = o.kills;
    takeString(killedBy, o.killedBy);
    killCounts.clear();
    killCounts.swap(o.killCounts);
    food = o.food;
    maxFood = o.maxFood;
    heightOffset = o.heightOffset;
    return *this;
}

std::int32_t Character::getProperty(std::uint32_t id) const {
    const double v = propertyValue(id);
    // Converting a double outside the int range is undefined; scripts can store any
    // number here (an unsigned id, a huge sum), so saturate instead.
    return clampToInt32(v);
}

double Character::propertyValue(std::uint32_t id) const {
    const auto it = properties.find(id);
    // A missing id reads as 0.0, so an absent property and one stored as zero look the same here.
    return it == properties.end() ? 0.0 : it->second;
}

bool Character::hasProperty(std::uint32_t id) const {
    const auto it = properties.find(id);
    // A property stored with value 0 counts as absent, in line with propertyValue.
    return it != properties.end() && it->second != 0.0;
}

bool Character::hasEffect(std::uint32_t id) const { return effectStrength(id) != 0; }

std::int16_t Character::effectStrength(std::uint32_t id) const {
    const auto it = effects.find(id);
    // An effect stored with strength 0 counts as inactive for hasEffect and activeEffectIds.
    return it == effects.end() ? std::int16_t(0) : it->second.strength;
}

std::set<std::uint32_t> Character::activeEffectIds() const {
    std::set<std::uint32_t> ids;
    for (const auto& [id, state] : effects)
        if (state.strength != 0) ids.insert(ids.end(), id);
    return ids;
}

bool Character::hasSpecialPower(std::int32_t n) const {
    // The race table is only consulted when the character's own sets lack the power.
    if (testBit64(specialPowers, n)) return true;
    return hasSpecialPower(n, RaceDatabase::instance());
}

bool Character::hasSpecialPower(std::int32_t n, const RaceDatabase& races) const {
    // Checks the character's own bits first, then the race entry, then the equipment bits,
    // stopping at the first hit.
    return testBit64(specialPowers, n) || races.race(race).hasSpecialPower(n) ||
           testBit64(equipmentSpecialPowers, n);
}

const std::string& Character::titleText(std::int32_t kind) const {
    // Kind 1 gives text1 and kind 2 gives text2; any other value, zero or negative included, gives
    // the name.
    if (kind == 1) return text1;
    if (kind == 2) return text2;
    return name;
}

void Character::setSprites(const SpriteDef& map, const SpriteDef& defaultSpr, const SpriteDef& active) {
    mapSprite = map;
    defaultSprite = defaultSpr;
    activeSprite = active;
}

std::uint32_t Character::deathVoiceId(const RaceDatabase& races) const {
    // A non-zero voice on the character overrides the race's voice; zero means that the race's
    // voice is used.
    return deathVoice != 0 ? deathVoice : races.race(race).deathVoiceId;
}

std::uint32_t Character::hurtVoiceId(const RaceDatabase& races) const {
    return hurtVoice != 0 ? hurtVoice : races.race(race).hurtVoiceId;
}

std::uint32_t Character::meleeHitSound(const RaceDatabase& races) const {
    // A character with its own hurt voice gets 0 here, so the race's melee hit sound is used only
    // when hurtVoice is 0.
    return hurtVoice != 0 ? 0u : races.race(race).meleeHitSoundId;
}

void Character::playDeathVoice(const RaceDatabase& races) const {
    // Playback depends on the race's death voice being non-zero, while the id played comes from
    // deathVoiceId, which may be the character's own.
    if (races.race(race).deathVoiceId != 0) playSound(deathVoiceId(races));
}

}  // namespace drav
