#pragma once
// The program's version, printed with four decimals at start-up and in the menu.
#include <cstdio>
#include <string>

namespace drav {

inline constexpr double kGameVersion = 2.1055;

// The version as every screen shows it (menu, credits, the version command): one
// text, so a player never reads two different numbers for the same build.
inline std::string gameVersionText() {
    char text[16];
    std::snprintf(text, sizeof text, "%.4f", kGameVersion);
    return text;
}

}  // namespace drav
