// The save screenshot (run under Xvfb: DISPLAY must be set): the 416 x 416 square of
// the map on a 960 x 600 window, read back and written as a PNG file, as Ctrl+S does
// before it saves. Beside it, the same pixels written by SDL_image's IMG_SavePNG
// (what the game used before), for comparison in the same run. The window shows a
// tiled floor of 32 x 32 tiles with a little noise, like a map.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "GlBenchSupport.h"
#include "render/Gl.h"
#include "render/Window.h"

namespace {

constexpr int kSide = 416;

struct Scene {
    std::unique_ptr<drav::Window> window;
    std::string path;
    Scene() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        window = std::make_unique<drav::Window>();
        window->create(960, 600);
        path = (std::filesystem::temp_directory_path() / ("drav_bench_shot_" + std::to_string(::getpid()) + ".png")).string();
        draw();
    }
    ~Scene() {
        std::filesystem::remove(path);
        benchgl::closeVideo(window);
    }
    // Tiles of a few floor shades, each with a darker speck.
    void draw() const {
        glEnable(GL_SCISSOR_TEST);
        for (int ty = 0; ty < 600; ty += 32)
            for (int tx = 0; tx < 960; tx += 32) {
                const int shade = ((tx * 7 + ty * 13) / 32) % 5;
                glScissor(tx, ty, 32, 32);
                glClearColor(0.30f + 0.04f * float(shade), 0.25f + 0.03f * float(shade), 0.18f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                glScissor(tx + (shade * 5) % 24, ty + (shade * 3) % 24, 6, 6);
                glClearColor(0.12f, 0.10f, 0.08f, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
        glDisable(GL_SCISSOR_TEST);
        glFinish();
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_SaveScreenshot(benchmark::State& state) {
    Scene& s = scene();
    const drav::Rect square((960 - kSide) / 2, 0, kSide, kSide);
    for (auto _ : state) s.window->saveScreenshot(square, kSide, kSide, s.path);
    state.counters["bytes"] = double(std::filesystem::file_size(s.path));
}
BENCHMARK(BM_SaveScreenshot)->Unit(benchmark::kMillisecond);

// The same read-back, then SDL_image's encoder with its default settings.
void BM_SaveScreenshotWithSdlImage(benchmark::State& state) {
    Scene& s = scene();
    std::vector<std::uint32_t> pixels(std::size_t(kSide) * kSide);
    for (auto _ : state) {
        glReadPixels((960 - kSide) / 2, 600 - kSide, kSide, kSide, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        SDL_Surface* shot = SDL_CreateRGBSurface(0, kSide, kSide, 32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u);
        for (int y = 0; y < kSide; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(shot->pixels) + std::size_t(y) * shot->pitch);
            for (int x = 0; x < kSide; ++x) row[x] = pixels[std::size_t(kSide - 1 - y) * kSide + std::size_t(x)] | 0xFF000000u;
        }
        if (IMG_SavePNG(shot, s.path.c_str()) != 0) state.SkipWithError(IMG_GetError());
        SDL_FreeSurface(shot);
    }
    state.counters["bytes"] = double(std::filesystem::file_size(s.path));
}
BENCHMARK(BM_SaveScreenshotWithSdlImage)->Unit(benchmark::kMillisecond);

}  // namespace
