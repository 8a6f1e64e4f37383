// The dispatcher of spells in battle and the routes whose rules live in it:
// missiles, wounds, fields, movement, Apocalypse, Necromancy, ice and water.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "battle/BattleDraw.h"
#include "battle/BattleEvents.h"
#include "battle/BattleField.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleScreenServices.h"
#include "battle/BattleVision.h"
#include "battle/Damage.h"
#include "battle/FieldEffects.h"
#include "battle/InitiativeScheduler.h"
#include "battle/SpecialAbilities.h"
#include "core/Config.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/TextUtil.h"
#include "render/Renderer.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "spells/BattleSpellEvents.h"
#include "spells/BattleSpellIds.h"
#include "spells/BattleSpells.h"
#include "spells/BattleSpellsInternal.h"
#include "spells/SpellCallbacks.h"
#include "spells/SpellCasting.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"
#include "spells/SummonEffects.h"
#include "ui/SdlPlatform.h"
#include "world/BlockDefinitions.h"

namespace drav {

using namespace bspellid;
using namespace bsp;

namespace {

// Spell ids are compared as CRC-32 hashes of their names, so every id("...") test in this file
// matches the value stored in Spell::id; a misspelt name matches nothing and that route is skipped
// in silence.
constexpr std::uint32_t id(const char* name) { return crc32(name); }

// Hashes each name on every call and stops at the first match, so the cost grows with the length
// of the list; an empty list gives false.
bool isOneOf(std::uint32_t spell, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (crc32(n) == spell) return true;
    return false;
}

// Any one of the three effects is enough; missiles and the ball spells then shift their aim with
// jitter.
bool confusedOrBlurred(const Character& c) {
    return c.hasEffect(spellid::kConfusionEffect) || c.hasEffect(gridid::kConfuseMonsterEffect) ||
           c.hasEffect(id("Blur Vision"));
}

// Each coordinate moves independently by -1, 0 or +1, so the aim lands somewhere in the 3x3 square
// around the chosen cell. For example, rand() values 5 and 6 give offsets 5%3-1 = 1 and 6%3-1 =
// -1. The result can fall outside the field; callers pass it on without checking.
IntVector2 jitter(IntVector2 cell) { return {cell.x + std::rand() % 3 - 1, cell.y + std::rand() % 3 - 1}; }

// A second choice of cell during a spell: the battle waits for the battle screen's
// targeting mode as it does for a targeting action, takes the chosen cells, and the
// continuation runs with them. Without a screen the choice is cancelled at once.
void openSpellTargeting(Battle& b, Fighter& caster, const TargetingParams& params, IntVector2 start,
                        TargetingCallback then) {
    // The request and the open flag are set before the wait is queued, so that the wait finds a
    // targeting request when the queue reaches it.
    b.state.targetingRequest = params;
    b.state.targetingOpen = true;
    b.queueWaitUntilTargetingDone();
    // The lambda keeps a raw pointer to the battle rather than a reference, so the battle must
    // outlive the screen's callback.
    Battle* bb = &b;
    auto answer = [bb, then](const TargetingResult& result) {
        // The chosen cells are stored on the battle before the continuation runs, so code in the
        // continuation that reads the battle's target cells sees the new choice.
        bb->setTargetCells(result.cells);
        if (then) then(result);
    };
    const auto& open = battleScreenServices().openTargeting;
    // When the screen service is missing or refuses the request, the answer still runs at once
    // with a cancelled result. Every continuation must therefore handle an empty result, and those
    // in this file return early on isEmpty().
    if (open && open(caster, params, start, answer)) return;
    answer(cancelledTargeting());
}

// ---- missiles -------------------------------------------------------------------------

struct MissileRow {
    const char* name;
    std::int32_t base;
    std::int32_t spread;
    DamageKind kind;
};
// Damage per level is base + rand() % spread, so a Fire Dart rolls 9 to 14. Only spells named here
// deal damage through missile(); a Missile-kind spell that is not listed still flies and still
// runs its hit test, but it shows no message and deals no damage.
constexpr MissileRow kMissiles[] = {
    {"Fire Dart", 9, 6, DamageKind::Fire},     {"Cold Dart", 9, 6, DamageKind::Cold},
    {"Shock Dart", 9, 6, DamageKind::Shock},   {"Firebolt", 35, 25, DamageKind::Fire},
    {"Cold Bolt", 35, 25, DamageKind::Cold},   {"Shock Bolt", 35, 25, DamageKind::Shock},
    {"Boulder", 40, 80, DamageKind::Bashing},  {"Spore Bolt", 45, 25, DamageKind::Poison},
};

void missile(Battle& b, Fighter& caster, const Spell& spell, Fighter* target, std::int32_t L) {
    // A returned x of -1 means no target point could be found, and the spell ends with nothing
    // queued.
    IntVector2 aim = targetPoint(caster, spell, target, true);
    if (aim.x == -1) return;
    b.queueUpdateFighterFacing(caster.id, aim);
    // Facing is queued towards the true aim before the jitter, so a confused caster still turns to
    // the cell it chose.
    if (caster.character && confusedOrBlurred(*caster.character)) aim = jitter(aim);
    vec2 blockedAt{0, 0};
    IntVector2 end = aim;
    Fighter* hit = nullptr;
    // With a clear line the aimed cell's occupant is the hit candidate; the battle's fighter list
    // is searched first and the last match wins. When the line is blocked, the bolt stops at the
    // blocking point, truncated to a cell, and nothing is hit.
    if (b.field.traceLineOfFire(caster.cell(), aim, &blockedAt)) {
        for (Fighter* f : fightersInBattle())
            if (f->cell() == aim) hit = f;
        if (!hit) hit = b.fighterAt(aim);
    } else {
        end = {static_cast<std::int32_t>(blockedAt.x), static_cast<std::int32_t>(blockedAt.y)};
    }
    b.queueClearMessage();
    b.queuePlaySound(kMissileSound);
    b.queueCenterView(caster.cell(), true, true);
    float flight = 0.0f;
    // Without a bolt service the flight time stays 0, so both waits take no time.
    if (const auto& bolt = spellEffectServices().bolt) flight = bolt(caster.cell(), end, spell.id);
    // Half the flight is spent with the view on the caster, then the view jumps to the end cell
    // for the other half.
    b.queueWait(flight * 0.5);
    b.queueCenterView(end, true, true);
    b.queueWait(flight * 0.5);
    if (spell.id == id("Spore Bolt")) {
        Battle* bb = &b;
        // The clouds are made only when the queue reaches this step, after the flight. Each of the
        // nine cells around the end point gets a cloud with an 80% chance, provided it is on the
        // field and holds no poison cloud yet.
        b.queueCustom(std::function<void()>([bb, end, L] {
            for (std::int32_t dy = -1; dy <= 1; ++dy)
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    const IntVector2 c{end.x + dx, end.y + dy};
                    if (std::rand() % 100 < 80 && bb->field.contains(c) &&
                        !bb->field.fieldEffectOfKind(c, gridid::kPoisonCloudKind))
                        createPoisonCloud(*bb, c, L);
                }
        }));
    }
    if (hit) {
        // The chance to miss grows with distance in cells: the hit is dropped when the distance
        // exceeds a uniform roll in 0 to 100. A target 5 cells away is missed about 5% of the
        // time, and a target at range 100 or more always is.
        const IntVector2 d = end - caster.cell();
        const double distance = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
        if (distance > sharedRandom().uniformRealDouble(0.0, 100.0)) hit = nullptr;
    }
    std::string message;
    // The message is chosen after the miss roll. A hit without a hitMessage, or on a fighter
    // without a character, leaves the message empty.
    if (hit && spell.hitMessage && hit->character)
        message = spell.hitMessage(caster.character, *hit->character);
    else if (!hit && spell.castMessage)
        message = spell.castMessage();
    for (const MissileRow& row : kMissiles) {
        if (id(row.name) != spell.id) continue;
        const double mult = caster.character ? caster.character->spellDamageMultiplier(spell.id) : 1.0;
        // The roll is multiplied by level and by the caster's damage multiplier. A Fire Dart at L
        // = 2 with a multiplier of 1 deals 18 to 28 fire damage.
        const double amount = double(row.base + std::rand() % row.spread) * L * mult;
        if (hit) {
            b.queuePlaySound(kClopSound);
            b.queueStartTimer();
            b.queueApplyDamage(caster.id, hit->id, Damage(row.kind, amount), true, message);
            b.queueMessageDelayWait(b.quickCombat ? 0.1f : 1.0f);
            // The death check is queued after the damage and the message wait, so a kill is
            // resolved only once the damage has been applied.
            b.queueCheckDeath(hit->id, 0, true);
        } else {
            b.queueMessage(message, 1.0);
        }
    }
    // Quick combat skips the wait for particles.
    if (!b.quickCombat) b.queueWaitUntilParticlesDone();
}

// ---- wounds ----------------------------------------------------------------------------

void wound(Battle& b, Fighter& caster, const Spell& spell, Fighter* target, std::int32_t L) {
    const IntVector2 point = targetPoint(caster, spell, target, true);
    if (point.x == -1) return;
    b.queueUpdateFighterFacing(caster.id, point);
    // The point is taken as the target's cell at the moment of casting; an empty cell or a fighter
    // without a character ends the spell after the facing update has been queued.
    Fighter* t = b.fighterAt(point);
    if (!t || !t->character) return;
    b.queueCenterView(point, true, true);
    b.queuePlaySound(kClopSound);
    b.queueStartTimer();
    // Alignment 0 counts as evil and raises each wound's roll per level by a fixed bonus.
    const bool evil = caster.character && caster.character->alignment == 0;
    const bool turnUndead = spell.id == id("Turn Undead");
    std::int32_t perLevel = 0;
    // The per-level rolls are 8..17 (+5 if evil), 30..54 (+10) and 50..99 (+20). For example,
    // Cause Serious Wound at L = 3 from an evil caster deals 120 to 192 magic damage.
    if (spell.id == id("Cause Minor Wound")) perLevel = 8 + std::rand() % 10 + (evil ? 5 : 0);
    else if (spell.id == id("Cause Serious Wound")) perLevel = 30 + std::rand() % 25 + (evil ? 10 : 0);
    else if (spell.id == id("Cause Critical Wound")) perLevel = 50 + std::rand() % 50 + (evil ? 20 : 0);
    else {
        // The remaining case is Turn Undead at 35..49 per level (+20 if evil). It drops to 0
        // unless the target is undead and lacks the immunity power.
        perLevel = 35 + std::rand() % 15 + (evil ? 20 : 0);
        if (t->character->race != kUndeadRace || t->character->hasSpecialPower(kPowerImmuneToTurnUndead))
            perLevel = 0;
    }
    // An immune target gets a message instead of damage, pushed at once rather than queued; the
    // death check and waits below still run.
    if (turnUndead && t->character->hasSpecialPower(kPowerImmuneToTurnUndead)) {
        b.pushMessage(withName(kTurnUndeadImmuneText, *t));
    } else {
        b.queueApplyDamage(caster.id, t->id, Damage(DamageKind::Magic, double(perLevel) * L), true,
                           withName(kWoundText, *t));
    }
    b.queueMessageDelayWait(b.quickCombat ? 0.1f : 1.0f);
    b.queueCheckDeath(t->id, 0, true);
    if (!b.quickCombat) b.queueWaitUntilParticlesDone();
}

void bloodBoil(Battle& b, Fighter& caster, std::int32_t L) {
    // Only the first of the player's chosen cells counts; with no cells, or no fighter on that
    // cell, nothing happens.
    const std::vector<IntVector2> cells = playerCells();
    if (cells.empty()) return;
    b.queueUpdateFighterFacing(caster.id, cells.front());
    Fighter* t = b.fighterAt(cells.front());
    if (!t) return;
    b.queueCenterView(t->cell(), true, true);
    b.queueStartTimer();
    // Bleeding damage of 200..299 per level, rolled once when the spell is cast. L = 2 gives 400
    // to 598.
    const Damage damage(DamageKind::Bleeding, double((200 + std::rand() % 100) * L));
    b.queueApplyDamage(caster.id, t->id, damage, true, withName(kBloodBoilText, *t));
    b.queueWaitTimerUntilDefaultMessageDelay();
    b.queueCheckDeath(t->id, 0, true);
    b.queueWaitUntilParticlesDone();
}

// ---- fields ---------------------------------------------------------------------------

void createFields(Battle& b, Fighter& caster, const Spell& spell, std::int32_t L) {
    // Fire is the default kind, used by every fire-type field spell routed here. Webs take hold in
    // each cell with a 75% chance, poison clouds with 90%, and walls and fire always.
    std::uint32_t kind = gridid::kFireKind;
    float chance = 1.0f;
    if (isOneOf(spell.id, {"Create Web", "Create Great Web"})) {
        kind = gridid::kWebKind;
        chance = 0.75f;
    } else if (isOneOf(spell.id, {"Create Wall", "Create Great Wall"})) {
        kind = gridid::kWallKind;
    } else if (spell.id == id("Poison Cloud")) {
        // A poison cloud uses the spell's own id as its field kind.
        kind = spell.id;
        chance = 0.9f;
    }
    const float mult = caster.character ? caster.character->equipmentSpellDurationMultiplier() : 1.0f;
    std::vector<std::int32_t> fresh;
    std::vector<IntVector2> cells = playerCells();
    // A computer caster picks no cells on the screen: the point its script names,
    // spread over the spell's shape, or the mana would go for nothing.
    if (cells.empty() && caster.aiControlled == 1) {
        const IntVector2 p = scriptTargetPoint(caster, spell.name);
        if (p.x != -1) cells = targetShapeCells(spell.targeting.shape, p, caster.facing);
    }
    for (IntVector2 cell : cells) {
        const float u = sharedRandom().uniformReal(0.0f, 1.0f);
        if (u > chance) continue;
        // A field that already held an effect of this kind is not faded in again.
        // createFieldEffect may return null, and a failed cell is simply skipped.
        const bool had = b.field.contains(cell) && b.field.fieldEffectOfKind(cell, kind) != nullptr;
        FieldEffect* e = b.createFieldEffect(cell, kind, L, mult);
        if (e && !had) {
            // New fields start fully transparent and are kept by id, not by pointer, because the
            // fade runs later from the queue, when a field may already have been removed.
            e->alpha = 0;
            fresh.push_back(e->id);
        }
    }
    b.queueClearMessage();
    if (spell.castSoundId != 0) b.queuePlaySound(spell.castSoundId);
    Battle* bb = &b;
    // The elapsed time is shared by the copies of the queued function, so it keeps counting across
    // frames.
    auto elapsed = std::make_shared<float>(0.0f);
    b.queueCustom(std::function<bool(float)>([bb, fresh, elapsed](float dt) {
        *elapsed += dt;
        // The fade lasts 0.3 s. At 0.15 s t is 0.5 and alpha becomes lround(127.5) = 128; the step
        // reports done once 0.3 s have passed.
        const float t = std::clamp(*elapsed / 0.3f, 0.0f, 1.0f);
        for (std::int32_t fid : fresh)
            if (FieldEffect* e = bb->field.fieldEffectById(fid)) e->alpha = std::uint8_t(std::lround(t * 255.0f));
        return *elapsed >= 0.3f;
    }));
}

void landToMud(Battle& b, const Spell& spell) {
    const std::vector<IntVector2> cells = playerCells();
    if (cells.empty()) return;
    const IntVector2 c = cells.front();
    // The square runs from 3 cells before to 2 cells after the chosen cell on each axis, a 6x6
    // area that is not centred on it. Only cells whose block is flagged as land become mud.
    for (std::int32_t x = c.x - 3; x <= c.x + 2; ++x)
        for (std::int32_t y = c.y - 3; y <= c.y + 2; ++y) {
            const IntVector2 cell{x, y};
            if (!b.field.contains(cell)) continue;
            if (b.field.blockDefinition(b.field.blockAt(cell)).hasFlag(BlockFlag::IsLand)) b.setCellBlock(cell, kMudBlock);
        }
    // The sound plays at once rather than through the queue, like the block changes above.
    playSound(spell.castSoundId);
    // Passability is rebuilt once after all the block changes, so that movement sees the mud.
    b.field.updatePassability();
}

void roots(Battle& b) {
    const std::vector<IntVector2> cells = playerCells();
    if (cells.empty()) return;
    Fighter* t = b.fighterAt(cells.front());
    // A fighter standing in water cannot be rooted.
    if (!t || !t->character || t->isInWater()) return;
    // The effect is added at once, while the view change and the message wait in the queue.
    t->character->addEffect(id("Roots"), 1, 10000);
    b.queueCenterView(t->cell(), true, true);
    b.queueMessage(text(kRootsText), 1.0);
}

void imprison(Battle& b, Fighter& caster, const Spell& spell, Fighter* target, std::int32_t L) {
    const IntVector2 point = targetPoint(caster, spell, target, true);
    if (point.x == -1) return;
    Fighter* t = b.fighterAt(point);
    // Only fighters of size 0 can be caged.
    if (!t || !t->character || t->character->size != 0) return;
    const float mult = caster.character ? caster.character->equipmentSpellDurationMultiplier() : 1.0f;
    auto cage = std::make_unique<FieldEffect>();
    cage->kind = gridid::kImprisonKind;
    // The cage lasts 15 turns per level, scaled by the caster's equipment. L = 2 with a multiplier
    // of 1.2 gives 36 turns, and the value is truncated towards zero.
    cage->turnsLeft = static_cast<std::int32_t>(mult * 15.0f * float(L));
    cage->drawingKind = 1;
    cage->spriteId = kCageSprite;
    cage->sortGlobal = 120;
    cage->sortWithinRow = 140;
    cage->pixelOffset = {-4, -11};
    // The battle's field takes ownership of the cage through the unique_ptr.
    b.field.addFieldEffect(std::move(cage), t->cell());
    b.queueCenterView(t->cell(), true, true);
    b.queueMessage(withName(kImprisonText, *t), 1.0);
}

// ---- movement -------------------------------------------------------------------------

void massBlink(Battle& b, Fighter& caster, const Spell& spell, std::int32_t L) {
    b.queueClearMessage();
    b.queueStartTimer();
    b.pushMessage(text(kMassBlinkText));
    b.queuePlaySound(spell.castSoundId);
    // Every fighter in battle is passed to applySpellToFighter with the caster's side, which
    // decides per fighter what happens.
    for (Fighter* f : fightersInBattle()) applySpellToFighter(f, caster.side, spell.id, false, L, false);
    b.queueWaitTimerUntilDefaultMessageDelay();
}

void selfTeleport(Battle& b, Fighter& caster, const Spell& spell) {
    const IntVector2 point = targetPoint(caster, spell, nullptr, true);
    // The target cell must be free when the spell is cast; the jump itself happens when the queue
    // runs.
    if (point.x == -1 || !b.isCellFree(point, true)) return;
    const std::int32_t cid = caster.id;
    Battle* bb = &b;
    b.queueCustom(std::function<void()>([bb, cid, point] {
        // The fighter is looked up again by id, because it may have left the battle by the time
        // this step runs.
        if (Fighter* f = bb->findFighter(cid)) spl::teleportFighter(*f, point);
    }));
    b.queueMessage(text(kSelfTeleportText), 1.0);
}

bool resists(const Fighter& t, const Fighter& caster) {
    // Against a fighter on the caster's own side the roll becomes 100..199, so an ally resists
    // only with a magic resistance above 100. A foe with resistance 30 resists on a roll of 0..29,
    // a 30% chance.
    const std::int32_t r = std::rand() % 100 + (t.side == caster.side ? 100 : 0);
    return t.character && r < t.character->resistance(kMagicResistance);
}

void teleportation(Battle& b, Fighter& caster, std::int32_t L) {
    (void)L;
    const std::vector<IntVector2> cells = playerCells();
    if (cells.empty()) return;
    Fighter* t = b.fighterAt(cells.front());
    if (!t || !t->character) return;
    // The same resistance roll as resists(), but keyed on hostility rather than side: only a
    // hostile target rolls 0..99.
    const std::int32_t r = std::rand() % 100 + (t->isHostileTo(caster) ? 0 : 100);
    if (r < t->character->resistance(kMagicResistance)) {
        b.queueMessage(formatString("%s resists the spell!", nameOf(*t)), 1.0);
        return;
    }
    const std::int32_t tid = t->id;
    Battle* bb = &b;
    TargetingParams params;
    params.picksCell = true;
    params.promptTextId = spellid::kPromptTeleportation;
    // The destination is chosen on the screen, starting from the target's cell. Only the target's
    // id is captured, so the continuation finds nothing if the fighter has gone.
    openSpellTargeting(b, caster, params, t->cell(), [bb, tid](const TargetingResult& result) {
        if (result.isEmpty()) return;
        const IntVector2 cell = result.cells.front();
        Fighter* f = bb->findFighter(tid);
        // The destination must be free when the choice comes back; otherwise nothing happens and
        // no message is shown.
        if (!f || !bb->isCellFree(cell, true)) return;
        bb->queueStartTimer();
        bb->queueCenterView(f->cell(), true, true);
        bb->queueWait(0.3);
        // The shimmer starts in its place in the queue, once the view is on the fighter.
        bb->queueCustom(std::function<void()>([bb, tid] {
            if (Fighter* g = bb->findFighter(tid))
                if (const auto& show = spellEffectServices().teleport) show(g->cell());
        }));
        // The move is queued after the shimmer, so the effect shows at the old cell before the
        // fighter leaves it.
        bb->queueCustom(std::function<void()>([bb, tid, cell] {
            if (Fighter* g = bb->findFighter(tid)) spl::teleportFighter(*g, cell);
        }));
        bb->queueCenterView(cell, true, true);
        bb->queueWait(0.6);
        bb->queueWaitUntilParticlesDone();
    });
}

void transferResolve(Battle& b, const Fighter& caster, IntVector2 a, IntVector2 bCell) {
    Fighter* t1 = b.fighterAt(a);
    Fighter* t2 = b.fighterAt(bCell);
    // Both cells must hold fighters, and they must be two different fighters.
    if (!t1 || !t2 || t1 == t2) return;
    // The first fighter that resists stops the whole spell, so the second one is not rolled.
    for (Fighter* t : {t1, t2})
        if (resists(*t, caster)) {
            b.queueMessage(replaceFirstName(kResistsText, nameOf(*t)), 1.0);
            return;
        }
    const std::int32_t id1 = t1->id, id2 = t2->id;
    Battle* bb = &b;
    b.queueCustom(std::function<void()>([bb, id1, id2] {
        Fighter* f1 = bb->findFighter(id1);
        Fighter* f2 = bb->findFighter(id2);
        if (!f1 || !f2) return;
        // Both cells are read before either fighter moves, so the swap does not depend on the
        // order of the two setPosition calls.
        const IntVector2 c1 = f1->cell(), c2 = f2->cell();
        f1->setPosition(c2);
        f2->setPosition(c1);
    }));
    // Names are taken when the spell resolves, while the swap runs later from the queue.
    b.queueMessage(replacePlaceholders(text(kTransferText),
                                       {{"%n1", nameOf(*t1)}, {"%n2", t2->displayName(0, false, false)}}),
                   1.0);
}

void transfer(Battle& b, Fighter& caster) {
    const std::vector<IntVector2> cells = playerCells();
    if (cells.empty()) return;
    // The first fighter is the one on the player's first chosen cell; the second comes from a
    // separate screen choice.
    const IntVector2 a = cells.front();
    TargetingParams params;
    params.picksCell = true;
    params.promptTextId = kTransferPrompt;
    Battle* bb = &b;
    const std::int32_t cid = caster.id;
    openSpellTargeting(b, caster, params, a, [bb, cid, a](const TargetingResult& result) {
        if (result.isEmpty()) return;
        Fighter* c = bb->findFighter(cid);
        // The caster is looked up again by id, in case it has left the battle meanwhile.
        if (c) transferResolve(*bb, *c, a, result.cells.front());
    });
}

void realityRipple(Battle& b, Fighter& caster, const Spell& spell, Fighter* target, std::int32_t L) {
    Fighter* t = target;
    if (!t) {
        const IntVector2 point = targetPoint(caster, spell, nullptr, true);
        if (point.x == -1) return;
        t = b.fighterAt(point);
    }
    if (!t) return;
    b.queuePlaySound(spell.castSoundId);
    b.queueClearMessage();
    b.queueCenterView(t->cell(), true, true);
    // The aura's centre is fixed at casting time, as a pixel position, and is not updated if the
    // target moves later.
    const vec2 centre = t->pixelCenter();
    b.queueCustom(std::function<void()>([centre] {
        if (const auto& aura = spellEffectServices().aura) aura(centre);
    }));
    b.queueWait(0.6);
    b.queueStartTimer();
    const std::int32_t tid = t->id, side = caster.side;
    const std::uint32_t sid = spell.id;
    Battle* bb = &b;
    // Whether the spell lands is decided only when the queue reaches this step, after the aura and
    // the 0.6 s wait. The message it queues then picks the landed or resisted text.
    b.queueCustom(std::function<void()>([bb, tid, side, sid, L] {
        Fighter* f = bb->findFighter(tid);
        if (!f) return;
        const std::string name = nameOf(*f);
        const bool landed = applySpellToFighter(f, side, sid, false, L, false);
        bb->queueMessage(replaceFirstName(landed ? kRealityRippleText : kResistsText, name), 0.0);
    }));
    // The message delay from the configuration is in milliseconds and is converted to seconds
    // here.
    b.queueWaitTimer(static_cast<float>(config().messageDelay / 1000.0));
    b.queueWaitUntilParticlesDone();
}

void ballLightning(Battle& b, Fighter& caster, const Spell& spell, Fighter* target, std::int32_t L) {
    IntVector2 cell = targetPoint(caster, spell, target, true);
    // When the battle finds no free cell for the ball, the spell ends.
    if (cell.x == -1 || !b.nearestFreeCell(cell, false, false)) return;
    // An enemy caster's ball fights for the enemy; a ball from any other side joins as an ally.
    const std::int32_t side = caster.side == kSideEnemy ? kSideEnemy : kSideAlly;
    Fighter& f = b.spawnCreature(cell, side, kBallLightningType);
    if (!f.character) return;
    Character& c = *f.character;
    c.setProperty(kBallLevelProperty, L);
    f.aiControlled = caster.aiControlled;
    // Kills by the ball count as the caster's.
    c.setVariableDouble(kProxyKillerVariable, caster.id);
    // Only a ball conjured by a player-run fighter of the party side is marked as the player's.
    if (caster.aiControlled == 0 && caster.side == kSideParty) c.setVariableDouble(kPlayerBallVariable, 1.0);
    // The scheduler is told to let the ball act next.
    if (b.scheduler) b.scheduler->actNext(f.id);
}

void createFood(Battle& b, Fighter& caster, std::int32_t L) {
    if (!caster.character) return;
    // (1..6) x L + 1 items. L = 2 gives 3 to 13 items, each a food ration or a loaf of bread at
    // even odds.
    const std::int32_t n = (std::rand() % 6 + 1) * L + 1;
    for (std::int32_t i = 0; i < n; ++i) {
        const char* name = std::rand() % 2 == 0 ? "Food ration" : "Loaf of bread";
        caster.character->addItem(Item(std::string(name)));
    }
    b.queueMessage(formatString("%s's backpack feels heavier.", caster.character->name), 1.0);
}

void gateTravel(Battle& b, Fighter& caster) {
    // Only a caster whose aiControlled is 1 can leave this way; for anyone else the spell does
    // nothing.
    if (caster.aiControlled != 1) return;
    Character* c = caster.character;
    const std::int32_t cid = caster.id;
    Battle* bb = &b;
    b.queueCustom(std::function<void()>([bb, cid, c] {
        // The character is marked dead-or-absent when the queue runs, which takes it out of the
        // fight.
        if (c) c->deadOrAbsent = 1;
        Fighter* f = bb->findFighter(cid);
        if (!f) return;
        // With the experimental mechanics all moves are spent. Otherwise 1000 are taken off,
        // floored at 0: 1500 moves leave 500, 700 leave 0.
        if (config().experimentalCombatMechanics)
            f->turn.movesLeft = 0;
        else
            f->turn.movesLeft = std::max(f->turn.movesLeft - 1000, 0);
    }));
    b.queueCenterView(caster.cell(), true, true);
    b.queueMessage(withName(kGateLeavesText, caster), 1.0);
}

void friendly(Battle& b, Fighter& caster, const Spell& spell, Fighter* target, std::int32_t L) {
    if (target) {
        // With a given target, the spell applies at that fighter's cell without checking who
        // stands there.
        applySpellAtCell(target->x, target->y, spell.id, L);
        return;
    }
    const IntVector2 point = targetPoint(caster, spell, nullptr, true);
    // Without a target, the chosen cell must hold a fighter.
    if (point.x == -1 || !b.fighterAt(point)) return;
    applySpellAtCell(point.x, point.y, spell.id, L);
}

void hostile(Battle& b, Fighter& caster, const Spell& spell, Fighter* target, std::int32_t L) {
    if (target) {
        // With a given target no death check is queued here; the no-target path below queues one
        // for Drain Life and Death.
        applySpellToFighter(target, caster.side, spell.id, false, L, false);
        return;
    }
    const IntVector2 point = targetPoint(caster, spell, nullptr, true);
    if (point.x == -1) return;
    Fighter* t = b.fighterAt(point);
    if (!t) return;
    applySpellToFighter(t, caster.side, spell.id, false, L, false);
    if (spell.id == id("Drain Life") || spell.id == id("Death")) b.queueCheckDeath(t->id, 0, true);
}

// Runs an effect hook with the target point, or says the effect is missing.
template <typename Hook, typename Call>
void withEffect(const Hook& hook, Call call) {
    // The hook is a std::function-like callable; an empty one shows the missing-effect text
    // instead of calling it.
    if (hook)
        call(hook);
    else
        effectMissing();
}

}  // namespace

