// The battle screen on the fake platform: its mode stack, the formation, the command
// keys of the active fighter, target choice for each shape, look-around and prompts.
#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <climits>
#include <string>
#include <vector>

#include "battle/BattleActions.h"
#include "battle/BattleEvents.h"
#include "battle/BattleGrid.h"
#include "battle/GridTestSupport.h"
#include "core/Crc32.h"
#include "core/Directions.h"
#include "core/GameFlags.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Party.h"
#include "ui/UIContainer.h"
#include "ui/UIText.h"
#include "views/BattleModes.h"
#include "views/BattleView.h"
#include "views/SelectSpellView.h"
#include "views/widgets/UISpellTable.h"
#include "views/ViewsTestSupport.h"

namespace {

using drav::IntVector2;
using drav::KeyboardResult;
using namespace gridtest;

// Builds a typed key. An upper-case letter keeps its character but reports the lower-case key code
// with shift: 'A' gives keyCode 'a' and shift true. Confirmation prompts therefore reject
// chr('Y').
KeyboardResult chr(char c, bool ctrl = false) {
    KeyboardResult k;
    k.character = c;
    k.keyCode = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    k.shift = c >= 'A' && c <= 'Z';
    k.ctrl = ctrl;
    return k;
}
// A key with only a code, such as Enter (13), Escape (27), Space (32) or an arrow, and no
// character.
KeyboardResult code(std::int32_t keyCode) {
    KeyboardResult k;
    k.keyCode = keyCode;
    return k;
}

// A mode that writes what happens to it into a log.
class LoggingMode : public drav::BattleUIMode {
public:
    // The log is held by reference, so it must outlive the mode. Logging in the destructor shows
    // when the stack actually destroys a mode, not only when it leaves.
    LoggingMode(drav::Battle* b, std::string name, std::vector<std::string>& log) : BattleUIMode(b), name(std::move(name)), log(log) {}
    ~LoggingMode() override { log.push_back(name + " gone"); }
    void enter() override { log.push_back(name + " enter"); }
    void leave() override { log.push_back(name + " leave"); }
    void onKey(const KeyboardResult&) override {}
    std::string name;
    std::vector<std::string>& log;
};

// Fixture with two party fighters on a grid battle and the battle screen pushed on a fake engine.
// After SetUp the formation mode is on top, which the formation tests depend on. Most other tests
// call startCommands first.
class BattleViewTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        drav::test::loadSampleTables(true);  // the battle's end reads the item tables
        // The party's world cell and the battle's origin must agree; the formation square and the
        // view's start are derived from them.
        drav::partyCell = {20, 15};
        battle().worldOrigin = drav::partyCell;
        drav::PartyData& party = drav::getParty();
        for (int i = 0; i < 2; ++i) {
            drav::Character& c = party.member(i);
            c.name = i == 0 ? "Aldric" : "Brenna";
            c.flags |= drav::kCharacterIsPartyMember;
            // Aldric stands at (25, 26) and Brenna at (26, 26), both player-controlled on the
            // party side.
            drav::Fighter& f = addFighter(c, {25 + i, 26});
            f.side = f.originalSide = drav::kSideParty;
            f.aiControlled = 0;
        }
        // The engine loads the real battle and spell-chooser layouts, the screen scripts and the
        // string table, so prompts compare equal to text(id).
        ui = std::make_unique<drav::test::EngineFixture>(
            std::map<std::string, std::string>{{"UI/Views/Battle.json", drav::test::contentFile("UI/Views/Battle.json")},
                                               {"UI/Views/SelectSpell.json", drav::test::contentFile("UI/Views/SelectSpell.json")},
                                               {"UI/Scripts/Screens.lua", drav::test::contentFile("UI/Scripts/Screens.lua")}},
            IntVector2{960, 600}, drav::test::contentFile("Configs/Strings.json"));
        // Cursor sprites for one-cell and 3 x 3 targets, registered before the screen is made.
        ui->platform->sprites["Battle1/Cursor_1x1"] = drav::SpriteDef{3, 0, 0, 32, 32};
        ui->platform->sprites["Battle1/Cursor_3x3"] = drav::SpriteDef{3, 0, 32, 96, 96};
        auto owned = std::make_unique<drav::BattleUIView>(*ui->engine, &battle());
        // Raw pointer kept for the tests; the engine owns the screen once it is pushed.
        view = owned.get();
        ui->engine->pushView(std::move(owned));
    }
    void TearDown() override {
        // The engine and its screen, which were given battle(), are destroyed before the grid
        // fixture tears down.
        ui.reset();
        GridTest::TearDown();
    }

    // Looked up through the character on every call; this dereferences without a check, so the
    // hero's fighter must exist.
    drav::Fighter& hero() { return *battle().findFighterOfCharacter(&drav::getParty().member(0)); }
    drav::Fighter& second() { return *battle().findFighterOfCharacter(&drav::getParty().member(1)); }
    std::string message() { return view->mainMessageLabel().getText(); }
    std::string text(std::uint32_t id) { return drav::getStringTable().get(id); }

    // The formation is over and the hero waits for the player's command.
    void startCommands() {
        view->onKeyDown(code(13));
        battle().activeFighter = &hero();
        hero().flags |= drav::FighterFlag::AwaitingInput;
        hero().turn.movesLeft = 4;
        battle().state.waitingForPlayer = true;
    }
    template <class T>
    T* top() { return dynamic_cast<T*>(view->topMode()); }
    // The texts of the messages queued on the battle.
    std::vector<std::string> queuedMessages() {
        std::vector<std::string> out;
        for (const auto& e : battle().state.events)
            if (auto* m = dynamic_cast<drav::MessageBattleEvent*>(e.get())) out.push_back(m->shownText());
        return out;
    }
    // Opens a target choice as the battle's targeting action does.
    drav::TargetingResult* target(drav::TargetingParams params, IntVector2 start = {-1, -1}) {
        // A fresh result on each call. A pointer returned by an earlier call is freed here, so
        // tests reassign r after each target().
        result = std::make_unique<drav::TargetingResult>();
        callbackSawTop = nullptr;
        drav::TargetingModeParams p;
        p.screen = view;
        p.source = &hero();
        p.params = params;
        p.startCell = start;
        // Besides copying the result, the callback records the top mode and the battle's chosen
        // cells at the moment it runs. This lets a test prove that the mode was already gone and
        // the cells already handed over.
        p.callback = [this](const drav::TargetingResult& r) {
            *result = r;
            callbackSawTop = view->topMode();
            callbackSawCells = battle().state.chosenCells;
        };
        view->pushMode(std::make_unique<drav::TargetingBattleUIViewMode>(std::move(p)));
        return result.get();
    }

    std::vector<std::string> modeLog;  // outlives the screen, whose modes write to it
    drav::test::GameWidgetTypes widgetTypes;  // the spell chooser's own widgets
    std::unique_ptr<drav::test::EngineFixture> ui;
    drav::BattleUIView* view = nullptr;
    std::unique_ptr<drav::TargetingResult> result;
    drav::BattleUIMode* callbackSawTop = nullptr;
    std::vector<IntVector2> callbackSawCells;
};

