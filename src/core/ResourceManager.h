#pragma once
// Textures and sound samples by name id, each loaded the first time it is asked for.
//
// Entries are registered once at start-up (registerResources reads
// "Configs/resources.json"); afterwards they are only looked up. Loading happens on
// the thread that first asks: textures on the main thread in practice (drawing
// uploads them), samples when first played. The lazy load of each entry is locked,
// so two threads asking at once load it once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/Sound.h"
#include "render/Texture.h"

namespace drav {

class Datapack;

class ResourceManager {
public:
    struct ResourceEntryBase {
        virtual ~ResourceEntryBase() = default;
        // Drops the loaded resource; the entry loads it again when next asked.
        virtual void unload() = 0;
    };

    template <class T>
    struct ResourceEntry : ResourceEntryBase {
        using Loader = std::function<std::unique_ptr<T>(const std::string& name)>;
        std::string name;  // a path inside the packs
        std::int32_t lastAccess = 0;
        std::unique_ptr<T> resource;
        Loader loader;
        const Datapack* pack = nullptr;  // where a load without a loader looks first
        std::mutex lock;

        // Records the tick and returns the resource, loading it first when needed:
        // with the loader, or else directly from the name (a texture from the packs
        // or the disk; a sample as a WAV file from the disk). Load errors are thrown
        // (std::runtime_error naming the resource) and leave the entry unloaded.
        T* get(std::int32_t tick);
        void unload() override {
            std::lock_guard<std::mutex> guard(lock);
            resource.reset();
        }
        ~ResourceEntry() override = default;
    };
    using TextureEntry = ResourceEntry<Texture>;
    using SampleEntry = ResourceEntry<Sample>;

    explicit ResourceManager(std::shared_ptr<Datapack> datapack);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;
    ~ResourceManager();

    // Register an entry under the id, replacing any entry there.
    void addTexture(std::uint32_t id, const std::string& name, TextureEntry::Loader loader = {});
    void addSample(std::uint32_t id, const std::string& name, SampleEntry::Loader loader = {});

    // The entry of the id as that kind: null when the entry is of the other kind;
    // std::runtime_error "Resource not found.\n" when there is no entry.
    TextureEntry* getTextureEntry(std::uint32_t id) const;
    SampleEntry* getSampleEntry(std::uint32_t id) const;

    // The resource of the id, loaded on first use. Throws "Resource not found.\n"
    // for an unknown id and "Requested resource type is wrong." for the other kind.
    Sample* getSample(std::uint32_t id);
    Texture* getTexture(std::uint32_t id);

    // Takes the access tick and advances it (every lookup does).
    std::int32_t nextTick() { return accessTick_.fetch_add(1); }
    std::int32_t accessTick() const { return accessTick_.load(); }
    const std::shared_ptr<Datapack>& datapack() const { return datapack_; }
    bool contains(std::uint32_t id) const { return entries_.count(id) != 0; }
    std::size_t size() const { return entries_.size(); }

    // Loads share `part` of the `parts` shares of the texture entries (every
    // parts-th entry in id order from the part-th), so that several start-up threads
    // decode the pictures between them instead of the first screen that draws each.
    // Only decoding: nothing reaches the graphics driver, which a texture's first
    // draw still does. A picture that cannot be read is left unloaded, to fail where
    // it is drawn with the error it always had.
    void loadTextureShare(int part, int parts);
    // Hands every decoded texture the driver has not had yet to it, as its first draw
    // would (a GL context must be current). Large pictures cost the driver a fresh,
    // zero-filled allocation: done where the player waits anyway, no screen's first
    // frame pays for it. Returns how many were handed over.
    std::size_t uploadLoadedTextures();

    // The loaders that registerResources installs.
    // A texture from the image named by the entry; keeps its pixels as told and
    // filters linearly when `linear`.
    TextureEntry::Loader loadTextureEntry(bool storePixelData, bool linear) const;
    // An 8-bit image whose palette index 0 becomes transparent.
    TextureEntry::Loader loadLegacyBitmapEntry() const;
    // The entry's bytes from the packs, decoded as a WAV file. A sample that is not
    // in the packs or cannot be decoded throws std::runtime_error naming it.
    SampleEntry::Loader loadSampleEntry() const;

    // Registers the textures and samples of the parsed "Configs/resources.json":
    // "LegacyBitmapsWithTransparency" (names), "Samples" (names) and "Textures"
    // (names or {"File", "StorePixelData", "Filtering"}), in that order. "Sprites"
    // and "SpriteAnimations" belong to the sprite index and are not read here.
    // Throws std::runtime_error naming the file and the member for a member or
    // element of the wrong type.
    void registerResources(const nlohmann::json& root, const std::string& fileName = "Configs/resources.json");
    // Reads "Configs/resources.json" from the pack, parses and registers it; a
    // missing file or invalid JSON throws std::runtime_error naming the file.
    // Returns the parsed document for the sprite index.
    nlohmann::json loadResourcesConfig();

private:
    template <class T>
    T* getResource(std::uint32_t id);

    std::map<std::uint32_t, std::unique_ptr<ResourceEntryBase>> entries_;
    std::atomic<std::int32_t> accessTick_{0};
    std::shared_ptr<Datapack> datapack_;
};

template <>
Texture* ResourceManager::ResourceEntry<Texture>::get(std::int32_t tick);
template <>
Sample* ResourceManager::ResourceEntry<Sample>::get(std::int32_t tick);

// The name id of "Linear" in a texture's "Filtering".
inline constexpr std::uint32_t kFilteringLinear = 0x0A72BD85u;

}  // namespace drav
