#pragma once
// Images the game can edit on the CPU and draw with the GPU.
//
// A Texture keeps its pixels in an SDL surface (32-bit ARGB, one Color32 per pixel,
// rows top-down) and uploads them to a GL texture lazily: every pixel operation marks
// it dirty, and the renderer uploads it again the next time it binds it. A texture
// that is never edited may drop its surface after the first upload (keepSurface
// false) to save memory; pixel operations on it then do nothing.
//
// Blank and file textures may be built on any thread while they have no GL texture;
// uploading, binding and destroying a texture that has one is main-thread work.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Geometry.h"
#include "render/Gl.h"

struct SDL_Surface;

namespace drav {

class Datapack;

class Texture {
public:
    // A blank texture of that size, every pixel transparent black, no GL texture yet.
    Texture(int width, int height);
    // Takes a surface: converted to ARGB8888 when it has another format (the
    // original is then freed when owned). Throws std::runtime_error on null.
    explicit Texture(SDL_Surface* surface, bool ownsSurface = true);
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture();

    // An image from the data pack (when `pack` has an entry with the path) or else
    // from the disk. With indexZeroTransparent, pixels of palette index 0 of an
    // 8-bit image become transparent black. Throws std::runtime_error naming the
    // path when the image is found nowhere ("Resource not found: <path>") or cannot
    // be decoded ("Resource cannot be decoded: <path> (<reason>)").
    static std::unique_ptr<Texture> loadFromFile(const std::string& path, bool indexZeroTransparent = false,
                                                 const Datapack* pack = nullptr);
    // The same from encoded image bytes; `name` is used in error messages.
    static std::unique_ptr<Texture> loadFromMemory(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                                   bool indexZeroTransparent = false);

    virtual void clearTo(Color32 colour);  // every pixel; marks dirty
    virtual void clear();                  // transparent black; marks dirty

    // Pixel operations. Each marks the texture dirty even when it writes nothing
    // (outside the texture, or the surface was dropped).
    void setPixel(int x, int y, Color32 colour);
    // Blends the colour over the pixel by the colour's alpha, all four channels.
    void blendPixel(int x, int y, Color32 colour);
    // A line whose end point is left out (a single point, or a horizontal line,
    // includes its end).
    void drawLine(IntVector2 from, IntVector2 to, Color32 colour);
    void flipHorizontally();
    // Recolours by luminance: each non-zero pixel becomes the colour scaled by the
    // pixel's luminance, with alpha = colour alpha x pixel alpha. Marks the texture
    // dirty (callers edit before drawing either way).
    void colorize(const Color& colour);

    // The pixel at (x, y); 0 outside the texture or without a surface.
    Color32 pixel(int x, int y) const;
    // The pixels, row by row (pitch = width); null once the surface was dropped.
    Color32* pixels();
    const Color32* pixels() const;
    SDL_Surface* surface() const { return surface_; }
    bool hasSurface() const { return surface_ != nullptr; }

    // Copies the surface to the GL texture (created on first use) and clears the
    // dirty flag; keep = false frees the surface afterwards. Without a surface it
    // does nothing, so the GPU copy stays as it was. Main thread.
    void upload(bool keep);
    // 0 nearest (the default), anything else linear. Applied at once when the GL
    // texture exists.
    void setFilter(int filter);
    int filter() const { return filter_; }
    void setKeepSurface(bool keep) { keepSurface_ = keep; }
    bool keepSurface() const { return keepSurface_; }
    void markDirty() { dirty_ = true; }
    bool isDirty() const { return dirty_; }
    // True when the renderer must upload before drawing it.
    bool needsUpload() const { return glTexture_ == 0 || dirty_; }

    int width() const { return width_; }
    int height() const { return height_; }
    // The GL texture name, 0 before the first upload.
    GLuint glTexture() const { return glTexture_; }

protected:
    // For render textures: no surface, the GL texture is made by the subclass.
    struct NoSurface {};
    Texture(NoSurface, int width, int height);
    void setGlTexture(GLuint name) { glTexture_ = name; }

private:
    void adoptSurface(SDL_Surface* surface, bool owns);
    void freeSurface();

    bool ownsSurface_ = true;
    SDL_Surface* surface_ = nullptr;
    bool keepSurface_ = true;
    int filter_ = 0;
    GLuint glTexture_ = 0;
    bool dirty_ = true;
    int width_ = 0;
    int height_ = 0;
};

using TexturePtr = std::unique_ptr<Texture>;
inline void deleteOwnedTexture(Texture* texture) { delete texture; }

// Copies a rectangle of a sheet's surface into the top-left corner of the target's
// surface (an SDL blit that blends by alpha) and marks the target dirty. Nothing
// happens when either texture has no surface.
void blitSpriteToTexture(const Texture& sheet, const Rect& source, Texture& target);

// A texture with a framebuffer, so the renderer can draw into it. It has no
// surface: its RGBA8 GL texture (nearest filtering) is created at construction
// and cleared on the GPU. Main thread only.
class RenderTexture : public Texture {
public:
    // Throws std::runtime_error when the size is not positive.
    RenderTexture(int width, int height);
    ~RenderTexture() override;
    void clearTo(Color32 colour) override;
    void clear() override;
    GLuint framebuffer() const { return framebuffer_; }

private:
    GLuint framebuffer_ = 0;
};

}  // namespace drav
