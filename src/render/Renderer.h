#pragma once
// The renderer: every pixel of the game is drawn through it.
//
// Drawing is immediate: each call binds its target, blend mode and texture, sets a
// few uniforms and issues one draw. The renderer caches the bound framebuffer,
// shader, blend mode and texture so redundant GL calls are skipped.
//
// Coordinates are window (or render-texture) pixels, x right, y down; a sprite's
// destination is its top-left corner. Render textures are drawn into with y
// flipped, so an image drawn into one and then drawn from it shows upright.
//
// Batched drawing: drawSprite issues one draw per sprite. Code that draws many
// sprites per frame (maps, particles) uses SpriteBatch (render/SpriteBatch.h),
// which draws each run of sprites of one texture with one instanced draw, or
// drawSpritesInstanced for many copies of one sprite with its own shader.
//
// Main thread only (the GL context is current there).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/Geometry.h"
#include "render/Gl.h"
#include "render/Shader.h"
#include "render/Texture.h"

namespace drav {

class Datapack;
class ShaderCache;
class Window;

// Where a draw goes: a render texture, or the window when null.
struct RenderTarget {
    RenderTexture* texture = nullptr;
    static RenderTarget window() { return {}; }
    static RenderTarget of(RenderTexture& t) { return RenderTarget{&t}; }
};

enum BlendMode : std::int32_t {
    kBlendNone = 0,      // blending off: the source replaces the target
    kBlendAlpha = 1,     // source alpha, one minus source alpha
    kBlendAdditive = 2,  // source alpha, one
};

// One sprite draw: a rectangle of a texture placed in the target.
struct SpriteDrawParams {
    std::int32_t srcX = 0, srcY = 0, srcW = 0, srcH = 0;  // texels
    std::int32_t destX = 0, destY = 0;                    // top-left corner, pixels
    bool useDestSize = false;                             // stretch to destW x destH
    std::int32_t destW = 0, destH = 0;
    std::int32_t blendMode = kBlendAlpha;
    Color32 tint = 0xFFFFFFFFu;  // multiplies the texture
    bool flipX = false;          // mirrored in place (same destination rectangle)

    // The source rectangle drawn at its own size with its top-left corner at destination.
    static SpriteDrawParams region(const Rect& source, IntVector2 destination, Color32 tint = 0xFFFFFFFFu) {
        SpriteDrawParams p;
        p.srcX = source.x;
        p.srcY = source.y;
        p.srcW = source.w;
        p.srcH = source.h;
        p.destX = destination.x;
        p.destY = destination.y;
        p.tint = tint;
        return p;
    }
};

// A 4 x 4 float matrix, column-major (m[12], m[13] are the translation).
struct Matrix4 {
    float m[16] = {};
    void setIdentity();
    static Matrix4 identity();
};

// Pixel projections: the window's (y down, shifted a quarter pixel) and a render
// texture's (the same with y flipped).
Matrix4 windowProjection(int width, int height);
Matrix4 renderTextureProjection(int width, int height);
// The model matrix that places the unit quad over a w x h rectangle whose top-left
// corner is (x, y); flipX mirrors it. The per-instance matrix of instanced draws
// has the same form.
Matrix4 spriteModelMatrix(float x, float y, float w, float h, bool flipX);
// The texture rectangle of drawSprite ("UV_transform"): the source rectangle in
// texture space, inset by half a texel at the top-left. A mirrored sprite (flipX,
// drawn destWidth pixels wide) has its offset moved by half a pixel's worth of
// texels, so that it shows exactly the mirror image of the unmirrored sprite.
void spriteUvTransform(const Rect& source, int textureWidth, int textureHeight, float out[4], bool flipX = false,
                       float destWidth = 0.0f);

// Names of the shaders the renderer itself uses (entries of "Configs/Shaders.json").
inline constexpr std::uint32_t kShaderDefault = crc32("Default");
inline constexpr std::uint32_t kShaderLines = crc32("Lines");
inline constexpr std::uint32_t kShaderParticles = crc32("Particles");  // 0x4EA4BBD9
inline constexpr std::uint32_t kShaderSpriteBatch = crc32("SpriteBatch");
inline constexpr std::uint32_t kShaderParticlePoints = crc32("ParticlePoints");

class Renderer {
public:
    // Instanced draws take at most this many instances per GL call; larger counts
    // are split into several calls.
    static constexpr int kMaxInstances = 1024;

    // Creates the process-wide renderer for the window, replacing (and destroying)
    // the previous one: reads the shaders of "Configs/Shaders.json" from the pack
    // (the game's pack when null), makes "Default" current and binds the window.
    // Throws std::runtime_error when the shader table is missing or malformed,
    // "Default" fails (see Shader), or "Default" or "Lines" is absent. The other
    // shaders are compiled when first asked for (shader(), useShader()), so the
    // first frame waits only for those it draws with; one that fails throws then.
    // With a shader cache file (see ShaderCache), programs linked in an earlier run
    // are loaded from it instead of compiled; an empty path keeps no cache.
    static Renderer& create(Window& window, const Datapack* pack = nullptr, const std::string& shaderCachePath = {});
    // The process-wide renderer, or null before create / after destroy.
    static Renderer* instance();
    static void destroy();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;
    ~Renderer();

