// A whole saved game: the first four bytes give the length of the game file
// "Savegame.g0", the rest is the state of the level it stands on, stored as
// "Saved1.g0" and "Saved5.g0" (the levels the seeds stand on). Loading either gives a game or refuses
// with SaveGameError, and a refused load leaves the running game as it was.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "rpg/Party.h"
#include "support/FuzzSupport.h"
#include "support/SaveRecordsFuzz.h"
#include "world/LevelChange.h"
#include "world/SaveGame.h"
#include "world/SavedGames.h"
#include "world/World.h"

namespace {

using namespace drav;

const std::string& folder() {
    static const std::string path = [] {
        const auto dir = std::filesystem::temp_directory_path() / ("drav_fuzz_savegame_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir.string() + "/";
    }();
    return path;
}

void put(const std::string& name, const char* data, std::size_t size) {
    std::ofstream(folder() + name, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::setUpSaveRecords();
    if (size < 4) return 0;
    std::uint32_t gameLength = 0;
    std::memcpy(&gameLength, data, 4);
    const std::size_t game = std::min<std::size_t>(gameLength, size - 4);
    const char* bytes = reinterpret_cast<const char*>(data + 4);
    put("Savegame.g0", bytes, game);
    put("Saved1.g0", bytes + game, size - 4 - game);
    put("Saved5.g0", bytes + game, size - 4 - game);
    std::filesystem::remove(folder() + "Savegame.g0.commit");

    setParty(std::make_unique<PartyData>());
    const PartyData* running = &getParty();
    try {
        loadGameFrom(folder(), 0);
    } catch (const SaveGameError&) {
        DRAV_FUZZ_CHECK(&getParty() == running);
    }
    deleteWorld();
    return 0;
}
