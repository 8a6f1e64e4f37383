#include "core/StringArena.h"

#include <cstring>
#include <algorithm>

namespace drav {

StringArena::Block& StringArena::newBlock() {
    auto block = std::make_unique<Block>();
    block->buffer.assign(std::size_t(blockSize), '\0');
    current = block.get();
    blocks.push_back(std::move(block));
    return *current;
}

void StringArena::add(StringKey key, std::string_view text) {
    const std::size_t n = text.size();
    Block* target = nullptr;
    if (n + 1 > std::size_t(blockSize)) {
        // Longer than a block: stored whole in a block of its own size, so it is
        // neither cut nor written past a block's end.
        auto block = std::make_unique<Block>();
        block->buffer.assign(n + 1, '\0');
        target = block.get();
        blocks.push_back(std::move(block));
    } else {
        if (!current) newBlock();
        if (current->buffer.size() - std::size_t(current->used) < n + 1) newBlock();
        target = current;
    }
    char* at = target->buffer.data() + target->used;
    if (n) std::memcpy(at, text.data(), n);
    at[n] = '\0';
    // A text of its own block may exceed what a 32-bit count holds only beyond 2 GB;
    // such a block is never written again, so its count is kept at its size.
    target->used = target == current ? target->used + std::int32_t(n + 1)
                                     : std::int32_t(std::min<std::size_t>(n + 1, 0x7FFFFFFF));
    index[key] = at;
}

const char* StringArena::find(StringKey key) const {
    auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

}  // namespace drav
