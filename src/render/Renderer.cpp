/*
 * Implements the one global Renderer, the matrix helpers and every draw path. create builds the
 * renderer in a function-local slot, and init loads the shader list from Configs/Shaders.json and
 * makes the quad and per-instance buffers; programs are compiled only when first asked for.
 * Drawing runs through cached state: the bound framebuffer, the blend mode and the current shader
 * are each set only when they change, and the projection uniform is set again when the target
 * changes. Sprites are drawn one by one through uniforms, in instanced batches, as quads expanded
 * on the CPU, or as point sprites; lines use their own shader. The clip stack lives in the Window
 * and becomes a scissor rectangle only on the window.
 */
#include "render/Renderer.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "render/Window.h"

namespace drav {

namespace {

// The slot is built on first use and lives until exit, so the renderer can be reached without
// passing it around.
std::unique_ptr<Renderer>& rendererSlot() {
    static std::unique_ptr<Renderer> slot;
    return slot;
}

// The unit quad: four vertices {x, y, z, u, v, colour}, a triangle strip.
struct QuadVertex {
    float x, y, z, u, v;
    std::uint32_t colour;
};
// The 24-byte stride and the offsets 0, 12 and 20 in quadAttributes depend on this layout.
static_assert(sizeof(QuadVertex) == 24);
const QuadVertex kQuad[4] = {
    {-0.5f, -0.5f, 0.0f, 0.0f, 0.0f, 0xFFFFFFFFu},
    {0.5f, -0.5f, 0.0f, 1.0f, 0.0f, 0xFFFFFFFFu},
    {-0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0xFFFFFFFFu},
    {0.5f, 0.5f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu},
};

// Each instance takes one 4×4 float matrix (64 bytes), one Color32 (4 bytes) and one uv vec4 (16
// bytes); drawInstanced splits larger counts into chunks of kMaxInstances.
constexpr GLsizeiptr kMatrixBytes = Renderer::kMaxInstances * 64;   // 65536
constexpr GLsizeiptr kColourBytes = Renderer::kMaxInstances * 4;    // 4096
constexpr GLsizeiptr kUvBytes = Renderer::kMaxInstances * 16;

void quadAttributes() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    // Colours are Color32 numbers (0xAARRGGBB): in memory B, G, R, A, hence GL_BGRA.
    glEnableVertexAttribArray(2);
    // GL accepts GL_BGRA as a size only with GL_UNSIGNED_BYTE and normalisation on, so the shader
    // receives RGBA floats in 0..1.
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(20));
}

}  // namespace

// --- matrices -----------------------------------------------------------------

void Matrix4::setIdentity() {
    // Indices 0, 5, 10 and 15 are the diagonal of a 4×4 array.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Matrix4 Matrix4::identity() {
    Matrix4 r;
    r.setIdentity();
    return r;
}

// Maps x 0..w to -1..1 and y 0..h to 1..-1, so y runs down the screen. The constant terms move
// everything a quarter pixel: with w = 640, one pixel spans 2/640 in clip space, and the shift is
// 0.5/640.
Matrix4 windowProjection(int w, int h) {
    Matrix4 p = Matrix4::identity();
    p.m[0] = 2.0f / float(w);
    p.m[5] = -2.0f / float(h);
    p.m[12] = 0.5f / float(w) - 1.0f;
    p.m[13] = 1.0f - 0.5f / float(h);
    return p;
}

// Unlike the window projection, y is not flipped, so the picture's top row lands in the
// framebuffer's row 0; readPixels relies on this when it returns a render texture's rows
// unreversed.
Matrix4 renderTextureProjection(int w, int h) {
    Matrix4 p = Matrix4::identity();
    p.m[0] = 2.0f / float(w);
    p.m[5] = 2.0f / float(h);
    p.m[12] = 0.5f / float(w) - 1.0f;
    p.m[13] = 0.5f / float(h) - 1.0f;
    return p;
}