// --- the stack ---------------------------------------------------------------------------

TEST_F(BattleViewTest, ModesEnterAndLeaveAsTheStackChanges) {
    std::vector<std::string>& log = modeLog;
    // Replaces the formation mode, which is not a LoggingMode, so the log starts with a's enter.
    view->replaceTopMode(std::make_unique<LoggingMode>(&battle(), "a", log));
    view->pushMode(std::make_unique<LoggingMode>(&battle(), "b", log));
    view->replaceTopMode(std::make_unique<LoggingMode>(&battle(), "c", log));
    view->popMode();
    view->popMode();
    // Traced: pushing b makes a leave and b enter; replacing b makes b leave, destroys it, then c
    // enters; the first pop does the same to c and re-enters a; the second pop leaves and destroys
    // a.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a leave", "b enter", "b leave", "b gone", "c enter", "c leave",
                                             "c gone", "a enter", "a leave", "a gone"}));
    EXPECT_EQ(view->modeCount(), 0u);
    // Pushing onto the empty stack has nobody to leave.
    view->pushMode(std::make_unique<LoggingMode>(&battle(), "d", log));
    EXPECT_EQ(log.back(), "d enter");
}

TEST_F(BattleViewTest, APromptIsGoneAndItsCoverUncoveredBeforeItsAnswerRuns) {
    std::vector<std::string>& log = modeLog;
    view->replaceTopMode(std::make_unique<LoggingMode>(&battle(), "below", log));
    // The answer records whether only one mode remains when it runs.
    view->pushMode(std::make_unique<drav::ConfirmActionBattleUIMode>(*view, "Sure?", false, [&](bool yes) {
        log.push_back(std::string("answer ") + (yes ? "yes" : "no") + " over " + (view->modeCount() == 1 ? "below" : "?"));
    }));
    EXPECT_EQ(message(), "Sure?");
    // Upper-case Y, an unrelated letter and Return are ignored, so the prompt stays.
    for (const KeyboardResult& k : {chr('Y'), chr('x'), code(SDLK_RETURN)}) view->onKeyDown(k);
    EXPECT_EQ(view->modeCount(), 2u);  // only a lower-case y, n or Escape answers
    view->onKeyDown(code(27));
    // The prompt is popped and "below" re-entered before the callback runs, so the answer already
    // sees one mode.
    EXPECT_EQ(log, (std::vector<std::string>{"below enter", "below leave", "below enter", "answer no over below"}));
    EXPECT_EQ(message(), "");
}

