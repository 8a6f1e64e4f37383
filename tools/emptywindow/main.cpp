// The yardstick of the start-up benchmark: an empty SDL2 window with an OpenGL
// 3.3 core context made exactly as the game makes its own, cleared to black and
// shown once. Prints "First frame at <ns>" (wall clock, nanoseconds since the
// epoch) on standard error after the first swap, then waits until it is closed
// or sent SIGTERM/SIGINT.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <exception>

#include "render/Gl.h"
#include "render/Window.h"

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init error: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    try {
        drav::Window window;
        window.create(960, 600);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        window.swap();
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::fprintf(stderr, "First frame at %lld\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stderr);
        for (bool running = true; running;) {
            SDL_Event e;
            if (!SDL_WaitEventTimeout(&e, 100)) continue;
            if (e.type == SDL_QUIT) running = false;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        status = 1;
    }
    SDL_Quit();
    return status;
}