// Scales the unit quad to w × h and moves its centre to the middle of the destination. For
// example, x = 10 and w = 20 give centre 20 and corners at 10 and 30; mirroring negates the x
// scale, so the mirrored sprite covers the same rectangle.
Matrix4 spriteModelMatrix(float x, float y, float w, float h, bool flipX) {
    Matrix4 m = Matrix4::identity();
    m.m[0] = flipX ? -w : w;
    m.m[5] = h;
    m.m[12] = x + w * 0.5f;
    m.m[13] = y + h * 0.5f;
    return m;
}

void spriteUvTransform(const Rect& s, int tw, int th, float out[4], bool flipX, float destWidth) {
    // The half-texel inset and the projection's quarter-pixel shift are tuned for
    // the unmirrored quad; mirrored, the samples would land half a pixel off.
    const float flipShift = flipX && destWidth > 0.0f ? 0.5f * (float(s.w) - 0.5f) / destWidth : 0.0f;
    // The output is the source rectangle's offset (out[0], out[1]) and span (out[2], out[3]) in
    // normalised texture units. For example, x = 16, w = 16 and tw = 256 give an offset of
    // 16.5/256 and a span of 15.5/256; with mirroring and a destination width of 32, flipShift =
    // 0.5 × 15.5 / 32 ≈ 0.242 texel.
    out[0] = (float(s.x) + 0.5f - flipShift) / float(tw);
    out[1] = (float(s.y) + 0.5f) / float(th);
    out[2] = (float(s.w) - 0.5f) / float(tw);
    out[3] = (float(s.h) - 0.5f) / float(th);
}

// --- life -----------------------------------------------------------------------

Renderer::Renderer(Window& window) : window_(window) {}

Renderer& Renderer::create(Window& window, const Datapack* pack) {
    // The old renderer is destroyed first, so its GL objects go before new ones are made. If init
    // throws, the slot stays empty and `r` frees the half-built renderer.
    rendererSlot().reset();
    std::unique_ptr<Renderer> r(new Renderer(window));
    r->init(pack);
    rendererSlot() = std::move(r);
    return *rendererSlot();
}

Renderer* Renderer::instance() { return rendererSlot().get(); }

void Renderer::destroy() { rendererSlot().reset(); }

void Renderer::init(const Datapack* pack) {
    windowProjection_ = windowProjection(window_.width, window_.height);
    loadShaders(pack);
    // Looking up Default compiles it now, so a broken default shader fails at start-up; Lines is
    // only checked for presence and compiled on its first use.
    if (!shader(kShaderDefault)) throw std::runtime_error("Configs/Shaders.json has no shader \"Default\".");
    if (!shaders_.count(kShaderLines)) throw std::runtime_error("Configs/Shaders.json has no shader \"Lines\".");

    // Forces bindRenderTarget below to make the real bind, viewport and scissor calls. current_ is
    // still null there, so no projection is set until useShader at the end.
    boundFramebuffer_ = gl::kUnknown;
    bindRenderTarget(RenderTarget::window());
    glDisable(GL_BLEND);
    blendMode_ = kBlendNone;
    glActiveTexture(GL_TEXTURE0);

    glGenBuffers(1, &quadBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    glGenVertexArrays(1, &quadArray_);
    glBindVertexArray(quadArray_);
    quadAttributes();

    // Attributes 0–2 come from the shared quad buffer. Attributes 3–6 are the four columns of a
    // per-instance matrix, 10 is the instance colour and 11 the instance uv transform; divisor 1
    // makes each of these advance once per instance.
    glGenVertexArrays(1, &instancedArray_);
    glBindVertexArray(instancedArray_);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    quadAttributes();
    glGenBuffers(1, &instanceMatrixBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceMatrixBuffer_);
    glBufferData(GL_ARRAY_BUFFER, kMatrixBytes, nullptr, GL_DYNAMIC_DRAW);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, 64, reinterpret_cast<void*>(std::size_t(16) * c));
        glVertexAttribDivisor(3 + c, 1);
    }
    glGenBuffers(1, &instanceColourBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceColourBuffer_);
    glBufferData(GL_ARRAY_BUFFER, kColourBytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4, nullptr);
    glVertexAttribDivisor(10, 1);
    glGenBuffers(1, &instanceUvBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceUvBuffer_);
    glBufferData(GL_ARRAY_BUFFER, kUvBytes, nullptr, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
    glVertexAttribDivisor(11, 1);
    glBindVertexArray(0);

    GLfloat pointSides[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSides);
    // The largest point side the driver reports; it stays 1 if the query fails.
    maxPointSide_ = pointSides[1];

    // A 1×1 white texture that fillRect stretches and tints.
    white_ = std::make_unique<Texture>(1, 1);
    white_->clearTo(0xFFFFFFFFu);

    // Makes Default current and sets its projection for the window target bound above.
    useShader(kShaderDefault);
}

