#pragma once
// A sprite is a rectangle of one of the sprite index's textures.
#include <cstdint>
#include <istream>
#include <ostream>

#include <nlohmann/json_fwd.hpp>

#include "core/Geometry.h"

namespace drav {

class SpriteIndex;

struct SpriteDef {
    std::uint32_t textureIndex = 0;  // into the sprite index's texture list ("spriteId" to scripts)
    std::int32_t x = 0, y = 0, w = 0, h = 0;  // texels

    Rect rect() const { return {x, y, w, h}; }
    bool operator==(const SpriteDef& o) const {
        return textureIndex == o.textureIndex && x == o.x && y == o.y && w == o.w && h == o.h;
    }
    bool operator!=(const SpriteDef& o) const { return !(*this == o); }
};

// A sprite from JSON: a string is a sprite name ("Sheet/Frame") looked up in the
// index; an object {"SpriteAtlas": texture name, "X", "Y", "W", "H"} changes the
// fields it gives of `def` ("X" and "Y" are required). Anything else, a missing
// "X"/"Y" or a value of the wrong type throws std::runtime_error.
SpriteDef readSpriteDef(SpriteIndex& index, const SpriteDef& def, const nlohmann::json& value);

// The 20-byte binary form of save and level files: the five values as int32,
// little-endian, in field order.
void writeSpriteDef(std::ostream& out, const SpriteDef& sprite);
// Reads the binary form; false (and `sprite` unchanged) when the stream ends early.
bool readSpriteDefBinary(std::istream& in, SpriteDef& sprite);

}  // namespace drav
