#include "battle/FighterAI.h"

#include <array>
#include <bit>
#include <cstdint>
#include <iostream>
#include <stdexcept>

#include "battle/Battle.h"
#include "battle/BattleStart.h"
#include "battle/BattleVision.h"
#include "battle/Fighter.h"
#include "bindings/FighterBindings.h"
#include "rpg/Character.h"
#include "script/LuaState.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"

namespace drav {

namespace {

constexpr std::int32_t kMagicSkill = 29;
constexpr std::int32_t kPrayerSkill = 30;
// Casters with either skill above this play the spell caster's quick-combat script.
constexpr std::int32_t kCasterSkillThreshold = 140;
// A friend's sighting is worth nothing when the owner stood next to that cell in
// the last few rounds.
constexpr std::int32_t kRecheckRounds = 6;

std::int32_t squaredDistance(IntVector2 a, IntVector2 b) {
    const std::int32_t dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

std::int32_t currentRound() { return currentBattle ? currentBattle->round : 0; }

static_assert(SightingSet::kFieldSize == kBattleGridSize, "a sighting's bit is a cell of the battle field");

}  // namespace

std::shared_ptr<lua::State> battleScriptHost(Battle& battle) {
    if (!battle.scriptHost) {
        battle.scriptHost = lua::newHost();
        lua::bindSpriteAnimationFx(battle.scriptHost->get(), "fxSpriteAnimationFX");
    }
    return battle.scriptHost;
}

void reportFighterScriptFailure(const Fighter& fighter, const std::string& hook, const std::string& what) {
    const std::string script = fighter.script ? fighter.script->path() : std::string("(no script)");
    const std::string text = "Script " + script + " failed in " + hook + ": " + what;
    std::cerr << text << '\n';
    if (currentBattle) currentBattle->pushMessage(text);
}

// ---- the fighter's memory -----------------------------------------------------------

void AiTargetMemory::rememberEnemyAt(IntVector2 cell) {
    rememberedEnemyCells.insert(cell);
    rememberedAt[cell] = currentRound();
}

std::optional<IntVector2> AiTargetMemory::guessEnemyPosition() const {
    std::optional<IntVector2> best;
    std::int32_t bestStamp = 0;
    for (const IntVector2& cell : rememberedEnemyCells) {
        const auto it = rememberedAt.find(cell);
        const std::int32_t stamp = it != rememberedAt.end() ? it->second : 0;
        if (!best || stamp > bestStamp) {
            best = cell;
            bestStamp = stamp;
        }
    }
    return best;
}

IntVector2 AiTargetMemory::targetPosition() const {
    Battle* battle = currentBattle;
    if (battle && targetId != 0)
        if (const Fighter* target = battle->findFighter(targetId)) return target->cell();
    if (const auto guess = guessEnemyPosition()) return *guess;
    const Fighter* owner = battle ? battle->findFighter(ownerId) : nullptr;
    return owner ? owner->cell() : IntVector2{0, 0};
}

void AiTargetMemory::update() {
    Battle* battle = currentBattle;
    if (!battle) return;
    Fighter* owner = battle->findFighter(ownerId);
    if (!owner) return;
    const std::int32_t round = battle->round;
    const IntVector2 here = owner->cell();

    // The owner's cell and its eight neighbours, as bits of the field.
    SightingSet::Bits nearby{};
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            const IntVector2 c{here.x + dx, here.y + dy};
            if (SightingSet::onField(c)) nearby[SightingSet::bitOf(c) / 64] |= std::uint64_t(1) << (SightingSet::bitOf(c) % 64);
        }

    // Cells next to the owner have been looked at: whoever stood there is gone or seen.
    // Only those nine cells are looked up: erasing from a hash set leaves the order of
    // the rest as it was, whichever order the nine go in.
    for (std::int32_t dy = -1; dy <= 1; ++dy)
        for (std::int32_t dx = -1; dx <= 1; ++dx) {
            const IntVector2 cell{here.x + dx, here.y + dy};
            if (!rememberedEnemyCells.count(cell) || rememberedEnemyCells.erase(cell) == 0) continue;
            checkedAt[cell] = round;
            rememberedAt.erase(cell);
        }

