// The arena generator: draws the hand-made battle grounds that level scripts name
// for particular places (the level script's "getCustomBattleArena"). Run as a
// content generator:
//   drav_arenagen <gen dir> <content dir>
// and writes <gen dir>/Levels/<name>.arena for each arena below. The same bytes come
// out on every run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/BinIO.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kSize = 54;
// Blocks of the sample world's table.
constexpr std::uint16_t kGrass = 2;
constexpr std::uint16_t kStone = 6;  // a standing stone: blocks movement and sight
constexpr std::uint16_t kDirt = 29;
constexpr std::uint16_t kBush = 10;

struct Arena {
    const char* name;
    std::function<std::uint16_t(std::int32_t x, std::int32_t y)> cell;
};

// A ring of standing stones on a hill top: trampled earth inside, a stone every few
// steps of the ring with room to pass between, bushes scattered outside.
std::uint16_t standingStones(std::int32_t x, std::int32_t y) {
    const double dx = x - 27 + 0.5, dy = y - 27 + 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    if (r > 10.5 && r < 11.7) {
        const double angle = std::atan2(dy, dx);
        const int step = static_cast<int>(std::floor((angle + M_PI) / (2.0 * M_PI) * 16.0));
        const double within = (angle + M_PI) / (2.0 * M_PI) * 16.0 - step;
        if (within > 0.35 && within < 0.65) return kStone;
    }
    if (r < 9.0) return kDirt;
    if (r > 16.0 && ((x * 7 + y * 13) % 23) == 0) return kBush;
    return kGrass;
}

std::string arenaFile(const Arena& arena) {
    std::ostringstream out(std::ios::binary);
    drav::binio::writeInt32(out, 1);
    drav::binio::writeInt32(out, kSize);
    drav::binio::writeInt32(out, kSize);
    drav::binio::writeString(out, arena.name);
    for (std::int32_t y = 0; y < kSize; ++y)
        for (std::int32_t x = 0; x < kSize; ++x) drav::binio::writeInt16(out, std::int16_t(arena.cell(x, y)));
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <gen dir> <content dir>\n", argv[0]);
        return 2;
    }
    try {
        const fs::path target = fs::path(argv[1]) / "Levels";
        fs::create_directories(target);
        const Arena arenas[] = {{"StandingStones", standingStones}};
        for (const Arena& a : arenas) {
            std::string error;
            const fs::path file = target / (std::string(a.name) + ".arena");
            if (!drav::writeFileAtomically(file.string(), arenaFile(a), &error)) throw std::runtime_error(error);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drav_arenagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
