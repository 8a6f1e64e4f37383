// Saves what an X display shows as a PNG: the whole screen, or one window (by id,
// as xdotool prints it). The end-to-end tests and the start-up benchmark look at
// the real program's window with it.
//
//   drav_xshot <out.png> [window id]
//   drav_xshot --hash <window id> <x> <y> <w> <h>
//
// The second form prints a hash of the pixels of a rectangle of the window, so a
// script can tell whether a part of the screen changed. DISPLAY names the display.
// Exit status 0 on success.
#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// FNV-1a over the rectangle's pixels (red, green, blue of each).
int printHash(Display* display, Window target, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, target, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) {
        std::fprintf(stderr, "drav_xshot: the rectangle cannot be read\n");
        return 1;
    }
    std::uint64_t hash = 1469598103934665603ull;
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const unsigned long p = XGetPixel(image, px, py) & 0xFFFFFFul;
            for (int shift = 0; shift < 24; shift += 8) {
                hash ^= (p >> shift) & 0xFF;
                hash *= 1099511628211ull;
            }
        }
    XDestroyImage(image);
    std::printf("%016llx\n", static_cast<unsigned long long>(hash));
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 7 && std::string(argv[1]) == "--hash") {
        Display* display = XOpenDisplay(nullptr);
        if (!display) {
            std::fprintf(stderr, "drav_xshot: cannot open the display\n");
            return 1;
        }
        const int status = printHash(display, static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]),
                                     std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]));
        XCloseDisplay(display);
        return status;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <out.png> [window id]\n       %s --hash <window id> <x> <y> <w> <h>\n",
                     argv[0], argv[0]);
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
