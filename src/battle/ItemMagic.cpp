/*
 * Builds the instrument effect table and carries out one playing of an instrument. The
 * instrument's goodness and the user's Music skill give S. S, two random draws and confusion give
 * the roll. The rows whose window holds the roll and whose cost the mana covers become candidates.
 * These are drawn by weight without putting back until one effect reports success, and only that
 * one costs mana and earns experience. Outside a battle only the sound, the small mana loss and
 * the message happen.
 */
#include "battle/ItemMagic.h"

#include <cstdlib>
#include <string>

#include "battle/Battle.h"
#include "battle/SpecialAbilities.h"
#include "core/Crc32.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/ItemDatabase.h"
#include "world/PartyBump.h"
#include "world/World.h"

namespace drav {

namespace {

// The maxRoll of rows without an upper bound: the window test is roll < maxRoll, so every roll
// below the largest int32 passes.
constexpr std::int32_t kOpen = 2147483647;
constexpr std::uint32_t kLuckyBootsBase = 0x93AA3641u;

using Effect = std::function<bool(Character*)>;

// Each factory hashes the spell name once, when the row is built, and the Effect runs the routine
// for whoever plays.
Effect hex(const char* spell, std::int32_t level) {
    const std::uint32_t id = crc32OfString(spell);
    return [id, level](Character* u) { return hexRandomEnemy(id, u, level); };
}
Effect heal(const char* spell, std::int32_t level) {
    const std::uint32_t id = crc32OfString(spell);
    return [id, level](Character* u) { return healRandomWoundedFriend(id, u, level); };
}
Effect wound(const char* spell, std::int32_t level) {
    const std::uint32_t id = crc32OfString(spell);
    return [id, level](Character* u) { return castOnRandomEnemy(id, u, level); };
}
Effect massWound(std::int32_t level) {
    return [level](Character* u) { return castMassWound(u, level); };
}
Effect massHeal(std::int32_t level) {
    return [level](Character* u) { return castMassHeal(u, level); };
}
Effect haste(float chance) {
    return [chance](Character* u) { return hasteVisibleFriends(u, chance); };
}
Effect firstSusceptible(const char* spell, std::int32_t level, float chance) {
    const std::uint32_t id = crc32OfString(spell);
    return [id, level, chance](Character* u) { return hexFirstSusceptibleEnemy(id, u, level, chance); };
}

}  // namespace

std::vector<ItemMagicEffectRow> itemMagicEffects() {
    // Every row gets weight 1.0, so the pick among candidates is uniform; a row listed twice, such
    // as Weakness at 100 to 200, is twice as likely.
    const auto row = [](std::int32_t lo, std::int32_t hi, std::int32_t mana, Effect e) {
        return ItemMagicEffectRow{1.0, lo, hi, mana, std::move(e)};
    };
    return {
        row(100, 200, 5, haste(0.33f)),
        row(100, 200, 3, hex("Slow Monster", 1)),
        row(100, 200, 3, hex("Weakness", 1)),
        row(100, 200, 3, hex("Confuse Monster", 1)),
        row(100, 200, 3, hex("Fear", 1)),
        row(100, 200, 3, hex("Weakness", 1)),
        row(100, 200, 3, heal("Heal Minor Wounds", 1)),
        row(100, 200, 3, wound("Cause Minor Wound", 1)),
        row(100, 200, 3, wound("Cause Minor Wound", 1)),
        row(125, 225, 5, heal("Heal Minor Wounds", 2)),
        row(150, 250, 5, haste(0.5f)),
        row(150, 250, 5, wound("Cause Minor Wound", 2)),
        row(150, 200, 4, hex("Stun Monster", 1)),
        row(150, 200, 4, hex("Sleep", 1)),
        row(200, 300, 8, wound("Cause Serious Wound", 1)),
        row(200, 250, 9, massWound(1)),
        row(200, 250, 9, massHeal(1)),
        row(200, 250, 6, hex("Paralysis", 4)),
        row(200, 350, 6, hex("Charm", 2)),
        row(200, 250, 8, heal("Heal Critical Wounds", 1)),
        row(200, kOpen, 15, haste(1.0f)),
        row(225, 350, 10, wound("Cause Serious Wound", 2)),
        row(250, 350, 10, wound("Cause Critical Wound", 1)),
        row(250, 350, 14, massHeal(3)),
        row(250, kOpen, 14, firstSusceptible("Haemophilia", 3, 1.0f)),
        row(250, kOpen, 14, firstSusceptible("Charm", 1, 0.6f)),
        row(200, 350, 8, heal("Heal Critical Wounds", 4)),
        row(250, 300, 15, massWound(2)),
        row(275, 375, 20, massWound(3)),
        row(300, 450, 18, wound("Cause Critical Wound", 2)),
        row(300, kOpen, 25, massWound(4)),
        row(350, kOpen, 25, wound("Cause Critical Wound", 3)),
        row(350, kOpen, 28, firstSusceptible("Haemophilia", 6, 1.0f)),
        row(300, kOpen, 20, firstSusceptible("Charm", 1, 1.0f)),
        row(300, kOpen, 25, massHeal(4)),
    };
}

// Computed in 64 bits and kept within 0 to 1000000. Example: goodness 30 and Music 40 give 150 -
// 100 + 40 = 90; goodness 10 and Music 20 give -30, kept at 0.
std::int32_t instrumentSkillTerm(const Character& user, const Item& instrument) {
    const std::int64_t s = std::int64_t(instrument.goodness()) * 5 - 100 + user.skillValue(kSkillMusic);
    return s > 0 ? std::int32_t(std::min<std::int64_t>(s, 1000000)) : 0;
}

std::int32_t instrumentRoll(std::int32_t s, std::int32_t draw, std::int32_t percentile, bool confused) {
    // Example with S = 90, unconfused: a draw of 40 and a percentile of 50 give 40 + 50 + 9 + 25 =
    // 124, inside the windows of the first nine rows only.
    return draw + percentile + s / 10 + (confused ? -25 : 25);
}

std::vector<std::size_t> instrumentCandidates(const std::vector<ItemMagicEffectRow>& rows, std::int32_t roll,
                                              std::int32_t mana) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].minRoll <= roll && roll < rows[i].maxRoll && rows[i].manaCost <= mana) out.push_back(i);
    return out;
}

