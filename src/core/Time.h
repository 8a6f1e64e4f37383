#pragma once
// A stopwatch on the steady (monotonic) clock.
#include <cstdint>

namespace drav {

struct Stopwatch {
    std::int64_t startNs = 0;  // steady-clock time points in nanoseconds
    std::int64_t endNs = 0;

    void start() { startNs = now(); }
    void stop() { endNs = now(); }
    // end - start in whole microseconds (truncated), in seconds. Counted in 64 bits,
    // so long intervals do not wrap.
    double elapsedSeconds() const;

    // The steady clock's current time in nanoseconds (not the wall clock).
    static std::int64_t now();
};

}  // namespace drav
