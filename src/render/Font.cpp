/*
 * Lays out and measures bitmap-font text, and builds fonts from images. layoutText walks UTF-8
 * text once, acting on <color=…> pushes, closing tags, <setx=n>, newlines and tab stops. It
 * reports each visible glyph to a callback, which drawText turns into sprite draws. textWidth is a
 * lighter pass that only sums advances. SimpleAsciiBitmapFont reads glyph rectangles for codes
 * 32..126 from an image framed by a separator colour, then turns the image into a white mask.
 * FontManager owns the fonts, keyed by the CRC of their name.
 */
#include "render/Font.h"


#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "core/Crc32.h"
#include "core/Datapack.h"

namespace drav {

namespace {

// Decodes one UTF-8 code point and advances p. A byte that does not start a valid,
// complete sequence yields 0xFFFD and advances by one, so decoding never reads past
// the terminating NUL.
std::uint32_t decodeUtf8(const unsigned char*& p) {
    const unsigned char c = *p;
    if (c < 0x80) {
        ++p;
        return c;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // For example, bytes C3 A9 give extra = 1 and cp = 3, then (3 << 6) | 0x29 = 0xE9.
    if ((c & 0xE0) == 0xC0) extra = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0) extra = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0) extra = 3, cp = c & 0x07;
    else {
        ++p;
        return 0xFFFD;
    }
    // Every continuation byte is checked before any is combined. A NUL fails the check and ends
    // the loop, so no byte after it is read.
    for (int i = 1; i <= extra; ++i)
        if ((p[i] & 0xC0) != 0x80) {
            ++p;
            return 0xFFFD;
        }
    for (int i = 1; i <= extra; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    p += extra + 1;
    return cp;
}

// A tag's text between "<" and ">".
struct Tag {
    std::string_view name, value;
    bool hasValue = false, closing = false;
};

Tag parseTag(std::string_view text) {
    Tag t;
    // Any '/' in the text sets this flag. layoutText tests hasValue first, so a value containing
    // '/' never acts as a closing tag.
    t.closing = text.find('/') != std::string_view::npos;
    const std::size_t eq = text.find('=');
    t.name = text.substr(0, eq);
    if (eq != std::string_view::npos) {
        t.hasValue = true;
        t.value = text.substr(eq + 1);
        // Surrounding quotes are dropped: color="FF0000" yields FF0000.
        if (t.value.size() >= 2 && t.value.front() == '"' && t.value.back() == '"') t.value = t.value.substr(1, t.value.size() - 2);
    }
    return t;
}

// A colour as written: eight hex digits are AARRGGBB; six or fewer are RRGGBB and
// opaque (a text author writing a plain colour means it to be seen).
bool parseColour(std::string_view v, Color32& out) {
    if (v.size() >= 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) v.remove_prefix(2);
    else if (!v.empty() && v[0] == '#') v.remove_prefix(1);
    if (v.empty() || v.size() > 8) return false;
    std::uint32_t n = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n, 16);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return false;
    // For example, "FF0000" becomes 0xFFFF0000 and "80FF0000" is kept as written. Short forms are
    // not expanded: "F00" becomes 0xFF000F00.
    out = v.size() <= 6 ? (0xFF000000u | n) : n;
    return true;
}

bool parseInt(std::string_view v, int& out) {
    // The leading '+' is removed first because from_chars rejects it, while a '-' is accepted.
    if (!v.empty() && v[0] == '+') v.remove_prefix(1);
    const auto r = std::from_chars(v.data(), v.data() + v.size(), out, 10);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

// Where the next tab stop lies from a pen offset: the next multiple of the tab
// width, one whole tab further when already on a stop.
int nextTabStop(int offset, int tab) {
    // Ceiling division for offsets of 0 and above, with tab 32: offset 40 gives 64, offset 64
    // gives 96, offset 0 gives 32. For negative offsets, -10 gives 0 and -40 gives -32.
    const int q = offset >= 0 ? (offset + tab - 1) / tab : -((-offset) / tab);
    int stop = q * tab;
    if (stop == offset) stop += tab;
    return stop;
}

// The push test allows at most 11 entries: the base colour plus 10 pushed colours.
constexpr std::size_t kColourStackRoom = 10;

}  // namespace

std::uint32_t displayedCode(std::uint32_t cp) {
    if (cp >= 32 && cp <= 126) return cp;
    if (cp < 32 || cp == 127 || (cp >= 0x80 && cp < 0xA0)) return 0;  // control characters
    return '?';
}

int BitmapFont::layoutText(const char* text, int x0, int y, Color32 colour, int lineHeight,
                           const std::function<void(const GlyphPlacement&)>& place) const {
    if (!text) return 0;
    // A tab spans eight spaces. If the space has no advance, tab is 0 and tabs are skipped.
    const int tab = 8 * advance(' ');
    std::vector<Color32> colours{colour};
    int overflow = 0;  // pushes beyond the stack's room, matched by later pops
    int pen = x0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p == '<') {
            const char* start = reinterpret_cast<const char*>(p + 1);
            const char* end = std::strchr(start, '>');
            if (!end) break;  // an unclosed tag hides the rest, as textWidth does
            const Tag tag = parseTag(std::string_view(start, std::size_t(end - start)));
            p = reinterpret_cast<const unsigned char*>(end + 1);
            if (tag.hasValue) {
                if (tag.name == "color") {
                    Color32 c = colours.back();
                    parseColour(tag.value, c);  // an unreadable colour keeps the current one
                    if (colours.size() <= kColourStackRoom) colours.push_back(c);
                    else ++overflow;
                } else if (tag.name == "setx") {
                    int n = 0;
                    // The offset is measured from x0, not from the pen. An unreadable number
                    // leaves the pen where it is.
                    if (parseInt(tag.value, n)) pen = x0 + n;
                }
            } else if (tag.closing) {
                // Surplus pushes are cancelled first, so closings stay matched to pushes. The base
                // colour is never popped.
                if (overflow > 0) --overflow;
                else if (colours.size() > 1) colours.pop_back();
            }
            continue;
        }
        const std::uint32_t cp = decodeUtf8(p);
        if (cp == '\n') {
            pen = x0;
            y += lineHeight;
            continue;
        }
        if (cp == '\t') {
            if (tab > 0) pen = x0 + nextTabStop(pen - x0, tab);
            continue;
        }
        const std::uint32_t code = displayedCode(cp);
        if (code == 0) continue;
        // The callback may be empty, which makes this pass a pure measurement.
        if (place) place({code, pen, y, colours.back()});
        pen += advance(code);
    }
    // Newlines reset the pen, so this is the width of the last line only.
    return pen - x0;
}

