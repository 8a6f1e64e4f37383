#pragma once
// The exploration screen: the map around the party, the eight party panels, a box
// with the selected member's statistics (or its status lines), a clock box, the
// message line and the small logo. It is built in code, stays at the bottom of the
// screen stack while a game runs, and every other game screen opens over it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Crc32.h"
#include "core/Geometry.h"
#include "core/Time.h"
#include "ui/UIView.h"
#include "world/WorldEvent.h"

namespace drav {

class Character;
class CreatureGroup;
class UIContainer;
class WorldAction;
class UIGameView;
class UILabel;
class UILegacyImage;
class UIPanel;
class UIPCPanel;
struct SelectSpellResult;

// Texts of the exploration commands (string table). Those the game knows only by
// number carry forged readable names in the sample world.
inline constexpr std::uint32_t kMainDeadActorText = crc32("MAIN_DEAD_ACTOR");          // "%s"
inline constexpr std::uint32_t kMainNoLockPickText = crc32("MAIN_NO_LOCKPICK");        // "%s"
inline constexpr std::uint32_t kMainCannotTalkText = crc32("MAIN_CANNOT_TALK");        // "%s"
inline constexpr std::uint32_t kMainTalkPromptText = crc32("MAIN_TALK_PROMPT");
// Any other key while a direction is asked for: how to answer.
inline constexpr std::uint32_t kMainDirectionHintText = crc32("MAIN_DIRECTION_HINT");
inline constexpr std::uint32_t kMainNoSpellsText = crc32("MAIN_NO_SPELLS");            // "%s"
inline constexpr std::uint32_t kMainNoBrewableSpellText = crc32("MAIN_NO_BREWABLE_SPELL");  // "%s"
inline constexpr std::uint32_t kMainGameSavedText = crc32("MAIN_GAME_SAVED");
inline constexpr std::uint32_t kMainSaveFailedText = crc32("MAIN_SAVE_FAILED");        // "%reason"
inline constexpr std::uint32_t kMainQuitQuestionText = crc32("MAIN_QUIT_QUESTION");
inline constexpr std::uint32_t kMainRestHealedQuestionText = crc32("MAIN_REST_HEALED_QUESTION");
inline constexpr std::uint32_t kMainRestHoursPromptText = crc32("MAIN_REST_HOURS_PROMPT");
inline constexpr std::uint32_t kMainRestRefusedText = crc32("MAIN_REST_REFUSED");
inline constexpr std::uint32_t kMainRepairRefusedText = crc32("MAIN_REPAIR_REFUSED");
inline constexpr std::uint32_t kMainNothingToEnterText = crc32("MAIN_NOTHING_TO_ENTER");
inline constexpr std::uint32_t kMainUnknownCommandText = crc32("MAIN_UNKNOWN_COMMAND");
inline constexpr std::uint32_t kMainWageQuestionText = crc32("MAIN_WAGE_QUESTION");    // "%name", "%sum"
inline constexpr std::uint32_t kMainWageHintText = crc32("MAIN_WAGE_HINT");
inline constexpr std::uint32_t kMainMercenaryPaidText = crc32("MAIN_MERCENARY_PAID");  // "%s"
inline constexpr std::uint32_t kMainMercenaryUnpaidText = crc32("MAIN_MERCENARY_UNPAID");  // "%s"
inline constexpr std::uint32_t kMainMercenaryDismissedText = crc32("MAIN_MERCENARY_DISMISSED");  // "%s"
inline constexpr std::uint32_t kEvadeSuccessText = 0x5804392Du;
inline constexpr std::uint32_t kRestPartyHealedText = 0xE468C0E0u;
inline constexpr std::uint32_t kRestInterruptedText = 0x6DF31FCFu;
// A rest of a chosen length that ran its course: without it the map simply goes on.
inline constexpr std::uint32_t kRestHoursDoneText = crc32("MAIN_REST_HOURS_DONE");  // "%d" hours
inline constexpr std::uint32_t kLevelUpText = 0x68859F0Cu;  // "%s" the name, "%d" the new level
inline constexpr std::uint32_t kBattleWarningText = 0x73BAE9DBu;
// Character variables: when a mercenary was last paid (game seconds), the last spell
// cast and its power level.
inline constexpr std::uint32_t kMercenaryLastPaidProperty = 0x55989FC3u;
inline constexpr std::uint32_t kLastSpellProperty = 0x5801D46Du;
inline constexpr std::uint32_t kLastSpellLevelProperty = 0xE0998DC0u;

// Where everything of the screen goes in a window of a size.
struct MainViewLayout {
    std::int32_t panelWidth = 0;   // b
    std::int32_t panelHeight = 0;  // d
    std::int32_t mapLeft = 0;      // c, the margin that centres the map
    Rect frame;
    Rect mapFrame;
    Rect map;  // a whole number of 32-pixel cells
    Rect partyPanels;
    Rect hiredPanels;  // the row under the party's panels where hired characters show
    Rect messageLabel;
    Rect leftBox;
    Rect rightBox;
    IntVector2 statistics;  // also the status container
    IntVector2 clock;
    IntVector2 logo;
};
MainViewLayout computeMainViewLayout(IntVector2 window);

// The four clock lines for a game time in seconds: time of day, day of the year,
// year, and the money line.
struct ClockTexts {
    std::string time, day, year, money;
};
ClockTexts clockTexts(std::uint32_t seconds, std::int32_t money);

class GameMainView : public UIView {
public:
    static constexpr const char* kName = "MainView";
    static constexpr std::int32_t kPartyPanelCount = 8;
    // Hired characters shown under the party's panels (the first four of the list).
    static constexpr std::int32_t kHiredPanelCount = 4;
    static constexpr std::int32_t kLineHeight = 19;

