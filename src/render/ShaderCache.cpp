/*
 * Stores linked program binaries in a single file between runs. serializeShaderCache and
 * parseShaderCache convert between entries and bytes, and shaderSourceHash keys each entry. A
 * ShaderCache reads the file lazily on its first enabled() call, which needs a current context,
 * and keeps only the entries made by the current driver. Shader::build calls load first; on a miss
 * it calls prepare and compiles, then calls store. Every store rewrites the whole file atomically
 * from the entries held in memory.
 */
#include "render/ShaderCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/AtomicFile.h"
#include "core/Crc32.h"
#include "core/Version.h"

namespace drav {

namespace {

// Only these four bytes are written and compared; there is no terminator.
constexpr char kMagic[4] = {'D', 'S', 'H', 'C'};
// A file with any other version is refused whole, then replaced at the next store.
constexpr std::uint32_t kFormatVersion = 1;
// Limits far above any real file, so damaged sizes are refused before allocating.
constexpr std::uint32_t kMaxEntries = 1024;
constexpr std::uint32_t kMaxDriverLength = 4096;
constexpr std::uint32_t kMaxBinaryLength = 64u << 20;
// Checked against the file's size before the buffer for it is allocated.
constexpr std::uintmax_t kMaxFileLength = 256u << 20;
// Entries of edited shaders are never asked for again; the oldest go past this.
constexpr std::size_t kKeptEntries = 64;

// Little-endian, whatever the machine: the file outlives the process that wrote it.
template <class T>
void put(std::string& out, T v) {
    // For example, the std::uint32_t 0x01020304 is written as the bytes 04 03 02 01.
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(char((v >> (8 * i)) & 0xFFu));
}

// Reads little-endian values from a byte range; every read checks what is left.
struct Reader {
    std::string_view bytes;
    template <class T>
    bool get(T& v) {
        if (bytes.size() < sizeof(T)) return false;
        v = 0;
        // The cast to unsigned char keeps bytes of 0x80 and above from sign-extending into the
        // higher bits.
        for (std::size_t i = 0; i < sizeof(T); ++i) v |= T(static_cast<unsigned char>(bytes[i])) << (8 * i);
        bytes.remove_prefix(sizeof(T));
        return true;
    }
    bool getBytes(std::string& out, std::uint32_t length) {
        if (bytes.size() < length) return false;
        out.assign(bytes.data(), length);
        bytes.remove_prefix(length);
        return true;
    }
};

std::string glString(GLenum name) {
    const GLubyte* s = glGetString(name);
    // A null from glGetString becomes an empty part of the driver key.
    return s ? reinterpret_cast<const char*>(s) : "";
}

}  // namespace

std::string serializeShaderCache(const std::vector<ShaderCacheEntry>& entries) {
    // The body is built first, so the CRC written in the 12-byte header covers the count and every
    // entry. Each entry is a u32 driver length, the driver bytes, a u64 hash, a u32 format, a u32
    // binary length and the binary.
    std::string body;
    put(body, std::uint32_t(entries.size()));
    for (const ShaderCacheEntry& e : entries) {
        put(body, std::uint32_t(e.driver.size()));
        body += e.driver;
        put(body, e.sourceHash);
        put(body, e.format);
        put(body, std::uint32_t(e.binary.size()));
        body += e.binary;
    }
    std::string out(kMagic, sizeof kMagic);
    put(out, kFormatVersion);
    put(out, crc32Update(0, body));
    return out + body;
}

std::optional<std::vector<ShaderCacheEntry>> parseShaderCache(std::string_view bytes) {
    Reader r{bytes};
    if (r.bytes.size() < sizeof kMagic || std::memcmp(r.bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    r.bytes.remove_prefix(sizeof kMagic);
    std::uint32_t version = 0, crc = 0, count = 0;
    if (!r.get(version) || version != kFormatVersion || !r.get(crc)) return std::nullopt;
    // The CRC is checked before any entry is parsed, so a damaged file is refused as a whole.
    if (crc32Update(0, r.bytes) != crc) return std::nullopt;
    // The count is bounded before the vector of entries is allocated.
    if (!r.get(count) || count > kMaxEntries) return std::nullopt;
    std::vector<ShaderCacheEntry> entries(count);
    for (ShaderCacheEntry& e : entries) {
        std::uint32_t length = 0;
        if (!r.get(length) || length > kMaxDriverLength || !r.getBytes(e.driver, length)) return std::nullopt;
        if (!r.get(e.sourceHash) || !r.get(e.format)) return std::nullopt;
        if (!r.get(length) || length > kMaxBinaryLength || !r.getBytes(e.binary, length)) return std::nullopt;
    }
    if (!r.bytes.empty()) return std::nullopt;
    return entries;
}

std::uint64_t shaderSourceHash(std::string_view vertexSource, std::string_view fragmentSource) {
    // These are the 64-bit FNV-1a offset basis and prime.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::string_view s) {
        for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        // The length ends each source, so moving text from one to the other changes the key.
        for (int i = 0; i < 8; ++i) h = (h ^ ((std::uint64_t(s.size()) >> (8 * i)) & 0xFFu)) * 1099511628211ull;
    };
    mix(vertexSource);
    mix(fragmentSource);
    return h;
}

ShaderCache::ShaderCache(std::string path) : path_(std::move(path)) {}

bool ShaderCache::enabled() {
    open();
    return enabled_;
}

void ShaderCache::open() {
    if (opened_) return;
    // Set first so that the cache tries to open only once, even when it stays disabled.
    opened_ = true;
    // An empty path, or binary entry points that were not loaded, leave the cache disabled.
    if (path_.empty() || !glProgramBinary || !glGetProgramBinary || !glProgramParameteri) return;
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    if (count <= 0) return;
    formats_.assign(std::size_t(count), 0);
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, formats_.data());
    // Enabled before the file is read, so an absent or damaged file simply starts with no entries
    // and is rewritten at the first store.
    enabled_ = true;
    char version[32];
    // Including the game version makes every binary miss after a game update.
    std::snprintf(version, sizeof version, "%.4f", kGameVersion);
    driver_ = glString(GL_VENDOR) + "\n" + glString(GL_RENDERER) + "\n" + glString(GL_VERSION) + "\n" + version;

    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path_, ec);
    if (ec || size > kMaxFileLength) return;
    std::ifstream in(path_, std::ios::binary);
    std::string bytes(std::size_t(size), '\0');
    if (!in.read(bytes.data(), std::streamsize(bytes.size()))) return;
    auto parsed = parseShaderCache(bytes);
    if (!parsed) return;
    // Another driver's binaries are of no use here: they are dropped at the next write.
    for (ShaderCacheEntry& e : *parsed)
        if (e.driver == driver_) entries_.push_back(std::move(e));
}

