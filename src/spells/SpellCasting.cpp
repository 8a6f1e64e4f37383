/*
 * Casting runs in two steps. castSpell checks and charges mana, rolls for success once for the
 * caster or once for each marked member, then calls performSpell or spellFailed. performSpell
 * hands the cast to the installed perform hook, to the battle code, or to performOutOfBattle,
 * which dispatches first by spell id and then by spell kind. When a spell needs the player to
 * choose a member, an item or a destination, done is carried into that screen's callback and
 * called from there, not at the end of performSpell. partyCastMarks is the shared state between
 * the two steps: castSpell fills it before it calls performSpell with partyCast set.
 */
#include "spells/SpellCasting.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Item.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemUse.h"
#include "rpg/Party.h"
#include "rpg/RpgIds.h"
#include "spells/BattleSpells.h"
#include "spells/SpellCallbacks.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "world/GameTime.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace drav {

namespace {

using namespace spellid;

// Ids are CRC-32 values of the spell names, computed at compile time, so they compare directly
// with Spell::id.
constexpr std::uint32_t kMassHealId = crc32("Mass Heal");
constexpr std::uint32_t kGateTravelId = crc32("Gate Travel");
constexpr std::uint32_t kDimensionTravelId = crc32("Dimension Travel");
constexpr std::uint32_t kMassDispelId = crc32("Mass Dispel");
constexpr std::uint32_t kCreateFoodId = crc32("Create Food");
constexpr std::uint32_t kMassCureId = crc32("Mass Cure");
constexpr std::uint32_t kApocalypseId = crc32("Apocalypse");
constexpr std::uint32_t kResurrectId = crc32("Resurrect");
constexpr std::uint32_t kHealMinorId = crc32("Heal Minor Wounds");
constexpr std::uint32_t kHealSeriousId = crc32("Heal Serious Wounds");
constexpr std::uint32_t kHealCriticalId = crc32("Heal Critical Wounds");

// The spells cast on an item, and the inventory screen's choosing mode for each.
struct ItemSpell {
    std::uint32_t id;
    int mode;
};
// The mode is passed unchanged to chooseItem and picks the inventory screen's choosing mode.
constexpr ItemSpell kItemSpells[] = {
    {crc32("Identify"), 1},     {crc32("Recharge Wand"), 4}, {crc32("Enchant Weapon"), 5},
    {crc32("Duplicate Item"), 6}, {crc32("Enchant Item"), 7}, {crc32("Uncurse"), 9},
    {crc32("Fire Weapon"), 12}, {crc32("Ice Weapon"), 13},  {crc32("Shock Weapon"), 14},
};

// Dimension Travel leads home from these levels, to this cell of level 1.
constexpr std::int32_t kDimensionLevels[] = {114, 115, 116};
constexpr std::int32_t kDimensionHomeLevel = 1;
constexpr IntVector2 kDimensionHomeCell{6, 38};

// Text lookup by string-table id; used for every message that is not written inline.
const char* text(std::uint32_t id) { return getStringTable().get(id); }

bool isHeal(std::uint32_t id) { return id == kHealMinorId || id == kHealSeriousId || id == kHealCriticalId; }

// Empty party slots carry kEmptySlotName, so a zero deadOrAbsent alone does not mean there is a
// character.
bool isLiving(const Character& c) { return c.deadOrAbsent == 0 && c.name != kEmptySlotName; }

// Asks the player for a party member; without the screen's chooser the answer is no.
void chooseMember(std::function<bool(unsigned)> test, std::function<void(bool, unsigned)> choice) {
    const auto& ask = spellCastingServices().chooseMember;
    // With no chooser installed, choice runs at once with false, so done still hears false exactly
    // once even though the caller has already reported the result as coming later.
    if (!ask) {
        choice(false, 0);
        return;
    }
    ask(text(kCastOnWhomText), std::move(test), std::move(choice));
}

std::function<bool(unsigned)> slotTest(bool (*wanted)(const Character&)) {
    return [wanted](unsigned slot) {
        PartyData& party = getParty();
        // Slots at or past membersEnd are refused before member() is read, so the chooser cannot
        // hand back an out-of-range slot.
        return slot < unsigned(party.membersEnd()) && wanted(party.member(int(slot)));
    };
}

// A heal on the member of a slot, as chosen.
void healPartyMember(std::uint32_t spellId, int level, unsigned slot) {
    Character& target = getParty().member(int(slot));
    healCharacter(&target, spellId, level);
    if (!partyResting) playSound(kBankHeal);
    showMessage(formatString("%s is being healed.", target.name));
}

void resurrectPartyMember(unsigned slot) {
    Character& target = getParty().member(int(slot));
    target.resurrect();
    showMessage(formatString("%s is resurrected!", target.name));
}

// Carries a spell out of battle. Answers true when done will be called later (a
// screen asks the player first); otherwise *cast tells whether it was carried out.
bool performOutOfBattle(Character* caster, const Spell& spell, int level, bool onSelf, bool partyCast,
                        const SpellDone& done, bool* cast) {
    const std::uint32_t id = spell.id;
    PartyData& party = getParty();
    bool later = false;

    // The chain by id here and the chain by kind below are separate: a spell handled here still
    // goes through the second chain.
    if (id == kMassHealId) {
        healingEffect(caster, level);
    } else if (id == kGateTravelId) {
        if (const auto& travel = spellCastingServices().gateTravel) {
            travel(done);
            later = true;
        } else {
            showMessage(text(kGateTravelMissingText));
            *cast = false;
        }
    } else if (id == kDimensionTravelId) {
        playSound(spell.castSoundId);
        // A level change is queued only when the party stands on one of the listed levels; on any
        // other level only the sound plays, and the cast still counts as carried out.
        for (std::int32_t levelId : kDimensionLevels) {
            if (currentLevelId != levelId) continue;
            WorldEvent event;
            event.kind = kWorldEventLevelChange;
            event.levelId = kDimensionHomeLevel;
            event.x = kDimensionHomeCell.x;
            event.y = kDimensionHomeCell.y;
            event.message = text(kDimensionTravelText);
            WorldEventQueue::instance().push(event);
        }
    } else if (id == kMassDispelId) {
        massDispel();
    } else if (id == kMassCureId) {
        massCure();
    } else if (id == kCreateFoodId) {
        // One random food per spell level; performSpell has already raised the level to at least
        // 1, so at least one item is made.
        for (int i = 0; i < level; ++i) caster->inventory.addToBackpack(makeRandomFood());
        showMessage(formatString(text(kFoodCreatedText), caster->name));
        caster->updateEncumbrance();
    }

    const SpellKind kind = spell.kind;
    if (kind == SpellKind::FriendlyEffect || kind == SpellKind::Light || kind == SpellKind::Curse ||
        kind == SpellKind::HostileEffect) {
        // A Light spell always lands on the caster alone, even for a party cast or a chosen
        // target.
        if (onSelf || kind == SpellKind::Light) {
            castOnCharacters(id, caster, level, {caster});
        } else if (partyCast) {
            std::vector<Character*> targets;
            for (int slot = 0; slot < party.membersEnd(); ++slot)
                if (partyCastMarks[std::size_t(slot)] == 1) targets.push_back(&party.member(slot));
            castOnCharacters(id, caster, level, targets);
        } else {
            // The lambda keeps the caster pointer until the player answers, so the caster must
            // still exist when the choice arrives.
            chooseMember(slotTest(isLiving), [id, caster, level, done](bool chosen, unsigned slot) {
                if (chosen) castOnCharacters(id, caster, level, {&getParty().member(int(slot))});
                if (done) done(chosen);
            });
            later = true;
        }
    } else if (isHeal(id)) {
        if (onSelf) {
            healCharacter(caster, id, level);
            if (!partyResting) playSound(kBankHeal);
            showMessage(formatString("%s is being healed.", caster->name));
        } else if (partyResting) {
            // Resting healers tend the first wounded member themselves.
            Character* wounded = party.firstWoundedMember();
            // With no wounded member the heal is reported as not cast, but the game turn below
            // still passes.
            if (wounded) {
                healCharacter(wounded, id, level);
                showMessage(formatString("%s is being healed.", wounded->name));
            } else {
                *cast = false;
            }
        } else {
            chooseMember(slotTest(isLiving), [id, level, done](bool chosen, unsigned slot) {
                if (chosen) healPartyMember(id, level, slot);
                if (done) done(chosen);
            });
            later = true;
        }
    } else if (id == kApocalypseId) {
        showMessage("Earth shakes!");
    } else if (id == kResurrectId) {
        // Resurrection may only choose occupied slots whose character is dead or absent, the
        // reverse of isLiving.
        const auto dead = [](const Character& c) { return c.deadOrAbsent != 0 && c.name != kEmptySlotName; };
        bool anyDead = false;
        for (int slot = 0; slot < party.membersEnd(); ++slot) anyDead = anyDead || dead(party.member(slot));
        if (!anyDead) {
            // A prompt nobody could answer would only have to be cancelled.
            showMessage(text(kNobodyToResurrectText));
            *cast = false;
        } else {
            chooseMember(slotTest(dead), [done](bool chosen, unsigned slot) {
                if (chosen) resurrectPartyMember(slot);
                if (done) done(chosen);
            });
            later = true;
        }
    } else {
        for (const ItemSpell& item : kItemSpells) {
            // Only the matching entry acts; for any other id the loop does nothing and the cast
            // stays reported as carried out.
            if (item.id != id) continue;
            if (const auto& choose = spellCastingServices().chooseItem) {
                choose(*caster, id, item.mode, done);
                later = true;
            } else {
                showMessage(text(kItemChoiceMissingText));
                *cast = false;
            }
        }
    }

    // A spell carried out outside battle takes a game turn, whatever it did.
    getWorld().turnsToPass += 1;
    return later;
}

}  // namespace

