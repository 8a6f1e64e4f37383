#pragma once
// Layer: engine (core, script, render, fx, ui). Includes only engine folders.
//
// Ids of textures the rendering code names only by number. The sample world's
// resource table carries a forged readable name for each (content/ForgedNames.txt).
#include <cstdint>

namespace drav {

// The legacy atlas: always texture index 0 of the sprite index.
inline constexpr std::uint32_t kLegacyAtlasTexture = 0x2DE0DBD6u;
// A retired name of the legacy atlas; lookups of it are answered with the atlas.
inline constexpr std::uint32_t kRetiredAtlasTexture = 0x1546A86Eu;
// The plain white texture that filled rectangles stretch.
inline constexpr std::uint32_t kPlainWhiteTexture = 0xE7DE53A4u;

}  // namespace drav
