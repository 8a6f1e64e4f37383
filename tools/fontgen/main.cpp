// drav_fontgen <gen dir> <content dir> [preview.png]
// Rasterises DejaVu (fonts-dejavu-core) into the four bitmap fonts the game loads
// at start-up. The layout is the one the bitmap-font reader scans:
//   - pixel (0, 0) is the separator colour S, pixel (1, 1) the background B;
//   - row 0 and column 0 are S; glyph rows of height H follow, separated by one S row;
//   - the glyphs of the characters 32..126 run left to right, each a run of B/ink
//     pixels whose width is the glyph's advance, separated by one S column; the rest
//     of a row is S so the reader moves on to the next row.
// Glyphs are rendered without anti-aliasing: the reader turns every pixel that is
// not B into opaque white, so grey edge pixels would only fatten the letters.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint8_t kSep = 2;   // palette index of the separator colour
constexpr std::uint8_t kBack = 0;  // background
constexpr std::uint8_t kInk = 1;   // glyph pixels
const SDL_Color kPalette[3] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 255, 255}};

struct FontSpec {
    const char* outPath;  // pack path
    const char* ttf;      // file under the DejaVu folder
    int pixelSize;
    int style;            // TTF_STYLE_*
    int extraSpacing;     // blank columns added to every advance
    bool bmp;             // write BMP instead of PCX
};

// An 8-bit image with the three-colour palette above.
struct IndexedImage {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    IndexedImage(int w_, int h_, std::uint8_t fill) : w(w_), h(h_), px(std::size_t(w_) * h_, fill) {}
    std::uint8_t& at(int x, int y) { return px[std::size_t(y) * w + x]; }
};

struct Glyph {
    int advance = 0;
    std::vector<std::uint8_t> mask;  // advance x height, 1 = ink
};

std::string dejavuFolder() {
    const char* env = std::getenv("DRAV_DEJAVU_DIR");
    return env ? env : "/usr/share/fonts/truetype/dejavu";
}

// Renders one character with hinting for monochrome output and returns its cell.
// The solid renderer draws into an 8-bit surface (index 0 background) whose origin
// already accounts for ink left of the pen; the cell is at least the advance wide
// and wide enough for all ink, so no letter is ever clipped.
Glyph renderGlyph(TTF_Font* font, int ch, int height, int extraSpacing) {
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics(font, Uint16(ch), &minx, &maxx, &miny, &maxy, &advance) != 0)
        throw std::runtime_error(std::string("no metrics for a glyph: ") + TTF_GetError());
    SDL_Surface* s = ch == ' ' ? nullptr : TTF_RenderGlyph_Solid(font, Uint16(ch), SDL_Color{255, 255, 255, 255});
    if (ch != ' ' && !s) throw std::runtime_error(std::string("cannot render a glyph: ") + TTF_GetError());
    g.advance = std::max(advance, s ? s->w : 0) + extraSpacing;
    if (ch == ' ') g.advance = std::max(g.advance, 2);
    g.mask.assign(std::size_t(g.advance) * height, 0);
    if (!s) return g;
    bool inked = false;
    SDL_LockSurface(s);
    for (int y = 0; y < std::min(s->h, height); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < std::min(s->w, g.advance); ++x)
            if (row[x] != 0) {
                g.mask[std::size_t(y) * g.advance + x] = 1;
                inked = true;
            }
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    // At small sizes the underscore falls below the font's line box; keep it
    // visible on the bottom row.
    if (!inked && ch == '_')
        for (int x = 0; x < g.advance - 1; ++x) g.mask[std::size_t(height - 1) * g.advance + x] = 1;
    return g;
}

IndexedImage layoutFont(const std::vector<Glyph>& glyphs, int height, int imageWidth) {
    // First pass: count the rows.
    int rows = 1, x = 1;
    for (const Glyph& g : glyphs) {
        if (x + g.advance + 1 > imageWidth) {
            ++rows;
            x = 1;
        }
        x += g.advance + 1;
    }
    const int imageHeight = 1 + rows * (height + 1);
    IndexedImage img(imageWidth, imageHeight, kSep);
    int row = 0;
    x = 1;
    for (const Glyph& g : glyphs) {
        if (x + g.advance + 1 > imageWidth) {
            ++row;
            x = 1;
        }
        const int top = 1 + row * (height + 1);
        for (int y = 0; y < height; ++y)
            for (int i = 0; i < g.advance; ++i)
                img.at(x + i, top + y) = g.mask[std::size_t(y) * g.advance + i] ? kInk : kBack;
        x += g.advance + 1;
    }
    return img;
}

