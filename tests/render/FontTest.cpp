// Bitmap font images and the markup of drawn text.
#include <gtest/gtest.h>

#include "SpriteTestSupport.h"
#include "render/Font.h"

namespace drav {
namespace {

constexpr Color32 S = 0xFFFF00FFu, B = 0xFF000000u, F = 0xFFFFFFFFu;

// A font image in the game's layout: glyphs of `height` rows and the given widths,
// left to right, rows wrapping at `imageWidth`; ink on the glyph's last column.
std::unique_ptr<Texture> fontImage(const std::vector<int>& widths, int height, int imageWidth) {
    std::vector<std::vector<std::pair<int, int>>> rows(1);  // (left, width)
    int x = 1;
    for (int w : widths) {
        if (x + w + 1 > imageWidth) {
            rows.emplace_back();
            x = 1;
        }
        rows.back().push_back({x, w});
        x += w + 1;
    }
    const int imageHeight = 1 + int(rows.size()) * (height + 1);
    auto t = std::make_unique<Texture>(imageWidth, imageHeight);
    t->clearTo(S);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (const auto& [left, w] : rows[r])
            for (int y = 0; y < height; ++y)
                for (int i = 0; i < w; ++i) t->setPixel(left + i, 1 + int(r) * (height + 1) + y, i == w - 1 ? F : B);
    return t;
}

TEST(FontImage, GlyphsAreReadRowByRow) {
    std::vector<int> widths;
    for (int c = 32; c < 127; ++c) widths.push_back(1 + c % 5);
    SimpleAsciiBitmapFont font(nullptr, fontImage(widths, 7, 64));
    EXPECT_EQ(font.height(), 7);
    for (int c = 32; c < 127; ++c) EXPECT_EQ(font.advance(std::uint32_t(c)), 1 + c % 5) << c;
    EXPECT_EQ(font.advance('\n'), 0);
    EXPECT_EQ(font.advance(200), 0);
    // ' ' is the first glyph of the first row; the second row starts with a new left edge.
    EXPECT_EQ(font.glyph(' ').rect, Rect(1, 1, 3, 7));
    EXPECT_EQ(font.glyph('!').rect, Rect(5, 1, 4, 7));
    const Rect later = font.glyph('~').rect;
    EXPECT_EQ((later.y - 1) % 8, 0);
    EXPECT_GT(later.y, 1);
    // The image became a mask: background transparent, everything else opaque white.
    const Texture& t = font.texture();
    EXPECT_EQ(t.pixel(3, 1), 0xFFFFFFFFu);  // ink
    EXPECT_EQ(t.pixel(1, 1), 0u);           // background
    EXPECT_EQ(t.pixel(0, 0), 0xFFFFFFFFu);  // separator
    EXPECT_FALSE(t.keepSurface());
}

TEST(FontImage, TooFewGlyphsLeaveTheRestEmpty) {
    SimpleAsciiBitmapFont font(nullptr, fontImage(std::vector<int>(10, 3), 5, 40));
    EXPECT_EQ(font.advance(32 + 9), 3);
    EXPECT_EQ(font.advance(32 + 10), 0);
    EXPECT_EQ(font.advance('~'), 0);
}

TEST(FontImage, BrokenImagesAreRejected) {
    auto same = std::make_unique<Texture>(8, 8);
    same->clearTo(S);  // separator and background alike
    try {
        SimpleAsciiBitmapFont font(nullptr, std::move(same));
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Invalid bitmap.");
    }
    EXPECT_THROW(SimpleAsciiBitmapFont(nullptr, std::make_unique<Texture>(1, 1)), std::runtime_error);
    // A single row: no room for any glyph row.
    const Color32 oneRow[8] = {S, S, S, S, S, S, S, S};
    EXPECT_THROW(scanFontImage(oneRow, 8, 1), std::runtime_error);
    // A glyph run reaching the right edge of the image ends there.
    const Color32 edge[] = {S, S, S, S, S, B, B, B, S, S, S, S};
    const FontImageLayout L = scanFontImage(edge, 4, 3);
    EXPECT_EQ(L.advance[32], 3);
}

// A font with advance 10 for every character but space (5), so tabs stop every 40.
class FixedFont : public BitmapFont {
public:
    Glyph glyph(std::uint32_t) const override { return {}; }
    int advance(std::uint32_t code) const override { return code == ' ' ? 5 : (code > 32 && code < 127) ? 10 : 0; }
    int height() const override { return 12; }
};

struct Placed {
    std::string chars;
    std::vector<GlyphPlacement> at;
};

Placed layout(const char* text, Color32 colour = 0xFF102030u, int* width = nullptr) {
    FixedFont font;
    Placed p;
    const int w = font.layoutText(text, 100, 50, colour, 14, [&](const GlyphPlacement& g) {
        p.chars += char(g.code);
        p.at.push_back(g);
    });
    if (width) *width = w;
    return p;
}

TEST(Markup, ColourTagsNestAndCloseInOrder) {
    const Placed p = layout("a<color=FFFF0000>b<color=\"800000FF\">c</color>d</color>e");
    ASSERT_EQ(p.chars, "abcde");
    EXPECT_EQ(p.at[0].colour, 0xFF102030u);
    EXPECT_EQ(p.at[1].colour, 0xFFFF0000u);
    EXPECT_EQ(p.at[2].colour, 0x800000FFu);  // eight digits: alpha as written
    EXPECT_EQ(p.at[3].colour, 0xFFFF0000u);
    EXPECT_EQ(p.at[4].colour, 0xFF102030u);
    for (std::size_t i = 0; i < p.at.size(); ++i) EXPECT_EQ(p.at[i].x, 100 + 10 * int(i));
}

TEST(Markup, ColourValues) {
    struct Case {
        const char* text;
        Color32 colour;
    } cases[] = {
        {"<color=00FF00>x", 0xFF00FF00u},      // six digits are an opaque colour
        {"<color=0x00FF00>x", 0xFF00FF00u},
        {"<color=\"FF0000\">x", 0xFFFF0000u},
        {"<color=00FF0000>x", 0x00FF0000u},    // eight digits keep their alpha, even 0
        {"<color=nonsense>x", 0xFF102030u},    // unreadable: the colour stays
        {"<color=123456789>x", 0xFF102030u},   // too long
    };
    for (const Case& c : cases) {
        const Placed p = layout(c.text);
        ASSERT_EQ(p.chars, "x") << c.text;
        EXPECT_EQ(p.at[0].colour, c.colour) << c.text;
    }
}

TEST(Markup, MoreClosingThanOpeningAndDeepNestingStayBalanced) {
    Placed p = layout("</color></color>a");
    EXPECT_EQ(p.at[0].colour, 0xFF102030u);
    std::string deep;
    for (int i = 0; i < 14; ++i) deep += "<color=" + std::to_string(100000 + i) + ">";
    deep += "a";
    for (int i = 0; i < 14; ++i) deep += "</color>";
    deep += "b";
    p = layout(deep.c_str());
    ASSERT_EQ(p.chars, "ab");
    EXPECT_EQ(p.at[1].colour, 0xFF102030u) << "every pushed colour is popped again";
}

TEST(Markup, PenMovesSetxTabsAndLineFeeds) {
    struct Case {
        const char* text;
        std::vector<int> xs;
        int width;
    } cases[] = {
        {"<setx=100>a", {200}, 110},
        {"ab<setx=\"-20\">c", {100, 110, 80}, -10},
        {"\ta", {140}, 50},         // from offset 0 a whole tab
        {"<setx=5>\ta", {140}, 50},   // from offset 5 to 40
        {"aaaa\ta", {100, 110, 120, 130, 180}, 90},  // on a stop (40): one tab more
        {"<b>a<unknown=3>b", {100, 110}, 20},         // other tags are skipped
        {"ab<color=FF0000", {100, 110}, 20},          // an unclosed tag hides the rest
    };
    for (const Case& c : cases) {
        int width = 0;
        const Placed p = layout(c.text, 0xFF102030u, &width);
        ASSERT_EQ(p.at.size(), c.xs.size()) << c.text;
        for (std::size_t i = 0; i < c.xs.size(); ++i) EXPECT_EQ(p.at[i].x, c.xs[i]) << c.text << " glyph " << i;
        EXPECT_EQ(width, c.width) << c.text;
    }
    int width = 0;
    const Placed lines = layout("abcd\ne", 0xFF102030u, &width);
    ASSERT_EQ(lines.chars, "abcde");
    EXPECT_EQ(lines.at[4].x, 100);
    EXPECT_EQ(lines.at[4].y, 64);
    EXPECT_EQ(width, 10) << "the width of the last line only";
}

TEST(Markup, TextWidthSkipsTagsAndCountsLinesAsOne) {
    FixedFont font;
    EXPECT_EQ(font.textWidth("<color=FFFF0000>ab</color>"), 20);
    EXPECT_EQ(font.textWidth("ab\ncd"), 40);
    EXPECT_EQ(font.textWidth("a\tb"), 20);
    EXPECT_EQ(font.textWidth("a b"), 25);
    EXPECT_EQ(font.textWidth("ab<unclosed"), 20);
    EXPECT_EQ(font.textWidth(""), 0);
    EXPECT_EQ(font.textWidth(nullptr), 0);
}

TEST(Markup, CharactersWithoutGlyphsShowAsAQuestionMark) {
    const Placed p = layout("a\xC3\xA9" "b\xFF" "c\xE2\x82");  // é, a stray byte, a cut-off sequence
    EXPECT_EQ(p.chars, "a?b?c??");
    FixedFont font;
    EXPECT_EQ(font.textWidth("\xC3\xA9"), 10);
    EXPECT_EQ(layout("a\rb").chars, "ab");  // control characters draw nothing
}

TEST(FontManager, FontsByNameAndReplacement) {
    FontManager fonts;
    EXPECT_EQ(fonts.font("MainFont"), nullptr);
    BitmapFont& a = fonts.addBitmapFont("MainFont", std::make_unique<FixedFont>());
    EXPECT_EQ(fonts.font("MainFont"), &a);
    BitmapFont& b = fonts.addBitmapFont("MainFont", std::make_unique<SimpleAsciiBitmapFont>(nullptr, fontImage(std::vector<int>(95, 2), 4, 64)));
    EXPECT_EQ(fonts.font("MainFont"), &b);
    EXPECT_EQ(fonts.font("mainfont"), nullptr);

    auto pack = test::spritePack({{"Fonts/Broken.png", test::pngOf(4, 4, S)}});
    FontManager packed(pack);
    try {
        packed.addBitmapFont("Broken", "Fonts/Broken.png");
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Invalid bitmap.", 0), 0u) << e.what();
    }
    EXPECT_THROW(packed.addBitmapFont("Absent", "Fonts/Absent.pcx"), std::runtime_error);
}

}  // namespace
}  // namespace drav
