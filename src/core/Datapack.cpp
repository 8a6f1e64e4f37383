/*
 * Builds one index, keyed by name id, over a list of data packs and hands out each entry's bytes
 * on demand, inflating the zlib-compressed ones. Opening a pack reads its little-endian header and
 * index in order through a buffered reader and checks every record against the file size. Only
 * then are the records copied into the shared map, so a damaged pack adds no entries and a later
 * pack's entry replaces an earlier one with the same id. Each entry points at its pack's open
 * descriptor, and reads are positional from where that pack's data begins. A process-wide slot
 * holds the pack that gamePack and openPackFileStream read from.
 */
#include "core/Datapack.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "core/Crc32.h"
#include "core/ReadFile.h"

namespace drav {

namespace {

// Reads a pack's header and index front to back, a block at a time (the index is
// thousands of small records).
class IndexReader {
public:
    explicit IndexReader(int fd) : fd_(fd) {}
    // Serves bytes from the buffer and refills it when it runs dry; false when the file ends or a
    // read fails before n bytes arrive, with part of out possibly already written.
    bool read(char* out, std::size_t n) {
        while (n > 0) {
            if (at_ == have_ && !fill()) return false;
            const std::size_t take = std::min(n, have_ - at_);
            std::memcpy(out, buffer_.data() + at_, take);
            at_ += take;
            out += take;
            n -= take;
        }
        return true;
    }
    // Little-endian: the bytes 01 00 00 00 give 1.
    bool readU32(std::uint32_t& value) {
        unsigned char b[4];
        if (!read(reinterpret_cast<char*>(b), 4)) return false;
        value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
        return true;
    }

private:
    // Continues from filePos_, which starts at 0, so the reader always walks the file from its
    // first byte; an interrupted read is retried, and end of file or an error gives false.
    bool fill() {
        for (;;) {
            const ssize_t got = ::pread(fd_, buffer_.data(), buffer_.size(), static_cast<off_t>(filePos_));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            filePos_ += static_cast<std::uint64_t>(got);
            at_ = 0;
            have_ = static_cast<std::size_t>(got);
            return true;
        }
    }
    int fd_;
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    std::uint64_t filePos_ = 0;
    std::size_t at_ = 0, have_ = 0;
};

// Reads size bytes at the offset, as many as there are (fewer only at the end of
// the file or on an error).
std::size_t readAt(int fd, std::uint64_t offset, char* out, std::size_t size) {
    // pread may return fewer bytes than asked, so it loops until size is reached or nothing more
    // comes.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

template <class Out>
void inflateInto(const std::vector<char>& stored, Out& out, std::size_t limit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) throw std::runtime_error("inflateInit failed while decompressing.");
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stored.data()));
    zs.avail_in = static_cast<uInt>(stored.size());
    unsigned char chunk[16384];
    int ret = Z_OK;
    do {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        ret = inflate(&zs, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) {
            // A truncated stream stops making progress: zlib then answers Z_BUF_ERROR.
            std::string msg = "Exception during zlib decompression: (" + std::to_string(ret) + ") ";
            if (zs.msg) msg += zs.msg;
            inflateEnd(&zs);
            throw std::runtime_error(msg);
        }
        std::size_t produced = sizeof chunk - zs.avail_out;
        // Checked before appending, so out never grows past limit: with a limit of 20000, a second
        // full 16384-byte chunk is refused.
        if (out.size() + produced > limit) {
            inflateEnd(&zs);
            throw std::runtime_error("Exception during zlib decompression: entry inflates past the size limit");
        }
        out.insert(out.end(), chunk, chunk + produced);
        // Reported with zlib's Z_BUF_ERROR code so a cut-short stream reads the same as when zlib
        // returns that code itself.
        if (ret == Z_OK && zs.avail_in == 0 && produced == 0) {
            // Input used up without reaching the end of the stream.
            std::string msg = "Exception during zlib decompression: (" + std::to_string(Z_BUF_ERROR) + ") ";
            inflateEnd(&zs);
            throw std::runtime_error(msg);
        }
    } while (ret != Z_STREAM_END);
    inflateEnd(&zs);
}

}  // namespace

Datapack::Datapack(const std::vector<std::string>& packPaths) {
    for (const auto& path : packPaths) openPack(path);
}

// Only a pack whose open succeeded holds a descriptor; a failed pack is dropped with its PackFile,
// which closes it here.
Datapack::PackFile::~PackFile() {
    if (fd >= 0) ::close(fd);
}