    // Nobody moves while the owner looks: one index of who stands where serves every
    // cell it asks about.
    const FighterCellIndex occupants(*battle);
    // Whether a cell of a friend's memory may be taken; whether the owner remembers
    // it already (or it is next to the owner) is asked of the bits before this. The
    // answer holds for the whole look (nothing it depends on changes meanwhile), and
    // friends remember much the same cells: each cell is asked once.
    SightingSet::Bits asked{}, worth{};
    auto worthTaking = [&](IntVector2 cell) {
        const std::size_t index = SightingSet::bitOf(cell);
        const std::uint64_t bit = std::uint64_t(1) << (index % 64);
        if (asked[index / 64] & bit) return (worth[index / 64] & bit) != 0;
        asked[index / 64] |= bit;
        if (const auto checked = checkedAt.find(cell); checked != checkedAt.end() && round - checked->second < kRecheckRounds)
            return false;
        if (owner->vision && owner->vision->displayLevel(*battle, cell) >= 2 && !occupants.at(cell)) return false;
        worth[index / 64] |= bit;
        return true;
    };
    auto worthTakingOffField = [&](IntVector2 cell) {
        // Off the field the owner's vision shows nothing: only the check counts.
        const auto checked = checkedAt.find(cell);
        return !(checked != checkedAt.end() && round - checked->second < kRecheckRounds) &&
               !(owner->vision && owner->vision->displayLevel(*battle, cell) >= 2 && !occupants.at(cell));
    };
    for (const auto& [id, friendPtr] : battle->fighters) {
        Fighter* other = friendPtr.get();
        if (!other || other == owner || !other->inBattle() || owner->isHostileTo(*other)) continue;
        const SightingSet& theirs = other->ai.rememberedEnemyCells;
        if (theirs.offFieldCount() != 0) {
            if (!owner->canSee(*other)) continue;
            // Cells off the field have no bits: the friend's memory is walked as it is.
            for (const IntVector2& cell : theirs) {
                if (rememberedEnemyCells.count(cell) || squaredDistance(cell, here) < 3) continue;
                if (SightingSet::onField(cell) ? !worthTaking(cell) : !worthTakingOffField(cell)) continue;
                const auto stamp = other->ai.rememberedAt.find(cell);
                rememberedEnemyCells.insert(cell);
                rememberedAt[cell] = stamp != other->ai.rememberedAt.end() ? stamp->second : round;
                break;
            }
            continue;
        }
        // The friend's sightings the owner could take: the friend's memory grows every
        // round and is mostly what the owner knows already, so the bits tell first
        // whether anything is left, and only then is it walked, in its own order
        // (which decides what is taken), asking the costlier questions of those cells.
        // Only the words of the friend's span are written and read: every cell of its
        // memory lies in them. The loop has no branch, so that it runs a few words at
        // once.
        SightingSet::Bits candidates;
        std::uint64_t any = 0;
        const SightingSet::Bits& mine = rememberedEnemyCells.fieldBits();
        const SightingSet::Bits& seen = theirs.fieldBits();
        const std::size_t wordsBegin = theirs.wordsBegin(), wordsEnd = theirs.wordsEnd();
        for (std::size_t w = wordsBegin; w < wordsEnd; ++w) {
            candidates[w] = seen[w] & ~mine[w] & ~nearby[w];
            any |= candidates[w];
        }
        if (any == 0) continue;
        // Only a friend in sight shares what it saw. Asked after the bits: in a big
        // battle most friends have nothing new, and sight is the dearer question.
        if (!owner->canSee(*other)) continue;
        // Which of them are worth taking? Most turns none is, and the friend's memory
        // is not walked; when just one is, it is the one the walk would find.
        std::int32_t worthy = 0;
        IntVector2 taken{};
        for (std::size_t w = wordsBegin; w < wordsEnd && worthy < 2; ++w)
            for (std::uint64_t left = candidates[w]; left != 0 && worthy < 2; left &= left - 1) {
                const std::size_t index = w * 64 + std::size_t(std::countr_zero(left));
                const IntVector2 cell{std::int32_t(index % SightingSet::kFieldSize), std::int32_t(index / SightingSet::kFieldSize)};
                if (worthTaking(cell) && ++worthy == 1) taken = cell;
            }
        if (worthy == 0) continue;
        if (worthy > 1)
            // The first in the friend's own order.
            for (const IntVector2& cell : theirs) {
                const std::size_t index = SightingSet::bitOf(cell);
                if ((candidates[index / 64] >> (index % 64) & 1) == 0 || !worthTaking(cell)) continue;
                taken = cell;
                break;
            }
        const auto stamp = other->ai.rememberedAt.find(taken);
        rememberedEnemyCells.insert(taken);
        rememberedAt[taken] = stamp != other->ai.rememberedAt.end() ? stamp->second : round;
    }
}

// ---- scripts ------------------------------------------------------------------------

void Fighter::initScript(const std::string& path) {
    Battle* battle = currentBattle;
    if (!battle) throw std::logic_error("Fighter::initScript: no battle is running");
    const std::shared_ptr<lua::State> host = battleScriptHost(*battle);
    lua_settop(host->get(), 0);
    ai.ownerId = id;
    if (path.empty()) {
        script.reset();
        return;
    }
    try {
        script = std::make_unique<lua::ScriptEnvironment>(path, host);
    } catch (const std::exception& e) {
        // Scripts are data: a broken one leaves the fighter without a script (the
        // turn cycle then gives it a quick-combat script) and the battle goes on.
        script.reset();
        std::cerr << "Script " << path << " could not be loaded: " << e.what() << '\n';
        return;
    }
    if (script->hasFunction("onInitialized")) {
        try {
            script->call("onInitialized", id);
        } catch (const std::exception& e) {
            reportFighterScriptFailure(*this, "onInitialized", e.what());
        }
    }
}

void Fighter::chooseQuickCombatScript() {
    if (script) return;
    const bool caster = character && (character->skillValue(kMagicSkill) > kCasterSkillThreshold ||
                                      character->skillValue(kPrayerSkill) > kCasterSkillThreshold);
    initScript(caster ? kQuickCombatSpellCasterScript : kQuickCombatFighterScript);
}

void Fighter::chooseTarget() {
    Battle* battle = currentBattle;
    ai.ownerId = id;
    ai.targetId = 0;
    ai.targetChosenAt = battle ? battle->round : 0;
    if (!battle) return;
    std::vector<std::int32_t> candidates;
    for (const auto& [otherId, other] : battle->fighters)
        if (other && other->inBattle() && isHostileTo(*other) && canSee(*other)) candidates.push_back(otherId);
    if (candidates.empty() || !script || !script->hasFunction("getTargetAttractiveness")) return;

    std::int32_t winner = 0;
    float best = 0.0f;
    for (const std::int32_t candidate : candidates) {
        float value = 0.0f;
        try {
            value = script->call<float>("getTargetAttractiveness", id, candidate);
        } catch (const std::exception& e) {
            // One failure (or a runaway) is enough: asking again would only repeat it.
            reportFighterScriptFailure(*this, "getTargetAttractiveness", e.what());
            return;
        }
        if (value > best) {
            best = value;
            winner = candidate;
        }
    }
    if (winner == 0) return;
    ai.targetId = winner;
    ai.targetChosenAt = battle->round;
    if (const Fighter* target = battle->findFighter(winner)) ai.rememberEnemyAt(target->cell());
}

void installFighterAi() {
    FighterAiServices& services = fighterAiServices();
    services.giveQuickCombatScript = [](Fighter& f) { f.chooseQuickCombatScript(); };
    services.chooseTarget = [](Fighter& f) { f.chooseTarget(); };
    services.startTurn = [](Fighter& f) {
        f.ai.ownerId = f.id;
        f.ai.update();
    };
    // Creatures and hired characters get their scripts as the battle places them.
    setFighterScriptLoader([](Fighter& f, const std::string& path) { f.initScript(path); });
}

}  // namespace drav
