/*
 * Keeps a map from 32-bit ids to texture and sample entries that load on first use, and builds
 * that map from the parsed resources configuration. loadResourcesConfig reads the JSON from the
 * pack and passes it to registerResources. registerResources makes each id the CRC-32 of the
 * resource name and registers the entry through addTexture or addSample with one of three loader
 * lambdas. getTexture and getSample find the entry, check its kind with dynamic_cast and call its
 * get, which loads under the entry's own mutex. loadTextureShare and uploadLoadedTextures let
 * start-up decode and upload textures before their first draw.
 */
#include "core/ResourceManager.h"

#include <SDL.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/MixerLibrary.h"
#include "core/Paths.h"

namespace drav {

namespace {

// Turns an opened SDL stream into a Sample or throws an error naming the resource. A null stream
// means the open already failed, so it is reported as not found rather than as a decode error.
std::unique_ptr<Sample> decodeWav(SDL_RWops* rw, const std::string& name) {
    if (!rw) throw std::runtime_error("Resource not found: " + name);
    const MixerLibrary* mixer = mixerLibrary();
    if (!mixer) {
        // No decoder has taken the stream yet, so it is closed here before throwing.
        SDL_RWclose(rw);
        throw std::runtime_error("Resource cannot be decoded: " + name + " (" + SDL_GetError() + ")");
    }
    Mix_Chunk* chunk = mixer->loadWavRw(rw, 1);
    if (!chunk) throw std::runtime_error("Resource cannot be decoded: " + name + " (" + Mix_GetError() + ")");
    return std::make_unique<Sample>(chunk);
}

}  // namespace

template <>
Texture* ResourceManager::ResourceEntry<Texture>::get(std::int32_t tick) {
    // The lock is held for the whole load, so a second thread asking for the same entry waits and
    // then finds resource set instead of loading it again.
    std::lock_guard<std::mutex> guard(lock);
    // The tick is recorded before loading, so it is kept even when the load below throws.
    lastAccess = tick;
    // Without a loader, the name is loaded as a plain texture, not a legacy bitmap, through the
    // entry's pack.
    if (!resource) resource = loader ? loader(name) : Texture::loadFromFile(name, false, pack);
    // A loader that returns null instead of throwing gets the same not-found error.
    if (!resource) throw std::runtime_error("Resource not found: " + name);
    return resource.get();
}

template <>
Sample* ResourceManager::ResourceEntry<Sample>::get(std::int32_t tick) {
    std::lock_guard<std::mutex> guard(lock);
    lastAccess = tick;
    if (!resource) {
        if (loader) {
            resource = loader(name);
        } else {
            // Without a loader, the sample is read from the disk, not from the pack. The existence
            // check gives a missing file the not-found message instead of a decode error.
            if (!fileExists(name)) throw std::runtime_error("Resource not found: " + name);
            resource = decodeWav(SDL_RWFromFile(name.c_str(), "rb"), name);
        }
    }
    if (!resource) throw std::runtime_error("Resource not found: " + name);
    return resource.get();
}

ResourceManager::ResourceManager(std::shared_ptr<Datapack> datapack) : datapack_(std::move(datapack)) {}

ResourceManager::~ResourceManager() {
    datapack_.reset();
    entries_.clear();
}

void ResourceManager::addTexture(std::uint32_t id, const std::string& name, TextureEntry::Loader loader) {
    auto e = std::make_unique<TextureEntry>();
    e->name = name;
    e->loader = std::move(loader);
    e->pack = datapack_.get();
    // operator[] replaces any entry with the same id, whatever its kind, and destroys the old
    // entry along with its loaded resource.
    entries_[id] = std::move(e);
}

void ResourceManager::addSample(std::uint32_t id, const std::string& name, SampleEntry::Loader loader) {
    auto e = std::make_unique<SampleEntry>();
    e->name = name;
    e->loader = std::move(loader);
    e->pack = datapack_.get();
    entries_[id] = std::move(e);
}

ResourceManager::TextureEntry* ResourceManager::getTextureEntry(std::uint32_t id) const {
    auto it = entries_.find(id);
    if (it == entries_.end()) throw std::runtime_error("Resource not found.\n");
    // dynamic_cast gives null when the id belongs to a sample, and getResource turns that into the
    // wrong-type error.
    return dynamic_cast<TextureEntry*>(it->second.get());
}

ResourceManager::SampleEntry* ResourceManager::getSampleEntry(std::uint32_t id) const {
    auto it = entries_.find(id);
    if (it == entries_.end()) throw std::runtime_error("Resource not found.\n");
    return dynamic_cast<SampleEntry*>(it->second.get());
}

template <class T>
T* ResourceManager::getResource(std::uint32_t id) {
    ResourceEntry<T>* e = nullptr;
    if constexpr (std::is_same_v<T, Texture>)
        e = getTextureEntry(id);
    else
        e = getSampleEntry(id);
    if (!e) throw std::runtime_error("Requested resource type is wrong.");
    // Each lookup takes a fresh tick through nextTick, so lastAccess orders entries by their
    // latest use.
    return e->get(nextTick());
}

void ResourceManager::loadTextureShare(int part, int parts) {
    // Arguments out of range load nothing instead of throwing.
    if (parts < 1 || part < 0 || part >= parts) return;
    int k = 0;
    for (const auto& [id, entry] : entries_) {
        auto* texture = dynamic_cast<TextureEntry*>(entry.get());
        if (!texture) continue;
        // k counts only texture entries, so samples do not shift the shares. With parts = 3 and
        // part = 1, this call loads the 2nd, 5th, 8th and so on texture in id order.
        if (k++ % parts != part) continue;
        try {
            // The tick is read without advancing it, so preloading does not count as use. A failed
            // load is swallowed and leaves the entry unloaded, so a later get tries again.
            texture->get(accessTick_.load());
        } catch (const std::exception&) {
        }
    }
}

std::size_t ResourceManager::uploadLoadedTextures() {
    std::size_t uploaded = 0;
    for (const auto& [id, entry] : entries_) {
        auto* texture = dynamic_cast<TextureEntry*>(entry.get());
        if (!texture) continue;
        // The entry lock stops a concurrent get from setting resource while the texture is checked
        // and uploaded.
        std::lock_guard<std::mutex> guard(texture->lock);
        Texture* t = texture->resource.get();
        // Entries not yet loaded and textures whose needsUpload is false are skipped and not
        // counted.
        if (!t || !t->needsUpload()) continue;
        t->upload(t->keepSurface());
        ++uploaded;
    }
    return uploaded;
}

Sample* ResourceManager::getSample(std::uint32_t id) { return getResource<Sample>(id); }
Texture* ResourceManager::getTexture(std::uint32_t id) { return getResource<Texture>(id); }

ResourceManager::TextureEntry::Loader ResourceManager::loadTextureEntry(bool storePixelData, bool linear) const {
    const Datapack* pack = datapack_.get();
    // The lambda captures the raw pack pointer and both flags by value, so the settings are fixed
    // when the entry is registered.
    return [pack, storePixelData, linear](const std::string& name) {
        auto t = Texture::loadFromFile(name, false, pack);
        t->setKeepSurface(storePixelData);
        // linear maps to filter 1, otherwise to filter 0.
        t->setFilter(linear ? 1 : 0);
        return t;
    };
}

ResourceManager::TextureEntry::Loader ResourceManager::loadLegacyBitmapEntry() const {
    const Datapack* pack = datapack_.get();
    return [pack](const std::string& name) { return Texture::loadFromFile(name, true, pack); };
}

ResourceManager::SampleEntry::Loader ResourceManager::loadSampleEntry() const {
    const Datapack* pack = datapack_.get();
    return [pack](const std::string& name) -> std::unique_ptr<Sample> {
        // Samples registered from the config come only from the pack. A null pack or a name the
        // pack lacks is a not-found error.
        if (!pack || !pack->contains(name)) throw std::runtime_error("Resource not found: " + name);
        const std::vector<std::uint8_t> bytes = pack->readBytes(name);
        if (bytes.empty()) throw std::runtime_error("Resource cannot be decoded: " + name + " (the file is empty)");
        // The memory stream reads from bytes, which stays alive because decodeWav finishes
        // decoding before the lambda returns.
        return decodeWav(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), name);
    };
}

