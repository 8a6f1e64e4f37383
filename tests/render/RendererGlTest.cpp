// The renderer in a real window: pixels are drawn and read back.
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>

#include "GlTestSupport.h"
#include "render/RendererWarmUp.h"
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

TEST_F(GlTest, DrawRectCoversEachBorderPixelOnce) {
    // A translucent outline over black: a pixel covered twice would come out brighter.
    const Color32 once = 0xFF7F7F7Fu;
    const Rect cases[] = {{20, 30, 6, 4}, {40, 30, 1, 5}, {50, 30, 5, 1}, {60, 30, 2, 2}, {70, 30, 1, 1}, {80, 30, 3, 3}};
    r->setBlendMode(kBlendAlpha);  // lines draw with the blend mode in force
    for (const Rect& c : cases) r->drawRect({}, c, 0x80FFFFFFu);
    for (const Rect& c : cases) {
        const auto px = r->readPixels({}, Rect(c.x - 1, c.y - 1, c.w + 2, c.h + 2));
        for (int y = 0; y < c.h + 2; ++y)
            for (int x = 0; x < c.w + 2; ++x) {
                const int cx = x - 1, cy = y - 1;
                const bool inRect = cx >= 0 && cx < c.w && cy >= 0 && cy < c.h;
                const bool border = inRect && (cx == 0 || cx == c.w - 1 || cy == 0 || cy == c.h - 1);
                EXPECT_TRUE(near(px[y * (c.w + 2) + x], border ? once : kBlack))
                    << "rect " << c.w << "x" << c.h << " at " << cx << "," << cy;
            }
    }
}

TEST_F(GlTest, DrawLinesModes) {
    // A strip through three points, separate segments, and a loop; lines cover their
    // start pixel and end before the end pixel (the loop closes on its start).
    const float strip[6] = {10, 100, 14, 100, 14, 104};
    r->drawLines(false, {}, true, strip, 3, kRed);
    for (int x = 10; x < 14; ++x) EXPECT_EQ(at(x, 100), kRed) << x;
    for (int y = 100; y < 104; ++y) EXPECT_EQ(at(14, y), kRed) << y;
    EXPECT_EQ(at(14, 104), kBlack);

    const float pairs[8] = {30, 100, 33, 100, 30, 102, 33, 102};
    r->drawLines(false, {}, false, pairs, 4, kGreen);
    for (int x = 30; x < 33; ++x) {
        EXPECT_EQ(at(x, 100), kGreen);
        EXPECT_EQ(at(x, 101), kBlack);  // not joined: separate segments
        EXPECT_EQ(at(x, 102), kGreen);
    }
    const float loop[6] = {50, 100, 54, 100, 54, 104};
    r->drawLines(true, {}, false, loop, 3, kBlue);
    EXPECT_EQ(at(52, 102), kBlue);  // the closing diagonal
    // drawLines leaves the current shader as it was.
    EXPECT_EQ(r->currentShaderId(), kShaderDefault);
}

TEST_F(GlTest, LineBufferGrowsOnlyWhenNeeded) {
    std::vector<float> points(2 * 40, 5.0f);
    r->drawLines(false, {}, true, points.data(), 10, kWhite);
    EXPECT_EQ(r->lineCapacity(), 10);
    r->drawLines(false, {}, true, points.data(), 40, kWhite);
    EXPECT_EQ(r->lineCapacity(), 40);
    r->drawLines(false, {}, true, points.data(), 3, kWhite);
    EXPECT_EQ(r->lineCapacity(), 40);
}

TEST_F(GlTest, RedundantBindsAreSkipped) {
    RenderTexture rt(8, 8);
    r->bindRenderTarget({});
    const auto before = gl::bindCounts().framebuffers;
    r->bindRenderTarget({});
    r->bindRenderTarget({});
    EXPECT_EQ(gl::bindCounts().framebuffers, before);
    r->bindRenderTarget(RenderTarget::of(rt));
    r->bindRenderTarget(RenderTarget::of(rt));
    EXPECT_EQ(gl::bindCounts().framebuffers, before + 1);

    Texture t(2, 2);
    r->drawSprite(t, {}, sprite(0, 0, 2, 2));
    const auto textures = gl::bindCounts().textures;
    r->drawSprite(t, {}, sprite(4, 0, 2, 2));
    EXPECT_EQ(gl::bindCounts().textures, textures);
}

