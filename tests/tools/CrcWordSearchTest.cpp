// The CRC name tool's search among dictionary words: every name a pattern makes that
// hashes to the id is found, and nothing else, compared with trying each name in turn.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "WordSearch.h"
#include "core/Crc32.h"

namespace {

using drav::crcname::parsePattern;
using drav::crcname::readWordList;
using drav::crcname::searchPattern;

std::vector<std::string> words() {
    std::istringstream in("mastery\nfire\nice\nAaron\nof\nshock\nclub\ngiant\nABC\nhearth\nring\nhare's\nfire\n\nsmoke\r\n");
    return readWordList(in);
}

// Every name the pattern makes, by walking it in full.
void expand(const drav::crcname::Pattern& p, std::size_t part, const std::string& name, std::vector<std::string>& out) {
    if (part == p.parts.size()) {
        out.push_back(name);
        return;
    }
    for (const auto& choice : p.parts[part]) expand(p, part + 1, name + choice, out);
}

TEST(CrcWordSearch, TheWordListKeepsPlainLowerCaseWordsOnce) {
    EXPECT_EQ(words(), (std::vector<std::string>{"club", "fire", "giant", "hearth", "ice", "mastery", "of", "ring",
                                                  "shock", "smoke"}));
}

TEST(CrcWordSearch, FindsExactlyTheNamesThatHashToTheId) {
    const auto list = words();
    const char* patterns[] = {"of %w",        "of %w %w",           "%W %w",     "%W's %w",   "%W of %w",
                              "of %w mastery", "{Runed,Old} %w %w", "%w-%W ring", "%W",       "plain text",
                              "{a,b}{c,d}",    "%W %w %w",           "%W's {club,ring}", "{a,b} %w {c,de,f}"};
    for (const char* text : patterns) {
        SCOPED_TRACE(text);
        const auto pattern = parsePattern(text, list);
        std::vector<std::string> all;
        expand(pattern, 0, "", all);
        ASSERT_EQ(all.size(), pattern.size());
        std::map<std::uint32_t, std::set<std::string>> byId;
        for (const auto& name : all) byId[drav::crc32OfString(name)].insert(name);
        // Each name's own id finds it, and every name found for an id hashes to it.
        for (const auto& [id, expected] : byId) {
            std::set<std::string> found;
            searchPattern(pattern, id, [&](const std::string& n) {
                EXPECT_EQ(drav::crc32OfString(n), id) << n;
                EXPECT_TRUE(found.insert(n).second) << n << " found twice";
            });
            EXPECT_EQ(found, expected) << *expected.begin();
        }
    }
    // The names of the sample world that a search over a word list turns up.
    std::vector<std::string> found;
    searchPattern(parsePattern("of %w %w", list), drav::crc32("of fire mastery"),
                  [&](const std::string& n) { found.push_back(n); });
    EXPECT_EQ(found, std::vector<std::string>{"of fire mastery"});
}

TEST(CrcWordSearch, BadPatternsAreRefused) {
    const auto list = words();
    for (const char* bad : {"of %x", "of %", "{fire,ice", "{fire,,ice}", "{}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parsePattern(bad, list), std::invalid_argument);
    }
    EXPECT_THROW(parsePattern("of %w", {}), std::invalid_argument);
}

}  // namespace