    // --- state -------------------------------------------------------------
    // Binds the target's framebuffer unless it is bound already; then sets the
    // viewport to its size and applies the projection to the current shader.
    void bindRenderTarget(RenderTarget target);
    // Sets "P" of the shader for the bound target.
    void applyProjection(Shader& shader);
    // 0 none, 1 alpha, 2 additive; other values are remembered and change nothing.
    void setBlendMode(std::int32_t mode);
    std::int32_t blendMode() const { return blendMode_; }
    // Makes the shader with that name id current (and applies its projection).
    // Throws std::runtime_error for an id that "Configs/Shaders.json" does not name.
    void useShader(std::uint32_t shaderId);
    std::uint32_t currentShaderId() const { return currentId_; }
    Shader* currentShader() const { return current_; }
    // The shader of a name id, or null.
    Shader* shader(std::uint32_t shaderId) const;
    // Called when a framebuffer is deleted, so its name is never taken as bound.
    void forgetFramebuffer(GLuint framebuffer);
    // Binds the texture for drawing, uploading it first when it has no GL texture
    // yet or was changed (keeping its surface as its keepSurface flag says).
    void bindTexture(Texture& texture);

    // --- drawing -----------------------------------------------------------
    // Clears the bound target to the colour.
    void clear(Color32 colour);
    // One sprite with the current shader (which drawSprite does not change).
    void drawSprite(Texture& texture, RenderTarget target, const SpriteDrawParams& params);
    // A rectangle of the plain white texture stretched over the rectangle, alpha
    // blended, the colour as tint.
    void fillRect(RenderTarget target, const Rect& rect, Color32 colour);
    // The one-pixel outline of the rectangle: every pixel from (x, y) to
    // (x + w - 1, y + h - 1) on its border exactly once, with the "Lines" shader.
    void drawRect(RenderTarget target, const Rect& rect, Color32 colour);
    // count points as (x, y) float pairs with the "Lines" shader: a closed loop, a
    // strip, or separate segments (pairs of points). Integer points are pixels: the
    // "Lines" shader runs the lines through pixel centres, so a segment covers its
    // start pixel and every pixel up to (not always including) its end pixel.
    void drawLines(bool closedLoop, RenderTarget target, bool strip, const float* points, int count, Color32 colour);
    // count copies of one sprite (the source rectangle of the texture), each placed
    // by its own model matrix (16 floats, column-major, as spriteModelMatrix) and
    // coloured by its own Color32, with one instanced draw per 1024. Sets neither
    // the shader, nor the blend mode, nor the tint: the caller does (the particle
    // system uses "Particles").
    void drawSpritesInstanced(Texture& texture, const Rect& source, RenderTarget target, int count,
                              const float* matrices, const Color32* colours);
    // The same picture as drawSpritesInstanced with the "Particles" shader (whose
    // per-instance matrix and colour it sets to identity and white), drawn as one
    // plain vertex list whose corners are worked out here. For many small sprites
    // (particles) this is much cheaper on software GL, whose vertex stage runs
    // once per instance. The matrices must be affine (last row 0 0 0 1).
    void drawSpriteQuads(Texture& texture, const Rect& source, RenderTarget target, int count, const float* matrices,
                         const Color32* colours);
    // The same picture for copies of a square sprite that are neither turned nor
    // mirrored (each matrix only scales by one side m[0] > 0 and moves), drawn as
    // points with the "ParticlePoints" shader (made current for the draw, the
    // caller's shader after): one primitive per copy instead of two triangles.
    // Points may vanish when their centre leaves the target, so keep copies near
    // its edges for drawSpriteQuads. False (nothing drawn) without that shader.
    bool drawSpritePoints(Texture& texture, const Rect& source, RenderTarget target, int count, const float* matrices,
                          const Color32* colours);
    // The largest point side the driver draws (GL_POINT_SIZE_RANGE).
    float maxPointSide() const { return maxPointSide_; }
    // Like drawSpritesInstanced, with a texture rectangle per instance (4 floats as
    // spriteUvTransform gives) instead of one source rectangle. The current shader
    // must read attribute 11 ("SpriteBatch" does); SpriteBatch drives this.
    void drawSpriteInstances(Texture& texture, RenderTarget target, int count, const float* matrices,
                             const Color32* colours, const float* uvTransforms);

