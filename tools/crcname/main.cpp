// drav_crcname <prefix> <id> [<prefix> <id>...]
//     Prints, for each pair, a line "0xID name" for content/ForgedNames.txt: the
//     prefix followed by an 8-character suffix that makes the name hash to the id.
// drav_crcname --check <list file>
//     Checks that every name in a list of forged names hashes to its id.
// drav_crcname --search [--words <list>] [--longest <n>] <id> <pattern>...
//     Prints a line "0xID name" for every name of words that a pattern makes and that
//     hashes to the id (WordSearch.h tells the patterns). The words come from Debian's
//     English word list (package wamerican) unless --words names another;
//     --longest leaves out the words of more than n letters.
#include <algorithm>
#include <cerrno>
#include <exception>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "WordSearch.h"
#include "core/Crc32.h"
#include "core/CrcForge.h"

namespace {

constexpr const char* kDefaultWordList = "/usr/share/dict/american-english";

int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s <prefix> <id> [<prefix> <id>...]\n"
                 "       %s --check <list file>\n"
                 "       %s --search [--words <list>] [--longest <n>] <id> <pattern>...\n"
                 "ids are decimal or hexadecimal with 0x; a \"*\" in a prefix marks where the\n"
                 "suffix goes, so the rest of the name stays fixed (\"Sheets/Icons*.png\").\n"
                 "In a pattern %%w is any word of the list, %%W the same capitalised, {a,b,c}\n"
                 "one of the words given: \"of %%w %%w\", \"%%W's %%w\", \"{Jagged,Barbed} %%w\".\n"
                 "The default list is %s (Debian package wamerican).\n",
                 self, self, self, kDefaultWordList);
    return 2;
}

bool parseId(const char* text, std::uint32_t& id) {
    if (!*text || *text == '-' || *text == '+') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 0);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return false;
    id = static_cast<std::uint32_t>(v);
    return true;
}

int check(const char* file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "drav_crcname: cannot read %s\n", file);
        return 1;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<std::string> errors;
    const auto names = drav::parseForgedNames(ss.str(), &errors);
    for (const auto& n : names) {
        if (drav::crc32OfString(n.name) != n.id)
            errors.push_back("line " + std::to_string(n.line) + ": \"" + n.name + "\" does not hash to its id");
    }
    for (const auto& e : errors) std::fprintf(stderr, "%s: %s\n", file, e.c_str());
    if (!errors.empty()) return 1;
    std::printf("%s: %zu names hash to their ids\n", file, names.size());
    return 0;
}

int search(int argc, char** argv) {
    std::string wordFile = kDefaultWordList;
    std::size_t longest = 0;
    int i = 2;
    for (; i + 1 < argc; i += 2) {
        const std::string opt = argv[i];
        if (opt == "--words") {
            wordFile = argv[i + 1];
        } else if (opt == "--longest") {
            std::uint32_t n = 0;
            if (!parseId(argv[i + 1], n) || n == 0) {
                std::fprintf(stderr, "drav_crcname: \"%s\" is not a number of letters\n", argv[i + 1]);
                return 2;
            }
            longest = n;
        } else {
            break;
        }
    }
    if (argc - i < 2) return usage(argv[0]);
    std::uint32_t id = 0;
    if (!parseId(argv[i], id)) {
        std::fprintf(stderr, "drav_crcname: \"%s\" is not a 32-bit id\n", argv[i]);
        return 2;
    }
    std::ifstream in(wordFile, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "drav_crcname: cannot read the word list %s%s\n", wordFile.c_str(),
                     wordFile == kDefaultWordList ? " (install Debian's wamerican, or give --words)" : "");
        return 1;
    }
    auto words = drav::crcname::readWordList(in);
    if (longest > 0)
        words.erase(std::remove_if(words.begin(), words.end(), [&](const std::string& w) { return w.size() > longest; }),
                    words.end());
    for (int k = i + 1; k < argc; ++k) {
        const auto pattern = drav::crcname::parsePattern(argv[k], words);
        std::fprintf(stderr, "%s: %llu names\n", argv[k], static_cast<unsigned long long>(pattern.size()));
        drav::crcname::searchPattern(pattern, id, [&](const std::string& name) {
            std::printf("0x%08X %s\n", static_cast<unsigned>(id), name.c_str());
            std::fflush(stdout);
        });
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) try {
    if (argc == 3 && std::string(argv[1]) == "--check") return check(argv[2]);
    if (argc >= 2 && std::string(argv[1]) == "--search") return search(argc, argv);
    if (argc < 3 || (argc - 1) % 2 != 0) return usage(argv[0]);
    for (int i = 1; i + 1 < argc; i += 2) {
        std::uint32_t id = 0;
        if (!parseId(argv[i + 1], id)) {
            std::fprintf(stderr, "drav_crcname: \"%s\" is not a 32-bit id\n", argv[i + 1]);
            return 2;
        }
        // A "*" in the prefix marks where the suffix goes; what follows it stays fixed.
        const std::string pattern = argv[i];
        const auto star = pattern.find('*');
        const std::string name = star == std::string::npos
                                     ? drav::forgeCrcName(pattern, id)
                                     : drav::forgeCrcName(pattern.substr(0, star), id, pattern.substr(star + 1));
        std::printf("0x%08X %s\n", static_cast<unsigned>(id), name.c_str());
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "drav_crcname: %s\n", e.what());
    return 1;
}
