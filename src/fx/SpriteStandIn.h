#pragma once
// TEMPORARY: the few sprite-index operations the particle system uses, until the
// sprite index itself is in the tree. Removed when it arrives.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "render/Texture.h"

namespace drav {

struct SpriteDef {
    std::uint32_t textureIndex = 0;
    std::int32_t x = 0, y = 0, w = 0, h = 0;
    bool operator==(const SpriteDef& o) const = default;
};

class SpriteIndex {
public:
    const SpriteDef& sprite(const std::string& name) { return sprites[crc32OfString(name)]; }
    std::uint32_t textureId(std::uint32_t nameId) {
        auto it = textures.find(nameId);
        return it == textures.end() ? 0 : it->second;
    }
    const std::vector<SpriteDef>* animation(std::uint32_t id) const {
        auto it = animations.find(id);
        return it == animations.end() ? nullptr : &it->second;
    }

    Texture& texture(std::uint32_t index) { return *textureList.at(index); }

    std::map<std::uint32_t, SpriteDef> sprites;
    std::map<std::uint32_t, Texture*> textureList;
    std::map<std::uint32_t, std::uint32_t> textures;
    std::map<std::uint32_t, std::vector<SpriteDef>> animations;
};

}  // namespace drav
