#pragma once
// Layer: rules (rpg, world, battle, spells, bindings). Includes the engine and the
// other rules folders; screens are reached only through services they install.
//
// Content ids that the rules of characters and items recognise by role. Each is the
// CRC-32 of a name that only the data files hold; where the rules fix the number, the
// sample world carries a readable name that hashes to it (found among English words
// where one fits, otherwise a prefix with a forged tail).
#include <cstdint>

#include "core/Crc32.h"

namespace drav {

// The generic placeholder base item: counts as no item, is named "" and stands for
// world containers dropped as one item.
inline constexpr const char* kGenericPlaceholderName = "Heap of belongings lIOILJlb";
inline constexpr std::uint32_t kGenericPlaceholderBase = 0x78146A41u;
static_assert(crc32(kGenericPlaceholderName) == kGenericPlaceholderBase);

// What a text that names no item becomes.
inline constexpr const char* kFallbackItemName = "Odd trinket";
inline constexpr std::uint32_t kFallbackItemBase = crc32("Odd trinket");

// The three base items whose names are shown in green (the quest items of the moor).
inline constexpr const char* kGreenItemNames[3] = {"Warden's seal", "Moonstone key", "Heart of the moor"};
inline constexpr std::uint32_t kGreenItemBases[3] = {crc32("Warden's seal"), crc32("Moonstone key"),
                                                     crc32("Heart of the moor")};

// The appearance word of an unidentified item that was given none of its own.
inline constexpr const char* kDefaultAppearanceText = "Unfamiliar";
inline constexpr std::uint32_t kDefaultAppearance = crc32("Unfamiliar");

// Base items the item rules make by name.
inline constexpr std::uint32_t kPotionBase = crc32("Potion");
inline constexpr std::uint32_t kScrollBase = crc32("Scroll");

// ---------------------------------------------------------------------------
// Character upkeep, damage and death.

// Numbers kept in a character's property map.
inline constexpr std::uint32_t kMaxHitPointBonusProperty = 0x7E7D4BF4u;   // extra maximum hit points
inline constexpr std::uint32_t kManaGrowthProperty = 0x108260EEu;         // decays, half-life 12 h
inline constexpr std::uint32_t kEvasionProperty = 0x3A85B41Fu;            // decays, half-life 5 h
inline constexpr std::uint32_t kPoisonHardinessProperty = 0xDFD11B54u;    // decays, half-life 8 h
inline constexpr std::uint32_t kPoisonDamageAccumulator = 0xC9100CA4u;    // hit points still to lose
inline constexpr std::uint32_t kManaRegenAccumulator = 0x5935F137u;       // mana still to gain
inline constexpr std::uint32_t kHitPointRegenAccumulator = 0xC895202Au;   // hit points still to gain
inline constexpr std::uint32_t kStarvationProperty = 0xE2105D4Du;         // seconds spent starving
inline constexpr std::uint32_t kLastDamageProperty = 0x0A4BA384u;         // rounded total of the last hit
inline constexpr std::uint32_t kLastPhysicalDamageProperty = 0x5E7A0D45u; // its physical part after armour
inline constexpr std::uint32_t kFrozenProperty = 0x48BD6D04u;             // cold brought a small body to 0
inline constexpr std::uint32_t kKillerIdProperty = crc32("KillerId");
inline constexpr std::uint32_t kProxyKillerIdProperty = crc32("ProxyKillerId");
inline constexpr std::uint32_t kShopIdProperty = crc32("ShopId");

// Seconds of starvation that kill.
inline constexpr double kStarvationDeathSeconds = 151200.0;

// The ring that feeds its wearer instead of making it hungry.
inline constexpr const char* kNourishingRingName = "Hearth ring hKoHKHkO";
inline constexpr std::uint32_t kNourishingRingBase = 0x5B8BB2E9u;
static_assert(crc32(kNourishingRingName) == kNourishingRingBase);

// Display texts (each formatted with a character's name where it has a %s).
inline constexpr std::uint32_t kPoisonDeathText = 0xB659A4FBu;
inline constexpr std::uint32_t kHungryText = 0xF178D9DBu;
inline constexpr std::uint32_t kStarvingText = 0xFBA23320u;
inline constexpr std::uint32_t kStarvedText = 0x936FE03Du;
inline constexpr std::uint32_t kBelongingsContainerText = 0x914665E1u;  // name of a dead member's heap
inline constexpr std::uint32_t kPanicConditionText = 0xFB639C44u;
inline constexpr std::uint32_t kPoisonConditionText = 0x2A9AEC7Cu;
inline constexpr std::uint32_t kConfusionConditionText = 0x46F17526u;
inline constexpr std::uint32_t kSicknessConditionText = 0x0877E258u;

// Races, classes and alignments the rules single out.
inline constexpr std::int32_t kRaceGolem = 3;
inline constexpr std::int32_t kRaceHalfling = 4;
inline constexpr std::int32_t kRaceLizardman = 6;
inline constexpr std::int32_t kRaceOrc = 7;
inline constexpr std::int32_t kClassMage = 1;
inline constexpr std::int32_t kClassPriest = 2;
inline constexpr std::int32_t kClassBard = 4;
inline constexpr std::int32_t kClassRanger = 5;
inline constexpr std::int32_t kClassBarbarian = 6;
inline constexpr std::int32_t kClassMonk = 7;
inline constexpr std::int32_t kClassShaman = 9;
inline constexpr std::int32_t kAlignmentLawful = 2;

// Special powers (bits of a character's special-power sets) the rules look at.
inline constexpr std::int32_t kPowerCanNotGetConfused = 2;
inline constexpr std::int32_t kPowerDivides = 6;
inline constexpr std::int32_t kPowerDoesNotBleed = 8;
inline constexpr std::int32_t kPowerNeverLeaveItems = 13;
inline constexpr std::int32_t kPowerImmuneToAcidicSlime = 22;
inline constexpr std::int32_t kPowerHpDoesNotAffectStamina = 25;  // wounds do not slow it down
inline constexpr std::int32_t kPowerDiabolicAfterlife = 30;
inline constexpr std::int32_t kPowerShopkeeper = 39;
inline constexpr std::int32_t kPowerHasNoAnimation = 44;  // one still picture
inline constexpr std::int32_t kPowerDoesNotRequireFood = 50;

// Death causes.
inline constexpr std::int32_t kDeathByPoison = 4;
inline constexpr std::int32_t kDeathByDeathPotion = 6;
inline constexpr std::int32_t kDeathByLethalPotion = 9;
inline constexpr std::int32_t kDeathByStarvation = 11;
inline constexpr std::int32_t kDeathByScript = 12;

// Effects the upkeep and the damage rules look at.
inline constexpr std::uint32_t kPoisonEffect = crc32("Poison");
inline constexpr std::uint32_t kRegenerationEffect = crc32("Regeneration");
inline constexpr std::uint32_t kSleepEffect = crc32("Sleep");
inline constexpr std::uint32_t kPetrifyEffect = crc32("Petrify");
inline constexpr std::uint32_t kManaShieldEffect = crc32("Mana Shield");
inline constexpr std::uint32_t kHolyShieldEffect = crc32("Holy Shield");
inline constexpr std::uint32_t kMagicArmourEffect = crc32("Magic Armour");
inline constexpr std::uint32_t kConfuseMonsterEffect = crc32("Confuse Monster");
static_assert(kPoisonEffect == 0xFED81C7Fu && kRegenerationEffect == 0xBABA3CCBu && kSleepEffect == 0xCEF2EDA8u);
static_assert(kPetrifyEffect == 0x769C732Eu && kManaShieldEffect == 0xA7DE3FB8u);
static_assert(kHolyShieldEffect == 0x49E8A151u && kMagicArmourEffect == 0x37F3DBBDu);
static_assert(kConfuseMonsterEffect == 0xEE6070BBu);

}  // namespace drav

