// The level compiler: turns the level texts of content/Levels/ into the level files
// the game reads. Run as a content generator:
//   drav_levelc <gen dir> <content dir>
// Every content/Levels/<name>.txt (except Legend.txt, the shared legend) becomes
// <gen dir>/Levels/<name>.al3, written by the engine's own level writer.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/AtomicFile.h"
#include "world/Level.h"
#include "world/LevelFile.h"
#include "world/LevelText.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + p.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <gen dir> <content dir>\n", argv[0]);
        return 2;
    }
    try {
        const fs::path source = fs::path(argv[2]) / "Levels";
        const fs::path target = fs::path(argv[1]) / "Levels";
        if (!fs::exists(source)) return 0;
        drav::LevelLegend legend;
        const fs::path legendFile = source / "Legend.txt";
        if (fs::exists(legendFile)) legend = drav::parseLevelLegend(readFile(legendFile), legendFile.string());
        fs::create_directories(target);
        for (const auto& entry : fs::directory_iterator(source)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || p.extension() != ".txt" || p.filename() == "Legend.txt") continue;
            const auto level = drav::compileLevelText(readFile(p), legend, p.string());
            std::ostringstream out(std::ios::binary);
            const fs::path file = target / (p.stem().string() + ".al3");
            drav::writeLevel(out, *level, drav::LevelFileForm::LevelFile, file.string());
            std::string error;
            if (!drav::writeFileAtomically(file.string(), out.str(), &error)) throw std::runtime_error(error);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drav_levelc: %s\n", e.what());
        return 1;
    }
    return 0;
}