TEST_F(BattleViewTest, AKeyPromptStaysOpenUntilItsCallbackAcceptsAKey) {
    int calls = 0;
    view->pushMode(std::make_unique<drav::ConfirmActionBattleUIMode>(*view, "Which?", "More words", [&](const KeyboardResult& k) {
        // The callback runs for every key and returns whether it accepts it.
        ++calls;
        return k.character == 'r';
    }));
    // The extra text is shown in its own label while the prompt is open.
    EXPECT_TRUE(view->extraMessageLabel().visible);
    view->onKeyDown(chr('x'));
    EXPECT_EQ(message(), "Which?");
    EXPECT_EQ(view->modeCount(), 2u);
    view->onKeyDown(chr('r'));
    // Two calls: 'x' was rejected and left the prompt and its message in place; 'r' closed it and
    // hid the extra label.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(view->modeCount(), 1u);
    EXPECT_FALSE(view->extraMessageLabel().visible);
}

// --- formation ---------------------------------------------------------------------------

// The view centres the square across; down, it shows the square and, below the 40
// pixels of the placement header (two rows), the whole block north of it, where an
// enemy met straight ahead stands: at 960 x 600 the 17 rows start at 16, not 18.
TEST_F(BattleViewTest, TheFormationSquareAndViewFollowThePartysWorldCell) {
    auto* formation = top<drav::SetCombatFormationBattleUIMode>();
    ASSERT_NE(formation, nullptr);
    // The 6 x 6 square at (24, 24) covers cells 24 to 29 on both axes; the placement checks below
    // test its edges.
    EXPECT_EQ(formation->square, drav::Rect(24, 24, 6, 6));
    const drav::BattleMapView& mv = *battle().mapView;
    ASSERT_EQ(mv.rows, 17);
    EXPECT_EQ(mv.camera.topLeft, (IntVector2{27 - mv.columns / 2, 16}));
    EXPECT_TRUE(view->formationComponents().visible);
    EXPECT_EQ(battle().activeFighter, &hero());
    // The formation starts with the hero active and waiting for placement.
    EXPECT_NE(hero().flags & drav::FighterFlag::AwaitingInput, 0u);
}

TEST_F(BattleViewTest, FormationPlacesInsideTheSquareOnFreeCellsAndCyclesFighters) {
    view->onKeyDown(code(SDLK_UP));  // (25, 25)
    EXPECT_EQ(hero().cell(), (IntVector2{25, 25}));
    view->onKeyDown(code(SDLK_RIGHT));
    // Brenna stands on (26, 26), so the hero stays at (26, 25).
    view->onKeyDown(code(SDLK_DOWN));  // onto Brenna's cell (26, 26): refused
    EXPECT_EQ(hero().cell(), (IntVector2{26, 25}));
    // Only the first of the three moves lands; (26, 23) is outside the square.
    for (int i = 0; i < 3; ++i) view->onKeyDown(code(SDLK_UP));  // (26, 24) is the square's top row
    EXPECT_EQ(hero().cell(), (IntVector2{26, 24}));
    view->onKeyDown(chr(','));
    // ',' turns one step counter-clockwise. The expectation assumes the hero faces 4 at this
    // point.
    EXPECT_EQ(hero().facing, drav::rotateDirectionCounterClockwise(4));

    // Space hands placement to the next fighter and clears the previous fighter's awaiting flag.
    view->onKeyDown(code(32));
    EXPECT_EQ(battle().activeFighter, &second());
    EXPECT_EQ(hero().flags & drav::FighterFlag::AwaitingInput, 0u);
    view->onKeyDown(code(32));  // past the last: the first again
    EXPECT_EQ(battle().activeFighter, &hero());
    // A click picks the fighter on the clicked cell; a right click does nothing.
    const IntVector2 tl = battle().mapView->camera.topLeft;
    view->onMousePress((26 - tl.x) * 32 + 5, (26 - tl.y) * 32 + 5, 2);
    EXPECT_EQ(battle().activeFighter, &hero());
    view->onMousePress((26 - tl.x) * 32 + 5, (26 - tl.y) * 32 + 5, 0);
    EXPECT_EQ(battle().activeFighter, &second());
}

