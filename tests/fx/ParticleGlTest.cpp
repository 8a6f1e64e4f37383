// An effect file drawn over a view in a real window, through the game's renderer and
// its "Particles" shader.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ResourceManager.h"
#include "fx/ParticleEffects.h"
#include "render/SpriteIndex.h"
#include "render/GlTestSupport.h"

namespace drav::fx {
namespace {

using drav::test::GlTest;
using drav::test::near;

constexpr Color32 kBackground = 0xFF202040u;

class ParticleGlTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        PackWriter w;
        w.add("ParticleFX/PS.lua", drav::test::readSourceFile("content/ParticleFX/PS.lua"));
        // Three dots that appear at once and stay: red, green, and red + green added
        // on the same spot.
        w.add("ParticleFX/Dots.json", R"J([
            {"FixedEmitCount": 1, "EmitRate": 100, "Lifetime": 0.05, "ParticleLifetime": 10,
             "Sprite": "Test/Dot", "ParticleColor": "0xffff0000"},
            {"FixedEmitCount": 1, "EmitRate": 100, "Lifetime": 0.05, "ParticleLifetime": 10,
             "Sprite": "Test/Dot", "ParticleColor": "0xff00ff00", "ParticlePosition": "vec2.new(20, 0)"},
            {"FixedEmitCount": 2, "EmitRate": 200, "Lifetime": 0.05, "ParticleLifetime": 10,
             "Sprite": "Test/Dot", "ParticleBlendMode": "Add", "ParticlePosition": "vec2.new(40, 0)",
             "ParticleColorOverLifetime": "function(age) return Color.new(0, 1, 0, 1) end"},
            {"FixedEmitCount": 1, "EmitRate": 100, "Lifetime": 0.05, "ParticleLifetime": 10,
             "Sprite": "Test/Dot", "ParticleBlendMode": "Add", "ParticleColor": "0xffff0000",
             "ParticlePosition": "vec2.new(40, 0)"}
        ])J");
        w.add("GeneratedSpriteSheets/Test.json", R"J({"Dot": {"frame": {"x": 0, "y": 0, "width": 4, "height": 4}}})J");
        auto pack = drav::test::openPack(w, "drav_fx_gl");
        setGamePack(pack);

        // Two white textures made in memory: the sheet with the dot, and the plain
        // white texture of particles without a sprite.
        resources = std::make_unique<ResourceManager>(pack);
        auto whiteTexture = [](int size) {
            return [size](const std::string&) {
                auto t = std::make_unique<Texture>(size, size);
                t->clearTo(0xFFFFFFFFu);
                return t;
            };
        };
        resources->addTexture(crc32OfString("GeneratedSpriteSheets/Test.png"), "sheet", whiteTexture(4));
        resources->addTexture(kPlainWhiteTextureId, "white", whiteTexture(8));
        sprites = std::make_unique<SpriteIndex>(resources.get(), pack);
        sprites->addTexture(crc32OfString("GeneratedSpriteSheets/Test.png"));
        sprites->addTexture(kPlainWhiteTextureId);
    }
    void TearDown() override {
        sprites.reset();
        resources.reset();  // the textures go while the renderer's context is current
        setGamePack(nullptr);
        GlTest::TearDown();
    }

    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<SpriteIndex> sprites;
};

TEST_F(ParticleGlTest, EffectFileDrawsOverTheView) {
    // The "view": a filled background.
    r->fillRect(RenderTarget::window(), Rect(0, 0, 960, 600), kBackground);
    const std::uint32_t before = r->currentShaderId();

    ParticleSystem ps(*sprites);
    ps.loadEffect("ParticleFX/Dots.json", {100.0f, 100.0f});
    ps.update(0.02f);
    ASSERT_EQ(ps.particles.size(), 5u);
    ps.render(RenderTarget::window(), {10.0f, 20.0f});

    // Each 4 x 4 dot is centred on its position minus the camera: (90, 80) covers
    // pixels 88..91 and 78..81.
    for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) EXPECT_TRUE(near(at(88 + dx, 78 + dy), 0xFFFF0000u)) << dx << "," << dy;
    EXPECT_TRUE(near(at(87, 80), kBackground));
    EXPECT_TRUE(near(at(92, 80), kBackground));
    EXPECT_TRUE(near(at(90, 77), kBackground));
    EXPECT_TRUE(near(at(90, 82), kBackground));
    EXPECT_TRUE(near(at(109, 79), 0xFF00FF00u));
    // Additive: the background plus red plus green twice.
    EXPECT_TRUE(near(at(129, 79), 0xFFFFFF40u));
    EXPECT_TRUE(near(at(200, 300), kBackground));
    EXPECT_EQ(r->currentShaderId(), before);
}

TEST_F(ParticleGlTest, ParticleWithoutSpriteIsOnePixel) {
    r->fillRect(RenderTarget::window(), Rect(0, 0, 960, 600), 0xFF000000u);
    ParticleSystem ps(*sprites);
    Particle p;
    p.position = {300.5f, 200.5f};
    p.lifetime = 5.0f;
    p.color = 0xFF00FFFFu;
    ps.addParticle(std::move(p));
    ps.update(0.01f);
    ps.render(RenderTarget::window(), {0.0f, 0.0f});
    EXPECT_TRUE(near(at(300, 200), 0xFF00FFFFu));
    for (auto [x, y] : {std::pair{299, 200}, {301, 200}, {300, 199}, {300, 201}})
        EXPECT_TRUE(near(at(x, y), 0xFF000000u)) << x << "," << y;
}

}  // namespace
}  // namespace drav::fx