void castBattleSpell(Fighter* caster, std::uint32_t spellId, Fighter* target, std::int32_t level) {
    Battle* bp = battle();
    // Without a running battle or a caster the call does nothing.
    if (!bp || !caster) return;
    Battle& b = *bp;
    const Spell& spell = SpellDatabase::instance().find(spellId);
    const std::uint32_t sid = spell.id;
    const std::int32_t L = level;
    SpellEffectServices& fx = spellEffectServices();
    Character* cc = caster->character;
    // The script flag decides whether a computer caster's script may supply the point; Flame Wave
    // alone turns it off.
    auto point = [&](bool script = true) { return targetPoint(*caster, spell, target, script); };

    // The order of the tests below matters: the kind tests for friendly, hostile, Light and
    // Missile spells come before some of the name tests, so a spell of one of those kinds takes
    // that route even if its name is listed further down.
    if (sid == id("Gate Travel")) return gateTravel(b, *caster);
    if (isOneOf(sid, {"Fire Weapon", "Ice Weapon", "Shock Weapon", "Enchant Weapon"})) {
        // The item choice belongs to the inventory screen; outside its reach the spell
        // goes on nothing.
        if (const auto& choose = spellCastingServices().chooseItem; choose && cc) {
            // Each weapon spell opens the item choice with its own mode number; the choice then
            // happens on the inventory side.
            static constexpr std::pair<const char*, int> kModes[] = {
                {"Enchant Weapon", 5}, {"Fire Weapon", 12}, {"Ice Weapon", 13}, {"Shock Weapon", 14}};
            for (const auto& [name, mode] : kModes)
                if (crc32(name) == sid) choose(*cc, sid, mode, {});
        }
        return;
    }
    if (sid == id("Mass Heal")) {
        // Without the battle service the healing effect runs directly on the caster's character,
        // which may be null.
        if (const auto& heal = battleSpellServices().massHeal)
            heal(cc, L);
        else
            healingEffect(cc, L);
        return;
    }
    if (sid == id("Mass Cure")) return massCure();
    if (sid == id("Mass Haemophilia")) {
        for (Fighter* f : fightersInBattle())
            if (caster->isHostileTo(*f) && std::rand() % 100 > 25)
                applySpellToFighter(f, caster->side, sid, false, L, false);
        return;
    }
    if (sid == id("Mass Confusion"))
        return withEffect(fx.massConfusion, [&](const auto& h) { h(*caster, L); });
    if (sid == id("Mass Blink")) return massBlink(b, *caster, spell, L);
    if (sid == id("Necromancy")) return b.castNecromancy(caster, L);
    if (sid == id("Mass Dispel")) return massDispelInBattle();
    if (sid == id("Self-Teleportation")) return selfTeleport(b, *caster, spell);
    if (sid == id("Teleportation")) return teleportation(b, *caster, L);
    if (sid == id("Create Food")) return createFood(b, *caster, L);
    if (sid == id("Finger Of Death")) {
        const std::vector<IntVector2> cells = playerCells();
        // The sound is queued even when no cell was chosen.
        b.queuePlaySound(kClopSound);
        if (cells.empty()) return;
        if (Fighter* t = b.fighterAt(cells.front())) applySpellToFighter(t, caster->side, id("Death"), false, L, false);
        return;
    }
    if (sid == id("Flame Wave"))
        return withEffect(fx.flameWave, [&](const auto& h) {
            const IntVector2 p = point(false);
            if (p.x == -1) return;
            const IntVector2 d = p - caster->cell();
            // Directions follow the 3x3 layout of a numeric keypad: 7, 8, 9 above the caster, 4
            // and 6 beside it, 1, 2, 3 below. A point on the caster's own cell gives 6.
            const std::int32_t dir = d.y < 0 ? (d.x < 0 ? 7 : d.x > 0 ? 9 : 8)
                                   : d.y > 0 ? (d.x < 0 ? 1 : d.x > 0 ? 3 : 2)
                                             : (d.x < 0 ? 4 : 6);
            h(*caster, dir, L);
        });
    if (sid == id("Heatburst")) return withEffect(fx.heatburst, [&](const auto& h) { h(*caster, L); });
    if (spell.kind == SpellKind::FriendlyEffect ||
        isOneOf(sid, {"Heal Minor Wounds", "Heal Serious Wounds", "Heal Critical Wounds", "Clear Mind"}))
        return friendly(b, *caster, spell, target, L);
    if (sid == id("Reality Ripple")) return realityRipple(b, *caster, spell, target, L);
    if (spell.kind == SpellKind::Curse || spell.kind == SpellKind::HostileEffect ||
        isOneOf(sid, {"Frozen Legs", "Charm", "Blur Vision", "Haemophilia", "Confuse Monster", "Weakness",
                      "Blindness", "Sleep", "Slow Monster", "Fear", "Anti-magic", "Stun Monster", "Blink"}))
        return hostile(b, *caster, spell, target, L);
    if (sid == id("Prismatic Spray")) {
        const IntVector2 p = point();
        if (p.x == -1) return;
        // The effect hook is tried first, then the battle service; only when both are missing is
        // the effect shown as missing.
        if (fx.prismaticSpray) return fx.prismaticSpray(*caster, p, L);
        if (const auto& spray = battleSpellServices().prismaticSpray) return spray(*caster, p, L);
        return effectMissing();
    }
    if (isOneOf(sid, {"Cause Minor Wound", "Cause Serious Wound", "Cause Critical Wound", "Turn Undead"}))
        return wound(b, *caster, spell, target, L);
    if (sid == id("Blood Boil")) return bloodBoil(b, *caster, L);
    if (sid == id("Apocalypse")) return Apocalypse(*caster, L);
    if (isOneOf(sid, {"Mass Wound", "Bloodbath"})) {
        if (const auto& bath = battleSpellServices().bloodbath) return bath(b, *caster, sid, L);
        return effectMissing();
    }
    if (spell.kind == SpellKind::Light) return applySpellAtCell(caster->x, caster->y, sid, L);
    if (sid == id("Roots")) return roots(b);
    if (sid == id("Imprison")) return imprison(b, *caster, spell, target, L);
    if (isOneOf(sid, {"Lightning", "Lightning Bolt", "Chain Lightning"})) {
        const IntVector2 p = point();
        if (p.x == -1) return;
        b.queueUpdateFighterFacing(caster->id, p);
        return withEffect(fx.lightning, [&](const auto& h) { h(*caster, sid, p, L); });
    }
    if (isOneOf(sid, {"Burning Hands", "Shocky Hands", "Icy Hands", "Injurious Touch"})) {
        IntVector2 cell{-1, -1};
        // A computer caster touches a random neighbouring enemy and does nothing if none stands
        // next to it; a player's caster uses the first chosen cell.
        if (caster->aiControlled == 1) {
            Fighter* n = b.findFighter(b.randomNeighbouringEnemy(*caster, false));
            if (!n) return;
            cell = n->cell();
        } else {
            const std::vector<IntVector2> cells = playerCells();
            if (cells.empty()) return;
            cell = cells.front();
        }
        return withEffect(fx.hands, [&](const auto& h) { h(*caster, cell, sid, L); });
    }
    if (spell.kind == SpellKind::Missile) return missile(b, *caster, spell, target, L);
    if (isOneOf(sid, {"Fireball", "Shock Ball", "Cold Ball"})) {
        IntVector2 p = point();
        if (p.x == -1) return;
        // The ball spells jitter like missiles when the caster is confused or blurred.
        if (cc && confusedOrBlurred(*cc)) p = jitter(p);
        b.queueUpdateFighterFacing(caster->id, p);
        return withEffect(fx.ball, [&](const auto& h) { h(*caster, p, sid, L); });
    }
    if (sid == id("Inferno")) {
        const IntVector2 p = point();
        if (p.x == -1) return;
        return withEffect(fx.inferno, [&](const auto& h) { h(*caster, p, L); });
    }
    if (isOneOf(sid, {"Fire Storm", "Ice Storm"})) {
        const IntVector2 p = point();
        if (p.x == -1) return;
        b.queueUpdateFighterFacing(caster->id, p);
        return withEffect(fx.storm, [&](const auto& h) { h(caster, sid, L, p); });
    }
    if (sid == id("Blizzard")) {
        const IntVector2 p = point();
        if (p.x == -1) return;
        return withEffect(fx.blizzard, [&](const auto& h) { h(*caster, p, L); });
    }
    if (sid == id("Angled Cold Ball")) {
        const std::vector<IntVector2> cells = playerCells();
        if (cells.empty()) return;
        const IntVector2 bend = cells.front();
        b.queueUpdateFighterFacing(caster->id, bend);
        // The missing effect is reported before the second choice opens, so the player is not
        // asked for a cell that nothing would use.
        if (!fx.angledBall) return effectMissing();
        TargetingParams params;
        params.picksCell = true;
        params.shape = TargetShape::Area3x3;
        params.promptTextId = spellid::kPromptAngledColdBall;
        Battle* bb = &b;
        const std::int32_t cid = caster->id;
        // The first chosen cell is the bend, and the screen choice gives the end cell. The hook is
        // looked up again when the answer arrives.
        openSpellTargeting(b, *caster, params, bend, [bb, cid, bend, L](const TargetingResult& result) {
            if (result.isEmpty()) return;
            Fighter* c = bb->findFighter(cid);
            if (c && spellEffectServices().angledBall) spellEffectServices().angledBall(*c, bend, result.cells.front(), L);
        });
        return;
    }
    if (sid == id("Land To Mud")) return landToMud(b, spell);
    if (isOneOf(sid, {"Create Water", "Create Ice"})) {
        const IntVector2 p = point();
        if (p.x == -1) return;
        playSound(spell.castSoundId);
        // The sound plays at once, and the block changes are made immediately rather than queued.
        return b.spreadIceOrWater(p.x, p.y, sid);
    }
    if (isOneOf(sid, {"Poison Cloud", "Create Fire", "Create Wall", "Create Great Wall", "Fire Wall",
                      "Create Great Fire", "Sea Of Flames", "Create Great Web", "Create Web"}))
        return createFields(b, *caster, spell, L);
    if (isOneOf(sid, {"Flare", "Greater Flare"})) {
        const std::vector<IntVector2> cells = playerCells();
        if (cells.empty()) return;
        return withEffect(fx.flare, [&](const auto& h) { h(sid, cells.front(), L); });
    }
    if (sid == id("Transfer")) return transfer(b, *caster);
    if (isOneOf(sid, {"Summon Minor Animal", "Summon Undead", "Summon Demon", "Summon Elemental",
                      "Summon Major Animal", "Summon Nocym", "Summon Golem", "Summon Behemoth"})) {
        const IntVector2 p = point();
        if (p.x == -1) return;
        return withEffect(fx.summon, [&](const auto& h) { h(*caster, p, sid, L); });
    }
    if (sid == id("Ball Lightning")) return ballLightning(b, *caster, spell, target, L);
    // Everything else works only outside battle.
}

