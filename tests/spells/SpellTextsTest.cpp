// Every text the spell table names is in the sample world's string texts, in the
// string table's format, and the level texts carry the placeholders their
// spells fill in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/Crc32.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"

using namespace drav;

namespace {

// Texts by id, English, from the spell texts (or the merged string file once
// they have moved there).
std::map<std::uint32_t, std::string> loadTexts() {
    std::filesystem::path dir = std::filesystem::path(DRAV_SOURCE_DIR) / "content" / "Configs";
    std::filesystem::path file = dir / "SpellTexts.json";
    if (!std::filesystem::exists(file)) file = dir / "Strings.json";
    std::ifstream in(file);
    EXPECT_TRUE(in) << file;
    nlohmann::json root = nlohmann::json::parse(in);
    EXPECT_TRUE(root.is_array()) << file;
    std::map<std::uint32_t, std::string> texts;
    for (const auto& entry : root) {
        const std::string id = entry.at("Id").get<std::string>();
        const auto& languages = entry.at("Text");
        for (const auto& [code, text] : languages.items()) EXPECT_TRUE(code == "en" || code == "jp") << id;
        EXPECT_TRUE(languages.contains("en")) << id;
        if (languages.contains("en")) texts[crc32OfString(id)] = languages["en"].get<std::string>();
    }
    return texts;
}

TEST(SpellTexts, EveryTextTheTableNamesIsThere) {
    const auto texts = loadTexts();
    auto has = [&texts](std::uint32_t id) { return texts.count(id) && !texts.at(id).empty(); };

    for (const auto& d : spellid::kDescribeTexts) {
        SCOPED_TRACE(std::string(d.spell));
        EXPECT_TRUE(SpellDatabase::instance().contains(crc32Update(0, d.spell)));
        ASSERT_TRUE(has(d.textId));
        const std::string& text = texts.at(d.textId);
        if (!d.minKey.empty()) {
            EXPECT_NE(text.find(d.minKey), std::string::npos) << text;
            EXPECT_NE(text.find(d.maxKey), std::string::npos) << text;
            EXPECT_LE(d.minFactor, d.maxFactor);
        }
    }
    for (const Spell& s : SpellDatabase::instance().records()) {
        SCOPED_TRACE(s.name);
        if (s.targeting.promptTextId) {
            EXPECT_TRUE(has(s.targeting.promptTextId));
        }
        // A fixed description is shown through the entry under its own CRC-32;
        // the upper-case keys have nothing else to show.
        if (!s.description.empty()) {
            EXPECT_TRUE(has(crc32OfString(s.description)));
        }
    }
}

}  // namespace
