/*
 * Formats text printf-style without handing the caller's format to the C library: parseDirective
 * reads each directive into a Directive, and appendDirective writes one argument for it, passing
 * to snprintf only a format rebuilt by buildSpec for numbers, while texts and characters are
 * padded by appendText. formatText drives the scan, takes arguments in order and gives "1 gold
 * pieces" its singular, and the formatString family wraps it for fixed argument lists. The rest
 * are small helpers: token replacement, ASCII lower-casing, joining, the "(x,y)" form of a vector
 * and cutting long messages on a UTF-8 boundary.
 */
#include "core/TextUtil.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace drav {

namespace {

// Cap on both width and precision; digits beyond it still get consumed, so a huge width cannot
// produce a huge output.
constexpr int kMaxWidth = 999;

// One parsed directive; -1 in width or precision means the directive did not give that part.
struct Directive {
    // Each flag at most once, in the order first met, so "%--5d" rebuilds as "%-5d".
    std::string flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;
};

bool isIntConversion(char c) { return c == 'd' || c == 'i' || c == 'u' || c == 'x' || c == 'X' || c == 'o'; }
bool isFloatConversion(char c) {
    return c == 'f' || c == 'F' || c == 'e' || c == 'E' || c == 'g' || c == 'G';
}

// Reads a directive starting after its '%'. Returns the position after it, or npos
// when the text there is not a directive this formatter knows.
std::size_t parseDirective(std::string_view f, std::size_t pos, Directive& d) {
    // A leading '0' is read here as a flag, which is why the width below must start with 1-9.
    while (pos < f.size() && (f[pos] == '-' || f[pos] == '+' || f[pos] == ' ' || f[pos] == '#' || f[pos] == '0')) {
        if (d.flags.find(f[pos]) == std::string::npos) d.flags += f[pos];
        ++pos;
    }
    auto readNumber = [&](int& out) {
        int value = 0;
        int digits = 0;
        while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9') {
            // Accumulation stops once the value passes the cap, so it never exceeds 9999 and
            // cannot overflow; for "%12345d" it reaches 1234, skips the 5, and width becomes 999.
            if (value <= kMaxWidth) value = value * 10 + (f[pos] - '0');
            ++digits;
            ++pos;
        }
        out = value > kMaxWidth ? kMaxWidth : value;
        return digits;
    };
    if (pos < f.size() && f[pos] >= '1' && f[pos] <= '9') readNumber(d.width);
    if (pos < f.size() && f[pos] == '.') {
        ++pos;
        readNumber(d.precision);  // "." alone means precision 0, as in C
    }
    // Length modifiers are skipped; buildSpec later adds its own "ll" for integers, so the
    // argument type always matches what snprintf reads.
    while (pos < f.size() && (f[pos] == 'h' || f[pos] == 'l' || f[pos] == 'L' || f[pos] == 'q' || f[pos] == 'j' ||
                              f[pos] == 'z' || f[pos] == 't')) {
        ++pos;
    }
    // A format ending inside a directive, such as "50%", is not a directive.
    if (pos >= f.size()) return std::string_view::npos;
    const char c = f[pos];
    // Anything else (%n, %p, '*') is refused here, so formatText copies it as text.
    if (!isIntConversion(c) && !isFloatConversion(c) && c != 'c' && c != 's') return std::string_view::npos;
    d.conversion = c;
    return pos + 1;
}

// A printf format built by us from a checked directive, never from the data text.
std::string buildSpec(const Directive& d, const char* length, char conversion) {
    // Example: flags "-0", width 5, no precision, length "ll", 'd' gives "%-05lld".
    std::string spec = "%" + d.flags;
    if (d.width >= 0) spec += std::to_string(d.width);
    if (d.precision >= 0) spec += "." + std::to_string(d.precision);
    spec += length;
    spec += conversion;
    return spec;
}

template <class T>
void appendPrintf(std::string& out, const std::string& spec, T value) {
    // A first call with a null buffer only measures; n excludes the terminating NUL, hence the +1
    // for the real write.
    const int n = std::snprintf(nullptr, 0, spec.c_str(), value);
    // Zero characters or an encoding error (negative) append nothing.
    if (n <= 0) return;
    std::string buffer(std::size_t(n) + 1, '\0');
    std::snprintf(buffer.data(), buffer.size(), spec.c_str(), value);
    out.append(buffer.data(), std::size_t(n));
}

