// Sprite layers and tiled canvases drawn into the window and read back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "GlTestSupport.h"
#include "SpriteTestSupport.h"
#include "core/JsonRead.h"
#include "core/ResourceManager.h"
#include "render/SpriteIndex.h"
#include "render/SpriteLayer.h"
#include "render/TiledTexture.h"

namespace drav {
namespace {

using nlohmann::json;

class SpriteGlTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        // One sheet of three 8 x 8 squares: red, green, blue.
        Texture sheet(24, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 24; ++x) sheet.setPixel(x, y, x < 8 ? 0xFFFF0000u : x < 16 ? 0xFF00FF00u : 0xFF0000FFu);
        auto f = [](int x) { return json{{"frame", {{"x", x}, {"y", 0}, {"width", 8}, {"height", 8}}}}; };
        pack = test::spritePack({{"GeneratedSpriteSheets/Squares.png", test::pngOf(sheet)},
                                 {"GeneratedSpriteSheets/Squares.json", json{{"Red", f(0)}, {"Green", f(8)}, {"Blue", f(16)}}.dump()}});
        resources = std::make_unique<ResourceManager>(pack);
        const json table = drav::parseJson(R"({"Textures": ["GeneratedSpriteSheets/Squares.png"], "Sprites": ["GeneratedSpriteSheets/Squares.png"]})");
        resources->registerResources(table);
        index = std::make_unique<SpriteIndex>(resources.get());
        index->loadResourceTable(table);
    }
    void TearDown() override {
        index.reset();
        resources.reset();
        GlTest::TearDown();
    }
    std::shared_ptr<Datapack> pack;
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<SpriteIndex> index;
};

struct Painter : CustomSpriteRenderer {
    void render(RenderTarget target, IntVector2 p) override {
        Renderer::instance()->fillRect(target, Rect(p.x, p.y, 8, 8), 0xFFFFFFFFu);
    }
};

TEST_F(SpriteGlTest, LayerDrawsInKeyOrderWithFewDraws) {
    SpriteLayer layer;
    Painter white;
    // Overlapping squares 4 pixels apart; the later in key order covers the earlier.
    layer.addSprite(index->sprite("Squares/Blue"), {8, 0}, 0, 3, 0xFFFFFFFFu);
    layer.addSprite(index->sprite("Squares/Red"), {0, 0}, 0, 1, 0xFFFFFFFFu);
    layer.addSprite(index->sprite("Squares/Green"), {4, 0}, 0, 2, 0xFFFFFFFFu);
    layer.addRenderer(&white, {20, 0}, 0, 4, 0xFFFFFFFFu);
    layer.addSprite(index->sprite("Squares/Red"), {24, 0}, 0, 5, 0xFFFFFFFFu);
    r->resetStats();
    layer.draw(*index, RenderTarget::window(), {100, 50});
    EXPECT_TRUE(test::near(at(101, 51), 0xFFFF0000u));
    EXPECT_TRUE(test::near(at(105, 51), 0xFF00FF00u));  // green over red
    EXPECT_TRUE(test::near(at(109, 51), 0xFF0000FFu));  // blue over green
    EXPECT_TRUE(test::near(at(121, 51), 0xFFFFFFFFu));  // the custom drawer
    EXPECT_TRUE(test::near(at(125, 51), 0xFFFF0000u));  // drawn after it, on top
    EXPECT_TRUE(test::near(at(133, 51), 0xFF000000u));
    EXPECT_EQ(r->stats().drawCalls, 3u) << "one batch, the custom drawer, one batch";
}

TEST_F(SpriteGlTest, TiledCanvasDrawsTheAreaAtThePoint) {
    TiledTexture canvas({100, 100}, {16, 16});
    canvas.setPixel({15, 15}, 0xFFFF0000u);
    canvas.setPixel({16, 16}, 0xFF00FF00u);
    canvas.setPixel({40, 3}, 0xFF0000FFu);
    // The canvas point (10, 10) lands at (200, 100).
    canvas.draw(RenderTarget::window(), Rect(10, 10, 30, 30), {200, 100});
    EXPECT_TRUE(test::near(at(205, 105), 0xFFFF0000u));
    EXPECT_TRUE(test::near(at(206, 106), 0xFF00FF00u));
    EXPECT_TRUE(test::near(at(204, 104), 0xFF000000u));
    // Tiles are drawn whole: the blue pixel's tile touches the area, so it shows
    // at its place relative to the area's corner even though it lies above it.
    EXPECT_TRUE(test::near(at(230, 93), 0xFF0000FFu));
}

}  // namespace
}  // namespace drav
