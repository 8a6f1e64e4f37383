#pragma once
// Frame-time figures for measuring screens: with DRAV_FRAME_TIMES set in the
// environment, the engine records how long each frame's work took (input, updates
// and drawing, without the pacing sleep) under the name of the screen on top, and the
// program prints the 50th, 95th and 99th percentiles per screen when it ends.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace drav {

class FrameStats {
public:
    struct Percentiles {
        double p50 = 0.0, p95 = 0.0, p99 = 0.0;  // milliseconds
        std::size_t frames = 0;
    };

    void record(const std::string& screen, std::int64_t microseconds);
    // Nearest-rank percentiles of one screen's frames (all zero without frames).
    Percentiles percentiles(const std::string& screen) const;
    // One line per screen, in name order: "Frame times of <screen>: p50 1.23 ms,
    // p95 2.34 ms, p99 3.45 ms over 600 frames".
    void print(std::FILE* out) const;
    bool empty() const { return frames_.empty(); }
    void clear() { frames_.clear(); }

private:
    std::map<std::string, std::vector<std::int64_t>> frames_;
};

// How long a screen takes to open, as the player waits for it: the work of every frame
// from the one whose input asked for the screen (it is built there) to the first one
// that draws it, pacing sleeps left out. A closing counts as the opening of the screen
// it uncovers.
class OpeningClock {
public:
    // One frame: the top screen at its end, whether a change of the stack still waits
    // (a push, a pop or a replacement), whether it drew, and its work. Returns the
    // opening's work in microseconds when this frame first drew a new top, else -1.
    std::int64_t frame(const void* top, bool changePending, bool drew, std::int64_t microseconds);

private:
    const void* drawnTop_ = nullptr;
    bool running_ = false;
    std::int64_t work_ = 0;
};

// The process-wide figures the engine fills, or null when DRAV_FRAME_TIMES is not
// set (read once).
FrameStats* processFrameStats();
// Prints the process-wide figures on standard error (once; later calls print nothing).
void printProcessFrameStats();

}  // namespace drav