Renderer::~Renderer() {
    // Shaders and the white texture go first, through their own destructors. The remaining names
    // are deleted only while a context is current, and names still 0 (lazy objects never made) are
    // skipped.
    shaders_.clear();
    white_.reset();
    if (!gl::contextCurrent()) return;
    const GLuint buffers[] = {quadBuffer_,  instanceMatrixBuffer_, instanceColourBuffer_, instanceUvBuffer_,
                              lineBuffer_, quadListBuffer_,       quadListIndices_,      pointListBuffer_};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    const GLuint arrays[] = {quadArray_, instancedArray_, lineArray_, quadListArray_, pointListArray_};
    for (GLuint a : arrays)
        if (a) glDeleteVertexArrays(1, &a);
}

void Renderer::loadShaders(const Datapack* pack) {
    std::shared_ptr<Datapack> shared;
    // With no pack given, the game's pack is used; `shared` keeps it alive until the function
    // returns.
    if (!pack) {
        shared = gamePack();
        pack = shared.get();
    }
    const std::string text = pack ? pack->readText("Configs/Shaders.json") : std::string();
    nlohmann::json root;
    try {
        // Any parse exception is rethrown with the file's name. The shader sources are read now
        // but compiled only in shader().
        root = drav::parseJson(text);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("Configs/Shaders.json is missing or not valid JSON: ") + e.what());
    }
    const nlohmann::json* list = root.is_object() && root.contains("Shaders") ? &root["Shaders"] : nullptr;
    if (!list || !list->is_array()) throw std::runtime_error("Configs/Shaders.json has no \"Shaders\" array.");
    for (const auto& e : *list) {
        ShaderEntry entry{readJsonString(e, "Name", ""), readJsonString(e, "VertexShader", ""),
                          readJsonString(e, "FragmentShader", "")};
        ShaderSlot slot;
        slot.vertexSource = pack ? pack->readText("Shaders/" + entry.vertexFile) : std::string();
        slot.fragmentSource = pack ? pack->readText("Shaders/" + entry.fragmentFile) : std::string();
        slot.entry = std::move(entry);
        shaders_[crc32OfString(slot.entry.name)] = std::move(slot);  // a later entry of the same name wins
    }
}

// --- state ------------------------------------------------------------------------

void Renderer::forgetFramebuffer(GLuint framebuffer) {
    // Called when a render texture's framebuffer goes away. The unknown value makes the next
    // bindRenderTarget bind for real, and a current target that used that texture falls back to
    // the window, so nothing touches the texture again.
    if (boundFramebuffer_ == framebuffer) boundFramebuffer_ = gl::kUnknown;
    if (boundTarget_.texture && boundTarget_.texture->framebuffer() == framebuffer) boundTarget_ = RenderTarget::window();
}

void Renderer::bindRenderTarget(RenderTarget target) {
    const GLuint fb = target.texture ? target.texture->framebuffer() : 0;
    boundTarget_ = target;
    // The bind is skipped only when both this cache and the global mirror agree, because code
    // outside the renderer may bind through gl:: directly. Viewport, scissor and projection are
    // redone only on a real change.
    if (boundFramebuffer_ == fb && gl::boundFramebuffer() == fb) return;
    gl::bindFramebuffer(fb);
    boundFramebuffer_ = fb;
    viewportW_ = target.texture ? target.texture->width() : window_.width;
    viewportH_ = target.texture ? target.texture->height() : window_.height;
    glViewport(0, 0, viewportW_, viewportH_);
    applyScissor();
    if (current_) applyProjection(*current_);
}

