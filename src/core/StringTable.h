#pragma once
// The display texts of the game, by id and language, read from
// "Configs/Strings.json": an array of {"Id": key name, "Text": {"en": ..., "jp": ...}}.
// A text's id is the CRC-32 of its key name. Lookups answer in the current language
// and fall back to English.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/StringArena.h"

namespace drav {

class StringTable {
public:
    static constexpr const char* kFileName = "Configs/Strings.json";
    static constexpr std::int32_t kEnglish = 0;
    static constexpr std::int32_t kJapanese = 1;

    // Reads Configs/Strings.json from the game's data packs. A missing file, invalid
    // JSON, an element of the wrong shape or a language code other than "en" and
    // "jp" throws std::runtime_error naming the file.
    StringTable();
    // Reads texts in the same format from jsonText; errors name sourceName.
    StringTable(std::string_view jsonText, const std::string& sourceName);
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // The text of (id, current language), else of (id, English), else "ERR".
    // The pointer lives as long as this table.
    const char* get(std::uint32_t id) const;
    // True when get would find a text rather than answer "ERR".
    bool has(std::uint32_t id) const;
    // The text keyed by the CRC-32 of the source text in the current language, else
    // the source text itself (no English fallback).
    const char* translate(const char* source) const;
    std::string translate(const std::string& source) const;

    std::int32_t language() const { return language_; }
    // The game always reads English; other languages are for the tools and tests.
    void setLanguage(std::int32_t language) { language_ = language; }

    // "en" -> 0, "jp" -> 1; no other code has a number.
    static std::optional<std::int32_t> languageNumber(std::string_view code);

private:
    void load(std::string_view jsonText, const std::string& sourceName);

    std::unique_ptr<StringArena> texts;
    std::int32_t language_ = kEnglish;
};

// The process-wide table. The first caller reads it (others arriving at the same time
// wait for that read and get the same table); a failed read throws and leaves none,
// so a later call tries again.
StringTable& getStringTable();
// Installs a table and deletes the previous one: texts taken from the old table are
// no longer valid. Install only while no other thread reads texts.
void setStringTable(std::unique_ptr<StringTable> table);
// True when a table is installed (does not read one).
bool hasStringTable();

// The message with one %s for a fighter's name that the poison cloud shows when a
// fighter chokes and loses its moves.
const char* fixedStringTableText();

}  // namespace drav
