#pragma once
// Personal names for non-player characters.
#include <cstdint>
#include <string>

namespace drav {

// A name of the female list for gender 1, of the male list for any other value; drawn
// with the C library's rand().
std::string randomNpcName(std::int32_t gender);

}  // namespace drav