// Escape ends the formation: the combat mode becomes the only mode and the formation widgets are
// hidden.
TEST_F(BattleViewTest, EscapeEndsTheFormationLikeEnter) {
    view->onKeyDown(code(27));
    EXPECT_NE(top<drav::CombatUIMode>(), nullptr);
    EXPECT_EQ(view->modeCount(), 1u);
    EXPECT_FALSE(view->formationComponents().visible);
    EXPECT_EQ(hero().flags & drav::FighterFlag::AwaitingInput, 0u);
}

// --- command keys -------------------------------------------------------------------------

TEST_F(BattleViewTest, CommandKeysAreIgnoredOutsideThePlayersTurn) {
    startCommands();
    const std::int32_t facing = hero().facing;
    // Each guard is broken alone and then restored: not the player's turn, no moves left, a
    // pending pop. '.' only turns the hero once all three hold.
    battle().state.waitingForPlayer = false;
    view->onKeyDown(chr('.'));
    battle().state.waitingForPlayer = true;
    hero().turn.movesLeft = 0;
    view->onKeyDown(chr('.'));
    hero().turn.movesLeft = 4;
    ui->engine->pendingPops = 1;  // a screen is about to close
    view->onKeyDown(chr('.'));
    ui->engine->pendingPops = 0;
    EXPECT_EQ(hero().facing, facing);
    view->onKeyDown(chr('.'));
    EXPECT_EQ(hero().facing, drav::rotateDirectionClockwise(facing));
}

TEST_F(BattleViewTest, EachCommandKeyDrivesItsAction) {
    startCommands();
    // Space ends the turn.
    view->onKeyDown(code(32));
    ASSERT_FALSE(battle().state.events.empty());
    // Space ends the turn by queueing an event on the battle, not an action on the fighter.
    EXPECT_NE(dynamic_cast<drav::LoseAllMovesBattleEvent*>(battle().state.events.back().get()), nullptr);
    // 'w' and 'a' queue a target choice on the fighter; keypad 5 is no direction.
    const std::size_t actions = hero().turn.actions.size();
    view->onKeyDown(chr('w'));
    view->onKeyDown(chr('a'));
    view->onKeyDown(code(SDLK_KP_5));
    // Exactly two new actions: keypad 5 adds none.
    ASSERT_EQ(hero().turn.actions.size(), actions + 2);
    for (std::size_t i = actions; i < actions + 2; ++i)
        EXPECT_NE(dynamic_cast<drav::TargetingBattleAction*>(hero().turn.actions[i].get()), nullptr);
    // 'l' looks around, 'A' without a missile weapon asks where to aim at once.
    view->onKeyDown(chr('l'));
    EXPECT_NE(top<drav::LookAroundBattleUIMode>(), nullptr);
    // Escape leaves look-around, so the next key goes back to the combat mode.
    view->onKeyDown(code(27));
    view->onKeyDown(chr('A'));
    EXPECT_EQ(message(), text(drav::kAimPromptText));
    EXPECT_EQ(view->extraMessageLabel().getText(), text(drav::kAimPromptExtraText));
    view->onKeyDown(chr('h'));
    // 'h' answers the aim prompt; the test expects aimed location 2 and the return to the combat
    // mode.
    EXPECT_EQ(hero().aimedLocation, 2);
    EXPECT_NE(top<drav::CombatUIMode>(), nullptr);
}

