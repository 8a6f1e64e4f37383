// The memory each script host may take: read from config.json's "Misc" section,
// sane values only, and written back only when the player changed it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "core/Config.h"
#include "core/JsonRead.h"

namespace {

TEST(ConfigScriptMemory, TheLimitIsReadWhenSaneAndWrittenOnlyWhenChanged) {
    const struct {
        const char* text;
        std::int32_t megabytes;
    } cases[] = {
        {R"({})", 256},
        {R"({"Misc": {"ScriptMemoryLimitMB": 64}})", 64},
        {R"({"Misc": {"ScriptMemoryLimitMB": 4096}})", 4096},
        {R"({"Misc": {"ScriptMemoryLimitMB": 16}})", 16},        // the bounds themselves are sane
        {R"({"Misc": {"ScriptMemoryLimitMB": 65536}})", 65536},
        {R"({"Misc": {"ScriptMemoryLimitMB": 15}})", 256},
        {R"({"Misc": {"ScriptMemoryLimitMB": 65537}})", 256},
        {R"({"Misc": {"ScriptMemoryLimitMB": 8}})", 256},       // too little to start a host
        {R"({"Misc": {"ScriptMemoryLimitMB": -1}})", 256},
        {R"({"Misc": {"ScriptMemoryLimitMB": 1000000}})", 256},  // more than there is
        {R"({"Misc": {"ScriptMemoryLimitMB": "lots"}})", 256},
    };
    for (const auto& c : cases) {
        drav::Config config;
        config.loadText(c.text);
        EXPECT_EQ(config.scriptMemoryLimitMb, c.megabytes) << c.text;
        const auto saved = drav::parseJson(config.saveText());
        EXPECT_EQ(saved["Misc"].contains("ScriptMemoryLimitMB"), c.megabytes != 256) << c.text;
        drav::Config again;
        again.loadText(config.saveText());
        EXPECT_EQ(again.scriptMemoryLimitMb, c.megabytes) << c.text;
    }
}

}  // namespace