void appendText(std::string& out, const Directive& d, std::string_view text) {
    // Precision cuts the text and width pads it with blanks; the '0' flag never applies here.
    // Example: "%-6.2s" of "hello" gives "he" plus four blanks.
    if (d.precision >= 0 && std::size_t(d.precision) < text.size()) text = text.substr(0, std::size_t(d.precision));
    const std::size_t pad = d.width > 0 && std::size_t(d.width) > text.size() ? std::size_t(d.width) - text.size() : 0;
    const bool left = d.flags.find('-') != std::string::npos;
    if (!left) out.append(pad, ' ');
    out.append(text);
    if (left) out.append(pad, ' ');
}

// NaN becomes 0 and values past about ±9.2e18 clamp, so the cast below always stays within int64's
// range.
std::int64_t floatToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(v);
}

std::string numberText(const FormatArg& a) {
    // An int goes through to_string and a float through %g, so 2.5 shows as "2.5" and 1e20 as
    // "1e+20".
    if (a.kind() == FormatArg::Kind::Int) return std::to_string(a.intValue());
    std::string out;
    appendPrintf(out, "%g", a.floatValue());
    return out;
}

void appendDirective(std::string& out, const Directive& d, const FormatArg& a) {
    const char c = d.conversion;
    if (c == 's') {
        if (a.kind() == FormatArg::Kind::Text) appendText(out, d, a.text());
        else appendText(out, d, numberText(a));
        return;
    }
    if (c == 'c') {
        // A text gives its first byte, an int its low byte, a float its truncated value's low
        // byte.
        char ch = '\0';
        if (a.kind() == FormatArg::Kind::Text) ch = a.text().empty() ? '\0' : a.text()[0];
        else if (a.kind() == FormatArg::Kind::Int) ch = char(a.intValue());
        else ch = char(floatToInt(a.floatValue()));
        // Precision is cleared so "%.0c" still shows the character; a NUL character becomes an
        // empty text that is only padded.
        Directive plain = d;
        plain.precision = -1;
        appendText(out, plain, ch == '\0' ? std::string_view() : std::string_view(&ch, 1));
        return;
    }
    if (a.kind() == FormatArg::Kind::Text) {
        // A number directive given a text: the text as it stands, never a pointer value.
        appendText(out, Directive{d.flags, d.width, -1, 's'}, a.text());
        return;
    }
    if (isFloatConversion(c)) {
        // An int given to a float directive is widened to double, so "%.1f" of 3 gives "3.0".
        const double v = a.kind() == FormatArg::Kind::Float ? a.floatValue() : double(a.intValue());
        appendPrintf(out, buildSpec(d, "", c), v);
        return;
    }
    // A float given to an integer directive is truncated toward zero with clamping: 2.9 gives 2,
    // -2.9 gives -2.
    const std::int64_t v = a.kind() == FormatArg::Kind::Int ? a.intValue() : floatToInt(a.floatValue());
    if (c == 'd' || c == 'i') {
        appendPrintf(out, buildSpec(d, "ll", c), static_cast<long long>(v));
        return;
    }
    // Unsigned conversions of a negative 32-bit value show its 32-bit pattern, as the
    // game's int arguments would.
    unsigned long long u = static_cast<unsigned long long>(v);
    // Example: -1 with %x gives "ffffffff" rather than sixteen f's; values below the int32 range
    // keep their full 64-bit pattern.
    if (v < 0 && v >= std::numeric_limits<std::int32_t>::min()) u = std::uint32_t(std::int32_t(v));
    appendPrintf(out, buildSpec(d, "ll", c), u);
}

}  // namespace

