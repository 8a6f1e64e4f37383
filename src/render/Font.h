#pragma once
// Bitmap fonts and the small markup that game texts carry.
//
// A font image holds the printable ASCII characters 32..126 in rows, separated by
// lines of a separator colour S (the pixel at (0, 0)); the background colour B is
// the pixel at (1, 1). The glyph height is the run of non-S pixels in column 1 from
// row 1 down; within a glyph row each glyph is a run of non-S pixels in the row's
// top line, its width being its advance. After reading, B becomes transparent and
// everything else opaque white, so text takes its colour from the draw's tint.
//
// Markup: "<color=AARRGGBB>" ... "</color>" (nesting; six digits mean an opaque
// colour), "<setx=N>" (the pen moves to the line's start + N), line feeds, and tab
// stops every 8 spaces. Any other tag is skipped.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "render/Renderer.h"
#include "render/Texture.h"


namespace drav {

class Datapack;
class FontManager;

// Where one glyph goes: its character, pen position and colour.
struct GlyphPlacement {
    std::uint32_t code = 0;
    int x = 0, y = 0;
    Color32 colour = 0;
};

class BitmapFont {
public:
    struct Glyph {
        Texture* texture = nullptr;
        Rect rect;  // left column, top row, advance, glyph height
    };
    virtual Glyph glyph(std::uint32_t code) const = 0;
    virtual ~BitmapFont() = default;
    virtual int advance(std::uint32_t code) const = 0;
    virtual int height() const = 0;

    // Draws the text (UTF-8, with markup) with the pen starting at (x, y); returns
    // the pen's final x minus x (the width of the last line).
    int drawText(RenderTarget target, const char* text, int x, int y, Color32 colour, int lineHeight);
    // The same layout without drawing: calls `place` for every glyph drawn.
    int layoutText(const char* text, int x, int y, Color32 colour, int lineHeight,
                   const std::function<void(const GlyphPlacement&)>& place) const;
    // The sum of the advances of the text's characters, tags left out; line feeds
    // and tabs add nothing, so a text of several lines measures as one line.
    int textWidth(const char* text) const;
};

// The character drawn for a code point: codes 32..126 themselves; other printable
// code points (above 126, or bytes that are not valid UTF-8) show as '?'; control
// characters draw nothing.
std::uint32_t displayedCode(std::uint32_t codePoint);

// Glyph positions read from a font image (see the file comment).
struct FontImageLayout {
    int glyphHeight = 0;
    int advance[127] = {};
    int top[127] = {};
    int left[127] = {};
    Color32 separator = 0, background = 0;
};
// Reads the layout from 32-bit pixels (row by row, `width` per row). Throws
// std::runtime_error "Invalid bitmap." when the separator and background colours are
// equal. Characters past the last glyph the image holds get no glyph (advance 0).
FontImageLayout scanFontImage(const Color32* pixels, int width, int height);

class SimpleAsciiBitmapFont : public BitmapFont {
public:
    // Loads the image from the pack (or the disk) and reads it.
    SimpleAsciiBitmapFont(FontManager* manager, const std::string& imagePath, const Datapack* pack = nullptr);
    // Reads an image already loaded (it is turned into the white mask in place).
    SimpleAsciiBitmapFont(FontManager* manager, std::unique_ptr<Texture> image);

    Glyph glyph(std::uint32_t code) const override;
    int advance(std::uint32_t code) const override;
    int height() const override { return glyphHeight_; }
    Texture& texture() const { return *texture_; }

private:
    void build();

    FontManager* manager_;
    int glyphHeight_ = 0;
    int advance_[127] = {};
    std::unique_ptr<Texture> texture_;
    int top_[127] = {};
    int left_[127] = {};
};

class FontManager {
public:
    // Fonts are read from `pack`, or from the game's pack when null.
    explicit FontManager(std::shared_ptr<Datapack> pack = nullptr);
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;
    ~FontManager();

    // Builds a font from the image and stores it under the CRC-32 of the name,
    // replacing a font of that name. Errors of the image are thrown (with the path).
    BitmapFont& addBitmapFont(const std::string& name, const std::string& imagePath);
    BitmapFont& addBitmapFont(const std::string& name, std::unique_ptr<BitmapFont> font);
    // The font of that name, or null when none was added.
    BitmapFont* font(const std::string& name) const;
    BitmapFont* font(std::uint32_t nameId) const;

    // The four fonts the game loads at start-up.
    void loadGameFonts();

private:
    std::map<std::uint32_t, std::unique_ptr<BitmapFont>> fonts_;
    std::shared_ptr<Datapack> pack_;
};

}  // namespace drav
