#include "app/Game.h"

#include "battle/Arena.h"
#include "battle/FighterAI.h"

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/NewGame.h"
#include "app/SaveFolderLock.h"
#include "bindings/GameBindings.h"
#include "bindings/PartyBindings.h"
#include "core/AudioBanks.h"
#include "core/Config.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/GameFlags.h"
#include "core/JsonRead.h"
#include "core/MessageLog.h"
#include "core/MixerLibrary.h"
#include "core/Paths.h"
#include "core/Random.h"
#include "core/ResourceManager.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/RendererWarmUp.h"
#include "render/SpriteIndex.h"
#include "render/Window.h"
#include "rpg/CharacterClass.h"
#include "rpg/CreatureType.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemUse.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "rpg/SaveRecords.h"
#include "spells/BallEffects.h"
#include "spells/BattleSpells.h"
#include "spells/CloudEffects.h"
#include "spells/ElementalEffects.h"
#include "spells/FlareEffects.h"
#include "spells/HitEffects.h"
#include "spells/LightEffects.h"
#include "spells/MissileEffects.h"
#include "spells/SpellDatabase.h"
#include "ui/SdlPlatform.h"
#include "ui/UIEngine.h"
#include "ui/UIFrameStats.h"
#include "views/BattleView.h"
#include "views/ConversationView.h"
#include "views/GameMainView.h"
#include "views/SavedScreenshots.h"
#include "views/GameOverView.h"
#include "views/InventoryView.h"
#include "views/MainMenuView.h"
#include "views/MessageBox.h"
#include "views/PartyCreation.h"
#include "views/PartyCreationFlow.h"
#include "views/ReadLetterView.h"
#include "views/Trading.h"
#include "views/TravelView.h"
#include "views/ViewIds.h"
#include "views/widgets/GameWidgets.h"
#include "world/BlockDefinitions.h"
#include "world/LevelChange.h"
#include "world/LevelInfos.h"
#include "world/PartyStep.h"
#include "world/SaveGame.h"
#include "world/SavedGames.h"
#include "world/World.h"
#include "world/WorldEvent.h"

namespace drav {

namespace {
Game* gGame = nullptr;

// DRAV_TRACE_STARTUP prints when each step of the start-up ends, on standard error
// (wall clock, nanoseconds since the epoch), to see where the time to the menu goes.
void traceStartup(const char* step) {
    static const bool on = std::getenv("DRAV_TRACE_STARTUP") != nullptr;
    if (!on) return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "Start-up step %s at %lld\n", step,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
}

// The text of an error, whatever its type: a view of the error's own text (a
// script's error can be megabytes long, and is cut where it is shown), valid while
// `error` is held.
std::string_view describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();  // the object `error` holds, not a copy
    } catch (...) {
        return "An unknown error stopped the game.";
    }
}
}  // namespace

// --- leaving ----------------------------------------------------------------------

namespace {
// True while no engine loop runs to notice the request (loading, an error box):
// nothing is being saved then, so the handler ends the process itself.
std::atomic<bool> gLeaveFromHandler{true};
std::atomic<int> gLeaveStatus{0};

// Ends the process as the signal itself would have, had the game not caught it.
[[noreturn]] void endBySignal(int signo) {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(signo, &standard, nullptr);
    // The signal is blocked while its handler runs: let it through now.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, signo);
    sigprocmask(SIG_UNBLOCK, &own, nullptr);
    raise(signo);
    _exit(128 + signo);
}

extern "C" void onTerminationSignal(int signo) {
    if (gLeaveFromHandler.load()) _exit(gLeaveStatus.load());
    // A request the engine has not taken yet means no frame has ended since the last
    // signal: the game is stuck in one (a script that does not return, a driver that
    // hangs) and would never answer. The second signal ends it on the spot; a save
    // in progress is written to a temporary file and renamed, so none is left half
    // written.
    if (UIEngine::leaveNowRequested()) endBySignal(signo);
    UIEngine::requestLeaveNow();
}

void showErrorText(const std::string& message);

// The text of an error shown while a signal can still end the process; it is cut to
// a readable length already (startupErrorText).
void showFinalError(const std::string& message) {
    gLeaveStatus.store(1);
    gLeaveFromHandler.store(true);
    showErrorText(message);
}
}  // namespace

