/*
 * Keeps the screen log's one destination stream in a function-local static that is read from the
 * environment on first use; setScreenLogStream swaps it and screenLog writes through it.
 */
#include "ui/ScreenLog.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace drav {

namespace {

std::ostream* streamFromEnvironment() {
    const char* value = std::getenv("DRAV_LOG_SCREENS");
    // An unset, empty or "0" value leaves the log off; any other value sends it to standard error.
    if (!value || !*value || std::strcmp(value, "0") == 0) return nullptr;
    return &std::cerr;
}

std::ostream*& currentStream() {
    // Read once, so a later change to the variable has no effect.
    static std::ostream* stream = streamFromEnvironment();
    return stream;
}

}  // namespace

std::ostream* screenLogStream() { return currentStream(); }

std::ostream* setScreenLogStream(std::ostream* stream) {
    std::ostream* previous = currentStream();
    currentStream() = stream;
    return previous;
}

void screenLog(std::string_view kind, std::string_view text) {
    std::ostream* out = currentStream();
    if (!out) return;
    // One entry is one line, whatever the text holds.
    std::string line(kind);
    line += ": ";
    for (const char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
    line += '\n';
    *out << line << std::flush;
}

}  // namespace drav