TEST_F(BattleViewTest, RefusedCommandsSayWhy) {
    startCommands();
    // Confusion is what makes 'g' (guard) be refused; the guarding value stays 0.
    hero().character->addEffect(drav::gridid::kConfusionEffect, 1, 60);
    view->onKeyDown(chr('g'));
    view->onKeyDown(chr('f'));  // no missile weapon
    view->onKeyDown(chr('t'));  // nothing throwable
    // The arena flag is switched for just one 'm', so the two spell refusals queue different
    // texts.
    battle().arenaBattle = true;
    view->onKeyDown(chr('m'));
    battle().arenaBattle = false;
    view->onKeyDown(chr('m'));  // knows no spells
    // Refusals are queued as battle messages in key order, and none of them opens a prompt.
    EXPECT_EQ(queuedMessages(),
              (std::vector<std::string>{text(drav::kGuardConfusedText), text(drav::kNoMissileWeaponText),
                                        text(drav::kNothingToThrowText), text(drav::kNoSpellsInArenaText),
                                        drav::formatString(text(drav::kNoSpellsText), std::string("Aldric"))}));
    EXPECT_EQ(view->modeCount(), 1u);
    EXPECT_EQ(hero().guarding, 0);
}

TEST_F(BattleViewTest, AStepOffTheFieldAsksToFlee) {
    startCommands();
    // Column 0 is the field's west edge, so a step left would leave the field.
    hero().setPosition({0, 10});
    // No: the fighter stays and may still act.
    view->onKeyDown(code(SDLK_LEFT));
    // 'n' refuses to flee: no action is queued and the prompt closes, so asking again works.
    view->onKeyDown(chr('n'));
    EXPECT_TRUE(hero().turn.actions.empty());
    EXPECT_EQ(view->modeCount(), 1u);
    view->onKeyDown(code(SDLK_LEFT));
    ASSERT_NE(top<drav::ConfirmActionBattleUIMode>(), nullptr);
    EXPECT_EQ(message(), text(drav::kFleeQuestionText));
    view->onKeyDown(chr('y'));
    ASSERT_FALSE(hero().turn.actions.empty());
    // 'y' queues the flee as the fighter's last action.
    EXPECT_NE(dynamic_cast<drav::FleeBattleAction*>(hero().turn.actions.back().get()), nullptr);
}

TEST_F(BattleViewTest, StandingDownAsksFirstThenEndsTheTurnOfTheWholeParty) {
    startCommands();
    const auto standingDown = [&] {
        std::vector<bool> out;
        for (drav::Fighter* f : {&hero(), &second()})
            out.push_back((f->flags & drav::FighterFlag::LoseMovesNextTurn) != 0u);
        return out;
    };
    const std::size_t events = battle().state.events.size();
    view->onKeyDown(chr('s'));
    EXPECT_EQ(message(), text(drav::kStandDownQuestionText));
    // Declining leaves both flags clear and queues nothing.
    view->onKeyDown(chr('n'));
    EXPECT_EQ(standingDown(), (std::vector<bool>{false, false}));
    EXPECT_EQ(battle().state.events.size(), events);
    view->onKeyDown(chr('s'));
    view->onKeyDown(chr('y'));
    // Accepting marks every party fighter and queues exactly one event to end the turn.
    EXPECT_EQ(standingDown(), (std::vector<bool>{true, true}));
    ASSERT_EQ(battle().state.events.size(), events + 1);
    EXPECT_NE(dynamic_cast<drav::LoseAllMovesBattleEvent*>(battle().state.events.back().get()), nullptr);
}

TEST_F(BattleViewTest, ComputerControlAsksTwiceOnlyForPartyMembersAndNeverWithCtrl) {
    startCommands();
    // Ctrl+q asks to quit the game; 'n' leaves leaveGameRequested false.
    view->onKeyDown(chr('q', true));
    EXPECT_EQ(message(), text(drav::kQuitGameQuestionText));
    view->onKeyDown(chr('n'));
    EXPECT_FALSE(drav::leaveGameRequested);
    view->onKeyDown(chr('q'));
    // Plain q asks first about computer control and then, after 'y', which kind.
    view->onKeyDown(chr('y'));
    EXPECT_EQ(message(), text(drav::kComputerControlKindText));
    view->onKeyDown(chr('x'));  // not an answer: still asking
    // 'd' turns on quick combat and computer control for the hero, with the offensive property at
    // 0.
    view->onKeyDown(chr('d'));
    EXPECT_TRUE(battle().quickCombat);
    EXPECT_EQ(hero().aiControlled, 1);
    EXPECT_EQ(hero().character->propertyValue(drav::kQuickCombatOffensiveProperty), 0.0);
    EXPECT_EQ(view->modeCount(), 1u);
    // Escape on the screen hands control back.
    view->onKeyDown(code(27));
    EXPECT_FALSE(battle().quickCombat);
}

