// What a screen's first frame pays for a large picture it is the first to draw, at
// the size of the game's 2400 x 1280 atlas (run under Xvfb: DISPLAY must be set):
// decoding its PNG (the start-up's workers do this now), handing it to the driver
// (done once a game's level is loaded), and drawing it once it is there (what is
// left for the screen). Times of the drawing include glFinish.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "BenchRun.h"
#include "GlBenchSupport.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace {

constexpr int kWidth = 2400;
constexpr int kHeight = 1280;

// A picture with the atlas's size and some structure, so that its PNG is not trivial.
std::unique_ptr<drav::Texture> atlasLike() {
    auto t = std::make_unique<drav::Texture>(kWidth, kHeight);
    drav::Color32* px = t->pixels();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            px[std::size_t(y) * kWidth + std::size_t(x)] =
                (x / 32 + y / 32) % 3 == 0 ? 0u
                                           : 0xFF000000u | std::uint32_t((x * 7) & 0xFF) << 16 |
                                                 std::uint32_t((y * 5) & 0xFF) << 8 | std::uint32_t((x ^ y) & 0xFF);
    t->markDirty();
    return t;
}

struct Scene {
    benchgl::GlWindow gl{"drav_bench_pictures.dat"};
    std::vector<std::uint8_t> png;

    Scene() {
        IMG_Init(IMG_INIT_PNG);
        const auto picture = atlasLike();
        std::vector<std::uint8_t> buffer(std::size_t(kWidth) * kHeight * 5);
        SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
        if (!rw || IMG_SavePNG_RW(picture->surface(), rw, 0) != 0) throw std::runtime_error("no PNG of the picture");
        buffer.resize(std::size_t(SDL_RWtell(rw)));
        SDL_RWclose(rw);
        png = std::move(buffer);
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void drawWhole(drav::Texture& t) {
    drav::SpriteDrawParams p;
    p.srcW = 64;
    p.srcH = 64;
    drav::Renderer::instance()->drawSprite(t, drav::RenderTarget::window(), p);
    glFinish();
}

void BM_DecodeLargePicture(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        auto t = drav::Texture::loadFromMemory(s.png, "atlas-like.png", false);
        benchmark::DoNotOptimize(t.get());
    }
}
BENCHMARK(BM_DecodeLargePicture)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(1.0));

// A picture drawn for the first time: the driver gets a fresh allocation and the pixels.
void BM_FirstDrawOfLargePicture(benchmark::State& state) {
    scene();
    const auto picture = atlasLike();
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<drav::Texture>(kWidth, kHeight);
        std::copy(picture->pixels(), picture->pixels() + std::size_t(kWidth) * kHeight, t->pixels());
        state.ResumeTiming();
        drawWhole(*t);
        state.PauseTiming();
        t.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstDrawOfLargePicture)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(1.0));

// The same picture handed over beforehand: what a screen's first frame is left with.
void BM_DrawOfUploadedLargePicture(benchmark::State& state) {
    scene();
    auto t = atlasLike();
    t->upload(true);
    for (auto _ : state) drawWhole(*t);
}
BENCHMARK(BM_DrawOfUploadedLargePicture)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(1.0));

}  // namespace
