/*
 * Collects named entries in memory and writes them out as one little-endian pack. The pack is a
 * header of magic, version and count, then one directory record per entry (name length, stored
 * size, data offset, compressed flag, name), then every entry's stored bytes in the same order.
 * Offsets count from the start of the data area, not from the start of the file.
 */
#include "core/PackWriter.h"

#include <zlib.h>

#include <stdexcept>

#include "core/AtomicFile.h"

namespace drav {

namespace {
void putU32(std::string& out, std::uint32_t v) {
    // Least significant byte first: 0x01020304 becomes the bytes 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
}  // namespace

std::string zlibCompress(const std::string& bytes) {
    // compressBound gives the worst-case output size, so compress2 never runs out of room; it then
    // writes the real size back into bound for the resize.
    uLongf bound = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &bound, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(bound);
    return out;
}

void PackWriter::add(const std::string& name, std::string bytes, bool compress) {
    if (compress) {
        std::string z = zlibCompress(bytes);
        if (z.size() < bytes.size()) {
            entries.push_back({name, std::move(z), true});
            return;
        }
    }
    entries.push_back({name, std::move(bytes), false});
}

void PackWriter::addRaw(const std::string& name, std::string stored, bool compressed) {
    entries.push_back({name, std::move(stored), compressed});
}

std::string PackWriter::build() const {
    std::string out;
    putU32(out, 0x56415244u);  // "DRAV": not read back, marks our packs
    putU32(out, 1u);           // format version
    putU32(out, static_cast<std::uint32_t>(entries.size()));
    std::uint64_t offset = 0;
    for (const auto& e : entries) {
        putU32(out, static_cast<std::uint32_t>(e.name.size()));
        putU32(out, static_cast<std::uint32_t>(e.stored.size()));
        putU32(out, static_cast<std::uint32_t>(offset));
        putU32(out, e.compressed ? 1u : 0u);
        out += e.name;
        offset += e.stored.size();
        // The running total is checked after each record, so every offset written fits 32 bits.
        if (offset > 0xFFFFFFFFu) throw std::runtime_error("data pack larger than 4 GiB");
    }
    for (const auto& e : entries) out += e.stored;
    return out;
}

void PackWriter::writeTo(const std::string& path) const {
    std::string error;
    if (!writeFileAtomically(path, build(), &error)) throw std::runtime_error(error);
}

}  // namespace drav
