#pragma once
// A store of NUL-terminated texts packed into large blocks and found by a key of
// (string id, language). Texts are never moved or freed while the arena lives, so
// the pointers it hands out stay valid that long.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace drav {

struct StringKey {
    std::uint32_t id = 0;
    std::int32_t language = 0;
    bool operator==(const StringKey& o) const { return id == o.id && language == o.language; }
};

struct StringKeyHash {
    std::size_t operator()(const StringKey& k) const {
        return std::hash<std::uint64_t>()(std::uint64_t(k.id) << 32 | std::uint32_t(k.language));
    }
};

class StringArena {
public:
    struct Block {
        std::string buffer;  // zero bytes up to its size
        std::int32_t used = 0;
    };

    static constexpr std::int32_t kBlockSize = 65536;

    StringArena() = default;
    StringArena(const StringArena&) = delete;
    StringArena& operator=(const StringArena&) = delete;

    // Copies the text and its NUL to the end of the current block (a new block when
    // they do not fit in what is left of it) and points the key at it; a key added
    // again points at the new copy. A text too long for any block gets a block of
    // its own, exactly its size, and the current block stays current.
    void add(StringKey key, std::string_view text);
    void add(StringKey key, const char* text) { add(key, std::string_view(text ? text : "")); }

    // The text of a key; null when the key has none.
    const char* find(StringKey key) const;
    bool contains(StringKey key) const { return index.count(key) != 0; }

    // A block of kBlockSize zero bytes, appended and made current.
    Block& newBlock();

    std::size_t blockCount() const { return blocks.size(); }
    const Block* currentBlock() const { return current; }
    std::size_t size() const { return index.size(); }

private:
    std::unordered_map<StringKey, const char*, StringKeyHash> index;
    std::vector<std::unique_ptr<Block>> blocks;
    std::int32_t blockSize = kBlockSize;
    Block* current = nullptr;
};

}  // namespace drav
