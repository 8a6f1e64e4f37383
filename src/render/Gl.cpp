/*
 * Mirrors the current framebuffer, 2-D texture and program in file-local variables, so that a bind
 * of the name already bound skips the GL call, and counts each bind that reaches GL. The mirrors
 * start as kUnknown, so the first bind of each kind always reaches GL. The deletion hooks move a
 * mirror to 0 or kUnknown, so that a reused name is bound again.
 */
#include "render/Gl.h"

#include <SDL.h>

namespace drav::gl {

namespace {
GLuint gFramebuffer = kUnknown;
GLuint gTexture = kUnknown;
GLuint gProgram = kUnknown;
BindCounts gCounts;
}  // namespace

void bindFramebuffer(GLuint framebuffer) {
    // The skip is only correct while every bind of this kind goes through these functions; a
    // direct glBindFramebuffer elsewhere would leave the mirror stale.
    if (gFramebuffer == framebuffer) return;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gFramebuffer = framebuffer;
    ++gCounts.framebuffers;
}
GLuint boundFramebuffer() { return gFramebuffer; }

void bindTexture2D(GLuint texture) {
    if (gTexture == texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    gTexture = texture;
    ++gCounts.textures;
}
GLuint boundTexture2D() { return gTexture; }

void useProgram(GLuint program) {
    if (gProgram == program) return;
    glUseProgram(program);
    gProgram = program;
    ++gCounts.programs;
}
GLuint currentProgram() { return gProgram; }

void framebufferDeleted(GLuint framebuffer) {
    // GL falls back to framebuffer 0 when the bound one is deleted, so the mirror follows it; a
    // later bindFramebuffer(0) is then skipped as already bound.
    if (gFramebuffer == framebuffer) gFramebuffer = 0;
}
void textureDeleted(GLuint texture) {
    if (gTexture == texture) gTexture = 0;
}
void programDeleted(GLuint program) {
    // A deleted program stays in use until another is made current; treat it as unknown.
    if (gProgram == program) gProgram = kUnknown;
}

const BindCounts& bindCounts() { return gCounts; }

void resetState() {
    // Unknown rather than 0, because a fresh context's bindings are not assumed; every next bind
    // reaches GL.
    gFramebuffer = kUnknown;
    gTexture = kUnknown;
    gProgram = kUnknown;
}

bool contextCurrent() { return SDL_GL_GetCurrentContext() != nullptr; }

}  // namespace drav::gl
