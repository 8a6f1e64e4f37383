// The contents of the spell table: every spell's numbers, flags, targeting,
// item forms and icon, then its status letter, sounds and fixed description.
// The values of one spell live on its row here and nowhere else.
#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "core/Crc32.h"
#include "spells/SpellCallbacks.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"

namespace drav {
namespace {

using enum SpellKind;

constexpr std::int32_t Magic = kSchoolMagic;
constexpr std::int32_t Prayer = kSchoolPrayer;
constexpr std::int32_t NoSchool = kSchoolNone;

// Flags as letters: a aimed, P party cast, D dispellable, C cold, F fire, S shock, N not in battle.
constexpr std::uint64_t flagsOf(std::string_view letters) {
    std::uint64_t f = 0;
    for (char c : letters) {
        switch (c) {
            case 'a': f |= spellFlagBit(SpellFlag::Aimed); break;
            case 'P': f |= spellFlagBit(SpellFlag::PartyCast); break;
            case 'D': f |= spellFlagBit(SpellFlag::Dispellable); break;
            case 'C': f |= spellFlagBit(SpellFlag::Cold); break;
            case 'F': f |= spellFlagBit(SpellFlag::Fire); break;
            case 'S': f |= spellFlagBit(SpellFlag::Shock); break;
            case 'N': f |= spellFlagBit(SpellFlag::NotInBattle); break;
            default: throw std::logic_error("unknown spell flag letter");
        }
    }
    return f;
}

// Item forms as letters: P potion, B book, S scroll, W wand.
struct ItemForms {
    std::uint8_t potion = 0, book = 0, scroll = 0, wand = 0;
};
constexpr ItemForms itemsOf(std::string_view letters) {
    ItemForms forms;
    for (char c : letters) {
        switch (c) {
            case 'P': forms.potion = 1; break;
            case 'B': forms.book = 1; break;
            case 'S': forms.scroll = 1; break;
            case 'W': forms.wand = 1; break;
            default: throw std::logic_error("unknown item form letter");
        }
    }
    return forms;
}

// How the player aims the spell in battle.
struct Aim {
    bool pick;
    TargetShape shape;
    bool line;
};
constexpr Aim noPick{false, TargetShape::SingleCell, false};
constexpr Aim cell{true, TargetShape::SingleCell, false};
constexpr Aim cellLine{true, TargetShape::SingleCell, true};
constexpr Aim area3x3{true, TargetShape::Area3x3, false};
constexpr Aim area3x3Line{true, TargetShape::Area3x3, true};
constexpr Aim area6x6{true, TargetShape::Area6x6, false};
constexpr Aim adjacent{true, TargetShape::Adjacent, false};
constexpr Aim direction{true, TargetShape::Direction, false};

enum class Sheet { Default, Second };
using enum Sheet;

struct IconAt {
    std::int32_t x, y;
};

struct Row {
    std::string_view name;
    SpellKind kind;
    std::int32_t school;
    std::int32_t manaPerLevel;
    std::int32_t hardness;
    std::int16_t level;
    bool battleOnly;
    std::uint64_t flags;
    Aim aim;
    ItemForms items;
    float weight;
    IconAt icon;  // top-left of the 32 x 32 icon on its sheet
    Sheet sheet;

