#include "world/BlockDefinitions.h"

#include <stdexcept>

#include "core/Crc32.h"

namespace drav {

bool BlockDefinition::hasTag(const std::string& name) const { return hasTag(crc32OfString(name)); }

BlockDefinitions::BlockDefinitions() : blocks_(kDefaultSize) {}

BlockDefinitions::BlockDefinitions(const std::string&, const std::string& fileName, SpriteReader readSprite,
                                   AnimationLookup animations)
    : blocks_(kDefaultSize), fileName_(fileName), readSprite_(std::move(readSprite)), animations_(std::move(animations)) {}

const BlockDefinition& BlockDefinitions::at(std::int64_t id) const {
    static const BlockDefinition none;
    return contains(id) ? blocks_[std::size_t(id)] : none;
}

void BlockDefinitions::parseBlock(const nlohmann::json&, std::int32_t) {}
void BlockDefinitions::readSortingLayers(const nlohmann::json&) {}
void BlockDefinitions::readSortOrder(const nlohmann::json&, SortOrder&) const {}
void BlockDefinitions::readSpriteList(const nlohmann::json&, std::vector<BlockSprite>&) {}
void BlockDefinitions::load(const nlohmann::json&) {}
void BlockDefinitions::fail(const std::string& what) const { throw std::runtime_error(fileName_ + ": " + what); }

BlockDefinitions& getBlockDefinitions() {
    static BlockDefinitions table;
    return table;
}

}  // namespace drav
