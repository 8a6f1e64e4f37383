/*
 * Binds behaviour to the spell table's records by name. installSpellCallbacks maps each record's
 * name to the record, then fills in its apply, effectMessage, castMessage, hitMessage, canAffect,
 * describe and removal callbacks, throwing std::logic_error when a name is not in the table.
 * Several spells pass state from apply to effectMessage through a character property (awakened,
 * poison weakened or neutralised, dispel removed, fear immune, rejuvenated mana), so the message
 * is right only when it is built after apply has run on the same character. spellTargetName and
 * dispelCharacter are also used outside the install.
 */
#include "spells/SpellCallbacks.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "battle/Battle.h"
#include "battle/Fighter.h"
#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/RpgIds.h"
#include "spells/Spell.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "spells/TimedEffects.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav {

namespace {

using namespace spellid;

// Special powers the spells test.
constexpr std::int32_t kCanNotStun = 1;
constexpr std::int32_t kDoesNotBleed = 8;
constexpr std::int32_t kCanNotParalyze = 36;
constexpr std::int32_t kHasNoEyes = 49;

// Compile-time CRC-32 of the names, the same hash the records' ids are built from, so these
// compare equal to the effect keys the spells store.
constexpr std::uint32_t kTirednessId = crc32("Tiredness");
constexpr std::uint32_t kStunMonsterId = crc32("Stun Monster");
constexpr std::uint32_t kConfuseMonsterId = crc32("Confuse Monster");
constexpr std::uint32_t kSleepId = crc32("Sleep");
constexpr std::uint32_t kDispelId = crc32("Dispel");
constexpr std::uint32_t kMassDispelId = crc32("Mass Dispel");

// Looks the id up in the global string table and returns its text as it stands.
const char* text(std::uint32_t id) { return getStringTable().get(id); }

// Fills the table text's placeholder with the target's name as spellTargetName gives it, which is
// the fighter's display name while one exists.
std::string formatted(std::uint32_t id, const Character& c) { return formatString(text(id), spellTargetName(c)); }

// The plain immunity text when the target is immune, else the formatted message.
auto immunityMessage(std::uint32_t id, bool (*immune)(Character&)) {
    // The immunity test runs when the message is built, not when the spell is applied, so it sees
    // the character's state at that moment.
    return [id, immune](Character& c) -> std::string { return immune(c) ? text(kNoEffectText) : formatted(id, c); };
}

auto formattedMessage(std::uint32_t id) {
    return [id](Character& c) { return formatted(id, c); };
}

// Appends the literal to the plain character name, not the battle display name. The view is
// captured rather than copied, so its text must live as long as the callback; every caller passes
// a literal.
auto nameMessage(std::string_view literal) {
    return [literal](Character& c) { return c.name + std::string(literal); };
}

// The returned callback passes the spell level and both second bounds straight to
// applyTimedSpellEffect under the given effect id.
auto timed(std::uint32_t effectId, int minSeconds, int maxSeconds) {
    return [=](Character& target, Character* caster, int level) {
        applyTimedSpellEffect(target, caster, level, effectId, minSeconds, maxSeconds);
    };
}

// The hit text of a missile with the target's name: the definite name of its
// fighter while a battle runs.
std::string missileHitText(std::uint32_t id, const Character& target) {
    std::string name = target.name;
    // Uses a different displayName form from spellTargetName's; without a fighter the plain name
    // is kept.
    if (Fighter* fighter = fighterOf(target)) name = fighter->displayName(1, false, false);
    // Only the %trgname placeholder is replaced.
    return replacePlaceholders(text(id), {{"%trgname", name}});
}

// A status spell some creatures are immune to by a special power: nothing lands on
// them.
auto statusWithImmunity(std::uint32_t spellId, std::int32_t power, int minSeconds, int maxSeconds) {
    // The power is checked at apply time, and the paired message tests the same power, so an
    // immune target gets no effect and the no-effect text.
    return [=](Character& target, Character* caster, int level) {
        // Fighters learn such immunities once battles cast spells; outside a battle
        // there is nobody to learn.
        if (target.hasSpecialPower(power)) return;
        applyTimedSpellEffect(target, caster, level, spellId, minSeconds, maxSeconds);
    };
}

// Gives the effect strength 1 and seconds more (a negative remainder is replaced).
void restartEffect(Character& c, std::uint32_t id, std::int32_t seconds) { c.addEffect(id, 1, seconds); }

// Each kDescribeTexts row must name a spell in the map, or std::logic_error is thrown. A row with
// no min key shows its fixed text at every level. Otherwise both keys are replaced by level times
// their factors: at level 3 with factors 2 and 5, they become "6" and "15". The whole row is
// copied into the callback.
void setDescriptions(std::unordered_map<std::string_view, Spell*>& byName) {
    for (const SpellDescribeText& d : kDescribeTexts) {
        auto it = byName.find(d.spell);
        if (it == byName.end()) throw std::logic_error("spell callbacks: no spell named " + std::string(d.spell));
        if (d.minKey.empty()) {
            const std::uint32_t id = d.textId;
            it->second->describe = [id](int) { return std::string(text(id)); };
        } else {
            it->second->describe = [d](int level) {
                return replacePlaceholders(text(d.textId), {{std::string(d.minKey), std::to_string(level * d.minFactor)},
                                                            {std::string(d.maxKey), std::to_string(level * d.maxFactor)}});
            };
        }
    }
}

}  // namespace

