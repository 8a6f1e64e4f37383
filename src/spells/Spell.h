#pragma once
// One spell of the game: a plain record in the fixed spell table (SpellDatabase).
// The numbers, flags and item forms are written once at start-up; the callbacks
// carry what the spell does and are filled in by the spell-effect code.
#include <cstdint>
#include <functional>
#include <string>

#include "battle/TargetingParams.h"
#include "core/Geometry.h"

namespace drav {

class Character;
class Fighter;

// What a spell does; casting routes on it.
enum class SpellKind : std::int32_t {
    Generic = 0,
    Summon = 1,             // half price for shamans, summoning bonus
    FriendlyEffect = 2,     // beneficial path
    Light = 3,              // beneficial path, on the caster's own cell
    Curse = 4,              // resisted hostile path
    HostileEffect = 5,      // resisted hostile path
    Missile = 6,
    WeaponEnchantment = 7,
};

// Bit numbers in Spell::flags.
enum class SpellFlag : std::uint32_t {
    Aimed = 0,        // darts, bolts and the other spells thrown at a point; no rule reads it yet
    PartyCast = 1,    // may be cast on the whole party at once
    Dispellable = 2,  // its effect goes with Dispel and Mass Dispel
    Cold = 3,         // the caster's equipment multipliers for cold spells apply
    Fire = 4,
    Shock = 5,
    NotInBattle = 6,
};

constexpr std::uint64_t spellFlagBit(SpellFlag f) { return std::uint64_t{1} << static_cast<std::uint32_t>(f); }

// School of a spell: which skill casts it.
inline constexpr std::int32_t kSchoolNone = -1;
inline constexpr std::int32_t kSchoolMagic = 0;   // cast with skill 29
inline constexpr std::int32_t kSchoolPrayer = 1;  // cast with skill 30

// Longest name, of-name and description a record may hold: they must fit
// buffers of 32, 30 and 202 bytes with the terminating NUL.
inline constexpr std::size_t kSpellNameMax = 31;
inline constexpr std::size_t kSpellOfNameMax = 29;
inline constexpr std::size_t kSpellDescriptionMax = 201;

struct Spell {
    std::uint32_t id = 0;  // CRC-32 of name
    SpellKind kind = SpellKind::Generic;
    std::uint64_t flags = 0;  // SpellFlag bits
    float priceFactor = 1.0f;  // multiplier on the value of an item holding the spell
    char statusLetter = 0;     // shown on party panels while the effect lasts; 0 = none
    Color32 statusColor = 0;   // 0xAARRGGBB; alpha 255 on every spell with a letter
    std::string effectName;    // display name of the effect the spell leaves
    TargetingParams targeting;

    // Effect on one character: target, caster (or none), spell level.
    std::function<void(Character& target, Character* caster, int level)> apply;
    // The spell's effect was removed from a character; the battle form follows
    // with the character's fighter while a battle runs.
    std::function<void(Character&)> onRemoved;
    std::function<void(Fighter&)> onRemovedInBattle;
    // Whether a party member needs the spell when it goes to the whole party.
    std::function<bool(Character&)> canAffect;
    std::function<std::string(Character&)> effectMessage;
    std::function<std::string()> castMessage;  // a missile that hit no fighter
    std::function<std::string(Character* caster, Character& target)> hitMessage;
    std::function<std::string(int level)> describe;  // when empty, description is shown

    std::uint32_t castSoundId = 0;
    std::uint32_t stormSoundId = 0;
    std::uint32_t effectSoundId = 0;  // a beneficial effect lands
    std::uint32_t hexSoundId = 0;     // a hostile status effect lands

    // Item forms random generation may give the spell.
    std::uint8_t potionAllowed = 0;
    std::uint8_t bookAllowed = 1;
    std::uint8_t scrollAllowed = 1;
    std::uint8_t wandAllowed = 1;

    std::string particleFile;       // particle effect shown on a target that receives the effect in battle
    std::int32_t enchantBit = -1;   // item status bit a weapon enchantment sets; -1 none

    // Icon. Our icon art is addressed by sprite name ("sheet/frame"); the sprite
    // index turns it into a texture and rectangle at start-up (resolveIcons).
    // Until then the icon is the rectangle the table gives on its sheet.
    std::string iconName;
    std::uint32_t iconSheetId = 0;  // texture-name id of the sheet iconRect lies on; 0 = the default icon sheet
    std::int32_t iconTexture = 0;   // texture index; 0 = the default icon sheet
    Rect iconRect{0, 0, 32, 32};
    bool iconResolved = false;

    float generationWeight = 1.0f;  // weight when a random potion, scroll, book or wand picks its spell
    std::int32_t manaPerLevel = 0;
    std::string name;
    std::int32_t hardness = 1000;  // subtracted from casting and learning chances
    std::int32_t school = kSchoolNone;
    std::string ofName;           // "of <name>" lower-cased, for scroll and wand names
    std::int16_t level = 30;      // 2..8 for random items; 99 = never on random items
    std::int16_t battleOnly = 1;  // non-zero: castable only in battle
    // Fixed description, shown when describe is empty. The string table's entry
    // under the CRC-32 of this text replaces it when there is one.
    std::string description;

    bool has(SpellFlag f) const { return (flags & spellFlagBit(f)) != 0; }
    bool hasStatusLetter() const { return statusLetter != 0; }
};

}  // namespace drav
