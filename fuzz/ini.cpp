// The [section] key=value reader over any text (saved-games list, talk files).
#include <cstdint>
#include <string>

#include "core/IniFile.h"
#include "support/FuzzSupport.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(drav::fuzz::asText(data, size));
    const drav::IniFile ini = drav::IniFile::fromText(text);
    DRAV_FUZZ_CHECK(ini.isReadOnly() && !ini.isModified());

    std::size_t keys = 0;
    for (const auto& [section, values] : ini.allSections()) {
        for (const auto& [key, value] : values) {
            ++keys;
            // Every value is read back through the lookups; only names the lookups'
            // trimming leaves alone are sure to be found.
            const std::string got = ini.get(section, key, "\x01");
            const bool plainName = section.empty() || (!isBlank(section.front()) && !isBlank(section.back()));
            if (plainName) DRAV_FUZZ_CHECK(got == value);
            (void)ini.getInt(section, key, -1);
            DRAV_FUZZ_CHECK(value.size() <= size && key.size() <= size);
        }
    }
    // Each key came from a line of its own.
    DRAV_FUZZ_CHECK(keys <= size);

    // The text the file would be written as reads back without trouble.
    const drav::IniFile again = drav::IniFile::fromText(ini.text());
    (void)again.allSections().size();
    return 0;
}
