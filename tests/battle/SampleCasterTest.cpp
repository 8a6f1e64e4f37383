// The sample world's caster script at work: a computer caster facing the party
// picks a spell it has a fair chance to cast, never one it would only botch (a
// botched spell wastes the mana and may leave the caster dazed).
#include <gtest/gtest.h>

#include <string>

#include "FighterAITestSupport.h"
#include "core/Crc32.h"
#include "rpg/CreatureType.h"
#include "rpg/NpcDatabase.h"
#include "script/ScriptEnvironment.h"

namespace {

constexpr const char* kCasterScript = "Scripts/Creatures/Caster.lua";
constexpr float kFairChance = 0.3f;

class SampleCaster : public aitest::AiBattle {};

// The creature table's casters, each alone against a party member in plain view and
// in its line of fire. The dark mage (28) knows Lightning, which it cannot hold, and
// darts, which it can: it must throw a dart.
TEST_F(SampleCaster, ACasterAtThePartyCastsOnlyWhatItCastsFairlySurely) {
    drav::installFighterAi();
    drav::CreatureDatabase::instance();
    drav::NpcDatabase& npcs = drav::getNpcDatabase();
    drav::Fighter& target = member(0, "Anna", {14, 12});
    struct Case {
        std::int32_t creature;
        drav::IntVector2 cell;
        bool mustCast;
    };
    for (const Case k : {Case{28, {10, 10}, true}, Case{27, {10, 14}, false}}) {
        SCOPED_TRACE(k.creature);
        const drav::CreatureType& type = drav::creatureTypes[std::size_t(k.creature)];
        ASSERT_EQ(type.script, kCasterScript);
        drav::Fighter& caster = fighter(type.name, k.cell);
        *caster.character = npcs.createNpc(type.entityId);
        caster.character->name = type.name;
        caster.creatureType = k.creature;
        caster.initScript(type.script);
        ASSERT_TRUE(caster.script);
        caster.ai.targetId = target.id;

        testing::internal::CaptureStderr();
        caster.script->call("tick", caster.id);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("failed"), std::string::npos) << err;

        const drav::lua::Object chosen = caster.script->get("chosen");
        if (chosen.isNil()) {
            EXPECT_FALSE(k.mustCast) << "no spell chosen";
            continue;
        }
        const std::string spell = chosen.as<std::string>();
        EXPECT_GE(caster.character->spellSuccessChance(drav::crc32OfString(spell), 1, false, false), kFairChance) << spell;
    }
}

}  // namespace