void installTerminationHandler() {
    // A termination signal leaves at once at the next frame, never in the middle of
    // writing a save; nothing is asked and nothing is saved. A second one before that
    // frame ends the process at once.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void signalsLeaveAtNextFrame(bool engineRuns) { gLeaveFromHandler.store(!engineRuns); }

// --- loader threads ---------------------------------------------------------

void printLogLine(std::mutex& log, const std::string& text) {
    std::lock_guard<std::mutex> guard(log);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

void LoaderErrors::record(std::exception_ptr error) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!first_) first_ = std::move(error);
}

bool LoaderErrors::failed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return first_ != nullptr;
}

void LoaderErrors::rethrow() const {
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> guard(lock_);
        error = first_;
    }
    if (error) std::rethrow_exception(error);
}

void runLoaderThread(int threadNumber, const std::vector<LoaderTask>& tasks, int workerCount, std::mutex& log,
                     LoaderErrors& errors) {
    for (const LoaderTask& task : tasks) {
        if (task.worker != threadNumber && workerCount != 1) continue;
        // A failed start-up ends anyway: do not start more work after it.
        if (errors.failed()) return;
        try {
            if (task.run) task.run();
        } catch (...) {
            // Carried to the main thread, which shows it; an exception must never
            // leave a thread function (that would end the process on the spot).
            errors.record(std::current_exception());
            return;
        }
        if (!task.message.empty()) printLogLine(log, task.message);
        traceStartup(task.message.empty() ? "(unnamed task)" : task.message.c_str());
    }
}

void runLoaderTasks(const std::vector<LoaderTask>& tasks, int workerCount, std::mutex& log) {
    if (workerCount < 1) throw std::invalid_argument("runLoaderTasks: no worker thread.");
    LoaderErrors errors;
    std::vector<std::thread> threads;
    threads.reserve(std::size_t(workerCount));
    try {
        for (int i = 0; i < workerCount; ++i)
            threads.emplace_back(runLoaderThread, i, std::cref(tasks), workerCount, std::ref(log), std::ref(errors));
    } catch (...) {
        // A thread that could not be started: let the started ones finish first.
        errors.record(std::current_exception());
    }
    for (std::thread& t : threads) t.join();
    errors.rethrow();
}

void runMainThreadTasks(const std::vector<LoaderTask>& tasks, std::mutex& log) {
    for (const LoaderTask& task : tasks) {
        if (task.run) task.run();
        if (!task.message.empty()) printLogLine(log, task.message);
    }
}

// --- main-menu loop -----------------------------------------------------------

MenuDecision decideMenuResult(std::int32_t result) {
    MenuDecision d;
    if (result == kMenuQuit) {
        d.action = MenuAction::Quit;
        d.selection = kMenuQuit;
    } else if (result == kMenuNewGame) {
        d.action = MenuAction::NewGame;
        d.selection = kMenuNewGame;
    } else if (result > 0 && (result & 0xFF) == 1) {
        // slot x 256 + 1: the menu has loaded that slot.
        d.action = MenuAction::EnterLoadedGame;
        d.slot = result >> 8;
        d.selection = kMenuContinue;
    } else {
        d.action = MenuAction::ShowMenu;
        d.selection = (result >= 0 && result < kMenuEntryCount) ? result : kMenuNewGame;
    }
    return d;
}

namespace {

void sliceAfterFrame(UIEngine& engine, int framesToPass, std::shared_ptr<std::function<bool()>> slice) {
    engine.afterPresent([&engine, framesToPass, slice] {
        if (framesToPass > 0)
            sliceAfterFrame(engine, framesToPass - 1, slice);
        else if ((*slice)())
            sliceAfterFrame(engine, 0, slice);
    });
}

}  // namespace

void afterEachFrameUntilDone(UIEngine& engine, int framesToPass, std::function<bool()> slice) {
    sliceAfterFrame(engine, framesToPass, std::make_shared<std::function<bool()>>(std::move(slice)));
}

void runMainMenuLoop(const MainMenuHooks& hooks) {
    std::int32_t selection = kMenuNewGame;
    int failuresInARow = 0;
    for (;;) {
        MenuDecision d;
        try {
            d = decideMenuResult(hooks.showMenu(selection));
        } catch (...) {
            if (!hooks.reportError || ++failuresInARow >= kMenuFailuresBeforeGivingUp) throw;
            const std::exception_ptr error = std::current_exception();
            hooks.reportError(describeError(error));
            continue;
        }
        failuresInARow = 0;
        try {
            switch (d.action) {
                case MenuAction::Quit:
                    return;
                case MenuAction::NewGame:
                    hooks.newGame();
                    break;
                case MenuAction::EnterLoadedGame:
                    hooks.enterLoadedGame(d.slot);
                    break;
                case MenuAction::ShowMenu:
                    break;
            }
        } catch (...) {
            // A game that fails goes back to the menu; nothing is saved on the way.
            if (!hooks.reportError) throw;
            const std::exception_ptr error = std::current_exception();
            hooks.reportError(describeError(error));
        }
        selection = d.selection;
    }
}

