#pragma once
// Writing an image as a PNG file quickly: the save screenshot is made while the
// player waits, so this trades a little file size for speed (fast deflate, one
// cheap row filter, no alpha channel).
#include <cstddef>
#include <cstdint>
#include <string>

namespace drav {

// Writes width x height opaque pixels (0xAARRGGBB, alpha ignored; rows top-down,
// `stride` pixels apart) as an 8-bit RGB PNG file. Returns false with a message
// naming the file in *error when it cannot be written.
bool writePngRgb(const std::string& path, const std::uint32_t* pixels, int width, int height, std::size_t stride,
                 std::string* error = nullptr);

}  // namespace drav
