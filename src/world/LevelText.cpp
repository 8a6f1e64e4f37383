/*
 * Compiles the level text format into a Level, and reads the shared legend file. Text is split
 * into numbered lines, and a Parser bound to the file name turns each bad line into a
 * LevelTextError naming the file and the line. compileLevelText works in two passes. The first
 * collects the name, size, legend entries, outdoor rectangles, map rows and placed lines in any
 * order, except that size must precede map. The second builds the level, fills its cells, applies
 * the rectangles in file order, then adds tags, spawns, groups and custom data.
 */
#include "world/LevelText.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

#include "core/Crc32.h"
#include "world/Level.h"
#include "world/LevelFile.h"

namespace drav {

namespace {

// A line's text with its 1-based number in the file, kept so any later error can still point at
// it.
struct Line {
    std::string text;
    int number = 0;
};

// getline drops each newline, so text ending in a newline yields no extra empty line, while a last
// line without one still counts.
std::vector<Line> splitLines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string s;
    int n = 0;
    while (std::getline(in, s)) {
        ++n;
        // Removing a trailing '\r' lets files with Windows line ends parse like the rest.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        lines.push_back({s, n});
    }
    return lines;
}

// Only spaces and tabs count as blanks; an all-blank line becomes empty, which isComment then
// skips.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

class Parser {
public:
    Parser(const std::string& file) : file_(file) {}

    [[noreturn]] void fail(int line, const std::string& what) const {
        throw LevelTextError(file_ + ":" + std::to_string(line) + ": " + what);
    }

