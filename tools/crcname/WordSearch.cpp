/*
 * Finds names that hash to a given CRC-32. readWordList gives a sorted list of unique lower-case
 * words; parsePattern turns pattern text into parts, merging all fixed text into single-text
 * parts. searchPattern picks the largest part and walks every prefix recursively, starting from
 * the all-ones register. For each prefix it precomputes the prefix register shifted through zeros,
 * then walks every suffix from a zero register and looks up matching texts of the picked part in
 * tables built lazily per suffix length. All register arithmetic is the plain table update over
 * detail::kCrcTable, without the final inversion.
 */
#include "WordSearch.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "core/Crc32.h"

namespace drav::crcname {

namespace {

// The raw CRC register (no inversion at either end) after bytes, from reg.
std::uint32_t pushBytes(std::uint32_t reg, std::string_view bytes) {
    // Reflected, table-driven update: the low byte of reg xor the input byte indexes the table,
    // and the result is xored with reg shifted right by 8.
    for (char ch : bytes) reg = detail::kCrcTable[(reg ^ static_cast<unsigned char>(ch)) & 0xFFu] ^ (reg >> 8);
    return reg;
}

// Same update as pushBytes with a zero input byte, repeated count times; this moves a register's
// contribution past count bytes of following text.
std::uint32_t pushZeros(std::uint32_t reg, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) reg = detail::kCrcTable[reg & 0xFFu] ^ (reg >> 8);
    return reg;
}

// Only the first byte is upper-cased; an empty word stays empty.
std::string capitalised(const std::string& word) {
    std::string w = word;
    if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    return w;
}

// A part holding exactly one text is fixed, so new literal text is appended to it. For example,
// with a one-word list ["ash"], "%w x" ends as the single part ["ash x"].
void addLiteral(Pattern& p, const std::string& text) {
    if (text.empty()) return;
    // A part of one text is fixed, whatever made it: literals join it.
    if (!p.parts.empty() && p.parts.back().size() == 1)
        p.parts.back()[0] += text;
    else
        p.parts.push_back({text});
}

}  // namespace

// Trailing '\r' is dropped so CRLF lists read the same; empty lines are skipped, and sorting then
// unique removes duplicate words.
std::vector<std::string> readWordList(std::istream& in) {
    std::vector<std::string> words;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; })) words.push_back(line);
    }
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Product of the part sizes: for parts of sizes 1, 3 and 2 it is 6. Any empty part gives 0, and
// the division test catches overflow before the multiply and saturates instead.
std::uint64_t Pattern::size() const {
    std::uint64_t n = 1;
    for (const auto& part : parts) {
        if (part.empty()) return 0;
        if (n > std::numeric_limits<std::uint64_t>::max() / part.size()) return std::numeric_limits<std::uint64_t>::max();
        n *= part.size();
    }
    return n;
}

Pattern parsePattern(std::string_view text, const std::vector<std::string>& words) {
    Pattern p;
    std::string literal;
    auto flush = [&] {
        addLiteral(p, literal);
        literal.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 1 >= text.size() || (text[i + 1] != 'w' && text[i + 1] != 'W'))
                throw std::invalid_argument("\"%\" must be followed by w or W in \"" + std::string(text) + "\"");
            // Consumes the w or W, so the loop's ++i then moves past the whole slot.
            const bool cap = text[++i] == 'W';
            // An empty word list is an error only when a slot needs it; patterns without %w parse
            // without words.
            if (words.empty()) throw std::invalid_argument("the word list is empty");
            flush();
            std::vector<std::string> part;
            part.reserve(words.size());
            for (const auto& w : words) part.push_back(cap ? capitalised(w) : w);
            p.parts.push_back(std::move(part));
        } else if (c == '{') {
            // The choices run to the first '}' after the '{'; "{}" and "{a,,b}" both throw below
            // on the empty choice.
            const auto close = text.find('}', i);
            if (close == std::string_view::npos)
                throw std::invalid_argument("a \"{\" is not closed in \"" + std::string(text) + "\"");
            std::vector<std::string> part;
            std::string_view inner = text.substr(i + 1, close - i - 1);
            std::size_t start = 0;
            while (true) {
                const auto comma = inner.find(',', start);
                const auto choice = inner.substr(start, comma == std::string_view::npos ? inner.npos : comma - start);
                if (choice.empty()) throw std::invalid_argument("an empty choice in \"" + std::string(text) + "\"");
                part.emplace_back(choice);
                if (comma == std::string_view::npos) break;
                start = comma + 1;
            }
            i = close;
            // One choice is fixed text, so it joins the running literal; "x{y}z" becomes the one
            // part ["xyz"].
            if (part.size() == 1) {
                literal += part[0];
            } else {
                flush();
                p.parts.push_back(std::move(part));
            }
        } else {
            literal += c;
        }
    }
    flush();
    // Empty pattern text gives one part holding the empty string, so size() is 1 and the empty
    // name is still tried.
    if (p.parts.empty()) p.parts.push_back({""});
    return p;
}