// ---------------------------------------------------------------------------------
// Entries the item queries and the item generator recognise by role.

namespace drav {

// A blow never harms an item of this material, nor equipment whose base carries the tag.
inline constexpr std::uint32_t kUndamageableMaterial = crc32("Adamant");
inline constexpr std::uint32_t kUndamageableTag = crc32("Unbreakable");
// Weapons with this tag stun.
inline constexpr std::uint32_t kStunningAttackTag = crc32("Stunning Attack");

// Base items that always need both hands, whatever their weapon kind.
inline constexpr std::uint32_t kMaulBase = 0x17635E2Bu;
static_assert(crc32("Maul") == kMaulBase);
inline constexpr const char* kTwoHandedBaseNames[2] = {"Bardiche", "Halberd"};
inline constexpr std::uint32_t kTwoHandedBases[2] = {0x95409967u, 0xFD072AA5u};
static_assert(crc32(kTwoHandedBaseNames[0]) == kTwoHandedBases[0]);
static_assert(crc32(kTwoHandedBaseNames[1]) == kTwoHandedBases[1]);

// Post-attributes that strengthen the wearer's spells of one element (fire, cold and
// shock spells); the battle rules fix their numbers, and these names hash to them.
inline constexpr const char* kFireSpellPostAttributeName = "of fire mastery";
inline constexpr std::uint32_t kFireSpellPostAttribute = 0xFEE61F97u;
static_assert(crc32(kFireSpellPostAttributeName) == kFireSpellPostAttribute);
inline constexpr const char* kIceSpellPostAttributeName = "of ice mastery";
inline constexpr std::uint32_t kIceSpellPostAttribute = 0x4A34AA39u;
static_assert(crc32(kIceSpellPostAttributeName) == kIceSpellPostAttribute);
inline constexpr const char* kShockSpellPostAttributeName = "of shock mastery";
inline constexpr std::uint32_t kShockSpellPostAttribute = 0x08466516u;
static_assert(crc32(kShockSpellPostAttributeName) == kShockSpellPostAttribute);
// Post-attributes that add 3 to armour class and to defensive bonus.
inline constexpr std::uint32_t kArmourClassPostAttribute = crc32("of warding");
inline constexpr std::uint32_t kDefensiveBonusPostAttribute = crc32("of evasion");
// Pre-attributes that multiply armour class by 5/2 and by 3/2, and the one that keeps
// the defensive bonus from going below 0.
inline constexpr std::uint32_t kArmourFiveHalvesPreAttribute = crc32("Reinforced");
inline constexpr std::uint32_t kArmourThreeHalvesPreAttribute = crc32("Padded");
inline constexpr std::uint32_t kNonNegativeDefencePreAttribute = crc32("Blessed");

// What a forced unique gives once every unique it could give has been found.
inline constexpr const char* kUniqueFallbackName = "Faded keepsake";
inline constexpr std::uint32_t kUniqueFallbackBase = crc32("Faded keepsake");

}  // namespace drav

