// The talk-file reader over any text: it accepts or refuses with a TalkFileError that
// names the file, and whatever it accepts reads back consistently.
#include <cstdint>
#include <string>

#include "support/FuzzSupport.h"
#include "world/TalkFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(drav::fuzz::asText(data, size));
    drav::TalkFile file;
    try {
        file = drav::TalkFile::parse(text, "fuzz.tlk");
    } catch (const drav::TalkFileError& e) {
        DRAV_FUZZ_CHECK(std::string(e.what()).rfind("fuzz.tlk", 0) == 0);
        return 0;
    }
    // An accepted file: every lookup the conversation screen makes is safe, and every
    // shown answer has a Goto that reads as one of the accepted forms.
    for (const char* section : {"A", "Smith", "x"}) {
        const std::int32_t count = file.randomCount(section);
        DRAV_FUZZ_CHECK(count >= 0 && count <= drav::TalkFile::kMaxRandomConversations);
        for (std::int32_t n = 0; n < 40; ++n) {
            for (char letter = 'A'; letter <= 'F'; ++letter) {
                const std::string choice = std::string(1, letter) + "Choice" + std::to_string(n);
                if (file.get(section, choice).empty()) continue;
                drav::TalkGoto g;
                DRAV_FUZZ_CHECK(drav::parseTalkGoto(file.get(section, "Goto" + std::to_string(n)), g));
            }
            const std::int32_t other = file.getInt(section, "UseOtherConv" + std::to_string(n), -1);
            DRAV_FUZZ_CHECK(other >= -1 && other <= drav::TalkFile::kMaxNode);
        }
    }
    return 0;
}
