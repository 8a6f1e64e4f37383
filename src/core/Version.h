#pragma once
// The program's version, printed with four decimals at start-up and in the menu.
namespace drav {

inline constexpr double kGameVersion = 2.1055;

}  // namespace drav
