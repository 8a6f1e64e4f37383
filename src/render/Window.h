#pragma once
// The game's one window with its OpenGL 3.3 core context.
#include <SDL.h>

#include <string>
#include <vector>

#include "core/Geometry.h"

namespace drav {

// One level of clipping: the rectangle asked for and the one in force (its
// intersection with the enclosing clip), both in window pixels, y down.
struct ClipEntry {
    Rect requested;
    Rect applied;
};

class Window {
public:
    std::int32_t width = 0;
    std::int32_t height = 0;
    SDL_Window* handle = nullptr;
    // Clips pushed through Renderer::pushClip (scrolling widgets, the map view).
    std::vector<ClipEntry> clipStack;
    SDL_GLContext context = nullptr;

    Window() = default;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    // Destroys the context and the SDL window when they were created.
    ~Window();

    // Creates the SDL window "Dravimoor" at (100, 100) of w x h with an OpenGL 3.3
    // core, forward-compatible, double-buffered context, makes it current, prints
    // "OpenGL version: %s" and initialises GLEW. SDL's video subsystem must be
    // initialised (startVideo). A first attempt that fails after the size check (a
    // busy display server can refuse a context or its activation for a moment) is
    // undone and made once more; throws std::runtime_error when the second fails too:
    // "Failed to initialize OpenGL context." (with SDL's reason) or "Unable to
    // initialize GLEW: <reason>"; the caller shows it.
    void create(int w, int h);

    // Shows the frame drawn so far.
    void swap();

    // Reads rectangle r of the window's back buffer (window pixels, y down), scales
    // it to outW x outH and saves it as a PNG at path. Throws std::runtime_error
    // naming the path when the image cannot be made or written.
    void saveScreenshot(const Rect& r, int outW, int outH, const std::string& path) const;

private:
    // One attempt of create; throws on failure, leaving what it made for release().
    void tryCreate(int w, int h);
    // Deletes the context and the SDL window, when made.
    void release();
};

// Starts SDL's video (with events and the timer) once for the process. SDL picks
// the driver (or takes the one SDL_VIDEODRIVER names); a display that refuses the
// first connection (a busy or restarting X server) is asked once more after a short
// pause. Throws std::runtime_error naming the driver tried and SDL's reason:
// "The display could not be opened (video driver x11): <reason>".
void startVideo();

// The process-wide window that the renderer and the screens use (not owned).
Window* mainWindow();
void setMainWindow(Window* window);

}  // namespace drav