// ---- special spells -------------------------------------------------------------------

void Battle::spreadIceOrWater(std::int32_t x, std::int32_t y, std::uint32_t spellId) {
    // Create Ice lays ice; any other id passed here lays water.
    const std::int32_t block = spellId == crc32("Create Ice") ? kIceBlock : kWaterBlock;
    for (std::int32_t cx = x - 1; cx <= x + 1; ++cx)
        for (std::int32_t cy = y - 1; cy <= y + 1; ++cy) {
            const IntVector2 cell{cx, cy};
            if (cx < 0 || cy < 0 || !field.contains(cell)) continue;
            // Each free cell of the 3x3 square that is not already water changes with a chance of
            // two in three; cells off the field or at negative coordinates are skipped.
            if (isCellFree(cell, false) && field.blockAt(cell) != kWaterBlock && std::rand() % 3 != 0)
                setCellBlock(cell, block);
        }
    // Passability is rebuilt once after the whole square, so that movement sees the new blocks.
    field.updatePassability();
}

bool ApocFlashBattleEvent::update(float dt) {
    remaining -= dt;
    // Opacity falls linearly with the time left. With remaining 0.05 of 0.1 s it is int(127.5) =
    // 127; at zero or below it is clamped to 0 and the event ends.
    opacity = std::clamp(static_cast<std::int32_t>(remaining * 255.0f / duration), 0, 255);
    return remaining <= 0.0f;
}