// Walks the format once, copying literal runs and expanding directives; next counts the arguments
// used, and extra arguments are ignored.
std::string formatText(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);
    std::size_t next = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const std::size_t percent = format.find('%', pos);
        if (percent == std::string_view::npos) {
            out.append(format.substr(pos));
            break;
        }
        out.append(format.substr(pos, percent - pos));
        // "%%" consumes no argument.
        if (percent + 1 < format.size() && format[percent + 1] == '%') {
            out += '%';
            pos = percent + 2;
            continue;
        }
        Directive d;
        // On success, after points just past the conversion letter.
        std::size_t after = parseDirective(format, percent + 1, d);
        if (after == std::string_view::npos) {
            // Not a directive we know: the '%' is kept and the rest read as plain text.
            out += '%';
            // The scan resumes right after the '%', so "%n" comes out as "%n" and uses no
            // argument.
            pos = percent + 1;
            continue;
        }
        // With no argument left the directive's own text, flags and all, is copied, e.g. "%5d"
        // stays "%5d".
        if (next >= args.size()) {
            out.append(format.substr(percent, after - percent));
        } else {
            const FormatArg& arg = args[next++];
            appendDirective(out, d, arg);
            // The game's texts count money as "%d gold pieces"; a single coin is one
            // "gold piece", whichever text it comes from.
            static constexpr std::string_view kPieces = " gold pieces";
            // Applies only to an int argument of 1 or -1 directly followed by " gold pieces" that
            // ends the format or is followed by a non-letter; "%d gold piecesx" stays as it is.
            if (arg.kind() == FormatArg::Kind::Int && (arg.intValue() == 1 || arg.intValue() == -1) &&
                format.substr(after, kPieces.size()) == kPieces &&
                (after + kPieces.size() == format.size() ||
                 !std::isalpha(static_cast<unsigned char>(format[after + kPieces.size()])))) {
                // Drops the final 's', so "%d gold pieces" with 1 gives "1 gold piece", and skips
                // the suffix in the format.
                out.append(kPieces.substr(0, kPieces.size() - 1));
                after += kPieces.size();
            }
        }
        pos = after;
    }
    return out;
}

// Each wrapper builds a one- or two-element argument list for formatText; a text argument is
// viewed, not copied, and stays alive for the whole call.
std::string formatString(std::string_view format, std::int32_t value) { return formatText(format, {FormatArg(value)}); }
std::string formatString(std::string_view format, const char* text) { return formatText(format, {FormatArg(text)}); }
std::string formatString(std::string_view format, const std::string& text) {
    return formatText(format, {FormatArg(text)});
}
std::string formatStringI(std::string_view format, std::int32_t value) { return formatText(format, {FormatArg(value)}); }
std::string formatStringTwoArgs(std::string_view format, const FormatArg& first, const FormatArg& second) {
    return formatText(format, {first, second});
}
std::string formatStringFloat(std::string_view format, float value) {
    return formatText(format, {FormatArg(double(value))});
}
// The short is widened to int, so it formats like any other integer argument.
std::string formatStringAndShort(std::string_view format, std::int16_t value) {
    return formatText(format, {FormatArg(int(value))});
}
std::string formatStringAndInt(std::string_view format, const char* text, std::int32_t value) {
    return formatText(format, {FormatArg(text), FormatArg(value)});
}

// A null name becomes an empty replacement, so the token is removed rather than left in.
Placeholder makeNamePlaceholder(const char* text) { return {"%name", text ? text : ""}; }
Placeholder makeTextPlaceholder(std::string text) { return {"%text", std::move(text)}; }

// Pairs apply in order on the changed text, so a replacement containing a later pair's pattern
// gets that pattern replaced too. Example: "%name hits %name" with {"%name", "Orc"} gives "Orc
// hits %name".
std::string replacePlaceholders(std::string text, const std::vector<Placeholder>& pairs) {
    for (const auto& [pattern, replacement] : pairs) {
        if (pattern.empty()) continue;
        const std::size_t at = text.find(pattern);
        if (at != std::string::npos) text.replace(at, pattern.size(), replacement);
    }
    return text;
}

// Compares byte ranges directly, so the result does not depend on the C locale as std::tolower
// would.
std::string toLowerCopy(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// Reserving first makes the join a single allocation.
std::string concatTwoStrings(const std::string& left, const std::string& right) {
    std::string out;
    out.reserve(left.size() + right.size());
    out += left;
    out += right;
    return out;
}

std::ostream& writeIntVector2Text(std::ostream& out, const IntVector2& v) {
    // Through to_string so that the stream's own flags (hex, showpos...) cannot change it.
    return out << '(' << std::to_string(v.x) << ',' << std::to_string(v.y) << ')';
}

// Goes through the stream writer so both forms give the same text.
std::string intVector2Text(const IntVector2& v) {
    std::ostringstream s;
    writeIntVector2Text(s, v);
    return s.str();
}

std::string cutForReading(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // Steps back while the byte at keep is a UTF-8 continuation byte (10xxxxxx), so the cut falls
    // before a character's first byte; text[keep] exists because the text is longer than limit.
    // Example: limit 5 where bytes 4-5 form one character gives keep 4.
    std::size_t keep = limit;
    while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
    std::string cut(text.substr(0, keep));
    cut += "... (the message was cut: " + std::to_string(text.size()) + " bytes)";
    return cut;
}

}  // namespace drav
