// Eating, drinking, reading, zapping, using, wielding and picking up, and the effects
// that special powers and equipment grant.
#include "rpg/ItemUse.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/Damage.h"
#include "battle/ItemMagic.h"
#include "core/Config.h"
#include "core/MessageLog.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "world/World.h"

namespace drav {

namespace {

// Effect durations are counted in seconds, so minute counts are multiplied by this.
constexpr std::int32_t kMinute = 60;

bool isPartyMember(const Character& c) { return (c.flags & kCharacterIsPartyMember) != 0; }

const char* text(std::uint32_t id) { return getStringTable().get(id); }

// A text of the data formatted with a name (the data's text is never a format of
// the C library).
std::string withName(std::uint32_t id, const std::string& name) { return formatString(text(id), name); }

// (rand() % span + least) minutes, in seconds.
std::int32_t randomMinutes(int span, int least) { return (std::rand() % span + least) * kMinute; }

// In battle a battle message with the default wait, else an entry of the message log.
void postToLog(const std::string& message) {
    // In battle the message is queued with a wait of 1.0; outside battle it becomes a log entry
    // with both log flags false.
    if (Battle* battle = runningBattle())
        battle->queueMessage(message, 1.0);
    else
        MessageLog::instance().add(message, false, false);
}

// The name messages give the character: its fighter's in battle.
std::string shownName(const Character& c) {
    // fighterOf gives null when no battle fighter stands for the character, and then the
    // character's own name is used.
    const Fighter* fighter = fighterOf(c);
    return fighter ? fighter->displayName(0, true, false) : c.name;
}

// A fighter pays for a quick action: one move (all of them with the experimental
// rules) and initiative.
void payQuickAction(Fighter& fighter, std::int32_t moves, std::int32_t delay) {
    // With the experimental rules any quick action empties the moves; otherwise moves drop by the
    // cost but stop at 0, e.g. 1 left minus 1000 gives 0. The initiative delay grows in both
    // cases.
    if (config().experimentalCombatMechanics)
        fighter.turn.movesLeft = 0;
    else
        fighter.turn.movesLeft = std::max(0, fighter.turn.movesLeft - moves);
    fighter.turn.initiativeDelay += delay;
}

// After eating, drinking or using: in battle the fighter's turn ends, outside one game
// turn passes.
void endItemAction(const Character& c) {
    // A character in battle that has no fighter loses nothing; outside battle one world turn is
    // queued through turnsToPass.
    if (Battle* battle = runningBattle()) {
        if (const Fighter* fighter = battle->findFighterOfCharacter(&c)) battle->queueLoseAllMoves(fighter->id);
    } else {
        getWorld().turnsToPass += 1;
    }
}

// Only a party member's use teaches the party the item's kind.
void learnKind(const Character& c, const Item& item) {
    if (isPartyMember(c)) getParty().learnItemKind(item);
}

// The special powers that keep an effect of the same name for good, in the order
// they are granted.
struct PowerEffect {
    std::int32_t power;
    std::uint32_t effect;
};
// refreshPermanentEffects walks this table front to back, so entries are granted in this order.
constexpr PowerEffect kPowerEffects[] = {
    {14, crc32("Regeneration")},     {33, crc32("Holy Shield")}, {7, crc32("Detect Invisible")},
    {35, crc32("Aural Perception")}, {46, crc32("Mana Shield")}, {30, crc32("Diabolic Afterlife")},
    {45, crc32("Invisibility")},
};

// operator[] creates the effect when it is new. A negative time is raised to 0, but a longer
// remaining time is kept. The flag is OR-ed in, so flags set earlier stay.
void grantEffect(Character& c, std::uint32_t id, std::int32_t flag) {
    EffectState& e = c.effects[id];
    e.strength = 1;
    e.seconds = std::max(e.seconds, 0);
    e.flags |= flag;
}

// The eleven weapon skills.
constexpr std::int32_t kWeaponSkills[] = {kSkillDagger, kSkillStaff,    kSkillSword, kSkillAxe,
                                          kSkill2hAxe,  kSkill2hSword,  kSkillMace,  kSkillBow,
                                          kSkillCrossbow, kSkillPolearm, kSkillBlowpipe};

// What one special food does beyond feeding; true when it was the cure food and
// there was nothing to cure.
bool eatSpecialFood(Character& c, std::uint32_t base) {
    // Only the mana growth food adds to its property each time; the other property foods set
    // theirs to 1.0, so eating them again changes nothing.
    if (base == kManaGrowthFood) {
        c.setVariableDouble(kManaGrowthProperty, c.propertyValue(kManaGrowthProperty) + 1.0);
    } else if (base == kPoisonToleranceFood) {
        c.setVariableDouble(kPoisonHardinessProperty, 1.0);
    } else if (base == kAgilityFood) {
        c.setVariableDouble(kEvasionProperty, 1.0);
    } else if (base == kManaFood) {
        c.changeMana(c.maxMana());
    } else if (base == kMindFood) {
        // randomMinutes(30, 30) is rand() % 30 (0..29) plus 30, i.e. 30..59 minutes or 1800..3540
        // seconds; span must not be 0.
        c.addEffect(kMindSightEffect, 1, randomMinutes(30, 30));
    } else if (base == kSoberingFood) {
        c.removeEffect(kDrunkEffect);
        c.removeEffect(kConfuseMonsterEffect);
        c.addEffect(kStrengthBoostEffect, 1, randomMinutes(10, 10));
    } else if (base == kCourageFood) {
        c.addEffect(kFearlessnessEffect, 1, randomMinutes(60, 120));
    } else if (base == kQuickeningFood) {
        c.addEffect(kAgilityBoostEffect, 1, randomMinutes(60, 120));
    } else if (base == kVigourFood) {
        c.addEffect(kFrenzyEffect, 1, randomMinutes(60, 120));
    } else if (base == kSpellPowerFood) {
        c.addEffect(kSpellPowerEffect, 1, randomMinutes(240, 240));
    } else if (base == kAntidoteFood) {
        c.removeEffect(kPoisonEffect);
    } else if (base == kHealingFood) {
        // Restores 100..199 hit points.
        c.changeHitPoints(std::rand() % 100 + 100);
    } else if (base == kCureFood) {
        // When there is no disease to cure, the true result only changes the message in eatItem;
        // the food is still used up.
        if (!c.hasEffect(spellid::kDiseasedEffect)) return true;
        c.removeEffect(spellid::kDiseasedEffect);
    } else {
        // The boost effects are listed strongest first; the foods weakest first.
        for (int i = 0; i < 3; ++i) {
            // Food i (weakest first) gets boost 2 - i, so food 0 maps to entry 2, the weakest
            // boost. Both lists are checked in the same pass.
            if (base == kMagicFoods[i]) c.addEffect(kMagicBoostEffects[2 - i], 1, randomMinutes(10, 20));
            if (base == kPrayerFoods[i]) c.addEffect(kPrayerBoostEffects[2 - i], 1, randomMinutes(10, 20));
        }
        // The four resistance foods match magic, fire, cold and shock in that order, and each
        // raises its resistance by 2.
        static constexpr int kResistKinds[4] = {kResistMagic, kResistFire, kResistCold, kResistShock};
        for (int i = 0; i < 4; ++i)
            if (base == kResistanceFoods[i]) c.resistBonus[static_cast<std::size_t>(kResistKinds[i])] += 2;
    }
    return false;
}

// A deadly potion: the lethal post-attribute or the spell Death.
void drinkDeadly(Character& c, bool lethal) {
    // The lethal post-attribute deals acid damage of 10000000 and the Death spell deals magic
    // damage of 1000000, and each records its own death cause.
    const Damage damage = lethal ? Damage(DamageKind::Acid, 10000000.0) : Damage(DamageKind::Magic, 1000000.0);
    const std::int32_t cause = lethal ? kDeathByLethalPotion : kDeathByDeathPotion;
    Battle* battle = runningBattle();
    // In battle the damage and the death check are queued against the fighter, from source 0, so
    // they run in battle order rather than now.
    if (Fighter* fighter = battle ? battle->findFighterOfCharacter(&c) : nullptr) {
        battle->queueApplyDamage(0, fighter->id, damage, false, "");
        battle->queueCheckDeath(fighter->id, cause, false);
        return;
    }
    // Outside battle, and for a character the battle has no fighter for, the damage
    // is taken at once.
    c.takeDamage(nullptr, damage);
    // The lethal text is logged before the death check; the death text only follows when die()
    // reports a death.
    if (lethal) MessageLog::instance().add(text(kLethalPotionText), false, false);
    if (c.die(cause)) MessageLog::instance().add(withName(kDrinkDeathText, c.name), false, true);
}

// Where an item lies, to find it again after a prompt: the owner's equipment slot
// or backpack entry, checked against what the item was.
struct ItemPlace {
    Character* owner = nullptr;
    int slot = -1;                 // equipment slot, or -1
    std::size_t entry = SIZE_MAX;  // backpack entry, or SIZE_MAX
    Item* elsewhere = nullptr;     // an item outside the owner's inventory
    ItemDescriptor descriptor;

