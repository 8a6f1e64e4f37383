#pragma once
// How long a benchmark runs. The test run starts every benchmark once for a moment
// (DRAV_BENCH_SMOKE set), to prove that it still builds and runs to the end; the
// time and iteration counts a benchmark asks for are for measuring and would make
// that run long for nothing.
#include <cstdint>
#include <cstdlib>

namespace benchrun {

inline bool smokeRun() { return std::getenv("DRAV_BENCH_SMOKE") != nullptr; }

// The minimum time in seconds: seconds when measuring, a moment in a smoke run.
inline double minTime(double seconds) { return smokeRun() ? 1e-6 : seconds; }

// A fixed iteration count: count when measuring, one in a smoke run.
inline std::int64_t iterations(std::int64_t count) { return smokeRun() ? 1 : count; }

}  // namespace benchrun