// Starts all zero, so a party cast made before castSpell has marked any slot reaches nobody.
std::array<std::int32_t, 8> partyCastMarks{};

SpellCastingServices& spellCastingServices() {
    // A function-local static, so the hooks that are installed stay in place for the whole run.
    static SpellCastingServices services;
    return services;
}

void performSpell(Character* caster, std::uint32_t spellId, int level, bool onSelf, bool partyCast, SpellDone done) {
    // The hook is checked before the null caster check, so an installed hook also sees casts that
    // have no caster.
    if (const auto& perform = spellCastingServices().perform) {
        perform(caster, spellId, level, onSelf, partyCast, std::move(done));
        return;
    }
    if (!caster) {
        if (done) done(false);
        return;
    }
    if (runningBattle()) {
        // In battle the spell becomes battle events; a caster without a fighter (not
        // on the field) has nothing to cast from.
        if (Fighter* fighter = fighterOf(*caster))
            performSpellInBattle(*fighter, spellId, std::max(level, 1), onSelf, std::move(done));
        else if (done)
            done(false);
        return;
    }
    // A copy: the record's callbacks run while screens may come and go.
    const Spell spell = SpellDatabase::instance().find(spellId);
    bool cast = true;
    // done is called here only when performOutOfBattle did not hand it to a screen, so it runs
    // exactly once in either case.
    if (!performOutOfBattle(caster, spell, std::max(level, 1), onSelf, partyCast, done, &cast) && done) done(cast);
}