// --- the game object ------------------------------------------------------------

Game& game() {
    if (!gGame) throw std::logic_error("The game object does not exist.");
    return *gGame;
}

bool hasGame() { return gGame != nullptr; }

Game::Game()
    : fonts(std::make_unique<FontManager>()),
      sound(std::make_unique<SoundPlayer>()),
      random(std::make_unique<Random>()),
      saveLock_(std::make_unique<SaveFolderLock>()) {
    gGame = this;
    reseedForReplay();
    setSharedRandom(random.get());
}

// DRAV_SEED replays a game: the shared generator, every seed drawn later, and the C
// library's generators (rand() and, through random(), Lua's math.random) start from
// it, at start-up and again when a game begins, so that how long the menu was shown
// (its embers draw every frame) changes nothing.
void Game::reseedForReplay() {
    const auto seed = fixedSeedFromEnvironment();
    if (!seed) return;
    fixRandomSeeds(*seed);
    *random = Random(*seed);
    std::srand(*seed);
    ::srandom(*seed);
}

Game::~Game() {
    // The screens hold textures and particle systems: they go while the renderer
    // and its context still exist.
    ui_.reset();
    installSavedScreenshots(nullptr);
    screenshots_.reset();
    itemUseServices().readLetter = nullptr;
    uninstallBattleScreenServices();
    lua::setScriptParty(nullptr);
    releaseDisplay();
    setSoundServices(nullptr, nullptr);
    setSharedRandom(nullptr);
    setTableSpriteIndex(nullptr);
    setSaveSpriteIndex(nullptr);
    uninstallBattleDrawing();
    sprites.reset();
    random.reset();
    audioBanks.reset();
    sound.reset();
    window.reset();
    resources.reset();
    if (gamePack() == datapack) setGamePack(nullptr);
    datapack.reset();
    fonts.reset();
    if (mixerOpen_) mixerLibrary()->closeAudio();
    if (sdlStarted_) {
        IMG_Quit();
        SDL_Quit();
    }
    if (gGame == this) gGame = nullptr;
}

void showStartupError(std::string_view error) {
    // A script's error can be megabytes long: the box would take minutes to lay it
    // out. Its beginning, with the script's file and line, is shown and printed.
    showErrorText(cutForReading(error));
}

namespace {

// The text, readable already, on standard error and in the box.
void showErrorText(const std::string& message) {
    std::fflush(stdout);
    std::fputs(message.c_str(), stderr);
    if (message.empty() || message.back() != '\n') std::fputc('\n', stderr);
    std::fflush(stderr);
    // Without a way to show a box (no display, no dialog program) this fails at
    // once; the text is on standard error either way.
    SDL_ShowSimpleMessageBox(0, "Dravimoor", wrapForMessageBox(message).c_str(), nullptr);
    // The box waits in a loop of its own: keys and clicks the player gave the game's
    // window meanwhile (arrows that seemed to move nothing) are still queued for it,
    // and would be carried out on the menu that comes next. They are dropped; a
    // close of the window is kept.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_KEYDOWN, SDL_MOUSEWHEEL);
    }
}

}  // namespace

std::string wrapForMessageBox(const std::string& text, std::size_t columns) {
    if (columns == 0) return text;
    std::string out;
    out.reserve(text.size() + text.size() / columns + 1);
    std::size_t lineStart = 0;  // in `out`
    std::size_t lastSpace = std::string::npos;
    for (const char c : text) {
        if (c == '\n') {
            out += c;
            lineStart = out.size();
            lastSpace = std::string::npos;
            continue;
        }
        if (out.size() - lineStart >= columns) {
            if (lastSpace != std::string::npos) {
                // Break at the last space of the line: it becomes the line feed.
                out[lastSpace] = '\n';
                lineStart = lastSpace + 1;
            } else {
                out += '\n';
                lineStart = out.size();
            }
            lastSpace = std::string::npos;
            if (c == ' ' && out.size() == lineStart) continue;  // no line starts with a space
        }
        if (c == ' ') lastSpace = out.size();
        out += c;
    }
    return out;
}

std::string startupErrorText(std::string_view error, const std::vector<std::string>& packProblems) {
    std::string text;
    for (const std::string& problem : packProblems) text += problem + "\n";
    return text + cutForReading(error);
}

