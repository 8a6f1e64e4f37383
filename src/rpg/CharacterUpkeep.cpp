// A character's timed state: effects added and removed, and the upkeep of passing
// game time.
#include "rpg/CharacterUpkeep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "battle/Battle.h"
#include "battle/Damage.h"
#include "core/IntClamp.h"
#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/RpgIds.h"
#include "spells/Spell.h"
#include "spells/SpellIds.h"

namespace drav {

namespace {

std::string nameMessage(std::uint32_t textId, const std::string& name) {
    return formatString(getStringTable().get(textId), name);
}

// How fast confusion wears off: doubled for every equipped item made for it.
std::int32_t confusionRate(const Character& c) {
    std::int32_t rate = 1;
    for (const Item& item : c.inventory.equipment)
        if (!item.empty() && item.descriptor.postAttribute == spellid::kConfusionRecoveryPostAttribute) rate *= 2;
    return rate;
}

// A regeneration accumulator gains `gain`; its whole part comes back through `add`.
void regenerate(Character& c, std::uint32_t accumulator, float gain, void (*add)(Character&, std::int32_t)) {
    float acc = static_cast<float>(c.propertyValue(accumulator)) + gain;
    const std::int32_t n = truncToInt32(std::floor(acc));
    if (n >= 1) {
        acc -= static_cast<float>(n);
        add(c, n);
    }
    c.setVariableFloat(accumulator, acc);
}

}  // namespace

const ConditionDisplay* conditionDisplay(std::uint32_t conditionId) {
    struct Entry {
        std::uint32_t id;
        std::int32_t letter;
        Color32 color;
        std::uint32_t textId;
    };
    static constexpr std::array<Entry, 4> kEntries{{
        {spellid::kPanicEffect, 'P', 0xFFB6AE00u, kPanicConditionText},
        {spellid::kPoisonEffect, 'P', 0xFF00FF00u, kPoisonConditionText},
        {spellid::kConfusionEffect, 'C', 0xFFAA00FFu, kConfusionConditionText},
        {spellid::kDiseasedEffect, 'D', 0xFF00D600u, kSicknessConditionText},
    }};
    static std::unique_ptr<std::array<ConditionDisplay, 4>> records;
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (kEntries[i].id != conditionId) continue;
        if (!records) {
            auto built = std::make_unique<std::array<ConditionDisplay, 4>>();
            for (std::size_t j = 0; j < kEntries.size(); ++j)
                (*built)[j] = {kEntries[j].letter, kEntries[j].color, getStringTable().get(kEntries[j].textId)};
            records = std::move(built);
        }
        return &(*records)[i];
    }
    return nullptr;
}

std::int32_t Character::addEffect(std::uint32_t id, std::int16_t strength, std::int32_t seconds) {
    EffectState& e = effects[id];
    e.strength = strength;
    e.seconds = e.seconds >= 0 ? saturateToInt32(std::int64_t{e.seconds} + seconds) : seconds;
    return e.seconds;
}

void Character::removeEffect(std::uint32_t id) {
    const Spell* spell = eraseEffect(effects, id);
    if (!spell) return;
    if (spell->onRemoved) spell->onRemoved(*this);
    if (Battle* battle = runningBattle(); battle && spell->onRemovedInBattle)
        if (Fighter* fighter = battle->findFighterOfCharacter(this)) spell->onRemovedInBattle(*fighter);
}