    // Accepts only a whole decimal int32: strtoll must consume every character, set no range
    // error, and give a value that fits 32 bits. So "12x" fails at 'x' and "3000000000" fails the
    // bound. The empty check is needed because strtoll reads "" as 0 with end already at the
    // terminator.
    std::int32_t number(int line, const std::string& word, const char* what) const {
        errno = 0;
        char* end = nullptr;
        const long long v = std::strtoll(word.c_str(), &end, 10);
        if (word.empty() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
            fail(line, std::string("\"") + word + "\" is not a number (" + what + ")");
        return static_cast<std::int32_t>(v);
    }

    // The first word of the rest and what follows it (blanks between dropped).
    static std::pair<std::string, std::string> word(const std::string& s) {
        const std::string t = trimmed(s);
        const auto sp = t.find_first_of(" \t");
        if (sp == std::string::npos) return {t, {}};
        // For example, "  a  b c" gives {"a", "b c"}.
        return {t.substr(0, sp), trimmed(t.substr(sp))};
    }

    // Shared by the legend file and a level's own block lines. A later entry for the same
    // character overwrites the earlier one, which is how a level's entries override the base
    // legend.
    void legendEntry(LevelLegend& legend, int line, const std::string& rest) const {
        const auto [ch, tail] = word(rest);
        const auto [id, extra] = word(tail);
        if (id.empty() || !extra.empty()) fail(line, "a legend entry is \"block <char> <id>\"");
        char c = 0;
        // "space" is the only way to name the blank, since word() strips blanks from both edges.
        if (ch == "space")
            c = ' ';
        else if (ch.size() == 1)
            c = ch[0];
        else
            fail(line, "a legend character is one character or \"space\", not \"" + ch + "\"");
        const std::int32_t block = number(line, id, "block id");
        if (block < 0) fail(line, "a block id cannot be negative");
        legend[c] = block;
    }

private:
    std::string file_;
};

// Takes an already trimmed line, so a '#' after leading blanks also starts a comment.
bool isComment(const std::string& t) { return t.empty() || t[0] == '#'; }

}  // namespace

LevelLegend parseLevelLegend(const std::string& text, const std::string& file) {
    Parser p(file);
    LevelLegend legend;
    for (const Line& l : splitLines(text)) {
        const std::string t = trimmed(l.text);
        if (isComment(t)) continue;
        const auto [key, rest] = Parser::word(t);
        // Any non-comment line other than block fails the whole legend.
        if (key != "block") p.fail(l.number, "a legend file holds only \"block <char> <id>\" lines");
        p.legendEntry(legend, l.number, rest);
    }
    return legend;
}

std::unique_ptr<Level> compileLevelText(const std::string& text, const LevelLegend& baseLegend,
                                        const std::string& file) {
    Parser p(file);
    // A copy, so the text's own block lines override base entries for this level only.
    LevelLegend legend = baseLegend;
    const std::vector<Line> lines = splitLines(text);
    std::string name;
    // -1 marks that no size has been seen yet; both the map keyword and the final check rely on
    // it.
    std::int32_t w = -1, h = -1;
    struct Rectangle {
        bool outdoor;
        std::int32_t x, y, w, h;
        int line;
    };
    std::vector<Rectangle> areas;
    std::vector<Line> rows;
    int mapLine = 0;
    // Placed lines wait until the map exists, because their cells are checked against its bounds
    // and a group's default id needs the final name.
    std::vector<std::pair<Line, std::string>> placed;  // tag, spawn, group, custom lines by keyword

    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const std::string t = trimmed(l.text);
        if (isComment(t)) continue;
        const auto [key, rest] = Parser::word(t);
        if (key == "name") {
            name = rest;
        } else if (key == "size") {
            std::istringstream in(rest);
            std::string a, b, extra;
            in >> a >> b >> extra;
            if (b.empty() || !extra.empty()) p.fail(l.number, "\"size\" takes a width and a height");
            w = p.number(l.number, a, "width");
            h = p.number(l.number, b, "height");
            if (w < 1 || h < 1 || w > kMaxLevelSide || h > kMaxLevelSide)
                p.fail(l.number, "the size must lie between 1 and " + std::to_string(kMaxLevelSide));
        } else if (key == "block") {
            p.legendEntry(legend, l.number, rest);
        } else if (key == "outdoor" || key == "indoor") {
            // "outdoor all" and "outdoor none" become a rectangle from 0,0 spanning INT32_MAX both
            // ways, covering every cell. "indoor all" has no such form and falls through to the
            // four-number check, which it fails.
            if (key == "outdoor" && (rest == "all" || rest == "none")) {
                areas.push_back({rest == "all", 0, 0, INT32_MAX, INT32_MAX, l.number});
                continue;
            }
            std::istringstream in(rest);
            std::string a[4], extra;
            in >> a[0] >> a[1] >> a[2] >> a[3] >> extra;
            if (a[3].empty() || !extra.empty()) p.fail(l.number, "\"" + key + "\" takes x y w h");
            Rectangle r{key == "outdoor", p.number(l.number, a[0], "x"), p.number(l.number, a[1], "y"),
                        p.number(l.number, a[2], "w"), p.number(l.number, a[3], "h"), l.number};
            // Negative x or y are accepted; only the part that overlaps the map takes effect.
            if (r.w < 0 || r.h < 0) p.fail(l.number, "a rectangle cannot have a negative size");
            areas.push_back(r);
        } else if (key == "map") {
            if (h < 0) p.fail(l.number, "\"size\" must come before \"map\"");
            if (mapLine) p.fail(l.number, "a level has one map");
            mapLine = l.number;
            // The next h lines are taken verbatim as rows, even blank or '#'-starting ones.
            // Advancing i past them keeps the loop from reading them as keywords.
            for (std::int32_t y = 0; y < h; ++y) {
                if (i + 1 >= lines.size())
                    p.fail(l.number, "the map has " + std::to_string(y) + " rows, the size says " + std::to_string(h));
                rows.push_back(lines[++i]);
            }
        } else if (key == "tag" || key == "spawn" || key == "group" || key == "custom") {
            placed.push_back({l, key});
        } else {
            p.fail(l.number, "unknown line \"" + key + "\"");
        }
    }
    // Errors for a missing section point at the last line of the file.
    if (w < 0) p.fail(static_cast<int>(lines.size()), "the level has no \"size\"");
    if (!mapLine) p.fail(static_cast<int>(lines.size()), "the level has no \"map\"");
    if (name.size() > 1000) p.fail(1, "the level name is too long");