TEST_F(BattleViewTest, QuittingDuringTheBattleClosesTheScreenWithoutTheBattlesEnd) {
    startCommands();
    view->onKeyDown(chr('q', true));
    view->onKeyDown(chr('y'));
    EXPECT_TRUE(drav::leaveGameRequested);
    // The quit takes effect in lateUpdate: one pop is scheduled and the battle globals are
    // cleared.
    view->lateUpdate(0.01f);
    EXPECT_EQ(ui->engine->pendingPops, 1);
    EXPECT_EQ(drav::currentBattle, nullptr);
    EXPECT_FALSE(drav::battleRunning);
}

TEST_F(BattleViewTest, ABattleOverWhileTheEngineIsBusyEndsOnceWhenItIsIdle) {
    battle().state.over = true;
    // A pop is pending, so the battle's end must wait.
    ui->engine->pendingPops = 1;
    view->update(0.01f);
    EXPECT_EQ(drav::currentBattle, &battle());
    ui->engine->pendingPops = 0;
    // With the engine idle, the battle is cleared and one pop scheduled.
    view->update(0.01f);
    EXPECT_EQ(drav::currentBattle, nullptr);
    EXPECT_EQ(ui->engine->pendingPops, 1);
    // A later update schedules no second pop.
    view->update(0.01f);
    EXPECT_EQ(ui->engine->pendingPops, 1);
}

// --- spells ----------------------------------------------------------------------------------

// 'm' and a spell aimed at a cell: the cast is paid first (mana, the action, the roll)
// and the spell remembered as the last one cast; the target is asked for afterwards,
// and Escape there casts nothing and gives nothing back, the turn included.
TEST_F(BattleViewTest, ACellSpellIsPaidBeforeItsTargetAndEscapeThereCastsNothing) {
    startCommands();
    drav::Character& c = *hero().character;
    const std::uint32_t dart = drav::crc32("Fire Dart");
    c.knownSpells = {dart};
    c.skills[drav::kSkillMagic] = 300.0;  // the cast never fails
    c.skills[drav::kSkillExtraMana] = 1000.0;
    c.manaFraction = 65535;
    const std::int32_t mana = c.mana();
    // Fake fonts for the spell chooser's two font names, set before 'm' opens it.
    for (const char* font : {"TitleFont", "TimesRoman"})
        ui->platform->fonts[font] = std::make_unique<drav::test::FakeFont>(7, 12);  // the chooser's
    view->onKeyDown(chr('m'));
    // The chooser is pushed as the engine's last view, above the battle screen.
    auto* chooser = dynamic_cast<drav::SelectSpellView*>(ui->engine->views.back().get());
    ASSERT_NE(chooser, nullptr);
    chooser->spellTable()->selectSpell(dart);
    // Read before choosing, to compare with the stored power level.
    const std::int32_t power = chooser->powerLevel();
    chooser->choose(false);

    EXPECT_LT(c.mana(), mana);
    // Paying for the cast uses one of the 4 moves set by startCommands and sets the initiative
    // delay.
    EXPECT_EQ(hero().turn.movesLeft, 3);
    EXPECT_EQ(hero().turn.initiativeDelay, 10000);
    EXPECT_EQ(c.propertyValue(drav::kLastSpellCastProperty), double(dart));
    EXPECT_EQ(c.propertyValue(drav::kSpellPowerLevelProperty), double(power));
    const std::int32_t spent = c.mana();

    // The target choice comes after, through the fighter's targeting action.
    std::unique_ptr<drav::BattleAction> ask = hero().popAction();
    ASSERT_NE(dynamic_cast<drav::TargetingBattleAction*>(ask.get()), nullptr);
    EXPECT_EQ(hero().popAction(), nullptr);
    // Running the action opens the target mode on the screen.
    ask->execute();
    ASSERT_NE(top<drav::TargetingBattleUIViewMode>(), nullptr);
    const std::size_t events = battle().state.events.size();
    view->onKeyDown(code(27));
    EXPECT_NE(top<drav::CombatUIMode>(), nullptr);
    EXPECT_EQ(battle().state.events.size(), events);  // nothing of the spell is queued
    EXPECT_EQ(hero().popAction(), nullptr);
    // Runs the queued events until the battle is idle, for at most 2000 steps of 0.05 s.
    for (int i = 0; i < 2000 && !battle().state.idle(); ++i) battle().state.runEvents(0.05f);
    EXPECT_EQ(hero().turn.movesLeft, 0);  // the cast took the turn
    // The mana spent on the cast is not returned after the cancel.
    EXPECT_EQ(c.mana(), spent);
    EXPECT_EQ(c.propertyValue(drav::kLastSpellCastProperty), double(dart));
}

