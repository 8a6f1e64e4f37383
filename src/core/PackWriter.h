#pragma once
// Writes data packs in the format Datapack reads. Used by the pack tool and by
// tests that build packs of their own.
#include <cstdint>
#include <string>
#include <vector>

namespace drav {

class PackWriter {
public:
    // Adds an entry; compress = true stores it as a zlib stream when that is smaller.
    void add(const std::string& name, std::string bytes, bool compress = true);
    // Adds an entry's stored bytes exactly as given, with the compressed flag as
    // given (tests use it to build damaged entries).
    void addRaw(const std::string& name, std::string stored, bool compressed);
    // The whole pack file as bytes; the same entries give the same bytes.
    std::string build() const;
    // Writes build() to a file through a temporary file; throws on failure.
    void writeTo(const std::string& path) const;
    std::size_t size() const { return entries.size(); }

private:
    struct PendingEntry {
        std::string name;
        std::string stored;
        bool compressed;
    };
    std::vector<PendingEntry> entries;
};

// zlib-compresses bytes at the best level (deterministic for equal input).
std::string zlibCompress(const std::string& bytes);

}  // namespace drav