void Renderer::applyProjection(Shader& s) {
    // The window uses the projection cached at init; a render texture gets a y-up projection sized
    // to the texture.
    const Matrix4 p = boundFramebuffer_ == 0 ? windowProjection_ : renderTextureProjection(viewportW_, viewportH_);
    const GLint loc = s.slotLocation(Shader::kProjection);
    if (loc < 0) return;
    // Uniforms go to the program in use, so `s` is made current for the upload and the current
    // shader is put back afterwards.
    gl::useProgram(s.program());
    glUniformMatrix4fv(loc, 1, GL_FALSE, p.m);
    if (current_ && current_ != &s) gl::useProgram(current_->program());
}

void Renderer::setBlendMode(std::int32_t mode) {
    if (mode == blendMode_) return;
    // An unknown mode is still recorded but changes no GL state; the next known mode then sets
    // blending fully.
    blendMode_ = mode;
    switch (mode) {
        case kBlendNone:
            glDisable(GL_BLEND);
            break;
        case kBlendAlpha:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case kBlendAdditive:
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        default:
            break;
    }
}

Shader* Renderer::shader(std::uint32_t id) const {
    auto it = shaders_.find(id);
    if (it == shaders_.end()) return nullptr;
    ShaderSlot& slot = it->second;
    // The program is compiled on first request and kept in the slot, so later calls return the
    // same pointer.
    if (!slot.program) slot.program = std::make_unique<Shader>(slot.entry, slot.vertexSource, slot.fragmentSource);
    return slot.program.get();
}

void Renderer::useShader(std::uint32_t id) {
    // The current_ check lets the first call through even when currentId_ happens to match `id`.
    if (current_ && id == currentId_) return;
    Shader* s = shader(id);
    if (!s) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Shader 0x%08X is not in Configs/Shaders.json.", unsigned(id));
        throw std::runtime_error(buf);
    }
    current_ = s;
    currentId_ = id;
    gl::useProgram(s->program());
    applyProjection(*s);
}

void Renderer::bindTexture(Texture& texture) {
    // A texture whose pixels changed since its last upload is sent to GL before it is bound.
    if (texture.needsUpload()) texture.upload(texture.keepSurface());
    gl::bindTexture2D(texture.glTexture());
}

// --- drawing ------------------------------------------------------------------------

