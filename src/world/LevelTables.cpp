/*
 * Answers the level rules' questions from the block table and the level table, copying out only
 * the few fields those rules test.
 */
#include "world/LevelTables.h"

#include "world/BlockDefinitions.h"
#include "world/LevelInfos.h"

namespace drav {

std::size_t blockTableSize() { return getBlockDefinitions().size(); }

BlockTraits blockTraits(std::int32_t blockId) {
    const BlockDefinitions& table = getBlockDefinitions();
    // An id the table lacks falls back to block 0, so block 0 must be in the table.
    const BlockDefinition& b = table.at(table.contains(blockId) ? blockId : 0);
    return BlockTraits{b.blocks, b.canSeeOver, b.tag, b.flags, b.lightRadius};
}

LevelTraits levelTraits(std::uint32_t levelId) {
    const LevelInfo* info = getLevelInfos().find(levelId);
    if (!info) return {};
    return LevelTraits{info->largeScale, info->isCity, info->alwaysBright};
}

}  // namespace drav