    auto level = std::make_unique<Level>(w, h);
    level->name = name;
    std::set<std::int32_t> distinct;
    for (std::int32_t y = 0; y < h; ++y) {
        const Line& row = rows[static_cast<std::size_t>(y)];
        // In a 6-wide map, a 4-character row gets blanks in columns 5 and 6, so the legend then
        // needs a blank entry. A 7-character row fails.
        if (static_cast<std::int32_t>(row.text.size()) > w)
            p.fail(row.number, "the row is " + std::to_string(row.text.size()) + " characters long, the level " +
                                   std::to_string(w) + " wide");
        for (std::int32_t x = 0; x < w; ++x) {
            const char c = x < static_cast<std::int32_t>(row.text.size()) ? row.text[static_cast<std::size_t>(x)] : ' ';
            const auto it = legend.find(c);
            if (it == legend.end())
                p.fail(row.number, std::string("the character '") + c + "' at column " + std::to_string(x + 1) +
                                       " is not in the legend");
            level->setBlock({x, y}, it->second);
            distinct.insert(it->second);
        }
    }
    // Distinct block ids are counted, not characters, so two characters mapped to one id count
    // once.
    if (distinct.size() > kMaxLevelPaletteSize)
        p.fail(mapLine, "the map uses " + std::to_string(distinct.size()) + " distinct blocks, more than " +
                            std::to_string(kMaxLevelPaletteSize));
    // Rectangles apply in file order. "outdoor all" followed by "indoor 2 2 3 3" leaves a 3 by 3
    // indoor patch. The 64-bit sums keep x + w from overflowing for the INT32_MAX-sized
    // rectangles.
    for (const Rectangle& r : areas)
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                if (std::int64_t{x} >= r.x && std::int64_t{y} >= r.y && std::int64_t{x} < std::int64_t{r.x} + r.w &&
                    std::int64_t{y} < std::int64_t{r.y} + r.h) {
                    LevelCell& c = level->cells[level->indexOf({x, y})];
                    c.flags = r.outdoor ? (c.flags | LevelCell::kOutdoor) : (c.flags & ~LevelCell::kOutdoor);
                }

