#include "ui/UIFrameStats.h"

#include <algorithm>
#include <cstdlib>

namespace drav {

void FrameStats::record(const std::string& screen, std::int64_t microseconds) {
    frames_[screen].push_back(microseconds);
}

FrameStats::Percentiles FrameStats::percentiles(const std::string& screen) const {
    Percentiles p;
    auto it = frames_.find(screen);
    if (it == frames_.end() || it->second.empty()) return p;
    std::vector<std::int64_t> sorted = it->second;
    std::sort(sorted.begin(), sorted.end());
    // Nearest rank: the smallest value with at least q of the frames at or below it.
    auto at = [&](double q) {
        std::size_t rank = static_cast<std::size_t>(q * double(sorted.size()) + 0.999999);
        rank = std::clamp<std::size_t>(rank, 1, sorted.size());
        return double(sorted[rank - 1]) / 1000.0;
    };
    p.p50 = at(0.50);
    p.p95 = at(0.95);
    p.p99 = at(0.99);
    p.frames = sorted.size();
    return p;
}

void FrameStats::print(std::FILE* out) const {
    for (const auto& [screen, frames] : frames_) {
        if (frames.empty()) continue;
        const Percentiles p = percentiles(screen);
        std::fprintf(out, "Frame times of %s: p50 %.2f ms, p95 %.2f ms, p99 %.2f ms over %zu frames\n",
                     screen.empty() ? "(unnamed screen)" : screen.c_str(), p.p50, p.p95, p.p99, p.frames);
    }
    std::fflush(out);
}

std::int64_t OpeningClock::frame(const void* top, bool changePending, bool drew, std::int64_t microseconds) {
    if (!running_ && (changePending || top != drawnTop_)) {
        running_ = true;
        work_ = 0;
    }
    if (running_) work_ += microseconds;
    if (!drew) return -1;
    // A frame that draws has nothing pending; a new screen may sit where an old one
    // was freed, so an opening under way ends here even at the same address.
    drawnTop_ = top;
    if (!running_) return -1;
    running_ = false;
    return work_;
}

FrameStats* processFrameStats() {
    static FrameStats* stats = std::getenv("DRAV_FRAME_TIMES") ? new FrameStats() : nullptr;
    return stats;
}

void printProcessFrameStats() {
    FrameStats* stats = processFrameStats();
    if (!stats) return;
    stats->print(stderr);
    stats->clear();
}

}  // namespace drav