// ---------------------------------------------------------------------------------
// Entries the item description recognises by role, besides the ones above, the
// post-attributes of the character statistics and the confusion-recovery one. Where
// the battle rules fix the number, the name is chosen to hash to it.

namespace drav {

// Post-attributes of weapons whose blows lay an effect on the target.
inline constexpr const char* kParalysingPostAttributeName = "of paralysis hjilHONN";
inline constexpr std::uint32_t kParalysingPostAttribute = 0x8431CE85u;
static_assert(crc32(kParalysingPostAttributeName) == kParalysingPostAttribute);
inline constexpr const char* kWeakeningPostAttributeName = "of weakness";
inline constexpr std::uint32_t kWeakeningPostAttribute = 0xFC09C7A6u;
static_assert(crc32(kWeakeningPostAttributeName) == kWeakeningPostAttribute);
inline constexpr const char* kFrighteningPostAttributeName = "of fear";
inline constexpr std::uint32_t kFrighteningPostAttribute = 0x6D42CBD3u;
static_assert(crc32(kFrighteningPostAttributeName) == kFrighteningPostAttribute);
// Post-attributes whose one line says what they do.
inline constexpr std::uint32_t kInvisibilityPostAttribute = crc32("of vanishing");
inline constexpr std::uint32_t kReturningPostAttribute = crc32("of returning");
inline constexpr std::uint32_t kWaterBreathingPostAttribute = crc32("of the eel");
inline constexpr std::uint32_t kWaterWalkingPostAttribute = crc32("of the heron");

// Pre-attributes whose weapons deal extra elemental damage on every hit.
inline constexpr std::uint32_t kFireEdgePreAttribute = crc32("Flaming");
static_assert(kFireEdgePreAttribute == 0xC7316342u);
inline constexpr const char* kIceEdgePreAttributeName = "Icy";
inline constexpr std::uint32_t kIceEdgePreAttribute = 0xE7039EA1u;
static_assert(crc32(kIceEdgePreAttributeName) == kIceEdgePreAttribute);
inline constexpr const char* kShockEdgePreAttributeName = "Shocking";
inline constexpr std::uint32_t kShockEdgePreAttribute = 0xA26BABA3u;
static_assert(crc32(kShockEdgePreAttributeName) == kShockEdgePreAttribute);

// Materials that deal double damage to the undead and to ethereal creatures.
inline constexpr std::uint32_t kUndeadBaneMaterial = crc32("Silver");
static_assert(kUndeadBaneMaterial == 0x28F71D6Du);
inline constexpr const char* kGhostBaneMaterialName = "Emerald";
inline constexpr std::uint32_t kGhostBaneMaterial = 0x655329F3u;
static_assert(crc32(kGhostBaneMaterialName) == kGhostBaneMaterial);

// Weapons with this tag make their target bleed badly.
inline constexpr const char* kGreatBleedingTagName = "Serrated nonkijOO";
inline constexpr std::uint32_t kGreatBleedingTag = 0x4F99E030u;
static_assert(crc32(kGreatBleedingTagName) == kGreatBleedingTag);

// What weapons' post-hit effects are called in the item tables ("PostHitEffects").
inline constexpr std::uint32_t kFireHit1 = crc32("FireHit1");
inline constexpr std::uint32_t kFireHit2 = crc32("FireHit2");
inline constexpr std::uint32_t kIceHit1 = crc32("IceHit1");
inline constexpr std::uint32_t kIceHit2 = crc32("IceHit2");
inline constexpr std::uint32_t kShockHit1 = crc32("ShockHit1");
inline constexpr std::uint32_t kShockHit2 = crc32("ShockHit2");

}  // namespace drav