// --- target choice ---------------------------------------------------------------------------

// Range 3: (2, 2) is taken (8 < 9); (3, 0) lies at the range itself (9 = 9) and is
// refused like (3, 1) beyond it, and the prompt says so for both.
TEST_F(BattleViewTest, RangeAcceptsOnlyBelowItsSquareAndThePromptSaysWhenItRefuses) {
    startCommands();
    drav::TargetingParams p;
    p.range = 3;
    const IntVector2 h = hero().cell();
    struct Case {
        IntVector2 offset;
        bool accepted;
        std::string prompt;
    };
    // Squared distances against 3 squared, 9: (2, 2) and (2, -2) give 8 and are accepted; (3, 0)
    // and (0, -3) give 9 and (3, 1) gives 10, all refused.
    for (const Case& c : {Case{{2, 2}, true, "Choose target (Distance: 3)"}, Case{{3, 0}, false, "Out of range!"},
                          Case{{0, -3}, false, "Out of range!"}, Case{{3, 1}, false, "Out of range!"},
                          Case{{2, -2}, true, "Choose target (Distance: 3)"}}) {
        drav::TargetingResult* r = target(p, {h.x + c.offset.x, h.y + c.offset.y});
        EXPECT_EQ(message(), c.prompt);
        view->onKeyDown(code(13));
        EXPECT_EQ(!r->cells.empty(), c.accepted) << c.offset.x << "," << c.offset.y;
        // A refused Enter leaves the mode open, so Escape closes it before the next case pushes a
        // new one.
        if (!c.accepted) view->onKeyDown(code(27));
    }
    // The cursor walked onto the limit: the prompt changes there, not one cell later.
    drav::TargetingResult* r = target(p, {h.x + 2, h.y});
    EXPECT_EQ(message(), "Choose target (Distance: 2)");
    // From distance 2, one step right reaches (3, 0), a squared distance of 9, and the prompt
    // switches at once.
    view->onKeyDown(code(SDLK_RIGHT));
    EXPECT_EQ(message(), "Out of range!");
    view->onKeyDown(code(13));
    EXPECT_TRUE(r->cells.empty());
    view->onKeyDown(code(SDLK_LEFT));
    EXPECT_EQ(message(), "Choose target (Distance: 2)");
    view->onKeyDown(code(13));
    EXPECT_EQ(r->cells, (std::vector<IntVector2>{{h.x + 2, h.y}}));
}

TEST_F(BattleViewTest, EscapeCancelsWithOneCellHandedToTheBattleBeforeTheCallback) {
    startCommands();
    drav::TargetingResult* r = target(drav::TargetingParams{});
    view->onKeyDown(code(27));
    // A cancel hands over the single cell (-1, -1), which isEmpty reports as empty.
    EXPECT_EQ(r->cells, (std::vector<IntVector2>{{-1, -1}}));
    EXPECT_TRUE(r->isEmpty());
    EXPECT_EQ(callbackSawCells, r->cells);
    // The callback saw the combat mode on top, so the targeting mode was popped before the
    // callback ran.
    EXPECT_NE(dynamic_cast<drav::CombatUIMode*>(callbackSawTop), nullptr);
    EXPECT_EQ(message(), "");

    drav::TargetingParams stuck;
    stuck.cancelAllowed = false;
    // With cancelling not allowed, Escape is ignored: the mode stays and the fresh result keeps no
    // cells.
    r = target(stuck);
    view->onKeyDown(code(27));
    EXPECT_TRUE(r->cells.empty());
    EXPECT_NE(top<drav::TargetingBattleUIViewMode>(), nullptr);
}