void castSpell(Character* caster, std::uint32_t spellId, int level, bool partyCast) {
    if (!caster) return;
    Fighter* fighter = fighterOf(*caster);
    const Spell& spell = SpellDatabase::instance().find(spellId);
    const std::uint32_t id = spell.id;
    level = std::max(level, 1);
    // Shamans pay half for Summon spells. Example: manaPerLevel 10 at level 3 costs 30 mana, or 15
    // for a shaman.
    const std::int64_t divisor = caster->characterClass == kClassShaman && spell.kind == SpellKind::Summon ? 2 : 1;
    const std::int64_t mana = caster->mana();
    const std::int64_t single = std::int64_t{spell.manaPerLevel} * level / divisor;
    // The check uses the cost for a single target; the action is not spent when the mana falls
    // short.
    if (mana < single) return;
    // The action is spent before the party check, so a party cast that finds nobody to mark still
    // uses the fighter's action.
    if (fighter) spendCastingAction(*fighter);

    PartyData& party = getParty();
    std::int64_t count = 1;
    if (partyCast) {
        partyCastMarks.fill(0);
        count = 0;
        for (int slot = 0; slot < party.membersEnd(); ++slot) {
            Character& m = party.member(slot);
            std::int32_t mark = 1;
            // A slot gets no mark if it is empty or dead, if it already has a friendly effect of
            // this spell, or if the spell's canAffect refuses it.
            if (m.deadOrAbsent != 0 || m.name == kEmptySlotName) mark = 0;
            else if (spell.kind == SpellKind::FriendlyEffect && m.effects.count(id) != 0) mark = 0;
            else if (spell.canAffect && !spell.canAffect(m)) mark = 0;
            partyCastMarks[std::size_t(slot)] = mark;
            count += mark;
        }
        if (count == 0) return;
    }

    const std::int64_t maxMana = caster->maxMana();
    // The cost grows with the number of marked members and is divided after multiplying. Example:
    // a shaman Summon with manaPerLevel 10, level 3 and 3 members costs 10*3*3/2 = 45.
    const std::int64_t total = std::int64_t{spell.manaPerLevel} * count * level / divisor;
    const std::int64_t left = std::clamp<std::int64_t>(mana - total, 0, std::max<std::int64_t>(maxMana, 0));
    // Mana is stored as a 16-bit fraction of the maximum and is charged before the roll, so a
    // failed cast still costs mana. Example: 50 left of 200 gives 50*65535/200 = 16383.
    caster->manaFraction = maxMana > 0 ? static_cast<std::uint16_t>(left * 65535 / maxMana) : 0;

    const float chance = std::clamp(caster->spellSuccessChance(id, level, false, false), 0.0f, 1.0f);
    if (!partyCast) {
        if (!partyResting) playSound(kSampleCast);
        // The roll lies in 0..1 in steps of 1/99. Because the check is chance >= roll, a chance of
        // 1 always succeeds, and even a chance of 0 succeeds on a roll of 0 (1 in 100).
        const float roll = static_cast<float>(std::rand() % 100) / 99.0f;
        if (chance >= roll) {
            // Spell Power doubles the level only after the roll, so the success chance was
            // computed with the undoubled level.
            if (caster->hasEffect(spellid::kSpellPowerEffect)) level *= 2;
            if (fighter) gainCastingPractice(*caster, chance);
            performSpell(caster, id, level, false, false);
        } else {
            spellFailed(caster, chance);
        }
        return;
    }
    bool any = false;
    // Each marked member rolls on its own; a member whose roll fails is unmarked, and the whole
    // cast fails only when every roll fails.
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        std::int32_t& mark = partyCastMarks[std::size_t(slot)];
        if (mark != 1) continue;
        const float roll = static_cast<float>(std::rand() % 100) / 99.0f;
        mark = chance >= roll ? 1 : 0;
        any = any || mark == 1;
    }
    playSound(kSampleCast);
    if (any)
        performSpell(caster, id, level, false, true);
    else
        spellFailed(caster, chance);
}

