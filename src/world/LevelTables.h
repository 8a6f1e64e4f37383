#pragma once
// What the level rules read of the block table (BlockDefinitions.h) and of the level
// table (LevelInfos.h), in one place: the level code asks here rather than reaching
// into the tables everywhere, so the rules stay readable and the few facts they need
// are easy to see.
#include <cstddef>
#include <cstdint>

namespace drav {

// Block flag bits the level rules test.
inline constexpr std::uint16_t kBlockFlagBlocksEnemies = 1u << 4;  // as BlockFlag::BlocksEnemies
inline constexpr std::uint16_t kBlockFlagBlocksFriends = 1u << 5;
inline constexpr std::uint16_t kBlockFlagBlocksFriendsInCities = 1u << 6;

struct BlockTraits {
    bool blocks = false;      // the party, groups and fighters cannot enter
    bool canSeeOver = false;  // sight passes over it
    std::int16_t tag = 0;     // 1 closed door, 2 open door, ...
    std::uint16_t flags = 0;
    float lightRadius = 0.0f;
};

// The number of block ids the block table holds; ids from 0 up to it are valid.
std::size_t blockTableSize();
// The traits of a block id; an id outside the table gives the traits of block 0.
BlockTraits blockTraits(std::int32_t blockId);

struct LevelTraits {
    bool largeScale = false;
    bool city = false;
    bool alwaysBright = false;
};
// The traits of a level id in the level table.
LevelTraits levelTraits(std::uint32_t levelId);

}  // namespace drav
