#pragma once
// Layer: shell (app and the entry point). Includes every layer.
//
// The application shell: the one game object, start-up, the main-menu loop and
// shutdown.
//
// Start-up (Game::run) initialises SDL, takes the save folder's lock, reads the
// settings, opens the data packs and resources, runs the loader tasks on four worker
// threads while the main thread opens the window and the renderer, loads the fonts on
// the main thread and then loops over the main menu until the player quits (or closes
// the window). Every failure while starting, whatever thread it
// happens on, ends in a message box titled "Dravimoor" with the error's text and a
// non-zero exit status.
#include <cstdint>
#include <exception>
#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/Version.h"

namespace drav {

class AudioBanks;
class Datapack;
class FontManager;
class SpriteIndex;
class UIEngine;
class ResourceManager;
class Random;
class RendererWarmUp;
class SaveFolderLock;
class SavedScreenshots;
class SoundPlayer;
class Window;

// One start-up job. `run` builds one process-wide object; `message` is printed
// when it has finished (an empty message prints nothing: a job whose table the game
// does not have yet has nothing true to say). `worker` is the thread that runs it.
struct LoaderTask {
    std::function<void()> run;
    std::string message;
    std::int32_t worker = 0;
};

// Prints the text and a line feed on standard output while holding the log mutex,
// so lines of different threads never mix.
void printLogLine(std::mutex& log, const std::string& text);

// What the worker threads share besides the task list: the first error that left a
// task, and whether one did (the others then start no further task).
class LoaderErrors {
public:
    void record(std::exception_ptr error);
    bool failed() const;
    // Rethrows the first recorded error, if any.
    void rethrow() const;

private:
    mutable std::mutex lock_;
    std::exception_ptr first_;
};

// The body of worker `threadNumber`: walks the whole list in order and runs each
// task whose worker is this thread (every task when there is one worker), printing
// its message under the log mutex after it. An exception that leaves a task is
// recorded in `errors` and ends this worker; after any worker's failure no worker
// starts another task.
void runLoaderThread(int threadNumber, const std::vector<LoaderTask>& tasks, int workerCount, std::mutex& log,
                     LoaderErrors& errors);

// Runs the list on `workerCount` threads numbered 0.., joins them all and then
// rethrows the first error a task raised, on the calling thread.
void runLoaderTasks(const std::vector<LoaderTask>& tasks, int workerCount, std::mutex& log);

// Runs the main-thread tasks in order, printing each message after its task.
void runMainThreadTasks(const std::vector<LoaderTask>& tasks, std::mutex& log);

// ---------------------------------------------------------------------------
// The main-menu loop.

// What the shell does with the main menu's exit code.
enum class MenuAction {
    Quit,             // 5
    NewGame,          // 0
    EnterLoadedGame,  // low byte 1: the menu has loaded the game of slot `result >> 8`
    ShowMenu,         // anything else: show the menu again
};

struct MenuDecision {
    MenuAction action = MenuAction::ShowMenu;
    std::int32_t slot = 0;       // EnterLoadedGame
    std::int32_t selection = 0;  // the entry the next menu starts on
};

inline constexpr std::int32_t kMenuNewGame = 0;
inline constexpr std::int32_t kMenuContinue = 1;
inline constexpr std::int32_t kMenuQuit = 5;
inline constexpr std::int32_t kMenuEntryCount = 6;
// The party-creation screens' answer when the player cancels.
inline constexpr std::int32_t kPartyCreationCancelled = -3;

// The decision for one exit code of the menu. After a new game the menu starts on
// entry 0, after a loaded game on entry 1. Any other code shows the menu again on
// that entry when it is one (0..5), and on entry 0 otherwise, so the menu never
// starts on a row it does not have (a negative code, a code past the last entry).
MenuDecision decideMenuResult(std::int32_t result);

// The steps of the loop, so the loop itself is the same for the game and its tests.
struct MainMenuHooks {
    // Shows the menu on the given entry until it ends; answers its exit code.
    std::function<std::int32_t(std::int32_t selection)> showMenu;
    // The new-game path.
    std::function<void()> newGame;
    // Enters the game the menu has loaded from the slot.
    std::function<void(std::int32_t slot)> enterLoadedGame;
    // Shows the text of an error that a screen raised; the menu is then shown again.
    // When empty, such an error leaves the loop. The text is a view of the error's
    // own (a script's error can be megabytes long), valid during the call.
    std::function<void(std::string_view message)> reportError;
};

// After this many menu runs in a row that ended in an error, the menu itself is
// taken to be broken and the error leaves the loop.
inline constexpr int kMenuFailuresBeforeGivingUp = 3;

// Shows the menu, acts on its answers and returns when it answers quit. An error
// raised by the menu or a screen it opened, or by a game, is reported and the menu
// shown again, unless the menu keeps failing (see above) or no one reports errors.
void runMainMenuLoop(const MainMenuHooks& hooks);

// Work spread over frames: after each frame the engine shows, from the one after the
// first `framesToPass` on, runs `slice` once, until it answers false (nothing left).
// It goes on over later runs of the engine (the screens after the menu), and stops
// with the engine.
void afterEachFrameUntilDone(UIEngine& engine, int framesToPass, std::function<bool()> slice);

// ---------------------------------------------------------------------------

class Game {
public:
    // Owned services, created during start-up (see run); destroyed in reverse order,
    // so the sprite index goes before the resource manager that holds its textures
    // and the fonts after the packs they were read from.
    std::unique_ptr<FontManager> fonts;
    std::shared_ptr<Datapack> datapack;
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<Window> window;
    std::unique_ptr<SoundPlayer> sound;
    std::unique_ptr<AudioBanks> audioBanks;
    std::unique_ptr<Random> random;
    std::unique_ptr<SpriteIndex> sprites;