    // The screen's input modes.
    enum class Mode : std::int32_t {
        Normal = 0,
        AskDirection = 1,
        RunTurn = 2,
        WaitForChooser = 3,
        YesNo = 4,
        ChooseMember = 5,
        RestUntilTime = 6,
        RestUntilHealed = 7,
        AskRestHours = 8,
        WaitForKey = 9,
        Encounter = 10,
    };

    // The most real time one rest step counts (a frame at 30 frames a second).
    static constexpr double kRestMostRealSecondsAStep = 1.0 / 30.0;

    // The input mode and what a pending prompt waits for.
    struct ModeState {
        bool gameOverHandled = false;
        Mode mode = Mode::RunTurn;
        std::function<std::unique_ptr<WorldAction>(const IntVector2&)> directionFactory;
        std::function<void(bool)> yesNoCallback;
        bool defaultNo = false;
        std::int32_t savedSlot = -1;
        bool cancelable = false;
        std::function<bool(unsigned)> memberTest;
        std::function<void(bool, unsigned)> memberChoice;
        bool resting = false;
        Stopwatch restClock;  // real time since the rest's previous step (or its start)
        // The real time the rest has counted: at most one frame's worth a step.
        double restRealSeconds = 0.0;
        std::int32_t restSecondsGranted = 0;
        std::uint32_t restTarget = 0;
        std::int32_t restHours = 0;  // of a rest of a chosen length
        // The group of the open encounter prompt, found again by its slot and id.
        CreatureGroupRef encounterGroup;
        bool encounterCanChat = false;
        // The game second the clock shows; all ones until the first update fills it.
        std::uint32_t lastClockSecond = 0xFFFFFFFFu;
        // Trading changes the purse without the clock moving: the gold line follows both.
        std::int64_t lastClockMoney = -1;
    };

    // Builds and lays out the screen for the engine's window.
    explicit GameMainView(UIEngine& engine);
    ~GameMainView() override;

    // The statistics (or status lines) of the selected member and the clock, then
    // the turn or a rest step as the mode says. Always lets the view below update.
    bool update(float dt) override;
    // Put on the stack: the map's cursor goes to the party's cell.
    void activate() override;
    // Keys and clicks, by the input mode: commands, prompt answers, member choice,
    // rest hours, the encounter prompt.
    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;

    // The question of Ctrl+Q, asked because the window is being closed; `answered`
    // gets the answer after the game has acted on it (a yes leaves the game). Answers
    // false, asking nothing, while another screen is on top, or a prompt, a choice
    // or a rest is in progress.
    bool askToLeave(std::function<void(bool)> answered);

    // One turn after an action: the world's actions and turns, the party's state,
    // level-ups, the messages, then at most one world event.
    void processTurn();

    // Commands of the normal mode (GameMainViewCommands.cpp).
    void handleCommandKey(const KeyboardResult& key);
    void moveParty(IntVector2 offset);
    void walkToward(IntVector2 cell);
    bool checkMercenaryWages();
    void payMercenary(Character& mercenary, bool yes);
    void swapWithMember(std::int32_t boundSlot, bool chosen, unsigned slot);
    void enter();
    void screenshotAndSave();
    void alchemyOrScribing(bool alchemy);
    // The spell chooser for casting, and for brewing (alchemy) or writing a scroll,
    // and what the screen does with its answers.
    void openCastSpell(Character* caster);
    void openAlchemyOrScribing(Character* member, bool alchemy);
    void onCastSpellChosen(Character* caster, const SelectSpellResult& result);
    void onAlchemyOrScribingChosen(bool alchemy, Character* member, const SelectSpellResult& result);

