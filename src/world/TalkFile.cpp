/*
 * Reads and checks talk files. parse walks the text line by line, skips comments and blank lines,
 * splits it into sections and key=value pairs, checks each key with classify and each value by its
 * kind, and only then stores it. Answers are collected while reading, and their Gotos are checked
 * after the last line, so a Goto may come before or after its answer. fromPack turns a
 * conversation name into a pack path with pathFor, reads that file and parses it. get, getInt and
 * randomCount then look things up in the stored sections.
 */
#include "world/TalkFile.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/Datapack.h"
#include "core/TextUtil.h"

namespace drav {

namespace {

// trim strips these blanks from both ends, so a file saved with CRLF line ends loses its CR here.
constexpr const char* kBlanks = " \t\r\n\v\f";

// A text of blanks only gives an empty string; otherwise the part from the first to the last
// non-blank is kept, e.g. "  Title = x \r" gives "Title = x".
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

[[noreturn]] void fail(const std::string& file, std::size_t line, const std::string& what) {
    std::ostringstream s;
    s << file;
    if (line > 0) s << ':' << line;
    s << ": " << what;
    throw TalkFileError(s.str());
}

// Well-formed UTF-8 without overlong forms, surrogates or code points past U+10FFFF.
bool validUtf8(const std::string& s) {
    // Reading through unsigned char keeps bytes 0x80..0xFF from turning negative in the lead-byte
    // tests below.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        std::size_t n = 0;
        std::uint32_t cp = 0;
        // The lead byte gives the number n (0 to 3) of continuation bytes and its own payload
        // bits; a stray continuation byte (10xxxxxx) or a byte 0xF8..0xFF as lead is refused.
        if (c < 0x80) {
            ++p;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead and its n continuation bytes need n + 1 bytes from p; with n or fewer left the
        // sequence is cut off and the text is refused.
        if (static_cast<std::size_t>(end - p) <= n) return false;
        for (std::size_t i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        // The smallest code point each length may encode: C0 80 decodes to 0, which is below 0x80
        // for n = 1, so that overlong form fails.
        static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += n + 1;
    }
    return true;
}

// A whole text of decimal digits with an optional leading minus, fitting an int32.
bool readInt(const std::string& s, std::int32_t& out) {
    // Eleven characters is room for "-2147483648"; longer texts are refused before parsing, even
    // when they are only padded with leading zeros.
    if (s.empty() || s.size() > 11) return false;
    const char* b = s.data();
    const char* e = b + s.size();
    if (*b == '+') return false;
    const auto r = std::from_chars(b, e, out);
    // The whole text must be consumed, so "12a" is refused, and an overflow comes back from
    // from_chars as an error.
    return r.ec == std::errc() && r.ptr == e;
}

// Digits only (no sign), within 0..max.
bool readIndex(const std::string& s, std::int32_t max, std::int32_t& out) {
    // At most nine digits keeps the value well inside int32 before the max test, and the loop
    // refuses the '-' that readInt alone would accept.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    if (!readInt(s, out)) return false;
    return out <= max;
}

// rfind starting at position 0 can only match at the start, so this is a prefix test that does not
// search the rest.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The key's kind, checked: the node keys carry a node number, the random lines a
// conversation number and a line 1..12.
enum class KeyKind { Title, Script, Line, Choice, Goto, UseOtherConv, IfHostile, RandomLine, RandomChoice, Unknown };

// Returns the kind of a key and puts a message in problem when the key has the right shape but a
// bad number; parse fails on Unknown first and then on any problem. The exact keys are tested
// first, so "RandomChoice" never reaches the Random<r>Line<l> branch.
KeyKind classify(const std::string& key, std::string& problem) {
    std::int32_t n = 0;
    if (key == "Title") return KeyKind::Title;
    if (key == "Script") return KeyKind::Script;
    if (key == "RandomChoice") return KeyKind::RandomChoice;
    // Matches a prefix and then demands that the rest be a node number 0..kMaxNode; it returns
    // true for a matching prefix even when the number is bad, so the key keeps its kind and the
    // problem is reported.
    const auto numbered = [&](const char* prefix, KeyKind kind) -> bool {
        if (!startsWith(key, prefix)) return false;
        if (!readIndex(key.substr(std::strlen(prefix)), TalkFile::kMaxNode, n)) {
            problem = "key '" + key + "' needs a node number from 0 to " + std::to_string(TalkFile::kMaxNode);
        }
        return true;
    };
    // Any other key that starts with "Random" is taken as a random line. For "Random3Line12",
    // "Line" is found at 7, the text between is "3" (0..999) and the text after is "12" (1..12);
    // "Random3Line0" and "RandomLine1" set a problem.
    if (startsWith(key, "Random")) {
        const auto at = key.find("Line");
        std::int32_t r = 0, line = 0;
        if (at == std::string::npos || !readIndex(key.substr(6, at - 6), TalkFile::kMaxRandomConversations - 1, r) ||
            !readIndex(key.substr(at + 4), TalkFile::kRandomLines, line) || line < 1)
            problem = "key '" + key + "' must be Random<0.." + std::to_string(TalkFile::kMaxRandomConversations - 1) +
                      ">Line<1.." + std::to_string(TalkFile::kRandomLines) + ">";
        return KeyKind::RandomLine;
    }
    if (numbered("UseOtherConv", KeyKind::UseOtherConv)) return KeyKind::UseOtherConv;
    if (numbered("IfHostile", KeyKind::IfHostile)) return KeyKind::IfHostile;
    if (numbered("Line", KeyKind::Line)) return KeyKind::Line;
    if (numbered("Goto", KeyKind::Goto)) return KeyKind::Goto;
    // A letter A..F followed by "Choice" and a node number. "AChoice" alone is not longer than 7
    // characters and falls through to Unknown, and "GChoice1" is Unknown because of its letter.
    if (key.size() > 7 && key[0] >= 'A' && key[0] <= 'F' && key.compare(1, 6, "Choice") == 0) {
        if (!readIndex(key.substr(7), TalkFile::kMaxNode, n))
            problem = "key '" + key + "' needs a node number from 0 to " + std::to_string(TalkFile::kMaxNode);
        return KeyKind::Choice;
    }
    return KeyKind::Unknown;
}

// The value must be a relative path of at most kMaxNameBytes bytes made of letters, digits, '_',
// '-', '.' and '/'. It must not start with '/' or hold "..", and it must end in ".lua" after at
// least one other character, so ".lua" alone is refused.
bool validScriptName(const std::string& v) {
    if (v.empty() || v.size() > TalkFile::kMaxNameBytes || v.front() == '/' || v.find("..") != std::string::npos)
        return false;
    for (char c : v)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.' || c == '/'))
            return false;
    return v.size() > 4 && v.compare(v.size() - 4, 4, ".lua") == 0;
}

// Accepts -1 (none) or a node from 0 to kMaxNode; -2 and 100000 are refused.
bool validNodeValue(const std::string& v) {
    std::int32_t n = 0;
    return readInt(v, n) && (n == -1 || (n >= 0 && n <= TalkFile::kMaxNode));
}

}  // namespace

// The result codes lie inside the node range, so parseTalkGoto tests for them before it treats a
// number as a node.
bool isTalkResultCode(std::int32_t code) { return code == -2 || (code >= 666 && code <= 674); }

// Tries the forms in order. SHOP takes an unsigned id up to 65535 ("SHOP12" gives Shop 12, "SHOP"
// alone fails). FINISH takes a signed code ("FINISH-3" gives Finish -3). ARTIFICER must match
// exactly. Last comes a plain number: a result code becomes EndWith, so 670 is never a node, and
// any other negative number, -1 included, is refused.
bool parseTalkGoto(const std::string& value, TalkGoto& out) {
    std::int32_t n = 0;
    if (startsWith(value, "SHOP")) {
        if (!readIndex(value.substr(4), 0xFFFF, n)) return false;
        out = {TalkGoto::Shop, n};
        return true;
    }
    if (startsWith(value, "FIGHT")) {  // what follows the word is not read
        out = {TalkGoto::Fight, -2};
        return true;
    }
    if (startsWith(value, "FINISH")) {
        if (!readInt(value.substr(6), n)) return false;
        out = {TalkGoto::Finish, n};
        return true;
    }
    if (value == "ARTIFICER") {
        out = {TalkGoto::Artificer, 0};
        return true;
    }
    if (!readInt(value, n)) return false;
    if (isTalkResultCode(n)) {
        out = {TalkGoto::EndWith, n};
        return true;
    }
    if (n < 0 || n > TalkFile::kMaxNode) return false;
    out = {TalkGoto::Node, n};
    return true;
}

// Any bad line throws through fail, so a half-read file is never returned; found_ is set, so a
// parsed file counts as found even when it has no sections.
TalkFile TalkFile::parse(const std::string& text, const std::string& fileName) {
    TalkFile file;
    file.fileName_ = fileName;
    file.found_ = true;
    if (text.size() > kMaxFileBytes)
        fail(fileName, 0, "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    if (text.find('\0') != std::string::npos) fail(fileName, 0, "the file holds a zero byte; it is not text");

    // Answers whose Goto must exist once the whole file is read: section, key, line.
    struct Pending {
        std::string section;
        std::string gotoKey;
        std::string choiceKey;
        std::size_t line;
    };
    std::vector<Pending> answers;

    std::string section;
    bool inSection = false;
    std::size_t lineNo = 0;
    std::size_t start = 0;
    // Byte-order mark of a file saved by an editor.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) start = 3;
    // The test is <= so that the text after the last '\n' is read too; a text ending in '\n' gives
    // one last empty line, which is skipped, and start then passes the size and ends the loop.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        // The test is on the raw line, before trimming, so only a ';' in the very first column
        // starts a comment; an indented ';' line is read as a key=value line and fails for lack of
        // '='.
        if (!raw.empty() && raw[0] == ';') continue;
        const std::string line = trim(raw);
        if (line.empty()) continue;
        // The check runs on the trimmed line after comments and blank lines were skipped, so
        // comment lines are never checked.
        if (!validUtf8(line)) fail(fileName, lineNo, "the line is not valid UTF-8 text");
        if (line.front() == '[') {
            if (line.back() != ']') fail(fileName, lineNo, "a section name needs a closing ']'");
            // The brackets are dropped and the name is trimmed, so "[ Mayor ]" is section "Mayor",
            // while "[]" and "[  ]" give an empty name and fail.
            section = trim(line.substr(1, line.size() - 2));
            if (section.empty() || section.size() > kMaxNameBytes)
                fail(fileName, lineNo, "a section name must have 1 to " + std::to_string(kMaxNameBytes) + " bytes");
            inSection = true;
            // Creating the entry makes hasSection true for a section without keys; a section named
            // twice goes on filling the same map.
            file.sections_[section];
        } else {
            // The line splits at the first '=', so a value may itself hold '=' signs; a line
            // starting with '=' gives an empty key, which is Unknown.
            const auto eq = line.find('=');
            if (eq == std::string::npos) fail(fileName, lineNo, "expected key=value, [section] or a ';' comment");
            if (!inSection) fail(fileName, lineNo, "a key before the first [section]");
            const std::string key = trim(line.substr(0, eq));
            const std::string value = trim(line.substr(eq + 1));
            if (value.size() > kMaxValueBytes)
                fail(fileName, lineNo, "the value of '" + key + "' is longer than " + std::to_string(kMaxValueBytes) +
                                           " bytes");
            std::string problem;
            const KeyKind kind = classify(key, problem);
            if (kind == KeyKind::Unknown) fail(fileName, lineNo, "unknown key '" + key + "'");
            if (!problem.empty()) fail(fileName, lineNo, problem);
            switch (kind) {
                case KeyKind::Script:
                    // An empty Script value is allowed and stored, and get cannot tell it from a
                    // missing key.
                    if (!value.empty() && !validScriptName(value))
                        fail(fileName, lineNo,
                             "Script must name a .lua file inside the talk folder (letters, digits, _ - . /; no '..')");
                    break;
                case KeyKind::UseOtherConv:
                case KeyKind::IfHostile:
                    if (!validNodeValue(value))
                        fail(fileName, lineNo, "'" + key + "' must be a node from 0 to " + std::to_string(kMaxNode) +
                                                   " (or -1 for none)");
                    break;
                case KeyKind::Goto: {
                    TalkGoto g;
                    if (!parseTalkGoto(value, g))
                        fail(fileName, lineNo,
                             "'" + key + "=" + value +
                                 "' is not SHOP<0..65535>, FIGHT..., FINISH<code>, ARTIFICER, -2, 666..674 or a node 0.." +
                                 std::to_string(kMaxNode));
                    break;
                }
                case KeyKind::Choice:
                    // The Goto key carries the answer's number: "BChoice120" expects "Goto120". An
                    // empty answer is not checked.
                    if (!value.empty()) answers.push_back({section, "Goto" + key.substr(7), key, lineNo});
                    break;
                default:
                    break;
            }
            // Every accepted key is stored; a later line with the same key in the same section
            // replaces the earlier value.
            file.sections_[section][key] = value;
        }
    }
    // Checks the final values, so a Goto given later in the file satisfies an earlier answer; a
    // Goto that is present is never empty, since an empty Goto value already failed parseTalkGoto.
    for (const Pending& a : answers) {
        // The answer may have been emptied by a later line of the same key.
        if (file.get(a.section, a.choiceKey).empty()) continue;
        if (file.get(a.section, a.gotoKey).empty())
            fail(fileName, a.line, "the answer '" + a.choiceKey + "' has no " + a.gotoKey);
    }
    return file;
}

// Only letters, digits, '_' and '-' pass, so the name cannot add folders to the path; "Mayor"
// gives "Configs/Talk/mayor.tlk".
std::string TalkFile::pathFor(const std::string& conversationName) {
    if (conversationName.empty() || conversationName.size() > kMaxNameBytes)
        throw TalkFileError("The conversation name '" + conversationName + "' must have 1 to " +
                            std::to_string(kMaxNameBytes) + " characters");
    for (char c : conversationName)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            throw TalkFileError("The conversation name '" + conversationName +
                                "' may hold only letters, digits, '_' and '-'");
    return "Configs/Talk/" + toLowerCopy(conversationName) + ".tlk";
}

TalkFile TalkFile::fromPack(const std::string& conversationName) {
    // pathFor runs even when there is no pack, so a bad name throws either way; without a pack the
    // result is an empty file whose name is the path, and found() is false.
    const auto pack = gamePack();
    const std::string path = pathFor(conversationName);
    if (!pack) {
        TalkFile empty;
        empty.fileName_ = path;
        return empty;
    }
    return fromPack(*pack, conversationName);
}

TalkFile TalkFile::fromPack(const Datapack& pack, const std::string& conversationName) {
    const std::string path = pathFor(conversationName);
    if (!pack.contains(path)) {
        TalkFile empty;
        empty.fileName_ = path;
        return empty;
    }
    std::string text;
    // A read failure that arrives as std::exception is rethrown as a TalkFileError prefixed with
    // the path.
    try {
        text = pack.readText(path);
    } catch (const std::exception& e) {
        throw TalkFileError(path + ": " + e.what());
    }
    return parse(text, path);
}

const std::string& TalkFile::get(const std::string& section, const std::string& key) const {
    // The function-local static gives absent keys a reference that stays valid; present keys refer
    // into the file's own map and live as long as the file.
    static const std::string kEmpty;
    const auto s = sections_.find(section);
    if (s == sections_.end()) return kEmpty;
    const auto k = s->second.find(key);
    return k == s->second.end() ? kEmpty : k->second;
}

std::int32_t TalkFile::getInt(const std::string& section, const std::string& key, std::int32_t def) const {
    std::int32_t n = 0;
    // An absent key gives "", which readInt refuses, so def comes back; "12x" also gives def.
    return readInt(get(section, key), n) ? n : def;
}

std::int32_t TalkFile::randomCount(const std::string& section) const {
    std::int32_t r = 0;
    while (r < kMaxRandomConversations && !get(section, "Random" + std::to_string(r) + "Line1").empty()) ++r;
    return r;
}

}  // namespace drav
