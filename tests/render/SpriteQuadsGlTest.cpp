// The cheap ways of drawing many copies of a sprite (a plain vertex list of quads,
// and points for square ones) must show exactly what the instanced draw with the
// "Particles" shader shows, into the window and into a render texture alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/GlTestSupport.h"
#include "render/Texture.h"

namespace drav {
namespace {

using drav::test::GlTest;
using drav::test::near;

// Copies of the 4 x 4 sprite at (2, 1) of the sheet: unscaled, doubled, at whole and
// half pixels, and (quads only) stretched and turned.
struct Copy {
    float x, y, sx, sy, turn;
};
const std::vector<Copy> kSquareCopies = {
    {20.0f, 20.0f, 4.0f, 4.0f, 0.0f}, {40.5f, 20.5f, 4.0f, 4.0f, 0.0f}, {60.25f, 21.75f, 8.0f, 8.0f, 0.0f},
    {80.0f, 24.0f, 8.0f, 8.0f, 0.0f}, {100.7f, 19.3f, 4.0f, 4.0f, 0.0f},
};
const std::vector<Copy> kOtherCopies = {{130.0f, 20.0f, 8.0f, 4.0f, 0.0f}, {150.5f, 22.0f, 8.0f, 8.0f, 0.6f}};

void placeCopies(const std::vector<Copy>& copies, std::vector<float>& matrices, std::vector<Color32>& colours) {
    matrices.assign(copies.size() * 16, 0.0f);
    colours.clear();
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const Copy& c = copies[i];
        float* m = &matrices[i * 16];
        const float cs = std::cos(c.turn), sn = std::sin(c.turn);
        m[0] = cs * c.sx;
        m[1] = sn * c.sx;
        m[4] = -sn * c.sy;
        m[5] = cs * c.sy;
        m[10] = m[15] = 1.0f;
        m[12] = c.x;
        m[13] = c.y;
        colours.push_back(i % 2 ? 0xFFFFFFFFu : 0xC0FFC080u);
    }
}

class SpriteQuadsGlTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        // A sheet whose sprite has a different colour in each pixel, so a flip or a
        // shift of the picture shows.
        sheet = std::make_unique<Texture>(8, 8);
        sheet->clearTo(0xFF000000u);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                sheet->setPixel(2 + x, 1 + y, 0xFF000000u | std::uint32_t(40 + 60 * x) << 16 | std::uint32_t(40 + 60 * y) << 8 |
                                                  std::uint32_t(x == 0 && y == 0 ? 255 : 30));
        canvas = std::make_unique<RenderTexture>(200, 48);
    }
    void TearDown() override {
        sheet.reset();
        canvas.reset();
        GlTest::TearDown();
    }

    enum Way { kInstanced, kQuads, kPoints };
    // The copies drawn one way over black, with alpha blending; the pixels of the strip.
    std::vector<Color32> draw(Way way, const std::vector<Copy>& copies, RenderTarget target) {
        r->bindRenderTarget(target);
        r->clear(0xFF000000u);
        r->useShader(kShaderParticles);
        r->setBlendMode(kBlendAlpha);
        std::vector<float> matrices;
        std::vector<Color32> colours;
        placeCopies(copies, matrices, colours);
        const Rect source(2, 1, 4, 4);
        const int n = int(colours.size());
        if (way == kInstanced) r->drawSpritesInstanced(*sheet, source, target, n, matrices.data(), colours.data());
        if (way == kQuads) r->drawSpriteQuads(*sheet, source, target, n, matrices.data(), colours.data());
        if (way == kPoints) {
            EXPECT_TRUE(r->drawSpritePoints(*sheet, source, target, n, matrices.data(), colours.data()));
        }
        EXPECT_EQ(r->currentShaderId(), kShaderParticles);
        return r->readPixels(target, Rect(0, 0, 200, 48));
    }
    void expectSame(const std::vector<Color32>& expected, const std::vector<Color32>& actual, const char* what) {
        ASSERT_EQ(expected.size(), actual.size());
        int differing = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!near(actual[i], expected[i]) && ++differing <= 5)
                ADD_FAILURE() << what << ": pixel (" << i % 200 << ", " << i / 200 << ") " << std::hex << actual[i]
                              << " instead of " << expected[i];
        EXPECT_EQ(differing, 0) << what;
    }

    std::unique_ptr<Texture> sheet;
    std::unique_ptr<RenderTexture> canvas;
};

TEST_F(SpriteQuadsGlTest, QuadsAndPointsShowWhatInstancesShow) {
    std::vector<Copy> all = kSquareCopies;
    all.insert(all.end(), kOtherCopies.begin(), kOtherCopies.end());
    for (RenderTarget target : {RenderTarget::window(), RenderTarget::of(*canvas)}) {
        const char* where = target.texture ? "render texture" : "window";
        SCOPED_TRACE(where);
        const std::vector<Color32> reference = draw(kInstanced, all, target);
        // Something was drawn.
        EXPECT_GT(std::count_if(reference.begin(), reference.end(), [](Color32 c) { return c != 0xFF000000u; }), 100);
        expectSame(reference, draw(kQuads, all, target), "quads");
        expectSame(draw(kInstanced, kSquareCopies, target), draw(kPoints, kSquareCopies, target), "points");
    }
}

}  // namespace
}  // namespace drav
