/*
 * Reads a sprite definition from JSON, either a sprite name looked up in a SpriteIndex or an
 * object whose fields override a given default. Also writes and reads a sprite as five 32-bit
 * integers: the texture index, x, y, w and h.
 */
#include "render/Sprite.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/BinIO.h"
#include "render/SpriteIndex.h"

namespace drav {

namespace {

std::int32_t intMember(const nlohmann::json& object, const char* key) {
    // at() throws when the key is absent. Callers check with contains() first for optional keys.
    const nlohmann::json& v = object.at(key);
    // Accepts whole-valued floats, so 3.0 reads as 3 while 3.5 throws.
    if (!v.is_number_integer() && !(v.is_number_float() && v.get<double>() == double(std::int64_t(v.get<double>()))))
        throw std::runtime_error(std::string("sprite \"") + key + "\" is not an integer: " + v.dump());
    const std::int64_t n = v.is_number_integer() ? v.get<std::int64_t>() : std::int64_t(v.get<double>());
    if (n < INT32_MIN || n > INT32_MAX) throw std::runtime_error(std::string("sprite \"") + key + "\" is out of range: " + v.dump());
    return std::int32_t(n);
}

}  // namespace

SpriteDef readSpriteDef(SpriteIndex& index, const SpriteDef& def, const nlohmann::json& value) {
    // A name ignores def entirely.
    if (value.is_string()) return index.sprite(value.get<std::string>());
    if (!value.is_object()) throw std::runtime_error("a sprite must be a sprite name or an object: " + value.dump());
    if (!value.contains("X") || !value.contains("Y"))
        throw std::runtime_error("a sprite object needs \"X\" and \"Y\": " + value.dump());
    // Starts from def, so only the keys present replace its fields. For example, def (texture 2,
    // 0, 0, 16, 16) with {"X":32,"Y":0} gives (texture 2, 32, 0, 16, 16).
    SpriteDef s = def;
    if (value.contains("SpriteAtlas")) {
        const nlohmann::json& atlas = value["SpriteAtlas"];
        if (!atlas.is_string()) throw std::runtime_error("sprite \"SpriteAtlas\" is not a texture name: " + atlas.dump());
        s.textureIndex = index.textureIdByName(atlas.get<std::string>());
    }
    s.x = intMember(value, "X");
    s.y = intMember(value, "Y");
    if (value.contains("W")) s.w = intMember(value, "W");
    if (value.contains("H")) s.h = intMember(value, "H");
    return s;
}

void writeSpriteDef(std::ostream& out, const SpriteDef& s) {
    // Must be written in the same order as readSpriteDefBinary reads.
    binio::writeInt32(out, std::int32_t(s.textureIndex));
    binio::writeInt32(out, s.x);
    binio::writeInt32(out, s.y);
    binio::writeInt32(out, s.w);
    binio::writeInt32(out, s.h);
}

bool readSpriteDefBinary(std::istream& in, SpriteDef& sprite) {
    std::int32_t v[5];
    for (std::int32_t& x : v)
        if (!binio::readInt32(in, x)) return false;
    // sprite is only assigned after all five values have been read, so a short read leaves it
    // unchanged.
    sprite = {std::uint32_t(v[0]), v[1], v[2], v[3], v[4]};
    return true;
}

}  // namespace drav
