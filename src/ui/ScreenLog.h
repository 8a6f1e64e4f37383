#pragma once
// A plain-text log of what the game's screens do, for players reporting a bug and for
// scripts that drive the game: which screen is on top after each change, and the
// texts that screens show in their message lines. It is off unless the environment
// variable DRAV_LOG_SCREENS is set to something other than "" or "0" at start-up;
// then each entry is one line "<kind>: <text>" on standard error.
#include <iosfwd>
#include <string_view>

namespace drav {

// Where entries go now: null while the log is off.
std::ostream* screenLogStream();
// Sends entries to the stream (null turns the log off); returns the previous one.
std::ostream* setScreenLogStream(std::ostream* stream);

// Writes "<kind>: <text>" and a line feed, line breaks inside the text turned into
// blanks, when the log is on.
void screenLog(std::string_view kind, std::string_view text);

}  // namespace drav
