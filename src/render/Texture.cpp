/*
 * Wraps a CPU pixel surface, kept as 32-bit ARGB whenever there is one, together with an OpenGL
 * texture made from it. Images are decoded from a data pack or from disk, converted to ARGB and
 * adopted; pixel edits change the surface and mark the texture dirty, and upload() copies the
 * surface to the GL texture, optionally dropping the CPU copy. RenderTexture has no CPU surface:
 * it owns a framebuffer with its GL texture attached, so it is drawn into on the GPU and cleared
 * with glClear.
 */
#include "render/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "core/Datapack.h"
#include "core/Paths.h"
#include "render/Renderer.h"

namespace drav {

namespace {

SDL_Surface* newArgbSurface(int width, int height) {
    // Zero or negative sizes are rejected before SDL is asked for a surface.
    if (width <= 0 || height <= 0)
        throw std::runtime_error("Texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                 " is not valid.");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) throw std::runtime_error(std::string("Unable to create a texture surface: ") + SDL_GetError());
    // Every byte, row padding included, is zeroed, so a new texture starts transparent black.
    std::memset(s->pixels, 0, std::size_t(s->pitch) * std::size_t(height));
    return s;
}

// Converts a decoded image to ARGB8888, optionally making palette index 0
// transparent, and frees the decoded surface.
SDL_Surface* toArgb(SDL_Surface* decoded, bool indexZeroTransparent, const std::string& name) {
    // The decoded surface is freed on both the success and the error path, so the caller gives up
    // ownership of it.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!converted) {
        std::string why = SDL_GetError();
        SDL_FreeSurface(decoded);
        throw std::runtime_error("Resource cannot be decoded: " + name + " (" + why + ")");
    }
    // Only an 8-bit image has palette indices; other formats are left as decoded.
    if (indexZeroTransparent && decoded->format->BytesPerPixel == 1) {
        SDL_LockSurface(decoded);
        for (int y = 0; y < decoded->h; ++y) {
            // Rows are walked by each surface's own pitch; a palette index of 0 in the source sets
            // the converted pixel to 0, fully transparent.
            const auto* src = static_cast<const std::uint8_t*>(decoded->pixels) + std::size_t(y) * decoded->pitch;
            auto* dst = reinterpret_cast<Color32*>(static_cast<std::uint8_t*>(converted->pixels) +
                                                   std::size_t(y) * converted->pitch);
            for (int x = 0; x < decoded->w; ++x)
                if (src[x] == 0) dst[x] = 0;
        }
        SDL_UnlockSurface(decoded);
    }
    SDL_FreeSurface(decoded);
    return converted;
}

}  // namespace

Texture::Texture(int width, int height) { adoptSurface(newArgbSurface(width, height), true); }

Texture::Texture(SDL_Surface* surface, bool ownsSurface) {
    if (!surface) throw std::runtime_error("Texture made from a missing surface.");
    adoptSurface(surface, ownsSurface);
}

// No CPU surface: only the size is recorded and nothing is dirty, for textures whose pixels live
// only on the GPU.
Texture::Texture(NoSurface, int width, int height) : dirty_(false), width_(width), height_(height) {}

void Texture::adoptSurface(SDL_Surface* surface, bool owns) {
    if (surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        // A surface of another format is replaced by an ARGB copy; the original is freed only if
        // owned, and the copy is always owned.
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        if (owns) SDL_FreeSurface(surface);
        if (!converted) throw std::runtime_error(std::string("Unable to convert a texture surface: ") + SDL_GetError());
        surface = converted;
        owns = true;
    }
    surface_ = surface;
    ownsSurface_ = owns;
    width_ = surface->w;
    height_ = surface->h;
    dirty_ = true;
}

void Texture::freeSurface() {
    if (surface_ && ownsSurface_) SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

Texture::~Texture() {
    freeSurface();
    // The GL texture is deleted only while a GL context is current.
    if (glTexture_ != 0 && gl::contextCurrent()) {
        glDeleteTextures(1, &glTexture_);
        gl::textureDeleted(glTexture_);
    }
}

std::unique_ptr<Texture> Texture::loadFromMemory(const std::vector<std::uint8_t>& bytes, const std::string& name,
                                                 bool indexZeroTransparent) {
    if (bytes.empty()) throw std::runtime_error("Resource cannot be decoded: " + name + " (the file is empty)");
    // The bytes are read in place; passing 1 to IMG_Load_RW makes it close the read stream itself.
    // The size is cast to int.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = rw ? IMG_Load_RW(rw, 1) : nullptr;
    if (!decoded) throw std::runtime_error("Resource cannot be decoded: " + name + " (" + IMG_GetError() + ")");
    return std::make_unique<Texture>(toArgb(decoded, indexZeroTransparent, name), true);
}

std::unique_ptr<Texture> Texture::loadFromFile(const std::string& path, bool indexZeroTransparent,
                                               const Datapack* pack) {
    std::shared_ptr<Datapack> shared;
    if (!pack) {
        // Without a pack the game pack is used, and `shared` keeps it alive for the rest of the
        // call.
        shared = gamePack();
        pack = shared.get();
    }
    // The pack is tried first, and the file system only when the pack lacks the path.
    if (pack && pack->contains(path)) return loadFromMemory(pack->readBytes(path), path, indexZeroTransparent);
    if (!fileExists(path)) throw std::runtime_error("Resource not found: " + path);
    SDL_Surface* decoded = IMG_Load(path.c_str());
    if (!decoded) throw std::runtime_error("Resource cannot be decoded: " + path + " (" + IMG_GetError() + ")");
    return std::make_unique<Texture>(toArgb(decoded, indexZeroTransparent, path), true);
}

Color32* Texture::pixels() { return surface_ ? static_cast<Color32*>(surface_->pixels) : nullptr; }
const Color32* Texture::pixels() const { return surface_ ? static_cast<const Color32*>(surface_->pixels) : nullptr; }

void Texture::clearTo(Color32 colour) {
    dirty_ = true;
    if (!surface_) return;
    Color32* p = pixels();
    // Pixels are treated as width x height contiguous Color32 values, one row after another.
    std::fill(p, p + std::size_t(width_) * height_, colour);
}

void Texture::clear() { clearTo(0); }

void Texture::setPixel(int x, int y, Color32 colour) {
    // Marks dirty even when the point is off the texture or there is no surface; such writes are
    // ignored.
    dirty_ = true;
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels()[std::size_t(y) * width_ + x] = colour;
}

Color32 Texture::pixel(int x, int y) const {
    // Reads off the texture, or after the surface was dropped, give 0.
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels()[std::size_t(y) * width_ + x];
}

void Texture::blendPixel(int x, int y, Color32 colour) {
    dirty_ = true;
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // a is the new colour's alpha as 0..1; each of the four channels, alpha included, becomes old
    // x (1 - a) + new x a, truncated. Example: 0x80FFFFFF over opaque black 0xFF000000 gives a =
    // 0.502, colour channels 128 and alpha 127 + 64 = 191, so 0xBF808080.
    float a = float(colour >> 24) / 255.0f;
    a = a > 0.0f ? std::min(a, 1.0f) : 0.0f;
    Color32& p = pixels()[std::size_t(y) * width_ + x];
    Color32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float oldC = float((p >> shift) & 0xFFu);
        const float newC = float((colour >> shift) & 0xFFu);
        out |= Color32(oldC * (1.0f - a) + newC * a) << shift;
    }
    p = out;
}

void Texture::drawLine(IntVector2 from, IntVector2 to, Color32 colour) {
    if (from == to) {
        setPixel(from.x, from.y, colour);
        return;
    }
    if (from.y == to.y) {
        const int x0 = std::min(from.x, to.x), x1 = std::max(from.x, to.x);
        dirty_ = true;
        // A horizontal line includes both of its end points.
        for (int x = x0; x <= x1; ++x) setPixel(x, from.y, colour);
        return;
    }
    const int dx = to.x - from.x, dy = to.y - from.y;
    const int n = std::max(std::abs(dx), std::abs(dy));
    float stepX, stepY;
    // Steps one pixel along the longer axis and a fraction along the other, from pixel centres.
    // Example: (0,0) to (4,2) has n = 4, steps 1 and 0.5, and sets (0,0), (1,1), (2,1) and (3,2).
    if (std::abs(dx) >= std::abs(dy)) {
        stepX = dx > 0 ? 1.0f : -1.0f;
        stepY = float(dy) / float(n);
    } else {
        stepY = dy > 0 ? 1.0f : -1.0f;
        stepX = float(dx) / float(n);
    }
    float x = float(from.x) + 0.5f, y = float(from.y) + 0.5f;
    for (int i = 0; i < n; ++i) {
        setPixel(int(std::floor(x)), int(std::floor(y)), colour);
        x += stepX;
        y += stepY;
    }
}

void Texture::flipHorizontally() {
    dirty_ = true;
    if (!surface_) return;
    Color32* p = pixels();
    // Each row is reversed in place, mirroring the image left to right.
    for (int y = 0; y < height_; ++y) std::reverse(p + std::size_t(y) * width_, p + std::size_t(y + 1) * width_);
}

void Texture::colorize(const Color& colour) {
    dirty_ = true;
    if (!surface_) return;
    const Color32 c = Color::toArgb(colour);
    const Color32 ca = c >> 24, cr = (c >> 16) & 0xFFu, cg = (c >> 8) & 0xFFu, cb = c & 0xFFu;
    Color32* p = pixels();
    for (std::size_t i = 0, n = std::size_t(width_) * height_; i < n; ++i) {
        const Color32 px = p[i];
        // Pixels that are exactly 0 are left as they are.
        if (px == 0) continue;
        // Luminance uses weights 54, 182 and 18 out of 255; the pixel's alpha is scaled by the
        // colour's alpha and its RGB becomes the colour's RGB scaled by the luminance. Example:
        // opaque white under opaque red gives l = 254 and 0xFFFE0000.
        const Color32 l = (54u * ((px >> 16) & 0xFFu) + 182u * ((px >> 8) & 0xFFu) + 18u * (px & 0xFFu)) / 255u;
        const Color32 a = ca * (px >> 24) / 255u;
        p[i] = a << 24 | (cr * l / 255u) << 16 | (cg * l / 255u) << 8 | (cb * l / 255u);
    }
}

void Texture::upload(bool keep) {
    // Nothing to upload once the surface was dropped, or for a texture made without one.
    if (!surface_) return;
    const bool fresh = glTexture_ == 0;
    if (fresh) glGenTextures(1, &glTexture_);
    gl::bindTexture2D(glTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The row length in pixels comes from the pitch, so padded rows upload correctly; it is reset
    // to 0 afterwards so that later uploads are not affected.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, surface_->pitch / 4);
    SDL_LockSurface(surface_);
    // The first upload allocates storage, clamps at the edges and uses no mipmap levels; later
    // uploads overwrite the same storage in place.
    if (fresh) {
        // GL_BGRA with unsigned bytes matches ARGB8888 as it lies in memory on a little-endian
        // machine.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_BGRA, GL_UNSIGNED_BYTE, surface_->pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, surface_->pixels);
    }
    SDL_UnlockSurface(surface_);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Filter 0 is nearest; any other value is linear.
    const GLint f = filter_ == 0 ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    // With keep false the CPU copy is released; pixel edits are then ignored and reads give 0.
    if (!keep) freeSurface();
    dirty_ = false;
}

void Texture::setFilter(int filter) {
    filter_ = filter;
    // Before the first upload the filter is only stored, and upload() applies it.
    if (glTexture_ == 0) return;
    gl::bindTexture2D(glTexture_);
    const GLint f = filter_ == 0 ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
}

void blitSpriteToTexture(const Texture& sheet, const Rect& source, Texture& target) {
    target.markDirty();
    // The target is marked dirty even when either surface is missing and nothing is copied.
    if (!sheet.surface() || !target.surface()) return;
    SDL_Rect src{source.x, source.y, source.w, source.h};
    // The source rectangle lands at the target's top-left corner.
    SDL_Rect dst{0, 0, source.w, source.h};
    SDL_BlitSurface(sheet.surface(), &src, target.surface(), &dst);
}

// ---------------------------------------------------------------------------

RenderTexture::RenderTexture(int width, int height) : Texture(NoSurface{}, width, height) {
    if (width <= 0 || height <= 0)
        throw std::runtime_error("Render texture size " + std::to_string(width) + " x " + std::to_string(height) +
                                 " is not valid.");
    // The current framebuffer is remembered and rebound afterwards, unless the tracker does not
    // know which one it is.
    const GLuint previous = gl::boundFramebuffer();
    glGenFramebuffers(1, &framebuffer_);
    gl::bindFramebuffer(framebuffer_);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    setGlTexture(tex);
    gl::bindTexture2D(tex);
    // Storage is allocated with no initial data; the clear at the end fills it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &drawBuffer);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        SDL_Log("Render texture %d x %d: framebuffer incomplete (0x%X)", width, height, unsigned(status));
    if (previous != gl::kUnknown) gl::bindFramebuffer(previous);
    // A new render texture starts transparent black, like a blank texture.
    clear();
}

RenderTexture::~RenderTexture() {
    // Deleting the framebuffer needs a current context; the renderer is also told to forget the
    // name.
    if (framebuffer_ != 0 && gl::contextCurrent()) {
        glDeleteFramebuffers(1, &framebuffer_);
        gl::framebufferDeleted(framebuffer_);
        if (Renderer* r = Renderer::instance()) r->forgetFramebuffer(framebuffer_);
    }
}

void RenderTexture::clearTo(Color32 colour) {
    const GLuint previous = gl::boundFramebuffer();
    gl::bindFramebuffer(framebuffer_);
    // A window clip must not cut a clear of an off-screen image.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor) glDisable(GL_SCISSOR_TEST);
    // Channels are taken from ARGB and scaled to 0..1 for glClearColor. Example: 0x80FF0000 clears
    // to (1, 0, 0, 0.502).
    glClearColor(float((colour >> 16) & 0xFFu) / 255.0f, float((colour >> 8) & 0xFFu) / 255.0f,
                 float(colour & 0xFFu) / 255.0f, float(colour >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    // Only the framebuffer binding is restored; the clear colour stays changed.
    if (previous != gl::kUnknown) gl::bindFramebuffer(previous);
}

void RenderTexture::clear() { clearTo(0); }

}  // namespace drav
