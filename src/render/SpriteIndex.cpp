/*
 * Numbers textures and resolves sprites and animations for loaders and scripts, all behind one
 * recursive mutex. The constructor numbers the legacy atlas as index 0 and reads the sprite-number
 * file; loadResourceTable() then numbers the "Sprites" textures and loads animations. A sprite
 * name is split into its sheet, whose JSON is read lazily into a CRC-keyed store the first time
 * any of its frames is asked for, and the sheet's image must already be numbered. Textures
 * themselves are loaded lazily by index through the resource manager.
 */
#include "render/SpriteIndex.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/ResourceManager.h"
#include "render/RenderIds.h"
#include "render/Texture.h"

namespace drav {

namespace {

constexpr const char* kSpriteIndexFile = "Configs/sprite_index.json";

// The retired atlas id is looked up as the legacy atlas id and every other id passes through
// unchanged; it is applied on lookup and on loading, not when numbering.
std::uint32_t redirect(std::uint32_t nameId) { return nameId == kRetiredAtlasTexture ? kLegacyAtlasTexture : nameId; }

}  // namespace

SpriteIndex::SpriteIndex(ResourceManager* resources, std::shared_ptr<Datapack> pack)
    : resources_(resources), pack_(std::move(pack)) {
    // An explicit pack wins; otherwise the resource manager's pack is used, and with neither the
    // index has no numbered sprites.
    if (!pack_ && resources_) pack_ = resources_->datapack();
    // Numbered before anything else, so the legacy atlas is always index 0.
    addTexture(kLegacyAtlasTexture);
    if (!pack_ || !pack_->contains(kSpriteIndexFile)) return;
    nlohmann::json root;
    try {
        root = drav::parseJson(pack_->readText(kSpriteIndexFile));
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(std::string(kSpriteIndexFile) + ": " + e.what());
    }
    if (!root.is_object()) throw std::runtime_error(std::string(kSpriteIndexFile) + ": not a JSON object");
    // Each member maps a sprite name to its number; the integer is cast to uint32, and a number
    // given twice keeps the name visited last.
    for (const auto& [name, id] : root.items()) {
        if (!id.is_number_integer())
            throw std::runtime_error(std::string(kSpriteIndexFile) + ": the number of \"" + name + "\" is not an integer");
        numbered_[std::uint32_t(id.get<std::int64_t>())] = name;
    }
}

SpriteIndex::~SpriteIndex() = default;

std::uint32_t SpriteIndex::addTexture(std::uint32_t nameId) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // A name id numbered twice gets a second slot; the name table then points at the newer index,
    // while the older slot stays reachable by its index.
    const std::uint32_t index = std::uint32_t(textures_.size());
    textures_.push_back({nameId, nullptr});
    textureNames_[nameId] = index;
    return index;
}

void SpriteIndex::loadResourceTable(const nlohmann::json& resources, const std::string& fileName) {
    if (!resources.is_object()) throw std::runtime_error(fileName + ": not a JSON object");
    if (resources.contains("Sprites")) {
        const nlohmann::json& sprites = resources["Sprites"];
        if (!sprites.is_array()) throw std::runtime_error(fileName + ": \"Sprites\" is not an array");
        for (const nlohmann::json& name : sprites) {
            if (!name.is_string()) throw std::runtime_error(fileName + ": an entry of \"Sprites\" is not a texture name");
            // Texture names are numbered by their CRC-32, in list order.
            addTexture(crc32OfString(name.get<std::string>()));
        }
    }
    if (resources.contains("SpriteAnimations")) loadAnimations(resources["SpriteAnimations"], fileName);
}

std::optional<std::uint32_t> SpriteIndex::findTextureIdLocked(std::uint32_t nameId) const {
    auto it = textureNames_.find(redirect(nameId));
    if (it == textureNames_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint32_t> SpriteIndex::findTextureId(std::uint32_t nameId) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return findTextureIdLocked(nameId);
}

std::optional<std::uint32_t> SpriteIndex::textureNameId(std::uint32_t index) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (index >= textures_.size()) return std::nullopt;
    return textures_[index].resourceId;
}