void writePcx(const IndexedImage& img, const fs::path& path) {
    std::string out;
    auto u8 = [&](int v) { out.push_back(char(v & 0xFF)); };
    auto u16 = [&](int v) { u8(v); u8(v >> 8); };
    const int bytesPerLine = (img.w + 1) & ~1;
    u8(10); u8(5); u8(1); u8(8);                 // maker, version 5, RLE, 8 bits
    u16(0); u16(0); u16(img.w - 1); u16(img.h - 1);
    u16(72); u16(72);
    for (int i = 0; i < 48; ++i) u8(0);          // 16-colour map, unused
    u8(0); u8(1); u16(bytesPerLine); u16(1);     // reserved, one plane, palette is colour
    u16(0); u16(0);
    for (int i = 0; i < 54; ++i) u8(0);
    for (int y = 0; y < img.h; ++y) {
        std::vector<std::uint8_t> line(bytesPerLine, 0);
        for (int x = 0; x < img.w; ++x) line[x] = img.px[std::size_t(y) * img.w + x];
        for (int i = 0; i < bytesPerLine;) {
            int run = 1;
            while (i + run < bytesPerLine && run < 63 && line[i + run] == line[i]) ++run;
            if (run > 1 || line[i] >= 0xC0) {
                u8(0xC0 | run);
                u8(line[i]);
            } else {
                u8(line[i]);
            }
            i += run;
        }
    }
    u8(0x0C);
    for (int i = 0; i < 256; ++i) {
        const SDL_Color c = i < 3 ? kPalette[i] : SDL_Color{0, 0, 0, 255};
        u8(c.r); u8(c.g); u8(c.b);
    }
    std::ofstream f(path, std::ios::binary);
    f.write(out.data(), std::streamsize(out.size()));
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

SDL_Surface* toSurface(const IndexedImage& img) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.w, img.h, 8, SDL_PIXELFORMAT_INDEX8);
    if (!s) throw std::runtime_error(SDL_GetError());
    SDL_SetPaletteColors(s->format->palette, kPalette, 0, 3);
    for (int y = 0; y < img.h; ++y)
        std::copy_n(img.px.begin() + std::ptrdiff_t(y) * img.w, img.w, static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
    return s;
}

void writeBmp(const IndexedImage& img, const fs::path& path) {
    SDL_Surface* s = toSurface(img);
    const int rc = SDL_SaveBMP(s, path.string().c_str());
    SDL_FreeSurface(s);
    if (rc != 0) throw std::runtime_error("cannot write " + path.string() + ": " + SDL_GetError());
}

IndexedImage makeFont(const FontSpec& spec) {
    const std::string file = dejavuFolder() + "/" + spec.ttf;
    TTF_Font* font = TTF_OpenFont(file.c_str(), spec.pixelSize);
    if (!font) throw std::runtime_error("cannot open " + file + ": " + TTF_GetError());
    TTF_SetFontHinting(font, TTF_HINTING_MONO);
    TTF_SetFontStyle(font, spec.style);
    const int height = TTF_FontHeight(font);
    std::vector<Glyph> glyphs;
    for (int c = 32; c < 127; ++c) glyphs.push_back(renderGlyph(font, c, height, spec.extraSpacing));
    TTF_CloseFont(font);

    // Drop blank rows at the top and bottom shared by every glyph, so the line height
    // is the height of the ink plus one row of air.
    int top = height, bottom = -1;
    for (const Glyph& g : glyphs)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < g.advance; ++x)
                if (g.mask[std::size_t(y) * g.advance + x]) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
    top = std::max(0, top - 1);
    bottom = std::min(height - 1, bottom + 1);
    const int h = bottom - top + 1;
    for (Glyph& g : glyphs) {
        std::vector<std::uint8_t> cut(std::size_t(g.advance) * h);
        for (int y = 0; y < h; ++y)
            std::copy_n(g.mask.begin() + std::ptrdiff_t(y + top) * g.advance, g.advance, cut.begin() + std::ptrdiff_t(y) * g.advance);
        g.mask = std::move(cut);
    }
    return layoutFont(glyphs, h, 256);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <gen dir> <content dir> [preview folder]\n", argv[0]);
        return 2;
    }
    const FontSpec specs[] = {
        {"Fonts/MainFont.pcx", "DejaVuSans.ttf", 12, TTF_STYLE_NORMAL, 0, false},
        {"Fonts/titlefont.bmp", "DejaVuSerif-Bold.ttf", 18, TTF_STYLE_NORMAL, 0, true},
        {"Fonts/TimesRoman.pcx", "DejaVuSerif.ttf", 14, TTF_STYLE_NORMAL, 0, false},
        {"Fonts/SmallFont.pcx", "DejaVuSans.ttf", 9, TTF_STYLE_NORMAL, 0, false},
    };
    try {
        if (TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
        for (const FontSpec& spec : specs) {
            const IndexedImage img = makeFont(spec);
            const fs::path out = fs::path(argv[1]) / spec.outPath;
            fs::create_directories(out.parent_path());
            if (spec.bmp)
                writeBmp(img, out);
            else
                writePcx(img, out);
            if (argc > 3) {
                fs::create_directories(argv[3]);
                // A preview at three times the size, for looking at the letters.
                IndexedImage big(img.w * 3, img.h * 3, kSep);
                for (int y = 0; y < big.h; ++y)
                    for (int x = 0; x < big.w; ++x) big.at(x, y) = img.px[std::size_t(y / 3) * img.w + x / 3];
                SDL_Surface* s = toSurface(big);
                IMG_SavePNG(s, (fs::path(argv[3]) / (fs::path(spec.outPath).stem().string() + ".png")).string().c_str());
                SDL_FreeSurface(s);
            }
        }
        TTF_Quit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "drav_fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
