// The program's entry point. Until the start-up shell exists it reads the settings,
// opens the data packs and reports what it found.
#include <SDL.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

#include "core/Config.h"
#include "core/Datapack.h"
#include "core/Paths.h"

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    try {
        drav::config().load();
        const std::string resources = drav::resourcePath();
        std::printf("Resource path is %s\n", resources.c_str());
        auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(resources));
        std::printf("Initialized datapacks with %zu files\n", pack->entryCount());
        if (pack->entryCount() == 0) throw std::runtime_error("Failed to load datapacks.\n");
        drav::setGamePack(pack);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s", e.what());
        const std::string_view text = e.what();
        if (text.empty() || text.back() != '\n') std::fputc('\n', stderr);
        return 1;
    }
    return 0;
}