void Character::advanceTime(std::int32_t a) {
    inventory.ageItems(static_cast<float>(a));
    if (deadOrAbsent != 0) return;

    // Effects run out. A removal hook may end or restart another effect, so only
    // entries still expired when their turn comes are removed.
    for (std::uint32_t id : runDownEffects(effects, a, confusionRate(*this))) {
        const auto it = effects.find(id);
        if (it == effects.end() || it->second.seconds >= 1 || it->second.protectedFromExpiry()) continue;
        removeEffect(id);
    }

    // Values that fade by half over their half-life.
    static constexpr std::pair<std::uint32_t, double> kDecaying[] = {
        {kManaGrowthProperty, 43200.0}, {kEvasionProperty, 18000.0}, {kPoisonHardinessProperty, 28800.0}};
    for (const auto& [id, halfLife] : kDecaying) {
        const auto it = properties.find(id);
        if (it == properties.end() || !(it->second > 0)) continue;
        const float exponent = static_cast<float>(a / halfLife);
        it->second *= std::pow(0.5, static_cast<double>(exponent));
    }

    Battle* battle = runningBattle();
    if (const std::int16_t strength = effectStrength(kPoisonEffect); strength != 0) {
        // 2^strength; beyond 2^30 a poison cannot get any worse.
        const float n = std::ldexp(1.0f, std::clamp<int>(strength, -30, 30));
        const float r = sharedRandom().uniformReal(0.5f * n, 1.5f * n);
        const float rate = battle ? static_cast<float>(a) / 10.0f : static_cast<float>(a) / 60.0f;
        const float acc = static_cast<float>(propertyValue(kPoisonDamageAccumulator)) + rate * r;
        setVariableFloat(kPoisonDamageAccumulator, acc);
        if (acc >= 1.0f) {
            // The poison of the upkeep is taken as it is: resistance to poison decides
            // whether a poison takes hold, not how much an active one hurts.
            takeDamage(nullptr, Damage(DamageKind::Plain, truncToInt32(std::round(acc))));
            setVariableFloat(kPoisonDamageAccumulator, 0.0f);
            if (die(kDeathByPoison)) {
                removeEffect(kPoisonEffect);
                Fighter* fighter = battle ? battle->findFighterOfCharacter(this) : nullptr;
                const std::string who = fighter ? fighter->displayName(0, true, false) : name;
                const std::string text = nameMessage(kPoisonDeathText, who);
                if (battle) {
                    battle->queueStartTimer();
                    battle->pushMessage(text);
                    battle->queueWaitTimerUntilDefaultMessageDelay();
                } else {
                    MessageLog::instance().add(text, true, false);
                }
            }
        }
    }

    // A body does not heal: a character the poison has just killed stops here.
    if (deadOrAbsent != 0) return;

    if (manaFraction < 65535)
        regenerate(*this, kManaRegenAccumulator, static_cast<float>(a) / 60.0f * 1.25f, drav::changeMana);
    if (hitPointFraction < 65535) {
        const float factor = hasEffect(kRegenerationEffect) ? 800.0f : 1.0f;
        regenerate(*this, kHitPointRegenAccumulator, static_cast<float>(a) / 3600.0f * 2.25f * factor,
                   drav::changeHitPoints);
    }

    if (deadOrAbsent == 0 && !battleRunning) foodUpkeep(a);

    // foodUpkeep may have starved the character; its burden no longer matters then.
    if (deadOrAbsent != 0) return;
    updateEncumbrance();
}

void Character::foodUpkeep(std::int32_t a) {
    if (deadOrAbsent != 0 || (flags & kCharacterIsPartyMember) == 0 || hasSpecialPower(kPowerDoesNotRequireFood)) return;
    const double before = foodFraction();

    // A race's consumption factor of 0 (or one that is not a number) would divide by
    // zero: it counts as 1.
    double consume = RaceDatabase::instance().race(race).foodConsumeMul;
    if (!(consume > 0) || !std::isfinite(consume)) consume = 1.0;
    const double x = a / 151200.0 * (maxFood * 0.9 / consume);
    const double amount = sharedRandom().uniformRealDouble(0.9 * x, x);
    const auto wears = [this](int slot) {
        return inventory.equipment[static_cast<std::size_t>(slot)].descriptor.baseId == kNourishingRingBase;
    };
    food += (wears(kSlotRightRing) || wears(kSlotLeftRing)) ? amount : -amount;
    food = std::max(std::min(food, maxFood), 0.0);

    const double after = foodFraction();
    if (before >= 0.45 && after < 0.45) MessageLog::instance().add(nameMessage(kHungryText, name), false, false);
    if (before >= 0.1 && after < 0.1) MessageLog::instance().add(nameMessage(kStarvingText, name), true, false);

    double starving = propertyValue(kStarvationProperty);
    if (after < 0.1)
        starving += a;
    else if (after < 0.45)
        starving = std::max(starving - a, 0.0);
    else
        starving = 0.0;
    if (starving != 0.0 || properties.count(kStarvationProperty) != 0) setVariableDouble(kStarvationProperty, starving);

    if (after < 0.1 && starving >= kStarvationDeathSeconds) {
        deadOrAbsent = 1;
        deathCause = kDeathByStarvation;
        hitPointFraction = 0;
        dropBelongingsOnDeath();
        MessageLog::instance().add(nameMessage(kStarvedText, name), false, false);
    }
}

}  // namespace drav
