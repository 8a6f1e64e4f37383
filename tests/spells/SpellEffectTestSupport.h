#pragma once
// A seeded battle with a particle system over the sample world's packs, for the
// spell visual effects: a mage of the party and foes on an open floor, the effects
// installed (and the services given back afterwards), and a readable list of the
// events an effect queued.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/SpecialAbilities.h"
#include "battle/TurnTestSupport.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "rpg/DerivedStats.h"
#include "spells/BattleSpells.h"
#include "spells/CloudEffects.h"
#include "spells/EffectQueueSupport.h"
#include "spells/FlareEffects.h"

namespace effecttest {

class SpellEffectTest : public effecttest::SpellBattleTest {
protected:
    void SetUp() override {
        SpellBattleTest::SetUp();
        drav::installBattleSpellServices();
        drav::installFlareEffects();
        drav::installCloudEffects();
        auto pack = drav::gamePack();
        sprites = std::make_unique<drav::SpriteIndex>(nullptr, pack);
        sprites->loadResourceTable(drav::parseJson(pack->readText("Configs/resources.json")));
        attachParticles(*sprites);
        mage = &member(0, "Mage", {10, 10});
        foe = &fighter("Foe", {14, 10});
        for (drav::Fighter* f : {mage, foe}) prepare(*f);
        battle().activeFighter = mage;
        std::srand(11);
    }
    static void prepare(drav::Fighter& f) {
        f.character->attributes.fill(20);
        f.character->level = 10;
        setHitPoints(*f.character, drav::maxHitPoints(*f.character));
    }

    // The queued events, one word each: "wait 0.03", "sound <id>", "custom", "damage
    // <target>", "death <target>", "centre", "particles" or "other".
    std::vector<std::string> queued() {
        std::vector<std::string> out;
        for (const auto& e : battle().state.events) {
            char buf[64];
            if (auto* w = dynamic_cast<drav::WaitBattleEvent*>(e.get()))
                std::snprintf(buf, sizeof buf, "wait %.2f", double(w->duration));
            else if (auto* s = dynamic_cast<drav::PlaySoundBattleEvent*>(e.get()))
                std::snprintf(buf, sizeof buf, "sound %08X", unsigned(s->soundId));
            else if (auto* d = dynamic_cast<drav::ApplyDamageBattleEvent*>(e.get()))
                std::snprintf(buf, sizeof buf, "damage %d", int(d->targetId));
            else if (auto* c = dynamic_cast<drav::CheckDeathBattleEvent*>(e.get()))
                std::snprintf(buf, sizeof buf, "death %d", int(c->fighterId));
            else if (dynamic_cast<drav::CustomBattleEvent*>(e.get()))
                std::snprintf(buf, sizeof buf, "custom");
            else if (dynamic_cast<drav::CenterViewBattleEvent*>(e.get()) ||
                     dynamic_cast<drav::CenterViewToFighterBattleEvent*>(e.get()))
                std::snprintf(buf, sizeof buf, "centre");
            else if (dynamic_cast<drav::WaitUntilParticlesDoneBattleEvent*>(e.get()))
                std::snprintf(buf, sizeof buf, "particles");
            else
                std::snprintf(buf, sizeof buf, "other");
            out.emplace_back(buf);
        }
        return out;
    }
    static int count(const std::vector<std::string>& events, const std::string& word) {
        int n = 0;
        for (const auto& e : events) n += e == word;
        return n;
    }
    static int countPrefix(const std::vector<std::string>& events, const std::string& prefix) {
        int n = 0;
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0;
        return n;
    }

    // Plays the queue with frames of dt (the particles advance with it, as on the
    // battle screen); the frames it took.
    int drain(float dt = 0.02f) {
        int frames = 0;
        for (; frames < 100000 && !battle().state.idle(); ++frames) {
            particles().update(dt);
            battle().state.runEvents(dt);
        }
        EXPECT_TRUE(battle().state.idle());
        return frames;
    }
    void stepParticles(float seconds, float dt = 0.02f) {
        for (float t = 0.0f; t < seconds; t += dt) particles().update(dt);
    }

    static std::int32_t lost(const drav::Fighter* f) {
        return drav::maxHitPoints(*f->character) - drav::hitPoints(*f->character);
    }

    std::unique_ptr<drav::SpriteIndex> sprites;
    drav::Fighter* mage = nullptr;
    drav::Fighter* foe = nullptr;
};

}  // namespace effecttest