void spellFailed(Character* caster, float chance) {
    if (!caster) return;
    // A caster with a fighter gets the battle version of the failure, which has its own message,
    // and no game turn is added here.
    if (Fighter* fighter = fighterOf(*caster)) {
        spellFailedInBattle(*fighter, chance);
        return;
    }
    showMessage(formatString(text(kSpellFailedText), caster->name));
    playSound(kBankSpellFailed);
    getWorld().turnsToPass += 1;
}

void applySpellToCharacter(Character* caster, Character* target, std::uint32_t spellId, int level) {
    if (!target) return;
    const Spell spell = SpellDatabase::instance().find(spellId);
    // A record without an apply callback changes nothing, but the permanent effects are still
    // refreshed.
    if (spell.apply) spell.apply(*target, caster, level);
    target->refreshPermanentEffects();
}

void castOnCharacters(std::uint32_t spellId, Character* caster, int level, const std::vector<Character*>& targets) {
    const Spell spell = SpellDatabase::instance().find(spellId);
    // The effect sound plays once for the whole group, before any target; null targets are
    // skipped, and an empty message is not shown.
    if (spell.effectSoundId != 0) playSound(spell.effectSoundId);
    for (Character* target : targets) {
        if (!target) continue;
        applySpellToCharacter(caster, target, spell.id, level);
        if (spell.effectMessage) {
            const std::string message = spell.effectMessage(*target);
            if (!message.empty()) showMessage(message);
        }
    }
}

