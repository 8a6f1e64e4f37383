#pragma once
// Packs with sprite sheets and fonts built in memory, for the sprite and font tests.
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "render/Texture.h"

namespace drav::test {

// A pack holding the files; the temporary file is gone once the pack has it open.
inline std::shared_ptr<Datapack> spritePack(const std::vector<std::pair<std::string, std::string>>& files) {
    PackWriter w;
    for (const auto& [name, bytes] : files) w.add(name, bytes);
    static int serial = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("drav_sprites_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".dat");
    w.writeTo(path.string());
    auto pack = std::make_shared<Datapack>(std::vector<std::string>{path.string()});
    std::filesystem::remove(path);
    return pack;
}

// PNG bytes of a texture's pixels.
inline std::string pngOf(Texture& t) {
    std::vector<char> buffer(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), int(buffer.size()));
    IMG_SavePNG_RW(t.surface(), rw, 0);
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    return std::string(buffer.data(), std::size_t(size));
}

inline std::string pngOf(int w, int h, Color32 colour) {
    Texture t(w, h);
    t.clearTo(colour);
    return pngOf(t);
}

}  // namespace drav::test