bool DivideBattleEvent::update(float dt) {
    // The event ends at once when no battle is running.
    Battle* b = bsp::battle();
    if (!b) return true;
    if (!started) {
        started = true;
        auto& stack = b->state.damageResults;
        // Divide pushes the new fighter's id and then the offset, so the offset is on top. With
        // fewer than two entries the event ends without showing anything.
        if (stack.size() < 2) return true;
        // The offset's x and y come from the dealt and target-id slots of the top entry, just as
        // Divide stored them.
        offset = {stack.back().dealt, stack.back().targetId};
        stack.pop_back();
        fighterId = stack.back().dealt;
        stack.pop_back();
    }
    elapsed += dt;
    if (elapsed < duration) return false;
    // The new half joins the field only when the slide ends; before that, its present flag is 0.
    if (Fighter* f = b->findFighter(fighterId)) f->present = 1;
    return true;
}

void ApocFlashBattleEvent::render(const RenderTarget& target) {
    Renderer* renderer = Renderer::instance();
    // Nothing is drawn once the opacity reaches 0.
    if (!renderer || !battle || !battle->mapView || opacity <= 0) return;
    const BattleMapView& view = *battle->mapView;
    // The colour is ARGB: opacity in the top byte over white. The area is the view in 32-pixel
    // cells, from the corner of the target.
    renderer->fillRect(target, Rect(0, 0, view.columns * 32, view.rows * 32),
                       std::uint32_t(opacity) << 24 | 0xFFFFFFu);
}

