// The string table loaded the way the game loads it: Configs/Strings.json read from
// a data pack. Any text either loads or throws std::runtime_error naming the file;
// a loaded table answers every text the file gave (the last one for a repeated id).
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/PackWriter.h"
#include "core/StringTable.h"
#include "support/FuzzSupport.h"

namespace {

// Takes the game pack away again however the run ends.
struct GamePackScope {
    explicit GamePackScope(std::shared_ptr<drav::Datapack> pack) { drav::setGamePack(std::move(pack)); }
    ~GamePackScope() { drav::setGamePack(nullptr); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const drav::fuzz::ScratchFile file("drav-fuzz-strings");
    const std::string text(drav::fuzz::asText(data, size));
    drav::PackWriter writer;
    writer.add(drav::StringTable::kFileName, text);
    file.write(writer.build());
    GamePackScope scope(std::make_shared<drav::Datapack>(std::vector<std::string>{file.path()}));
    DRAV_FUZZ_CHECK(drav::gamePack()->errors().empty());

    std::unique_ptr<drav::StringTable> table;
    try {
        table = std::make_unique<drav::StringTable>();
    } catch (const std::runtime_error& e) {
        DRAV_FUZZ_CHECK(std::string(e.what()).rfind(drav::StringTable::kFileName, 0) == 0);
        return 0;
    }

    // The table loaded, so the text is a JSON array of well-formed elements.
    const nlohmann::json root = drav::parseJson(text);
    std::map<std::pair<std::uint32_t, std::int32_t>, std::string> expected;
    for (const auto& element : root) {
        const auto textIt = element.find("Text");
        if (textIt == element.end() || textIt->is_null()) continue;
        const std::uint32_t id = drav::crc32OfString(element.at("Id").get<std::string>());
        for (auto it = textIt->begin(); it != textIt->end(); ++it)
            expected[{id, *drav::StringTable::languageNumber(it.key())}] = it->get<std::string>();
    }
    for (const auto& [key, value] : expected) {
        table->setLanguage(key.second);
        DRAV_FUZZ_CHECK(table->has(key.first));
        // Texts are handed out NUL-terminated: an embedded NUL ends them early.
        DRAV_FUZZ_CHECK(table->get(key.first) == value.substr(0, value.find('\0')));
    }
    return 0;
}