TEST_F(BattleViewTest, EachShapeHandsOverItsCells) {
    startCommands();
    const IntVector2 h = hero().cell();
    // The adjacent choice takes the first direction key; confirmation keys do nothing.
    drav::TargetingParams adjacent;
    adjacent.shape = drav::TargetShape::Adjacent;
    drav::TargetingResult* r = target(adjacent);
    // The adjacent shape ignores Enter and Space; only a direction key picks a cell.
    view->onKeyDown(code(13));
    view->onKeyDown(code(32));
    EXPECT_TRUE(r->cells.empty());
    view->onKeyDown(code(SDLK_UP));
    EXPECT_EQ(r->cells, (std::vector<IntVector2>{{h.x, h.y - 1}}));

    // A direction: Space turns, Enter confirms three cells across the facing.
    drav::TargetingParams direction;
    direction.shape = drav::TargetShape::Direction;
    hero().facing = 9;
    r = target(direction);
    EXPECT_EQ(message(), "Choose target. Press SPACE to change direction.");
    // Space turns the facing from 9 to 8; Enter then gives the hero's cell followed by its east
    // and west neighbours.
    view->onKeyDown(code(32));  // 9 -> 8
    view->onKeyDown(code(13));
    EXPECT_EQ(r->cells, (std::vector<IntVector2>{h, {h.x + 1, h.y}, {h.x - 1, h.y}}));

    // The 6 x 6 square: the cursor first, then from three up and left to two down and right.
    drav::TargetingParams square;
    square.shape = drav::TargetShape::Area6x6;
    r = target(square, {30, 30});
    view->onKeyDown(code(13));
    // 36 cells: the cursor once, then the 35 other cells of the square from (27, 27) to (32, 32).
    ASSERT_EQ(r->cells.size(), 36u);
    EXPECT_EQ(r->cells.front(), (IntVector2{30, 30}));
    EXPECT_EQ(r->cells[1], (IntVector2{27, 27}));
    EXPECT_EQ(r->cells.back(), (IntVector2{32, 32}));

    // 3 x 3: the cursor, then its neighbours clockwise from above.
    EXPECT_EQ(drav::targetShapeCells(drav::TargetShape::Area3x3, {5, 5}, 0),
              (std::vector<IntVector2>{{5, 5}, {5, 4}, {6, 4}, {6, 5}, {6, 6}, {5, 6}, {4, 6}, {4, 5}, {4, 4}}));
}

TEST_F(BattleViewTest, AConfirmCharacterLetsTheOpeningKeyConfirmAndTheCursorStaysOnTheField) {
    startCommands();
    drav::TargetingParams p;
    p.confirmKey = 'f';
    drav::TargetingResult* r = target(p, {0, 0});
    // From (0, 0), a step left would leave the field, so the cursor stays put.
    view->onKeyDown(code(SDLK_LEFT));  // off the field: nothing
    view->onKeyDown(code(SDLK_RIGHT));
    view->onKeyDown(chr('g'));
    EXPECT_TRUE(r->cells.empty());
    // 'g' does not confirm, but the configured 'f' does, on the cell the cursor reached.
    view->onKeyDown(chr('f'));
    EXPECT_EQ(r->cells, (std::vector<IntVector2>{{1, 0}}));
}

TEST_F(BattleViewTest, TheRulesOpenTargetChoiceThroughTheScreensService) {
    startCommands();
    bool called = false;
    drav::TargetingParams p;
    ASSERT_TRUE(drav::battleScreenServices().openTargeting);
    // The service reports success and pushes the targeting mode for the given fighter.
    EXPECT_TRUE(drav::battleScreenServices().openTargeting(hero(), p, {-1, -1}, [&](const drav::TargetingResult&) { called = true; }));
    ASSERT_NE(top<drav::TargetingBattleUIViewMode>(), nullptr);
    view->onKeyDown(code(13));
    EXPECT_TRUE(called);
    // With no start cell given, the cursor begins on the fighter's own cell, and confirming hands
    // that cell to the battle.
    EXPECT_EQ(battle().state.chosenCells, (std::vector<IntVector2>{hero().cell()}));
}

// --- look around ---------------------------------------------------------------------------

TEST_F(BattleViewTest, LookingAroundRestoresTheViewAndTheMessageItFound) {
    startCommands();
    const IntVector2 before = battle().mapView->camera.topLeft;
    view->mainMessageLabel().setText("Hero's turn.");
    view->onKeyDown(chr('l'));
    EXPECT_EQ(message(), text(drav::kLookAroundText));
    // Twenty steps right move the camera away from its starting top-left.
    for (int i = 0; i < 20; ++i) view->onKeyDown(code(SDLK_RIGHT));
    EXPECT_NE(battle().mapView->camera.topLeft, before);
    // A second 'l' restores both the camera and the message that was showing before look-around.
    view->onKeyDown(chr('l'));
    EXPECT_EQ(battle().mapView->camera.topLeft, before);
    EXPECT_EQ(message(), "Hero's turn.") << "no stale look-around prompt";
    EXPECT_NE(top<drav::CombatUIMode>(), nullptr);
}

}  // namespace
