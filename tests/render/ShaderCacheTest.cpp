// The shader cache file without a driver: what is read back and what is refused.
#include "render/ShaderCache.h"

#include <gtest/gtest.h>

#include "core/Crc32.h"

namespace drav {
namespace {

// Three entries at the edges of the format: a multi-line driver string with a binary that holds a
// NUL and an 0xFF byte (the explicit length 8 keeps the bytes after the NUL), an entry that is
// empty or zero in every field, and one with an all-ones hash and a 3000-byte binary.
std::vector<ShaderCacheEntry> sample() {
    return {
        {"Mesa\nllvmpipe\n4.5 Mesa\n2.1055", 0x0123456789ABCDEFull, 0x8D64u, std::string("bin\0ary\xFF", 8)},
        {"", 0, 0, ""},
        {"other driver", ~0ull, 1u, std::string(3000, '\x7E')},
    };
}

// Appends v little-endian, so 1 becomes the bytes 01 00 00 00.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFFu));
}

// A file around the body, with the header and CRC right, to reach the checks after them.
std::string fileOf(const std::string& body) {
    // The 12-byte header is the tag, version 1 and the CRC of the body, so the tests below can put
    // any body behind a header that passes.
    std::string out = "DSHC";
    put32(out, 1);
    put32(out, crc32Update(0, body));
    return out + body;
}

TEST(ShaderCacheFile, EntriesRoundTripByteForByte) {
    const auto entries = sample();
    const std::string bytes = serializeShaderCache(entries);
    const auto back = parseShaderCache(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, entries);
    const auto none = parseShaderCache(serializeShaderCache({}));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(ShaderCacheFile, EveryTruncationAndEveryFlippedByteIsRefused) {
    const std::string good = serializeShaderCache(sample());
    for (std::size_t n = 0; n < good.size(); ++n) EXPECT_FALSE(parseShaderCache(good.substr(0, n))) << "first " << n << " bytes";
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        bad[i] = char(bad[i] ^ 0x10);
        EXPECT_FALSE(parseShaderCache(bad)) << "byte " << i;
    }
}

TEST(ShaderCacheFile, SizesBeyondTheLimitsAndLeftoversAreRefusedUnderAValidCrc) {
    std::string hugeCount;
    put32(hugeCount, 0xFFFFFFFFu);
    std::string hugeDriver;
    put32(hugeDriver, 1);
    put32(hugeDriver, 0x7FFFFFFFu);
    std::string hugeBinary;
    put32(hugeBinary, 1);
    put32(hugeBinary, 0);
    hugeBinary += std::string(12, '\0');  // source hash, format
    put32(hugeBinary, 0xFFFFFFF0u);
    // Drops the 12-byte header of a real file and adds one byte, so the entries themselves read
    // fine and only the leftover byte is wrong.
    std::string leftover = serializeShaderCache(sample()).substr(12) + "x";
    std::string version = serializeShaderCache(sample());
    // Version 2, still under the CRC of the unchanged body.
    version[4] = 2;
    for (const std::string& bytes : {fileOf(hugeCount), fileOf(hugeDriver), fileOf(hugeBinary), fileOf(leftover), version})
        EXPECT_FALSE(parseShaderCache(bytes));
    // The same shapes with honest sizes are read.
    std::string small;
    // One entry: driver length 1 and "d", 12 zero bytes of hash and format, then binary length 2
    // and "ok".
    put32(small, 1);
    put32(small, 1);
    small += "d" + std::string(12, '\0');
    put32(small, 2);
    small += "ok";
    EXPECT_TRUE(parseShaderCache(fileOf(small)));
}

TEST(ShaderCacheFile, SourceHashTellsTheTwoSourcesApart) {
    EXPECT_EQ(shaderSourceHash("void main(){}", "out vec4 c;"), shaderSourceHash("void main(){}", "out vec4 c;"));
    EXPECT_NE(shaderSourceHash("ab", "c"), shaderSourceHash("a", "bc"));
    EXPECT_NE(shaderSourceHash("a", "b"), shaderSourceHash("b", "a"));
    EXPECT_NE(shaderSourceHash("x", "c = 1.0;"), shaderSourceHash("x", "c = 1.0; "));
}

}  // namespace
}  // namespace drav
