// The same battle with the same seed plays the same, however many frames the screen
// draws in between: the sample world's fighters, four a side and played by their
// scripts (the party's hired hands against a lich, a dark mage, a giant spider and a
// goblin archer), fight on an open floor while the battle map's particle system draws
// their balls, darts, breath, sparks and blood. Effects draw from their own generator, so the rules' rolls
// (hits, damage, the scripts' choices) cannot move with the number of effect frames.
// The battle's timers (StartTimer ... WaitTimer) read a clock that moves a frame's time
// with each frame: on the steady clock a busy machine would stretch a wait over fewer
// frames, and the replay would differ for that alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FighterAITestSupport.h"
#include "battle/BattleEvent.h"
#include "battle/BattleGrid.h"
#include "battle/FighterAI.h"
#include "battle/SpecialAbilities.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/Random.h"
#include "fx/ParticleSystem.h"
#include "render/SpriteIndex.h"
#include "rpg/CreatureType.h"
#include "rpg/DerivedStats.h"
#include "rpg/NpcDatabase.h"
#include "spells/BallEffects.h"
#include "spells/BattleSpells.h"
#include "spells/CloudEffects.h"
#include "spells/ElementalEffects.h"
#include "spells/FlareEffects.h"
#include "spells/HitEffects.h"
#include "spells/LightEffects.h"
#include "spells/MissileEffects.h"

namespace {

using namespace drav;

// The lich (balls, bolts, summons, tremors, weighted choices), a dark mage (darts), a
// giant spider (breath) and a goblin archer.
constexpr std::int32_t kCreatureKinds[] = {193, 28, 58, 11};
constexpr const char* kPartyKinds[] = {"Bandit", "Orc Warrior", "Brigand Leader", "Goblin Chief"};
constexpr int kPerSide = 4;
constexpr int kRounds = 12;
constexpr float kFrame = 1.0f / 30.0f;

// The battle clock of these tests: a frame's time further at the end of each frame.
BattleClockPoint frameNow{};
BattleClockPoint frameClock() { return frameNow; }

class ReplayedBattle : public aitest::AiBattle {
protected:
    void SetUp() override {
        AiBattle::SetUp();
        savedEffects_ = spellEffectServices();
        savedSpells_ = battleSpellServices();
        config().messageDelay = 0;
        installFighterAi();
        CreatureDatabase::instance();
        // The effects the game installs at start-up.
        installBattleSpellsAndEffects();
        savedClock_ = setBattleClock(&frameClock);
        savedStack_.swap(timerStack);
        sprites_ = std::make_unique<SpriteIndex>(nullptr, gamePack());
        sprites_->loadResourceTable(parseJson(gamePack()->readText("Configs/resources.json")));
    }
    void TearDown() override {
        if (battle().mapView) battle().mapView->camera.particles.reset();
        fx::uninstallBallEffects();
        fx::uninstallHitEffects();
        spellEffectServices() = savedEffects_;
        battleSpellServices() = savedSpells_;
        setSharedRandom(nullptr);
        setBattleClock(savedClock_);
        timerStack.swap(savedStack_);
        AiBattle::TearDown();
    }

    // The fighters of both sides on their starting cells, scripted, and the first round.
    void lineUp() {
        NpcDatabase& npcs = getNpcDatabase();
        for (int i = 0; i < kPerSide * 2; ++i) {
            const bool party = i < kPerSide;
            const IntVector2 cell{party ? 20 + (i % 2) * 2 : 32 + (i % 2) * 2, 20 + (i % kPerSide) * 3};
            const std::string name = "Fighter " + std::to_string(i);
            if (party) {
                Fighter& f = member(i, name, cell);
                *f.character = npcs.createNpc(crc32OfString(kPartyKinds[i % 4]));
                f.character->name = name;
                f.character->flags |= kCharacterIsPartyMember;
            } else {
                const std::int32_t type = kCreatureKinds[i - kPerSide];
                Fighter& f = fighter(name, cell);
                *f.character = npcs.createNpc(creatureTypes[std::size_t(type)].entityId);
                f.character->name = name;
                f.creatureType = type;
                f.initScript(creatureTypes[std::size_t(type)].script);
            }
        }
        for (const auto& [id, f] : battle().fighters) f->ai.rememberEnemyAt({26, 26});
        battle().quickCombat = true;  // the party's members are played by scripts too
        startTurnOrder();
    }