    // --- clipping (window only) ---------------------------------------------
    // Restricts drawing into the window to the rectangle (window pixels, y down),
    // intersected with the clip in force; popClip restores the previous one. Draws
    // into render textures are never clipped.
    void pushClip(const Rect& rect);
    void popClip();
    bool clipActive() const;
    // The number of clips in force; popClipsTo drops those above a depth.
    std::size_t clipDepth() const;
    void popClipsTo(std::size_t depth);
    // The target bound last (the window when its texture has gone since).
    RenderTarget boundTarget() const { return boundTarget_; }

    // --- reading back ---------------------------------------------------------
    // The pixels of a rectangle of the target as 0xAARRGGBB, rows top-down.
    std::vector<Color32> readPixels(RenderTarget target, const Rect& rect);

    // --- introspection ----------------------------------------------------------
    struct Stats {
        unsigned long drawCalls = 0;  // GL draw calls since resetStats
        unsigned long instances = 0;  // instances drawn by instanced calls
    };
    const Stats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }
    int lineCapacity() const { return lineCapacity_; }
    const Matrix4& windowProjectionMatrix() const { return windowProjection_; }
    Window& window() const { return window_; }
    // The plain white texture fillRect stretches (1 x 1, owned by the renderer).
    Texture& whiteTexture() { return *white_; }
    // The program cache of create's path, or null without one.
    ShaderCache* shaderCache() const { return shaderCache_.get(); }

private:
    explicit Renderer(Window& window);
    void init(const Datapack* pack);
    void loadShaders(const Datapack* pack);
    void applyScissor();
    void drawPoints(GLenum mode, RenderTarget target, const float* points, int count, Color32 colour);
    void drawInstanced(Texture& texture, RenderTarget target, int count, const float* matrices,
                       const Color32* colours, const float* uvTransforms, const float* sharedUv);

    Window& window_;
    // A shader of the table: its sources, read at creation, and its program, built
    // on first use.
    struct ShaderSlot {
        ShaderEntry entry;
        std::string vertexSource, fragmentSource;
        std::unique_ptr<Shader> program;
    };
    mutable std::map<std::uint32_t, ShaderSlot> shaders_;
    std::unique_ptr<ShaderCache> shaderCache_;  // null: programs are always compiled
    Matrix4 windowProjection_;
    GLuint boundFramebuffer_ = gl::kUnknown;  // what this renderer bound and set the viewport for
    int viewportW_ = 0, viewportH_ = 0;
    GLuint quadBuffer_ = 0, instanceMatrixBuffer_ = 0, instanceColourBuffer_ = 0, instanceUvBuffer_ = 0;
    GLuint quadArray_ = 0, instancedArray_ = 0;
    // drawSpriteQuads: its vertex and index buffers (made on first use), their
    // capacity in quads, and the staging vertices.
    GLuint quadListArray_ = 0, quadListBuffer_ = 0, quadListIndices_ = 0;
    int quadListCapacity_ = 0;
    std::vector<float> quadListVertices_;
    GLuint pointListArray_ = 0, pointListBuffer_ = 0;
    float maxPointSide_ = 1.0f;
    Shader* current_ = nullptr;
    std::uint32_t currentId_ = 0;
    std::int32_t blendMode_ = kBlendNone;
    RenderTarget boundTarget_;
    int lineCapacity_ = 0;
    GLuint lineBuffer_ = 0, lineArray_ = 0;
    Shader* lines_ = nullptr;
    std::unique_ptr<Texture> white_;
    Stats stats_;
};

// Clip, target and blend changes paired by scope: whatever a draw inside throws, the
// state in force before the scope comes back when it ends (a clip scope also drops
// clips that the code inside pushed and did not pop).
class ClipScope {
public:
    ClipScope(Renderer& renderer, const Rect& rect) : renderer_(renderer), depth_(renderer.clipDepth()) {
        renderer_.pushClip(rect);
    }
    ~ClipScope() { renderer_.popClipsTo(depth_); }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    Renderer& renderer_;
    std::size_t depth_;
};

class TargetScope {
public:
    TargetScope(Renderer& renderer, RenderTarget target) : renderer_(renderer), previous_(renderer.boundTarget()) {
        renderer_.bindRenderTarget(target);
    }
    // The previous target belongs to code around this scope, so it outlives it.
    ~TargetScope() { renderer_.bindRenderTarget(previous_); }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

private:
    Renderer& renderer_;
    RenderTarget previous_;
};

class BlendScope {
public:
    BlendScope(Renderer& renderer, std::int32_t mode) : renderer_(renderer), previous_(renderer.blendMode()) {
        renderer_.setBlendMode(mode);
    }
    ~BlendScope() { renderer_.setBlendMode(previous_); }
    BlendScope(const BlendScope&) = delete;
    BlendScope& operator=(const BlendScope&) = delete;

private:
    Renderer& renderer_;
    std::int32_t previous_;
};

// Draws a rectangle of a texture at a point of the window, alpha blended, untinted.
void drawTextureRegion(Texture& texture, const Rect& source, IntVector2 destination);

}  // namespace drav
