/*
 * Checks the CRC-32 name hashes against fixed ids, requiring crc32 on a C string and crc32OfString
 * on a std::string to agree, hashing to stop at the first NUL byte, letter case to change the id,
 * and crc32 to work inside a static_assert.
 */
#include <gtest/gtest.h>

#include "core/Crc32.h"

namespace {

struct CrcCase {
    const char* name;
    std::uint32_t id;
};

TEST(Crc32, KnownNames) {
    const CrcCase cases[] = {
        {"", 0x00000000u},
        {"Particles", 0x4EA4BBD9u},
        {"Configs/resources.json", 0xAA2DA9BCu},
        {"123456789", 0xCBF43926u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(drav::crc32(c.name), c.id) << c.name;
        EXPECT_EQ(drav::crc32OfString(c.name), c.id) << c.name;
    }
}

TEST(Crc32, StopsAtFirstNulAndIsCaseSensitive) {
    EXPECT_EQ(drav::crc32OfString(std::string("abc\0def", 7)), drav::crc32("abc"));
    EXPECT_NE(drav::crc32("Particles"), drav::crc32("particles"));
    static_assert(drav::crc32("Particles") == 0x4EA4BBD9u, "usable at compile time");
}

}  // namespace
