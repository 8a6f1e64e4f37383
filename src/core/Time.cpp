/*
 * Measures intervals as 64-bit nanosecond readings of std::chrono::steady_clock, converted to
 * seconds only when asked.
 */
#include "core/Time.h"

#include <chrono>

namespace drav {

double Stopwatch::elapsedSeconds() const {
    // Integer division truncates to whole microseconds: 1,500,999 ns becomes 1500 µs, i.e. 0.0015
    // s.
    const std::int64_t micros = (endNs - startNs) / 1000;
    return double(micros) / 1000000.0;
}

// The steady clock's epoch is unspecified, so only differences between two readings mean anything.
std::int64_t Stopwatch::now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace drav