vec2 DivideBattleEvent::drawOffset() const {
    // A zero duration counts as finished, which avoids dividing by zero. With offset (1, 0) at a
    // quarter of the way the result is (-0.75, 0), three quarters of a cell back towards the
    // original.
    const float t = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    return {-float(offset.x) * (1.0f - t), -float(offset.y) * (1.0f - t)};
}

void DivideBattleEvent::render(const RenderTarget& target) {
    // Nothing is drawn before the first update has read the id from the stack.
    if (!started || !Renderer::instance() || !battle || !battle->mapView) return;
    Fighter* half = battle->findFighter(fighterId);
    if (!half || !half->character) return;
    // The half is not on the field yet (the map leaves it out until it is present), so
    // it is seen only as far as its cell is.
    BattleVision* vision = decidingVision(*battle);
    if (!vision || vision->lightAt(*battle, half->cell()) <= 0) return;
    const vec2 slide = drawOffset();
    const IntVector2 corner = battle->mapView->camera.topLeft;
    // The cell relative to the camera's top-left, in 32-pixel cells, plus the slide converted to
    // pixels and rounded.
    const IntVector2 at{(half->x - corner.x) * 32 + static_cast<std::int32_t>(std::lround(slide.x * 32.0f)),
                        (half->y - corner.y) * 32 + static_cast<std::int32_t>(std::lround(slide.y * 32.0f))};
    GlCanvas canvas(target);
    drawFighterPicture(*half, canvas, at);
}

