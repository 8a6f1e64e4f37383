// Text drawn with the generated fonts, read back from the window.
#include <gtest/gtest.h>

#include <set>

#include "GlTestSupport.h"
#include "render/Font.h"

namespace drav {
namespace {

// Fixture on GlTest, whose renderer r draws and reads back the window.
class FontGlTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        // Stops here when the base setup failed fatally, so no pack is loaded.
        if (HasFatalFailure()) return;
        // Loads the standard packs from the data folder of the build directory.
        gamePacks = std::make_shared<Datapack>(standardPackPaths(std::string(DRAV_BINARY_DIR) + "/data/"));
    }
    // The font's mask as the GPU gets it, from a second copy that keeps its pixels.
    std::unique_ptr<SimpleAsciiBitmapFont> maskOf(const std::string& path) {
        return std::make_unique<SimpleAsciiBitmapFont>(nullptr, path, gamePacks.get());
    }
    std::shared_ptr<Datapack> gamePacks;
};

TEST_F(FontGlTest, GlyphsLandExactlyWhereTheirInkIs) {
    FontManager fonts(gamePacks);
    fonts.loadGameFonts();
    for (const auto& [name, path] : {std::pair<const char*, const char*>{"MainFont", "Fonts/MainFont.pcx"},
                                     {"TitleFont", "Fonts/titlefont.bmp"}}) {
        // Each font starts on a window cleared to black, so the only white pixels are its own ink.
        r->bindRenderTarget(RenderTarget::window());
        r->clear(0xFF000000u);
        BitmapFont& font = *fonts.font(name);
        const auto reference = maskOf(path);
        const char* text = "Hello, Dravimoor!";
        const int x0 = 20, y0 = 30;
        const int width = font.drawText(RenderTarget::window(), text, x0, y0, 0xFFFFFFFFu, font.height());
        EXPECT_EQ(width, font.textWidth(text)) << name;
        const int h = font.height();
        // The readback adds a 2 px border on each side, so drawn() shifts coordinates by x0 - 2
        // and y0 - 2 and uses a row stride of width + 4.
        const auto px = r->readPixels({}, Rect(x0 - 2, y0 - 2, width + 4, h + 4));
        auto drawn = [&](int x, int y) { return px[std::size_t(y - y0 + 2) * std::size_t(width + 4) + std::size_t(x - x0 + 2)]; };
        int ink = 0, mismatches = 0;
        int pen = x0;
        // The pen advances by each reference glyph's rect width, so drawn glyphs are expected to
        // touch with no extra spacing.
        for (const char* c = text; *c; ++c) {
            const BitmapFont::Glyph g = reference->glyph(std::uint32_t(*c));
            for (int dy = 0; dy < h; ++dy)
                for (int dx = 0; dx < g.rect.w; ++dx) {
                    const bool expectInk = reference->texture().pixel(g.rect.x + dx, g.rect.y + dy) != 0;
                    // A pixel counts as ink only when its RGB is full white; alpha is ignored.
                    const bool isInk = (drawn(pen + dx, y0 + dy) & 0x00FFFFFFu) == 0x00FFFFFFu;
                    ink += expectInk;
                    mismatches += expectInk != isInk;
                }
            pen += g.rect.w;
        }
        // Requiring more than 50 ink pixels stops the zero-mismatch check from passing on an empty
        // comparison.
        EXPECT_GT(ink, 50) << name;
        EXPECT_EQ(mismatches, 0) << name;
        // Nothing around the text.
        for (int x = x0 - 2; x < x0 + width + 2; ++x) {
            EXPECT_EQ(drawn(x, y0 - 1) & 0x00FFFFFFu, 0u) << name << " above, x " << x;
            EXPECT_EQ(drawn(x, y0 + h) & 0x00FFFFFFu, 0u) << name << " below, x " << x;
        }
    }
}

TEST_F(FontGlTest, ColourTagsTintTheirLetters) {
    FontManager fonts(gamePacks);
    fonts.addBitmapFont("MainFont", "Fonts/MainFont.pcx");
    BitmapFont& font = *fonts.font("MainFont");
    const int x0 = 40, y0 = 200;
    // Four Ms are drawn: white, red from a six-digit tag, white again after the close tag, then a
    // colour with eight digits and alpha 0.
    font.drawText(RenderTarget::window(), "M<color=FF0000>M</color>M<color=00FF0000>M", x0, y0, 0xFFFFFFFFu, font.height());
    const int a = font.advance('M');
    auto inkColours = [&](int left) {
        std::set<Color32> seen;
        const auto px = r->readPixels({}, Rect(left, y0, a, font.height()));
        // Black background pixels are skipped, and alpha is forced to opaque so that only RGB is
        // compared.
        for (Color32 c : px)
            if ((c & 0x00FFFFFFu) != 0) seen.insert(c | 0xFF000000u);
        return seen;
    };
    EXPECT_EQ(inkColours(x0), std::set<Color32>{0xFFFFFFFFu});
    EXPECT_EQ(inkColours(x0 + a), std::set<Color32>{0xFFFF0000u}) << "six digits: an opaque red";
    EXPECT_EQ(inkColours(x0 + 2 * a), std::set<Color32>{0xFFFFFFFFu});
    EXPECT_TRUE(inkColours(x0 + 3 * a).empty()) << "eight digits with alpha 0: invisible";
}

}  // namespace
}  // namespace drav
