// Level files and level states: the first byte chooses the form (even: the state the
// save folder keeps, odd: the level file of the packs), the rest is the file. The
// reader either refuses the bytes with LevelFileError or gives a level; a level it
// gives is written again (or refused by the writer) and the written bytes read back.
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "support/FuzzSupport.h"
#include "world/Level.h"
#include "world/LevelFile.h"

namespace {

using namespace drav;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
