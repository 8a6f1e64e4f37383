#pragma once
// Small text helpers: printf-style formatting that is safe for formats read from
// data, named-token replacement in messages, lower-casing, joining and the text
// form of a cell.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Geometry.h"

namespace drav {

// One argument of the formatter: an integer, a floating-point number or a text.
class FormatArg {
public:
    enum class Kind { Int, Float, Text };

    FormatArg(int v) : kind_(Kind::Int), int_(v) {}
    FormatArg(long v) : kind_(Kind::Int), int_(v) {}
    FormatArg(long long v) : kind_(Kind::Int), int_(v) {}
    FormatArg(unsigned v) : kind_(Kind::Int), int_(v), unsigned32_(true) {}
    FormatArg(unsigned long v) : kind_(Kind::Int), int_(std::int64_t(v)) {}
    FormatArg(unsigned long long v) : kind_(Kind::Int), int_(std::int64_t(v)) {}
    FormatArg(float v) : kind_(Kind::Float), float_(v) {}
    FormatArg(double v) : kind_(Kind::Float), float_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}
    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}

    Kind kind() const { return kind_; }
    std::int64_t intValue() const { return int_; }
    double floatValue() const { return float_; }
    std::string_view text() const { return text_; }
    bool isUnsigned32() const { return unsigned32_; }

private:
    Kind kind_;
    std::int64_t int_ = 0;
    double float_ = 0.0;
    std::string_view text_;
    bool unsigned32_ = false;
};

// printf-style formatting by our own directive reader, so a format may come from a
// data file: it understands %d %i %u %x %X %o %c %s %f %F %e %E %g %G and %% with
// the flags "-+ #0", a width and a precision (each at most 999; length modifiers
// such as l or ll are accepted and ignored). A directive never reads memory it was
// not given: one without an argument left, or one it does not know (%n, %p, %*d...),
// is copied to the result as it stands. An argument of another kind than its
// directive asks for is converted: a number for %s is written in decimal, a text for
// a number directive is written as it is, a float for an integer directive is cut
// toward zero.
std::string formatText(std::string_view format, std::span<const FormatArg> args);
inline std::string formatText(std::string_view format, std::initializer_list<FormatArg> args) {
    return formatText(format, std::span<const FormatArg>(args.begin(), args.size()));
}

// The game's formatting family, each returning exactly the formatted characters.
std::string formatString(std::string_view format, std::int32_t value);
std::string formatString(std::string_view format, const char* text);
std::string formatString(std::string_view format, const std::string& text);
std::string formatStringI(std::string_view format, std::int32_t value);
std::string formatStringTwoArgs(std::string_view format, const FormatArg& first, const FormatArg& second);
// The float is widened to double before formatting, as C's varargs would.
std::string formatStringFloat(std::string_view format, float value);
// A 16-bit number, and a text followed by a number ("%s: %+d"), formatted the same way.
std::string formatStringAndShort(std::string_view format, std::int16_t value);
std::string formatStringAndInt(std::string_view format, const char* text, std::int32_t value);

// {pattern, replacement}: a named token such as "%name" and what replaces it.
using Placeholder = std::pair<std::string, std::string>;
Placeholder makeNamePlaceholder(const char* text);
Placeholder makeTextPlaceholder(std::string text);
// For each pair in list order, the first occurrence of its pattern in the text as
// changed so far is replaced; later occurrences stay. An empty pattern changes nothing.
std::string replacePlaceholders(std::string text, const std::vector<Placeholder>& pairs);

// Copy with the ASCII letters A-Z turned to a-z; every other byte stays.
std::string toLowerCopy(const std::string& text);
std::string concatTwoStrings(const std::string& left, const std::string& right);

// Writes "(x,y)" with no blanks, e.g. (3,-4).
std::ostream& writeIntVector2Text(std::ostream& out, const IntVector2& v);
std::string intVector2Text(const IntVector2& v);

// The most characters of one text shown to the player in a box or a log line, or
// printed for them: a failing script can make an error text of many megabytes, which
// no one reads and which takes a box minutes to lay out.
inline constexpr std::size_t kReadableTextLength = 4000;

// The text itself when it is at most `limit` bytes long; else its beginning (where a
// script error names its file and line), cut before a UTF-8 character, followed by
// "... (the message was cut: N bytes)" with N the whole text's length. Only what is
// kept is copied: a text of megabytes is cut from a view of it, never copied whole.
std::string cutForReading(std::string_view text, std::size_t limit = kReadableTextLength);

}  // namespace drav
