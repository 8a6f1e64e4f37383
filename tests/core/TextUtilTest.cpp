/*
 * Exercises the text helpers against fixed expected strings, covering several parts in turn.
 * Placeholder replacement applies patterns in list order, and a printf-like formatter works over a
 * list of FormatArg values, along with its named wrappers and its gold-piece wording. Smaller
 * helpers covered are lower-casing, concatenation and IntVector2 text. The last cases check the
 * StringArena pool of fixed-size blocks that StringTable stores its texts in, and the Stopwatch's
 * conversion of nanosecond stamps to seconds.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "core/StringArena.h"
#include "core/TextUtil.h"
#include "core/Time.h"

namespace {

using drav::FormatArg;

// replacePlaceholders takes each pair in turn and replaces only the first occurrence of its
// pattern in the text as changed so far. Two "%name" pairs therefore fill two slots, and a
// replacement that contains a later pair's pattern gets that pattern replaced as well.
TEST(ReplacePlaceholders, FirstOccurrenceInListOrder) {
    struct Case {
        const char* text;
        std::vector<drav::Placeholder> pairs;
        const char* result;
    };
    // A name placeholder made from nullptr replaces its pattern with nothing, and the pairs may
    // list patterns in a different order from the text.
    const Case cases[] = {
        {"%name hits %name.", {drav::makeNamePlaceholder("Ulla")}, "Ulla hits %name."},
        {"%name hits %name.", {drav::makeNamePlaceholder("Ulla"), drav::makeNamePlaceholder("Bo")}, "Ulla hits Bo."},
        {"Nothing to do.", {}, "Nothing to do."},
        {"No token here.", {drav::makeTextPlaceholder("x")}, "No token here."},
        // A replacement carrying a later pattern is replaced too.
        {"You see %text.", {drav::makeTextPlaceholder("%name's axe"), drav::makeNamePlaceholder("Bo")}, "You see Bo's axe."},
        {"%attacker hits %target for %mindamage.",
         {{"%target", "the orc"}, {"%attacker", "Ulla"}, {"%mindamage", "3"}},
         "Ulla hits the orc for 3."},
        {"abc", {{"", "X"}}, "abc"},  // an empty pattern changes nothing
        {"%name", {drav::makeNamePlaceholder(nullptr)}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(drav::replacePlaceholders(c.text, c.pairs), c.result) << c.text;
}

TEST(Format, DirectivesAndArguments) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* result;
    };
    // Arguments of the wrong kind are converted: a string under %d is printed as text, 7.9 under
    // %d becomes 7, and -1 under %u prints as the 32-bit unsigned value 4294967295. Unsupported
    // directives such as %n, %p and %* are copied through unchanged.
    const Case cases[] = {
        {"%d%%", {50}, "50%"},
        {"%s is being healed.", {"Ulla"}, "Ulla is being healed."},
        {"%s (%s %s) Mo: %d", {"Ulla", "Dwarf", "fighter", 7}, "Ulla (Dwarf fighter) Mo: 7"},
        {"%+d to all attributes", {3}, "+3 to all attributes"},
        {"%+d", {-2}, "-2"},
        {"[%5d|%-5d|%05d]", {42, 42, 42}, "[   42|42   |00042]"},
        {"%x %X %u", {255, 255, -1}, "ff FF 4294967295"},
        {"%.1f", {2.25f}, "2.2"},  // 2.25 widened to double, rounded as the formatter does
        {"%.2f", {1.0 / 3.0}, "0.33"},
        {"%5.2s|%-4s|", {"abcdef", "ab"}, "   ab|ab  |"},
        {"%c%c", {'o', "k"}, "ok"},
        {"%ld and %lld", {7, 8}, "7 and 8"},
        // Wrong kinds are converted, never read as something else.
        {"%d", {"text"}, "text"},
        {"%s", {12}, "12"},
        {"%d", {7.9}, "7"},
        {"%f", {2}, "2.000000"},
        // Missing arguments and unknown directives stay as written.
        {"%s and %s", {"one"}, "one and %s"},
        {"%n%p%*d%q", {1, 2, 3}, "%n%p%*d%q"},
        {"100%", {}, "100%"},
        {"%", {}, "%"},
        {"", {5}, ""},
        {"%99999999999d", {1}, nullptr},  // a huge width is capped; checked below
    };
    for (const auto& c : cases) {
        const std::string out = drav::formatText(c.format, c.args);
        if (c.result) {
            // For every case but the capped-width one, the whole output must match exactly.
            EXPECT_EQ(out, c.result) << c.format;
        }
        else EXPECT_EQ(out.size(), 999u) << c.format;
    }
}

TEST(Format, NamedFamily) {
    // formatString accepts both a C string and a std::string argument, and an empty format yields
    // an empty result whatever the argument.
    EXPECT_EQ(drav::formatString("%d%%", 50), "50%");
    EXPECT_EQ(drav::formatString("Hello %s!", "Bo"), "Hello Bo!");
    EXPECT_EQ(drav::formatString("Hello %s!", std::string("Bo")), "Hello Bo!");
    EXPECT_EQ(drav::formatStringI("Level %d", -3), "Level -3");
    EXPECT_EQ(drav::formatStringTwoArgs("%d/%d", 4, 9), "4/9");
    // formatStringTwoArgs mixes kinds in one call, here a string for %s and an int under %+d.
    EXPECT_EQ(drav::formatStringTwoArgs("%s: %+d", "Strength", 2), "Strength: +2");
    EXPECT_EQ(drav::formatStringFloat("%.1f", 2.25f), "2.2");
    EXPECT_EQ(drav::formatStringFloat("%.2f", 0.1f), "0.10");
    EXPECT_EQ(drav::formatString("", 5), "");
}

// The formatter rewrites "gold pieces" into the singular when an integer directive printed 1 just
// before it. Each directive is judged on its own, so "1 gold piece or 3 gold pieces" comes out of
// a single format string.
TEST(Format, OneCoinIsOneGoldPiece) {
    struct Case {
        const char* format;
        std::vector<drav::FormatArg> args;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"It costs %d gold pieces. You don't have that much.", {1}, "It costs 1 gold piece. You don't have that much."},
        {"It costs %d gold pieces.", {2}, "It costs 2 gold pieces."},
        {"It costs %d gold pieces.", {0}, "It costs 0 gold pieces."},
        {"It costs %d gold pieces.", {11}, "It costs 11 gold pieces."},
        {"%d gold pieces or %d gold pieces for all %d", {1, 3, 3}, "1 gold piece or 3 gold pieces for all 3"},
        {"Value:  %d gold pieces", {1}, "Value:  1 gold piece"},
        {"%d gold piecesmith", {1}, "1 gold piecesmith"},  // only the whole words
        {"%s gold pieces", {"1"}, "1 gold pieces"},        // a text is left as it is
    };
    for (const Case& c : cases)
        EXPECT_EQ(drav::formatText(c.format, std::span<const drav::FormatArg>(c.args)), c.expected) << c.format;
}

TEST(TextHelpers, LowerConcatAndCellText) {
    // Only ASCII letters are lowered; the two UTF-8 bytes of the non-ASCII letter come back
    // unchanged.
    EXPECT_EQ(drav::toLowerCopy("Fighter 2-H AXE \xC3\x84"), "fighter 2-h axe \xC3\x84");
    EXPECT_EQ(drav::concatTwoStrings("Dravi", "moor"), "Dravimoor");
    struct Case {
        drav::IntVector2 v;
        const char* text;
    };
    // INT32_MIN checks that the most negative coordinate prints in full, with no overflow in the
    // sign handling.
    const Case cases[] = {{{-1, 0}, "(-1,0)"}, {{3, -4}, "(3,-4)"}, {{INT32_MIN, 12}, "(-2147483648,12)"}};
    for (const auto& c : cases) {
        std::ostringstream out;
        out << std::hex << std::showpos;  // a stream's own flags must not change the form
        // With the stream's flags honoured, -1 would come out in hex with a plus sign shown; the
        // writer must produce "(x,y)" in plain decimal regardless.
        drav::writeIntVector2Text(out, c.v);
        EXPECT_EQ(out.str(), c.text);
        EXPECT_EQ(drav::intVector2Text(c.v), c.text);
    }
}

TEST(StringArena, BlocksFillAndKeysMoveToTheLatestText) {
    drav::StringArena arena;
    // An empty arena finds nothing and has allocated no block yet.
    EXPECT_EQ(arena.find({1, 0}), nullptr);
    EXPECT_EQ(arena.blockCount(), 0u);

    const std::string exact(65535, 'a');
    arena.add({1, 0}, exact);  // 65535 bytes and the NUL fill the first block
    ASSERT_EQ(arena.blockCount(), 1u);
    // used counts the NUL as well, so 65535 characters take the whole 65536-byte block.
    EXPECT_EQ(arena.currentBlock()->used, 65536);
    // "b" needs 2 bytes and the first block is full, so a second block is started.
    arena.add({2, 0}, "b");
    EXPECT_EQ(arena.blockCount(), 2u);
    EXPECT_EQ(std::string(arena.find({1, 0})), exact);
    EXPECT_STREQ(arena.find({2, 0}), "b");

    // A key added again finds the second text; the first stays where it was.
    const char* before = arena.find({2, 0});
    // Adding a key again stores a new copy and points the key at it. The old text stays at its
    // address, so a pointer taken earlier still reads "b".
    arena.add({2, 0}, "second");
    EXPECT_STREQ(arena.find({2, 0}), "second");
    EXPECT_STREQ(before, "b");
    // A key differing only in its second part is a separate entry and leaves {2, 0} alone.
    arena.add({2, 1}, "other language");
    EXPECT_STREQ(arena.find({2, 0}), "second");

    // Longer than a block: stored whole in a block of its own, the current block kept.
    const drav::StringArena::Block* current = arena.currentBlock();
    const std::string longer(200000, 'z');
    // 200000 bytes exceed a block, so the text gets a block sized for it while the partly used
    // current block stays current. The small text that follows therefore lands in the existing
    // block, and the count is 3: the full first block, the current one and the large one.
    arena.add({3, 0}, longer);
    EXPECT_EQ(std::strlen(arena.find({3, 0})), longer.size());
    EXPECT_EQ(arena.currentBlock(), current);
    arena.add({4, 0}, "small");
    EXPECT_EQ(arena.currentBlock(), current);
    EXPECT_EQ(arena.blockCount(), 3u);

    // A null text is stored as an empty string, so find still returns a readable pointer.
    arena.add({5, 0}, static_cast<const char*>(nullptr));
    EXPECT_STREQ(arena.find({5, 0}), "");
}

TEST(Stopwatch, ElapsedSeconds) {
    struct Case {
        // The stamps are signed 64-bit nanosecond counts.
        std::int64_t start, end;
        double seconds;
    };
    // 1.5e9 ns gives 1.5 s. The 999 ns case giving exactly 0.0 shows that the conversion drops
    // anything below a whole microsecond.
    const Case cases[] = {
        {1000, 1000, 0.0},
        {5'000'000'000, 6'500'000'000, 1.5},
        {0, 999, 0.0},                                 // below a microsecond
        {0, 5'000'000'000'000, 5000.0},                // past 71 minutes, no wrap
    };
    for (const auto& c : cases) {
        drav::Stopwatch w;
        w.startNs = c.start;
        w.endNs = c.end;
        EXPECT_DOUBLE_EQ(w.elapsedSeconds(), c.seconds);
    }
    drav::Stopwatch w;
    // A real start and stop can only be checked for a non-negative result, since the actual
    // interval varies from run to run.
    w.start();
    w.stop();
    EXPECT_GE(w.elapsedSeconds(), 0.0);
}

}  // namespace
