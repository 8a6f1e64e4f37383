// A script that fails in a call the game makes later (an answer to a question) is
// reported and the game goes on: on standard error and in the message log.
#include <gtest/gtest.h>

#include <string>

#include "bindings/BindingSupport.h"
#include "core/MessageLog.h"
#include "core/TextUtil.h"

namespace {

// An error of many megabytes (a script can raise one) reaches standard error and the
// message log cut to a readable length, with its beginning (the script's file and
// line) and a note that the rest was cut.
TEST(ScriptFailureReport, AHugeErrorReachesStandardErrorAndTheLogCutWithItsNote) {
    const std::string head = "lua: error: Scripts/Levels/Village.lua:3: ";
    const std::string error = head + std::string(std::size_t{40} << 20, 'x') + "\nstack traceback:\n\t[C]: in ?";
    const std::string shown = head + std::string(drav::kReadableTextLength - head.size(), 'x') +
                              "... (the message was cut: " + std::to_string(error.size()) + " bytes)";
    drav::MessageLog::instance().clear();
    testing::internal::CaptureStderr();
    drav::lua::reportScriptFailure("Scripts/Levels/Village.lua", error);
    const std::string printed = testing::internal::GetCapturedStderr();
    const auto& log = drav::MessageLog::instance().messages();
    ASSERT_EQ(log.size(), 1u);
    const std::string logged = log.front().text;
    drav::MessageLog::instance().clear();

    const std::string prefix = "Script Scripts/Levels/Village.lua failed: ";
    ASSERT_LE(printed.size(), prefix.size() + shown.size() + 1) << "printed whole";
    EXPECT_EQ(printed, prefix + shown + "\n");
    ASSERT_LE(logged.size(), prefix.size() + shown.size() + 2) << "logged whole";
    EXPECT_EQ(logged, "(" + prefix + shown + ")");
}

}  // namespace
