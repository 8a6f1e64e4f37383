#pragma once
// Writing a file so that a crash or a full disk never leaves it half written: the
// bytes go to a new temporary file in the same folder, are flushed to disk, and the
// temporary file is then renamed over the old one. Settings, the saved-games list
// and the saves all go through here.
#include <string>
#include <string_view>

namespace drav {

// Returns false (and, when error is given, a message naming the file) when the file
// could not be written; the old file is then left as it was.
bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace drav