void healCharacter(Character* target, std::uint32_t spellId, int level) {
    if (!target || target->deadOrAbsent != 0) return;
    // Minor heals give 15..19 per level, Serious 50..69 and Critical 100..199; any other id uses
    // the Minor values. Example: Serious at level 2 gives 100..138.
    int base = 15, spread = 5;
    if (spellId == kHealSeriousId) {
        base = 50;
        spread = 20;
    } else if (spellId == kHealCriticalId) {
        base = 100;
        spread = 100;
    }
    const std::int64_t gain = std::int64_t{level} * (base + std::rand() % spread);
    // The product is formed in 64 bits and capped at INT32_MAX before it narrows to the int32 that
    // changeHitPoints takes.
    target->changeHitPoints(static_cast<std::int32_t>(std::min<std::int64_t>(gain, INT32_MAX)));
}

void healingEffect(Character*, int level) {
    PartyData& party = getParty();
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        Character& m = party.member(slot);
        // Members at full hit points (fraction 65535) get no heal and no log line.
        if (!isLiving(m) || m.hitPointFraction >= 65535) continue;
        std::int32_t amount = 45 * level;
        // 45*level plus 0..15*level, so 45..60 per level; at level 0 the amount stays 0.
        if (level != 0) amount += sharedRandom().uniformInt(0, 0x7FFFFFFF) % (15 * level + 1);
        m.changeHitPoints(amount);
        MessageLog::instance().add(formatString(text(kHealedText), m.name), false, false);
    }
    playSound(kBankHeal);
}

void massDispel() {
    if (runningBattle()) {
        massDispelInBattle();
        return;
    }
    // Outside battle the sound plays even when nobody has anything that can be dispelled.
    playSound(kSampleDispel);
    PartyData& party = getParty();
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        Character& m = party.member(slot);
        if (isLiving(m)) dispelCharacter(&m, kMassDispelId);
    }
}

void learnSpell(Character* learner, Item* book) {
    if (!learner || !book || book->empty()) return;
    const SpellDatabase& table = SpellDatabase::instance();
    std::vector<std::uint32_t> ids;
    const BaseItem* base = ItemDatabase::instance().baseOf(*book);
    // A base item that lists spells teaches all of them; otherwise the book's content field gives
    // the single spell id.
    if (base && !base->Spells.empty())
        ids.assign(base->Spells.begin(), base->Spells.end());
    else
        ids.push_back(book->descriptor.content);
    // Only the first id is checked against the table.
    if (!table.contains(ids.front())) return;

    std::int32_t hardest = 0;
    std::int32_t school = kSchoolMagic;
    bool knowsAll = true;
    for (std::uint32_t id : ids) {
        // An id the table lacks counts as its first record, as every lookup does.
        const Spell& spell = table.find(id);
        hardest = std::max(hardest, spell.hardness);
        // The school comes from the last spell in the list, and it picks the skill used for the
        // roll.
        school = spell.school;
        if (!learner->knownSpells.count(id)) knowsAll = false;
    }
    MessageLog& log = MessageLog::instance();
    const StringTable& texts = getStringTable();
    // When every spell is already known, only a message is logged: no game turns pass and the book
    // is kept.
    if (knowsAll) {
        const std::uint32_t textId = ids.size() == 1 ? spellid::kBookAlreadyKnownText : spellid::kBookAllKnownText;
        log.add(formatString(texts.get(textId), learner->name), false, false);
        return;
    }
    getWorld().turnsToPass += 100;
    const std::int32_t skill = learner->skillValue(school == kSchoolPrayer ? kSkillPrayer : kSkillMagic);
    // Example: skill 80 against hardness 30 gives 30, a 30% chance. A result of zero or below can
    // never succeed.
    const std::int32_t chance = std::min(skill - hardest - 20, 100);
    if (std::rand() % 100 < chance) {
        for (std::uint32_t id : ids) {
            learner->knownSpells.insert(id);
            log.add(replacePlaceholders(texts.get(spellid::kSpellLearntText),
                                        {{"%learner", learner->name}, {"%spellname", table.find(id).name}}),
                    false, false);
        }
        book->clear();
        learner->updateEncumbrance();
        return;
    }
    log.add(formatString(texts.get(spellid::kSpellNotLearntText), learner->name), false, false);
    // rand()%60 > 45 holds for 46..59, so a failed attempt loses the book 14 times in 60.
    if (std::rand() % 60 > 45) {
        log.add(texts.get(spellid::kBookLostText), false, false);
        book->clear();
        learner->updateEncumbrance();
    }
}

}  // namespace drav
