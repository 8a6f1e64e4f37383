#pragma once
// Readable names for a fixed CRC-32, searched among combinations of dictionary words.
//
// A pattern is text with slots: "%w" stands for any word of the list as it is
// written (lower case), "%W" for any word capitalised, "{fire,flame,blaze}" for one of
// the words between the braces. "of %w %w", "%W's %w" and "{Barbed,Jagged} %w %w"
// are patterns. The search gives every name the pattern makes whose CRC-32 is the
// id.
//
// CRC-32 is linear in its bytes, so the slot with the most words needs no loop: the
// name prefix + w + suffix hashes to the id exactly when the register of w, started
// from zero and pushed through |suffix| zero bytes, equals ~id xor the register of
// the suffix from zero xor the prefix's register pushed through |w + suffix| zeros.
// That slot's words are kept in tables by that value (one per length of word and of
// suffix), and each prefix and suffix costs one look-up per word length. A pattern
// thus walks every slot but its largest: "of %w %w" costs as much as "of %w".
#include <cstdint>
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace drav::crcname {

// The words of a list, one a line: those made of the letters a-z alone, so that
// names, abbreviations and possessives ("Aaron", "ABC", "aardvark's") stay out.
std::vector<std::string> readWordList(std::istream& in);

// A pattern split into parts; each part is the list of texts it may stand for (a
// literal has one).
struct Pattern {
    std::vector<std::vector<std::string>> parts;
    // How many names the pattern makes (saturates at UINT64_MAX).
    std::uint64_t size() const;
};

// Throws std::invalid_argument on a brace that is not closed, an empty choice, or a
// "%" followed by anything but "w" or "W".
Pattern parsePattern(std::string_view text, const std::vector<std::string>& words);

// Calls found() with every name the pattern makes that hashes to id.
void searchPattern(const Pattern& pattern, std::uint32_t id, const std::function<void(const std::string&)>& found);

}  // namespace drav::crcname
