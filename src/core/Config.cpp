#include "core/Config.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/AtomicFile.h"
#include "core/JsonRead.h"
#include "core/ReadFile.h"
#include "core/Paths.h"

namespace drav {

WindowSize windowSizeForPreset(std::int32_t preset) {
    switch (preset) {
        case 1: return {1024, 768};
        case 2: return {1280, 720};
        case 3: return {1280, 800};
        default: return {960, 600};
    }
}

namespace {
// The shortest decimal that reads back as the same float, so 0.7 is written as 0.7
// and not as the nearest double of the float (0.699999988079071).
nlohmann::json volumeAsJson(float v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    std::from_chars(buf, res.ptr, d);  // locale-independent, unlike strtod
    return d;
}
}  // namespace

std::string Config::path() { return savePath() + "config.json"; }

Config& config() {
    static Config settings;
    return settings;
}

std::string Config::load(const std::string& file) {
    std::string text;
    const FileRead read = readRegularFile(file, kMaxFileBytes, text);
    if (read.status == FileRead::Status::Missing) return {};
    // A file that is there but cannot be read is no reason not to play: the settings
    // stay as they are (the defaults at start-up), and the player is told which file
    // and why, once. Only a regular file is read: a named pipe would hold the start
    // forever, a device never ends, and a folder would look like a syntax error.
    if (!read.ok())
        return "WARNING: the settings file " + file + " cannot be read (" + read.reason +
               "); the default settings are used.";
    loadText(text);
    return {};
}

void Config::loadText(const std::string& text) {
    const nlohmann::json root = drav::parseJsonOrDiscarded(text);
    if (root.is_discarded()) throw std::runtime_error("Syntax error in config.json.");
    if (!root.is_object()) return;

    // Every value goes through the typed readers, which keep the current value when
    // a key holds another type: a hand-edited file must not stop the game.
    auto section = [&](const char* name) -> const nlohmann::json* {
        auto it = root.find(name);
        return it == root.end() ? nullptr : &*it;
    };
    if (const auto* s = section("Audio")) {
        volume = readJsonFloat(*s, "Volume", volume);
        audioEnabled = readJsonBool(*s, "Enabled", audioEnabled);
    }
    if (const auto* s = section("Battle")) {
        messageDelay = readJsonInt(*s, "MessageDelay", messageDelay);
        transparentItemRendering = readJsonBool(*s, "TransparentItemRendering", transparentItemRendering);
    }
    if (const auto* s = section("Graphics")) {
        desiredFps = readJsonInt(*s, "DesiredFPS", 60);
        mode = readJsonInt(*s, "Mode", mode);
        if (s->is_object()) {
            auto it = s->find("Resolution");
            if (it != s->end() && it->is_object()) {
                const auto& r = *it;
                const auto x = r.find("X"), y = r.find("Y");
                if (x != r.end() && y != r.end() && x->is_number() && y->is_number()) {
                    const WindowSize wanted{readJsonInt(r, "X", 0), readJsonInt(r, "Y", 0)};
                    for (std::int32_t p = 0; p < kWindowPresetCount; ++p) {
                        if (windowSizeForPreset(p) == wanted) {
                            resolutionPreset = p;
                            break;
                        }
                    }
                }
            }
        }
    }
    if (const auto* s = section("Inventory")) sortType = readJsonInt(*s, "SortType", 0);
    if (const auto* s = section("Misc")) {
        enableSingleCharacterMode = readJsonBool(*s, "EnableSingleCharacterMode", enableSingleCharacterMode);
        experimentalCombatMechanics = readJsonBool(*s, "ExperimentalCombatMechanics", experimentalCombatMechanics);
        // Too little to start a host, or more than the address space: the default.
        const std::int32_t mb = readJsonInt(*s, "ScriptMemoryLimitMB", scriptMemoryLimitMb);
        scriptMemoryLimitMb = mb >= 16 && mb <= 65536 ? mb : kDefaultScriptMemoryLimitMb;
    }
}

std::string Config::saveText() const {
    nlohmann::json root;
    // A volume that is not a finite number is written as null by the JSON library.
    root["Audio"] = {{"Volume", volumeAsJson(volume)}, {"Enabled", audioEnabled}};
    root["Battle"] = {{"MessageDelay", messageDelay}, {"TransparentItemRendering", transparentItemRendering}};
    root["Inventory"] = {{"SortType", sortType}};
    const WindowSize size = windowSizeForPreset(resolutionPreset);
    root["Graphics"] = {{"Mode", mode}, {"Resolution", {{"X", size.width}, {"Y", size.height}}}, {"DesiredFPS", desiredFps}};
    root["Misc"] = {{"ExperimentalCombatMechanics", experimentalCombatMechanics}};
    if (enableSingleCharacterMode) root["Misc"]["EnableSingleCharacterMode"] = true;
    if (scriptMemoryLimitMb != kDefaultScriptMemoryLimitMb) root["Misc"]["ScriptMemoryLimitMB"] = scriptMemoryLimitMb;
    // The library's own number formatting is independent of the C locale, and its
    // objects keep their keys sorted, so equal settings give equal bytes.
    return root.dump(4);
}

bool Config::save(const std::string& file, std::string* error) const {
    return writeFileAtomically(file, saveText(), error);
}

}  // namespace drav
