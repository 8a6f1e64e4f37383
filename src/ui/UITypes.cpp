#include "ui/UITypes.h"

#include <cmath>
#include <limits>

namespace drav {

char characterForKey(std::int32_t keyCode, bool shift) {
    // Keys without a character of their own (arrows, function and keypad keys) have
    // codes far above 255; their low byte would pass for an unrelated letter.
    if (keyCode < 0 || keyCode > 0xFF) return 0;
    char c = static_cast<char>(keyCode & 0xFF);
    if (shift && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return c;
}

namespace {

// Hexadecimal digits as strtoul reads them: an optional "0x", then digits up to the
// first other character; the low 32 bits are kept.
Color32 parseHex(const std::string& text, std::size_t start) {
    std::size_t i = start;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        value = (value << 4 | static_cast<std::uint64_t>(digit)) & 0xFFFFFFFFull;
    }
    return static_cast<Color32>(value & 0xFFFFFFFFu);
}

}  // namespace

Color32 themeColorFromString(const std::string& text) {
    Color32 colour = parseHex(text, 0);
    if (text.size() == 6 || (text.size() == 8 && text[1] == 'x')) colour |= 0xFF000000u;
    return colour;
}

Color32 hexColorFromString(const std::string& text) {
    Color32 colour = parseHex(text, 2);
    if (text.size() == 8 || (text.size() == 10 && text[3] == 'x')) colour |= 0xFF000000u;
    return colour;
}

}  // namespace drav