int Game::run() {
    installTerminationHandler();
    // A start-up that fails, and a menu that keeps failing (a broken layout, a missing
    // picture), end the program with the reason shown, never with an unexplained abort.
    const auto failed = [this](std::exception_ptr error) {
        const std::string message =
            startupErrorText(describeError(error), datapack ? datapack->errors() : std::vector<std::string>{});
        // The window goes first, so the box is the only thing left on screen.
        ui_.reset();
        releaseDisplay();
        showFinalError(message);
        return 1;
    };
    try {
        traceStartup("main");
        initLibraries();
        traceStartup("libraries");
        startUp();
        traceStartup("tables and services");
        loadEverything();
        traceStartup("loaded");
    } catch (...) {
        return failed(std::current_exception());
    }
    signalsLeaveAtNextFrame(true);
    try {
        mainMenuLoop();
    } catch (...) {
        return failed(std::current_exception());
    }
    // Shutdown: the engine and its screens before the renderer they draw with.
    printProcessFrameStats();
    SDL_Delay(100);
    ui_.reset();
    releaseDisplay();
    return 0;
}

void Game::initLibraries() {
    // SIGTERM and the window's close are the shell's to handle (see installTerminationHandler);
    // without this SDL would turn the signal into a quit event like any other.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A closed window is reported as such; it must not also look like a second,
    // separate request to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Video first and once: without it there is no game, and its failure is named
    // as what it is.
    startVideo();
    sdlStarted_ = true;
    traceStartup("video");
    if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
        throw std::runtime_error(std::string("SDL_image could not initialize! SDL_image Error: ") + SDL_GetError());
    // Sound and controllers start after the menu's first frame (openDevices): the
    // menu needs neither, and asking the system for them costs milliseconds the
    // player would otherwise wait on a black window.
}

void Game::openDevices() {
    if (devicesOpened_) return;
    devicesOpened_ = true;  // one attempt: a device that failed is not asked again
    // Controllers are not used for play yet; a machine without them is no reason to stop.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0)
        std::printf("WARNING: Game controllers are not available: %s\n", SDL_GetError());
    // A machine without a sound device still runs the game, silently.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::printf("WARNING: Failed to initialize audio system due to the following error: %s\n", SDL_GetError());
        return;
    }
    const MixerLibrary* mixer = mixerLibrary();
    if (!mixer) return;  // the reason is printed already
    if (mixer->openAudio(44100, AUDIO_S16LSB, 2, 2048) < 0)
        std::printf("WARNING: Failed to initialize audio system due to the following error: %s\n", SDL_GetError());
    else
        mixerOpen_ = true;
}

