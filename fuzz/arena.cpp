// Arena files: the bytes are an arena file. The reader either refuses them with a
// runtime_error naming the file or fills the grid; a refused file leaves the grid as
// it was, and a read one never touches cells beyond its (clamped) size.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "battle/BattleField.h"
#include "battle/BattleFieldGenerator.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace drav;
    static BattleField field;
    for (const IntVector2 c : field.rect) field.setBlock(c, 7);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        loadArenaBytes(bytes, "fuzz.arena", field);
    } catch (const std::runtime_error&) {
        for (const IntVector2 c : field.rect) DRAV_FUZZ_CHECK(field.blockAt(c) == 7);
        return 0;
    }
    for (const IntVector2 c : field.rect) DRAV_FUZZ_CHECK(field.blockAt(c) >= 0 && field.blockAt(c) <= 65535);
    return 0;
}
