// drav_contentcheck <data folder>
// Loads every table of the game from the built data packs and reports each fault with
// its file, key and entry. Exits with 1 when there is any fault, so that the build
// stops on bad content; 2 for wrong arguments.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "ContentCheck.h"
#include "core/Datapack.h"

namespace {

struct NamedChecker {
    const char* name;
    contentcheck::Checker check;
};

// One entry per table; each later table adds its own.
const NamedChecker kCheckers[] = {
    {"item tables", &contentcheck::checkItemTables},
    {"character tables", &contentcheck::checkCharacterTables},
    {"entity tables", &contentcheck::checkEntityTables},
    {"string table", &contentcheck::checkStringTables},
    {"world tables", &contentcheck::checkWorldTables},
    {"shops", &contentcheck::checkShopTables},
    {"talk files", &contentcheck::checkTalkTables},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/') folder += '/';

    std::vector<contentcheck::Fault> faults;
    contentcheck::Notes notes;
    auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(folder));
    for (const auto& e : pack->errors()) faults.push_back({folder, "", "", e});
    drav::setGamePack(pack);

    for (const auto& checker : kCheckers) {
        try {
            checker.check(*pack, faults, notes);
        } catch (const std::exception& e) {
            faults.push_back({"", "", "", std::string(checker.name) + ": the check stopped: " + e.what()});
        }
    }

    for (const auto& line : notes.lines) std::printf("drav_contentcheck: note: %s\n", line.c_str());
    for (const auto& f : faults) {
        std::string text = f.file.empty() ? std::string("(content)") : f.file;
        if (!f.id.empty()) text += ": " + f.id;
        if (!f.key.empty()) text += ": key \"" + f.key + "\"";
        std::fprintf(stderr, "drav_contentcheck: %s: %s\n", text.c_str(), f.message.c_str());
    }
    if (!faults.empty()) {
        std::fprintf(stderr, "drav_contentcheck: %zu fault(s) in the content\n", faults.size());
        return 1;
    }
    std::printf("drav_contentcheck: content is sound\n");
    return 0;
}