TEST_F(GlTest, InstancedSpritesOneDrawPerThousandTwentyFour) {
    auto t = gradient();
    r->useShader(kShaderParticles);
    r->setBlendMode(kBlendNone);
    // Three copies of the texel column (1, 0..2), stretched 2 x 3, coloured.
    const Color32 colours[3] = {kWhite, 0xFFFF0000u, 0xFF00FF00u};
    std::vector<float> m;
    for (int i = 0; i < 3; ++i) {
        const Matrix4 mat = spriteModelMatrix(float(300 + i * 10), 50.0f, 2.0f, 3.0f, false);
        m.insert(m.end(), mat.m, mat.m + 16);
    }
    r->drawSpritesInstanced(*t, Rect(1, 0, 1, 3), {}, 3, m.data(), colours);
    EXPECT_EQ(r->stats().drawCalls, 1u);
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < 3; ++y) {
            const Color32 texel = t->pixel(1, y);
            Color32 expected = texel;
            if (i == 1) expected = 0xFF000000u | (texel & 0xFF0000u);
            if (i == 2) expected = 0xFF000000u | (texel & 0xFF00u);
            EXPECT_EQ(at(300 + i * 10, 50 + y), expected) << i << "," << y;
            EXPECT_EQ(at(301 + i * 10, 50 + y), expected) << i << "," << y;
        }
    EXPECT_EQ(at(302, 50), kBlack);

    // A run longer than the instance buffers is split, never overflowed.
    r->resetStats();
    std::vector<float> many;
    for (int i = 0; i < 1500; ++i) {
        const Matrix4 mat = spriteModelMatrix(float(i % 900), float(200 + i / 900), 1.0f, 1.0f, false);
        many.insert(many.end(), mat.m, mat.m + 16);
    }
    std::vector<Color32> white(1500, kWhite);
    r->drawSpritesInstanced(*t, Rect(3, 0, 1, 1), {}, 1500, many.data(), white.data());
    EXPECT_EQ(r->stats().drawCalls, 2u);
    EXPECT_EQ(r->stats().instances, 1500u);
    EXPECT_EQ(at(599, 201), t->pixel(3, 0));  // instance 1499
}

TEST_F(GlTest, SpriteBatchMatchesSingleDrawsWithOneCallPerRun) {
    auto sheetA = gradient();
    Texture sheetB(2, 2);
    sheetB.clearTo(0x80FFFF00u);
    std::vector<std::pair<Texture*, SpriteDrawParams>> sprites;
    for (int i = 0; i < 30; ++i) {
        SpriteDrawParams p = sprite(10 + (i % 10) * 9, 300 + (i / 10) * 9, 1 + i % 4, 1 + i % 3, i % 3, i % 2);
        p.flipX = i % 5 == 0;
        p.tint = i % 7 == 0 ? 0xFF80FF80u : kWhite;
        if (i % 6 == 0) {
            p.useDestSize = true;
            p.destW = 7;
            p.destH = 5;
        }
        sprites.emplace_back(sheetA.get(), p);
    }
    for (int i = 0; i < 5; ++i) sprites.emplace_back(&sheetB, sprite(10 + i * 3, 303, 2, 2));  // overlaps: blends

    for (auto& [tex, p] : sprites) r->drawSprite(*tex, {}, p);
    const auto single = r->readPixels({}, Rect(0, 290, 120, 40));

    r->clear(kBlack);
    r->resetStats();
    SpriteBatch batch(*r);
    for (auto& [tex, p] : sprites) batch.add(*tex, {}, p);
    batch.flush();
    EXPECT_EQ(r->stats().drawCalls, 2u);  // one run per texture
    EXPECT_EQ(r->currentShaderId(), kShaderDefault);
    const auto batched = r->readPixels({}, Rect(0, 290, 120, 40));
    ASSERT_EQ(single.size(), batched.size());
    EXPECT_GT(std::count_if(single.begin(), single.end(), [](Color32 c) { return c != kBlack; }), 300);
    int differing = 0;
    for (std::size_t i = 0; i < single.size(); ++i) differing += !near(single[i], batched[i]);
    EXPECT_EQ(differing, 0);
}