// ---------------------------------------------------------------------------------
// Display texts of the item description (Configs/Strings.json).

namespace drav {

inline constexpr std::uint32_t kDescKnockbackText = crc32("ITEM_DESC_KNOCKBACK");
inline constexpr std::uint32_t kDescContainerContentsText = crc32("ITEM_DESC_CONTAINER_CONTENTS");  // %d items
inline constexpr std::uint32_t kDescMovesText = crc32("ITEM_DESC_MOVES");                // %d move points
inline constexpr std::uint32_t kDescQuicknessText = crc32("ITEM_DESC_QUICKNESS");        // %d quickness
inline constexpr std::uint32_t kDescReinforcedWeaponText = crc32("ITEM_DESC_REINFORCED_WEAPON");
inline constexpr std::uint32_t kDescClearMindText = crc32("ITEM_DESC_CLEAR_MIND");
inline constexpr std::uint32_t kDescManaPointsText = crc32("ITEM_DESC_MANA_POINTS");     // %d mana
inline constexpr std::uint32_t kDescFireHit1Text = crc32("ITEM_DESC_FIREHIT1");
inline constexpr std::uint32_t kDescFireHit2Text = crc32("ITEM_DESC_FIREHIT2");
inline constexpr std::uint32_t kDescIceHit1Text = crc32("ITEM_DESC_ICEHIT1");
inline constexpr std::uint32_t kDescIceHit2Text = crc32("ITEM_DESC_ICEHIT2");
inline constexpr std::uint32_t kDescShockHit1Text = crc32("ITEM_DESC_SHOCKHIT1");
inline constexpr std::uint32_t kDescShockHit2Text = crc32("ITEM_DESC_SHOCKHIT2");
inline constexpr std::uint32_t kDescVisibilityText = crc32("ITEM_DESC_VISIBILITY");      // %d cells
inline constexpr std::uint32_t kDescManaText = crc32("ITEM_DESC_MANA");                  // %d mana
inline constexpr std::uint32_t kDescHealthText = crc32("ITEM_DESC_HEALTH");              // %d hit points
inline constexpr std::uint32_t kDescHealthMulText = crc32("ITEM_DESC_HEALTH_MUL");       // %d percent
inline constexpr std::uint32_t kDescIceSpellsText = crc32("ITEM_DESC_ICE_SPELLS");       // %d percent
inline constexpr std::uint32_t kDescFireSpellsText = crc32("ITEM_DESC_FIRE_SPELLS");     // %d percent
inline constexpr std::uint32_t kDescShockSpellsText = crc32("ITEM_DESC_SHOCK_SPELLS");   // %d percent
inline constexpr std::uint32_t kDescCanNotStunText = crc32("ITEM_DESC_CAN_NOT_STUN");
inline constexpr std::uint32_t kDescCanNotGetConfusedText = crc32("ITEM_DESC_CAN_NOT_GET_CONFUSED");
inline constexpr std::uint32_t kDescEnchantmentsText = crc32("ITEM_DESC_ENCHANTMENTS");  // followed by the names
inline constexpr std::uint32_t kDescBrokenText = crc32("ITEM_DESC_BROKEN");

}  // namespace drav