    // The slot and entry are found by address, so only a reference into this owner's equipment or
    // backpack is located; any other item is kept as elsewhere. The descriptor is copied so the
    // item can be recognised later.
    static ItemPlace of(Character& owner, Item& item) {
        ItemPlace p;
        p.owner = &owner;
        p.descriptor = item.descriptor;
        Inventory& inv = owner.inventory;
        for (int i = 0; i < kEquipmentSlotCount; ++i)
            if (&inv.equipment[std::size_t(i)] == &item) p.slot = i;
        for (std::size_t i = 0; i < inv.backpack.size(); ++i)
            if (&inv.backpack[i] == &item) p.entry = i;
        if (p.slot < 0 && p.entry == SIZE_MAX) p.elsewhere = &item;
        return p;
    }
    // The item, when it is still there and still the same; else the first backpack
    // item like it; else null.
    Item* find() const {
        // An item outside the inventory is returned as it stands. For the rest, an empty place or
        // a different descriptor means something else now occupies it, and then the first matching
        // backpack item is used, e.g. after the backpack changed during a prompt.
        const auto same = [this](const Item& i) { return !i.empty() && i.descriptor == descriptor; };
        if (elsewhere) return elsewhere;
        Inventory& inv = owner->inventory;
        if (slot >= 0 && same(inv.equipment[std::size_t(slot)])) return &inv.equipment[std::size_t(slot)];
        if (entry < inv.backpack.size() && same(inv.backpack[entry])) return &inv.backpack[entry];
        for (Item& i : inv.backpack)
            if (same(i)) return &i;
        return nullptr;
    }
};

}  // namespace

// A function-local static made on first use and shared by every caller; the hooks it holds may be
// empty, so callers test them before calling.
ItemUseServices& itemUseServices() {
    static ItemUseServices services;
    return services;
}

// Unlike postToLog, outside battle this calls showMessage instead of adding a log entry.
void postActionMessage(const std::string& message) {
    if (Battle* battle = runningBattle())
        battle->queueMessage(message, 1.0);
    else
        showMessage(message);
}

// The steps run in order: powers are granted as permanent, then every equipment-granted effect
// loses its equipment flag, and one with no time left that is not permanent drops to strength 0.
// Equipment still worn then sets those effects back to strength 1, so an effect of removed
// equipment ends on the next refresh.
void Character::refreshPermanentEffects() {
    if (name == kEmptySlotName) return;
    // Powers first: they still see what equipment bestowed at the last refresh.
    for (const PowerEffect& pe : kPowerEffects) {
        if (!hasSpecialPower(pe.power)) continue;
        grantEffect(*this, pe.effect, kEffectPermanent);
        // Having this power resets the afterlife side property to 0 on every refresh.
        if (pe.power == kPowerDiabolicAfterlife) setProperty(kAfterlifeSideProperty, 0);
    }
    for (auto& [id, e] : effects) {
        if ((e.flags & kEffectFromEquipment) == 0) continue;
        e.flags &= ~kEffectFromEquipment;
        if (e.seconds <= 0 && (e.flags & kEffectPermanent) == 0) e.strength = 0;
    }
    // Equipment powers are rebuilt from scratch each call, so powers of removed items disappear.
    equipmentSpecialPowers = 0;
    const ItemDatabase& db = ItemDatabase::instance();
    for (const Item& item : inventory.equipment) {
        if (item.empty()) continue;
        const ItemPostAttribute* post = db.postAttributeOf(item);
        if (post && post->PermanentSpell != 0) grantEffect(*this, post->PermanentSpell, kEffectFromEquipment);
        const BaseItem* base = db.baseOf(item);
        if (base)
            for (int i = 0; i < std::min(base->permanentSpellCount, kMaxPermanentSpells); ++i)
                grantEffect(*this, base->PermanentSpells[static_cast<std::size_t>(i)], kEffectFromEquipment);
        if (base)
            for (std::int32_t power : base->BestowsCharacterSpecialPowers) setBit64(equipmentSpecialPowers, power);
        if (post)
            for (std::int32_t power : post->BestowsCharacterSpecialPowers) setBit64(equipmentSpecialPowers, power);
    }
}

void eatItem(Character& c, Item& item, int mode) {
    if (item.empty()) return;
    // kEatQuietly suppresses the announcement, and so does a running battle.
    if (mode != kEatQuietly && !runningBattle())
        MessageLog::instance().add(
            replacePlaceholders(text(kEatAnnounceText), {{"%pcname", c.name}, {"%foodname", item.displayName()}}),
            false, false);

    bool kept = false;
    const BaseItem* base = ItemDatabase::instance().baseOf(item);
    // Without an eat text the item has no effect, but it is still used up and the action still
    // ends.
    if (base && base->ActionTexts.OnEat != 0) {
        learnKind(c, item);
        const bool nothingToCure = eatSpecialFood(c, item.descriptor.baseId);
        const bool nutrition = base->Tags.count(kNutritionTag) != 0;
        const bool rotten = item.descriptor.preAttribute == kRottenPreAttribute;

        // nothingToCure overrides the rotten text, which overrides the base's own eat text.
        std::uint32_t messageId = base->ActionTexts.OnEat;
        if (rotten && nutrition) messageId = kRottenFoodText;
        if (nothingToCure) messageId = kNothingHappenedText;
        postToLog(withName(messageId, c.name));

        if (nutrition) {
            std::int32_t amount = base->NutritionData.Amount;
            // Rotten food feeds a tenth by integer division, e.g. 45 gives 4, and food is capped
            // at maxFood.
            if (rotten) amount /= 10;
            c.food = std::min(c.food + amount, c.maxFood);
            if (rotten || base->NutritionData.CanCauseDisease) {
                // The roll is 0 to 99: resistance 100 always holds.
                if (std::rand() % 100 >= c.resistance(kResistPoison)) {
                    // The disease lasts 1000..1999 minutes.
                    c.addEffect(spellid::kDiseasedEffect, 1, (std::rand() % 1000 + 1000) * kMinute);
                    postToLog(withName(kDiseaseText, c.name));
                }
            }
            // Only an untouched item (pre-attribute 0) is kept as half eaten; a half-eaten or
            // rotten one has a pre-attribute set and is removed when eaten.
            if (base->NutritionData.CanBeEatenTwice && item.descriptor.preAttribute == 0) {
                ItemDescriptor half = item.descriptor;
                half.preAttribute = kHalfEatenPreAttribute;
                item.setDescriptor(half);
                kept = true;
            }
        }
        // The base's attribute bonus is indexed by the character's attribute count and added with
        // its sign.
        for (std::size_t i = 0; i < c.attributes.size(); ++i) c.attributes[i] += base->AttribBonus[i];
    }
    if (!kept) {
        item.clear();
        // Encumbrance is recomputed because the item left the inventory.
        c.updateEncumbrance();
    }
    endItemAction(c);
}

std::string drinkExperienceOrLifePotion(Item elixir, Character& c) {
    const std::uint32_t post = elixir.descriptor.postAttribute;
    const std::int32_t g = elixir.goodness();
    // Only the experience, points and life elixirs have an effect here; any other post-attribute
    // returns the empty text.
    if (post == kExperienceElixirPostAttribute) {
        // The level's experience mark, against the whole experience (not a 32-bit
        // part of it): a character at or past the mark gains the least, 10; one below
        // it reaches the mark and 10 more.
        const double level = c.level;
        // At level 10, 1.1205^10 is about 3.12, so the mark is about 43,700: a character with
        // 40,000 experience is raised to about 43,710 and one with 50,000 gets 50,010.
        const double mark = level * 1400.0 * std::pow(1.1205, level);
        constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max() - 10;
        // A level of 0 or less (or a NaN mark) gives a target of 0, so any experience gains 10.
        // Marks near the int64 limit are clamped to kMost so adding 10 cannot overflow.
        const std::int64_t target = !(mark > 0.0) ? 0 : mark >= 9.0e18 ? kMost : static_cast<std::int64_t>(mark);
        if (c.experience >= target)
            c.experience = c.experience > kMost ? std::numeric_limits<std::int64_t>::max() : c.experience + 10;
        else
            c.experience = std::min(target, kMost) + 10;
        return formatString("%s feels extremely experienced.", c.name);
    }
    if (post == kPointsElixirPostAttribute) {
        // Goodness 2 adds 2 * 5 + 10 = 20 to the extra mana skill.
        c.skills[kSkillExtraMana] += g * 5 + 10;
        return withName(kPointsElixirText, c.name);
    }
    if (post == kLifeElixirPostAttribute) {
        const float before = static_cast<float>(c.propertyValue(kMaxHitPointBonusProperty));
        // The maximum hit point bonus grows by 10 + 5 * goodness and is stored as a float.
        c.setVariableFloat(kMaxHitPointBonusProperty, before + static_cast<float>(10 + g * 5));
        return formatString("%s's life increases.", c.name);
    }
    return {};
}

// Takes the potion by value. It returns false for an empty potion or when the spell of a spell
// potion was not cast, and true otherwise; only the true path ends the action and teaches the
// kind.
bool drinkPotion(Character& c, Item potion) {
    if (potion.empty()) return false;
    Battle* battle = runningBattle();
    if (!battle)
        postActionMessage(replacePlaceholders(text(kDrinkAnnounceText),
                                              {{"%drinker", c.name}, {"%target", potion.nameWithColorCoding()}}));
    const ItemDatabase& db = ItemDatabase::instance();
    const BaseItem* base = db.baseOf(potion);
    if (base && base->ActionTexts.OnDrink != 0)
        postActionMessage(replacePlaceholders(text(base->ActionTexts.OnDrink), {{"%drinker", c.name}}));

    // An unclean potion that is not resisted causes disease for 172800 seconds (48 hours).
    if (potion.hasTag(kUncleanTag) && !c.resistsPoison(1.0f)) {
        c.addEffect(spellid::kDiseasedEffect, 1, 172800);
        postActionMessage(withName(kDiseaseText, c.name));
    }
    // Alcohol makes the drinker drunk for 900 seconds unless a special power prevents confusion.
    if (potion.hasTag(kAlcoholTag) && !c.hasSpecialPower(kPowerCanNotGetConfused)) c.addEffect(kDrunkEffect, 1, 900);

    const ItemPostAttribute* post = db.postAttributeOf(potion);
    if (post) {
        const std::int32_t g = potion.goodness();
        // Skill numbers outside the character's skill list are skipped.
        for (const auto& [skill, v] : post->SkillBonus)
            if (skill >= 0 && static_cast<std::size_t>(skill) < c.skills.size())
                c.skills[static_cast<std::size_t>(skill)] += v;
        for (std::size_t i = 0; i < c.attributes.size(); ++i)
            if (post->AttribBonus[i] != 0) c.attributes[i] += post->AttribBonus[i] + g;
        if (post->drinkText != 0) postActionMessage(withName(post->drinkText, c.name));
    }

    // postId is 0 when the post-attribute is not in the tables, and the postId != 0 tests keep
    // such a potion from matching any post-attribute branch. The base and content branches still
    // apply to it.
    const std::uint32_t postId = post ? potion.descriptor.postAttribute : 0;
    const std::uint32_t baseId = potion.descriptor.baseId;
    // Exactly one branch runs, in this order; e.g. a potion with the lethal post-attribute never
    // reaches its content spell.
    if (postId != 0 && postId == kMessagePostAttribute) {
        postActionMessage(text(kMessagePotionText));
    } else if ((postId != 0 && postId == kLethalPostAttribute) || potion.descriptor.content == kDeathSpell) {
        // Death spell content without the lethal post-attribute takes the spell's damage and death
        // cause.
        drinkDeadly(c, postId != 0 && postId == kLethalPostAttribute);
    } else if (postId != 0 && postId == kWeaponMasteryPostAttribute) {
        for (std::int32_t skill : kWeaponSkills) c.skills[static_cast<std::size_t>(skill)] += 10.0;
        postActionMessage(formatString("%s's feels more skilled with weapons!", shownName(c)));
    } else if (postId != 0 && postId == kOddityPostAttribute) {
        if (battle)
            battle->queueMessage(text(kOddityPotionText), 1.0);
        else
            MessageLog::instance().add(text(kOddityPotionText), false, true);
    } else if (postId != 0 && postId == kChangelingPostAttribute) {
        // Both the default and the map sprite become the 32 by 32 cell at (512, 1120) of texture
        // 0.
        SpriteDef changed;
        changed.textureIndex = 0;
        changed.x = 512;
        changed.y = 1120;
        changed.w = 32;
        changed.h = 32;
        c.defaultSprite = changed;
        c.mapSprite = changed;
        postActionMessage(withName(kChangelingPotionText, c.name));
    } else if (postId != 0 && postId == kSkillDrainPostAttribute) {
        // The enfeeblement lasts 60000000 seconds.
        c.addEffect(kEnfeebledEffect, 1, 60000000);
        postActionMessage(formatString("%s feels very weak!", shownName(c)));
    } else if (baseId == kMagicPotionBase) {
        c.skills[kSkillMagic] += 15.0;
        c.attributes[kIntelligence] += 1;
        postActionMessage(formatString("%s feels more skilled in magic.", shownName(c)));
    } else if (baseId == kPrayerPotionBase) {
        c.skills[kSkillPrayer] += 15.0;
        c.attributes[kWisdom] += 1;
        postActionMessage(formatString("%s feels more skilled in prayers.", shownName(c)));
    } else if (baseId == kEvilPotionBase) {
        // Alignment 0 is what these code paths set for evil, so a drinker already at 0 sees
        // nothing happen.
        if (c.alignment == 0) {
            postActionMessage("Nothing happens!");
        } else {
            c.alignment = 0;
            postActionMessage(formatString("%s starts to look evil!", c.name));
        }
    } else if (postId != 0 && postId == kPoisonPostAttribute) {
        // Poison strength 3 is only applied when the current strength is below 3 and the drinker
        // does not resist it; it lasts 15..44 minutes.
        if (c.effectStrength(kPoisonEffect) < 3 && !c.resistsPoison(1.0f)) {
            c.addEffect(kPoisonEffect, 3, randomMinutes(30, 15));
            postActionMessage(formatString("%s is poisoned!", c.name));
        } else {
            postActionMessage("Yuck! This tastes awful!");
        }
    } else if (potion.type() == kItemTypeElixir) {
        const std::string message = drinkExperienceOrLifePotion(potion, c);
        if (!message.empty()) {
            if (battle)
                battle->queueMessage(message, 1.0);
            else
                showMessage(message);
        }
    } else if (potion.descriptor.content != 0) {
        playSound(kScrollCastSound);
        bool cast = false;
        // cast is read as soon as performSpell returns, so only an answer given during the call
        // counts here.
        performSpell(&c, potion.descriptor.content, 1, true, false, [&cast](bool done) { cast = done; });
        // A spell that could not take effect leaves the potion in the bottle.
        if (!cast) return false;
    }

    endItemAction(c);
    learnKind(c, potion);
    return true;
}

void readScrollSpell(Character& c, Item& scroll) {
    if (scroll.empty()) return;
    Battle* battle = runningBattle();
    // The battle's active fighter pays for the reading: 1000 moves (all of them with the
    // experimental rules) and 10000 initiative, far more than a quick action's 1 and 2500.
    if (battle && battle->activeFighter) {
        Fighter& fighter = *battle->activeFighter;
        if (config().experimentalCombatMechanics)
            fighter.turn.movesLeft = 0;
        else
            fighter.turn.movesLeft = std::max(0, fighter.turn.movesLeft - 1000);
        fighter.turn.initiativeDelay += 10000;
    }
    // A sound that cannot be played (missing, or a resource of another kind) is
    // reported once and costs only the sound, never the game.
    playSound(kScrollCastSound);
    const std::uint32_t spellId = scroll.descriptor.content;
    // A party member reading in battle gains 5..9 experience.
    if (battle && isPartyMember(c)) c.experience += std::rand() % 5 + 5;
    // The scroll is used up only once its spell is cast: a cancelled target choice
    // keeps it. The answer may come after a prompt, so the scroll is found again.
    performSpell(&c, spellId, 1, false, false, [where = ItemPlace::of(c, scroll)](bool cast) {
        // On a cancelled or failed cast the scroll stays where it is; the place was captured by
        // value, so it still holds after the scroll reference is gone.
        if (!cast) return;
        if (Item* item = where.find()) {
            item->clear();
            where.owner->updateEncumbrance();
        }
    });
}

// Checks run in this order: letters, then scrolls with a spell, then tomes and books by base id.
// Everything else, including an empty item or a scroll without a spell, ends with the cannot-read
// text.
void readItem(Character& c, Item& item) {
    const ItemDatabase& db = ItemDatabase::instance();
    const BaseItem* base = item.empty() ? nullptr : db.baseOf(item);
    const std::uint32_t baseId = item.descriptor.baseId;
    Battle* battle = runningBattle();

    if (base && base->Tags.count(kLetterTag)) {
        // The letter is marked identified even when no readLetter hook is set.
        item.identified = true;
        if (const auto& open = itemUseServices().readLetter) open(item);
        return;
    }
    if (!item.empty() && item.type() == kItemTypeScroll && item.descriptor.content != 0) {
        const SpellDatabase& spells = SpellDatabase::instance();
        // A battle-only spell is refused outside battle and the scroll is kept.
        if (spells.find(item.descriptor.content).battleOnly != 0 && !battle)
            showMessage(text(kBattleOnlyText));
        else
            readScrollSpell(c, item);
        return;
    }
    if (item.empty()) {
        // Nothing to read.
    } else if (baseId == kDullTomeBase) {
        showMessage("It's too boring! There is no time to waste on this.");
        return;
    } else if (baseId == kEvilTomeBase) {
        c.alignment = 0;
        showMessage(formatString("As %s reads the evil contents of the Necronomicon, his alignment turns to evil!",
                                 c.name));
        return;
    } else if (item.type() == kItemTypeBook && item.descriptor.content == 0 && item.descriptor.postAttribute == 0 &&
               (!base || base->Spells.empty())) {
        showMessage("There's nothing to read!");
        return;
    } else if (std::find(std::begin(kBoringWritingBases), std::end(kBoringWritingBases), baseId) !=
               std::end(kBoringWritingBases)) {
        showMessage("Too boring!");
        return;
    } else if (baseId == kWorshipTomeBase) {
        showMessage("You read about different ways to worship Zorvathul, the Lord of Hell.");
        return;
    } else if (item.type() == kItemTypeBook) {
        learnSpell(&c, &item);
        return;
    }
    if (battle)
        battle->queueMessage(text(kCannotReadText), 1.0);
    else
        showMessage(text(kCannotReadText));
}

bool zapItem(Character& c, Item& wand) {
    // An empty wand is cleared, then zapping it fails.
    if (wand.empty()) {
        wand.clear();
        return false;
    }
    const BaseItem* base = ItemDatabase::instance().baseOf(wand);
    // Endless wands skip the charge check and never lose charges; for the rest, charges are kept
    // in tag.
    const bool endless = base && base->endlessCharges();
    // A wand without charges casts nothing: its charges never go below 0.
    if (!endless && wand.tag <= 0) {
        postActionMessage(text(kWandEmptyText));
        return false;
    }
    Battle* battle = runningBattle();
    // Any zapper in battle gains 5..9 experience, whereas scrolls reward only party members.
    if (battle) c.experience += std::rand() % 5 + 5;
    wand.identified = true;
    // The zap shows everyone what the wand is.
    getParty().learnItemKind(wand);
    const std::uint32_t spellId = wand.descriptor.content;
    bool zapped = false;
    // In battle any spell is cast; outside battle only spells not marked battle-only.
    if (battle || SpellDatabase::instance().find(spellId).battleOnly == 0) {
        playSound(kWandZapSound);
        // A charge is spent only on a cast that happened (the answer may come after a
        // prompt, so the wand is found again).
        performSpell(&c, spellId, 1, false, false, [where = ItemPlace::of(c, wand), endless](bool cast) {
            if (!cast || endless) return;
            // The charge drops by one, clamped at 0, and is stored back as a 16-bit value.
            if (Item* item = where.find()) item->tag = static_cast<std::int16_t>(std::max(0, item->tag - 1));
        });
        // The active fighter loses its remaining moves as soon as the zap starts, whatever the
        // cast's result.
        if (battle && battle->activeFighter) battle->queueLoseAllMoves(battle->activeFighter->id);
        zapped = true;
    } else {
        showMessage(text(kBattleOnlyText));
    }
    learnKind(c, wand);
    // True means a cast was started, not that it succeeded.
    return zapped;
}

void useItem(Item& item, Character& c) {
    if (item.empty()) return;
    Battle* battle = runningBattle();
    // A bandage stops the bleeding of the battle's active fighter and names it in the message;
    // outside battle it only logs, and in both cases it is used up.
    if (item.descriptor.baseId == kBandageBase) {
        Fighter* fighter = battle ? battle->activeFighter : nullptr;
        if (battle) {
            if (fighter) fighter->bleeding = 0;
            battle->queueMessage(withName(kBandageText, fighter ? fighter->displayName(0, true, false) : c.name),
                                 1.0);
            if (fighter) battle->queueLoseAllMoves(fighter->id);
        } else {
            MessageLog::instance().add(withName(kBandageText, c.name), false, false);
        }
        item.clear();
    } else if (item.type() == kItemTypeInstrument) {
        useItemMagicEffect(&c, &item);
    }
    // Outside battle every use passes one world turn, even for an item that does nothing.
    if (!battle) getWorld().turnsToPass += 1;
}

namespace {
// Whether wielding the weapon sends what the other hand holds to the backpack: a
// two-handed weapon needs that hand free, and a two-handed item cannot stay there
// beside the weapon.
bool otherHandLetsGo(const Item& weapon, const Item& otherItem) {
    // An empty other hand never has to move. A two-handed weapon clears the other hand, e.g. of a
    // shield, and a two-handed item held in the other hand is cleared by any weapon.
    if (otherItem.empty()) return false;
    return (weapon.type() == kItemTypeWeapon && weapon.requiresTwoHands()) || otherItem.requiresTwoHands();
}
}  // namespace

// Hand 0 is the right hand and any other value the left. The result, 0..2, is how many items
// wieldWeapon would move to the backpack.
int itemsWieldingPutsAway(const Inventory& inv, const Item& weapon, int hand) {
    const int slot = hand == 0 ? kSlotRightHand : kSlotLeftHand;
    const int other = hand == 0 ? kSlotLeftHand : kSlotRightHand;
    return (inv.equipment[slot].empty() ? 0 : 1) + (otherHandLetsGo(weapon, inv.equipment[other]) ? 1 : 0);
}

void wieldWeapon(Character& c, Item& item, int hand) {
    // The weapon is copied and its source cleared before anything is moved, so its old place is
    // free before the hand items go to the backpack.
    const Item weapon = item;
    item.clear();
    Inventory& inv = c.inventory;
    const int slot = hand == 0 ? kSlotRightHand : kSlotLeftHand;
    const int other = hand == 0 ? kSlotLeftHand : kSlotRightHand;
    if (!inv.equipment[slot].empty()) inv.addToBackpack(inv.equipment[slot]);
    inv.equipment[slot] = weapon;
    Item& otherItem = inv.equipment[other];
    if (otherHandLetsGo(weapon, otherItem)) {
        inv.addToBackpack(otherItem);
        otherItem.clear();
    }
    // In battle wielding costs one move and 2500 initiative.
    if (Fighter* fighter = fighterOf(c)) payQuickAction(*fighter, 1, 2500);
}

void pickUpItemsInBattle() {
    Battle* battle = runningBattle();
    Fighter* fighter = battle ? battle->activeFighter : nullptr;
    // Only the battle's active fighter with a character can pick up, and only items on its own
    // cell.
    if (!fighter || !fighter->character) return;
    std::vector<std::size_t> here;
    for (std::size_t i = 0; i < battle->groundItems.size(); ++i)
        if (!battle->groundItems[i].item.empty() && battle->groundItems[i].cell == fighter->cell()) here.push_back(i);
    if (here.empty()) {
        battle->pushMessage(text(kNothingHereText));
        battle->queueWait(battle->messageWaitSeconds());
        return;
    }
    // With several items the pick-up inventory hook opens, if one is set, and nothing is paid yet.
    if (here.size() > 1) {
        if (const auto& open = itemUseServices().openPickUpInventory) open(*fighter->character);
        return;
    }
    payQuickAction(*fighter, 1, 2500);
    // The item is copied because its ground entry is erased at the end.
    const Item item = battle->groundItems[here.front()].item;
    battle->pushMessage(
        formatStringTwoArgs(text(kPickUpText), fighter->displayName(0, true, false), item.nameWithColorCoding()));
    battle->queueWait(battle->messageWaitSeconds());
    // Money goes to the party's money by its count instead of into the inventory.
    if (item.type() == kItemTypeMoney)
        getParty().money += item.descriptor.count;
    else
        fighter->character->addItem(item);
    battle->groundItems.erase(battle->groundItems.begin() + static_cast<std::ptrdiff_t>(here.front()));
}

}  // namespace drav