    // Prompts; code outside the screen opens them too.
    using DirectionFactory = std::function<std::unique_ptr<WorldAction>(const IntVector2&)>;
    void askDirection(const char* prompt, DirectionFactory factory);
    void askYesNo(const char* question, bool defaultYes, std::function<void(bool)> callback);
    void askChooseMember(bool cancelable, const std::string& prompt, std::function<bool(unsigned)> test,
                         std::function<void(bool, unsigned)> choice);
    void answerDirection(IntVector2 offset);
    // The encounter prompt for a group of the current level.
    void showEncounter(const CreatureGroupRef& group);
    void startRestUntilHealed(bool yes);
    void restStep();
    // The rest step's healer: the first living member knowing a healing spell it
    // casts well enough and has the mana for; null when none (the spell in *spell).
    static Character* restHealer(std::uint32_t* spell);
    // Replaces the message line's text.
    void setMessageLine(const char* text);
    // Places every component for the window's size.
    void layout();
    // Shows a panel under the party's for each hired character (at most kHiredPanelCount)
    // and the logo only while nobody is hired.
    void showHiredPanels();

    std::shared_ptr<UIPanel> framePanel;
    std::shared_ptr<UIPanel> mapFramePanel;
    std::shared_ptr<UIGameView> mapView;
    std::shared_ptr<UIContainer> partyPanelContainer;
    std::shared_ptr<UILegacyImage> logo;
    std::shared_ptr<UIPCPanel> partyPanels[kPartyPanelCount];
    // In the panel container too, named "HIREDPANEL%d"; shown while a hired character
    // fills them, the logo under them hidden meanwhile.
    std::shared_ptr<UIPCPanel> hiredPanels[kHiredPanelCount];
    std::shared_ptr<UIPanel> leftBoxPanel;
    std::shared_ptr<UIPanel> rightBoxPanel;
    std::shared_ptr<UIContainer> statisticsContainer;
    std::shared_ptr<UIContainer> statusContainer;
    std::shared_ptr<UILabel> nameLabel;
    std::shared_ptr<UILabel> classLabel;
    std::shared_ptr<UILabel> raceLabel;
    std::shared_ptr<UILabel> levelLabel;
    std::shared_ptr<UILabel> hitPointsLabel;
    std::shared_ptr<UILabel> manaLabel;
    std::shared_ptr<UILabel> statusLabel;
    std::shared_ptr<UIContainer> clockContainer;
    std::shared_ptr<UILabel> timeLabel;
    std::shared_ptr<UILabel> dayLabel;
    std::shared_ptr<UILabel> yearLabel;
    std::shared_ptr<UILabel> goldLabel;
    std::shared_ptr<UILabel> messageLabel;
    std::unique_ptr<ModeState> modeState;
    // 1 shows the status lines instead of the statistics.
    std::int32_t statusToggle = 0;
    // Per panel: the screen is asking the player to pick a member.
    bool chooseHighlight[kPartyPanelCount] = {};

private:
    // The world's questions and map refreshes go to this screen while it lives.
    void installWorldHooks();
    static void removeWorldHooks(GameMainView* screen);
    void keyInMode(const KeyboardResult& key, bool& ranTurn);
    void chooseMemberKey(const KeyboardResult& key);
    void encounterKey(char c, bool& evaded);
    void dispatchEvent(const WorldEvent& event);
    void startRest(Mode mode);
    bool deadCheck();
    void updateStatistics(const Character& member);
    void updateClock();
};

// The exploration screen on the engine's stack; when there is none, a new one is
// made and pushed at once.
GameMainView& getGameMainView(UIEngine& engine);
// The same on the running game's engine.
GameMainView& getGameMainView();

// Moves every message of the message log into the message buffer, each followed by
// a blank. When one of them waits for a key, "(space) " follows and the result is true.
bool flushMessageQueue();

// Appends the text in a colour tag ("<color=\"AARRGGBB\">text</color>") and a line feed.
void appendColoredLine(std::string& out, const std::string& text, Color32 colour);

// The game turns a party step of s game seconds passes: none for a refused step, at
// least one for any other.
std::int32_t turnsForStepSeconds(std::int32_t seconds);
// The window region the save screenshot shows: the largest square of the map,
// centred along its longer side.
Rect saveScreenshotRect(const Rect& map);

// The coloured status lines of a character (one per line, in colour tags).
std::string describeCharacterStatus(const Character& character);

// The party's selected member (the active slot), or null when none is selected.
Character* selectedCharacter();

}  // namespace drav
