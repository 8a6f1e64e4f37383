/*
 * Checks how Config loads and saves the settings file. Loading applies what the JSON holds on top
 * of the current settings and keeps any value that is absent or of the wrong type. A syntax error
 * throws and changes nothing, while a file that exists but cannot be read yields one warning line
 * and keeps everything. Saving writes sorted keys with four-space indents, is byte-stable across
 * saves and keeps an existing file's permissions. Window-size presets and the JSON field readers
 * are checked too.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <vector>

#include "core/Config.h"
#include "core/JsonRead.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

namespace {

using drav::Config;
using drav::test::TempDir;

// These are all the fields the tests compare, packed so one EXPECT_EQ covers them; a field left
// out here goes unchecked.
auto fields(const Config& c) {
    return std::tuple(c.volume, c.audioEnabled, c.messageDelay, c.transparentItemRendering, c.desiredFps, c.mode,
                      c.resolutionPreset, c.sortType, c.enableSingleCharacterMode, c.experimentalCombatMechanics);
}

// Settings that differ from the defaults, to tell "kept" from "reset".
Config changed() {
    Config c;
    c.volume = 0.5f;
    c.desiredFps = 30;
    c.mode = 1;
    c.resolutionPreset = 1;
    c.sortType = 5;
    return c;
}

TEST(Config, MissingFileKeepsDefaults) {
    TempDir dir;
    Config c;
    // load returns its warning, if any, and a missing file is neither an error nor a warning.
    EXPECT_EQ(c.load(dir.file("config.json")), "");  // no warning either
    EXPECT_EQ(fields(c), fields(Config{}));
    EXPECT_EQ(c.volume, 1.0f);
    EXPECT_TRUE(c.audioEnabled);
    EXPECT_EQ(c.messageDelay, 1200);
    EXPECT_TRUE(c.transparentItemRendering);
    EXPECT_EQ(c.desiredFps, 60);
    EXPECT_EQ(c.mode, 0);
    EXPECT_EQ(c.resolutionPreset, 0);
    EXPECT_EQ(c.sortType, 0);
    EXPECT_FALSE(c.enableSingleCharacterMode);
    EXPECT_FALSE(c.experimentalCombatMechanics);
}

// Each case loads onto changed() and must equal changed() with only the lambda's edits. An empty
// object therefore proves that absent keys keep the current values rather than restoring defaults.
TEST(Config, LoadRules) {
    struct Case {
        const char* json;
        std::function<void(Config&)> expect;  // applied to changed() to give the result
    };
    const Case cases[] = {
        {"{}", [](Config&) {}},
        {R"({"Audio": {"Volume": 0.25, "Enabled": false}, "Battle": {"MessageDelay": 800,
            "TransparentItemRendering": false}, "Graphics": {"DesiredFPS": 144, "Mode": 1,
            "Resolution": {"X": 1280, "Y": 800}}, "Inventory": {"SortType": 3},
            "Misc": {"EnableSingleCharacterMode": true, "ExperimentalCombatMechanics": true}})",
         [](Config& c) {
             c.volume = 0.25f;
             c.audioEnabled = false;
             c.messageDelay = 800;
             c.transparentItemRendering = false;
             c.desiredFps = 144;
             // A 1280 by 800 resolution maps to preset 3, per the table in WindowSizePresets, and
             // Mode 1 already matches changed().
             c.resolutionPreset = 3;
             c.sortType = 3;
             c.enableSingleCharacterMode = true;
             c.experimentalCombatMechanics = true;
         }},
        // A present Graphics or Inventory section resets the frame rate or sort order.
        {R"({"Graphics": {}})", [](Config& c) { c.desiredFps = 60; }},
        {R"({"Inventory": {}})", [](Config& c) { c.sortType = 0; }},
        {R"({"Inventory": {"SortType": 2.7}})", [](Config& c) { c.sortType = 2; }},
        {R"({"Battle": {"MessageDelay": -2.9}})", [](Config& c) { c.messageDelay = -2; }},
        {R"({"Graphics": {"DesiredFPS": 30, "Resolution": {"X": 1280, "Y": 720}}})", [](Config& c) { c.resolutionPreset = 2; }},
        {R"({"Graphics": {"DesiredFPS": 30, "Resolution": {"X": 800, "Y": 600}}})", [](Config&) {}},
        // Values of the wrong type keep the setting (the frame rate and sort order
        // fall back to theirs).
        {R"({"Graphics": {"DesiredFPS": 30, "Resolution": {"Y": 720}}})", [](Config&) {}},
        {R"({"Graphics": {"DesiredFPS": 30, "Resolution": [1280, 720], "Mode": "full"}})", [](Config&) {}},
        {R"({"Graphics": {"DesiredFPS": "fast"}})", [](Config& c) { c.desiredFps = 60; }},
        {R"({"Audio": {"Volume": "loud", "Enabled": 0}, "Battle": {"MessageDelay": true,
            "TransparentItemRendering": "no"}, "Misc": {"EnableSingleCharacterMode": 1}})",
         [](Config&) {}},
        {R"({"Audio": 5, "Misc": null})", [](Config&) {}},
        {R"({"Audio": {"Volume": null}})", [](Config&) {}},
        {"[1, 2, 3]", [](Config&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        Config got = changed();
        got.loadText(c.json);
        Config want = changed();
        c.expect(want);
        EXPECT_EQ(fields(got), fields(want));
    }
}

TEST(Config, SyntaxErrorChangesNothing) {
    TempDir dir;
    // Every text here, including valid JSON followed by junk, must throw the same message and
    // leave every field as it was.
    for (const char* text : {"", "{", R"({"Audio": })", "not json", R"({"Audio": {"Volume": 0.5}} trailing)"}) {
        SCOPED_TRACE(text);
        Config c = changed();
        const std::string file = dir.write("config.json", text);
        try {
            c.load(file);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Syntax error in config.json.");
        }
        EXPECT_EQ(fields(c), fields(changed()));
    }
}

// A settings file that is there but cannot be opened does not stop the game: every
// setting stays, and one warning line names the file and why.
TEST(Config, AFileThatCannotBeOpenedKeepsTheSettingsWithOneWarning) {
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* why;
        bool unprivileged = false;  // run as a user other than root, who reads any file
    };
    const std::vector<Case> cases = {
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); }, "it is a folder"},
        {"a link to itself", [](const std::filesystem::path& p) { std::filesystem::create_symlink(p, p); },
         "it is a link that leads round in a loop"},
        // Neither may hold the start: a pipe blocks until something writes into it,
        // and the device reads without end until memory runs out.
        {"a named pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "it is a named pipe, not a file"},
        {"a link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a device, not a file"},
        // Far larger than any settings file, though valid JSON.
        {"a huge file",
         [](const std::filesystem::path& p) {
             // Four mebibytes of trailing spaces keep the JSON valid while making the file far
             // larger than the size limit.
             std::ofstream(p) << R"({"Graphics": {"DesiredFPS": 12}})" << std::string(4 << 20, ' ');
         },
         "bytes long, more than the"},
        // Last: a machine that cannot run it as another user skips the test here.
        {"no permission",
         [](const std::filesystem::path& p) {
             std::ofstream(p) << R"({"Graphics": {"DesiredFPS": 12}})";
             // Root can read a file with no permissions at all, so this case needs the
             // unprivileged run.
             std::filesystem::permissions(p, std::filesystem::perms::none);
         },
         "the game is not allowed to read it", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        const std::string file = dir.file("config.json");
        k.make(file);
        // The warning, then on a line of its own whether every setting was kept.
        const auto load = [&file]() -> std::string {
            Config c = changed();
            std::string warning;
            try {
                warning = c.load(file);
            } catch (const std::exception& e) {
                return std::string("threw: ") + e.what() + "\n";
            }
            return warning + "\n" + (fields(c) == fields(changed()) ? "kept" : "changed");
        };
        std::string seen;
        if (k.unprivileged) {
            // The load runs as another user in the temporary folder, and the answer comes back as
            // text.
            const drav::test::UnprivilegedRun run = drav::test::runUnprivileged(dir.path().string(), load);
            if (run.outcome == drav::test::UnprivilegedRun::Outcome::Unavailable) GTEST_SKIP() << run.why;
            ASSERT_EQ(run.outcome, drav::test::UnprivilegedRun::Outcome::Answered) << run.why;
            seen = run.answer;
        } else {
            seen = load();
        }
        // The warning comes before the last newline, and the verdict of kept or changed comes
        // after it.
        const std::string warning = seen.substr(0, seen.rfind('\n'));
        EXPECT_EQ(warning.find("WARNING: the settings file " + file + " cannot be read ("), 0u) << warning;
        EXPECT_NE(warning.find(std::string(k.why)), std::string::npos) << warning;
        EXPECT_NE(warning.find("); the default settings are used."), std::string::npos) << warning;
        // The warning must fit on a single line.
        EXPECT_EQ(warning.find('\n'), std::string::npos);
        EXPECT_EQ(seen.substr(seen.rfind('\n') + 1), "kept");
        std::error_code ignored;  // let the folder be removed
        std::filesystem::permissions(file, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
    }
}

TEST(Config, SaveWritesSortedKeysWithFourSpaces) {
    Config c;
    c.resolutionPreset = 7;  // not a preset: written as 960 x 600
    // Keys are sorted, indented by four spaces, with no trailing newline.
    // EnableSingleCharacterMode is absent while false, though SaveValues shows it written when
    // true.
    EXPECT_EQ(c.saveText(),
              "{\n"
              "    \"Audio\": {\n"
              "        \"Enabled\": true,\n"
              "        \"Volume\": 1.0\n"
              "    },\n"
              "    \"Battle\": {\n"
              "        \"MessageDelay\": 1200,\n"
              "        \"TransparentItemRendering\": true\n"
              "    },\n"
              "    \"Graphics\": {\n"
              "        \"DesiredFPS\": 60,\n"
              "        \"Mode\": 0,\n"
              "        \"Resolution\": {\n"
              "            \"X\": 960,\n"
              "            \"Y\": 600\n"
              "        }\n"
              "    },\n"
              "    \"Inventory\": {\n"
              "        \"SortType\": 0\n"
              "    },\n"
              "    \"Misc\": {\n"
              "        \"ExperimentalCombatMechanics\": false\n"
              "    }\n"
              "}");
}

TEST(Config, SaveValues) {
    Config c;
    c.volume = 0.7f;
    c.enableSingleCharacterMode = true;
    c.resolutionPreset = 2;
    const auto j = drav::parseJson(c.saveText());
    EXPECT_EQ(j["Misc"]["EnableSingleCharacterMode"], true);
    EXPECT_EQ(j["Graphics"]["Resolution"], nlohmann::json({{"X", 1280}, {"Y", 720}}));
    // 0.7f is written as its shortest decimal form, 0.7, not as the longer expansion of the float.
    EXPECT_NE(c.saveText().find("\"Volume\": 0.7\n"), std::string::npos) << c.saveText();

    c.volume = std::nanf("");
    // JSON has no NaN, so the volume is written as null.
    EXPECT_TRUE(drav::parseJson(c.saveText())["Audio"]["Volume"].is_null());
}

TEST(Config, SaveAndLoadRoundTripIsByteStable) {
    TempDir dir;
    const std::string file = dir.file("config.json");
    Config a = changed();
    a.volume = 0.3f;
    a.audioEnabled = false;
    a.experimentalCombatMechanics = true;
    ASSERT_TRUE(a.save(file));
    const std::string first = TempDir::read(file);
    // A second save of the same settings must produce identical bytes.
    ASSERT_TRUE(a.save(file));
    EXPECT_EQ(TempDir::read(file), first);
    Config b;
    b.load(file);
    EXPECT_EQ(fields(b), fields(a));
    // Nothing but the settings file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(Config, FailedSaveIsReportedAndKeepsTheOldFile) {
    TempDir dir;
    std::string error;
    // A save into a folder that does not exist returns false, and the error names the path.
    EXPECT_FALSE(Config{}.save(dir.file("missing/config.json"), &error));
    EXPECT_NE(error.find("missing/config.json"), std::string::npos) << error;

    // A folder where the file should be: the rename fails, the folder stays as it
    // was and no temporary file is left behind.
    std::filesystem::create_directories(dir.path() / "config.json" / "inner");
    // The save fails because a folder stands where the file should go.
    EXPECT_FALSE(Config{}.save(dir.file("config.json"), &error));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "config.json" / "inner"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A save goes through a new file, which takes the old file's permissions, not the
// usual ones the first file gets.
TEST(Config, SavingAgainKeepsThePermissionsOfTheFile) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string file = dir.file("config.json");
    // Only the permission bits are kept for comparison.
    const auto permissions = [&] { return fs::status(file).permissions() & fs::perms::all; };
    ASSERT_TRUE(Config{}.save(file));
    // This is the mode a first save produces in this test environment.
    EXPECT_EQ(permissions(), fs::perms(0644));
    fs::permissions(file, fs::perms(0600));
    ASSERT_TRUE(changed().save(file));
    EXPECT_EQ(permissions(), fs::perms(0600));
}

TEST(Config, WindowSizePresets) {
    // Presets 4 and -1 are out of range and fall back to preset 0's 960 by 600.
    const std::pair<int, drav::WindowSize> cases[] = {
        {0, {960, 600}}, {1, {1024, 768}}, {2, {1280, 720}}, {3, {1280, 800}}, {4, {960, 600}}, {-1, {960, 600}},
    };
    for (const auto& [preset, size] : cases) EXPECT_EQ(drav::windowSizeForPreset(preset), size) << preset;
}

TEST(JsonRead, IntsAreExactAndFractionsTruncateTowardZero) {
    const auto obj = drav::parseJson(R"({"a": 2.9, "b": -2.9, "big": 16777217, "huge": 3000000000,
        "low": -3000000000, "far": 1e300, "text": "5", "flag": true})");
    EXPECT_EQ(drav::readJsonInt(obj, "a", 7), 2);
    EXPECT_EQ(drav::readJsonInt(obj, "b", 7), -2);
    // 2^24 + 1 has no exact float, so reading it exactly shows that integers are not read through
    // a float; 994 shows the float reader rounding it.
    EXPECT_EQ(drav::readJsonInt(obj, "big", 7), 16777217);
    // Integers beyond the int range, including 1e300, saturate to INT_MAX or INT_MIN instead of
    // wrapping.
    EXPECT_EQ(drav::readJsonInt(obj, "huge", 7), INT_MAX);
    EXPECT_EQ(drav::readJsonInt(obj, "low", 7), INT_MIN);
    EXPECT_EQ(drav::readJsonInt(obj, "far", 7), INT_MAX);
    // Neither a numeric string nor a boolean counts as an integer, so both give the default.
    EXPECT_EQ(drav::readJsonInt(obj, "text", 7), 7);
    EXPECT_EQ(drav::readJsonInt(obj, "flag", 7), 7);
    EXPECT_EQ(drav::readJsonInt(obj, "absent", 7), 7);
    // A non-object container yields the default for any key.
    EXPECT_EQ(drav::readJsonInt(nlohmann::json::array({1}), "a", 7), 7);
    EXPECT_EQ(drav::readJsonFloat(obj, "big", 0.0f), 16777216.0f);
    EXPECT_EQ(drav::readJsonString(obj, "text", ""), "5");
    EXPECT_EQ(drav::readJsonString(obj, "a", "d"), "d");
    EXPECT_TRUE(drav::readJsonBool(obj, "flag", false));
    EXPECT_FALSE(drav::readJsonBool(obj, "a", false));
}

}  // namespace
