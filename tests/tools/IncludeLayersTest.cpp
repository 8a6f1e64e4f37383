// The source tree is layered: the engine (core, script, render, fx, ui) knows nothing
// of the game's rules, the rules (rpg, world, battle, spells, bindings) know nothing
// of the screens (views and their widgets), and only the shell (app and the entry
// point) sees everything. This reads every quoted include under src/ and names each
// one that reaches up a layer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int>& layers() {
    static const std::map<std::string, int> byFolder = {
        {"core", 0},  {"script", 0}, {"render", 0}, {"fx", 0},       {"ui", 0},
        {"rpg", 1},   {"world", 1},  {"battle", 1}, {"spells", 1},   {"bindings", 1},
        {"views", 2}, {"app", 3},
    };
    return byFolder;
}

const char* layerName(int layer) {
    static const char* names[] = {"engine", "rules", "screens", "shell"};
    return names[layer];
}

// The layer of a path relative to src/ ("world/Level.cpp", "main.cpp"): its first
// folder's; a file directly in src/ is the entry point, part of the shell.
std::optional<int> layerOf(const std::string& relative) {
    const auto slash = relative.find('/');
    if (slash == std::string::npos) return 3;
    const auto it = layers().find(relative.substr(0, slash));
    if (it == layers().end()) return std::nullopt;
    return it->second;
}

// Every fault in one file's text: an include of a layer above the file's, or a file
// or an included folder that belongs to no layer. Each names the file and line.
std::vector<std::string> layerFaults(const std::string& relative, const std::string& text) {
    std::vector<std::string> faults;
    const std::optional<int> own = layerOf(relative);
    if (!own) {
        faults.push_back(relative + ": the folder belongs to no layer");
        return faults;
    }
    static const std::regex include(R"(^\s*#\s*include\s*"([^"/]+)/)");
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string where = relative + ":" + std::to_string(number) + ": ";
        const auto target = layers().find(m[1].str());
        if (target == layers().end()) {
            faults.push_back(where + "includes \"" + m[1].str() + "/\", which belongs to no layer");
        } else if (target->second > *own) {
            faults.push_back(where + "the " + layerName(*own) + " layer includes \"" + m[1].str() + "/\" of the " +
                             layerName(target->second) + " layer");
        }
    }
    return faults;
}

TEST(IncludeLayers, NoFolderIncludesALayerAboveIt) {
    const fs::path src = fs::path(DRAV_SOURCE_DIR) / "src";
    std::vector<std::string> faults;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        for (auto& f : layerFaults(fs::relative(entry.path(), src).generic_string(), text.str()))
            faults.push_back(std::move(f));
    }
    ASSERT_GT(files, 0) << "no sources found under " << src;
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

TEST(IncludeLayers, NamesEachUpwardInclude) {
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::string> faults;
    };
    const std::vector<Case> cases = {
        {"core/Foo.cpp", "#include \"core/Bar.h\"\n#include <vector>\n", {}},
        {"world/Level.cpp", "#include \"rpg/Item.h\"\n#include \"render/Sprite.h\"\n", {}},
        {"ui/UIList.cpp", "// x\n#include \"world/World.h\"\n",
         {"ui/UIList.cpp:2: the engine layer includes \"world/\" of the rules layer"}},
        {"battle/Battle.cpp", "  #  include \"views/GameMainView.h\"\n",
         {"battle/Battle.cpp:1: the rules layer includes \"views/\" of the screens layer"}},
        {"views/widgets/UIGameView.cpp", "#include \"app/Game.h\"\n",
         {"views/widgets/UIGameView.cpp:1: the screens layer includes \"app/\" of the shell layer"}},
        {"main.cpp", "#include \"app/Game.h\"\n", {}},
        {"app/Game.cpp", "#include \"extra/Thing.h\"\n",
         {"app/Game.cpp:1: includes \"extra/\", which belongs to no layer"}},
        {"extra/Thing.cpp", "", {"extra/Thing.cpp: the folder belongs to no layer"}},
    };
    for (const Case& c : cases) EXPECT_EQ(layerFaults(c.file, c.text), c.faults) << c.file;
}

}  // namespace
