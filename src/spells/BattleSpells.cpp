/*
 * Carries out spells during a battle: the cost of casting (moves, initiative, practice experience,
 * failure mishaps), the choice of target by player or script, and the beneficial and hostile
 * effects on fighters. Most effects are not applied at once. They are queued on the running battle
 * as steps (sounds, view centring, custom lambdas, messages, waits) that play out in order. The
 * lambdas look fighters up again by id or cell, so each step sees the field as it is when it runs,
 * including no fighter at all. The battle state's damageResults stack passes values from one
 * queued step to a later step or condition block.
 */
#include "spells/BattleSpells.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleScreenServices.h"
#include "battle/BattleVision.h"
#include "battle/Damage.h"
#include "battle/SpecialAbilities.h"
#include "core/Config.h"
#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "spells/BallEffects.h"
#include "spells/BattleSpellIds.h"
#include "spells/BattleSpellsInternal.h"
#include "spells/CloudEffects.h"
#include "spells/ElementalEffects.h"
#include "spells/FlareEffects.h"
#include "spells/HitEffects.h"
#include "spells/LightEffects.h"
#include "spells/MissileEffects.h"
#include "spells/SpellCallbacks.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "world/PartyBump.h"

namespace drav {

using namespace bspellid;

namespace bsp {

// Looks up a text id in the shared string table.
const char* text(std::uint32_t id) { return getStringTable().get(id); }

// The name form used for message subjects here; Drain Life's target text uses a different
// displayName form.
std::string nameOf(const Fighter& f) { return f.displayName(0, true, false); }

std::string withName(std::uint32_t textId, const Fighter& f) { return formatString(text(textId), nameOf(f)); }

// Substitutes the name only for the "%s" placeholder, through replacePlaceholders rather than
// formatString.
std::string replaceFirstName(std::uint32_t textId, const std::string& name) {
    return replacePlaceholders(text(textId), {{"%s", name}});
}

// Null when no battle is running; callers test it before use.
Battle* battle() { return runningBattle(); }

// The fighter whose turn it is, or null outside battle.
Fighter* current() {
    Battle* b = battle();
    return b ? b->activeFighter : nullptr;
}

// Both the present flag and inBattle must hold, so a fighter whose present flag is cleared (as
// Reality Ripple does) drops out of every list built from this.
bool fightsOn(const Fighter& f) { return f.present && f.inBattle(); }

// A snapshot of pointers taken in the map's order, skipping null entries; empty outside battle.
std::vector<Fighter*> fightersInBattle() {
    std::vector<Fighter*> out;
    if (Battle* b = battle())
        for (const auto& [id, f] : b->fighters)
            if (f && fightsOn(*f)) out.push_back(f.get());
    return out;
}

// Queues a one-second message saying a spell's effect is missing.
void effectMissing() {
    if (Battle* b = battle()) b->queueMessage(text(kEffectMissingText), 1.0);
}

// Asks the caster's script for a cell. The result is (-1, -1) when there is no script, the script
// lacks the function, or the call throws.
IntVector2 scriptTargetPoint(Fighter& caster, const std::string& spellName) {
    if (!caster.script || !caster.script->hasFunction("getSpellTargetPoint")) return {-1, -1};
    try {
        return caster.script->call<IntVector2>("getSpellTargetPoint", caster.id, spellName);
    } catch (const std::exception& e) {
        // A failing script is data gone wrong: reported, and the spell finds no target.
        const std::string text = "Script " + caster.script->path() + " failed in getSpellTargetPoint: " + e.what();
        std::fprintf(stderr, "%s\n", text.c_str());
        // The failure also goes to the battle log so it shows on screen.
        if (Battle* b = battle()) b->pushMessage(text);
        return {-1, -1};
    }
}

// Cells are 32 pixels square, so cell (2, 3) has its centre at pixel (80, 112).
IntVector2 pixelCentre(IntVector2 cell) { return {cell.x * 32 + 16, cell.y * 32 + 16}; }

// The cell a spell aims at: the given target's, the script's for a computer
// fighter, else the first cell the player's targeting chose; (-1, -1) for none.
IntVector2 targetPoint(Fighter& caster, const Spell& spell, Fighter* target, bool scriptAllowed) {
    if (target) return target->cell();
    Battle* b = battle();
    if (!b) return {-1, -1};
    // Only aiControlled == 1 takes the script route; any other value falls through to the player's
    // targeting cells.
    if (scriptAllowed && caster.aiControlled == 1) {
        return scriptTargetPoint(caster, spell.name);
    }
    // Only the first chosen cell is used; the others are dropped.
    const std::vector<IntVector2> cells = b->takeTargetCells();
    if (cells.empty()) return {-1, -1};
    return cells.front();
}

// Every cell the player's targeting chose. A list whose first cell has x == -1 counts as cancelled
// and comes back empty.
std::vector<IntVector2> playerCells() {
    Battle* b = battle();
    if (!b) return {};
    std::vector<IntVector2> cells = b->takeTargetCells();
    if (!cells.empty() && cells.front().x == -1) cells.clear();
    return cells;
}

}  // namespace bsp

using namespace bsp;

// A function-local static: created on first use and shared by all effect code. Its callbacks can
// be empty, so callers test each one before calling it.
SpellEffectServices& spellEffectServices() {
    static SpellEffectServices services;
    return services;
}

namespace spl {

// Strength is forced to 1. A negative remaining time restarts at the given seconds; otherwise the
// seconds are added, so 20 remaining plus 20 gives 40, while -1 plus 20 gives 20.
void addEffectTime(Character& character, std::uint32_t effectId, std::int32_t seconds) {
    EffectState& e = character.effects[effectId];
    e.strength = 1;
    if (e.seconds < 0)
        e.seconds = seconds;
    else
        e.seconds += seconds;
}

// Sets the position directly; no path is walked.
void teleportFighter(Fighter& fighter, IntVector2 cell) { fighter.setPosition(cell); }

}  // namespace spl

// ---- casting ------------------------------------------------------------------------

void spendCastingAction(Fighter& caster) {
    // Under the experimental mechanics a cast ends all movement; otherwise it costs one move,
    // floored at zero.
    if (config().experimentalCombatMechanics)
        caster.turn.movesLeft = 0;
    else
        caster.turn.movesLeft = std::max(caster.turn.movesLeft - 1, 0);
    // Pushes the caster's next turn back by a fixed 10000 initiative.
    caster.turn.initiativeDelay += 10000;
    // Vision is refreshed first so the canSee test uses current lines of sight. Every other
    // fighter that sees the cast then marks the caster as a known caster for its AI.
    for (Fighter* f : fightersInBattle()) {
        if (f->vision) f->vision->update(*battle());
        if (f != &caster && f->canSee(caster)) f->ai.knownCasters[caster.id] = 1;
    }
}

void gainCastingPractice(Character& caster, float chance) {
    // The harder the spell, the more practice. For chance 0.6, p = trunc(0.4 * 25 + 18) = 28, and
    // gain is 28 to 32. Practice boots add 7, and being the party's least experienced member adds
    // another 28.
    const std::int64_t p = static_cast<std::int64_t>((1.0f - chance) * 100.0f * 0.25f + 18.0f);
    std::int64_t gain = p + std::rand() % 5;
    if (caster.inventory.equipment[kSlotBoots].descriptor.baseId == kPracticeBoots) gain += p / 4;
    if (leastExperiencedMember() == &caster) gain += p;
    caster.experience += gain;
}

void spellFailedInBattle(Fighter& caster, float chance) {
    Battle* b = battle();
    if (!b) return;
    // The failure animation, sound and message are queued whatever the mishap roll gives.
    b->queueCenterView(caster.cell(), true, true);
    b->queueAnimateFighter(caster.id);
    b->queueWait(0.3);
    b->queueUnanimateFighter(caster.id);
    b->queuePlaySound(spellid::kBankSpellFailed);
    b->queueMessage(withName(spellid::kSpellFailedText, caster), 1.0);
    // A mishap needs r < 1 - chance, with r drawn from [0.2, 1). For chance 0.6 that is r < 0.4, a
    // 25% risk. At chance 0.8 or higher no mishap can happen.
    const float r = sharedRandom().uniformReal(0.2f, 1.0f);
    if (!(r < 1.0f - chance)) return;
    Character* c = caster.character;
    if (!c) return;
    // An even draw means confusion, an odd one means stun. An immune caster gets nothing and no
    // message, and the other mishap is not tried instead.
    if (sharedRandom().uniformInt(0, 16777215) % 2 == 0) {
        if (c->hasSpecialPower(bspellid::kPowerCanNotGetConfused)) return;
        // The effect is added only when this queued step runs; the lambda holds the Character
        // pointer itself.
        b->queueCustom(std::function<void()>([c] { spl::addEffectTime(*c, spellid::kConfusionEffect, 20); }));
        b->queueMessage(withName(kConfusedMishapText, caster), 1.0);
    } else {
        if (c->hasSpecialPower(kPowerCanNotStun)) return;
        b->queueCustom(std::function<void()>([c] { spl::addEffectTime(*c, spellid::kStunnedEffect, 20); }));
        // Stun also strips the caster's remaining moves.
        b->queueLoseAllMoves(caster.id);
        b->queueMessage(withName(kStunnedMishapText, caster), 1.0);
    }
}

void performSpellInBattle(Fighter& caster, std::uint32_t spellId, std::int32_t level, bool onSelf,
                          std::function<void(bool)> done) {
    // done reports whether the spell was actually cast; without a battle it gets false at once.
    Battle* b = battle();
    if (!b) {
        if (done) done(false);
        return;
    }
    b->queueClearMessage();
    // The caster's moves are gone before any effect is resolved.
    b->queueLoseAllMoves(caster.id);
    b->queueAnimateFighter(caster.id);
    b->queueCenterView(caster.cell(), true, true);
    b->queueWait(b->quickCombat ? 0.05 : 0.3);
    b->queueUnanimateFighter(caster.id);
    // A cast on oneself skips targeting and happens immediately.
    if (onSelf) {
        castBattleSpell(&caster, spellId, &caster, level);
        if (done) done(true);
        return;
    }
    const Spell& spell = SpellDatabase::instance().find(spellId);
    // A player-controlled caster of a cell-picking spell first gets a targeting action. Its
    // callback captures ids and level by value, finds the caster again, and casts only if the
    // caster still exists and the result is not empty. On cancel, done receives false.
    if (spell.targeting.picksCell && caster.aiControlled == 0) {
        const std::int32_t casterId = caster.id;
        const std::uint32_t id = spell.id;
        caster.queueAction(std::make_unique<TargetingBattleAction>(
            caster, spell.targeting, [casterId, id, level, done](const TargetingResult& result) {
                Battle* bb = battle();
                Fighter* f = bb ? bb->findFighter(casterId) : nullptr;
                const bool cast = f && !result.isEmpty();
                if (cast) castBattleSpell(f, id, nullptr, level);
                if (done) done(cast);
            }));
        return;
    }
    // Every other case, computer fighters included, casts with no explicit target.
    castBattleSpell(&caster, spellId, nullptr, level);
    if (done) done(true);
}

void massCure() {
    static constexpr std::uint32_t kCured[] = {spellid::kConfusionEffect, spellid::kStunnedEffect,
                                               gridid::kStunMonsterEffect, gridid::kConfuseMonsterEffect,
                                               gridid::kSleepEffect,       spellid::kDiseasedEffect,
                                               spellid::kPanicEffect};
    Battle* b = battle();
    // Each of the listed effects is removed wherever present.
    if (!b) {
        // Out of battle the prayer reaches the party: every living member is cured,
        // or the mana would buy nothing.
        if (!hasParty()) return;
        PartyData& party = getParty();
        for (int slot = 0; slot < party.membersEnd(); ++slot) {
            Character& m = party.member(slot);
            // Dead or absent members and empty slots are skipped.
            if (m.deadOrAbsent != 0 || m.name == kEmptySlotName) continue;
            bool cured = false;
            for (std::uint32_t id : kCured)
                if (m.hasEffect(id)) {
                    m.removeEffect(id);
                    cured = true;
                }
            // A message appears only for members who had at least one listed effect.
            if (cured) MessageLog::instance().add(formatString("%s is cured.", m.name), false, false);
        }
        return;
    }
    // In battle, every fighter not hostile to the current fighter, the caster included, loses its
    // bleeding and the listed effects immediately. No per-fighter message is shown.
    Fighter* caster = current();
    if (!caster) return;
    for (Fighter* f : fightersInBattle()) {
        if (caster->isHostileTo(*f)) continue;
        f->bleeding = 0;
        for (std::uint32_t id : kCured) f->character->removeEffect(id);
    }
    b->queueClearMessage();
    b->queueWait(0.5);
}

void massDispelInBattle() {
    Battle* b = battle();
    Fighter* caster = current();
    if (!b || !caster) return;
    static constexpr std::uint32_t kMassDispel = crc32("Mass Dispel");
    // For each friendly fighter, a queued step dispels and pushes 1 or 0 onto damageResults. The
    // condition block then pops that value, so the sound, centring, message and wait happen only
    // for fighters that actually lost something.
    for (Fighter* f : fightersInBattle()) {
        if (caster->isHostileTo(*f)) continue;
        const std::int32_t id = f->id;
        Battle* bb = b;
        // The fighter is looked up by id when the step runs; a vanished fighter pushes 0.
        b->queueCustom(std::function<void()>([bb, id] {
            Fighter* t = bb->findFighter(id);
            const bool removed = t && t->character && dispelCharacter(t->character, kMassDispel);
            bb->state.damageResults.push_back({removed ? 1 : 0, id});
        }));
        b->queueBeginCondition([bb] {
            // An empty stack counts as nothing removed.
            if (bb->state.damageResults.empty()) return false;
            const bool removed = bb->state.damageResults.back().dealt != 0;
            bb->state.damageResults.pop_back();
            return removed;
        });
        b->queuePlaySound(spellid::kSampleDispel);
        b->queueCenterView(f->cell(), true, true);
        b->pushMessage(withName(spellid::kDispelledText, *f));
        b->queueWait(b->messageWaitSeconds());
        b->queueEndCondition();
    }
}

// ---- the beneficial path --------------------------------------------------------------

void applySpellAtCell(std::int32_t x, std::int32_t y, std::uint32_t spellId, std::int32_t level) {
    // Heal spells first get their own queued steps. Then, if the spell's kind is FriendlyEffect or
    // Light, the generic steps follow, so such a heal runs both.
    Battle* b = battle();
    if (!b) return;
    const IntVector2 cell{x, y};
    Fighter* t = b->fighterAt(cell);
    Fighter* cur = current();
    Character* caster = cur ? cur->character : nullptr;
    const Spell& spell = SpellDatabase::instance().find(spellId);
    const std::uint32_t id = spell.id;
    // The roll is level * (base + rand % spread): Minor 15–19, Serious 50–69, Critical 100–199 per
    // level. For example, Serious at level 2 heals 100 to 138.
    static constexpr std::uint32_t kHeals[3] = {crc32("Heal Minor Wounds"), crc32("Heal Serious Wounds"),
                                                crc32("Heal Critical Wounds")};
    if (t && (id == kHeals[0] || id == kHeals[1] || id == kHeals[2])) {
        const std::int32_t base = id == kHeals[0] ? 15 : id == kHeals[1] ? 50 : 100;
        const std::int32_t spread = id == kHeals[0] ? 5 : id == kHeals[1] ? 20 : 100;
        const std::int32_t tid = t->id;
        b->queueStartTimer();
        b->queueCenterView(t->cell(), true, true);
        b->queueCustom(std::function<void()>([b, tid, base, spread, level] {
            Fighter* f = b->findFighter(tid);
            if (!f || !f->character) return;
            // The amount is rolled when the step runs, not when it is queued.
            const std::int32_t amount = level * (base + std::rand() % spread);
            f->character->changeHitPoints(amount);
            if (const auto& number = spellEffectServices().healNumber) number(f->pixelCenter(), amount);
        }));
        Character* tc = t->character;
        if (spell.effectMessage && tc) b->pushMessage(spell.effectMessage(*tc));
        b->queuePlaySound(spellid::kBankHeal);
        if (!b->quickCombat) b->queueWaitUntilParticlesDone();
        b->queueWaitTimer(static_cast<float>(b->messageWaitSeconds()));
    }
    if (spell.kind != SpellKind::FriendlyEffect && spell.kind != SpellKind::Light) return;
    // The generic steps run only if someone still stands on the cell at that time. They look the
    // fighter up by cell rather than id, so they affect whoever stands there then.
    b->queueBeginCondition([b, cell] { return b->fighterAt(cell) != nullptr; });
    if (spell.effectSoundId != 0) b->queuePlaySound(spell.effectSoundId);
    if (t) b->queueCenterView(t->cell(), true, true);
    // The caster's Character pointer is captured at queue time and handed to the spell's apply
    // callback.
    b->queueCustom(std::function<void()>([b, cell, id, caster, level] {
        Fighter* f = b->fighterAt(cell);
        if (!f || !f->character) return;
        const Spell& s = SpellDatabase::instance().find(id);
        if (s.apply) s.apply(*f->character, caster, level);
        if (!s.particleFile.empty())
            if (const auto& show = spellEffectServices().particleFile) show(s.particleFile, f->pixelCenter());
    }));
    // The message text is built when it is shown; it is empty if the fighter or the message
    // callback is missing.
    b->queueMessageFunction(
        [b, cell, id]() -> std::string {
            Fighter* f = b->fighterAt(cell);
            const Spell& s = SpellDatabase::instance().find(id);
            if (!f || !f->character || !s.effectMessage) return {};
            return s.effectMessage(*f->character);
        },
        1.0);
    b->queueEndCondition();
}

// ---- the hostile path -----------------------------------------------------------------

namespace {

// Spell ids are the crc32 of the spell name and are compared with spell.id below.
constexpr std::uint32_t kConfuseMonster = crc32("Confuse Monster");
constexpr std::uint32_t kMassConfusion = crc32("Mass Confusion");
constexpr std::uint32_t kMassHaemophilia = crc32("Mass Haemophilia");
constexpr std::uint32_t kAntiMagic = crc32("Anti-magic");
constexpr std::uint32_t kSlowMonster = crc32("Slow Monster");
constexpr std::uint32_t kBlink = crc32("Blink");
constexpr std::uint32_t kMassBlink = crc32("Mass Blink");
constexpr std::uint32_t kRealityRipple = crc32("Reality Ripple");
constexpr std::uint32_t kCharm = crc32("Charm");
constexpr std::uint32_t kDrainLife = crc32("Drain Life");
constexpr std::uint32_t kDeath = crc32("Death");
constexpr std::uint32_t kFrozenLegs = crc32("Frozen Legs");

// A random cell free of blocks, walls, webs, cages and fighters; the field always
// has one while fighters stand on it, but the search is bounded all the same.
IntVector2 randomFreeCell(Battle& b) {
    // An empty field rect falls back to the full grid size.
    const std::int32_t w = b.field.rect.w > 0 ? b.field.rect.w : kBattleGridSize;
    const std::int32_t h = b.field.rect.h > 0 ? b.field.rect.h : kBattleGridSize;
    // After 100000 misses the result is (-1, -1); callers test x >= 0 before teleporting.
    for (int tries = 0; tries < 100000; ++tries) {
        const IntVector2 c{std::rand() % w, std::rand() % h};
        if (b.isCellFree(c, true)) return c;
    }
    return {-1, -1};
}

}  // namespace

std::int32_t magicResistanceAgainst(const Character& target, const Character* caster) {
    // Mind Penetration above 100 raises the resistance fraction to a power above 1, which lowers
    // it. With resistance 50 and skill 270 the exponent is 2, giving 25. Without a caster the
    // skill is 0 and resistance stays unchanged.
    double r = target.resistance(kMagicResistance);
    const std::int32_t s = caster ? caster->skillValue(kSkillMindPenetration) : 0;
    if (s > 100) r = std::trunc(100.0 * std::pow(r / 100.0, (s - 100) / 170.0 + 1.0));
    return static_cast<std::int32_t>(r);
}

bool applySpellToFighter(Fighter* target, std::int32_t casterSide, std::uint32_t spellId, bool silent,
                         std::int32_t level, bool noResistMessage) {
    Battle* b = battle();
    if (!b || !target || !target->character) return false;
    Fighter* cur = current();
    Character* c = cur ? cur->character : nullptr;
    Character* tc = target->character;
    const Spell& spell = SpellDatabase::instance().find(spellId);
    const std::uint32_t id = spell.id;
    const std::int32_t L = level;
    const std::int32_t tid = target->id;

    // Spells from the target's own side meet no resistance.
    const std::int32_t resistance = casterSide == target->side ? 0 : magicResistanceAgainst(*tc, c);
    // A roll of 0 to 99 must exceed the resistance. At resistance 0, 99 casts in 100 land; at 100
    // or more, none land.
    const bool landed = std::rand() % 100 > resistance;
    const std::string name = nameOf(*target);

    if (landed) {
        if (id == kConfuseMonster) {
            std::int32_t d = 0;
            std::string message;
            if (tc->hasSpecialPower(bspellid::kPowerCanNotGetConfused)) {
                message = text(spellid::kNoEffectText);
                // An immune target teaches the current fighter's AI about the immunity, unless the
                // cast is silent.
                if (!silent && cur) cur->ai.knownImmunities[tid].insert(id);
            } else {
                // d lies in 2L to 5L and is stored as d * 10 seconds, so level 2 gives 40 to 100
                // seconds.
                d = sharedRandom().uniformInt(2 * L, 5 * L);
                message = formatString(text(kConfusedText), name);
            }
            b->queueStartTimer();
            b->queuePlaySound(spell.effectSoundId);
            if (d != 0)
                b->queueCustom(std::function<void()>([tc, d] { spl::addEffectTime(*tc, kConfuseMonster, d * 10); }));
            b->pushMessage(message);
            b->queueCenterView(target->cell(), true, true);
            const vec2 point = target->pixelCenter();
            b->queueCustom(std::function<void()>([point, L] {
                if (const auto& burst = spellEffectServices().statusBurst) burst(point, L);
            }));
            if (!b->quickCombat) b->queueWaitUntilParticlesDone();
            b->queueWaitTimer(static_cast<float>(b->messageWaitSeconds()));
        } else if (id == kMassConfusion) {
            // Mass Confusion plays its sound and adds the effect immediately, without queued
            // steps; duration is (2 or 3) * L * 10 seconds.
            playSound(spell.effectSoundId);
            if (!tc->hasSpecialPower(bspellid::kPowerCanNotGetConfused))
                tc->addEffect(kConfuseMonster, 1, (std::rand() % 2 + 2) * L * 10);
        } else if (id == kMassHaemophilia) {
            // Bleeding grows by 8 to 13 per level.
            if (!tc->hasSpecialPower(bspellid::kPowerDoesNotBleed)) target->bleeding += (std::rand() % 6 + 8) * L;
        } else if (id == kAntiMagic) {
            const std::string message = formatString("%s feels mentally exhausted!", name);
            // The mana loss is random below 30% of current mana. With 3 mana or less the bound is
            // 0 and nothing is lost. The effect itself lasts L * 600 seconds.
            const std::int32_t bound = tc->mana() * 30 / 100;
            tc->changeMana(-(bound > 0 ? std::rand() % bound : 0));
            tc->addEffect(kAntiMagic, 1, L * 600);
            b->queueCenterView(target->cell(), true, true);
            b->queueMessage(message, 1.0);
        } else if (id == kSlowMonster) {
            // Lasts 3 to 6 times L * 10 seconds.
            tc->addEffect(kSlowMonster, 1, (std::rand() % 4 + 3) * L * 10);
            b->queueCenterView(target->cell(), true, true);
            b->queueMessage(formatString("%s slows down!", name), 1.0);
        } else if (id == kBlink) {
            // The destination is chosen now and used when the step runs. If no free cell was
            // found, the sound and message still play.
            const IntVector2 cell = randomFreeCell(*b);
            if (cell.x >= 0)
                b->queueCustom(std::function<void()>([b, tid, cell] {
                    if (Fighter* f = b->findFighter(tid)) spl::teleportFighter(*f, cell);
                }));
            b->queuePlaySound(spell.castSoundId);
            b->queueMessage("Blink!", 1.0);
        } else if (id == kMassBlink) {
            // Mass Blink moves the target at once, without sound or message.
            const IntVector2 cell = randomFreeCell(*b);
            if (cell.x >= 0) spl::teleportFighter(*target, cell);
        } else if (id == kRealityRipple) {
            // The target loses its moves and its present flag, so fightersInBattle skips it while
            // the effect, 3 or 4 times L * 10 seconds, lasts.
            target->turn.movesLeft = 0;
            tc->addEffect(kRealityRipple, 1, (std::rand() % 2 + 3) * L * 10);
            target->present = 0;
        } else if (id == kCharm) {
            // Charm acts only on targets outside the current fighter's side.
            if (!cur || target->side != cur->side) {
                const std::int32_t casterSideNow = cur ? cur->side : casterSide;
                const std::int32_t seconds = L * (std::rand() % 3 + 4) * 10;
                b->queuePlaySound(spell.hexSoundId);
                b->queueCustom(std::function<void()>([b, tid, casterSideNow, seconds] {
                    Fighter* f = b->findFighter(tid);
                    if (!f || !f->character) return;
                    // A party caster turns the target into an ally, an enemy caster into an enemy.
                    // For other sides the side stays, but the charm effect is still added.
                    if (casterSideNow == kSideParty) f->side = kSideAlly;
                    else if (casterSideNow == kSideEnemy) f->side = kSideEnemy;
                    spl::addEffectTime(*f->character, kCharm, seconds);
                }));
                b->queueMessage(replaceFirstName(kCharmedText, name), 1.0);
            }
        } else if (id == kDrainLife) {
            // Deals 20L to 40L magic damage; undead take 0.
            Damage damage(DamageKind::Magic,
                          tc->race == kUndeadRace ? 0.0 : sharedRandom().uniformInt(20 * L, 40 * L));
            const std::string message = replacePlaceholders(
                text(kDrainLifeText),
                {{"%attacker", cur ? nameOf(*cur) : std::string()}, {"%target", target->displayName(1, false, false)}});
            const std::int32_t casterId = cur ? cur->id : 0;
            b->queueStartTimer();
            // Pushes the target's hit points from before the damage step.
            b->queueCustom(std::function<void()>([b, tc, tid] {
                b->state.damageResults.push_back({tc->hitPoints(), tid});
            }));
            b->queueApplyDamage(casterId, tid, damage, true, message);
            // Reads the top entry as the damage dealt and the entry below as the earlier hit
            // points, then heals the caster by the smaller. Draining a 15 HP target for 30
            // restores 15. With fewer than two entries nothing happens.
            b->queueCustom(std::function<void()>([b, casterId] {
                auto& stack = b->state.damageResults;
                if (stack.size() < 2) return;
                const std::int32_t dealt = stack.back().dealt;
                stack.pop_back();
                const std::int32_t before = stack.back().dealt;
                stack.pop_back();
                Fighter* f = b->findFighter(casterId);
                if (f && f->character) f->character->changeHitPoints(std::min(dealt, before));
            }));
            b->queueWaitTimerUntilDefaultMessageDelay();
        } else if (id == kDeath) {
            // Demons, undead and immaterial targets take 0; all others take ten times their
            // maximum hit points.
            const bool immune = tc->race == kDemonRace || tc->race == kUndeadRace ||
                                tc->hasSpecialPower(kPowerImmaterial);
            Damage damage(DamageKind::Magic, immune ? 0.0 : double(tc->maxHitPoints()) * 10.0);
            const std::string message = replacePlaceholders(text(kDeathText), {{"%target", name}});
            b->queueStartTimer();
            b->queueApplyDamage(cur ? cur->id : 0, tid, damage, true, message);
            b->queueWaitTimerUntilDefaultMessageDelay();
        } else if (id == kFrozenLegs) {
            // The effect lasts 20 seconds at every level; cold damage is 5 to 19 per level,
            // followed by a queued death check.
            tc->addEffect(kFrozenLegs, 1, 20);
            Damage damage(DamageKind::Cold, double((std::rand() % 15 + 5) * L));
            b->queuePlaySound(kClopSound);
            b->queueApplyDamage(cur ? cur->id : 0, tid, damage, true, formatString(text(kFrozenLegsText), name));
            b->queueWait(config().messageDelay / 1000.0);
            b->queueCheckDeath(tid, 0, true);
        } else if (spell.kind == SpellKind::Curse || spell.kind == SpellKind::HostileEffect) {
            if (spell.hexSoundId != 0) b->queuePlaySound(spell.hexSoundId);
            b->queueCenterView(target->cell(), true, true);
            // Generic curses apply when the step runs, using the caster Character captured now;
            // the message is built when shown.
            b->queueCustom(std::function<void()>([b, tid, tc, c, id, L] {
                const Spell& s = SpellDatabase::instance().find(id);
                if (s.apply) s.apply(*tc, c, L);
                Fighter* f = b->findFighter(tid);
                if (f && !s.particleFile.empty())
                    if (const auto& show = spellEffectServices().particleFile) show(s.particleFile, f->pixelCenter());
            }));
            b->pushMessageFunction([tc, id]() -> std::string {
                const Spell& s = SpellDatabase::instance().find(id);
                return s.effectMessage ? s.effectMessage(*tc) : std::string();
            });
            b->queueWait(b->messageWaitSeconds());
        }
    } else {
        // Mass and ripple spells miss without comment. Other misses report the resistance unless
        // silent or noResistMessage is set.
        const bool quietMiss = id == kMassConfusion || id == kMassHaemophilia || id == kMassBlink ||
                               id == kRealityRipple || id == kFrozenLegs;
        if (!quietMiss && !silent && !noResistMessage) b->queueMessage(replaceFirstName(kResistsText, name), 1.0);
    }

    if (cur) {
        // The current fighter's AI keeps a running estimate of the target's magic resistance,
        // weighting each outcome (0 for landed, 100 for missed) by a quarter. From 40, a miss
        // gives 55 and a landing gives 30.
        auto& known = cur->ai.knownResistances[tid];
        known[kMagicResistance] =
            static_cast<std::int32_t>(0.25 * (landed ? 0 : 100) + 0.75 * known[kMagicResistance]);
    }
    return landed;
}

void installBattleSpellsAndEffects() {
    // The spell services are installed before the visual effect families.
    installBattleSpellServices();
    fx::installBallEffects();
    fx::installHitEffects();
    installFlareEffects();
    installCloudEffects();
    installMissileEffects();
    installRaysEffects();
    // Blizzard, the fire spells around the caster, Mass Heal, lightning, Mass Confusion.
    installElementalEffects();
}

void installBattleSpellServices() {
    // Adapts the service signatures: reference targets become pointers and cells are split into x
    // and y.
    BattleSpellServices& s = battleSpellServices();
    s.applySpellToFighter = [](Fighter& target, std::int32_t side, std::uint32_t spellId, bool silent,
                               std::int32_t level, bool noResistMessage) {
        return applySpellToFighter(&target, side, spellId, silent, level, noResistMessage);
    };
    s.castBattleSpell = [](Character* caster, std::uint32_t spellId, Fighter& target, std::int32_t level) {
        // The caster Character is mapped to its fighter; failing that, the current fighter casts.
        Fighter* f = caster ? fighterOf(*caster) : nullptr;
        if (!f) f = current();
        castBattleSpell(f, spellId, &target, level);
    };
    s.applySpellAtCell = [](IntVector2 cell, std::uint32_t spellId, std::int32_t level) {
        applySpellAtCell(cell.x, cell.y, spellId, level);
    };
}

}  // namespace drav