TEST_F(GlTest, RenderTextureRoundTripIsUpright) {
    auto t = gradient();
    RenderTexture rt(32, 16);
    const RenderTarget target = RenderTarget::of(rt);
    r->drawSprite(*t, target, sprite(3, 5, 4, 3));
    r->fillRect(target, Rect(20, 0, 2, 1), kRed);
    // Read straight from the render texture: rows top-down as drawn.
    const auto inside = r->readPixels(target, Rect(3, 5, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(inside[y * 4 + x], t->pixel(x, y));
    EXPECT_EQ(at(20, 0, target), kRed);
    EXPECT_EQ(at(20, 1, target), 0u);  // the rest stays transparent

    // Drawn into the window: upright again.
    r->drawSprite(rt, {}, sprite(400, 100, 32, 16));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(403 + x, 105 + y), t->pixel(x, y)) << x << "," << y;
    EXPECT_EQ(at(420, 100), kRed);

    // A GPU clear leaves the renderer's target binding valid.
    r->bindRenderTarget({});
    rt.clearTo(kBlue);
    r->fillRect({}, Rect(0, 0, 1, 1), kGreen);
    EXPECT_EQ(at(0, 0), kGreen);
    EXPECT_EQ(at(0, 0, target), kBlue);
}

TEST_F(GlTest, AWarmUpLeavesNothingDrawnAndTheStateDrawingExpects) {
    r->clear(kBlue);
    r->useShader(kShaderLines);
    r->setBlendMode(kBlendAdditive);
    warmUpRenderer(*r);
    // Its draws (at the top-left corner of each target) are all cleared away.
    const auto corner = r->readPixels({}, Rect(0, 0, 8, 8));
    EXPECT_EQ(std::count(corner.begin(), corner.end(), kBlack), 64);
    EXPECT_EQ(r->currentShaderId(), kShaderDefault);
    EXPECT_EQ(r->blendMode(), kBlendAlpha);
    EXPECT_EQ(r->boundTarget().texture, nullptr);
    EXPECT_FALSE(r->clipActive());

    // Drawing goes on as ever: a sprite of a linear texture, a half-covering fill,
    // an outline and a render texture drawn into the window.
    auto t = gradient();
    r->drawSprite(*t, {}, sprite(100, 100, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(at(100 + x, 100 + y), t->pixel(x, y)) << x << "," << y;
    r->fillRect({}, Rect(30, 40, 1, 1), 0x80FF0000u);  // half red over black
    EXPECT_TRUE(near(at(30, 40), 0xFF800000u, 2));
    r->drawRect({}, Rect(50, 50, 3, 3), kGreen);
    EXPECT_EQ(at(50, 50), kGreen);
    EXPECT_EQ(at(51, 51), kBlack);
    RenderTexture rt(4, 4);
    r->fillRect(RenderTarget::of(rt), Rect(1, 1, 2, 2), kRed);
    r->drawSprite(rt, {}, sprite(200, 200, 4, 4));
    EXPECT_EQ(at(201, 201), kRed);
    EXPECT_EQ(at(200, 200), kBlack);  // transparent in the render texture
}

TEST_F(GlTest, EachPieceOfAWarmUpDrawsAndLeavesTheStateDrawingExpects) {
    // Pieces run between a screen's frames, after whatever that screen left bound,
    // current and on.
    RenderTexture screens(4, 4);
    screens.clearTo(kBlue);
    RendererWarmUp warmUp(*r);
    std::size_t pieces = 0;
    while (!warmUp.done()) {
        r->bindRenderTarget(RenderTarget::of(screens));
        r->useShader(kShaderLines);
        r->setBlendMode(kBlendAdditive);
        r->resetStats();
        ASSERT_TRUE(warmUp.step());
        ++pieces;
        EXPECT_GE(r->stats().drawCalls, 1u) << "piece " << pieces;
        EXPECT_EQ(r->currentShaderId(), kShaderDefault) << "piece " << pieces;
        EXPECT_EQ(r->blendMode(), kBlendAlpha) << "piece " << pieces;
        EXPECT_EQ(r->boundTarget().texture, nullptr) << "piece " << pieces;
        // Nothing it drew stays in the window.
        const auto corner = r->readPixels({}, Rect(0, 0, 8, 8));
        EXPECT_EQ(std::count(corner.begin(), corner.end(), kBlack), 64) << "piece " << pieces;
    }
    EXPECT_EQ(pieces, RendererWarmUp::pieceCount());
    EXPECT_EQ(warmUp.piecesLeft(), 0u);
    EXPECT_FALSE(warmUp.step());
    // Nor in the screen's render texture.
    const auto theirs = r->readPixels(RenderTarget::of(screens), Rect(0, 0, 4, 4));
    EXPECT_EQ(std::count(theirs.begin(), theirs.end(), kBlue), 16);
}

TEST_F(GlTest, RenderTextureDestroyedWhileBound) {
    {
        RenderTexture small(4, 4);
        r->fillRect(RenderTarget::of(small), Rect(0, 0, 4, 4), kRed);
    }
    // A new one may get the same GL names; it must still get its own viewport.
    RenderTexture big(64, 64);
    r->fillRect(RenderTarget::of(big), Rect(60, 60, 4, 4), kGreen);
    EXPECT_EQ(at(62, 62, RenderTarget::of(big)), kGreen);
}

TEST_F(GlTest, ClipsRestrictWindowDrawingOnly) {
    r->pushClip(Rect(100, 100, 50, 40));
    r->pushClip(Rect(130, 90, 100, 100));  // nested: the intersection (130, 100, 20, 40)
    r->fillRect({}, Rect(0, 0, 960, 600), kRed);
    EXPECT_EQ(at(130, 100), kRed);
    EXPECT_EQ(at(149, 139), kRed);
    EXPECT_EQ(at(129, 100), kBlack);
    EXPECT_EQ(at(150, 100), kBlack);
    EXPECT_EQ(at(130, 140), kBlack);
    EXPECT_EQ(at(130, 99), kBlack);

    // Render textures are not clipped, neither by draws nor by clears.
    RenderTexture rt(8, 8);
    rt.clearTo(kBlue);
    r->fillRect(RenderTarget::of(rt), Rect(0, 0, 8, 8), kGreen);
    EXPECT_EQ(at(0, 0, RenderTarget::of(rt)), kGreen);

    r->popClip();  // back to the outer clip
    r->fillRect({}, Rect(0, 0, 960, 600), kBlue);
    EXPECT_EQ(at(100, 100), kBlue);
    EXPECT_EQ(at(99, 100), kBlack);
    r->popClip();
    EXPECT_FALSE(r->clipActive());
    r->fillRect({}, Rect(0, 0, 960, 600), kWhite);
    EXPECT_EQ(at(0, 0), kWhite);
}

TEST_F(GlTest, ADrawThatThrowsLeavesNoClipTargetOrBlendBehind) {
    RenderTexture rt(8, 8);
    r->setBlendMode(kBlendAlpha);
    r->bindRenderTarget(RenderTarget::window());
    try {
        ClipScope clip(*r, Rect(10, 10, 20, 20));
        BlendScope blend(*r, kBlendAdditive);
        TargetScope target(*r, RenderTarget::of(rt));
        r->pushClip(Rect(12, 12, 4, 4));  // pushed inside and never popped
        throw std::runtime_error("the map draw failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(r->clipActive());
    EXPECT_EQ(r->blendMode(), kBlendAlpha);
    EXPECT_EQ(r->boundTarget().texture, nullptr);
    // The next frame draws the whole window.
    r->fillRect({}, Rect(0, 0, 960, 600), kWhite);
    EXPECT_EQ(at(0, 0), kWhite);
    EXPECT_EQ(at(959, 599), kWhite);
}

TEST_F(GlTest, TextureEditsReachTheGpuAtTheNextDraw) {
    Texture t(2, 1);
    t.clearTo(kRed);
    r->drawSprite(t, {}, sprite(0, 0, 2, 1));
    EXPECT_FALSE(t.isDirty());
    t.setPixel(1, 0, kGreen);
    r->drawSprite(t, {}, sprite(0, 0, 2, 1));
    EXPECT_EQ(at(1, 0), kGreen);

    // A texture that dropped its surface keeps what it uploaded.
    Texture dropped(1, 1);
    dropped.clearTo(kBlue);
    dropped.setKeepSurface(false);
    r->drawSprite(dropped, {}, sprite(5, 0, 1, 1));
    EXPECT_FALSE(dropped.hasSurface());
    dropped.setPixel(0, 0, kRed);  // writes nothing
    dropped.upload(false);
    r->drawSprite(dropped, {}, sprite(6, 0, 1, 1));
    EXPECT_EQ(at(6, 0), kBlue);

    // Linear filtering blends neighbouring texels when stretched.
    Texture two(2, 1);
    two.setPixel(0, 0, kBlack);
    two.setPixel(1, 0, kWhite);
    two.setFilter(1);
    auto p = sprite(10, 0, 2, 1);
    p.useDestSize = true;
    p.destW = 20;
    p.destH = 1;
    r->drawSprite(two, {}, p);
    const Color32 mid = at(20, 0);
    EXPECT_GT(mid & 0xFFu, 0x20u);
    EXPECT_LT(mid & 0xFFu, 0xE0u);
}

TEST_F(GlTest, ScreenshotDecodesToTheSamePixelsAndStaysUpright) {
    auto t = gradient();
    r->drawSprite(*t, {}, sprite(0, 0, 4, 3));
    r->fillRect({}, Rect(0, 300, 960, 300), kRed);  // bottom half red
    const auto dir = std::filesystem::temp_directory_path();
    const std::string full = (dir / ("drav_shot_" + std::to_string(::getpid()) + ".png")).string();
    const std::string small = (dir / ("drav_small_" + std::to_string(::getpid()) + ".png")).string();
    env->window().saveScreenshot(Rect(0, 0, 960, 600), 960, 600, full);
    env->window().saveScreenshot(Rect(0, 0, 960, 600), 160, 100, small);

    const auto expected = r->readPixels({}, Rect(0, 0, 960, 600));
    SDL_Surface* loaded = IMG_Load(full.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    Texture shot(loaded);
    ASSERT_EQ(shot.width(), 960);
    ASSERT_EQ(shot.height(), 600);
    int differing = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 960; ++x) differing += shot.pixel(x, y) != expected[std::size_t(y) * 960 + x];
    EXPECT_EQ(differing, 0);

    SDL_Surface* loadedSmall = IMG_Load(small.c_str());
    ASSERT_NE(loadedSmall, nullptr);
    Texture thumb(loadedSmall);
    EXPECT_EQ(thumb.width(), 160);
    EXPECT_EQ(thumb.pixel(80, 10), kBlack);  // the top stays on top
    EXPECT_EQ(thumb.pixel(80, 90), kRed);
    std::filesystem::remove(full);
    std::filesystem::remove(small);

    EXPECT_THROW(env->window().saveScreenshot(Rect(0, 0, 10, 10), 10, 10, "/nonexistent-dir/x.png"),
                 std::runtime_error);
}

}  // namespace
}  // namespace drav
