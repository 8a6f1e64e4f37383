#pragma once
#include <string>

namespace drav {

// The program's folder followed by "Saved/" and "data/". Both end with a separator.
// When SDL cannot tell the program's folder they print an error line and answer "".
std::string savePath();
std::string resourcePath();

// True when the path opens for reading (without waiting on a named pipe).
bool fileExists(const std::string& path);

}  // namespace drav