void Game::startUp() {
    // Saves go beside the program; a missing folder is made again (a failure to
    // make it shows up later as a save that says why it could not be written).
    {
        std::error_code ignored;
        if (const std::string saved = savePath(); !saved.empty()) {
            std::filesystem::create_directories(saved, ignored);
            // Before anything is read from it: a second copy must not even load the
            // settings the first may be writing.
            std::string why;
            const SaveFolderLock::Result locked = saveLock_->acquire(saved, &why);
            if (SaveFolderLock::refusesStart(locked)) throw std::runtime_error(why);
            // A folder no lock file can be made in (a read-only install) or that has
            // no locks: the game runs, and a save that cannot be written says why.
            if (locked == SaveFolderLock::Result::Unlockable) std::fprintf(stderr, "%s\n", why.c_str());
        }
    }
    if (const std::string warning = config().load(); !warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
    traceStartup("settings");
    // Scripts loaded from here on find the game's functions and interfaces.
    lua::installGameBindings();
    lua::setMemoryLimit(static_cast<std::size_t>(config().scriptMemoryLimitMb) << 20);
    // Computer-steered fighters and quick combat play through their scripts.
    installFighterAi();
    // Item scripts (random items of a starting kit, loot) read the running party.
    lua::setScriptParty(&lua::gameScriptParty());
    // The world's game turn and the party's bump are the exploration rules.
    installExplorationRules();
    // Reading a letter opens the letter screen on top of whatever screen is shown.
    itemUseServices().readLetter = [this](Item& letter) {
        if (ui_) ui_->pushView(std::make_unique<ReadLetterView>(*ui_, letter));
    };
    // The inventory screen opens from the character sheets, the pick-up rules and
    // item use; a key asks the exploration screen for a direction.
    installInventoryScreenServices();
    // Special weapons, instruments and creature abilities resolve spells in battle, and
    // every spell shows its effect.
    installBattleSpellsAndEffects();
    // A battle that starts opens the battle screen.
    installBattleScreenServices();
    // Talking opens the conversation screen, and its end the shops and services.
    installConversationScreenServices();
    // Harbour masters open the passage screen; the end of the game its closing screen.
    installShipTravelScreenServices();
    // Arena fights are settled by the arena once their battle ends.
    Arena::install();
    // Shops open their trading page or the mercenary dealer's hiring screen.
    installShopScreenServices();
    sound->muted = !config().audioEnabled;
    sound->volume = config().volume;
    traceStartup("services");
    initResources();
    traceStartup("resources");

    // The window's record and size exist before the loaders start (the interface
    // engine reads the size); the window itself is opened while they run.
    auto fresh = std::make_unique<Window>();
    window = std::move(fresh);
    setMainWindow(window.get());
    const WindowSize size = windowSizeForPreset(config().resolutionPreset);
    window->width = size.width;
    window->height = size.height;
}

void Game::openWindow(const std::atomic<bool>& loadersDone) {
    window->create(window->width, window->height);
    traceStartup("window");
    SDL_SetWindowFullscreen(window->handle, config().mode == 1 ? SDL_WINDOW_FULLSCREEN | SDL_WINDOW_OPENGL : 0);

    // Linked programs kept beside the saves: later starts skip compiling GLSL.
    const std::string saved = savePath();
    Renderer& renderer = Renderer::create(*window, datapack.get(), saved.empty() ? std::string() : saved + "ShaderCache.bin");
    traceStartup("renderer");
    renderer.bindRenderTarget(RenderTarget::window());
    // The driver's first-draw work goes here instead of into the first frames of the
    // menu, the chooser and the battle screen. The menu's own kinds of draw always:
    // its first frames would do the same work, and must not take long. The rest only
    // while the loaders read the packs and this thread would only wait, so that the
    // menu's first frame does not wait for it; what is left then is drawn a little a
    // frame once the menu is up.
    warmUp_ = std::make_unique<RendererWarmUp>(renderer);
    const auto warmStart = std::chrono::steady_clock::now();
    std::size_t pieces = 0;
    while (!warmUp_->menuDrawn() && warmUp_->step()) ++pieces;
    while (!loadersDone.load() && warmUp_->step()) ++pieces;
    if (processFrameStats())
        std::fprintf(stderr, "Warmed the renderer up at start-up: %zu of %zu pieces in %.2f ms\n", pieces,
                     RendererWarmUp::pieceCount(),
                     std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - warmStart).count());
    traceStartup("renderer warmed up");
    // A frame presented costs as much as a menu frame; it is worth it only while the
    // window would otherwise stand empty (undefined contents) waiting for the loaders.
    if (!loadersDone.load()) {
        renderer.clear(0xFF000000u);
        window->swap();
    }
}

void Game::initResources() {
    const std::string folder = resourcePath();
    std::printf("Resource path is %s\n", folder.c_str());
    datapack = std::make_shared<Datapack>(standardPackPaths(folder));
    std::printf("Initialized datapacks with %zu files\n", datapack->entryCount());
    if (datapack->entryCount() == 0) throw std::runtime_error("Failed to load datapacks.\n");
    setGamePack(datapack);
    resources = std::make_unique<ResourceManager>(datapack);
    audioBanks = std::make_unique<AudioBanks>(resources.get());
    setSoundServices(sound.get(), audioBanks.get());
    sprites = std::make_unique<SpriteIndex>(resources.get(), datapack);
    const nlohmann::json table = resources->loadResourcesConfig();
    sprites->loadResourceTable(table);
}

SpriteIndex& Game::spriteIndex() {
    if (!sprites) throw std::logic_error("The sprite index does not exist yet.");
    return *sprites;
}

void Game::loadFonts() {
    // The font images themselves are decoded by a loader (see workerTasks).
    // Spell icons are named by sprite; now that the sheets can be read, point each
    // at its sheet and rectangle. An icon whose sprite is missing keeps its
    // table rectangle rather than stopping the start-up.
    SpellDatabase::instance().resolveIcons([this](const std::string& name) -> std::optional<ResolvedIcon> {
        try {
            const SpriteDef& def = sprites->sprite(name);
            return ResolvedIcon{std::int32_t(def.textureIndex), def.rect()};
        } catch (const std::exception&) {
            return std::nullopt;
        }
    });
}

