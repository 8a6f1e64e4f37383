// A Blizzard over a full battle screen at 960 x 600 (run under Xvfb: DISPLAY must be
// set, from the build folder or with DRAV_DATA pointing at the packs): the battle
// screen's 32 fighters, fires and webs, and one Blizzard after another thrown from a
// party member into the enemies, its ice block, burst and shards in the battle's
// particle system. Each frame advances the particles by 1/60 s and draws the screen;
// the time includes glFinish. The counters give the frame-time percentiles in
// milliseconds and the most particles seen at once.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleGridIds.h"
#include "battle/BattleVision.h"
#include "core/Datapack.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "fx/ParticleSystem.h"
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
#include "spells/BlizzardEffects.h"
#include "ui/SdlPlatform.h"
#include "ui/UIEngine.h"
#include "views/BattleView.h"
#include "views/widgets/GameWidgets.h"
#include "world/BlockDefinitions.h"
#include "world/World.h"

namespace {

using namespace drav;

struct Scene {
    std::unique_ptr<Window> window;
    std::shared_ptr<Datapack> pack;
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<SpriteIndex> sprites;
    std::unique_ptr<FontManager> fonts;
    std::unique_ptr<UIEngine> engine;
    std::vector<std::unique_ptr<Character>> enemies;
    BattleUIView* view = nullptr;

    Scene() {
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

        auto* battle = new Battle();
        currentBattle = battle;
        battleRunning = true;
        battle->worldOrigin = partyCell;
        battle->lighting = 2;  // dark: every shade of fog shows
        for (std::int32_t y = 0; y < BattleField::kSize; ++y)
            for (std::int32_t x = 0; x < BattleField::kSize; ++x)
                battle->field.setBlock({x, y}, (x * 7 + y * 3) % 13 == 0 && (x < 22 || x > 35) ? 10 : 2);
        battle->field.updatePassability();
        // Eight members in the middle, 24 enemies around them.
        for (int i = 0; i < 32; ++i) {
            const bool member = i < 8;
            Character* c = nullptr;
            if (member) {
                c = &getParty().member(i);
                c->flags |= kCharacterIsPartyMember;
            } else {
                enemies.push_back(std::make_unique<Character>());
                c = enemies.back().get();
                c->hitPointFraction = std::uint16_t(65535 / (1 + i % 4));
            }
            c->name = member ? "Member" : "goblin";
            c->text2 = "a goblin";
            auto f = std::make_unique<Fighter>();
            f->character = c;
            f->x = member ? 25 + i % 4 : 18 + (i * 5) % 18;
            f->y = member ? 25 + i / 4 : (i < 20 ? 19 : 34) + i % 3;
            f->side = f->originalSide = member ? kSideParty : kSideEnemy;
            f->aiControlled = member ? 0 : 1;
            f->bleeding = i % 3;
            f->image = std::make_unique<Texture>(32, 32);
            f->image->clearTo(member ? 0xFFC03030u : 0xFF30A040u);
            battle->addFighter(std::move(f));
        }
        // Fires and webs scattered over the field, blood on the floor.
        for (int k = 0; k < 40; ++k)
            battle->createFieldEffect({16 + (k * 7) % 22, 17 + (k * 11) % 20}, k % 2 ? gridid::kFireKind : gridid::kWebKind, 3, 1.0f);
        battle->field.effects.floorBlood = std::make_unique<TiledTexture>(IntVector2{1728, 1728}, IntVector2{64, 64});
        for (int k = 0; k < 4000; ++k) battle->field.effects.floorBlood->setPixel({800 + (k * 37) % 300, 780 + (k * 53) % 300}, 0xFFA00000u);

        auto owned = std::make_unique<BattleUIView>(*engine, battle);
        view = owned.get();
        engine->pushView(std::move(owned));
        KeyboardResult enter;
        enter.keyCode = 13;
        view->onKeyDown(enter);
        Fighter* hero = battle->findFighterOfCharacter(&getParty().member(0));
        battle->activeFighter = hero;
        hero->flags |= FighterFlag::AwaitingInput;
        hero->turn.movesLeft = 3;
        battle->state.waitingForPlayer = true;
        hero->vision->update(*battle);
    }
};

void BM_BlizzardFrame(benchmark::State& state) {
    static Scene scene;
    Battle& battle = *scene.view->battle;
    if (!battle.mapView->camera.particles)
        battle.mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*scene.sprites));
    fx::ParticleSystem& ps = *battle.mapView->camera.particles;
    const IntVector2 caster{26, 26};
    // Into the thick of the enemies north and south of the party, in turn.
    const IntVector2 targets[2] = {{27, 20}, {27, 35}};
    int cast = 0;
    UICanvas& canvas = scene.engine->platform().canvas();
    std::vector<double> frames;
    std::size_t most = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (ps.emitters.empty() && ps.particles.empty()) {
            const fx::BlizzardTargets chosen = fx::chooseBlizzardTargets(battle, caster, targets[cast++ % 2]);
            std::vector<IntVector2> points{{chosen.impact.x * 32 + 16, chosen.impact.y * 32 + 16}};
            for (IntVector2 c : chosen.shardCells) points.push_back({c.x * 32 + 16, c.y * 32 + 16});
            fx::blizzardProjectile(&ps, {caster.x * 32 + 16, caster.y * 32 + 16}, points);
        }
        ps.update(1.0f / 60.0f);
        most = std::max(most, ps.particles.size());
        canvas.clear(0xFF000000u);
        scene.view->draw(canvas);
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    auto percentile = [&](double p) { return frames.empty() ? 0.0 : frames[std::min(frames.size() - 1, std::size_t(p * double(frames.size())))]; };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
    state.counters["blizzards"] = cast;
    state.counters["most_particles"] = double(most);
}
BENCHMARK(BM_BlizzardFrame)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
