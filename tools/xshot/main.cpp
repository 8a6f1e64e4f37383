// Saves what an X display shows as a PNG: the whole screen, or one window (by id,
// as xdotool prints it). The end-to-end tests and the start-up benchmark look at
// the real program's window with it.
//
//   drav_xshot <out.png> [window id]
//
// DISPLAY names the display. Exit status 0 when the file was written.
#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <out.png> [window id]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "drav_xshot: cannot open the display\n");
        return 1;
    }
    Window target = DefaultRootWindow(display);
    if (argc == 3) target = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, target, &attributes)) {
        std::fprintf(stderr, "drav_xshot: no window %s\n", argv[2]);
        XCloseDisplay(display);
        return 1;
    }
    XImage* image = XGetImage(display, target, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "drav_xshot: the window's pixels cannot be read\n");
        XCloseDisplay(display);
        return 1;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image->width, image->height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        std::fprintf(stderr, "drav_xshot: %s\n", SDL_GetError());
        XDestroyImage(image);
        XCloseDisplay(display);
        return 1;
    }
    for (int y = 0; y < image->height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < image->width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const Uint32 r = Uint32((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            const Uint32 g = Uint32((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            const Uint32 b = Uint32((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            row[x] = 0xFF000000u | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    const int saved = IMG_SavePNG(surface, argv[1]);
    SDL_FreeSurface(surface);
    if (saved != 0) {
        std::fprintf(stderr, "drav_xshot: %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    return 0;
}
