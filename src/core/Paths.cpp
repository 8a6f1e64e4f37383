/*
 * Builds the save and data folder paths under the program's folder, asking SDL for it once per
 * folder under one shared lock and caching the answer, and tells whether a file opens for reading.
 */
#include "core/Paths.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

namespace drav {

namespace {
std::string cachedFolder(std::string& cache, const char* sub, const char* what) {
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    // An empty cache means the folder is not known yet; a failed lookup leaves it empty, so the
    // next call asks SDL again.
    if (cache.empty()) {
        char* base = SDL_GetBasePath();
        if (!base) {
            std::fprintf(stderr, "Error getting %s path: %s\n", what, SDL_GetError());
            return {};
        }
        cache = std::string(base) + sub;
        SDL_free(base);
    }
    return cache;
}
}  // namespace

std::string savePath() {
    static std::string cache;
    return cachedFolder(cache, "Saved/", "save");
}

std::string resourcePath() {
    static std::string cache;
    return cachedFolder(cache, "data/", "resource");
}

bool fileExists(const std::string& path) {
    // Opened without waiting: a named pipe would otherwise block until something
    // writes into it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace drav
