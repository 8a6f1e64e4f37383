// Every text the spell table names is in the sample world's string file, and
// the level texts carry the placeholders their spells fill in.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "spells/SpellDatabase.h"
#include "spells/SpellIds.h"

using namespace drav;

namespace {

const StringTable& sampleTexts() {
    static const StringTable table = [] {
        const std::string file = std::string(DRAV_SOURCE_DIR) + "/content/Configs/Strings.json";
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return StringTable(text.str(), file);
    }();
    return table;
}

TEST(SpellTexts, EveryTextTheTableNamesIsThere) {
    const StringTable& texts = sampleTexts();
    for (const auto& d : spellid::kDescribeTexts) {
        SCOPED_TRACE(std::string(d.spell));
        EXPECT_TRUE(SpellDatabase::instance().contains(crc32Update(0, d.spell)));
        ASSERT_TRUE(texts.has(d.textId));
        const std::string text = texts.get(d.textId);
        if (!d.minKey.empty()) {
            EXPECT_NE(text.find(d.minKey), std::string::npos) << text;
            EXPECT_NE(text.find(d.maxKey), std::string::npos) << text;
            EXPECT_LE(d.minFactor, d.maxFactor);
        }
    }
    for (const Spell& s : SpellDatabase::instance().records()) {
        SCOPED_TRACE(s.name);
        if (s.targeting.promptTextId) {
            EXPECT_TRUE(texts.has(s.targeting.promptTextId));
        }
        // A fixed description is shown through the entry under its own CRC-32;
        // the upper-case keys have nothing else to show.
        if (!s.description.empty()) {
            EXPECT_TRUE(texts.has(crc32OfString(s.description)));
        }
    }
}

}  // namespace
