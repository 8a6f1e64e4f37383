#include "core/Datapack.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "core/Crc32.h"

namespace drav {

namespace {

bool readU32(std::istream& in, std::uint32_t& value) {
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    value = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    return true;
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
        if (out.size() + produced > limit) {
            inflateEnd(&zs);
            throw std::runtime_error("Exception during zlib decompression: entry inflates past the size limit");
        }
        out.insert(out.end(), chunk, chunk + produced);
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

void Datapack::openPack(const std::string& path) {
    auto file = std::make_unique<PackFile>();
    file->path = path;
    file->stream = std::make_unique<std::ifstream>(path, std::ios::binary);
    std::printf("Opening %s.\n", path.c_str());
    std::ifstream& in = *file->stream;
    // Each message names the pack and says what is wrong with it in one sentence.
    auto report = [&](const std::string& msg) {
        std::fprintf(stderr, "%s\n", msg.c_str());
        loadErrors.push_back(msg);
    };
    auto fail = [&](const std::string& why) { report("Data pack " + path + " is damaged: " + why + "."); };
    const int openError = errno;
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    // A folder opens as a stream on this system and reads as garbage.
    if (type == std::filesystem::file_type::directory) {
        report("Data pack " + path + " is a folder, not a data pack.");
        return;
    }
    if (!in) {
        if (type == std::filesystem::file_type::not_found)
            report("Data pack " + path + " is missing.");
        else
            report("Data pack " + path + " cannot be opened: " + std::strerror(openError) + ".");
        return;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    if (end < 0 || !in) {
        report("Data pack " + path + " cannot be read.");
        return;
    }
    const std::uint64_t fileSize = static_cast<std::uint64_t>(end);
    file->fileSize = fileSize;

    std::uint32_t h1 = 0, h2 = 0, count = 0;
    if (!readU32(in, h1) || !readU32(in, h2) || !readU32(in, count)) {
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
    std::vector<Pending> pending;
    pending.reserve(count);
    std::uint64_t pos = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t len = 0, size = 0, offset = 0, compressed = 0;
        if (!readU32(in, len) || !readU32(in, size) || !readU32(in, offset) || !readU32(in, compressed)) {
            fail("its index is cut short at record " + std::to_string(i));
            return;
        }
        pos += 16;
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
    file->dataStart = pos;
    const std::uint64_t dataSize = fileSize - pos;
    for (const auto& p : pending) {
        if (std::uint64_t(p.entry.offset) + p.entry.storedSize > dataSize) {
            fail("entry " + p.name + " points past the end of the file");
            return;
        }
    }
    PackFile* raw = file.get();
    packFiles.push_back(std::move(file));
    for (auto& p : pending) {
        p.entry.pack = raw;
        entries[p.id] = std::move(p.entry);
    }
}

void Datapack::readRaw(const Entry& entry, char* destination, std::uint32_t size, std::uint32_t offset) const {
    PackFile& pf = *entry.pack;
    std::lock_guard<std::mutex> guard(pf.lock);
    pf.stream->clear();
    pf.stream->seekg(std::streamoff(pf.dataStart) + offset);
    pf.stream->read(destination, size);
    if (static_cast<std::uint32_t>(pf.stream->gcount()) != size) {
        throw std::runtime_error("Data pack " + pf.path + ": entry " + entry.name + " could not be read whole");
    }
}

template <class Out>
void Datapack::readEntry(std::uint32_t id, Out& out) const {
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

std::vector<std::string> standardPackPaths(const std::string& folder) {
    return {folder + "Dravimoor.dat", folder + "DravimoorSFX.dat", folder + "DravimoorGFX.dat"};
}

namespace {
std::shared_ptr<Datapack>& packSlot() {
    static std::shared_ptr<Datapack> pack;
    return pack;
}
}  // namespace

std::shared_ptr<Datapack> gamePack() { return packSlot(); }
void setGamePack(std::shared_ptr<Datapack> pack) { packSlot() = std::move(pack); }

std::unique_ptr<std::istream> openPackFileStream(const std::string& name) {
    std::string bytes;
    if (auto pack = gamePack()) bytes = pack->readText(name);
    return std::make_unique<std::istringstream>(std::move(bytes), std::ios::in | std::ios::binary);
}

}  // namespace drav
