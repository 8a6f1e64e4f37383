// The program's entry point.
#include <SDL.h>

#include <cstdio>
#include <memory>

#include "core/Datapack.h"
#include "core/Paths.h"

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    auto pack = std::make_shared<drav::Datapack>(drav::standardPackPaths(drav::resourcePath()));
    std::printf("Initialized datapacks with %zu files\n", pack->entryCount());
    if (pack->entryCount() == 0) {
        std::fprintf(stderr, "Failed to load datapacks.\n");
        return 1;
    }
    drav::setGamePack(pack);
    return 0;
}