void Divide(Fighter& fighter) {
    Battle* bp = battle();
    Character* original = fighter.character;
    // A missing battle or character, or a fighter already dead or absent, ends the spell before
    // anything is queued.
    if (!bp || !original || original->deadOrAbsent != 0) return;
    Battle& b = *bp;
    const std::int32_t fid = fighter.id;
    Battle* bb = &b;
    // The cell and its direction are chosen when the events run: by then the field may
    // have changed.
    auto chosen = std::make_shared<IntVector2>(-1, -1);
    // Looks at the four orthogonal neighbours in the order left, right, up, down, and takes the
    // first free one at non-negative coordinates. The result is pushed as {found, fighter id} for
    // the condition below to pop.
    b.queueCustom(std::function<void()>([bb, fid, chosen] {
        Fighter* f = bb->findFighter(fid);
        bool found = false;
        if (f) {
            static constexpr IntVector2 kSteps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const IntVector2& step : kSteps) {
                const IntVector2 cell = f->cell() + step;
                if (cell.x < 0 || cell.y < 0 || !bb->isCellFree(cell, true)) continue;
                *chosen = cell;
                found = true;
                break;
            }
        }
        bb->state.damageResults.push_back({found ? 1 : 0, fid});
    }));
    // The condition pops what the step above pushed. The steps up to queueEndCondition run only if
    // a cell was found and the original is still alive and present.
    b.queueBeginCondition([bb, fid] {
        auto& stack = bb->state.damageResults;
        if (stack.empty()) return false;
        const bool found = stack.back().dealt != 0;
        stack.pop_back();
        Fighter* f = bb->findFighter(fid);
        return found && f && f->character && f->character->deadOrAbsent == 0;
    });
    b.queueStartTimer();
    b.queueCenterViewToFighter(fid, true, true);
    b.queuePlaySound(kDivideSound);
    // The message is pushed at once rather than queued.
    b.pushMessage(withName(kDivideText, fighter));
    b.queueCustom(std::function<void()>([bb, fid, chosen] {
        Fighter* f = bb->findFighter(fid);
        if (!f || !f->character) return;
        Character& c = *f->character;
        auto half = std::make_unique<Character>(c);
        // The new half carries nothing: belongings are not doubled. Only the active
        // effects go over, with their time and flags.
        half->inventory = Inventory();
        half->effects.clear();
        for (const auto& [id, state] : c.effects)
            if (state.strength != 0) half->effects.emplace(id, state);
        // The original loses half its hit points, rounded down: 15 hit points become 8.
        c.changeHitPoints(-(c.hitPoints() / 2));
        half->hitPointFraction = 0;
        half->changeHitPoints(c.hitPoints());
        auto newFighter = std::make_unique<Fighter>();
        newFighter->character = half.get();
        newFighter->creatureType = f->creatureType;
        newFighter->side = f->side;
        newFighter->originalSide = f->originalSide;
        newFighter->aiControlled = f->aiControlled;
        newFighter->x = chosen->x;
        newFighter->y = chosen->y;
        // The new fighter stays absent, and hidden from the map, until DivideBattleEvent finishes
        // its slide.
        newFighter->present = 0;
        // Its pictures and its size, as every fighter that joins a battle gets them:
        // without them it would stay invisible on the field.
        newFighter->fitToCharacter();
        newFighter->buildTextures();
        // The offset points from the original's cell to the new half's, and the event draws the
        // half moved back against it.
        const IntVector2 offset = *chosen - f->cell();
        // The battle's spawned list owns the new character; the fighter holds only a raw pointer
        // to it.
        bb->spawnedCharacters.push_back(std::move(half));
        Fighter& added = bb->addFighter(std::move(newFighter));
        if (bb->scheduler) bb->scheduler->addFighter(added);
        // These two entries are pushed in the order DivideBattleEvent pops them in reverse: the id
        // first, the offset last, on top.
        bb->state.damageResults.push_back({added.id, 0});
        bb->state.damageResults.push_back({offset.x, offset.y});
    }));
    // The event slides the half for 0.8 s, or 0.1 s in quick combat.
    b.queueEvent(std::make_unique<DivideBattleEvent>(b.quickCombat ? 0.1f : 0.8f));
    b.queueWaitTimer(static_cast<float>(b.messageWaitSeconds()));
    b.queueEndCondition();
}

