// Drawing a frame of 2,000 sprites at 960 x 600 (run under Xvfb: DISPLAY must be set).
// Compares one draw call per sprite (Renderer::drawSprite) with SpriteBatch, which
// draws each run of one texture with one instanced call. Counters: draw calls and
// sprites per frame; the time includes glFinish, so the GPU work is counted.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "GlBenchSupport.h"
#include "render/Renderer.h"
#include "render/SpriteBatch.h"
#include "render/Window.h"

namespace {

constexpr int kSprites = 2000;

struct Scene {
    benchgl::GlWindow gl{"drav_bench_shaders.dat"};
    std::vector<std::unique_ptr<drav::Texture>> sheets;
    std::vector<std::pair<drav::Texture*, drav::SpriteDrawParams>> sprites;

    Scene() {
        // Four 256 x 256 sheets of 32 x 32 frames, each frame a different shade.
        for (int s = 0; s < 4; ++s) {
            auto t = std::make_unique<drav::Texture>(256, 256);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    t->setPixel(x, y, 0xFF000000u | std::uint32_t((x * 7 + s * 50) & 0xFF) << 16 |
                                          std::uint32_t((y * 5) & 0xFF) << 8 | std::uint32_t(((x ^ y) + s * 30) & 0xFF));
            sheets.push_back(std::move(t));
        }
        // A map-like frame: sprites grouped by sheet (as a sorted sprite layer gives them).
        std::uint32_t seed = 12345;
        auto rnd = [&] { return seed = seed * 1664525u + 1013904223u; };
        for (int i = 0; i < kSprites; ++i) {
            drav::SpriteDrawParams p;
            const int frame = int(rnd() >> 16) % 64;
            p.srcX = (frame % 8) * 32;
            p.srcY = (frame / 8) * 32;
            p.srcW = p.srcH = 32;
            p.destX = int(rnd() >> 8) % 928;
            p.destY = int(rnd() >> 8) % 568;
            p.tint = (rnd() & 3) == 0 ? 0xFFC0C0FFu : 0xFFFFFFFFu;
            sprites.emplace_back(sheets[std::size_t(i * 4 / kSprites)].get(), p);
        }
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void report(benchmark::State& state, drav::Renderer& r) {
    state.counters["draw_calls_per_frame"] =
        benchmark::Counter(double(r.stats().drawCalls) / double(state.iterations()));
    state.counters["sprites_per_frame"] = kSprites;
}

void BM_FrameOneDrawPerSprite(benchmark::State& state) {
    Scene& s = scene();
    drav::Renderer& r = *drav::Renderer::instance();
    r.resetStats();
    for (auto _ : state) {
        r.bindRenderTarget({});
        r.clear(0xFF000000u);
        for (auto& [tex, p] : s.sprites) r.drawSprite(*tex, {}, p);
        glFinish();
    }
    report(state, r);
}
BENCHMARK(BM_FrameOneDrawPerSprite)->Unit(benchmark::kMillisecond);

void BM_FrameSpriteBatch(benchmark::State& state) {
    Scene& s = scene();
    drav::Renderer& r = *drav::Renderer::instance();
    drav::SpriteBatch batch(r);
    r.resetStats();
    for (auto _ : state) {
        r.bindRenderTarget({});
        r.clear(0xFF000000u);
        for (auto& [tex, p] : s.sprites) batch.add(*tex, {}, p);
        batch.flush();
        glFinish();
    }
    report(state, r);
}
BENCHMARK(BM_FrameSpriteBatch)->Unit(benchmark::kMillisecond);

}  // namespace