void Renderer::clear(Color32 c) {
    // Falls back to the window only when the mirror is unknown or was changed outside the
    // renderer; otherwise it clears whatever target is bound.
    if (boundFramebuffer_ == gl::kUnknown || gl::boundFramebuffer() != boundFramebuffer_)
        bindRenderTarget(RenderTarget::window());
    // For example, 0x80FF0000 clears to red 1, green 0, blue 0 and alpha 128/255 ≈ 0.502.
    glClearColor(float((c >> 16) & 0xFFu) / 255.0f, float((c >> 8) & 0xFFu) / 255.0f, float(c & 0xFFu) / 255.0f,
                 float(c >> 24) / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

void Renderer::drawSprite(Texture& texture, RenderTarget target, const SpriteDrawParams& p) {
    bindRenderTarget(target);
    setBlendMode(p.blendMode);
    bindTexture(texture);
    // Without useDestSize the sprite is drawn at its source size; with it, a 16×16 source can fill
    // a 32×32 destination.
    const float w = float(p.useDestSize ? p.destW : p.srcW);
    const float h = float(p.useDestSize ? p.destH : p.srcH);
    const Matrix4 m = spriteModelMatrix(float(p.destX), float(p.destY), w, h, p.flipX);
    float uv[4];
    spriteUvTransform(Rect(p.srcX, p.srcY, p.srcW, p.srcH), texture.width(), texture.height(), uv, p.flipX, w);
    // The draw uses whichever shader is current, which init makes Default.
    Shader& s = *current_;
    gl::useProgram(s.program());
    if (GLint loc = s.slotLocation(Shader::kModel); loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
    if (GLint loc = s.slotLocation(Shader::kUvTransform); loc >= 0) glUniform4fv(loc, 1, uv);
    s.setTint(p.tint);
    glBindVertexArray(quadArray_);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++stats_.drawCalls;
}

void Renderer::fillRect(RenderTarget target, const Rect& r, Color32 colour) {
    SpriteDrawParams p;
    // The white texture's one texel is stretched over `r`; alpha blending makes the tint's alpha
    // the fill's opacity.
    p.srcW = p.srcH = 1;
    p.destX = r.x;
    p.destY = r.y;
    p.useDestSize = true;
    p.destW = r.w;
    p.destH = r.h;
    p.blendMode = kBlendAlpha;
    p.tint = colour;
    drawSprite(*white_, target, p);
}

void Renderer::drawRect(RenderTarget target, const Rect& r, Color32 colour) {
    if (r.w <= 0 || r.h <= 0) return;
    // Rasterisers differ on a line's end pixel and on the direction of travel, so
    // the outline is drawn as separate segments that all run right or down, each
    // ending one pixel past its last pixel; no pixel is covered twice, which
    // keeps translucent outlines even.
    const float x0 = float(r.x), y0 = float(r.y), x1 = float(r.x + r.w - 1), y1 = float(r.y + r.h - 1);
    // A one-pixel rectangle becomes one point, because a line with equal ends may draw nothing.
    if (r.w == 1 && r.h == 1) {
        const float point[2] = {x0, y0};
        drawPoints(GL_POINTS, target, point, 1, colour);
        return;
    }
    float points[16];
    int n = 0;
    auto segment = [&](float ax, float ay, float bx, float by) {
        points[n++] = ax;
        points[n++] = ay;
        points[n++] = bx;
        points[n++] = by;
    };
    segment(x0, y0, x1 + 1.0f, y0);                                    // top
    if (r.h > 1) segment(x0, y1, x1 + 1.0f, y1);                       // bottom
    // For the rectangle (10, 10, 4, 3): x1 = 13 and y1 = 12; the top and bottom run x 10→14; the
    // left runs (10, 11)→(10, 12) and the right (13, 11)→(13, 12), so each covers only y 11, and
    // the corners are drawn once.
    if (r.h > 2) {
        segment(x0, y0 + 1.0f, x0, y1);                                // left
        if (r.w > 1) segment(x1, y0 + 1.0f, x1, y1);                   // right
    }
    // The count is in vertices, two per segment.
    drawPoints(GL_LINES, target, points, n / 2, colour);
}

void Renderer::drawLines(bool closedLoop, RenderTarget target, bool strip, const float* points, int count,
                         Color32 colour) {
    drawPoints(closedLoop ? GL_LINE_LOOP : strip ? GL_LINE_STRIP : GL_LINES, target, points, count, colour);
}

void Renderer::drawPoints(GLenum mode, RenderTarget target, const float* points, int count, Color32 colour) {
    // The count is in vertices of two floats (8 bytes). The buffer grows to exactly `count` when
    // too small and never shrinks.
    if (count <= 0 || !points) return;
    if (count > lineCapacity_) {
        if (!lineArray_) glGenVertexArrays(1, &lineArray_);
        if (!lineBuffer_) glGenBuffers(1, &lineBuffer_);
        glBindVertexArray(lineArray_);
        glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * 8, nullptr, GL_DYNAMIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
        lineCapacity_ = count;
    }
    // Switches to the Lines shader for this draw and restores the previous one after it. The
    // target is bound after the switch, so its projection goes to the Lines program.
    const std::uint32_t previous = currentId_;
    if (!lines_) lines_ = shader(kShaderLines);
    const bool switched = current_ != lines_;
    if (switched) useShader(kShaderLines);
    bindRenderTarget(target);
    lines_->setTint(colour);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(count) * 8, points);
    glBindVertexArray(lineArray_);
    glDrawArrays(mode, 0, count);
    ++stats_.drawCalls;
    // The previous shader is restored only if it still has an entry in the table.
    if (switched && shader(previous)) useShader(previous);
}

void Renderer::drawInstanced(Texture& texture, RenderTarget target, int count, const float* matrices,
                             const Color32* colours, const float* uvTransforms, const float* sharedUv) {
    if (count <= 0 || !matrices || !colours || !current_) return;
    bindRenderTarget(target);
    bindTexture(texture);
    gl::useProgram(current_->program());
    if (sharedUv)
        if (GLint loc = current_->slotLocation(Shader::kUvTransform); loc >= 0) glUniform4fv(loc, 1, sharedUv);
    glBindVertexArray(instancedArray_);
    // Larger batches are drawn in chunks: a count of 2.5 × kMaxInstances makes three draws, the
    // last with half a chunk.
    for (int done = 0; done < count; done += kMaxInstances) {
        const int n = std::min(kMaxInstances, count - done);
        glBindBuffer(GL_ARRAY_BUFFER, instanceMatrixBuffer_);
        // Each buffer is reallocated before it is refilled, so the GL does not wait for the
        // previous chunk's draw to finish with the old storage.
        glBufferData(GL_ARRAY_BUFFER, kMatrixBytes, nullptr, GL_DYNAMIC_DRAW);  // orphan: no stall on the last draw
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n) * 64, matrices + std::size_t(done) * 16);
        glBindBuffer(GL_ARRAY_BUFFER, instanceColourBuffer_);
        glBufferData(GL_ARRAY_BUFFER, kColourBytes, nullptr, GL_DYNAMIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n) * 4, colours + done);
        if (uvTransforms) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceUvBuffer_);
            glBufferData(GL_ARRAY_BUFFER, kUvBytes, nullptr, GL_DYNAMIC_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(n) * 16, uvTransforms + std::size_t(done) * 4);
        }
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, n);
        ++stats_.drawCalls;
        stats_.instances += unsigned(n);
    }
}