void useItemMagicEffect(Character* user, Item* instrument) {
    if (!user || !instrument || instrument->empty()) return;
    if (const BaseItem* base = ItemDatabase::instance().baseOf(*instrument); base && base->useSound != 0)
        playSound(base->useSound);
    // Zero to four mana are lost before the mana is read for the candidates, so this loss can rule
    // out a row the user could otherwise afford.
    user->changeMana(-(std::rand() % 5));
    const char* format = getStringTable().get(kInstrumentPlayedText);
    Battle* battle = runningBattle();
    if (!battle) {
        showMessage(formatString(format, user->name));
        return;
    }
    // The message names the active fighter, who may not be the user; with none it names the user
    // and animates id 0.
    const Fighter* current = battle->activeFighter;
    const std::int32_t currentId = current ? current->id : 0;
    const std::string who = current ? current->displayName(0, true, false) : user->name;
    battle->queueAnimateFighter(currentId);
    battle->queueMessage(formatString(format, who), 1.0);
    battle->queueUnanimateFighter(currentId);

    const std::int32_t mana = user->mana();
    const std::int32_t s = instrumentSkillTerm(*user, *instrument);
    // The guard avoids a modulo by zero: S of 0 or 1 gives span 0 and draw 0; S = 90 gives span 81
    // and a draw of 0 to 80.
    const std::int32_t span = 9 * s / 10;
    const std::int32_t draw = span > 0 ? std::rand() % span : 0;
    const std::int32_t percentile = sharedRandom().rollOpenEndedPercent(true);
    const bool confused = user->hasEffect(kConfuseMonsterEffect) || user->hasEffect(kConfusedCondition);
    const std::int32_t roll = instrumentRoll(s, draw, percentile, confused);

    const std::vector<ItemMagicEffectRow> rows = itemMagicEffects();
    std::vector<std::size_t> candidates = instrumentCandidates(rows, roll, mana);
    bool worked = false;
    // Each pass picks by weight among what is left and removes the pick before trying it, so a
    // failed effect is never retried and the loop ends once one works or none is left; the mana
    // filter used the value read before the loop.
    while (!candidates.empty()) {
        std::vector<double> weights;
        for (std::size_t i : candidates) weights.push_back(rows[i].weight);
        const std::size_t pick = std::size_t(sharedRandom().weightedIndex(weights));
        const ItemMagicEffectRow& row = rows[candidates[pick]];
        candidates.erase(candidates.begin() + std::ptrdiff_t(pick));
        if (!row.effect(user)) continue;
        user->changeMana(-row.manaCost);
        // Experience: 25 to 49, plus 6 to 11 with the boots, plus 25 for the least experienced
        // member; for example 30 + 8 + 25 = 63.
        std::int64_t gained = 25 + std::rand() % 25;
        const Item& boots = user->inventory.equipment[kSlotBoots];
        if (!boots.empty() && boots.descriptor.baseId == kLuckyBootsBase) gained += 6 + std::rand() % 6;
        if (user == leastExperiencedMember()) gained += 25;
        user->experience += gained;
        worked = true;
        break;
    }
    if (!worked) {
        battle->pushMessage(getStringTable().get(kInstrumentNoEffectText));
        battle->queueWait(battle->messageWaitSeconds());
    }
    battle->queueLoseAllMoves(currentId);
}

}  // namespace drav