std::vector<LoaderTask> Game::workerTasks() {
    std::vector<LoaderTask> tasks;
    // The race and class tables read their pictures through the game's sprite index.
    setTableSpriteIndex(sprites.get());
    // Loaded characters get their pictures back through it too.
    setSaveSpriteIndex(sprites.get());
    // Fighters build their battle pictures from its sheets; field effects are drawn
    // by its numbered sprites (a game without its pictures draws no battles).
    if (sprites) installBattleDrawing(*sprites);
    // 1. block definitions.
    tasks.push_back({[] { getBlockDefinitions(); }, "Loaded block data...", 0});
    // 2. item database.
    tasks.push_back({[] { ItemDatabase::instance(); }, "Loaded item data...", 1});
    // 3. audio banks.
    tasks.push_back({[this] { audioBanks->loadConfig(); }, "Loaded audio banks...", 0});
    // 4. races.
    tasks.push_back({[] { RaceDatabase::instance(); }, "Loaded race configurations...", 0});
    // 5. character classes.
    tasks.push_back({[] { CharacterClasses::instance(); }, "Loaded character class configurations...", 1});
    // 6. entity database (its index; entity files are read when first needed).
    tasks.push_back({[] { getNpcDatabase(); }, "Loaded NPC configurations...", 2});
    // 7. level definitions.
    tasks.push_back({[] { getLevelInfos(); }, "Loaded level DB...", 3});
    // 8. various configurations: the spell table, then the creature table.
    tasks.push_back({[] {
                         SpellDatabase::instance();
                         CreatureDatabase::instance();
                     },
                     "Loaded various configurations...", 1});
    // 9. string table.
    tasks.push_back({[] {
                         if (!hasStringTable()) setStringTable(std::make_unique<StringTable>());
                     },
                     "Loaded string tables...", 0});
    // 10. UI engine, on the SDL platform; its font and image lookups are the game's.
    tasks.push_back({[this] {
                         ui_.reset();
                         installGameWidgetTypes();
                         auto engine = std::make_unique<UIEngine>();
                         auto& platform = static_cast<SdlPlatform&>(engine->platform());
                         platform.content = SdlPlatform::Content::from(fonts.get(), sprites.get(), resources.get());
                         ui_ = std::move(engine);
                         setMainUIEngine(ui_.get());
                     },
                     "Initialized UI...", 0});
    // After the ten: the font images, decoded beside the window being opened (the
    // spell icons that need the sprite sheets are resolved on the main thread later).
    tasks.push_back({[this] { fonts->loadGameFonts(); }, "", 2});
    // The first menu's pictures, decoded while the window opens rather than in its
    // first frame. Only a head start: a picture that cannot be read fails where the
    // menu draws it, with the error it always had.
    tasks.push_back({[this] {
                         if (!resources || !sprites) return;
                         try {
                             for (const std::uint32_t id : {kMainMenuPicture, kMainMenuLitPicture})
                                 if (resources->contains(id)) resources->getTexture(id);
                             sprites->texture(sprites->sprite(MainMenuView::kEmberSprite).textureIndex);
                         } catch (const std::exception&) {
                         }
                         // The pictures the menu's layout names (its background) too.
                         try {
                             const auto layout = drav::parseJson(datapack->readText(MainMenuView::kLayout));
                             if (const auto list = layout.find("Components"); list != layout.end() && list->is_array())
                                 for (const nlohmann::json& component : *list)
                                     if (const auto image = component.find("Image");
                                         image != component.end() && image->is_string()) {
                                         const std::uint32_t id = crc32OfString(image->get<std::string>());
                                         if (resources->contains(id)) resources->getTexture(id);
                                     }
                         } catch (const std::exception&) {
                         }
                     },
                     "", 3});
    // Every other picture too, shared among the workers: a screen that first draws a
    // large one (the spell chooser's icons lie on the 2400 x 1280 atlas) would
    // otherwise decode it in its opening frame. Decoded only; each is handed to the
    // driver where it is first drawn, as before.
    for (int worker = 0; worker < kWorkerCount; ++worker)
        tasks.push_back({[this, worker] {
                             if (resources) resources->loadTextureShare(worker, kWorkerCount);
                         },
                         "", worker});
    return tasks;
}

std::vector<LoaderTask> Game::mainThreadTasks() { return {{[this] { loadFonts(); }, "Loaded fonts...", 0}}; }