void Apocalypse(Fighter& caster, std::int32_t L) {
    Battle* bp = battle();
    if (!bp) return;
    Battle& b = *bp;
    std::vector<Fighter*> victims;
    for (Fighter* f : fightersInBattle())
        if (caster.isHostileTo(*f) && (std::rand() % 10 < 8 || victims.empty()) && !f->isUnseenByActiveFighter())
            victims.push_back(f);
    auto sq = [&](const Fighter* f) {
        const IntVector2 d = f->cell() - caster.cell();
        return d.x * d.x + d.y * d.y;
    };
    // Victims are struck farthest first, by squared distance; stable_sort keeps equal distances in
    // list order.
    std::stable_sort(victims.begin(), victims.end(), [&](Fighter* a, Fighter* c) { return sq(a) > sq(c); });
    b.queuePlaySound(kApocalypseSound);
    b.pushMessage(text(kApocalypseText));
    // The flash is queued once, before the strikes.
    b.queueEvent(std::make_unique<ApocFlashBattleEvent>());
    for (Fighter* v : victims) {
        const std::int32_t vid = v->id;
        b.queueCenterView(v->cell(), true, true);
        b.queuePlaySound(kClopSound);
        b.queueWait(0.1);
        // Each victim takes (40..239) x L magic damage, rolled now. L = 3 gives 120 to 717.
        b.queueApplyDamage(caster.id, vid, Damage(DamageKind::Magic, double((40 + std::rand() % 200) * L)), false, "");
        b.queueCheckDeath(vid, 0, false);
        Battle* bb = &b;
        // The death burst runs only for a victim that is gone or has died from the strike;
        // otherwise the steps up to queueEndCondition are skipped.
        b.queueBeginCondition([bb, vid] {
            Fighter* f = bb->findFighter(vid);
            return !f || !f->character || f->character->deadOrAbsent != 0;
        });
        b.queueCustom(std::function<void()>([bb, vid] {
            Fighter* f = bb->findFighter(vid);
            if (f)
                if (const auto& burst = spellEffectServices().deathBurst) burst(*f);
        }));
        b.queueEndCondition();
    }
    b.queueWaitUntilParticlesDone();
}

