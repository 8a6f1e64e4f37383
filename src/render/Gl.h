#pragma once
// OpenGL access for the engine: GLEW's loader plus a mirror of the few GL bindings
// that several objects change (framebuffer, 2-D texture, program). Everything that
// binds one of these goes through the functions below, so the renderer's caches can
// never disagree with the context. Main thread only.
#include <GL/glew.h>

namespace drav::gl {

// A value no real GL name takes: the binding is unknown and must be set again.
inline constexpr GLuint kUnknown = 0xFFFFFFFFu;

// Binds for both drawing and reading; skipped when it is bound already.
void bindFramebuffer(GLuint framebuffer);
GLuint boundFramebuffer();
void bindTexture2D(GLuint texture);
GLuint boundTexture2D();
void useProgram(GLuint program);
GLuint currentProgram();

// Called after deleting GL objects: a deleted binding falls back to 0 in GL.
void framebufferDeleted(GLuint framebuffer);
void textureDeleted(GLuint texture);
void programDeleted(GLuint program);

// How many real bind calls were made (redundant ones are skipped, not counted).
struct BindCounts {
    unsigned long framebuffers = 0;
    unsigned long textures = 0;
    unsigned long programs = 0;
};
const BindCounts& bindCounts();

// Forgets every mirrored binding (a new context was made current).
void resetState();

// True when an OpenGL context is current on this thread, so GL objects may be
// deleted. Objects outliving their context are simply dropped.
bool contextCurrent();

}  // namespace drav::gl
