#pragma once
// Readable names for content ids that are given only as numbers: a readable prefix
// followed by an 8-character suffix chosen so that the whole name hashes (CRC-32)
// to the wanted id. The list of forged names the sample world uses is kept in
// content/ForgedNames.txt ("0xID name" per line, "#" starts a comment).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace drav {

inline constexpr std::size_t kForgedSuffixLength = 8;

// True for the characters a forged suffix is made of: A-Z, a-z, 0-9 and "_".
bool isForgedSuffixChar(char c);

// prefix + an 8-character suffix + tail with crc32(result) == id. Every id has one;
// the tail lets a name end in a fixed extension ("Sheets/Fog_XXXXXXXX.png").
// Throws std::invalid_argument when the prefix or tail holds a NUL byte (the id of
// a name stops at the first NUL, so no suffix could change it).
std::string forgeCrcName(std::string_view prefix, std::uint32_t id, std::string_view tail = {});

struct ForgedName {
    std::uint32_t id = 0;
    std::string name;
    int line = 0;  // 1-based line in the list
};

// Parses a list of forged names. Blank lines and lines starting with "#" (after
// blanks) are skipped; every other line is a hexadecimal id ("0x" and up to eight
// digits), blanks, and the name up to the end of the line (trailing blanks
// removed; the name may hold blanks). Lines that do not have that form are
// described in *errors (with their line number) and skipped.
std::vector<ForgedName> parseForgedNames(const std::string& text, std::vector<std::string>* errors = nullptr);

}  // namespace drav