void Battle::castNecromancy(Fighter* caster, std::int32_t level) {
    if (!caster) return;
    // Each corpse rises when a uniform roll in 0 to 1 exceeds 0.5 to the power of the level: level
    // 1 raises about half of them, level 2 about three quarters, and level 0 none.
    const float p = std::pow(0.5f, float(level));
    // Risen corpses fight for the enemy when the caster is an enemy, and as allies otherwise.
    const std::int32_t side = caster->side == kSideEnemy ? kSideEnemy : kSideAlly;
    std::vector<Corpse> stay;
    std::vector<std::pair<std::int32_t, IntVector2>> risen;
    for (const Corpse& corpse : field.corpses) {
        if (sharedRandom().uniformReal(0.0f, 1.0f) > p) {
            IntVector2 cell = corpse.cell;
            // The risen creature is placed at the nearest free cell the battle finds around the
            // corpse; the result of the search is not checked.
            nearestFreeCell(cell, false, false);
            risen.push_back({corpse.image, cell});
        } else {
            stay.push_back(corpse);
        }
    }
    // Corpses that rise are removed from the field; only the rest are kept.
    field.corpses = std::move(stay);
    // The risen are summoned like any called creature: marked as summoned, so that
    // they leave no loot and are not written back into a group after the battle.
    for (const auto& [type, cell] : risen) summonCreatures({{type, cell}}, side, false);
}

}  // namespace drav