std::uint32_t SpriteIndex::textureId(std::uint32_t nameId) const { return findTextureId(nameId).value_or(0); }

std::uint32_t SpriteIndex::textureIdByName(const std::string& textureName) const { return textureId(crc32OfString(textureName)); }

std::size_t SpriteIndex::textureCount() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return textures_.size();
}

Texture& SpriteIndex::texture(std::uint32_t index) {
    std::uint32_t resourceId = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (index >= textures_.size())
            throw std::runtime_error("Texture index " + std::to_string(index) + " is past the " + std::to_string(textures_.size()) +
                                     " numbered textures.");
        // Already resolved: returned under the lock with no resource lookup.
        if (textures_[index].texture) return *textures_[index].texture;
        // The redirect is applied here too, so a slot numbered under the retired id loads the
        // legacy atlas.
        resourceId = redirect(textures_[index].resourceId);
    }
    if (!resources_) throw std::runtime_error("Resource not found.\n");
    // Loading may take a while; it happens outside the index's lock (the entry has
    // a lock of its own, so the texture is still loaded once).
    ResourceManager::TextureEntry* entry = resources_->getTextureEntry(resourceId);
    if (!entry) throw std::runtime_error("Requested resource type is wrong.");
    // Two threads can both reach this point for one index; each then stores the pointer it got
    // back.
    Texture* t = entry->get(resources_->nextTick());
    std::lock_guard<std::recursive_mutex> guard(lock_);
    textures_[index].texture = t;
    return *t;
}

void SpriteIndex::loadSheetLocked(const std::string& sheet) {
    const std::string file = "GeneratedSpriteSheets/" + sheet + ".json";
    // The sheet is marked as loaded before its file is read, so a repeated request returns at
    // once; sprite() removes the mark when loading throws.
    if (!loadedSheets_.insert(sheet).second) return;
    // Counted before the file check, so a missing sheet still counts as a read.
    ++sheetReads_;
    if (!pack_ || !pack_->contains(file)) throw std::runtime_error("Sprite sheet not found: " + file);
    nlohmann::json root;
    try {
        root = drav::parseJson(pack_->readText(file));
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(file + ": " + e.what());
    }
    if (!root.is_object()) throw std::runtime_error(file + ": not a JSON object");
    const std::string image = "GeneratedSpriteSheets/" + sheet + ".png";
    // The image must already be numbered through the resource table's "Sprites"; reading a sheet
    // does not number it.
    const std::optional<std::uint32_t> textureIndex = findTextureIdLocked(crc32OfString(image));
    if (!textureIndex) throw std::runtime_error(image + " is not listed under \"Sprites\" in Configs/resources.json");
    for (const auto& entry : root.items()) {
        // Named copies: clang does not let a lambda capture structured bindings.
        const std::string& frame = entry.key();
        const nlohmann::json& value = entry.value();
        // Each frame's rectangle comes from its "frame" object's x, y, width and height; any of
        // them missing or not an integer throws.
        const nlohmann::json* r = value.is_object() && value.contains("frame") ? &value["frame"] : nullptr;
        auto field = [&](const char* key) -> std::int32_t {
            if (!r || !r->is_object() || !r->contains(key) || !(*r)[key].is_number_integer())
                throw std::runtime_error(file + ": frame \"" + frame + "\" needs an integer \"" + key + "\"");
            return (*r)[key].get<std::int32_t>();
        };
        SpriteDef s{*textureIndex, field("x"), field("y"), field("width"), field("height")};
        // Example: frame "Knight" of sheet "Units" is stored under the CRC-32 of "Units/Knight",
        // the key sprite() looks up.
        store_[crc32OfString(sheet + "/" + frame)] = s;
    }
}