    // Becomes the process-wide game (see game()).
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    // Uninstalls the services it made process-wide and deletes them, the window
    // (and with it the OpenGL context) last but the packs.
    ~Game();

    // The whole life of the program; returns the process exit status: 0 after the
    // player quits, non-zero when start-up failed (the reason has been shown).
    int run();

    // Prints the resource path, opens the three packs (throws "Failed to load
    // datapacks.\n" when they hold no file), creates the resource manager, the audio
    // banks (empty) and registers "Configs/resources.json".
    void initResources();
    // Registers the four bitmap fonts (main thread: they make OpenGL textures), then
    // points the spells' icons at their sprites.
    void loadFonts();

    SpriteIndex& spriteIndex();
    // The interface engine every screen is pushed on (null before loader task 10).
    UIEngine* uiEngine() const { return ui_.get(); }

    // The ten start-up jobs with their messages and worker threads, in order.
    std::vector<LoaderTask> workerTasks();
    // The jobs that must run on the main thread after the workers.
    std::vector<LoaderTask> mainThreadTasks();

    static constexpr int kWorkerCount = 4;

private:
    // Steps of run; each throws on failure.
    void initLibraries();
    // Starts the controllers and opens the sound device through the mixer, once; a
    // failure leaves the game silent. Done after the menu's first frame (nothing
    // sounds before the player acts) and before any game starts.
    void openDevices();
    // The settings, the packs and resources, and the window's record (not opened).
    void startUp();
    // Opens the window and its renderer; a black frame is shown only when the
    // loaders are still at work (otherwise the menu's own frame follows at once).
    void openWindow(const std::atomic<bool>& loadersDone);
    // The loader tasks, while the main thread opens the window; then the spell icons.
    void loadEverything();
    void mainMenuLoop();
    // One played game on the engine: the exploration screen until the game ends,
    // then the game-over screen when the whole party fell (not when the player left).
    void runGame(UIEngine& engine);
    // With DRAV_SEED set, every generator starts again from it.
    void reseedForReplay();
    // A party made by the creation screens enters the world: listed in the saved
    // games, on level 1, saved once, then played.
    void enterNewWorld(UIEngine& engine);
    // Draws the next pieces of the renderer's warm-up, a few milliseconds' worth;
    // frees it once none is left. Answers whether any is left.
    bool warmUpSlice();
    // Releases the renderer and the window (before a start-up error is shown, and at
    // shutdown).
    void releaseDisplay();

    std::unique_ptr<UIEngine> ui_;
    // The renderer's warm-up while pieces of it are left (see openWindow).
    std::unique_ptr<RendererWarmUp> warmUp_;
    bool warmUpScheduled_ = false;
    std::size_t warmUpFrames_ = 0;
    double warmUpLongestFrame_ = 0.0;
    // The saved games' screenshots, decoded while the menu is up (see SavedScreenshots).
    std::unique_ptr<SavedScreenshots> screenshots_;
    // Held from start-up to the end of the process (see SaveFolderLock).
    std::unique_ptr<SaveFolderLock> saveLock_;
    std::mutex log_;
    bool sdlStarted_ = false;
    bool devicesOpened_ = false;
    bool mixerOpen_ = false;
};

// The process-wide game; only valid while a Game exists.
Game& game();
bool hasGame();

// Makes SIGTERM and SIGINT leave the program at once at the next frame (see
// UIEngine::requestLeaveNow): no question, no save. A second signal while the first
// is still waiting for that frame ends the process on the spot, killed by the signal.
// While no engine loop runs (loading, an error box) the first ends it at once.
void installTerminationHandler();
// Tells the handler whether an engine loop runs to take the request at its next frame.
void signalsLeaveAtNextFrame(bool engineRuns);

// Shows an error (of the start-up, or of a screen): the text on standard error and
// in a message box titled "Dravimoor" (no parent window), both cut to a readable length
// (cutForReading, from the view: only the cut is copied). Returns when the box has
// been closed, or at once when no box can be shown.
void showStartupError(std::string_view message);

// The text broken into lines of at most `columns` characters (at spaces where it
// can, inside a long run such as a path where it must): the system's message box
// does not wrap, and a long error would make it wider than the screen.
std::string wrapForMessageBox(const std::string& text, std::size_t columns = 72);

// The text of a failed start-up: the problems of the data packs first (a damaged
// pack is usually why something later was not found), then the error itself, cut to
// a readable length (cutForReading).
std::string startupErrorText(std::string_view error, const std::vector<std::string>& packProblems);

}  // namespace drav
