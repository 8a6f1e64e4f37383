// Drawing a full battle screen at 960 x 600 (run under Xvfb: DISPLAY must be set,
// from the build folder or with DRAV_DATA pointing at the packs): 32 fighters, fires
// and webs, wall blood, a dark field under fog, and the panel. The time includes
// glFinish, so the GPU work is counted; the counters give the frame-time
// percentiles in milliseconds.
#include <benchmark/benchmark.h>

#include "BenchRun.h"

#include <algorithm>
#include <cstdint>

#include "BattleBenchSupport.h"
#include "render/Gl.h"
#include "render/Renderer.h"

namespace {

using namespace drav;

void BM_BattleScreenFrame(benchmark::State& state) {
    static benchsupport::CrowdedBattleScreen scene;
    Renderer::instance()->resetStats();
    benchsupport::timeBattleFrames(state, scene, [] {});
    state.counters["fighters"] = 32;
    state.counters["draw_calls_per_frame"] =
        double(Renderer::instance()->stats().drawCalls) / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(BM_BattleScreenFrame)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(3.0));

}  // namespace

namespace {
// The floor under the figure above: clearing the window and waiting for the GPU.
void BM_EmptyFrame(benchmark::State& state) {
    drav::Renderer* r = drav::Renderer::instance();
    if (!r) {
        state.SkipWithError("runs after the battle screen benchmark");
        return;
    }
    for (auto _ : state) {
        r->bindRenderTarget(drav::RenderTarget::window());
        r->clear(0xFF000000u);
        glFinish();
    }
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond)->MinTime(benchrun::minTime(1.0));
}  // namespace
