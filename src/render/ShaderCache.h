#pragma once
// Linked shader programs kept between runs. Compiling GLSL is most of the
// renderer's start-up (a driver builds its whole built-in library on the first
// compile), while handing a driver back a program binary it made earlier is quick.
//
// One file holds every program: "DSHC", the format version, a CRC-32 over all that
// follows it, then the entries. An entry is keyed by the driver that made it (its
// vendor, renderer and version strings plus the game version) and by a hash of the
// program's vertex and fragment sources, so a driver update or an edited shader
// simply misses. A file that does not check out is treated as empty and replaced.
// It is a speed-up only: any failure falls back to compiling, and a file that
// cannot be written costs one warning line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/Gl.h"

namespace drav {

struct ShaderCacheEntry {
    std::string driver;          // whose binary this is (see ShaderCache::driverKey)
    std::uint64_t sourceHash = 0;
    std::uint32_t format = 0;    // the driver's binary format enum
    std::string binary;
    bool operator==(const ShaderCacheEntry&) const = default;
};

// The file's bytes for these entries, and back. Parsing gives nothing for bytes
// that are not a whole, intact file of this format (short, wrong magic or version,
// bad CRC, sizes beyond the limits, bytes left over).
std::string serializeShaderCache(const std::vector<ShaderCacheEntry>& entries);
std::optional<std::vector<ShaderCacheEntry>> parseShaderCache(std::string_view bytes);

// The key of a pair of sources (64-bit FNV-1a over both, kept apart).
std::uint64_t shaderSourceHash(std::string_view vertexSource, std::string_view fragmentSource);

class ShaderCache {
public:
    // The file is read at the first lookup (a GL context must be current then).
    explicit ShaderCache(std::string path);

    // Links `program` from a stored binary of these sources; false (program left
    // unlinked, to be deleted by the caller) on a miss or when the driver refuses it.
    bool load(GLuint program, std::string_view vertexSource, std::string_view fragmentSource);
    // Called before linking a program that store() will be asked to keep.
    void prepare(GLuint program);
    // Keeps the linked program's binary and rewrites the file.
    void store(GLuint program, std::string_view vertexSource, std::string_view fragmentSource);

    // False when the driver offers no program binary formats: nothing is read or written.
    bool enabled();
    const std::string& path() const { return path_; }
    // Programs linked from the file / compiled and stored, since construction.
    int hits() const { return hits_; }
    int stores() const { return stores_; }

private:
    void open();
    void write();

    std::string path_;
    bool opened_ = false;
    bool enabled_ = false;
    std::string driver_;
    std::vector<GLint> formats_;
    std::vector<ShaderCacheEntry> entries_;
    int hits_ = 0;
    int stores_ = 0;
    bool warned_ = false;  // one warning for a file that cannot be written
};

}  // namespace drav