void ResourceManager::registerResources(const nlohmann::json& root, const std::string& fileName) {
    if (!root.is_object()) throw std::runtime_error(fileName + ": the top level is not an object.");
    // A member that is absent or null returns null, so its section is skipped. A member of any
    // other non-array type throws.
    auto list = [&](const char* key) -> const nlohmann::json* {
        auto it = root.find(key);
        if (it == root.end() || it->is_null()) return nullptr;
        if (!it->is_array()) throw std::runtime_error(fileName + ": \"" + key + "\" is not an array.");
        return &*it;
    };
    auto nameOf = [&](const nlohmann::json& v, const char* key) -> std::string {
        if (!v.is_string()) throw std::runtime_error(fileName + ": an element of \"" + key + "\" is not a name.");
        return v.get<std::string>();
    };
    // Each id is the CRC-32 of the name and each add replaces by id. A name listed twice, or in
    // two sections, keeps the entry of the last section read: Textures over Samples over legacy
    // bitmaps. A throw partway through leaves the earlier entries registered.
    if (const auto* a = list("LegacyBitmapsWithTransparency"))
        for (const auto& v : *a) {
            const std::string name = nameOf(v, "LegacyBitmapsWithTransparency");
            addTexture(crc32OfString(name), name, loadLegacyBitmapEntry());
        }
    if (const auto* a = list("Samples"))
        for (const auto& v : *a) {
            const std::string name = nameOf(v, "Samples");
            addSample(crc32OfString(name), name, loadSampleEntry());
        }
    if (const auto* a = list("Textures"))
        for (const auto& v : *a) {
            std::string name;
            // These defaults apply to a plain-string element and to an object that leaves out the
            // flags: pixel data kept, nearest filtering.
            bool store = true, linear = false;
            if (v.is_object()) {
                auto file = v.find("File");
                if (file == v.end() || !file->is_string())
                    throw std::runtime_error(fileName + ": a \"Textures\" object has no \"File\" name.");
                name = file->get<std::string>();
                if (auto s = v.find("StorePixelData"); s != v.end()) {
                    if (!s->is_boolean())
                        throw std::runtime_error(fileName + ": \"StorePixelData\" of " + name + " is not true or false.");
                    store = s->get<bool>();
                }
                // A Filtering value that is missing or not a string is ignored rather than
                // rejected. A string selects linear filtering only when its CRC-32 equals
                // kFilteringLinear.
                if (auto f = v.find("Filtering"); f != v.end() && f->is_string())
                    linear = crc32OfString(f->get<std::string>()) == kFilteringLinear;
            } else {
                name = nameOf(v, "Textures");
            }
            addTexture(crc32OfString(name), name, loadTextureEntry(store, linear));
        }
}

nlohmann::json ResourceManager::loadResourcesConfig() {
    const std::string fileName = "Configs/resources.json";
    if (!datapack_ || !datapack_->contains(fileName)) throw std::runtime_error(fileName + " is missing from the data packs.");
    nlohmann::json root;
    try {
        // Only JSON parse errors are rewrapped with the file name. Errors from registerResources
        // pass through unchanged.
        root = drav::parseJson(datapack_->readText(fileName));
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(fileName + " is not valid JSON: " + e.what());
    }
    registerResources(root, fileName);
    return root;
}

}  // namespace drav
