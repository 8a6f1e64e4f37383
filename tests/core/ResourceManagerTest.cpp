// The resource manager over packs built with the pack writer.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <filesystem>
#include <thread>
#include <nlohmann/json.hpp>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "core/ResourceManager.h"
#include "MixerEnvironment.h"

namespace drav {
namespace {

using test::packOf;
using test::tone;

// Builds a w×h texture filled with one colour and encodes it as PNG into a 64 KiB memory buffer,
// so only small images fit; the final argument 0 leaves the stream open, so its position can still
// be read afterwards.
std::string png(int w, int h, Color32 colour) {
    Texture t(w, h);
    t.clearTo(colour);
    std::vector<char> buffer(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    IMG_SavePNG_RW(t.surface(), rw, 0);
    // The stream started at offset 0, so its position after saving is the number of PNG bytes
    // written, and the returned string is cut to exactly that length.
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    return std::string(buffer.data(), std::size_t(size));
}

// Samples list a.wav twice, broken.wav whose bytes are not a WAV, and absent.wav, which the pack
// never holds; lower.png spells "linear" in lower case to show the filter name must match exactly.
const char* kResources = R"({
    "LegacyBitmapsWithTransparency": ["Art/legacy.png"],
    "Samples": ["Sounds/a.wav", "Sounds/b.wav", "Sounds/a.wav", "Sounds/broken.wav", "Sounds/absent.wav"],
    "Textures": ["Art/plain.png",
                 {"File": "Art/smooth.png", "Filtering": "Linear", "StorePixelData": false},
                 {"File": "Art/lower.png", "Filtering": "linear"}],
    "Sprites": ["Art/plain.png"],
    "SpriteAnimations": []
})";

class ResourceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets a fresh pack and manager with the table already read, so loads and access
        // ticks never carry over from one test to the next.
        pack = packOf({{"Configs/resources.json", kResources},
                       {"Art/legacy.png", png(2, 2, 0xFF00FF00u)},
                       {"Art/plain.png", png(3, 1, 0xFFFF0000u)},
                       {"Art/smooth.png", png(1, 1, 0xFF0000FFu)},
                       {"Art/lower.png", png(1, 1, 0xFF0000FFu)},
                       {"Sounds/a.wav", tone(50)},
                       {"Sounds/b.wav", tone(80)},
                       {"Sounds/broken.wav", "RIFF nonsense"}});
        rm = std::make_unique<ResourceManager>(pack);
        rm->loadResourcesConfig();
    }
    std::shared_ptr<Datapack> pack;
    std::unique_ptr<ResourceManager> rm;
};

TEST_F(ResourceManagerTest, RegistersEveryKindFromTheTable) {
    // 1 legacy bitmap, then a, b, broken and absent as samples (the repeated a counts once), then
    // 3 textures: 1 + 4 + 3 = 8.
    EXPECT_EQ(rm->size(), 8u);  // 1 legacy + 4 distinct samples + 3 textures; sprites add none
    for (const char* name : {"Art/legacy.png", "Art/plain.png", "Art/smooth.png", "Art/lower.png"}) {
        EXPECT_NE(rm->getTextureEntry(crc32(name)), nullptr) << name;
        // A texture's id asked for as a sample entry gives null, whereas an id that was never
        // registered throws (see the lookup errors below).
        EXPECT_EQ(rm->getSampleEntry(crc32(name)), nullptr) << name;
    }
    for (const char* name : {"Sounds/a.wav", "Sounds/b.wav"}) EXPECT_NE(rm->getSampleEntry(crc32(name)), nullptr);
}

