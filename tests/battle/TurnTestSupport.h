#pragma once
// Battles run headless through their turn cycle: fighters on a floor field, the
// turn order started, decisions scripted through the AI services, and a runner
// that feeds frames until the battle is over.
#include <functional>
#include <string>

#include "GridTestSupport.h"
#include "battle/Battle.h"
#include "battle/BattleActions.h"
#include "battle/BattleScreenServices.h"
#include "core/Config.h"
#include "rpg/Party.h"

namespace turntest {

class TurnTest : public gridtest::GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        savedAi_ = drav::fighterAiServices();
        savedScreen_ = drav::battleScreenServices();
        savedDelay_ = drav::config().messageDelay;
        savedExperimental_ = drav::config().experimentalCombatMechanics;
        drav::config().messageDelay = 100;
        drav::config().experimentalCombatMechanics = false;
        drav::battleOutcome = {};
    }
    void TearDown() override {
        drav::fighterAiServices() = savedAi_;
        drav::battleScreenServices() = savedScreen_;
        drav::config().messageDelay = savedDelay_;
        drav::config().experimentalCombatMechanics = savedExperimental_;
        drav::battleOutcome = {};
        GridTest::TearDown();
    }

    // A party member in a slot with a fighter on the cell, steered by the player.
    drav::Fighter& member(int slot, const std::string& name, drav::IntVector2 cell) {
        drav::Character& c = drav::getParty().members->characters[std::size_t(slot)];
        c.name = name;
        c.text1 = "the " + name;
        c.text2 = "a " + name;
        c.flags |= drav::kCharacterIsPartyMember;
        drav::Fighter& f = addFighter(c, cell);
        f.side = f.originalSide = drav::kSideParty;
        f.aiControlled = 0;
        return f;
    }

    // Every fighter joins the turn order (in id order) and the first round begins.
    void startTurnOrder() {
        for (const auto& [id, f] : battle().fighters) battle().scheduler->addFighter(*f);
        battle().scheduler->start();
    }

    // Frames of 50 ms until the battle is over; the frames it took, or -1.
    int runUntilOver(int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (battle().state.over) return i;
            battle().update(0.05f);
        }
        return battle().state.over ? maxFrames : -1;
    }

    // Every fighter decides through this (the scriptless decision of the turn cycle).
    void decideWith(std::function<void(drav::Fighter&)> decide) { drav::fighterAiServices().decide = std::move(decide); }

    // The targeting mode of a battle screen that answers every request with a cell
    // (or cancels when none is given), and counts the requests.
    void answerTargetingWith(std::function<drav::TargetingResult()> answer) {
        drav::battleScreenServices().openTargeting = [this, answer](drav::Fighter&, const drav::TargetingParams& p,
                                                                    drav::IntVector2,
                                                                    drav::TargetingCallback callback) {
            lastTargeting = p;
            ++targetingRequests;
            callback(answer());
            return true;
        };
    }

    drav::TargetingParams lastTargeting;
    int targetingRequests = 0;

private:
    drav::FighterAiServices savedAi_;
    drav::BattleScreenServices savedScreen_;
    std::int32_t savedDelay_ = 0;
    bool savedExperimental_ = false;
};

}  // namespace turntest