    constexpr Row(std::string_view n, SpellKind k, std::int32_t sc, std::int32_t mana, std::int32_t hard,
                  std::int16_t lvl, bool bo, std::string_view fl, Aim a, std::string_view it, float w, IconAt ic,
                  Sheet sh)
        : name(n), kind(k), school(sc), manaPerLevel(mana), hardness(hard), level(lvl), battleOnly(bo),
          flags(flagsOf(fl)), aim(a), items(itemsOf(it)), weight(w), icon(ic), sheet(sh) {}
};

// Level 2..8 decides which random items may carry a spell; 99 keeps it off
// random items. Hardness is the final casting difficulty. Rows without a
// comment are the game's anchor values; the others are set to fit among them
// (a comment says how).
// clang-format off
constexpr std::array<Row, SpellDatabase::kSpellCount> kRows{{
    {"Fire Dart", Missile, Magic, 4, -15, 2, true, "aF", cellLine, "BSW", 1.0f, {2016, 96}, Default},
    {"Fire Shield", FriendlyEffect, Magic, 3, 5, 2, false, "PD", cell, "PBSW", 1.0f, {2048, 320}, Default},
    {"Create Fire", Generic, Magic, 5, 20, 2, true, "F", cell, "BSW", 1.0f, {1920, 96}, Default},  // a single burning cell; the cheapest field spell
    {"Firebolt", Missile, Magic, 7, 55, 3, true, "aF", cellLine, "BSW", 1.0f, {1952, 96}, Default},  // the dart's big brother, one level up
    {"Fire Wall", Generic, Magic, 10, 85, 4, true, "F", direction, "BSW", 1.0f, {2176, 224}, Default},
    {"Fireball", Generic, Magic, 12, 115, 4, true, "F", area3x3Line, "BSW", 1.0f, {2048, 288}, Default},
    {"Inferno", Generic, Magic, 40, 245, 6, true, "aF", cellLine, "BSW", 1.0f, {2208, 320}, Default},
    {"Cold Dart", Missile, Magic, 4, -14, 2, true, "aC", cellLine, "BSW", 1.0f, {1984, 96}, Default},  // mirrors Fire Dart in cold
    {"Cold Shield", FriendlyEffect, Magic, 3, 6, 2, false, "PD", cell, "PBSW", 1.0f, {2048, 96}, Default},  // mirrors Fire Shield
    {"Create Ice", Generic, Magic, 4, 30, 2, true, "", area3x3, "BSW", 1.0f, {2048, 256}, Default},
    {"Cold Bolt", Missile, Magic, 7, 57, 3, true, "aC", cellLine, "BSW", 1.0f, {2080, 96}, Default},  // mirrors Firebolt
    {"Cold Ball", Generic, Magic, 12, 113, 4, true, "C", area3x3Line, "BSW", 1.0f, {2112, 96}, Default},  // mirrors Fireball
    {"Shock Dart", Missile, Magic, 4, -13, 2, true, "aS", cellLine, "BSW", 1.0f, {2144, 96}, Default},  // mirrors Fire Dart in shock
    {"Shock Shield", FriendlyEffect, Magic, 3, 7, 2, false, "PD", cell, "PBSW", 1.0f, {2176, 96}, Default},  // mirrors Fire Shield
    {"Shock Bolt", Missile, Magic, 7, 59, 3, true, "aS", cellLine, "BSW", 1.0f, {2208, 96}, Default},  // mirrors Firebolt
    {"Shock Ball", Generic, Magic, 12, 117, 4, true, "S", area3x3Line, "BSW", 1.0f, {2240, 96}, Default},  // mirrors Fireball
    {"Lightning", Generic, Magic, 12, 120, 4, true, "S", cellLine, "BSW", 1.0f, {2272, 96}, Default},  // strong single strike, costs like a ball
    {"Confuse Monster", Generic, Magic, 4, -5, 2, true, "D", cell, "BSW", 1.0f, {2144, 288}, Default},
    {"Stun Monster", HostileEffect, Magic, 4, 10, 2, true, "D", cell, "BSW", 1.0f, {2304, 96}, Default},  // short stun, a beginner's hex
    {"Blink", Generic, Magic, 5, 15, 2, true, "", cell, "BSW", 1.0f, {2336, 96}, Default},  // throws one foe to a random cell
    {"Fear", HostileEffect, Prayer, 4, 0, 2, true, "", cell, "BSW", 1.0f, {1888, 128}, Default},  // panic is not a spell effect, so nothing to dispel
    {"Poison Cloud", Generic, Magic, 8, 65, 3, true, "", area3x3, "BSW", 1.0f, {1920, 128}, Default},  // area poison over a 3x3 field
    {"Create Web", Generic, Prayer, 5, 25, 2, true, "", cell, "BSW", 1.0f, {1952, 128}, Default},  // one web; the great web covers 3x3
    {"Summon Minor Animal", Summon, Prayer, 6, 29, 2, true, "", cell, "BSW", 1.0f, {2144, 128}, Default},
    {"Create Wall", Generic, Magic, 8, 70, 3, true, "", cell, "BSW", 1.0f, {32, 0}, Second},  // a single wall block (icon on the second sheet)
    {"Fire Storm", Generic, Magic, 24, 195, 5, true, "F", area6x6, "BSW", 1.0f, {2272, 288}, Default},
    {"Ice Storm", Generic, Magic, 24, 197, 5, true, "C", area6x6, "BSW", 1.0f, {1984, 128}, Default},  // mirrors Fire Storm
    {"Create Food", Generic, Prayer, 12, 150, 5, false, "", noPick, "BSW", 1.0f, {2176, 320}, Default},
    {"Summon Undead", Summon, Prayer, 12, 110, 4, true, "", cell, "BSW", 1.0f, {2016, 128}, Default},  // mid-level summon
    {"Summon Demon", Summon, Prayer, 20, 180, 5, true, "", cell, "BSW", 1.0f, {2048, 128}, Default},  // stronger and dearer than the undead
    {"Summon Elemental", Summon, Prayer, 18, 165, 5, true, "", cell, "BSW", 1.0f, {2112, 128}, Default},  // mid-level summon, between the undead and the demon
    {"Heal Minor Wounds", Generic, Prayer, 3, -20, 2, false, "", cell, "PBSW", 2.0f, {2144, 160}, Default},
    {"Cure Bleeding", FriendlyEffect, Prayer, 3, -23, 2, true, "", cell, "PBSW", 1.5f, {2016, 192}, Default},
    {"Awaken", FriendlyEffect, Prayer, 3, -18, 2, false, "P", cell, "PBSW", 1.0f, {2176, 128}, Default},  // cheap cure for sleep and stun, party-wide
    {"Weaken Poison", FriendlyEffect, Prayer, 5, 37, 2, false, "P", cell, "PBSW", 1.0f, {2208, 192}, Default},
    {"Regeneration", FriendlyEffect, Prayer, 6, 60, 3, false, "PD", cell, "PBSW", 1.0f, {2208, 128}, Default},  // long-running buff
    {"Heal Serious Wounds", Generic, Prayer, 9, 95, 4, false, "", cell, "PBSW", 1.5f, {2240, 128}, Default},  // second heal; common in loot like the first
    {"Neutralise Poison", FriendlyEffect, Prayer, 6, 50, 3, false, "P", cell, "PBSW", 1.0f, {2272, 128}, Default},  // the full cure after Weaken Poison
    {"Heal Critical Wounds", Generic, Prayer, 16, 155, 5, false, "", cell, "PBSW", 1.0f, {2304, 128}, Default},  // the big heal
    {"Resurrect", Generic, Prayer, 60, 260, 6, false, "", noPick, "BS", 0.66f, {2336, 128}, Default},  // out of battle only; rare, never in a wand
    {"Cause Minor Wound", Generic, Prayer, 3, -16, 2, true, "", cell, "BSW", 1.0f, {1888, 160}, Default},  // the Prayer school's dart
    {"Turn Undead", Generic, Prayer, 6, 45, 3, true, "", cell, "BSW", 1.0f, {1920, 160}, Default},  // hurts only the undead
    {"Haemophilia", HostileEffect, Prayer, 7, 75, 3, true, "", cell, "BSW", 1.0f, {1952, 160}, Default},  // bleeding is a counter, not an effect to dispel
    {"Cause Serious Wound", Generic, Prayer, 9, 98, 4, true, "", cell, "BSW", 1.0f, {1984, 160}, Default},  // mirrors Heal Serious Wounds
    {"Paralysis", HostileEffect, Prayer, 9, 105, 3, true, "D", cell, "BSW", 1.0f, {2080, 256}, Default},
    {"Blood Boil", Generic, Prayer, 20, 185, 5, true, "", cell, "BSW", 1.0f, {2016, 160}, Default},  // heavy bleeding damage on one target
    {"Apocalypse", Generic, Prayer, 50, 280, 6, false, "", noPick, "BSW", 1.0f, {2048, 160}, Default},  // strikes every foe; out of battle only the earth shakes
    {"Holy Shield", FriendlyEffect, Prayer, 6, 52, 3, false, "PD", cell, "PBSW", 1.0f, {2080, 160}, Default},  // long-running buff
    {"Giant Strength", FriendlyEffect, Prayer, 7, 62, 3, false, "PD", cell, "PBSW", 1.0f, {2112, 160}, Default},  // long-running buff
    {"Anesthesia", FriendlyEffect, Prayer, 6, 40, 3, false, "PD", cell, "PBSW", 1.0f, {2176, 160}, Default},  // long-running buff
    {"Great Anesthesia", FriendlyEffect, Prayer, 10, 100, 4, false, "PD", cell, "PBSW", 1.0f, {2208, 160}, Default},  // the stronger anesthesia
    {"Invisibility", FriendlyEffect, Magic, 10, 108, 4, false, "PD", cell, "PBSW", 1.0f, {2240, 160}, Default},  // short but strong
    {"Identify", Generic, Magic, 5, 35, 3, false, "", noPick, "BSW", 1.0f, {2272, 160}, Default},  // item spell, out of battle
    {"Magic Armour", FriendlyEffect, Magic, 6, 48, 3, false, "PD", cell, "PBSW", 1.0f, {1888, 192}, Default},  // long-running buff
    {"Bless", FriendlyEffect, Prayer, 5, 42, 3, false, "PD", cell, "PBSW", 1.0f, {1920, 192}, Default},  // long-running buff
    {"Cause Critical Wound", Generic, Prayer, 16, 160, 5, true, "", cell, "BSW", 1.0f, {1952, 192}, Default},  // mirrors Heal Critical Wounds
    {"Burning Hands", Generic, Magic, 4, -17, 2, true, "F", adjacent, "BSW", 1.0f, {2272, 192}, Default},
    {"Weakness", HostileEffect, Magic, 6, 54, 3, true, "D", cell, "BSW", 1.0f, {1984, 192}, Default},  // short hex
    {"Slow Monster", Generic, Magic, 7, 68, 3, true, "D", cell, "BSW", 1.0f, {2048, 192}, Default},  // kind 0 like Confuse Monster: battle resolves it by name
    {"Haste", FriendlyEffect, Magic, 8, 80, 3, false, "PD", cell, "PBSW", 1.0f, {2080, 192}, Default},  // strong buff, dearer than the shields
    {"Dispel", FriendlyEffect, Prayer, 4, -3, 2, false, "", cell, "PBSW", 1.0f, {2336, 160}, Default},
    {"Icy Hands", Generic, Magic, 4, -12, 2, true, "C", adjacent, "BSW", 1.0f, {2112, 192}, Default},  // mirrors Burning Hands
    {"Shocky Hands", Generic, Magic, 4, -10, 2, true, "S", adjacent, "BSW", 1.0f, {2144, 192}, Default},  // mirrors Burning Hands
    {"Fire Weapon", WeaponEnchantment, Magic, 8, 90, 3, false, "", noPick, "BSW", 1.0f, {2304, 160}, Default},
    {"Ice Weapon", WeaponEnchantment, Magic, 8, 91, 3, false, "", noPick, "BSW", 1.0f, {2176, 192}, Default},  // mirrors Fire Weapon
    {"Shock Weapon", WeaponEnchantment, Magic, 8, 92, 3, false, "", noPick, "BSW", 1.0f, {2240, 192}, Default},  // mirrors Fire Weapon
    {"Mana Shield", FriendlyEffect, Magic, 10, 112, 4, false, "PD", cell, "PBSW", 1.0f, {2304, 192}, Default},  // long-running buff for casters
    {"Precision", FriendlyEffect, Magic, 6, 58, 3, false, "PD", cell, "PBSW", 1.0f, {2336, 192}, Default},  // long-running buff
    {"Transfer", Generic, Magic, 11, 125, 4, true, "", cell, "BSW", 1.0f, {1888, 224}, Default},  // swaps two fighters; second pick follows
    {"Roots", Generic, Prayer, 7, 72, 3, true, "D", cell, "BSW", 1.0f, {1920, 224}, Default},  // holds a foe until dispelled
    {"Chain Lightning", Generic, Magic, 22, 190, 5, true, "S", cellLine, "BSW", 1.0f, {1952, 224}, Default},  // lightning that jumps on
    {"Create Great Wall", Generic, Magic, 12, 130, 4, true, "", direction, "BSW", 1.0f, {64, 0}, Second},  // a line of wall (icon on the second sheet)
    {"Drain Life", HostileEffect, Prayer, 11, 118, 4, true, "", cell, "BSW", 1.0f, {1984, 224}, Default},  // damage that heals the caster
    {"Create Water", Generic, Prayer, 4, 32, 2, true, "", area3x3, "BSW", 1.0f, {2016, 224}, Default},  // mirrors Create Ice
    {"Land To Mud", Generic, Prayer, 10, 102, 4, true, "", area6x6, "BSW", 1.0f, {2048, 224}, Default},  // turns a 6x6 square of land to mud
    {"Uncurse", Generic, Prayer, 6, 44, 3, false, "", noPick, "BSW", 1.0f, {2080, 224}, Default},  // item spell, out of battle
    {"Anti-magic", HostileEffect, Magic, 10, 106, 4, true, "D", cell, "BSW", 1.0f, {2144, 224}, Default},  // drains mana, lasts long
    {"Levitation", FriendlyEffect, Magic, 6, 46, 3, false, "PD", cell, "PBSW", 1.0f, {2208, 224}, Default},  // short buff
    {"Blindness", HostileEffect, Prayer, 7, 66, 3, true, "D", cell, "BSW", 1.0f, {2240, 224}, Default},  // short hex
    {"Lightning Bolt", Generic, Magic, 13, 122, 4, true, "S", direction, "BSW", 1.0f, {2272, 224}, Default},  // a bolt along a direction
    {"Flame Wave", Generic, Magic, 13, 124, 4, true, "aF", direction, "BSW", 1.0f, {2304, 224}, Default},  // fire sweeping forward from the caster
    {"Frozen Legs", HostileEffect, Magic, 6, 64, 3, true, "C", cell, "BSW", 1.0f, {2336, 224}, Default},  // cold damage and a short hold
    {"Heatburst", Generic, Magic, 8, 76, 3, true, "F", noPick, "BSW", 1.0f, {1888, 256}, Default},  // burns all around the caster, no aiming
    {"Heroism", FriendlyEffect, Prayer, 7, 78, 3, false, "PD", cell, "PBSW", 1.0f, {1920, 256}, Default},  // long-running buff
    {"Self-Teleportation", Generic, Magic, 9, 96, 4, true, "", cell, "BSW", 1.0f, {1952, 256}, Default},  // the caster jumps to a free cell
    {"Recharge Wand", Generic, Magic, 7, 88, 4, false, "", noPick, "S", 1.0f, {0, 0}, Default},
    {"Detect Invisible", FriendlyEffect, Prayer, 4, 12, 2, false, "PD", cell, "PBSW", 1.0f, {1984, 256}, Default},  // cheap, its duration grows fast with the level
    {"Injurious Touch", Generic, Prayer, 6, 56, 3, true, "", adjacent, "BSW", 1.0f, {2016, 256}, Default},  // the Prayer school's touch spell
    {"Mass Heal", Generic, Prayer, 18, 168, 5, false, "", noPick, "BSW", 1.25f, {2048, 416}, Default},
    {"Clear Mind", Generic, Prayer, 4, 8, 2, true, "", cell, "BSW", 1.0f, {2112, 256}, Default},  // battle cure for confusion and panic
    {"Cure Disease", FriendlyEffect, Prayer, 5, 38, 3, false, "P", cell, "PBSW", 1.0f, {2144, 256}, Default},  // cure, party-wide
    {"Charm", HostileEffect, Prayer, 12, 128, 4, true, "D", cell, "BSW", 1.0f, {2176, 256}, Default},  // turns a foe for a while
    {"Teleportation", Generic, Magic, 12, 126, 4, true, "", cell, "BSW", 1.0f, {2208, 256}, Default},  // moves another fighter; second pick follows
    {"Mass Cure", Generic, Prayer, 18, 170, 5, false, "", noPick, "BSW", 1.0f, {2240, 256}, Default},  // cures the caster's side, or the party out of battle
    {"Mass Dispel", Generic, Prayer, 16, 162, 5, false, "", noPick, "BSW", 1.0f, {2272, 256}, Default},  // dispels every friend at once
    {"Sleep", HostileEffect, Prayer, 8, 82, 3, true, "D", cell, "BSW", 1.0f, {2304, 256}, Default},  // long sleep, dearer hex
    {"Necromancy", Generic, Prayer, 20, 175, 5, true, "", noPick, "BSW", 1.0f, {2336, 256}, Default},  // raises the field's corpses
    {"Blind Rage", FriendlyEffect, Prayer, 10, 107, 4, true, "D", cell, "BSW", 1.0f, {1888, 288}, Default},  // berserk ally, battle only
    {"Mass Confusion", Generic, Magic, 18, 158, 5, true, "", noPick, "BSW", 1.0f, {1920, 288}, Default},  // area form of Confuse Monster
    {"Summon Major Animal", Summon, Prayer, 16, 145, 5, true, "", cell, "BSW", 1.0f, {1952, 288}, Default},  // the bigger animal summon
    {"Gate Travel", Generic, Prayer, 50, 234, 6, false, "", noPick, "BSW", 1.0f, {2304, 288}, Default},
    {"Enchant Weapon", WeaponEnchantment, Magic, 7, 88, 4, false, "", noPick, "SW", 1.0f, {0, 0}, Default},
    {"Blizzard", Generic, Magic, 26, 198, 5, true, "aC", cellLine, "BSW", 1.0f, {1984, 288}, Default},  // the cold storm's single heavy throw
    {"Diabolic Afterlife", Curse, Prayer, 4, 61, 2, false, "D", cell, "PBSW", 1.0f, {1888, 96}, Default},
    {"Mass Wound", Generic, Prayer, 22, 188, 5, true, "", noPick, "BSW", 1.0f, {2016, 288}, Default},  // wounds every foe
    {"Hallucination", HostileEffect, Prayer, 11, 111, 4, true, "D", cell, "BSW", 1.0f, {2080, 288}, Default},  // mid-level hex
    {"Death", HostileEffect, Prayer, 45, 270, 6, true, "", cell, "BSW", 1.0f, {96, 0}, Second},  // kills outright; icon on the second sheet
    {"Mass Haemophilia", Generic, Prayer, 18, 172, 5, true, "", noPick, "BSW", 1.0f, {2112, 288}, Default},  // area form of Haemophilia
    {"Ball Lightning", Generic, Magic, 14, 132, 4, true, "S", cell, "BSW", 1.0f, {2176, 288}, Default},  // summons a living ball of lightning
    {"Mass Blink", Generic, Magic, 12, 116, 4, true, "", noPick, "BSW", 1.0f, {2208, 288}, Default},  // area form of Blink
    {"Create Great Fire", Generic, Magic, 16, 148, 5, true, "F", area3x3, "BSW", 1.0f, {2240, 288}, Default},  // Create Fire over 3x3
    {"Create Great Web", Generic, Prayer, 12, 104, 4, true, "", area3x3, "BSW", 1.0f, {2336, 288}, Default},  // Create Web over 3x3
    {"Reality Ripple", Generic, Magic, 18, 178, 5, true, "", cell, "BSW", 1.0f, {1888, 320}, Default},  // removes a foe from the field for a while
    {"Duplicate Item", Generic, Magic, 150, 495, 8, false, "", noPick, "S", 0.05f, {0, 0}, Default},
    {"Enchant Item", Generic, Magic, 7, 88, 4, false, "", noPick, "S", 0.66f, {0, 0}, Default},
    {"Imprison", Generic, Prayer, 12, 127, 4, true, "", cell, "BSW", 1.0f, {1920, 320}, Default},  // cages a small foe
    {"Bloodbath", Generic, Prayer, 24, 192, 5, true, "", noPick, "BSW", 1.0f, {1952, 320}, Default},  // bleeding over every foe
    {"Finger Of Death", Generic, Prayer, 40, 250, 6, true, "", cell, "BSW", 1.0f, {1984, 320}, Default},  // Death through the battle's own targeting
    {"Repel Undead", FriendlyEffect, Prayer, 6, 63, 3, true, "PD", cell, "BSW", 1.0f, {2016, 320}, Default},  // holy aura against the undead; it lasts seconds, so only a fight has a use for it
    {"Boulder", Missile, Magic, 10, 115, 4, true, "a", cellLine, "BSW", 1.0f, {1888, 480}, Default},
    {"Angled Cold Ball", Generic, Magic, 16, 152, 5, true, "aC", cellLine, "BSW", 1.0f, {2080, 320}, Default},  // a cold ball thrown round a corner
    {"Slime Breath", Generic, Magic, 7, 88, 99, false, "", noPick, "", 1.0f, {0, 0}, Default},
    {"Summon Nocym", Summon, Prayer, 40, 240, 6, true, "", cell, "BSW", 1.0f, {2112, 320}, Default},  // the strongest summon found in items
    {"Light", Light, Prayer, 4, -11, 2, false, "D", noPick, "PBSW", 1.0f, {2112, 224}, Default},
    {"Flare", Generic, Prayer, 10, 99, 4, true, "", cell, "BSW", 1.0f, {2144, 320}, Default},  // a burst of light that blinds
    {"Greater Flare", Generic, Prayer, 18, 163, 5, true, "", cell, "BSW", 1.0f, {2240, 320}, Default},  // a longer, brighter Flare
    {"Summon Golem", Summon, Magic, 20, 182, 5, true, "", cell, "BSW", 1.0f, {2272, 320}, Default},  // the one summon of the Magic school
    {"Blur Vision", HostileEffect, Magic, 6, 47, 3, true, "D", cell, "BSW", 1.0f, {2304, 320}, Default},  // spoils the target's aim
    {"Summon Behemoth", Summon, Prayer, 125, 236, 99, true, "", cell, "BSW", 1.0f, {2080, 128}, Default},
    {"Prismatic Spray", Generic, Magic, 35, 230, 6, true, "a", cellLine, "BSW", 1.0f, {2336, 320}, Default},  // several hexes at once
    {"Aural Perception", FriendlyEffect, Prayer, 5, 41, 3, false, "PD", cell, "PBSW", 1.0f, {1888, 352}, Default},  // long-running buff
    {"Divine Light", Light, Prayer, 15, 142, 5, false, "D", noPick, "BSW", 1.0f, {1920, 352}, Default},  // the strong light spell
    {"Sea Of Flames", Generic, Magic, 45, 255, 6, true, "F", area6x6, "BSW", 1.0f, {1952, 352}, Default},  // Create Fire over 6x6
    {"Rage", FriendlyEffect, Magic, 0, -5, 2, false, "", cell, "P", 1.0f, {0, 0}, Default},
    {"Tiredness", Generic, NoSchool, 0, 995, 30, true, "", noPick, "", 1.0f, {0, 0}, Default},
    {"Rejuvenation", FriendlyEffect, Prayer, 0, -5, 2, false, "", cell, "P", 1.75f, {0, 0}, Default},
    {"Petrify", HostileEffect, Magic, 20, 295, 5, false, "", cell, "", 1.0f, {0, 0}, Default},
    {"Spore Bolt", Missile, Magic, 7, 90, 4, true, "", cellLine, "BS", 0.01f, {0, 0}, Second},
    {"Dimension Travel", Generic, Prayer, 50, 234, 99, false, "N", noPick, "", 1.0f, {0, 0}, Default},
}};
// clang-format on

struct StatusRow {
    std::string_view spell;
    char letter;
    std::uint8_t r, g, b;
    std::string_view effectName;
};

constexpr StatusRow kStatus[] = {
    {"Fire Shield", 'F', 255, 105, 0, "Fire Shield"},
    {"Cold Shield", 'C', 186, 255, 255, "Cold Shield"},
    {"Shock Shield", 'S', 0, 0, 255, "Shock Shield"},
    {"Confuse Monster", 'C', 170, 0, 255, ""},
    {"Regeneration", 'R', 186, 190, 255, "Regeneration"},
    {"Paralysis", 'P', 101, 101, 101, "Paralysed"},
    {"Holy Shield", 'H', 255, 255, 255, "Holy Shield"},
    {"Giant Strength", 'G', 255, 121, 0, "Giant Strength"},
    {"Anesthesia", 'A', 255, 190, 157, "Anesthesia"},
    {"Great Anesthesia", 'A', 255, 190, 157, "Great Anesthesia"},
    {"Invisibility", 'I', 0, 255, 255, "Invisibility"},
    {"Magic Armour", 'A', 32, 36, 255, "Magic Armour"},
    {"Bless", 'B', 255, 255, 255, "Bless"},
    {"Weakness", 'W', 141, 141, 141, "Weakness"},
    {"Slow Monster", 'S', 165, 165, 165, "Slow Monster"},
    {"Haste", 'H', 255, 0, 255, "Haste"},
    {"Mana Shield", 'M', 4, 178, 0, "Mana Shield"},
    {"Precision", 'P', 255, 125, 255, "Precision"},
    {"Anti-magic", 'A', 100, 100, 100, "Anti-magic"},
    {"Levitation", 'L', 255, 246, 32, "Levitation"},
    {"Blindness", 'B', 32, 32, 32, "Blindness"},
    {"Frozen Legs", 'F', 93, 255, 255, "Frozen Legs"},
    {"Heroism", 'H', 255, 246, 0, "Heroism"},
    {"Detect Invisible", 'D', 0, 0, 238, "Detect Invisible"},
    {"Charm", 'C', 0, 206, 206, "Charm"},
    {"Sleep", 'S', 255, 0, 255, "Sleep"},
    {"Blind Rage", 'B', 255, 125, 125, "Blind Rage"},
    {"Diabolic Afterlife", 'D', 157, 117, 117, "Diabolic Afterlife"},
    {"Repel Undead", 'R', 0, 133, 133, "Repel Undead"},
    {"Light", 'L', 255, 255, 255, "Light"},
    {"Blur Vision", 'V', 125, 93, 93, ""},
    {"Aural Perception", 'A', 129, 255, 125, "Aural Perception"},
    {"Divine Light", 'D', 255, 255, 255, "Divine Light"},
    {"Rage", 'R', 202, 0, 0, "Rage"},
    {"Tiredness", 'T', 202, 0, 0, "Tired"},
};

// Sounds, prompts, particle files, price factors and enchantment bits.
struct ExtraRow {
    std::string_view spell;
    std::uint32_t castSound = 0, stormSound = 0, effectSound = 0, hexSound = 0, prompt = 0;
    std::string_view particleFile = {};
    float priceFactor = 1.0f;
    std::int32_t enchantBit = -1;
};

using namespace spellid;
constexpr ExtraRow kExtras[] = {
    {.spell = "Create Fire", .castSound = kSampleCreateFire},
    {.spell = "Create Ice", .castSound = kSampleCreateIce},
    {.spell = "Confuse Monster", .effectSound = kSampleConfusion},
    {.spell = "Stun Monster", .hexSound = kSampleStun},
    {.spell = "Blink", .castSound = kSampleTeleport},
    {.spell = "Fear", .hexSound = kSampleFear},
    {.spell = "Fire Storm", .stormSound = kSampleFireStorm},
    {.spell = "Ice Storm", .stormSound = kSampleIceStorm},
    {.spell = "Holy Shield", .effectSound = kSampleHolyShield, .particleFile = "ParticleFX/HolyShield.json"},
    {.spell = "Magic Armour", .effectSound = kSampleMagicArmour},
    {.spell = "Burning Hands", .prompt = kPromptBurningHands},
    {.spell = "Haste", .effectSound = kSampleHaste, .particleFile = "ParticleFX/Haste.json"},
    {.spell = "Dispel", .effectSound = kSampleDispel},
    {.spell = "Icy Hands", .prompt = kPromptIcyHands},
    {.spell = "Shocky Hands", .prompt = kPromptShockyHands},
    {.spell = "Fire Weapon", .enchantBit = 1},
    {.spell = "Ice Weapon", .enchantBit = 2},
    {.spell = "Shock Weapon", .enchantBit = 3},
    {.spell = "Transfer", .prompt = kPromptTransfer},
    {.spell = "Land To Mud", .castSound = kSampleLandToMud},
    {.spell = "Flame Wave", .prompt = kPromptFlameWave},
    {.spell = "Heroism", .effectSound = kSampleHeroism},
    {.spell = "Recharge Wand", .priceFactor = 3.0f},
    {.spell = "Injurious Touch", .prompt = kPromptInjuriousTouch},
    {.spell = "Charm", .hexSound = kSampleCharm},
    {.spell = "Teleportation", .prompt = kPromptTeleportation},
    {.spell = "Mass Confusion", .effectSound = kSampleConfusion},
    {.spell = "Gate Travel", .castSound = kSampleTeleport},
    {.spell = "Enchant Weapon", .enchantBit = 5},
    {.spell = "Hallucination", .hexSound = kSampleHallucination, .particleFile = "ParticleFX/Hallucination.json"},
    {.spell = "Mass Blink", .castSound = kSampleTeleport},
    {.spell = "Create Great Fire", .castSound = kSampleCreateFire},
    {.spell = "Reality Ripple", .castSound = kSampleRealityRipple},
    {.spell = "Enchant Item", .priceFactor = 10.0f},
    {.spell = "Finger Of Death", .prompt = kPromptFingerOfDeath},
    {.spell = "Angled Cold Ball", .prompt = kPromptAngledColdBall},
    {.spell = "Light", .effectSound = kSampleLight},
    {.spell = "Flare", .castSound = kSampleFlare},
    {.spell = "Greater Flare", .castSound = kSampleFlare},
    {.spell = "Blur Vision", .hexSound = kSampleBlurVision},
    {.spell = "Prismatic Spray", .castSound = kSamplePrismaticSpray},
    {.spell = "Sea Of Flames", .castSound = kSampleCreateFire},
    {.spell = "Dimension Travel", .castSound = kSampleTeleport},
};

// Fixed descriptions. Spells missing here describe themselves by level (their
// texts are in the string table) or show nothing. Upper-case entries are
// string-table keys.
struct DescriptionRow {
    std::string_view spell;
    std::string_view text;
};

constexpr DescriptionRow kDescriptions[] = {
    {"Summon Undead", "An undead creature is summoned to help the caster in battle."},
    {"Summon Demon", "A demon is called up from below to fight for the caster in battle."},
    {"Summon Elemental", "An elemental spirit is summoned to fight for the caster in battle."},
    {"Heal Minor Wounds", "Heals a small amount of damage."},
    {"Cure Bleeding", "Stops the bleeding of the target's wounds."},
    {"Awaken", "Wakes the target from magical sleep and shakes off a stun."},
    {"Regeneration", "REGENERATION_SPELL_DESCRIPTION"},
    {"Heal Serious Wounds", "Heals a fair amount of damage."},
    {"Neutralise Poison", "Removes all poison from the target's blood."},
    {"Heal Critical Wounds", "Heals a great amount of damage."},
    {"Resurrect", "Brings a dead party member back to life. Works only outside battle."},
    {"Haemophilia", "The target's wounds will not close: it bleeds 8-15 points more every turn. Creatures that do not bleed are immune."},
    {"Cause Serious Wound", "Causes a lot damage to target. Base damage: 30-55."},
    {"Paralysis", "Target is paralysed for 5-10 turns."},
    {"Giant Strength", "Target's melee damage is increased by 12%. Effect lasts 30-60 minutes."},
    {"Anesthesia", "The target feels less pain from its wounds. Effect lasts 30-60 minutes."},
    {"Great Anesthesia", "The target hardly feels its wounds at all. Replaces a lesser anesthesia. Effect lasts 30-60 minutes."},
    {"Invisibility", "Enemies cannot see the target unless they detect the invisible. Effect lasts 6-7 turns."},
    {"Identify", "Reveals the true nature and powers of one item."},
    {"Magic Armour", "A field of force guards the target like a suit of armour. Effect lasts 30-60 minutes."},
    {"Bless", "SPELL_DESCRIPTION_BLESS"},
    {"Cause Critical Wound", "Causes terrible damage to target. Base damage: 50-100."},
    {"Burning Hands", "Flames leap from the caster's hands and burn a foe standing next to the caster."},
    {"Slow Monster", "Target moves and acts slowly for 3-6 turns."},
    {"Dispel", "Remove all spell effects (both good and bad!) from target."},
    {"Icy Hands", "The caster's touch freezes a foe standing next to the caster."},
    {"Shocky Hands", "The caster's touch sends a jolt of lightning through a foe standing next to the caster."},
    {"Fire Weapon", "Target weapon causes extra fire damage. Base damage: 10-20."},
    {"Ice Weapon", "Target weapon causes extra cold damage. Base damage: 10-20."},
    {"Shock Weapon", "Target weapon causes extra shock damage. Base damage: 10-20."},
    {"Mana Shield", "Damage to the target is paid with its mana first; the shield breaks when the mana runs out. Effect lasts 30-60 minutes."},
    {"Precision", "The target's blows and shots find their mark more often. Effect lasts 30-60 minutes."},
    {"Transfer", "Two fighters change places, unless one of them resists."},
    {"Chain Lightning", "A stroke of lightning that leaps from one foe to the next."},
    {"Create Great Wall", "Raises a line of stone walls across the battlefield."},
    {"Drain Life", "Drains life from the target and gives it to the caster. Base damage: 20-40. The undead have no life to take."},
    {"Create Water", "Floods the ground around the chosen cell."},
    {"Land To Mud", "Turns the firm ground of a wide area into deep mud."},
    {"Uncurse", "Lifts the curse from one item."},
    {"Anti-magic", "Drains up to 30% of the target's mana and leaves it mentally exhausted for 10 minutes."},
    {"Levitation", "LEVITATION_SPELL_DESCRIPTION"},
    {"Blindness", "Target is blinded for 6-11 turns. Creatures without eyes are immune."},
    {"Lightning Bolt", "A bolt of lightning shoots out from the caster in one direction."},
    {"Flame Wave", "A wave of fire rolls seven cells forward from the caster, three cells wide. Base damage: 50-150."},
    {"Frozen Legs", "Freezes the target's legs to the ground for two turns. Base damage: 5-19."},
    {"Heatburst", "Flames burst out around the caster and burn everyone standing next to it. Base damage: 50-170."},
    {"Heroism", "The target fights with the courage of a hero. Effect lasts 30-60 minutes."},
    {"Self-Teleportation", "The caster vanishes and reappears on the chosen cell."},
    {"Recharge Wand", "Restores the charges of one wand."},
    {"Detect Invisible", "The target sees invisible beings. Effect lasts about a minute, and much longer at higher spell levels."},
    {"Mass Heal", "Heals every member of the party."},
    {"Cure Disease", "Cures the target of disease."},
    {"Charm", "Target fights on the caster's side for 4-6 turns."},
    {"Teleportation", "Sends a fighter to a cell of the caster's choice, unless it resists."},
    {"Mass Cure", "MASS_DISPEL_DESCRIPTION"},
    {"Mass Dispel", "Removes the spell effects (both good and bad!) from the caster and every friend in battle."},
    {"Sleep", "Target falls into a deep magical sleep. Effect lasts 2-4 hours."},
    {"Necromancy", "Raises the corpses on the battlefield to fight for the caster."},
    {"Blind Rage", "Target falls into a blind rage and fights on its own for 5-10 turns."},
    {"Mass Confusion", "Confuses every foe around the chosen place for 2-3 turns."},
    {"Summon Major Animal", "A large animal is summoned to help the caster in battle."},
    {"Gate Travel", "Opens a magic gate that carries the party far away. Some places forbid it."},
    {"Enchant Weapon", "Permanently improves one weapon."},
    {"Blizzard", "Hurls a block of ice that shatters on impact, its shards striking 5-7 nearby foes. Base damage: 150-350."},
    {"Diabolic Afterlife", "Should the target die within the next 10-20 minutes, it rises again as an undead servant of the caster's side."},
    {"Death", "Kills the target outright. Demons, the undead and immaterial beings are unaffected."},
    {"Mass Haemophilia", "Most foes start to bleed 8-13 points more every turn."},
    {"Ball Lightning", "Calls up a ball of lightning that hunts the caster's foes."},
    {"Mass Blink", "Every fighter on the field is thrown to a random place. Friends never resist."},
    {"Create Great Fire", "Sets a 3x3 area ablaze."},
    {"Create Great Web", "Covers a 3x3 area with sticky webs."},
    {"Duplicate Item", "Creates an exact copy of one item."},
    {"Enchant Item", "Permanently improves one item."},
    {"Imprison", "Locks a small creature in a magical cage for a long while."},
    {"Bloodbath", "The blood of every foe boils over at once."},
    {"Finger Of Death", "Points death at one foe. Demons, the undead and immaterial beings are unaffected."},
    {"Repel Undead", "A holy aura keeps the undead away from the target. Lasts longer the higher the spell level."},
    {"Boulder", "Hurls a heavy boulder at the target. Base damage: 40-120."},
    {"Angled Cold Ball", "A ball of cold flies to one point, turns there towards a second point and explodes."},
    {"Summon Nocym", "A nocym is summoned to fight for the caster in battle."},
    {"Light", "Lights up the surroundings of the caster."},
    {"Flare", "Sets a lasting light on the chosen cell of the battlefield."},
    {"Greater Flare", "Sets a bright, long-lasting light on the chosen cell of the battlefield."},
    {"Summon Golem", "A golem of stone is summoned to fight for the caster in battle."},
    {"Blur Vision", "Blurs the target's eyes so that its missiles go astray. Effect lasts 8-16 turns."},
    {"Summon Behemoth", "A behemoth is summoned to crush the caster's foes."},
    {"Prismatic Spray", "A fan of coloured rays strikes the target with several hexes at once."},
    {"Aural Perception", "The target hears creatures it cannot see. Effect lasts 30-60 minutes."},
    {"Divine Light", "Floods the battlefield with holy light for 11-13 turns."},
    {"Sea Of Flames", "Turns a 6x6 area into a sea of flames."},
    {"Rage", "Doubles damage and movement points for 3-4 turns, but the drinker is very tired for 2-3 turns after that (although this can be helped with a redose)."},
    {"Rejuvenation", "Restores 20-30% of the drinker's mana."},
    {"Petrify", "SPELL_DESCRIPTION_PETRIFY"},
};

// Sprite name of a spell's icon in our icon art: the name without spaces or hyphens.
std::string iconSpriteName(std::string_view spellName) {
    std::string frame;
    for (char c : spellName)
        if (c != ' ' && c != '-') frame += c;
    return "SpellIcons/" + frame;
}

}  // namespace

void SpellDatabase::fillTable() {
    spells_.assign(kRecordCount, Spell{});
    for (std::size_t i = 0; i < kRecordCount; ++i) spells_[i].name = std::to_string(i);

    std::unordered_map<std::string_view, Spell*> byName;
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        const Row& row = kRows[i];
        Spell& s = spells_[i];
        s.name = std::string(row.name);
        s.kind = row.kind;
        s.school = row.school;
        s.manaPerLevel = row.manaPerLevel;
        s.hardness = row.hardness;
        s.level = row.level;
        s.battleOnly = row.battleOnly ? 1 : 0;
        s.flags = row.flags;
        s.targeting.picksCell = row.aim.pick;
        s.targeting.shape = row.aim.shape;
        s.targeting.lineOfFire = row.aim.line;
        s.potionAllowed = row.items.potion;
        s.bookAllowed = row.items.book;
        s.scrollAllowed = row.items.scroll;
        s.wandAllowed = row.items.wand;
        s.generationWeight = row.weight;
        s.iconRect = Rect(row.icon.x, row.icon.y, 32, 32);
        s.iconSheetId = row.sheet == Second ? kSecondIconSheet : 0;
        s.iconName = iconSpriteName(row.name);
        byName.emplace(row.name, &s);
    }
    auto spell = [&byName](std::string_view name) -> Spell& {
        auto it = byName.find(name);
        if (it == byName.end()) throw std::logic_error("spell table: no spell named " + std::string(name));
        return *it->second;
    };
    for (const StatusRow& row : kStatus) {
        Spell& s = spell(row.spell);
        s.statusLetter = row.letter;
        s.statusColor = 0xFF000000u | (Color32{row.r} << 16) | (Color32{row.g} << 8) | Color32{row.b};
        s.effectName = std::string(row.effectName);
    }
    for (const ExtraRow& row : kExtras) {
        Spell& s = spell(row.spell);
        s.castSoundId = row.castSound;
        s.stormSoundId = row.stormSound;
        s.effectSoundId = row.effectSound;
        s.hexSoundId = row.hexSound;
        s.targeting.promptTextId = row.prompt;
        s.particleFile = std::string(row.particleFile);
        s.priceFactor = row.priceFactor;
        s.enchantBit = row.enchantBit;
    }
    for (const DescriptionRow& row : kDescriptions) spell(row.spell).description = std::string(row.text);

    // The last record keeps every default but sits 5 under the plain default
    // hardness, the same offset every written value already includes.
    spells_[kSpellCount].hardness = 995;

    for (Spell& s : spells_) {
        s.ofName = "of " + s.name;
        for (char& c : s.ofName) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        s.id = crc32OfString(s.name);
    }
    // Easiest spells first; the default record stays last. Spells of equal
    // hardness have no fixed order among themselves.
    std::sort(spells_.begin(), spells_.begin() + kSpellCount,
              [](const Spell& a, const Spell& b) { return a.hardness < b.hardness; });
    installSpellCallbacks(spells_);
}

}  // namespace drav
