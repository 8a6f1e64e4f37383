#pragma once
// The battle's event queue as short words, so a test can compare an effect's order
// of events with what it should be: "clear", "message", "sound:<hex id>", "centre",
// "timer", "waittimer:<seconds>", "wait:<seconds>", "damage", "death", "particles",
// "custom", "begin", "end", "summon", or "other".
#include <cstdio>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleEvents.h"

namespace effecttest {

inline std::string seconds(float s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", double(s));
    return buf;
}

inline std::string describe(const drav::BattleEvent& e) {
    using namespace drav;
    if (dynamic_cast<const ClearMessageBattleEvent*>(&e)) return "clear";
    if (dynamic_cast<const MessageBattleEvent*>(&e)) return "message";
    if (auto* s = dynamic_cast<const PlaySoundBattleEvent*>(&e)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "sound:%08X", s->soundId);
        return buf;
    }
    if (dynamic_cast<const CenterViewBattleEvent*>(&e)) return "centre";
    if (dynamic_cast<const StartTimerBattleEvent*>(&e)) return "timer";
    if (auto* w = dynamic_cast<const WaitTimerBattleEvent*>(&e)) return "waittimer:" + seconds(w->duration);
    if (auto* w = dynamic_cast<const WaitBattleEvent*>(&e)) return "wait:" + seconds(w->duration);
    if (dynamic_cast<const ApplyDamageBattleEvent*>(&e)) return "damage";
    if (dynamic_cast<const CheckDeathBattleEvent*>(&e)) return "death";
    if (dynamic_cast<const WaitUntilParticlesDoneBattleEvent*>(&e)) return "particles";
    if (dynamic_cast<const CustomBattleEvent*>(&e)) return "custom";
    if (dynamic_cast<const BeginEventCondition*>(&e)) return "begin";
    if (dynamic_cast<const EndEventCondition*>(&e)) return "end";
    if (dynamic_cast<const SummonCreaturesBattleEvent*>(&e)) return "summon";
    return "other";
}

inline std::vector<std::string> queued(const drav::Battle& b) {
    std::vector<std::string> out;
    for (const auto& e : b.state.events) out.push_back(describe(*e));
    return out;
}

}  // namespace effecttest
