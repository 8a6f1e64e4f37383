// A chain of fireballs over a full battle screen at 960 x 600 (run under Xvfb:
// DISPLAY must be set, from the build folder or with DRAV_DATA pointing at the
// packs): every tenth of a second a mage in the middle throws a ball at the next
// point of a sweep over the visible map, which bursts where it lands, so about ten
// trails and eight bursts (some 5000 lights) are alive at once over 24 fighters.
// Each frame steps the particles by 1/60 s, draws the screen and waits for the GPU
// (glFinish); the counters give the frame-time percentiles in milliseconds.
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
#include "fx/SpellParticles.h"
#include "render/Font.h"
#include "render/Gl.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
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

        battle = new Battle();
        currentBattle = battle;
        battleRunning = true;
        battle->worldOrigin = partyCell;
        for (std::int32_t y = 0; y < BattleField::kSize; ++y)
            for (std::int32_t x = 0; x < BattleField::kSize; ++x) battle->field.setBlock({x, y}, 2);
        battle->field.updatePassability();
        for (int i = 0; i < 24; ++i) {
            const bool member = i < 4;
            Character* c = nullptr;
            if (member) {
                c = &getParty().member(i);
                c->flags |= kCharacterIsPartyMember;
            } else {
                enemies.push_back(std::make_unique<Character>());
                c = enemies.back().get();
            }
            c->name = member ? "Member" : "goblin";
            c->text2 = "a goblin";
            auto f = std::make_unique<Fighter>();
            f->character = c;
            f->x = member ? 26 + i % 2 : 14 + (i * 7) % 26;
            f->y = member ? 26 + i / 2 : 20 + (i * 5) % 14;
            f->side = f->originalSide = member ? kSideParty : kSideEnemy;
            f->aiControlled = member ? 0 : 1;
            f->image = std::make_unique<Texture>(32, 32);
            f->image->clearTo(member ? 0xFFC03030u : 0xFF30A040u);
            battle->addFighter(std::move(f));
        }
        auto owned = std::make_unique<BattleUIView>(*engine, battle);
        view = owned.get();
        engine->pushView(std::move(owned));
        battle->mapView->centerOn({27, 27});
        Fighter* hero = battle->findFighterOfCharacter(&getParty().member(0));
        battle->activeFighter = hero;
        hero->vision->update(*battle);
    }
};

void BM_ExplosionChainFrame(benchmark::State& state) {
    static Scene scene;
    if (!scene.battle->mapView->camera.particles) {
        state.SkipWithError("the battle screen made no particle system");
        return;
    }
    fx::ParticleSystem& particles = *scene.battle->mapView->camera.particles;
    UICanvas& canvas = scene.engine->platform().canvas();
    const IntVector2 tl = scene.battle->mapView->camera.topLeft;
    const vec2 caster{float(27 * 32 + 16), float(27 * 32 + 16)};
    const std::uint32_t spells[] = {crc32("Fireball"), crc32("Cold Ball"), crc32("Shock Ball")};
    constexpr float kDt = 1.0f / 60.0f;
    std::vector<double> frames;
    std::size_t peakLights = 0;
    std::int64_t frame = 0, ball = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (frame++ % 6 == 0) {
            // The next point of a sweep over the 30 x 17 visible cells.
            const std::int64_t k = (ball * 7) % (30 * 17);
            const vec2 target{float((tl.x + k % 30) * 32 + 16), float((tl.y + k / 30) * 32 + 16)};
            const std::uint32_t spell = spells[ball++ % 3];
            if (target.x != caster.x || target.y != caster.y) {
                const float flight = fx::spawnLightTrail(spell, particles, 0.0f, caster, target);
                fx::spawnExplosionBurst(particles, spell, target);
                particles.emitters.back().delay = flight;
            }
        }
        particles.update(kDt);
        canvas.clear(0xFF000000u);
        scene.view->draw(canvas);
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        peakLights = std::max(peakLights, particles.particles.size());
    }
    std::sort(frames.begin(), frames.end());
    auto percentile = [&](double p) {
        return frames.empty() ? 0.0 : frames[std::min(frames.size() - 1, std::size_t(p * double(frames.size())))];
    };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p95_ms"] = percentile(0.95);
    state.counters["peak_lights"] = double(peakLights);
}
BENCHMARK(BM_ExplosionChainFrame)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
