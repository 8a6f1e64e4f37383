// drav_pack <output folder> <source root>...
// Gathers every file under the source roots (a later root overrides a file of the
// same relative path in an earlier one) and writes the three data packs: sounds
// into DravimoorSFX.dat, images into DravimoorGFX.dat, everything else into
// Dravimoor.dat. Entries are sorted by path, so the same input gives the same bytes.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "core/PackWriter.h"

namespace fs = std::filesystem;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

int packIndexFor(const std::string& path) {
    const std::string ext = lower(fs::path(path).extension().string());
    if (ext == ".wav" || ext == ".ogg") return 1;
    if (ext == ".png" || ext == ".bmp" || ext == ".pcx" || ext == ".jpg") return 2;
    return 0;
}

bool skipped(const fs::path& rel) {
    for (const auto& part : rel) {
        const std::string p = part.string();
        if (!p.empty() && p[0] == '.') return true;
    }
    // Notes for the people who edit content/, not data the game reads.
    if (rel == "README.md" || rel == "ForgedNames.txt") return true;
    // Level texts are sources: the level compiler turns them into Levels/*.al3.
    return rel.parent_path() == "Levels" && rel.extension() == ".txt";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <source root>...\n", argv[0]);
        return 2;
    }
    try {
        std::map<std::string, fs::path> files;  // pack path -> source file
        for (int i = 2; i < argc; ++i) {
            const fs::path root = argv[i];
            if (!fs::exists(root)) continue;
            for (const auto& de : fs::recursive_directory_iterator(root)) {
                if (!de.is_regular_file()) continue;
                const fs::path rel = fs::relative(de.path(), root);
                if (skipped(rel)) continue;
                files[rel.generic_string()] = de.path();
            }
        }
        drav::PackWriter packs[3];
        for (const auto& [name, src] : files) {
            std::ifstream in(src, std::ios::binary);
            std::ostringstream ss;
            ss << in.rdbuf();
            if (!in && !in.eof()) throw std::runtime_error("cannot read " + src.string());
            packs[packIndexFor(name)].add(name, ss.str(), true);
        }
        const char* names[3] = {"Dravimoor.dat", "DravimoorSFX.dat", "DravimoorGFX.dat"};
        fs::create_directories(argv[1]);
        for (int i = 0; i < 3; ++i) {
            packs[i].writeTo((fs::path(argv[1]) / names[i]).string());
            std::printf("%s: %zu entries\n", names[i], packs[i].size());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drav_pack: %s\n", e.what());
        return 1;
    }
    return 0;
}
