// Level files and level states: the first byte chooses the form (even: the state the
// save folder keeps, odd: the level file of the packs), the rest is the file. The
// reader either refuses the bytes with LevelFileError or gives a level; a level it
// gives is written again (or refused by the writer) and the written bytes read back.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "support/FuzzSupport.h"
#include "world/BlockDefinitions.h"
#include "world/Level.h"
#include "world/LevelFile.h"

namespace {

using namespace drav;

// The reader checks block ids against the block table, which the game always loads
// before any level: a plain table of blocks 0-299 (no pictures) stands in, from a
// pack of its own.
void installBlocks() {
    static const bool installed = [] {
        std::string json = R"({"SortingLayers": {}, "Blocks": [)";
        for (int id = 0; id < 300; ++id)
            json += (id ? "," : "") + std::string(R"({"Id": )") + std::to_string(id) +
                    (id % 7 == 3 ? R"(, "Blocks": true})" : R"(, "CanSeeOver": true})");
        json += "]}";
        PackWriter pack;
        pack.add(BlockDefinitions::kFileName, json);
        const auto path = std::filesystem::temp_directory_path() /
                          ("drav_fuzz_levelfile_" + std::to_string(::getpid()) + ".dat");
        pack.writeTo(path.string());
        setGamePack(std::make_shared<Datapack>(std::vector<std::string>{path.string()}));
        getBlockDefinitions();
        std::filesystem::remove(path);
        return true;
    }();
    (void)installed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    installBlocks();
    if (size == 0) return 0;
    const LevelFileForm form = data[0] % 2 ? LevelFileForm::LevelFile : LevelFileForm::State;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::istringstream in(bytes);
    std::unique_ptr<Level> level;
    try {
        level = readLevel(in, form, "fuzz.al3");
    } catch (const LevelFileError&) {
        return 0;
    }
    if (!level) return 0;  // too old a version
    std::ostringstream out;
    try {
        writeLevel(out, *level, form, "fuzz.al3");
    } catch (const LevelFileError&) {
        return 0;
    }
    std::istringstream again(out.str());
    DRAV_FUZZ_CHECK(readLevel(again, form, "again.al3") != nullptr);
    return 0;
}
