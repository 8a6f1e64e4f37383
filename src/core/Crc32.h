#pragma once
// Name ids: every named thing of the game (pack entry, texture, sample, text,
// sprite, spell...) is identified by the standard CRC-32 of its name.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace drav {

namespace detail {
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
inline constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();
}  // namespace detail

// Continues a CRC-32 over more bytes; start with 0.
constexpr std::uint32_t crc32Update(std::uint32_t crc, std::string_view bytes) {
    std::uint32_t c = ~crc;
    for (char ch : bytes) c = detail::kCrcTable[(c ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (c >> 8);
    return ~c;
}

// The id of a name: CRC-32 of its bytes up to the first NUL.
constexpr std::uint32_t crc32(const char* name) {
    if (!name) return 0;
    std::size_t n = 0;
    while (name[n] != '\0') ++n;
    return crc32Update(0, std::string_view(name, n));
}

inline std::uint32_t crc32OfString(const std::string& name) { return crc32(name.c_str()); }

}  // namespace drav