// A battle display name while the character has a fighter, otherwise the character's own name.
std::string spellTargetName(const Character& character) {
    if (Fighter* fighter = fighterOf(character)) return fighter->displayName(0, true, false);
    return character.name;
}

// Only the Dispel and Mass Dispel ids do anything, and a null target gives false. An active effect
// is removed only when it is a known spell flagged Dispellable and its entry exists, has non-zero
// strength and is not protected from expiry. Returns true when at least one effect went.
bool dispelCharacter(Character* target, std::uint32_t spellId) {
    if (!target || (spellId != kDispelId && spellId != kMassDispelId)) return false;
    const SpellDatabase& table = SpellDatabase::instance();
    bool removed = false;
    for (std::uint32_t id : target->activeEffectIds()) {
        if (!table.contains(id) || !table.find(id).has(SpellFlag::Dispellable)) continue;
        const auto it = target->effects.find(id);
        if (it == target->effects.end() || it->second.strength == 0 || it->second.protectedFromExpiry()) continue;
        target->removeEffect(id);
        removed = true;
    }
    return removed;
}

void installSpellCallbacks(std::vector<Spell>& spells) {
    // Keys are views into each record's name, so neither the vector nor the names may change
    // during the install. emplace keeps the first of two records with the same name.
    std::unordered_map<std::string_view, Spell*> byName;
    for (Spell& s : spells) byName.emplace(s.name, &s);
    auto spell = [&byName](std::string_view name) -> Spell& {
        auto it = byName.find(name);
        if (it == byName.end()) throw std::logic_error("spell callbacks: no spell named " + std::string(name));
        return *it->second;
    };
    auto timedSpell = [&](std::string_view name, int minSeconds, int maxSeconds) {
        Spell& s = spell(name);
        // The effect id is the CRC-32 of the record's own name.
        s.apply = timed(crc32OfString(s.name), minSeconds, maxSeconds);
        return &s;
    };

    // Descriptions are set first, so a bad row throws before any other callback is filled in.
    setDescriptions(byName);

    // Missiles.
    for (const char* name : {"Fire Dart", "Cold Dart", "Shock Dart"}) {
        // All three darts share the same miss and hit texts, and the four bolts, Spore Bolt among
        // them, share theirs.
        spell(name).castMessage = [] { return std::string(text(kDartMissText)); };
        spell(name).hitMessage = [](Character*, Character& t) { return missileHitText(kDartHitText, t); };
    }
    for (const char* name : {"Firebolt", "Cold Bolt", "Shock Bolt", "Spore Bolt"}) {
        spell(name).castMessage = [] { return std::string(text(kBoltMissText)); };
        spell(name).hitMessage = [](Character*, Character& t) { return missileHitText(kBoltHitText, t); };
    }
    spell("Boulder").castMessage = [] { return std::string(text(kBoulderMissText)); };
    spell("Boulder").hitMessage = [](Character*, Character& t) { return missileHitText(kBoulderHitText, t); };

    // Timed effects with a formatted or a name message.
    struct TimedRow {
        std::string_view name;
        int minSeconds, maxSeconds;
        std::uint32_t textId;        // 0: the name message below
        std::string_view nameText;
    };
    // A row whose textId is 0 uses the name message, with nameText appended to the character's
    // name.
    static constexpr TimedRow kTimed[] = {
        {"Fire Shield", 1800, 3600, kFireShieldText, {}},
        {"Cold Shield", 1800, 3600, kColdShieldText, {}},
        {"Shock Shield", 1800, 3600, 0, " feels more resistant against shock."},
        {"Regeneration", 1800, 3600, 0, " gains regeneration."},
        {"Holy Shield", 1800, 3600, kHolyShieldText, {}},
        {"Giant Strength", 1800, 3600, 0, " feels extremely strong."},
        {"Invisibility", 60, 70, kInvisibilityText, {}},
        {"Magic Armour", 1800, 3600, kMagicArmourText, {}},
        {"Weakness", 40, 70, kWeaknessText, {}},
        {"Haste", 600, 1200, kHasteText, {}},
        {"Precision", 1800, 3600, 0, " feels precise."},
        {"Levitation", 90, 120, kLevitationText, {}},
        {"Heroism", 1800, 3600, 0, " feels heroic."},
        {"Sleep", 7200, 14400, kSleepText, {}},
        {"Hallucination", 50, 100, kHallucinationText, {}},
        {"Blur Vision", 80, 160, kBlurVisionText, {}},
        {"Aural Perception", 1800, 3600, kAuralPerceptionText, {}},
    };
    for (const TimedRow& row : kTimed) {
        Spell* s = timedSpell(row.name, row.minSeconds, row.maxSeconds);
        if (row.textId != 0)
            s->effectMessage = formattedMessage(row.textId);
        else
            s->effectMessage = nameMessage(row.nameText);
    }

    // Durations that are themselves multiples of the level grow with its square.
    spell("Detect Invisible").apply = [id = crc32("Detect Invisible")](Character& t, Character* c, int level) {
        // At level 3 this lasts between 180 and 240 seconds.
        applyTimedSpellEffect(t, c, level, id, level * 60, level * 80);
    };
    spell("Detect Invisible").effectMessage = formattedMessage(kDetectInvisibleText);
    spell("Repel Undead").apply = [id = crc32("Repel Undead")](Character& t, Character* c, int level) {
        // At level 2 this lasts between 80 and 140 seconds.
        applyTimedSpellEffect(t, c, level, id, level * 40, level * 70);
    };
    spell("Repel Undead").effectMessage = nameMessage(" is surrounded by a holy aura.");

    spell("Bless").apply = [](Character& t, Character* c, int level) {
        // The sound plays each time apply runs, which means once for every target.
        playSound(kSampleBless);
        applyTimedSpellEffect(t, c, level, crc32("Bless"), 1800, 3600);
    };
    spell("Bless").effectMessage = formattedMessage(kBlessText);

    spell("Anesthesia").apply = [](Character& t, Character* c, int level) {
        applyTimedSpellEffect(t, c, level, crc32("Anesthesia"), 1800, 3600);
        // The two anesthesias exclude each other: each applies itself and then removes the other,
        // so a target holds at most one of them.
        t.removeEffect(crc32("Great Anesthesia"));
    };
    spell("Anesthesia").effectMessage = nameMessage(" feels sedated.");
    spell("Great Anesthesia").apply = [](Character& t, Character* c, int level) {
        applyTimedSpellEffect(t, c, level, crc32("Great Anesthesia"), 1800, 3600);
        t.removeEffect(crc32("Anesthesia"));
    };
    spell("Great Anesthesia").effectMessage = nameMessage(" feels seriously sedated.");

    // Immunities.
    spell("Stun Monster").apply = statusWithImmunity(kStunMonsterId, kCanNotStun, 20, 40);
    spell("Stun Monster").effectMessage =
        immunityMessage(kStunMonsterText, [](Character& c) { return c.hasSpecialPower(kCanNotStun); });
    spell("Blindness").apply = statusWithImmunity(crc32("Blindness"), kHasNoEyes, 60, 110);
    spell("Blindness").effectMessage =
        immunityMessage(kBlindnessText, [](Character& c) { return c.hasSpecialPower(kHasNoEyes); });
    spell("Paralysis").apply = [](Character& t, Character* c, int level) {
        if (!t.hasSpecialPower(kCanNotParalyze)) applyTimedSpellEffect(t, c, level, crc32("Paralysis"), 60, 110);
    };
    spell("Paralysis").effectMessage =
        immunityMessage(kParalysisText, [](Character& c) { return c.hasSpecialPower(kCanNotParalyze); });
    spell("Mana Shield").apply = [](Character& t, Character* c, int level) {
        // A target with no maximum mana gets nothing, and the message's test for that case matches
        // this check.
        if (t.maxMana() != 0) applyTimedSpellEffect(t, c, level, crc32("Mana Shield"), 1800, 3600);
    };
    spell("Mana Shield").effectMessage =
        immunityMessage(kManaShieldText, [](Character& c) { return c.maxMana() == 0; });

    spell("Blink").effectMessage = [](Character&) { return std::string(text(kBlinkText)); };

    spell("Fear").apply = [](Character& t, Character* c, int level) {
        // A fear resistance of 100 or more means immunity. The property records the outcome for
        // the message, and it is reset on each cast so an earlier result cannot carry over. The
        // effect applied is Panic, not an effect under this spell's own id.
        if (t.resistance(kResistFear) < 100) {
            t.setVariableDouble(kFearImmuneProperty, 0.0);
            applyTimedSpellEffect(t, c, level, spellid::kPanicEffect, 40, 80);
        } else {
            t.setVariableDouble(kFearImmuneProperty, 1.0);
        }
    };
    spell("Fear").effectMessage =
        immunityMessage(kFearText, [](Character& c) { return c.propertyValue(kFearImmuneProperty) > 0.5; });

    // Healing is the casting code's work; the message is for the battle.
    for (const char* name : {"Heal Minor Wounds", "Heal Serious Wounds", "Heal Critical Wounds"})
        spell(name).effectMessage = formattedMessage(kHealedText);

    spell("Cure Bleeding").apply = [](Character& t, Character*, int) {
        // Only a character with a fighter is changed, so outside a battle the spell does nothing.
        if (Fighter* f = fighterOf(t)) f->bleeding = 0;
    };
    spell("Cure Bleeding").effectMessage = formattedMessage(kBleedingCuredText);

    spell("Awaken").apply = [](Character& t, Character*, int) {
        // The flag is cleared first so the message reflects only this cast. The three effects are
        // removed only when at least one of them is present.
        t.setVariableDouble(kAwakenedProperty, 0.0);
        if (!t.hasEffect(spellid::kStunnedEffect) && !t.hasEffect(kStunMonsterId) && !t.hasEffect(kSleepId)) return;
        t.removeEffect(spellid::kStunnedEffect);
        t.removeEffect(kStunMonsterId);
        t.removeEffect(kSleepId);
        t.setVariableDouble(kAwakenedProperty, 1.0);
    };
    spell("Awaken").effectMessage = [](Character& c) {
        return formatted(c.propertyValue(kAwakenedProperty) != 0.0 ? kAwakenedText : kNotAsleepText, c);
    };

    const auto poisoned = [](Character& c) { return c.hasEffect(spellid::kPoisonEffect); };
    // Only an odd poison strength of 3 or more drops by one: 5 becomes 4 and 3 becomes 2, while 4
    // or 1 stay as they are. The property tells the message whether the strength changed.
    spell("Weaken Poison").apply = [](Character& t, Character*, int) {
        t.setVariableDouble(kPoisonWeakenedProperty, 0.0);
        auto it = t.effects.find(spellid::kPoisonEffect);
        if (it == t.effects.end()) return;
        const std::int16_t strength = it->second.strength;
        if (strength >= 3 && strength % 2 == 1) {
            it->second.strength = static_cast<std::int16_t>(strength - 1);
            t.setVariableDouble(kPoisonWeakenedProperty, 1.0);
        }
    };
    spell("Weaken Poison").effectMessage = [](Character& c) {
        return formatted(c.propertyValue(kPoisonWeakenedProperty) != 0.0 ? kPoisonWeakenedText : kPoisonNotWeakenedText,
                         c);
    };
    // When the spell goes to the whole party, only poisoned members need it.
    spell("Weaken Poison").canAffect = poisoned;
    spell("Neutralise Poison").apply = [](Character& t, Character*, int) {
        // The property is reset, then set only when a poison effect was actually removed.
        t.setVariableDouble(kPoisonNeutralisedProperty, 0.0);
        if (t.hasEffect(spellid::kPoisonEffect)) {
            t.removeEffect(spellid::kPoisonEffect);
            t.setVariableDouble(kPoisonNeutralisedProperty, 1.0);
        }
    };
    spell("Neutralise Poison").effectMessage = [](Character& c) -> std::string {
        if (c.propertyValue(kPoisonNeutralisedProperty) == 0.0) return "Nothing happens.";
        return spellTargetName(c) + "'s poisoning is neutralised.";
    };
    spell("Neutralise Poison").canAffect = poisoned;

    spell("Haemophilia").apply = [](Character& t, Character*, int level) {
        if (t.hasSpecialPower(kDoesNotBleed)) return;
        // Adds level times a roll of 8 to 15: at level 2 with a roll of 11 the bleeding grows by
        // 22. This needs a fighter, so outside a battle nothing happens.
        if (Fighter* f = fighterOf(t)) f->bleeding += level * (8 + sharedRandom().uniformInt(0, 0xFFFFFF) % 8);
    };
    spell("Haemophilia").effectMessage =
        immunityMessage(kHaemophiliaText, [](Character& c) { return c.hasSpecialPower(kDoesNotBleed); });

    spell("Dispel").apply = [](Character& t, Character*, int) {
        // Stores whether anything was removed, so the message can choose between the dispelled
        // text and the no-effect text.
        t.setVariableDouble(kDispelRemovedProperty, dispelCharacter(&t, kDispelId) ? 1.0 : 0.0);
    };
    spell("Dispel").effectMessage = [](Character& c) -> std::string {
        if (c.propertyValue(kDispelRemovedProperty) != 0.0) return formatted(kDispelledText, c);
        return text(kNoEffectText);
    };

    spell("Clear Mind").apply = [](Character& t, Character*, int) {
        // Removes the monster confusion, the confusion and the panic effects, then recomputes
        // encumbrance.
        t.removeEffect(kConfuseMonsterId);
        t.removeEffect(spellid::kConfusionEffect);
        t.removeEffect(spellid::kPanicEffect);
        t.updateEncumbrance();
    };
    spell("Clear Mind").effectMessage = formattedMessage(kClearMindText);
    spell("Cure Disease").apply = [](Character& t, Character*, int) {
        t.removeEffect(spellid::kDiseasedEffect);
        t.updateEncumbrance();
    };
    spell("Cure Disease").effectMessage = formattedMessage(kCureDiseaseText);

    spell("Blind Rage").apply = [](Character& t, Character* c, int level) {
        applyTimedSpellEffect(t, c, level, crc32("Blind Rage"), 50, 100);
        // The raging fighter's turns go to the computer once battles steer fighters.
    };
    spell("Blind Rage").effectMessage = formattedMessage(kBlindRageText);
    // When the charm ends in battle, the fighter goes back to its original side.
    spell("Charm").onRemovedInBattle = [](Fighter& f) { f.side = f.originalSide; };

    spell("Diabolic Afterlife").apply = [](Character& t, Character* c, int level) {
        // The serving side is the side of the caster's fighter when there is one, otherwise the
        // party's side. It is stored on the target, together with the level, before the timed
        // effect is applied.
        double side = kSideParty;
        if (Fighter* f = c ? fighterOf(*c) : nullptr) side = f->side;
        t.setVariableDouble(kAfterlifeServingSideProperty, side);
        t.setVariableDouble(kAfterlifeLevelProperty, level);
        applyTimedSpellEffect(t, c, level, crc32("Diabolic Afterlife"), 600, 1200);
    };
    spell("Diabolic Afterlife").effectMessage = formattedMessage(kAfterlifeText);

    spell("Light").apply = [](Character& t, Character* c, int level) {
        applyTimedSpellEffect(t, c, level, crc32("Light"), 2400, 3600);
        // The light level is stored after the effect has been applied.
        t.setVariableDouble(kLightLevelProperty, level);
    };
    // The field of view is refreshed when the message is built, which is after apply has run.
    spell("Light").effectMessage = [](Character& c) {
        // A party member's light shows on the map at once.
        if ((c.flags & kCharacterIsPartyMember) != 0 && hasWorld())
            if (Level* level = getWorld().level.get()) level->updateFieldOfView(partyCell);
        return formatted(kLightText, c);
    };
    // The map darkens again when a member's light runs out; the player is told why.
    spell("Light").onRemoved = [](Character& c) {
        // This does something only for a party member while a world exists. It redraws the field
        // of view and logs the message without waiting.
        if ((c.flags & kCharacterIsPartyMember) == 0 || !hasWorld()) return;
        if (Level* level = getWorld().level.get()) level->updateFieldOfView(partyCell);
        MessageLog::instance().add(c.name + "'s light goes out.", false, false);
    };

    spell("Divine Light").apply = timed(crc32("Divine Light"), 110, 130);
    spell("Divine Light").effectMessage = [](Character&) { return std::string("Suddenly it is very bright!"); };

    spell("Rage").apply = [](Character& t, Character* c, int level) {
        // Golems are unaffected, and the message checks the race the same way.
        if (t.race == kRaceGolem) return;
        applyTimedSpellEffect(t, c, level, crc32("Rage"), 30, 40);
        // The Tiredness entry stays in place, but its strength and flags are cleared.
        auto it = t.effects.find(kTirednessId);
        if (it != t.effects.end() && it->second.strength != 0) {
            it->second.strength = 0;
            it->second.flags = 0;
        }
    };
    spell("Rage").effectMessage = [](Character& c) -> std::string {
        if (c.race == kRaceGolem) return "Nothing happens.";
        std::string name = c.name;
        if (Battle* battle = runningBattle()) {
            Fighter* f = battle->findFighterOfCharacter(&c);
            // The neutral word stands for a fighter the acting one cannot see.
            if (f && f->present == 0) name = "Somebody (or something)";
        }
        return name + " shrieks in anger.";
    };
    // When the rage ends, Tiredness restarts at strength 1 for 20 to 30 seconds.
    spell("Rage").onRemoved = [](Character& c) { restartEffect(c, kTirednessId, 20 + std::rand() % 11); };

    spell("Rejuvenation").apply = [](Character& t, Character*, int) {
        const float x = sharedRandom().uniformReal(0.0f, 1.0f);
        // Restores 20% to 30% of maximum mana, and at least 1: with a maximum of 50 and a roll of
        // 0.5, the amount is 12.5 and 12 is added. The unrounded amount is what gets stored.
        const float amount = std::max(1.0f, (0.1f * x + 0.2f) * static_cast<float>(t.maxMana()));
        t.setVariableFloat(kRejuvenatedManaProperty, amount);
        t.changeMana(static_cast<std::int32_t>(amount));
    };
    spell("Rejuvenation").effectMessage = [](Character& c) -> std::string {
        if (c.propertyValue(kRejuvenatedManaProperty) < 1.0) return "Nothing happens.";
        return c.name + " feels rejuvenated.";
    };

    spell("Petrify").apply = [](Character& t, Character*, int) {
        // Stone needs a battle: outside one the spell does nothing.
        if (!runningBattle()) return;
        // Strength 1 for 1000 seconds.
        restartEffect(t, crc32("Petrify"), 1000);
    };
    spell("Petrify").effectMessage = [](Character& c) -> std::string {
        // A character with no fighter gives an empty message.
        if (!fighterOf(c)) return {};
        return formatted(kPetrifyText, c);
    };
}

}  // namespace drav
