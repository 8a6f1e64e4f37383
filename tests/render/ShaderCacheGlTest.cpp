// Linked programs kept in a file between renderers: what is loaded back, what
// falls back to compiling, and that the pictures do not change.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "GlTestSupport.h"
#include "render/ShaderCache.h"

namespace drav {
namespace {

using test::GlEnvironment;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ShaderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        env = GlEnvironment::open(why);
        ASSERT_NE(env, nullptr) << "The test window cannot be made: " << why;
        path = (std::filesystem::temp_directory_path() / ("drav_shadercache." + std::to_string(::getpid()) + ".bin")).string();
        std::filesystem::remove(path);
        // The reference: the same scene with every program compiled.
        Renderer& plain = Renderer::create(env->window(), env->pack().get());
        EXPECT_EQ(plain.shaderCache(), nullptr);
        reference = scene(plain);
        Renderer::destroy();
    }
    void TearDown() override {
        Renderer::destroy();
        std::filesystem::remove(path);
    }

    // A renderer on the cache file, skipping the test on a driver without binary formats.
    Renderer& cached(const Datapack* pack = nullptr) {
        Renderer& r = Renderer::create(env->window(), pack ? pack : env->pack().get(), path);
        EXPECT_NE(r.shaderCache(), nullptr);
        return r;
    }

    // Draws with "Default" (fill, textured and tinted sprites) and "Lines" (an outline).
    static std::vector<Color32> scene(Renderer& r) {
        r.bindRenderTarget(RenderTarget::window());
        r.clear(0xFF000000u);
        r.fillRect({}, Rect(2, 2, 10, 8), 0xFFFF0000u);
        r.fillRect({}, Rect(6, 6, 10, 8), 0x8000FF00u);
        Texture t(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) t.setPixel(x, y, 0xFF000000u | Color32(x * 0x50) << 16 | Color32(y * 0x90) << 8 | 0x22u);
        SpriteDrawParams p;
        p.srcW = 3;
        p.srcH = 2;
        p.destX = 20;
        p.destY = 4;
        r.drawSprite(t, {}, p);
        p.destY = 10;
        p.tint = 0xFF80C0FFu;
        r.drawSprite(t, {}, p);
        r.drawRect({}, Rect(28, 1, 9, 14), 0xFF3070F0u);
        return r.readPixels({}, Rect(0, 0, 40, 16));
    }

    GlEnvironment* env = nullptr;
    std::string path;
    std::vector<Color32> reference;
};

TEST_F(ShaderCacheTest, ASecondRendererLinksTheStoredProgramsAndDrawsTheSame) {
    Renderer& first = cached();
    if (!first.shaderCache()->enabled()) GTEST_SKIP() << "The driver offers no program binary formats.";
    EXPECT_EQ(scene(first), reference);
    EXPECT_EQ(first.shaderCache()->hits(), 0);
    EXPECT_EQ(first.shaderCache()->stores(), 2);  // "Default" and "Lines"
    const auto stored = parseShaderCache(readFile(path));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 2u);

    Renderer& second = cached();
    EXPECT_EQ(scene(second), reference);
    EXPECT_EQ(second.shaderCache()->hits(), 2);
    EXPECT_EQ(second.shaderCache()->stores(), 0);
    EXPECT_EQ(readFile(path), serializeShaderCache(*stored));  // nothing new, nothing rewritten
}

TEST_F(ShaderCacheTest, ADamagedFileFallsBackToCompilingAndIsRewritten) {
    if (!cached().shaderCache()->enabled()) GTEST_SKIP() << "The driver offers no program binary formats.";
    Renderer::destroy();
    const std::string good = readFile(path);
    ASSERT_GT(good.size(), 16u);
    std::string badCrc = good;
    badCrc.back() = char(badCrc.back() ^ 0x01);
    std::string badBinary = good;  // a binary the driver must refuse, under a valid CRC
    {
        auto entries = *parseShaderCache(good);
        for (auto& e : entries) std::fill(e.binary.begin(), e.binary.end(), '\x5A');
        badBinary = serializeShaderCache(entries);
    }
    std::string noise(4096, '\0');
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    const std::pair<const char*, std::string> cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"bad CRC", badCrc},
        {"refused binaries", badBinary},
        {"random bytes", noise},
        {"empty", ""},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        writeFile(path, bytes);
        Renderer& r = cached();
        EXPECT_EQ(scene(r), reference);
        EXPECT_EQ(r.shaderCache()->hits(), 0);
        EXPECT_EQ(r.shaderCache()->stores(), 2);
        const auto rewritten = parseShaderCache(readFile(path));
        ASSERT_TRUE(rewritten.has_value());
        EXPECT_EQ(rewritten->size(), 2u);
        EXPECT_EQ(cached().shaderCache()->hits(), 1);  // "Default", at creation
    }
}

TEST_F(ShaderCacheTest, AnEditedSourceNeverLoadsTheOldBinary) {
    if (!cached().shaderCache()->enabled()) GTEST_SKIP() << "The driver offers no program binary formats.";
    Renderer::destroy();
    // "Default" now paints everything green: an old binary would draw the red fill.
    PackWriter w;
    test::addGameShaders(w);
    w.add("Configs/Shaders.json",
          R"({"Shaders": [{"Name": "Default", "VertexShader": "Default.vert", "FragmentShader": "Green.frag"},
                          {"Name": "Lines", "VertexShader": "Lines.vert", "FragmentShader": "Lines.frag"}]})");
    w.add("Shaders/Green.frag", "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    const auto edited = test::openPack(w, "drav_shadercache_edited");
    Renderer& r = cached(edited.get());
    EXPECT_EQ(r.shaderCache()->hits(), 0);
    EXPECT_EQ(r.shaderCache()->stores(), 1);
    r.fillRect({}, Rect(0, 0, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(r.readPixels({}, Rect(1, 1, 1, 1)).at(0), 0xFF00FF00u);
    // Both versions are kept: going back to the old source loads its binary again.
    EXPECT_EQ(cached().shaderCache()->hits(), 1);
    EXPECT_EQ(cached(edited.get()).shaderCache()->hits(), 1);
}

}  // namespace
}  // namespace drav
