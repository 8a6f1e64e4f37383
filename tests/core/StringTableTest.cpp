/*
 * Exercises StringTable, which parses a JSON array of elements holding an "Id" and a "Text" object
 * keyed by language code, and answers lookups by the CRC-32 of the Id in the currently selected
 * language. The cases cover several behaviours: get falls back to English where translate does
 * not, and a repeated Id merges per language. Errors carry the file name as a prefix, and texts
 * longer than a pool block are stored whole. A fixture drives the process-wide table that sits
 * beside the game pack, covering creation on first use, a retry after a failed load, and
 * replacement. The fixture's TearDown clears both the global table and the global pack, so no test
 * sees another's state.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/CoreIds.h"
#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "core/StringTable.h"

namespace {

using drav::StringTable;

// Lookups below select "en" with language 0 and "jp" with language 1. "NO_TEXTS" has no "Text" key
// and still parses, and "Open the door" uses a sentence as its Id so that translate can be given
// the literal text.
const char* kTexts = R"([
  {"Id": "GREETING", "Text": {"en": "Hello", "jp": "Konnichiwa"}},
  {"Id": "ONLY_EN", "Text": {"en": "English only"}},
  {"Id": "TWICE", "Text": {"en": "first", "jp": "first jp"}},
  {"Id": "TWICE", "Text": {"en": "second"}},
  {"Id": "Open the door", "Text": {"en": "Open the door", "jp": "Doa o akeru"}},
  {"Id": "NO_TEXTS"}
])";

TEST(StringTable, LookupByIdAndLanguage) {
    StringTable table(kTexts, "test.json");
    struct Case {
        const char* id;
        std::int32_t language;
        const char* text;
        bool has;
    };
    // get returns "ERR" and has returns false for an unknown Id or an Id with no texts. An Id
    // lacking the selected language falls back to its English text and counts as present.
    const Case cases[] = {
        {"GREETING", 0, "Hello", true},
        {"GREETING", 1, "Konnichiwa", true},
        {"ONLY_EN", 1, "English only", true},  // English fallback
        {"MISSING", 0, "ERR", false},
        {"MISSING", 1, "ERR", false},
        {"NO_TEXTS", 0, "ERR", false},
        // The later element wins per language; its missing "jp" leaves the earlier jp text.
        {"TWICE", 0, "second", true},
        {"TWICE", 1, "first jp", true},
    };
    for (const auto& c : cases) {
        table.setLanguage(c.language);
        // Keys are CRC-32 values of the Id text, so the table never sees the Id strings
        // themselves.
        EXPECT_STREQ(table.get(drav::crc32(c.id)), c.text) << c.id << " in language " << c.language;
        EXPECT_EQ(table.has(drav::crc32(c.id)), c.has) << c.id << " in language " << c.language;
    }
}

// translate hashes its argument and looks it up in the selected language only; when nothing is
// found it hands back its input unchanged.
TEST(StringTable, TranslateHasNoEnglishFallback) {
    StringTable table(kTexts, "test.json");
    const char* literal = "Not a key name";
    // EXPECT_EQ on two const char* compares addresses, so this requires the very pointer passed
    // in, not an equal copy.
    EXPECT_EQ(table.translate(literal), literal);  // the very same text back
    EXPECT_STREQ(table.translate("Open the door"), "Open the door");
    EXPECT_EQ(table.translate(std::string("Not a key name")), "Not a key name");
    table.setLanguage(1);
    EXPECT_STREQ(table.translate("Open the door"), "Doa o akeru");
    // In language 1 "ONLY_EN" has no jp text; get would give "English only", but translate returns
    // the key text itself.
    EXPECT_STREQ(table.translate("ONLY_EN"), "ONLY_EN");  // the English text is not used
}

TEST(StringTable, BadFilesGiveErrorsNamingTheFile) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    // Each bad input must raise std::runtime_error, and the message must contain the given
    // fragment. For example, an element at index 1 with an unknown code is reported as "element
    // 1", and empty or truncated input is reported as invalid JSON.
    const Case cases[] = {
        {R"([{"Id": "A", "Text": {"de": "Hallo"}}])", "unknown language code \"de\""},
        {R"([{"Id": "A", "Text": {"en": "x"}}, {"Id": "B", "Text": {"fr": "y"}}])", "element 1"},
        {R"([{"Id": "A", "Text": {"en": 5}}])", "not a string"},
        {R"([{"Text": {"en": "x"}}])", "\"Id\""},
        {R"([{"Id": "A", "Text": "x"}])", "\"Text\" is not an object"},
        {R"([5])", "not an object"},
        {R"({})", "array"},
        {R"([{"Id": "A",)", "invalid JSON"},
        {"", "invalid JSON"},
    };
    for (const auto& c : cases) {
        try {
            StringTable table(c.json, "Configs/Strings.json");
            // Reaching this line means the constructor accepted the input; ADD_FAILURE records
            // that and lets the loop go on with the next case.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            // rfind with position 0 only matches at the start, so this is a starts-with test for
            // the file-name prefix.
            EXPECT_EQ(what.rfind("Configs/Strings.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.mentions), std::string::npos) << what;
        }
    }
}

TEST(StringTable, TextsPastABlockAreStoredWhole) {
    // One text filling a pool block with its NUL, one longer than a block, one after.
    const std::string exact(65535, 'a');
    // 65535 characters plus the NUL give exactly 65536 bytes, which fills one pool block; 70000
    // bytes cannot fit any block and must go into one of its own.
    const std::string longer(70000, 'b');
    const std::string json = R"([{"Id":"EXACT","Text":{"en":")" + exact + R"("}},)" + R"({"Id":"LONG","Text":{"en":")" +
                             longer + R"("}},)" + R"({"Id":"AFTER","Text":{"en":"after"}}])";
    StringTable table(json, "test.json");
    EXPECT_EQ(std::string(table.get(drav::crc32("EXACT"))), exact);
    EXPECT_EQ(std::string(table.get(drav::crc32("LONG"))), longer);
    // A short text after both large ones must still be found intact, which shows that storing them
    // left the pool usable.
    EXPECT_STREQ(table.get(drav::crc32("AFTER")), "after");
}

// The process-wide table read from a real pack file.
class StringTablePack : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the pack file unique, so concurrent test processes
        // and successive tests never share a file.
        path = (std::filesystem::temp_directory_path() /
                ("drav_strings_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".dat"))
                   .string();
    }
    void TearDown() override {
        // Resetting the table first and then the pack leaves the next test with neither, so its
        // first getStringTable has to load again.
        drav::setStringTable(nullptr);
        drav::setGamePack(nullptr);
        std::remove(path.c_str());
    }
    // Builds a pack file that always holds an unrelated config, and holds the strings file under
    // StringTable::kFileName only when stringsJson is non-null. It then installs the pack
    // globally; it does not touch the string table.
    void usePack(const std::string* stringsJson) {
        drav::PackWriter writer;
        writer.add("Configs/Other.json", "{}");
        if (stringsJson) writer.add(StringTable::kFileName, *stringsJson);
        writer.writeTo(path);
        drav::setGamePack(std::make_shared<drav::Datapack>(std::vector<std::string>{path}));
    }
    std::string path;
};

TEST_F(StringTablePack, CreatedOnceOnFirstUseFromManyThreads) {
    const std::string json = R"([{"Id":"GREETING","Text":{"en":"Hello"}}])";
    usePack(&json);
    drav::setStringTable(nullptr);
    ASSERT_FALSE(drav::hasStringTable());
    std::vector<std::future<StringTable*>> users;
    for (int i = 0; i < 8; ++i) {
        // Eight threads ask for the table at once while none exists; each future yields the
        // address it received.
        users.push_back(std::async(std::launch::async, [] { return &drav::getStringTable(); }));
    }
    StringTable* first = users[0].get();
    // Every thread must see the same object, so exactly one table was built even though all eight
    // raced to create it.
    for (std::size_t i = 1; i < users.size(); ++i) EXPECT_EQ(users[i].get(), first);
    EXPECT_STREQ(drav::getStringTable().get(drav::crc32("GREETING")), "Hello");
}

TEST_F(StringTablePack, MissingFileIsAnErrorAndALaterCallRetries) {
    usePack(nullptr);
    drav::setStringTable(nullptr);
    // With no strings file in the pack, creation throws, and the failed attempt must leave the
    // slot empty rather than hold a half-built table.
    EXPECT_THROW(drav::getStringTable(), std::runtime_error);
    EXPECT_FALSE(drav::hasStringTable());
    const std::string json = R"([{"Id":"GREETING","Text":{"en":"Hello"}}])";
    usePack(&json);
    // The next call after a pack with the file is installed loads it, so a failure is not
    // remembered.
    EXPECT_STREQ(drav::getStringTable().get(drav::crc32("GREETING")), "Hello");
}

TEST_F(StringTablePack, SetStringTableReplacesTheTable) {
    // The second constructor argument only names the source in error messages.
    drav::setStringTable(std::make_unique<StringTable>(R"([{"Id":"X","Text":{"en":"one"}}])", "a"));
    EXPECT_STREQ(drav::getStringTable().get(drav::crc32("X")), "one");
    drav::setStringTable(std::make_unique<StringTable>(R"([{"Id":"X","Text":{"en":"two"}}])", "b"));
    // Installing a second table replaces the first for every later getStringTable call.
    EXPECT_STREQ(drav::getStringTable().get(drav::crc32("X")), "two");
}

TEST(StringTableContent, SampleWorldFileLoads) {
    // DRAV_SOURCE_DIR is supplied by the build and points at the source tree holding the shipped
    // content.
    const std::string file = std::string(DRAV_SOURCE_DIR) + "/content/Configs/Strings.json";
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr) << file;
    std::string text;
    char buf[4096];
    // fread returns 0 at end of file or on a read error, which ends the loop; each pass appends
    // only the n bytes actually read.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    std::fclose(f);
    // Only requires that the shipped strings file parses; no text in it is checked.
    EXPECT_NO_THROW(StringTable(text, file));
}

}  // namespace