int BitmapFont::drawText(RenderTarget target, const char* text, int x, int y, Color32 colour, int lineHeight) {
    Renderer* renderer = Renderer::instance();
    return layoutText(text, x, y, colour, lineHeight, [&](const GlyphPlacement& g) {
        const Glyph gl = glyph(g.code);
        // Glyphs with no texture or zero width, or no renderer, draw nothing, but layoutText has
        // already advanced past them.
        if (!renderer || !gl.texture || gl.rect.w <= 0) return;
        renderer->drawSprite(*gl.texture, target, SpriteDrawParams::region(gl.rect, {g.x, g.y}, g.colour));
    });
}

// Sums advances across all lines. Tags are only skipped, so setx has no effect, and newline and
// tab add their own advance instead of moving the pen.
int BitmapFont::textWidth(const char* text) const {
    if (!text) return 0;
    int width = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p) {
        if (*p == '<') {
            const char* end = std::strchr(reinterpret_cast<const char*>(p + 1), '>');
            if (!end) break;
            p = reinterpret_cast<const unsigned char*>(end + 1);
            continue;
        }
        const std::uint32_t cp = decodeUtf8(p);
        if (cp == '\n' || cp == '\t') {
            width += advance(cp);
            continue;
        }
        width += advance(displayedCode(cp));
    }
    return width;
}

// ---- reading font images ---------------------------------------------------------

FontImageLayout scanFontImage(const Color32* px, int w, int h) {
    // Pixels outside the image read as 0.
    auto at = [&](int x, int y) -> Color32 { return (x >= 0 && y >= 0 && x < w && y < h) ? px[std::size_t(y) * w + x] : 0; };
    FontImageLayout L;
    L.separator = (w > 0 && h > 0) ? at(0, 0) : 0;
    L.background = (w >= 2 && h >= 2) ? at(1, 1) : 0;
    // A separator equal to the background could not be told apart from it.
    if (L.separator == L.background) throw std::runtime_error("Invalid bitmap.");
    const Color32 S = L.separator;
    int H = 0;
    while (1 + H < h && at(1, 1 + H) != S) ++H;
    if (H == 0) throw std::runtime_error("Invalid bitmap.");
    L.glyphHeight = H;
    // Glyphs run from code 32 (space) to 126, on the first glyph row just under the top separator
    // row.
    int c = 32, r = 1, x = 0;
    while (c < 127) {
        // At a row end, the scan drops H rows, then skips separator rows found in column 1.
        if (x >= w) {
            r += H;
            while (r < h && at(1, r) == S) ++r;
            x = 0;
            if (r >= h) break;
        }
        if (r + H > h) break;  // a glyph row cut off by the image's end holds no glyphs
        if (at(x, r) == S) {
            ++x;
            continue;
        }
        L.left[c] = x;
        L.top[c] = r;
        int width = 0;
        while (x < w && at(x, r) != S) ++x, ++width;
        L.advance[c] = width;
        ++c;
    }
    return L;
}

