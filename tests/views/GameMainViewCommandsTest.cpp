// The exploration screen's commands, prompts, input modes, resting and its turn with
// the world events.
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include <cctype>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleStart.h"
#include "core/Crc32.h"
#include "core/GameFlags.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "views/widgets/UIPartyWidgets.h"
#include "views/ActiveQuestsView.h"
#include "views/AutomapView.h"
#include "views/ChooseCombatTacticView.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Party.h"
#include "spells/SpellCasting.h"
#include "support/TempDir.h"
#include "ui/UIEngine.h"
#include "views/widgets/UIGameView.h"
#include "ui/UIText.h"
#include "core/Datapack.h"
#include "views/GameMainView.h"
#include "views/GameOptionsView.h"
#include "views/InventoryView.h"
#include "world/LevelInfos.h"
#include "views/ViewIds.h"
#include "views/ViewsTestSupport.h"
#include "world/GameTime.h"
#include "world/Level.h"
#include "world/LevelChange.h"
#include "world/Shops.h"
#include "world/PartyBump.h"
#include "world/SaveGame.h"
#include "world/World.h"
#include "world/WorldIds.h"
#include "world/WorldAction.h"
#include "world/WorldEvent.h"

namespace drav {
namespace {

using Mode = GameMainView::Mode;

KeyboardResult key(char c, bool ctrl = false) {
    KeyboardResult k;
    k.character = c;
    k.keyCode = std::isalpha(static_cast<unsigned char>(c)) ? std::tolower(static_cast<unsigned char>(c)) : c;
    k.shift = std::isupper(static_cast<unsigned char>(c)) != 0;
    k.ctrl = ctrl;
    return k;
}

KeyboardResult code(std::int32_t keyCode) {
    KeyboardResult k;
    k.keyCode = keyCode;
    k.character = keyCode == SDLK_SPACE ? ' ' : keyCode == SDLK_ESCAPE ? 27 : 0;
    return k;
}

std::string text(std::uint32_t id) { return getStringTable().get(id); }

// A world action that runs a function.
class RunAction : public WorldAction {
public:
    explicit RunAction(std::function<void()> f) : f_(std::move(f)) {}
    void execute() override { f_(); }

private:
    std::function<void()> f_;
};

class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::loadSampleTables();
        setParty(std::make_unique<PartyData>());
        for (int i = 0; i < kPartySlotCount; ++i) getParty().member(i).name = "Member " + std::to_string(i + 1);
        getParty().members->activeMember = 0;
        MessageLog::instance().clear();
        messageBuffer().clear();
        WorldEventQueue::instance().clear();
        deleteWorld();
        currentLevelId = -1;
        leaveGameRequested = false;
        partyResting = false;
        fixture = std::make_unique<test::ViewsFixture>();
        fixture->platform().textures[crc32OfString(kMainLogoName)] = std::make_unique<Texture>(160, 20);
        screen = std::make_unique<GameMainView>(fixture->ui());
        screen->modeState->mode = Mode::Normal;
    }
    void TearDown() override {
        if (savedPack) setGamePack(savedPack);
        screen.reset();
        fixture.reset();
        MessageLog::instance().clear();
        messageBuffer().clear();
        WorldEventQueue::instance().clear();
        deleteWorld();
        leaveGameRequested = false;
        partyResting = false;
    }
    GameMainView& v() { return *screen; }
    Mode mode() { return screen->modeState->mode; }
    std::string line() { return screen->messageLabel->getText(); }
    static std::int32_t selected() { return getParty().members->activeMember; }
    static void makePartyOfOne() {
        for (int i = 1; i < kPartySlotCount; ++i) getParty().member(i).name = kEmptySlotName;
    }
    // A level of grass-free cells with one group; its reference for events.
    CreatureGroupRef addGroup(std::int32_t hostility, std::int32_t members = 1) {
        // The level rules come from the sample world's table.
        if (!savedPack) {
            savedPack = gamePack();
            setGamePack(std::make_shared<Datapack>(standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/")));
        }
        if (!getWorld().level) getWorld().level = std::make_unique<Level>(10, 8);
        currentLevelId = 900;
        CreatureGroup& g = getWorld().level->data.groups[3];
        g = CreatureGroup();
        g.representativeType = 549;  // a type without a record: the group's own name shows
        g.memberCount = members;
        g.members[0] = g.members[1] = 549;
        g.hostility = hostility;
        g.x = 5;
        g.y = 4;
        g.setName("the wolf");
        return CreatureGroupRef{900, 3, std::int32_t(g.id)};
    }

    std::unique_ptr<test::ViewsFixture> fixture;
    std::unique_ptr<GameMainView> screen;
    std::shared_ptr<Datapack> savedPack;
};

TEST_F(CommandsTest, CommaAndDotWrapAroundAllEightSlots) {
    v().onKeyDown(key(','));
    EXPECT_EQ(selected(), 7);
    v().onKeyDown(key('.'));
    EXPECT_EQ(selected(), 0);
    v().onKeyDown(key('5'));
    EXPECT_EQ(selected(), 4);
}

TEST_F(CommandsTest, APartyOfOneCannotChangeItsSelection) {
    makePartyOfOne();
    for (char c : {',', '.', '3'}) {
        v().modeState->mode = Mode::Normal;
        v().onKeyDown(key(c));
        EXPECT_EQ(selected(), 0) << c;
    }
}

TEST_F(CommandsTest, DeadMembersCannotOpenButMayAskToAttack) {
    getParty().member(0).deadOrAbsent = 1;
    v().onKeyDown(key('o'));
    EXPECT_EQ(line(), formatString(text(kMainDeadActorText), "Member 1") + " ");
    EXPECT_EQ(mode(), Mode::Normal);

    v().onKeyDown(key('a'));
    EXPECT_EQ(mode(), Mode::AskDirection);
    EXPECT_EQ(line(), "Which direction? (Attack) ");
    EXPECT_EQ(v().mapView->state.cursorMode, 1);
    // Another key says how to answer and leaves the prompt open; Shift alone does not.
    v().onKeyDown(code(SDLK_LSHIFT));
    EXPECT_EQ(line(), "Which direction? (Attack) ");
    v().onKeyDown(key('p'));
    EXPECT_EQ(line(), text(kMainDirectionHintText));
    EXPECT_EQ(mode(), Mode::AskDirection);
    // Escape cancels: the line empties and the cursor follows the mouse again.
    v().onKeyDown(code(SDLK_ESCAPE));
    EXPECT_EQ(mode(), Mode::Normal);
    EXPECT_EQ(line(), "");
    EXPECT_EQ(v().mapView->state.cursorMode, 0);
}

TEST_F(CommandsTest, ModifierAndLockKeysAloneAreNoCommand) {
    for (std::int32_t k : {SDLK_LSHIFT, SDLK_RCTRL, SDLK_LALT, SDLK_RGUI, SDLK_NUMLOCKCLEAR, SDLK_CAPSLOCK,
                           SDLK_SCROLLLOCK}) {
        v().onKeyDown(code(k));
        EXPECT_EQ(line(), "") << SDL_GetKeyName(k);
        EXPECT_EQ(mode(), Mode::Normal) << SDL_GetKeyName(k);
    }
    // A key that is a command's in no way is still answered.
    v().onKeyDown(code(SDLK_F7));
    EXPECT_EQ(line(), text(kMainUnknownCommandText) + " ");
}

TEST_F(CommandsTest, CtrlKeysOpenOptionsOrAreUnknown) {
    v().onKeyDown(key('c', true));
    EXPECT_EQ(line(), text(kMainUnknownCommandText) + " ");
    v().onKeyDown(key('k', true));
    EXPECT_EQ(line(), text(kMainUnknownCommandText) + " ");
    const auto optionsOpen = [this] {
        for (const auto& view : fixture->ui().views)
            if (dynamic_cast<GameOptionsView*>(view.get())) return true;
        for (const auto& view : fixture->ui().state->pendingPushes)
            if (dynamic_cast<GameOptionsView*>(view.get())) return true;
        return false;
    };
    EXPECT_FALSE(optionsOpen());
    v().onKeyDown(key('o', true));
    EXPECT_TRUE(optionsOpen());
}

TEST_F(CommandsTest, ADirectionAnswerQueuesTheActionForTheNeighbourCell) {
    partyCell = {4, 4};
    IntVector2 asked{-1, -1};
    v().askDirection("Where?", [&asked](const IntVector2& cell) -> std::unique_ptr<WorldAction> {
        asked = cell;
        return std::make_unique<RunAction>([] { showMessage("done"); });
    });
    EXPECT_EQ(line(), "Where? ");
    v().onKeyDown(code(SDLK_KP_3));
    EXPECT_EQ(asked, (IntVector2{5, 5}));
    // The action ran in the turn that followed the key.
    EXPECT_EQ(line(), "done ");
    EXPECT_EQ(mode(), Mode::Normal);
}

TEST_F(CommandsTest, YesNoDefaultsAndEscape) {
    struct Case {
        bool defaultYes;
        std::int32_t keyCode;
        bool expected;
    };
    // Escape never answers Yes, whatever the default.
    for (const Case& c : {Case{false, SDLK_RETURN, false}, Case{false, SDLK_ESCAPE, false},
                          Case{true, SDLK_RETURN, true}, Case{true, SDLK_ESCAPE, false},
                          Case{true, SDLK_SPACE, true}, Case{false, SDLK_KP_ENTER, false}}) {
        int answered = -1;
        v().askYesNo("Sure?", c.defaultYes, [&answered](bool yes) { answered = yes ? 1 : 0; });
        ASSERT_EQ(mode(), Mode::YesNo);
        v().onKeyDown(code(SDLK_F1));  // not an answer
        EXPECT_EQ(answered, -1);
        v().onKeyDown(code(c.keyCode));
        EXPECT_EQ(answered, c.expected ? 1 : 0) << c.defaultYes << " " << c.keyCode;
    }
    int answered = -1;
    v().askYesNo("Sure?", true, [&answered](bool yes) { answered = yes ? 1 : 0; });
    v().onKeyDown(key('n'));
    EXPECT_EQ(answered, 0);
}

TEST_F(CommandsTest, RestHoursTakeOnlyOneToNine) {
    getParty().time = 1000;
    v().onKeyDown(key('R'));
    EXPECT_EQ(mode(), Mode::AskRestHours);
    EXPECT_EQ(line(), text(kMainRestHoursPromptText) + " ");
    for (char c : {'0', 'x'}) {
        v().onKeyDown(key(c));
        EXPECT_EQ(mode(), Mode::AskRestHours);
    }
    v().onKeyDown(key('8'));
    EXPECT_EQ(mode(), Mode::RestUntilTime);
    EXPECT_EQ(v().modeState->restTarget, 1000u + 8u * 3600u);
    EXPECT_TRUE(partyResting);
    // The rest ends once the game time is there, and the message line says so.
    getParty().time = 1000 + 8 * 3600;
    v().restStep();
    EXPECT_FALSE(partyResting);
    EXPECT_FALSE(v().modeState->resting);
    EXPECT_EQ(mode(), Mode::Normal);
    EXPECT_EQ(line(), "The party has rested for 8 hours. ");
}

// A step counts the real time since the one before, but never more than a frame's
// worth (1/30 s): a slow frame, or a stall, slows the rest instead of granting the next
// frame a pile of turns that makes it slower still.
TEST_F(CommandsTest, ARestStepPassesTheRealTimeSinceTheLastOneUpToAFramesWorth) {
    struct Case {
        std::int64_t sinceLastStepNs;
        // 21600 game seconds a real second, in whole turns. The clock also runs between
        // the test's moving it and the step reading it: a step below the cap may count
        // more than was moved (a test preempted there), a capped one never does.
        std::int32_t least, most;
    };
    for (const Case c : {Case{16'667'000, 360, 714}, Case{33'334'000, 720, 720}, Case{333'334'000, 720, 720},
                         Case{10'000'000'000, 720, 720}}) {
        for (const char k : {'R', '8'}) v().onKeyDown(key(k));
        ASSERT_EQ(mode(), Mode::RestUntilTime);
        const std::uint32_t before = getParty().time;
        v().modeState->restClock.startNs -= c.sinceLastStepNs;
        v().restStep();
        const std::int32_t granted = v().modeState->restSecondsGranted;
        EXPECT_GE(granted, c.least) << c.sinceLastStepNs;
        EXPECT_LE(granted, c.most) << c.sinceLastStepNs;
        EXPECT_EQ(getParty().time - before, std::uint32_t(granted)) << c.sinceLastStepNs;
        EXPECT_EQ(getWorld().turnsToPass, 0);
        EXPECT_EQ(mode(), Mode::RestUntilTime);
        partyResting = false;
        v().restStep();  // a rest whose flag was cleared ends at its next turn
        ASSERT_EQ(mode(), Mode::Normal) << c.sinceLastStepNs;
    }
}

// However slow every frame is, an hour's rest passes the hour and not a turn more.
TEST_F(CommandsTest, ARestOfSlowFramesEndsOnTheHour) {
    for (const char k : {'R', '1'}) v().onKeyDown(key(k));
    const std::uint32_t start = getParty().time;
    int steps = 0;
    while (mode() == Mode::RestUntilTime && steps < 100) {
        v().modeState->restClock.startNs -= 2'000'000'000;
        v().restStep();
        ++steps;
        EXPECT_LE(getParty().time - start, 3600u);
    }
    EXPECT_EQ(getParty().time - start, 3600u);
    EXPECT_EQ(steps, 6);  // five frames' worth of 720 game seconds, then the end
    EXPECT_EQ(line(), "The party has rested for 1 hours. ");
    // Something else moved the clock off the rest's six-second turns: the last turn
    // still reaches the end.
    for (const char k : {'R', '1'}) v().onKeyDown(key(k));
    getParty().time = v().modeState->restTarget - 7;
    for (steps = 0; mode() == Mode::RestUntilTime && steps < 10; ++steps) {
        v().modeState->restClock.startNs -= 2'000'000'000;
        v().restStep();
    }
    EXPECT_EQ(mode(), Mode::Normal);
    EXPECT_EQ(getParty().time, v().modeState->restTarget + 5);
}

TEST_F(CommandsTest, RestingUntilHealedWithAHealedPartyEndsAtOnce) {
    v().onKeyDown(key('r'));
    ASSERT_EQ(mode(), Mode::YesNo);
    v().onKeyDown(key('y'));
    ASSERT_EQ(mode(), Mode::RestUntilHealed);
    v().restStep();
    EXPECT_EQ(line(), text(kRestPartyHealedText) + " ");
    EXPECT_EQ(mode(), Mode::Normal);
    EXPECT_FALSE(partyResting);
}

TEST_F(CommandsTest, ChoosingAMemberMovesByRowsAndRestoresTheSelection) {
    getParty().members->activeMember = 2;
    std::vector<std::pair<bool, unsigned>> choices;
    v().askChooseMember(
        true, "Whom?", [](unsigned slot) { return slot != 0; },
        [&choices](bool chosen, unsigned slot) { choices.emplace_back(chosen, slot); });
    EXPECT_EQ(v().modeState->savedSlot, 2);
    EXPECT_TRUE(v().chooseHighlight[5]);
    // The panels show it: the chosen member's frame pulses while the question is open.
    for (const auto& panel : v().partyPanels) EXPECT_EQ(panel->highlightMode, 1);
    v().onKeyDown(code(SDLK_UP));
    EXPECT_EQ(selected(), 6);
    v().onKeyDown(key('6'));
    v().onKeyDown(code(SDLK_DOWN));
    EXPECT_EQ(selected(), 1);
    v().onKeyDown(code(SDLK_LEFT));
    EXPECT_EQ(selected(), 0);
    // Slot 0 is refused: the choice stays open.
    v().onKeyDown(code(SDLK_RETURN));
    EXPECT_EQ(mode(), Mode::ChooseMember);
    EXPECT_TRUE(choices.empty());
    v().onKeyDown(code(SDLK_KP_6));
    v().onKeyDown(code(SDLK_RETURN));
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0], std::make_pair(true, 1u));
    EXPECT_EQ(selected(), 2);
    EXPECT_FALSE(v().chooseHighlight[5]);
    for (const auto& panel : v().partyPanels) EXPECT_EQ(panel->highlightMode, 0);
}

TEST_F(CommandsTest, ANonCancelableChoiceIgnoresEscape) {
    bool called = false;
    v().askChooseMember(
        false, "Whom?", [](unsigned) { return true; }, [&called](bool, unsigned) { called = true; });
    v().onKeyDown(code(SDLK_ESCAPE));
    EXPECT_EQ(mode(), Mode::ChooseMember);
    EXPECT_FALSE(called);
}

TEST_F(CommandsTest, SwappingExchangesTheTwoMembers) {
    getParty().members->activeMember = 1;
    v().onKeyDown(key('p', true));
    ASSERT_EQ(mode(), Mode::ChooseMember);
    v().onKeyDown(key('4'));
    v().onKeyDown(code(SDLK_SPACE));
    EXPECT_EQ(getParty().member(1).name, "Member 4");
    EXPECT_EQ(getParty().member(3).name, "Member 2");
    EXPECT_EQ(selected(), 1);
}

TEST_F(CommandsTest, MercenariesAreAskedOneAtATimeAndPaidOrLost) {
    PartyData& p = getParty();
    for (const char* name : {"Brann", "Corra"}) {
        auto merc = std::make_unique<Character>();
        merc->name = name;
        merc->setVariableDouble(kMercenaryWageProperty, 10.7);
        p.members->hired.push_back(std::move(merc));
    }
    p.time = 86400;
    p.money = 10;
    EXPECT_FALSE(v().checkMercenaryWages());
    EXPECT_EQ(mode(), Mode::YesNo);
    EXPECT_NE(line().find("Brann"), std::string::npos);
    EXPECT_NE(line().find("10"), std::string::npos);
    v().onKeyDown(key('y'));
    EXPECT_EQ(p.money, 0);  // exactly the wage (cut to whole coins)
    EXPECT_EQ(p.members->hired[0]->getProperty(kMercenaryLastPaidProperty), 86400);
    // The second is asked at the next check; one coin short, it leaves.
    v().modeState->mode = Mode::Normal;
    p.money = 9;
    EXPECT_FALSE(v().checkMercenaryWages());
    EXPECT_NE(line().find("Corra"), std::string::npos);
    v().onKeyDown(key('y'));
    EXPECT_EQ(p.members->hired[1]->deadOrAbsent, 1);
    EXPECT_EQ(p.money, 9);
    EXPECT_TRUE(v().checkMercenaryWages());
}

TEST_F(CommandsTest, EvadingOnlyFailsAgainstHunters) {
    const CreatureGroupRef wanderer = addGroup(2);
    v().showEncounter(wanderer);
    EXPECT_EQ(mode(), Mode::Encounter);
    EXPECT_EQ(line(), "You encounter the wolf. Do you wish to (f)ight or (e)vade? ");
    v().onKeyDown(key('c'));  // no chat offered
    EXPECT_EQ(mode(), Mode::Encounter);
    v().onKeyDown(key('e'));
    EXPECT_EQ(mode(), Mode::RunTurn);  // the turn runs at the next update
    ASSERT_EQ(MessageLog::instance().size(), 1u);
    EXPECT_EQ(MessageLog::instance().messages()[0].text, text(kEvadeSuccessText));
    EXPECT_TRUE(WorldEventQueue::instance().empty());

    MessageLog::instance().clear();
    const CreatureGroupRef hunter = addGroup(kGroupHunter, 3);
    getWorld().level->data.groups[3].state[0] = 1;  // this one never lets the party go
    v().showEncounter(hunter);
    EXPECT_EQ(line(), "You encounter a group of the wolf. Do you wish to (f)ight or (e)vade? ");
    v().onKeyDown(key('e'));
    // The failure waits for a key, with the battle warning, before the battle.
    EXPECT_EQ(line().rfind("You fail to get away! ", 0), 0u) << line();
    EXPECT_NE(line().find(text(kBattleWarningText)), std::string::npos);
    EXPECT_EQ(mode(), Mode::WaitForKey);
    ASSERT_EQ(WorldEventQueue::instance().size(), 1u);
    EXPECT_EQ(WorldEventQueue::instance().begin()->kind, kWorldEventBattle);
    // Then the battle against the group begins.
    v().onKeyDown(code(SDLK_RETURN));
    EXPECT_TRUE(WorldEventQueue::instance().empty());
    v().update(0.01f);
    EXPECT_TRUE(battleRunning);
    ASSERT_NE(currentBattle, nullptr);
    EXPECT_NE(line().find("Fighting a battle"), 0u);
    discardBattle();
}

TEST_F(CommandsTest, APromptOpenedByAnActionStopsTheTurnBeforeTheFlush) {
    v().modeState->mode = Mode::RunTurn;
    getWorld().pushAction(std::make_unique<RunAction>([this] {
        MessageLog::instance().add("Something moves.", false, false);
        v().askYesNo("Open it?", true, [](bool) {});
    }));
    v().processTurn();
    EXPECT_EQ(mode(), Mode::YesNo);
    EXPECT_EQ(MessageLog::instance().size(), 1u);
    EXPECT_EQ(line(), "Open it? ");
    v().onKeyDown(key('n'));
    EXPECT_EQ(line(), "Something moves. ");
}

TEST_F(CommandsTest, TwoLevelUpsQueueTwoSkillScreensAfterTheirMessages) {
    getParty().member(2).experience = 1'000'000;
    getParty().member(5).experience = 1'000'000;
    const std::int32_t level = getParty().member(2).level;
    v().modeState->mode = Mode::RunTurn;
    v().processTurn();
    EXPECT_EQ(getParty().member(2).level, level + 1);
    EXPECT_EQ(mode(), Mode::WaitForKey);
    ASSERT_EQ(WorldEventQueue::instance().size(), 2u);
    EXPECT_EQ(WorldEventQueue::instance().begin()->character, &getParty().member(2));
    EXPECT_NE(line().find(formatStringAndInt(text(kLevelUpText), "Member 6", level + 1)), std::string::npos);
    EXPECT_NE(line().find("(space)"), std::string::npos);
}

TEST_F(CommandsTest, AClickOnTheMapReadsOnAWaitingMessageAndTakesNoStep) {
    partyCell = {4, 4};
    MessageLog::instance().add("A bell tolls.", false, true);
    v().modeState->mode = Mode::RunTurn;
    v().processTurn();
    ASSERT_EQ(mode(), Mode::WaitForKey);
    // A click two cells east of the party: read on, but no walk there.
    const Rect visible = v().mapView->visibleTileRect();
    const std::int32_t x = (partyCell.x + 2 - visible.x) * kMapCellSize + 1;
    const std::int32_t y = (partyCell.y - visible.y) * kMapCellSize + 1;
    const std::int32_t turns = getWorld().turnsToPass;
    v().onClick(UIClickEvent{v().mapView.get(), x, y});
    EXPECT_EQ(mode(), Mode::Normal);
    EXPECT_EQ(line().find("(space)"), std::string::npos) << line();
    EXPECT_EQ(getWorld().turnsToPass, turns);
    EXPECT_EQ(partyCell, (IntVector2{4, 4}));
    EXPECT_EQ(getWorld().popAction(), nullptr);
}

TEST_F(CommandsTest, ABattleFirstInTheQueueIsAnnouncedAfterAnImportantMessage) {
    for (bool battleFirst : {false, true}) {
        MessageLog::instance().clear();
        WorldEventQueue::instance().clear();
        WorldEvent conversation;
        conversation.kind = kWorldEventConversation;
        WorldEvent battle;
        battle.kind = kWorldEventBattle;
        battle.groupId = 5;
        if (battleFirst) WorldEventQueue::instance().push(battle);
        WorldEventQueue::instance().push(conversation);
        if (!battleFirst) WorldEventQueue::instance().push(battle);
        MessageLog::instance().add("Ambush!", true, false);
        v().modeState->mode = Mode::RunTurn;
        v().processTurn();
        EXPECT_EQ(line().find(text(kBattleWarningText)) != std::string::npos, battleFirst);
        EXPECT_EQ(mode(), battleFirst ? Mode::WaitForKey : Mode::RunTurn);
    }
}

TEST_F(CommandsTest, AGonePartyClosesTheScreenOnce) {
    for (int i = 0; i < kPartySlotCount; ++i) getParty().member(i).deadOrAbsent = 1;
    v().processTurn();
    v().processTurn();
    EXPECT_EQ(fixture->ui().pendingPops, 1);
}

TEST_F(CommandsTest, QuittingClosesTheScreenWithoutAnyoneDying) {
    v().onKeyDown(key('q', true));
    ASSERT_EQ(mode(), Mode::YesNo);
    EXPECT_EQ(line(), text(kMainQuitQuestionText) + " ");
    v().onKeyDown(code(SDLK_ESCAPE));  // Escape never quits
    EXPECT_FALSE(leaveGameRequested);
    EXPECT_EQ(fixture->ui().pendingPops, 0);
    v().onKeyDown(key('q', true));
    v().onKeyDown(key('y'));
    EXPECT_TRUE(leaveGameRequested);
    EXPECT_EQ(fixture->ui().pendingPops, 1);
    EXPECT_EQ(getParty().member(0).deadOrAbsent, 0);
}

// Closing the window asks on the map only when nothing covers it: a question under
// another screen could be neither seen nor answered.
TEST_F(CommandsTest, TheQuestionToLeaveWaitsForTheScreensAboveTheMap) {
    UIEngine& ui = fixture->ui();
    GameMainView& main = *screen;
    ui.pushView(std::move(screen));
    main.modeState->mode = Mode::Normal;
    ui.pushView(std::make_unique<ViewQuestsView>(ui, getParty()));
    int answers = 0;
    EXPECT_FALSE(main.askToLeave([&](bool) { ++answers; }));
    EXPECT_EQ(main.modeState->mode, Mode::Normal);
    ui.views.pop_back();
    ASSERT_TRUE(main.askToLeave([&](bool) { ++answers; }));
    EXPECT_EQ(main.modeState->mode, Mode::YesNo);
    main.onKeyDown(code(SDLK_ESCAPE));
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(leaveGameRequested);
}

TEST_F(CommandsTest, InventoryKeysOpenTheInventoryAndRunTheTurnAfterIt) {
    test::loadSampleTables(true);  // the screen shows armour figures from the item tables
    // As in the running game: the screen goes on the stack at the end of the frame, and
    // the turn (running what the player did with an item) waits until it has closed.
    UIEngine& ui = fixture->ui();
    ui.state->running = true;
    v().onKeyDown(key('i'));
    ASSERT_EQ(ui.state->pendingPushes.size(), 1u);
    EXPECT_EQ(ui.state->pendingPushes.back()->name, "Inventory");
    EXPECT_EQ(mode(), Mode::RunTurn);
    // 'B': the member repairs; the screen asks for a broken item and remembers who.
    ui.state->pendingPushes.clear();
    getParty().members->activeMember = 2;
    v().modeState->mode = Mode::Normal;
    v().onKeyDown(key('B'));
    ASSERT_EQ(ui.state->pendingPushes.size(), 1u);
    auto* repair = dynamic_cast<InventoryView*>(ui.state->pendingPushes.back().get());
    ui.state->running = false;
    ASSERT_NE(repair, nullptr);
    EXPECT_EQ(repair->params.listKind, kListRepairByMember);
    EXPECT_EQ(getParty().flag(kRepairerSlotFlag), 2);
    ui.state->pendingPushes.clear();
}

TEST_F(CommandsTest, ShiftVTellsTheVersionAndVTogglesTheStatusLines) {
    v().onKeyDown(key('v', true));
    // Three decimals of the single-precision version, as the credits show it.
    EXPECT_EQ(line(), "Your version of Dravimoor is 2.105 ");
    v().onKeyDown(key('v'));
    EXPECT_EQ(v().statusToggle, 1);
}

TEST_F(CommandsTest, LookingNamesTheItemsUpToThreeWindowWidthsOfTheMessageFont) {
    // On the test platform "MainFont" is 8 pixels a character and the window 800 wide:
    // the list runs to 2400 pixels, 300 characters (fewer than a count of 360 would
    // allow), and the colour markup of the names takes no room.
    test::loadSampleTables(true);
    getWorld().level = std::make_unique<Level>(10, 8);
    partyCell = {4, 4};
    for (int i = 0; i < 60; ++i) getWorld().level->addItem(Item("Torch"), partyCell);
    BitmapFont& font = fixture->platform().font("MainFont");
    const std::int32_t limit = 3 * fixture->platform().windowSize().x;

    v().onKeyDown(key('I'));
    const std::string shown = line();
    const std::string more = " (plus more). ";
    ASSERT_GT(shown.size(), more.size());
    ASSERT_EQ(shown.substr(shown.size() - more.size()), more) << shown;
    const std::string list = shown.substr(0, shown.size() - more.size());
    EXPECT_EQ(list.rfind(text(kItemsHereIntroText), 0), 0u) << list;
    // The name that made it too wide is shown; without it the text still fitted.
    const std::string name = Item("Torch").nameWithColorCoding();
    ASSERT_EQ(list.substr(list.size() - name.size()), name);
    EXPECT_GT(uiTextWidth(font, list), limit);
    EXPECT_LE(uiTextWidth(font, list.substr(0, list.size() - name.size() - 2)), limit);

    // A few items fit whole.
    getWorld().level = std::make_unique<Level>(10, 8);
    for (int i = 0; i < 3; ++i) getWorld().level->addItem(Item("Torch"), partyCell);
    v().onKeyDown(key('I'));
    EXPECT_EQ(line(), text(kItemsHereIntroText) + name + ", " + name + ", " + name + ". ");

    // Without the screen the rules measure no more through it.
    screen.reset();
    announceItemsAtParty();
    EXPECT_EQ(flushMessageBuffer(), text(kItemsHereIntroText) + name + ", " + name + ", " + name + ". ");
}

TEST_F(CommandsTest, TabQAndShiftTOpenTheMapTheQuestsAndTheTactic) {
    getWorld().level = std::make_unique<Level>(10, 8);
    currentLevelId = 1;
    partyCell = {4, 3};
    v().onKeyDown(code(SDLK_TAB));
    ASSERT_FALSE(fixture->ui().views.empty());
    auto* map = dynamic_cast<AutomapView*>(fixture->ui().views.back().get());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mode, AutomapView::kModeView);
    EXPECT_EQ(map->map().level, getWorld().level.get());
    EXPECT_EQ(map->map().cell, (IntVector2{4, 3}));
    EXPECT_EQ(map->shownLevelId, 1);
    v().onKeyDown(key('q'));
    EXPECT_NE(dynamic_cast<ViewQuestsView*>(fixture->ui().views.back().get()), nullptr);
    v().onKeyDown(key('T'));
    auto* tactic = dynamic_cast<ChooseCombatTacticView*>(fixture->ui().views.back().get());
    ASSERT_NE(tactic, nullptr);
    EXPECT_EQ(tactic->character, &getParty().member(0));
}

TEST_F(CommandsTest, ItemSpellsAndGateTravelOpenTheirScreens) {
    test::loadSampleTables(true);  // the inventory shows armour figures from the item tables
    getWorld().level = std::make_unique<Level>(10, 8);
    currentLevelId = 1;
    partyCell = {4, 3};
    const auto topView = [&] { return fixture->ui().views.back().get(); };

    // Identify: the caster's inventory asks for the item; the spell counts as cast.
    ASSERT_TRUE(spellCastingServices().chooseItem);
    int cast = -1;
    const std::uint32_t identify = crc32("Identify");
    spellCastingServices().chooseItem(getParty().member(0), identify, 1, [&](bool c) { cast = c; });
    EXPECT_EQ(cast, 1);
    auto* inventory = dynamic_cast<InventoryView*>(topView());
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->params.character, &getParty().member(0));
    EXPECT_EQ(inventory->params.listKind, listKindForItemSpell(identify));