    struct Played {
        std::vector<std::string> log;  // each change of the battle's message and of a fighter
        int effectFrames = 0;          // particle updates that had particles to move
    };

    // Plays the battle with the rules seeded; in every frame the map's particles are
    // stepped in effectSteps(frame) parts of the frame before the battle's update.
    template <class Steps>
    Played play(Steps effectSteps) {
        // A new party with a known seed: the creatures' belongings are drawn from it.
        setParty(std::make_unique<PartyData>());
        getParty().seed = 4242u;
        // A replayed game: seeds fixed, as the game does with a seed given.
        fixRandomSeeds(99u);
        Random rules(99);
        setSharedRandom(&rules);
        std::srand(5);
        frameNow = BattleClockPoint{};
        timerStack.clear();
        battle().mapView = std::make_unique<BattleMapView>();
        battle().mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*sprites_));
        fx::ParticleSystem& particles = *battle().mapView->camera.particles;
        lineUp();

        Played out;
        std::string lastMessage;
        std::vector<std::string> lastFighters;
        for (int frame = 0; frame < 30000 && !battle().state.over && battle().round <= kRounds; ++frame) {
            const int steps = effectSteps(frame);
            for (int s = 0; s < steps; ++s) {
                if (!particles.particles.empty() || !particles.emitters.empty()) ++out.effectFrames;
                particles.update(kFrame / float(steps));
            }
            battle().update(kFrame);
            frameNow += std::chrono::duration_cast<BattleClockPoint::duration>(std::chrono::duration<float>(kFrame));
            if (battle().message != lastMessage) {
                lastMessage = battle().message;
                out.log.push_back("message: " + lastMessage);
            }
            std::size_t k = 0;
            lastFighters.resize(battle().fighters.size());
            for (const auto& [id, f] : battle().fighters) {
                const std::string line = f->character->name + " at " + std::to_string(f->x) + "," +
                                         std::to_string(f->y) + " hp " + std::to_string(hitPoints(*f->character)) +
                                         (f->character->deadOrAbsent ? " down" : "");
                if (lastFighters[k] != line) out.log.push_back(lastFighters[k] = line);
                ++k;
            }
        }
        out.log.push_back("round " + std::to_string(battle().round) + (battle().state.over ? " over" : ""));
        battle().mapView->camera.particles.reset();
        setSharedRandom(nullptr);
        fixRandomSeeds(std::nullopt);
        return out;
    }

    // A fresh battle in place of the one played.
    void newBattle() {
        battle().mapView.reset();
        startBattle();
        battle().field.setBlockTable(&gridtest::blockTable());
        for (IntVector2 c : battle().field.rect) battle().field.setBlock(c, gridtest::kFloor);
        battle().field.updatePassability();
    }

    std::unique_ptr<SpriteIndex> sprites_;
    SpellEffectServices savedEffects_;
    BattleSpellServices savedSpells_;
    BattleClock savedClock_ = nullptr;
    std::vector<TimerStamp> savedStack_;
};

TEST_F(ReplayedBattle, TheSameSeedPlaysTheSameBattleHoweverManyEffectFramesAreDrawn) {
    const Played once = play([](int) { return 1; });
    newBattle();
    // An uneven screen: one to four particle updates a frame.
    const Played uneven = play([](int frame) { return 1 + frame % 4; });

    // The battle was a real one: fighters were hurt, and effects were drawn all along.
    int hurt = 0;
    for (const std::string& line : once.log) hurt += line.find(" hp ") != std::string::npos;
    EXPECT_GT(hurt, 2 * kPerSide) << "hardly anything happened";
    EXPECT_GT(once.effectFrames, 100);
    EXPECT_GT(uneven.effectFrames, once.effectFrames);

    for (std::size_t i = 0; i < std::min(once.log.size(), uneven.log.size()); ++i)
        ASSERT_EQ(uneven.log[i], once.log[i]) << "line " << i;
    EXPECT_EQ(uneven.log.size(), once.log.size());
}

}  // namespace
