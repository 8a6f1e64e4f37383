#pragma once
// The textures sprites refer to, sprites by name and by number, and sprite
// animations.
//
// Texture indices: index 0 is always the legacy atlas; the resource table's
// "Sprites" names follow as 1, 2, ... Sprites by name ("Sheet/Frame") come from
// the generated sheet "GeneratedSpriteSheets/<Sheet>.json", which is read the first
// time one of its sprites is asked for; its image is the texture named
// "GeneratedSpriteSheets/<Sheet>.png". Sprites by number go through
// "Configs/sprite_index.json" ({"Sheet/Frame": number}).
//
// Start-up loader threads look sprites up while they read races, items and classes,
// so every operation is safe to call from several threads at once. Returned sprite
// references stay valid for the index's lifetime (entries are never removed).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "render/Sprite.h"

namespace drav {

class Datapack;
class ResourceManager;
class Texture;

class SpriteIndex {
public:
    // Reads "Configs/sprite_index.json" from the resource manager's pack (from
    // `pack` when given). A missing file means no numbered sprites; a file that is
    // not a JSON object of integers throws std::runtime_error naming the file.
    // The texture list starts with the legacy atlas as index 0.
    explicit SpriteIndex(ResourceManager* resources, std::shared_ptr<Datapack> pack = nullptr);
    SpriteIndex(const SpriteIndex&) = delete;
    SpriteIndex& operator=(const SpriteIndex&) = delete;
    ~SpriteIndex();

    // Numbers a texture by its name id: the next index, also entered in the name
    // table (a name numbered twice is found under its later index). Returns it.
    std::uint32_t addTexture(std::uint32_t nameId);
    // The start-up part that reads the resource table: numbers every name of
    // "Sprites" and loads "SpriteAnimations". Throws std::runtime_error naming
    // `fileName` for members of the wrong type.
    void loadResourceTable(const nlohmann::json& resources, const std::string& fileName = "Configs/resources.json");

    // Texture index of a texture name (by its CRC-32) or name id; the retired atlas
    // id answers with the atlas. An unknown name gives index 0.
    std::uint32_t textureIdByName(const std::string& textureName) const;
    std::uint32_t textureId(std::uint32_t nameId) const;
    // The same, or nothing for an unknown name id.
    std::optional<std::uint32_t> findTextureId(std::uint32_t nameId) const;
    // The name id a texture index was numbered under (saves store textures by it), or
    // nothing for an index past the list.
    std::optional<std::uint32_t> textureNameId(std::uint32_t index) const;
    std::size_t textureCount() const;

    // The texture of an index, loaded through the resource manager on first use
    // (main thread: loading may upload). Throws std::runtime_error for an index
    // past the list, "Resource not found.\n" for a texture without a resource
    // entry and "Requested resource type is wrong." for a resource that is not a
    // texture.
    Texture& texture(std::uint32_t index);

    // A sprite by name. Throws std::runtime_error when its sheet file is missing or
    // malformed, when the sheet's image is not a numbered texture, or when the
    // sheet has no such frame.
    const SpriteDef& sprite(const std::string& name);
    // A sprite by number: the store's sprite under that number when there is one,
    // else the sprite named for it in "Configs/sprite_index.json" (throws when the
    // number names none).
    const SpriteDef& spriteById(std::uint32_t id);
    // How many times a sheet file was read (each sheet is read once).
    int sheetReads() const;

    // Loads animations: [{"Id": name, "Sprites": [sprite, ...]}]; an animation is
    // found by the CRC-32 of its "Id". A later one of the same id replaces it.
    void loadAnimations(const nlohmann::json& list, const std::string& fileName = "Configs/resources.json");
    // The frames of an animation, or null when there is none of that id.
    const std::vector<SpriteDef>* animation(std::uint32_t id) const;

private:
    struct TextureSlot {
        std::uint32_t resourceId = 0;
        Texture* texture = nullptr;  // owned by the resource manager's entry
    };
    void loadSheetLocked(const std::string& sheet);
    std::optional<std::uint32_t> findTextureIdLocked(std::uint32_t nameId) const;

    ResourceManager* resources_;
    std::shared_ptr<Datapack> pack_;
    mutable std::recursive_mutex lock_;
    std::map<std::uint32_t, std::uint32_t> textureNames_;  // name id -> texture index
    std::vector<TextureSlot> textures_;
    std::map<std::uint32_t, SpriteDef> store_;              // CRC-32 of a sprite name -> sprite
    std::unordered_map<std::uint32_t, std::string> numbered_;  // sprite number -> name
    std::set<std::string> loadedSheets_;
    int sheetReads_ = 0;
    std::map<std::uint32_t, std::unique_ptr<std::vector<SpriteDef>>> animations_;
};

// The frame of an animation at a time: (trunc(framesPerSecond x seconds) + offset)
// modulo the frame count, taken as unsigned. Null for an animation without frames.
const SpriteDef* animationFrame(const std::vector<SpriteDef>& frames, float framesPerSecond, double seconds,
                                std::uint32_t offset = 0);

}  // namespace drav
