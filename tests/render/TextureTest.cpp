// CPU-side texture operations, image loading and the renderer's matrix maths.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "render/Renderer.h"
#include "render/Texture.h"

namespace drav {
namespace {

// Counts pixels whose 32-bit value is non-zero, so a pixel of 0 (transparent black) counts as
// unset; the tests use it to see how many pixels an operation touched.
int countSet(const Texture& t) {
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) n += t.pixel(x, y) != 0;
    return n;
}

// The two setPixel calls just below are outside the 2 x 2 texture (x of -1, y equal to the
// height), so no pixel changes and the count stays 0; isDirty is still true after them.
TEST(Texture, BlankClearAndSetPixel) {
    Texture t(3, 2);
    EXPECT_EQ(countSet(t), 0);
    t.clearTo(0xFF00FF00u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(t.pixel(x, y), 0xFF00FF00u);
    t.clear();
    EXPECT_EQ(countSet(t), 0);

    Texture u(2, 2);
    u.setPixel(-1, 0, 0xFFFFFFFFu);
    u.setPixel(0, 2, 0xFFFFFFFFu);
    EXPECT_EQ(countSet(u), 0);
    EXPECT_TRUE(u.isDirty());
    u.setPixel(1, 0, 0x12345678u);
    EXPECT_EQ(u.pixel(1, 0), 0x12345678u);
    // A zero dimension makes the constructor throw instead of building an empty texture.
    EXPECT_THROW(Texture(0, 5), std::runtime_error);
}

// Each case gives the number of lit pixels, one pixel that must be lit and one just past the end
// that must stay clear. A pure row lights both ends, while other lines stop short of their end:
// the column (0,0)->(0,3) lights y 0 to 2 only, and (0,0)->(4,2) lights four of the five x
// positions. A zero-length line still lights one pixel.
TEST(Texture, DrawLineLeavesOutTheEndExceptOnARow) {
    struct Case {
        IntVector2 from, to;
        int pixels;
        IntVector2 lastSet, notSet;
    };
    const Case cases[] = {
        {{0, 0}, {3, 0}, 4, {3, 0}, {4, 0}},   // a row: both ends
        {{3, 1}, {0, 1}, 4, {0, 1}, {4, 1}},   // a row backwards
        {{0, 0}, {0, 3}, 3, {0, 2}, {0, 3}},   // a column: end left out
        {{0, 0}, {4, 2}, 4, {3, 2}, {4, 2}},   // shallow: (0,0) (1,1) (2,1) (3,2)
        {{2, 2}, {2, 2}, 1, {2, 2}, {3, 3}},   // a point
    };
    for (const auto& c : cases) {
        Texture t(6, 6);
        t.drawLine(c.from, c.to, 0xFFFFFFFFu);
        EXPECT_EQ(countSet(t), c.pixels) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        EXPECT_NE(t.pixel(c.lastSet.x, c.lastSet.y), 0u);
        EXPECT_EQ(t.pixel(c.notSet.x, c.notSet.y), 0u);
    }
    Texture clipped(2, 2);
    // The line crosses the 2 x 2 texture on its diagonal, so only (0,0) and (1,1) fall inside.
    clipped.drawLine({-5, -5}, {5, 5}, 0xFFFFFFFFu);  // runs off both sides: no crash
    EXPECT_EQ(countSet(clipped), 2);
}

// Every channel, alpha included, mixes as under * (255 - a) / 255 + over * a / 255 and truncates.
// With a = 0x80 = 128: red 255 * 128 / 255 = 128 = 0x80, and alpha 255 * 127 / 255 + 128 * 128 /
// 255 = 191.25, which truncates to 0xBF.
TEST(Texture, BlendPixel) {
    struct Case {
        Color32 under, over, expected;
    };
    const Case cases[] = {
        {0xFF102030u, 0x00FFFFFFu, 0xFF102030u},  // alpha 0: unchanged
        {0xFF102030u, 0xFFA0B0C0u, 0xFFA0B0C0u},  // alpha 255: replaced
        {0xFF000000u, 0x80FF0000u, 0xBF800000u},  // half: every channel, alpha too (truncated)
    };
    for (const auto& c : cases) {
        Texture t(1, 1);
        t.clearTo(c.under);
        t.blendPixel(0, 0, c.over);
        EXPECT_EQ(t.pixel(0, 0), c.expected) << std::hex << c.over;
    }
}

TEST(Texture, ColorizeByLuminance) {
    Texture t(3, 1);
    t.setPixel(0, 0, 0xFFFFFFFFu);
    t.setPixel(1, 0, 0x00000000u);
    t.setPixel(2, 0, 0x80FF0000u);  // pure red, half alpha
    t.colorize(Color(1, 1, 1, 1));
    // White comes out as 254 per channel, not 255, so the luminance sum truncates just below full.
    EXPECT_EQ(t.pixel(0, 0), 0xFFFEFEFEu);
    EXPECT_EQ(t.pixel(1, 0), 0u);
    // red luminance 54, colour (0, 1, 0.5) -> (0, 54, 27), alpha 255 * 128 / 255
    t.setPixel(2, 0, 0x80FF0000u);
    // Pixel 2 was written again just above because the first colorize had already recoloured it,
    // and colorize works from the current pixel values.
    t.colorize(Color(0.0f, 1.0f, 0.5f, 1.0f));
    EXPECT_EQ(t.pixel(2, 0), 0x8000361Bu);
    EXPECT_TRUE(t.isDirty());
}

// After the flip, the column values 1..4 read 4..1. The blit copies the source rectangle at column
// 1, two wide and one high (values 3 and 2), into the target's top-left corner, and leaves every
// other target pixel at 0.
TEST(Texture, FlipAndBlit) {
    Texture sheet(4, 1);
    for (int x = 0; x < 4; ++x) sheet.setPixel(x, 0, 0xFF000000u | Color32(x + 1));
    sheet.flipHorizontally();
    EXPECT_EQ(sheet.pixel(0, 0), 0xFF000004u);
    EXPECT_EQ(sheet.pixel(3, 0), 0xFF000001u);

    Texture target(3, 3);
    blitSpriteToTexture(sheet, Rect(1, 0, 2, 1), target);
    EXPECT_EQ(target.pixel(0, 0), 0xFF000003u);
    EXPECT_EQ(target.pixel(1, 0), 0xFF000002u);
    EXPECT_EQ(target.pixel(2, 0), 0u);
    EXPECT_EQ(target.pixel(0, 1), 0u);
}

// Each float is scaled by 255 and rounded: 0.5 gives 127.5, rounded to 0x80, and 0.25 gives 63.75,
// rounded to 0x40. Values outside 0..1 are clamped, so 2.0 becomes 0xFF and -1 becomes 0, and an
// alpha of 0 leaves the top byte 0.
TEST(Texture, ColorToArgb) {
    EXPECT_EQ(Color::toArgb(Color(1, 1, 1, 1)), 0xFFFFFFFFu);
    EXPECT_EQ(Color::toArgb(Color(0.5f, 0.0f, 0.25f, 1.0f)), 0xFF800040u);
    EXPECT_EQ(Color::toArgb(Color(2.0f, -1.0f, 0.0f, 0.0f)), 0x00FF0000u);  // limited both ways
}

// Encodes to PNG in a fixed 64 KiB memory buffer. The encoded length is read with SDL_RWtell
// before the stream is closed, and only that many bytes are returned.
std::string pngBytes(SDL_Surface* s) {
    std::vector<char> buffer(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    EXPECT_EQ(IMG_SavePNG_RW(s, rw, 0), 0);
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    return std::string(buffer.data(), std::size_t(size));
}

// The result is a BMP file whose first pixel is palette entry 0 (blue) and whose second is entry 1
// (red); the keyed load below relies on this layout.
std::string bmp8Bytes() {
    // A 2 x 1 palette image: index 0 (opaque blue in the palette) and index 1 (red).
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Color colours[2] = {{0, 0, 255, 255}, {255, 0, 0, 255}};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 2);
    static_cast<std::uint8_t*>(s->pixels)[0] = 0;
    static_cast<std::uint8_t*>(s->pixels)[1] = 1;
    std::vector<char> buffer(4096);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    SDL_SaveBMP_RW(s, rw, 0);
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(buffer.data(), std::size_t(size));
}

TEST(Texture, LoadFromPackAndFailures) {
    Texture source(3, 2);
    source.setPixel(2, 1, 0xFF123456u);
    source.setPixel(0, 0, 0x80FFFFFFu);
    PackWriter w;
    w.add("Images/a.png", pngBytes(source.surface()));
    w.add("Images/legacy.bmp", bmp8Bytes());
    w.add("Images/broken.png", "not an image at all");
    // The process id in the name keeps test processes running side by side from sharing a file.
    // The loads below still work after the file is removed, so the pack has already opened it by
    // then.
    const auto path = std::filesystem::temp_directory_path() / ("drav_tex_" + std::to_string(::getpid()) + ".dat");
    w.writeTo(path.string());
    Datapack pack({path.string()});
    std::filesystem::remove(path);

    auto t = Texture::loadFromFile("Images/a.png", false, &pack);
    EXPECT_EQ(t->width(), 3);
    EXPECT_EQ(t->pixel(2, 1), 0xFF123456u);
    EXPECT_EQ(t->pixel(0, 0), 0x80FFFFFFu);

    auto plain = Texture::loadFromFile("Images/legacy.bmp", false, &pack);
    // Pixels read back as ARGB, so opaque blue is 0xFF0000FF.
    EXPECT_EQ(plain->pixel(0, 0), 0xFF0000FFu);
    // With the key flag on, the blue first pixel becomes 0 (fully transparent) while the red one
    // stays opaque.
    auto keyed = Texture::loadFromFile("Images/legacy.bmp", true, &pack);
    EXPECT_EQ(keyed->pixel(0, 0), 0u);
    EXPECT_EQ(keyed->pixel(1, 0), 0xFFFF0000u);

    const std::pair<std::string, std::string> failures[] = {
        {"Images/none.png", "Resource not found: Images/none.png"},
        {"Images/broken.png", "Resource cannot be decoded: Images/broken.png"},
    };
    for (const auto& [name, message] : failures) {
        try {
            Texture::loadFromFile(name, false, &pack);
            ADD_FAILURE() << name;
        } catch (const std::runtime_error& e) {
            // Only the prefix is compared, so the message may carry further detail after the
            // resource name.
            EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message);
        }
    }
}

TEST(RendererMaths, Projections) {
    const Matrix4 w = windowProjection(960, 600);
    // Treats the matrix as column-major: m[0], m[4] and m[12] give the x output, and m[1], m[5]
    // and m[13] give y.
    auto apply = [](const Matrix4& m, float x, float y) {
        return std::pair<float, float>{m.m[0] * x + m.m[4] * y + m.m[12], m.m[1] * x + m.m[5] * y + m.m[13]};
    };
    // Pixel (0, 0) lands a quarter pixel inside the top-left pixel; y grows down.
    auto [x0, y0] = apply(w, 0, 0);
    EXPECT_FLOAT_EQ(x0, -1.0f + 0.5f / 960.0f);
    EXPECT_FLOAT_EQ(y0, 1.0f - 0.5f / 600.0f);
    auto [x1, y1] = apply(w, 960, 600);
    EXPECT_FLOAT_EQ(x1, 1.0f + 0.5f / 960.0f);
    EXPECT_FLOAT_EQ(y1, -1.0f - 0.5f / 600.0f);
    // A render texture's projection flips y.
    auto [rx, ry] = apply(renderTextureProjection(64, 32), 0, 0);
    EXPECT_FLOAT_EQ(rx, -1.0f + 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(ry, -1.0f + 0.5f / 32.0f);

    // The translation is the sprite's centre: 10 + 4/2 = 12 and 20 + 6/2 = 23. The scale is the
    // sprite size, and the flip flag negates the x scale to -4.
    const Matrix4 m = spriteModelMatrix(10, 20, 4, 6, true);
    EXPECT_FLOAT_EQ(m.m[0], -4.0f);
    EXPECT_FLOAT_EQ(m.m[5], 6.0f);
    EXPECT_FLOAT_EQ(m.m[12], 12.0f);
    EXPECT_FLOAT_EQ(m.m[13], 23.0f);
    EXPECT_FLOAT_EQ(m.m[15], 1.0f);

    float uv[4];
    // Each offset is the rectangle's start plus half a texel, (2.5, 4.5), and each scale is its
    // size minus half a texel, (7.5, 15.5). Both are divided by the texture size, 64 x 32.
    spriteUvTransform(Rect(2, 4, 8, 16), 64, 32, uv);
    EXPECT_FLOAT_EQ(uv[0], 2.5f / 64);
    EXPECT_FLOAT_EQ(uv[1], 4.5f / 32);
    EXPECT_FLOAT_EQ(uv[2], 7.5f / 64);
    EXPECT_FLOAT_EQ(uv[3], 15.5f / 32);
}

}  // namespace
}  // namespace drav
