#pragma once
// The exploration screen: the map around the party, the eight party panels, a box
// with the selected member's statistics (or its status lines), a clock box, the
// message line and the small logo. It is built in code, stays at the bottom of the
// screen stack while a game runs, and every other game screen opens over it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Geometry.h"
#include "ui/UIView.h"

namespace drav {

class Character;
class UIContainer;
class UIGameView;
class UILabel;
class UILegacyImage;
class UIPanel;
class UIPCPanel;

// Where everything of the screen goes in a window of a size.
struct MainViewLayout {
    std::int32_t panelWidth = 0;   // b
    std::int32_t panelHeight = 0;  // d
    std::int32_t mapLeft = 0;      // c, the margin that centres the map
    Rect frame;
    Rect mapFrame;
    Rect map;  // a whole number of 32-pixel cells
    Rect partyPanels;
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

    // The input mode and what a pending prompt waits for.
    struct ModeState {
        bool gameOverHandled = false;
        Mode mode = Mode::RunTurn;
        std::function<void(bool)> yesNoCallback;
        bool defaultNo = false;
        std::int32_t savedSlot = -1;
        bool cancelable = false;
        std::function<bool(unsigned)> memberTest;
        std::function<void(bool, unsigned)> memberChoice;
        bool resting = false;
        std::int32_t restSecondsGranted = 0;
        std::uint32_t restTarget = 0;
        bool encounterCanChat = false;
        // The game second the clock shows; all ones until the first update fills it.
        std::uint32_t lastClockSecond = 0xFFFFFFFFu;
    };

    // Builds and lays out the screen for the engine's window.
    explicit GameMainView(UIEngine& engine);
    ~GameMainView() override;

    // The statistics (or status lines) of the selected member and the clock, then
    // the turn or a rest step as the mode says. Always lets the view below update.
    bool update(float dt) override;
    // Put on the stack: the map's cursor goes to the party's cell.
    void activate() override;
    // The exploration commands and prompts hook in here; until they exist the
    // screen takes no commands.
    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;

    // The turn after an action: for now it only hands the message log to the
    // message line.
    void processTurn();
    // Replaces the message line's text.
    void setMessageLine(const char* text);
    // Places every component for the window's size.
    void layout();

    std::shared_ptr<UIPanel> framePanel;
    std::shared_ptr<UIPanel> mapFramePanel;
    std::shared_ptr<UIGameView> mapView;
    std::shared_ptr<UIContainer> partyPanelContainer;
    std::shared_ptr<UILegacyImage> logo;
    std::shared_ptr<UIPCPanel> partyPanels[kPartyPanelCount];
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

// The coloured status lines of a character (one per line, in colour tags).
std::string describeCharacterStatus(const Character& character);

// The party's selected member (the active slot), or null when none is selected.
Character* selectedCharacter();

}  // namespace drav