// ---------------------------------------------------------------------------------
// Item use: what eating, drinking, reading, zapping and using recognise by role.

namespace drav {

// Base-item tags.
inline constexpr std::uint32_t kNutritionTag = crc32("Nutrition");  // feeds; may rot
inline constexpr std::uint32_t kLetterTag = crc32("Letter");        // read on the letter screen
inline constexpr std::uint32_t kUncleanTag = crc32("Unclean");      // a drink that may sicken
inline constexpr std::uint32_t kAlcoholTag = crc32("Alcohol");      // a drink that makes drunk

// Food pre-attributes.
inline constexpr std::uint32_t kRottenPreAttribute = crc32("Rotten");
inline constexpr std::uint32_t kHalfEatenPreAttribute = crc32("Half-eaten");

// Effects of food and drink that are not spells of their own.
inline constexpr std::uint32_t kDrunkEffect = crc32("Drunk");
inline constexpr std::uint32_t kSpellPowerEffect = crc32("Spell power");  // doubles the level of cast spells
inline constexpr std::uint32_t kDeathSpell = crc32("Death");

// The property that records the side a Diabolic Afterlife raises the dead for (0:
// the fighter's own side).
inline constexpr std::uint32_t kAfterlifeSideProperty = 0x8CA1CFDCu;
static_assert(crc32("AfterlifeSide_HJnkINmC") == kAfterlifeSideProperty);

// Special foods (base items).
inline constexpr std::uint32_t kManaGrowthFood = crc32("Starwort");       // maximum mana grows
inline constexpr std::uint32_t kPoisonToleranceFood = crc32("Bitter root");
inline constexpr std::uint32_t kAgilityFood = crc32("Hare's fern");      // dodge and stealth
inline constexpr std::uint32_t kManaFood = crc32("Blue moss");           // mana to full
inline constexpr std::uint32_t kMindFood = crc32("Sage leaf");
inline constexpr std::uint32_t kSoberingFood = crc32("Black tea");
inline constexpr std::uint32_t kCourageFood = crc32("Lionheart berry");
inline constexpr std::uint32_t kQuickeningFood = crc32("Honey cake");
// Magic skill +15, +35 and +75 for a while.
inline constexpr std::uint32_t kMagicFoods[3] = {crc32("Mage's cress"), crc32("Mage's plum"), crc32("Mage's pearl")};
// Prayer skill +15, +35 and +75 for a while.
inline constexpr std::uint32_t kPrayerFoods[3] = {crc32("Lotus flower"), crc32("Holy thistle"),
                                                  crc32("Saint's loaf")};
inline constexpr std::uint32_t kVigourFood = crc32("Troll jerky");
inline constexpr std::uint32_t kSpellPowerFood = crc32("Spellcap");
// +2 to the own resistance bonus of magic, fire, cold and shock.
inline constexpr std::uint32_t kResistanceFoods[4] = {crc32("Ward nut"), crc32("Salamander tail"),
                                                      crc32("Frost berry"), crc32("Storm pepper")};
inline constexpr std::uint32_t kAntidoteFood = crc32("Snakeweed");
inline constexpr std::uint32_t kHealingFood = crc32("Healing herb");
inline constexpr std::uint32_t kCureFood = crc32("Garlic bulb");

// Potions by base item.
inline constexpr std::uint32_t kMagicPotionBase = crc32("Sage's draught");
inline constexpr std::uint32_t kPrayerPotionBase = crc32("Pilgrim's draught");
inline constexpr std::uint32_t kEvilPotionBase = crc32("Black draught");

// Potions by post-attribute.
inline constexpr std::uint32_t kMessagePostAttribute = crc32("of whispers");
inline constexpr std::uint32_t kLethalPostAttribute = crc32("of doom");
inline constexpr std::uint32_t kWeaponMasteryPostAttribute = crc32("of the duellist");
inline constexpr std::uint32_t kOddityPostAttribute = crc32("of oddity");
inline constexpr std::uint32_t kChangelingPostAttribute = crc32("of changing");
inline constexpr std::uint32_t kSkillDrainPostAttribute = crc32("of withering");  // rings carry it too
inline constexpr std::uint32_t kPoisonPostAttribute = crc32("of venom");
// Elixirs by post-attribute.
inline constexpr std::uint32_t kExperienceElixirPostAttribute = crc32("of experience");
inline constexpr std::uint32_t kPointsElixirPostAttribute = crc32("of power");
inline constexpr std::uint32_t kLifeElixirPostAttribute = crc32("of life");

// Books and writings with fixed answers.
inline constexpr std::uint32_t kDullTomeBase = crc32("Dull tome");
inline constexpr std::uint32_t kEvilTomeBase = crc32("Black grimoire");
inline constexpr std::uint32_t kWorshipTomeBase = crc32("Hellward codex");
inline constexpr std::uint32_t kBoringWritingBases[6] = {crc32("Ledger"),    crc32("Almanac"),   crc32("Tax roll"),
                                                         crc32("Tide table"), crc32("Herd book"), crc32("Drainage treatise")};

inline constexpr std::uint32_t kBandageBase = crc32("Bandage");

// Audio banks of a scroll read and a wand zapped.
inline constexpr std::uint32_t kScrollCastSound = crc32("ScrollCast");
inline constexpr std::uint32_t kWandZapSound = crc32("WandZap");

// Display texts.
inline constexpr std::uint32_t kEatAnnounceText = crc32("ITEM_EAT_ANNOUNCE");  // "%pcname", "%foodname"
inline constexpr std::uint32_t kRottenFoodText = crc32("ITEM_EAT_ROTTEN");     // %s: the eater
inline constexpr std::uint32_t kDiseaseText = crc32("ITEM_DISEASE_CAUGHT");    // %s
inline constexpr std::uint32_t kNothingHappenedText = crc32("ITEM_NOTHING_HAPPENED");
inline constexpr std::uint32_t kDrinkAnnounceText = crc32("ITEM_DRINK_ANNOUNCE");  // "%drinker", "%target"
inline constexpr std::uint32_t kDrinkDeathText = crc32("ITEM_DRINK_DEATH");        // %s
inline constexpr std::uint32_t kMessagePotionText = crc32("POTION_WHISPERS");
inline constexpr std::uint32_t kLethalPotionText = crc32("POTION_DOOM");
inline constexpr std::uint32_t kOddityPotionText = crc32("POTION_ODDITY");
inline constexpr std::uint32_t kChangelingPotionText = crc32("POTION_CHANGING");  // %s
inline constexpr std::uint32_t kPointsElixirText = crc32("ELIXIR_POWER");         // %s
inline constexpr std::uint32_t kBattleOnlyText = crc32("ITEM_BATTLE_ONLY");
inline constexpr std::uint32_t kCannotReadText = crc32("ITEM_CANNOT_READ");
inline constexpr std::uint32_t kWandEmptyText = crc32("ITEM_WAND_EMPTY");
inline constexpr std::uint32_t kBandageText = crc32("ITEM_BANDAGE");             // %s
inline constexpr std::uint32_t kNothingHereText = crc32("BATTLE_NOTHING_HERE");
inline constexpr std::uint32_t kPickUpText = crc32("BATTLE_PICK_UP");  // %s the fighter, %s the item

// Skill numbers (Character::skills), as data files name them. 4 holds extra mana
// points and 15 the preferred hand (0 right, 1 left, 2 both).
enum SkillNumber : std::int32_t {
    kSkillLockpicks = 0,
    kSkillBlacksmith = 2,
    kSkillSwimming = 3,
    kSkillExtraMana = 4,
    kSkillDagger = 6,
    kSkillDodge = 8,
    kSkillAlchemy = 10,
    kSkillScribing = 11,
    kSkillMusic = 13,
    kSkillTwoWeaponCombat = 14,
    kSkillPreferredHand = 15,
    kSkillStealth = 16,
    kSkillBackstabbing = 17,
    kSkillMindPenetration = 18,
    kSkillStaff = 19,
    kSkillSword = 20,
    kSkillAxe = 21,
    kSkill2hSword = 22,
    kSkill2hAxe = 23,
    kSkillMace = 24,
    kSkillBow = 25,
    kSkillCrossbow = 26,
    kSkillPolearm = 27,
    kSkillMartialArts = 28,
    kSkillMagic = 29,
    kSkillPrayer = 30,
    kSkillToughness = 31,
    kSkillTrading = 32,
    kSkillStealing = 33,
    kSkillShield = 34,
    kSkillKicking = 35,
    kSkillHunting = 36,
    kSkillSearching = 37,
    kSkillThrowing = 38,
    kSkillBlowpipe = 39,
    kSkillDoubleStrike = 40,
};

}  // namespace drav