TEST_F(ResourceManagerTest, TextureOptionsFromTheTable) {
    struct Case {
        const char* name;
        int filter;
        bool keep;
    };
    const Case cases[] = {
        {"Art/plain.png", 0, true},
        {"Art/smooth.png", 1, false},
        {"Art/lower.png", 0, true},  // "linear" is not "Linear"
    };
    for (const auto& c : cases) {
        Texture* t = rm->getTexture(crc32(c.name));
        EXPECT_EQ(t->filter(), c.filter) << c.name;
        EXPECT_EQ(t->keepSurface(), c.keep) << c.name;
    }
    // (2, 0) is the last pixel of the 3×1 red image; it can be read because plain.png keeps its
    // pixel data.
    EXPECT_EQ(rm->getTexture(crc32("Art/plain.png"))->pixel(2, 0), 0xFFFF0000u);
}

TEST_F(ResourceManagerTest, LookupErrors) {
    // Returns the message of a thrown runtime_error, or "(none)" when nothing is thrown; other
    // exception types are not caught here.
    auto message = [&](auto&& f) -> std::string {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(none)";
    };
    EXPECT_EQ(message([&] { rm->getSample(crc32("Art/plain.png")); }), "Requested resource type is wrong.");
    EXPECT_EQ(message([&] { rm->getTexture(crc32("Sounds/a.wav")); }), "Requested resource type is wrong.");
    // An id never registered gives a message ending in a newline; a registered name whose file is
    // not in the pack is named in the message instead.
    EXPECT_EQ(message([&] { rm->getSample(crc32("Sounds/never.wav")); }), "Resource not found.\n");
    EXPECT_EQ(message([&] { rm->getTextureEntry(12345); }), "Resource not found.\n");
    EXPECT_EQ(message([&] { rm->getSample(crc32("Sounds/absent.wav")); }), "Resource not found: Sounds/absent.wav");
    // rfind from position 0 is a prefix test, since decoder detail may follow the name.
    EXPECT_EQ(message([&] { rm->getSample(crc32("Sounds/broken.wav")); }).rfind("Resource cannot be decoded: Sounds/broken.wav", 0),
              0u);
    // A failed load leaves the entry ready to try again, not half-loaded.
    EXPECT_EQ(rm->getSampleEntry(crc32("Sounds/broken.wav"))->resource, nullptr);
}

TEST_F(ResourceManagerTest, SamplesLoadOnceAndCountTicks) {
    auto* entry = rm->getSampleEntry(crc32("Sounds/a.wav"));
    EXPECT_EQ(entry->resource, nullptr);  // nothing loads before it is asked for
    // After two gets the counter stands at tick + 2 and the entry's lastAccess at tick + 1, one
    // step behind it.
    const std::int32_t tick = rm->accessTick();
    Sample* first = rm->getSample(crc32("Sounds/a.wav"));
    Sample* second = rm->getSample(crc32("Sounds/a.wav"));
    EXPECT_EQ(first, second);
    ASSERT_NE(first->chunk(), nullptr);
    EXPECT_EQ(rm->accessTick(), tick + 2);
    EXPECT_EQ(entry->lastAccess, tick + 1);
    // Unloading drops only the loaded resource; the entry stays registered, so the next get
    // decodes it again.
    entry->unload();
    EXPECT_NE(rm->getSample(crc32("Sounds/a.wav")), nullptr);  // loads again
}

TEST_F(ResourceManagerTest, LaterRegistrationReplacesAndLoaderIsUsed) {
    int calls = 0;
    // Registering again under an existing id replaces that entry; the loader runs on the first
    // get, and later gets reuse its result.
    rm->addTexture(crc32("Art/plain.png"), "Art/plain.png", [&](const std::string& name) {
        ++calls;
        auto t = std::make_unique<Texture>(7, 7);
        return t;
    });
    EXPECT_EQ(rm->getTexture(crc32("Art/plain.png"))->width(), 7);
    rm->getTexture(crc32("Art/plain.png"));
    EXPECT_EQ(calls, 1);
    // An entry without a loader loads its name directly from the pack.
    rm->addTexture(crc32("Art/smooth.png"), "Art/smooth.png");
    EXPECT_EQ(rm->getTexture(crc32("Art/smooth.png"))->pixel(0, 0), 0xFF0000FFu);
}

