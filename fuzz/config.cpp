// The settings reader over any config.json text: it either throws its documented
// error or keeps a settings set that saves, loads and saves again to the same text.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/Config.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(drav::fuzz::asText(data, size));
    drav::Config settings;
    try {
        settings.loadText(text);
    } catch (const std::runtime_error& e) {
        DRAV_FUZZ_CHECK(std::string(e.what()) == "Syntax error in config.json.");
        return 0;
    }
    DRAV_FUZZ_CHECK(settings.resolutionPreset >= 0 && settings.resolutionPreset < drav::kWindowPresetCount);

    const std::string saved = settings.saveText();
    drav::Config reloaded;
    reloaded.loadText(saved);  // our own output must never be a syntax error
    // A volume that is not a finite number is saved as null, which reads back as
    // the default; everything else must come back as it was.
    if (!std::isfinite(settings.volume)) reloaded.volume = settings.volume;
    DRAV_FUZZ_CHECK(reloaded.saveText() == saved);
    return 0;
}
