#pragma once
// What the battle benchmarks share: the sample world's packs and an open floor, and
// for the screen benchmarks a 960 x 600 window showing a battle screen, its stock
// crowd of fighters, and the timed frame loop with its percentile report.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleVision.h"
#include "core/Datapack.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "render/Gl.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "render/TiledTexture.h"
#include "render/Window.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "ui/SdlPlatform.h"
#include "ui/UIEngine.h"
#include "views/BattleView.h"
#include "views/widgets/GameWidgets.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

#include "GlBenchSupport.h"

namespace benchsupport {

// Opens the sample world's packs as a build makes them (`ninja packs`): from the
// folder DRAV_DATA_DIR names, else the data folder of the source tree's build/
// directory.
inline void openSamplePacks() {
    const char* dir = std::getenv("DRAV_DATA_DIR");
    const std::string folder = dir ? std::string(dir) + "/" : std::string(DRAV_SOURCE_DIR) + "/build/data/";
    drav::setGamePack(std::make_shared<drav::Datapack>(drav::standardPackPaths(folder)));
}

// One block that everybody can see over and walk on.
inline const drav::BlockDefinitions& floorTable() {
    static const drav::BlockDefinitions table(R"({"SortingLayers": {}, "Blocks": [{"Id": 1, "CanSeeOver": true}]})",
                                              "bench-blocks.json", nullptr, nullptr);
    return table;
}

// A battle on a 54 x 54 open floor in quick combat, made the battle in progress.
inline std::unique_ptr<drav::Battle> openFloorBattle() {
    auto battle = std::make_unique<drav::Battle>();
    drav::currentBattle = battle.get();
    drav::battleRunning = true;
    battle->field.setBlockTable(&floorTable());
    for (drav::IntVector2 c : battle->field.rect) battle->field.setBlock(c, 1);
    battle->field.updatePassability();
    battle->quickCombat = true;
    return battle;
}

// Where fighter i of two sides of perSide each starts: the first side in a block on
// the left, the other on the right, four to a row, the rows eight cells apart, or
// closer where that many rows would not fit on the field.
inline drav::IntVector2 startCell(int i, int perSide) {
    const bool first = i < perSide;
    const int rows = (perSide + 3) / 4;
    const int spacing = rows > 1 ? std::min(8, 40 / (rows - 1)) : 8;
    return {first ? 10 + (i % 4) * 2 : 40 + (i % 4) * 2, 10 + (i % perSide) / 4 * spacing};
}

// The rounds played: on average per battle, and the time of one.
inline void reportRounds(benchmark::State& state, std::int64_t rounds) {
    state.counters["rounds"] = benchmark::Counter(double(rounds), benchmark::Counter::kAvgIterations);
    state.counters["per round"] =
        benchmark::Counter(double(rounds), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A 960 x 600 window with the game's packs (from DRAV_DATA, else data/ under the
// current folder), fonts, sprites, battle drawing and a UI engine, and a fresh party
// standing at (20, 15). Run under Xvfb: DISPLAY must be set.
struct BattleScreen {
    std::unique_ptr<drav::Window> window;
    std::shared_ptr<drav::Datapack> pack;
    std::unique_ptr<drav::ResourceManager> resources;
    std::unique_ptr<drav::SpriteIndex> sprites;
    std::unique_ptr<drav::FontManager> fonts;
    std::unique_ptr<drav::UIEngine> engine;
    std::vector<std::unique_ptr<drav::Character>> enemies;
    drav::BattleUIView* view = nullptr;
    drav::Battle* battle = nullptr;

    BattleScreen() {
        using namespace drav;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        window = std::make_unique<Window>();
        window->create(960, 600);
        setMainWindow(window.get());
        const char* data = std::getenv("DRAV_DATA");
        pack = std::make_shared<Datapack>(standardPackPaths(data ? std::string(data) + "/" : std::string("data/")));
        setGamePack(pack);
        setStringTable(std::make_unique<StringTable>(pack->readText("Configs/Strings.json"), "Configs/Strings.json"));
        RaceDatabase::instance();
        CharacterClasses::instance();
        getBlockDefinitions();
        Renderer::create(*window, pack.get());
        resources = std::make_unique<ResourceManager>(pack);
        sprites = std::make_unique<SpriteIndex>(resources.get());
        sprites->loadResourceTable(resources->loadResourcesConfig());
        fonts = std::make_unique<FontManager>(pack);
        fonts->loadGameFonts();
        installGameWidgetTypes();
        installBattleDrawing(*sprites);
        engine = std::make_unique<UIEngine>(std::make_unique<SdlPlatform>(
            window.get(), SdlPlatform::Content::from(fonts.get(), sprites.get(), resources.get())));
        setParty(std::make_unique<PartyData>());
        partyCell = {20, 15};
    }
    // The screen, its pictures and fonts go while their GL context is still there;
    // then the window and SDL's video (benchgl::closeVideo).
    ~BattleScreen() {
        engine.reset();
        fonts.reset();
        sprites.reset();
        resources.reset();
        benchgl::closeVideo(window);
    }

    // A new battle at the party's cell, made the battle in progress; its field is
    // left for the caller to lay.
    drav::Battle& startBattle() {
        battle = new drav::Battle();
        drav::currentBattle = battle;
        drav::battleRunning = true;
        battle->worldOrigin = drav::partyCell;
        return *battle;
    }

    // The character of fighter i: party member i, or a new goblin the screen keeps.
    drav::Character& character(bool member, int i) {
        drav::Character* c = nullptr;
        if (member) {
            c = &drav::getParty().member(i);
            c->flags |= drav::kCharacterIsPartyMember;
        } else {
            enemies.push_back(std::make_unique<drav::Character>());
            c = enemies.back().get();
        }
        c->name = member ? "Member" : "goblin";
        c->text2 = "a goblin";
        return *c;
    }

    // A fighter for c at cell, on the party's side (player-run, red) or the enemy's
    // (AI-run, green), not yet added to the battle.
    static std::unique_ptr<drav::Fighter> fighter(drav::Character& c, bool member, drav::IntVector2 cell) {
        auto f = std::make_unique<drav::Fighter>();
        f->character = &c;
        f->x = cell.x;
        f->y = cell.y;
        f->side = f->originalSide = member ? drav::kSideParty : drav::kSideEnemy;
        f->aiControlled = member ? 0 : 1;
        f->image = std::make_unique<drav::Texture>(32, 32);
        f->image->clearTo(member ? 0xFFC03030u : 0xFF30A040u);
        return f;
    }

    // Shows the battle on the battle screen.
    void showBattle() {
        auto owned = std::make_unique<drav::BattleUIView>(*engine, battle);
        view = owned.get();
        engine->pushView(std::move(owned));
    }

    // Presses Enter on the battle screen (past its opening prompt).
    void pressEnter() {
        drav::KeyboardResult enter;
        enter.keyCode = 13;
        view->onKeyDown(enter);
    }

    // The fighter of the first party member, made the active fighter.
    drav::Fighter& activateHero() {
        drav::Fighter* hero = battle->findFighterOfCharacter(&drav::getParty().member(0));
        battle->activeFighter = hero;
        return *hero;
    }
};

// The stock battle-screen scene: a dark field under fog with scattered walls, eight
// members in the middle and 24 wounded, bleeding goblins around them, fires and
// webs, blood on the floor, and the first member awaiting orders.
inline void layCrowdedBattle(BattleScreen& screen) {
    using namespace drav;
    Battle& battle = screen.startBattle();
    battle.lighting = 2;  // dark: every shade of fog shows
    for (std::int32_t y = 0; y < BattleField::kSize; ++y)
        for (std::int32_t x = 0; x < BattleField::kSize; ++x)
            battle.field.setBlock({x, y}, (x * 7 + y * 3) % 13 == 0 && (x < 22 || x > 35) ? 10 : 2);
    battle.field.updatePassability();
    // Eight members in the middle, 24 enemies around them.
    for (int i = 0; i < 32; ++i) {
        const bool member = i < 8;
        Character& c = screen.character(member, i);
        if (!member) c.hitPointFraction = std::uint16_t(65535 / (1 + i % 4));
        auto f = BattleScreen::fighter(c, member,
                                       {member ? 25 + i % 4 : 18 + (i * 5) % 18, member ? 25 + i / 4 : (i < 20 ? 19 : 34) + i % 3});
        f->bleeding = i % 3;
        battle.addFighter(std::move(f));
    }
    // Fires and webs scattered over the field, blood on the floor.
    for (int k = 0; k < 40; ++k)
        battle.createFieldEffect({16 + (k * 7) % 22, 17 + (k * 11) % 20}, k % 2 ? gridid::kFireKind : gridid::kWebKind, 3, 1.0f);
    battle.field.effects.floorBlood = std::make_unique<TiledTexture>(IntVector2{1728, 1728}, IntVector2{64, 64});
    for (int k = 0; k < 4000; ++k) battle.field.effects.floorBlood->setPixel({800 + (k * 37) % 300, 780 + (k * 53) % 300}, 0xFFA00000u);

    screen.showBattle();
    screen.pressEnter();
    Fighter& hero = screen.activateHero();
    hero.flags |= FighterFlag::AwaitingInput;
    hero.turn.movesLeft = 3;
    battle.state.waitingForPlayer = true;
    hero.vision->update(battle);
}

// A battle screen showing the stock scene above.
struct CrowdedBattleScreen : BattleScreen {
    CrowdedBattleScreen() { layCrowdedBattle(*this); }
};

// Times one frame per iteration: step() (the benchmark's own work for the frame),
// then clearing the window, drawing the battle screen and waiting for the GPU
// (glFinish). Reports the frame-time percentiles p50_ms and p95_ms.
template <class Step>
void timeBattleFrames(benchmark::State& state, BattleScreen& screen, Step step) {
    drav::UICanvas& canvas = screen.engine->platform().canvas();
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        canvas.clear(0xFF000000u);
        screen.view->draw(canvas);
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    auto percentile = [&](double p) {
        return frames.empty() ? 0.0 : frames[std::min(frames.size() - 1, std::size_t(p * double(frames.size())))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
}

}  // namespace benchsupport
