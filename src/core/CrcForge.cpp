#include "core/CrcForge.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "core/Crc32.h"

namespace drav {

// How it works. For names of a fixed length, CRC-32 is an affine map over GF(2)
// from the name's bits to the 32 bits of the id: flipping one bit of the suffix
// always flips the same set of id bits, whatever the prefix and the rest of the
// suffix are. So we start from a base suffix, pick 32 suffix bits whose flips are
// linearly independent, and solve one 32x32 linear system for the flips that turn
// crc32(prefix + base) into the wanted id.
//
// The flips must keep every character inside [A-Za-z0-9_]. Each suffix character
// therefore uses one of the options below: a base character and four bits such
// that every combination of flips of those bits is still an allowed character
// (e.g. bits 0,1,2,5 over 'H' give H-O and h-o). Using the same option for all
// eight characters gives only rank 31, so the options are chosen per character by
// a small search for a combination of full rank.

namespace {

struct Option {
    char base;
    std::array<int, 4> bits;
};

constexpr Option kOptions[] = {
    {'H', {0, 1, 2, 5}}, {'0', {0, 1, 2, 6}}, {'D', {0, 1, 3, 5}}, {'D', {0, 1, 4, 5}}, {'B', {0, 2, 3, 5}},
    {'B', {0, 2, 4, 5}}, {'A', {1, 2, 3, 5}}, {'A', {1, 2, 4, 5}},
};

// The id bits flipped by flipping bit `bit` of suffix character `pos` when
// `tailLength` fixed bytes follow the suffix.
std::uint32_t flipEffect(std::size_t pos, int bit, std::size_t tailLength) {
    std::string zeros(kForgedSuffixLength + tailLength, '\0');
    std::string flipped = zeros;
    flipped[pos] = static_cast<char>(1 << bit);
    return crc32Update(0, zeros) ^ crc32Update(0, flipped);
}

// Gaussian elimination over GF(2), one pivot per id bit. Each row remembers which
// of the (up to 32) chosen columns it is the sum of.
struct Basis {
    std::array<std::uint32_t, 32> row{};
    std::array<std::uint32_t, 32> combo{};
    std::array<bool, 32> used{};

    // Adds a column; false when it depends on the columns already added.
    bool add(std::uint32_t v, std::uint32_t columnMask) {
        std::uint32_t c = columnMask;
        for (int b = 31; b >= 0; --b) {
            if (!(v >> b & 1u)) continue;
            if (!used[b]) {
                used[b] = true;
                row[b] = v;
                combo[b] = c;
                return true;
            }
            v ^= row[b];
            c ^= combo[b];
        }
        return false;
    }
    // The columns whose sum is v (the basis has full rank).
    std::uint32_t solve(std::uint32_t v) const {
        std::uint32_t c = 0;
        for (int b = 31; b >= 0; --b) {
            if (!(v >> b & 1u)) continue;
            v ^= row[b];
            c ^= combo[b];
        }
        return c;
    }
};

struct Plan {
    std::array<int, kForgedSuffixLength> option{};  // index into kOptions per character
    Basis basis;
};

bool search(Plan& plan, std::size_t pos, std::size_t tailLength) {
    if (pos == kForgedSuffixLength) return true;
    for (int o = 0; o < int(std::size(kOptions)); ++o) {
        Basis saved = plan.basis;
        bool independent = true;
        for (int k = 0; k < 4 && independent; ++k) {
            const std::uint32_t column = std::uint32_t(pos * 4 + k);
            independent = plan.basis.add(flipEffect(pos, kOptions[o].bits[k], tailLength), 1u << column);
        }
        if (independent) {
            plan.option[pos] = o;
            if (search(plan, pos + 1, tailLength)) return true;
        }
        plan.basis = saved;
    }
    return false;
}

// The plan depends only on how many bytes follow the suffix; plans are made once.
const Plan& plan(std::size_t tailLength) {
    static std::mutex lock;
    static std::map<std::size_t, Plan> plans;
    std::lock_guard<std::mutex> guard(lock);
    auto it = plans.find(tailLength);
    if (it == plans.end()) {
        Plan result;
        if (!search(result, 0, tailLength)) throw std::logic_error("no full-rank choice of suffix bits");
        it = plans.emplace(tailLength, result).first;
    }
    return it->second;
}

}  // namespace

bool isForgedSuffixChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string forgeCrcName(std::string_view prefix, std::uint32_t id, std::string_view tail) {
    if (prefix.find('\0') != std::string_view::npos || tail.find('\0') != std::string_view::npos)
        throw std::invalid_argument("a forged name cannot hold a NUL byte");
    const Plan& p = plan(tail.size());
    std::string name(prefix);
    for (std::size_t i = 0; i < kForgedSuffixLength; ++i) name += kOptions[p.option[i]].base;
    name += tail;
    const std::uint32_t flips = p.basis.solve(crc32Update(0, name) ^ id);
    for (std::size_t i = 0; i < kForgedSuffixLength; ++i) {
        for (int k = 0; k < 4; ++k) {
            if (flips >> (i * 4 + k) & 1u) name[prefix.size() + i] ^= static_cast<char>(1 << kOptions[p.option[i]].bits[k]);
        }
    }
    return name;
}

std::vector<ForgedName> parseForgedNames(const std::string& text, std::vector<std::string>* errors) {
    std::vector<ForgedName> result;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto bad = [&](const std::string& why) {
        if (errors) errors->push_back("line " + std::to_string(number) + ": " + why);
    };
    constexpr const char* kBlanks = " \t\r";
    while (std::getline(in, line)) {
        ++number;
        const auto first = line.find_first_not_of(kBlanks);
        if (first == std::string::npos || line[first] == '#') continue;
        const auto last = line.find_last_not_of(kBlanks);
        const std::string body = line.substr(first, last - first + 1);
        const auto gap = body.find_first_of(kBlanks);
        if (gap == std::string::npos) {
            bad("an id without a name");
            continue;
        }
        const std::string idText = body.substr(0, gap);
        const std::string name = body.substr(body.find_first_not_of(kBlanks, gap));
        if (idText.size() < 3 || idText.size() > 10 || idText[0] != '0' || (idText[1] != 'x' && idText[1] != 'X') ||
            idText.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) {
            bad("\"" + idText + "\" is not a hexadecimal id like 0x4EA4BBD9");
            continue;
        }
        result.push_back({static_cast<std::uint32_t>(std::stoul(idText.substr(2), nullptr, 16)), name, number});
    }
    return result;
}

}  // namespace drav