    // Reads the first two words as a cell that must lie inside the map, and hands the rest of the
    // line back through tail.
    auto cellOf = [&](const Line& l, const std::string& rest, std::string& tail) {
        const auto [a, r1] = Parser::word(rest);
        const auto [b, r2] = Parser::word(r1);
        const IntVector2 c{p.number(l.number, a, "x"), p.number(l.number, b, "y")};
        if (!level->contains(c))
            p.fail(l.number, "the cell (" + a + ", " + b + ") lies outside the " + std::to_string(w) + " x " +
                                 std::to_string(h) + " map");
        tail = r2;
        return c;
    };
    // Counts groups in file order to seed the default id together with the level name. The same
    // text therefore gives the same ids on each build, but reordering group lines changes them.
    // The counter advances even for a group with an explicit id=.
    int groupIndex = 0;
    for (const auto& [l, key] : placed) {
        // Drops the keyword again from the stored line to get its arguments.
        const std::string rest = Parser::word(trimmed(l.text)).second;
        std::string tail;
        if (key == "custom") {
            std::istringstream in(rest);
            std::string k, v, extra;
            in >> k >> v >> extra;
            if (v.empty() || !extra.empty()) p.fail(l.number, "\"custom\" takes a key and a value");
            char* end = nullptr;
            // strtod rather than number, so the value may have a fraction; an empty value was
            // already rejected above.
            const double value = std::strtod(v.c_str(), &end);
            if (*end != '\0') p.fail(l.number, "\"" + v + "\" is not a number");
            // A repeated key overwrites the earlier value.
            level->data.customData[p.number(l.number, k, "key")] = value;
            continue;
        }
        const IntVector2 c = cellOf(l, rest, tail);
        if (key == "tag") {
            if (tail.empty()) p.fail(l.number, "a tag needs a text");
            level->tags.push_back({c, tail});
        } else if (key == "spawn") {
            if (tail.empty()) p.fail(l.number, "a spawn needs an item expression");
            level->spawns.push_back({tail, c.x, c.y, 0});
        } else {
            // Looking the slot up first makes a full level fail before any field is parsed. The
            // group built below is copied into the slot only once every field has passed.
            CreatureGroup* g = level->freeGroupSlot();
            if (!g) p.fail(l.number, "a level holds at most 100 groups");
            CreatureGroup group;
            group.id = crc32OfString(name + ":" + std::to_string(groupIndex++));
            group.x = c.x;
            group.y = c.y;
            // key=value pairs; a quoted value may hold blanks.
            std::size_t pos = 0;
            // Fields are split by hand, not at every blank: name="Old Guard" keeps its inner
            // blank, while an unquoted value ends at the next blank or tab.
            while (pos < tail.size()) {
                while (pos < tail.size() && (tail[pos] == ' ' || tail[pos] == '\t')) ++pos;
                if (pos >= tail.size()) break;
                const auto eq = tail.find('=', pos);
                if (eq == std::string::npos) p.fail(l.number, "a group field is key=value");
                const std::string k = tail.substr(pos, eq - pos);
                std::string v;
                pos = eq + 1;
                // A quoted value runs to the next quote with no escapes, so a value cannot contain
                // a quote.
                if (pos < tail.size() && tail[pos] == '"') {
                    const auto close = tail.find('"', pos + 1);
                    if (close == std::string::npos) p.fail(l.number, "a quoted value is not closed");
                    v = tail.substr(pos + 1, close - pos - 1);
                    pos = close + 1;
                } else {
                    const auto sp = tail.find_first_of(" \t", pos);
                    v = tail.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos);
                    pos = sp == std::string::npos ? tail.size() : sp;
                }
                if (k == "type") {
                    group.representativeType = p.number(l.number, v, "type");
                } else if (k == "members") {
                    std::istringstream in(v);
                    std::string m;
                    // members=3,4,4 adds three members in order. An empty piece such as in "3,,4"
                    // fails as a number, and a false return from addMember fails with the limits
                    // the message names.
                    while (std::getline(in, m, ','))
                        if (!group.addMember(p.number(l.number, m, "member")))
                            p.fail(l.number, "a group holds at most 50 members, each a type from 0 to 65535");
                } else if (k == "hostility") {
                    group.hostility = p.number(l.number, v, "hostility");
                    if (group.hostility < 0 || group.hostility > 5) p.fail(l.number, "hostility is 0 to 5");
                } else if (k == "name") {
                    if (v.size() > CreatureGroup::kMaxNameLength) p.fail(l.number, "a group name holds 39 bytes");
                    group.setName(v);
                } else if (k == "tag") {
                    group.tag = p.number(l.number, v, "tag");
                } else if (k == "aware") {
                    group.aware = p.number(l.number, v, "aware");
                } else if (k == "sleeping") {
                    group.sleeping = p.number(l.number, v, "sleeping") != 0;
                } else if (k == "evade") {
                    // evade=0 sets bit 0 of state[0]; any other value leaves the state untouched.
                    if (p.number(l.number, v, "evade") == 0) group.state[0] |= 1u;
                } else if (k == "id") {
                    // An explicit id replaces the derived one; a negative number converts modulo
                    // 2^32 to a large unsigned id.
                    group.id = static_cast<std::uint32_t>(p.number(l.number, v, "id"));
                } else {
                    p.fail(l.number, "unknown group field \"" + k + "\"");
                }
            }
            // Checked after the whole line, so type= may appear anywhere among the fields.
            if (group.representativeType <= 0) p.fail(l.number, "a group needs a type above 0");
            // A group without members= gets its representative type as its single member.
            if (group.memberCount == 0) group.addMember(group.representativeType);
            *g = std::move(group);
        }
    }
    // Runs only after every cell, rectangle and group is in place.
    applyBlockFriendlyTags(*level);
    return level;
}

}  // namespace drav