void Renderer::drawSpritesInstanced(Texture& texture, const Rect& source, RenderTarget target, int count,
                                    const float* matrices, const Color32* colours) {
    float uv[4];
    spriteUvTransform(source, texture.width(), texture.height(), uv);
    drawInstanced(texture, target, count, matrices, colours, nullptr, uv);
}

void Renderer::drawSpriteQuads(Texture& texture, const Rect& source, RenderTarget target, int count,
                               const float* matrices, const Color32* colours) {
    if (count <= 0 || !matrices || !colours || !current_) return;
    bindRenderTarget(target);
    bindTexture(texture);
    gl::useProgram(current_->program());
    float uv[4];
    spriteUvTransform(source, texture.width(), texture.height(), uv);
    if (GLint loc = current_->slotLocation(Shader::kUvTransform); loc >= 0) glUniform4fv(loc, 1, uv);

    if (count > quadListCapacity_) {
        // Room for every quad of this call; the indices number the quads' corners
        // as two triangles each, in the order of the unit quad's strip.
        const int capacity = std::max(count, quadListCapacity_ * 2);
        if (!quadListArray_) {
            glGenVertexArrays(1, &quadListArray_);
            glGenBuffers(1, &quadListBuffer_);
            glGenBuffers(1, &quadListIndices_);
            glBindVertexArray(quadListArray_);
            glBindBuffer(GL_ARRAY_BUFFER, quadListBuffer_);
            quadAttributes();
        }
        glBindVertexArray(quadListArray_);
        std::vector<std::uint32_t> indices(std::size_t(capacity) * 6);
        for (std::uint32_t q = 0; q < std::uint32_t(capacity); ++q) {
            const std::uint32_t v = q * 4;
            // Two triangles in the unit quad's strip order: corners 0-1-2 and 2-1-3.
            const std::uint32_t quad[6] = {v, v + 1, v + 2, v + 2, v + 1, v + 3};
            std::copy(quad, quad + 6, indices.begin() + std::ptrdiff_t(q) * 6);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadListIndices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
        quadListCapacity_ = capacity;
    }

    // Each corner as the instanced shader would place it: model x unit-quad corner.
    quadListVertices_.resize(std::size_t(count) * 4 * 6);
    float* out = quadListVertices_.data();
    for (int i = 0; i < count; ++i) {
        const float* m = matrices + std::size_t(i) * 16;
        float colour;
        static_assert(sizeof colour == sizeof(Color32));
        // Six floats a vertex (x, y, z, u, v, colour), matching the 24-byte stride of
        // quadAttributes. The colour's bits are copied into a float slot unchanged, so the BGRA
        // attribute reads the original bytes.
        std::memcpy(&colour, &colours[i], sizeof colour);
        for (const QuadVertex& c : kQuad) {
            // Column-major matrix × (c.x, c.y, 0, 1). For a sprite matrix with w = 20 and centre
            // 20, corner x -0.5 gives 20 - 10 = 10.
            out[0] = m[0] * c.x + m[4] * c.y + m[12];
            out[1] = m[1] * c.x + m[5] * c.y + m[13];
            out[2] = m[2] * c.x + m[6] * c.y + m[14];
            out[3] = c.u;
            out[4] = c.v;
            out[5] = colour;
            out += 6;
        }
    }
    glBindVertexArray(quadListArray_);
    glBindBuffer(GL_ARRAY_BUFFER, quadListBuffer_);
    const GLsizeiptr bytes = GLsizeiptr(quadListVertices_.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);  // orphan: no stall on the last draw
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, quadListVertices_.data());
    // The instanced shader's per-instance inputs, constant here.
    glVertexAttrib4f(3, 1.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(4, 0.0f, 1.0f, 0.0f, 0.0f);
    glVertexAttrib4f(5, 0.0f, 0.0f, 1.0f, 0.0f);
    glVertexAttrib4f(6, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(10, 1.0f, 1.0f, 1.0f, 1.0f);
    glDrawElements(GL_TRIANGLES, GLsizei(count) * 6, GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    glBindVertexArray(0);
}

bool Renderer::drawSpritePoints(Texture& texture, const Rect& source, RenderTarget target, int count,
                                const float* matrices, const Color32* colours) {
    // False only when the ParticlePoints shader does not exist, so the caller can draw another
    // way; an empty batch still counts as done.
    if (!shader(kShaderParticlePoints)) return false;
    if (count <= 0 || !matrices || !colours) return true;
    const std::uint32_t previous = currentId_;
    useShader(kShaderParticlePoints);
    bindRenderTarget(target);
    bindTexture(texture);
    float uv[4];
    spriteUvTransform(source, texture.width(), texture.height(), uv);
    if (GLint loc = current_->slotLocation(Shader::kUvTransform); loc >= 0) glUniform4fv(loc, 1, uv);
    if (!pointListArray_) {
        glGenVertexArrays(1, &pointListArray_);
        glGenBuffers(1, &pointListBuffer_);
        glBindVertexArray(pointListArray_);
        glBindBuffer(GL_ARRAY_BUFFER, pointListBuffer_);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 16, reinterpret_cast<void*>(12));
    }
    // Centre, side and colour of each copy.
    quadListVertices_.resize(std::size_t(count) * 4);
    float* out = quadListVertices_.data();
    for (int i = 0; i < count; ++i) {
        const float* m = matrices + std::size_t(i) * 16;
        out[0] = m[12];
        out[1] = m[13];
        out[2] = m[0];
        std::memcpy(&out[3], &colours[i], sizeof(Color32));
        out += 4;
    }
    glBindVertexArray(pointListArray_);
    glBindBuffer(GL_ARRAY_BUFFER, pointListBuffer_);
    const GLsizeiptr bytes = GLsizeiptr(quadListVertices_.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, quadListVertices_.data());
    glEnable(GL_PROGRAM_POINT_SIZE);
    // The sprite's top row at the top of the picture: render textures are drawn
    // upside down (their projection flips y), so there it starts at the bottom.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, target.texture ? GL_LOWER_LEFT : GL_UPPER_LEFT);
    glDrawArrays(GL_POINTS, 0, count);
    ++stats_.drawCalls;
    glBindVertexArray(0);
    // Restores the caller's shader unless it was ParticlePoints itself.
    if (previous != kShaderParticlePoints && shader(previous)) useShader(previous);
    return true;
}

void Renderer::drawSpriteInstances(Texture& texture, RenderTarget target, int count, const float* matrices,
                                   const Color32* colours, const float* uvTransforms) {
    // Needs a uv transform for each instance; a single shared source goes through
    // drawSpritesInstanced instead.
    if (!uvTransforms) return;
    drawInstanced(texture, target, count, matrices, colours, uvTransforms, nullptr);
}

// --- clipping ----------------------------------------------------------------------

void Renderer::pushClip(const Rect& rect) {
    Rect applied = rect;
    // A nested clip is intersected with the current applied one. For example, an outer clip (0, 0,
    // 100, 100) and a new one (80, 80, 50, 50) apply (80, 80, 20, 20); disjoint clips apply a
    // zero-size rectangle that hides everything.
    if (!window_.clipStack.empty()) {
        const Rect& outer = window_.clipStack.back().applied;
        const int x0 = std::max(outer.x, rect.x), y0 = std::max(outer.y, rect.y);
        const int x1 = std::min(outer.x + outer.w, rect.x + rect.w), y1 = std::min(outer.y + outer.h, rect.y + rect.h);
        applied = Rect(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
    }
    // The requested rectangle is kept next to the applied one.
    window_.clipStack.push_back({rect, applied});
    applyScissor();
}

void Renderer::popClip() {
    if (!window_.clipStack.empty()) window_.clipStack.pop_back();
    applyScissor();
}

bool Renderer::clipActive() const { return !window_.clipStack.empty(); }

std::size_t Renderer::clipDepth() const { return window_.clipStack.size(); }

void Renderer::popClipsTo(std::size_t depth) {
    // Returns the stack to a saved depth; nothing happens when it is already that shallow.
    if (window_.clipStack.size() <= depth) return;
    window_.clipStack.resize(depth);
    applyScissor();
}

void Renderer::applyScissor() {
    // The scissor is used only on the window; draws into render textures are not clipped.
    if (window_.clipStack.empty() || boundFramebuffer_ != 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = window_.clipStack.back().applied;
    glEnable(GL_SCISSOR_TEST);
    // GL's scissor y counts from the bottom: with a window height of 600, the rectangle (10, 20,
    // 30, 40) gives y = 600 - 20 - 40 = 540.
    glScissor(r.x, window_.height - r.y - r.h, std::max(0, r.w), std::max(0, r.h));
}

// --- reading back -----------------------------------------------------------------------

std::vector<Color32> Renderer::readPixels(RenderTarget target, const Rect& r) {
    std::vector<Color32> out;
    if (r.w <= 0 || r.h <= 0) return out;
    bindRenderTarget(target);
    std::vector<Color32> raw(std::size_t(r.w) * r.h);
    // A Color32 row has no padding, so 4-byte alignment matches the vector exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const bool window = target.texture == nullptr;
    // The window's GL rows run bottom-up, so the window's y is flipped here and its rows are
    // reversed below; a render texture drawn with its y-up projection already stores the picture's
    // top row first.
    const int glY = window ? window_.height - r.y - r.h : r.y;
    glReadPixels(r.x, glY, r.w, r.h, GL_BGRA, GL_UNSIGNED_BYTE, raw.data());
    if (!window) return raw;  // a render texture's rows are already top-down
    out.resize(raw.size());
    for (int y = 0; y < r.h; ++y)
        std::copy_n(raw.data() + std::size_t(r.h - 1 - y) * r.w, r.w, out.data() + std::size_t(y) * r.w);
    return out;
}

void drawTextureRegion(Texture& texture, const Rect& source, IntVector2 destination) {
    // Does nothing when no renderer exists; otherwise it draws to the window with the parameters
    // SpriteDrawParams::region builds.
    Renderer* r = Renderer::instance();
    if (!r) return;
    r->drawSprite(texture, RenderTarget::window(), SpriteDrawParams::region(source, destination));
}

}  // namespace drav