void Game::loadEverything() {
    char line[64];
    std::snprintf(line, sizeof line, "Loading Dravimoor %.4f", kGameVersion);
    printLogLine(log_, line);
    // The loaders read tables from the packs while this thread opens the window and
    // compiles the shaders: neither waits for the other. Whatever fails, the loaders
    // are waited for before the error leaves (a running thread must not be abandoned).
    const std::vector<LoaderTask> tasks = workerTasks();
    std::exception_ptr loaderError;
    std::atomic<bool> loadersDone{false};
    std::thread loaders([&] {
        try {
            runLoaderTasks(tasks, kWorkerCount, log_);
        } catch (...) {
            loaderError = std::current_exception();
        }
        loadersDone.store(true);
    });
    struct JoinLoaders {
        std::thread& thread;
        ~JoinLoaders() {
            if (thread.joinable()) thread.join();
        }
    } joinLoaders{loaders};
    openWindow(loadersDone);
    traceStartup("window shown");
    loaders.join();
    traceStartup("loaders");
    if (loaderError) std::rethrow_exception(loaderError);
    runMainThreadTasks(mainThreadTasks(), log_);
}

namespace {

// Nothing said in an earlier game reaches the next one.
void clearMessages() {
    messageBuffer().clear();
    MessageLog::clearIfCreated();
}

}  // namespace

void Game::mainMenuLoop() {
    UIEngine& engine = *ui_;
    MainMenuHooks hooks;
    bool packProblemsShown = false;
    hooks.showMenu = [this, &engine, &packProblemsShown](std::int32_t selection) {
        engine.reset();
        // The window was closed (on this menu or a screen before it): the program ends.
        if (engine.state->programQuitRequested) return kMenuQuit;
        // The chooser's screenshots are decoded while the menu is up (from its first
        // frame on, which they must not slow), and handed to the driver one a menu
        // frame, so that the chooser opens on pictures it has already.
        if (!screenshots_) {
            screenshots_ = std::make_unique<SavedScreenshots>();
            installSavedScreenshots(screenshots_.get());
        }
        engine.pushView(std::make_unique<MainMenuView>(engine, selection, *sprites));
        engine.afterPresent([this] { screenshots_->prefetch(listedScreenshotPaths()); });
        // The sound device and the controllers open once the menu is on screen (after
        // the frame that follows the first, so that nothing the first frame reports
        // waits for them).
        engine.afterPresent([this, &engine] { engine.afterPresent([this] { openDevices(); }); });
        // The renderer's warm-up goes on from the third frame (the second opens the
        // devices), a few milliseconds of it a frame, on whatever screen is shown then.
        if (warmUp_ && !warmUpScheduled_) {
            warmUpScheduled_ = true;
            afterEachFrameUntilDone(engine, 2, [this] { return warmUpSlice(); });
        }
        // A pack that is missing or damaged but held nothing the start-up needed (the
        // sounds, say) is told once, over the first menu; the game goes on without it.
        if (!packProblemsShown && datapack && !datapack->errors().empty()) {
            packProblemsShown = true;
            engine.pushView(std::make_unique<MessageBox>(
                engine, startupErrorText(datapack->errors().size() == 1 ? "The game goes on without what it holds."
                                                                 : "The game goes on without what they hold.",
                                 datapack->errors())));
        }
        const std::int32_t result = engine.run(config().desiredFps);
        return engine.state->programQuitRequested ? kMenuQuit : result;
    };
    // A new game: party creation, its screens handing over to one another until
    // the story ends the loop, or the player abandons it.
    hooks.newGame = [this, &engine] {
        openDevices();
        leaveGameRequested = false;
        reseedForReplay();
        startNewGame(true);
        PartyData& party = getParty();
        installPartyCreationLinks();
        engine.reset();
        engine.pushView(makeChoosePartyNameView(engine, party));
        if (engine.run(config().desiredFps) == kPartyCreationAbandoned) return;
        // A closed window abandons the creation: the party was never saved.
        if (engine.state->programQuitRequested) return;
        enterNewWorld(engine);
    };
    // The saved-game chooser has loaded the slot (the whole save was checked and
    // installed before the menu's loop ended): play it.
    hooks.enterLoadedGame = [this, &engine](std::int32_t slot) {
        openDevices();
        leaveGameRequested = false;
        reseedForReplay();
        getParty().saveSlot = static_cast<std::uint16_t>(slot);
        clearMessages();
        runGame(engine);
    };
    // A screen that fails (a broken layout or text) is reported and the menu comes
    // back; only a menu that keeps failing ends the program.
    hooks.reportError = [](std::string_view message) {
        // The box waits for the player; a termination signal meanwhile ends the process.
        signalsLeaveAtNextFrame(false);
        showStartupError(message);
        signalsLeaveAtNextFrame(true);
    };
    runMainMenuLoop(hooks);
}