bool ShaderCache::load(GLuint program, std::string_view vs, std::string_view fs) {
    if (!enabled()) return false;
    const std::uint64_t hash = shaderSourceHash(vs, fs);
    // Only the hash is compared here because open kept this driver's entries alone.
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const ShaderCacheEntry& e) { return e.sourceHash == hash; });
    if (it == entries_.end()) return false;
    GLint linked = GL_FALSE;
    // A format the driver does not list would be a GL error; it cannot load it anyway.
    if (std::find(formats_.begin(), formats_.end(), GLint(it->format)) != formats_.end()) {
        glProgramBinary(program, GLenum(it->format), it->binary.data(), GLsizei(it->binary.size()));
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
    }
    if (linked != GL_TRUE) {
        // The caller then compiles the program, and store adds the new binary under the same hash.
        entries_.erase(it);  // replaced by the compiled program's binary
        return false;
    }
    ++hits_;
    return true;
}

void ShaderCache::prepare(GLuint program) {
    if (enabled()) glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
}

void ShaderCache::store(GLuint program, std::string_view vs, std::string_view fs) {
    if (!enabled()) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || std::uint32_t(length) > kMaxBinaryLength) return;
    // The buffer is sized from the driver's reported length and then cut down to what it actually
    // wrote.
    ShaderCacheEntry e{driver_, shaderSourceHash(vs, fs), 0, std::string(std::size_t(length), '\0')};
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, e.binary.data());
    if (written <= 0) return;
    e.binary.resize(std::size_t(written));
    e.format = format;
    // At most one entry per hash remains, and the newest goes last.
    std::erase_if(entries_, [&](const ShaderCacheEntry& old) { return old.sourceHash == e.sourceHash; });
    entries_.push_back(std::move(e));
    // Dropping from the front removes the oldest. For example, 65 entries lose the first one.
    if (entries_.size() > kKeptEntries) entries_.erase(entries_.begin(), entries_.end() - kKeptEntries);
    ++stores_;
    write();
}

void ShaderCache::write() {
    std::string why;
    // A failed write keeps the entries in memory, and only the first failure prints anything.
    if (!writeFileAtomically(path_, serializeShaderCache(entries_), &why) && !warned_) {
        warned_ = true;
        std::printf("WARNING: The shader cache was not saved. %s\n", why.c_str());
    }
}

}  // namespace drav
