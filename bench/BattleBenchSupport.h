#pragma once
// What the battle benchmarks share: the sample world's packs and an open floor.
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Datapack.h"
#include "world/BlockDefinitions.h"

namespace benchsupport {

// Opens the sample world's packs as a build makes them (`ninja packs`): from the
// folder DRAV_DATA_DIR names, else the data folder of the source tree's build/
// directory.
inline void openSamplePacks() {
    const char* dir = std::getenv("DRAV_DATA_DIR");
    const std::string folder = dir ? std::string(dir) + "/" : std::string(DRAV_SOURCE_DIR) + "/build/data/";
    drav::setGamePack(std::make_shared<drav::Datapack>(drav::standardPackPaths(folder)));
}

// One block that everybody can see over and walk on.
inline const drav::BlockDefinitions& floorTable() {
    static const drav::BlockDefinitions table(R"({"SortingLayers": {}, "Blocks": [{"Id": 1, "CanSeeOver": true}]})",
                                              "bench-blocks.json", nullptr, nullptr);
    return table;
}

}  // namespace benchsupport
