#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// Ids of the spell subsystem that are known only as numbers: samples, prompts,
// texts and equipment attributes named by the spell rules. The data packs supply
// a readable name hashing to each. Ids whose name we know are written as crc32().
#include <array>
#include <cstdint>
#include <string_view>

#include "core/Crc32.h"

namespace drav::spellid {

// Effects that are not spells of their own.
inline constexpr std::uint32_t kConfusionEffect = crc32("Confusion");
inline constexpr std::uint32_t kPanicEffect = crc32("Panic");
inline constexpr std::uint32_t kPoisonEffect = crc32("Poison");
inline constexpr std::uint32_t kStunnedEffect = crc32("Stunned");
inline constexpr std::uint32_t kDiseasedEffect = crc32("Diseased");
static_assert(kConfusionEffect == 0x4a28e9d1u && kPanicEffect == 0x5f66ae96u && kPoisonEffect == 0xfed81c7fu);
static_assert(kStunnedEffect == 0xe5355085u && kDiseasedEffect == 0x8dc7e1d6u);

// Equipment post-attributes: each equipped item carrying the first doubles the
// duration of the spell effects its wearer casts; each carrying the second
// doubles how fast the wearer's confusion wears off.
inline constexpr std::uint32_t kDurationPostAttribute = 0x15de7a2fu;
inline constexpr std::uint32_t kConfusionRecoveryPostAttribute = 0xea89944cu;

// Texture-name id of the second spell-icon sheet.
inline constexpr std::uint32_t kSecondIconSheet = 0x209282b9u;

// Spell samples.
inline constexpr std::uint32_t kSampleCreateFire = 0xb5e0d429u;  // also Create Great Fire, Sea Of Flames
inline constexpr std::uint32_t kSampleCreateIce = 0x413df12cu;
inline constexpr std::uint32_t kSampleConfusion = 0xc6b8459cu;  // Confuse Monster, Mass Confusion
inline constexpr std::uint32_t kSampleStun = 0x1091d98fu;
inline constexpr std::uint32_t kSampleTeleport = 0x1c028ea7u;  // Blink, Gate Travel, Mass Blink, Dimension Travel
inline constexpr std::uint32_t kSampleFear = 0x124a0247u;
inline constexpr std::uint32_t kSampleFireStorm = 0xc02e47eau;
inline constexpr std::uint32_t kSampleIceStorm = 0x9045ad00u;  // also the burst of Heatburst
inline constexpr std::uint32_t kSampleHolyShield = 0x664a4fcau;
inline constexpr std::uint32_t kSampleMagicArmour = 0x48220eceu;
inline constexpr std::uint32_t kSampleHaste = 0x2149e03du;
inline constexpr std::uint32_t kSampleDispel = 0x1211876au;
inline constexpr std::uint32_t kSampleLandToMud = 0xbb3d9172u;
inline constexpr std::uint32_t kSampleHeroism = 0xc17b4d21u;
inline constexpr std::uint32_t kSampleCharm = 0xa832495cu;
inline constexpr std::uint32_t kSampleHallucination = 0x0992be8eu;
inline constexpr std::uint32_t kSampleRealityRipple = 0xa4edb357u;
inline constexpr std::uint32_t kSampleLight = 0x4c2c9b45u;
inline constexpr std::uint32_t kSampleFlare = 0x53ad567bu;  // Flare, Greater Flare
inline constexpr std::uint32_t kSampleBlurVision = 0x25a2bcb6u;
inline constexpr std::uint32_t kSamplePrismaticSpray = 0xec23541au;

// Prompts shown while the player picks the target of a spell.
inline constexpr std::uint32_t kPromptBurningHands = 0x5f36785au;
inline constexpr std::uint32_t kPromptIcyHands = 0x91132ea3u;
inline constexpr std::uint32_t kPromptShockyHands = 0x3f2becbfu;
inline constexpr std::uint32_t kPromptTransfer = 0x18388873u;
inline constexpr std::uint32_t kPromptFlameWave = 0xdfb49c4du;
inline constexpr std::uint32_t kPromptInjuriousTouch = 0x783a702eu;
inline constexpr std::uint32_t kPromptTeleportation = 0xca462501u;
inline constexpr std::uint32_t kPromptFingerOfDeath = 0x54ca8ff6u;
inline constexpr std::uint32_t kPromptAngledColdBall = 0x5437042au;

// Texts of learning from a book: everything already known (a book of one spell, of
// several), a spell learnt ("%learner", "%spellname"), the reading failed, the
// book lost.
inline constexpr std::uint32_t kBookAlreadyKnownText = 0x6a077177u;
inline constexpr std::uint32_t kBookAllKnownText = 0xcb7054ebu;
inline constexpr std::uint32_t kSpellLearntText = 0x6602656du;
inline constexpr std::uint32_t kSpellNotLearntText = 0x61067bf6u;
inline constexpr std::uint32_t kBookLostText = 0x3b3fdc5du;

// Properties an apply callback writes for its message callback (doubles in the
// target's property map).
inline constexpr std::uint32_t kFearImmuneProperty = 0xde1cf6b4u;
inline constexpr std::uint32_t kAwakenedProperty = 0x9874b2a4u;
inline constexpr std::uint32_t kPoisonWeakenedProperty = 0xfe7e002du;
inline constexpr std::uint32_t kPoisonNeutralisedProperty = 0xdcf275a5u;
inline constexpr std::uint32_t kDispelRemovedProperty = 0xa4341d36u;
inline constexpr std::uint32_t kAfterlifeServingSideProperty = 0x8ca1cfdcu;
inline constexpr std::uint32_t kAfterlifeLevelProperty = 0xe60f196eu;
inline constexpr std::uint32_t kLightLevelProperty = 0xb45d1823u;
inline constexpr std::uint32_t kRejuvenatedManaProperty = 0x317aabfbu;

// The effect that doubles the power of every spell its bearer casts.
inline constexpr std::uint32_t kSpellPowerEffect = 0x7507ce5fu;
// The sample Bless plays as it lands.
inline constexpr std::uint32_t kSampleBless = 0x1f14540fu;
// Casting: the cast sound, the failure bank, the healing bank.
inline constexpr std::uint32_t kSampleCast = 0xe5aba668u;
inline constexpr std::uint32_t kBankSpellFailed = 0x89d1df3du;
inline constexpr std::uint32_t kBankHeal = 0x08bd2eb2u;

// Messages of the spells as they land on a character ("%s" the name where noted).
inline constexpr std::uint32_t kNoEffectText = 0xaf8f4a9fu;             // plain: the target is immune
inline constexpr std::uint32_t kFireShieldText = 0xc80f96a9u;           // %s
inline constexpr std::uint32_t kColdShieldText = 0xf49f539bu;           // %s
inline constexpr std::uint32_t kStunMonsterText = 0x9748b2d6u;          // %s
inline constexpr std::uint32_t kBlinkText = 0x591020e5u;                // plain
inline constexpr std::uint32_t kFearText = 0xd1c423d2u;                 // %s
inline constexpr std::uint32_t kHealedText = 0xfb90155eu;               // %s
inline constexpr std::uint32_t kSeveralHealedText = 0x0c1571bdu;        // plain
inline constexpr std::uint32_t kBleedingCuredText = 0x99473893u;        // %s
inline constexpr std::uint32_t kAwakenedText = 0x4f2f56b3u;             // %s
inline constexpr std::uint32_t kNotAsleepText = 0x1a265eb5u;            // %s
inline constexpr std::uint32_t kPoisonWeakenedText = 0xad4cb2c9u;       // %s
inline constexpr std::uint32_t kPoisonNotWeakenedText = 0xfbca8654u;    // %s
inline constexpr std::uint32_t kHaemophiliaText = 0x1da5538au;          // %s
inline constexpr std::uint32_t kParalysisText = 0x5efd493du;            // %s
inline constexpr std::uint32_t kHolyShieldText = 0xb124cdb6u;           // %s
inline constexpr std::uint32_t kInvisibilityText = 0x30a11a5au;         // %s
inline constexpr std::uint32_t kMagicArmourText = 0x1e0be67eu;          // %s
inline constexpr std::uint32_t kBlessText = 0xe91628f8u;                // %s
inline constexpr std::uint32_t kWeaknessText = 0x68a73391u;             // %s
inline constexpr std::uint32_t kHasteText = 0x2c47be2eu;                // %s
inline constexpr std::uint32_t kDispelledText = 0x4f32f2d0u;            // %s
inline constexpr std::uint32_t kManaShieldText = 0xa8467512u;           // %s
inline constexpr std::uint32_t kLevitationText = 0x4fe30b0du;           // %s
inline constexpr std::uint32_t kBlindnessText = 0x1f964a62u;            // %s
inline constexpr std::uint32_t kDetectInvisibleText = 0x8edd97b0u;      // %s
inline constexpr std::uint32_t kClearMindText = 0xaaaf7c40u;            // %s
inline constexpr std::uint32_t kCureDiseaseText = 0xa375e3a9u;          // %s
inline constexpr std::uint32_t kSleepText = 0x8fb572c4u;                // %s
inline constexpr std::uint32_t kBlindRageText = 0x623edc26u;            // %s
inline constexpr std::uint32_t kAfterlifeText = 0x616cbeadu;            // %s
inline constexpr std::uint32_t kHallucinationText = 0x62c74412u;        // %s
inline constexpr std::uint32_t kLightText = 0xeb9cec9fu;                // %s
inline constexpr std::uint32_t kBlurVisionText = 0x6d3166b3u;           // %s
inline constexpr std::uint32_t kAuralPerceptionText = 0x2cfa209du;      // %s
inline constexpr std::uint32_t kPetrifyText = 0xf30780f2u;              // %s

// Missiles: the text when no fighter is hit, and the one naming the target ("%trgname").
inline constexpr std::uint32_t kDartMissText = 0x0d463e9au;
inline constexpr std::uint32_t kDartHitText = 0xbc9183b7u;
inline constexpr std::uint32_t kBoltMissText = 0x5c37b2b1u;
inline constexpr std::uint32_t kBoltHitText = 0x131d9286u;
inline constexpr std::uint32_t kBoulderMissText = 0xb086e06fu;
inline constexpr std::uint32_t kBoulderHitText = 0xc819869au;

// Casting outside battle: the cast failed ("%s" the caster), whom to cast on, food
// created ("%s"), Dimension Travel's arrival text.
inline constexpr std::uint32_t kSpellFailedText = 0x7ca524eeu;
inline constexpr std::uint32_t kCastOnWhomText = 0xeb37aa50u;
inline constexpr std::uint32_t kFoodCreatedText = 0x1b87db06u;
inline constexpr std::uint32_t kDimensionTravelText = 0xe7b307f9u;
// What the casting rules say where this game has no rule yet: an item spell without
// the inventory's item choice, gate travel without the map.
inline constexpr std::uint32_t kItemChoiceMissingText = crc32("SPELL_ITEM_CHOICE_MISSING");
inline constexpr std::uint32_t kGateTravelMissingText = crc32("SPELL_GATE_TRAVEL_MISSING");
inline constexpr std::uint32_t kNobodyToResurrectText = crc32("SPELL_NOBODY_TO_RESURRECT");

// A spell that describes itself by level: the text, and for range texts the two
// placeholders and the factors that, times the level, fill them (min first).
// Texts without placeholders leave the keys empty.
struct SpellDescribeText {
    std::string_view spell;
    std::uint32_t textId;
    std::string_view minKey;
    std::string_view maxKey;
    std::int32_t minFactor;
    std::int32_t maxFactor;
};

inline constexpr std::array<SpellDescribeText, 43> kDescribeTexts{{
    {"Fire Dart", 0x8eb1673cu, "%mindamage", "%maxdamage", 9, 15},
    {"Cold Dart", 0xfef41fc2u, "%min", "%max", 9, 15},
    {"Shock Dart", 0x33e4542cu, "%min", "%max", 9, 15},
    {"Create Fire", 0x503b32cbu, "%min", "%max", 8, 15},
    {"Fire Wall", 0x0b3038c4u, "%min", "%max", 8, 15},
    {"Firebolt", 0x75052a35u, "%min", "%max", 35, 70},
    {"Cold Bolt", 0x054052cbu, "%min", "%max", 35, 70},
    {"Shock Bolt", 0xc8501925u, "%min", "%max", 35, 70},
    {"Fireball", 0x6cf79f69u, "%min", "%max", 50, 65},
    {"Cold Ball", 0x1cb2e797u, "%min", "%max", 50, 65},
    {"Shock Ball", 0xd1a2ac79u, "%min", "%max", 50, 65},
    {"Inferno", 0x867db8b9u, "%min", "%max", 100, 230},
    {"Lightning", 0xe650d15bu, "%min", "%max", 75, 175},
    {"Fire Storm", 0x022d64dau, "%min", "%max", 65, 120},
    {"Ice Storm", 0x3be008ccu, "%min", "%max", 65, 120},
    {"Weakness", 0xabb53af2u, "%min", "%max", 3, 6},
    {"Haste", 0x71004963u, "%min", "%max", 10, 20},
    {"Injurious Touch", 0x7786ab84u, "%min", "%max", 10, 30},
    {"Mass Wound", 0xab678233u, "%min", "%max", 10, 40},
    {"Spore Bolt", 0xc22c4705u, "%min", "%max", 45, 80},
    {"Cause Minor Wound", 0x3ee2453du, "%mindamage", "%maxdamage", 10, 18},
    {"Turn Undead", 0xcd016d56u, "%mindamage", "%maxdamage", 35, 70},
    {"Blood Boil", 0xb8edfd35u, "%mindamage", "%maxdamage", 200, 300},
    {"Apocalypse", 0xcd842c9cu, "%mindamage", "%maxdamage", 40, 240},
    {"Confuse Monster", 0x684b54a0u, "%minduration", "%maxduration", 1, 4},
    {"Stun Monster", 0x9739675bu, "%minduration", "%maxduration", 1, 3},
    {"Reality Ripple", 0x6d6ed6e2u, "%minduration", "%maxduration", 3, 4},
    {"Hallucination", 0x7031cc22u, "%minturns", "%maxturns", 4, 9},
    {"Fire Shield", 0x45bedd41u, "", "", 0, 0},
    {"Cold Shield", 0x915f9839u, "", "", 0, 0},
    {"Shock Shield", 0xb0ac1353u, "", "", 0, 0},
    {"Create Ice", 0x4349ad63u, "", "", 0, 0},
    {"Blink", 0x8ffe7865u, "", "", 0, 0},
    {"Fear", 0xc8e7902eu, "", "", 0, 0},
    {"Poison Cloud", 0xab6f5200u, "", "", 0, 0},
    {"Create Web", 0x9dcf113cu, "", "", 0, 0},
    {"Summon Minor Animal", 0x7d6dc09bu, "", "", 0, 0},
    {"Create Wall", 0x1b10d4f2u, "", "", 0, 0},
    {"Create Food", 0xdcdd12f3u, "", "", 0, 0},
    {"Weaken Poison", 0x60430022u, "", "", 0, 0},
    {"Holy Shield", 0x8eca7fdeu, "", "", 0, 0},
    {"Roots", 0x5a675e36u, "", "", 0, 0},
    {"Clear Mind", 0xa826cc27u, "", "", 0, 0},
}};

}  // namespace drav::spellid
