// Melee blows, shots and their resolution: the drivers decide the blows and the
// targets, attack() resolves each blow and queues its whole presentation and every
// consequence as battle events, and the closures here do their work when the event
// runner reaches them (after the damage before them has been applied).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "battle/AttackIds.h"
#include "battle/Battle.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/Damage.h"
#include "battle/FieldEffects.h"
#include "battle/Fighter.h"
#include "battle/HitResolution.h"
#include "battle/SpecialAbilities.h"
#include "core/Config.h"
#include "core/Directions.h"
#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/Texture.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "script/ScriptEnvironment.h"

namespace drav {

namespace {

using namespace attackid;

// Both helpers treat a null character as having no such effect or power.
bool has(const Character* c, std::uint32_t effect) { return c && c->hasEffect(effect); }
bool power(const Character* c, std::int32_t n) { return c && c->hasSpecialPower(n); }

std::string text(std::uint32_t id) { return getStringTable().get(id); }
std::string withName(std::uint32_t id, const std::string& name) { return formatString(text(id), name); }
std::string nameOf(const Fighter& f) { return f.displayName(0, true, false); }

// Hand 1 is the left-hand slot and any other value the right; an empty slot gives null rather than
// an empty item.
const Item* handItem(const Character& c, std::int32_t hand) {
    const Item& item = c.inventory.equipment[hand == 1 ? kSlotLeftHand : kSlotRightHand];
    return item.empty() ? nullptr : &item;
}

// The pixel centre of the fighter's whole footprint at 32 pixels a cell: at (2,3) with width 2 and
// height 1 it is (96,112).
IntVector2 pixelCentre(const Fighter& f) { return {f.x * 32 + f.width * 16, f.y * 32 + f.height * 16}; }

// A fighter hook from a pack script: a failure is reported with the script's name and
// the battle goes on.
template <class... A>
void runHook(Fighter& f, const char* hook, A... args) {
    // A fighter without a script or without the named function is skipped quietly, so callers need
    // not check first.
    if (!f.script || !f.script->hasFunction(hook)) return;
    try {
        f.script->call(hook, args...);
    } catch (const std::exception& e) {
        // Only std::exception is caught; the report goes to stderr and to the message log.
        const std::string what = f.script->path() + ": " + hook + " failed: " + e.what();
        std::cerr << what << '\n';
        MessageLog::instance().add(what, false, false);
    }
}

// The predicates of the follow-up blocks, asked when the runner reaches them.
bool alive(Battle* b, std::int32_t id) {
    // A fighter counts as alive only while it is found, still in battle and above zero hit points.
    // The other predicates test this first, so their findFighter calls find someone.
    const Fighter* f = b->findFighter(id);
    return f && f->inBattle() && f->currentHitPoints() > 0;
}
bool heavy(Battle* b, std::int32_t id) {
    // Reads the heavy-hit mark that the hit-message step of attack() writes on the defender.
    return alive(b, id) && b->findFighter(id)->character->hasProperty(kHeavyHitProperty);
}
bool wounded(Battle* b, std::int32_t id) {
    // Because of truncation, a last physical damage of 0.7 does not count as wounded.
    return alive(b, id) && std::trunc(b->findFighter(id)->character->propertyValue(kLastPhysicalDamageProperty)) > 0;
}
bool hurt(Battle* b, std::int32_t id) {
    // Reads the amount that the hit-message step stored as dealt; zero or less is not hurt.
    return alive(b, id) && std::trunc(b->findFighter(id)->character->propertyValue(kLastHitDealtProperty)) > 0;
}

// Replaces the first occurrence of a token.
void replaceOnce(std::string& s, const std::string& token, const std::string& by) {
    if (const auto at = s.find(token); at != std::string::npos) s.replace(at, token.size(), by);
}

}  // namespace

// ---- melee -------------------------------------------------------------------------------

void Battle::meleeAttack(Fighter& attacker, Fighter& defender) {
    Character* ac = attacker.character;
    if (!ac) return;
    const bool rightWeapon = isWeaponItem(ac->inventory.equipment[kSlotRightHand]);
    const bool leftWeapon = isWeaponItem(ac->inventory.equipment[kSlotLeftHand]);
    // Dual wielding needs weapons in both hands. A single weapon strikes with its own hand: left
    // (1) when the left holds one, else right (0).
    const bool dualWield = rightWeapon && leftWeapon;
    const std::int32_t hand = leftWeapon ? 1 : 0;

    Fighter* target = &defender;
    bool stumbled = false;
    // A stumble needs both a 1-in-100 roll and the stumbling power. Then, 80 times in 100 (rand
    // above 19), it strikes a random visible neighbour; otherwise it strikes the attacker itself.
    if (std::rand() % 100 == 0 && power(ac, kPowerCanStumble)) {
        stumbled = true;
        if (std::rand() % 100 > 19) {
            std::vector<Fighter*> around;
            // The ring around the attacker's rectangle can meet a multi-cell fighter several
            // times; the find keeps each fighter once, so every neighbour has an equal chance.
            for (RingWalker r(attacker.rect()); !r.done(); r.next()) {
                Fighter* f = fighterAt(r.cell());
                if (f && f != &attacker && attacker.canSee(*f) &&
                    std::find(around.begin(), around.end(), f) == around.end())
                    around.push_back(f);
            }
            // With nobody around the stumble goes into thin air: the blow is lost.
            target = around.empty() ? nullptr : around[std::size_t(std::rand()) % around.size()];
        } else {
            target = &attacker;
        }
        queueMessage(text(kStumbleText), 1.0);
        if (!target) {
            // A stumble into empty air still costs three moves and 10000 initiative delay.
            attacker.loseMoves(3);
            attacker.turn.initiativeDelay += 10000;
            return;
        }
    }

    // The double-strike chance rises with skill above 100. Skill 300 gives s = 200 and a chance of
    // 0.5; skill 500 gives s = 400 and about 0.85; skill 100 or less gives 0. A stumbling attacker
    // never swings twice.
    const double s = std::max(ac->skillValue(kSkillDoubleStrike) - 100, 0);
    const float chance = float(1.0 - 1.0 / (std::pow(s / 200.0, 2.5) + 1.0));
    const bool twice = chance > sharedRandom().drawUnit() && !stumbled;
    const std::int32_t swings = twice ? 2 : 1;

    // Ids and the target's starting cell are captured because the blocks run later, and fighters
    // may move or leave in between.
    const std::int32_t attackerId = attacker.id, targetId = target->id;
    const IntVector2 targetCell = target->cell();
    const auto targetStands = [this, targetId] {
        const Fighter* f = findFighter(targetId);
        return f && f->inBattle();
    };
    for (std::int32_t i = 0; i < swings; ++i) {
        // When the runner reaches each swing, the swing's index and the total are stored on the
        // attacker's properties.
        queueCustom(std::function<void()>([this, attackerId, i, swings] {
            if (Fighter* a = findFighter(attackerId); a && a->character) {
                a->character->setProperty(kSwingIndexProperty, i);
                a->character->setProperty(kSwingCountProperty, swings);
            }
        }));
        // Each swing sits in a block that runs only while the target is still in battle.
        queueBeginCondition(targetStands);
        if (i > 0) queueWait(0.1);
        if (dualWield) {
            for (std::int32_t j = 0; j < 2; ++j) {
                // The off-hand blow (j = 1) follows only if the main-hand blow left the miss mark
                // at 0 and the target still stands on its starting cell. A miss or a knockback
                // therefore stops it.
                queueBeginCondition([this, targetStands, attackerId, targetId, targetCell, j] {
                    if (!targetStands()) return false;
                    if (j == 0) return true;
                    const Fighter* a = findFighter(attackerId);
                    const Fighter* t = findFighter(targetId);
                    return a && a->character && a->character->propertyValue(kMissMarkProperty) == 0.0 &&
                           t->cell() == targetCell;
                });
                if (j == 1 && !quickCombat) queueWait(0.1);
                // With dualWield set, attack() charges no moves or delay for hand 1, unless the
                // attacker has the attack-twice power.
                attack(*target, attacker, j, false, true, stumbled);
                queueEndCondition();
            }
        } else {
            attack(*target, attacker, hand, false, false, stumbled);
        }
        queueEndCondition();
    }
}

// ---- shots -------------------------------------------------------------------------------

void Fighter::fireRangedWeapon() {
    Battle* battle = runningBattle();
    Character* c = character;
    if (!battle || !c) return;
    const std::int32_t kind = c->wieldedWeaponKind();
    // ammunition refers to the counter for the wielded kind: bolts for crossbows, darts for
    // blowpipes, arrows otherwise.
    std::int32_t& ammunition = kind == kWeaponCrossbow   ? c->inventory.bolts
                               : kind == kWeaponBlowpipe ? c->inventory.darts
                                                         : c->inventory.arrows;
    const bool attackTwice = power(c, kPowerAttackTwice);

    IntVector2 target;
    // Computer-controlled fighters aim at their AI target's cell; the player's shot uses the cells
    // chosen in targeting.
    if (aiControlled != 0) {
        const Fighter* aim = battle->findFighter(ai.targetId);
        if (!aim) return;
        target = aim->cell();
        if (attackTwice) {
            // With attack-twice, one move is spent and the turn ends once fewer than four remain.
            // Five moves leave 4 and allow a second shot; four leave 3, which become 0.
            if (turn.movesLeft > 0) loseMoves(1);
            if (turn.movesLeft < 4) turn.movesLeft = 0;
        } else {
            turn.movesLeft = 0;
        }
        battle->queueCenterView(cell(), true, true);
        battle->queueAnimateFighter(id);
        battle->queueWait(0.1);
        battle->queueUnanimateFighter(id);
    } else {
        battle->queueCenterView(cell(), true, true);
        battle->queueUnanimateFighter(id);
        // The chosen cells are moved out and the source cleared so no later shot reuses them. An
        // empty list or a first x of -1 returns before any moves, delay or ammunition are spent.
        std::vector<IntVector2> cells = std::move(battle->state.chosenCells);
        battle->state.chosenCells.clear();
        if (cells.empty() || cells.front().x == -1) return;
        target = cells.front();
        battle->queueLoseAllMoves(id);
    }

    // Confusion, monster confusion and blurred vision shift the aim by up to one cell per axis,
    // before the facing and the line of fire are worked out.
    if (has(c, gridid::kConfuseMonsterEffect) || has(c, kConfusionEffect) || has(c, kBlurVisionEffect)) {
        target.x += std::rand() % 3 - 1;
        target.y += std::rand() % 3 - 1;
    }
    setFacing(directionTowards(cell(), target));
    // The attack-twice power halves the delay, and crossbows cost more: 6000 or 12000 against 5000
    // or 10000.
    if (attackTwice)
        turn.initiativeDelay += kind == kWeaponCrossbow ? 6000 : 5000;
    else
        turn.initiativeDelay += kind == kWeaponCrossbow ? 12000 : 10000;
    // Ammunition is spent even when the line of fire then turns out blocked.
    ammunition -= 1;

    vec2 stop{0.0f, 0.0f};
    const bool clear = battle->field.traceLineOfFire(cell(), target, &stop);
    // A clear shot ends at the target cell's centre (cell + 0.5); a blocked one ends at the stop
    // point. Both are scaled by 32 to pixels for the arrow.
    const vec2 end = clear ? vec2(float(target.x) + 0.5f, float(target.y) + 0.5f) : stop;
    battle->queueClearMessage();
    battle->queuePlaySound(kShotSound);
    battle->queueCenterView(cell(), true, true);
    battle->queueShootArrow(pixelCentre(*this), {std::int32_t(end.x * 32.0f), std::int32_t(end.y * 32.0f)});
    // A blocked shot shows its arrow and stops: nobody is attacked and no hit message is queued.
    if (!clear) return;
    if (Fighter* struck = battle->fighterAt(target)) {
        lastShotTarget = struck->id;
        battle->attack(*struck, *this, 0, false, false, false);
    } else {
        battle->pushMessage(withName(kShotHitsNothingText, displayName(0, true, false)));
        battle->queueStartTimer();
        battle->queueWaitTimerUntilDefaultMessageDelay();
    }
}

// ---- one blow ------------------------------------------------------------------------------

void Battle::attack(Fighter& defender, Fighter& attacker, std::int32_t hand, bool thrown, bool dualWield,
                    bool stumbled) {
    Character* ac = attacker.character;
    Character* dc = defender.character;
    if (!ac || !dc) return;
    const std::int32_t aId = attacker.id, dId = defender.id;

    // The defender remembers the round this attacker struck. When the attacker is on one of the
    // eight neighbouring cells (squared distance up to 2, so diagonals count), it also remembers
    // where it sensed it.
    defender.ai.attackers[aId] = round;
    const IntVector2 gap = attacker.cell() - defender.cell();
    if (gap.x * gap.x + gap.y * gap.y <= 2) defender.ai.sensedAt[attacker.cell()] = round;
    queueUpdateFighterFacing(aId, defender.cell());

    if (ac->hasProperty(kSpecialAttackProperty)) {
        // Delegated to the script; without one the attack simply does not happen.
        runHook(attacker, "specialAttack", aId, defender.x, defender.y);
        return;
    }

    const HitTerms terms = computeHitTerms(defender, attacker, hand, dualWield);
    const std::int32_t percentile = sharedRandom().rollOpenEndedPercent(true);
    // The skill draw is uniform from 0 to three times the skill quarter minus one. It is 0 when
    // the quarter is not positive, which avoids a modulo by zero.
    const std::int32_t skillDraw = terms.skillQuarter > 0 ? std::rand() % (3 * terms.skillQuarter) : 0;
    const std::int32_t t = toHitValue(terms, percentile, skillDraw);
    const bool ranged = terms.ranged;

    // The attack-twice power always costs 3 moves and 5000 delay, ranged or not. Otherwise a melee
    // blow checks the held-by-neighbours rule and costs 3 moves and 10000, except the off-hand
    // blow of a dual wield. Ranged blows without the power cost nothing here.
    if (power(ac, kPowerAttackTwice)) {
        attacker.loseMoves(3);
        attacker.turn.initiativeDelay += 5000;
    } else if (!ranged && !(dualWield && hand == 1)) {
        attacker.checkHeldByNeighbours();
        attacker.loseMoves(3);
        attacker.turn.initiativeDelay += 10000;
    }

    // A stumbled blow cannot miss.
    if (t < kHitThreshold && !stumbled) {
        attacker.aimedLocation = 0;
        queuePlaySound(kMissSound);
        if (!ranged) queueAnimateFighter(aId);
        queueMessage(formatStringTwoArgs(text(kMissText), nameOf(attacker), defender.displayName(1, false, false)),
                     1.0);
        if (!ranged) queueUnanimateFighter(aId);
        // The miss mark is written when the queue reaches it. meleeAttack's off-hand block reads
        // it, and the hit path sets it back to 0.
        queueCustom(std::function<void()>([this, aId] {
            if (Fighter* a = findFighter(aId); a && a->character) a->character->setVariableDouble(kMissMarkProperty, 1.0);
        }));
        return;
    }

    queueCustom(std::function<void()>([this, aId, dId] {
        if (Fighter* a = findFighter(aId); a && a->character) a->character->setVariableDouble(kMissMarkProperty, 0.0);
        if (Fighter* d = findFighter(dId); d && d->character)
            if (const std::uint32_t sound = d->character->meleeHitSound()) playSound(sound);
    }));
    queuePlaySound(ranged ? kRangedHitSound : kMeleeHitSound);

    // The amount.
    const Item* w = handItem(*ac, hand);
    // The weapon is copied now for the knockback step, which runs later and must not depend on
    // what the hand slot holds by then.
    const std::optional<Item> weapon = w ? std::optional<Item>(*w) : std::nullopt;
    const std::int32_t a = ac->attackDamage(hand, thrown);
    // The base amount is a/2 plus 0 to a-1: attack damage 10 gives 5 to 14, while 0 gives 0 with
    // no modulo by zero.
    double x = double(a / 2) + (a > 0 ? std::rand() % a : 0);
    const DamageTerms damageTerms = computeDamageTerms(defender, attacker, hand, stumbled, terms);
    for (std::int32_t i = 0; i < damageTerms.slayings; ++i) queueMessage(withName(kSlayingText, nameOf(attacker)), 1.0);
    // Quadrupling needs a lucky-strike item and a 1-in-10 roll; doubling is a roll of 96 to 99, 4
    // in 100.
    const bool quadruple = damageTerms.luckyStrikeItem && std::rand() % 10 == 0;
    attacker.aimedLocation = 0;
    const bool doubled = std::rand() % 100 > 95;
    x = scaleDamage(x, damageTerms, quadruple, doubled);

    // What the attacker does with a landed blow.
    queueCustom(std::function<void()>([this, aId, dId, ranged] {
        Fighter* a = findFighter(aId);
        Fighter* d = findFighter(dId);
        if (!a || !d) return;
        if (power(a->character, kPowerSpider) && !ranged && std::rand() % 100 < 40)
            createFieldEffect(d->cell(), kWebKind, 1, 1.0f);
        runHook(*a, "onAttack", aId, dId);
    }));

    Damage damage;
    // The physical amount is split evenly over impaling, cutting and bashing: 30 becomes 10 of
    // each.
    damage[DamageKind::Impaling] = damage[DamageKind::Cutting] = damage[DamageKind::Bashing] = x / 3.0;
    const IntVector2 centre = pixelCentre(defender);
    const auto burst = [this, centre](const char* effect) {
        queueCustom(std::function<void()>([centre, effect] {
            if (auto& light = battleSpellServices().lightBurst) light(effect, vec2(float(centre.x), float(centre.y)));
        }));
    };
    if (w) {
        const ItemDescriptor& desc = w->descriptor;
        // Shock, cold and fire from the weapon's status, attribute or base each set 10 to 19 of
        // their kind; an elemental-base weapon gets all three.
        if (w->hasStatus(kStatusShockWeapon) || desc.preAttribute == kShockPreAttribute || desc.baseId == kElementalBase) {
            damage[DamageKind::Shock] = 10 + std::rand() % 10;
            queuePlaySound(kShockSound);
            queueSpriteAnimation(kLightningAnimation, centre, 0.5f);
        }
        if (desc.preAttribute == kColdPreAttribute || w->hasStatus(kStatusIceWeapon) || desc.baseId == kElementalBase) {
            damage[DamageKind::Cold] = 10 + std::rand() % 10;
            queuePlaySound(kColdSound);
            burst("Ice Weapon");
        }
        if (desc.preAttribute == kFirePreAttribute || w->hasStatus(kStatusFireWeapon) || desc.baseId == kFireBladeBase ||
            desc.baseId == kElementalBase) {
            damage[DamageKind::Fire] = 10 + std::rand() % 10;
            queuePlaySound(kFireSound);
            burst("Fire Weapon");
        }
    }

    // The weapon's and the attacker's elemental hits. An ice hit sounds cold but adds
    // to the burning amount, as a fire hit does: it is resisted as fire.
    struct HitKind {
        std::uint32_t tag;
        std::int32_t powerBit;
        DamageKind kind;
        std::int32_t base, spread;
        std::uint32_t sound;
        const char* light;  // null: the lightning animation
    };
    static constexpr HitKind kHitKinds[6] = {
        {kFireHit1, kPowerFireHit1, DamageKind::Fire, 45, 25, kFireSound, "Fire Weapon"},
        {kIceHit1, kPowerIceHit1, DamageKind::Fire, 45, 25, kColdSound, "Fire Weapon"},
        {kShockHit1, kPowerShockHit1, DamageKind::Shock, 45, 25, kShockSound, nullptr},
        {kFireHit2, kPowerFireHit2, DamageKind::Fire, 200, 200, kFireSound, "Fire Weapon"},
        {kIceHit2, kPowerIceHit2, DamageKind::Fire, 200, 200, kColdSound, "Fire Weapon"},
        {kShockHit2, kPowerShockHit2, DamageKind::Shock, 200, 200, kShockSound, nullptr},
    };
    // Tier 1 hits add 45 to 69 and tier 2 hits 200 to 399 of their kind, on top of the weapon's
    // own elements. An entry applies when the weapon has the tag or the attacker has the power;
    // the inferno pre-attribute counts as the tier-2 fire tag.
    for (const HitKind& k : kHitKinds) {
        const bool fromWeapon = w && (w->hasTag(k.tag) || (k.tag == kFireHit2 && w->descriptor.preAttribute == kInfernoPreAttribute));
        if (!fromWeapon && !power(ac, k.powerBit)) continue;
        damage[k.kind] += k.base + std::rand() % k.spread;
        queuePlaySound(k.sound);
        if (k.light)
            burst(k.light);
        else
            queueSpriteAnimation(kLightningAnimation, centre, 0.5f);
    }

    // A web weapon webs whatever cell the defender stands on when the event runs.
    if (w && w->descriptor.baseId == kWebWeaponBase)
        queueCustom(std::function<void()>([this, dId] {
            if (Fighter* d = findFighter(dId)) createFieldEffect(d->cell(), kWebKind, 1, 1.0f);
        }));

    if (!ranged) queueAnimateFighter(aId);
    // The timer started before the damage is waited on after the knockback step, for 1 s or 0.1 s
    // in quick combat.
    queueStartTimer();
    // The damage step leaves a result on state.damageResults that the message step below pops.
    // Each queued damage is matched by one pop, as criticalHit also keeps.
    queueApplyDamage(aId, dId, damage, false, std::string());

    // The hit message.
    const bool backstab = damageTerms.backstabBonus;
    queueCustom(std::function<bool(float)>([this, aId, dId, backstab](float) {
        if (state.damageResults.empty()) return true;  // the damage found no target
        const DamageResult r = state.damageResults.back();
        state.damageResults.pop_back();
        Fighter* a = findFighter(aId);
        Fighter* d = findFighter(dId);
        if (!a || !d || !d->character) return true;
        Character& dch = *d->character;
        // A kill needs damage dealt, hit points at or below zero and no mana shield. A heavy hit
        // is more than a third of maximum hit points (11 or more at a maximum of 30). Any other
        // positive amount is a plain hit, and zero or less leaves the defender unharmed.
        const std::int32_t c = r.dealt;
        dch.setVariableDouble(kLastHitDealtProperty, c);
        dch.setVariableDouble(kHeavyHitProperty, 0.0);
        std::string line;
        if (c > 0 && d->currentHitPoints() <= 0 && !dch.hasEffect(gridid::kManaShieldEffect)) {
            d->playHurtVoice();
            line = text(backstab ? kKilledBackstabText : kKilledText);
        } else if (c > dch.maxHitPoints() / 3) {
            d->playHurtVoice();
            line = text(backstab ? kHeavyHitBackstabText : kHeavyHitText);
            // Only the heavy outcome sets the heavy mark, which gates the critical block below;
            // every other outcome leaves the 0 written just above.
            dch.setVariableDouble(kHeavyHitProperty, 1.0);
        } else if (c > 0) {
            line = text(backstab ? kHitBackstabText : kHitText);
        } else {
            line = withName(kUnharmedText, d->displayName(0, false, false));
        }
        replaceOnce(line, "%attacker", nameOf(*a));
        // In a stumble into oneself, the attacked name becomes the self text.
        replaceOnce(line, "%attacked", a == d ? text(kSelfText) : d->displayName(1, false, false));
        // The line replaces the battle's current message instead of being queued as a new one.
        message = line;
        return true;
    }));

    // The hit mark: particles, bleeding and blood on the picture.
    queueCustom(std::function<void()>([this, dId] {
        Fighter* d = findFighter(dId);
        if (!d || !d->character) return;
        const double physical = d->character->propertyValue(kLastPhysicalDamageProperty);
        // The stored damage is clamped into int range, and a NaN or infinity counts as 0.
        const std::int32_t amount = std::isfinite(physical) ? std::int32_t(std::clamp(physical, -1e9, 1e9)) : 0;
        d->spillBloodParticles(float(amount));
        if (power(d->character, kPowerDoesNotBleed) || amount < 1) return;
        // Bleeding grows by one on a roll of 6 to 9, 4 in 10. Colour 0 makes splashBloodOnImage
        // use the character's own blood colour.
        if (std::rand() % 10 > 5) d->bleeding += 1;
        d->splashBloodOnImage(amount, 0);
    }));

    // The knockback runs before anything else of this attack that is still queued.
    queueCustom(std::function<void()>([this, aId, dId, weapon, thrown, dualWield] {
        Fighter* a = findFighter(aId);
        Fighter* d = findFighter(dId);
        if (!a || !d) return;
        const std::int32_t k = knockbackCells(*a, *d, weapon ? &*weapon : nullptr, thrown, dualWield);
        const IntVector2 diff = d->cell() - a->cell();
        // The push direction is the sign of each axis of the gap. A defender 3 cells right and 2
        // up of the attacker gives step (1,-1); on the same cell the step is zero and nobody is
        // pushed.
        const IntVector2 step{(diff.x > 0) - (diff.x < 0), (diff.y > 0) - (diff.y < 0)};
        if (k >= 1 && (step.x != 0 || step.y != 0)) insertEvent(makeKnockbackEvent(dId, step, k), 0);
    }));
    queueWaitTimer(quickCombat ? 0.1f : 1.0f);
    if (!ranged) queueUnanimateFighter(aId);

    // A heavy hit may be critical.
    {
        const Item& right = ac->inventory.equipment[kSlotRightHand];
        const Item& left = ac->inventory.equipment[kSlotLeftHand];
        // The critical table uses the right-hand weapon's kind, then the left's, else no weapon.
        const std::int32_t kind = isWeaponItem(right) ? right.weaponKind() : isWeaponItem(left) ? left.weaponKind() : kWeaponNone;
        // The critical block runs only while the defender is alive and the blow was marked heavy.
        queueBeginCondition([this, dId] { return heavy(this, dId); });
        criticalHit(defender, kind);
        queueEndCondition();
    }

    // Follow-up effects of special weapons and attackers, each in its own block.
    const ItemDescriptor desc = w ? w->descriptor : ItemDescriptor{};
    const std::uint32_t baseId = w ? desc.baseId : 0;
    const std::int32_t side = attacker.side;
    const auto spellOn = [this, dId, side](std::uint32_t spell) {
        queueCustom(std::function<void()>([this, dId, side, spell] {
            Fighter* d = findFighter(dId);
            if (auto& apply = battleSpellServices().applySpellToFighter; d && apply) apply(*d, side, spell, false, 1, false);
        }));
    };
    // Each follow-up below is a block gated by one predicate, tested when the runner reaches it.
    // Its effects therefore land only on a defender still alive, wounded or hurt at that moment.
    const auto block = [this, dId](bool (*predicate)(Battle*, std::int32_t)) {
        queueBeginCondition([this, dId, predicate] { return predicate(this, dId); });
    };
    const auto effectOn = [this, dId](std::uint32_t effect, std::function<std::int32_t()> seconds) {
        queueCustom(std::function<void()>([this, dId, effect, seconds] {
            if (Fighter* d = findFighter(dId); d && d->character) d->character->addEffect(effect, 1, seconds());
        }));
    };

    if (power(ac, kPowerCharmWhenAttacks) || (w && desc.postAttribute == kCharmPostAttribute)) {
        block(alive);
        spellOn(crc32("Charm"));
        queueEndCondition();
    }
    std::int32_t poison = 0;
    if (w) {
        // Venom's level 7 overrides the poison level 3. Unarmed attackers take the level from a
        // property, capped at one million.
        if (desc.preAttribute == kPoisonPreAttribute || baseId == kVenomFangBase || baseId == kDreadBladeBase) poison = 3;
        if (desc.preAttribute == kVenomPreAttribute) poison = 7;
    } else if (const double p = ac->propertyValue(kUnarmedPoisonProperty); p > 0) {
        poison = std::int32_t(std::min(p, 1e6));
    }
    if (poison > 0) {
        block(alive);
        poisonFighter(poison, defender, true);
        queueEndCondition();
    }
    if (w && w->hasTag(kGreatBleedingTag) && !power(dc, kPowerDoesNotBleed)) {
        block(wounded);
        queueCustom(std::function<void()>([this, dId] {
            if (Fighter* d = findFighter(dId)) d->bleeding += 3 + std::rand() % 5;
        }));
        queueMessage(formatString("%s starts to greatly bleed!", nameOf(defender)), 1.0);
        queueEndCondition();
    }
    // A stunning weapon stuns on rolls 0 to 49 (50 in 100) and the power on rolls 51 to 99 (49 in
    // 100). The stun lasts 20, 30 or 40.
    if (((w && w->hasTag(kStunningAttackTag) && std::rand() % 100 < 50) ||
         (power(ac, kPowerStunningAttack) && std::rand() % 100 > 50)) &&
        !power(dc, kPowerCanNotStun)) {
        block(wounded);
        effectOn(kStunEffect, [] { return 2 * (10 + 5 * (std::rand() % 3)); });
        queueMessage(formatString("%s is stunned by the attack!", nameOf(defender)), 1.0);
        queueLoseAllMoves(dId);
        queueEndCondition();
    }
    // Disease lasts 80000 to 159999, and encumbrance is recomputed as soon as it is added.
    if (!w && power(ac, kPowerWeaponlessDisease) && !has(dc, kDiseaseEffect) && !dc->resistsPoison(1.0f)) {
        block(wounded);
        queueCustom(std::function<void()>([this, dId] {
            if (Fighter* d = findFighter(dId); d && d->character) {
                d->character->addEffect(kDiseaseEffect, 1, 80000 + std::rand() % 80000);
                d->character->updateEncumbrance();
            }
        }));
        queueMessage(withName(kDiseasedText, nameOf(defender)), 1.0);
        queueEndCondition();
    }
    if (!has(dc, kPanicEffect) &&
        (power(ac, kPowerScary) || baseId == kDreadBladeBase || (w && desc.postAttribute == kPanicPostAttribute)) &&
        std::rand() % 100 > dc->resistance(kResistFear)) {
        block(hurt);
        effectOn(kPanicEffect, [] { return 2 * (25 + 5 * (std::rand() % 5)); });
        queueMessage(formatString("%s panics!", nameOf(defender)), 1.0);
        queueEndCondition();
    }
    if (w && (desc.postAttribute == kWeaknessPostAttribute || baseId == kWitherBase || baseId == kDreadBladeBase)) {
        block(hurt);
        spellOn(crc32("Weakness"));
        queueEndCondition();
    }
    // Paralysis comes 40 in 100 times from the attribute and always from the venom fang base.
    if (w && ((desc.postAttribute == kParalysisPostAttribute && std::rand() % 100 < 40) || baseId == kVenomFangBase)) {
        block(hurt);
        spellOn(crc32("Paralysis"));
        queueEndCondition();
    }
    if (w && (baseId == kDrainBases[0] || baseId == kDrainBases[1] || baseId == kDreadBladeBase ||
              baseId == kWitherBase || desc.postAttribute == kDrainPostAttribute)) {
        block(hurt);
        spellOn(crc32("Drain Life"));
        queueEndCondition();
    }
    if (w && baseId == kDeathBladeBase) {
        block(hurt);
        spellOn(crc32("Death"));
        queueEndCondition();
    }
    if (w && baseId == kRootWeaponBase) {
        block(hurt);
        effectOn(kRootsEffect, [] { return 1000; });
        queueMessage(text(kRootedText), 1.0);
        queueEndCondition();
    }
    if (w && baseId == kPrismaticBase) {
        block(hurt);
        queueCustom(std::function<void()>([this, aId, dId] {
            Fighter* a = findFighter(aId);
            Fighter* d = findFighter(dId);
            if (auto& spray = battleSpellServices().prismaticSpray; a && d && spray) spray(*a, d->cell(), 1);
        }));
        queueEndCondition();
    }

    if (attacker.script && attacker.script->hasFunction("generateAfterAttackEvents")) {
        block(alive);
        runHook(attacker, "generateAfterAttackEvents", aId, dId);
        queueEndCondition();
    }

    // The death check is queued after every follow-up block, so their predicates are tested before
    // it runs.
    queueCheckDeath(dId, 0, true);

    // Summoning happens at once, not when the queue reaches the blow. The free cell nearest the
    // defender is found now, and the creatures join the attacker's side, with party and allies
    // giving allies.
    if (w && baseId == kSummoningBase) {
        IntVector2 cell = defender.cell();
        if (nearestFreeCell(cell, true, false))
            summonCreatures(side == kSideParty || side == kSideAlly ? kSideAlly : kSideEnemy,
                            {{kSummonedCreatureType, cell}});
    }

    // Experience is awarded last, after everything else of the blow has run.
    queueCustom(std::function<void()>([this, aId, dId] {
        Fighter* a = findFighter(aId);
        Fighter* d = findFighter(dId);
        if (a && d) awardCombatExperience(*a, *d);
    }));
}

// ---- critical hits and poison ------------------------------------------------------------------

void Battle::criticalHit(Fighter& defender, std::int32_t weaponKind) {
    Character* dc = defender.character;
    if (!dc) return;
    const std::int32_t dId = defender.id;
    const std::string name = nameOf(defender);
    // One roll from 0 to 19: 0 hits vital organs (100 magic damage), 1 to 2 cause bleeding, 3 to 6
    // stun, 7 to 10 confuse, and 11 to 19 do nothing. Missile weapons skip the stun and confusion
    // rows, so with a bow 3 to 19 do nothing. Each row is blocked by its immunity power.
    const std::int32_t r = std::rand() % 20;
    const bool missile = weaponKind == kWeaponBow || weaponKind == kWeaponCrossbow || weaponKind == kWeaponBlowpipe;
    if (r == 0) {
        if (!power(dc, kPowerNoVitalOrgans)) {
            // The damage is credited to the active fighter, or to id 0 when none is active.
            queueApplyDamage(activeFighter ? activeFighter->id : 0, dId, Damage(DamageKind::Magic, 100.0), false,
                             std::string());
            // Nothing reads this result; keep the stack to what later steps expect.
            queueCustom(std::function<void()>([this] {
                if (!state.damageResults.empty()) state.damageResults.pop_back();
            }));
            queueMessage(withName(kCriticalVitalText, name), 1.0);
        }
    } else if (r <= 2) {
        if (!power(dc, kPowerDoesNotBleed)) {
            // Swords, bows and crossbows add 3 to 8 bleeding; other weapons add 2 to 4.
            const bool deep = weaponKind == kWeaponSword || weaponKind == kWeaponBow || weaponKind == kWeaponCrossbow;
            queueCustom(std::function<void()>([this, dId, deep] {
                if (Fighter* d = findFighter(dId)) d->bleeding += deep ? 3 + std::rand() % 6 : 2 + std::rand() % 3;
            }));
            queueMessage(withName(kCriticalBleedText, name), 1.0);
        }
    } else if (!missile && r <= 6) {
        // The stun lasts 2*(10+5k) for k from 0 to 4, so 20 to 60, and the defender loses its
        // remaining moves.
        if (!power(dc, kPowerCanNotStun)) {
            queueCustom(std::function<void()>([this, dId] {
                if (Fighter* d = findFighter(dId); d && d->character)
                    d->character->addEffect(kStunEffect, 1, 2 * (10 + 5 * (std::rand() % 5)));
            }));
            queueLoseAllMoves(dId);
            queueMessage(withName(kCriticalStunText, name), 1.0);
        }
    } else if (!missile && r <= 10) {
        // Confusion lasts 20 or 30.
        if (!power(dc, kPowerCanNotGetConfused)) {
            queueCustom(std::function<void()>([this, dId] {
                if (Fighter* d = findFighter(dId); d && d->character)
                    d->character->addEffect(kConfusionEffect, 1, 20 + 10 * (std::rand() % 2));
            }));
            queueMessage(withName(kCriticalConfuseText, name), 1.0);
        }
    }

    // Party members also risk their armour, 7 times in 100 per critical.
    if (std::rand() % 100 < 7 && (dc->flags & kCharacterIsPartyMember) != 0) {
        auto& eq = dc->inventory.equipment;
        // Body fills 3 of the 6 entries and head 1. Each hand counts only when it holds a shield
        // and is otherwise another body entry, so without shields the body is picked 5 times in 6.
        const int slots[6] = {kSlotHead, kSlotBody, kSlotBody, kSlotBody,
                              isShieldItem(eq[kSlotRightHand]) ? kSlotRightHand : kSlotBody,
                              isShieldItem(eq[kSlotLeftHand]) ? kSlotLeftHand : kSlotBody};
        const int slot = slots[std::rand() % 6];
        const Item& item = eq[std::size_t(slot)];
        if (!item.empty() && item.damageableKind() == 1) {
            // Whether the item is already broken is read now. A broken item is destroyed when the
            // event runs; an intact one is marked broken.
            const bool broken = item.hasStatus(kStatusBroken);
            const std::string itemName = item.displayName();
            queueCustom(std::function<void()>([this, dId, slot, broken] {
                Fighter* d = findFighter(dId);
                if (!d || !d->character) return;
                Item& target = d->character->inventory.equipment[std::size_t(slot)];
                if (broken)
                    target.clear();
                else
                    target.setStatus(kStatusBroken, true);
            }));
            queueMessage(formatStringTwoArgs(text(broken ? kItemDestroyedText : kItemBrokenText), name, itemName), 1.0);
        }
    }
}

void Battle::poisonFighter(std::int32_t level, Fighter& fighter, bool withMessage) {
    Character* c = fighter.character;
    if (!c) return;
    const std::int32_t id = fighter.id;
    // Poison is added only when stronger than the present poison and not resisted. The level is
    // clamped into int16 range, and the poison lasts 900 to 2640.
    if (c->effectStrength(gridid::kPoisonEffect) < level && !c->resistsPoison(1.0f))
        queueCustom(std::function<void()>([this, id, level] {
            if (Fighter* f = findFighter(id); f && f->character)
                f->character->addEffect(gridid::kPoisonEffect, std::int16_t(std::clamp(level, 0, 32767)),
                                        900 + 60 * (std::rand() % 30));
        }));
    // The message is queued whenever asked for, even when no poison was added.
    if (withMessage) queueMessage(withName(kPoisonedText, nameOf(fighter)), 1.0);
}

// ---- blood on the picture ----------------------------------------------------------------------

void Fighter::splashBloodOnImage(std::int32_t amount, Color32 colour) {
    if (!character || power(character, kPowerDoesNotBleed) || !image) return;
    const std::int32_t w = image->width(), h = image->height();
    // A maximum of at least 1 keeps the division below defined.
    const std::int32_t maxHp = std::max(character->maxHitPoints(), 1);
    if (w <= 0 || h <= 0 || amount < 0) return;
    // Zero alpha in the colour means the character's blood colour; the tint always gets alpha 192.
    const Color32 base = (colour >> 24) == 0 ? character->bloodColor : colour;
    const Color32 tint = (base & 0x00FFFFFFu) | (192u << 24);
    // The spot count grows with the hit's share of maximum hit points. 20 damage at a maximum of
    // 40 gives 20*35/40 + 1 = 18 spots; 0 damage still makes one.
    const std::int64_t n = std::int64_t(amount) * 35 / maxHp + 1;
    for (std::int64_t i = 0; i < n; ++i) {
        bool found = false;
        // Each spot tries up to 65536 random pixels to find an opaque one.
        for (std::int32_t tries = 0; tries < 65536 && !found; ++tries) {
            const std::int32_t px = std::rand() % w, py = std::rand() % h;
            if ((image->pixel(px, py) >> 24) == 0) continue;
            found = true;
            image->blendPixel(px, py, tint);
            // The animation picture gets the same spot only where it is large enough and opaque at
            // that pixel.
            if (animationImage && px < animationImage->width() && py < animationImage->height() &&
                (animationImage->pixel(px, py) >> 24) != 0)
                animationImage->blendPixel(px, py, tint);
        }
        // When no opaque pixel is found, the remaining spots are skipped.
        if (!found) return;
    }
}

}  // namespace drav
