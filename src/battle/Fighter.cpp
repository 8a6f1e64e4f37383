#include "battle/Fighter.h"

#include <atomic>
#include <cctype>

#include "battle/Battle.h"
#include "core/Sound.h"
#include "rpg/Character.h"
#include "script/ScriptEnvironment.h"

namespace drav {

namespace {

std::atomic<std::int32_t> nextFighterId{1};

// The special power of creatures that do not bleed.
constexpr std::int32_t kDoesNotBleed = 8;

}  // namespace

void AiTargetMemory::learnResistance(std::int32_t fighterId, int kind, std::int32_t value) {
    if (kind < 0 || kind >= 6) return;
    auto [it, fresh] = knownResistances.try_emplace(fighterId);
    if (fresh) it->second.fill(0);
    it->second[static_cast<std::size_t>(kind)] = value;
}

Fighter::Fighter() : id(nextFighterId.fetch_add(1)) {}

Fighter::~Fighter() = default;

std::string Fighter::displayName(int form, bool capitalise, bool /*ignoreVisibility*/) const {
    if (!character) return {};
    if (form != 1 && form != 2) return character->name;
    std::string text = character->titleText(form);
    if (capitalise && !text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

void Fighter::die() {
    turn.movesLeft = 0;
    if (character) character->deadOrAbsent = 1;
    if (script && script->hasFunction("onDeath")) script->call("onDeath", id);
}

void Fighter::spillBlood() {
    if (!character || character->hasSpecialPower(kDoesNotBleed)) return;
    if (Battle* battle = currentBattle) battle->field.blood.push_back({cell(), character->bloodColor});
}

void Fighter::playHurtVoice() {
    if (!character) return;
    if (const std::uint32_t voice = character->hurtVoiceId()) playSound(voice);
}

}  // namespace drav
