#include "world/LevelTables.h"

namespace drav {

// Until the block and level tables are read from the data packs, every id has the
// default block (opaque, passable) and every level the default traits.
std::size_t blockTableSize() { return 1500; }

BlockTraits blockTraits(std::int32_t) { return {}; }

LevelTraits levelTraits(std::uint32_t) { return {}; }

}  // namespace drav
