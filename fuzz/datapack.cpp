// The data pack reader over any file: opening it must refuse a bad index with an
// error, and reading every entry must give its bytes or a std::runtime_error.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "support/FuzzSupport.h"

namespace {

using drav::fuzz::asText;

struct IndexRecord {
    std::string name;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
    bool compressed = false;
};

std::uint32_t u32At(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The index as far as the bytes hold it: a 12-byte header whose last field is the
// record count, then per record its name length, stored size, offset, compressed
// flag and name. Used to name the entries to read, and to check the reader.
bool readIndex(const std::uint8_t* data, std::size_t size, std::vector<IndexRecord>& records, std::size_t& end) {
    if (size < 12) return false;
    const std::uint32_t count = u32At(data + 8);
    std::size_t pos = 12;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (size - pos < 16) return false;
        const std::uint32_t len = u32At(data + pos);
        IndexRecord r;
        r.size = u32At(data + pos + 4);
        r.offset = u32At(data + pos + 8);
        r.compressed = u32At(data + pos + 12) != 0;
        pos += 16;
        if (len > size - pos) return false;
        r.name.assign(reinterpret_cast<const char*>(data + pos), len);
        pos += len;
        records.push_back(std::move(r));
    }
    end = pos;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const drav::fuzz::ScratchFile file("drav-fuzz-pack");
    file.write(asText(data, size));

    drav::Datapack pack({file.path()});
    std::vector<IndexRecord> records;
    std::size_t dataStart = 0;
    const bool indexWhole = readIndex(data, size, records, dataStart);

    if (pack.errors().empty()) {
        // An accepted pack has a whole index whose entries all lie inside the file.
        DRAV_FUZZ_CHECK(indexWhole);
        DRAV_FUZZ_CHECK(pack.entryCount() <= records.size());
        for (const auto& r : records) {
            DRAV_FUZZ_CHECK(pack.contains(r.name));
            DRAV_FUZZ_CHECK(std::uint64_t(r.offset) + r.size <= size - dataStart);
        }
    } else {
        DRAV_FUZZ_CHECK(pack.entryCount() == 0);
    }

    for (std::size_t i = 0; i < records.size(); ++i) {
        // The entry read under this name is the last record with the same id.
        const std::uint32_t id = drav::crc32OfString(records[i].name);
        std::size_t k = i;
        for (std::size_t j = i + 1; j < records.size(); ++j)
            if (drav::crc32OfString(records[j].name) == id) k = j;
        const IndexRecord& r = records[k];
        try {
            const std::vector<std::uint8_t> bytes = pack.readBytes(records[i].name);
            const std::string text = pack.readText(records[i].name);
            DRAV_FUZZ_CHECK(bytes.size() == text.size());
            DRAV_FUZZ_CHECK(bytes.empty() || std::memcmp(bytes.data(), text.data(), bytes.size()) == 0);
            DRAV_FUZZ_CHECK(bytes.size() <= drav::Datapack::kMaxInflatedSize);
            if (pack.errors().empty() && !r.compressed) {
                // A stored entry is its bytes exactly.
                DRAV_FUZZ_CHECK(bytes.size() == r.size);
                DRAV_FUZZ_CHECK(r.size == 0 || std::memcmp(bytes.data(), data + dataStart + r.offset, r.size) == 0);
            }
        } catch (const std::runtime_error&) {
            // A damaged compressed entry: the documented failure.
            DRAV_FUZZ_CHECK(pack.errors().empty() && r.compressed);
        }
    }
    return 0;
}