    // Gate travel: the map opens to choose where to go.
    ASSERT_TRUE(spellCastingServices().gateTravel);
    cast = -1;
    spellCastingServices().gateTravel([&](bool c) { cast = c; });
    EXPECT_EQ(cast, 1);
    auto* map = dynamic_cast<AutomapView*>(topView());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->mode, AutomapView::kModeGateTravel);
}

// Ctrl+S on the map says "Game saved." only for a save that was made; a refused save
// says why on the message line, with the refusal's opening once.
TEST_F(CommandsTest, CtrlSTellsARefusedSaveAndNeverThatTheGameWasSaved) {
    test::TempDir saves;
    setLevelStateFolder(saves.path().string() + "/");
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::string says;
    } cases[] = {
        {"a save that can be made", [] {}, text(kMainGameSavedText) + " "},
        {"the party outside its level", [] { partyCell = {12, 3}; },
         "The game could not be saved: the party stands at (12, 3), outside its level (10 x 8), and such a save would "
         "not load. The previous save is kept. "},
        {"a member's food not a finite number", [] { getParty().member(1).food = std::nan(""); },
         "The game could not be saved: The party's and the world's records cannot be saved: a character's food is not "
         "a finite number. The previous save is kept. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        getParty().setupNewParty(2, "Savers", false);
        deleteWorld();
        getWorld().level = std::make_unique<Level>(10, 8);
        currentLevelId = 4;
        partyCell = {2, 2};
        messageBuffer().clear();
        MessageLog::instance().clear();
        c.spoil();
        v().onKeyDown(key('s', true));  // the turn that follows the key shows the messages
        EXPECT_EQ(line(), c.says);
    }
    setLevelStateFolder("");
}

TEST(MainViewStep, SecondsBecomeWholeTurns) {
    for (const auto& [seconds, turns] : {std::pair{0, 0}, {5, 1}, {6, 1}, {11, 1}, {12, 2}, {40, 6}})
        EXPECT_EQ(turnsForStepSeconds(seconds), turns) << seconds;
}

TEST(MainViewSave, TheScreenshotIsTheMapsCentredSquare) {
    const MainViewLayout l = computeMainViewLayout({960, 600});
    const Rect r = saveScreenshotRect(l.map);
    EXPECT_EQ(r.w, 416);
    EXPECT_EQ(r.h, 416);
    EXPECT_EQ(r.x, l.map.x + (544 - 416) / 2);
    EXPECT_EQ(r.y, l.map.y);
}

}  // namespace
}  // namespace drav
