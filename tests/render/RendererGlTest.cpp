// The renderer in a real window: pixels are drawn and read back.
#include <SDL_image.h>

#include <filesystem>

#include "GlTestSupport.h"
#include "render/SpriteBatch.h"

namespace drav {
namespace {

using test::GlTest;
using test::near;

constexpr Color32 kBlack = 0xFF000000u;
constexpr Color32 kRed = 0xFFFF0000u;
constexpr Color32 kGreen = 0xFF00FF00u;
constexpr Color32 kBlue = 0xFF0000FFu;
constexpr Color32 kWhite = 0xFFFFFFFFu;

// A 4 x 3 texture whose every texel differs: (x, y) -> 0xFF000000 | x*0x40 << 16 | y*0x50 << 8 | 0x11.
std::unique_ptr<Texture> gradient() {
    auto t = std::make_unique<Texture>(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) t->setPixel(x, y, 0xFF000000u | Color32(x * 0x40) << 16 | Color32(y * 0x50) << 8 | 0x11u);
    return t;
}

SpriteDrawParams sprite(int x, int y, int w, int h, int sx = 0, int sy = 0) {
    SpriteDrawParams p;
    p.srcX = sx;
    p.srcY = sy;
    p.srcW = w;
    p.srcH = h;
    p.destX = x;
    p.destY = y;
    return p;
}

TEST_F(GlTest, SpriteTexelsLandUprightAtTheirPixels) {
    auto t = gradient();
    r->drawSprite(*t, {}, sprite(10, 20, 4, 3));
    const auto px = r->readPixels({}, Rect(10, 20, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(px[y * 4 + x], t->pixel(x, y)) << x << "," << y;
    // Nothing outside the destination rectangle.
    EXPECT_EQ(at(9, 20), kBlack);
    EXPECT_EQ(at(14, 20), kBlack);
    EXPECT_EQ(at(10, 19), kBlack);
    EXPECT_EQ(at(10, 23), kBlack);
}

TEST_F(GlTest, SourceRectangleStretchAndMirror) {
    auto t = gradient();
    // The 2 x 2 block at (1, 1), stretched to 4 x 4 with nearest filtering.
    auto p = sprite(100, 100, 2, 2, 1, 1);
    p.useDestSize = true;
    p.destW = p.destH = 4;
    r->drawSprite(*t, {}, p);
    const auto px = r->readPixels({}, Rect(100, 100, 4, 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(px[y * 4 + x], t->pixel(1 + x / 2, 1 + y / 2)) << x << "," << y;

    // Mirrored: the same rectangle with each row reversed.
    auto m = sprite(200, 100, 4, 3);
    m.flipX = true;
    r->drawSprite(*t, {}, m);
    const auto mx = r->readPixels({}, Rect(200, 100, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(mx[y * 4 + x], t->pixel(3 - x, y)) << x << "," << y;
}

TEST_F(GlTest, TintMultipliesTheTexture) {
    Texture t(2, 2);
    t.clearTo(0xFF808080u);
    auto p = sprite(5, 5, 2, 2);
    p.tint = 0xFFFF0000u;
    r->drawSprite(t, {}, p);
    EXPECT_TRUE(near(at(5, 5), 0xFF800000u));
}

TEST_F(GlTest, BlendModes) {
    // Drawn into a render texture, which keeps alpha (the window has none).
    RenderTexture canvas(16, 4);
    const RenderTarget t = RenderTarget::of(canvas);
    struct Case {
        std::int32_t mode;
        Color32 under, over, expected;
    };
    const Case cases[] = {
        {kBlendNone, kRed, 0x800000FFu, 0x800000FFu},             // replaces, alpha included
        {kBlendAlpha, kRed, 0x800000FFu, 0xBF7F0080u},            // half and half; alpha blends too
        {kBlendAlpha, kRed, 0x000000FFu, 0xFFFF0000u},            // transparent leaves it
        {kBlendAdditive, 0xFF404040u, 0x80FF0000u, 0xFFC04040u},  // adds source x alpha
        {7, kRed, kBlue, kBlue},  // an unknown mode changes nothing: still none
    };
    int x = 0;
    for (const auto& c : cases) {
        Texture under(1, 1), over(1, 1);
        under.clearTo(c.under);
        over.clearTo(c.over);
        auto p = sprite(x, 0, 1, 1);
        p.blendMode = kBlendNone;
        r->drawSprite(under, t, p);
        p.blendMode = c.mode;
        r->drawSprite(over, t, p);
        EXPECT_TRUE(near(at(x, 0, t), c.expected, 2)) << "mode " << c.mode;
        x += 2;
    }
    EXPECT_EQ(r->blendMode(), 7);
}

TEST_F(GlTest, FillRectCoversExactlyTheRectangle) {
    r->fillRect({}, Rect(30, 40, 5, 3), kGreen);
    const auto px = r->readPixels({}, Rect(29, 39, 7, 5));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && x <= 5 && y >= 1 && y <= 3;
            EXPECT_EQ(px[y * 7 + x], inside ? kGreen : kBlack) << x << "," << y;
        }
    // Alpha blending with the colour's alpha.
    r->fillRect({}, Rect(30, 40, 1, 1), 0x80FF0000u);
    EXPECT_TRUE(near(at(30, 40), 0xFF807F00u, 2));
}

TEST_F(GlTest, DrawRectOutlinesInclusiveCorners) {
    r->drawRect({}, Rect(20, 30, 6, 4), kWhite);
    const auto px = r->readPixels({}, Rect(19, 29, 8, 6));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const int cx = x - 1, cy = y - 1;  // cell in the rectangle
            const bool inRect = cx >= 0 && cx < 6 && cy >= 0 && cy < 4;
            const bool border = inRect && (cx == 0 || cx == 5 || cy == 0 || cy == 3);
            EXPECT_EQ(px[y * 8 + x], border ? kWhite : kBlack) << cx << "," << cy;
        }
}

TEST_F(GlTest, DrawRectOfOnePixel) {
    r->drawRect({}, Rect(10, 10, 1, 1), kWhite);
    const auto px = r->readPixels({}, Rect(9, 9, 3, 3));
    for (int i = 0; i < 9; ++i) EXPECT_EQ(px[i], i == 4 ? kWhite : kBlack) << i;
}
}  // namespace
}  // namespace drav