SimpleAsciiBitmapFont::SimpleAsciiBitmapFont(FontManager* manager, const std::string& imagePath, const Datapack* pack)
    : manager_(manager) {
    texture_ = Texture::loadFromFile(imagePath, false, pack);
    try {
        build();
    } catch (const std::runtime_error& e) {
        // Keep "Invalid bitmap." first, so callers comparing the message still match.
        throw std::runtime_error(std::string(e.what()) + " (" + imagePath + ")");
    }
}

SimpleAsciiBitmapFont::SimpleAsciiBitmapFont(FontManager* manager, std::unique_ptr<Texture> image)
    : manager_(manager), texture_(std::move(image)) {
    // A null image throws invalid_argument rather than the runtime_error that build throws.
    if (!texture_) throw std::invalid_argument("SimpleAsciiBitmapFont: no image");
    build();
}

void SimpleAsciiBitmapFont::build() {
    Color32* px = texture_->pixels();
    if (!px) throw std::runtime_error("Invalid bitmap.");
    const FontImageLayout L = scanFontImage(px, texture_->width(), texture_->height());
    glyphHeight_ = L.glyphHeight;
    std::copy(std::begin(L.advance), std::end(L.advance), advance_);
    std::copy(std::begin(L.top), std::end(L.top), top_);
    std::copy(std::begin(L.left), std::end(L.left), left_);
    // The white mask: background transparent, everything else opaque white.
    const std::size_t n = std::size_t(texture_->width()) * texture_->height();
    // Separator pixels also become opaque white. Only exact background matches turn transparent.
    for (std::size_t i = 0; i < n; ++i) px[i] = px[i] == L.background ? 0u : 0xFFFFFFFFu;
    // Uploaded at the first draw, after which only the GPU keeps the pixels.
    texture_->setKeepSurface(false);
    texture_->markDirty();
}

BitmapFont::Glyph SimpleAsciiBitmapFont::glyph(std::uint32_t code) const {
    // Codes from 127 up get an empty rectangle, which drawText skips.
    if (code >= 127) return {texture_.get(), Rect()};
    return {texture_.get(), Rect(left_[code], top_[code], advance_[code], glyphHeight_)};
}

int SimpleAsciiBitmapFont::advance(std::uint32_t code) const { return code < 127 ? advance_[code] : 0; }

// ---- the manager -----------------------------------------------------------------------

FontManager::FontManager(std::shared_ptr<Datapack> pack) : pack_(std::move(pack)) {}

FontManager::~FontManager() = default;

BitmapFont& FontManager::addBitmapFont(const std::string& name, const std::string& imagePath) {
    // Falls back to gamePack() when the manager was made without a pack.
    std::shared_ptr<Datapack> pack = pack_ ? pack_ : gamePack();
    return addBitmapFont(name, std::make_unique<SimpleAsciiBitmapFont>(this, imagePath, pack.get()));
}

BitmapFont& FontManager::addBitmapFont(const std::string& name, std::unique_ptr<BitmapFont> font) {
    // A second font under the same name replaces the first and destroys it, so references returned
    // for the first one no longer refer to a live font.
    auto& slot = fonts_[crc32OfString(name)];
    slot = std::move(font);
    return *slot;
}

BitmapFont* FontManager::font(std::uint32_t nameId) const {
    auto it = fonts_.find(nameId);
    return it == fonts_.end() ? nullptr : it->second.get();
}

BitmapFont* FontManager::font(const std::string& name) const { return font(crc32OfString(name)); }

void FontManager::loadGameFonts() {
    // A font whose image fails to build throws here, and the fonts after it are not added.
    addBitmapFont("MainFont", "Fonts/MainFont.pcx");
    addBitmapFont("TitleFont", "Fonts/titlefont.bmp");
    addBitmapFont("TimesRoman", "Fonts/TimesRoman.pcx");
    addBitmapFont("SmallFont", "Fonts/SmallFont.pcx");
}

}  // namespace drav
