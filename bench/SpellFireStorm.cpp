// Fire Storms over a crowded battle screen at 960 x 600 (run under Xvfb: DISPLAY
// must be set, from the build folder or with DRAV_DATA pointing at the packs): 48
// fighters, a Fire Storm cast on the crowd whose strikes play out while its swirl
// of about 1440 motes is renewed whenever it has faded (so the storm's closing wait
// for the particles lasts as long as the benchmark). Each frame plays the battle's
// events, moves the particles and draws the screen; the time includes glFinish.
// The counters give the frame-time percentiles in milliseconds and the motes alive
// on average; argument 0 draws the same screen without storms, for comparison.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleGrid.h"
#include "battle/BattleVision.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/ResourceManager.h"
#include "core/StringTable.h"
#include "fx/ParticleSystem.h"
#include "render/Font.h"
#include "render/Gl.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "render/Window.h"
#include "rpg/Character.h"
#include "rpg/CharacterClass.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "spells/BattleSpells.h"
#include "spells/LightEffects.h"
#include "spells/StormEffects.h"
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
    Battle* battle = nullptr;
    Fighter* caster = nullptr;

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
        installBattleSpellServices();
        installRaysEffects();
        engine = std::make_unique<UIEngine>(std::make_unique<SdlPlatform>(
            window.get(), SdlPlatform::Content::from(fonts.get(), sprites.get(), resources.get())));
        setParty(std::make_unique<PartyData>());
        partyCell = {20, 15};

        battle = new Battle();
        currentBattle = battle;
        battleRunning = true;
        battle->worldOrigin = partyCell;
        for (IntVector2 c : battle->field.rect) battle->field.setBlock(c, 2);
        battle->field.updatePassability();
        // Eight members to the left, forty enemies packed around the storm's square.
        for (int i = 0; i < 48; ++i) {
            const bool member = i < 8;
            Character* c = nullptr;
            if (member) {
                c = &getParty().member(i);
                c->flags |= kCharacterIsPartyMember;
            } else {
                enemies.push_back(std::make_unique<Character>());
                c = enemies.back().get();
            }
            c->attributes.fill(250);  // lives through every storm
            c->name = member ? "Member" : "goblin";
            c->text2 = "a goblin";
            auto f = std::make_unique<Fighter>();
            f->character = c;
            const int k = i - 8;
            f->x = member ? 18 + i % 2 : 24 + k % 8;
            f->y = member ? 22 + i / 2 : 22 + k / 8;
            f->side = f->originalSide = member ? kSideParty : kSideEnemy;
            f->aiControlled = member ? 0 : 1;
            f->image = std::make_unique<Texture>(32, 32);
            f->image->clearTo(member ? 0xFFC03030u : 0xFF30A040u);
            battle->addFighter(std::move(f));
        }
        auto owned = std::make_unique<BattleUIView>(*engine, battle);
        view = owned.get();
        engine->pushView(std::move(owned));
        KeyboardResult enter;
        enter.keyCode = 13;
        view->onKeyDown(enter);
        caster = battle->findFighterOfCharacter(&getParty().member(0));
        battle->activeFighter = caster;
        caster->vision->update(*battle);
        battle->mapView->setParticleSystem(std::make_unique<fx::ParticleSystem>(*sprites));
        battle->mapView->centerOn({26, 24});
    }
};

void BM_FireStormFrame(benchmark::State& state) {
    static Scene scene;
    Battle& battle = *scene.battle;
    fx::ParticleSystem& particles = *battle.mapView->camera.particles;
    UICanvas& canvas = scene.engine->platform().canvas();
    constexpr float dt = 1.0f / 60.0f;
    std::vector<double> frames;
    double motes = 0;
    int storm = 0;
    const bool storms = state.range(0) != 0;  // 0: the same screen without storms
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (storms && battle.state.idle()) fx::stormEffect(scene.caster, crc32("Fire Storm"), {27 + storm++ % 3, 25}, 1);
        if (storms && particles.emitters.empty() && particles.particles.size() < 200)
            fx::addStormMotes(particles, crc32("Fire Storm"), {27 + storm % 3, 25});
        battle.state.runEvents(dt);
        particles.update(dt);
        canvas.clear(0xFF000000u);
        scene.view->draw(canvas);
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        motes += double(particles.particles.size());
    }
    std::sort(frames.begin(), frames.end());
    auto percentile = [&](double p) {
        return frames.empty() ? 0.0 : frames[std::min(frames.size() - 1, std::size_t(p * double(frames.size())))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
    state.counters["motes"] = motes / double(std::max<std::size_t>(1, frames.size()));
}
BENCHMARK(BM_FireStormFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