const SpriteDef& SpriteIndex::sprite(const std::string& name) {
    const std::uint32_t id = crc32OfString(name);
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto it = store_.find(id);
    if (it != store_.end()) return it->second;
    // The sheet is the text before the first slash, and a name without one is its own sheet.
    // Example: "Units/Knight/1" reads sheet "Units" and needs a frame "Knight/1" in it.
    const std::string sheet = name.substr(0, name.find('/'));
    try {
        // The sheet is read while the index lock is held, so other threads wait for it.
        loadSheetLocked(sheet);
    } catch (...) {
        // A sheet that failed is tried again next time (the error may be reported
        // and the pack fixed); nothing of it was stored.
        loadedSheets_.erase(sheet);
        throw;
    }
    it = store_.find(id);
    // Reached when the sheet loaded, or had loaded before, without this frame.
    if (it == store_.end()) throw std::runtime_error("Sprite not found: " + name);
    return it->second;
}

const SpriteDef& SpriteIndex::spriteById(std::uint32_t id) {
    std::string name;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // An id already present as a key of the store is answered directly, before the number
        // table is consulted.
        auto it = store_.find(id);
        if (it != store_.end()) return it->second;
        auto n = numbered_.find(id);
        if (n == numbered_.end())
            throw std::runtime_error("Sprite number " + std::to_string(id) + " is not in " + kSpriteIndexFile);
        name = n->second;
    }
    // Called after the lock is released; sprite() takes it again and may load the sheet.
    return sprite(name);
}

int SpriteIndex::sheetReads() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return sheetReads_;
}

void SpriteIndex::loadAnimations(const nlohmann::json& list, const std::string& fileName) {
    if (!list.is_array()) throw std::runtime_error(fileName + ": \"SpriteAnimations\" is not an array");
    for (const nlohmann::json& a : list) {
        if (!a.is_object() || !a.contains("Id") || !a["Id"].is_string())
            throw std::runtime_error(fileName + ": an animation needs a text \"Id\"");
        const std::string id = a["Id"].get<std::string>();
        auto frames = std::make_unique<std::vector<SpriteDef>>();
        if (a.contains("Sprites")) {
            if (!a["Sprites"].is_array()) throw std::runtime_error(fileName + ": \"Sprites\" of animation " + id + " is not an array");
            try {
                // Each entry goes through readSpriteDef from an empty SpriteDef, so a name and an
                // object both work; its errors are rethrown with the file and animation id in
                // front.
                for (const nlohmann::json& s : a["Sprites"]) frames->push_back(readSpriteDef(*this, SpriteDef{}, s));
            } catch (const std::runtime_error& e) {
                throw std::runtime_error(fileName + ": animation " + id + ": " + e.what());
            }
        }
        // The lock is held only to store the finished frame list; the frames are parsed outside
        // it.
        std::lock_guard<std::recursive_mutex> guard(lock_);
        animations_[crc32OfString(id)] = std::move(frames);
    }
}

const std::vector<SpriteDef>* SpriteIndex::animation(std::uint32_t id) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    auto it = animations_.find(id);
    return it == animations_.end() ? nullptr : it->second.get();
}

const SpriteDef* animationFrame(const std::vector<SpriteDef>& frames, float framesPerSecond, double seconds, std::uint32_t offset) {
    if (frames.empty()) return nullptr;
    const double t = double(framesPerSecond) * seconds;
    // Out-of-range times (NaN, huge) count as frame 0 rather than undefined casts.
    const std::int64_t step = (t >= -9.0e18 && t <= 9.0e18) ? std::int64_t(t) : 0;
    // A negative step wraps as unsigned: step -1 with four frames gives 4294967295 % 4 = 3, the
    // last frame.
    const std::uint32_t k = std::uint32_t(step) + offset;
    return &frames[k % std::uint32_t(frames.size())];
}

}  // namespace drav
