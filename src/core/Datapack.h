#pragma once
// The index over the game's data packs. Every data file is read from here by path.
#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace drav {

class Datapack {
public:
    struct PackFile {
        PackFile() = default;
        PackFile(const PackFile&) = delete;
        PackFile& operator=(const PackFile&) = delete;
        ~PackFile();
        int fd = -1;  // open for the pack's whole life; read at offsets
        std::uint64_t dataStart = 0;
        std::uint64_t fileSize = 0;
        std::string path;
    };
    struct Entry {
        std::uint32_t storedSize = 0;
        std::uint32_t offset = 0;
        bool compressed = false;
        PackFile* pack = nullptr;
        std::string name;  // for messages
    };

    // Opens each pack in order, printing "Opening <path>." for each; a later pack
    // overrides entries of an earlier one. A pack that is missing, that is no regular
    // file (a folder, a named pipe, a device such as /dev/zero: refused without
    // waiting on it), or whose index is damaged (truncated, counts or lengths larger
    // than the file, entries pointing past its end) adds nothing; the problem is
    // printed on standard error and kept in errors() as one sentence naming the pack
    // ("Data pack <path> is missing.", "... cannot be opened: it is a named pipe, not
    // a file.", "... is damaged: <what>.") for the player's message box.
    //
    // Reading a damaged compressed entry throws std::runtime_error
    // "Exception during zlib decompression: (<zlib code>) <zlib message>" (the pack
    // and entry are named on standard error); a short read throws too.
    explicit Datapack(const std::vector<std::string>& packPaths);
    Datapack(const Datapack&) = delete;
    Datapack& operator=(const Datapack&) = delete;

    std::string readText(const std::string& name) const;
    std::string readTextById(std::uint32_t id) const;
    std::vector<std::uint8_t> readBytes(const std::string& name) const;
    std::vector<std::uint8_t> readBytesById(std::uint32_t id) const;
    bool contains(const std::string& name) const;
    bool containsId(std::uint32_t id) const;
    std::size_t entryCount() const { return entries.size(); }
    const std::vector<std::string>& errors() const { return loadErrors; }

    // Reads the stored bytes of an entry (at an offset of the pack's descriptor: any
    // number of threads may read at once).
    void readRaw(const Entry& entry, char* destination, std::uint32_t size, std::uint32_t offset) const;

    // Largest size an entry may inflate to; guards against hostile zlib streams.
    static constexpr std::size_t kMaxInflatedSize = 256u * 1024u * 1024u;
    // The bound this pack applies; tests lower it to see it hold without inflating
    // hundreds of megabytes.
    std::size_t maxInflatedSize = kMaxInflatedSize;

private:
    template <class Out>
    void readEntry(std::uint32_t id, Out& out) const;
    void openPack(const std::string& path);

    std::map<std::uint32_t, Entry> entries;
    // Every pack opened, in order; entries point into them, so none is ever
    // replaced, even when a path is given twice.
    std::vector<std::unique_ptr<PackFile>> packFiles;
    std::vector<std::string> loadErrors;
};

// The standard pack file names, in load order.
std::vector<std::string> standardPackPaths(const std::string& resourceFolder);

// The shared pack the game reads from; set once at start-up (and by tests).
std::shared_ptr<Datapack> gamePack();
void setGamePack(std::shared_ptr<Datapack> pack);

// An input stream over a copy of an entry's bytes (empty when absent).
std::unique_ptr<std::istream> openPackFileStream(const std::string& name);

}  // namespace drav
