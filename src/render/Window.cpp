#include "render/Window.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "render/Gl.h"
#include "render/PngWriter.h"

namespace drav {

namespace {
Window* gMainWindow = nullptr;
}

Window* mainWindow() { return gMainWindow; }
void setMainWindow(Window* window) { gMainWindow = window; }

Window::~Window() {
    release();
    if (gMainWindow == this) gMainWindow = nullptr;
}

void Window::release() {
    if (context) {
        if (SDL_GL_GetCurrentContext() == context) {
            SDL_GL_MakeCurrent(handle, nullptr);
            gl::resetState();
        }
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (handle) {
        SDL_DestroyWindow(handle);
        handle = nullptr;
    }
}

void Window::create(int w, int h) {
    if (w <= 0 || h <= 0)
        throw std::runtime_error("Window size " + std::to_string(w) + " x " + std::to_string(h) + " is not valid.");
    release();
    try {
        tryCreate(w, h);
    } catch (const std::exception& first) {
        // Under load an X server can refuse a context or its activation once; the
        // second attempt starts from nothing.
        std::fprintf(stderr, "%s (trying once more)\n", first.what());
        release();
        SDL_Delay(100);
        try {
            tryCreate(w, h);
        } catch (...) {
            release();
            throw;
        }
    }
}

void Window::tryCreate(int w, int h) {
    // Written only when they change: other threads may read a size set in advance.
    if (width != w) width = w;
    if (height != h) height = h;
    // The attributes are set before the window exists: on X11 the visual (double
    // buffering) is chosen when the window is created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    handle = SDL_CreateWindow("Dravimoor", 100, 100, w, h, SDL_WINDOW_OPENGL);
    if (!handle) throw std::runtime_error(std::string("Failed to create the window: ") + SDL_GetError());
    context = SDL_GL_CreateContext(handle);
    if (!context)
        throw std::runtime_error(std::string("Failed to initialize OpenGL context.\n") + SDL_GetError());
    if (SDL_GL_MakeCurrent(handle, context) != 0 || SDL_GL_GetCurrentContext() != context)
        throw std::runtime_error(std::string("Failed to initialize OpenGL context.\nThe context could not be made current: ") +
                                 SDL_GetError());
    gl::resetState();
    // Core profiles list their extensions differently: without the experimental
    // mode GLEW leaves most entry points unloaded.
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    // GLEW probes extensions the core profile no longer has; that leaves an error
    // flag that the first real check would otherwise report as ours.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    const GLubyte* version = glGetString(GL_VERSION);
    // GLEW reports a missing GLX display when SDL made the context through EGL; the
    // GL entry points are loaded all the same, and that is all the game needs.
    const bool glLoaded = version != nullptr && glCreateShader != nullptr && glGenVertexArrays != nullptr;
    if (err != GLEW_OK && !(err == GLEW_ERROR_NO_GLX_DISPLAY && glLoaded))
        throw std::runtime_error(std::string("Unable to initialize GLEW: ") +
                                 reinterpret_cast<const char*>(glewGetErrorString(err)));
    if (!glLoaded) throw std::runtime_error("Unable to initialize GLEW: the OpenGL 3.3 functions are missing.");
    std::printf("OpenGL version: %s\n", reinterpret_cast<const char*>(version));
}

namespace {
// The driver a failed start tried: the one asked for, or the ones SDL knows.
std::string videoDriversTried() {
    if (const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER); asked && *asked) return asked;
    std::string all;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        if (!all.empty()) all += ", ";
        all += SDL_GetVideoDriver(i);
    }
    return all.empty() ? std::string("none built in") : all;
}
}  // namespace

void startVideo() {
    constexpr Uint32 kVideo = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) return;
    if (SDL_InitSubSystem(kVideo) == 0) return;
    std::string reason = SDL_GetError();
    SDL_Delay(250);
    if (SDL_InitSubSystem(kVideo) == 0) return;
    reason = SDL_GetError();
    throw std::runtime_error("The display could not be opened (video driver " + videoDriversTried() + "): " + reason);
}

void Window::swap() {
    if (handle) SDL_GL_SwapWindow(handle);
}

void Window::saveScreenshot(const Rect& r, int outW, int outH, const std::string& path) const {
    if (r.w <= 0 || r.h <= 0 || outW <= 0 || outH <= 0)
        throw std::runtime_error("Screenshot " + path + ": empty rectangle or output size.");
    std::vector<std::uint32_t> pixels(std::size_t(r.w) * r.h);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(r.x, height - r.y - r.h, r.w, r.h, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
    const GLuint bound = gl::boundFramebuffer();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, bound == gl::kUnknown ? 0 : bound);

    // GL's rows run bottom-up; the image's top-down.
    std::string why;
    if (outW == r.w && outH == r.h) {
        // The save screenshot's usual case: no scaling, the rows go straight out.
        std::vector<std::uint32_t> flipped(pixels.size());
        for (int y = 0; y < r.h; ++y)
            std::memcpy(flipped.data() + std::size_t(y) * r.w, pixels.data() + std::size_t(r.h - 1 - y) * r.w,
                        std::size_t(r.w) * sizeof(std::uint32_t));
        if (!writePngRgb(path, flipped.data(), r.w, r.h, std::size_t(r.w), &why))
            throw std::runtime_error("Screenshot " + path + " could not be saved: " + why);
        return;
    }
    SDL_Surface* shot = SDL_CreateRGBSurface(0, r.w, r.h, 32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u);
    SDL_Surface* scaled = shot ? SDL_CreateRGBSurface(0, outW, outH, 32, 0xFF0000u, 0xFF00u, 0xFFu, 0xFF000000u)
                               : nullptr;
    if (!shot || !scaled) {
        SDL_FreeSurface(shot);
        throw std::runtime_error("Screenshot " + path + ": " + SDL_GetError());
    }
    // The window has no meaningful alpha, so every pixel is made opaque.
    for (int y = 0; y < r.h; ++y) {
        const std::uint32_t* src = pixels.data() + std::size_t(r.h - 1 - y) * r.w;
        auto* dst = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(shot->pixels) + std::size_t(y) * shot->pitch);
        for (int x = 0; x < r.w; ++x) dst[x] = src[x] | 0xFF000000u;
    }
    SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
    bool ok = SDL_BlitScaled(shot, nullptr, scaled, nullptr) == 0;
    if (!ok) why = SDL_GetError();
    else
        ok = writePngRgb(path, static_cast<const std::uint32_t*>(scaled->pixels), outW, outH,
                         std::size_t(scaled->pitch) / sizeof(std::uint32_t), &why);
    SDL_FreeSurface(shot);
    SDL_FreeSurface(scaled);
    if (!ok) throw std::runtime_error("Screenshot " + path + " could not be saved: " + why);
}

}  // namespace drav