// The start-up decodes every picture ahead, in shares on several threads: together the
// shares load each texture once, no sample, and a picture that cannot be read is left
// to fail where it is drawn.
TEST_F(ResourceManagerTest, TextureSharesLoadEveryTextureOnce) {
    // Atomic because the loaders run on the three share threads at once.
    std::atomic<int> calls{0};
    for (const char* name : {"Art/a.png", "Art/b.png", "Art/c.png", "Art/d.png", "Art/e.png"})
        rm->addTexture(crc32(name), name, [&calls](const std::string&) {
            ++calls;
            return std::make_unique<Texture>(2, 2);
        });
    // missing.png is not in the pack, so loading it from the pack fails.
    rm->addTexture(crc32("Art/missing.png"), "Art/missing.png");
    std::vector<std::thread> threads;
    // Thread part loads share part of 3; between them the three shares cover every registered
    // texture.
    for (int part = 0; part < 3; ++part) threads.emplace_back([this, part] { rm->loadTextureShare(part, 3); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(calls.load(), 5);
    for (const char* name : {"Art/legacy.png", "Art/plain.png", "Art/smooth.png", "Art/lower.png", "Art/a.png", "Art/e.png"})
        EXPECT_NE(rm->getTextureEntry(crc32(name))->resource, nullptr) << name;
    EXPECT_EQ(rm->getTextureEntry(crc32("Art/missing.png"))->resource, nullptr);
    EXPECT_EQ(rm->getSampleEntry(crc32("Sounds/a.wav"))->resource, nullptr);
    // The share left missing.png unloaded without throwing; asking for it directly is what throws.
    EXPECT_THROW(rm->getTexture(crc32("Art/missing.png")), std::runtime_error);
    // Decoded, not loaded twice, and nothing given to a driver: a share touches no GL.
    rm->getTexture(crc32("Art/c.png"));
    EXPECT_EQ(calls.load(), 5);
    // Shares only decode, so the texture still waits for its upload after being fetched.
    EXPECT_TRUE(rm->getTexture(crc32("Art/c.png"))->needsUpload());
    // Shares outside the count load nothing.
    rm->getTextureEntry(crc32("Art/d.png"))->unload();
    // Share index 3 of 3 and a count of 0 are both outside the range, so d.png stays unloaded.
    rm->loadTextureShare(3, 3);
    rm->loadTextureShare(0, 0);
    EXPECT_EQ(rm->getTextureEntry(crc32("Art/d.png"))->resource, nullptr);
}

TEST(ResourceManagerConfig, BadTablesNameTheFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"{not json", "Configs/resources.json is not valid JSON"},
        {R"({"Samples": "Sounds/a.wav"})", "Configs/resources.json: \"Samples\" is not an array."},
        {R"({"Textures": [42]})", "Configs/resources.json: an element of \"Textures\" is not a name."},
        {R"({"Textures": [{"Filtering": "Linear"}]})", "Configs/resources.json: a \"Textures\" object has no \"File\" name."},
        {R"([1, 2])", "Configs/resources.json: the top level is not an object."},
    };
    // Only the start of each message is compared, with substr, so any text after the file name and
    // its reason does not matter.
    for (const auto& [text, expected] : cases) {
        ResourceManager rm(packOf({{"Configs/resources.json", text}}));
        try {
            rm.loadResourcesConfig();
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
        }
    }
    // A pack without Configs/resources.json cannot be configured at all.
    ResourceManager none(packOf({{"Other", "x"}}));
    EXPECT_THROW(none.loadResourcesConfig(), std::runtime_error);
    // Missing members count as empty.
    ResourceManager empty(packOf({{"Configs/resources.json", "{}"}}));
    empty.loadResourcesConfig();
    EXPECT_EQ(empty.size(), 0u);
}

}  // namespace
}  // namespace drav