void Game::enterNewWorld(UIEngine& engine) {
    std::string error;
    std::string listProblem;
    // What the village's script says on arrival is the first thing the game shows.
    clearMessages();
    enterStartLevel();
    // The first save lists the game, once its files are on disk: a game stopped
    // before that is not listed, rather than listed without a file to load.
    if (!saveGame(&error, {}, &listProblem)) {
        // The game goes on unsaved; the player hears why and can save again later.
        engine.reset();
        engine.pushView(std::make_unique<MessageBox>(engine, std::string(getStringTable().get(kFirstSaveFailedText)) + "\n" + error));
        engine.run(config().desiredFps);
    } else if (!listProblem.empty()) {
        // Saved, but not listed: said as it is, and once.
        engine.reset();
        engine.pushView(std::make_unique<MessageBox>(engine, listProblem));
        engine.run(config().desiredFps);
    }
    if (Level* level = getWorld().level.get())
        for (GroundItem& g : level->data.groundItems)
            if (!g.item.empty()) g.item.identified = true;
    runGame(engine);
}

void Game::runGame(UIEngine& engine) {
    getParty();
    WorldEventQueue::install(std::make_unique<WorldEventQueue>());
    World& world = getWorld();
    if (!world.level) throw std::runtime_error("The game has no level to play on.");
    world.level->updateFieldOfView(partyCell, std::nullopt);
    // With the level loaded: the pictures the start-up decoded go to the driver now,
    // before the first frame, rather than in the first frame of whichever screen
    // draws each (the spell chooser's atlas alone is 12 MB).
    if (resources) {
        const auto start = std::chrono::steady_clock::now();
        const std::size_t uploaded = resources->uploadLoadedTextures();
        if (processFrameStats())
            std::fprintf(stderr, "Handed %zu pictures to the driver in %.2f ms\n", uploaded,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }

    engine.reset();
    engine.pushView(std::make_unique<GameMainView>(engine));
    // Closing the window asks the question of Ctrl+Q; a yes ends the program. While
    // another screen or prompt is up the close waits until the game screen can ask.
    engine.state->onWindowClose = [&engine] {
        auto answered = [&engine](bool yes) {
            if (yes)
                engine.state->programQuitRequested = true;
            else
                engine.windowCloseAnswered();
        };
        if (auto* view = dynamic_cast<GameMainView*>(engine.topView())) return view->askToLeave(answered);
        // In a battle the question comes at once too, not only once the battle is over.
        if (auto* battle = dynamic_cast<BattleUIView*>(engine.topView())) return battle->askToLeave(answered);
        return false;
    };
    struct CloseHandler {
        UIEngine& engine;
        ~CloseHandler() { engine.state->onWindowClose = nullptr; }
    } closeHandler{engine};
    engine.run(config().desiredFps);
    if (engine.state->programQuitRequested) {
        engine.reset();
        return;
    }

    if (getParty().allIncapacitated() && !leaveGameRequested) {
        engine.reset();
        engine.pushView(std::make_unique<GameOverView>(engine, getParty()));
        engine.run(config().desiredFps);
    }
    engine.reset();
}

bool Game::warmUpSlice() {
    if (!warmUp_) return false;
    // A few milliseconds a frame: the menu's own work is a few more, so its embers
    // keep their pace (a frame is 16.7 ms at 60 a second), and the whole is drawn
    // in a fraction of a second, before a player can have reached another screen.
    constexpr double kFrameShareMs = 4.0;
    const auto start = std::chrono::steady_clock::now();
    double ms = 0.0;
    do {
        warmUp_->step();
        ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    } while (!warmUp_->done() && ms < kFrameShareMs);
    warmUpLongestFrame_ = std::max(warmUpLongestFrame_, ms);
    ++warmUpFrames_;
    if (!warmUp_->done()) return true;
    // Its pictures and render texture are freed with it.
    warmUp_.reset();
    if (processFrameStats())
        std::fprintf(stderr, "Warmed the renderer up after the menu's first frames: in %zu frames, at most %.2f ms a frame\n",
                     warmUpFrames_, warmUpLongestFrame_);
    return false;
}

void Game::releaseDisplay() {
    // Its textures belong to the renderer's context.
    warmUp_.reset();
    Renderer::destroy();
    if (window) {
        if (mainWindow() == window.get()) setMainWindow(nullptr);
        window.reset();
    }
}

}  // namespace drav
