/*
 * Checks forgeCrcName, which appends a fixed-length suffix of allowed characters to a prefix so
 * that the whole name hashes to a chosen id. It also checks parseForgedNames, which reads id and
 * name lines and collects one error per bad line. Each forged name is verified by hashing it back
 * with crc32OfString.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "core/Crc32.h"
#include "core/CrcForge.h"

namespace {

TEST(CrcForge, ForgedNamesHashToTheirIds) {
    std::mt19937 rng(20240601);
    // The prefixes include the empty string and a 200-character one, and the ids include both
    // extremes and the top bit alone.
    const std::string prefixes[] = {"", "Mercenary Template", "Text_", "Configs/Talk/X", std::string(200, 'q')};
    std::vector<std::uint32_t> ids = {0u, 0xFFFFFFFFu, 0x4EA4BBD9u, 0x80000000u, 1u};
    for (int i = 0; i < 300; ++i) ids.push_back(rng());
    for (const auto& prefix : prefixes) {
        for (std::uint32_t id : ids) {
            const std::string name = drav::forgeCrcName(prefix, id);
            ASSERT_EQ(name.size(), prefix.size() + drav::kForgedSuffixLength);
            ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0);
            for (std::size_t k = prefix.size(); k < name.size(); ++k)
                ASSERT_TRUE(drav::isForgedSuffixChar(name[k])) << name;
            ASSERT_EQ(drav::crc32OfString(name), id) << name;
        }
    }
}

TEST(CrcForge, SameInputSameName) {
    EXPECT_EQ(drav::forgeCrcName("Quest", 0x12345678u), drav::forgeCrcName("Quest", 0x12345678u));
    // Forging is deterministic. A prefix holding a NUL byte is rejected, because hashing would
    // stop at that NUL before reaching the suffix.
    EXPECT_THROW(drav::forgeCrcName(std::string("a\0b", 3), 1u), std::invalid_argument);
}

TEST(CrcForge, ParseList) {
    std::vector<std::string> errors;
    const auto names = drav::parseForgedNames(
        "# comment\n"
        "\n"
        "0x4EA4BBD9 Particles\n"
        "  0x1 Mercenary TemplateAbCdEfGh  \r\n"
        "   # indented comment\n"
        "0x123456789 TooLong\n"
        "12 NoHexPrefix\n"
        "0xZZ Bad\n"
        "0x10\n",
        &errors);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].id, 0x4EA4BBD9u);
    EXPECT_EQ(names[0].name, "Particles");
    EXPECT_EQ(names[0].line, 3);
    EXPECT_EQ(names[1].id, 1u);
    EXPECT_EQ(names[1].name, "Mercenary TemplateAbCdEfGh");
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[0].rfind("line 6: ", 0), 0u) << errors[0];
    EXPECT_EQ(errors[3].rfind("line 9: ", 0), 0u) << errors[3];
}

}  // namespace

TEST(CrcForge, SuffixBeforeAFixedTail) {
    // Texture ids are ids of whole file names, so the suffix has to go before the extension.
    const std::uint32_t ids[] = {0x209282B9u, 0u, 0xFFFFFFFFu, 0x2DE0DBD6u};
    for (std::uint32_t id : ids) {
        const std::string name = drav::forgeCrcName("GeneratedSpriteSheets/Icons", id, ".png");
        EXPECT_EQ(drav::crc32OfString(name), id) << name;
        EXPECT_EQ(name.rfind("GeneratedSpriteSheets/Icons", 0), 0u);
        EXPECT_EQ(name.substr(name.size() - 4), ".png");
    }
}