void Datapack::openPack(const std::string& path) {
    auto file = std::make_unique<PackFile>();
    file->path = path;
    std::printf("Opening %s.\n", path.c_str());
    // Each message names the pack and says what is wrong with it in one sentence.
    auto report = [&](const std::string& msg) {
        std::fprintf(stderr, "%s\n", msg.c_str());
        loadErrors.push_back(msg);
    };
    auto fail = [&](const std::string& why) { report("Data pack " + path + " is damaged: " + why + "."); };
    // Only a regular file is opened: a named pipe in its place would hang the start-up
    // before any window, and a device such as /dev/zero would read as an empty pack.
    const FileRead opened = openRegularFile(path, OpenFor::Reading, file->fd);
    if (opened.status == FileRead::Status::Missing) {
        report("Data pack " + path + " is missing.");
        return;
    }
    if (!opened.ok()) {
        report("Data pack " + path + " cannot be opened: " + opened.reason + ".");
        return;
    }
    const std::uint64_t fileSize = opened.size;
    file->fileSize = fileSize;
    IndexReader in(file->fd);

    // Reading the 12 header bytes succeeded, so the file holds at least 12 bytes and fileSize - 12
    // below does not wrap; the product is taken in 64 bits so a count near 2^32 cannot overflow.
    std::uint32_t h1 = 0, h2 = 0, count = 0;
    if (!in.readU32(h1) || !in.readU32(h2) || !in.readU32(count)) {
        fail("its header is cut short");
        return;
    }
    // Each record takes at least 16 bytes, so a count the file cannot hold is refused
    // before anything is allocated for it.
    if (std::uint64_t(count) * 16u > fileSize - 12u) {
        fail("entry count " + std::to_string(count) + " is larger than the file");
        return;
    }
    struct Pending {
        std::uint32_t id;
        Entry entry;
        std::string name;
    };
    // Records collect here and go into entries only after the whole index passes, so a pack that
    // fails midway adds nothing.
    std::vector<Pending> pending;
    pending.reserve(count);
    std::uint64_t pos = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t len = 0, size = 0, offset = 0, compressed = 0;
        if (!in.readU32(len) || !in.readU32(size) || !in.readU32(offset) || !in.readU32(compressed)) {
            fail("its index is cut short at record " + std::to_string(i));
            return;
        }
        pos += 16;
        // pos counts bytes read so far, so fileSize - pos is what is left for the name and the
        // data.
        if (len > fileSize - pos) {
            fail("name length of record " + std::to_string(i) + " runs past the end of the file");
            return;
        }
        std::string name(len, '\0');
        if (len && !in.read(name.data(), len)) {
            fail("its index is cut short at record " + std::to_string(i));
            return;
        }
        pos += len;
        Entry e;
        e.storedSize = size;
        e.offset = offset;
        e.compressed = compressed != 0;
        e.pack = file.get();
        e.name = name;
        pending.push_back({crc32OfString(name), e, std::move(name)});
    }
    // Entry offsets count from the first byte after the index, not from the start of the file.
    file->dataStart = pos;
    const std::uint64_t dataSize = fileSize - pos;
    // Summed in 64 bits: an offset of 0xFFFFFFF0 with 0x20 stored bytes would wrap to 0x10 in 32
    // bits and pass.
    for (const auto& p : pending) {
        if (std::uint64_t(p.entry.offset) + p.entry.storedSize > dataSize) {
            fail("entry " + p.name + " points past the end of the file");
            return;
        }
    }
    // Moving the unique_ptr does not move the PackFile, so raw stays valid for the entries after
    // the move.
    PackFile* raw = file.get();
    packFiles.push_back(std::move(file));
    for (auto& p : pending) {
        p.entry.pack = raw;
        entries[p.id] = std::move(p.entry);
    }
}

void Datapack::readRaw(const Entry& entry, char* destination, std::uint32_t size, std::uint32_t offset) const {
    const PackFile& pf = *entry.pack;
    if (readAt(pf.fd, pf.dataStart + offset, destination, size) != size) {
        throw std::runtime_error("Data pack " + pf.path + ": entry " + entry.name + " could not be read whole");
    }
}

template <class Out>
void Datapack::readEntry(std::uint32_t id, Out& out) const {
    // Cleared first, so an absent id leaves out empty.
    out.clear();
    auto it = entries.find(id);
    if (it == entries.end()) return;
    const Entry& e = it->second;
    if (!e.compressed) {
        out.resize(e.storedSize);
        if (e.storedSize) readRaw(e, reinterpret_cast<char*>(out.data()), e.storedSize, e.offset);
        return;
    }
    std::vector<char> stored(e.storedSize);
    if (e.storedSize) readRaw(e, stored.data(), e.storedSize, e.offset);
    // Inflated into a separate object, so a failure partway leaves out empty instead of half
    // filled.
    Out result;
    try {
        inflateInto(stored, result, maxInflatedSize);
    } catch (const std::runtime_error& err) {
        std::fprintf(stderr, "Data pack %s: entry %s: %s\n", e.pack->path.c_str(), e.name.c_str(), err.what());
        throw;
    }
    out = std::move(result);
}

std::string Datapack::readTextById(std::uint32_t id) const {
    std::string s;
    readEntry(id, s);
    return s;
}
std::string Datapack::readText(const std::string& name) const { return readTextById(crc32OfString(name)); }
std::vector<std::uint8_t> Datapack::readBytesById(std::uint32_t id) const {
    std::vector<std::uint8_t> v;
    readEntry(id, v);
    return v;
}
std::vector<std::uint8_t> Datapack::readBytes(const std::string& name) const { return readBytesById(crc32OfString(name)); }
bool Datapack::contains(const std::string& name) const { return containsId(crc32OfString(name)); }
bool Datapack::containsId(std::uint32_t id) const { return entries.count(id) != 0; }

// The folder is joined as is, so it must end in a separator: "res/" gives "res/Dravimoor.dat".
std::vector<std::string> standardPackPaths(const std::string& folder) {
    return {folder + "Dravimoor.dat", folder + "DravimoorSFX.dat", folder + "DravimoorGFX.dat"};
}

namespace {
// Function-local static, so the slot exists before first use from any translation unit.
std::shared_ptr<Datapack>& packSlot() {
    static std::shared_ptr<Datapack> pack;
    return pack;
}
}  // namespace

// Returns a copy of the shared pointer, so a caller keeps its pack alive even if setGamePack later
// replaces it.
std::shared_ptr<Datapack> gamePack() { return packSlot(); }
void setGamePack(std::shared_ptr<Datapack> pack) { packSlot() = std::move(pack); }

// Empty when no pack is set or the entry is absent; a damaged compressed entry still throws from
// readText.
std::unique_ptr<std::istream> openPackFileStream(const std::string& name) {
    std::string bytes;
    if (auto pack = gamePack()) bytes = pack->readText(name);
    return std::make_unique<std::istringstream>(std::move(bytes), std::ios::in | std::ios::binary);
}

}  // namespace drav