void searchPattern(const Pattern& pattern, std::uint32_t id, const std::function<void(const std::string&)>& found) {
    const auto& parts = pattern.parts;
    // A size of 0 means some part has no texts, so no name can be made.
    if (parts.empty() || pattern.size() == 0) return;
    // The part with the most texts is looked up; the parts before it (the prefix) and
    // after it (the suffix) are walked. Any other choice costs as many walks as its
    // size, and this one as many look-ups as it has lengths.
    std::size_t pick = 0;
    // Strict greater-than keeps the earliest part on ties.
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i].size() > parts[pick].size()) pick = i;
    const auto& picked = parts[pick];

    // For a suffix of length n, the picked texts by length, each keyed by its register
    // from zero pushed through n zeros. Made when a suffix of that length first comes.
    using Table = std::unordered_multimap<std::uint32_t, std::uint32_t>;
    // ownReg[k] is the register of picked[k] started from zero; longest bounds the per-length
    // table index.
    std::vector<std::uint32_t> ownReg(picked.size());
    std::size_t longest = 0;
    for (std::size_t k = 0; k < picked.size(); ++k) {
        ownReg[k] = pushBytes(0, picked[k]);
        longest = std::max(longest, picked[k].size());
    }
    // Distinct text lengths in ascending order, so each suffix does one look-up per length.
    std::vector<std::size_t> lengths;
    for (const auto& t : picked) lengths.push_back(t.size());
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    std::unordered_map<std::size_t, std::vector<Table>> bySuffixLength;
    // For one suffix length, a vector indexed by text length whose tables map each picked text's
    // register, shifted through that many zeros, to its index. Built the first time that suffix
    // length occurs, then reused from the cache.
    auto tablesFor = [&](std::size_t suffixLength) -> const std::vector<Table>& {
        auto it = bySuffixLength.find(suffixLength);
        if (it != bySuffixLength.end()) return it->second;
        std::vector<Table> tables(longest + 1);
        for (std::uint32_t k = 0; k < picked.size(); ++k)
            tables[picked[k].size()].emplace(pushZeros(ownReg[k], suffixLength), k);
        return bySuffixLength.emplace(suffixLength, std::move(tables)).first->second;
    };
    // The search compares raw registers, so the id is inverted once here instead of inverting
    // every candidate.
    const std::uint32_t wanted = ~id;

    std::string prefix, suffix;
    // shifted[n] is the prefix register after n zero bytes; it is indexed by the picked text's
    // length plus the suffix length.
    std::vector<std::uint32_t> shifted;  // the prefix's register through 0..n zeros
    std::vector<std::uint32_t> matches;
    // The suffix is walked from its register from zero; at its end every length of the
    // picked part is looked up.
    std::function<void(std::size_t, std::uint32_t)> walkSuffix = [&](std::size_t part, std::uint32_t reg) {
        if (part == parts.size()) {
            const auto& tables = tablesFor(suffix.size());
            for (const std::size_t len : lengths) {
                // Key: wanted xor the suffix register xor the prefix register shifted past len +
                // suffix bytes. For a 4-byte text and a 3-byte suffix, the prefix is shifted
                // through 7 zeros.
                const auto range = tables[len].equal_range(wanted ^ reg ^ shifted[len + suffix.size()]);
                matches.clear();
                for (auto it = range.first; it != range.second; ++it) matches.push_back(it->second);
                // Sorted by index, so matches come out in the picked part's order, whatever order
                // the multimap holds them in.
                std::sort(matches.begin(), matches.end());
                for (const std::uint32_t k : matches) found(prefix + picked[k] + suffix);
            }
            return;
        }
        // Each choice is appended, walked, then cut back to the kept size, so one suffix string
        // serves the whole recursion.
        for (const auto& choice : parts[part]) {
            const std::size_t keep = suffix.size();
            suffix += choice;
            walkSuffix(part + 1, pushBytes(reg, choice));
            suffix.resize(keep);
        }
    };
    // The sum of the longest text of each suffix part bounds the suffix length; with longest texts
    // of 3 and 5 it is 8, so shifted can reach every index used in the look-up.
    std::size_t longestSuffix = 0;
    for (std::size_t i = pick + 1; i < parts.size(); ++i) {
        std::size_t most = 0;
        for (const auto& t : parts[i]) most = std::max(most, t.size());
        longestSuffix += most;
    }
    std::function<void(std::size_t, std::uint32_t)> walkPrefix = [&](std::size_t part, std::uint32_t reg) {
        if (part == pick) {
            // Rebuilt for each prefix, since it starts from that prefix's register.
            shifted.assign(longest + longestSuffix + 1, 0);
            shifted[0] = reg;
            for (std::size_t n = 1; n < shifted.size(); ++n) shifted[n] = pushZeros(shifted[n - 1], 1);
            // The suffix starts from zero because its contribution is xored in separately, which
            // lets the same suffix walk work against any prefix.
            walkSuffix(pick + 1, 0);
            return;
        }
        for (const auto& choice : parts[part]) {
            const std::size_t keep = prefix.size();
            prefix += choice;
            walkPrefix(part + 1, pushBytes(reg, choice));
            prefix.resize(keep);
        }
    };
    // Starting from all ones matches the standard CRC-32 initial value; with the final inversion
    // folded into wanted, a match is a full CRC-32 equal to id.
    walkPrefix(0, 0xFFFFFFFFu);
}

}  // namespace drav::crcname
